// The node of an exploded bill of materials: adding, deleting and collapsing nodes, the
// parent and cycle-child queries, the setters that mark a node modified, the fields of the
// groups a node makes on first write, the technical unit read on demand, the model of the
// nearest ancestor and the part number handed over by an ancestor.
#include "bom/TKLDistintaBaseNodo.h"

#include "catalogue/RegoleSpecificaProva.h"
#include "catalogue/TKLListaSchedaTecnicaCategorie.h"
#include "catalogue/TKLdmSchedaTecnica.h"
#include "core/CacheProva.h"
#include "fixtures/AllocationCount.h"
#include "fixtures/FaultSweep.h"
#include "fixtures/LimitedChild.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

// A tree built in a test: the root owns everything below it (deleted with it).
class Albero {
public:
    Albero() : radice_(new TKLDistintaBaseNodo(nullptr)) { radice_->Setc_articolo_componente("R"); }
    ~Albero() { radice_->Delete(); }
    Albero(const Albero&) = delete;
    Albero& operator=(const Albero&) = delete;

    TKLDistintaBaseNodo* Radice() const { return radice_; }
    // A new last child of the parent with that article.
    TKLDistintaBaseNodo* Figlio(TKLDistintaBaseNodo* padre, const std::string& articolo) {
        TKLDistintaBaseNodo* nodo = padre->AddFiglio(padre);
        nodo->Setc_articolo_componente(articolo);
        return nodo;
    }

private:
    TKLDistintaBaseNodo* radice_;
};

// The articles of the children of a node, in chain order, each with its parent's article
// when that is not the node's ("A^P"), and "!" after one whose previous link is wrong.
std::string Figli(const TKLDistintaBaseNodo* nodo) {
    std::string testo;
    const TKLDistintaBaseNodo* atteso = nodo;
    for (const TKLDistintaBaseNodo* f = nodo->GetNodoFiglio(); f != nullptr; f = f->GetNodoSuccessivo()) {
        if (!testo.empty()) testo += ",";
        testo += f->c_articolo_componente();
        if (f->GetNodoPadre() != nodo)
            testo +=
                "^" + (f->GetNodoPadre() ? f->GetNodoPadre()->c_articolo_componente() : std::string("null"));
        if (f->GetNodoPrecedente() != atteso) testo += "!";
        atteso = f;
    }
    return testo;
}

TEST(NodoAlberoTest, AddFiglioMakesTheFirstChildThenAppends) {
    Albero a;
    a.Radice()->Setn_progressivo_sequenza(7);
    a.Radice()->Setn_progressivo_modulo(3);
    TKLDistintaBaseNodo* primo = a.Figlio(a.Radice(), "A");
    EXPECT_EQ(a.Radice()->GetNodoFiglio(), primo);
    EXPECT_EQ(primo->GetNodoPrecedente(), a.Radice());
    EXPECT_EQ(a.Radice()->GetNodo(), primo);
    a.Figlio(a.Radice(), "B");
    a.Figlio(a.Radice(), "C");
    EXPECT_EQ(Figli(a.Radice()), "A,B,C");
    EXPECT_EQ(a.Radice()->GetUltimoFiglio()->c_articolo_componente(), "C");
    EXPECT_EQ(primo->n_progressivo_sequenza(), 7);
    EXPECT_EQ(primo->n_progressivo_modulo(), 3);
    EXPECT_EQ(primo->GetUltimoFiglio(), nullptr);
}

TEST(NodoAlberoTest, DeleteUnlinksFirstMiddleAndLastChildren) {
    const struct {
        const char* cancellato;
        const char* resto;
    } casi[] = {{"A", "B,C"}, {"B", "A,C"}, {"C", "A,B"}};
    for (const auto& c : casi) {
        Albero a;
        for (const char* articolo : {"A", "B", "C"}) {
            TKLDistintaBaseNodo* nodo = a.Figlio(a.Radice(), articolo);
            a.Figlio(nodo, std::string(articolo) + "1"); // a subtree that goes with it
        }
        TKLDistintaBaseNodo* nodo = a.Radice()->GetNodoFiglio();
        while (nodo->c_articolo_componente() != c.cancellato)
            nodo = nodo->GetNodoSuccessivo();
        nodo->Delete();
        EXPECT_EQ(Figli(a.Radice()), c.resto) << c.cancellato;
    }
}

