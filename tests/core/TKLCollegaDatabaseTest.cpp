// The archive link: a third connection, to the archive database file that `versioni` names
// beside the primary file; names that would lead elsewhere are refused; the credentials come
// from the company parameters unless the configuration file's alias section gives others.
#include "core/TKLCollegaDatabase.h"
#include "core/CacheProva.h"
#include "core/KLCifratura.h"
#include "core/KLExcW9.h"
#include "core/TQueryW9.h"
#include "fixtures/FaultSweep.h"
#include "platform/rtl/ScratchFolderProva.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace {

namespace fs = std::filesystem;

// The text of the KLExcW9 100047 a call raises ("" when it raises none or another message).
template <class F> std::string Errore100047(F chiamata) {
    // A KLExcW9 with another number comes back as "other message" plus that number, so a failing
    // check shows which one arrived. Exceptions of other types pass through this helper.
    try {
        chiamata();
    } catch (const KLExcW9& e) {
        return e.Messaggio() == 100047 ? std::string(e.what())
                                       : "other message " + std::to_string(e.Messaggio());
    }
    return "";
}

// The members are built in the order they are declared, after the base with the primary database:
// the scratch folder exists before XDG_CONFIG_HOME points to it, and both are in place before the
// link is made. Keep the link last, so that it is also destroyed first, while the files and the
// variable it works with still exist.
struct MondoArchivio : cachetest::CacheWorld {
    // An archive database of this system beside the primary file, with one row of its own.
    MondoArchivio() {
        // This row exists in the archive only, so a count of 1 proves that a query reached the
        // archive and a count of 0 that it did not.
        archivio.Exec("INSERT INTO tab_utenti (c_utente) VALUES ('SOLO_IN_ARCHIVIO')");
        // Closed before copying, so that the files are not copied while this connection still has
        // them open.
        archivio.Disconnect();
        const fs::path cartella = fs::path(db_.Path()).parent_path();
        fs::copy_file(archivio.Path(), cartella / "archivio.db");
        // The database consists of two files, and the second is found by the name of the first
        // plus "-aux"; both copies must therefore be renamed alike.
        fs::copy_file(archivio.Path() + "-aux", cartella / "archivio.db-aux");
        // The user expected when the configuration file has no alias section.
        company_.SetDBUserName("UTENTE_DITTA");
    }
    // Stores two versions, 1.10 and 1.9. The newer one is inserted first and "10" sorts before "9"
    // as text, so neither taking the last row nor comparing the numbers as text would find the
    // right names. Both arguments are joined into the statement and must not contain a single
    // quote.
    void Versione(const std::string& server, const std::string& database) {
        db_.Exec("DELETE FROM versioni");
        db_.Exec("INSERT INTO versioni (c_main, c_minor, c_maint, c_build, server_db_archiviazione_rif, "
                 "db_archiviazione_rif) VALUES (1, 10, 0, 0, '" +
                 server + "', '" + database + "'), (1, 9, 0, 0, 'VECCHIO', 'vecchio.db')");
    }
    // Rows of tab_utenti named SOLO_IN_ARCHIVIO as the link's connection sees them.
    int64_t RigheArchivio() {
        // The link must be on, since its connection is null otherwise. COUNT(*) gives one row even
        // when nothing matches, so the field can be read without testing for the end.
        TQueryW9 q;
        q.SetConnection(link.db_destination_connection());
        q.SQL.Add("SELECT COUNT(*) AS n FROM tab_utenti WHERE c_utente = 'SOLO_IN_ARCHIVIO'");
        q.Open();
        return q.Fields(0)->AsInteger();
    }

    fixtures::TestDatabase archivio;
    rtl_test::ScratchFolder config;
    rtl_test::ScopedEnv xdg{"XDG_CONFIG_HOME", config.Path().c_str()};
    TKLCollegaDatabase link{Manager()};
};

