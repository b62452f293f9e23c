// Numerators on a connected manager: numbers from the numbering procedure on the
// secondary connection, creation of a missing numerator or year in an auxiliary
// transaction, the custom-numbering list, blocked years, failures that leave
// nothing half-written, and the package-number text.
#include "core/TKLNumeratori.h"
#include "SchemaDatiArticoloProva.h"
#include "core/KLDatabase.h"
#include "core/KLExcW9.h"
#include "core/TKLGestoreConnessioni.h"
#include "core/TdtmStoreProcedure.h"
#include "fixtures/FaultSweep.h"
#include "fixtures/TestDatabase.h"
#include "platform/data/sqlite/SqliteBackend.h"
#include "platform/rtl/ScratchFolderProva.h"

#include <sqlite3.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

namespace {

// Points the interpreter look-up at the built interpreter for the life of the object.
class InterpreteCompilato : public rtl_test::ScopedEnv {
public:
    // The string holding the interpreter path is a temporary, so the pointer from c_str() is valid
    // only until the ScopedEnv constructor has returned.
    InterpreteCompilato()
        : ScopedEnv(TKLGestoreConnessioni::VariabilePercorsoInterprete,
                    (std::string(KELO_BUILD_DIR) + "/lib/Interprete.so").c_str()) {}
};

// Fixture for the tests that need a database. Member order matters: the interpreter path is set
// before the database and the manager are made, and since members die in reverse order the manager
// goes first, while its database file and the environment setting still exist.
class NumeratoriTest : public ::testing::Test {
protected:
    InterpreteCompilato interprete_;
    fixtures::TestDatabase db_;
    std::unique_ptr<TKLGestoreConnessioni> manager_;

