// The uniqueness of delta points in memory: the relations between candidates and what
// AddDeltaPunti keeps, refuses and removes in the price and surcharge lists.
#include "pricing/TKLDPUPGestore.h"

#include "pricing/TKLDeltaPunti.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// A value of a candidate: category, the row's value and the sheet's own value it matched.
struct Valore {
    const char* categoria;
    const char* valore;
    // Equal to valore when the row named the sheet's value itself; different when a general value
    // stood for it, as in COL, GEN, RED.
    const char* scheda;
};

// Builds a candidate whose group number is its identity in the tests. The surcharge argument is 0
// for a price and not 0 for a surcharge, and category and value are passed twice to fill both
// pairs that AddVariante takes.
std::unique_ptr<TKLDPUPDeltaPunti> Candidato(int gruppo, int sovrapprezzo,
                                             const std::vector<Valore>& valori) {
    auto c = std::make_unique<TKLDPUPDeltaPunti>(0, 0, sovrapprezzo, gruppo, 3, 10.0 * gruppo, "", 0, "");
    for (const Valore& v : valori)
        c->AddVariante(v.categoria, v.valore, v.scheda, v.categoria, v.valore, "", "");
    return c;
}

// Joins the keys in list order with single blanks, so groups 1 and 2 give "1 2" and an empty list
// gives an empty text. One comparison then checks both which candidates remain and their order.
std::string Gruppi(const TKLDPUPListaDeltaPunti& lista) {
    std::string testo;
    for (int i = 0; i < lista.Count(); ++i)
        testo += (i ? " " : "") + lista.Key(i);
    return testo;
}

TEST(TKLDPUPRelazioni, ContainedRefinesAndRefinesWithEqualSizes) {
    const Valore rosso{"COL", "RED", "RED"};
    const Valore generico{"COL", "GEN", "RED"}; // a general value standing for the sheet's RED
    const Valore altroGenerico{"COL", "GEN", "BLU"};
    const Valore maniglia{"HDL", "H1", "H1"};
    // Each row gives a pair and the expected answer of three questions: is a contained in b, does
    // b refine a whatever their sizes, and does a refine b at equal sizes. A candidate without
    // values is contained in the other one but refines nothing.
    const struct {
        std::vector<Valore> a, b;
        bool aInB, bRaffinaA, aRaffinaBUguale;
    } casi[] = {
        {{rosso}, {rosso, maniglia}, true, false, false},
        {{rosso, maniglia}, {rosso}, false, false, false},
        {{rosso}, {rosso}, true, false, false},
        // b names the sheet's own value where a used a general one.
        {{generico}, {rosso}, false, true, false},
        {{generico}, {rosso, maniglia}, false, true, false},
        // The other way round, a is the specific one: only the equal-size relation holds.
        {{rosso}, {generico}, false, false, true},
        // A partner that matched another sheet value, or no partner, decides nothing.
        {{altroGenerico}, {rosso}, false, false, false},
        {{maniglia}, {rosso}, false, false, false},
        {{}, {rosso}, true, false, false},
    };
    for (std::size_t i = 0; i < std::size(casi); ++i) {
        const auto a = Candidato(1, 0, casi[i].a);
        const auto b = Candidato(2, 0, casi[i].b);
        EXPECT_EQ(ContenutoIn(*a, *b), casi[i].aInB) << "case " << i;
        // The first argument is the candidate that refines, so b and a change places here. With
        // any size allowed, {rosso, maniglia} refines {generico} although it has one value more.
        EXPECT_EQ(Raffina(*b, *a, TKLDPUPDimensioni::Qualsiasi), casi[i].bRaffinaA) << "case " << i;
        EXPECT_EQ(Raffina(*a, *b, TKLDPUPDimensioni::Uguali), casi[i].aRaffinaBUguale) << "case " << i;
    }
}

