// The connection manager: connect modes, ownership, transactions, progress stack,
// dealer-database probe, loading of the expression interpreter and the temporary
// configuration copy.
#include "core/TKLGestoreConnessioni.h"
#include "core/KLAPPENV.h"
#include "core/KLDatabase.h"
#include "core/KLExcW9.h"
#include "core/KLUtilita.h"
#include "core/TKLCSTAppCRReports.h"
#include "core/TKLGesDatiAziendali.h"
#include "core/TKLGesPrezziOrdine.h"
#include "core/TKLGestoreCRApplication.h"
#include "core/TPrinter.h"
#include "core/TQueryW9.h"
#include "core/TdmBuffers.h"
#include "core/TdtmStoreProcedure.h"
#include "core/TdtmStoreProcedureMRPATP.h"
#include "fixtures/TestDatabase.h"
#include "fixtures/TextFiles.h"
#include "platform/data/DataError.h"
#include "platform/rtl/Folders.h"
#include "platform/rtl/IniFile.h"
#include "platform/rtl/ScratchFolderProva.h"
#include "platform/rtl/System.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

// KELO_BUILD_DIR has to be supplied by the build as a string. The interpreter libraries, real and
// fake, are looked for below it, so they must be built before these tests run.
std::string BuildDir() {
    return KELO_BUILD_DIR;
}
std::string RealInterpreter() {
    return BuildDir() + "/lib/Interprete.so";
}
std::string FakeInterpreter(const std::string& name) {
    return BuildDir() + "/tests/fake_interpreter/" + name + ".so";
}

// Points the interpreter look-up at a file for the life of the object.
class InterpreterPath : public rtl_test::ScopedEnv {
public:
    // An empty path removes the setting.
    explicit InterpreterPath(const std::string& path)
        : ScopedEnv(TKLGestoreConnessioni::VariabilePercorsoInterprete,
                    path.empty() ? nullptr : path.c_str()) {}
};

// The true flag and the null pointers select the mode in which the manager makes its own objects.
// The constructor already loads the interpreter, so an InterpreterPath must be in force before
// this is called. No database is opened here: that takes one of the connect calls. With an empty
// iniPath the manager picks the KELO.INI path itself.
std::unique_ptr<TKLGestoreConnessioni> OwnManager(const std::string& iniPath = "") {
    return std::make_unique<TKLGestoreConnessioni>(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                                                   nullptr, nullptr, true, iniPath);
}

// Binary mode keeps the line ends exactly as the test wrote them, CRLF or LF, and truncation lets
// one case replace the file of the case before.
void WriteFile(const std::string& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
}

// The catalogue number of an exception of the system, 0 for any other.
template <class F> int MessageOf(F&& action) {
    // Exceptions of other types are not caught, so they reach the test and fail it with their own
    // text.
    try {
        action();
    } catch (const KLExcW9& e) {
        return e.Messaggio();
    }
    // An action that throws nothing also ends here. The callers compare with a non-zero number, so
    // a missing exception fails the comparison.
    return 0;
}

class ManagerTest : public ::testing::Test {
protected:
    // Declared before db_, so the setting is in place before the database and the managers are
    // made, and is undone only after both are gone.
    InterpreterPath interpreter_{RealInterpreter()};
    fixtures::TestDatabase db_;

    // Makes an owning manager and connects it to the file of db_. The counts below go through db_
    // and not through the manager, so they show what has really been committed.
    std::unique_ptr<TKLGestoreConnessioni> Connected() {
        auto manager = OwnManager();
        manager->InizializzaLocalDB("", db_.Path());
        return manager;
    }
    // Rows of tab_valori_aziendali written by the tests (main file).
    int64_t MainRows() { return db_.Count("tab_valori_aziendali", "dato = 'PROVA TRANSAZIONE'"); }
    // Rows of tab_numeratori written by the tests (file of the auxiliary transactions).
    int64_t AuxRows() { return db_.Count("tab_numeratori", "c_numeratore = 'PROVA'"); }
    // Goes through the primary connection and so joins the main transaction when one is open;
    // without one the row is committed at once. The text in dato must stay the same as in the
    // filter of MainRows.
    static void WriteMain(TKLGestoreConnessioni& m) {
        m.ConnessionePrimaria()->ExecSQL(
            "INSERT INTO tab_valori_aziendali (c_gruppo_utenti, c_programma, dato, valore) "
            "VALUES ('*', '*', 'PROVA TRANSAZIONE', '1')");
    }
    // The secondary connection carries the auxiliary transaction. Main and auxiliary writes use
    // different tables so that a test can keep both transactions open and count their results
    // apart.
    static void WriteAux(TKLGestoreConnessioni& m) {
        m.ConnessioneSecondaria()->ExecSQL("INSERT INTO tab_numeratori (c_numeratore) VALUES ('PROVA')");
    }
};

// ---------------------------------------------------------------- connect modes

TEST_F(ManagerTest, LocalDatabaseOpensTwoConnectionsOnTheFileAndLoadsTheInterpreter) {
    auto m = Connected();
    // ASSERT stops the test on a null connection, because the lines below dereference both
    // pointers.
    ASSERT_NE(m->ConnessionePrimaria(), nullptr);
    ASSERT_NE(m->ConnessioneSecondaria(), nullptr);
    EXPECT_NE(m->ConnessionePrimaria(), m->ConnessioneSecondaria());
    EXPECT_TRUE(m->ConnessionePrimaria()->Connected());
    EXPECT_TRUE(m->ConnessioneSecondaria()->Connected());
    EXPECT_EQ(m->ConnessioneSecondaria()->Params().initialFileName, db_.Path());

    // Both connections reach the same database.
    WriteMain(*m);
    EXPECT_EQ(MainRows(), 1);
    // The row was written through the primary connection. Reading it back through the secondary
    // one shows that both are on the same data and not merely both open.
    TQueryW9 q;
    q.SetConnection(m->ConnessioneSecondaria());
    q.SQL.Add("SELECT COUNT(*) AS n FROM tab_valori_aziendali WHERE dato = 'PROVA TRANSAZIONE'");
    q.Open();
    EXPECT_EQ(q.Fields(0)->AsInteger(), 1);

    // CreaConnessione gives back the mode flag passed to the constructor: true here, false in the
    // shared mode test. An environment made by the manager runs in tymodBatch, while a borrowed
    // one keeps its own mode.
    EXPECT_TRUE(m->CreaConnessione());
    EXPECT_EQ(m->KLGesAPPENV()->fg_esecuzione(), KLtyModalitaAPPENV::tymodBatch);
    // The objects the manager makes for itself must work on its primary connection; on any other
    // they would not see the work of an open main transaction.
    EXPECT_EQ(m->dbqryglobal()->GetConnection(), m->ConnessionePrimaria());
    EXPECT_EQ(m->KLGesDatiAziendali()->Database(), m->ConnessionePrimaria());
    EXPECT_EQ(m->dmBuffers()->ConnessionePrimaria(), m->ConnessionePrimaria());
    EXPECT_EQ(m->KLCSTAppCRReports()->Stampante(), m->Stampante());
    EXPECT_NE(m->KLGesPrezziOrdine(), nullptr);
    // The real interpreter reports 2 and fake_interprete_v1 reports 1, so the number also tells
    // which library was loaded.
    EXPECT_EQ(m->VersioneInterprete(), 2);
    EXPECT_NE(m->get_InstanceByNameInterprete, nullptr);
}

