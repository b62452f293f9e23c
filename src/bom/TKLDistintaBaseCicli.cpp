// The cycles of an exploded tree: a cycle per node that has one, the cycle scripts of the
// operations, and the data the cycles carry back to their nodes.
#include "bom/TKLDistintaBase.h"

#include "bom/ProgressLevel.h"
#include "bom/TKLCallback.h"
#include "bom/TKLCiclo.h"
#include "bom/TKLCicloFaseNodo.h"
#include "bom/TKLCicloLetture.h"
#include "bom/TKLDistintaBaseNodo.h"
#include "bom/TKLFormulaGestore.h"
#include "bom/TKLGestoreRegoleDistinta.h"
#include "catalogue/TKLFormula.h"
#include "catalogue/TKLdmSchedaTecnica.h"
#include "core/KLAPPENV.h"
#include "core/KLExcW9.h"
#include "core/KLMessaggio.h"
#include "core/TKLGestoreConnessioni.h"
#include "platform/rtl/Exception.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace {

// The cycle's link key from the node's cycle child F: the node's own component with a neutral
// key when a translation group moved F, else F's link.
void ChiaveCiclo(TKLCiclo& PCiclo, const TKLDistintaBaseNodo& PNodo, const TKLDistintaBaseNodo& F) {
    // Both branches write all six fields, because one cycle object is reused for a node's
    // collapsed nodes and then for the node itself. A field skipped in either branch would keep
    // the value of the node handled before.
    if (F.NodoSpostato()) {
        PCiclo.ArticoloPadre = PNodo.c_articolo_componente();
        PCiclo.SchedaPadre = "*";
        PCiclo.Famiglia = "*";
        PCiclo.Modello = "*";
        PCiclo.IncEscDimPadre = 0;
        PCiclo.TipoNodo = tnDistinta;
        return;
    }
    PCiclo.ArticoloPadre = F.c_articolo_padre();
    PCiclo.SchedaPadre = F.c_scheda_padre();
    PCiclo.Famiglia = F.c_famiglia();
    PCiclo.Modello = F.c_modello();
    PCiclo.IncEscDimPadre = F.n_inc_esc_dim_padre();
    PCiclo.TipoNodo = F.TipoNodo();
}

void RiferimentoGrafico(TKLCiclo& PCiclo, const TKLDistintaBaseNodo& PNodo) {
    if (PNodo.TipoNodo() != tnGrafico) return;
    PCiclo.c_distinta_riferimento = PNodo.c_distinta_riferimento();
    PCiclo.fg_distinta_riferimento = PNodo.fg_distinta_riferimento();
}

// A nullable value of an operation copied to its node when it is not null.
template <class Record, class Setter> void CopiaSeNonNullo(const Record& PValore, Setter PImposta) {
    // A null leaves the node's present value alone, so when several operations carry a value the
    // last non-null one in walking order stays.
    if (!PValore.IsNull) PImposta(PValore);
}

// A cycle's queries are freed and the rows kept for the tree let go however its explosion ends.
class FineEsplosioneCiclo {
public:
    explicit FineEsplosioneCiclo(TKLCiclo& PCiclo) : FCiclo(PCiclo) {}
    // The cycle stays with its node after the explosion, while the rows it points to are a local
    // of EsplodiCicli. Without clearing the pointer here it would dangle once that method returns.
    ~FineEsplosioneCiclo() {
        FCiclo.KLCL_ChiudiDopoEsplosione();
        FCiclo.Letture = nullptr;
    }
    // Copying is barred so that a cycle is closed once per explosion, not again when a copy goes
    // out of scope.
    FineEsplosioneCiclo(const FineEsplosioneCiclo&) = delete;
    FineEsplosioneCiclo& operator=(const FineEsplosioneCiclo&) = delete;

private:
    TKLCiclo& FCiclo;
};

// The record is marked as not null, so zero days is stored as a real value and differs from a lead
// time that is not set.
TKLIntegerRecord Intero(int PValore) {
    TKLIntegerRecord r;
    r.Value = PValore;
    r.IsNull = false;
    return r;
}

