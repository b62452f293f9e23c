// The configurator's catalogue queries, each opened and read on fixture rows: the articles of
// a price list, the families and models of a grid, the family/model rows of a price list, the
// print rules (by document and by report file, with the neutral codes, document 99999, kind
// and priority order, set-ups), and the sink, handle and cooktop data of a value. Also the
// descriptions of a dealer database, read as wide text.
#include "dressing/TGDatiLavaboDA.h"
#include "dressing/TW9ComItemStampaValoreDA.h"
#include "dressing/TW9comArticoloListinoDA.h"

#include "core/CacheProva.h"
#include "platform/data/DataTypes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

void Listini(fixtures::TestDatabase& db) {
    db.Exec("INSERT INTO tab_griglia_varianti (c_griglia_variante, fg_costruzione_griglia) VALUES ('G1', 1)");
    db.Exec("INSERT INTO art_generali (c_articolo, c_griglia_varianti, ds_estesa, ds_aggiuntiva, annullato) "
            "VALUES ('ART1', 'G1', 'Base 60', 'Due ante', 0), ('ART2', 'G1', 'Base 90', NULL, 1), "
            "('ART3', 'GX', 'Senza griglia', NULL, 0)");
    db.Exec(
        "INSERT INTO delta_punti_testa (c_listino, c_articolo, c_famiglia, c_modello, "
        "fg_fuori_linea_commerciale, dt_fuori_linea, dt_in_linea, fg_in_catalogo, n_inc_esc_fam_mod) VALUES "
        "('L1', 'ART1', 'F1', 'M1', 0, NULL, '2026-01-01 00:00:00.000', 1, 0), "
        "('L1', 'ART1', '*', '*', 1, '2026-06-30 00:00:00.000', NULL, 0, 5), "
        "('L1', 'ART2', 'F1', 'M2', 0, NULL, NULL, 1, 0), ('L1', 'ART3', 'F1', 'M1', 0, NULL, NULL, 1, 0), "
        "('L2', 'ART1', 'F1', 'M1', 0, NULL, NULL, 1, 7)");
    db.Exec("INSERT INTO delta_punti_fam_mod_riga (n_inc_esc_fam_mod, c_famiglia, c_modello, "
            "fg_fuori_linea_commerciale, dt_fuori_linea, dt_in_linea, fg_in_catalogo) VALUES "
            "(5, 'F2', 'M3', 0, NULL, NULL, 1), (5, 'F1', 'M1', 1, '2026-03-01 00:00:00.000', NULL, 0), "
            "(7, 'F1', 'M1', 0, NULL, NULL, 1)");
    db.Exec("INSERT INTO griglie_varianti_categoria (c_griglia_varianti, c_famiglia, c_modello, c_categoria) "
            "VALUES ('G1', 'F1', 'M1', 'COL'), ('G1', 'F1', 'M1', 'MAN'), ('G1', 'F2', 'M1', 'COL'), "
            "('G2', 'F3', 'M3', 'COL')");
}

void RegoleStampa(fixtures::TestDatabase& db) {
    db.Exec("INSERT INTO categorie (c_categoria, c_gruppo_categoria) VALUES ('COL', 'CLA'), ('MAN', 'MANI')");
    db.Exec("INSERT INTO categorie_documenti (c_documento, c_categoria, c_articolo) VALUES "
            "(1, 'COL', '*'), (99999, 'MAN', 'ART1'), (2, 'COL', 'ART9')");
    db.Exec(
        "INSERT INTO documenti_valori (c_documento, c_modello, c_categoria, c_gruppo_categoria, c_valore, "
        "c_articolo) VALUES (1, '*', 'COL', '*', 'BIA', '*'), (1, 'M1', 'COL', 'CLA', '*', 'ART1'), "
        "(3, '*', '*', '*', '*', '*')");
    db.Exec("INSERT INTO tab_legame_doc_rpt (c_documento, nome_file_rpt) VALUES (1, 'ordine.rpt'), "
            "(2, 'fattura.rpt')");
    // 1: category COL for every article, family, model and grid of document 1; 2: COL of group
    // CLA, higher priority, ART1 of F1/M1 on every document; 3: value BIA, kind 2, grid G1 on
    // document 1; 4: any value of COL, kind 1, document 2.
    db.Exec(
        "INSERT INTO varianti_documenti_regola_testa (n_id, c_categoria, c_gruppo_categoria, c_valore, "
        "n_tipo, n_priorita, fg_includi, fg_includi_allestimento, fg_grassetto, colore_testo_r, n_pti_testo, "
        "c_categoria_allestimento) VALUES "
        "(1, 'COL', '*', '*', 0, 1, 1, 0, 0, 0, 8, '*'), (2, 'COL', 'CLA', '*', 0, 5, 0, 1, 0, 0, 8, '*'), "
        "(3, 'COL', 'CLA', 'BIA', 2, 0, 1, 1, 1, 200, 12, 'ALL'), (4, 'COL', '*', '*', 1, 9, 1, 1, 0, 0, 8, "
        "'*')");
    db.Exec(
        "INSERT INTO varianti_documenti_regola_riga (n_id, c_documento, c_famiglia, c_modello, c_articolo, "
        "c_griglia_varianti) VALUES (1, 1, '*', '*', '*', '*'), (2, 99999, 'F1', 'M1', 'ART1', '*'), "
        "(3, 1, '*', '*', '*', 'G1'), (4, 2, '*', '*', '*', '*')");
    db.Exec("INSERT INTO articoli_documenti_regola_testa (n_id, c_articolo, n_priorita, fg_includi, "
            "fg_tipo_validita_riga) VALUES (10, '*', 1, 1, 0), (11, 'ART1', 5, 0, 2), (12, 'ART9', 9, 1, 1)");
    db.Exec("INSERT INTO articoli_documenti_regola_riga (n_id, c_documento, c_famiglia, c_modello, "
            "c_griglia_varianti) VALUES (10, 99999, '*', '*', '*'), (11, 1, 'F1', '*', 'G1'), "
            "(12, 1, '*', '*', '*')");
}