TEST_F(ManagerTest, ConnectingFromAnotherConnectionOpensBothOnTheSameDatabase) {
    KLDatabase source;
    db_.Open(source);
    auto m = TKLGestoreConnessioni::CreateFromConnection(&source, "");
    EXPECT_TRUE(m->ConnessionePrimaria()->Connected());
    EXPECT_TRUE(m->ConnessioneSecondaria()->Connected());
    // The manager opens connection objects of its own from the settings of the source, which is
    // why the source can stay open after the manager is destroyed.
    EXPECT_NE(m->ConnessionePrimaria(), &source);
    WriteMain(*m);
    EXPECT_EQ(MainRows(), 1);
    // The second write uses the secondary connection and the table of the auxiliary transactions,
    // so both connections are proved to reach the files of db_.
    WriteAux(*m);
    EXPECT_EQ(AuxRows(), 1);
    // The connection it was made from is not taken over.
    m.reset();
    EXPECT_TRUE(source.Connected());
}

TEST_F(ManagerTest, ASecondConnectRunsAgainOnTheSameConnectionObjects) {
    auto m = Connected();
    // Code that holds these pointers relies on them across a second connect: the objects are
    // reconnected, not replaced. The addresses are kept here to be compared afterwards.
    KLDatabase* primary = m->ConnessionePrimaria();
    KLDatabase* secondary = m->ConnessioneSecondaria();
    fixtures::TestDatabase other;
    m->InizializzaLocalDB("", other.Path());
    EXPECT_EQ(m->ConnessionePrimaria(), primary);
    EXPECT_EQ(m->ConnessioneSecondaria(), secondary);
    EXPECT_TRUE(primary->Connected());
    EXPECT_TRUE(secondary->Connected());
    // One write per connection. Zero rows in the first database and one in the other show that
    // both connections moved and neither stayed behind on the old file.
    WriteMain(*m);
    WriteAux(*m);
    EXPECT_EQ(MainRows(), 0);
    EXPECT_EQ(AuxRows(), 0);
    EXPECT_EQ(other.Count("tab_valori_aziendali", "dato = 'PROVA TRANSAZIONE'"), 1);
    EXPECT_EQ(other.Count("tab_numeratori", "c_numeratore = 'PROVA'"), 1);
}

TEST_F(ManagerTest, ConnectingFromParametersHandsThemToTheServerConnection) {
    // There is no SQL Server here: the connect attempt fails with the driver's
    // error, after the parameters were set on the primary connection.
    auto m = OwnManager();
    // Only the database error is accepted. FAIL leaves the test at once if the call returns, and
    // an exception of another type is not caught here and fails the test too.
    try {
        m->InizializzaDaParametri("127.0.0.1", "utente", "segreto", "kelodb", 8192, 300000, false);
        FAIL() << "no SQL Server should be reachable";
    } catch (const data::EDatabaseError& e) {
        EXPECT_FALSE(std::string(e.what()).empty());
    }
    // The settings stay on the connection after the failed attempt, so they can be checked without
    // a server.
    const auto& p = m->ConnessionePrimaria()->Params();
    EXPECT_EQ(p.kind, data::BackendKind::Odbc);
    EXPECT_EQ(p.server, "127.0.0.1");
    EXPECT_EQ(p.database, "kelodb");
    EXPECT_EQ(p.userName, "utente");
    EXPECT_EQ(p.password, "segreto");
    EXPECT_EQ(p.packetSize, 8192);
    EXPECT_EQ(p.lockTimeout, 300000);
    EXPECT_FALSE(p.trusted);
    EXPECT_EQ(p.applicationName, KLNomeApplicazione);
    EXPECT_FALSE(m->ConnessionePrimaria()->Connected());
    // The secondary connection is attempted only after the primary one.
    EXPECT_TRUE(m->ConnessioneSecondaria()->Params().server.empty());
}

TEST_F(ManagerTest, ConnectingFromTheConfigurationFileReadsSectionDB) {
    struct Case {
        std::string ini;
        std::string server, database, user, password;
        int packetSize, lockTimeout;
        bool trusted;
    };
    // The first case gives every value except Trusted, with CRLF line ends. The second gives only
    // the server and Trusted=1, with LF, so its other expected values are the defaults: database
    // sqlskelo, user sa, no password, packet size 4096 and lock timeout 300000.
    const std::vector<Case> cases = {
        {"[DB]\r\nServerName=127.0.0.1\r\nDatabaseFisico=kelodb\r\nUser=utente\r\nPassword=segreto\r\n"
         "PacketSize=8192\r\nLockTimeout=120000\r\n",
         "127.0.0.1", "kelodb", "utente", "segreto", 8192, 120000, false},
        {"[DB]\nServerName=127.0.0.1\nTrusted=1\n", "127.0.0.1", "sqlskelo", "sa", "", 4096, 300000, true},
    };
    const fs::path folder = fs::path(db_.Path()).parent_path();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.ini);
        const std::string ini = (folder / "KELO.INI").string();
        WriteFile(ini, c.ini);
        // A new manager for each case keeps values read from the first file from passing as the
        // defaults expected of the second.
        auto m = OwnManager(ini);
        EXPECT_EQ(m->PathKeloIni(), ini);
        // The attempt must fail for lack of a server, but only after section DB has been read into
        // the parameters compared below.
        EXPECT_THROW(m->Inizializza(), data::EDatabaseError);
        const auto& p = m->ConnessionePrimaria()->Params();
        EXPECT_EQ(p.kind, data::BackendKind::Odbc);
        EXPECT_EQ(p.server, c.server);
        EXPECT_EQ(p.database, c.database);
        EXPECT_EQ(p.userName, c.user);
        EXPECT_EQ(p.password, c.password);
        EXPECT_EQ(p.packetSize, c.packetSize);
        EXPECT_EQ(p.lockTimeout, c.lockTimeout);
        EXPECT_EQ(p.trusted, c.trusted);
        EXPECT_EQ(p.applicationName, KLNomeApplicazione);
    }
}