TEST(NodoAlberoTest, DeleteFigliLeavesNoChildAndAVeryDeepTreeIsFreed) {
    Albero a;
    TKLDistintaBaseNodo* nodo = a.Radice();
    for (int i = 0; i < 100000; ++i) // deeper than a call stack would take recursively
        nodo = a.Figlio(nodo, "X");
    a.Figlio(a.Radice(), "B");
    a.Radice()->GetNodoFiglio()->DeleteFigli();
    EXPECT_EQ(a.Radice()->GetNodoFiglio()->GetNodoFiglio(), nullptr);
    a.Radice()->DeleteFigli();
    EXPECT_EQ(a.Radice()->GetNodoFiglio(), nullptr);
}

// A tree as an explosion leaves it, deep and wide at once: below the root a chain PProfondita
// nodes deep and a node with PLarghezza children. Every tenth node has what a node of an
// explosion may hold: a sheet with two values, a note, an alternative, a price-list object and a
// child collapsed into it (whose own child takes its place).
TKLDistintaBaseNodo* AlberoDaLiberare(int PProfondita, int PLarghezza) {
    auto* radice = new TKLDistintaBaseNodo(nullptr);
    const auto riempi = [](TKLDistintaBaseNodo* PNodo, int i) {
        if (i % 10 != 0) return;
        TKLListaSchedaTecnicaCategorie& valori = PNodo->SchedaEsplosa().SchedaTecnicaCategorie();
        valori.AddValore("COL", "G1", "BIANCO");
        valori.AddValore("MAT", "G1", "ROVERE");
        PNodo->ListaNote().AddNota(std::make_unique<TKLDBNodoNota>());
        PNodo->ListaAlternativa().Add("ALT", new TKLDBAlternativaDistinta);
        PNodo->SetPrezzoListino(std::make_unique<TObjectW9MTest>(nullptr));
        TKLDistintaBaseNodo* collassato = PNodo->AddFiglio(PNodo);
        collassato->AddFiglio(collassato);
        collassato->Collapse();
    };
    TKLDistintaBaseNodo* nodo = radice;
    for (int i = 0; i < PProfondita; ++i) {
        nodo = nodo->AddFiglio(nodo);
        riempi(nodo, i);
    }
    TKLDistintaBaseNodo* largo = radice->AddFiglio(radice);
    TKLDistintaBaseNodo* ultimo = nullptr;
    for (int i = 0; i < PLarghezza; ++i) {
        ultimo = largo->AddFiglioDopo(largo, ultimo);
        riempi(ultimo, i);
    }
    return radice;
}

// Freeing a tree takes no memory, so it works when memory has run out (a failed explosion is freed
// then), and no stack that grows with the tree. In a child process whose address space may grow by
// 256 KB only (room for the sanitizer's records of the frees) and whose freeing runs on a thread of
// 256 KB of stack, freeing a chain of 100,000 nodes and a node of 50,000 children ends normally:
// a stack of the nodes to free would not fit and make the child abort, a recursion would overflow.
// Where the allocations are counted (the sanitized builds), freeing makes none.
TEST(NodoAlberoTest, ADeepAndWideTreeIsFreedWithoutTakingMemoryOrStack) {
    TKLDistintaBaseNodo* radice = nullptr;
    fixtures::ChildLimits limiti;
    limiti.addressSpaceMargin = 256 * 1024;
    limiti.stackBytes = 256 * 1024;
    EXPECT_EQ(fixtures::RunInLimitedChild([&] { radice = AlberoDaLiberare(100000, 50000); },
                                          [&] { radice->Delete(); }, limiti),
              "");

    if (!fixtures::AllocationsCounted())
        GTEST_SKIP() << "allocations are counted in the sanitized builds only";
    radice = AlberoDaLiberare(1000, 1000);
    EXPECT_EQ(fixtures::CountAllocations([&] { radice->Delete(); }), 0u);
    Albero a;
    for (int i = 0; i < 100; ++i)
        a.Figlio(a.Figlio(a.Radice(), "A"), "A1");
    EXPECT_EQ(fixtures::CountAllocations([&] { a.Radice()->DeleteFigli(); }), 0u);
    EXPECT_EQ(a.Radice()->GetNodoFiglio(), nullptr);
}

// The tree R -> A, X, C with X -> G1, G2 (X may have no children).
struct Collasso : Albero {
    explicit Collasso(bool conFigli = true) {
        a = Figlio(Radice(), "A");
        x = Figlio(Radice(), "X");
        c = Figlio(Radice(), "C");
        if (conFigli) {
            g1 = Figlio(x, "G1");
            g2 = Figlio(x, "G2");
        }
    }
    TKLDistintaBaseNodo* a = nullptr;
    TKLDistintaBaseNodo* x = nullptr;
    TKLDistintaBaseNodo* c = nullptr;
    TKLDistintaBaseNodo* g1 = nullptr;
    TKLDistintaBaseNodo* g2 = nullptr;
};