// Every case starts from an empty gestore, adds group 1, then offers group 2. The order matters:
// of two identical prices the later one stays, so the result is "2".
TEST(TKLDPUPGestore, AddDeltaPuntiKeepsTheMostSpecificCandidates) {
    const Valore rosso{"COL", "RED", "RED"};
    const Valore generico{"COL", "GEN", "RED"};
    const Valore maniglia{"HDL", "H1", "H1"};
    const struct {
        const char* caso;
        // 0 makes the candidate a price and 1 a surcharge, here and in sovrapprezzoN.
        int sovrapprezzoE; // the candidate already there (group 1)
        std::vector<Valore> e;
        int sovrapprezzoN; // the new one (group 2)
        std::vector<Valore> n;
        // What the second AddDeltaPunti returns: whether the new candidate was kept. The two texts
        // after it are the groups left in the price list and in the surcharge list.
        bool preso;
        const char* prezzi;
        const char* sovrapprezzi;
    } casi[] = {
        {"price contained in the new price", 0, {rosso}, 0, {rosso, maniglia}, true, "2", ""},
        {"new price contained in a price", 0, {rosso, maniglia}, 0, {rosso}, false, "1", ""},
        {"an identical later price replaces the earlier", 0, {rosso}, 0, {rosso}, true, "2", ""},
        {"new price refines a price", 0, {generico}, 0, {rosso}, true, "2", ""},
        {"a price refines the new price", 0, {rosso}, 0, {generico}, false, "1", ""},
        {"a surcharge within a price is refused", 0, {rosso, maniglia}, 1, {rosso}, false, "1", ""},
        {"a surcharge beside an unrelated price", 0, {maniglia}, 1, {rosso}, true, "1", "2"},
        {"surcharge contained in the new surcharge", 1, {rosso}, 1, {rosso, maniglia}, true, "", "2"},
        {"new surcharge contained in a surcharge", 1, {rosso, maniglia}, 1, {rosso}, false, "", "1"},
        {"a surcharge refines the new surcharge", 1, {rosso}, 1, {generico}, false, "", "1"},
        {"a price covering a surcharge removes it", 1, {rosso}, 0, {rosso, maniglia}, true, "2", ""},
        {"a price refining a surcharge removes it", 1, {generico}, 0, {rosso}, true, "2", ""},
    };
    for (const auto& c : casi) {
        TKLDPUPGestore gestore;
        // Group 1 meets empty lists, so it must be accepted; otherwise the rest of the case would
        // compare against nothing.
        ASSERT_TRUE(gestore.AddDeltaPunti(Candidato(1, c.sovrapprezzoE, c.e)));
        // The result alone is not enough, because an accepted candidate may also push out the one
        // already there. A price {rosso, maniglia} added after the surcharge {rosso} returns true
        // and also empties the surcharge list, which the two checks below confirm.
        EXPECT_EQ(gestore.AddDeltaPunti(Candidato(2, c.sovrapprezzoN, c.n)), c.preso) << c.caso;
        EXPECT_EQ(Gruppi(gestore.FListaDeltaPunti), c.prezzi) << c.caso;
        EXPECT_EQ(Gruppi(gestore.FListaDeltaPuntiSovrapprezzi), c.sovrapprezzi) << c.caso;
    }
}

TEST(TKLDPUPGestore, AnAlternativeCategoryWithoutAMatchingRowIsRefused) {
    TKLDPUPGestore gestore;
    auto c = Candidato(1, 0, {{"COL", "RED", "RED"}});
    // The category is first marked without a match and then with one. The later match must win
    // over the earlier miss, or the candidate would be refused.
    c->SegnaCategoriaInOr("HDL", false);
    c->SegnaCategoriaInOr("HDL", true);
    EXPECT_TRUE(gestore.AddDeltaPunti(std::move(c))) << "one matching row of the category is enough";
    auto d = Candidato(2, 1, {{"TOP", "OAK", "OAK"}});
    // ANT gets a miss and no match, which is enough to refuse the candidate. Its own value TOP-OAK
    // has nothing in common with group 1, so no relation between candidates can explain the
    // refusal.
    d->SegnaCategoriaInOr("ANT", false);
    EXPECT_FALSE(gestore.AddDeltaPunti(std::move(d)));
    EXPECT_EQ(Gruppi(gestore.FListaDeltaPuntiSovrapprezzi), "");
}

