// The script callback into an exploded tree: the numbering of nodes and operations, every
// move with its answer and the variables it loads, cancelled nodes skipped, unknown ids, the
// category variables of the previous node emptied, the debugging traces, a failing load that
// fails the evaluation, and a script run by the interpreter that walks the tree through the
// callback and writes its outputs.
#include "bom/TKLCallback.h"

#include "bom/TKLCiclo.h"
#include "bom/TKLCicloFaseNodo.h"
#include "bom/TKLDistintaBase.h"
#include "bom/TKLDistintaBaseNodo.h"
#include "catalogue/TKLdmSchedaTecnica.h"
#include "core/CacheProva.h"
#include "core/KLAPPENV.h"
#include "core/KLExcW9.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

namespace {

void Catalogo(fixtures::TestDatabase& db) {
    db.Exec("INSERT INTO categorie (c_categoria, ds_categoria, c_gruppo_categoria) VALUES ('COL', 'Colore', "
            "'COLORI')");
    db.Exec("INSERT INTO tab_gruppi_categorie (c_gruppo_categoria) VALUES ('COLORI')");
    db.Exec("INSERT INTO valori (c_gruppo_categoria, c_valore, ds_valore) VALUES ('COLORI', 'ROS', 'Rosso')");
}

// R -> A (cancelled), B -> B1, C. B's cycle: phase F1 without operations, F2 with O1 and O2,
// F3 with O3; B1's cycle: phase G1 with X1. Numbers: R 1, A 2, B 3, B1 4, C 5; operations X1
// 1 (below B), O1 2, O2 3, O3 4.
struct MondoCallback : cachetest::CacheWorld {
    MondoCallback() {
        Catalogo(db_);
        r->Setc_articolo_componente("R");
        b->SchedaEsplosa().SchedaTecnicaCategorie().AddValore("COL", "COLORI", "ROS");
        b->SchedaEsplosa().SetFamiglia("FB");
        b->Setn_dim_x_orig(600);
        b->Setn_dim_2_esp(560);
        b->Setc_centro_lavoro("CL1");
        a->Setfg_annullato(1);
        TKLCiclo& cicloB = Ciclo(b);
        cicloB.AddFiglio(cicloB.Radice())->c_fase = "F1";
        TKLCicloFaseNodo* f2 = cicloB.AddFiglio(cicloB.Radice());
        Lavorazione(cicloB, f2, "O1", "CL1");
        Lavorazione(cicloB, f2, "O2", "CL2");
        TKLCicloFaseNodo* f3 = cicloB.AddFiglio(cicloB.Radice());
        Lavorazione(cicloB, f3, "O3", "CL3");
        TKLCiclo& cicloB1 = Ciclo(b1);
        Lavorazione(cicloB1, cicloB1.AddFiglio(cicloB1.Radice()), "X1", "CLX");
    }
    TKLDistintaBaseNodo* Nodo(TKLDistintaBaseNodo* padre, const char* articolo) {
        TKLDistintaBaseNodo* nodo = padre->AddFiglio(padre);
        nodo->Setc_articolo_componente(articolo);
        return nodo;
    }
    TKLCiclo& Ciclo(TKLDistintaBaseNodo* nodo) {
        nodo->SetCiclo(std::make_unique<TKLCiclo>(Manager(), distinta.GestoreRegoleDistinta()));
        return *nodo->GetCiclo();
    }
    static void Lavorazione(TKLCiclo& ciclo, TKLCicloFaseNodo* fase, const char* codice, const char* centro) {
        TKLCicloFaseNodo* lav = ciclo.AddFiglio(fase);
        lav->tipo_nodo = tyLavorazione;
        lav->c_lavorazione = codice;
        lav->c_centro_lavoro = centro;
        lav->c_fase = fase->c_fase;
        lav->fg_tipo_lavorazione = 4;
    }

