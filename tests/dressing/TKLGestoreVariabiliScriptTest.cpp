// Script variables over the real interpreter and context procedures of the embedded
// database: which variables each context loads and their kind precedence, typed columns
// (also when the procedure returns no row), one procedure call per row key, contexts told
// apart by custom table, and every failure: a loading or a call that fails keeps nothing,
// a procedure name that is not a plain name is refused before anything is sent, a script
// that fails raises 112750 and leaves the default.
#include "dressing/TKLGestoreVariabiliScript.h"

#include "catalogue/SchedeTecnicheProva.h"
#include "core/CacheProva.h"
#include "core/KLExcW9.h"
#include "fixtures/FaultSweep.h"
#include "platform/data/sqlite/SchemaBuilder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// A row of tab_variabile_contesto. A variable may have several, told apart by fg_contesto; an
// empty stored_variabili means that no procedure is called, and an empty c_tabella that no custom
// table is involved.
struct Contesto {
    const char* c_variabile;
    // LoadContestoVestizione brings the variables with 1 here, LoadContestoDistinta those with 0.
    int fg_destinazione;
    // LoadContestoGrafica takes the rows with 4, whatever their fg_destinazione. Within the
    // dressing load a row with 2 wins over one with 4, and 4 over 0.
    int fg_contesto;
    const char* stored_variabili;
    const char* formula;
    const char* c_tabella = "";
};

struct Variabile {
    const char* c_variabile;
    const char* ds_variabile;
    // 0 text, 1 whole number, 2 decimal number, 4 date: the same numbers that GetTipoDato returns
    // for column types.
    int fg_tipo;
    // Kept as text for numbers too; it is the value of the variable until a formula succeeds.
    const char* valore_default;
    int annullato = 0;
};

