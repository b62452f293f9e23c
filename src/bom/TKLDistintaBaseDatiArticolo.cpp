// The article data of an exploded node and the post-processing after the recursion.
#include "bom/TKLDistintaBase.h"

#include "bom/KLAlbero.h"
#include "bom/KLDimensioniNodo.h"
#include "bom/KLPartProgramNodo.h"
#include "bom/TKLDistintaBaseNodo.h"
#include "bom/TKLGestoreRegoleDistinta.h"
#include "bom/TKLGetPartProgram.h"
#include "catalogue/TKLArticoliScopo.h"
#include "catalogue/TKLdmSchedaTecnica.h"
#include "core/KLAPPENV.h"
#include "core/KLExcW9.h"
#include "core/KLMessaggio.h"
#include "core/Rounding.h"
#include "core/TKLGestoreConnessioni.h"

#include <unordered_map>
#include <vector>

using namespace kldimensioni;

bool TKLDistintaBase::GetFormulaDimensioni(std::string& Formula, const std::string& c_formula) {
    const TKLDisFormula* f = FGestoreRegoleDistinta->GetFormulaDim(c_formula);
    Formula = f != nullptr ? f->Fformula : std::string();
    return f != nullptr;
}

bool TKLDistintaBase::GetFormulaCoeffImpiego(std::string& Formula, const std::string& c_formula) {
    Formula.clear();
    if (c_formula == "*") return false;
    const TKLDisFormula* f = FGestoreRegoleDistinta->GetFormulaCoe(c_formula);
    if (f != nullptr) Formula = f->Fformula;
    return f != nullptr;
}

bool TKLDistintaBase::GetFormulaSezionatura(std::string& Formula, const std::string& c_formula) {
    const TKLDisFormula* f = FGestoreRegoleDistinta->GetFormulaSez(c_formula);
    Formula = f != nullptr ? f->Fformula : std::string();
    return f != nullptr;
}

void TKLDistintaBase::TipoColloDaPhantom(TKLDistintaBaseNodo* Nodo) {
    const TKLDistintaBaseNodo* padre = Nodo->GetNodoPadreCollassa();
    if (padre == nullptr) return;
    if (padre->fg_eredita_tipo_collo() == 1) {
        if (Nodo->c_tipo_collo() == "*") {
            Nodo->Setc_tipo_collo(padre->c_tipo_collo());
            if (padre->c_tipo_collo() != "*") Nodo->Setfg_e_collo(1);
        }
    } else if (padre->fg_eredita_tipo_collo() == 2) {
        Nodo->Setc_tipo_collo(padre->c_tipo_collo());
        Nodo->Setfg_e_collo(padre->c_tipo_collo() != "*" ? 1 : 0);
    }
}