TEST_F(ManagerTest, WithoutAPathTheUsersConfigurationFileIsUsed) {
    auto m = OwnManager();
    EXPECT_FALSE(m->PathKeloIni().empty());
    // Only the file name is compared, because the folder depends on the user running the tests.
    EXPECT_EQ(fs::path(m->PathKeloIni()).filename().string(), "KELO.INI");
}

// ---------------------------------------------------------------- ownership

TEST_F(ManagerTest, SharedModeUsesAndFreesNothingItWasGiven) {
    // Everything lent to the manager is declared outside the inner block, and the manager inside
    // it. Its destructor therefore runs while the lent objects are alive, and the lines after the
    // block can show that it freed none of them.
    KLDatabase primary, secondary;
    db_.Open(primary);
    db_.Open(secondary);
    KLAPPENV env;
    TKLGesDatiAziendali company(&primary, &env);
    TdmBuffers buffers(&primary, &company, &env);
    TPrinter printer;
    TKLGestoreCRApplication client(&primary, &env);
    TKLCSTAppCRReports reports(&primary, &company, &env, &client, &printer);
    {
        TKLGestoreConnessioni m(&primary, &secondary, &company, &env, &buffers, &client, &reports, &printer,
                                false, "");
        EXPECT_FALSE(m.CreaConnessione());
        EXPECT_EQ(m.ConnessionePrimaria(), &primary);
        EXPECT_EQ(m.ConnessioneSecondaria(), &secondary);
        EXPECT_EQ(m.KLGesDatiAziendali(), &company);
        EXPECT_EQ(m.KLGesAPPENV(), &env);
        EXPECT_EQ(m.dmBuffers(), &buffers);
        EXPECT_EQ(m.GestoreCRApplication(), &client);
        EXPECT_EQ(m.KLCSTAppCRReports(), &reports);
        EXPECT_EQ(m.Stampante(), &printer);
        EXPECT_EQ(m.dbqryglobal()->GetConnection(), &primary);
        // The execution mode of a borrowed environment is left alone.
        EXPECT_EQ(env.fg_esecuzione(), KLtyModalitaAPPENV::tymodInterattivo);
        // Connect modes do nothing in shared mode.
        KLDatabase other;
        // All four connect calls must return without an exception, even with a path that does not
        // exist and a server that is not there. The file name checked next shows that the lent
        // primary connection was not pointed elsewhere.
        m.InizializzaDaConnessione(&other);
        m.InizializzaLocalDB("", "/nonexistent/file.db");
        m.InizializzaDaParametri("127.0.0.1", "u", "p", "d", 4096, 300000, false);
        m.Inizializza();
        EXPECT_EQ(primary.Params().initialFileName, db_.Path());
        // Making a stored-procedure holder needs the dealer flag, which is read from the type of
        // ds_estesa, so the table has to exist before the two holders are asked for.
        primary.ExecSQL(
            "CREATE TABLE IF NOT EXISTS art_generali (c_articolo VARCHAR(20), ds_estesa NVARCHAR(80))");
        (void)m.dtmStoreProcedure();
        (void)m.dtmStoreProcedureMRPATP();
    }
    // Everything given is still alive and usable (AddressSanitizer reports any use after free).
    EXPECT_TRUE(primary.Connected());
    EXPECT_TRUE(secondary.Connected());
    primary.ExecSQL("INSERT INTO tab_numeratori (c_numeratore) VALUES ('PROVA')");
    // After this one call the stack holds exactly one entry, which also shows that the manager
    // left no message of its own in the borrowed environment.
    env.AddInStackStr("*", "TEST", "ancora vivo", 2);
    EXPECT_EQ(env.StackCount(), 1);
    buffers.RefreshAll();
    EXPECT_EQ(reports.Stampante(), &printer);
}

// ---------------------------------------------------------------- transactions

TEST_F(ManagerTest, NestedMainTransactionsLeaveTheOutcomeToTheOpener) {
    auto m = Connected();
    // The value returned by the open call says who owns the outcome. The first caller gets
    // kldbttApertaNuovaTransazione, a nested one kldbttGiaAperta, and each must hand its own value
    // back to commit or rollback.
    const auto outer = m->KLDB_ApriTransazione();
    EXPECT_EQ(outer, kldbttApertaNuovaTransazione);
    WriteMain(*m);
    const auto inner = m->KLDB_ApriTransazione();
    EXPECT_EQ(inner, kldbttGiaAperta);
    // With kldbttGiaAperta both commit and rollback are ignored. The row survives even the nested
    // rollback: the count goes from 0 to 1 when the outer value is committed.
    m->KLDB_CommitTransazione(inner);
    EXPECT_TRUE(m->ConnessionePrimaria()->InTransaction());
    m->KLDB_RollbackTransazione(inner);
    EXPECT_TRUE(m->ConnessionePrimaria()->InTransaction());
    EXPECT_EQ(MainRows(), 0); // not committed yet: another connection does not see it
    m->KLDB_CommitTransazione(outer);
    EXPECT_FALSE(m->ConnessionePrimaria()->InTransaction());
    EXPECT_EQ(MainRows(), 1);
}

TEST_F(ManagerTest, RollbackOfTheOpenerUndoesTheNestedWork) {
    auto m = Connected();
    const auto outer = m->KLDB_ApriTransazione();
    const auto inner = m->KLDB_ApriTransazione();
    WriteMain(*m);
    // The nested commit makes nothing permanent. The row written inside it still depends on the
    // outer call, whose rollback brings the count to 0.
    m->KLDB_CommitTransazione(inner);
    m->KLDB_RollbackTransazione(outer);
    EXPECT_FALSE(m->ConnessionePrimaria()->InTransaction());
    EXPECT_EQ(MainRows(), 0);
}

