// The technical sheet of an exploded node: a named sheet loaded, or a child's sheet built from
// its parent's values and found among the explosion's sheets or found or created by content.
#include "bom/TKLDistintaBase.h"

#include "bom/TKLDistintaBaseNodo.h"
#include "bom/TKLGestoreRegoleDistinta.h"
#include "bom/TKLRSGestore.h"
#include "bom/TKLVCGestore.h"
#include "catalogue/TKLArticoliScopo.h"
#include "catalogue/TKLdmSchedaTecnica.h"
#include "core/KLExcW9.h"
#include "core/Rounding.h"
#include "core/TKLGestoreConnessioni.h"
#include "core/TdmBuffers.h"
#include "dressing/TKLIncEscGriglieVestizione.h"
#include "dressing/TKLIncEscListaIncEscGriglieVestizione.h"
#include "dressing/TKLRDGestoreVariantiTecniche.h"
#include "dressing/TW9disGriglia.h"
#include "platform/rtl/Clock.h"
#include "platform/rtl/Codes.h"

TKLArticoliEsp* TKLDistintaBase::CaricaSchedaNodo(TKLDistintaBaseNodo* Nodo, bool PConVista,
                                                  bool PSoloSeCambiata) {
    TKLdmSchedaTecnica& scheda = Nodo->SchedaEsplosa();
    if (!PSoloSeCambiata || scheda.GetScheda() != Nodo->c_scheda_esplosa() || !Nodo->SchedaCaricata())
        CaricaContenutoScheda(Nodo);
    // Sheets hold ten-thousandths of the node's dimensions.
    const int64_t dimensioni[3] = {scheda.GetDim1(), scheda.GetDim2(), scheda.GetDim3()};
    const int coordinate[3] = {Nodo->fg_coord_spaziale_1(), Nodo->fg_coord_spaziale_2(),
                               Nodo->fg_coord_spaziale_3()};
    for (int asse = 0; asse < 3; ++asse) {
        if (dimensioni[asse] == 0) continue;
        const double valore = DimensionOfTenThousandths(dimensioni[asse]);
        if (asse == 0) Nodo->Setn_dim_x_eff(valore);
        if (asse == 1) Nodo->Setn_dim_y_eff(valore);
        if (asse == 2) Nodo->Setn_dim_z_eff(valore);
        if (coordinate[0] == asse) Nodo->Setn_dim_1_esp_rid(valore);
        if (coordinate[1] == asse) Nodo->Setn_dim_2_esp_rid(valore);
        if (coordinate[2] == asse) Nodo->Setn_dim_3_esp_rid(valore);
    }
    if (!PConVista) return nullptr;
    TKLArticoliEsp* vista = VistaArticolo(Nodo->c_articolo_componente(), Nodo->c_scheda_esplosa());
    Nodo->Setc_scheda_secondaria(vista->c_scheda_secondaria());
    return vista;
}

void TKLDistintaBase::CaricaContenutoScheda(TKLDistintaBaseNodo* Nodo) {
    TKLdmSchedaTecnica& scheda = Nodo->SchedaEsplosa();
    Nodo->SetSchedaCaricata(true);
    const std::string& codice = Nodo->c_scheda_esplosa();
    // Each named sheet is read once per explosion; a code without a sheet is not kept.
    std::unique_ptr<TKLdmSchedaTecnica>& letta = FSchedeLette[codice];
    if (!letta) {
        auto nuova = std::make_unique<TKLdmSchedaTecnica>(FGestoreConnessioni);
        nuova->SetScheda(codice);
        if (!nuova->CercaSchedaTecnica()) {
            FSchedeLette.erase(codice);
            throw KLExcW9(FGestoreConnessioni->ConnessionePrimaria(), FGestoreConnessioni->KLGesAPPENV(),
                          ClassName, 105803, {codice});
        }
        letta = std::move(nuova);
    }
    scheda.SetScheda(codice);
    scheda.CopiaContenutoDa(*letta);
    FElencoSchede.Aggiungi(codice, &scheda);
}

void TKLDistintaBase::FamigliaModelloDaGriglia(const std::string& Pc_griglia_varianti,
                                               TKLdmSchedaTecnica& PSchedaPadre,
                                               TKLdmSchedaTecnica& PScheda) {
    switch (FGestoreConnessioni->dmBuffers()->GetCostruzioneGriglia(Pc_griglia_varianti)) {
    case 0:
        PScheda.SetFamiglia(PSchedaPadre.GetFamiglia());
        PScheda.SetModello(PSchedaPadre.GetModello());
        break;
    case 1: {
        PScheda.SetFamiglia(PSchedaPadre.GetFamiglia());
        const TKLDisFamiglia* famiglia = FGestoreRegoleDistinta->GetFamiglia(PSchedaPadre.GetFamiglia());
        PScheda.SetModello(famiglia != nullptr && famiglia->Fc_modello_riferimento != "*"
                               ? famiglia->Fc_modello_riferimento
                               : std::string("*"));
        break;
    }
    case 2:
        PScheda.SetFamiglia("*");
        PScheda.SetModello("*");
        break;
    default:
        break;
    }
}

