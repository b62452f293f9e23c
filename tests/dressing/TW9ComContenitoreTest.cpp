// Containers: the dressing groups read again when the article or alias changes (and kept when
// that read fails), the signature and its change detection.
#include "dressing/TW9ComContenitore.h"

#include "catalogue/TKLdmSchedaTecnica.h"
#include "core/CacheProva.h"
#include "fixtures/FaultSweep.h"

#include <gtest/gtest.h>

namespace {

class Contenitore : public cachetest::CacheTest {
protected:
    // A1 gets G2 before G1, so the G1, G2 order expected from the container cannot come from the
    // order of insertion. AL and B1 have one group each, which shows which code contributed what
    // to a merged list.
    Contenitore() {
        for (const auto& [articolo, gruppo] :
             {std::pair{"A1", "G2"}, {"A1", "G1"}, {"AL", "G3"}, {"B1", "G9"}})
            db_.Insert("art_gruppo_vestizione", {{"c_articolo", articolo}, {"c_gruppo_vestizione", gruppo}});
    }
};

TEST_F(Contenitore, GroupsFollowArticleAndAlias) {
    TW9ComContenitore c(Manager());
    EXPECT_EQ(c.ListaGruppiVestizione().Count(), 0);
    // The result is dropped: the call only restarts the count, so the 1 checked below belongs to
    // the Setc_articolo read alone.
    Statements();
    c.Setc_articolo("A1");
    EXPECT_EQ(c.c_articolo_alias(), "A1"); // an empty alias takes the article
    EXPECT_EQ(c.ListaGruppiVestizione().Text(), "G1\r\nG2\r\n");
    EXPECT_EQ(Statements(), 1u);
    c.Setc_articolo("A1"); // unchanged: not read again
    EXPECT_EQ(Statements(), 0u);
    c.Setc_articolo_alias("AL");
    EXPECT_EQ(c.ListaGruppiVestizione().Text(), "G1\r\nG2\r\nG3\r\n");
    // The alias is still AL, so the list joins B1's G9 with AL's G3. G1 and G2 are gone: the list
    // is rebuilt on a change, not added to.
    c.Setc_articolo("B1");
    EXPECT_EQ(c.ListaGruppiVestizione().Text(), "G3\r\nG9\r\n");
    TW9ComContenitore d(Manager());
    d.Setc_articolo_alias("AL"); // an empty article takes the alias
    EXPECT_EQ(d.c_articolo(), "AL");
    EXPECT_EQ(d.ListaGruppiVestizione().Text(), "G3\r\n");
}

struct MondoContenitore : cachetest::CacheWorld {
    MondoContenitore() : contenitore(Manager()) {
        db_.Insert("art_gruppo_vestizione", {{"c_articolo", "A1"}, {"c_gruppo_vestizione", "G1"}});
        db_.Insert("art_gruppo_vestizione", {{"c_articolo", "B1"}, {"c_gruppo_vestizione", "G9"}});
        // The container already holds A1 and G1 before the sweep's own operation runs; this is the
        // state each failed run is compared with.
        contenitore.Setc_articolo("A1");
    }
    TW9ComContenitore contenitore;
};

TEST(ContenitoreGuasti, FailedReadLeavesTheContainerAsItWas) {
    fixtures::FaultSweep<MondoContenitore> sweep;
    sweep.database = [](MondoContenitore& m) { return &m.db_; };
    // A setter that stored the new article before reading its groups would show B1 here, with the
    // groups of A1 still listed.
    sweep.afterFailure = [](MondoContenitore& m, const fixtures::FaultPoint&) {
        EXPECT_EQ(m.contenitore.c_articolo(), "A1");
        EXPECT_EQ(m.contenitore.c_articolo_alias(), "A1");
        EXPECT_EQ(m.contenitore.ListaGruppiVestizione().Text(), "G1\r\n");
    };
    // The result joins article and groups, so a run that changed only one of them gives a
    // different string.
    fixtures::SweepFaults(sweep, [](MondoContenitore& m) {
        m.contenitore.Setc_articolo("B1");
        return m.contenitore.c_articolo() + m.contenitore.ListaGruppiVestizione().Text();
    });
}

TEST_F(Contenitore, SignatureAndChanges) {
    // The override replaces the database read: GV1 for article A1 and nothing otherwise, with the
    // alias ignored. The GV part of the signature therefore needs no rows.
    struct GruppiInMemoria : TW9ComContenitore {
        using TW9ComContenitore::TW9ComContenitore;
        void LeggiGruppiVestizione(const std::string& a, const std::string&, tstringlistW9& g) override {
            if (a == "A1") g.Add("GV1");
        }
    } c(Manager());
    c.Setc_articolo("A1");
    c.Setc_articolo_alias("AL");
    c.c_griglia_varianti = "GR";
    c.n_dim_x = 600;
    c.n_dim_y = 0.5;
    // The signature writes dimensions with four decimals: 1.23456 is rounded to 1.2346 and 0.5 is
    // padded to 0.5000.
    c.n_dim_z = 1.23456;
    c.SchedaTecnica().SetFamiglia("FA");
    c.SchedaTecnica().SetModello("MO");
    c.SchedaTecnica().SchedaTecnicaCategorie().AddValore("COL", "GCOL", "ROS");
    c.SchedaTecnica().SchedaTecnicaCategorie().AddValore("MAN", "GMAN", "M01");
    EXPECT_EQ(c.GetFirma(),
              "A:<A1>AA:<AL>G:<GR>X:<600.0000>Y:<0.5000>Z:<1.2346>F:<FA>M:<MO>C:<COL\r\nMAN\r\n>V:<"
              "ROS\r\nM01\r\n>GV:<GV1\r\n>");
    // FirmaDiversa compares with the signature it saw on its previous call and remembers the new
    // one, so asking changes the answer: a second call with nothing altered returns false.
    EXPECT_TRUE(c.FirmaDiversa()); // the first call
    EXPECT_FALSE(c.FirmaDiversa());
    // Index 1 is MAN, the second category added. Only the V part of the signature moves, from M01
    // to M02.
    c.SchedaTecnica().SchedaTecnicaCategorie().GetDaIdx(1)->SetValore("M02");
    EXPECT_TRUE(c.FirmaDiversa());
    EXPECT_FALSE(c.FirmaDiversa());
    c.n_dim_x = 600.00001; // below the signature's precision
    EXPECT_FALSE(c.FirmaDiversa());
    c.n_dim_x = 601;
    EXPECT_TRUE(c.FirmaDiversa());
}

} // namespace
