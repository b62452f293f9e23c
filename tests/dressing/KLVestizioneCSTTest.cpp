// Values of numeric categories: found by number, created with the group's counter in one
// transaction (codes of 6 or 10 digits, the description from the category's format), every
// failure raised with nothing written, and two creators racing on one group.
#include "dressing/KLVestizioneCST.h"

#include "catalogue/SchedeTecnicheProva.h"
#include "core/CacheProva.h"
#include "core/KLExcW9.h"
#include "fixtures/FaultSweep.h"
#include "fixtures/TwoProcesses.h"
#include "platform/data/FaultInjection.h"

#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

namespace {

// Group NUM (numeric, counter 0): categories LARG (format "LARGHEZZA @n_valore MM") and PROF
// (no format), value X0012 for 12. Group ALT (numeric, counter 41): category ALT, format
// "@n_valore x @n_valore". Group CLA (classic): category COL, value BIA also numbered 12.
void Categorie(fixtures::TestDatabase& db) {
    db.Exec("INSERT INTO tab_gruppi_categorie (c_gruppo_categoria, fg_tipo_gruppo, n_ultimo_valore) VALUES "
            "('NUM', 1, 0), ('ALT', 2, 41), ('CLA', 0, 0)");
    db.Exec("INSERT INTO categorie (c_categoria, c_gruppo_categoria, formato_ds_valore) VALUES "
            "('LARG', 'NUM', 'LARGHEZZA @n_valore MM'), ('PROF', 'NUM', NULL), "
            "('ALT', 'ALT', '@n_valore x @n_valore'), ('COL', 'CLA', '@n_valore'), ('ORFANA', NULL, NULL)");
    db.Exec("INSERT INTO valori (c_gruppo_categoria, c_valore, ds_valore, n_valore) VALUES "
            "('NUM', 'X0012', 'Larga 12', 12), ('CLA', 'BIA', 'Bianco', 12)");
}

void CodiciEstesi(fixtures::TestDatabase& db, const char* valore) {
    db.Insert("tab_valori_aziendali", {{"c_gruppo_utenti", "*"},
                                       {"c_programma", "*"},
                                       {"dato", "LUNGHEZZA CODICI VARIANTI"},
                                       {"valore", valore}});
}

struct MondoNumerici : cachetest::CacheWorld {
    MondoNumerici() { Categorie(db_); }
    std::tuple<std::string, std::string> Crea(const std::string& categoria, const std::string& numero) {
        std::string codice = "?", descrizione = "?";
        TrovaOCreaValoreNumerico(Manager(), categoria, numero, codice, descrizione);
        return {codice, descrizione};
    }
    int Contatore(const char* gruppo) {
        return db_
            .Scalar(
                std::string("SELECT n_ultimo_valore FROM tab_gruppi_categorie WHERE c_gruppo_categoria = '") +
                gruppo + "'")
            .AsInteger();
    }
};

class ValoriNumerici : public ::testing::Test, public MondoNumerici {};

TEST_F(ValoriNumerici, AValueIsFoundByItsNumberInANumericCategoryOnly) {
    const struct {
        const char* categoria;
        const char* numero;
        const char* codice;
        const char* descrizione;
    } casi[] = {
        {"LARG", "12", "X0012", "Larga 12"},
        {"LARG", "12.0", "X0012", "Larga 12"}, // compared as numbers
        {"PROF", "12", "X0012", "Larga 12"},   // another category of the same group
        {"LARG", "13", "", ""},
        {"COL", "12", "", ""}, // a classic group is not searched
        {"NESSUNA", "12", "", ""},
    };
    for (const auto& c : casi) {
        std::string codice = "?", descrizione = "?";
        TrovaValoreDaNumero(Manager(), c.categoria, c.numero, codice, descrizione);
        EXPECT_EQ(codice, c.codice) << c.categoria << " " << c.numero;
        EXPECT_EQ(descrizione, c.descrizione) << c.categoria << " " << c.numero;
    }
    std::string numero = "?";
    NumeroDaValore(Manager(), "NUM", "X0012", numero);
    EXPECT_EQ(numero, "12");
    NumeroDaValore(Manager(), "NUM", "X9999", numero);
    EXPECT_EQ(numero, "");
    NumeroDaValore(Manager(), "CLA", "BIA", numero);
    EXPECT_EQ(numero, "12");
}

// A caller's text is read as formulas read their numbers, and the number is what the lookup
// compares: a text that is no number, the empty one included, is refused before the lookup is
// sent (SQL Server would fail converting it, or read the empty text as 0 and find that value).
TEST_F(ValoriNumerici, ATextIsLookedForAsItsNumberOrRefusedBeforeTheLookupIsSent) {
    db_.Exec("INSERT INTO valori (c_gruppo_categoria, c_valore, ds_valore, n_valore) VALUES "
             "('NUM', 'X0000', 'Zero', 0), ('NUM', 'X0085', 'Larga 8.5', 8.5)");
    const struct {
        const char* numero;
        const char* codice; // null: no number
    } casi[] = {
        {"12", "X0012"},    {"12.0", "X0012"}, {"8.5", "X0085"}, {"85E-1", "X0085"}, {"0.85e+1", "X0085"},
        {" 8.5 ", "X0085"}, {"0", "X0000"},    {"-0", "X0000"},  {"", nullptr},      {" ", nullptr},
        {"7 mm", nullptr},  {"abc", nullptr},  {"8,5", nullptr}, {"1e999", nullptr},
    };
    for (const auto& c : casi) {
        SCOPED_TRACE(std::string("'") + c.numero + "'");
        const data::faults::Scoped conta(data::FaultPlan::Counting().Matching("n_valore = :n_valore"));
        std::string trovato = "?", dsTrovato = "?";
        TrovaValoreDaNumero(Manager(), "LARG", c.numero, trovato, dsTrovato);
        std::string codice = "?", descrizione = "?", messaggio;
        try {
            TrovaOCreaValoreNumerico(Manager(), "LARG", c.numero, codice, descrizione);
        } catch (const KLExcW9& e) {
            EXPECT_EQ(e.Messaggio(), 100047);
            messaggio = e.what();
        }
        const uint64_t ricerche = data::faults::Current().matched;
        const std::string atteso = c.codice ? c.codice : "";
        EXPECT_EQ(trovato, atteso);
        EXPECT_EQ(codice, atteso);
        EXPECT_EQ(descrizione, dsTrovato);
        EXPECT_EQ(messaggio, c.codice ? "" : "'" + std::string(c.numero) + "' IS NOT A NUMBER\r\n");
        EXPECT_EQ(ricerche, c.codice ? 2u : 0u);
    }
    EXPECT_EQ(Contatore("NUM"), 0) << "nothing created";
    EXPECT_EQ(db_.Count("valori"), 4);
    // A value created from a text stores its number.
    EXPECT_EQ(Crea("LARG", "95E-1"), std::make_tuple("000001", "LARGHEZZA 95E-1 MM"));
    EXPECT_EQ(db_.Scalar("SELECT typeof(n_valore) || ' ' || n_valore FROM valori WHERE c_valore = '000001'")
                  .AsString(),
              "real 9.5");
    EXPECT_EQ(Crea("LARG", "9.5"), std::make_tuple("000001", "LARGHEZZA 95E-1 MM"));
}

TEST_F(ValoriNumerici, AMissingNumberIsCreatedWithTheNextNumberOfTheGroupsCounter) {
    EXPECT_EQ(Crea("LARG", "7"), std::make_tuple("000001", "LARGHEZZA 7 MM"));
    EXPECT_EQ(Contatore("NUM"), 1);
    EXPECT_EQ(
        db_.Scalar("SELECT n_valore FROM valori WHERE c_gruppo_categoria = 'NUM' AND c_valore = '000001'")
            .AsFloat(),
        7.0);
    EXPECT_EQ(
        db_.Scalar("SELECT ds_abbr_valore || '|' || annullato || '|' || c_raggr_lista_1 || c_raggr_lista_2 "
                   "|| c_raggr_lista_3 || '|' || (utente_creazione_v = utente_modifica_v) FROM valori "
                   "WHERE c_valore = '000001'")
            .AsString(),
        "LARGHEZZA 7 MM|0|***|1");
    EXPECT_EQ(Crea("LARG", "7"), std::make_tuple("000001", "LARGHEZZA 7 MM")) << "found, not created again";
    EXPECT_EQ(Crea("LARG", "12"), std::make_tuple("X0012", "Larga 12"));
    EXPECT_EQ(Contatore("NUM"), 1);
    EXPECT_EQ(Crea("PROF", "8.5"), std::make_tuple("000002", "")) << "a category without a format";
    EXPECT_EQ(Crea("ALT", "5"), std::make_tuple("000042", "5 x @n_valore")) << "only the first occurrence";
    EXPECT_EQ(Contatore("NUM"), 2);
    EXPECT_EQ(Contatore("ALT"), 42);
    std::string numero;
    NumeroDaValore(Manager(), "NUM", "000002", numero);
    EXPECT_EQ(numero, "8.5");
    EXPECT_FALSE(primary_.InTransaction());
}

TEST_F(ValoriNumerici, ExtendedCodesHaveTenDigits) {
    CodiciEstesi(db_, "1");
    EXPECT_EQ(Crea("LARG", "7"), std::make_tuple("0000000001", "LARGHEZZA 7 MM"));
    EXPECT_EQ(Crea("ALT", "7"), std::make_tuple("0000000042", "7 x @n_valore"));
}

TEST_F(ValoriNumerici, AMissingParameterIsAddedWithItsDefault) {
    EXPECT_EQ(Crea("LARG", "7"), std::make_tuple("000001", "LARGHEZZA 7 MM"));
    EXPECT_EQ(db_.Scalar("SELECT valore FROM tab_valori_aziendali WHERE dato = 'LUNGHEZZA CODICI VARIANTI'")
                  .AsString(),
              "0");
}

TEST(ValoriNumericiErrati, ACreationThatCannotBeDoneRaisesAndWritesNothing) {
    const struct {
        const char* nome;
        const char* parametro; // the extended-codes parameter, or null
        const char* categoria;
        const char* numero;
    } casi[] = {
        {"a number that is not a number", nullptr, "LARG", "7 mm"},
        {"an empty number", nullptr, "LARG", ""},
        {"a category that does not exist", nullptr, "NESSUNA", "7"},
        {"a category without a group", nullptr, "ORFANA", "7"},
        {"an extended-codes parameter that is not an integer", "SI", "LARG", "7"},
    };
    for (const auto& c : casi) {
        MondoNumerici m;
        if (c.parametro) CodiciEstesi(m.db_, c.parametro);
        const fixtures::DatabaseSnapshot prima(m.db_);
        std::string codice = "?", descrizione = "?";
        // The error carries its reason, either in its own text or as the database's error it wraps,
        // and never opens with an empty line.
        int messaggio = 0;
        std::string testo, interno;
        try {
            TrovaOCreaValoreNumerico(m.Manager(), c.categoria, c.numero, codice, descrizione);
        } catch (const KLExcW9& e) {
            messaggio = e.Messaggio();
            testo = e.what();
            interno = e.MessaggioExc();
        }
        EXPECT_EQ(messaggio, 100047) << c.nome;
        EXPECT_FALSE(testo.rfind("\r\n", 0) == 0 || testo.rfind("\n", 0) == 0) << c.nome << ": " << testo;
        EXPECT_GT(testo.size() + interno.size(), std::string("\r\n").size()) << c.nome << ": " << testo;
        EXPECT_EQ(codice, "") << c.nome;
        EXPECT_EQ(descrizione, "") << c.nome;
        EXPECT_EQ(prima.Differences(fixtures::DatabaseSnapshot(m.db_), {"tab_valori_aziendali"}), "")
            << c.nome;
        EXPECT_FALSE(m.primary_.InTransaction()) << c.nome;
    }
}

TEST_F(ValoriNumerici, InsideTheCallersTransactionTheCreationIsTheCallers) {
    CodiciEstesi(db_, "0");
    const KLDBTipoTransazione t = Manager()->KLDB_ApriTransazione();
    EXPECT_EQ(Crea("LARG", "7"), std::make_tuple("000001", "LARGHEZZA 7 MM"));
    EXPECT_TRUE(primary_.InTransaction()) << "the caller's transaction stays open";
    Manager()->KLDB_RollbackTransazione(t);
    EXPECT_EQ(Contatore("NUM"), 0);
    EXPECT_EQ(db_.Count("valori"), 2);
}

TEST(ValoriNumericiGuasti, AFailureAtAnyStatementRaisesAndLeavesCounterAndValuesAsTheyWere) {
    // With the parameter stored, the creation reads: the number, the parameter, the format,
    // then in one transaction advances the counter, looks for the number again, reads the
    // counter and stores the value.
    struct Mondo : MondoNumerici {
        Mondo() { CodiciEstesi(db_, "0"); }
    };
    fixtures::FaultSweep<Mondo> sweep;
    sweep.database = [](Mondo& m) { return &m.db_; };
    sweep.afterFailure = [](Mondo& m, const fixtures::FaultPoint&) {
        EXPECT_FALSE(m.primary_.InTransaction());
    };
    const fixtures::FaultSweepResult r =
        fixtures::SweepFaults(sweep, [](Mondo& m) { return m.Crea("LARG", "7"); });
    EXPECT_GE(r.statements, 6u);
    EXPECT_EQ(r.runs, static_cast<int>(r.statements) + 4)
        << "a deadlock on each of the four in the transaction";
}

TEST(ValoriNumericiConcorrenti, TwoCreatorsNeverGetTheSameCodeAndStoreANumberOnce) {
    // Two processes (two programs on one database) create at the same time: each round both
    // ask for the same number of LARG (one value between them) and for a number of their own
    // of PROF, in the same group. A code drawn twice would break the values' key and raise.
    constexpr int giri = 40;
    cachetest::InterpreterPath interprete;
    fixtures::TestDatabase db;
    Categorie(db);
    CodiciEstesi(db, "0");
    db.Disconnect(); // each process opens its own connections after the fork
    const auto crea = [&](int proprio) {
        schedeprova::Gestore g(db);
        for (int i = 0; i < giri; ++i) {
            std::string codice, ds;
            TrovaOCreaValoreNumerico(g.gestore.get(), "LARG", std::to_string(1000 + i), codice, ds);
            TrovaOCreaValoreNumerico(g.gestore.get(), "PROF", std::to_string(proprio + i), codice, ds);
        }
    };
    const fixtures::TwoProcessesOutcome esito =
        fixtures::RunInTwoProcesses([&] { crea(3000); }, [&] { crea(2000); });
    EXPECT_EQ(esito.error, "");
    EXPECT_TRUE(esito.otherSucceeded);
    EXPECT_EQ(db.Count("valori", "c_gruppo_categoria = 'NUM'"), 3 * giri + 1);
    EXPECT_EQ(
        db.Scalar("SELECT COUNT(DISTINCT n_valore) FROM valori WHERE c_gruppo_categoria = 'NUM'").AsInteger(),
        3 * giri + 1)
        << "no number stored twice";
    EXPECT_EQ(db.Scalar("SELECT n_ultimo_valore FROM tab_gruppi_categorie WHERE c_gruppo_categoria = 'NUM'")
                  .AsInteger(),
              3 * giri)
        << "one number drawn per value";
    EXPECT_EQ(db.Scalar("SELECT MAX(c_valore) FROM valori WHERE c_gruppo_categoria = 'NUM' AND c_valore <> "
                        "'X0012'")
                  .AsString(),
              "000120");
}

} // namespace