void DatiValori(fixtures::TestDatabase& db) {
    db.Exec("INSERT INTO valori_dati_ulteriori (c_gruppo_categoria, c_valore, forma_scasso, marca, x_reale, "
            "y_nomminale, DMFOROASP, c_valore_9) VALUES ('LAV', 'L01', 'FS1', 'ACME', 500, 420, 35, 'Z'), "
            "('LAV', 'L02', NULL, 'ACME', 400, 0, 0, '*')");
    db.Exec(
        "INSERT INTO vdu_lavabo_forma_scasso (c_forma_scasso, ANGOLORUB, VASCA, FileImmagineStampa) VALUES "
        "('FS1', 45, 1, 'fs1.png')");
    db.Exec("INSERT INTO vdu_lavabo_posizione (c_gruppo_categoria, c_valore, CHIAVE, REGOLA, Z_MIN_TOP, "
            "POS_Z_RUBLAT) VALUES ('LAV', 'L01', 'K1', 'R1', 850, 10), ('LAV', 'L01', 'K2', 'R2', 900, 20)");
    db.Exec("INSERT INTO vdu_maniglia_forma (c_gruppo_categoria, c_valore, c_gruppo_categoria_passo, "
            "c_valore_passo, chiave, X, SAT1, materiale3) VALUES ('MAN', 'M01', 'PASSO', 'P128', '*', 128, "
            "'m128.sat', 'OTTONE'), ('MAN', 'M01', 'PASSO', 'P96', '*', 96, 'm96.sat', NULL)");
    db.Exec("INSERT INTO modelli (c_modello, c_famiglia) VALUES ('M1', 'F1'), ('M2', 'F2'), ('M3', 'F3')");
    db.Exec("INSERT INTO raggruppamenti_modelli (c_gruppo_modelli, c_modello) VALUES ('GRP', 'M1'), "
            "('GRP', 'M2')");
    db.Exec("INSERT INTO vdu_maniglia_posizione (c_gruppo_categoria, c_valore, c_gruppo_modelli, c_famiglia, "
            "c_modello, chiave, n_ordinamento, DX_Man) VALUES ('MAN', 'M01', '*', 'F9', 'M9', 'A', 1, 16), "
            "('MAN', 'M01', 'GRP', '*', '*', 'B', 2, 32), ('MAN', 'M02', '*', 'F9', 'M9', 'C', 1, 0)");
    db.Exec(
        "INSERT INTO vdu_predisposizione_cappa (c_predisposizione_cappa, ds_predisposizione_cappa) VALUES "
        "('C1', 'Cappa aspirante')");
    db.Exec(
        "INSERT INTO vdu_piano_cottura (c_gruppo_categoria, c_valore, n_larghezza, n_profondita_foro, "
        "codice_cam, fg_attivo, c_predisposizione_cappa) VALUES ('PC', 'P01', 600, 490, 'CAM1', 1, 'C1'), "
        "('PC', 'P02', 900, 0, NULL, 0, 'CX')");
}