// A lead time of the node summed from its cycle's operations, as its column holds it: a sum beyond
// 32 bits is refused naming the column and the article, before anything is stored.
TKLIntegerRecord GiorniSommati(int64_t PGiorni, const char* PColonna, const TKLDistintaBaseNodo& PNodo) {
    // Both limits are allowed: 2147483647 days pass, 2147483648 throw. The cast to int below
    // relies on this test to lose nothing.
    if (PGiorni < INT32_MIN || PGiorni > INT32_MAX)
        throw rtl::EConvertError(std::string(PColonna) + " of article " + PNodo.c_articolo_componente() +
                                 ": the lead times of its cycle's operations add up to " +
                                 std::to_string(PGiorni) + " days, beyond the range of a 32-bit integer");
    return Intero(static_cast<int>(PGiorni));
}

} // namespace

void TKLDistintaBase::KLDB_EsplodiCiclo() {
    EsplodiCicli(false);
}

// Works in three passes over the tree: explode the cycle of each node that qualifies, run the
// scripts collected on the way, then copy the operations' data to the nodes. With SoloNodiEsplosi
// true, nodes whose fg_nodo_esploso is not set are passed over and keep the cycle they have.
void TKLDistintaBase::EsplodiCicli(bool SoloNodiEsplosi) {
    if (FRadice->GetNodoFiglio() == nullptr) return;
    std::vector<TKLCicloFaseNodo*> conScript;
    std::vector<TKLDistintaBaseNodo*> conCiclo;
    // The rows the cycles read, kept for the cycles of the parts met again in this tree.
    TKLCicloLetture letture;
    ProgressLevel avanzamento(FGestoreConnessioni,
                              KLMessaggio(FGestoreConnessioni->KLGesAPPENV()->LinguaMessaggi(), 101123, {}));
    // The list is rebuilt only when empty; a filled one is used as it is, so it must already match
    // the tree.
    if (FElencoEsplosi.Count() == 0) RicostruisciElencoEsplosi();
    // The flat list as it stands: the cycles change no node of the tree.
    std::vector<TKLDistintaBaseNodo*> nodi;
    for (int i = 0; i < FElencoEsplosi.Count(); ++i)
        nodi.push_back(static_cast<TKLDistintaBaseNodo*>(FElencoEsplosi.Objects(i)));
    for (TKLDistintaBaseNodo* nodo : nodi) {
        const TKLDistintaBaseNodo* F = nodo->GetNodoFiglioCiclo();
        // A cycle child is needed in every case. The root is excused only from the second
        // condition, the one on HoFigliInCollapsed.
        if (F == nullptr || !(F->HoFigliInCollapsed() || nodo == FRadice)) continue;
        if (SoloNodiEsplosi && !nodo->fg_nodo_esploso()) continue;
        // The node owns the new cycle, which replaces any earlier one. It has to be set before the
        // recursion below, which fetches it again through GetCiclo.
        nodo->SetCiclo(std::make_unique<TKLCiclo>(FGestoreConnessioni, FGestoreRegoleDistinta));
        TKLCiclo& ciclo = *nodo->GetCiclo();
        ciclo.GeneraMessaggi = FGeneraMessaggi;
        ciclo.Letture = &letture;
        // Declared after Letture is set and destroyed at the end of each turn of the loop, also
        // when the explosion throws. By the time the scripts run, the cycles have therefore
        // already let go of the rows.
        const FineEsplosioneCiclo fine(ciclo);
        FGestoreConnessioni->KLProgressBarSetLabel(
            KLMessaggio(FGestoreConnessioni->KLGesAPPENV()->LinguaMessaggi(), 106834,
                        {F->c_articolo_padre()}),
            5);
        // The root has no parent and so stands as its own progenitor.
        const TKLDistintaBaseNodo* progenitore = nodo->GetNodoPadre() ? nodo->GetNodoPadre() : nodo;
        ciclo.ModelloProgenitore = progenitore->ModelloProgenitore();
        ciclo.UsaModelloRadice = F_UsaModelloRadice;
        ciclo.SchedaEsplosaRadice = &FRadice->SchedaEsplosa();
        // The collapsed nodes go first and write their key and SchedaEsplosa into this same cycle.
        // The node's own key and data must be set after this call, or its explosion would run with
        // those of the last collapsed node.
        EsplodiCicliCollassati(nodo, nodo, conScript);
        ChiaveCiclo(ciclo, *nodo, *F);
        RiferimentoGrafico(ciclo, *nodo);
        CaricaSchedaNodo(nodo, false, true);
        ciclo.SchedaEsplosa = &nodo->SchedaEsplosa();
        ciclo.KLCL_EsplosioneCiclo(Fdt_esplosione, *this, *nodo, *nodo, false, {}, false, conScript);
        // Nodes whose cycle turns out to have nothing are left out of the last pass and keep their
        // own lead times and work centre.
        if (ciclo.KLCL_HaCiclo()) conCiclo.push_back(nodo);
    }
    // Scripts must come before the copy to the nodes, since they can change an operation's work
    // centre or delete the operation, and the copy reads what they leave.
    EseguiScriptCicli(conScript);
    RiportaDatiCicliSuNodi(conCiclo);
}

