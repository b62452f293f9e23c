// Opening a warehouse article: the warehouse code from the table of codes, from the coding
// plan (its procedures and its formulas over the coding-plan variables) or from article and
// sheet; the warehouse-article row copied column by column; the validation of a code already
// taken; a second opening that adds nothing; a failure at each statement; bad plans; the
// decision of the automatic opening; the demo's coding plan.
#include "catalogue/TKLArticoloGestionaleMagazzino.h"
#include "core/CacheProva.h"
#include "core/KLColonneArticoloMagazzino.h"
#include "core/KLExcW9.h"
#include "core/MessaggioSollevatoProva.h"
#include "fixtures/FaultSweep.h"
#include "platform/data/sqlite/SchemaBuilder.h"
#include "platform/rtl/Clock.h"
#include "platform/rtl/DateTime.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

// An article view as the warehouse-article operations read it. The dimension operations are
// those of the article views: dimension N of the article lies on axis Asse[N] (0 x, 1 y, 2 z).
class VistaProva : public TKLVistaArticoloMagazzino {
public:
    // These defaults describe the same article, sheet, family and model that Articolo() stores, so
    // an untouched view finds its rows. A test that changes one of them usually has to change or
    // add the matching row too.
    std::string articolo = "ART";
    std::string scheda = "00012345";
    int id = 7;
    int apertura = 1;
    std::string dsEstesa = "Armadio 2 ante", dsAggiuntiva = "Con ripiani",
                dsAggiuntivaGest = "Gestito a scorta";
    std::string piano = "*", griglia = "GV", catPref = "COL", catPref1 = "MAN", radiceV = "RAD";
    // One grain code for each dimension. The values 1, 2 and 3 choose a direction and 0 means no
    // grain; the grain test also passes 4 and -1 and expects them to be ignored.
    int venatura[3] = {0, 0, 0};
    // The sheet's triple must stay equal to the row that Articolo() puts in art_gestionali_misure.
    // B31 finds its comment through this match, and the check for standard triples relies on it as
    // well.
    double dimScheda[3] = {1200, 600, 18.5};
    // Each value differs from the one in dimScheda, so a result shows which of the two sources was
    // read: 1000 can only be the article's and 1200 only the sheet's.
    double dimArticolo[3] = {1000, 500, 18};
    int asse[3] = {0, 1, 2};
    std::string fileDisegno = "ART.dwg", revisione = "B";

    std::string NomeClasse() const override { return "TKLArticoli"; }
    std::string Articolo() const override { return articolo; }
    std::string Scheda() const override { return scheda; }
    int n_id_gestionali() const override { return id; }
    int fg_apertura_magazzino() const override { return apertura; }
    std::string ds_estesa() const override { return dsEstesa; }
    std::string ds_aggiuntiva() const override { return dsAggiuntiva; }
    std::string ds_aggiuntiva_gestionale() const override { return dsAggiuntivaGest; }
    std::string c_piano_codifica() const override { return piano; }
    std::string c_griglia_varianti() const override { return griglia; }
    std::string c_categoria_preferenziale() const override { return catPref; }
    std::string c_categoria_preferenziale_1() const override { return catPref1; }
    std::string radice() const override { return radiceV; }
    // N counts from 1 as in the application while the arrays count from 0, hence the shift. There
    // is no range check, so N must be 1, 2 or 3; the same holds for n_dim_scheda and n_dim.
    int fg_coord_venatura(int N) const override { return venatura[N - 1]; }
    double n_dim_scheda(int N) const override { return dimScheda[N - 1]; }
    double n_dim(int N) const override { return dimArticolo[N - 1]; }
    // For each article dimension this takes the sheet's value on the axis where that dimension
    // lies, and falls back to the article's own dimension when the sheet holds 0 there. An axis
    // outside 0 to 2 leaves the caller's variable as it was, so the caller has to initialise it.
    void DimensioniArticoloScheda(double& Dim1, double& Dim2, double& Dim3) const override {
        double* d[3] = {&Dim1, &Dim2, &Dim3};
        for (int n = 0; n < 3; ++n)
            if (asse[n] >= 0 && asse[n] <= 2)
                *d[n] = dimScheda[asse[n]] != 0 ? dimScheda[asse[n]] : dimArticolo[n];
    }
    // The opposite direction: the article's own dimensions are placed on their axes and the sheet
    // is not read. With asse = {0, 2, 1} the result is x 1000, y 18, z 500. If two dimensions
    // share an axis the later one wins, and an axis that none lies on keeps the caller's value.
    void DimensioniArticoloXYZ(double& Dimx, double& Dimy, double& Dimz) const override {
        double* d[3] = {&Dimx, &Dimy, &Dimz};
        for (int n = 0; n < 3; ++n)
            if (asse[n] >= 0 && asse[n] <= 2) *d[asse[n]] = dimArticolo[n];
    }
    // The three search arguments are ignored and the fixed fields come back. A test can therefore
    // change fileDisegno between two openings and see whether the stored row was written again.
    void RicavaInfoDaGestionaliMisure(const std::string&, const std::string&, const std::string&,
                                      std::string& ls_file_disegno_mag,
                                      std::string& ls_revisione_mag) override {
        ls_file_disegno_mag = fileDisegno;
        ls_revisione_mag = revisione;
    }
};

// The warehouse article's columns as the list names them.
struct Colonna {
    std::string nome;
    std::string tipo;
    char fonte; // 'A' managed row, 'B' general row, 'P' given by the opening
    std::string sorgente;
};
// The column list of the application is expanded with three local macros that turn each entry into
// strings. A column added to that list therefore reaches the fixture and the copy test without a
// second list to maintain. The order of the list is kept, because the position of a column feeds
// its test value.
std::vector<Colonna> ColonneMagazzino() {
#define T_GES(T, nome, sorgente) {#nome, #T, 'A', #sorgente},
#define T_GEN(T, nome, sorgente) {#nome, #T, 'B', #sorgente},
#define T_PAR(T, nome) {#nome, #T, 'P', ""},
    return {KL_COLONNE_ARTICOLO_MAGAZZINO(T_GES, T_GEN, T_PAR)};
#undef T_GES
#undef T_GEN
#undef T_PAR
}

