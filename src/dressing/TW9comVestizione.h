#pragma once
// The dressing of one configured element (or set-up header): for an article, its alias, a
// family, a model and a variant grid it takes the shared definition of that signature from
// the dressing manager, builds the element's categories in the definition's order, and runs
// the cascade: per category the admissible values under the rules, the company data and the
// display filters given the values chosen in the categories before it, then the default.
// A caller's choice in a category re-runs the cascade from there and fires the change event
// (OnChangeValoreInCategoria, declared by the base: the one way the element above hears of
// it). CalcolaScheda checks completeness (108911, 113399, 108912) and finds or creates the
// element's technical sheet.
//
// Where this dressing departs from the plain reading of its rules:
//   - the dressing groups are gathered again whenever the dressing is computed (the
//     article's and alias's groups plus the extra ones): the groups of an earlier article
//     never stay to satisfy group-scoped rules;
//   - a completeness check without errors clears the message and the category of an
//     earlier failed check;
//   - a computation that fails leaves fg_dati_caricati false, so the next SetVestizione with
//     the same inputs computes again instead of keeping a half-built dressing; freeing the
//     categories clears it too, and a computation forgets the sheet code of earlier inputs;
//   - CalcolaScheda stores no sheet of a dressing not computed for its inputs (it raises
//     with PRaiseError, else leaves c_scheda empty), unless the caller filled the sheet;
//   - a family or a model the element was given after the dressing was computed
//     (FamilyOrModelChanged) leaves it not computed until its next SetVestizione: CalcolaScheda
//     stores no sheet of it until then, nor, until the categories are read again (SetCategorie,
//     of the family and model given), of values the caller filled the sheet with, which would be
//     stored under the family and model before;
//   - the completeness check reports a non-significant multiple choice as it does a chosen
//     value (108912);
//   - definitions are shared per rule day: a rule date with a time of day is that day;
//   - a new rule date (dt_oggi) makes the next SetVestizione fetch the definition of that
//     day (the day is part of the definition's signature) instead of changing a definition
//     other elements share;
//   - the price bands are read again after the definition is fetched again;
//   - the categories-only list (SetCategorie) clears fg_dati_caricati, and the category of
//     the last error is forgotten whenever the categories are freed;
//   - the grid takes part in the comparison of unchanged inputs: a set-up header given another
//     grid after its first dressing computes the new grid's categories.
#include "catalogue/TKLdmSchedaTecnica.h"
#include "dressing/TW9comVestizioneBase.h"

#include <cstdint>
#include <memory>
#include <string>

class TKLGestoreTraduzioni;
class TKLListaSchedaTecnicaCategorie;
class TW9comCategoria;
class Tw9comValoriRighePrecedentiDA;

// The manager a dressing made for itself, built before the dressing's base (which keeps a
// pointer to it) and freed after it.
class TW9comVestizioneGestoreProprio {
protected:
    explicit TW9comVestizioneGestoreProprio(std::unique_ptr<TKLVSTGestoreVestizioni> PGestore);
    ~TW9comVestizioneGestoreProprio();
    std::unique_ptr<TKLVSTGestoreVestizioni> FGestoreVestizioniCreato;
};

class TW9comVestizione : private TW9comVestizioneGestoreProprio, public TW9comVestizioneBase {
public:
    // With a null manager the dressing makes its own and frees it. With an order key
    // (Pn_ordine not 0) the values of the order's earlier rows are read at once.
    TW9comVestizione(TKLGestoreConnessioni* PGestoreConnessioni, TKLVSTGestoreVestizioni* PGestoreVestizioni,
                     int32_t Pn_anno, const std::string& Pc_numeratore, int32_t Pn_ordine,
                     const std::string& Pc_canale, const std::string& Pc_listino, rtl::TDateTime Pdt_listino);
    ~TW9comVestizione() override;
    TW9comVestizione(const TW9comVestizione&) = delete;
    TW9comVestizione& operator=(const TW9comVestizione&) = delete;