    TKLDistintaBase distinta{Manager(), nullptr, nullptr};
    TKLDistintaBaseNodo* r = distinta.Radice();
    TKLDistintaBaseNodo* a = Nodo(r, "A");
    TKLDistintaBaseNodo* b = Nodo(r, "B");
    TKLDistintaBaseNodo* b1 = Nodo(b, "B1");
    TKLDistintaBaseNodo* c = Nodo(r, "C");
};

class CallbackTest : public ::testing::Test, public MondoCallback {
protected:
    CallbackTest() { callback.Setf(&f); }
    // A variable of the formula context as text ("(none)" when there is none).
    std::string Variabile(const std::string& nome) {
        return f.ValutaFormulaStringa("V[\"" + nome + "\"] or \"(none)\"");
    }
    TKLFormula f{Manager()};
    TKLCallback callback{&distinta, r, b};
};

TEST_F(CallbackTest, NodesAndOperationsAreNumberedWhenTheCallbackIsMade) {
    EXPECT_EQ(r->n_id(), 1);
    EXPECT_EQ(a->n_id(), 2);
    EXPECT_EQ(b->n_id(), 3);
    EXPECT_EQ(b1->n_id(), 4);
    EXPECT_EQ(c->n_id(), 5);
    TKLCicloFaseNodo* f2 = b->GetCiclo()->Radice()->GetNodoFiglio()->GetNodoSuccessivo();
    EXPECT_EQ(f2->GetNodoFiglio()->Fn_id, 2);
    EXPECT_EQ(f2->GetNodoFiglio()->GetNodoSuccessivo()->Fn_id, 3);
    EXPECT_EQ(b1->GetCiclo()->Radice()->GetNodoFiglio()->GetNodoFiglio()->Fn_id, 1);
    EXPECT_EQ(callback.NodoCorrente(), b);
    EXPECT_EQ(callback.GetVersione(), 1);
}

TEST_F(CallbackTest, EveryMoveWithItsAnswerAndWhatItLoads) {
    using Mossa = std::int32_t (TKLCallback::*)(std::int32_t);
    const struct {
        const char* nome;
        Mossa mossa;
        std::int32_t id;
        std::int32_t atteso;
        const char* variabile;
        const char* valore;
    } casi[] = {
        {"the first child skips a cancelled one", &TKLCallback::DammiPrimoFiglio, 1, 3,
         "NODOCORRENTE_c_articolo", "B"},
        {"the next sibling skips nothing needed", &TKLCallback::DammiNodoSuccessivo, 3, 5,
         "NODOCORRENTE_c_articolo", "C"},
        {"the next sibling of a cancelled node", &TKLCallback::DammiNodoSuccessivo, 2, 3,
         "NODOCORRENTE_c_articolo", "B"},
        {"no next sibling", &TKLCallback::DammiNodoSuccessivo, 5, -1, nullptr, nullptr},
        {"no child", &TKLCallback::DammiPrimoFiglio, 5, -1, nullptr, nullptr},
        {"the parent", &TKLCallback::DammiNodoPadre, 4, 3, "NODOCORRENTE_c_articolo", "B"},
        {"the parent of a cancelled node", &TKLCallback::DammiNodoPadre, 2, 1, "NODOCORRENTE_c_articolo",
         "R"},
        {"the root has no parent", &TKLCallback::DammiNodoPadre, 1, -1, nullptr, nullptr},
        {"an unknown node", &TKLCallback::DammiPrimoFiglio, 99, -1, nullptr, nullptr},
        {"the id -1", &TKLCallback::DammiNodoPadre, -1, -1, nullptr, nullptr},
        {"the first operation skips a phase without operations", &TKLCallback::DammiPrimaLavorazione, 3, 2,
         "LAVORAZIONECORRENTE_c_lavorazione", "O1"},
        {"a node without a cycle", &TKLCallback::DammiPrimaLavorazione, 5, -1, nullptr, nullptr},
        {"the next operation of the phase", &TKLCallback::DammiLavorazioneSuccessiva, 2, 3,
         "LAVORAZIONECORRENTE_c_centro_lavoro", "CL2"},
        {"the first operation of the next phase", &TKLCallback::DammiLavorazioneSuccessiva, 3, 4,
         "LAVORAZIONECORRENTE_c_lavorazione", "O3"},
        {"the last operation of the last phase", &TKLCallback::DammiLavorazioneSuccessiva, 4, -1, nullptr,
         nullptr},
        {"the last operation of another node's cycle", &TKLCallback::DammiLavorazioneSuccessiva, 1, -1,
         nullptr, nullptr},
        {"an unknown operation", &TKLCallback::DammiLavorazioneSuccessiva, 0, -1, nullptr, nullptr},
    };
    for (const auto& caso : casi) {
        EXPECT_EQ((callback.*caso.mossa)(caso.id), caso.atteso) << caso.nome;
        if (caso.variabile) {
            EXPECT_EQ(Variabile(caso.variabile), caso.valore) << caso.nome;
        }
    }
}

TEST_F(CallbackTest, AMoveLoadsTheNodesVariablesAndEmptiesThePreviousCategories) {
    ASSERT_EQ(callback.DammiPrimoFiglio(1), 3);
    EXPECT_EQ(Variabile("NODOCORRENTE_x_orig"), "600");
    EXPECT_EQ(Variabile("NODOCORRENTE_2_orig"), "560");
    EXPECT_EQ(Variabile("NODOCORRENTE_c_fam"), "FB");
    EXPECT_EQ(Variabile("NODOCORRENTE_c_centro_lavoro"), "CL1");
    EXPECT_EQ(Variabile("NODOCORRENTE_GEST_COL"), "ROS");
    EXPECT_EQ(Variabile("NODOCORRENTE_GEST_DS_COL"), "Rosso");
    ASSERT_EQ(callback.DammiNodoSuccessivo(3), 5);
    EXPECT_EQ(Variabile("NODOCORRENTE_c_articolo"), "C");
    EXPECT_EQ(Variabile("NODOCORRENTE_GEST_COL"), "");
    EXPECT_EQ(Variabile("NODOCORRENTE_GEST_DS_COL"), "");
    EXPECT_EQ(Variabile("NODOCORRENTE_x_orig"), "0");
    ASSERT_EQ(callback.DammiPrimaLavorazione(3), 2);
    EXPECT_EQ(Variabile("LAVORAZIONECORRENTE_c_fase"), "");
    EXPECT_EQ(Variabile("LAVORAZIONECORRENTE_fg_tipo_lavorazione"), "4");
    EXPECT_EQ(callback.NodoCorrente(), b);
}

TEST_F(CallbackTest, WithDebuggingEachMoveIsTraced) {
    distinta.SetAttivaDebug(true);
    distinta.SetFiltroFormule("NODOCORRENTE_c_articolo");
    KLAPPENV& ambiente = *Manager()->KLGesAPPENV();
    const int prima = ambiente.StackCount();
    callback.DammiNodoPadre(4);
    callback.DammiNodoPadre(1);
    ASSERT_EQ(ambiente.StackCount(), prima + 4);
    EXPECT_EQ(ambiente.StackItem(prima).Messaggio(), "DammiNodoPadre(4)");
    EXPECT_EQ(ambiente.StackItem(prima + 1).Messaggio(), "Variabili:");
    EXPECT_EQ(ambiente.StackItem(prima + 2).Messaggio(), "NODOCORRENTE_c_articolo:B\r\n");
    EXPECT_EQ(ambiente.StackItem(prima + 3).Messaggio(), "DammiNodoPadre(1)");
}

TEST_F(CallbackTest, AScriptWalksTheTreeThroughTheCallbackAndWritesItsOutputs) {
    const int annullato = f.SetVarDoubleIO("ret_annullato", 0);
    const int centro = f.SetVarStringaIO("ret_c_centro_lavoro", b->c_centro_lavoro());
    f.SetVarDouble("IDNODORADICE", r->n_id());
    callback.ImpostaVariabiliNodo("NODOCORRENTE_", b);
    const char* script = R"(
local visti = {}
local function giro(id)
  local figlio = DammiPrimoFiglio(id)
  while figlio >= 0 do
    visti[#visti + 1] = NODOCORRENTE_c_articolo
    local lavorazione = DammiPrimaLavorazione(figlio)
    while lavorazione >= 0 do
      visti[#visti + 1] = LAVORAZIONECORRENTE_c_lavorazione .. "@" .. LAVORAZIONECORRENTE_c_centro_lavoro
      lavorazione = DammiLavorazioneSuccessiva(lavorazione)
    end
    giro(figlio)
    figlio = DammiNodoSuccessivo(figlio)
  end
end
local partenza = NODOCORRENTE_c_articolo
giro(IDNODORADICE)
ret_c_centro_lavoro = partenza .. ":" .. table.concat(visti, ",")
ret_annullato = DammiNodoPadre(4) == 3 and 1 or 0
ret = 5
)";
    EXPECT_EQ(f.ValutaFormula(script, &callback), 5);
    EXPECT_EQ(f.GetResultDoubleFromIdVar(annullato), 1);
    EXPECT_EQ(f.GetResultStringFromIdVar(centro), "B:B,O1@CL1,O2@CL2,O3@CL3,B1,X1@CLX,C");
}

TEST_F(CallbackTest, ANodeWhoseSheetCannotBeReadFailsTheEvaluation) {
    callback.SetConNonSignificativi(true);
    b->Setc_scheda_esplosa("NESSUNA");
    try {
        f.ValutaFormula("DammiPrimoFiglio(1)", &callback);
        ADD_FAILURE() << "no error";
    } catch (const KLExcW9& e) {
        EXPECT_EQ(e.Messaggio(), 106434);
        EXPECT_NE(e.MessaggioExc().find("SCHEDA NESSUNA INESISTENTE"), std::string::npos) << e.MessaggioExc();
    }
}

TEST(CallbackSenzaFormula, AMoveWithoutAFormulaContextIsAClearError) {
    MondoCallback m;
    TKLCallback callback(&m.distinta, m.r, m.r);
    EXPECT_EQ(callback.DammiNodoPadre(99), -1); // nothing to load
    EXPECT_THROW(callback.DammiPrimoFiglio(1), rtl::Exception);
}

} // namespace