TEST_F(ManagerTest, AnAuxiliaryCommitSurvivesTheRollbackOfTheMainTransaction) {
    auto m = Connected();
    const auto main = m->KLDB_ApriTransazione();
    WriteMain(*m);
    // Opened while the main transaction is still running. It gets the value of a new transaction
    // and not kldbttGiaAperta, because it lives on the secondary connection.
    const auto aux = m->KLDB_ApriSempreNuovaTransazioneAusiliaria();
    EXPECT_EQ(aux, kldbttApertaNuovaTransazione);
    EXPECT_TRUE(m->KLDB_InTransactionAusiliaria());
    WriteAux(*m);
    // The auxiliary work is committed first and the main transaction rolled back after it. The
    // counts 0 and 1 show that the two outcomes do not depend on each other.
    m->KLDB_CommitTransazioneAusiliaria(aux);
    EXPECT_FALSE(m->KLDB_InTransactionAusiliaria());
    m->KLDB_RollbackTransazione(main);
    EXPECT_EQ(MainRows(), 0);
    EXPECT_EQ(AuxRows(), 1);
}

TEST_F(ManagerTest, AnAuxiliaryRollbackUndoesOnlyTheAuxiliaryWork) {
    auto m = Connected();
    // No main transaction is open here: the auxiliary one does not need one around it.
    const auto aux = m->KLDB_ApriSempreNuovaTransazioneAusiliaria();
    WriteAux(*m);
    m->KLDB_RollbackTransazioneAusiliaria(aux);
    EXPECT_FALSE(m->KLDB_InTransactionAusiliaria());
    EXPECT_EQ(AuxRows(), 0);
}

TEST_F(ManagerTest, TransactionMisuseRaisesItsMessageAndRecordsIt) {
    struct Case {
        const char* name;
        std::function<void(TKLGestoreConnessioni&)> action;
        int message;
    };
    // The cases pass the value of an opener on purpose, since kldbttGiaAperta would be ignored and
    // raise nothing. Commit without a transaction gives 100544, rollback 100550 and a second
    // auxiliary open 100548; commit and rollback use the same numbers for main and auxiliary
    // transactions.
    const std::vector<Case> cases = {
        {"commit without transaction",
         [](auto& m) { m.KLDB_CommitTransazione(kldbttApertaNuovaTransazione); }, 100544},
        {"rollback without transaction",
         [](auto& m) { m.KLDB_RollbackTransazione(kldbttApertaNuovaTransazione); }, 100550},
        {"commit after the transaction ended",
         [](auto& m) {
             // The value t still marks its holder as the opener after the first commit. The second
             // commit is therefore not ignored; it finds no open transaction and raises 100544.
             const auto t = m.KLDB_ApriTransazione();
             m.KLDB_CommitTransazione(t);
             m.KLDB_CommitTransazione(t);
         },
         100544},
        {"auxiliary commit without transaction",
         [](auto& m) { m.KLDB_CommitTransazioneAusiliaria(kldbttApertaNuovaTransazione); }, 100544},
        {"auxiliary rollback without transaction",
         [](auto& m) { m.KLDB_RollbackTransazioneAusiliaria(kldbttApertaNuovaTransazione); }, 100550},
        {"second auxiliary transaction",
         [](auto& m) {
             m.KLDB_ApriSempreNuovaTransazioneAusiliaria();
             m.KLDB_ApriSempreNuovaTransazioneAusiliaria();
         },
         100548},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets its own manager, so a transaction or a message left by one case cannot
        // affect the next.
        auto m = Connected();
        try {
            c.action(*m);
            ADD_FAILURE() << "no exception";
        } catch (const KLExcW9& e) {
            EXPECT_EQ(e.Messaggio(), c.message);
            // The exception carries the primary connection even when the auxiliary transaction was
            // the one misused.
            EXPECT_EQ(e.Connection(), m->ConnessionePrimaria());
        }
        const KLAPPENV& env = *m->KLGesAPPENV();
        // Other entries may come before it, so only the last one is examined. At least one must
        // exist, or the index StackCount() - 1 would be -1.
        ASSERT_GE(env.StackCount(), 1);
        const auto& item = env.StackItem(env.StackCount() - 1);
        EXPECT_EQ(item.Tipo(), 3);
        EXPECT_EQ(item.IDMessaggio(), c.message);
        EXPECT_EQ(item.Classe(), "KLDBUTILI");
    }
}

TEST_F(ManagerTest, CommitAndRollbackOfANestedCallDoNothingWithoutTransaction) {
    auto m = Connected();
    // The value passed in decides before the state of the connection is looked at: with
    // kldbttGiaAperta the missing transaction is not reported.
    EXPECT_NO_THROW(m->KLDB_CommitTransazione(kldbttGiaAperta));
    EXPECT_NO_THROW(m->KLDB_RollbackTransazione(kldbttGiaAperta));
    EXPECT_NO_THROW(m->KLDB_CommitTransazioneAusiliaria(kldbttGiaAperta));
    EXPECT_NO_THROW(m->KLDB_RollbackTransazioneAusiliaria(kldbttGiaAperta));
}

TEST_F(ManagerTest, ASecondAuxiliaryOpenRollsTheFirstBackAndTheNextOpenSucceeds) {
    auto m = Connected();
    m->KLDB_ApriSempreNuovaTransazioneAusiliaria();
    WriteAux(*m);
    // The refused open also ends the transaction already running, so the row written above is lost
    // and the count is 0. The connection is left free, which is why the next open succeeds and the
    // final count of 1 comes from the second write alone.
    EXPECT_EQ(MessageOf([&] { m->KLDB_ApriSempreNuovaTransazioneAusiliaria(); }), 100548);
    EXPECT_FALSE(m->KLDB_InTransactionAusiliaria());
    EXPECT_EQ(AuxRows(), 0);
    const auto again = m->KLDB_ApriSempreNuovaTransazioneAusiliaria();
    WriteAux(*m);
    m->KLDB_CommitTransazioneAusiliaria(again);
    EXPECT_EQ(AuxRows(), 1);
}