TEST(TKLDPUPGestore, TheTransferRefusesSurchargesWithoutPriceAndEquallySpecificPrices) {
    tstringlistW9 voci;
    // The transfer numbers its entries from this variable, which is shared by the blocks; the last
    // block therefore sets it back to 1 before it checks the keys.
    int32_t gruppo = 1;
    std::string g1, g2;
    {
        TKLDPUPGestore gestore;
        gestore.AddDeltaPunti(Candidato(1, 1, {{"COL", "RED", "RED"}}));
        EXPECT_EQ(gestore.Trasferisci(voci, gruppo, 0, g1, g2),
                  TKLDPUPErroreTrasferimento::SovrapprezziSenzaPrezzo);
        // The same gestore is asked again with 50 instead of 0 as the head row's price. The single
        // entry counted below shows that the refused call transferred nothing and left the
        // surcharge available.
        EXPECT_EQ(gestore.Trasferisci(voci, gruppo, 50, g1, g2), TKLDPUPErroreTrasferimento::Nessuno)
            << "the head row's price lets surcharges through";
        EXPECT_EQ(voci.Count(), 1);
    }
    {
        TKLDPUPGestore gestore;
        gestore.AddDeltaPunti(Candidato(1, 0, {{"COL", "RED", "RED"}}));
        // COL and HDL are different categories, so neither price contains or refines the other and
        // both stay in the price list. With one value each, the transfer has no more specific
        // price to choose.
        gestore.AddDeltaPunti(Candidato(2, 0, {{"HDL", "H1", "H1"}}));
        EXPECT_EQ(gestore.Trasferisci(voci, gruppo, 0, g1, g2),
                  TKLDPUPErroreTrasferimento::StessaSpecificita);
        // The two texts describe the prices in conflict, each value on a new line as category,
        // hyphen, value.
        EXPECT_EQ(g1, "\nCOL-RED");
        EXPECT_EQ(g2, "\nHDL-H1");
    }
    {
        // The chosen price drops the surcharges it covers; a surcharge counting as a price is one.
        TKLDPUPGestore gestore;
        gestore.AddDeltaPunti(Candidato(1, 0, {{"COL", "RED", "RED"}, {"HDL", "H1", "H1"}}));
        // Group 2 has only COL-RED, which group 1 has too, so it must not appear among the
        // transferred entries.
        gestore.AddDeltaPunti(Candidato(2, 2, {{"COL", "RED", "RED"}}));
        auto comePrezzo = Candidato(3, 1, {{"TOP", "OAK", "OAK"}});
        // This flag moves a surcharge to the price side: its key below has 0, not 1, in the
        // surcharge position.
        comePrezzo->Ffg_sovrapprezzo_come_prezzo = 1;
        gestore.AddDeltaPunti(std::move(comePrezzo));
        // Releases the entry left by the first block, so that the count of 2 below speaks of this
        // transfer alone.
        KLLiberaOggetti(&voci);
        gruppo = 1;
        EXPECT_EQ(gestore.Trasferisci(voci, gruppo, 0, g1, g2), TKLDPUPErroreTrasferimento::Nessuno);
        ASSERT_EQ(voci.Count(), 2);
        // The numbers come from the transfer and not from the candidates: groups 1 and 3 leave as
        // 2 and 3, counted on from the starting 1.
        EXPECT_EQ(voci.Strings(0), "002");
        EXPECT_EQ(voci.Strings(1), "003") << "transferred as a price";
    }
    // The transferred objects outlive the gestore, whose block has ended, so the test has to
    // release them through the list.
    KLLiberaOggetti(&voci);
}

} // namespace