    // ---- computing the dressing
    // Computes the dressing of the element; returns at once when article, alias, grid, family,
    // model, containers and variables are unchanged and the data are loaded.
    void SetVestizione(const std::string& Pc_articolo, const std::string& Pc_articolo_alias,
                       const std::string& Pc_griglia_varianti, const std::string& Pc_famiglia,
                       const std::string& Pc_modello, bool Pfg_allestimento,
                       bool PAllestimentoSuCatNonObbligatorie, TKLtyOperazione POperazione,
                       const TW9ComListaContenitori* PListaOBJContenitore,
                       const TVskElementoVariabili* PVariabili, int32_t Pfg_griglia_neutra, int32_t Pc_ditta,
                       bool Pfg_per_contenitori);
    // Re-runs the cascade for the categories after index Pn_idx_a_partire (-1: all);
    // defaults are chosen unless PNoValoreDefault.
    void VerificaVestizione(int Pn_idx_a_partire, bool PNoValoreDefault) override;
    // Frees the categories and makes one per category of the categories-only definition of
    // family, model and grid, computing nothing.
    void SetCategorie(const std::string& Pc_griglia_varianti, const std::string& Pc_famiglia,
                      const std::string& Pc_modello);
    // The value the latest earlier row of the order chose for the category, or empty.
    std::string GetValoreDaCategoriaRigaOrdine(const std::string& Pc_categoria) override;

    // ---- completeness and the technical sheet
    // Fills the sheet's value list from the chosen values and checks each category; false
    // on an error (text and category in MessaggioErrore and CategoriaConErrore). With
    // PRaiseError the walk stops at the first error.
    bool VerificaVestizioneCompleta(bool PRaiseError);
    // Finds or creates the element's technical sheet of the chosen values with these
    // dimensions and stores its code in c_scheda. An incomplete dressing with PRaiseError
    // raises its message and stores nothing. Does nothing without a definition.
    void CalcolaScheda(double Pn_dimx, double Pn_dimy, double Pn_dimz, bool PRaiseError);
    // Finds or creates the technical sheet of the values the sheet holds, as they are, for that
    // article, family and model with these dimensions, and stores its code in c_scheda: the sheet
    // of an element that stands for a configuration it was given rather than for its dressing's
    // choices (no definition is needed).
    void CalcolaSchedaDeiValori(const std::string& Pc_articolo, const std::string& Pc_famiglia,
                                const std::string& Pc_modello, double Pn_dimx, double Pn_dimy,
                                double Pn_dimz);
    // Copies article, family, model and the chosen values into the sheet (its values are
    // replaced). Does nothing without a definition.
    void TravasaDatiInScheda(TKLdmSchedaTecnica* PSchedaTecnica);
    // Replaces the list's entries with the chosen values as full entries.
    void TravasaSchedaVarianti(TKLListaSchedaTecnicaCategorie* PListaVarianti);
    // The container articles the chosen values admit, sorted (ListaArticoliContenitoriPossibili).
    void CalcolaArticoliContenitoriPossibili();

    // ---- inputs that re-run or invalidate the dressing
    // A change of any dimension re-runs the whole cascade with forced recomputation.
    void SetDimensioni(double Pn_dim_x, double Pn_dim_y, double Pn_dim_z);
    void SetListino(const std::string& Pc_listino);
    void Setdt_listino(rtl::TDateTime Value);
    void Setdt_oggi(rtl::TDateTime Value);
    void AddGruppoVestizioneExtra(const std::string& Pc_gruppo_vetizione);
    // The element's family or model changed after the dressing was computed: its categories were
    // chosen under the rules of the family and model before, and its sheet would be stored under
    // them. No sheet is computed until the next SetVestizione computes the dressing again.
    void FamilyOrModelChanged();
    // The display filters: a changed value re-runs the whole cascade with forced recomputation.
    int32_t fg_solo_a_catalogo() const;
    void Setfg_solo_a_catalogo(int32_t Value);
    int32_t fg_fuori_produzione() const;
    void Setfg_fuori_produzione(int32_t Value);
    int32_t fg_sconsigliati() const;
    void Setfg_sconsigliati(int32_t Value);
    int32_t fg_non_producibili() const;
    void Setfg_non_producibili(int32_t Value);
    void Setfg_regole_inc_esc_attive(bool Value);
    void SetDebugMode(bool Value);
    void Setfg_categorie_non_obb_attive(bool Value) { Ffg_categorie_non_obb_attive = Value; }

