#include "bom/TKLCallback.h"

#include "bom/BomExplosionContext.h"
#include "bom/KLVariabiliScriptDistinta.h"
#include "bom/TKLCiclo.h"
#include "bom/TKLCicloFaseNodo.h"
#include "bom/TKLDistintaBaseNodo.h"
#include "catalogue/TKLdmSchedaTecnica.h"
#include "core/KLAPPENV.h"
#include "core/KLExcW9.h"
#include "core/TKLGestoreConnessioni.h"
#include "dressing/TKLGestoreVariabiliScript.h"

#include <memory>
#include <utility>

namespace {

const char* const PrefissoNodoCorrente = "NODOCORRENTE_";
const char* const PrefissoLavorazioneCorrente = "LAVORAZIONECORRENTE_";

// The first operation from a phase: its first child, else the first child of the first
// following phase that has one.
TKLCicloFaseNodo* PrimaLavorazioneDa(TKLCicloFaseNodo* PFase) {
    if (PFase->GetNodoFiglio() != nullptr) return PFase->GetNodoFiglio();
    for (TKLCicloFaseNodo* fase = PFase->GetNodoSuccessivo(); fase != nullptr;
         fase = fase->GetNodoSuccessivo())
        if (fase->GetNodoFiglio() != nullptr && fase->tipo_nodo == tyFase) return fase->GetNodoFiglio();
    return nullptr;
}

} // namespace

TKLCallback::TKLCallback(BomExplosionContext* PDistinta, TKLDistintaBaseNodo* PRadice,
                         TKLDistintaBaseNodo* PNodo)
    : FDistinta(PDistinta), FRadice(PRadice), FNodoCorrente(PNodo) {
    NumeraNodi();
}

void TKLCallback::NumeraNodi() {
    // Depth first without recursion: a node is numbered when first met, its operations once
    // every node below it has been.
    struct Passo {
        TKLDistintaBaseNodo* nodo;
        TKLDistintaBaseNodo* prossimo; // the next child to visit
    };
    const auto numera = [this](TKLDistintaBaseNodo* nodo) {
        FNodes.push_back(nodo);
        nodo->Setn_id(static_cast<int>(FNodes.size()));
    };
    const auto numeraLavorazioni = [this](TKLDistintaBaseNodo* nodo) {
        TKLCiclo* ciclo = nodo->GetCiclo();
        if (ciclo == nullptr || ciclo->Radice() == nullptr) return;
        for (TKLCicloFaseNodo* fase = ciclo->Radice()->GetNodoFiglio(); fase;
             fase = fase->GetNodoSuccessivo())
            for (TKLCicloFaseNodo* lav = fase->GetNodoFiglio(); lav; lav = lav->GetNodoSuccessivo()) {
                FNodesCicli.push_back(lav);
                lav->Fn_id = static_cast<int>(FNodesCicli.size());
            }
    };
    if (FRadice == nullptr) return;
    std::vector<Passo> pila;
    numera(FRadice);
    pila.push_back({FRadice, FRadice->GetNodoFiglio()});
    while (!pila.empty()) {
        Passo& passo = pila.back();
        if (TKLDistintaBaseNodo* figlio = passo.prossimo) {
            passo.prossimo = figlio->GetNodoSuccessivo();
            numera(figlio);
            pila.push_back({figlio, figlio->GetNodoFiglio()});
        } else {
            numeraLavorazioni(passo.nodo);
            pila.pop_back();
        }
    }
}

bool TKLCallback::SelezionaNodo(std::int32_t id) {
    if (FNodoCorrente == nullptr || FNodoCorrente->n_id() != id)
        FNodoCorrente = id >= 1 && static_cast<std::size_t>(id) <= FNodes.size() ? FNodes[id - 1] : nullptr;
    return FNodoCorrente != nullptr;
}

bool TKLCallback::SelezionaLavorazione(std::int32_t id) {
    if (FNodoCicloCorrente == nullptr || FNodoCicloCorrente->Fn_id != id)
        FNodoCicloCorrente =
            id >= 1 && static_cast<std::size_t>(id) <= FNodesCicli.size() ? FNodesCicli[id - 1] : nullptr;
    return FNodoCicloCorrente != nullptr;
}

TKLFormula& TKLCallback::Formula() const {
    if (Ff == nullptr) throw rtl::Exception("TKLCallback: no formula context was given to the callback");
    return *Ff;
}

void TKLCallback::Traccia(const char* PMetodo, std::int32_t PArgomento) {
    if (!FDistinta->AttivaDebug() || Ff == nullptr) return;
    Ff->GestoreConnessioni()->KLGesAPPENV()->AddInStackStr(
        "*", ClassName, std::string(PMetodo) + "(" + std::to_string(PArgomento) + ")", 2);
}