void TKLDistintaBase::DatiArticoloEPrimoGestitoMontaggio(TKLDistintaBaseNodo* Nodo,
                                                         TKLArticoliEsp* KLArticolo) {
    if (KLArticolo == nullptr) return;
    TKLArticoliEsp* vista = KLArticolo;
    TKLDistintaBaseNodo& n = *Nodo;
    TKLDistintaBaseNodo* padre = n.GetNodoPadre();
    {
        const KLDatiArticoliEsp& d = vista->Dati();
        n.Setc_distinta_riferimento(d.c_distinta_riferimento);
        n.Setc_scheda_distinta(d.c_scheda_distinta);
        n.Setfg_distinta_riferimento(d.fg_distinta_riferimento);
        n.SetAnnullato(d.annullato);
        n.Setfg_articolo_phantom(d.fg_articolo_phantom);
        n.Setc_um_tecnica(vista->c_um_tecnica());
        n.Setn_dim_1_esp(vista->n_dim1());
        n.Setn_dim_2_esp(vista->n_dim2());
        n.Setn_dim_3_esp(vista->n_dim3());
        n.Setfg_coord_spaziale_1(vista->fg_coord_spaziale_1());
        n.Setfg_coord_spaziale_2(vista->fg_coord_spaziale_2());
        n.Setfg_coord_spaziale_3(vista->fg_coord_spaziale_3());
        n.Setc_um_dim_esploso(d.c_um_dimensioni);
        n.Setsg_um_dim1_esploso(vista->c_sigla_dim1());
        n.Setsg_um_dim2_esploso(vista->c_sigla_dim2());
        n.Setsg_um_dim3_esploso(vista->c_sigla_dim3());
        n.Setc_tipologia_articolo(d.c_tipologia_articolo);
        n.Setpc_sfrido(d.pc_sfrido);
        n.Setc_centro_lavoro(d.c_centro_lavoro);
        n.Setds_estesa_padre(d.ds_estesa);
        n.Setds_estesa_figlio(d.ds_estesa);
        n.Setds_aggiuntiva_padre(d.ds_aggiuntiva);
        n.Setds_aggiuntiva_figlio(d.ds_aggiuntiva);
        n.Setfg_multilivello(d.fg_multilivello);
        n.Setfg_riga_ordine_in_esploso(d.fg_riga_ordine_in_esploso);
        n.Setc_magazzino(Fc_magazzino_esplosione != "*" ? Fc_magazzino_esplosione : vista->c_magazzino());
        n.Setfg_coord_venatura_1(d.fg_coord_venatura_1);
        n.Setfg_coord_venatura_2(d.fg_coord_venatura_2);
        n.Setfg_coord_venatura_3(d.fg_coord_venatura_3);
        n.Setfg_calcolo_prezzo_vendita(d.fg_calcolo_prezzo_vendita);
        n.Setfg_provenienza_preferenziale_anagrafica(d.fg_provenienza_preferenziale);
        n.Setc_griglia_padre(padre != nullptr ? padre->c_griglia_figlio() : d.c_griglia_varianti);
        n.Setc_griglia_figlio(d.c_griglia_varianti);
        n.Setc_categoria_preferenziale(d.c_categoria_preferenziale);
        n.Setc_categoria_preferenziale_1(d.c_categoria_preferenziale_1);
    }
    // The nominal dimension, symbol and minimum of each axis from the dimension mapped to it.
    double minimoAsse[3] = {0, 0, 0};
    const double minimi[3] = {vista->Dati().n_dim1_min, vista->Dati().n_dim2_min, vista->Dati().n_dim3_min};
    const std::string* simboli[3] = {&n.sg_um_dim1_esploso(), &n.sg_um_dim2_esploso(),
                                     &n.sg_um_dim3_esploso()};
    for (int d = 0; d < 3; ++d) {
        const int asse = Coordinata(n, d);
        if (asse < 0 || asse > 2) continue;
        SetDimOrig(n, asse, DimEsp(n, d));
        const std::string simbolo = *simboli[d];
        if (asse == 0) n.Setsg_um_dimx_esploso(simbolo);
        if (asse == 1) n.Setsg_um_dimy_esploso(simbolo);
        if (asse == 2) n.Setsg_um_dimz_esploso(simbolo);
        minimoAsse[asse] = minimi[d];
    }
    for (int a = 0; a < 3; ++a)
        SetDimEff(n, a, DimOrig(n, a));

    if (padre != nullptr && (n.fg_x_eredita() != 2 || n.fg_y_eredita() != 2 || n.fg_z_eredita() != 2)) {
        TKLdmSchedaTecnica& scheda = n.SchedaEsplosa();
        scheda.SetArticolo(n.c_articolo_componente());
        scheda.SetCorrispondenzeDimensioni(vista->fg_coord_spaziale_1(), vista->fg_coord_spaziale_2(),
                                           vista->fg_coord_spaziale_3());
        const bool diverse = DimensioniEffettive(n, *padre, minimoAsse, vista->Dati().n_passo_taglio, false);
        if (diverse) {
            SchedaDimensioniEffettive(n);
            // A sheet of these dimensions met before in this explosion gives its code without a
            // search; one not met is found or created by content and joins the sheets met.
            std::string codice = FElencoSchede.Cerca(scheda);
            if (codice.empty()) {
                scheda.InserisciSchedaTecnica(codice, "", tcsAutomatica);
                // The node keeps the sheet's content, not the statements that found or made it.
                scheda.ReleaseQueries();
                FElencoSchede.Aggiungi(codice, &scheda);
            } else {
                scheda.SetScheda(codice);
            }
            n.Setc_scheda_esplosa(codice);
            vista = VistaArticolo(n.c_articolo_componente(), codice);
            n.Setc_scheda_secondaria(vista->c_scheda_secondaria());
            n.Setfg_provenienza_preferenziale_anagrafica(vista->Dati().fg_provenienza_preferenziale);
        }
    }

    if (padre != nullptr) {
        n.Setcodice_articolo_tv(n.c_articolo_componente());
        if (FEsplosioneArticoliMagazzino && !vista->c_codice_magazzino().empty()) {
            n.Setcodice_articolo_tv(vista->c_codice_magazzino());
            n.Setds_estesa_padre(vista->ds_estesa_codice_magazzino());
            n.Setds_estesa_figlio(vista->ds_estesa_codice_magazzino());
        }
    }

    if (padre != nullptr) DimensioniSezionatura(n, *padre, false);

    for (int d = 0; d < 3; ++d) {
        const int asse = Coordinata(n, d);
        if (asse >= 0 && asse <= 2) SetDimRid(n, d, DimEff(n, asse));
    }

    {
        double x = n.n_dim_x_magaz(), y = n.n_dim_y_magaz(), z = n.n_dim_z_magaz();
        vista->SetDimensioniMagazzinoXYZ(x, y, z);
        n.Setn_dim_x_magaz(x);
        n.Setn_dim_y_magaz(y);
        n.Setn_dim_z_magaz(z);
        double d1 = n.n_dim_1_magaz(), d2 = n.n_dim_2_magaz(), d3 = n.n_dim_3_magaz();
        vista->SetDimensioniMagazzino123(d1, d2, d3);
        n.Setn_dim_1_magaz(d1);
        n.Setn_dim_2_magaz(d2);
        n.Setn_dim_3_magaz(d3);
    }

    const KLDatiArticoliEsp& d = vista->Dati();
    DatiCollo(n, d.fg_e_collo, d.c_tipo_collo, d.c_centro_montaggio, false);

    n.Setfg_primo_gestito_montaggio(d.fg_primo_gestito_montaggio);
    n.Setc_raggr_art_tempo(d.c_raggr_art_tempo);
    if (n.c_radice().empty() && !vista->radice_gestionale().empty())
        n.Setc_radice(vista->radice_gestionale());

    if (n.c_gruppo_traslazione() != "*" && n.fg_collassa_phantom() != 2)
        FListaNodiDaTraslare.AggiungiNodo(Nodo);

    const double massimi[3] = {d.n_dim1_max, d.n_dim2_max, d.n_dim3_max};
    ControllaDimensioni(n, minimi, massimi);
}