TEST(NodoAlberoTest, CollapsingAMiddleChildSplicesItsChildrenIntoItsPlace) {
    Collasso t;
    t.x->Collapse();
    EXPECT_EQ(Figli(t.Radice()), "A,G1,G2,C");
    ASSERT_EQ(t.Radice()->NumeroNodiCollapsed(), 1);
    EXPECT_EQ(t.Radice()->GetNodoCollapsed(0), t.x);
    EXPECT_EQ(t.Radice()->GetNodoFiglioCiclo(), t.x);
    // The collapsed node keeps its own links.
    EXPECT_EQ(t.x->GetNodoFiglio(), t.g1);
    EXPECT_EQ(t.x->GetNodoPadre(), t.Radice());
    EXPECT_EQ(t.x->GetNodoPrecedente(), t.a);
    EXPECT_EQ(t.x->GetNodoSuccessivo(), t.c);
    EXPECT_TRUE(t.x->HoFigliInCollapsed());
    EXPECT_EQ(t.x->NodiCollapsedFigli().Count(), 2);
    EXPECT_TRUE(t.x->NodiCollapsedFigli().Contiene(t.g2));

    // A second time nothing changes.
    t.x->Collapse();
    EXPECT_EQ(Figli(t.Radice()), "A,G1,G2,C");
    EXPECT_EQ(t.Radice()->NumeroNodiCollapsed(), 1);
    EXPECT_EQ(t.x->NodiCollapsedFigli().Count(), 2);
}

TEST(NodoAlberoTest, CollapsingAtEachPlaceWithAndWithoutChildren) {
    const struct {
        const char* nodo;
        bool conFigli;
        const char* figli;
    } casi[] = {
        {"A", false, "X,C"}, {"X", false, "A,C"}, {"C", false, "A,X"}, {"A", true, "X,C"}, {"C", true, "A,X"},
    };
    for (const auto& c : casi) {
        Collasso t(c.conFigli);
        TKLDistintaBaseNodo* nodo = c.nodo[0] == 'A' ? t.a : c.nodo[0] == 'X' ? t.x : t.c;
        if (c.conFigli) t.Figlio(nodo, "N1"), t.Figlio(nodo, "N2");
        nodo->Collapse();
        std::string atteso = c.figli;
        if (c.conFigli) atteso = c.nodo[0] == 'A' ? "N1,N2," + atteso : atteso + ",N1,N2";
        EXPECT_EQ(Figli(t.Radice()), atteso) << c.nodo << (c.conFigli ? " with children" : "");
        EXPECT_EQ(nodo->HoFigliInCollapsed(), c.conFigli);
        // Without children the collapsed node is no cycle child of its parent.
        EXPECT_EQ(t.Radice()->GetNodoFiglioCiclo(), c.conFigli ? nodo : t.Radice()->GetNodoFiglio())
            << c.nodo;
    }
    Albero solo;
    TKLDistintaBaseNodo* unico = solo.Figlio(solo.Radice(), "U");
    unico->Collapse();
    EXPECT_EQ(solo.Radice()->GetNodoFiglio(), nullptr);
    EXPECT_EQ(solo.Radice()->GetNodoFiglioCiclo(), nullptr);
}

TEST(NodoAlberoTest, ChildrenMovedUpByAnEarlierCollapseAreNotListedAgain) {
    // R -> P -> (X -> G1, G2), B; X collapses into P, then P into R.
    Albero t;
    TKLDistintaBaseNodo* p = t.Figlio(t.Radice(), "P");
    TKLDistintaBaseNodo* x = t.Figlio(p, "X");
    t.Figlio(x, "G1");
    t.Figlio(x, "G2");
    TKLDistintaBaseNodo* b = t.Figlio(p, "B");
    x->Collapse();
    EXPECT_EQ(Figli(p), "G1,G2,B");
    p->Collapse();
    EXPECT_EQ(Figli(t.Radice()), "G1,G2,B");
    ASSERT_EQ(p->NodiCollapsedFigli().Count(), 1);
    EXPECT_EQ(p->NodiCollapsedFigli().GetNodo(0), b);
    // The cycle child of R is P, which has (kept) children; P's is X.
    EXPECT_EQ(t.Radice()->GetNodoFiglioCiclo(), p);
    EXPECT_EQ(p->GetNodoFiglioCiclo(), x);
    // P tells the children moved up through it, its own and (through X) X's.
    const TKLDistintaBaseNodo* g1 = x->GetNodoFiglio();
    EXPECT_TRUE(p->EUnFiglioDeiCollapsed(b));
    EXPECT_TRUE(p->EUnFiglioDeiCollapsed(g1));
    EXPECT_TRUE(x->EUnFiglioDeiCollapsed(g1));
    EXPECT_FALSE(x->EUnFiglioDeiCollapsed(b));
    EXPECT_FALSE(t.Radice()->EUnFiglioDeiCollapsed(p));
}

