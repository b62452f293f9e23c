#pragma once
// What the categories of one dressed element read and call of their dressing: the element's
// inputs (operation, dimensions, groups, containers, variables, switched-off rules, display
// filters, price list and dates), its category list and set-up header, its channel settings
// and price bands (made on first use), and the cascade the categories re-run. The element's
// dressing derives from it and runs the cascade (VerificaVestizione). It is implemented with
// the categories (TW9comCategoria.cpp), which it owns and which call it.
#include "core/TObjectW9.h"
#include "core/tstringlistW9.h"
#include "dressing/TKLIncEscGriglieVestizione.h"
#include "platform/rtl/DateTime.h"

#include <functional>
#include <memory>
#include <string>

class TKLCanaleVestizione;
class TKLFascePrezzo;
class TKLVestizioneImpostazioni;
class TKLVSTGestoreVestizioni;
class TVskElementoVariabili;
class TW9comListaCategorie;
class TW9comListaCategoriaAllestimento;
class TW9comVestizioneCST;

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