// ---------------------------------------------------------------- steps shared with the graphic explosion

bool TKLDistintaBase::DimensioniEffettive(TKLDistintaBaseNodo& n, const TKLDistintaBaseNodo& padre,
                                          const double PMinimoAsse[3], double PPasso, bool PGrafica) {
    const std::string* formuleNome[3] = {&n.c_formula_dim1(), &n.c_formula_dim2(), &n.c_formula_dim3()};
    const std::string* formuleLegame[3] = {&n.formula_dim_x(), &n.formula_dim_y(), &n.formula_dim_z()};
    for (int a = 0; a < 3; ++a) {
        const int tipo = Eredita(n, a);
        if (tipo == 1) {
            SetDimEff(n, a, DimOrig(n, a) - Differenza(padre, a));
        } else if (tipo == 3) {
            std::string formula;
            const std::string codice = *formuleNome[a];
            if (codice.empty() || codice == "*" || !GetFormulaDimensioni(formula, codice))
                formula = *formuleLegame[a];
            SetDimEff(n, a, EvalFormula(formula, &n, PGrafica, false));
        }
    }
    bool diverse = false;
    for (int a = 0; a < 3; ++a) {
        if (DimEff(n, a) == DimOrig(n, a)) continue;
        SetDimEff(n, a, KLArrotondaAPasso(PMinimoAsse[a], DimEff(n, a), PPasso));
        // A difference below a ten-thousandth (floating-point noise) gives no sheet of its own.
        if (!SameDimension(DimEff(n, a), DimOrig(n, a))) diverse = true;
    }
    return diverse;
}

void TKLDistintaBase::DimensioniSezionatura(TKLDistintaBaseNodo& n, const TKLDistintaBaseNodo& padre,
                                            bool PGrafica) {
    if (n.fg_x_sez_eredita() == 2 && n.fg_y_sez_eredita() == 2 && n.fg_z_sez_eredita() == 2) return;
    const std::string* formule[3] = {&n.c_formula_dim_sez_x(), &n.c_formula_dim_sez_y(),
                                     &n.c_formula_dim_sez_z()};
    for (int a = 0; a < 3; ++a) {
        const int tipo = EreditaSezione(n, a);
        if (tipo == 1) {
            SetDimSez(n, a, DimOrig(n, a) - Differenza(padre, a));
        } else if (tipo == 3) {
            std::string formula;
            if (GetFormulaSezionatura(formula, *formule[a]))
                SetDimSez(n, a, EvalFormula(formula, &n, PGrafica, false));
        } else if (tipo == 4) {
            SetDimSez(n, a, DimSezionatura(n, a));
        }
    }
    for (int d = 0; d < 3; ++d) {
        const int asse = Coordinata(n, d);
        if (asse >= 0 && asse <= 2) SetDimSezN(n, d, DimSez(n, asse));
    }
}