// The context procedures of the tests and the variables that use them.
void Variabili(fixtures::TestDatabase& db) {
    db.Exec(
        "CREATE TABLE kl_test_righe (c_articolo VARCHAR(50) COLLATE KLCODE, n_intero INT, n_numero FLOAT, "
        "dt_data DATETIME, c_testo VARCHAR(20))");
    // The only row, for ART1. The cases with ART2 rely on there being none for it.
    db.Exec("INSERT INTO kl_test_righe VALUES ('ART1', 7, 2.5, '2026-06-01 00:00:00.000', 'ROVERE')");
    db.Insert("art_generali", {{"c_articolo", "ART1"}, {"c_griglia_varianti", "G1"}, {"n_peso_netto", 21.5}});
    // c_scheda comes back as a column, so V_TESTO can show which sheet code reached the procedure.
    // With no row for the article that column is missing too, and the text shrinks to "!".
    db.AddProcedure(
        "kl_test_contesto", "@c_magazzino varchar(50), @c_articolo varchar(50), @c_scheda varchar(50)",
        "n_intero int, n_numero float, dt_data datetime, c_testo varchar(20), c_scheda varchar(50)",
        "SELECT n_intero, n_numero, dt_data, c_testo, :c_scheda AS c_scheda FROM kl_test_righe "
        "WHERE c_articolo = :c_articolo");
    // Returns the row key it is given, so the value of V_TAB1 and V_TAB2 shows the key built from
    // the custom table's definition.
    db.AddProcedure("kl_test_tabella", "@c_articolo varchar(50), @chiave varchar(50)",
                    "c_chiave varchar(50), c_articolo varchar(50)",
                    "SELECT :chiave AS c_chiave, :c_articolo AS c_articolo");
    // Can be registered but not run, because its table does not exist: the error comes at the
    // call, not when the variables are loaded.
    db.AddProcedure("kl_test_fallisce",
                    "@c_magazzino varchar(50), @c_articolo varchar(50), @c_scheda varchar(50)", "n int",
                    "SELECT n FROM tabella_inesistente");
    // The update matches no row and returns no columns at all. That is a different case from a
    // procedure with columns and no rows, which is valid and gives zeros and empty texts.
    db.AddProcedure("kl_test_senza_risultato",
                    "@c_magazzino varchar(50), @c_articolo varchar(50), @c_scheda varchar(50)", "",
                    "UPDATE kl_test_righe SET n_intero = n_intero WHERE 0 = 1");

    // V_ANNULLATA and V_DISTINTA stand out of alphabetical order, so a list in code order cannot
    // come from the order of insertion.
    const Variabile variabili[] = {
        {"V_DATA", "Data", 4, ""},
        {"V_DEFAULT", "Senza formula", 0, "ABC"},
        {"V_ERRORE", "Script errato", 2, "5.5"},
        {"V_GRAFICA", "Grafica", 0, "G"},
        {"V_INT", "Intero", 1, "0"},
        {"V_MALE", "Nome di procedura", 1, "0"},
        {"V_NUM", "Numero", 2, "0"},
        {"V_PESO", "Peso", 2, "0"},
        {"V_PREC", "Precedenza", 1, "0"},
        {"V_PREC4", "Precedenza grafica", 1, "0"},
        {"V_ROTTA", "Procedura che fallisce", 1, "0"},
        {"V_SOLA", "Senza procedura", 1, "0"},
        {"V_TAB1", "Tabella 1", 0, ""},
        {"V_TAB2", "Tabella 2", 0, ""},
        {"V_TESTO", "Testo", 0, ""},
        {"V_ANNULLATA", "Annullata", 0, "", 1},
        {"V_VUOTA", "Nessun risultato", 1, "0"},
        {"V_DISTINTA", "Distinta", 1, "3"},
    };
    for (const Variabile& v : variabili)
        db.Insert("tab_variabile", {{"c_variabile", v.c_variabile},
                                    {"ds_variabile", v.ds_variabile},
                                    {"fg_tipo", v.fg_tipo},
                                    {"valore_default", v.valore_default},
                                    {"annullato", v.annullato}});
    // The rows of V_PREC and V_PREC4 return a different constant for each kind, so the value tells
    // which row was taken. V_MALE carries a second statement in its procedure name, which would
    // empty kl_test_righe if it were sent.
    const Contesto contesti[] = {
        {"V_DATA", 1, 0, "kl_test_contesto", "ret = dt_data + 30"},
        {"V_DEFAULT", 1, 0, "kl_test_contesto", ""},
        {"V_ERRORE", 1, 0, "kl_test_contesto", "ret = nil + 1"},
        {"V_GRAFICA", 0, 4, "", "ret = 'grafica'"},
        {"V_INT", 1, 0, "kl_test_contesto", "ret = n_intero * 2"},
        {"V_MALE", 1, 0, "kl_test_contesto; DELETE FROM kl_test_righe", "ret = 1"},
        {"V_NUM", 1, 0, "kl_test_contesto", "ret = n_numero + 0.25"},
        // The context procedure the schema brings.
        {"V_PESO", 1, 0, "kl_sp_variabili_articolo", "ret = n_peso_netto * 2 + n_volume"},
        {"V_PREC", 1, 0, "", "ret = 10"},
        {"V_PREC", 1, 2, "", "ret = 12"},
        {"V_PREC", 1, 4, "", "ret = 14"},
        {"V_PREC4", 1, 0, "", "ret = 20"},
        {"V_PREC4", 1, 4, "", "ret = 24"},
        {"V_ROTTA", 1, 0, "kl_test_fallisce", "ret = 1"},
        {"V_SOLA", 1, 0, "", "ret = 6 * 7"},
        {"V_TAB1", 1, 0, "kl_test_tabella", "ret = c_chiave .. '/' .. c_articolo", "T1"},
        {"V_TAB2", 1, 0, "kl_test_tabella", "ret = c_chiave .. '/' .. c_articolo", "T2"},
        {"V_TESTO", 1, 0, "kl_test_contesto", "ret = c_testo .. '!' .. c_scheda"},
        {"V_ANNULLATA", 1, 0, "", "ret = 1"},
        {"V_VUOTA", 1, 0, "kl_test_senza_risultato", "ret = 1"},
        {"V_DISTINTA", 0, 0, "", "ret = 9"},
    };
    for (const Contesto& c : contesti)
        db.Insert("tab_variabile_contesto", {{"c_variabile", c.c_variabile},
                                             {"fg_destinazione", c.fg_destinazione},
                                             {"fg_contesto", c.fg_contesto},
                                             {"stored_variabili", c.stored_variabili},
                                             {"formula", c.formula},
                                             {"c_tabella", c.c_tabella}});
}

