#pragma once
// What the categories of one dressed element read and call of their dressing: the element's
// inputs (operation, dimensions, groups, containers, variables, switched-off rules, display
// filters, price list and dates), its category list and set-up header, its channel settings
// and price bands (made on first use), and the cascade the categories re-run. The element's
// dressing derives from it and runs the cascade (VerificaVestizione).
//
// The categories of the element (TW9comCategoria, listed in TW9comListaCategorie) share this
// pair with it: it owns them, and they read and call it.
#include "core/TObjectW9.h"
#include "core/tstringlistW9.h"
#include "dressing/TKLIncEscGriglieVestizione.h"
#include "dressing/TW9comVestizioneCST.h"
#include "platform/rtl/DateTime.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

class TKLCanaleVestizione;
class TKLFascePrezzo;
class TKLFascePrezzoVariante;
class TKLListaSchedaTecnicaCategorie;
class TKLVestizioneImpostazioni;
class TKLVSTGestoreVestizioni;
class TVskElementoVariabili;
class TW9comCategoriaAllestimento;
class TW9comListaCategorie;
class TW9comListaCategoriaAllestimento;
class TW9comVestizioneBase;

// The operation a dressing serves.
enum TKLtyOperazione {
    opInserisci,
    opModifica,
    opElimina,
    opScheda,
    opSeleziona,
    opSchedaNuova,
    opEsplosione,
    opSelezionaVarDim,
    opMultilivello,
    opControllaVestizione
};

class TW9comVestizioneBase : public TObjectW9MTest {
public:
    TW9comVestizioneBase(TKLGestoreConnessioni* PGestoreConnessioni,
                         TKLVSTGestoreVestizioni* PGestoreVestizioni);
    ~TW9comVestizioneBase() override;
    TW9comVestizioneBase(const TW9comVestizioneBase&) = delete;
    TW9comVestizioneBase& operator=(const TW9comVestizioneBase&) = delete;

    // Re-runs the cascade for the categories after index Pn_idx_a_partire (-1: all).
    virtual void VerificaVestizione(int Pn_idx_a_partire, bool PNoValoreDefault) = 0;
    // The value that the latest earlier row of the customer order chose for the category, or empty.
    virtual std::string GetValoreDaCategoriaRigaOrdine(const std::string& Pc_categoria);

    TKLVSTGestoreVestizioni* GestoreVestizioni() const { return FGestoreVestizioni; }
    TW9comVestizioneCST* OBJVestizioneCST() const { return FOBJVestizioneCST; }
    TW9comListaCategorie& ListaCategorie() { return *FListaCategorie; }
    TW9comListaCategoriaAllestimento& AllestimentoTestata() { return *FAllestimentoTestata; }
    TKLVestizioneImpostazioni& VestizioneImpostazioni() { return *FVestizioneImpostazioni; }
    tstringlistW9& ListaGruppiVestizione() { return FListaGruppiVestizione; }
    TKLIncEscRegoleEscluse& ListaRegoleEscluse() { return FListaRegoleEscluse; }
    const TW9ComListaContenitori* ListaOBJContenitore() const { return FListaOBJContenitore; }
    TVskElementoVariabili* Variabili() const { return FVariabili.get(); }
    // The channel settings, made and read on the first call.
    TKLCanaleVestizione& CanaleVestizione();
    // The element's price bands, made and read on the first call (by a category).
    TKLFascePrezzo& FascePrezzo();
    // Forgets the price bands: the next category that asks reads them again.
    void LiberaFascePrezzo();
    // Stores the dimensions; when any differs, every category attaches its price bands again
    // at its next SetOBJFasciaPrezzo. Returns whether they changed.
    bool AggiornaDimensioni(double Pn_dim_x, double Pn_dim_y, double Pn_dim_z);