// A distinct value for the column at position i of its kind.
rtl::Variant Valore(const Colonna& c, int i, const char* prefisso) {
    // Numbers and dates are told apart by position, texts by the name of the source column.
    // Position 5 gives the integer 105, position 6 the float 106.25 and position 7 the date 8
    // January 2020. The quarter is exact in binary, so it compares equal after storage, and it
    // would disappear if the column were copied as an integer.
    if (c.tipo == "I") return 100 + i;
    if (c.tipo == "F") return 100 + i + 0.25;
    if (c.tipo == "D") return rtl::Variant::FromDate(rtl::EncodeDate(2020, 1, 1) + i);
    return std::string(prefisso) + c.sorgente;
}

// Article ART (managed row 7, every column the warehouse article copies filled with its own
// value), sheet 00012345 of family FAM and model MOD with colour COL BIANCO, handle MAN B128
// and top TOP QUARZO; its dimension triple 1200 x 600 x 18.5 with a long comment.
void Articolo(fixtures::TestDatabase& db) {
    // The key and the cancelled flag are set by hand, since the lookups need real values there:
    // n_id_interno 7 is the id of the view, and annullato 0 keeps the row active.
    std::vector<std::pair<std::string, rtl::Variant>> gestionali{
        {"n_id_interno", 7}, {"c_articolo", "ART"}, {"annullato", 0}};
    std::vector<std::pair<std::string, rtl::Variant>> generali{
        {"c_articolo", "ART"}, {"annullato", 0}, {"ds_estesa", "Armadio 2 ante"}};
    const auto colonne = ColonneMagazzino();
    for (size_t i = 0; i < colonne.size(); ++i) {
        const Colonna& c = colonne[i];
        // Both columns are already in the two lists above. Adding them again would name a column
        // twice in the insert and would replace the key with a generated text.
        if (c.sorgente == "c_articolo" || c.sorgente == "annullato") continue;
        // The prefixes a_ and b_ keep texts from the two tables apart even where the source
        // columns have the same name, so a copy from the wrong table is noticed. Columns of kind P
        // have no source and are skipped.
        if (c.fonte == 'A') gestionali.push_back({c.sorgente, Valore(c, static_cast<int>(i), "a_")});
        if (c.fonte == 'B') generali.push_back({c.sorgente, Valore(c, static_cast<int>(i), "b_")});
    }
    db.Insert("art_generali", generali);
    db.Insert("art_gestionali", gestionali);
    db.Exec("INSERT INTO schede_tecniche (c_scheda, ds_abbr_scheda, ds_aggiuntiva_scheda, ds_estesa_scheda, "
            "c_famiglia, c_modello) VALUES ('00012345', 'ABBR', 'AGG SCHEDA', 'EST SCHEDA', 'FAM', 'MOD')");
    // A category value is described through its group: COL holds BIANCO in group FIN, and the
    // description is in valori under FIN and BIANCO. The group has to be the same in both inserts,
    // otherwise the descriptions of the value are not found.
    db.Exec(
        "INSERT INTO schede_tecniche_categorie (c_scheda, c_categoria, c_valore, c_gruppo_categoria) VALUES "
        "('00012345', 'COL', 'BIANCO', 'FIN'), ('00012345', 'MAN', 'B128', 'MANI'), "
        "('00012345', 'TOP', 'QUARZO', 'PIANO')");
    db.Exec("INSERT INTO categorie (c_categoria, ds_categoria, ds_abbr_categoria) VALUES "
            "('COL', 'Colore', 'Col.'), ('MAN', 'Maniglia', 'Man.'), ('TOP', 'Piano', 'Top')");
    db.Exec("INSERT INTO valori (c_gruppo_categoria, c_valore, ds_valore, ds_abbr_valore) VALUES "
            "('FIN', 'BIANCO', 'Bianco opaco', 'Bia'), ('MANI', 'B128', 'Barra 128', 'B128'), "
            "('PIANO', 'QUARZO', 'Quarzo', 'Qz')");
    db.Exec(
        "INSERT INTO famiglie (c_famiglia, ds_famiglia, ds_abbr_famiglia) VALUES ('FAM', 'Famiglia', 'Fam')");
    db.Exec("INSERT INTO modelli (c_modello, ds_modello, ds_abbr_modello) VALUES ('MOD', 'Modello', 'Mod')");
    // The comment is 85 characters long, 80 letters c and then "oltre". B31 is expected to return
    // exactly the first 80, so the tail shows that the text is cut.
    db.Insert("art_gestionali_misure", {{"n_id_interno", 7},
                                        {"c_articolo", "ART"},
                                        {"n_progressivo_misura", 1},
                                        {"n_dim1", 1200.0},
                                        {"n_dim2", 600.0},
                                        {"n_dim3", 18.5},
                                        {"fg_stato_terna", 2},
                                        {"commento", std::string(80, 'c') + "oltre"}});
}

// A coding plan.
void Piano(fixtures::TestDatabase& db, const std::string& codice, const std::string& formula,
           const std::string& proceduraCodice = "", const std::string& formulaDs = "",
           const std::string& proceduraDsAggiuntiva = "") {
    // The arguments do not follow the order of the columns: formula and procedure of the code come
    // first, then the formula of the extended description, then the procedure of the additional
    // one.
    db.Insert("tab_piano_codifica", {{"c_piano_codifica", codice},
                                     {"formula_codice", formula},
                                     {"formula_ds_estesa", formulaDs},
                                     {"stored_codice", proceduraCodice},
                                     {"stored_ds_aggiuntiva", proceduraDsAggiuntiva}});
}