// Kept apart from the googletest fixture so that the fault sweeps can build worlds of the same
// content. The members are initialized before the constructor body fills the tables; this works
// because the manager reads the variables only when a test asks for a load.
struct MondoVariabili : cachetest::CacheWorld {
    MondoVariabili() {
        Variabili(db_);
        // The two custom tables of V_TAB1 and V_TAB2: one keyed by warehouse, one by the
        // sheet's family and model.
        db_.Insert("tab_personalizzate_testa", {{"c_tabella", "T1"}, {"fg_con_magazzino", 1}});
        db_.Insert("tab_personalizzate_testa",
                   {{"c_tabella", "T2"}, {"fg_con_famiglia", 1}, {"fg_con_modello", 1}});
    }
    TKLGestoreVariabiliScript gestore{Manager()};
    // Family F1 and model MO1 are what the row key of T2 is made of: "FA=F1MO=MO1".
    std::unique_ptr<TKLdmSchedaTecnica> scheda = schedeprova::Scheda(Manager(), {}, 0, 0, 0, "F1", "MO1");
    // Throws for an unknown code, so a mistyped or unloaded variable stops the test with its name
    // instead of a null pointer.
    TKLVariabileScript& V(const char* codice) {
        TKLVariabileScript* v = gestore.ListaVariabileScript().GetVariabileDaCodice(codice);
        if (v == nullptr) throw std::runtime_error(std::string("no variable ") + codice);
        return *v;
    }
    // The warehouse and the dimensions are fixed; article and sheet code can vary, because these
    // two change the row key of a plain context. An error in the valuation passes through to the
    // test.
    rtl::Variant Valuta(const char* codice, const char* articolo = "ART1", const char* codiceScheda = "S1") {
        TKLVariabileScript& v = V(codice);
        v.ValutaFormulaDaContesto("MAG", articolo, codiceScheda, 60, 0, 0, scheda.get());
        return v.valore();
    }
};

class VariabiliScriptTest : public ::testing::Test, public MondoVariabili {};

// The codes in list order, so comparing them checks the sorting as well.
std::vector<std::string> Codici(TKLGestoreVariabiliScript& g) {
    std::vector<std::string> out;
    for (int i = 0; i < g.ListaVariabileScript().Count(); ++i)
        out.push_back(g.ListaVariabileScript().GetVariabile(i)->c_variabile());
    return out;
}

using Testi = std::vector<std::string>;

// Of the 18 variables 15 are expected: V_ANNULLATA is cancelled, while V_GRAFICA and V_DISTINTA
// have no row with fg_destinazione 1.
TEST_F(VariabiliScriptTest, EachContextLoadsItsVariablesOnceInCodeOrder) {
    gestore.LoadContestoVestizione();
    EXPECT_EQ(Codici(gestore),
              (Testi{"V_DATA", "V_DEFAULT", "V_ERRORE", "V_INT", "V_MALE", "V_NUM", "V_PESO", "V_PREC",
                     "V_PREC4", "V_ROTTA", "V_SOLA", "V_TAB1", "V_TAB2", "V_TESTO", "V_VUOTA"}));
    EXPECT_TRUE(gestore.EsistonoVariabiliGrafiche()) << "V_PREC4 takes kind 4";
    // Statements returns the number sent since its last call, so a call whose result is ignored
    // sets the counter back to zero before a measured stretch.
    Statements();
    gestore.LoadContestoGrafica();
    gestore.LoadContestoDistinta();
    EXPECT_EQ(Statements(), 0u) << "the first load decides";
    EXPECT_EQ(gestore.ListaVariabileScript().Count(), 15);

    // A manager keeps its first load, so each of the other contexts needs a manager of its own.
    TKLGestoreVariabiliScript grafica(Manager());
    grafica.LoadContestoGrafica();
    // V_PREC and V_PREC4 come in through their rows of kind 4, although these have fg_destinazione
    // 1.
    EXPECT_EQ(Codici(grafica), (Testi{"V_GRAFICA", "V_PREC", "V_PREC4"}));
    EXPECT_TRUE(grafica.EsistonoVariabiliGrafiche());

    TKLGestoreVariabiliScript distinta(Manager());
    distinta.LoadContestoDistinta();
    EXPECT_EQ(Codici(distinta), (Testi{"V_DISTINTA", "V_GRAFICA"}));
    EXPECT_TRUE(distinta.EsistonoVariabiliGrafiche());
    // Before any valuation the value is the default, still as text although the type is a whole
    // number.
    EXPECT_EQ(distinta.ListaVariabileScript().GetVariabile(0)->valore(), rtl::Variant("3"));
    // With two variables index 2 is past the end and raises, whereas an unknown code gives null.
    EXPECT_THROW(distinta.ListaVariabileScript().GetVariabile(2), rtl::EListError);
    EXPECT_EQ(distinta.ListaVariabileScript().GetVariabileDaCodice("V_INT"), nullptr);
}