void TKLCallback::TracciaVariabili() {
    if (!FDistinta->AttivaDebug() || Ff == nullptr) return;
    KLAPPENV* ambiente = Ff->GestoreConnessioni()->KLGesAPPENV();
    ambiente->AddInStackStr("*", ClassName, "Variabili:", 2);
    ambiente->AddInStackStr("*", ClassName, Ff->Trace(FDistinta->FiltroFormule()), 2);
}

std::int32_t TKLCallback::SpostaSuNodo(TKLDistintaBaseNodo* PNodo) {
    FNodoCorrente = PNodo;
    while (FNodoCorrente != nullptr && FNodoCorrente->fg_annullato() != 0)
        FNodoCorrente = FNodoCorrente->GetNodoSuccessivo();
    if (FNodoCorrente == nullptr) return -1;
    ImpostaVariabiliNodo(PrefissoNodoCorrente, FNodoCorrente);
    TracciaVariabili();
    return FNodoCorrente->n_id();
}

std::int32_t TKLCallback::SpostaSuLavorazione(TKLCicloFaseNodo* PLavorazione) {
    FNodoCicloCorrente = PLavorazione;
    ImpostaVariabiliCiclo(PrefissoLavorazioneCorrente, PLavorazione);
    TracciaVariabili();
    return PLavorazione->Fn_id;
}

std::int32_t TKLCallback::DammiPrimoFiglio(std::int32_t idNodo) {
    Traccia("DammiPrimoFiglio", idNodo);
    if (!SelezionaNodo(idNodo)) return -1;
    return SpostaSuNodo(FNodoCorrente->GetNodoFiglio());
}

std::int32_t TKLCallback::DammiNodoSuccessivo(std::int32_t idNodo) {
    Traccia("DammiNodoSuccessivo", idNodo);
    if (!SelezionaNodo(idNodo)) return -1;
    return SpostaSuNodo(FNodoCorrente->GetNodoSuccessivo());
}

std::int32_t TKLCallback::DammiNodoPadre(std::int32_t idNodo) {
    Traccia("DammiNodoPadre", idNodo);
    if (!SelezionaNodo(idNodo)) return -1;
    // A cancelled parent is not skipped.
    FNodoCorrente = FNodoCorrente->GetNodoPadre();
    if (FNodoCorrente == nullptr) return -1;
    ImpostaVariabiliNodo(PrefissoNodoCorrente, FNodoCorrente);
    TracciaVariabili();
    return FNodoCorrente->n_id();
}

std::int32_t TKLCallback::DammiPrimaLavorazione(std::int32_t idNodo) {
    Traccia("DammiPrimaLavorazione", idNodo);
    if (!SelezionaNodo(idNodo)) return -1;
    TKLCiclo* ciclo = FNodoCorrente->GetCiclo();
    if (ciclo == nullptr || ciclo->Radice() == nullptr || ciclo->Radice()->GetNodoFiglio() == nullptr)
        return -1;
    FNodoCicloCorrente = PrimaLavorazioneDa(ciclo->Radice()->GetNodoFiglio());
    if (FNodoCicloCorrente == nullptr) return -1;
    return SpostaSuLavorazione(FNodoCicloCorrente);
}

std::int32_t TKLCallback::DammiLavorazioneSuccessiva(std::int32_t idLavorazione) {
    Traccia("DammiLavorazioneSuccessiva", idLavorazione);
    if (!SelezionaLavorazione(idLavorazione)) return -1;
    if (TKLCicloFaseNodo* successiva = FNodoCicloCorrente->GetNodoSuccessivo())
        return SpostaSuLavorazione(successiva);
    TKLCicloFaseNodo* fase = FNodoCicloCorrente->GetNodoPadre();
    if (fase == nullptr || fase->tipo_nodo != tyFase) return -1;
    TKLCicloFaseNodo* prossimaFase = fase->GetNodoSuccessivo();
    if (prossimaFase == nullptr) return -1;
    TKLCicloFaseNodo* lavorazione = PrimaLavorazioneDa(prossimaFase);
    if (lavorazione == nullptr || lavorazione->tipo_nodo != tyLavorazione) return -1;
    return SpostaSuLavorazione(lavorazione);
}