// Explodes into N's cycle the operations of the nodes collapsed under P, depth first. N stays the
// same through the recursion as owner of the cycle, while P moves down. If N has collapsed K1, and
// K1 has collapsed K2, the order is K2, K1, then N in the caller.
void TKLDistintaBase::EsplodiCicliCollassati(TKLDistintaBaseNodo* N, TKLDistintaBaseNodo* P,
                                             std::vector<TKLCicloFaseNodo*>& PListaNodiConScript) {
    TKLCiclo& ciclo = *N->GetCiclo();
    for (int i = 0; i < P->NumeroNodiCollapsed(); ++i) {
        TKLDistintaBaseNodo* K = P->GetNodoCollapsed(i);
        EsplodiCicliCollassati(N, K, PListaNodiConScript);
        const TKLDistintaBaseNodo* G = K->GetNodoFiglioCiclo();
        // Tested after the recursion, so a collapsed node without a cycle child still has its own
        // collapsed nodes handled.
        if (G == nullptr) continue;
        ChiaveCiclo(ciclo, *K, *G);
        RiferimentoGrafico(ciclo, *K);
        CaricaSchedaNodo(K, false, true);
        ciclo.SchedaEsplosa = &K->SchedaEsplosa();
        K->Setc_articolo_collassato(K->c_articolo_componente());
        ciclo.KLCL_EsplosioneCiclo(Fdt_esplosione, *this, *N, *K, false, {}, true, PListaNodiConScript);
    }
}

void TKLDistintaBase::TracciaScriptCiclo(const TKLDistintaBaseNodo& PNodo,
                                         const TKLCicloFaseNodo* PLavorazione, const std::string& PUltima) {
    KLAPPENV* env = FGestoreConnessioni->KLGesAPPENV();
    if (!FAttivaDebug || env == nullptr) return;
    env->AddInStackStr("*", ClassName,
                       "Legame: Art. Padre " + PNodo.c_articolo_padre() + "-" + "Sch. Padre " +
                           PNodo.c_scheda_padre() + "-" + "Fam. " + PNodo.c_famiglia() + "-" + "Mod. " +
                           PNodo.c_modello() + "-" + "Art. Comp. " + PNodo.c_articolo_componente() + "-" +
                           "Sch. Comp. " + PNodo.c_scheda_componente() + "-" + "Sequenza " +
                           std::to_string(PNodo.n_sequenza()),
                       2);
    // The operation is optional: with a null pointer only the link and the closing text are
    // traced.
    if (PLavorazione != nullptr) {
        const TKLCicloFaseNodo& o = *PLavorazione;
        env->AddInStackStr("*", ClassName,
                           "Nodo Lavorazione: Art. Padre " + o.c_articolo_padre + "-" + "Sch. Padre " +
                               o.c_scheda_padre + "-" + "Fam. " + o.c_famiglia + "-" + "Mod. " + o.c_modello +
                               "-" + "Inc. Esc. Dim " + std::to_string(o.n_inc_esc_dim_padre) + "-" +
                               "Fase " + o.c_fase + "-" + "Lav. " + o.c_lavorazione + "-" + "Progr. fase " +
                               std::to_string(o.n_progressivo_fase()),
                           2);
    }
    env->AddInStackStr("*", ClassName, PUltima, 2);
}

