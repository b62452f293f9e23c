// Technical values and the significant to non-significant mapping: what a technical value
// covers (under its own group), the way through non-significant values, a grid category
// without value lists, the two argument orders, one query per question, and a failed query
// that keeps nothing.
#include "dressing/TKLRDGestoreVariantiTecniche.h"

#include "core/CacheProva.h"
#include "dressing/TGValoreTecnicoDA.h"
#include "fixtures/FaultSweep.h"

#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

namespace {

// TSCURI (group COLORI) covers NER and GRI of COLORI, the non-significant SCURO of COLORI
// and BLU of another group. Grid G1 / F1 / M1 maps, for category COL, the members of value
// list 5 (ANTRACITE, FUMO) to SCURO and those of list 6 (ANTRACITE) to BUIO; category MAN
// has no value list.
void Valori(fixtures::TestDatabase& db) {
    db.Exec("INSERT INTO valori (c_gruppo_categoria, c_valore, fg_significativo, fg_tecnico) VALUES "
            "('COLORI', 'NER', 1, 0), ('COLORI', 'GRI', 1, 0), ('COLORI', 'SCURO', 0, 0), "
            "('COLORI', 'TSCURI', 0, 1), ('ALTRI', 'BLU', 1, 0), ('COLORI', 'TVUOTO', 0, 1), "
            "('COLORI', 'TCHIARI', 0, 1), ('COLORI', 'BIA', 1, 0)");
    db.Exec("INSERT INTO varianti_generali_tecniche (c_gruppo_categoria_tecnico, c_valore_tecnico, "
            "c_gruppo_categoria, c_valore) VALUES ('COLORI', 'TSCURI', 'COLORI', 'NER'), "
            "('COLORI', 'TSCURI', 'COLORI', 'GRI'), ('COLORI', 'TSCURI', 'COLORI', 'SCURO'), "
            "('COLORI', 'TSCURI', 'ALTRI', 'BLU'), ('COLORI', 'TCHIARI', 'COLORI', 'BIA')");
    db.Exec("INSERT INTO griglie_varianti (c_griglia_varianti, c_famiglia, c_modello, c_categoria, c_valore, "
            "c_elenco_varianti) VALUES ('G1', 'F1', 'M1', 'COL', 'SCURO', 5), ('G1', 'F1', 'M1', 'COL', "
            "'NER', 0), "
            "('G1', 'F1', 'M1', 'MAN', 'M01', 0)");
    db.Exec("INSERT INTO varianti_generali (c_elenco_varianti, c_gruppo_categoria, c_valore) VALUES "
            "(5, 'COLORI', 'ANTRACITE'), (5, 'COLORI', 'FUMO')");
}

struct MondoTecnici : cachetest::CacheWorld {
    MondoTecnici() { Valori(db_); }
    TKLRDGestoreVariantiTecniche vt{Manager()};
    bool Esiste(const char* tecnico, const char* valore, const char* categoria = "COL") {
        return vt.EsisteValoreTecnicoInScheda("G1", "F1", "M1", "COLORI", tecnico, categoria, valore);
    }
};

class VariantiTecnicheTest : public ::testing::Test, public MondoTecnici {};

TEST_F(VariantiTecnicheTest, WhatATechnicalValueCovers) {
    const struct {
        const char* nome;
        const char* tecnico;
        const char* valore;
        bool atteso;
    } casi[] = {
        {"a covered value", "TSCURI", "NER", true},
        {"another covered value", "TSCURI", "GRI", true},
        {"a value it does not cover", "TSCURI", "BIA", false},
        {"a covered value of another group is looked up under the technical group", "TSCURI", "BLU", false},
        {"a member of a value list whose grid value is covered", "TSCURI", "ANTRACITE", true},
        {"a value the grid maps to nothing", "TSCURI", "ROSA", false},
        {"a technical value that covers nothing", "TVUOTO", "NER", false},
        {"not even itself", "TVUOTO", "TVUOTO", false},
        {"no non-significant value covered: the grid is not asked", "TCHIARI", "ANTRACITE", false},
    };
    for (const auto& c : casi)
        EXPECT_EQ(Esiste(c.tecnico, c.valore), c.atteso) << c.nome;
}

TEST_F(VariantiTecnicheTest, SignificantToNonSignificant) {
    const struct {
        const char* categoria;
        const char* valore;
        bool esiste;
        const char* ns;
    } casi[] = {
        {"COL", "ANTRACITE", true, "SCURO"},
        {"COL", "FUMO", true, "SCURO"},
        {"COL", "NER", false, "NER"},             // a grid value without list maps nothing
        {"MAN", "M01", false, "M01"},             // a category without value lists
        {"MAN", "ANTRACITE", false, "ANTRACITE"}, // the list belongs to another category
    };
    for (const auto& c : casi) {
        std::string ns = "?";
        std::string ns2 = "?";
        EXPECT_EQ(vt.NonSignificativoDaSignificativi("G1", "F1", "M1", c.valore, c.categoria, ns), c.esiste)
            << c.valore;
        EXPECT_EQ(ns, c.ns) << c.valore;
        EXPECT_EQ(vt.GetValNonSign("G1", "F1", "M1", c.categoria, c.valore, ns2), c.esiste) << c.valore;
        EXPECT_EQ(ns2, c.ns) << c.valore;
        EXPECT_EQ(vt.GetNonSignificativoDaSignificativi("G1", "F1", "M1", c.valore, c.categoria), c.ns);
    }
    std::string ns;
    EXPECT_FALSE(vt.NonSignificativoDaSignificativi("G2", "F1", "M1", "ANTRACITE", "COL", ns))
        << "another grid";
    EXPECT_EQ(ns, "ANTRACITE");
}

TEST_F(VariantiTecnicheTest, EachQuestionReachesTheDatabaseOnce) {
    Statements();
    EXPECT_TRUE(Esiste("TSCURI", "ANTRACITE"));
    EXPECT_EQ(Statements(), 2u) << "the technical value and the grid mapping";
    EXPECT_TRUE(Esiste("TSCURI", "ANTRACITE"));
    EXPECT_TRUE(Esiste("TSCURI", "NER"));
    EXPECT_EQ(vt.GetNonSignificativoDaSignificativi("G1", "F1", "M1", "ANTRACITE", "COL"), "SCURO");
    EXPECT_EQ(Statements(), 0u);
    EXPECT_FALSE(Esiste("TVUOTO", "NER"));
    EXPECT_FALSE(Esiste("TVUOTO", "GRI"));
    EXPECT_EQ(Statements(), 1u) << "a technical value that covers nothing is kept too";
}

TEST(VariantiTecnicheGuasti, AFailedQueryKeepsNothingAndTheNextQuestionAsksAgain) {
    // Statement 1 reads the technical value, statement 2 the grid mapping: an entry kept
    // half-filled by either would answer false on the retry.
    fixtures::FaultSweep<MondoTecnici> sweep;
    const fixtures::FaultSweepResult r =
        fixtures::SweepFaults(sweep, [](MondoTecnici& m) { return m.Esiste("TSCURI", "ANTRACITE"); });
    EXPECT_EQ(r.statements, 2u);

    fixtures::FaultSweep<MondoTecnici> mappa;
    const fixtures::FaultSweepResult r2 = fixtures::SweepFaults(mappa, [](MondoTecnici& m) {
        std::string ns;
        const bool esiste = m.vt.NonSignificativoDaSignificativi("G1", "F1", "M1", "FUMO", "COL", ns);
        return std::make_tuple(esiste, ns);
    });
    EXPECT_EQ(r2.statements, 1u);
}

TEST_F(VariantiTecnicheTest, TheTechnicalValuesOfAValue) {
    TGValoreTecnicoDA da(&primary_);
    da.LoadDatiDaValore("COLORI", "NER");
    da.Query().Open();
    std::vector<std::string> tecnici;
    for (da.Query().First(); !da.Query().Eof(); da.Query().Next())
        tecnici.push_back(da.c_gruppo_categoria->AsString() + "/" + da.c_valore->AsString() + "/" +
                          std::to_string(da.fg_significativo->AsInteger()));
    EXPECT_EQ(tecnici, std::vector<std::string>{"COLORI/TSCURI/0"});
}

} // namespace