    double n_dim_x() const { return Fn_dim_x; }
    double n_dim_y() const { return Fn_dim_y; }
    double n_dim_z() const { return Fn_dim_z; }
    TKLtyOperazione Operazione() const { return FOperazione; }
    bool fg_regole_inc_esc_attive() const { return Ffg_regole_inc_esc_attive; }
    bool DebugMode() const { return FDebugMode; }
    bool ForzaCaricamentoValoriAmmissibili() const { return FForzaCaricamentoValoriAmmissibili; }
    bool PerAllestimento() const { return FPerAllestimento; }
    bool AllestimentoSuCatNonObbligatorie() const { return FAllestimentoSuCatNonObbligatorie; }
    bool fg_categorie_non_obb_attive() const { return Ffg_categorie_non_obb_attive; }
    const std::string& c_articolo() const { return Fc_articolo; }
    const std::string& c_articolo_alias() const { return Fc_articolo_alias; }
    const std::string& c_griglia_varianti() const { return Fc_griglia_varianti; }
    const std::string& c_famiglia() const { return Fc_famiglia; }
    const std::string& c_modello() const { return Fc_modello; }
    const std::string& c_canale() const { return Fc_canale; }
    const std::string& c_listino() const { return Fc_listino; }
    rtl::TDateTime dt_listino() const { return Fdt_listino; }
    rtl::TDateTime dt_oggi() const { return Fdt_oggi; }

    // Fired after a caller's change of a category's value.
    std::function<void()> OnChangeValoreInCategoria;

protected:
    TKLVSTGestoreVestizioni* FGestoreVestizioni;
    TW9comVestizioneCST* FOBJVestizioneCST = nullptr;
    std::unique_ptr<TW9comListaCategorie> FListaCategorie;
    std::unique_ptr<TW9comListaCategoriaAllestimento> FAllestimentoTestata;
    std::unique_ptr<TKLVestizioneImpostazioni> FVestizioneImpostazioni;
    tstringlistW9 FListaGruppiVestizione;
    TKLIncEscRegoleEscluse FListaRegoleEscluse{0};
    const TW9ComListaContenitori* FListaOBJContenitore = nullptr;
    std::unique_ptr<TVskElementoVariabili> FVariabili;
    std::unique_ptr<TKLCanaleVestizione> FCanaleVestizione;
    std::unique_ptr<TKLFascePrezzo> FOBJFascePrezzo;
    double Fn_dim_x = 0;
    double Fn_dim_y = 0;
    double Fn_dim_z = 0;
    TKLtyOperazione FOperazione = opSchedaNuova;
    bool Ffg_regole_inc_esc_attive = true;
    bool FDebugMode = false;
    bool FForzaCaricamentoValoriAmmissibili = false;
    bool FPerAllestimento = false;
    bool FAllestimentoSuCatNonObbligatorie = true;
    bool Ffg_categorie_non_obb_attive = false;
    std::string Fc_articolo;
    std::string Fc_articolo_alias;
    std::string Fc_griglia_varianti;
    std::string Fc_famiglia;
    std::string Fc_modello;
    std::string Fc_canale;
    std::string Fc_listino;
    rtl::TDateTime Fdt_listino = 0;
    rtl::TDateTime Fdt_oggi = 0;
};

// ---------------------------------------------------------------- the element's categories

// One variant category of one dressed element: the values admissible now, the chosen value
// (by the caller, a default or a copy), the caller's multiple choices and the mandatory flag
// as the rules decide it. CalcolaValoriAmmissibili and ImpostaValoreStandard are the two
// steps of the dressing's cascade; SetValoreImpostato applies a caller's choice.
//
// What the element computes for a value (state, standard flag and order under rules, the
// deciding rows, why it was not admitted, its price band) is kept here, per element, in
// StatoValore: the value objects are shared by every element of the definition and only
// hold what was loaded.

// What one element computed for one value.
struct TW9comStatoValore {
    std::optional<int32_t> fg_stato_variante;
    std::optional<int32_t> fg_opzione_standard;
    std::optional<int32_t> n_ordinamento_valore;
    const TKLIncEscCategoria* OBJRegolaEscDebug = nullptr;
    const TKLIncEscCategoria* OBJRegolaIncDebug = nullptr;
    const TKLIncEscCategoria* OBJRegolaSTAVARDebug = nullptr;
    const TKLIncEscCategoria* OBJRegolaORDVALDebug = nullptr;
    const TKLIncEscCategoria* OBJRegolaLINCOMDebug = nullptr;
    const TKLIncEscCategoria* OBJRegolaVALSTDDebug = nullptr;
    bool fg_fuori_linea_regole = false;
    bool fg_fuori_linea_impostazioni = false;
    const TKLFascePrezzoVariante* OBJFasciaPrezzo = nullptr;
};