// Runs one script for an operation and returns true when the script cancels it. Pc_centro_lavoro
// is both input and output: a caller that passes the same string to several scripts lets each see
// the centre left by the one before.
bool TKLDistintaBase::ValutaScriptCiclo(const std::string& Formula, TKLDistintaBaseNodo& PNodo,
                                        TKLCicloFaseNodo* PLavorazione, std::string& Pc_centro_lavoro) {
    if (FAttivaDebug && FGestoreConnessioni->KLGesAPPENV() != nullptr)
        FGestoreConnessioni->KLGesAPPENV()->AddInStackStr("*", ClassName, "Formula: " + Formula, 2);
    TKLFormula formula(FGestoreConnessioni);
    TKLCallback callback(this, FRadice, &PNodo);
    // This is a plain text search, so a name found anywhere in the script, even in a remark, turns
    // the option on.
    if (Formula.find("GEST_NS_") != std::string::npos || Formula.find("GEST_SCHEDA") != std::string::npos ||
        Formula.find("GEST_CATEG_PREF_NS") != std::string::npos)
        callback.SetConNonSignificativi(true);
    callback.Setf(&formula);
    // The variable starts with the current centre, so a script that never touches it gives the
    // same value back. The ids are kept to read the results after the evaluation.
    const int centro = formula.SetVarStringaIO("ret_c_centro_lavoro", Pc_centro_lavoro);
    const int annullato = formula.SetVarDoubleIO("ret_annullato", 0);
    ImpostaContestoScript(formula, callback, &PNodo, PLavorazione);
    ImpostaVariabiliScript(formula);
    formula.ValutaFormulaStringa(Formula, &callback);
    // Only exactly 1 cancels; 0 or 2 does not. On cancelling, the centre is left unchanged even if
    // the script set one.
    if (formula.GetResultDoubleFromIdVar(annullato) == 1) return true;
    const std::string nuovo = formula.GetResultStringFromIdVar(centro);
    // An empty result keeps the present centre, so a script can replace it but not clear it.
    if (!nuovo.empty()) Pc_centro_lavoro = nuovo;
    return false;
}

void TKLDistintaBase::EseguiScriptCicli(const std::vector<TKLCicloFaseNodo*>& PListaNodiConScript) {
    // Leaving before the version check lets a tree without cycle scripts work with an older
    // interpreter.
    if (PListaNodiConScript.empty()) return;
    if (FGestoreConnessioni->VersioneInterprete() < 2)
        throw KLExcW9(FGestoreConnessioni->ConnessionePrimaria(), FGestoreConnessioni->KLGesAPPENV(),
                      ClassName, 114000, {FGestoreConnessioni->VersioneInterprete(), 2});
    for (TKLCicloFaseNodo* O : PListaNodiConScript) {
        TKLDistintaBaseNodo& nodo = *O->NodoDistinta();
        TracciaScriptCiclo(nodo, O, "KLDB_EsplodiCicloCst(Script: " + O->c_script_ciclo() + ")");
        const TKLScriptCiclo& script =
            *FGestoreRegoleDistinta->GOBJGestoreFRM()->GetScriptCiclo(O->c_script_ciclo());
        bool elimina = false;
        // The main formula is evaluated only when there are no sub-formulas; otherwise they alone
        // decide.
        if (script.formula_sub.empty()) {
            elimina = ValutaScriptCiclo(script.formula, nodo, O, O->c_centro_lavoro);
        } else {
            // A cancelling sub-formula with fg_stato 0 or 2 ends the run at once; with another
            // state the verdict stands but later ones still run. One with fg_stato 3 that does not
            // cancel withdraws the verdict and stops. So state 1 cancelling, then state 3 not
            // cancelling, keeps the operation.
            for (const auto& sub : script.formula_sub) {
                if (ValutaScriptCiclo(sub->formula, nodo, O, O->c_centro_lavoro)) {
                    elimina = true;
                    if (sub->fg_stato == 0 || sub->fg_stato == 2) break;
                } else if (sub->fg_stato == 3) {
                    elimina = false;
                    break;
                }
            }
        }
        // Deleted only after the last sub-formula, as each evaluation still needs the operation.
        if (elimina) O->Delete();
    }
}

