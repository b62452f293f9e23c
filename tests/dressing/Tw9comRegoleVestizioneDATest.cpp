// The rule reads: the texts of the plain statement, of the container batch and of the
// condition batch (with its insert chunks), lists refused before anything is sent, and the
// selection of the three rule procedures on the embedded database.
#include "dressing/Tw9comRegoleVestizioneDA.h"

#include "core/KLDatabase.h"
#include "core/TQueryW9.h"
#include "dressing/RegoleVestizioneProva.h"
#include "dressing/TW9comGestoreRegoleRiga.h"
#include "dressing/Tw9comRegoleRigaVestizioneDA.h"
#include "fixtures/TestDatabase.h"
#include "platform/data/FaultInjection.h"
#include "platform/data/SqlLexer.h"
#include "platform/rtl/Exception.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <iterator>
#include <numeric>

namespace {

using regoleprova::Chiavi;

class RegoleQuery : public ::testing::Test {
protected:
    RegoleQuery() { db.Open(connessione); }

    // The n_id of the rows the rule query returns, in order.
    std::vector<int32_t> Ids(Tw9comRegoleVestizioneDA& da) {
        std::vector<int32_t> ids;
        da.Query()->Open();
        for (da.Query()->First(); !da.Query()->Eof(); da.Query()->Next())
            ids.push_back(da.Record().n_id);
        da.Query()->Close();
        return ids;
    }
    std::vector<int32_t> Piatte(const std::string& famiglia, const std::string& modello,
                                const std::string& griglia, const std::string& canale,
                                const std::string& listino, const std::string& articolo,
                                const std::string& alias) {
        Tw9comRegoleVestizioneDA da(&connessione);
        da.LoadDati(famiglia, modello, griglia, canale, listino, articolo, alias, 0, 0, "", "", "", "", "",
                    "", "", "");
        return Ids(da);
    }