class TW9comCategoria : public TObjectW9MTest {
public:
    TW9comCategoria(TKLGestoreConnessioni* PGestoreConnessioni, TW9comVestizioneBase* POBJVestizione,
                    TW9comCategoriaCST* POBJCategoria);
    ~TW9comCategoria() override;
    TW9comCategoria(const TW9comCategoria&) = delete;
    TW9comCategoria& operator=(const TW9comCategoria&) = delete;

    // ---- the cascade
    // Computes the admissible values when the inputs changed (the recomputation key), when
    // forced or the first time; a chosen value no longer admissible is cleared
    // (SetValoreImpostato("")), a multiple choice no longer admissible removed.
    void CalcolaValoriAmmissibili(const TKLListaSchedaTecnicaCategorie* PListaVarianti,
                                  const tstringlistW9* PListaGruppiVestizione, bool PDebug,
                                  const TVskElementoVariabili* PVariabili,
                                  const TKLIncEscRegoleEscluse* PListaRegoleEscluse,
                                  const TW9ComListaContenitori* PListaContenitore);
    // Chooses the default when the caller chose none (or the channel asks for defaults again).
    void ImpostaValoreStandard(const TKLListaSchedaTecnicaCategorie* PListaVarianti,
                               const tstringlistW9* PListaGruppiVestizione, int32_t ValoriStandardInModifica,
                               int32_t ValoriStandardInInserimento,
                               const TKLIncEscRegoleEscluse* PListaRegoleEscluse,
                               const TVskElementoVariabili* PVariabili,
                               const TW9ComListaContenitori* PListaContenitore);
    // The recomputation key of the earlier choices.
    std::string ChiaveRicalcolo(const TKLListaSchedaTecnicaCategorie* PListaVarianti) const;

    // ---- the caller
    // The caller's choice: 108913 when not admissible, checked before anything changes (the
    // previous choice stays, and with it the cascade it gave); an empty code clears the
    // choice. Copies the value into later categories of the group, re-runs the cascade from
    // here and fires the dressing's change event.
    void SetValoreImpostato(const std::string& Pc_valore);
    // A multiple choice: only an admissible value, else 108913 and nothing changes (whatever
    // the category's fg_accetta_categorie_doppie).
    void AggiungiValoreMultiplo(const std::string& Pc_valore);
    void RimuoviValoreMultiplo(const std::string& Pc_valore);
    // The code of the value of a number in a numeric category, found or created
    // (TrovaOCreaValoreNumerico, which raises 100047 on failure); a value not admissible yet
    // is made admissible here and kept by the shared category's temporary list. A category
    // of a classic group has no numbers: 100047 before anything is read or written.
    std::string GetValoreDaNValore(const std::string& Pn_valore);
    // The element's categories that this one depends on (built on the first call).
    const std::vector<TW9comCategoria*>& ListaCategorieDaCuiDipendoCOM();
    // Attaches the price bands of the element's dimensions to the admissible values.
    void SetOBJFasciaPrezzo();
    // Attaches them again at the next SetOBJFasciaPrezzo (dimensions changed).
    void RicalcolaFasciaPrezzo() { FValoriInFasciaPrezzoCalcolati = false; }

