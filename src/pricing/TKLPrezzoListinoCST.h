#pragma once
// The price-list price of one article with one technical sheet in one price list and one time
// slot: the inputs a caller sets, the results and running sums of a computation, the priced items
// (pricing/TKLDeltaPunti.h), and the price-list formulas.
//
// Price-list formulas. Every row of a price list may carry a formula beside its points. A formula
// is evaluated in the object's formula context, cleared first, with:
//   B1, B2    the sheet's family and model (texts)
//   B3..B5    the effective x, y, z: the sheet's dimension / 10000 where it has one, else the
//             article's own dimension on that axis
//   B6        the value being priced
//   B7        the price-list area (text)
//   B8..B10   the article's own x, y, z (its dimensions 1..3 placed on the axes their spatial
//             coordinates name; an axis no dimension names is 0)
//   the sheet's category values with their non-significant values (TKLFormula::SetVarianti):
//             the values left after combination groups priced theirs, or all of them when
//             the formula-variants flag is set
//   GEST_ART_ART, GEST_ART_GRI, GEST_ART_GRUVES_n    when the formula names GEST_ART_: the
//             article, its variant grid and its n-th dressing group (counted over the rows of
//             the article's groups, in order)
//   GEST_ROCON_...    the same of the container's article when there is a container and the
//             formula names GEST_ROCON_; with GEST_ROCON_VAR in the formula also the container
//             sheet's values under the prefix GEST_ROCON_VAR
// A formula containing "B6" gives the new value; any other multiplies the value by its result.
// Every failure (a formula that does not parse or fails, a result that is not a finite number, a
// container sheet that does not exist) raises KLExcW9 106349 naming the formula.
//
// The rounding formula of the list coefficient is evaluated in the same context with the price as
// B1 (GetValoreFormulaArrotondamento).
//
// The search (Reperimento, TKLPrezzoListinoCSTReperimento.cpp) prices the sheet by its
// whole-sheet row alone when the list has one, else by delta points: the head row of the article
// for the list, family and model, the single delta points of the sheet's values (with the
// article-neutral rows' points and formulas inherited where theirs are missing), the
// article-neutral rows, the combination groups (pricing/TKLDPUPGestore.h), the price bands the
// numbered value and dimension rules admit, and the dimension ranges; then the coefficient and
// the sum, the installation's customer module, and the price groups
// (TKLPrezzoListinoCSTGruppi.cpp). Every query binds its values as parameters; the lists of the
// sheet's values become generated parameter names, never text. With "ARTICOLO OBBLIGATORIO A
// LISTINO" = "1" an article the list does not hold is an error naming article and list.
//
// One object serves one element and is reused for every computation of it; it runs one
// computation at a time, on the caller's thread.
#include "catalogue/TKLListaSchedaTecnicaCategorie.h"
#include "core/TObjectW9.h"
#include "core/tstringlistW9.h"
#include "dressing/TKLValoreFasciaPrezzo.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Variant.h"
#include "pricing/KLCoefficientiListino.h"
#include "pricing/TKLDeltaPunti.h"
#include "pricing/TKLGestoreGruppiPrezzi.h"
#include "pricing/TKLtyDeltaPunti.h"

#include <array>
#include <cstdint>
#include <exception>
#include <memory>
#include <string>
#include <vector>

class TKLArticoliBase;
class TKLArticoliEsp;
class TKLFormula;
class TKLListaArticoloMultipla;
class TKLListaSchedaTecnica;
class TKLdmSchedaTecnica;

// How a sale price is computed: alone, or as part of a substitution or a sum of components (the
// head row may then keep the list price out).
enum TKLTipoCalcoloPrezzovendita { tcpvNormale, tcpvSostituzione, tcpvSommaComponenti };

// The price bands a search admitted.
using TKLListaCategoriaValoreFasciaPrezzo = std::vector<std::unique_ptr<TKLCategoriaValoreFasciaPrezzo>>;

class TKLPrezzoListinoCST : public TObjectW9MTest {
public:
    static constexpr const char* ClassName = "TKLPrezzoListinoCST";

    explicit TKLPrezzoListinoCST(TKLGestoreConnessioni* PGestoreConnessioni);
    ~TKLPrezzoListinoCST() override;
    TKLPrezzoListinoCST(const TKLPrezzoListinoCST&) = delete;
    TKLPrezzoListinoCST& operator=(const TKLPrezzoListinoCST&) = delete;