// One complete environment: a database with the article loaded, the user, the view and the helper
// under test. Tests that loop over cases build a new one for each case, so that rows and view
// changes made by one case cannot influence the next.
struct Mondo : cachetest::CacheWorld {
    Mondo() {
        Articolo(db_);
        company_.AppUser = "MARIO";
        helper = std::make_unique<TKLArticoloGestionaleMagazzino>(Manager());
        // Reading the statement count also restarts it. The value is dropped here so that counting
        // begins after the setup; the test of the refused openings expects 0 without a reading of
        // its own first.
        Statements();
    }
    struct Codice {
        std::string codice, dsEstesa, dsAggiuntiva;
        bool operator==(const Codice&) const = default;
    };
    // The three output strings are gathered in one value, so a single comparison covers code and
    // both descriptions, and a failure in one of them is not hidden by the others.
    Codice Estrai(TKLtyAggiornaCodiceMagazzino tipo = tyacmTutto) {
        Codice c;
        helper->EstraiCodiceMagazzino(vista, c.codice, c.dsEstesa, c.dsAggiuntiva, tipo);
        return c;
    }
    // The row of the warehouse code (code, descriptions, validation), empty when none.
    std::string RigaCodice() {
        // The row count is checked first so that an empty table gives an empty text without
        // running the query. In SQL a NULL joined with || makes the whole result NULL, so both
        // descriptions must be filled for the row to be readable this way.
        if (db_.Count("art_codici_magazzino_scheda") == 0) return "";
        return db_
            .Scalar(
                "SELECT c_articolo || '/' || c_scheda || '/' || c_codice_magazzino || '/' || ds_estesa || "
                "'/' || "
                "ds_aggiuntiva || '/' || fg_convalidato FROM art_codici_magazzino_scheda WHERE c_articolo = "
                "'ART'")
            .AsString();
    }
    VistaProva vista;
    std::unique_ptr<TKLArticoloGestionaleMagazzino> helper;
};

class MagazzinoTest : public ::testing::Test, public Mondo {};

TEST_F(MagazzinoTest, TheTableOfCodesComesFirstAndThenThePlanIsNotRead) {
    db_.Exec("INSERT INTO codici_magazzino VALUES ('ART', '00012345', 'ART-T', 'Da tabella', 'Agg tabella')");
    // The formula ends in an operator without its right side, so calculating it raises an error. A
    // normal result therefore proves that the plan was left alone.
    Piano(db_, "PC1", "B1 ..");
    vista.piano = "PC1";
    EXPECT_EQ(Estrai(), (Codice{"ART-T", "Da tabella", "Agg tabella"})) << "the failing plan is not read";
    EXPECT_EQ(Estrai(tyacmTabella), (Codice{"ART-T", "Da tabella", "Agg tabella"}));
    // With this type the row in codici_magazzino is passed over even though it exists, and the
    // broken formula is reached.
    EXPECT_EQ(kltest::MessaggioSollevato([&] { Estrai(tyacmPianoCodifica); }), 100645) << "the plan only";
    db_.Exec("UPDATE tab_piano_codifica SET formula_codice = 'B1 .. \"-P\"'");
    EXPECT_EQ(Estrai(tyacmPianoCodifica), (Codice{"ART-P", "", ""}))
        << "a code from the plan keeps the plan's (empty) descriptions";
}

TEST_F(MagazzinoTest, WithoutTableRowOrPlanTheCodeIsArticleAndSheetWithTheArticlesDescriptions) {
    EXPECT_EQ(Estrai(), (Codice{"", "Armadio 2 ante", "Con ripiani"}));
    // The article's descriptions are part of the fallback, and the table-only type stops before
    // it. All three texts stay empty instead of showing the article's.
    EXPECT_EQ(Estrai(tyacmTabella), (Codice{"", "", ""})) << "the table only: nothing else";
    // A plan code without a row counts as no plan when the code is extracted. The decision on
    // automatic opening is stricter and raises an error for the same situation.
    vista.piano = "MANCA"; // no row in tab_piano_codifica
    // The extraction above leaves the code empty; it is the opening that joins article and sheet,
    // ART and 00012345, into ART00012345. The two flags ask separately for the warehouse article
    // and for the code row, here only for the latter. The final 0 means not validated, as apertura
    // is 1.
    helper->NuovoArticoloGestionaleMagazzino(vista, "M1", false, true);
    EXPECT_EQ(RigaCodice(), "ART/00012345/ART00012345/Armadio 2 ante/Con ripiani/0");
    EXPECT_EQ(db_.Count("art_gestionali_magazzino"), 0) << "no warehouse article asked for";
}

TEST_F(MagazzinoTest, ThePlansProceduresGiveTheTextsAndItsFormulasReadThemAsB42) {
    Piano(db_, "PC1", "B42 .. \"/\" .. GEST_COL", "vk_sp_codifica_codice", "",
          "vk_sp_codifica_ds_aggiuntiva");
    vista.piano = "PC1";
    // Code: the procedure's "ART-12345" read by the formula; extended description: no formula
    // and no procedure, so empty; additional description: the procedure alone.
    EXPECT_EQ(Estrai(), (Codice{"ART-12345/BIANCO", "", "Famiglia Modello"}));
    // Each text is worked out on its own. The code has lost its formula and falls back to its
    // procedure, the extended description now has a formula, and the additional description still
    // comes from its procedure.
    db_.Exec("UPDATE tab_piano_codifica SET formula_codice = NULL, formula_ds_estesa = 'B2 .. \" \" .. B29'");
    EXPECT_EQ(Estrai(), (Codice{"ART-12345", "Armadio 2 ante Famiglia", "Famiglia Modello"}))
        << "without its formula the code is the procedure's text";
    // The formula is valid and runs without error but only assigns a variable of its own, so there
    // is nothing to return. This differs from a formula that fails, which raises.
    db_.Exec("UPDATE tab_piano_codifica SET formula_ds_estesa = 'x = 1'");
    EXPECT_EQ(Estrai().dsEstesa, "") << "a formula that sets no result gives an empty text";
}

