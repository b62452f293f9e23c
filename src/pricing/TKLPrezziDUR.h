#pragma once
// The pricing module of the installations with customer code "DUR" or "ZUP": the price-list
// price is replaced by a price the customer's database computes. A function of the database
// tells how the article is priced (vk_is_articolo_prezzo_fisso: 1 a fixed price, 2 a matrix
// price, 3 a price by price band, anything else the price 0); a procedure gives the price
// (vk_prz_fisso, vk_prz_matrice, vk_prz_fascia_prezzo). A matrix or band price may carry a
// constraint code: its formula, kept per article and code in the outside ERP's table
// KELO_TTIPCF210_UNICA_KELO, is evaluated with the price ("prezzo"), the sheet's values and
// the article's nominal dimensions and their reductions ("ALT", "LARG", "PROF",
// "GEST_RIDALT", "GEST_RIDLARG", "GEST_RIDPROF"), and its result is multiplied by the list's
// coefficient (vask_get_coefficiente). Every query of the module uses the article alias.
//
// The module is made and freed by the price-list search (TKLPrezzoListinoCST) for one
// computation; the formula context, sheet and article view are the caller's and must outlive
// the call. Errors of queries, procedures and the formula pass up unchanged.
#include "core/TObjectW9.h"
#include "dressing/TKLValoreFasciaPrezzo.h"
#include "platform/rtl/DateTime.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class TKLArticoliEsp;
class TKLFormula;
class TKLdmSchedaTecnica;

class TKLPrezziDUR : public TObjectW9MTest {
public:
    static constexpr const char* ClassName = "TKLPrezziDUR";

    explicit TKLPrezziDUR(TKLGestoreConnessioni* PGestoreConnessioni) : TObjectW9MTest(PGestoreConnessioni) {}

    const std::string& Listino() const { return FListino; }
    void SetListino(const std::string& Value) { FListino = Value; }
    const std::string& Articolo() const { return FArticolo; }
    void SetArticolo(const std::string& Value) { FArticolo = Value; }
    const std::string& ArticoloAlias() const { return FArticoloAlias; }
    void SetArticoloAlias(const std::string& Value) { FArticoloAlias = Value; }
    const std::string& Scheda() const { return FScheda; }
    void SetScheda(const std::string& Value) { FScheda = Value; }
    rtl::TDateTime DtListino() const { return FDtListino; }
    void SetDtListino(rtl::TDateTime Value) { FDtListino = Value; }
    const std::string& NazioneListino() const { return FNazioneListino; }
    void SetNazioneListino(const std::string& Value) { FNazioneListino = Value; }
    const std::string& Valuta() const { return FValuta; }
    void SetValuta(const std::string& Value) { FValuta = Value; }
    // The caller's objects (not owned).
    TKLFormula* FormulaOBJ() const { return FFormulaOBJ; }
    void SetFormulaOBJ(TKLFormula* Value) { FFormulaOBJ = Value; }
    const TKLdmSchedaTecnica* SchedaTecnica() const { return FSchedaTecnica; }
    void SetSchedaTecnica(const TKLdmSchedaTecnica* Value) { FSchedaTecnica = Value; }
    const TKLArticoliEsp* ArticoloOBJ() const { return FArticoloOBJ; }
    void SetArticoloOBJ(const TKLArticoliEsp* Value) { FArticoloOBJ = Value; }
    // The price-band categories of the sheet (owned copies), in the caller's order.
    const std::vector<std::unique_ptr<TKLCategoriaValoreFasciaPrezzo>>& ListaCategorieFP() const {
        return FListaCategorieFP;
    }

    // Appends a copy (category, group, value) of every band of fromLista.
    void
    CopiaVariantiFasciaPrezzo(const std::vector<std::unique_ptr<TKLCategoriaValoreFasciaPrezzo>>& fromLista);
    // Whether the user's prices stay the delta-points prices (intf_utenti_prezzi_standard).
    bool UtenteConCalcoloStandard(const std::string& c_utente);
    // The price of the article (0 for an article with no price management).
    double CalcolaPrezzo();
    // The article's price-management kind of the last calculation.
    int32_t TipoGestione() const { return FTipoGestione; }

private:
    struct RigaPrezzo {
        double prezzo = 0;
        std::string vincolo;
    };
    int32_t TipoGestionePrezzo();
    double PrezzoFisso();
    double PrezzoMatrice();
    double PrezzoFasciaPrezzo();
    // Calls a price procedure with the parameters its list names.
    RigaPrezzo ChiamaProcedura(const char* Procedura, const char* Parametri, bool ConScheda, bool ConFasce,
                               bool ConVincolo);
    // The price with its constraint applied (the price itself when the constraint has no formula).
    double ApplicaVincolo(const std::string& Vincolo, double Prezzo);
    std::string FormulaVincolo(const std::string& Vincolo);
    double Coefficiente();
    double ConVincolo(const RigaPrezzo& Riga);

    std::string FListino;
    std::string FArticolo;
    std::string FArticoloAlias;
    std::string FScheda;
    rtl::TDateTime FDtListino = 0;
    std::string FNazioneListino;
    std::string FValuta;
    TKLFormula* FFormulaOBJ = nullptr;
    const TKLdmSchedaTecnica* FSchedaTecnica = nullptr;
    const TKLArticoliEsp* FArticoloOBJ = nullptr;
    std::vector<std::unique_ptr<TKLCategoriaValoreFasciaPrezzo>> FListaCategorieFP;
    int32_t FTipoGestione = 0;
};