void TKLDistintaBase::DatiCollo(TKLDistintaBaseNodo& n, int Pfg_e_collo, const std::string& Pc_tipo_collo,
                                const std::string& Pc_centro_montaggio, bool PRadiceDaArticolo) {
    const TKLDistintaBaseNodo* p = n.GetNodoPadreNoCollassa();
    n.Setfg_padre_collo(p != nullptr ? p->fg_e_collo() : 0);
    if (F_ColloPadreDaRadice && p != nullptr)
        n.Setfg_padre_collo(p->fg_e_collo() != 0 || p->fg_padre_collo() != 0 ? 1 : 0);
    if (n.fg_e_collo() != 0) {
        n.Setc_centro_montaggio(Pc_centro_montaggio);
    } else {
        if (p != nullptr || PRadiceDaArticolo) n.Setfg_e_collo(Pfg_e_collo);
        if (n.c_tipo_collo() == "*" && Pc_tipo_collo != "*" && n.fg_padre_collo() == 0)
            n.Setc_tipo_collo(Pc_tipo_collo);
        n.Setc_centro_montaggio(n.fg_e_collo() == 1 || (n.fg_e_collo() == 0 && p == nullptr)
                                    ? Pc_centro_montaggio
                                    : p->c_centro_montaggio());
    }
    TipoColloDaPhantom(&n);
}

void TKLDistintaBase::ControllaDimensioni(TKLDistintaBaseNodo& n, const double PMinimi[3],
                                          const double PMassimi[3]) {
    const double ridotte[3] = {n.n_dim_1_esp_rid(), n.n_dim_2_esp_rid(), n.n_dim_3_esp_rid()};
    const auto solleva = [&](int PMessaggio, const double* PLimiti) {
        throw KLExcW9(FGestoreConnessioni->ConnessionePrimaria(), FGestoreConnessioni->KLGesAPPENV(),
                      ClassName, PMessaggio,
                      {n.c_articolo_padre(), n.c_articolo_componente(), PLimiti[0], ridotte[0], PLimiti[1],
                       ridotte[1], PLimiti[2], ridotte[2]});
    };
    if (F_ControlloDimensioniMinime &&
        (PMinimi[0] > ridotte[0] || PMinimi[1] > ridotte[1] || PMinimi[2] > ridotte[2]))
        solleva(101090, PMinimi);
    if (F_ControlloDimensioniMassime &&
        ((PMassimi[0] > 0 && ridotte[0] > PMassimi[0]) || (PMassimi[1] > 0 && ridotte[1] > PMassimi[1]) ||
         (PMassimi[2] > 0 && ridotte[2] > PMassimi[2])))
        solleva(101091, PMassimi);
    if (n.fg_provenienza_preferenziale_anagrafica() == 1 && FermaSeAcquistoAttivo())
        n.Setfg_provenienza_preferenziale(TKLIntegerRecord{1, false});
}

// ---------------------------------------------------------------- after the recursion

// The creation kind is the node's fg_primo_gestito_montaggio: written in pre-order, the value a
// node takes here is the parent's its children see, so 3 and 4 pass down the whole branch below a
// node first managed at assembly. It is stored as fg_tipo_creazione and read back into the same
// field.
void TKLDistintaBase::Setfg_tipo_creazione(TKLDistintaBaseNodo* PNodo) {
    const TKLDistintaBaseNodo* padre = PNodo->GetNodoPadre();
    if (padre == nullptr) return;
    const int pgm = padre->fg_primo_gestito_montaggio();
    if (pgm == 1 || pgm == 2 || pgm == 3)
        PNodo->Setfg_primo_gestito_montaggio(PNodo->GetNodoFiglio() != nullptr ? 3 : 4);
    else if (PNodo->fg_primo_gestito_montaggio() == 0 && PNodo->GetNodoFiglio() == nullptr)
        PNodo->Setfg_primo_gestito_montaggio(1);
}