TEST_F(MagazzinoTest, EveryCodingPlanVariable) {
    const std::string commento(80, 'c');
    // A value that is not found reads as one blank, not as an empty text. With the unknown
    // category XXX, B6 to B10 give five blanks. With a sheet that has no row even its code B22 is
    // a blank. B42 is different: without a procedure it is empty.
    struct Caso {
        const char* formula;
        std::string atteso;
        // Runs after the plan has been stored and set on the view, so a case can change the view,
        // the rows or both. An empty function leaves the defaults.
        std::function<void(VistaProva&, fixtures::TestDatabase&)> prepara;
    } casi[] = {
        {"B1", "ART", {}},
        {"B2", "Armadio 2 ante", {}},
        {"B3", "Con ripiani", {}},
        {"B4", "Gestito a scorta", {}},
        {"B5 .. B6 .. B7 .. B8 .. B9 .. B10", "COLColoreCol.BIANCOBianco opacoBia", {}},
        {"B11 .. B12 .. B13 .. B14 .. B15 .. B16", "MANManigliaMan.B128Barra 128B128", {}},
        {"B5 .. '|' .. B6 .. B7 .. B8 .. B9 .. B10 .. '|'", "XXX|     |",
         [](VistaProva& v, auto&) { v.catPref = "XXX"; }},
        {"B17 .. ' ' .. B18 .. ' ' .. B19", "1200 600 18.5", {}},
        {"B17 .. ' ' .. B18 .. ' ' .. B19", "1000 18.5 600",
         [](VistaProva& v, auto&) {
             // The second dimension now lies on z and the third on y, and the sheet's x is 0. The
             // first falls back to the article's 1000, the second reads 18.5 from z and the third
             // reads 600 from y, which gives "1000 18.5 600".
             v.asse[1] = 2;
             v.asse[2] = 1;
             v.dimScheda[0] = 0;
         }},
        {"B20", "RAD", {}},
        {"B21 .. B27 .. B41", "MODModelloMod", {}},
        {"B22 .. ' ' .. B23", "00012345 12345", {}},
        {"B24 .. B25 .. B26", "EST SCHEDAAGG SCHEDAABBR", {}},
        {"B28 .. B29 .. B30", "FAMFamigliaFam", {}},
        {"B31", commento, {}},
        {"'[' .. B31 .. ']'", "[ ]", [](VistaProva& v, auto&) { v.dimScheda[2] = 18; }},
        {"B42", "", {}},
        {"GEST_CAT_TOP .. GEST_DS_CAT_TOP .. GEST_DSABBR_CAT_TOP", "TOPPianoTop", {}},
        {"GEST_TOP .. GEST_DS_TOP .. GEST_DSABBR_TOP .. GEST_MAN", "QUARZOQuarzoQzB128", {}},
        // Leading zeros go one at a time, each time keeping at most ten characters.
        {"B23", "1234567890",
         [](VistaProva& v, fixtures::TestDatabase& db) {
             // One leading zero is dropped, leaving 1234567890123, and the first ten characters of
             // that are 1234567890.
             v.scheda = "01234567890123";
             // The sheet needs its own row, because without one the sheet variables read as blanks
             // and the case would no longer test the removal of zeros.
             db.Exec("INSERT INTO schede_tecniche (c_scheda) VALUES ('01234567890123')");
         }},
        {"B22 .. '|' .. B23", "ABC0|ABC0",
         [](VistaProva& v, fixtures::TestDatabase& db) {
             // The code starts with a letter, so nothing is removed: the zero at the end is not a
             // leading one and stays.
             v.scheda = "ABC0";
             db.Exec("INSERT INTO schede_tecniche (c_scheda) VALUES ('ABC0')");
         }},
        {"'[' .. B23 .. ']'", "[ ]",
         [](VistaProva& v, fixtures::TestDatabase& db) {
             // When the code consists of zeros alone nothing remains after their removal, and the
             // variable gives one blank instead of an empty text.
             v.scheda = "000";
             db.Exec("INSERT INTO schede_tecniche (c_scheda) VALUES ('000')");
         }},
        {"'[' .. B21 .. B22 .. ']'", "[  ]", [](VistaProva& v, auto&) { v.scheda = "NESSUNA"; }},
    };
    for (const Caso& c : casi) {
        SCOPED_TRACE(c.formula);
        Mondo m;
        Piano(m.db_, "PC1", c.formula);
        m.vista.piano = "PC1";
        // The check is needed because calling an empty std::function throws.
        if (c.prepara) c.prepara(m.vista, m.db_);
        EXPECT_EQ(m.Estrai(tyacmPianoCodifica).codice, c.atteso);
    }
}

TEST_F(MagazzinoTest, GrainVariablesTakeTheDimensionWhoseGrainRunsTheirWayTheLastOneWinning) {
    const char* formula =
        "B32 .. '|' .. B33 .. '|' .. B34 .. '|' .. B35 .. '|' .. B36 .. '|' .. B37 .. '|' .. "
        "B38 .. '|' .. B39 .. '|' .. B40";
    // The nine variables form three groups, B32 to B34 for grain 1, B35 to B37 for grain 2 and B38
    // to B40 for grain 3. With {1, 1, 0} both 1200 and 600 match grain 1 and the later one, 600,
    // fills the group. With {4, -1, 2} only the third dimension counts, so 18.5 appears in the
    // second group and the others stay empty.
    struct Caso {
        int venatura[3];
        const char* atteso;
    } casi[] = {
        {{0, 0, 0}, "||||||||"},
        {{1, 1, 0}, "600|600|600||||||"},
        {{2, 0, 3}, "|||1200|1200|1200|18.5|18.5|18.5"},
        {{3, 3, 1}, "18.5|18.5|18.5||||600|600|600"},
        {{4, -1, 2}, "|||18.5|18.5|18.5|||"},
    };
    for (const Caso& c : casi) {
        Mondo m;
        Piano(m.db_, "PC1", formula);
        m.vista.piano = "PC1";
        // Arrays cannot be assigned in C++, so the three codes are copied one by one into the
        // view.
        std::copy(std::begin(c.venatura), std::end(c.venatura), m.vista.venatura);
        EXPECT_EQ(m.Estrai().codice, c.atteso) << c.venatura[0] << c.venatura[1] << c.venatura[2];
    }
}

