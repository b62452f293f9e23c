// The production cycle tree: numbering of phases and operations, deleting children, the
// bill-of-materials node of a cycle node, the change marks of the tracked properties, the
// copy of a phase and of an operation, and the alternatives freed with the tree.
#include "bom/TKLCiclo.h"
#include "bom/TKLCicloFaseNodo.h"

#include "bom/TKLDistintaBaseNodo.h"
#include "core/CacheProva.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

// Builds small production cycles in memory and checks the links, numbers, marks and copies left on
// their nodes. Every test starts from a fresh cycle, because the test framework constructs the
// fixture anew, and the base that supplies Manager() is constructed before the cycle and destroyed
// after it. Tree tests grow that cycle through AddFiglio, phases under Radice() and operations
// under a phase, then read it back through the sibling links. Mark and copy tests use standalone
// nodes instead, which Riempi fills when a copy is being tested.
class CicloTest : public ::testing::Test, public cachetest::CacheWorld {
protected:
    // Walks from the first child along GetNodoSuccessivo until null, so the result shows sibling
    // order as well as the numbers. A parent without children gives an empty vector.
    std::vector<int> Ordinamenti(TKLCicloFaseNodo* padre) {
        std::vector<int> n;
        for (TKLCicloFaseNodo* f = padre->GetNodoFiglio(); f != nullptr; f = f->GetNodoSuccessivo())
            n.push_back(f->n_ordinamento());
        return n;
    }
    TKLCiclo ciclo{Manager(), nullptr};
};

TEST_F(CicloTest, PhasesAndOperationsAreNumberedInStepsOfTenAfterTheLastChild) {
    // A new cycle already has its root, which alone does not count as a cycle; the first phase
    // makes the answer true.
    EXPECT_FALSE(ciclo.KLCL_HaCiclo());
    TKLCicloFaseNodo* f1 = ciclo.AddFiglio(ciclo.Radice());
    TKLCicloFaseNodo* f2 = ciclo.AddFiglio(ciclo.Radice());
    EXPECT_TRUE(ciclo.KLCL_HaCiclo());
    EXPECT_EQ(Ordinamenti(ciclo.Radice()), (std::vector<int>{10, 20}));
    EXPECT_EQ(f1->GetNodoPadre(), ciclo.Radice());
    EXPECT_EQ(f2->GetNodoPrecedente(), f1);
    // The first child's predecessor is its parent, not null, so a backward walk over siblings ends
    // on the parent.
    EXPECT_EQ(f1->GetNodoPrecedente(), ciclo.Radice());

    TKLCicloFaseNodo* o1 = ciclo.AddFiglio(f2);
    // Moves the number off the default 10 to show that the next one comes from the last child's
    // number: 35 + 10 = 45, where counting children would give 20.
    o1->Setn_ordinamento(35);
    TKLCicloFaseNodo* o2 = ciclo.AddFiglio(f2);
    EXPECT_EQ(o2->n_ordinamento(), 45);
    EXPECT_EQ(o2->GetNodoPadre(), f2);
    EXPECT_EQ(f2->GetNodo(), o2); // the node last created through the phase
    EXPECT_EQ(Ordinamenti(f1), std::vector<int>{});
}

// The middle child goes first and then the head, because the two cases repair different links: the
// neighbours' in one, the parent's first-child link in the other.
TEST_F(CicloTest, DeletingAFirstOrAMiddleChildRelinksTheSiblings) {
    TKLCicloFaseNodo* a = ciclo.AddFiglio(ciclo.Radice());
    TKLCicloFaseNodo* b = ciclo.AddFiglio(ciclo.Radice());
    TKLCicloFaseNodo* c = ciclo.AddFiglio(ciclo.Radice());
    ciclo.AddFiglio(b); // an operation freed with its phase
    b->Delete();
    EXPECT_EQ(a->GetNodoSuccessivo(), c);
    EXPECT_EQ(c->GetNodoPrecedente(), a);
    a->Delete();
    EXPECT_EQ(ciclo.Radice()->GetNodoFiglio(), c);
    EXPECT_EQ(c->GetNodoPrecedente(), ciclo.Radice());
    // Survivors keep their numbers: the phase created third stays at 30 although it is now the
    // only child.
    EXPECT_EQ(Ordinamenti(ciclo.Radice()), std::vector<int>{30});
    ciclo.Radice()->DeleteFigli();
    EXPECT_FALSE(ciclo.KLCL_HaCiclo());
}