void TKLCallback::ImpostaVariabiliNodo(const std::string& Pprefisso, TKLDistintaBaseNodo* PNodo) {
    TKLFormula& f = Formula();
    if (Pprefisso == PrefissoNodoCorrente) f.PulisciVariabiliPrefisso(Pprefisso + "GEST_");
    const auto testo = [&](const char* nome, const std::string& valore) {
        f.SetVarStringa(Pprefisso + nome, valore);
    };
    const auto numero = [&](const char* nome, double valore) { f.SetVarDouble(Pprefisso + nome, valore); };
    const TKLdmSchedaTecnica* scheda = PNodo->SchedaEsplosaSeCreata();
    const std::string vuota;
    testo("c_articolo", PNodo->c_articolo_componente());
    numero("x_orig", PNodo->n_dim_x_orig());
    numero("y_orig", PNodo->n_dim_y_orig());
    numero("z_orig", PNodo->n_dim_z_orig());
    numero("x_eff", PNodo->n_dim_x_eff());
    numero("y_eff", PNodo->n_dim_y_eff());
    numero("z_eff", PNodo->n_dim_z_eff());
    testo("sg_um_dim1", PNodo->sg_um_dim1_esploso());
    testo("sg_um_dim2", PNodo->sg_um_dim2_esploso());
    testo("sg_um_dim3", PNodo->sg_um_dim3_esploso());
    numero("1_orig", PNodo->n_dim_1_esp());
    numero("2_orig", PNodo->n_dim_2_esp());
    numero("3_orig", PNodo->n_dim_3_esp());
    numero("1_eff", PNodo->n_dim_1_esp_rid());
    numero("2_eff", PNodo->n_dim_2_esp_rid());
    numero("3_eff", PNodo->n_dim_3_esp_rid());
    numero("n_coeff", PNodo->n_coefficente_esploso());
    numero("n_qta_esp", PNodo->qta_esplosa());
    numero("pc_sfrido", PNodo->pc_sfrido());
    numero("x_magaz", PNodo->n_dim_x_magaz());
    numero("y_magaz", PNodo->n_dim_y_magaz());
    numero("z_magaz", PNodo->n_dim_z_magaz());
    numero("1_magaz", PNodo->n_dim_1_magaz());
    numero("2_magaz", PNodo->n_dim_2_magaz());
    numero("3_magaz", PNodo->n_dim_3_magaz());
    testo("c_fam", scheda ? scheda->GetFamiglia() : vuota);
    testo("c_mod", scheda ? scheda->GetModello() : vuota);
    testo("c_radice", PNodo->c_radice());
    testo("c_tipologia", PNodo->c_tipologia_articolo());
    testo("c_centro_lavoro", PNodo->c_centro_lavoro());
    testo("c_centro_montaggio", PNodo->c_centro_montaggio());

    if (!FConNonSignificativi) {
        f.SetVarianti(PNodo->SchedaEsplosa().SchedaTecnicaCategorie(), true,
                      PNodo->c_categoria_preferenziale(), PNodo->c_categoria_preferenziale_1(), Pprefisso);
    } else {
        if (PNodo->c_scheda_esplosa().empty()) FDistinta->CercaSchedaNodo(PNodo);
        TKLGestoreConnessioni* gestore = f.GestoreConnessioni();
        auto letta = std::make_unique<TKLdmSchedaTecnica>(gestore);
        letta->SetScheda(PNodo->c_scheda_esplosa());
        if (!letta->CercaSchedaTecnicaConNonSignificativi(PNodo->c_articolo_componente()))
            throw KLExcW9(gestore->ConnessionePrimaria(), gestore->KLGesAPPENV(), ClassName, 105803,
                          {PNodo->c_scheda_esplosa()});
        f.SetVarianti(letta->SchedaTecnicaCategorie(), true, PNodo->c_categoria_preferenziale(),
                      PNodo->c_categoria_preferenziale_1(), Pprefisso);
    }

    TKLGestoreVariabiliScript& script = *FDistinta->GestoreVariabiliScript();
    if (script.EsistonoVariabiliGrafiche() && FRadice != nullptr && FRadice->TipoNodo() == tnGrafico)
        SetGraphicVariables(script, *PNodo);
    TKLListaVariabileScript& variabili = script.ListaVariabileScript();
    for (int i = 0; i < variabili.Count(); ++i) {
        TKLVariabileScript& variabile = *variabili.GetVariabile(i);
        if (variabile.fg_contesto() == KLContestoVariabileNodo) EvaluateNodeVariable(variabile, *PNodo);
        f.SetVarVariabile(variabile.fg_tipo(), variabile.c_variabile(), variabile.valore(), Pprefisso);
    }
}

void TKLCallback::ImpostaVariabiliCiclo(const std::string& PPrefisso, TKLCicloFaseNodo* PNodoCiclo) {
    TKLFormula& f = Formula();
    f.SetVarStringa(PPrefisso + "c_fase", PNodoCiclo->c_fase);
    f.SetVarStringa(PPrefisso + "c_lavorazione", PNodoCiclo->c_lavorazione);
    f.SetVarStringa(PPrefisso + "c_centro_lavoro", PNodoCiclo->c_centro_lavoro);
    f.SetVarStringa(PPrefisso + "c_risorsa_uomo", PNodoCiclo->c_risorsa_uomo);
    f.SetVarStringa(PPrefisso + "c_risorsa_macchina", PNodoCiclo->c_risorsa_macchina);
    f.SetVarStringa(PPrefisso + "c_tempo", PNodoCiclo->c_tempo);
    f.SetVarDouble(PPrefisso + "fg_tipo_lavorazione", PNodoCiclo->fg_tipo_lavorazione);
}