TEST_F(ManagerTest, CommittingRunsTheWaitingLocalJobsOnce) {
    auto m = Connected();
    int runs = 0;
    // The handler counts in a local variable of the test, so it must not be called after the test
    // body ends.
    m->OnExecuteLavoriLocali = [&] { ++runs; };
    m->KLDB_CommitTransazione(m->KLDB_ApriTransazione());
    EXPECT_EQ(runs, 0); // nothing was waiting
    // Marks local jobs as waiting. The mark outlives the rollback, the next commit runs the
    // handler and clears it, and the commit after that finds nothing to do: runs goes 0, 1, 1.
    m->SetStampeLocaliAggiunte(true);
    const auto t = m->KLDB_ApriTransazione();
    m->KLDB_RollbackTransazione(t);
    EXPECT_EQ(runs, 0); // a rollback runs nothing
    m->KLDB_CommitTransazione(m->KLDB_ApriTransazione());
    EXPECT_EQ(runs, 1);
    EXPECT_FALSE(m->StampeLocaliAggiunte());
    m->KLDB_CommitTransazione(m->KLDB_ApriTransazione());
    EXPECT_EQ(runs, 1);
}

// ---------------------------------------------------------------- progress stack

TEST_F(ManagerTest, ProgressStackEdgeCases) {
    struct Case {
        const char* name;
        std::function<void(TKLGestoreConnessioni&)> steps;
        // The level is the index used for titles and labels and stops at 9; the depth counts every
        // open bar. Both are the number of bars less one, so an empty stack is -1.
        int level, depth;
    };
    // The count is captured by value because the returned function runs long after create has
    // returned.
    auto create = [](int n) {
        return [n](TKLGestoreConnessioni& m) {
            for (int i = 0; i < n; ++i)
                m.KLProgressBarCrea("T" + std::to_string(i));
        };
    };
    const std::vector<Case> cases = {
        {"new manager", [](auto&) {}, -1, -1},
        {"three created, four freed",
         [&](auto& m) {
             // The fourth call finds the stack already empty and must leave it at -1; going lower
             // would make the next create start at a wrong level.
             create(3)(m);
             for (int i = 0; i < 4; ++i)
                 m.KLProgressBarLibera();
         },
         -1, -1},
        {"freed when empty", [](auto& m) { m.KLProgressBarLibera(); }, -1, -1},
        {"label on an empty stack", [](auto& m) { m.KLProgressBarSetLabel("L", 0); }, 0, 0},
        {"twelve created", create(12), 9, 11},
        {"twelve created, two freed",
         [&](auto& m) {
             // Twelve bars give depth 11 and level 9. Two frees bring the depth to 9, and the
             // level has not moved yet.
             create(12)(m);
             m.KLProgressBarLibera();
             m.KLProgressBarLibera();
         },
         9, 9},
        {"twelve created, three freed",
         [&](auto& m) {
             // With the third free the depth drops to 8, below the limit, and from there the level
             // follows it. Lowering the level on each free would give 6 instead.
             create(12)(m);
             for (int i = 0; i < 3; ++i)
                 m.KLProgressBarLibera();
         },
         8, 8},
    };
    auto m = Connected();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The manager is shared by all the cases, so what the previous one left is freed first.
        // The depth is what tells how many frees are needed. The first case does no steps and sees
        // the stack as the manager was made.
        while (m->pb_index_messaggi_effettivi() >= 0)
            m->KLProgressBarLibera();
        c.steps(*m);
        EXPECT_EQ(m->pb_index_messaggi(), c.level);
        EXPECT_EQ(m->pb_index_messaggi_effettivi(), c.depth);
    }
}

TEST_F(ManagerTest, ProgressStackKeepsTitlesAndLabelsPerLevel) {
    auto m = Connected();
    m->KLProgressBarCrea("Primo");
    m->KLProgressBarSetLabel("passo 1", 5);
    m->KLProgressBarCrea("Secondo");
    // Titles and labels share one table: the title of a level is at its index and the label ten
    // places further on. Level 0 uses 0 and 10, level 1 uses 1 and 11, which fits the highest
    // level of 9.
    EXPECT_EQ(m->pb_TitoliMessaggi(0), "Primo");
    EXPECT_EQ(m->pb_TitoliMessaggi(10), "passo 1");
    EXPECT_EQ(m->pb_TitoliMessaggi(1), "Secondo");
    // The new level starts with an empty label and does not inherit the text of the level below
    // it.
    EXPECT_EQ(m->pb_TitoliMessaggi(11), "");
    m->KLProgressBarSetLabel("passo 2", 0);
    EXPECT_EQ(m->pb_TitoliMessaggi(11), "passo 2");
    m->KLProgressBarLibera();
    m->KLProgressBarLibera();
    // Freeing a level must clear both of its entries, or the untitled level opened further down
    // would show the old title.
    EXPECT_EQ(m->pb_TitoliMessaggi(0), "");
    EXPECT_EQ(m->pb_TitoliMessaggi(10), "");
    // A label on the empty stack opens an untitled level.
    m->KLProgressBarSetLabel("solo", 0);
    EXPECT_EQ(m->pb_TitoliMessaggi(0), "");
    EXPECT_EQ(m->pb_TitoliMessaggi(10), "solo");
}

TEST_F(ManagerTest, ProgressEventsReplaceTheStack) {
    auto m = Connected();
    std::vector<std::string> calls;
    // Once the handlers are set, the calls go to them with their arguments unchanged and in order,
    // and the manager's own stack stays empty, as the depth of -1 at the end shows.
    m->OnProgressBarCrea = [&](const std::string& t) { calls.push_back("crea " + t); };
    m->OnProgressBarSetLabel = [&](const std::string& s, int p) {
        calls.push_back("label " + s + " " + std::to_string(p));
    };
    m->OnProgressBarLibera = [&] { calls.push_back("libera"); };
    m->KLProgressBarCrea("T");
    m->KLProgressBarSetLabel("L", 3);
    m->KLProgressBarLibera();
    EXPECT_EQ(calls, (std::vector<std::string>{"crea T", "label L 3", "libera"}));
    EXPECT_EQ(m->pb_index_messaggi_effettivi(), -1);
}

// ---------------------------------------------------------------- dealer database and holders

TEST_F(ManagerTest, DealerDatabaseIsRecognisedByAWideDescriptionColumn) {
    struct Case {
        const char* type;
        bool dealer;
    };
    // The three national character types mark a dealer database, the two plain ones do not. The
    // length plays no part: VARCHAR(80) and NVARCHAR(80) differ only in the kind of characters.
    for (const Case c : {Case{"NVARCHAR(80)", true}, Case{"NCHAR(80)", true}, Case{"NTEXT", true},
                         Case{"VARCHAR(80)", false}, Case{"TEXT", false}}) {
        SCOPED_TRACE(c.type);
        fixtures::TestDatabase db;
        db.Exec("DROP TABLE IF EXISTS art_generali");
        db.Exec(std::string("CREATE TABLE art_generali (c_articolo VARCHAR(20) COLLATE KLCODE, ds_estesa ") +
                c.type + ")");
        auto m = OwnManager();
        m->InizializzaLocalDB("", db.Path());
        // No article "*" exists: the column type alone decides.
        EXPECT_EQ(m->SonoInUnDBRivenditore(), c.dealer);
    }
}