TEST(NodoAlberoTest, CollapsingTheRootSplicesItsChildrenOut) {
    TKLDistintaBaseNodo* radice = new TKLDistintaBaseNodo(nullptr);
    TKLDistintaBaseNodo* a = radice->AddFiglio(radice);
    TKLDistintaBaseNodo* b = radice->AddFiglio(radice);
    radice->Collapse();
    EXPECT_EQ(a->GetNodoPadre(), nullptr);
    EXPECT_EQ(b->GetNodoPadre(), nullptr);
    EXPECT_EQ(radice->NumeroNodiCollapsed(), 0);
    EXPECT_EQ(radice->GetNodoFiglio(), a); // its own links stay
    radice->Delete();                      // frees a and b through the kept link
}

TEST(NodoAlberoTest, ParentsSkippingOrGivingACollapsingParent) {
    Albero t;
    TKLDistintaBaseNodo* p = t.Figlio(t.Radice(), "P");
    TKLDistintaBaseNodo* q = t.Figlio(p, "Q");
    TKLDistintaBaseNodo* n = t.Figlio(q, "N");
    p->Setfg_collassa_phantom(2);
    q->Setfg_collassa_phantom(2);
    EXPECT_EQ(n->GetNodoPadreNoCollassa(), t.Radice());
    EXPECT_EQ(n->GetNodoPadreCollassa(), q);
    EXPECT_EQ(p->GetNodoPadreNoCollassa(), t.Radice());
    EXPECT_EQ(p->GetNodoPadreCollassa(), nullptr);
    EXPECT_EQ(t.Radice()->GetNodoPadreNoCollassa(), nullptr);
}

// ---------------------------------------------------------------- fields

TEST(NodoCampiTest, DefaultsOfDirectAndGroupFields) {
    TKLDistintaBaseNodo n(nullptr);
    EXPECT_EQ(n.c_script_posizionamento(), "*");
    EXPECT_EQ(n.fg_partecipa_nei_materiali(), 1);
    EXPECT_EQ(n.c_morfologia(), "*");
    EXPECT_EQ(n.c_gruppo_traslazione(), "*");
    EXPECT_EQ(n.c_categoria_preferenziale(), "*");
    EXPECT_EQ(n.c_scheda_secondaria(), "*");
    EXPECT_TRUE(n.fg_ha_figli());
    EXPECT_TRUE(n.SchedaCaricata());
    EXPECT_TRUE(n.HoFigliInCollapsed());
    EXPECT_EQ(n.TipoNodo(), tnDistinta);
    EXPECT_EQ(n.n_IDX(), -1);
    EXPECT_EQ(n.n_qta_riferimento(), 1);
    EXPECT_EQ(n.c_linea_prodotto(), "*");
    EXPECT_TRUE(n.c_part_program1().IsNull());
    EXPECT_TRUE(n.c_combinazione_mista().IsNull());
    EXPECT_TRUE(n.gg_lead_time().IsNull);
    EXPECT_FALSE(n.Modificato());
    EXPECT_EQ(n.GetCiclo(), nullptr);
    EXPECT_EQ(n.SchedaEsplosaSeCreata(), nullptr);
}

TEST(NodoCampiTest, LinkSettersMarkTheNodeOnlyWhenTheValueChanges) {
    struct Caso {
        const char* nome;
        std::function<void(TKLDistintaBaseNodo&)> stesso;
        std::function<void(TKLDistintaBaseNodo&)> diverso;
    };
    const Caso casi[] = {
        {"c_articolo_padre", [](auto& n) { n.Setc_articolo_padre(""); },
         [](auto& n) { n.Setc_articolo_padre("P"); }},
        {"c_script_posizionamento", [](auto& n) { n.Setc_script_posizionamento("*"); },
         [](auto& n) { n.Setc_script_posizionamento("S"); }},
        {"n_coefficente_impiego", [](auto& n) { n.Setn_coefficente_impiego(0.0); },
         [](auto& n) { n.Setn_coefficente_impiego(2.5); }},
        {"dt_fine_validita", [](auto& n) { n.Setdt_fine_validita(0.0); },
         [](auto& n) { n.Setdt_fine_validita(-1); }},
        {"fg_x_eredita", [](auto& n) { n.Setfg_x_eredita(0); }, [](auto& n) { n.Setfg_x_eredita(3); }},
        {"n_inc_esc_dim", [](auto& n) { n.Setn_inc_esc_dim(0); }, [](auto& n) { n.Setn_inc_esc_dim(4); }},
        {"c_morfologia", [](auto& n) { n.Setc_morfologia("*"); }, [](auto& n) { n.Setc_morfologia("M"); }},
        // fields of groups the node makes on first write
        {"formula_dim_x", [](auto& n) { n.Setformula_dim_x(""); },
         [](auto& n) { n.Setformula_dim_x("B1+1"); }},
        {"n_dim_sezionatura_z", [](auto& n) { n.Setn_dim_sezionatura_z(0.0); },
         [](auto& n) { n.Setn_dim_sezionatura_z(9); }},
        {"commento_db", [](auto& n) { n.Setcommento_db(""); }, [](auto& n) { n.Setcommento_db("nota"); }},
        {"c_articolo_componente", [](auto& n) { n.Setc_articolo_componente(""); },
         [](auto& n) { n.Setc_articolo_componente("C"); }},
    };
    for (const Caso& c : casi) {
        TKLDistintaBaseNodo n(nullptr);
        c.stesso(n);
        EXPECT_FALSE(n.Modificato()) << c.nome << " set to its current value";
        c.diverso(n);
        EXPECT_TRUE(n.Modificato()) << c.nome;
        n.SetModificato(false);
        c.diverso(n);
        EXPECT_FALSE(n.Modificato()) << c.nome << " set again to the same value";
    }
}

