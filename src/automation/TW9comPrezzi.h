#pragma once
// The price object of a configured element. It works for its element through the hub's interface
// (TW9comGestoreBase), never the hub itself. The element owns it and makes a new one at every
// Reset; a price object of the hub itself has no element.
//
// It holds the price-list search (TKLPrezzoListinoCST, whose inputs the caller or the element
// sets) and the release manager of price lists, each made on its first need: the elements of an
// explosion that are never priced make neither. CalcolaPrezzo chooses the time slot, gives the
// technical sheet its dimensions in ten-thousandths (for an element those of the element's own
// sheet; else those equal to their nominal value as 0), finds or creates the sheet (or takes the
// code of the sheet of the same content its caller found just before), runs the search with the
// root object's article cache, converts the prices into the search's currency through the company
// exchange rates (a missing rate is an error naming both currencies, never a price converted by a
// made-up rate), rounds them to that currency's decimals and, for an element that is no child
// priced on its own, rounds them as the customer's gross prices are.
//
// Time slots are coded as order rows code them (fg_tipo_delta_punti): 0 future, 1 current, 2 to 7
// past 1 to 6, -1 the slot the releases give for the price list, its date, family and model; any
// other value is the current slot.
#include "core/TObjectW9.h"
#include "platform/rtl/DateTime.h"
#include "pricing/TKLPrezzoListinoCST.h"
#include "pricing/TKLtyDeltaPunti.h"

#include <cstdint>
#include <memory>
#include <string>

class TKLGesDatiAziendali;
class TKLGestoreRilasci;
class TKLdmSchedaTecnica;
class TW9comElemento;
class TW9comGestoreBase;

// What the price takes of an order row's element: its family and model.
struct TW9comRigaPrezzo {
    std::string c_famiglia;
    std::string c_modello;
};

class TW9comPrezzi : public TObjectW9MTest {
public:
    static constexpr const char* ClassName = "TW9comPrezzi";

    // PElemento: the element that owns it (null for the hub's own).
    TW9comPrezzi(TW9comGestoreBase* PGestore, TW9comElemento* PElemento);
    ~TW9comPrezzi() override;
    TW9comPrezzi(const TW9comPrezzi&) = delete;
    TW9comPrezzi& operator=(const TW9comPrezzi&) = delete;

    TW9comGestoreBase* Gestore() const { return FGestore; }
    TW9comElemento* Elemento() const { return FElemento; }
    // The price-list search (made on first need).
    TKLPrezzoListinoCST& Listino() const;

    // Prepares a new calculation: the sheet's category values go, dimensions 0, both time slots
    // -1, exchange factor and coefficient 1, discounts and rounding formula "*". Prices, dates
    // and the out-of-size surcharge stay.
    void Init();
    // How many calculations (Init and CalcolaPrezzo, whoever called them) it has begun: its
    // element's price is the one it holds only while this is the count the element's own
    // calculation left (a host's calculation with inputs of its own is no price of the element).
    uint64_t Calcoli() const { return FCalcoli; }
    // Forgets what the search and the release manager read from the database (the caller's inputs
    // and the last prices stay): what a new connect of the root object does to the hub's own.
    void DimenticaDatiLetti();
    // The price of the search's article and sheet (see the top of this file). PRiga: the family
    // and model of the order row's element, null without a row (with "MODELLO FAMIGLIA CALCOLO
    // PREZZO ESPLOSO" = "0" they choose the release); PElementoRadice: an element is priced and it
    // has no parent (with the normal kind, the customer's rounding applies); PSchedaNota: the
    // sheet found just before for the element priced (the dressing's, with its code), or null.
    // With it the sheet to price takes its dimensions, which the element judged against the
    // article's, and, when the rest of the content is the same too, its code without looking the
    // content up again; without it the dimensions come from n_dim_x .. n_dim_z_originale. A
    // failure is recorded as "CalcoloPrezzo" and raised again; the fields written before it keep
    // their new values.
    void CalcolaPrezzo(TKLTipoCalcoloPrezzovendita PTipoCalcolo, const TW9comRigaPrezzo* PRiga,
                       bool PElementoRadice, const TKLdmSchedaTecnica* PSchedaNota = nullptr);
    // The search's price-list date: the earlier of dt_listino_testata and the date the price
    // list keeps for the sheet's family and model. A failure is recorded as "CalcolaDataListino".
    void CalcolaDataListino();