TEST_F(MagazzinoTest, TheWarehouseArticleCopiesEveryColumnFromItsSource) {
    // The clock is fixed at half past two in the afternoon. With a time other than midnight, the
    // date checks below can tell a date without time from a full timestamp.
    rtl::ScopedClock orologio(rtl::EncodeDate(2026, 3, 5) + rtl::EncodeTime(14, 30, 0, 0));
    // The value is later read back from fg_tipo_creazione. It differs from the default 1, so a
    // constant written by mistake would be seen.
    vista.apertura = 3;
    helper->NuovoArticoloGestionaleMagazzino(vista, "M1", true, false);
    ASSERT_EQ(db_.Count("art_gestionali_magazzino"), 1);
    EXPECT_EQ(RigaCodice(), "") << "no code row asked for";
    const auto colonne = ColonneMagazzino();
    // Fixes the size of the list. Without it a column dropped from the list would simply not be
    // compared, and the loop would still pass; whoever adds or removes a column has to change this
    // number.
    ASSERT_EQ(colonne.size(), 126u);
    const std::string riga =
        " FROM art_gestionali_magazzino WHERE c_articolo = 'ART' AND c_scheda = '00012345' "
        "AND c_magazzino = 'M1'";
    // The expected value is read from the source row, not computed again. A wrong source column is
    // noticed because the fixture gave the columns distinguishable values.
    for (const Colonna& c : colonne) {
        SCOPED_TRACE(c.nome);
        const rtl::Variant valore = db_.Scalar("SELECT " + c.nome + riga);
        if (c.fonte == 'A') {
            EXPECT_EQ(valore,
                      db_.Scalar("SELECT " + c.sorgente + " FROM art_gestionali WHERE n_id_interno = 7"));
        } else if (c.fonte == 'B') {
            EXPECT_EQ(valore,
                      db_.Scalar("SELECT " + c.sorgente + " FROM art_generali WHERE c_articolo = 'ART'"));
        }
        // Two NULL values could compare equal and hide a column that was never filled. This is
        // also the one check in the loop for columns of kind P, which have no source; several of
        // them are compared by value further down.
        EXPECT_FALSE(valore.IsNull());
    }
    const auto testo = [&](const char* colonna) {
        return db_.Scalar(std::string("SELECT ") + colonna + riga);
    };
    // The two names differ by one letter: double v in the warehouse table, single v in the managed
    // one. A copy that paired columns by equal names would miss this one, so both spellings have
    // to be kept.
    EXPECT_EQ(testo("gg_approvvigionamento"), db_.Scalar("SELECT gg_approvigionamento FROM art_gestionali"));
    EXPECT_EQ(testo("utente_creazione").AsString(), "MARIO");
    EXPECT_EQ(testo("utente_modifica").AsString(), "MARIO");
    for (const char* data : {"dt_creazione", "dt_modifica", "dt_stato_anagrafica_esterno"})
        EXPECT_EQ(testo(data).AsDateTime(), rtl::EncodeDate(2026, 3, 5)) << data << ": today without time";
    EXPECT_EQ(testo("file_disegno_mag").AsString(), "ART.dwg");
    EXPECT_EQ(testo("revisione_mag").AsString(), "B");
    EXPECT_EQ(testo("fg_tipo_creazione").AsInteger(), 3);
    EXPECT_EQ(testo("fg_stato_anagrafica_esterno").AsInteger(), 0);
    EXPECT_EQ(testo("annullato").AsInteger(), 0);
}

TEST_F(MagazzinoTest, ACancelledOrMissingArticleRowGivesNoWarehouseArticle) {
    struct Caso {
        const char* nome;
        std::function<void(Mondo&)> prepara;
    } casi[] = {
        {"managed row cancelled", [](Mondo& m) { m.db_.Exec("UPDATE art_gestionali SET annullato = 1"); }},
        {"general row cancelled", [](Mondo& m) { m.db_.Exec("UPDATE art_generali SET annullato = 1"); }},
        {"no managed row", [](Mondo& m) { m.vista.id = 8; }},
    };
    for (const Caso& c : casi) {
        Mondo m;
        c.prepara(m);
        m.helper->NuovoArticoloGestionaleMagazzino(m.vista, "M1", true, true);
        EXPECT_EQ(m.db_.Count("art_gestionali_magazzino"), 0) << c.nome;
        // The code row is written all the same and no error is raised: the two requests are
        // independent, and a missing source row stops only the warehouse article.
        EXPECT_EQ(m.db_.Count("art_codici_magazzino_scheda"), 1) << c.nome;
    }
}