TEST(NodoCampiTest, DataSettersDoNotMarkAndGroupFieldsKeepTheirValues) {
    TKLDistintaBaseNodo n(nullptr);
    n.Setqta_esplosa(4);
    n.Setc_scheda_esplosa("S1");
    n.Setpp_parametro_1(1.5);
    n.Setc_part_program3(rtl::Variant("PP3"));
    n.Setn_costo_std(12);
    n.Setimp_costo_liv_macchina_Medio2(7.5);
    n.Setimp_costo_tot_mater_med1_magg(8);
    n.Setcorry(0.25);
    n.Setn_dim2_max(900);
    n.Setpart_number_proprio("PN");
    TKLIntegerRecord giorni;
    giorni.Value = 5;
    giorni.IsNull = false;
    n.Setgg_lead_time(giorni);
    EXPECT_FALSE(n.Modificato());
    EXPECT_EQ(n.qta_esplosa(), 4);
    EXPECT_EQ(n.pp_parametro_1(), 1.5);
    EXPECT_EQ(n.c_part_program3(), rtl::Variant("PP3"));
    EXPECT_TRUE(n.c_part_program4().IsNull());
    EXPECT_EQ(n.n_costo_std(), 12);
    EXPECT_EQ(n.imp_costo_liv_macchina_Medio2(), 7.5);
    EXPECT_EQ(n.imp_costo_tot_mater_med1_magg(), 8);
    EXPECT_EQ(n.imp_costo_liv_lav_ult_magg(), 0);
    EXPECT_EQ(n.corry(), 0.25);
    EXPECT_EQ(n.n_dim2_max(), 900);
    EXPECT_EQ(n.part_number_proprio(), "PN");
    EXPECT_EQ(n.n_IDX(), -1); // the other fields of the group keep their defaults
    EXPECT_EQ(n.gg_lead_time().Value, 5);
    EXPECT_FALSE(n.gg_lead_time().IsNull);
    EXPECT_TRUE(n.gg_rilascio().IsNull);
}

TEST(NodoCampiTest, ThePriceListObjectIsOwnedOnceSet) {
    struct Prezzo : TObjectW9MTest {
        explicit Prezzo(std::vector<std::string>& liberati, std::string nome)
            : TObjectW9MTest(nullptr), liberati_(liberati), nome_(std::move(nome)) {}
        ~Prezzo() override { liberati_.push_back(nome_); }
        std::vector<std::string>& liberati_;
        std::string nome_;
    };
    std::vector<std::string> liberati;
    {
        TKLDistintaBaseNodo n(nullptr);
        EXPECT_EQ(n.PrezzoListino(), nullptr);
        n.SetPrezzoListino(std::make_unique<Prezzo>(liberati, "primo"));
        auto secondo = std::make_unique<Prezzo>(liberati, "secondo");
        TObjectW9MTest* atteso = secondo.get();
        n.SetPrezzoListino(std::move(secondo));
        EXPECT_EQ(liberati, std::vector<std::string>{"primo"});
        EXPECT_EQ(n.PrezzoListino(), atteso);
    }
    EXPECT_EQ(liberati, (std::vector<std::string>{"primo", "secondo"}));
}