    fixtures::TestDatabase db;
    KLDatabase connessione;
};

TEST_F(RegoleQuery, PlainStatementText) {
    Tw9comRegoleVestizioneDA da(&connessione);
    da.LoadDati("F1", "M1", "G1", "CAN", "LIS", "ART", "ALI", 1, 0, "('x')", "", "", "", "", "", "", "");
    EXPECT_EQ(da.Query()->SQL.Text(),
              "EXEC dbo.w9_sp_leggi_regole_vestizione_new :c_famiglia, :c_modello, :c_griglia, :c_listino, "
              ":c_articolo, :c_articolo_alias,:c_neutra, :fg_tipo_reperimento, :c_canale ");
    EXPECT_EQ(da.Query()->ParamByName("c_neutra")->AsString(), "*");
    EXPECT_EQ(da.Query()->ParamByName("fg_tipo_reperimento")->AsInteger(), 1);
    EXPECT_EQ(da.Query()->ParamByName("c_articolo_alias")->AsString(), "ALI");
}

TEST_F(RegoleQuery, ContainerBatchText) {
    Tw9comRegoleVestizioneDA da(&connessione);
    da.LoadDati("F1", "M1", "G1", "CAN", "LIS", "ART", "ALI", 0, 1, "('GV1')", "", "*", "('G''X'),('GY')", "",
                "", "('COL'),('MAN')", "('GCOL')");
    const std::vector<std::string> attese = {
        "DECLARE @articolo_contenitore ContenitoreTableType,",
        "@famiglia_contenitore ContenitoreTableType,",
        "@modello_contenitore ContenitoreTableType,",
        "@griglia_contenitore ContenitoreTableType,",
        "@gruppo_contenitore ContenitoreTableType,",
        "@gruppo_vestizione ContenitoreTableType,",
        "@categorie ContenitoreTableType,",
        "@gruppi_categorie ContenitoreTableType",
        "SET NOCOUNT ON",
        "INSERT INTO @gruppo_vestizione VALUES (:c_neutra),('GV1')",
        "INSERT INTO @articolo_contenitore VALUES (:c_neutra)",
        "INSERT INTO @famiglia_contenitore VALUES (:c_neutra)",
        "INSERT INTO @modello_contenitore VALUES (:c_neutra)",
        "INSERT INTO @griglia_contenitore VALUES (:c_neutra),('G''X'),('GY')",
        "INSERT INTO @gruppo_contenitore VALUES (:c_neutra)",
        "INSERT INTO @categorie VALUES ('COL'),('MAN')",
        "INSERT INTO @gruppi_categorie VALUES ('GCOL')",
        "SET NOCOUNT OFF",
        "EXEC dbo.w9_sp_leggi_regole_vestizione_contentitore :c_famiglia, :c_modello, :c_griglia, "
        ":c_listino, "
        ":c_articolo, :c_articolo_alias,:c_neutra, :fg_tipo_reperimento, :c_canale, :fg_proprieta_contesto, "
        "@gruppo_vestizione, @articolo_contenitore, @famiglia_contenitore, @modello_contenitore, "
        "@griglia_contenitore, @gruppo_contenitore, @categorie, @gruppi_categorie",
    };
    ASSERT_EQ(da.Query()->SQL.Count(), static_cast<int>(attese.size()));
    for (std::size_t i = 0; i < attese.size(); ++i)
        EXPECT_EQ(da.Query()->SQL.Strings(static_cast<int>(i)), attese[i]) << "line " << i + 1;
    EXPECT_EQ(da.Query()->ParamByName("fg_proprieta_contesto")->AsInteger(), 1);
    // The batch runs (no rule rows yet).
    EXPECT_TRUE(Ids(da).empty());
    // Empty category lists still give the inserts a row.
    da.LoadDati("F1", "M1", "G1", "CAN", "LIS", "ART", "ALI", 0, 1, "", "", "", "", "", "", "", "*");
    EXPECT_EQ(da.Query()->SQL.Strings(15), "INSERT INTO @categorie VALUES (:c_neutra)");
    EXPECT_EQ(da.Query()->SQL.Strings(16), "INSERT INTO @gruppi_categorie VALUES (:c_neutra)");
    EXPECT_TRUE(Ids(da).empty());
}

TEST_F(RegoleQuery, MalformedListsAreRefusedBeforeAnythingIsSent) {
    const std::string cattive[] = {"'A'",         "('A'",          "('A'),",
                                   "('A') ('B')", "('A''), ('B')", "('A'); DELETE FROM regole_vestizione --",
                                   "(A)",         "('A')x"};
    for (const std::string& lista : cattive) {
        SCOPED_TRACE(lista);
        EXPECT_FALSE(Tw9comRegoleVestizioneDA::ListaValida(lista));
        Tw9comRegoleVestizioneDA da(&connessione);
        const uint64_t prima = connessione.StatementCount();
        EXPECT_THROW(da.LoadDati("F1", "M1", "G1", "CAN", "LIS", "ART", "ALI", 0, 1, "", lista, "", "", "",
                                 "", "", ""),
                     rtl::Exception);
        EXPECT_EQ(connessione.StatementCount(), prima);
    }
    for (const char* buona : {"", "*", "('A')", " ( 'A' ) , ('B''C'),('')", "('x;--')"}) {
        SCOPED_TRACE(buona);
        EXPECT_TRUE(Tw9comRegoleVestizioneDA::ListaValida(buona));
    }
    // Codes with apostrophes and separators become a valid list and reach the procedure as codes.
    const std::vector<std::string> codici = {"A'B", "X,Y", "--"};
    const std::string lista = Tw9comRegoleVestizioneDA::RigheCodici(codici);
    EXPECT_EQ(lista, "('A''B'),('X,Y'),('--')");
    EXPECT_TRUE(Tw9comRegoleVestizioneDA::ListaValida(lista));
}

// Lists are read by the statement lexer: quotes inside codes, white space of any kind between
// the tokens, and nothing else (comments, a trailing or doubled comma, an empty row, a code
// without quotes or a string never closed) is a list. A list taken reaches the batch as written
// and the batch runs; one refused sends nothing.
TEST_F(RegoleQuery, ListsAreReadAsTheStatementLexerReadsThem) {
    struct Caso {
        std::string lista;
        bool valida;
    };
    const Caso casi[] = {
        {"('A')", true},        {"\t('A')\n,\r\n('B')\v,\f('C')", true},
        {"('''')", true},       {"('A''B'''), ('''C')", true},
        {"(' ')", true},        {"('a--b'),('/*'),('x;y')", true},
        {"('\xC3\xA8')", true}, {" ", false},
        {"()", false},          {"('A'),", false},
        {",('A')", false},      {"('A'),,('B')", false},
        {"('A') -- x", false},  {"/*x*/('A')", false},
        {"('A' 'B')", false},   {"('A','B')", false},
        {"(N'A')", false},      {"(('A'))", false},
        {"('A)", false},        {"('A'')", false},
        {"(\"A\")", false},     {"([A])", false},
        {"(:c_neutra)", false},
    };
    for (const Caso& c : casi) {
        SCOPED_TRACE(c.lista);
        EXPECT_EQ(Tw9comRegoleVestizioneDA::ListaValida(c.lista), c.valida);
        Tw9comRegoleVestizioneDA da(&connessione);
        const uint64_t prima = connessione.StatementCount();
        const auto carica = [&] {
            da.LoadDati("F1", "M1", "G1", "CAN", "LIS", "ART", "ALI", 0, 1, "", c.lista, "", "", "", "", "",
                        "");
        };
        if (!c.valida) {
            EXPECT_THROW(carica(), rtl::Exception);
            EXPECT_EQ(connessione.StatementCount(), prima);
            continue;
        }
        carica();
        EXPECT_EQ(da.Query()->SQL.Strings(11),
                  "INSERT INTO @famiglia_contenitore VALUES (:c_neutra)," + c.lista);
        EXPECT_TRUE(Ids(da).empty());
    }
}

TEST_F(RegoleQuery, PlainProcedureSelection) {
    DressingRuleRecord r;
    std::vector<DressingRuleRecord> righe;
    std::vector<Chiavi> chiavi;
    const auto aggiungi = [&](int32_t id, Chiavi k, const std::string& articolo = "*") {
        r.n_id = id;
        r.c_articolo = articolo;
        righe.push_back(r);
        chiavi.push_back(k);
    };
    aggiungi(1, {});                                 // neutral everywhere
    aggiungi(2, {"F1", "M1", "G1", "LIS", "CAN"});   // the key exactly
    aggiungi(3, {"F2"});                             // another family
    aggiungi(4, {"*", "M2"});                        // another model
    aggiungi(5, {"*", "*", "G2"});                   // another grid
    aggiungi(6, {"*", "*", "*", "LIS2"});            // another price list
    aggiungi(7, {"*", "*", "*", "*", "CAN2"});       // another channel
    aggiungi(8, {"F2", "M2", "G2"}, "ART");          // the article outside the scope
    aggiungi(9, {"F2", "M2", "G2"}, "ALI");          // the alias outside the scope
    aggiungi(10, {"F1"}, "ALTRO");                   // another article inside the scope
    aggiungi(11, {"F2", "M2", "G2", "LIS2"}, "ART"); // the article, another price list
    regoleprova::ScriviRegole(db, righe, chiavi);
    EXPECT_EQ(Piatte("F1", "M1", "G1", "CAN", "LIS", "ART", "ALI"), (std::vector<int32_t>{1, 2, 8, 9, 10}));
    // Codes compare without letter case and trailing blanks, as on the server.
    EXPECT_EQ(Piatte("f1", "m1 ", "g1", "can", "lis", "art", "ali"), (std::vector<int32_t>{1, 2, 8, 9, 10}));
    // Rows of any article in the scope come too.
    EXPECT_EQ(Piatte("F2", "M2", "G2", "CAN2", "LIS2", "X", "X"),
              (std::vector<int32_t>{1, 3, 4, 5, 6, 7, 8, 9, 11}));
}

TEST_F(RegoleQuery, ContainerProcedureSelection) {
    DressingRuleRecord r;
    std::vector<DressingRuleRecord> righe;
    const auto aggiungi = [&](int32_t id, const std::function<void(DressingRuleRecord&)>& m) {
        DressingRuleRecord riga;
        riga.n_id = id;
        m(riga);
        righe.push_back(riga);
    };
    aggiungi(1, [](auto&) {});
    aggiungi(2, [](auto& x) { x.c_categoria = "COL"; });
    aggiungi(3, [](auto& x) { x.c_categoria = "ALT"; });         // not a category of the grid
    aggiungi(4, [](auto& x) { x.c_gruppo_categoria = "GCOL"; }); // any category of group GCOL
    aggiungi(5, [](auto& x) { x.c_gruppo_categoria = "GALT"; }); // another group
    aggiungi(6, [](auto& x) {                                    // a listed container
        x.fg_proprieta_contesto = 1;
        x.c_famiglia_contenitore = "FC1";
    });
    aggiungi(7, [](auto& x) { // no listed container
        x.fg_proprieta_contesto = 1;
        x.c_famiglia_contenitore = "FC9";
    });
    aggiungi(8, [](auto& x) { // ... but an opposite outcome outside
        x.fg_proprieta_contesto = 1;
        x.c_famiglia_contenitore = "FC9";
        x.fg_gruppo = 2;
    });
    aggiungi(9, [](auto& x) { // another container article
        x.fg_proprieta_contesto = 1;
        x.c_articolo_contenitore = "CZ";
    });
    aggiungi(10, [](auto& x) { // "not that article"
        x.fg_proprieta_contesto = 1;
        x.c_articolo_contenitore = "CZ";
        x.fg_articolo_contenitore = 1;
    });
    aggiungi(11, [](auto& x) { x.c_articolo_contenitore = "CZ"; }); // needs no container
    regoleprova::ScriviRegole(db, righe);
    Tw9comRegoleVestizioneDA da(&connessione);
    da.LoadDati("F1", "M1", "G1", "CAN", "LIS", "ART", "ART", 0, 1, "", "('FC1')", "", "", "('CA')", "",
                "('COL'),('MAN')", "('GCOL')");
    EXPECT_EQ(Ids(da), (std::vector<int32_t>{1, 2, 4, 6, 8, 10, 11}));
    // A neutral category list takes every category.
    da.LoadDati("F1", "M1", "G1", "CAN", "LIS", "ART", "ART", 0, 1, "", "('FC1')", "", "", "('CA')", "", "*",
                "*");
    EXPECT_EQ(Ids(da), (std::vector<int32_t>{1, 2, 3, 4, 5, 6, 8, 10, 11}));
}

// The rows of each INSERT of a batch, in order: the "(" that open its rows, up to the next
// statement word.
std::vector<int> RighePerInserimento(const std::string& testo) {
    using data::sql::TokenKind;
    std::vector<int> righe;
    bool inserimento = false;
    for (const data::sql::Token& t : data::sql::Tokenize(testo)) {
        if (t.kind == TokenKind::Word) {
            if (t.text == "INSERT") righe.push_back(0);
            inserimento = t.text == "INSERT" || t.text == "INTO" || t.text == "VALUES";
        } else if (inserimento && t.kind == TokenKind::Symbol && t.text == "(") {
            ++righe.back();
        }
    }
    return righe;
}

// Lists of any length reach the procedure whole, in inserts of at most 998 rows (SQL Server
// refuses more than 1,000 rows in one VALUES list), and choose the rules one insert per list
// would: a code at either end of a list or on either side of a cut between inserts is listed,
// the code after the last is not.
TEST_F(RegoleQuery, LongListsGoInInsertsOfAtMost998RowsAndChooseTheSameRules) {
    const auto codice = [](const char* prefisso, int k) {
        char testo[16];
        std::snprintf(testo, sizeof testo, "%s%04d", prefisso, k);
        return std::string(testo);
    };
    const int posizioni[] = {1, 996, 997, 998, 999, 1000, 1001, 1002, 2994, 2995, 3000, 3001};
    std::vector<DressingRuleRecord> righe(1);
    righe[0].n_id = 1;
    for (std::size_t i = 0; i < std::size(posizioni); ++i) {
        DressingRuleRecord famiglia, categoria, gruppo;
        famiglia.n_id = 100 + static_cast<int32_t>(i);
        famiglia.fg_proprieta_contesto = 1;
        famiglia.c_famiglia_contenitore = codice("FC", posizioni[i]);
        categoria.n_id = 200 + static_cast<int32_t>(i);
        categoria.c_categoria = codice("K", posizioni[i]);
        gruppo.n_id = 300 + static_cast<int32_t>(i);
        gruppo.c_gruppo_categoria = codice("G", posizioni[i]);
        righe.insert(righe.end(), {famiglia, categoria, gruppo});
    }
    regoleprova::ScriviRegole(db, righe);
    for (int n : {997, 998, 999, 1000, 1001, 3000}) {
        SCOPED_TRACE(n);
        std::vector<std::string> famiglie, categorie, gruppi;
        for (int k = 1; k <= n; ++k) {
            famiglie.push_back(codice("FC", k));
            categorie.push_back(codice("K", k));
            gruppi.push_back(codice("G", k));
        }
        std::vector<int32_t> attesi = {1};
        for (int base : {100, 200, 300})
            for (std::size_t i = 0; i < std::size(posizioni); ++i)
                if (posizioni[i] <= n) attesi.push_back(base + static_cast<int32_t>(i));
        Tw9comRegoleVestizioneDA da(&connessione);
        da.LoadDati("F1", "M1", "G1", "CAN", "LIS", "ART", "ART", 0, 1, "",
                    Tw9comRegoleVestizioneDA::RigheCodici(famiglie), "", "", "", "",
                    Tw9comRegoleVestizioneDA::RigheCodici(categorie),
                    Tw9comRegoleVestizioneDA::RigheCodici(gruppi));
        const data::faults::Scoped invio(data::FaultPlan::Counting().Matching("@famiglia_contenitore"));
        std::vector<int32_t> scelte = Ids(da);
        std::sort(scelte.begin(), scelte.end());
        EXPECT_EQ(scelte, attesi);
        const std::vector<std::string> testi = data::faults::Current().texts;
        ASSERT_EQ(testi.size(), 1u);
        const std::vector<int> inserimenti = RighePerInserimento(testi[0]);
        for (int righeInserimento : inserimenti)
            EXPECT_LE(righeInserimento, 1000);
        // Every row once: the three lists, the neutral row of the container families and of
        // the five empty container and group lists.
        EXPECT_EQ(std::accumulate(inserimenti.begin(), inserimenti.end(), 0), 3 * n + 1 + 5);
    }
}

TEST_F(RegoleQuery, ColumnsAndConditionCount) {
    DressingRuleRecord r = regoleprova::RegolaIncEsc(5, 0);
    r.c_valori[8] = "V9";
    r.dt_fuori_linea = rtl::EncodeDate(2024, 1, 2);
    r.elenco_valori = "M01       M02";
    r.c_tipo_regola = "K";
    r.fg_gruppo_contenitore = 2;
    regoleprova::ScriviRegole(db, {r});
    regoleprova::ScriviCondizioni(db, {regoleprova::CondizioneCategoria(5, "COL", "GCOL", "ROS", 1),
                                       regoleprova::CondizioneCategoria(5, "COL", "GCOL", "NER", 2)});
    Tw9comRegoleVestizioneDA da(&connessione);
    da.LoadDati("F1", "M1", "G1", "CAN", "LIS", "ART", "ART", 0, 0, "", "", "", "", "", "", "", "");
    da.Query()->Open();
    ASSERT_FALSE(da.Query()->Eof());
    const DressingRuleRecord letta = da.Record();
    EXPECT_EQ(letta.n_id, 5);
    EXPECT_EQ(letta.fg_inclus_esclus, 0);
    EXPECT_EQ(letta.fg_su_inclus_esclus, 1);
    EXPECT_EQ(letta.c_valori[8], "V9");
    EXPECT_EQ(letta.dt_fuori_linea, std::optional<rtl::TDateTime>(rtl::EncodeDate(2024, 1, 2)));
    EXPECT_FALSE(letta.dt_in_linea.has_value());
    EXPECT_EQ(letta.elenco_valori, "M01       M02");
    EXPECT_EQ(letta.c_tipo_regola, "K");
    EXPECT_EQ(letta.fg_gruppo_contenitore, 2);
    EXPECT_EQ(letta.n_vars, 2);
}

// ---------------------------------------------------------------- condition batch

std::vector<int32_t> Sequenza(int n) {
    std::vector<int32_t> ids(static_cast<std::size_t>(n));
    std::iota(ids.begin(), ids.end(), 1);
    return ids;
}

TEST(ElencoIdRegole, ChunksOf998) {
    EXPECT_EQ(TW9comGestoreRegoleRiga::ElencoIdRegole({}), "");
    EXPECT_EQ(TW9comGestoreRegoleRiga::ElencoIdRegole({7}), "(7)");
    EXPECT_EQ(TW9comGestoreRegoleRiga::ElencoIdRegole({7, -3, 12}), "(7),(-3),(12)");
    struct {
        int ids;
        std::vector<int> pezzi; // ids per chunk
    } casi[] = {{998, {998}}, {999, {998, 1}}, {2000, {998, 998, 4}}};
    for (const auto& c : casi) {
        SCOPED_TRACE(c.ids);
        const std::string testo = TW9comGestoreRegoleRiga::ElencoIdRegole(Sequenza(c.ids));
        std::vector<int> pezzi;
        std::size_t inizio = 0;
        for (;;) {
            const std::size_t fine = testo.find(" <insert> ", inizio);
            const std::string pezzo =
                testo.substr(inizio, fine == std::string::npos ? std::string::npos : fine - inizio);
            pezzi.push_back(static_cast<int>(std::count(pezzo.begin(), pezzo.end(), '(')));
            if (fine == std::string::npos) break;
            inizio = fine + 10;
        }
        EXPECT_EQ(pezzi, c.pezzi);
        EXPECT_EQ(testo.substr(0, 8), "(1),(2),");
        EXPECT_EQ(testo.substr(testo.size() - std::to_string(c.ids).size() - 2),
                  "(" + std::to_string(c.ids) + ")");
    }
}

TEST_F(RegoleQuery, ConditionBatchTextAndRun) {
    Tw9comRegoleRigaVestizioneDA da(&connessione);
    da.LoadDati("(1),(2) <insert> (3)");
    EXPECT_EQ(da.Query()->SQL.Text(), "DECLARE @n_id RegolaRigaTableType\r\n"
                                      "SET NOCOUNT ON\r\n"
                                      "INSERT INTO @n_id VALUES (1),(2) INSERT INTO @n_id VALUES (3)\r\n"
                                      "SET NOCOUNT OFF\r\n"
                                      "EXEC dbo.w9_sp_leggi_regole_vestizione_contentitore_riga @n_id");
    // 2000 ids in three chunks: the rows of ids 1, 999 and 2000 come back, grouped by id.
    std::vector<RuleConditionRecord> condizioni;
    for (int32_t id : {2000, 999, 1, 999})
        condizioni.push_back(regoleprova::CondizioneCategoria(id, "COL", "GCOL", "V" + std::to_string(id),
                                                              static_cast<int32_t>(condizioni.size() + 1)));
    condizioni.push_back(regoleprova::CondizioneCategoria(2001, "COL", "GCOL", "NO"));
    regoleprova::ScriviCondizioni(db, condizioni);
    da.LoadDati(TW9comGestoreRegoleRiga::ElencoIdRegole(Sequenza(2000)));
    da.Query()->Open();
    std::vector<std::pair<int32_t, int32_t>> lette;
    for (da.Query()->First(); !da.Query()->Eof(); da.Query()->Next())
        lette.emplace_back(da.Record().n_id, da.Record().n_gruppo);
    EXPECT_EQ(lette, (std::vector<std::pair<int32_t, int32_t>>{{1, 3}, {999, 2}, {999, 4}, {2000, 1}}));
}

TEST_F(RegoleQuery, MalformedIdTextsAreRefused) {
    for (const char* testo : {"", "()", "(1),", "(1) (2)", "(1);DROP TABLE x", "(1.5)", "(a)", "<insert>"}) {
        SCOPED_TRACE(testo);
        Tw9comRegoleRigaVestizioneDA da(&connessione);
        EXPECT_THROW(da.LoadDati(testo), rtl::Exception);
        EXPECT_EQ(da.Query()->SQL.Count(), 0);
    }
}

} // namespace