// V_PREC has kinds 0, 2 and 4 and takes 2, hence 12; V_PREC4 has 0 and 4 and takes 4, hence 24.
TEST_F(VariabiliScriptTest, KindTwoWinsThenKindFour) {
    gestore.LoadContestoVestizione();
    EXPECT_EQ(V("V_PREC").fg_contesto(), 2);
    EXPECT_EQ(V("V_PREC").formula(), "ret = 12");
    EXPECT_EQ(Valuta("V_PREC"), rtl::Variant(12.0));
    EXPECT_EQ(V("V_PREC4").fg_contesto(), 4);
    EXPECT_EQ(Valuta("V_PREC4"), rtl::Variant(24.0));
}

TEST_F(VariabiliScriptTest, ColumnsBecomeTypedVariablesAndTheResultFollowsTheVariablesType) {
    gestore.LoadContestoVestizione();
    // For ART1: 7 * 2 = 14, 2.5 + 0.25 = 2.75, 1 June plus 30 days is 1 July, and 21.5 * 2 = 43
    // with a volume that adds nothing. For ART2 the date starts from day 0, 30 December 1899, so
    // 30 days later is 29 January 1900.
    const struct {
        const char* codice;
        const char* articolo;
        rtl::Variant atteso;
    } casi[] = {
        {"V_INT", "ART1", 14.0},
        {"V_NUM", "ART1", "2.75"},
        {"V_DATA", "ART1", "2026-07-01"},
        {"V_TESTO", "ART1", "ROVERE!S1"},
        {"V_SOLA", "ART1", 42.0},
        {"V_DEFAULT", "ART1", "ABC"},
        {"V_PESO", "ART1", "43"},
        {"V_PESO", "ART2", "0"},
        // No row: numbers 0, dates day 0, texts empty, and the formula still runs.
        {"V_INT", "ART2", 0.0},
        {"V_NUM", "ART2", "0.25"},
        {"V_DATA", "ART2", "1900-01-29"},
        {"V_TESTO", "ART2", "!"},
    };
    // All the cases share one manager, so the rows of ART1 and the empty ones of ART2 are kept
    // side by side and must not be mixed up.
    for (const auto& c : casi)
        EXPECT_EQ(Valuta(c.codice, c.articolo), c.atteso) << c.codice << " " << c.articolo;
}

TEST_F(VariabiliScriptTest, AContextRowIsFetchedOncePerRowKey) {
    gestore.LoadContestoVestizione();
    Statements();
    // Four valuations with the same warehouse, article and sheet code send one statement: the
    // first fetches the row and the other three find it.
    Valuta("V_INT");
    Valuta("V_INT");
    Valuta("V_NUM");     // same procedure and kind: the same context and row
    Valuta("V_DEFAULT"); // no formula: the procedure is still called (here: its row is there)
    EXPECT_EQ(Statements(), 1u);
    // Changing either the sheet code or the article makes a new key, even for a procedure already
    // called.
    Valuta("V_INT", "ART1", "S2");
    Valuta("V_INT", "ART2", "S1");
    EXPECT_EQ(Statements(), 2u) << "another sheet, another article";
    Valuta("V_SOLA");
    EXPECT_EQ(Statements(), 0u) << "no procedure, no call";
}