TEST(NodoCampiTest, TheComponentSetterAlsoSetsTheAlias) {
    TKLDistintaBaseNodo n(nullptr);
    n.Setc_articolo_alias("ALIAS");
    n.Setc_articolo_componente("C1");
    EXPECT_EQ(n.c_articolo_alias(), "C1");
    n.Setc_articolo_alias("ALIAS");
    n.Setc_articolo_componente("C1"); // the same component: the alias follows all the same
    EXPECT_EQ(n.c_articolo_alias(), "C1");
}

TEST(NodoCampiTest, TheModelOfTheNearestAncestorWithOne) {
    Albero t;
    TKLDistintaBaseNodo* a = t.Figlio(t.Radice(), "A");
    TKLDistintaBaseNodo* b = t.Figlio(a, "B");
    t.Radice()->SchedaEsplosa().SetModello("MR");
    a->SchedaEsplosa().SetModello("*");
    b->SchedaEsplosa().SetModello("*");
    EXPECT_EQ(b->ModelloProgenitore(), "MR");
    a->SchedaEsplosa().SetModello("MA");
    EXPECT_EQ(b->ModelloProgenitore(), "MA");
    b->SchedaEsplosa().SetModello("MB");
    EXPECT_EQ(b->ModelloProgenitore(), "MB");
    t.Radice()->SchedaEsplosa().SetModello("*");
    EXPECT_EQ(t.Radice()->ModelloProgenitore(), "*");
}

TEST(NodoCampiTest, APartNumberIsHandedOverByTheFirstAncestorKeepingTheRootCode) {
    Albero t;
    TKLDistintaBaseNodo* a = t.Figlio(t.Radice(), "A");
    TKLDistintaBaseNodo* b = t.Figlio(a, "B");
    TKLDistintaBaseNodo* n = t.Figlio(b, "N");
    t.Radice()->ListaIdx().AddPartNumber("RAD", "PN-R");
    a->ListaIdx().AddPartNumber("RAD", "PN-A");
    a->ListaIdx().AddPartNumber("ALTRA", "PN-X");

    n->AssegnaPartNumberDaRadice(); // no root code: nothing
    EXPECT_EQ(n->part_number_proprio(), "");
    n->Setc_radice("RAD");
    n->SetnIDX(3); // a graphic index: nothing
    n->AssegnaPartNumberDaRadice();
    EXPECT_EQ(n->part_number_proprio(), "");
    n->SetnIDX(0);
    n->AssegnaPartNumberDaRadice();
    EXPECT_EQ(n->part_number_proprio(), "PN-A");
    EXPECT_EQ(a->ListaIdx().EstraiPartNumber("RAD"), "-1"); // handed over once
    n->AssegnaPartNumberDaRadice();
    EXPECT_EQ(n->part_number_proprio(), "PN-R");
    EXPECT_EQ(a->ListaIdx().EstraiPartNumber("ALTRA"), "PN-X");
}

TEST(NodoCampiTest, TheLinkKeyTextPadsEachValueToItsWidthAndNeverCutsIt) {
    TKLDistintaBaseNodo n(nullptr);
    n.Setc_articolo_padre("P");
    n.Setc_famiglia("F");
    n.Setc_modello("M");
    n.Setc_scheda_padre("*");
    n.Setc_articolo_componente("C");
    n.Setc_scheda_componente("*");
    n.Setn_sequenza(5);
    n.Setn_inc_esc_dim_padre(0);
    EXPECT_EQ(n.Getid_nodo_distinta(), "AP" + std::string("P") + std::string(15, ' ') + "F" + "F" +
                                           std::string(2, ' ') + "M" + "M" + std::string(5, ' ') + "SP" +
                                           "*" + std::string(7, ' ') + "AC" + "C" + std::string(15, ' ') +
                                           "SC" + "*" + std::string(7, ' ') + "S" + "5" +
                                           std::string(9, ' ') + "N" + "0" + std::string(9, ' '));
    n.Setc_articolo_padre("PADRE-DI-PIU-DI-16");
    n.Setn_sequenza(-12);
    const std::string id = n.Getid_nodo_distinta();
    EXPECT_EQ(id.substr(0, 21), "APPADRE-DI-PIU-DI-16F");
    EXPECT_NE(id.find("S-12" + std::string(7, ' ') + "N"), std::string::npos);
}

