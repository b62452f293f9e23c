// Part-program presence: queued articles asked in one batch, answers kept and never asked
// again, 998 rows per INSERT of the batch, apostrophes doubled, and a failed batch that keeps
// no answer and keeps the queue.
#include "bom/TKLGetPartProgram.h"

#include "bom/TKLGestoreRegoleDistinta.h"
#include "core/CacheProva.h"
#include "fixtures/FaultSweep.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

void Assegnazioni(fixtures::TestDatabase& db) {
    db.Exec("INSERT INTO tab_part_program (c_part_program) VALUES ('PP1')");
    db.Exec(
        "INSERT INTO tab_part_program_testa (n_id, c_articolo, c_part_program) VALUES (1, 'ANTA', 'PP1'), "
        "(2, 'L''ANTA', 'PP1'), (3, 'ART999', 'PP1'), (4, 'ART1000', 'PP1')");
}

struct MondoPP : cachetest::CacheWorld {
    MondoPP() { Assegnazioni(db_); }
    TKLGetPartProgram pp{Manager()};
};

class GetPartProgramTest : public ::testing::Test, public MondoPP {};

int Occorrenze(const std::string& testo, const std::string& parte) {
    int n = 0;
    for (std::size_t p = testo.find(parte); p != std::string::npos; p = testo.find(parte, p + 1))
        ++n;
    return n;
}

TEST_F(GetPartProgramTest, QueuedArticlesAreAskedInOneBatchAndTheAnswersKept) {
    pp.AddArticolo("ANTA");
    pp.AddArticolo("FIANCO");
    pp.AddArticolo("ANTA"); // once
    Statements();
    EXPECT_TRUE(pp.ArticoloConPP("L'ANTA")); // asked together with the queue
    EXPECT_EQ(Statements(), 1u);
    EXPECT_TRUE(pp.ArticoloConPP("ANTA"));
    EXPECT_FALSE(pp.ArticoloConPP("FIANCO"));
    EXPECT_TRUE(pp.ArticoloConPP("L'ANTA"));
    pp.AddArticolo("ANTA"); // answered: not queued again
    EXPECT_TRUE(pp.ArticoloConPP("ANTA"));
    EXPECT_EQ(Statements(), 0u);
}

TEST_F(GetPartProgramTest, AThousandArticlesGoInTwoInsertsOf998And2Rows) {
    std::vector<std::string> articoli;
    for (int i = 1; i <= 1000; ++i)
        articoli.push_back("ART" + std::to_string(i));
    const std::string testo = TKLGetPartProgram::TestoBatch(articoli);
    ASSERT_EQ(Occorrenze(testo, "INSERT INTO @articolo_pp VALUES "), 2);
    const std::size_t secondo = testo.rfind("INSERT INTO");
    EXPECT_EQ(Occorrenze(testo.substr(0, secondo), "('ART"), 998);
    EXPECT_EQ(Occorrenze(testo.substr(secondo), "('ART"), 2);
    EXPECT_NE(testo.find("('ART998') INSERT INTO @articolo_pp VALUES ('ART999'),('ART1000')"),
              std::string::npos);
    EXPECT_NE(TKLGetPartProgram::TestoBatch({"L'ANTA"}).find("('L''ANTA')"), std::string::npos);

    for (const std::string& a : articoli)
        pp.AddArticolo(a);
    Statements();
    EXPECT_TRUE(pp.ArticoloConPP("ART1000"));
    EXPECT_TRUE(pp.ArticoloConPP("ART999"));
    EXPECT_FALSE(pp.ArticoloConPP("ART1"));
    EXPECT_FALSE(pp.ArticoloConPP("ART998"));
    EXPECT_EQ(Statements(), 1u);
}

// Each article goes into the batch as one literal (KLQuotedSQL): apostrophes doubled, blanks and
// statement characters kept inside, so that the database reads back the code that was asked.
TEST_F(GetPartProgramTest, ArticlesGoIntoTheBatchAsLiterals) {
    struct Caso {
        std::string articolo;
        std::string letterale;
    };
    const Caso casi[] = {
        {"'", "('''')"},        {"''", "('''''')"}, {"A'B'C", "('A''B''C')"},  {"X;--Y", "('X;--Y')"},
        {" ANTA", "(' ANTA')"}, {"", "('')"},       {"A),('B", "('A),(''B')"}, {"/*Z*/", "('/*Z*/')"},
    };
    int id = 10;
    for (const Caso& c : casi) {
        SCOPED_TRACE(c.articolo);
        const std::string testo = TKLGetPartProgram::TestoBatch({c.articolo});
        EXPECT_NE(testo.find("INSERT INTO @articolo_pp VALUES " + c.letterale + "\nSET NOCOUNT OFF"),
                  std::string::npos)
            << testo;
        if (c.articolo.empty()) continue;
        db_.Insert("tab_part_program_testa",
                   {{"n_id", ++id}, {"c_articolo", c.articolo}, {"c_part_program", "PP1"}});
        pp.AddArticolo(c.articolo);
    }
    pp.AddArticolo("'NONE'");
    Statements();
    for (const Caso& c : casi) {
        if (!c.articolo.empty()) {
            EXPECT_TRUE(pp.ArticoloConPP(c.articolo)) << c.articolo;
        }
    }
    EXPECT_FALSE(pp.ArticoloConPP("'NONE'"));
    EXPECT_EQ(Statements(), 1u);
}

TEST(GetPartProgramGuasti, AFailedBatchKeepsNoAnswerAndTheQueue) {
    fixtures::FaultSweep<MondoPP> sweep;
    fixtures::SweepFaults(sweep, [](MondoPP& m) {
        m.pp.AddArticolo("ANTA");
        m.pp.AddArticolo("FIANCO");
        // Asked after a failure, the queue and the asked article go again; the answers of
        // the undisturbed run are all there.
        const bool anta = m.pp.ArticoloConPP("L'ANTA");
        m.Statements();
        const std::string risposte = std::to_string(anta) + std::to_string(m.pp.ArticoloConPP("ANTA")) +
                                     std::to_string(m.pp.ArticoloConPP("FIANCO"));
        EXPECT_EQ(m.Statements(), 0u);
        return risposte;
    });
}

} // namespace