// The custom table is part of what identifies a context. If procedure and kind alone decided, T1
// and T2 would share one context and with it one definition of the key.
TEST_F(VariabiliScriptTest, TwoCustomTablesWithTheSameProcedureAreTwoContexts) {
    gestore.LoadContestoVestizione();
    EXPECT_NE(V("V_TAB1").ContestoVariabiliScript(), V("V_TAB2").ContestoVariabiliScript());
    EXPECT_EQ(V("V_TAB2").ContestoVariabiliScript()->c_tabella(), "T2");
    Statements();
    // T1 is keyed by warehouse, which gives "MA=MAG"; the formula adds the slash and the article.
    EXPECT_EQ(Valuta("V_TAB1"), rtl::Variant("MA=MAG/ART1"));
    EXPECT_EQ(Valuta("V_TAB2"), rtl::Variant("FA=F1MO=MO1/ART1"));
    // Two statements for each table: one reads its definition, the other calls the procedure.
    EXPECT_EQ(Statements(), 4u) << "each table's definition and each table's row";
    EXPECT_EQ(Valuta("V_TAB1"), rtl::Variant("MA=MAG/ART1"));
    EXPECT_EQ(Statements(), 0u) << "the definition and the row are kept";
    // Another sheet of the same family and model keys T2's row alike: nothing is called.
    scheda = schedeprova::Scheda(Manager(), {}, 0, 0, 0, "F1", "MO1");
    EXPECT_EQ(Valuta("V_TAB2"), rtl::Variant("FA=F1MO=MO1/ART1"));
    EXPECT_EQ(Statements(), 0u);
    // The family is in the key of T2, so F2 needs a new row, while the definition read earlier
    // still serves.
    scheda = schedeprova::Scheda(Manager(), {}, 0, 0, 0, "F2", "MO1");
    EXPECT_EQ(Valuta("V_TAB2"), rtl::Variant("FA=F2MO=MO1/ART1"));
    EXPECT_EQ(Statements(), 1u) << "another row key: the procedure again, the definition kept";
    // Same procedure, same kind and no custom table: the two variables point to the same context
    // object.
    EXPECT_EQ(V("V_INT").ContestoVariabiliScript(), V("V_NUM").ContestoVariabiliScript());

    // Without a sheet, a custom table's row cannot be keyed: a clear error, nothing kept.
    TKLVariabileScript& v = V("V_TAB1");
    // The count is taken after the valuations above, so the check is that the failed one adds
    // nothing to the rows already kept.
    const int righe = v.ContestoVariabiliScript()->ListaContesti().Count();
    try {
        // The sheet is required even though T1 is keyed by the warehouse alone.
        v.ValutaFormulaDaContesto("MAG", "ART1", "S1", 0, 0, 0, nullptr);
        ADD_FAILURE() << "no error";
    } catch (const std::exception& e) {
        // The message has to name the custom table, so that the user can tell which definition
        // needs a sheet.
        EXPECT_NE(std::string(e.what()).find("T1"), std::string::npos) << e.what();
    }
    EXPECT_EQ(v.ContestoVariabiliScript()->ListaContesti().Count(), righe);
}

// The load accepts the name; the refusal comes at the valuation, before the database is reached.
TEST_F(VariabiliScriptTest, AProcedureNameThatIsNotAPlainNameIsRefusedBeforeAnythingIsSent) {
    gestore.LoadContestoVestizione();
    Statements();
    // Tried twice, so that a refusal cannot leave behind a context row that would let the second
    // attempt through.
    for (int volta = 0; volta < 2; ++volta) {
        try {
            Valuta("V_MALE");
            ADD_FAILURE() << "no error";
        } catch (const std::exception& e) {
            EXPECT_NE(std::string(e.what()).find("kl_test_contesto; DELETE"), std::string::npos) << e.what();
        }
    }
    EXPECT_EQ(Statements(), 0u);
    // The row is still there, so the DELETE in the name was not run.
    EXPECT_EQ(db_.Count("kl_test_righe"), 1);
    EXPECT_EQ(V("V_MALE").ContestoVariabiliScript()->ListaContesti().Count(), 0);
}