    // ---- inputs
    TKLtyDeltaPunti PuntiDaUsarsi() const { return FPuntiDaUsarsi; }
    void SetPuntiDaUsarsi(TKLtyDeltaPunti Value) { FPuntiDaUsarsi = Value; }
    // The time slot and the date of the price list (the date chooses the coefficient's release).
    void SetStatoListino(TKLtyDeltaPunti PuntiDaUsarsi, rtl::TDateTime Data);
    const std::string& Listino() const { return FListino; }
    void SetListino(const std::string& Value) { FListino = Value; }
    const std::string& Articolo() const { return FArticolo; }
    void SetArticolo(const std::string& Value) { FArticolo = Value; }
    const std::string& ArticoloAlias() const { return FArticoloAlias; }
    void SetArticoloAlias(const std::string& Value) { FArticoloAlias = Value; }
    const std::string& Scheda() const { return FScheda; }
    void SetScheda(const std::string& Value) { FScheda = Value; }
    const std::string& Valuta() const { return FValuta; }
    void SetValuta(const std::string& Value) { FValuta = Value; }
    const std::string& AreaListino() const { return FAreaListino; }
    void SetAreaListino(const std::string& Value) { FAreaListino = Value; }
    const std::string& Modello() const { return FModello; }
    void SetModello(const std::string& Value) { FModello = Value; }
    const std::string& Marchio() const { return FMarchio; }
    void SetMarchio(const std::string& Value) { FMarchio = Value; }
    int32_t Cliente() const { return FCliente; }
    void SetCliente(int32_t Value) { FCliente = Value; }
    bool NonControllareListinoArticolo() const { return FNonControllareListinoArticolo; }
    void SetNonControllareListinoArticolo(bool Value) { FNonControllareListinoArticolo = Value; }
    rtl::TDateTime DataListino() const { return FDataListino; }
    void SetDataListino(rtl::TDateTime Value) { FDataListino = Value; }
    // The container's article and sheet; "*" when there is no container.
    const std::string& ArticoloContenitore() const { return FArticoloContenitore; }
    void SetArticoloContenitore(const std::string& Value) { FArticoloContenitore = Value; }
    const std::string& SchedaContenitore() const { return FSchedaContenitore; }
    void SetSchedaContenitore(const std::string& Value) { FSchedaContenitore = Value; }
    // The technical sheet being priced (owned).
    TKLdmSchedaTecnica& KLdmSchedaTecnica() { return *FKLdmSchedaTecnica; }
    // The article cache of the root object that owns this price object (not owned; null: none).
    // With one, a search looks its article up there, so a search of an article already looked
    // up sends no statement for it; without one, every search looks the article up anew.
    void SetListaArticoli(TKLListaArticoloMultipla* Value) { FListaArticoli = Value; }

    // ---- what a search keeps
    // With ConservaListino (off by default), a search keeps what it read that does not depend on
    // the sheet's values: the combination rows, the band values and the article's grid, the
    // dimension ranges (read again when the price list, article, alias, the sheet's family or
    // model or the time slot change) and the coefficient rows of every category group and value
    // (read again when the price list, area, customer, brand, currency, family, Modello, the
    // article for the list or the day of the acquisition change). The next search of the same inputs
    // then reads only the whole-sheet row, the sheet, the main query and the article-neutral
    // rows, and gives the same price. Only a search that ended well keeps what it read: a failed
    // one leaves what the last good one kept. Rows changed in the database meanwhile are read
    // once those inputs change, or after DimenticaListino.
    bool ConservaListino() const { return FConservaListino; }
    void SetConservaListino(bool Value) {
        FConservaListino = Value;
        if (!Value) FConservato.reset();
    }
    void DimenticaListino() { FConservato.reset(); }
    // Forgets everything searches read and kept (what ConservaListino keeps and the sheets read
    // for the container formulas), so that the next search reads it all again: what a new connect
    // of the root object needs. The inputs the caller set stay.
    void DimenticaDatiLetti();
    // What the last search that ended well kept (null: nothing); tests compare it by identity.
    struct Conservato;
    const Conservato* ListinoConservato() const { return FConservato.get(); }

    // ---- results
    double Prezzo() const { return FTotali.FPrezzo; }
    double SovraPrezzo() const { return FTotali.FSovraPrezzo; }
    double dpPrezzo() const { return FTotali.FdpPrezzo; }
    double dpSovraPrezzo() const { return FTotali.FdpSovraPrezzo; }
    int32_t FlagSovraprezzo() const { return FFlagSovraprezzo; }
    const std::string& Sconto1() const { return FSconto1; }
    void SetSconto1(const std::string& Value) { FSconto1 = Value; }
    const std::string& Sconto2() const { return FSconto2; }
    void SetSconto2(const std::string& Value) { FSconto2 = Value; }
    const std::string& Sconto3() const { return FSconto3; }
    void SetSconto3(const std::string& Value) { FSconto3 = Value; }
    // The flags of the order rows, from the head row of the last search: each search starts them
    // at 0, so a search without a head row (or priced by its whole-sheet row) leaves them 0.
    int32_t fg_prezzo_listino_escluso() const { return Ffg_prezzo_listino_escluso; }
    void Set_fg_prezzo_listino_escluso(int32_t Value) { Ffg_prezzo_listino_escluso = Value; }
    int32_t fg_calcolo_in_sostituzione() const { return Ffg_calcolo_in_sostituzione; }
    void Set_fg_calcolo_in_sostituzione(int32_t Value) { Ffg_calcolo_in_sostituzione = Value; }
    int32_t fg_prezzo_netto_da_figli() const { return Ffg_prezzo_netto_da_figli; }
    void Set_fg_prezzo_netto_da_figli(int32_t Value) { Ffg_prezzo_netto_da_figli = Value; }
    int32_t fg_calcolo_prezzo_netto() const { return Ffg_calcolo_prezzo_netto; }
    void Set_fg_calcolo_prezzo_netto(int32_t Value) { Ffg_calcolo_prezzo_netto = Value; }