    // Whether the family and model of the order row, not those of the element priced, choose the
    // release and the model searched (company value "MODELLO FAMIGLIA CALCOLO PREZZO ESPLOSO" "0",
    // the default) or the element's own ("1").
    static bool ModelloFamigliaDaRiga(TKLGesDatiAziendali& PDati);
    // The slot of a code of fg_tipo_delta_punti (-1 excluded), and the code of a slot.
    static TKLtyDeltaPunti SlotDaCodice(int32_t Pfg_tipo_delta_punti);
    static int32_t CodiceDaSlot(TKLtyDeltaPunti PSlot);

    double n_dim_x() const { return Fn_dim_x; }
    void Setn_dim_x(double v) { Fn_dim_x = v; }
    double n_dim_x_originale() const { return Fn_dim_x_originale; }
    void Setn_dim_x_originale(double v) { Fn_dim_x_originale = v; }
    double n_dim_y() const { return Fn_dim_y; }
    void Setn_dim_y(double v) { Fn_dim_y = v; }
    double n_dim_y_originale() const { return Fn_dim_y_originale; }
    void Setn_dim_y_originale(double v) { Fn_dim_y_originale = v; }
    double n_dim_z() const { return Fn_dim_z; }
    void Setn_dim_z(double v) { Fn_dim_z = v; }
    double n_dim_z_originale() const { return Fn_dim_z_originale; }
    void Setn_dim_z_originale(double v) { Fn_dim_z_originale = v; }
    rtl::TDateTime dt_acquisizione() const { return Fdt_acquisizione; }
    void Setdt_acquisizione(rtl::TDateTime v) { Fdt_acquisizione = v; }
    rtl::TDateTime dt_listino_testata() const { return Fdt_listino_testata; }
    void Setdt_listino_testata(rtl::TDateTime v) { Fdt_listino_testata = v; }
    double n_prezzo_listino() const { return Fn_prezzo_listino; }
    void Setn_prezzo_listino(double v) { Fn_prezzo_listino = v; }
    double n_sovrapprezzo_listino() const { return Fn_sovrapprezzo_listino; }
    void Setn_sovrapprezzo_listino(double v) { Fn_sovrapprezzo_listino = v; }
    int32_t fg_tipo_delta_punti() const { return Ffg_tipo_delta_punti; }
    void Setfg_tipo_delta_punti(int32_t v) { Ffg_tipo_delta_punti = v; }
    int32_t fg_tipo_delta_punti_usato() const { return Ffg_tipo_delta_punti_usato; }
    double n_sovrapprezzo_fuori_misura() const { return Fn_sovrapprezzo_fuori_misura; }
    void Setn_sovrapprezzo_fuori_misura(double v) { Fn_sovrapprezzo_fuori_misura = v; }
    double n_cambio_listino() const { return Fn_cambio_listino; }
    double n_coefficente_listino() const { return Fn_coefficente_listino; }
    const std::string& c_sconto_1() const { return Fc_sconto_1; }
    const std::string& c_sconto_2() const { return Fc_sconto_2; }
    const std::string& c_sconto_3() const { return Fc_sconto_3; }
    const std::string& c_formula_arrotondamento() const { return Fc_formula_arrotondamento; }

private:
    void Calcola(TKLTipoCalcoloPrezzovendita PTipoCalcolo, const TW9comRigaPrezzo* PRiga,
                 bool PElementoRadice, const TKLdmSchedaTecnica* PSchedaNota);
    // The release manager (made on first need).
    TKLGestoreRilasci& Rilasci();

    TW9comGestoreBase* FGestore;
    uint64_t FCalcoli = 0;
    // Each is kept once made whole: a failed making leaves none, and the next need makes it again.
    mutable std::unique_ptr<TKLPrezzoListinoCST> FListino;
    std::unique_ptr<TKLGestoreRilasci> FOBJGEstoreRilasci;
    double Fn_dim_x = 0;
    double Fn_dim_x_originale = 0;
    double Fn_dim_y = 0;
    double Fn_dim_y_originale = 0;
    double Fn_dim_z = 0;
    double Fn_dim_z_originale = 0;
    rtl::TDateTime Fdt_acquisizione = 0;
    rtl::TDateTime Fdt_listino_testata = 0;
    double Fn_prezzo_listino = 0;
    double Fn_sovrapprezzo_listino = 0;
    int32_t Ffg_tipo_delta_punti = -1;
    int32_t Ffg_tipo_delta_punti_usato = -1;
    double Fn_sovrapprezzo_fuori_misura = 0;
    TW9comElemento* FElemento;
    double Fn_cambio_listino = 1;
    double Fn_coefficente_listino = 1;
    std::string Fc_sconto_1 = "*";
    std::string Fc_sconto_2 = "*";
    std::string Fc_sconto_3 = "*";
    std::string Fc_formula_arrotondamento = "*";
};
