// Changes of stored exploded trees of an order row: the change number, the copy of the stored
// row recorded once per sequence, deletions, a failure at any statement of a change, and two
// programs recording changes of one order row at once.
#include "bom/TKLDistintaEsplosoModifiche.h"

#include "core/CacheProva.h"
#include "fixtures/FaultSweep.h"
#include "fixtures/TwoProcesses.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

// Stored rows 1..PRighe of alias "ALI1" (article "C<n>", sheet "S<n>", coefficient n).
void Esploso(fixtures::TestDatabase& db, int PRighe = 3) {
    for (int n = 1; n <= PRighe; ++n)
        db.Insert("distinte_basi_esploso", {{"c_alias", "ALI1"},
                                            {"n_sequenza_esploso", n},
                                            {"c_articolo_esploso", "C" + std::to_string(n)},
                                            {"c_scheda_esploso", "S" + std::to_string(n)},
                                            {"n_coefficente_impiego", 1.5 * n},
                                            {"n_dim1_esploso", 100.0 * n},
                                            {"c_centro_lavoro", "CL"},
                                            {"part_number_proprio", "PN" + std::to_string(n)},
                                            {"riferimento_disegno", "RD"}});
}

struct Mondo : cachetest::CacheWorld {
    Mondo() {
        Esploso(db_);
        company_.AppUser = "MARIO";
    }
    std::unique_ptr<TKLDistintaEsplosoModifiche> Modifica(int Pn_sequenza) {
        auto m = std::make_unique<TKLDistintaEsplosoModifiche>(Manager());
        m->n_anno = 2026;
        m->c_numeratore = "OC";
        m->n_ordine = 7;
        m->n_riga = 1;
        m->n_progressivo = 0;
        m->c_prog_esploso = "ALI1";
        m->n_sequenza_esploso = Pn_sequenza;
        return m;
    }
    // The recorded changes as "number:sequence:kind:new" in number order.
    std::string Modifiche() {
        std::string s;
        const int64_t righe = db_.Count("ordini_clienti_righe_esp_mod");
        for (int64_t n = 1; n <= righe; ++n) {
            const auto colonna = [&](const char* PColonna) {
                return db_
                    .Scalar(std::string("SELECT ") + PColonna +
                            " FROM ordini_clienti_righe_esp_mod WHERE n_progressivo_esploso = " +
                            std::to_string(n))
                    .AsString();
            };
            if (!s.empty()) s += " ";
            s += std::to_string(n) + ":" + colonna("n_sequenza_esploso") + ":" +
                 colonna("fg_tipo_operazione") + ":" + colonna("fg_esploso_nuovo");
        }
        return s;
    }
    // A column of the change of a sequence.
    std::string Colonna(int Pn_sequenza, const std::string& PColonna) {
        const rtl::Variant v = db_.Scalar(
            "SELECT " + PColonna +
            " FROM ordini_clienti_righe_esp_mod WHERE n_sequenza_esploso = " + std::to_string(Pn_sequenza));
        return v.IsNull() ? "NULL" : v.AsString();
    }
};

class ModificheEsplosoTest : public ::testing::Test, public Mondo {};

TEST_F(ModificheEsplosoTest, ChangesGetTheNextNumberOfTheOrderRowAndASequenceIsRecordedOnce) {
    EXPECT_EQ(Modifica(1)->n_progressivo_esploso(), 1);
    Modifica(2)->InserisciNuovaRigaSuEsploso(1, 1);
    EXPECT_EQ(Modifica(1)->n_progressivo_esploso(), 2);
    Modifica(3)->InserisciNuovaRigaSuEsploso(0, 2);
    Modifica(2)->InserisciNuovaRigaSuEsploso(0, 2); // already recorded
    Modifica(9)->InserisciNuovaRigaSuEsploso(0, 2); // no such stored row
    EXPECT_EQ(Modifiche(), "1:2:1:1 2:3:2:0");
    EXPECT_EQ(Modifica(1)->n_progressivo_esploso(), 3);
    // Another order row numbers its changes on its own.
    auto altra = Modifica(1);
    altra->n_riga = 2;
    EXPECT_EQ(altra->n_progressivo_esploso(), 1);
    altra->InserisciNuovaRigaSuEsploso(1, 1);
    EXPECT_EQ(db_.Count("ordini_clienti_righe_esp_mod", "n_riga = 2 AND n_progressivo_esploso = 1"), 1);
}

