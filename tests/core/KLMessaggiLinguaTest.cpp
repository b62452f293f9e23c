// Texts of a language loaded from the database, and the translation of the
// embedded engine's constraint errors through its own catalogue.
#include <gtest/gtest.h>

#include <string>

#include "core/KLAPPENV.h"
#include "core/KLDatabase.h"
#include "core/KLExcW9.h"
#include "core/KLMessaggio.h"
#include "fixtures/TestDatabase.h"
#include "platform/data/DataError.h"

namespace {

// Checks that texts stored in tab_messaggi take the place of the compiled messages of a language,
// and that constraint errors of the embedded engine become messages naming tables and columns.
// Testo inserts rows, KLCaricaMessaggiLingua reads them and KLMessaggio looks them up. Loaded
// texts outlive the database object, so TearDown frees them; otherwise a later test would still
// see them. The derived fixture provokes errors and has KLExcW9 translate them.
class KLMessaggiLinguaTest : public ::testing::Test {
protected:
    void SetUp() override { db_.Open(kl_); }
    void TearDown() override { FreeLanguageMessages(); }
    // The text is a Variant so that a row can also hold NULL.
    void Testo(const char* lingua, int numero, const rtl::Variant& testo) {
        db_.Insert("tab_messaggi", {{"c_lingua", lingua}, {"c_messaggio", numero}, {"ds_messaggio", testo}});
    }
    fixtures::TestDatabase db_;
    KLDatabase kl_;
};

TEST_F(KLMessaggiLinguaTest, UserLanguageThenNeutralThenCompiled) {
    Testo("EN", 112136, "LIBRARY @1 NOT FOUND");
    Testo("*", 112136, "DLL @1 (NEUTRA)");
    Testo("*", 100545, "COMMIT (NEUTRA)");
    Testo("DE", 100545, "COMMIT (DE)");
    Testo("EN", 100000, "fuori dal catalogo");
    Testo("*", 100546, rtl::Variant());
    Testo("EN", 0, "numero non numerico");
    // Testo takes an int, so the row goes in with 0 and gets its non-numeric number afterwards.
    // The load has to get past it without an exception.
    db_.Exec("UPDATE tab_messaggi SET c_messaggio = 'abc' WHERE c_messaggio = 0");
    KLCaricaMessaggiLingua(kl_, "EN");
    EXPECT_EQ(KLMessaggio("EN", 112136, {"a.so"}), "LIBRARY a.so NOT FOUND");
    // There is no EN row for this number, so the "*" row answers; the DE row plays no part.
    EXPECT_EQ(KLMessaggio("EN", 100545), "COMMIT (NEUTRA)");
    EXPECT_EQ(KLMessaggio("EN", 106854, {"USD"}), "VALUTA USD NON TROVATA");
    // A NULL text still counts as a loaded text: the result is empty and the compiled one does not
    // come back.
    EXPECT_EQ(KLMessaggio("EN", 100546), "");
    // The row for 100000 was loaded, but the number lies outside the catalogue and is refused all
    // the same.
    EXPECT_EQ(KLMessaggio("EN", 100000), "INDICE NON VALIDO 0");
    // Code without a user keeps the compiled texts.
    EXPECT_EQ(KLMessaggio(KLLinguaCompilata, 112136, {"a.so"}), "DLL a.so NON TROVATA");
}

TEST_F(KLMessaggiLinguaTest, TwoLanguagesLoadedSideBySide) {
    Testo("EN", 100545, "COMMIT (EN)");
    Testo("DE", 100545, "COMMIT (DE)");
    Testo("DE", 100547, "ROLLBACK (DE)");
    KLCaricaMessaggiLingua(kl_, "EN");
    KLCaricaMessaggiLingua(kl_, "DE");
    EXPECT_EQ(KLMessaggio("EN", 100545), "COMMIT (EN)");
    // Only DE has a row for this number and there is no "*" row, so EN falls back to the compiled
    // text.
    EXPECT_EQ(KLMessaggio("EN", 100547), "ROLLBACK TRAN");
    EXPECT_EQ(KLMessaggio("DE", 100545), "COMMIT (DE)");
    EXPECT_EQ(KLMessaggio("DE", 100547), "ROLLBACK (DE)");
}

TEST_F(KLMessaggiLinguaTest, LongTextsAreCutTo4000Characters) {
    std::string lungo;
    for (int i = 0; i < 5000; ++i)
        lungo += "è";
    Testo("EN", 100016, lungo);
    KLCaricaMessaggiLingua(kl_, "EN");
    const std::string testo = KLMessaggio("EN", 100016);
    // The letter takes two bytes in UTF-8: 5000 letters are 10000 bytes, and 4000 letters are
    // 8000. A cut counted in bytes would leave 4000 and could split a letter.
    EXPECT_EQ(testo.size(), 8000u);
    EXPECT_EQ(testo, lungo.substr(0, 8000));
}

TEST_F(KLMessaggiLinguaTest, AFailedLoadKeepsTheTextsLoadedBefore) {
    Testo("EN", 100545, "COMMIT (EN)");
    KLCaricaMessaggiLingua(kl_, "EN");
    // The second load fails while reading, so the former texts must not be discarded before the
    // new rows are there.
    db_.Exec("DROP TABLE tab_messaggi");
    EXPECT_THROW(KLCaricaMessaggiLingua(kl_, "EN"), data::EDatabaseError);
    EXPECT_EQ(KLMessaggio("EN", 100545), "COMMIT (EN)");
}

class TraduzioneSQLiteTest : public KLMessaggiLinguaTest {
protected:
    // Runs a statement that must fail and returns the translation of its error.
    std::string Traduci(const std::string& sql) {
        try {
            db_.Exec(sql);
        } catch (const data::EDatabaseError& e) {
            KLAPPENV env;
            // The caught error is passed by address, so the translation is built and read inside
            // the handler, while that object is still alive.
            KLExcW9 errore(&kl_, &env, "C", 100047, {"x"}, &e);
            EXPECT_EQ(errore.Tipo(), eW9Database);
            return errore.MessaggioExc();
        }
        // Reached only when the statement succeeded. The failure is recorded and the test goes on
        // with an empty text.
        ADD_FAILURE() << "no error from " << sql;
        return {};
    }
};

TEST_F(TraduzioneSQLiteTest, ConstraintErrorsNameTheirTablesAndColumns) {
    db_.Exec("CREATE TABLE padre (c_padre VARCHAR(10) NOT NULL, CONSTRAINT PK_padre PRIMARY KEY (c_padre))");
    // The foreign key has no name of its own; the messages expected below call it FK_figlio_padre,
    // from the child and the parent table.
    db_.Exec(
        "CREATE TABLE figlio (n_id INT NOT NULL, c_padre VARCHAR(10) REFERENCES padre (c_padre), n_qta INT "
        "CONSTRAINT CK_qta CHECK (n_qta > 0), CONSTRAINT PK_figlio PRIMARY KEY (n_id))");
    db_.Exec("INSERT INTO padre (c_padre) VALUES ('A')");
    // This child row is what makes the later DELETE on padre fail.
    db_.Exec("INSERT INTO figlio (n_id, c_padre, n_qta) VALUES (1, 'A', 1)");
    Testo("EN", 100545, "x");

    // The key has two columns, so the message uses the plural and lists both; the next case, with
    // one column, uses the singular.
    EXPECT_EQ(Traduci("INSERT INTO tab_messaggi (c_lingua, c_messaggio) VALUES ('EN', 100545)"),
              KLMessaggio(KLLinguaCompilata, 100554,
                          {"VALORI DUPLICATI NEI CAMPI", "c_lingua, c_messaggio", "tab_messaggi",
                           "PK_tab_messaggi"}));
    EXPECT_EQ(Traduci("INSERT INTO padre (c_padre) VALUES ('A')"),
              KLMessaggio(KLLinguaCompilata, 100554,
                          {"UN VALORE DUPLICATO NEL CAMPO", "c_padre", "padre", "PK_padre"}));
    // The key 2 and the quantity 1 are valid, so the missing parent 'Z' is the only violation.
    EXPECT_EQ(Traduci("INSERT INTO figlio (n_id, c_padre, n_qta) VALUES (2, 'Z', 1)"),
              KLMessaggio(KLLinguaCompilata, 100555,
                          {"UN VALORE NON CONSENTITO NEL CAMPO", "c_padre", "figlio",
                           "LO STESSO VALORE NEL CAMPO", "c_padre", "padre", "FK_figlio_padre"}));
    EXPECT_EQ(Traduci("DELETE FROM padre WHERE c_padre = 'A'"),
              KLMessaggio(KLLinguaCompilata, 100557,
                          {"IL CAMPO", "c_padre", "padre", "E' SOGGETTO", "NEL CAMPO", "c_padre", "figlio",
                           "FK_figlio_padre"}));
    // Parent 'A' is still there because the DELETE failed, so only the quantity 0 breaks a rule,
    // n_qta > 0.
    EXPECT_EQ(Traduci("INSERT INTO figlio (n_id, c_padre, n_qta) VALUES (3, 'A', 0)"),
              KLMessaggio(KLLinguaCompilata, 100558, {"n_qta", "figlio", "(n_qta > 0)", "CK_qta"}));
    // The text holds a database name before ".dbo.padre", so only its start and the part after
    // that name are compared.
    const std::string nullo = Traduci("INSERT INTO padre (c_padre) VALUES (NULL)");
    EXPECT_EQ(nullo.rfind(
                  "ERRORE NELL'INSERIMENTO DEL VALORE \"NULL\" NEL CAMPO\n\"c_padre\"\nDELL'ARCHIVIO\n\"", 0),
              0u)
        << nullo;
    EXPECT_NE(nullo.find(".dbo.padre\"\nPER RISOLVERE"), std::string::npos) << nullo;
}

} // namespace