struct MondoCatalogo : cachetest::CacheWorld {
    MondoCatalogo() {
        Listini(db_);
        RegoleStampa(db_);
        DatiValori(db_);
    }
};

// The rows of an opened query: the named columns of each row joined with "/".
std::vector<std::string> Righe(TQueryW9& q, const std::vector<std::string>& colonne) {
    q.Open();
    std::vector<std::string> righe;
    for (q.First(); !q.Eof(); q.Next()) {
        std::string riga;
        for (const std::string& c : colonne)
            riga += (riga.empty() ? "" : "/") + q.FieldByName(c)->AsString();
        righe.push_back(riga);
    }
    return righe;
}

using Righe_t = std::vector<std::string>;

class CatalogoConfiguratore : public ::testing::Test, public MondoCatalogo {};

TEST_F(CatalogoConfiguratore, PriceListsAndGrids) {
    const std::vector<std::string> articolo = {"c_articolo",
                                               "c_modello",
                                               "c_famiglia",
                                               "annullato",
                                               "fg_in_catalogo",
                                               "n_inc_esc_fam_mod",
                                               "fg_costruzione_griglia",
                                               "c_griglia_varianti"};
    {
        TW9comArticoloListinoDA da(Manager());
        da.LoadDati("L1");
        EXPECT_EQ(Righe(da.Query(), articolo),
                  (Righe_t{"ART1/*/*/0/0/5/1/G1", "ART1/M1/F1/0/1/0/1/G1", "ART2/M2/F1/1/1/0/1/G1"}))
            << "ordered by article, model, family; an article whose grid is not in the grid table is left "
               "out";
        da.Query().First();
        EXPECT_EQ(da.ds_estesa(), "Base 60");
        EXPECT_EQ(da.ds_aggiuntiva(), "Due ante");
        EXPECT_EQ(da.fg_fuori_linea_commerciale->AsInteger(), 1);
        EXPECT_EQ(da.dt_fuori_linea->AsDateTime(), rtl::EncodeDate(2026, 6, 30));
        da.Query().Next();
        EXPECT_EQ(da.dt_in_linea->AsDateTime(), rtl::EncodeDate(2026, 1, 1));
        EXPECT_TRUE(da.dt_fuori_linea->IsNull());
    }
    {
        TW9comArticoloListinoDA da(Manager());
        EXPECT_EQ(da.ds_estesa(), "") << "before its fields exist";
        da.LoadDatiArticolo("L1", "ART2");
        EXPECT_EQ(Righe(da.Query(), articolo), (Righe_t{"ART2/M2/F1/1/1/0/1/G1"}));
        EXPECT_EQ(da.ds_aggiuntiva(), "");
    }
    {
        TW9comModelloArticoloDA da(&primary_);
        da.LoadDati("G1");
        EXPECT_EQ(Righe(da.Query(), {"c_modello", "c_famiglia"}), (Righe_t{"M1/F1", "M1/F2"}));
    }
    for (const auto& [listino, attese] : std::vector<std::pair<std::string, Righe_t>>{
             {"L1", {"5/M1/F1/1/0", "5/M3/F2/0/1"}}, {"L2", {"7/M1/F1/0/1"}}, {"L9", {}}}) {
        TW9comListinoRegolaDA da(&primary_);
        da.LoadDati(listino);
        EXPECT_EQ(Righe(da.Query(), {"n_inc_esc_fam_mod", "c_modello", "c_famiglia",
                                     "fg_fuori_linea_commerciale", "fg_in_catalogo"}),
                  attese)
            << listino;
    }
}

// A print-rule reader, loaded.
using Lettura = std::function<std::unique_ptr<TW9ComItemStampaQuery>(KLDatabase*)>;

template <class DA, class... Argomenti> Lettura Old(void (DA::*carica)(Argomenti...), auto... valori) {
    return [=](KLDatabase* db) {
        auto da = std::make_unique<DA>(db);
        ((*da).*carica)(valori...);
        return std::unique_ptr<TW9ComItemStampaQuery>(std::move(da));
    };
}

