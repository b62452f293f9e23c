// Translation groups: receivers and nodes to move per group code, the receiver a node of the
// group goes to, cancelled nodes, and nodes taken out of their group.
#include "bom/TKLListaGruppoDaTraslare.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// R -> B1 -> (R1, N1), B2 -> (R2, N2 -> N3), N0: R1 and R2 receive group "T", the N nodes move.
class GruppiTest : public ::testing::Test {
protected:
    GruppiTest() : radice_(new TKLDistintaBaseNodo(nullptr)) {
        b1_ = Figlio(radice_, "B1", "*", 0);
        b2_ = Figlio(radice_, "B2", "*", 0);
        r1_ = Figlio(b1_, "R1", "T", 1);
        n1_ = Figlio(b1_, "N1", "T", 0);
        r2_ = Figlio(b2_, "R2", "T", 1);
        n2_ = Figlio(b2_, "N2", "T", 0);
        n3_ = Figlio(n2_, "N3", "T", 0);
        n0_ = Figlio(radice_, "N0", "T", 0);
    }
    ~GruppiTest() override { radice_->Delete(); }
    TKLDistintaBaseNodo* Figlio(TKLDistintaBaseNodo* PPadre, const std::string& PArticolo,
                                const std::string& PGruppo, int PTipo) {
        TKLDistintaBaseNodo* n = PPadre->AddFiglio(PPadre);
        n->Setc_articolo_componente(PArticolo);
        n->Setc_gruppo_traslazione(PGruppo);
        n->Setfg_tipo_traslazione(PTipo);
        return n;
    }

    TKLDistintaBaseNodo* radice_;
    TKLDistintaBaseNodo *b1_, *b2_, *r1_, *n1_, *r2_, *n2_, *n3_, *n0_;
    TKLListaGruppoDaTraslare lista_;
};

TEST_F(GruppiTest, ANodeGoesToTheReceiverOfItsNearestBranchElseToTheFirst) {
    for (TKLDistintaBaseNodo* n : {r1_, n1_, r2_, n2_, n3_, n0_})
        lista_.AggiungiNodo(n);
    ASSERT_EQ(lista_.Count(), 1);
    const TKLGruppoDaTraslare& g = *lista_.GetGruppo(0);
    EXPECT_EQ(g.c_gruppo_traslazione, "T");
    EXPECT_TRUE(g.EsisteRicettore());
    EXPECT_EQ(g.ListaNodiRicettore.Count(), 2);
    EXPECT_EQ(g.ListaNodiDistinta.Count(), 4);
    EXPECT_EQ(g.NodoRicettore(n1_), r1_);
    EXPECT_EQ(g.NodoRicettore(n2_), r2_);
    EXPECT_EQ(g.NodoRicettore(n3_), r2_) << "through its ancestor B2";
    EXPECT_EQ(g.NodoRicettore(n0_), r1_) << "outside both branches: the first receiver";
    // With one receiver left, every node goes to it.
    lista_.RimuoviNodo(r1_);
    EXPECT_TRUE(g.EsisteRicettore());
    EXPECT_EQ(g.NodoRicettore(n1_), r2_);
    lista_.RimuoviNodo(n1_);
    EXPECT_EQ(g.ListaNodiDistinta.Count(), 3);
    lista_.RimuoviNodo(r2_);
    EXPECT_FALSE(g.EsisteRicettore());
    EXPECT_EQ(g.NodoRicettore(n2_), nullptr);
}

TEST_F(GruppiTest, ACancelledNodeJoinsNoGroupSoAGroupWhoseOnlyReceiverIsCancelledHasNone) {
    r2_->SetAnnullato(1);
    n3_->SetAnnullato(1);
    for (TKLDistintaBaseNodo* n : {r2_, n2_, n3_})
        lista_.AggiungiNodo(n);
    const TKLGruppoDaTraslare& g = *lista_.GetGruppo(0);
    EXPECT_FALSE(g.EsisteRicettore());
    EXPECT_EQ(g.ListaNodiDistinta.Count(), 1);
    // Groups are kept per code, in the order made; a node of group "*" is never taken out.
    n0_->Setc_gruppo_traslazione("U");
    lista_.AggiungiNodo(n0_);
    ASSERT_EQ(lista_.Count(), 2);
    EXPECT_EQ(lista_.GetGruppo(1)->c_gruppo_traslazione, "U");
    b1_->Setc_gruppo_traslazione("*");
    lista_.AggiungiNodo(b1_);
    lista_.RimuoviNodo(b1_);
    EXPECT_EQ(lista_.GetGruppo(2)->ListaNodiDistinta.Count(), 1);
}

} // namespace