    // Builds the manager on first use and returns the same one afterwards. The delay lets a test
    // store rows, replace a procedure or rebuild tables through db_ before the manager opens the
    // database at the same path.
    TKLGestoreConnessioni& Manager() {
        if (!manager_) {
            manager_ = std::make_unique<TKLGestoreConnessioni>(nullptr, nullptr, nullptr, nullptr, nullptr,
                                                               nullptr, nullptr, nullptr, true, "");
            manager_->InizializzaLocalDB("", db_.Path());
        }
        return *manager_;
    }
    // Takes one number with a numerator object made for this call, so consecutive numbers can only
    // come from what the database remembers. The start value -1 shows up in the comparison if the
    // call returns without setting the number.
    int Numero(const std::string& codice, int anno = 0) {
        TKLNumeratori n(&Manager());
        int numero = -1;
        n.NuovoProgressivoNumeratore(anno, codice, numero);
        return numero;
    }
    // Stores a year whose last issued number is ultimo, so the next one expected is ultimo + 1.
    // The numerator row is inserted only when the code has none: a second call for the same code
    // adds just a year, and the partenza of the first call stands.
    void Anno(const std::string& codice, int anno, int ultimo, int partenza = 3, int bloccato = 0) {
        if (db_.Count("tab_numeratori", "c_numeratore = '" + codice + "'") == 0)
            db_.Insert("tab_numeratori", {{"c_numeratore", codice}, {"fg_partenza_numeratore", partenza}});
        db_.Insert("tab_numeratori_anni", {{"c_numeratore", codice},
                                           {"n_anno", anno},
                                           {"n_ultimo_protocollo", ultimo},
                                           {"fg_anno_bloccato", bloccato}});
    }
    // Reads the stored last number through the fixture's own access, not through the manager under
    // test.
    int64_t Ultimo(const std::string& codice, int anno) {
        return db_
            .Scalar("SELECT n_ultimo_protocollo FROM tab_numeratori_anni WHERE c_numeratore = '" + codice +
                    "' AND n_anno = " + std::to_string(anno))
            .AsInt64();
    }
    int64_t Anni(const std::string& codice) {
        return db_.Count("tab_numeratori_anni", "c_numeratore = '" + codice + "'");
    }
};

// Runs the action and returns a copy of the KLExcW9 it raises, so the caller can look at it after
// the handler has ended. Without one there is nothing to return, so the test is marked failed and
// left by another exception; other exception types pass straight through.
template <class F> const KLExcW9 Errore(F&& azione) {
    try {
        azione();
    } catch (const KLExcW9& e) {
        return e;
    }
    ADD_FAILURE() << "no KLExcW9 raised";
    throw std::runtime_error("no KLExcW9 raised");
}

// The first call has to create both the numerator and its year 0; the next two increment that same
// year row, which is why the last number is 3 while the count of years stays 1.
TEST_F(NumeratoriTest, FreshDatabaseNumbersOneTwoThree) {
    EXPECT_EQ(Numero("SCT"), 1);
    EXPECT_EQ(Numero("SCT"), 2);
    EXPECT_EQ(Numero("SCT"), 3);
    EXPECT_EQ(Ultimo("SCT", 0), 3);
    EXPECT_EQ(Anni("SCT"), 1);
    // The numerator row was made with the known code's texts and flags.
    EXPECT_EQ(db_.Scalar("SELECT ds_numeratore FROM tab_numeratori WHERE c_numeratore = 'SCT'").AsString(),
              "Numeratore Scheda Tecnica");
    EXPECT_EQ(db_.Scalar("SELECT fg_partenza_numeratore FROM tab_numeratori WHERE c_numeratore = 'SCT'")
                  .AsInteger(),
              3);
    // The manager made its holder once; the numbers are taken on the secondary connection.
    TdtmStoreProcedure* holder = Manager().dtmStoreProcedure();
    EXPECT_EQ(Manager().dtmStoreProcedure(), holder);
    // Being on the secondary connection is what lets a number outlive a rollback on the main one;
    // the article reader stays on the primary connection.
    EXPECT_EQ(holder->stpNuovoProgressivoNumeratore->Query()->GetConnection(),
              Manager().ConnessioneSecondaria());
    EXPECT_EQ(holder->stpLeggiDatiArticoli->ConnessionePrimaria(), Manager().ConnessionePrimaria());
    EXPECT_FALSE(holder->SonoInUnDBRivenditore());
    // Taking a number also stamps the year row with a date.
    EXPECT_FALSE(db_.Scalar("SELECT dt_ultimo_protocollo FROM tab_numeratori_anni WHERE c_numeratore = 'SCT'")
                     .IsNull());
}

// With the year already stored at 41 the number is 41 + 1 = 42, written back to the same row; no
// second year appears.
TEST_F(NumeratoriTest, ExistingYearTakesTheProceduresNumber) {
    Anno("ALI", 0, 41);
    EXPECT_EQ(Numero("ALI"), 42);
    EXPECT_EQ(Ultimo("ALI", 0), 42);
    EXPECT_EQ(Anni("ALI"), 1);
}

TEST_F(NumeratoriTest, MissingYearIsCreatedOnceFromTheLatestYear) {
    struct Caso {
        int partenza;
        int atteso;
    };
    // With partenza 3 the new year goes on from the latest one, 57 + 1 = 58; with partenza 1 it
    // starts again at 1. The 2024 row ending at 12 is there to catch a wrong choice of year, which
    // would give 13.
    for (Caso c : {Caso{3, 58}, Caso{1, 1}}) {
        SCOPED_TRACE(c.partenza);
        std::string codice = "N" + std::to_string(c.partenza);
        Anno(codice, 2024, 12, c.partenza);
        Anno(codice, 2025, 57, c.partenza);
        EXPECT_EQ(Numero(codice, 2026), c.atteso);
        // The second call finds the 2026 row made by the first, so it increments it and adds no
        // other; the 2025 row it was derived from keeps its 57.
        EXPECT_EQ(Numero(codice, 2026), c.atteso + 1);
        EXPECT_EQ(db_.Count("tab_numeratori_anni", "c_numeratore = '" + codice + "' AND n_anno = 2026"), 1);
        EXPECT_EQ(Ultimo(codice, 2025), 57);
    }
}

// A code without preset texts and flags is stored with the values the constructor gives the
// object, the ones ConstructorDefaults checks. With partenza 1 the year 2026 begins at 1.
TEST_F(NumeratoriTest, UnknownCodeIsCreatedWithTheObjectsDefaults) {
    EXPECT_EQ(Numero("XYZ", 2026), 1);
    EXPECT_EQ(db_.Count("tab_numeratori", "c_numeratore = 'XYZ' AND fg_partenza_numeratore = 1 AND "
                                          "fg_tipo_numeratore = 1 AND fg_default = 1 AND c_documento = 0"),
              1);
    EXPECT_EQ(Numero("XYZ", 2026), 2);
}

// Here the procedure itself finds the year blocked, so the error is 108750 raised directly, and
// the stored 7 must not have moved.
TEST_F(NumeratoriTest, BlockedYearRaisesNamingCodeAndYear) {
    Anno("SCT", 0, 7, 3, 1);
    KLExcW9 e = Errore([&] { Numero("SCT"); });
    EXPECT_EQ(e.Messaggio(), 108750);
    EXPECT_NE(std::string(e.what()).find("NUMERATORE SCT ANNO 0 BLOCCATO"), std::string::npos) << e.what();
    EXPECT_EQ(Ultimo("SCT", 0), 7);
}

TEST_F(NumeratoriTest, YearCreatedMeanwhileIsIncrementedOrRefusedWhenBlocked) {
    // The procedure answers as if the year did not exist yet; another process has made it since.
    db_.AddProcedure(
        "w9_sp_get_ultimo_numero",
        "@c_numeratore varchar(20), @n_anno int, @n_ultimo_protocollo int OUTPUT, @esiste_anno int OUTPUT, "
        "@fg_anno_bloccato int OUTPUT",
        "", "SELECT 0 AS n_ultimo_protocollo WHERE 1 = 0");
    Anno("SCT", 0, 30);
    Anno("ALI", 0, 40, 3, 1);
    // The creation path must increment the row it finds, 30 + 1 = 31, instead of inserting a
    // second year 0.
    EXPECT_EQ(Numero("SCT"), 31);
    EXPECT_EQ(Anni("SCT"), 1);
    KLExcW9 e = Errore([&] { Numero("ALI"); });
    // On this path the block is found inside the auxiliary transaction, so the caller gets the
    // general error 106239, with the blocked-year text carried in MessaggioExc. When the procedure
    // reports the block, the number is 108750 instead.
    EXPECT_EQ(e.Messaggio(), 106239);
    EXPECT_NE(std::string(e.what()).find("NUMERATORE ALI"), std::string::npos) << e.what();
    EXPECT_NE(e.MessaggioExc().find("NUMERATORE ALI ANNO 0 BLOCCATO"), std::string::npos) << e.MessaggioExc();
    // The increment of the blocked year was rolled back with the auxiliary transaction.
    EXPECT_EQ(Ultimo("ALI", 0), 40);
    EXPECT_FALSE(Manager().KLDB_InTransactionAusiliaria());
}

// Numbers are taken for two codes while a main transaction is open, and that transaction is then
// rolled back. The counters must go on from where they were, SCT from 2 to 3 and ALI from 1 to 2,
// so a rollback leaves a gap and never hands out the same number twice.
TEST_F(NumeratoriTest, NumbersSurviveARolledBackMainTransaction) {
    TKLGestoreConnessioni& m = Manager();
    KLDBTipoTransazione t = m.KLDB_ApriTransazione();
    m.ConnessionePrimaria()->ExecSQL("INSERT INTO tab_valori_aziendali (c_gruppo_utenti, c_programma, dato, "
                                     "valore) VALUES ('*', '*', 'X', '1')");
    EXPECT_EQ(Numero("SCT"), 1);
    EXPECT_EQ(Numero("ALI"), 1);
    EXPECT_EQ(Numero("SCT"), 2);
    m.KLDB_RollbackTransazione(t);
    EXPECT_EQ(Numero("ALI"), 2);
    EXPECT_EQ(Numero("SCT"), 3);
    // The row written in the main transaction is gone, which proves that the rollback really undid
    // something and that the counters were outside it.
    EXPECT_EQ(db_.Count("tab_valori_aziendali", "dato = 'X'"), 0);
    EXPECT_EQ(Ultimo("SCT", 0), 3);
    EXPECT_EQ(Ultimo("ALI", 0), 2);
}

TEST_F(NumeratoriTest, CustomNumberingListChoosesTheCustomProcedure) {
    // The custom procedure answers a constant 900 for an existing, unblocked year. No standard
    // counter in this test could reach that value, so 900 tells which of the two procedures was
    // called.
    db_.AddProcedure(
        "vk_sp_get_ultimo_numero_pers",
        "@c_numeratore varchar(20), @n_anno int, @n_ultimo_protocollo int OUTPUT, @esiste_anno int OUTPUT, "
        "@fg_anno_bloccato int OUTPUT",
        "", "SELECT 900 AS n_ultimo_protocollo, 1 AS esiste_anno, 0 AS fg_anno_bloccato");
    // The list holds codes separated by semicolons. It is stored before the first number is asked
    // for, since a missing entry is written with its default at that moment.
    db_.Insert("tab_valori_aziendali", {{"c_gruppo_utenti", "*"},
                                        {"c_programma", "*"},
                                        {"dato", "NUMERATORI CON NUMERAZIONE CUSTOM"},
                                        {"valore", "SCT;CO"}});
    EXPECT_EQ(Numero("SCT"), 900);
    EXPECT_EQ(Numero("CO"), 900);
    EXPECT_EQ(Numero("ALI"), 1);
    EXPECT_EQ(Numero("sct"), 1); // the list is case-sensitive
}

// No list is stored beforehand. Asking for a number writes the entry, exactly once, and the number
// 1 comes from the standard procedure.
TEST_F(NumeratoriTest, EmptyCustomListIsWrittenWithItsDefaultAndUsesTheStandardProcedure) {
    EXPECT_EQ(Numero("SCT"), 1);
    EXPECT_EQ(db_.Count("tab_valori_aziendali", "dato = 'NUMERATORI CON NUMERAZIONE CUSTOM'"), 1);
}

// The numerator needs the auxiliary transaction for itself, so it refuses to work inside one the
// caller has already opened.
TEST_F(NumeratoriTest, OpenAuxiliaryTransactionIsRefused) {
    TKLGestoreConnessioni& m = Manager();
    m.KLDB_ApriSempreNuovaTransazioneAusiliaria();
    KLExcW9 e = Errore([&] { Numero("SCT"); });
    EXPECT_EQ(e.Messaggio(), 100047);
    EXPECT_NE(std::string(e.what()).find("TRANSAZIONE AUSILIARIA GIA' APERTA IN REPERIMENTO NUMERATORE SCT"),
              std::string::npos);
    // The refusal also closes the transaction the caller had opened. The next call can then work
    // normally, and it gets 1 because the refused call used up no number.
    EXPECT_FALSE(m.KLDB_InTransactionAusiliaria());
    EXPECT_EQ(Numero("SCT"), 1);
}

TEST_F(NumeratoriTest, BlankCodeIsRefusedBeforeAnyStatement) {
    // A code made only of spaces counts as blank, like an empty one. The error number is the same
    // as for an open auxiliary transaction, so only the text tells the two cases apart.
    for (const char* codice : {"", "   "}) {
        KLExcW9 e = Errore([&] { Numero(codice); });
        EXPECT_EQ(e.Messaggio(), 100047);
    }
    EXPECT_EQ(db_.Count("tab_numeratori"), 0);
    EXPECT_EQ(db_.Count("tab_numeratori_anni"), 0);
}

TEST_F(NumeratoriTest, FailureWhileCreatingLeavesNoRows) {
    // The year row cannot be inserted: the numerator row inserted before it must go too.
    sqlite3* handle = data::sqlite::Handle(*db_.Connection().GetBackend());
    // RAISE(ABORT) undoes only the failing statement and leaves the transaction open. The
    // numerator row inserted earlier therefore disappears only if the code rolls the auxiliary
    // transaction back itself.
    ASSERT_EQ(sqlite3_exec(handle,
                           "CREATE TRIGGER aux.kl_prova_anni BEFORE INSERT ON tab_numeratori_anni "
                           "BEGIN SELECT RAISE(ABORT, 'prova'); END",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    KLExcW9 e = Errore([&] { Numero("SCT"); });
    EXPECT_EQ(e.Messaggio(), 106239);
    EXPECT_NE(std::string(e.what()).find("ERRORE IN GENERAZIONE NUOVO PROGRESSIVO PER NUMERATORE SCT"),
              std::string::npos);
    EXPECT_EQ(db_.Count("tab_numeratori"), 0);
    EXPECT_EQ(db_.Count("tab_numeratori_anni"), 0);
    EXPECT_FALSE(Manager().KLDB_InTransactionAusiliaria());
    // Once the obstacle is removed the same code gets 1, so the failed attempt left no counter
    // behind.
    ASSERT_EQ(sqlite3_exec(handle, "DROP TRIGGER aux.kl_prova_anni", nullptr, nullptr, nullptr), SQLITE_OK);
    EXPECT_EQ(Numero("SCT"), 1);
}

// A manager on a fresh database whose custom-numbering list is already stored, so
// the numerator's own statements are the ones a sweep fails.
struct MondoNumeratori {
    // The same member order as in the fixture: environment, database, manager, destroyed the other
    // way round.
    InterpreteCompilato interprete;
    fixtures::TestDatabase db;
    std::unique_ptr<TKLGestoreConnessioni> manager;
    // Prepares the rows for the three sweep cases before the manager opens the database. N3 has
    // only 2025, ending at 57, so asking for 2026 must create a year; ALI has year 0 at 41; SCT is
    // left out so that it must be created whole.
    MondoNumeratori() {
        db.Insert("tab_valori_aziendali", {{"c_gruppo_utenti", "*"},
                                           {"c_programma", "*"},
                                           {"dato", "NUMERATORI CON NUMERAZIONE CUSTOM"},
                                           {"valore", ""}});
        db.Insert("tab_numeratori", {{"c_numeratore", "N3"}, {"fg_partenza_numeratore", 3}});
        db.Insert("tab_numeratori_anni",
                  {{"c_numeratore", "N3"}, {"n_anno", 2025}, {"n_ultimo_protocollo", 57}});
        db.Insert("tab_numeratori", {{"c_numeratore", "ALI"}, {"fg_partenza_numeratore", 3}});
        db.Insert("tab_numeratori_anni",
                  {{"c_numeratore", "ALI"}, {"n_anno", 0}, {"n_ultimo_protocollo", 41}});
        manager = std::make_unique<TKLGestoreConnessioni>(nullptr, nullptr, nullptr, nullptr, nullptr,
                                                          nullptr, nullptr, nullptr, true, "");
        manager->InizializzaLocalDB("", db.Path());
    }
};

TEST(NumeratoriGuasti, AFailureAtAnyStatementLeavesNoRowAndTheNextCallNumbersAsIfNoneHadFailed) {
    struct Caso {
        const char* codice;
        int anno;
        int atteso;
    };
    // A new numerator and year; a new year that continues the latest one; an existing year.
    for (Caso c : {Caso{"SCT", 0, 1}, Caso{"N3", 2026, 58}, Caso{"ALI", 0, 42}}) {
        SCOPED_TRACE(c.codice);
        fixtures::FaultSweep<MondoNumeratori> sweep;
        // Tells the sweep which database belongs to each world it works on.
        sweep.database = [](MondoNumeratori& m) { return &m.db; };
        // A failed statement must not leave the auxiliary transaction open, because the next
        // request for a number would then be refused.
        sweep.afterFailure = [](MondoNumeratori& m, const fixtures::FaultPoint&) {
            EXPECT_FALSE(m.manager->KLDB_InTransactionAusiliaria());
        };
        // The action makes its own numerator object, so nothing held in memory by a failed attempt
        // can help or disturb another one.
        const fixtures::FaultSweepResult r = fixtures::SweepFaults(sweep, [&](MondoNumeratori& m) {
            TKLNumeratori n(m.manager.get());
            int numero = -1;
            n.NuovoProgressivoNumeratore(c.anno, c.codice, numero);
            return numero;
        });
        // Guards against a sweep that passes because it had little to fail. Creating a numerator
        // or a year takes at least five statements; the existing year, recognised by its expected
        // 42, needs at least one.
        EXPECT_GE(r.statements, c.atteso == 42 ? 1u : 5u);
        // The number itself, from an undisturbed run.
        MondoNumeratori m;
        TKLNumeratori n(m.manager.get());
        int numero = -1;
        n.NuovoProgressivoNumeratore(c.anno, c.codice, numero);
        EXPECT_EQ(numero, c.atteso);
    }
}

// NuovoNumeroCollo takes its code and year from the object, so both are set first. Each call takes
// the next number and formats it: 1 becomes 000001 with six digits, then 2 becomes 000002.
TEST_F(NumeratoriTest, PackageNumberUsesTheCompanyDigits) {
    TKLNumeratori n(&Manager());
    n.Set_c_numeratore("CO");
    n.Set_n_anno(0);
    std::string collo;
    n.NuovoNumeroCollo(collo);
    EXPECT_EQ(collo, "000001");
    n.NuovoNumeroCollo(collo);
    EXPECT_EQ(collo, "000002");
}

TEST_F(NumeratoriTest, DealerDatabaseGivesTheHolderWideDescriptions) {
    // A dealer database keeps article descriptions in wide columns: the manager's probe
    // tells the holder, whose full and Esp readers then bind wide-text fields.
    for (const char* t : {"art_generali", "art_gestionali", "art_gestionali_magazzino",
                          "articolo_scheda_tecnica", "art_codici_magazzino_scheda", "schede_tecniche"})
        db_.Exec(std::string("DROP TABLE ") + t);
    // The tables are rebuilt with wide columns before the first call to Manager(), so that the
    // manager only ever sees the dealer layout.
    db_.Exec(fixtures::GeneraTabelleDatiArticolo(true));
    // The text ends in multi-byte UTF-8 characters, so reading it back unchanged shows that the
    // description was not narrowed on the way.
    const std::string testo = "Anta \xe6\x9d\xb1\xe4\xba\xac";
    db_.Insert("art_generali", {{"c_articolo", "ART1"}, {"ds_estesa", testo}});
    db_.Insert("articolo_scheda_tecnica",
               {{"c_magazzino_ast", "*"}, {"c_articolo", "ART1"}, {"c_scheda", "SC1"}});
    TdtmStoreProcedure* holder = Manager().dtmStoreProcedure();
    EXPECT_TRUE(holder->SonoInUnDBRivenditore());
    holder->stpLeggiDatiArticoliEsp->LoadDati("ART1", "SC1");
    EXPECT_EQ(holder->stpLeggiDatiArticoliEsp->ds_estesa(), testo);
    // Equal text alone could come from a narrow field too; the field type confirms the wide
    // binding.
    EXPECT_EQ(holder->stpLeggiDatiArticoliEsp->Query()->FindField("ds_estesa")->DataType(),
              data::FieldType::WideString);
}

TEST(Numeratori, KnownCodesSetTextsAndFlags) {
    struct Caso {
        const char* codice;
        const char* ds;
        const char* abbr;
        int partenza, controllo, documento, fg_default;
    };
    for (Caso c : {Caso{"OC0", "Numeratore Ordini Clienti", "Num. Ord. Cli.", 1, 1, 1, 1},
                   Caso{"SPE", "Numeratore Protocolli Spedibilità", "Num. Prot. Spe.", 3, 1, 0, 1},
                   Caso{"BIN", "Numeratore Bolle Interno", "Num. Bol. Int.", 1, 1, 2, 0},
                   Caso{"BEC", "Numeratore Bolle Conto Lavoro", "Num. Int. C. L.", 1, 0, 37, 1},
                   Caso{"SSC", "Numeratore Codici SSCC", "Num. SSCC", 1, 1, 0, 1}}) {
        SCOPED_TRACE(c.codice);
        // Setting a code works purely in memory, so no manager is needed here.
        TKLNumeratori n(nullptr);
        // The type is moved away from its constructor default of 1 first; otherwise the later
        // check for 1 would pass even if setting the code did not touch it.
        n.Set_fg_tipo_numeratore(5);
        n.Set_c_numeratore(c.codice);
        EXPECT_EQ(n.ds_numeratore(), c.ds);
        EXPECT_EQ(n.ds_abbr_numeratore(), c.abbr);
        EXPECT_EQ(n.fg_tipo_numeratore(), 1);
        EXPECT_EQ(n.fg_partenza_numeratore(), c.partenza);
        EXPECT_EQ(n.fg_controllo_sequenza(), c.controllo);
        EXPECT_EQ(n.c_documento(), c.documento);
        EXPECT_EQ(n.fg_default(), c.fg_default);
    }
    // Another code leaves the fields as they were (codes are compared exactly).
    TKLNumeratori n(nullptr);
    n.Set_c_numeratore("SCT");
    // Only the code changes to sct; the texts and the partenza 3 still come from SCT. An object
    // reused for a code without presets therefore keeps the previous code's values.
    n.Set_c_numeratore("sct");
    EXPECT_EQ(n.c_numeratore(), "sct");
    EXPECT_EQ(n.ds_numeratore(), "Numeratore Scheda Tecnica");
    EXPECT_EQ(n.fg_partenza_numeratore(), 3);
}

// These defaults are what ends up in the database when an unknown code is created.
TEST(Numeratori, ConstructorDefaults) {
    TKLNumeratori n(nullptr);
    EXPECT_EQ(n.fg_tipo_numeratore(), 1);
    EXPECT_EQ(n.fg_partenza_numeratore(), 1);
    EXPECT_EQ(n.fg_controllo_sequenza(), 0);
    EXPECT_EQ(n.fg_default(), 1);
    EXPECT_EQ(n.c_documento(), 0);
    EXPECT_EQ(n.n_anno(), 0);
    EXPECT_EQ(n.c_numeratore(), "");
    EXPECT_EQ(n.ds_numeratore(), "");
}

// A number that fits in n digits is padded with zeros. Beyond that the first character becomes a
// letter and the rest counts in base 36 from the first number that did not fit. The upper limit is
// 26 * 36^(n-1), included; above it the plain number is returned.
TEST(Numeratori, FormattaNumeroCollo) {
    struct Caso {
        int64_t n, k;
        const char* atteso;
    };
    for (Caso c :
         {Caso{6, 42, "000042"}, Caso{6, 999999, "999999"}, Caso{6, 1000000, "A00000"},
          Caso{6, 1000035, "A0000Z"}, Caso{6, 1000036, "A00010"}, Caso{6, 484729408, "J00000"},
          Caso{6, 605661760, "I00000"}, Caso{6, 1572120576, "ZZEIE8"}, Caso{6, 1572120577, "1572120577"},
          Caso{13, 5, "5"}, Caso{12, 5, "000000000005"}, Caso{4, 10000, "A000"}, Caso{4, 1213056, "ZSA8"},
          Caso{1, 9, "9"}, Caso{1, 10, "A"}, Caso{1, 26, "Q"}, Caso{1, 27, "27"}, Caso{0, 7, "7"}}) {
        EXPECT_EQ(TKLNumeratori::FormattaNumeroCollo(c.n, c.k), c.atteso) << c.n << " " << c.k;
    }
}

} // namespace