TEST_F(ManagerTest, DealerDatabaseIsProbedOnceAndHoldersAreMadeOnFirstRead) {
    db_.Exec("DROP TABLE IF EXISTS art_generali");
    db_.Exec("CREATE TABLE art_generali (c_articolo VARCHAR(20) COLLATE KLCODE, ds_estesa NVARCHAR(80))");
    auto m = Connected();
    // Taken after the connect, so that the statements of the connect are not counted. Two reads of
    // the flag add one statement: the second is answered from memory.
    const auto before = m->ConnessionePrimaria()->StatementCount();
    EXPECT_TRUE(m->SonoInUnDBRivenditore());
    EXPECT_TRUE(m->SonoInUnDBRivenditore());
    EXPECT_EQ(m->ConnessionePrimaria()->StatementCount(), before + 1);

    // The holder is made on the first read and the same object is given back later. It receives
    // the dealer flag and both connections from the manager.
    TdtmStoreProcedure* holder = m->dtmStoreProcedure();
    ASSERT_NE(holder, nullptr);
    EXPECT_EQ(m->dtmStoreProcedure(), holder);
    EXPECT_TRUE(holder->SonoInUnDBRivenditore());
    EXPECT_EQ(holder->ConnessionePrimaria(), m->ConnessionePrimaria());
    EXPECT_EQ(holder->ConnessioneSecondaria(), m->ConnessioneSecondaria());
    TdtmStoreProcedureMRPATP* mrp = m->dtmStoreProcedureMRPATP();
    ASSERT_NE(mrp, nullptr);
    EXPECT_EQ(m->dtmStoreProcedureMRPATP(), mrp);
    EXPECT_EQ(mrp->KLGesAPPENV(), m->KLGesAPPENV());
}

// A connect to another database probes it afresh: the dealer flag, the stored-procedure holders
// made with it and the reference caches are those of the new database.
TEST_F(ManagerTest, AConnectToAnotherDatabaseProbesItAndReadsItsReferenceData) {
    db_.Exec("DROP TABLE IF EXISTS art_generali");
    db_.Exec("CREATE TABLE art_generali (c_articolo VARCHAR(20) COLLATE KLCODE, ds_estesa NVARCHAR(80))");
    db_.Insert("categorie",
               {{"c_categoria", "FIN"}, {"c_gruppo_categoria", "FIN"}, {"ds_categoria", "Prima"}});
    // The same category code has a different description in each database, so a cache kept from
    // the first one would show up as Prima at the end.
    fixtures::TestDatabase other;
    other.Insert("categorie",
                 {{"c_categoria", "FIN"}, {"c_gruppo_categoria", "FIN"}, {"ds_categoria", "Altra"}});
    auto m = Connected();
    // These reads are needed, not just checks: they make the manager keep the flag, the holder and
    // the description. Without them the test would pass even if a second connect cleared nothing.
    ASSERT_TRUE(m->SonoInUnDBRivenditore());
    ASSERT_TRUE(m->dtmStoreProcedure()->SonoInUnDBRivenditore());
    ASSERT_EQ(m->dmBuffers()->GetCategoriaDes("FIN"), "Prima");

    m->InizializzaLocalDB("", other.Path());
    EXPECT_FALSE(m->SonoInUnDBRivenditore());
    // The holder is asked for again through the manager. A pointer kept from before the second
    // connect should not be relied on, since the holder depends on the database it was made for.
    EXPECT_FALSE(m->dtmStoreProcedure()->SonoInUnDBRivenditore());
    EXPECT_EQ(m->dmBuffers()->GetCategoriaDes("FIN"), "Altra");
}

// ---------------------------------------------------------------- interpreter