// The load succeeds with both variables in it, because a procedure is called only when a variable
// that uses it is valued.
TEST_F(VariabiliScriptTest, AFailingProcedureIsCalledAgainNextTime) {
    gestore.LoadContestoVestizione();
    // A procedure that fails, and one that answers without a result (no columns).
    for (const auto& [codice, testo] :
         {std::pair{"V_ROTTA", "tabella_inesistente"}, std::pair{"V_VUOTA", "no result set"}}) {
        Statements();
        for (int volta = 0; volta < 2; ++volta) {
            try {
                Valuta(codice);
                ADD_FAILURE() << codice << ": no error";
            } catch (const std::exception& e) {
                EXPECT_NE(std::string(e.what()).find(testo), std::string::npos) << codice << ": " << e.what();
            }
        }
        // One statement for each of the two attempts: a kept failure would have answered the
        // second without a call.
        EXPECT_EQ(Statements(), 2u) << codice << ": nothing kept after a failed call";
        EXPECT_EQ(V(codice).ContestoVariabiliScript()->ListaContesti().Count(), 0) << codice;
        // After the error the variable holds its default, not a value left halfway.
        EXPECT_EQ(V(codice).valore(), rtl::Variant("0")) << codice;
    }
}

TEST_F(VariabiliScriptTest, AFailingScriptRaises112750AndLeavesTheDefault) {
    gestore.LoadContestoVestizione();
    // A value unlike the default 5.5, so that finding 5.5 after the error proves that the
    // valuation put the default back.
    V("V_ERRORE").Setvalore(99);
    try {
        Valuta("V_ERRORE");
        ADD_FAILURE() << "no error";
    } catch (const KLExcW9& e) {
        EXPECT_EQ(e.Messaggio(), 112750);
        // The variable is named by code and description, joined by a hyphen.
        EXPECT_NE(e.MessaggioProg().find("V_ERRORE-Script errato"), std::string::npos) << e.MessaggioProg();
        EXPECT_NE(e.MessaggioExc().find("ERRORE DI CALCOLO NELLA FORMULA"), std::string::npos)
            << e.MessaggioExc();
    }
    EXPECT_EQ(V("V_ERRORE").valore(), rtl::Variant("5.5"));
    // The context row was fetched: a later valuation of a sound variable on it sends nothing.
    Statements();
    // V_INT shares the context of V_ERRORE. Its row was fetched before the script failed and is
    // kept, so only a failed call discards the row, not a failed formula.
    EXPECT_EQ(Valuta("V_INT"), rtl::Variant(14.0));
    EXPECT_EQ(Statements(), 0u);
}

// The two null pointers at the end leave the variable without a context. The formula still runs, 6
// / 2 = 3, with no columns to draw on and no statement sent.
TEST_F(VariabiliScriptTest, AVariableMadeOutsideAManagerHasNoContext) {
    TKLListaVariabileScript lista(Manager());
    TKLVariabileScript* v =
        lista.AddVariabile("X", "Fuori", 1, 0, rtl::Variant("1"), "ret = 6 / 2", nullptr, nullptr);
    EXPECT_EQ(v->valore(), rtl::Variant("1"));
    EXPECT_EQ(v->valore_default(), "1");
    Statements();
    v->ValutaFormulaDaContesto("MAG", "ART1", "S1", 0, 0, 0, nullptr);
    EXPECT_EQ(v->valore(), rtl::Variant(3.0));
    EXPECT_EQ(Statements(), 0u);
    EXPECT_EQ(lista.GetVariabileDaCodice("X"), v);
}

// Neither a sheet nor a sheet code is needed here, so the demo variables can be valued from
// warehouse and article alone.
TEST(VariabiliScriptDemo, TheDemoVariablesValueADemoArticle) {
    cachetest::CacheWorld mondo;
    data::sqlite::ApplyDataFolder(mondo.db_.Connection(), fixtures::SchemaFolder() + "/demo");
    TKLGestoreVariabiliScript gestore(mondo.Manager());
    gestore.LoadContestoVestizione();
    // An assertion that stops the test, because the values below are compared by position.
    ASSERT_EQ(Codici(gestore), (Testi{"PESO_NETTO", "VOLUME_SPEDIZIONE"}));
    std::vector<std::string> valori;
    for (int i = 0; i < gestore.ListaVariabileScript().Count(); ++i) {
        TKLVariabileScript& v = *gestore.ListaVariabileScript().GetVariabile(i);
        v.ValutaFormulaDaContesto("MP01", "BASE60", "", 0, 0, 0, nullptr);
        // Compared as text, which also fixes the number of decimals.
        valori.push_back(v.valore().AsString());
    }
    EXPECT_EQ(valori, (Testi{"21.5", "0.29016"}));
}