TEST_F(CatalogoConfiguratore, PrintRulesByDocumentCode) {
    using C = TW9ComItemStampaCategoriaDAOld;
    using V = TW9ComItemStampaValoreDAOld;
    const struct {
        const char* nome;
        Lettura carica;
        Righe_t attese;
    } casi[] = {
        {"a category rule of any article on the document",
         Old(&C::LoadDati, "ART1", "ALIAS", "COL", 1),
         {"*"}},
        {"document 99999 applies to every document", Old(&C::LoadDati, "ART1", "ALIAS", "MAN", 3), {"ART1"}},
        {"the alias counts as the article", Old(&C::LoadDati, "ALTRO", "ART1", "MAN", 3), {"ART1"}},
        {"a rule of another article", Old(&C::LoadDati, "ART1", "ALIAS", "COL", 2), {}},
        {"a set-up takes the rules of any article only", Old(&C::LoadDatiAllestimento, "MAN", 3), {}},
        {"a set-up's category rule", Old(&C::LoadDatiAllestimento, "COL", 1), {"*"}},
        {"value rules: any model, group and article, or the article's own",
         Old(&V::LoadDati, "ART1", "", "M1", "COL", "CLA", "BIA", 1),
         {"*", "ART1"}},
        {"value rules of another value",
         Old(&V::LoadDati, "ART1", "", "M1", "COL", "CLA", "NER", 1),
         {"ART1"}},
        {"a value rule with every code neutral",
         Old(&V::LoadDati, "ART7", "", "M7", "TOP", "PIANI", "QUARZO", 3),
         {"*"}},
        {"a set-up's value rules", Old(&V::LoadDatiAllestimento, "M1", "COL", "CLA", "BIA", 1), {"*"}},
    };
    for (const auto& c : casi) {
        const std::unique_ptr<TW9ComItemStampaQuery> da = c.carica(&primary_);
        Righe_t righe = Righe(da->Query(), {"c_articolo"});
        std::sort(righe.begin(), righe.end());
        EXPECT_EQ(righe, c.attese) << c.nome;
    }
}

TEST_F(CatalogoConfiguratore, PrintRulesByReportFile) {
    using C = TW9ComItemStampaCategoriaDA;
    using V = TW9ComItemStampaValoreDA;
    using A = TW9ComItemStampaArticoloDA;
    const std::vector<std::string> valore = {"n_id",           "fg_includi",  "fg_grassetto",
                                             "colore_testo_r", "n_pti_testo", "c_categoria_allestimento"};
    const struct {
        const char* nome;
        Lettura carica;
        std::vector<std::string> colonne;
        Righe_t attese;
    } casi[] = {
        {"category: by descending priority, document 99999 for every report",
         Old(&C::LoadDati, "ART1", "", "F1", "M1", "COL", "Ordine.RPT"),
         {"fg_includi"},
         {"0", "1"}},
        {"category: another report",
         Old(&C::LoadDati, "ART1", "", "F1", "M1", "COL", "fattura.rpt"),
         {"fg_includi"},
         {"0"}},
        {"category: another article",
         Old(&C::LoadDati, "ART2", "", "F1", "M1", "COL", "ordine.rpt"),
         {"fg_includi"},
         {"1"}},
        {"category: a set-up takes rows of any article and grid, with the set-up's flag",
         Old(&C::LoadDatiAllestimento, "F1", "M1", "COL", "ordine.rpt"),
         {"fg_includi"},
         {"0"}},
        {"value: the rule of the highest kind",
         Old(&V::LoadDati, "ART1", "", "F1", "M1", "COL", "CLA", "BIA", "ordine.rpt"),
         valore,
         {"3/1/1/200/12/ALL"}},
        {"value: every rule, by kind then priority",
         Old(&V::LoadDatiEstesa, "ART1", "", "F1", "M1", "COL", "CLA", "BIA", "ordine.rpt"),
         {"n_id"},
         {"3", "2", "1"}},
        {"value: another report",
         Old(&V::LoadDatiEstesa, "ART1", "", "F1", "M1", "COL", "CLA", "BIA", "fattura.rpt"),
         {"n_id"},
         {"4", "2"}},
        {"value: an article of another grid misses the grid's rule",
         Old(&V::LoadDatiEstesa, "ART3", "", "F1", "M1", "COL", "CLA", "BIA", "ordine.rpt"),
         {"n_id"},
         {"1"}},
        {"value: a set-up",
         Old(&V::LoadDatiAllestimento, "F1", "M1", "COL", "CLA", "BIA", "ordine.rpt"),
         valore,
         {"1/0/0/0/8/*"}},
        {"article: by descending priority",
         Old(&A::LoadDati, "ART1", "", "F1", "M1", "ordine.rpt"),
         {"n_id", "fg_includi", "fg_tipo_validita_riga"},
         {"11/0/2", "10/1/0"}},
        {"article: another report",
         Old(&A::LoadDati, "ART1", "", "F1", "M1", "fattura.rpt"),
         {"n_id"},
         {"10"}},
        {"article: the alias's rules too",
         Old(&A::LoadDati, "ART1", "ART9", "F1", "M1", "ordine.rpt"),
         {"n_id"},
         {"12", "11", "10"}},
    };
    for (const auto& c : casi) {
        const std::unique_ptr<TW9ComItemStampaQuery> da = c.carica(&primary_);
        EXPECT_EQ(Righe(da->Query(), c.colonne), c.attese) << c.nome;
    }
}