TEST_F(MagazzinoTest, OpeningWith3ValidatesTheCodeUnlessAnotherArticleHoldsItValidated) {
    struct Caso {
        int apertura;
        // The values follow the order article, sheet, code, two descriptions, validation flag.
        // "Other" means a different article or a different sheet: ART with sheet 00099999 blocks
        // the validation just as ALTRO does. The row must also hold the same code X1 and be
        // validated itself, so X2 or a flag of 0 does not block.
        const char* altri; // rows of other articles, or ""
        const char* atteso;
    } casi[] = {
        {3, "", "ART/00012345/X1/Da tabella/Agg/1"},
        {3, "('ALTRO', '00012345', 'X1', NULL, NULL, 1)", "ART/00012345/X1/Da tabella/Agg/0"},
        {3, "('ART', '00099999', 'X1', NULL, NULL, 1)", "ART/00012345/X1/Da tabella/Agg/0"},
        {3, "('ALTRO', '00012345', 'X1', NULL, NULL, 0)", "ART/00012345/X1/Da tabella/Agg/1"},
        {3, "('ALTRO', '00012345', 'X2', NULL, NULL, 1)", "ART/00012345/X1/Da tabella/Agg/1"},
        {1, "", "ART/00012345/X1/Da tabella/Agg/0"},
    };
    for (const Caso& c : casi) {
        Mondo m;
        m.db_.Exec("INSERT INTO codici_magazzino VALUES ('ART', '00012345', 'X1', 'Da tabella', 'Agg')");
        if (*c.altri) m.db_.Exec(std::string("INSERT INTO art_codici_magazzino_scheda VALUES ") + c.altri);
        m.vista.apertura = c.apertura;
        // When the code is already taken the opening still succeeds and writes the row; only the
        // validation flag stays 0.
        m.helper->NuovoArticoloGestionaleMagazzino(m.vista, "M1", true, true);
        EXPECT_EQ(m.RigaCodice(), c.atteso) << c.apertura << " " << c.altri;
    }
}

TEST_F(MagazzinoTest, ASecondOpeningAddsNothing) {
    db_.Exec("INSERT INTO codici_magazzino VALUES ('ART', '00012345', 'X1', 'Da tabella', 'Agg')");
    helper->NuovoArticoloGestionaleMagazzino(vista, "M1", true, true);
    const fixtures::DatabaseSnapshot prima(db_);
    // Both sources are changed before the second opening. If it rewrote the rows, X2 or ALTRO.dwg
    // would appear in them; with unchanged sources a rewrite could pass unnoticed.
    db_.Exec("UPDATE codici_magazzino SET c_codice_magazzino = 'X2'");
    vista.fileDisegno = "ALTRO.dwg";
    helper->NuovoArticoloGestionaleMagazzino(vista, "M1", true, true);
    EXPECT_EQ(db_.Count("art_gestionali_magazzino"), 1);
    EXPECT_EQ(RigaCodice(), "ART/00012345/X1/Da tabella/Agg/0");
    // The table of codes is left out of the comparison because the test itself has just changed
    // it.
    EXPECT_EQ(prima.Differences(fixtures::DatabaseSnapshot(db_), {"codici_magazzino"}), "");
    helper->NuovoArticoloGestionaleMagazzino(vista, "M2", true, true);
    EXPECT_EQ(db_.Count("art_gestionali_magazzino"), 2) << "another warehouse is another warehouse article";
    EXPECT_EQ(db_.Count("art_codici_magazzino_scheda"), 1) << "the code belongs to article and sheet";
}

TEST(MagazzinoGuasti, AFailureAtEachStatementLeavesNoHalfWrittenWarehouseArticle) {
    // The sweep creates its own environments, so the setup belongs in the constructor and the test
    // uses no fixture. The plan has both a procedure and a formula that reads a category, which
    // brings the procedure call and the sheet queries into the sweep.
    struct MondoPiano : Mondo {
        MondoPiano() {
            Piano(db_, "PC1", "B42 .. '-' .. GEST_COL", "vk_sp_codifica_codice");
            vista.piano = "PC1";
            vista.apertura = 3;
        }
    };
    fixtures::FaultSweep<MondoPiano> sweep;
    sweep.database = [](MondoPiano& m) { return &m.db_; };
    sweep.afterFailure = [](MondoPiano& m, const fixtures::FaultPoint&) {
        EXPECT_FALSE(m.primary_.InTransaction()) << "no transaction left open";
    };
    const fixtures::FaultSweepResult r = fixtures::SweepFaults(
        sweep, [](MondoPiano& m) { m.helper->NuovoArticoloGestionaleMagazzino(m.vista, "M1", true, true); });
    // Table of codes, plan, its procedure, sheet, measure comment, the two inserts.
    EXPECT_EQ(r.statements, 7u);
}

// A plan giving a code longer than its column, for an article and sheet whose code row is there
// already: the count that finds the row (nothing refused, the code row not written again) fails in
// turn like every other statement, and nothing is half written.
TEST(MagazzinoGuasti, AFailureAtEachStatementOfATooLongCodeWhoseRowIsThereLeavesNothingHalfWritten) {
    struct MondoLungo : Mondo {
        MondoLungo() {
            // The formula is a quoted constant of 51 characters, so the length of the code does
            // not depend on article data.
            Piano(db_, "PC1", "'" + std::string(51, 'C') + "'");
            vista.piano = "PC1";
            db_.Exec(
                "INSERT INTO art_codici_magazzino_scheda (c_articolo, c_scheda, c_codice_magazzino) VALUES "
                "('ART', '00012345', 'X1')");
        }
    };
    fixtures::FaultSweep<MondoLungo> sweep;
    sweep.database = [](MondoLungo& m) { return &m.db_; };
    sweep.afterFailure = [](MondoLungo& m, const fixtures::FaultPoint&) {
        EXPECT_FALSE(m.primary_.InTransaction()) << "no transaction left open";
    };
    const fixtures::FaultSweepResult r = fixtures::SweepFaults(
        sweep, [](MondoLungo& m) { m.helper->NuovoArticoloGestionaleMagazzino(m.vista, "M1", true, true); });
    // Shows that the count of existing code rows really ran, and ran once; otherwise the sweep
    // would say nothing about that branch. The match is on the text of the query, so rewording the
    // query means changing this text as well.
    EXPECT_EQ(std::count_if(r.texts.begin(), r.texts.end(),
                            [](const std::string& t) {
                                return t.find("COUNT(*) AS n FROM art_codici_magazzino_scheda") !=
                                       std::string::npos;
                            }),
              1);
}