void TKLDistintaBase::VestiDaPadre(int Pn_vestizione, const std::string& Pc_griglia_varianti,
                                   TKLDistintaBaseNodo* PPadre, TKLDistintaBaseNodo* Nodo) {
    TKLdmSchedaTecnica& scheda = Nodo->SchedaEsplosa();
    TKLdmSchedaTecnica& schedaPadre = PPadre->SchedaEsplosa();
    TKLListaSchedaTecnicaCategorie& valori = scheda.SchedaTecnicaCategorie();
    const TKLListaSchedaTecnicaCategorie& valoriPadre = schedaPadre.SchedaTecnicaCategorie();
    const TW9disGriglia& griglia = *FGestoreRegoleDistinta->GOBJGestoreVESDIS()->GetGriglia(
        scheda.GetFamiglia(), scheda.GetModello(), Pc_griglia_varianti);
    const TW9disListaCategoria& categorie = griglia.ListaCategorie();
    for (int i = 0; i < categorie.Count(); ++i) {
        const TW9disCategoria& categoria = *categorie.GetDaIdx(i);
        if (valori.EsisteCategoria(categoria.c_categoria())) continue;
        if (Pn_vestizione != 0 && FGestoreRegoleDistinta->GOBJGestoreVC()->CategoriaEsclusa(
                                      Pn_vestizione, schedaPadre.GetFamiglia(), schedaPadre.GetModello(),
                                      categoria.c_categoria())) {
            valori.AddValoreEsploso(categoria.c_categoria(), "*", "*", "*", "*", "*", "*", "*", "*", "*", "*",
                                    "*", "*", "", categoria.fg_non_obbligatorio());
            if (VerboseAttivo())
                Verbose(101122, {PPadre->c_articolo_componente(), PPadre->c_scheda_esplosa(),
                                 scheda.GetFamiglia(), scheda.GetModello(), Nodo->c_articolo_componente(),
                                 Nodo->c_scheda_componente(), Nodo->n_sequenza(), categoria.c_categoria()});
            continue;
        }
        bool copiata = false;
        for (int k = 0; k < valoriPadre.Count(); ++k) {
            const TKLSchedaTecnicaCategorie& v = *valoriPadre.GetDaIdx(k);
            if (!rtl::SameCode(v.Categoria(), categoria.c_categoria()) ||
                !rtl::SameCode(v.GruppoCategoria(), categoria.c_gruppo_categoria()))
                continue;
            valori.AddValoreEsploso(v.Categoria(), v.GruppoCategoria(), v.Valore(), v.ValoreNS, v.c_valore[0],
                                    v.c_valore[1], v.c_valore[2], v.c_valore[3], v.c_valore[4], v.c_valore[5],
                                    v.c_valore[6], v.c_valore[7], v.c_valore[8], v.n_valore,
                                    categoria.fg_non_obbligatorio());
            copiata = true;
            if (categoria.fg_accetta_categorie_doppie() != 1) break;
        }
        if (!copiata)
            valori.AddValoreEsploso(categoria.c_categoria(), categoria.c_gruppo_categoria(), "*", "*", "*",
                                    "*", "*", "*", "*", "*", "*", "*", "*", "",
                                    categoria.fg_non_obbligatorio());
    }
}

void TKLDistintaBase::RiduciAllaGriglia(const std::string& Pc_griglia_varianti, TKLDistintaBaseNodo* Nodo) {
    TdmBuffers& buffers = *FGestoreConnessioni->dmBuffers();
    Nodo->Setc_griglia_figlio(Pc_griglia_varianti);
    Nodo->Setfg_griglia_neutra_figlio(buffers.GetGrigliaNeutra(Pc_griglia_varianti));
    TKLdmSchedaTecnica& scheda = Nodo->SchedaEsplosa();
    TKLListaSchedaTecnicaCategorie& valori = scheda.SchedaTecnicaCategorie();
    if (valori.Count() == 0) return;
    const TW9disGriglia& griglia = *FGestoreRegoleDistinta->GOBJGestoreVESDIS()->GetGriglia(
        scheda.GetFamiglia(), scheda.GetModello(), Pc_griglia_varianti);
    TKLRDGestoreVariantiTecniche& tecniche = *FGestoreRegoleDistinta->GOBJGestoreVT();
    for (int i = valori.Count() - 1; i >= 0; --i) {
        TKLSchedaTecnicaCategorie& v = *valori.GetDaIdx(i);
        if (v.Valore() == "*" || griglia.EsisteVariante(v.Categoria(), v.Valore())) continue;
        std::string nonSignificativo;
        if (tecniche.GetValNonSign(Pc_griglia_varianti, scheda.GetFamiglia(), scheda.GetModello(),
                                   v.Categoria(), v.Valore(), nonSignificativo))
            v.ValoreNS = nonSignificativo;
        else
            v.SetValore("*");
    }
}