TEST(NodoCampiTest, AxisPropertiesAnswerForTheFirstDimensionOnTheAxis) {
    TKLDistintaBaseNodo n(nullptr);
    // Dimensions on x, x and z.
    n.Setfg_coord_spaziale_1(0);
    n.Setfg_coord_spaziale_2(0);
    n.Setfg_coord_spaziale_3(2);
    n.Setfg_dim_obbligatoria1(1);
    n.Setfg_dim_obbligatoria2(0);
    n.Setfg_dim_obbligatoria3(1);
    n.Setsg_um_dim1_esploso("L");
    n.Setsg_um_dim2_esploso("W");
    n.Setsg_um_dim3_esploso("P");
    n.Setn_dim1_min(10);
    n.Setn_dim2_min(20);
    n.Setn_dim3_min(30);
    n.Setn_dim1_max(100);
    n.Setn_dim3_max(300);
    EXPECT_EQ(n.fg_coord_spaziale_x(), 0);
    EXPECT_EQ(n.fg_coord_spaziale_y(), 0) << "no dimension on y";
    EXPECT_EQ(n.fg_coord_spaziale_z(), 2);
    EXPECT_EQ(n.dim_obbligatoriax(), 1) << "the first dimension's flag";
    EXPECT_EQ(n.dim_obbligatoriay(), 0);
    EXPECT_EQ(n.dim_obbligatoriaz(), 1);
    EXPECT_EQ(n.c_sigla_dimx(), "L");
    EXPECT_EQ(n.c_sigla_dimy(), "");
    EXPECT_EQ(n.c_sigla_dimz(), "P");
    EXPECT_EQ(n.n_dimx_min(), 10);
    EXPECT_EQ(n.n_dimy_min(), 0);
    EXPECT_EQ(n.n_dimz_min(), 30);
    EXPECT_EQ(n.n_dimx_max(), 100);
    EXPECT_EQ(n.n_dimz_max(), 300);
    // Dimensions on y, z, x.
    n.Setfg_coord_spaziale_1(1);
    n.Setfg_coord_spaziale_2(2);
    n.Setfg_coord_spaziale_3(0);
    EXPECT_EQ(n.fg_coord_spaziale_y(), 1);
    EXPECT_EQ(n.c_sigla_dimx(), "P");
    EXPECT_EQ(n.n_dimy_min(), 10);
    EXPECT_EQ(n.dim_obbligatoriaz(), 0);
    // Graphic codes: dimension 1 is the width, 2 the length, 3 the depth.
    n.Setfg_coord_spaziale_grafica_1(1);
    n.Setfg_coord_spaziale_grafica_2(0);
    n.Setfg_coord_spaziale_grafica_3(2);
    EXPECT_EQ(n.fg_coord_spaziale_grafica_lung(), 2);
    EXPECT_EQ(n.fg_coord_spaziale_grafica_larg(), 1);
    EXPECT_EQ(n.fg_coord_spaziale_grafica_prof(), 0);
}

TEST(NodoCampiTest, GraphicSizesGoIntoTheEffectiveDimensionsOfTheirAxis) {
    TKLDistintaBaseNodo n(nullptr);
    // Dimension 1 on y is the length, dimension 2 on z the width, dimension 3 on x the depth.
    n.Setfg_coord_spaziale_1(1);
    n.Setfg_coord_spaziale_2(2);
    n.Setfg_coord_spaziale_3(0);
    n.Setfg_coord_spaziale_grafica_1(0);
    n.Setfg_coord_spaziale_grafica_2(1);
    n.Setfg_coord_spaziale_grafica_3(2);
    n.Setc_lung(700);
    n.Setc_larg(400);
    n.Setc_prof(50);
    EXPECT_EQ(n.c_lung(), 700);
    EXPECT_EQ(n.n_dim_y_eff(), 700);
    EXPECT_EQ(n.n_dim_z_eff(), 400);
    EXPECT_EQ(n.n_dim_x_eff(), 50);
    // The same size given again still sets the effective dimension the explosion changed.
    n.Setn_dim_y_eff(650);
    n.Setc_lung(700);
    EXPECT_EQ(n.n_dim_y_eff(), 700);
    EXPECT_FALSE(n.Modificato());
}

TEST(NodoCampiTest, InformationOneIsInheritedFromTheNearestAncestorThatHasIt) {
    Albero t;
    TKLDistintaBaseNodo* a = t.Figlio(t.Radice(), "A");
    TKLDistintaBaseNodo* b = t.Figlio(a, "B");
    TKLDistintaBaseNodo* n = t.Figlio(b, "N");
    t.Radice()->Setinformazione_1("R-INFO");
    a->Setinformazione_1("A-INFO");
    n->EreditaInformazione1();
    EXPECT_EQ(n->informazione_1(), "") << "only with fg_eredita_informazione_1 1";
    n->Setfg_eredita_informazione_1(1);
    n->EreditaInformazione1();
    EXPECT_EQ(n->informazione_1(), "A-INFO");
}

// ---------------------------------------------------------------- the technical unit