TEST_F(MagazzinoTest, ACallerTransactionTakesBothRowsAndTheirFate) {
    // With a transaction already open, the opening must join it and leave the commit to the
    // caller. If it committed by itself, the rollback below could not remove the two rows.
    KLDBTipoTransazione t = Manager()->KLDB_ApriTransazione();
    helper->NuovoArticoloGestionaleMagazzino(vista, "M1", true, true);
    EXPECT_TRUE(primary_.InTransaction()) << "the caller's transaction stays open";
    Manager()->KLDB_RollbackTransazione(t);
    EXPECT_EQ(db_.Count("art_gestionali_magazzino"), 0);
    EXPECT_EQ(db_.Count("art_codici_magazzino_scheda"), 0);
}

TEST_F(MagazzinoTest, BadPlansRaiseClearErrorsAndWriteNothing) {
    struct Caso {
        const char* nome;
        std::string formula;
        std::string procedura;
        std::vector<std::string> interno; // in the carried error
        // A procedure that does not exist costs 3 statements: the table of codes, the plan and the
        // failed call. A refused name costs 2, because the name is checked before anything is
        // sent.
        uint64_t istruzioni;              // statements sent (0: not checked)
    } casi[] = {
        {"a formula that fails", "B1 ..", "", {"ERRORE DI CALCOLO NELLA FORMULA"}, 0},
        {"a formula naming no variable", "NESSUNA .. 'x'", "", {"ERRORE DI CALCOLO NELLA FORMULA"}, 0},
        {"a procedure that does not exist",
         "",
         "vk_non_esiste",
         {"PIANO DI CODIFICA PC1", "vk_non_esiste"},
         3},
        {"a quote", "", "vk_sp_codifica_codice'", {"PIANO DI CODIFICA PC1", "vk_sp_codifica_codice'"}, 2},
        {"a semicolon",
         "",
         "vk_sp_codifica_codice;DELETE FROM art_generali",
         {"PIANO DI CODIFICA PC1", "NOME DI PROCEDURA NON VALIDO"},
         2},
        {"a comment", "", "vk_sp_codifica_codice --", {"PIANO DI CODIFICA PC1", "NON VALIDO"}, 2},
    };
    for (const Caso& c : casi) {
        SCOPED_TRACE(c.nome);
        Mondo m;
        Piano(m.db_, "PC1", c.formula, c.procedura);
        m.vista.piano = "PC1";
        const fixtures::DatabaseSnapshot prima(m.db_);
        // Restarts the count after the plan insert and the snapshot, so that only the statements
        // of the opening are measured.
        m.Statements();
        std::string interno;
        EXPECT_EQ(
            kltest::MessaggioSollevato(
                [&] { m.helper->NuovoArticoloGestionaleMagazzino(m.vista, "M1", true, true); }, &interno),
            100645);
        // Read straight after the opening, before the second snapshot and the row count send
        // queries of their own.
        const uint64_t istruzioni = m.Statements();
        if (c.istruzioni != 0) {
            EXPECT_EQ(istruzioni, c.istruzioni) << "no call of a refused name";
        }
        for (const std::string& parte : c.interno)
            EXPECT_NE(interno.find(parte), std::string::npos) << interno;
        EXPECT_EQ(prima.Differences(fixtures::DatabaseSnapshot(m.db_)), "");
        // The semicolon case carries a DELETE on this very table; the remaining row shows that it
        // was not executed.
        EXPECT_EQ(m.db_.Count("art_generali"), 1);
    }
}

TEST_F(MagazzinoTest, AnOpeningWithoutArticleSheetOrWarehouseIsRefusedBeforeAnyStatement) {
    // A blank sheet counts as missing, and "*" is not accepted as a warehouse.
    struct Caso {
        std::string articolo, scheda, magazzino;
    } casi[] = {
        {"", "00012345", "M1"}, {"ART", " ", "M1"}, {"ART", "00012345", ""}, {"ART", "00012345", "*"}};
    for (const Caso& c : casi) {
        // The view is shared by the cases, so article and sheet are both set each time; otherwise
        // the empty article of the first case would carry over into the next.
        vista.articolo = c.articolo;
        vista.scheda = c.scheda;
        EXPECT_EQ(kltest::MessaggioSollevato(
                      [&] { helper->NuovoArticoloGestionaleMagazzino(vista, c.magazzino, true, true); }),
                  100047);
        EXPECT_EQ(Statements(), 0u);
    }
    EXPECT_EQ(db_.Count("art_codici_magazzino_scheda"), 0);
}