// A path the loader cannot load raises 112136 with the path tried and the loader's reason: a
// missing file, a text file and a folder each say why they are no library.
TEST(ManagerInterpreterTest, AnInterpreterThatDoesNotLoadRaises112136WithThePathAndTheReason) {
    rtl_test::ScratchFolder folder;
    struct Case {
        std::string path;
        std::string reason;
    };
    // The reasons are the words of the Linux loader. Two hundred characters are more than the 64
    // bytes of an ELF header, so the loader gets as far as rejecting the content, while a file of
    // one byte is already refused for its length.
    const std::vector<Case> cases = {
        {BuildDir() + "/tests/fake_interpreter/missing/Interprete.so", "No such file or directory"},
        {folder.Write("Interprete.so", std::string(200, 'x') + "\nnot a library\n"), "invalid ELF header"},
        {folder.Write("corto.so", "x"), "file too short"},
        {folder.Path(), "Is a directory"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        InterpreterPath path(c.path);
        try {
            OwnManager();
            ADD_FAILURE() << "the manager was made without an interpreter";
        } catch (const KLExcW9& e) {
            const std::string text = e.what();
            EXPECT_EQ(e.Messaggio(), 112136);
            // Position 0 means the text must begin with the path tried. The reason may stand
            // anywhere after it, because the loader adds words of its own.
            EXPECT_EQ(text.find("DLL " + c.path + " NON TROVATA\r\n"), 0u) << text;
            EXPECT_NE(text.find(c.reason), std::string::npos) << text;
            // The manager's own connection and environment are gone with it.
            EXPECT_EQ(e.Connection(), nullptr);
            EXPECT_EQ(e.KLGesAPPENV(), nullptr);
        }
    }
}

TEST(ManagerInterpreterTest, InSharedModeTheFailureIsRecordedInTheGivenEnvironment) {
    InterpreterPath path(BuildDir() + "/tests/fake_interpreter/missing/Interprete.so");
    KLDatabase primary;
    KLAPPENV env;
    // The environment belongs to the caller and survives the failed constructor, so the message
    // can still be read from it. The primary connection is never opened: loading the interpreter
    // needs no database.
    EXPECT_EQ(MessageOf([&] {
                  TKLGestoreConnessioni m(&primary, nullptr, nullptr, &env, nullptr, nullptr, nullptr,
                                          nullptr, false, "");
              }),
              112136);
    ASSERT_EQ(env.StackCount(), 1);
    EXPECT_EQ(env.StackItem(0).IDMessaggio(), 112136);
    EXPECT_EQ(env.StackItem(0).Classe(), "TKLGestoreConnessioni");
}

TEST(ManagerInterpreterTest, ALibraryThatIsNoInterpreterIsRejectedWithAClearText) {
    struct Case {
        std::string library;
        std::string text;
    };
    // Both files do load, so the number is 100047 and not 112136. The first has no
    // get_InstanceByName at all; the second has it but gives no IValutatore.
    const std::vector<Case> cases = {
        {FakeInterpreter("fake_interprete_no_export"), "NON VALIDA: MANCA LA FUNZIONE get_InstanceByName"},
        {FakeInterpreter("fake_interprete_no_evaluator"), "NON VALIDA: NESSUN VALUTATORE IValutatore"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.library);
        InterpreterPath path(c.library);
        try {
            OwnManager();
            ADD_FAILURE() << "accepted";
        } catch (const KLExcW9& e) {
            EXPECT_EQ(e.Messaggio(), 100047);
            EXPECT_NE(std::string(e.what()).find("DLL " + c.library + " " + c.text), std::string::npos)
                << e.what();
        }
    }
}

TEST(ManagerInterpreterTest, TheVersionIsTheOneTheLibraryReports) {
    {
        // The inner block puts the setting back before the real interpreter is selected below, so
        // the two settings do not overlap.
        InterpreterPath path(FakeInterpreter("fake_interprete_v1"));
        EXPECT_EQ(OwnManager()->VersioneInterprete(), 1);
    }
    InterpreterPath path(RealInterpreter());
    auto m = OwnManager();
    EXPECT_EQ(m->VersioneInterprete(), 2);
    // The entry point makes working evaluators.
    void* instance = nullptr;
    // A result below zero means failure, and ASSERT stops the test before the null pointer is
    // used.
    ASSERT_GE(m->get_InstanceByNameInterprete("IValutatore", &instance), 0);
    auto* evaluator = static_cast<IValutatore2*>(instance);
    // The caller takes its own reference before the first use and gives it back with Release; the
    // evaluator must not be touched after that.
    evaluator->AddRef();
    EXPECT_EQ(evaluator->GetVersione(), 2);
    evaluator->Release();
    EXPECT_NE(m->DllHandleInterprete(), nullptr);
}

// Each root object may live on its own thread: managers made at once on several threads share the
// loaded library and each gets its working entry point (the ThreadSanitizer run checks that the
// shared library object is only read outside its lock).
TEST(ManagerInterpreterTest, ManagersOnSeveralThreadsShareTheLoadedLibrary) {
    // The environment is changed before the threads start and restored after they are joined,
    // because changing it while another thread reads it is not allowed.
    InterpreterPath path(RealInterpreter());
    OwnManager(); // loaded once before the threads start, so every thread finds it loaded
    // Each thread writes only to its own element and the vector is never resized, so no lock is
    // needed. The index t is captured by value because the loop goes on changing it.
    std::vector<std::string> failures(3);
    std::vector<std::thread> threads;
    for (std::size_t t = 0; t < failures.size(); ++t)
        threads.emplace_back([&failures, t] {
            // An exception leaving a thread function would end the whole program, so it is turned
            // into a text that the main thread checks.
            try {
                for (int i = 0; i < 10 && failures[t].empty(); ++i) {
                    auto m = OwnManager();
                    void* instance = nullptr;
                    if (m->VersioneInterprete() != 2 ||
                        m->get_InstanceByNameInterprete("IValutatore", &instance) < 0)
                        failures[t] = "no working interpreter";
                    // When the version check fails, the entry point is not called and instance is
                    // still null, so there is nothing to release.
                    if (instance) {
                        static_cast<IValutatore2*>(instance)->AddRef();
                        static_cast<IValutatore2*>(instance)->Release();
                    }
                }
            } catch (const std::exception& e) {
                failures[t] = e.what();
            }
        });
    // The texts may be read only after every thread has been joined; until then a thread could
    // still be writing its own.
    for (std::thread& thread : threads)
        thread.join();
    for (const std::string& failure : failures)
        EXPECT_EQ(failure, "");
}

// Run only inside the child processes started by the next test, each from a copy
// of this program in a folder of its own (the dynamic loader matches a bare name
// against the libraries a process has already loaded, so these cases need a fresh
// process). KELO_MANAGER_EXPECTED_PATH is the path the manager must try;
// KELO_MANAGER_EXPECTED_VERSION the version it must read, 0 for a failed load.
TEST(ManagerInterpreterChild, DISABLED_LoadsTheInterpreterTheParentExpects) {
    const char* expectedPath = std::getenv("KELO_MANAGER_EXPECTED_PATH");
    const char* expectedVersion = std::getenv("KELO_MANAGER_EXPECTED_VERSION");
    // Without the two variables the test stops here, before a null pointer is compared or
    // converted.
    ASSERT_NE(expectedPath, nullptr);
    ASSERT_NE(expectedVersion, nullptr);
    EXPECT_EQ(TKLGestoreConnessioni::PercorsoInterprete(), expectedPath);
    const int version = std::atoi(expectedVersion);
    if (version == 0)
        EXPECT_EQ(MessageOf([] { OwnManager(); }), 112136);
    else
        EXPECT_EQ(OwnManager()->VersioneInterprete(), version);
}

TEST(ManagerInterpreterTest, TheFileNextToTheModuleFirstThenTheLoadersSearchPath) {
    struct Case {
        const char* name;
        bool fileNextToProgram; // the version-1 stand-in as Interprete.so next to the program
        bool searchPath;        // the real interpreter (version 2) on the loader's search path
        int version;
    };
    const std::vector<Case> cases = {
        {"next to the program, another on the search path", true, true, 1},
        {"only on the search path", false, true, 2},
        {"nowhere", false, false, 0},
    };
    const char* oldSearch = std::getenv("LD_LIBRARY_PATH");
    // Copied because the text returned by getenv may no longer be valid after setenv. The pointer
    // itself is used later only to tell whether the variable was set at all.
    const std::string keptSearch = oldSearch ? oldSearch : "";
    // The child processes inherit the environment. With the setting removed they must find the
    // interpreter by the manager's own rule and not by an explicit path.
    InterpreterPath noOverride("");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string pattern = (fs::temp_directory_path() / "kelo-mgr-XXXXXX").string();
        // mkdtemp writes the chosen name over the six X characters, so it needs the string's own
        // buffer, and the folder must be read from pattern after the call.
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        const fs::path folder = pattern;
        const fs::path program = folder / "test_core";
        // The link /proc/self/exe leads to the running program. Its copy sits alone in the new
        // folder, so the test alone decides what lies next to it.
        fs::copy_file(fs::read_symlink("/proc/self/exe"), program);
        const fs::path nextTo = folder / TKLGestoreConnessioni::NomeFileInterprete;
        // In the first case both libraries can be found, and their versions tell them apart: 1 is
        // the file next to the program, 2 the one on the search path.
        if (c.fileNextToProgram) fs::copy_file(FakeInterpreter("fake_interprete_v1"), nextTo);

        // With a file next to the program the full path is expected. Otherwise it is the bare
        // name, which makes the loader go through its search path.
        setenv("KELO_MANAGER_EXPECTED_PATH", c.fileNextToProgram ? nextTo.c_str() : "Interprete.so", 1);
        setenv("KELO_MANAGER_EXPECTED_VERSION", std::to_string(c.version).c_str(), 1);
        if (c.searchPath)
            setenv("LD_LIBRARY_PATH", (BuildDir() + "/lib").c_str(), 1);
        else
            unsetenv("LD_LIBRARY_PATH");
        // The loader reads LD_LIBRARY_PATH when a process starts, so the variable is set before
        // this call. The child test is disabled in normal runs and needs the first option; the
        // filter must keep matching its suite name.
        const auto result = rtl::StartProcess(
            program.string(), {"--gtest_also_run_disabled_tests", "--gtest_filter=ManagerInterpreterChild.*"},
            true);
        // The checks of the child reach this test only as its exit code, which is not zero when
        // one of them fails.
        EXPECT_EQ(result.exitCode, 0);
        std::error_code ec;
        // The form with an error code does not throw, so a folder that cannot be removed does not
        // fail the test or skip the restoring of the environment below.
        fs::remove_all(folder, ec);
    }
    // A variable that was unset is removed again and not left empty, so later tests see the
    // environment as it was.
    if (oldSearch)
        setenv("LD_LIBRARY_PATH", keptSearch.c_str(), 1);
    else
        unsetenv("LD_LIBRARY_PATH");
    unsetenv("KELO_MANAGER_EXPECTED_PATH");
    unsetenv("KELO_MANAGER_EXPECTED_VERSION");
}