    // ---- state
    TW9comVestizioneBase* OBJVestizione() const { return FOBJVestizione; }
    TW9comCategoriaCST* OBJCategoria() const { return FOBJCategoria; }
    const std::string& c_categoria() const { return Fc_categoria; }
    const std::string& c_gruppo_categoria() const { return Fc_gruppo_categoria; }
    const std::string& ds_categoria() const { return Fds_categoria; }
    TW9comListaValori& ListaValori() { return FListaValori; }
    const TW9comListaValori& ListaValori() const { return FListaValori; }
    TW9comListaValori& ListaValoriMultipliScelti() { return FListaValoriMultipliScelti; }
    TW9comvalore* c_valore_impostato_obj() const { return Fc_valore_impostato; }
    std::string c_valore_impostato() const {
        return Fc_valore_impostato ? Fc_valore_impostato->c_valore() : "";
    }
    std::string c_valore_impostato_non_significativo() const {
        return Fc_valore_impostato ? Fc_valore_impostato->c_valore_non_sign() : "";
    }
    std::string ds_valore_impostato() const {
        return Fc_valore_impostato ? Fc_valore_impostato->ds_valore() : "";
    }
    int32_t fg_opzione_standard_valore_impostato() const {
        return Fc_valore_impostato ? fg_opzione_standard(Fc_valore_impostato) : 0;
    }
    const std::string& n_valore_impostato() const { return Fn_valore_impostato; }
    int32_t fg_non_obbligatorio() const { return Ffg_non_obbligatorio; }
    bool ValoreImpostatoUtente() const { return FValoreImpostatoUtente; }
    void SetValoreImpostatoUtente(bool PValore) { FValoreImpostatoUtente = PValore; }
    const std::string& chiave_ricalcolovalori() const { return Fchiave_ricalcolovalori; }
    int32_t n_indice() const { return Fn_indice; }
    void Setn_indice(int32_t Pn_indice) { Fn_indice = Pn_indice; }
    int32_t fg_tipo_gruppo() const { return Ffg_tipo_gruppo; }
    // Descriptive settings of the shared category (fixed once it is loaded).
    const std::string& sg_dim_riduzione() const { return FOBJCategoria->Fsg_dim_riduzione; }
    const std::string& sg_dim_riduzione1() const { return FOBJCategoria->Fsg_dim_riduzione1; }
    const std::string& sg_dim_riduzione2() const { return FOBJCategoria->Fsg_dim_riduzione2; }
    int32_t fg_coordinata() const { return FOBJCategoria->Ffg_coordinata; }
    int32_t fg_coordinata1() const { return FOBJCategoria->Ffg_coordinata1; }
    int32_t fg_coordinata2() const { return FOBJCategoria->Ffg_coordinata2; }
    int32_t fg_categoria_a_catalogo() const { return FOBJCategoria->Ffg_categoria_a_catalogo; }
    int32_t fg_accetta_categorie_doppie() const { return FOBJCategoria->Ffg_accetta_categorie_doppie; }
    const std::string& n_valore_minimo() const { return FOBJCategoria->Fn_valore_minimo; }
    const std::string& n_valore_massimo() const { return FOBJCategoria->Fn_valore_massimo; }
    const std::string& formato_valore() const { return FOBJCategoria->Fformato_valore; }
    const std::string& formato_ds_valore() const { return FOBJCategoria->Fformato_ds_valore; }
    bool ValoriInFasciaPrezzo() const { return FValoriInFasciaPrezzo; }
    // The CATOBB row that decided this element's mandatory flag (null: none).
    const TKLIncEscCategoria* OBJRegolaCATOBBDebug() const { return FOBJRegolaCATOBBDebug; }
    // What this element computed for the value (empty before any computation).
    const TW9comStatoValore& StatoValore(const TW9comvalore* PValore) const;
    // The value's state and standard flag for this element: what rules set here, else as loaded.
    int32_t fg_stato_variante(const TW9comvalore* PValore) const;
    int32_t fg_opzione_standard(const TW9comvalore* PValore) const;

private:
    TW9comStatoValore& Stato(const TW9comvalore* PValore) { return FStati[PValore]; }
    bool FiltroImpostazioniVariante(const TW9comvalore* PValore, int32_t PStato);
    // 108913 for a value this category does not admit now.
    [[noreturn]] void RifiutaValore(const std::string& Pc_valore) const;
    void Scegli(TW9comvalore* PValore);
    void AzzeraScelta();
    bool ChiedeDefault(int32_t ValoriStandardInModifica, int32_t ValoriStandardInInserimento) const;
    void CopiaInCategorieSuccessive();
    void OrdinaValori(bool PConStato);
    TW9comvalore* NuovoValoreDaTestata(const std::string& Pc_valore);
    // The steps of ImpostaValoreStandard, on the rules and the situation it was given.
    struct SituazioneStandard;
    bool StandardDaRegole(const TW9comvalore* PValore);
    void SceltoDaRegola(TW9comvalore* PValore, const TKLIncEscCategoria* PRiga);
    void SoloQuesto(TW9comvalore* PValore);
    bool DefaultDaScegliere(const SituazioneStandard& s, int32_t ValoriStandardInModifica,
                            int32_t ValoriStandardInInserimento);
    void AzzeraSceltaNonPiuStandard(const SituazioneStandard& s);
    void ScegliValoriStandard(const SituazioneStandard& s);
    bool ScegliDaTestata(const SituazioneStandard& s, const TW9comCategoriaAllestimento* testata);