TEST_F(MagazzinoTest, TheAutomaticOpeningFollowsItsCodingPlan) {
    // The three flags are automatic generation, only obligatory categories and only standard
    // triples. MAN has both restrictions on but generation off, and its case expects the opening
    // to be allowed, so the restrictions count only when generation is on.
    const auto piani = [](fixtures::TestDatabase& db) {
        db.Exec("INSERT INTO tab_piano_codifica (c_piano_codifica, fg_modalita_generazione_auto, "
                "fg_genera_solo_obbligatorie, fg_genera_solo_terne_std) VALUES ('MAN', 0, 1, 1), "
                "('AUTO', 1, 0, 0), ('OBBL', 1, 1, 0), ('TERNE', 1, 0, 1)");
    };
    struct Caso {
        const char* nome;
        std::string piano;
        bool nuovaModalita;
        std::function<void(Mondo&)> prepara;
        bool atteso;
    } casi[] = {
        {"no plan", "*", false, {}, true},
        {"no automatic generation", "MAN", false, {}, true},
        {"automatic generation needs the new mode", "AUTO", false, {}, false},
        {"automatic generation without restrictions", "AUTO", true, {}, true},
        {"only obligatory categories: none optional", "OBBL", true, {}, true},
        {"only obligatory categories: the sheet uses an optional one", "OBBL", true,
         [](Mondo& m) {
             // The sheet uses MAN, and this row marks it as not obligatory for the grid, family
             // and model, which is enough to refuse. The COL row with 0 shows that an obligatory
             // category beside it does not change the outcome.
             m.db_.Exec("INSERT INTO griglie_varianti_categoria (c_griglia_varianti, c_famiglia, c_modello, "
                        "c_categoria, fg_non_obbligatorio) VALUES ('GV', 'FAM', 'MOD', 'MAN', 1), "
                        "('GV', 'FAM', 'MOD', 'COL', 0)");
         },
         false},
        {"an optional category of another grid", "OBBL", true,
         [](Mondo& m) {
             // The view's grid is GV, so a row for GX does not concern it, even with the same
             // family, model and category.
             m.db_.Exec("INSERT INTO griglie_varianti_categoria (c_griglia_varianti, c_famiglia, c_modello, "
                        "c_categoria, fg_non_obbligatorio) VALUES ('GX', 'FAM', 'MOD', 'MAN', 1)");
         },
         true},
        {"only standard triples: the sheet's is one", "TERNE", true, {}, true},
        {"only standard triples: a manual triple is one too", "TERNE", true,
         [](Mondo& m) { m.db_.Exec("UPDATE art_gestionali_misure SET fg_stato_terna = 2"); }, true},
        {"only standard triples: a triple of another state is not", "TERNE", true,
         [](Mondo& m) { m.db_.Exec("UPDATE art_gestionali_misure SET fg_stato_terna = 3"); }, false},
        {"only standard triples: none, but the article's own dimensions", "TERNE", true,
         [](Mondo& m) {
             // Both steps are needed: with no stored triple, the sheet is accepted only because
             // its dimensions are 0 and the article's own apply. Non-zero sheet dimensions would
             // need a matching triple.
             m.db_.Exec("DELETE FROM art_gestionali_misure");
             m.vista.dimScheda[0] = m.vista.dimScheda[1] = m.vista.dimScheda[2] = 0;
         },
         true},
        {"only standard triples: the sheet's is none", "TERNE", true,
         [](Mondo& m) { m.vista.dimScheda[0] = 1300; }, false},
        {"only standard triples, and an optional category", "TERNE", true,
         [](Mondo& m) {
             // The plan TERNE does not have the flag for obligatory categories, yet an optional
             // category still refuses the opening. The restriction to standard triples therefore
             // includes this check too.
             m.db_.Exec("INSERT INTO griglie_varianti_categoria (c_griglia_varianti, c_famiglia, c_modello, "
                        "c_categoria, fg_non_obbligatorio) VALUES ('GV', 'FAM', 'MOD', 'TOP', 1)");
         },
         false},
    };
    for (const Caso& c : casi) {
        Mondo m;
        piani(m.db_);
        m.vista.piano = c.piano;
        if (c.prepara) c.prepara(m);
        EXPECT_EQ(m.helper->AperturaAutomaticaConsentita(m.vista, c.nuovaModalita), c.atteso) << c.nome;
    }
    vista.piano = "NON_ESISTE";
    std::string interno;
    // The exception is caught by hand because the test also looks at its text, which has to name
    // both the plan and the article. If nothing is thrown, ADD_FAILURE reports it; without that
    // line the test would pass silently.
    try {
        helper->AperturaAutomaticaConsentita(vista, true);
        ADD_FAILURE() << "a missing coding plan raises";
    } catch (const KLExcW9& e) {
        EXPECT_EQ(e.Messaggio(), 100047);
        EXPECT_NE(std::string(e.what()).find("NON_ESISTE"), std::string::npos) << e.what();
        EXPECT_NE(std::string(e.what()).find("ART"), std::string::npos) << e.what();
    }
}

TEST(MagazzinoDemo, TheDemoCodingPlanAndTableOfCodes) {
    // Derives from the plain environment and not from Mondo, so that the database holds the demo
    // data without the ART article of the other tests.
    struct MondoDemo : cachetest::CacheWorld {
        MondoDemo() {
            data::sqlite::ApplyDataFolder(db_.Connection(), fixtures::SchemaFolder() + "/demo");
            helper = std::make_unique<TKLArticoloGestionaleMagazzino>(Manager());
        }
        std::unique_ptr<TKLArticoloGestionaleMagazzino> helper;
    } m;
    VistaProva base;
    base.articolo = "BASE60";
    base.scheda = "00000001";
    // Plan and description come from the demo rows, so the test follows the demo data and not the
    // defaults of the view. The view's remaining fields keep their test values.
    base.piano =
        m.db_.Scalar("SELECT c_piano_codifica FROM art_generali WHERE c_articolo = 'BASE60'").AsString();
    base.dsEstesa = m.db_.Scalar("SELECT ds_estesa FROM art_generali WHERE c_articolo = 'BASE60'").AsString();
    std::string codice, dsEstesa, dsAggiuntiva;
    m.helper->EstraiCodiceMagazzino(base, codice, dsEstesa, dsAggiuntiva, tyacmTutto);
    EXPECT_EQ(codice, "BASE60-1-ROVERE");
    EXPECT_EQ(dsEstesa, "Base 1 anta L 60 P 58 H 72 Rovere naturale spazzolato");
    EXPECT_EQ(dsAggiuntiva, "Cucine componibili Alba");

    VistaProva top;
    top.articolo = "TOP240";
    top.scheda = "00000006";
    top.piano =
        m.db_.Scalar("SELECT c_piano_codifica FROM art_generali WHERE c_articolo = 'TOP240'").AsString();
    // The same three strings are used again and overwritten. The view's extended description was
    // not set for this article and is still "Armadio 2 ante", so the expected text cannot have
    // come from the view.
    m.helper->EstraiCodiceMagazzino(top, codice, dsEstesa, dsAggiuntiva, tyacmTutto);
    EXPECT_EQ(codice, "TOP-QZ-240");
    EXPECT_EQ(dsEstesa, "Piano quarzo grigio L 240");
    // The new mode is off, and a plan with automatic generation would be refused in that case. A
    // positive answer therefore means that the demo plans do not use it.
    EXPECT_TRUE(m.helper->AperturaAutomaticaConsentita(base, false));
    EXPECT_TRUE(m.helper->AperturaAutomaticaConsentita(top, false));
}

} // namespace