    // The coefficient, rounding formula, modes and price groups of the last search.
    TKLGestoreGruppiPrezzi& GestoreGruppiPrezzi() { return *FGestoreGruppiPrezzi; }
    // The price bands the last search admitted.
    const TKLListaCategoriaValoreFasciaPrezzo& ListaCategorieFP() const { return FListaCategorieFP; }

    // ---- the search
    // The list price and surcharge of the article with the sheet (see the top of this file).
    // Raises KLExcW9 on failure; the results keep the values reached so far.
    void Reperimento(TKLTipoCalcoloPrezzovendita Pfg_tipo_calcolo_prezzo_vendita,
                     rtl::TDateTime Pdt_acquisizione);
    // The installation's customer module (versioni.cliente, compared case-sensitively) applied to
    // the price of the search, with the search's article view:
    //   "TEV"          the average of the sheet's custom delta points (delta_punti_cst) of the
    //                  slot, over the values of GruppoCategoriaPerListino, added to the surcharge
    //                  when the list's flag says so, else to the price; any failure is 106352;
    //   "DUR", "ZUP"   the price of pricing/TKLPrezziDUR.h, unless the user is listed for the
    //                  standard calculation;
    //   "HOX", "QOG"   the price of pricing/TKLPrezziHOX.h, only with "HOX CALCOLO PREZZI
    //                  ESTERNO" = "1";
    //   "WUV"          price and surcharge of pricing/TKLPrezzoListinoWuvo.h (its schemes become
    //                  the price groups until GetPrezzoVarianti rebuilds them).
    // Any other code changes nothing. Errors of the modules pass unchanged.
    void ReperimentoCliente(const TKLArticoliEsp& ArticoloOBJ);
    // The custom category group of the price lists: company parameter "GRUPPO CATEGORIA CUSTOM"
    // (group "*", program "*"), written as "*" when it is empty.
    std::string GruppoCategoriaPerListino();
    // Rebuilds the price groups from the head row and the priced items, and returns the price
    // lines of the items; the surcharge lines are appended to DesSovrapprezzo.
    std::string GetPrezzoVarianti(std::string& DesSovrapprezzo);

    // ---- the computation's state
    // The running sums (head row, price, surcharge and their values in delta points).
    DeltaPointsTotals& Totali() { return FTotali; }
    const DeltaPointsTotals& Totali() const { return FTotali; }
    // The priced items, keyed by sort key (owned; see AddItem).
    tstringlistW9& ElencoVarianti() { return FElencoVarianti; }
    // Frees the priced items and empties their list.
    void FreeItems();
    // The sheet's category values offered to formulas when the formula-variants flag is set,
    // taken before combination groups remove the values they price.
    TKLListaSchedaTecnicaCategorie& ElencoVariantiFormula() { return FElencoVariantiFormula; }
    // The article view and formula-variants flag of the current computation, used by
    // ApplicaFormulaDeltaPunti (the view is not owned and must outlive its use; null: the
    // article's own dimensions read 0).
    void SetFormulaInputs(const TKLArticoliBase* PArticolo, bool PVariantiFormula);
    // The formula context, created on first use (owned).
    TKLFormula& FormulaOBJ();

    // ---- formulas
    // Applies a formula to a value of points: a formula containing "B6" gives the new value, any
    // other multiplies it. Uses the inputs of SetFormulaInputs. A result that is not finite
    // raises 106349.
    void ApplicaFormulaDeltaPunti(double& Valore, const std::string& Formula);
    // The result of a price-list formula for a value (see the top of this file).
    double ValutaFormulaListino(const std::string& Formula, bool PVariantiFormula,
                                const TKLArticoliBase* PArticolo, double Valore);
    // The rounding formula's result for a price (B1), which must be a number the formula gave:
    // failures, and a formula that gives nothing (nil) or a truth value, raise 106349 naming the
    // formula.
    double GetValoreFormulaArrotondamento(const std::string& Formula, double Prezzo);