TEST_F(CicloTest, TheBillOfMaterialsNodeIsTakenOnlyFromABillOfMaterialsNode) {
    TKLCicloFaseNodo* fase = ciclo.AddFiglio(ciclo.Radice());
    TKLCicloFaseNodo altro(Manager());
    // A cycle node is accepted as an argument but ignored: the link stays null here, and further
    // down the same call leaves an already linked node in place.
    fase->SetNodoDistinta(&altro);
    EXPECT_EQ(fase->NodoDistinta(), nullptr);
    TKLDistintaBaseNodo nodo(Manager());
    nodo.Setn_sequenza_esploso(7);
    fase->SetNodoDistinta(&nodo);
    EXPECT_EQ(fase->NodoDistinta(), &nodo);
    // The position is read through the linked node; the phase itself was never given the 7.
    EXPECT_EQ(fase->n_sequenza_esploso(), 7);
    fase->SetNodoDistinta(&altro);
    EXPECT_EQ(fase->NodoDistinta(), &nodo);
}

TEST_F(CicloTest, TrackedSettersMarkTheNodeOnlyWhenTheValueChanges) {
    // A row pairs a setter call that repeats the value of a new node with one that changes it,
    // then gives the two marks expected after the change. The phase properties set Modificato, the
    // operation properties LavModificata, and c_script_ciclo sets both.
    const struct {
        const char* nome;
        std::function<void(TKLCicloFaseNodo&)> stessoValore;
        std::function<void(TKLCicloFaseNodo&)> altroValore;
        bool modificato;
        bool lavModificata;
    } casi[] = {
        {"n_ordinamento", [](auto& n) { n.Setn_ordinamento(0); }, [](auto& n) { n.Setn_ordinamento(10); },
         true, false},
        {"c_ciclo_alternativo", [](auto& n) { n.Setc_ciclo_alternativo("*"); },
         [](auto& n) { n.Setc_ciclo_alternativo("ALT"); }, true, false},
        {"fg_legame_confermato_cf", [](auto& n) { n.Setfg_legame_confermato_cf(1); },
         [](auto& n) { n.Setfg_legame_confermato_cf(0); }, true, false},
        {"dt_inizio_validita_cf", [](auto& n) { n.Setdt_inizio_validita_cf(rtl::Variant()); },
         [](auto& n) { n.Setdt_inizio_validita_cf(rtl::Variant(45000.0)); }, true, false},
        {"utente_modifica_fase", [](auto& n) { n.Setutente_modifica_fase("*"); },
         [](auto& n) { n.Setutente_modifica_fase("ANNA"); }, true, false},
        {"n_inc_esc_lavorazione", [](auto& n) { n.Setn_inc_esc_lavorazione(0); },
         [](auto& n) { n.Setn_inc_esc_lavorazione(4); }, false, true},
        {"commento_lav", [](auto& n) { n.Setcommento_lav(""); }, [](auto& n) { n.Setcommento_lav("x"); },
         false, true},
        {"c_script_ciclo", [](auto& n) { n.Setc_script_ciclo("*"); },
         [](auto& n) { n.Setc_script_ciclo("S1"); }, true, true},
    };
    for (const auto& caso : casi) {
        SCOPED_TRACE(caso.nome);
        // A new node per row is needed because the repeated values are the defaults of an
        // untouched node and a mark left by an earlier row would hide a missing one.
        TKLCicloFaseNodo nodo(Manager());
        caso.stessoValore(nodo);
        EXPECT_FALSE(nodo.Modificato);
        EXPECT_FALSE(nodo.LavModificata);
        caso.altroValore(nodo);
        EXPECT_EQ(nodo.Modificato, caso.modificato);
        EXPECT_EQ(nodo.LavModificata, caso.lavModificata);
    }
}

// An operation with data of every kind the copy distinguishes.
void Riempi(TKLCicloFaseNodo& n, TKLtyFaseLavorazione tipo) {
    n.tipo_nodo = tipo;
    n.c_articolo_padre = "ANTA";
    n.c_fase = "F1";
    n.c_tempo = "T1";
    n.Setn_ordinamento(20);
    n.Setn_inc_esc(3);
    n.Setcommento_fase("fase");
    n.c_nota = "nota";
    n.c_lavorazione = "TAGLIO";
    n.c_centro_lavoro = "CL1";
    n.tempo_uomo = 12.5;
    n.Setn_inc_esc_lavorazione(9);
    n.Setc_script_ciclo("S1");
    n.c_part_program_n[5] = rtl::Variant(std::string("PP6"));
    // Value and IsNull are separate members, so both must be set for the record to count as
    // filled.
    n.gg_lead_time.Value = 4;
    n.gg_lead_time.IsNull = false;
    n.ds_tempi = "<x/>";
    n.c_scheda_esplosa = "SCH";
    n.n_sottofase = 2;
    n.c_articolo_padre_materiale = "M";
    // The marks come last because the tracked setters above change them. Their opposite values let
    // the copy tests tell a mark taken from the source from one raised while copying.
    n.Modificato = false;
    n.LavModificata = true;
}