void TKLDistintaBase::TraslaNodi() {
    // The receivers' last children as far as the moves know them.
    std::unordered_map<TKLDistintaBaseNodo*, TKLDistintaBaseNodo*> ultimi;
    for (int g = 0; g < FListaNodiDaTraslare.Count(); ++g) {
        const TKLGruppoDaTraslare& gruppo = *FListaNodiDaTraslare.GetGruppo(g);
        if (!gruppo.EsisteRicettore()) continue;
        for (int i = 0; i < gruppo.ListaNodiDistinta.Count(); ++i) {
            TKLDistintaBaseNodo* nodo = gruppo.ListaNodiDistinta.GetNodo(i);
            FElencoEsplosi.Clear();
            nodo->SetNodoSpostato(true);
            TKLDistintaBaseNodo* ricettore = gruppo.NodoRicettore(nodo);
            if (ricettore->fg_traslazione_tipo_collo() == 1) nodo->Setc_tipo_collo("*");
            if (nodo->GetNodoPrecedente() == nullptr && nodo->GetNodoSuccessivo() == nullptr &&
                nodo->GetNodoPadre() == nullptr)
                continue;
            UnlinkSibling(nodo);
            nodo->SetNodoSuccessivo(nullptr);
            TKLDistintaBaseNodo*& ultimo = ultimi[ricettore];
            ultimo = LastChildFrom(ricettore, ultimo);
            AppendChildAfter(ricettore, ultimo, nodo);
            ultimo = nodo;
        }
    }
}

void TKLDistintaBase::ControllaCategorieObbligatorie(TKLDistintaBaseNodo* PNodo, bool PrimoLivello) {
    const std::string modo = VariantiObbligatorie();
    if (!(modo == "1" || (modo == "2" && PNodo->fg_primo_gestito_montaggio() != 0 && !PrimoLivello))) return;
    std::string categorie = PNodo->MsgCategorieObbligatorieAssenti().Text();
    for (char& c : categorie) {
        if (c == '\n')
            c = '-';
        else if (c == '\r')
            c = ' ';
    }
    const std::string testo =
        KLMessaggio(FGestoreConnessioni->KLGesAPPENV()->LinguaMessaggi(), 101087,
                    {PNodo->c_articolo_componente(), PNodo->c_articolo_padre(), categorie});
    throw KLExcW9(FGestoreConnessioni->ConnessionePrimaria(), FGestoreConnessioni->KLGesAPPENV(), ClassName,
                  100047, {testo});
}

void TKLDistintaBase::ImpostaPartProgramNodo(TKLDistintaBaseNodo* PNodo) {
    if (PNodo->c_part_program_impostato()) return;
    if (!FGestoreRegoleDistinta->GestorePP()->ArticoloConPP(PNodo->c_articolo_componente())) return;
    KLDatiPartProgram dati = NodePartProgram(*PNodo);
    const bool trovato = CercaPartProgramNodo(*this, *PNodo, "*", "*", "*", "*", nullptr, dati);
    SetNodePartProgram(*PNodo, dati);
    if (trovato && dati.fg_tipo_part_program == 1) PNodo->Setc_part_program_impostato(true);
}

void TKLDistintaBase::ElaboraNodo(TKLDistintaBaseNodo* PNodo, bool PrimoLivello,
                                  bool PControllaObbligatorie) {
    VisitPreorder(PNodo, [&](TKLDistintaBaseNodo* nodo) {
        Setfg_tipo_creazione(nodo);
        if (PControllaObbligatorie && !F_SoloPerPrezzi && nodo->MsgCategorieObbligatorieAssenti().Count() > 0)
            ControllaCategorieObbligatorie(nodo, PrimoLivello);
        ImpostaPartProgramNodo(nodo);
        nodo->AssegnaPartNumberDaRadice();
    });
}

void TKLDistintaBase::ElaboraDopoEsplosione(bool PrimoLivello, bool PControllaObbligatorie) {
    TraslaNodi();
    // Every article of the tree is queued first, so the part-program lookup asks for all at once.
    TKLGetPartProgram& pp = *FGestoreRegoleDistinta->GestorePP();
    VisitPreorder(FRadice,
                  [&pp](const TKLDistintaBaseNodo* nodo) { pp.AddArticolo(nodo->c_articolo_componente()); });
    ElaboraNodo(FRadice, PrimoLivello, PControllaObbligatorie);
}