struct MondoUnita : cachetest::CacheWorld {
    MondoUnita() {
        regoleprova::Articolo(db_, "ART");
        regoleprova::Regola(db_, 0);
        regoleprova::Atomo(db_, 0, 1);
        regoleprova::Riga(db_, "art_gestionali", 7, "ART", 0,
                          {{"c_um_tecnica", "MQ"},
                           {"c_fattore_conversione", "FC"},
                           {"c_um_dimensioni", "MM"},
                           {"SDim1Gs", "L"},
                           {"SDim2Gs", "P"},
                           {"SDim3Gs", "H"},
                           {"n_dim1", 600.0},
                           {"n_dim2", 560.0},
                           {"n_dim3", 720.0},
                           {"pc_sfrido", 5.0},
                           {"fg_coord_spaziale_1", 0},
                           {"fg_coord_spaziale_2", 2},
                           {"fg_coord_spaziale_3", 1}});
    }
    // A node of that article whose data were set before its unit was asked for.
    TKLDistintaBaseNodo nodo{Manager()};
};

class UnitaTecnicaTest : public ::testing::Test, public MondoUnita {};

TEST_F(UnitaTecnicaTest, ReadFromTheManagedDataWhenEmpty) {
    TKLDistintaBaseNodo n(Manager());
    n.Setc_articolo_componente("ART");
    Statements();
    EXPECT_EQ(n.c_um_tecnica(), "MQ");
    EXPECT_GT(Statements(), 0u);
    EXPECT_EQ(n.c_fattore_conversione(), "FC");
    EXPECT_EQ(n.c_um_dim_esploso(), "MM");
    EXPECT_EQ(n.sg_um_dim1_esploso() + n.sg_um_dim2_esploso() + n.sg_um_dim3_esploso(), "LPH");
    EXPECT_EQ(n.n_dim_2_esp(), 560);
    EXPECT_EQ(n.n_dim_3_esp_rid(), 720);
    EXPECT_EQ(n.pc_sfrido(), 5);
    // Dimension 2 lies on z, dimension 3 on y.
    EXPECT_EQ(n.n_dim_x_orig(), 600);
    EXPECT_EQ(n.n_dim_z_orig(), 560);
    EXPECT_EQ(n.n_dim_y_orig(), 720);
    EXPECT_EQ(n.sg_um_dimz_esploso(), "P");
    EXPECT_EQ(n.sg_um_dimy_esploso(), "H");
    // Known now: no further reading.
    EXPECT_EQ(n.c_um_tecnica(), "MQ");
    EXPECT_EQ(Statements(), 0u);
}

TEST_F(UnitaTecnicaTest, AnArticleWithoutManagedDataGetsStarUnits) {
    TKLDistintaBaseNodo n(Manager());
    n.Setc_articolo_componente("NESSUNO");
    n.Setn_dim_1_esp(10);
    n.Setn_dim_2_esp_rid(20);
    n.Setn_dim_y_orig(30);
    n.Setpc_sfrido(4);
    EXPECT_EQ(n.c_um_tecnica(), "*");
    EXPECT_EQ(n.n_dim_1_esp(), 0);
    EXPECT_EQ(n.n_dim_2_esp_rid(), 0);
    EXPECT_EQ(n.n_dim_y_orig(), 0);
    EXPECT_EQ(n.pc_sfrido(), 0);
    EXPECT_EQ(n.sg_um_dim3_esploso() + n.sg_um_dimx_esploso() + n.c_um_dim_esploso(), "***");
}

// A failure at each statement of the reading leaves the node as it was (no unit, its
// dimensions untouched), and the next question reads the unit whole.
TEST(UnitaTecnicaGuasti, AFailedReadingChangesNothingInTheNode) {
    fixtures::FaultSweep<MondoUnita> sweep;
    sweep.make = [] {
        auto m = std::make_unique<MondoUnita>();
        m->nodo.Setc_articolo_componente("ART");
        m->nodo.Setn_dim_1_esp(10);
        m->nodo.Setn_dim_y_orig(30);
        m->nodo.Setpc_sfrido(4);
        return m;
    };
    sweep.database = [](MondoUnita& m) { return &m.db_; };
    sweep.afterFailure = [](MondoUnita& m, const fixtures::FaultPoint&) {
        EXPECT_EQ(m.nodo.n_dim_1_esp(), 10);
        EXPECT_EQ(m.nodo.n_dim_y_orig(), 30);
        EXPECT_EQ(m.nodo.pc_sfrido(), 4);
        EXPECT_EQ(m.nodo.sg_um_dim1_esploso() + m.nodo.c_fattore_conversione(), "");
    };
    fixtures::SweepFaults(sweep, [](MondoUnita& m) {
        const std::string unita = m.nodo.c_um_tecnica();
        return unita + "/" + m.nodo.sg_um_dim1_esploso() + "/" + std::to_string(m.nodo.n_dim_1_esp());
    });
}

} // namespace