    // ---- properties
    TKLdmSchedaTecnica& SchedaTecnica() { return *FSchedaTecnica; }
    const std::string& c_scheda() const { return Fc_scheda; }
    bool CalcolaSchedaDaVariantiInScheda() const { return FCalcolaSchedaDaVariantiInScheda; }
    void SetCalcolaSchedaDaVariantiInScheda(bool Value) { FCalcolaSchedaDaVariantiInScheda = Value; }
    const std::string& MessaggioErrore() const { return FMessaggioErrore; }
    TW9comCategoria* CategoriaConErrore() const { return FCategoriaConErrore; }
    // Written by the element while the data are not loaded.
    void Setc_articolo(const std::string& Value) { Fc_articolo = Value; }
    void Setc_famiglia(const std::string& Value) { Fc_famiglia = Value; }
    void Setc_modello(const std::string& Value) { Fc_modello = Value; }
    const std::string& c_famiglia_default() const { return Fc_famiglia_default; }
    void Setc_famiglia_default(const std::string& Value) { Fc_famiglia_default = Value; }
    const std::string& c_modello_default() const { return Fc_modello_default; }
    void Setc_modello_default(const std::string& Value) { Fc_modello_default = Value; }
    bool fg_dati_caricati() const { return Ffg_dati_caricati; }
    TKLGestoreTraduzioni* GestoreTraduzioni() const { return FGestoreTraduzioni; }
    void SetGestoreTraduzioni(TKLGestoreTraduzioni* Value) { FGestoreTraduzioni = Value; }
    // Null until CalcolaArticoliContenitoriPossibili first runs.
    const tstringlistW9* ListaArticoliContenitoriPossibili() const {
        return FListaArticoliContenitoriPossibili.get();
    }
    int32_t n_anno() const { return Fn_anno; }
    const std::string& c_numeratore() const { return Fc_numeratore; }
    int32_t n_ordine() const { return Fn_ordine; }

    // Frees the categories (and forgets the category of the last error).
    void LiberaCategorie();

private:
    // The sheet's article, family, model and dimensions (in ten-thousandths, halves to the even
    // neighbour, by the one routine every path from an element's dimensions to a sheet uses; a
    // value with none, not a number or out of range, is refused before the sheet changes).
    void ImpostaScheda(const std::string& Pc_articolo, const std::string& Pc_famiglia,
                       const std::string& Pc_modello, double Pn_dimx, double Pn_dimy, double Pn_dimz);
    // Finds or creates the sheet of its content and stores its code in c_scheda.
    void RegistraScheda();
    void CalcolaRegoleEscluse();
    // Re-runs the whole cascade with defaults, every category recomputing its values.
    void RicalcolaTutto();
    void ImpostaFiltro(int32_t& PFiltro, int32_t Value);
    void SegnalaErrore(TW9comCategoria* PCategoria, int PMessaggio, const std::string& PCategoriaTesto,
                       const std::string& PValore);

    int32_t Fn_anno;
    std::string Fc_numeratore;
    int32_t Fn_ordine;
    std::unique_ptr<TKLdmSchedaTecnica> FSchedaTecnica;
    std::string Fc_scheda;
    std::unique_ptr<Tw9comValoriRighePrecedentiDA> FQryValoriRighePrecedenti; // with an order key only
    bool FCalcolaSchedaDaVariantiInScheda = false;
    std::string FMessaggioErrore;
    TW9comCategoria* FCategoriaConErrore = nullptr;
    std::string Fc_famiglia_default;
    std::string Fc_modello_default;
    bool Ffg_dati_caricati = false;
    // Set by FamilyOrModelChanged, cleared once SetVestizione computed the dressing again or
    // SetCategorie read the categories of the family and model given.
    bool FFamigliaModelloCambiati = false;
    TKLGestoreTraduzioni* FGestoreTraduzioni = nullptr;
    // The groups added by AddGruppoVestizioneExtra, kept apart so that the article's groups
    // can be gathered again.
    tstringlistW9 FGruppiVestizioneExtra;
    std::unique_ptr<tstringlistW9> FListaArticoliContenitoriPossibili;
};
