// The field layout made from one column list: the typed fields and their creation, the record's
// defaults, the read of a row (nulls included), the record's own copy from another list's
// fields and by name, and the descriptions of a dealer database.
#include "core/FieldLayout.h"

#include "core/TQueryW9.h"
#include "fixtures/TestDatabase.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

using data::FieldType;

#define PROVA_COLUMNS(X)                                                                                     \
    X(I, n_id)                                                                                               \
    X(S, c_codice, "*")                                                                                      \
    X(SN, c_variabile)                                                                                       \
    X(W, fg_flag, 1)                                                                                         \
    X(F, n_dim, 2.5)                                                                                         \
    X(D, dt_fine)                                                                                            \
    X(M, note)                                                                                               \
    X(S9, c_valori, c_valore_, "*")

struct ProvaRecord {
    KL_RECORD_VALUES(PROVA_COLUMNS)
};

struct ProvaBE {
    KL_FIELD_LAYOUT(PROVA_COLUMNS)
    KL_RECORD_READER(ProvaRecord, PROVA_COLUMNS)
};

// Some of the columns of PROVA_COLUMNS, in a record that copies them itself.
#define COPIA_COLUMNS(X)                                                                                     \
    X(I, n_id)                                                                                               \
    X(S, c_codice, "*")                                                                                      \
    X(SN, c_variabile)                                                                                       \
    X(F, n_dim, 2.5)                                                                                         \
    X(D, dt_fine)

struct CopiaRecord {
    KL_RECORD_VALUES(COPIA_COLUMNS)
    KL_RECORD_COPY(COPIA_COLUMNS)
};

#define DESCRIZIONI_COLUMNS(X)                                                                               \
    X(S, c_articolo)                                                                                         \
    X(DS, ds_estesa)

struct DescrizioniBE {
    KL_FIELD_LAYOUT_DEALER(DESCRIZIONI_COLUMNS)
};

class FieldLayout : public ::testing::Test {
protected:
    FieldLayout() {
        std::string valori;
        for (int i = 1; i <= 9; ++i)
            valori += ", c_valore_" + std::to_string(i) + " VARCHAR(10)";
        db.Exec("CREATE TABLE righe (n_id INT, c_codice VARCHAR(10), c_variabile VARCHAR(10), fg_flag "
                "TINYINT, n_dim FLOAT, dt_fine DATETIME, note TEXT" +
                valori + ")");
        db.Exec("INSERT INTO righe VALUES (1, 'A  ', 'LARGH', 200, 0.5, '2024-05-06 00:00:00.000', 'nota', "
                "'V1', 'V2', 'V3', 'V4', 'V5', 'V6', 'V7', 'V8', 'V9')");
        db.Exec("INSERT INTO righe (n_id) VALUES (2)");
        db.Exec("CREATE TABLE articoli (c_articolo VARCHAR(10), ds_estesa VARCHAR(40))");
        db.Exec("INSERT INTO articoli VALUES ('ART', 'Base cabinet')");
        // A dealer database keeps its descriptions as wide text.
        db.Exec("CREATE TABLE articoli_rivenditore (c_articolo VARCHAR(10), ds_estesa NVARCHAR(40))");
        db.Exec("INSERT INTO articoli_rivenditore VALUES ('ART', 'Base cabinet')");
        connessione = db.Connect();
        query.SetConnection(connessione.get());
    }

    fixtures::TestDatabase db;
    std::unique_ptr<data::Connection> connessione;
    TQueryW9 query;
};

TEST_F(FieldLayout, RecordDefaultsAreTheListedValues) {
    const ProvaRecord r;
    EXPECT_EQ(r.n_id, 0);
    EXPECT_EQ(r.c_codice, "*");
    EXPECT_FALSE(r.c_variabile.has_value());
    EXPECT_EQ(r.fg_flag, 1);
    EXPECT_EQ(r.n_dim, 2.5);
    EXPECT_FALSE(r.dt_fine.has_value());
    EXPECT_EQ(r.note, "");
    for (const std::string& v : r.c_valori)
        EXPECT_EQ(v, "*");
}

TEST_F(FieldLayout, FieldsAreTypedNamedAsTheColumnsAndNullUntilCreated) {
    ProvaBE be;
    EXPECT_EQ(be.n_id, nullptr);
    EXPECT_EQ(be.c_valori[8], nullptr);
    be.CreaFields(&query);
    EXPECT_EQ(query.FieldCount(), 16);
    const struct {
        const data::Field* field;
        const char* name;
        FieldType type;
    } cases[] = {
        {be.n_id, "n_id", FieldType::Integer},
        {be.c_codice, "c_codice", FieldType::String},
        {be.c_variabile, "c_variabile", FieldType::String},
        {be.fg_flag, "fg_flag", FieldType::Word},
        {be.n_dim, "n_dim", FieldType::Float},
        {be.dt_fine, "dt_fine", FieldType::DateTime},
        {be.note, "note", FieldType::Memo},
        {be.c_valori[0], "c_valore_1", FieldType::String},
        {be.c_valori[8], "c_valore_9", FieldType::String},
    };
    for (const auto& c : cases) {
        ASSERT_NE(c.field, nullptr) << c.name;
        EXPECT_EQ(c.field->FieldName(), c.name);
        EXPECT_EQ(c.field->DataType(), c.type) << c.name;
        EXPECT_EQ(query.FieldByName(c.name), c.field);
    }
}