// ---------------------------------------------------------------- configuration copy

TEST(ManagerIniCopyTest, PasswordValuesAreLeftOutOfTheCopy) {
    struct Case {
        std::string in, out;
    };
    // The key, its case, the space before the equals sign and the line ends are kept; only the
    // value goes. Inside a connection string everything from the password to the end of the line
    // is dropped, APP=k included, because a password may itself contain a semicolon. A last line
    // without a line end gets none added.
    const std::vector<Case> cases = {
        {"[DB]\r\nServerName=srv\r\nPassword=segreto\r\nPasswordStorico=vecchio\r\n",
         "[DB]\r\nServerName=srv\r\nPassword=\r\nPasswordStorico=\r\n"},
        {"[db]\n password = segreto \nUser=sa", "[db]\n password =\nUser=sa"},
        {"[KELOINITIALIZER_ALIAS]\nA=srv;db;User ID=u;Password=abc;def\n",
         "[KELOINITIALIZER_ALIAS]\nA=srv;db;User ID=u;Password=\n"},
        {"[APP]\nConnessioneSql=Driver=x;UID=u;PWD=p;APP=k\nReportPath=C:\\R\n",
         "[APP]\nConnessioneSql=Driver=x;UID=u;PWD=\nReportPath=C:\\R\n"},
        {"[SICUREZZA]\nCriptato=1\nMC=mcbf\n", "[SICUREZZA]\nCriptato=1\nMC=mcbf\n"},
        // A lone CR ends a line for the reader, so it does here too.
        {"[DB]\nUser=sa\n=\rPassword=\"se;gre=ta\"\r\rPWD=x", "[DB]\nUser=sa\n=\rPassword=\r\rPWD="},
        {"", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.in);
        EXPECT_EQ(TKLGestoreConnessioni::TestoIniSenzaPassword(c.in), c.out);
    }
}

TEST_F(ManagerTest, TheTemporaryCopyHoldsTheConfigurationWithoutPasswordsAndGoesWithTheManager) {
    const std::string ini = (fs::path(db_.Path()).parent_path() / "KELO.INI").string();
    WriteFile(ini,
              "[DB]\r\nServerName=srv\r\nUser=utente\r\nPassword=segreto\r\n[APP]\r\nReportPath=rep\r\n");
    auto m = Connected();
    // The manager was made without a path, so the configuration file reaches it through the
    // company data object. This call must come before the copy is asked for.
    m->KLGesDatiAziendali()->InizializzaOggetti(false, false, true, false, ini);

    const std::string copy = m->PathKeloIniThread();
    ASSERT_TRUE(fs::exists(copy));
    // Compares the folders themselves and not their spelling, so a link or a trailing separator
    // makes no difference.
    EXPECT_TRUE(fs::equivalent(fs::path(copy).parent_path(), KLCartellaTemporanea()));
    EXPECT_EQ(fs::path(copy).extension(), ".ini");
    const std::string text = fixtures::ReadFile(copy);
    // The whole text is searched and not just the Password key, so the value may not turn up
    // anywhere in the copy.
    EXPECT_EQ(text.find("segreto"), std::string::npos) << text;
    rtl::IniFile read(copy);
    EXPECT_EQ(read.ReadString("DB", "ServerName", ""), "srv");
    EXPECT_EQ(read.ReadString("DB", "User", ""), "utente");
    EXPECT_EQ(read.ReadString("APP", "ReportPath", ""), "rep");
    // The default differs from an empty value, so this shows that the key is still there with
    // nothing after it.
    EXPECT_EQ(read.ReadString("DB", "Password", "(none)"), "");
    EXPECT_EQ(m->PathKeloIniThread(), copy);

    // A copy that has gone is written again.
    fs::remove(copy);
    // The path may differ from the first one, so the checks that follow use the new value.
    const std::string again = m->PathKeloIniThread();
    ASSERT_TRUE(fs::exists(again));
    m.reset();
    // The manager deletes its copy when it is destroyed. The path was taken as a string of its
    // own, so it can still be used after the reset.
    EXPECT_FALSE(fs::exists(again));
}

} // namespace