    TW9comVestizioneBase* FOBJVestizione;
    std::string Fc_categoria;
    std::string Fc_gruppo_categoria;
    TW9comCategoriaCST* FOBJCategoria;
    TW9comListaValori FListaValori;
    TW9comListaValori FListaValoriMultipliScelti;
    TW9comvalore* Fc_valore_impostato = nullptr;
    std::string Fn_valore_impostato;
    int32_t Ffg_non_obbligatorio = 0;
    bool FValoreImpostatoUtente = false;
    std::string Fchiave_ricalcolovalori;
    int32_t Fn_indice = 0;
    std::string Fds_categoria;
    int32_t Ffg_tipo_gruppo = 0;
    bool FPrimaVoltaValori = true;
    const TKLIncEscCategoria* FOBJRegolaCATOBBDebug = nullptr;
    bool FValoriInFasciaPrezzo = false;
    bool FValoriInFasciaPrezzoCalcolati = false;
    std::unordered_map<const TW9comvalore*, TW9comStatoValore> FStati;
    std::optional<std::vector<TW9comCategoria*>> FListaCategorieDaCuiDipendoCOM;
};

// The categories of one element, keyed by code (owned).
class TW9comListaCategorie : public TKLObjectListW9MTEst {
public:
    using TKLObjectListW9MTEst::TKLObjectListW9MTEst;
    ~TW9comListaCategorie() override { LiberaOggetti(); }
    TW9comListaCategorie(const TW9comListaCategorie&) = delete;
    TW9comListaCategorie& operator=(const TW9comListaCategorie&) = delete;
    TW9comCategoria* GetCategoria(int Pn_idx) const { return static_cast<TW9comCategoria*>(Objects(Pn_idx)); }
    TW9comCategoria* GetDaCategoria(const std::string& Pc_categoria) const;
    // Creates the element's category of a shared category and appends it (n_indice = position).
    TW9comCategoria* CreaCategoria(TW9comVestizioneBase* POBJVestizione, TW9comCategoriaCST* POBJCategoria);
};

// Orders admissible values: by state rank first (when asked), then order, second order,
// non-significant code and code. The order is the element's (PCategoria) when it computed one.
class TCompareValori {
public:
    TCompareValori(TKLGestoreConnessioni* PGestoreConnessione, bool PConStatoVarianti,
                   const TW9comCategoria* PCategoria)
        : FConStatoVarianti(PConStatoVarianti), FGestoreConnessione(PGestoreConnessione),
          FCategoria(PCategoria) {}
    int Compare(const TW9comvalore* Item1, const TW9comvalore* Item2) const;

private:
    int32_t Rango(int32_t Pfg_stato_variante) const;
    bool FConStatoVarianti;
    TKLGestoreConnessioni* FGestoreConnessione;
    const TW9comCategoria* FCategoria;
};

// ---------------------------------------------------------------- set-up header

class TW9comValoreAllestimento : public TObjectW9 {
public:
    std::string c_valore;
    std::string ds_valore;
};

class TW9comListaValoreAllestimento : public TKLObjectListW9 {
public:
    TW9comListaValoreAllestimento() = default;
    ~TW9comListaValoreAllestimento() override { LiberaOggetti(); }
    TW9comListaValoreAllestimento(const TW9comListaValoreAllestimento&) = delete;
    TW9comListaValoreAllestimento& operator=(const TW9comListaValoreAllestimento&) = delete;
    TW9comValoreAllestimento* GetVariante(int Pn_idx) const {
        return static_cast<TW9comValoreAllestimento*>(Objects(Pn_idx));
    }
    TW9comValoreAllestimento* AddVariante(const std::string& Pc_valore, const std::string& Pds_valore);
};

class TW9comCategoriaAllestimento : public TObjectW9 {
public:
    std::string c_categoria;
    std::string ds_categoria;
    std::string c_gruppo_categoria;
    std::string ds_gruppo_categoria;
    TW9comListaValoreAllestimento ListaValori;
};

class TW9comListaCategoriaAllestimento : public TKLObjectListW9 {
public:
    TW9comListaCategoriaAllestimento() = default;
    ~TW9comListaCategoriaAllestimento() override { LiberaOggetti(); }
    TW9comListaCategoriaAllestimento(const TW9comListaCategoriaAllestimento&) = delete;
    TW9comListaCategoriaAllestimento& operator=(const TW9comListaCategoriaAllestimento&) = delete;
    TW9comCategoriaAllestimento* GetCategoriaDaAllestimento(const std::string& Pc_categoria) const;
    TW9comCategoriaAllestimento* AddCategoria(const std::string& Pc_categoria,
                                              const std::string& Pc_gruppo_categoria);
};