// Walks phases and, under each, operations. T, the days used by the operations so far, and prima
// run across all phases of a node and start afresh for the next node.
void TKLDistintaBase::RiportaDatiCicliSuNodi(const std::vector<TKLDistintaBaseNodo*>& PListaNodiConCiclo) {
    for (TKLDistintaBaseNodo* M : PListaNodiConCiclo) {
        // Summed in 64 bits: operations of many days may add up beyond 32.
        int64_t T = 0;
        bool prima = true;
        for (const TKLCicloFaseNodo* fase = M->GetCiclo()->Radice()->GetNodoFiglio(); fase != nullptr;
             fase = fase->GetNodoSuccessivo())
            for (const TKLCicloFaseNodo* O = fase->GetNodoFiglio(); O != nullptr;
                 O = O->GetNodoSuccessivo()) {
                // The supplier is copied only along with a management type or a preferred
                // provenance; alone it is ignored.
                if (!O->c_tipo_gestione.IsNull || !O->fg_provenienza_preferenziale.IsNull) {
                    CopiaSeNonNullo(O->c_tipo_gestione, [M](auto v) { M->Setc_tipo_gestione(v); });
                    CopiaSeNonNullo(O->fg_provenienza_preferenziale,
                                    [M](auto v) { M->Setfg_provenienza_preferenziale(v); });
                    CopiaSeNonNullo(O->c_fornitore, [M](auto v) { M->Setc_fornitore(v); });
                }
                // With 0 the operation's times replace those on the node and add nothing to T;
                // otherwise they are accumulated.
                if (O->fg_calcolo_lead_time == 0) {
                    CopiaSeNonNullo(O->gg_rilascio, [M](auto v) { M->Setgg_rilascio(v); });
                    CopiaSeNonNullo(O->gg_lead_time, [M](auto v) { M->Setgg_lead_time(v); });
                    CopiaSeNonNullo(O->gg_lead_time_pianificazione,
                                    [M](auto v) { M->Setgg_lead_time_pianificazione(v); });
                    CopiaSeNonNullo(O->gg_lead_time_controllo,
                                    [M](auto v) { M->Setgg_lead_time_controllo(v); });
                    CopiaSeNonNullo(O->fg_tipo_gg_rilascio, [M](auto v) { M->Setfg_tipo_gg_rilascio(v); });
                } else {
                    // Release days come from the node's very first operation only. If that one has
                    // fg_calcolo_lead_time 0, no later operation enters here.
                    if (prima) {
                        CopiaSeNonNullo(O->gg_rilascio, [M](auto v) { M->Setgg_rilascio(v); });
                        CopiaSeNonNullo(O->fg_tipo_gg_rilascio,
                                        [M](auto v) { M->Setfg_tipo_gg_rilascio(v); });
                    }
                    const TKLIntegerRecord& pianificazione = O->gg_lead_time_pianificazione;
                    // Days already covered by earlier operations are taken off, and the node keeps
                    // the largest remainder, its own starting value included. With T at 5 and a
                    // planning time of 20, the remainder is 15: it replaces 10 on the node but not
                    // 18.
                    if (!pianificazione.IsNull && pianificazione.Value > T) {
                        const int64_t differenza = pianificazione.Value - T;
                        const TKLIntegerRecord& attuale = M->gg_lead_time_pianificazione();
                        if (attuale.IsNull || attuale.Value < differenza)
                            M->Setgg_lead_time_pianificazione(
                                GiorniSommati(differenza, "gg_lead_time_pianificazione", *M));
                    }
                    // The node's lead time takes in the control days of earlier operations, so its
                    // control time restarts from zero and holds only those of the latest. With
                    // lead 4 and control 1, then lead 3 and control 2, the node ends with lead 8
                    // and control 2, and T is 10.
                    if (!O->gg_lead_time.IsNull) {
                        T += O->gg_lead_time.Value;
                        M->Setgg_lead_time(GiorniSommati(T, "gg_lead_time", *M));
                        M->Setgg_lead_time_controllo(Intero(0));
                    }
                    if (!O->gg_lead_time_controllo.IsNull) {
                        T += O->gg_lead_time_controllo.Value;
                        M->Setgg_lead_time_controllo(Intero(O->gg_lead_time_controllo.Value));
                    }
                }
                // Read after the scripts, so a centre they changed is the one carried over. If
                // several operations have the flag, the last wins.
                if (O->fg_riporta_centro_su_articolo == 1) {
                    M->Setc_centro_lavoro(O->c_centro_lavoro);
                    M->Setc_centro_montaggio(O->c_centro_lavoro);
                    M->Setfg_centro_montaggio_da_ciclo(true);
                }
                // Cleared after every operation, whichever way its lead time was handled.
                prima = false;
            }
    }
}