void TKLDistintaBase::CategorieObbligatorie(const std::string& Pc_griglia_varianti,
                                            TKLDistintaBaseNodo* Nodo) {
    TKLdmSchedaTecnica& scheda = Nodo->SchedaEsplosa();
    TKLListaSchedaTecnicaCategorie& valori = scheda.SchedaTecnicaCategorie();
    TKLIncEscGriglieVestizione* regole = nullptr;
    for (int i = valori.Count() - 1; i >= 0; --i) {
        const TKLSchedaTecnicaCategorie& v = *valori.GetDaIdx(i);
        if (v.Valore() != "*") continue;
        if (regole == nullptr)
            regole = FKLGriglieIncEsc->AddIE("*", "*", Pc_griglia_varianti, scheda.GetFamiglia(),
                                             scheda.GetModello(), Nodo->c_articolo_componente(),
                                             Nodo->c_articolo_componente(), rtl::Today(), 1,
                                             FGestoreRegoleRiga.get(), 0, "*", "*", "*", "*", "*", "*");
        TKLListaSchedaTecnicaCategorie prima;
        for (int k = 0; k < i; ++k)
            if (valori.GetDaIdx(k)->Valore() != "*") prima.AddDaObject(*valori.GetDaIdx(k));
        const TKLIncEscCategoria* regolaDebug = nullptr;
        if (regole->GetCategoriaObbligatoria(&prima, nullptr, nullptr, nullptr, v.Categoria(), 0, 0, 0,
                                             v.fg_categoria_non_obbligatoria, regolaDebug) == 0)
            Nodo->MsgCategorieObbligatorieAssenti().Add(v.Categoria());
        valori.EliminaVariante(i);
    }
}

void TKLDistintaBase::CostruisciSchedaFiglio(int Pn_vestizione, int Pn_sostituzione,
                                             const std::string& Pc_griglia_varianti,
                                             TKLDistintaBaseNodo* Nodo) {
    TKLDistintaBaseNodo* padre = Nodo->GetNodoPadre();
    TKLdmSchedaTecnica& scheda = Nodo->SchedaEsplosa();
    TKLdmSchedaTecnica& schedaPadre = padre->SchedaEsplosa();
    FamigliaModelloDaGriglia(Pc_griglia_varianti, schedaPadre, scheda);
    if (Pc_griglia_varianti != "*") VestiDaPadre(Pn_vestizione, Pc_griglia_varianti, padre, Nodo);
    if (Pn_sostituzione != 0)
        FGestoreRegoleDistinta->GOBJGestoreRS()->SostituisciValori(
            Pn_sostituzione, padre->c_griglia_figlio(), schedaPadre, scheda.SchedaTecnicaCategorie(), this,
            padre, FPerGrafica);
    RiduciAllaGriglia(Pc_griglia_varianti, Nodo);
    CategorieObbligatorie(Pc_griglia_varianti, Nodo);
}

TKLArticoliEsp* TKLDistintaBase::CercaSchedaNodo(TKLDistintaBaseNodo* Nodo) {
    TKLdmSchedaTecnica& scheda = Nodo->SchedaEsplosa();
    std::string codice = FElencoSchede.Cerca(scheda);
    scheda.SetArticolo(Nodo->c_articolo_componente());
    if (!codice.empty()) {
        scheda.SetScheda(codice);
    } else {
        scheda.SetDimX(0);
        scheda.SetDimY(0);
        scheda.SetDimZ(0);
        scheda.InserisciSchedaTecnica(codice, "", tcsAutomatica);
        // The node keeps the sheet's content, not the statements that found or made it.
        scheda.ReleaseQueries();
        FElencoSchede.Aggiungi(codice, &scheda);
    }
    Nodo->Setc_scheda_esplosa(codice);
    TKLArticoliEsp* vista = VistaArticolo(Nodo->c_articolo_componente(), codice);
    Nodo->Setc_scheda_secondaria(vista->c_scheda_secondaria());
    return vista;
}