TEST(CollegaDatabase, TheLinkOpensTheArchiveFileOfTheLatestVersionOnceAndClosesIt) {
    MondoArchivio m;
    m.Versione("SRVARCH", "archivio.db");
    m.link.Setactive(true);
    ASSERT_TRUE(m.link.active());
    // Kept only to compare addresses while the link stays on; it is not used after the link is
    // switched off.
    KLDatabase* connessione = m.link.db_destination_connection();
    ASSERT_NE(connessione, nullptr);
    EXPECT_NE(connessione, &m.primary_);
    EXPECT_EQ(m.link.ServerName(), "SRVARCH");
    EXPECT_EQ(m.link.DatabaseName(), "archivio.db");
    EXPECT_EQ(m.RigheArchivio(), 1);
    // On again: the same connection; the primary connection is not the archive.
    m.link.Setactive(true);
    EXPECT_EQ(m.link.db_destination_connection(), connessione);
    EXPECT_EQ(m.db_.Count("tab_utenti", "c_utente = 'SOLO_IN_ARCHIVIO'"), 0);

    m.link.Setactive(false);
    EXPECT_FALSE(m.link.active());
    EXPECT_EQ(m.link.db_destination_connection(), nullptr);
    // Switching off a link that is already off changes nothing.
    m.link.Setactive(false);
    EXPECT_FALSE(m.link.active());
    // Names already read are not read again.
    m.primary_.ResetStatementCount();
    // The names from `versioni` outlive the switching off, so opening again sends no statement on
    // the primary connection.
    m.link.Setactive(true);
    EXPECT_EQ(m.primary_.StatementCount(), 0u);
    EXPECT_EQ(m.RigheArchivio(), 1);
}

// A name that is not a plain file name beside the primary file, a missing file and a missing
// archive each fail with 100047 and leave the link off; no file is made.
TEST(CollegaDatabase, ANameThatLeadsElsewhereOrNowhereFailsAndLeavesTheLinkOff) {
    // `testo` is a part of the expected message: it tells a refused name, a file that cannot be
    // opened and an incomplete pair of names apart, although all three carry the same number.
    const struct {
        const char* server;
        const char* database;
        const char* testo;
    } casi[] = {
        {"SRV", "../archivio.db", "non valido"},
        {"SRV", "/tmp/archivio.db", "non valido"},
        {"SRV", "..", "non valido"},
        {"SRV", "manca.db", "database"},
        {"", "archivio.db", "Nessun database di archiviazione"},
        {"SRV", "", "Nessun database di archiviazione"},
    };
    for (const auto& c : casi) {
        SCOPED_TRACE(std::string(c.server) + "|" + c.database);
        // A new world for each case, because a link does not read its names a second time.
        MondoArchivio m;
        m.Versione(c.server, c.database);
        // If nothing is raised the text is empty, the search below finds nothing and the case
        // fails.
        const std::string errore = Errore100047([&] { m.link.Setactive(true); });
        EXPECT_NE(errore.find(c.testo), std::string::npos) << errore;
        EXPECT_FALSE(m.link.active());
        EXPECT_EQ(m.link.db_destination_connection(), nullptr);
        // Matters for the "manca.db" case: opening a missing archive must not leave a new empty
        // database behind.
        EXPECT_FALSE(fs::exists(fs::path(m.db_.Path()).parent_path() / "manca.db"));
    }
}

TEST(CollegaDatabaseGuasti, AFailedReadOfTheVersionsLeavesTheLinkOffAndTheNextOneOpens) {
    fixtures::FaultSweep<MondoArchivio> sweep;
    sweep.make = [] {
        auto m = std::make_unique<MondoArchivio>();
        m->Versione("SRVARCH", "archivio.db");
        return m;
    };
    sweep.pattern = "versioni";
    sweep.database = [](MondoArchivio& m) { return &m.db_; };
    sweep.afterFailure = [](MondoArchivio& m, const fixtures::FaultPoint&) {
        EXPECT_FALSE(m.link.active());
        // The name must still be empty after the failure: names once read are not read again, so
        // anything kept here would be used by the next attempt.
        EXPECT_EQ(m.link.DatabaseName(), "");
    };
    const fixtures::FaultSweepResult r = fixtures::SweepFaults(sweep, [](MondoArchivio& m) {
        m.link.Setactive(true);
        return m.RigheArchivio();
    });
    EXPECT_EQ(r.statements, 1u);
}