TEST_F(CatalogoConfiguratore, DataOfAValue) {
    const auto leggi = [](auto&& da, const char* gruppo, const char* valore,
                          const std::vector<std::string>& colonne) {
        da.LoadDati(gruppo, valore);
        return Righe(da.Query(), colonne);
    };
    EXPECT_EQ(leggi(TGDatiLavaboDA(&primary_), "LAV", "L01",
                    {"forma_scasso", "marca", "x_reale", "y_nomminale", "DMFOROASP", "c_valore_9",
                     "ANGOLORUB", "VASCA", "FileImmagineStampa"}),
              (Righe_t{"FS1/ACME/500/420/35/Z/45/1/fs1.png"}));
    EXPECT_EQ(leggi(TGDatiLavaboDA(&primary_), "LAV", "L02", {"marca", "ANGOLORUB", "FileImmagineStampa"}),
              (Righe_t{"ACME//"}))
        << "a sink without a cut-out shape";
    EXPECT_EQ(
        leggi(TGDatiLavaboPosDA(&primary_), "LAV", "L01", {"CHIAVE", "REGOLA", "Z_MIN_TOP", "POS_Z_RUBLAT"}),
        (Righe_t{"K1/R1/850/10", "K2/R2/900/20"}));
    EXPECT_EQ(leggi(TGDatiManigliaDA(&primary_), "MAN", "M01", {"c_valore_passo", "X", "SAT1", "materiale3"}),
              (Righe_t{"P96/96/m96.sat/", "P128/128/m128.sat/OTTONE"}))
        << "by descending step value";
    EXPECT_EQ(
        leggi(TGDatiManigliaPosDA(&primary_), "MAN", "M01", {"c_famiglia", "c_modello", "chiave", "DX_Man"}),
        (Righe_t{"F2/M2/B/32", "F1/M1/B/32", "F9/M9/A/16"}))
        << "a model group's row for each of its models, with the model's family";
    EXPECT_EQ(
        leggi(TGDatiPianoCotturaDA(&primary_), "PC", "P01",
              {"n_larghezza", "n_profondita_foro", "codice_cam", "fg_attivo", "ds_predisposizione_cappa"}),
        (Righe_t{"600/490/CAM1/1/Cappa aspirante"}));
    EXPECT_EQ(
        leggi(TGDatiPianoCotturaDA(&primary_), "PC", "P02", {"n_larghezza", "ds_predisposizione_cappa"}),
        (Righe_t{"900/"}));
    EXPECT_EQ(leggi(TGDatiPianoCotturaDA(&primary_), "PC", "P99", {"n_larghezza"}), Righe_t{});
}

TEST(CatalogoConfiguratoreRivenditore, TheDescriptionsOfADealerDatabaseAreWideText) {
    MondoCatalogo m;
    // A dealer database keeps the article descriptions in wide-text columns.
    m.db_.Exec("DROP TABLE art_generali");
    m.db_.Exec("CREATE TABLE art_generali (c_articolo VARCHAR(50) NOT NULL COLLATE KLCODE PRIMARY KEY, "
               "c_griglia_varianti VARCHAR(50) COLLATE KLCODE, ds_estesa NVARCHAR(255), ds_aggiuntiva "
               "NVARCHAR(255), annullato INT)");
    m.db_.Exec("INSERT INTO art_generali VALUES ('ART1', 'G1', 'Base Ω 60', 'Ante “vetro”', 0)");
    // The connection reads the column kinds of the new table once opened again.
    m.primary_.Close();
    m.db_.Open(m.primary_);
    ASSERT_TRUE(m.Manager()->SonoInUnDBRivenditore());
    TW9comArticoloListinoDA da(m.Manager());
    da.LoadDatiArticolo("L1", "ART1");
    da.Query().Open();
    ASSERT_FALSE(da.Query().Eof());
    EXPECT_TRUE(data::IsWideType(da.Query().FieldByName("ds_estesa")->DataType()));
    EXPECT_TRUE(data::IsWideType(da.Query().FieldByName("ds_aggiuntiva")->DataType()));
    EXPECT_EQ(da.ds_estesa(), "Base Ω 60");
    EXPECT_EQ(da.ds_aggiuntiva(), "Ante “vetro”");
}

} // namespace