// Both functions are static, so no world is built. The letters between the numbers keep keys
// apart: without them 1, 23 and 12, 3 would read alike.
TEST(VariabiliScript, GraphicRowKeyAndResultTypes) {
    EXPECT_EQ(TKLGestoreVariabiliScript::GetChiaveRigaGrafica(1, 2, 3, 4), "R1P2RG3PG4");
    EXPECT_EQ(TKLGestoreVariabiliScript::GetChiaveRigaGrafica(-1, 0, 10, 200), "R-1P0RG10PG200");
    // Whole number columns give 1, decimal ones 2 and dates 4. The rest falls to text, Boolean
    // included.
    const struct {
        data::FieldType tipo;
        int atteso;
    } casi[] = {
        {data::FieldType::Smallint, 1}, {data::FieldType::Integer, 1},   {data::FieldType::Word, 1},
        {data::FieldType::LargeInt, 1}, {data::FieldType::Float, 2},     {data::FieldType::Currency, 2},
        {data::FieldType::DateTime, 4}, {data::FieldType::String, 0},    {data::FieldType::Memo, 0},
        {data::FieldType::Boolean, 0},  {data::FieldType::WideString, 0}};
    for (const auto& c : casi)
        EXPECT_EQ(TKLVariabileScript::GetTipoDato(c.tipo), c.atteso) << data::FieldTypeName(c.tipo);
}

TEST(VariabiliScriptGuasti, AFailedLoadingKeepsNothingAndTheNextLoadReadsAgain) {
    fixtures::FaultSweep<MondoVariabili> sweep;
    // After a failed load the manager must look as if it had never loaded. If VariabiliCaricate
    // stayed true, the next load would be skipped and the list would remain empty.
    sweep.afterFailure = [](MondoVariabili& m, const fixtures::FaultPoint&) {
        EXPECT_FALSE(m.gestore.VariabiliCaricate());
        EXPECT_EQ(m.gestore.ListaVariabileScript().Count(), 0);
        EXPECT_FALSE(m.gestore.EsistonoVariabiliGrafiche());
    };
    const fixtures::FaultSweepResult r = fixtures::SweepFaults(sweep, [](MondoVariabili& m) {
        m.gestore.LoadContestoVestizione();
        return Codici(m.gestore);
    });
    // Variables and contexts are read together in a single statement, so the list cannot be left
    // half loaded between two reads.
    EXPECT_EQ(r.statements, 1u);
}

TEST(VariabiliScriptGuasti, AFailedContextCallKeepsNoRowAndTheNextValuationCallsAgain) {
    // The load is done in the constructor so that it stays out of the measured part: the counts
    // below cover the valuation alone.
    struct Mondo : MondoVariabili {
        Mondo() { gestore.LoadContestoVestizione(); }
    };
    // V_TESTO calls its procedure; V_TAB2 first reads its custom table's definition.
    for (const auto& [codice, istruzioni] : {std::pair{"V_TESTO", 1u}, std::pair{"V_TAB2", 2u}}) {
        SCOPED_TRACE(codice);
        fixtures::FaultSweep<Mondo> sweep;
        // The lambdas copy the code by name: clang 14 cannot capture a structured binding.
        sweep.afterFailure = [codice = codice](Mondo& m, const fixtures::FaultPoint&) {
            // For V_TAB2 this holds whether the failure hits the reading of the definition or the
            // call of the procedure.
            EXPECT_EQ(m.V(codice).ContestoVariabiliScript()->ListaContesti().Count(), 0);
            // Both variables have an empty default, so one expected value serves for the two
            // codes.
            EXPECT_EQ(m.V(codice).valore(), rtl::Variant(""));
        };
        const fixtures::FaultSweepResult r =
            fixtures::SweepFaults(sweep, [codice = codice](Mondo& m) { return m.Valuta(codice).AsString(); });
        EXPECT_EQ(r.statements, istruzioni);
    }
}

} // namespace
