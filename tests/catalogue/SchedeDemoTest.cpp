// The demo catalogue's technical sheets are exactly what the library makes of their content:
// created again from what a load returns, each gets the same code, key, descriptions and rows;
// and the demo articles see their non-significant finishes.
#include "catalogue/SchedeTecnicheProva.h"
#include "catalogue/TKLdmSchedaTecnica.h"
#include "core/CacheProva.h"
#include "fixtures/TestDatabase.h"
#include "platform/data/Query.h"
#include "platform/data/sqlite/SchemaBuilder.h"
#include "platform/rtl/Clock.h"
#include "platform/rtl/DateTime.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Every column of a sheet's header and value rows, one text.
std::string Righe(fixtures::TestDatabase& db, const std::string& codice) {
    std::string out;
    for (const char* sql : {"SELECT * FROM schede_tecniche WHERE c_scheda = :c",
                            "SELECT * FROM schede_tecniche_categorie WHERE "
                            "c_scheda = :c ORDER BY c_categoria, c_valore"}) {
        data::Query q;
        q.SetConnection(&db.Connection());
        q.SQL.Add(sql);
        q.ParamByName("c")->SetAsString(codice);
        q.Open();
        for (q.First(); !q.Eof(); q.Next()) {
            for (int i = 0; i < q.FieldCount(); ++i)
                out += q.Fields(i)->FieldName() + "=" + q.Fields(i)->AsString() + ";";
            out += "\n";
        }
    }
    return out;
}

class SchedeDemo : public ::testing::Test {
protected:
    SchedeDemo() {
        data::sqlite::ApplyDataFolder(db.Connection(), fixtures::SchemaFolder() + "/demo");
        gestore = std::make_unique<schedeprova::Gestore>(db);
    }
    cachetest::InterpreterPath interprete;
    fixtures::TestDatabase db;
    std::unique_ptr<schedeprova::Gestore> gestore;
};

TEST_F(SchedeDemo, EachDemoSheetIsWhatTheLibraryMakesOfItsContent) {
    std::vector<std::string> codici;
    {
        data::Query q;
        q.SetConnection(&db.Connection());
        // The numbered sheets; the neutral sheets "*" (of elements) and "NEUTRA" (of the bill of
        // materials' components) are no content the library makes.
        q.SQL.Add(
            "SELECT c_scheda FROM schede_tecniche WHERE c_scheda NOT IN ('*', 'NEUTRA') ORDER BY c_scheda");
        q.Open();
        for (q.First(); !q.Eof(); q.Next())
            codici.push_back(q.Fields(0)->AsString());
    }
    ASSERT_EQ(codici.size(), 6u);
    rtl::ScopedClock clock(rtl::IsoToDateTime("2026-01-15 09:30:00.000"));
    for (const std::string& codice : codici) {
        SCOPED_TRACE(codice);
        const std::string demo = Righe(db, codice);
        TKLdmSchedaTecnica letta(gestore->gestore.get());
        letta.SetScheda(codice);
        ASSERT_TRUE(letta.CercaSchedaTecnica());

        // The same content found again by the library.
        TKLdmSchedaTecnica cercata(gestore->gestore.get());
        cercata.SetFamiglia(letta.GetFamiglia());
        cercata.SetModello(letta.GetModello());
        cercata.SetDimX(letta.GetDim1());
        cercata.SetDimY(letta.GetDim2());
        cercata.SetDimZ(letta.GetDim3());
        cercata.SchedaTecnicaCategorie().CopiaDa(letta.SchedaTecnicaCategorie());
        std::string trovata, varianti;
        ASSERT_TRUE(cercata.EsisteSchedaTecnica(trovata, varianti));
        EXPECT_EQ(trovata, codice);

        // Made again from that content with the numerator one step back: the same rows.
        db.Exec("DELETE FROM schede_tecniche_categorie WHERE c_scheda = '" + codice + "'");
        db.Exec("DELETE FROM schede_tecniche WHERE c_scheda = '" + codice + "'");
        db.Exec("UPDATE tab_numeratori_anni SET n_ultimo_protocollo = " +
                std::to_string(std::stoi(codice) - 1) + " WHERE c_numeratore = 'SCT' AND n_anno = 0");
        cercata.Associa = false;
        EXPECT_EQ(schedeprova::Inserisci(cercata), codice);
        EXPECT_EQ(Righe(db, codice), demo);
    }
}

TEST_F(SchedeDemo, DemoArticlesSeeTheirFinishesThroughTheGridValueLists) {
    TKLdmSchedaTecnica s(gestore->gestore.get());
    s.SetScheda("00000001");
    ASSERT_TRUE(s.CercaSchedaTecnicaConNonSignificativi("BASE60"));
    const TKLListaSchedaTecnicaCategorie& l = s.SchedaTecnicaCategorie();
    ASSERT_EQ(l.Count(), 3);
    EXPECT_EQ(l.GetDaIdx(0)->Valore() + ">" + l.GetDaIdx(0)->ValoreNS, "ROVERE>LEGNO");
    EXPECT_EQ(l.GetDaIdx(1)->Valore() + ">" + l.GetDaIdx(1)->ValoreNS, "BIANCO>LACCATO");
    EXPECT_EQ(l.GetDaIdx(2)->Valore() + ">" + l.GetDaIdx(2)->ValoreNS, "B128>B128");
    EXPECT_EQ(l.GetDaIdx(0)->c_valore[0], "LEGNO");
    EXPECT_EQ(l.GetDaIdx(2)->n_valore, "128");
}

} // namespace