    // ---- the sum
    // Sums the priced items into the running sums (SumDeltaPoints) with the list's coefficient,
    // rounding formula and modes, and the items' formulas.
    void SumItems(const PriceConversion& PConversione, bool PArrotondaPercentuali);

private:
    // The text variables of an article (and, for a container, of its sheet) under prefix
    // PPrefisso, as the formula asks for them.
    void SetArticleVariables(const std::string& PPrefisso, const std::string& PArticolo,
                             const std::string& PScheda, bool PContenitore, const std::string& PFormula);
    // x, y, z of the article: its dimensions 1..3 on the axes their spatial coordinates name (0
    // where none does; all 0 without an article); with PEffettive each replaced by the sheet's
    // dimension / 10000 where the sheet has one.
    std::array<double, 3> DimensioniArticolo(const TKLArticoliBase* PArticolo, bool PEffettive) const;
    [[noreturn]] void RaiseFormulaError(const std::string& Formula, const std::exception& Interna) const;

    // The steps of Reperimento (TKLPrezzoListinoCSTReperimento.cpp).
    struct Ricerca;
    void PrezzoSchedaIntera(Ricerca& r, double punti, int32_t flag);
    void CaricaScheda(Ricerca& r);
    void RisolviChiavi(Ricerca& r);
    void PreparaValoriScheda(Ricerca& r);
    void CaricaFascePrezzo(Ricerca& r);
    void PrimoGruppo(Ricerca& r);
    void CandidatiGruppi(Ricerca& r);
    void LeggiDeltaPunti(Ricerca& r);
    void ImpostaFlagRighe(const Ricerca& r);
    void PuntiTesta(Ricerca& r);
    void RaccogliDeltaPunti(Ricerca& r, int32_t K);
    void AggiungiValoriNeutri(Ricerca& r, bool primoGruppo);
    void TrasferisciCandidati(Ricerca& r, int32_t K, bool primoGruppo);
    void LeggiDimensioni(Ricerca& r);
    // The coefficient, discount codes, modes and rounding formula of the list for the article
    // given and the sheet's groups and values, read or taken from what is kept.
    void Coefficiente(Ricerca& r, const std::string& articolo);
    void Concludi(Ricerca& r);
    [[noreturn]] void Solleva(int numero, std::vector<rtl::Variant> argomenti) const;
    // The item line of an item from the template (empty when the template is).
    std::string RigaVoce(const std::string& modello, const TKLDeltaPunti& voce) const;
    // The customer steps of ReperimentoCliente (TKLPrezzoListinoCSTCliente.cpp).
    void MediaDeltaPuntiCliente();
    void PrezzoClienteDUR(const TKLArticoliEsp& ArticoloOBJ);
    void PrezzoClienteHOX();
    void PrezzoClienteWuvo(const TKLArticoliEsp& ArticoloOBJ);

    std::unique_ptr<TKLFormula> FFormulaOBJ;
    TKLtyDeltaPunti FPuntiDaUsarsi = dpAttuale;
    DeltaPointsTotals FTotali;
    std::string FArticoloAlias;
    TKLListaSchedaTecnicaCategorie FElencoVariantiFormula;
    int32_t FFlagSovraprezzo = 0;
    std::string FSconto1;
    std::string FSconto2;
    std::string FSconto3;
    bool FNonControllareListinoArticolo = false;
    TKLListaArticoloMultipla* FListaArticoli = nullptr;
    int32_t Ffg_prezzo_listino_escluso = 0;
    int32_t Ffg_calcolo_in_sostituzione = 0;
    int32_t Ffg_prezzo_netto_da_figli = 0;
    int32_t Ffg_calcolo_prezzo_netto = 1;
    std::string FArticoloContenitore = "*";
    std::string FSchedaContenitore = "*";
    std::unique_ptr<TKLGestoreGruppiPrezzi> FGestoreGruppiPrezzi;
    TKLListaCategoriaValoreFasciaPrezzo FListaCategorieFP;
    std::unique_ptr<TKLListaSchedaTecnica> FListaSchedaTecnica;
    std::string FScheda;
    std::string FArticolo;
    std::string FListino;
    std::string FModello;
    std::string FMarchio;
    int32_t FCliente = 0;
    std::string FAreaListino;
    std::string FValuta;
    rtl::TDateTime FDataListino = 0;
    tstringlistW9 FElencoVarianti;
    std::unique_ptr<TKLdmSchedaTecnica> FKLdmSchedaTecnica;
    const TKLArticoliBase* FArticoloFormule = nullptr;
    bool FVariantiFormula = false;
    bool FConservaListino = false;
    std::shared_ptr<const Conservato> FConservato;
};