TEST_F(CicloTest, CopyingAPhaseTakesThePhaseDataOnly) {
    TKLCicloFaseNodo sorgente(Manager());
    Riempi(sorgente, tyFase);
    TKLCicloFaseNodo copia(Manager());
    copia.CopiaNodo(sorgente);
    EXPECT_EQ(copia.c_articolo_padre, "ANTA");
    EXPECT_EQ(copia.c_fase, "F1");
    EXPECT_EQ(copia.c_tempo, "T1");
    EXPECT_EQ(copia.n_ordinamento(), 20);
    EXPECT_EQ(copia.n_inc_esc(), 3);
    EXPECT_EQ(copia.commento_fase(), "fase");
    EXPECT_EQ(copia.c_nota, "nota");
    EXPECT_FALSE(copia.Modificato); // the source's mark, not the setters'
    // operation data stay out
    EXPECT_EQ(copia.c_lavorazione, "");
    EXPECT_EQ(copia.tempo_uomo, 0);
    EXPECT_EQ(copia.n_inc_esc_lavorazione(), 0);
    EXPECT_EQ(copia.c_script_ciclo(), "*");
    // The source has this mark set, so false shows that a phase copy leaves it out together with
    // the operation data.
    EXPECT_FALSE(copia.LavModificata);
}

TEST_F(CicloTest, CopyingAnOperationTakesItsOperationDataButNeverItsPlaceOrItsTimeDescription) {
    TKLDistintaBaseNodo nodoDistinta(Manager());
    TKLCicloFaseNodo sorgente(Manager());
    Riempi(sorgente, tyLavorazione);
    sorgente.SetNodoDistinta(&nodoDistinta);
    // Gives the source an alternative, so that the empty list expected on the copy proves
    // something.
    sorgente.ListaLavorazioniAlternative().AddNodo()->c_centro_lavoro = "CL2";
    TKLCicloFaseNodo copia(Manager());
    copia.CopiaNodo(sorgente);
    EXPECT_EQ(copia.tipo_nodo, tyLavorazione);
    EXPECT_EQ(copia.c_lavorazione, "TAGLIO");
    EXPECT_EQ(copia.c_centro_lavoro, "CL1");
    EXPECT_EQ(copia.tempo_uomo, 12.5);
    EXPECT_EQ(copia.n_inc_esc_lavorazione(), 9);
    EXPECT_EQ(copia.c_script_ciclo(), "S1");
    EXPECT_EQ(copia.c_part_program_n[5].AsString(), "PP6");
    // Slot 5 was filled and slot 0 was not: the copy keeps positions and leaves null slots null.
    EXPECT_TRUE(copia.c_part_program_n[0].IsNull());
    EXPECT_FALSE(copia.gg_lead_time.IsNull);
    EXPECT_EQ(copia.gg_lead_time.Value, 4);
    EXPECT_TRUE(copia.LavModificata);
    EXPECT_FALSE(copia.Modificato);
    // never copied
    EXPECT_EQ(copia.NodoDistinta(), nullptr);
    EXPECT_EQ(copia.ds_tempi, "");
    EXPECT_EQ(copia.c_scheda_esplosa, "");
    EXPECT_EQ(copia.n_sottofase, 0);
    EXPECT_EQ(copia.c_articolo_padre_materiale, "");
    EXPECT_EQ(copia.ListaLavorazioniAlternative().Count(), 0);
    EXPECT_EQ(copia.GetNodoPadre(), nullptr);
}

// Alternatives with operations of their own are freed with the tree (the sanitizer's leak
// check holds the test to it).
TEST_F(CicloTest, AlternativesAndTheirOperationsAreFreedWithTheCycle) {
    // A cycle of its own, since the fixture's is destroyed only after the test body; here reset()
    // frees the tree inside the test.
    auto proprio = std::make_unique<TKLCiclo>(Manager(), nullptr);
    TKLCicloFaseNodo* fase = proprio->AddFiglio(proprio->Radice());
    TKLCicloFaseNodo* alternativa = fase->ListaCicliAlternativi().AddNodo();
    alternativa->c_fase = "F1B";
    TKLCicloFaseNodo* lav = alternativa->AddFiglio(alternativa);
    // Adds a further level: an alternative of the operation, with a child of its own. Alternatives
    // hang in lists outside the child links, so freeing only the children would miss them.
    lav->ListaLavorazioniAlternative().AddNodo()->AddFiglio(lav->ListaLavorazioniAlternative().GetNodo(0));
    EXPECT_EQ(fase->ListaCicliAlternativi().GetNodo(0)->GetNodoFiglio(), lav);
    proprio.reset();
}

} // namespace