TEST_F(ModificheEsplosoTest, TheChangeCopiesTheStoredRowWithTheUserAndNullAliasesWhenEmpty) {
    Modifica(2)->InserisciNuovaRigaSuEsploso(1, 1);
    auto con = Modifica(3);
    con->c_prog_esploso_new = "ALI0";
    con->c_alias_ciclo_new = "ALC0";
    con->InserisciNuovaRigaSuEsploso(0, 2);
    struct Atteso {
        const char* colonna;
        const char* valore;
    };
    for (const Atteso& a : {Atteso{"c_articolo_esploso", "C2"}, Atteso{"c_scheda_esploso", "S2"},
                            Atteso{"n_coefficente_impiego", "3"}, Atteso{"n_dim1_esploso", "200"},
                            Atteso{"c_centro_lavoro", "CL"}, Atteso{"part_number_proprio", "PN2"},
                            Atteso{"riferimento_disegno", "RD"}, Atteso{"utente_creazione", "MARIO"},
                            Atteso{"fg_tipo_riga", "1"}, Atteso{"c_alias_origine", "NULL"},
                            Atteso{"c_alias_ciclo_origine", "NULL"}})
        EXPECT_EQ(Colonna(2, a.colonna), a.valore) << a.colonna;
    EXPECT_NE(Colonna(2, "dt_creazione"), "NULL");
    EXPECT_EQ(Colonna(3, "c_alias_origine"), "ALI0");
    EXPECT_EQ(Colonna(3, "c_alias_ciclo_origine"), "ALC0");
}

TEST_F(ModificheEsplosoTest, ADeletionIsRecordedAsKindThreeDetachedFromItsSequence) {
    // A row deleted without an earlier change.
    Modifica(1)->EliminaRigaSuEsploso();
    // A row changed, then deleted: its record becomes the deletion.
    Modifica(2)->InserisciNuovaRigaSuEsploso(1, 1);
    Modifica(2)->EliminaRigaSuEsploso();
    EXPECT_EQ(Modifiche(), "1:-1:3:0 2:-1:3:1");
}

TEST_F(ModificheEsplosoTest, TheChangeJoinsATransactionTheCallerHasOpen) {
    const KLDBTipoTransazione t = Manager()->KLDB_ApriTransazione();
    Modifica(1)->EliminaRigaSuEsploso();
    EXPECT_TRUE(primary_.InTransaction());
    Manager()->KLDB_RollbackTransazione(t);
    EXPECT_EQ(Modifiche(), "");
}

TEST(ModificheEsplosoGuasti, AFailureAtAnyStatementOfAChangeStoresNothingOfIt) {
    struct Caso {
        const char* nome;
        void (*operazione)(Mondo&);
    };
    for (const Caso& c :
         {Caso{"change", [](Mondo& m) { m.Modifica(2)->InserisciNuovaRigaSuEsploso(1, 1); }},
          Caso{"deletion", [](Mondo& m) { m.Modifica(2)->EliminaRigaSuEsploso(); }},
          Caso{"deletion of a changed row", [](Mondo& m) { m.Modifica(3)->EliminaRigaSuEsploso(); }}}) {
        SCOPED_TRACE(c.nome);
        fixtures::FaultSweep<Mondo> sweep;
        sweep.make = [] {
            auto m = std::make_unique<Mondo>();
            m->Modifica(3)->InserisciNuovaRigaSuEsploso(0, 2);
            return m;
        };
        sweep.database = [](Mondo& m) { return &m.db_; };
        sweep.afterFailure = [](Mondo& m, const fixtures::FaultPoint&) {
            EXPECT_FALSE(m.primary_.InTransaction());
        };
        const fixtures::FaultSweepResult r = fixtures::SweepFaults(sweep, c.operazione);
        EXPECT_GE(r.failed, 1);
    }
}

TEST(ModificheEsplosoConcorrenti, TwoProgramsChangingOneOrderRowNeverStoreTheSameNumber) {
    // Each program records changes of its own sequences of one order row; a number taken twice
    // would break the key of the changes and raise.
    constexpr int giri = 40;
    cachetest::InterpreterPath interprete;
    fixtures::TestDatabase db;
    Esploso(db, 2 * giri);
    db.Disconnect(); // each process opens its own connections after the fork
    const auto registra = [&](int primo) {
        cachetest::OwnProgram programma(db);
        for (int i = 0; i < giri; ++i) {
            TKLDistintaEsplosoModifiche m(programma.Manager());
            m.n_anno = 2026;
            m.c_numeratore = "OC";
            m.n_ordine = 7;
            m.n_riga = 1;
            m.c_prog_esploso = "ALI1";
            m.n_sequenza_esploso = primo + 2 * i;
            if (i % 2 == 0)
                m.InserisciNuovaRigaSuEsploso(1, 1);
            else
                m.EliminaRigaSuEsploso();
        }
    };
    const fixtures::TwoProcessesOutcome esito =
        fixtures::RunInTwoProcesses([&] { registra(2); }, [&] { registra(1); });
    EXPECT_EQ(esito.error, "");
    EXPECT_TRUE(esito.otherSucceeded);
    EXPECT_EQ(db.Count("ordini_clienti_righe_esp_mod", ""), 2 * giri);
    EXPECT_EQ(db.Scalar("SELECT COUNT(DISTINCT n_progressivo_esploso) FROM ordini_clienti_righe_esp_mod")
                  .AsInteger(),
              2 * giri);
    EXPECT_EQ(db.Scalar("SELECT MAX(n_progressivo_esploso) FROM ordini_clienti_righe_esp_mod").AsInteger(),
              2 * giri);
}

} // namespace