TEST_F(FieldLayout, RecordReadsTheCurrentRowAndItsNulls) {
    ProvaBE be;
    be.CreaFields(&query);
    query.SQL.Add("SELECT * FROM righe ORDER BY n_id");
    query.Open();
    const ProvaRecord piena = be.Record();
    EXPECT_EQ(piena.n_id, 1);
    EXPECT_EQ(piena.c_codice, "A");
    EXPECT_EQ(piena.c_variabile, std::optional<std::string>("LARGH"));
    EXPECT_EQ(piena.fg_flag, 200);
    EXPECT_EQ(piena.n_dim, 0.5);
    EXPECT_EQ(piena.dt_fine, std::optional<rtl::TDateTime>(rtl::EncodeDate(2024, 5, 6)));
    EXPECT_EQ(piena.note, "nota");
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(piena.c_valori[i], "V" + std::to_string(i + 1));

    // Nulls read as the fields give them ("" and 0), not as the record's defaults; a null date
    // and a null SN text as none.
    query.Next();
    const ProvaRecord vuota = be.Record();
    EXPECT_EQ(vuota.n_id, 2);
    EXPECT_EQ(vuota.c_codice, "");
    EXPECT_FALSE(vuota.c_variabile.has_value());
    EXPECT_EQ(vuota.fg_flag, 0);
    EXPECT_EQ(vuota.n_dim, 0.0);
    EXPECT_FALSE(vuota.dt_fine.has_value());
    EXPECT_EQ(vuota.note, "");
    for (const std::string& v : vuota.c_valori)
        EXPECT_EQ(v, "");
}

// The columns every copy below reads, of the first row of righe or of the second (all null).
void ExpectRow(const CopiaRecord& r, bool first) {
    EXPECT_EQ(r.n_id, first ? 1 : 2);
    EXPECT_EQ(r.c_codice, first ? "A" : "");
    EXPECT_EQ(r.dt_fine, first ? std::optional<rtl::TDateTime>(rtl::EncodeDate(2024, 5, 6)) : std::nullopt);
}

TEST_F(FieldLayout, RecordCopiesTheCurrentRowFromTheFieldsOfAWiderList) {
    ProvaBE be;
    be.CreaFields(&query);
    query.SQL.Add("SELECT * FROM righe ORDER BY n_id");
    query.Open();
    CopiaRecord r;
    r.ReadFrom(be);
    ExpectRow(r, true);
    EXPECT_EQ(r.c_variabile, std::optional<std::string>("LARGH"));
    EXPECT_EQ(r.n_dim, 0.5);

    // Every value is overwritten, nulls as the fields give them.
    query.Next();
    r.ReadFrom(be);
    ExpectRow(r, false);
    EXPECT_FALSE(r.c_variabile.has_value());
    EXPECT_EQ(r.n_dim, 0.0);
}

TEST_F(FieldLayout, RecordReadsByNameTheColumnsADatasetHasAndKeepsTheOthers) {
    // A query without persistent fields, lacking two of the record's columns.
    query.SQL.Add("SELECT n_id, c_codice, dt_fine FROM righe ORDER BY n_id");
    query.Open();
    CopiaRecord r;
    r.c_variabile = "ALTEZZA";
    r.n_dim = 7;
    for (const bool first : {true, false}) {
        r.ReadByName(query);
        ExpectRow(r, first);
        EXPECT_EQ(r.c_variabile, std::optional<std::string>("ALTEZZA"));
        EXPECT_EQ(r.n_dim, 7.0);
        query.Next();
    }
}

TEST_F(FieldLayout, DescriptionsAreWideTextOfFortyInADealerDatabase) {
    for (const bool dealer : {false, true}) {
        TQueryW9 q;
        q.SetConnection(connessione.get());
        DescrizioniBE be;
        EXPECT_EQ(be.ds_estesa(), ""); // before the fields exist
        be.CreaFields(&q, dealer);
        const data::Field* campo = q.FieldByName("ds_estesa");
        EXPECT_EQ(campo->DataType(), dealer ? FieldType::WideString : FieldType::String);
        EXPECT_EQ(campo->Size(), dealer ? 40 : 20); // a text field keeps the default size
        EXPECT_EQ(be.ds_estesa(), "");              // closed
        q.SQL.Add(dealer ? "SELECT * FROM articoli_rivenditore" : "SELECT * FROM articoli");
        q.Open();
        EXPECT_EQ(be.c_articolo->AsString(), "ART");
        EXPECT_EQ(be.ds_estesa(), "Base cabinet") << dealer;
        q.Close();
        EXPECT_EQ(be.ds_estesa(), "");
    }
}

} // namespace