// ---------------------------------------------------------------- credentials

TEST(CollegaDatabase, TheAliasSectionGivesTheCredentialsOfItsServerAndDatabase) {
    const std::string cifrata = EncipherMcbf("segreta");
    // The alias line is matched on server and database. Once it matches, whatever it leaves out
    // comes from section DB: "solo" has no password and gets "chiara", and a line without User ID
    // gets "sa" because that file names no user at all. The enciphered password is used only in
    // the cases whose MC entry names the mcbf method, in either letter case.
    const struct {
        const char* nome;
        std::string ini;
        const char* user;
        const char* password;
    } casi[] = {
        {"no alias section: the company user and the archive password", "[DB]\nUser=ini\n", "UTENTE_DITTA",
         ""},
        {"user and password, names in another letter case",
         "[SICUREZZA]\nMC=McBf\n[KELOINITIALIZER_ALIAS]\nA1=Server=srvarch;Database=ARCHIVIO.DB;User ID=arch;"
         "Password=" +
             cifrata + "\n",
         "arch", "segreta"},
        {"user only: the password of section DB",
         "[DB]\nPassword=chiara\n[KELOINITIALIZER_ALIAS]\nA1=SRVARCH archivio.db User ID=solo\n", "solo",
         "chiara"},
        {"another server: section DB",
         "[DB]\nUser=dbuser\n[KELOINITIALIZER_ALIAS]\nA1=ALTRO archivio.db User ID=x\n", "dbuser", ""},
        {"no User ID: section DB's default user", "[KELOINITIALIZER_ALIAS]\nA1=SRVARCH archivio.db\n", "sa",
         ""},
        {"a later line wins",
         "[SICUREZZA]\nMC=mcbf\n[KELOINITIALIZER_ALIAS]\nA1=SRVARCH archivio.db User ID=primo\n"
         "A2=SRVARCH archivio.db User ID=secondo;Password=" +
             cifrata + "\n",
         "secondo", "segreta"},
    };
    for (const auto& c : casi) {
        SCOPED_TRACE(c.nome);
        MondoArchivio m;
        fs::create_directories(m.config.File("Ombrix/Kelo"));
        m.config.Write("Ombrix/Kelo/KELO.INI", c.ini);
        m.Versione("SRVARCH", "archivio.db");
        // This call alone settles the credentials; the link need not be switched on.
        m.link.KLLeggiDestinazione();
        EXPECT_EQ(m.link.destination_db_uid(), c.user);
        EXPECT_EQ(m.link.destination_db_pwd(), c.password);
    }
}

TEST(CollegaDatabase, TheMcccMethodDeciphersTheAliasPasswordByDefault) {
    // Only the scratch folder and the environment variable of this world are used. The file has no
    // SICUREZZA section, so the password is deciphered with the default method, and "srv" and "db"
    // must match "SRV DB" regardless of letter case.
    MondoArchivio m;
    fs::create_directories(m.config.File("Ombrix/Kelo"));
    m.config.Write("Ombrix/Kelo/KELO.INI",
                   "[KELOINITIALIZER_ALIAS]\nA1=SRV DB User ID=u;Password=" + EncipherMccc("altra") + "\n");
    std::string user, password;
    KLCredenzialiAlias("srv", "db", user, password);
    EXPECT_EQ(user, "u");
    EXPECT_EQ(password, "altra");
}

} // namespace
