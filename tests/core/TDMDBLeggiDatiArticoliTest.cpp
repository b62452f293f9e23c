// The article-data readers on a database made from schema/: every reader opens
// with all its declared columns, the fields are made once and show each new row,
// a missing article or association row leaves the dataset open at end of data, a procedure that
// lacks a column fails the open, and the dealer-database descriptions.
#include "core/TDMDBLeggiDatiArticoli.h"
#include "SchemaDatiArticoloProva.h"
#include "core/KLDatabase.h"
#include "core/TdtmStoreProcedure.h"
#include "fixtures/TestDatabase.h"
#include "platform/data/DataError.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

namespace {

using Carica =
    std::function<TKLLettoreDatiArticolo*(TdtmStoreProcedure&, const std::string&, const std::string&)>;

// Pairs a reader's name, used as the trace label, with a callable that loads it and hands it back
// as its base class. This lets one loop check readers whose LoadDati takes two codes and readers
// whose LoadDati takes three. The pointer returned is borrowed from the holder passed in and must
// not be deleted or kept after that holder is gone.
struct Lettore {
    const char* nome;
    Carica carica; // loads article and sheet (warehouse readers: in warehouse "MAG1")
};

// The argument is used twice, as text for the label and as the holder's member, so the two cannot
// drift apart. The lambda captures nothing and takes the holder as a parameter, so one constant
// table serves the new holder each test makes.
#define KL_ART(m)                                                                                            \
    Lettore {                                                                                                \
#m, [](TdtmStoreProcedure& h, const std::string& a, const std::string& s) -> TKLLettoreDatiArticolo* { \
            h.m->LoadDati(a, s);                                                                             \
            return h.m.get();                                                                                \
        }     \
    }
// As KL_ART, with the warehouse fixed to "MAG1". That is the warehouse Articolo() fills; if only
// one of the two were changed, every warehouse load in the table would end without a row.
#define KL_MAG(m)                                                                                            \
    Lettore {                                                                                                \
#m, [](TdtmStoreProcedure& h, const std::string& a, const std::string& s) -> TKLLettoreDatiArticolo* { \
            h.m->LoadDati(a, s, "MAG1");                                                                     \
            return h.m.get();                                                                                \
        }     \
    }

// Readers stand in pairs, the article one and then its warehouse twin. Both loops over all readers
// walk this table, so a new reader is covered by them only once it is added here.
const Lettore Lettori[] = {
    KL_ART(stpLeggiDatiArticoli),    KL_MAG(stpLeggiDatiMagArt),      KL_ART(stpLeggiDatiArticoliBase),
    KL_MAG(stpLeggiDatiMagArtBase),  KL_ART(stpLeggiDatiArticoliATP), KL_MAG(stpLeggiDatiMagArtATP),
    KL_ART(stpLeggiDatiArticoliMRP), KL_MAG(stpLeggiDatiMagArtMRP),   KL_ART(stpLeggiDatiArticoliEsp),
    KL_MAG(stpLeggiDatiMagArtEsp),   KL_ART(stpLeggiDatiArticoliMag), KL_MAG(stpLeggiDatiMagArtMag),
    KL_ART(stpLeggiDatiArticoliOrd), KL_MAG(stpLeggiDatiMagArtOrd),   KL_ART(stpLeggiDatiArticoliCol),
    KL_MAG(stpLeggiDatiMagArtCol),
};

// Translates a declared column kind into the field type the open dataset must show. Only
// Descrizione depends on the database: wide text for a dealer, plain text otherwise. The switch
// has no default label, so a compiler that checks enum switches can point out a kind added later;
// such a kind would come back as Unknown and fail the comparison.
data::FieldType TipoAtteso(KLTipoColonna t, bool rivenditore) {
    switch (t) {
    case KLTipoColonna::Testo:
        return data::FieldType::String;
    case KLTipoColonna::Intero:
        return data::FieldType::Integer;
    case KLTipoColonna::Float:
        return data::FieldType::Float;
    case KLTipoColonna::Word:
        return data::FieldType::Word;
    case KLTipoColonna::DataOra:
        return data::FieldType::DateTime;
    case KLTipoColonna::Memo:
        return data::FieldType::Memo;
    case KLTipoColonna::Descrizione:
        return rivenditore ? data::FieldType::WideString : data::FieldType::String;
    }
    return data::FieldType::Unknown;
}

// An article ART1 with sheet SC1 (secondary sheet SC2), managed row 7 chosen for warehouse
// "*" and MAG1, a warehouse article in MAG1 and a validated warehouse code.
void Articolo(fixtures::TestDatabase& db, const std::string& descrizione = "Anta") {
    db.Insert("art_generali", {{"c_articolo", "ART1"},
                               {"ds_estesa", descrizione},
                               {"ds_aggiuntiva", "Laccata"},
                               {"fg_apertura_magazzino", 1},
                               {"commento", "lungo"},
                               {"dt_modifica_annullato", "2024-05-06 00:00:00.000"}});
    // The id 7 is what the association rows below point to through n_id_gestionali. The lot size
    // is 4.0 here and 9.0 in the warehouse article, so a test can tell from the value which table
    // it was read from.
    db.Insert("art_gestionali", {{"n_id_interno", 7},
                                 {"c_articolo", "ART1"},
                                 {"ds_aggiuntiva_gestionale", "Gestionale"},
                                 {"c_um_tecnica", "MM"},
                                 {"n_dim1", 100.5},
                                 {"n_lotto_economico", 4.0},
                                 {"fg_coord_spaziale_1", 2}});
    // One association for each family of readers: those for articles find theirs under "*", those
    // for warehouses under "MAG1". Leaving one out would make that whole family return no row.
    for (const char* m : {"*", "MAG1"})
        db.Insert("articolo_scheda_tecnica", {{"c_magazzino_ast", m},
                                              {"c_articolo", "ART1"},
                                              {"c_scheda", "SC1"},
                                              {"n_id_gestionali", 7},
                                              {"c_scheda_secondaria", "SC2"},
                                              {"fg_ricalcola", 1}});
    // The warehouse article and its code are kept under the secondary sheet.
    db.Insert("art_gestionali_magazzino", {{"c_articolo", "ART1"},
                                           {"c_scheda", "SC2"},
                                           {"c_magazzino", "MAG1"},
                                           {"n_lotto_economico", 9.0},
                                           {"fg_tipo_spunta", 2}});
    db.Insert("art_codici_magazzino_scheda", {{"c_articolo", "ART1"},
                                              {"c_scheda", "SC2"},
                                              {"c_codice_magazzino", "COD1"},
                                              {"ds_estesa", "Codice uno"},
                                              {"fg_convalidato", 1}});
    // The two sheets differ in family, model and dimension (10 against 20), so a procedure that
    // mixed up the main and the secondary sheet would show the wrong number.
    db.Insert("schede_tecniche",
              {{"c_scheda", "SC1"}, {"c_famiglia", "F1"}, {"c_modello", "M1"}, {"n_dim_1", 10.0}});
    db.Insert("schede_tecniche",
              {{"c_scheda", "SC2"}, {"c_famiglia", "F2"}, {"c_modello", "M2"}, {"n_dim_1", 20.0}});
}

// Holds a database, two connections to it and the holder that owns the readers. The holder keeps
// company with pointers to both connections, so it is declared last: members are destroyed in
// reverse order and the readers go before the connections, and the connections before the
// database.
class ReadersTest : public ::testing::Test {
protected:
    fixtures::TestDatabase db_;
    KLDatabase primaria_;
    KLDatabase secondaria_;
    std::unique_ptr<TdtmStoreProcedure> holder_;

    // Separate from the fixture's construction so that a test can first insert rows, replace
    // procedures or rebuild tables. The dealer flag is given to the holder when it is made and has
    // to match the tables in place at that moment.
    void Apri(bool rivenditore = false) {
        db_.Open(primaria_);
        db_.Open(secondaria_);
        holder_ = std::make_unique<TdtmStoreProcedure>(&primaria_, &secondaria_, nullptr, rivenditore);
    }
};

TEST_F(ReadersTest, EveryReaderOpensWithEveryDeclaredColumnOfItsKind) {
    Articolo(db_);
    Apri();
    for (const auto& l : Lettori) {
        SCOPED_TRACE(l.nome);
        TKLLettoreDatiArticolo* r = nullptr;
        // A throw here would leave r null, so the assertion stops the test before r is used.
        ASSERT_NO_THROW(r = l.carica(*holder_, "ART1", "SC1"));
        TStoredProcW9* q = r->Query();
        ASSERT_TRUE(q->Active());
        EXPECT_EQ(q->RecordCount(), 1);
        // Together with the lookup by name below, the equal count rules out a surplus column: a
        // procedure that returns one the reader does not declare fails here, one that lacks a
        // declared column fails there.
        EXPECT_EQ(static_cast<size_t>(q->FieldCount()), r->Colonne().size());
        for (const auto& c : r->Colonne()) {
            data::Field* f = q->FindField(c.nome);
            ASSERT_NE(f, nullptr) << c.nome;
            EXPECT_EQ(f->DataType(), TipoAtteso(c.tipo, false)) << c.nome;
        }
        // The base set shows the row: the sheet, the secondary sheet, the managed row chosen
        // by the association, the warehouse code.
        bool magazzino = r->LettoreMagazzino();
        // The article readers show the "*" of the association row they matched, not an empty
        // warehouse.
        EXPECT_EQ(q->FieldByName("c_magazzino")->AsString(), magazzino ? "MAG1" : "*");
        EXPECT_EQ(q->FieldByName("c_scheda_secondaria")->AsString(), "SC2");
        EXPECT_EQ(q->FieldByName("c_famiglia_scheda_sec")->AsString(), "F2");
        EXPECT_DOUBLE_EQ(q->FieldByName("n_dim1_scheda")->AsFloat(), 10.0);
        EXPECT_DOUBLE_EQ(q->FieldByName("n_dim1_scheda_sec")->AsFloat(), 20.0);
        EXPECT_DOUBLE_EQ(q->FieldByName("n_dim1")->AsFloat(), 100.5);
        EXPECT_EQ(q->FieldByName("c_um_tecnica")->AsString(), "MM");
        EXPECT_EQ(q->FieldByName("fg_coord_spaziale_1")->AsInteger(), 2);
        EXPECT_EQ(q->FieldByName("n_id_gestionali")->AsInteger(), 7);
        EXPECT_EQ(q->FieldByName("fg_ricalcola")->AsInteger(), 1);
        EXPECT_EQ(q->FieldByName("c_codice_magazzino")->AsString(), "COD1");
        EXPECT_EQ(q->FieldByName("ds_estesa_art_mag")->AsString(), "Codice uno");
        EXPECT_EQ(q->FieldByName("fg_convalidato")->AsInteger(), 1);
        EXPECT_EQ(q->FieldByName("fg_apertura_magazzino")->AsInteger(), 1);
        // A warehouse article exists only in MAG1.
        EXPECT_EQ(q->FieldByName("esiste_art_magazzino")->IsNull(), !magazzino);
    }
}

TEST_F(ReadersTest, TypedMembersAreTheDatasetFieldsAndShowTheRow) {
    Articolo(db_);
    Apri();
    auto& full = *holder_->stpLeggiDatiMagArt;
    full.LoadDati("ART1", "SC1", "MAG1");
    // The member is compared as a pointer: it is the dataset's own field and not a copy, which is
    // why it follows the current row without being refreshed.
    EXPECT_EQ(full.c_um_tecnica, full.Query()->FindField("c_um_tecnica"));
    EXPECT_EQ(full.fg_tipo_spunta->AsInteger(), 2);
    // The warehouse article's value wins over the managed row's.
    EXPECT_DOUBLE_EQ(full.n_lotto_economico->AsFloat(), 9.0);
    EXPECT_EQ(full.commento->AsString(), "lungo");
    EXPECT_EQ(full.commento->DataType(), data::FieldType::Memo);
    // The row was stored with a time of midnight, so the date value has no fraction and equals the
    // bare encoded date.
    EXPECT_DOUBLE_EQ(full.dt_modifica_annullato->AsDateTime(), rtl::EncodeDate(2024, 5, 6));
    EXPECT_EQ(full.ds_estesa(), "Anta");
    EXPECT_EQ(full.ds_aggiuntiva(), "Laccata");
    EXPECT_EQ(full.ds_aggiuntiva_gestionale(), "Gestionale");

    auto& art = *holder_->stpLeggiDatiArticoli;
    art.LoadDati("ART1", "SC1");
    // The same column as above, now through the article reader: with no warehouse article to
    // override it, the managed row's 4.0 comes through instead of 9.0.
    EXPECT_DOUBLE_EQ(art.n_lotto_economico->AsFloat(), 4.0);
    auto& ord = *holder_->stpLeggiDatiArticoliOrd;
    ord.LoadDati("ART1", "SC1");
    // In this reader the descriptions are field members, read with AsString, while the full
    // readers offer them as functions returning text.
    EXPECT_EQ(ord.ds_estesa->AsString(), "Anta");
    EXPECT_EQ(ord.ds_aggiuntiva_gestionale->AsString(), "Gestionale");
}

TEST_F(ReadersTest, FieldsAreMadeOnceAndShowEachNewRow) {
    Articolo(db_);
    db_.Insert("art_generali", {{"c_articolo", "ART2"}, {"ds_estesa", "Fianco"}});
    db_.Insert("art_gestionali", {{"n_id_interno", 8}, {"c_articolo", "ART2"}, {"c_um_tecnica", "CM"}});
    // ART2 gets an association under "*" only. That is enough here because the reader under test
    // is an article reader; a warehouse reader would find nothing for it.
    db_.Insert(
        "articolo_scheda_tecnica",
        {{"c_magazzino_ast", "*"}, {"c_articolo", "ART2"}, {"c_scheda", "SC1"}, {"n_id_gestionali", 8}});
    Apri();
    auto& r = *holder_->stpLeggiDatiArticoliEsp;
    // The query is made by the first load, so there is none yet and a caller cannot ask it for
    // fields before loading.
    EXPECT_EQ(r.Query(), nullptr);
    r.LoadDati("ART1", "SC1");
    TStoredProcW9* query = r.Query();
    data::StringField* um = r.c_um_tecnica;
    ASSERT_NE(um, nullptr);
    EXPECT_EQ(um->AsString(), "MM");
    r.LoadDati("ART2", "SC1");
    // The second load reuses the query and its fields. A field pointer taken after the first load
    // therefore stays valid and shows ART2's "CM" where it showed "MM" before.
    EXPECT_EQ(r.Query(), query);
    EXPECT_EQ(r.c_um_tecnica, um);
    EXPECT_EQ(um->AsString(), "CM");
    EXPECT_EQ(r.ds_estesa(), "Fianco");
    // Fields created again on the second load would raise this count. The number is written out,
    // so adding a column to this reader means changing it here too.
    EXPECT_EQ(query->FieldCount(), 69);
}

TEST_F(ReadersTest, NoRowLeavesTheDatasetOpenAtEndWithNullFields) {
    Articolo(db_);
    Apri();
    // An article that does not exist, and empty codes, sent as they are.
    for (const auto& [articolo, scheda] :
         {std::pair{"NONE", "SC1"}, std::pair{"", ""}, std::pair{"ART1", ""}}) {
        SCOPED_TRACE(std::string(articolo) + "/" + scheda);
        auto& r = *holder_->stpLeggiDatiMagArtBase;
        // The same reader is loaded three times in a row, so an empty result must not get in the
        // way of the next load.
        r.LoadDati(articolo, scheda, "MAG1");
        ASSERT_TRUE(r.Query()->Active());
        // An article without an association row for the sheet in the warehouse gives no row.
        EXPECT_TRUE(r.Query()->Eof());
        // The field objects exist even without a row and answer null, so callers can test the
        // members directly after a load that found nothing.
        EXPECT_TRUE(r.c_um_tecnica->IsNull());
        EXPECT_TRUE(r.n_dim1->IsNull());
        // The reader fills in this parameter itself; the caller passes only the article, the sheet
        // and the warehouse.
        EXPECT_EQ(r.Query()->ParamByName("elemento_netro")->AsString(), "*");
        EXPECT_EQ(r.Query()->ParamByName("c_articolo")->AsString(), articolo);
    }
    auto& full = *holder_->stpLeggiDatiArticoli;
    full.LoadDati("NONE", "SC1");
    EXPECT_TRUE(full.Query()->Eof());
    EXPECT_EQ(full.ds_estesa(), "");
}

// No row is inserted and nothing is loaded: the description functions must give an empty text
// while no query exists. Both kinds of description reader are covered, the full one and the Esp
// one.
TEST_F(ReadersTest, DescriptionsAreEmptyBeforeTheFirstLoad) {
    Apri();
    EXPECT_EQ(holder_->stpLeggiDatiArticoli->ds_estesa(), "");
    EXPECT_EQ(holder_->stpLeggiDatiArticoli->ds_aggiuntiva(), "");
    EXPECT_EQ(holder_->stpLeggiDatiMagArt->ds_aggiuntiva_gestionale(), "");
    EXPECT_EQ(holder_->stpLeggiDatiMagArtEsp->ds_estesa(), "");
    EXPECT_EQ(holder_->stpLeggiDatiArticoliEsp->ds_aggiuntiva(), "");
}

TEST_F(ReadersTest, ProcedureWithoutAColumnOrWithAWrongKindFailsToOpen) {
    // The base procedures replaced by ones that lack n_dim1, or return it as text.
    std::string columns, body = "SELECT ";
    for (const auto& c : KLCampiDatiArticoliBase::Colonne) {
        std::string nome = c.nome;
        // Skipping this one column gives the article procedure its defect. The warehouse procedure
        // gets the column back further down, but as text.
        if (nome == "n_dim1") continue;
        std::string tipo = c.tipo == KLTipoColonna::Intero  ? "int"
                           : c.tipo == KLTipoColonna::Float ? "float"
                           : c.tipo == KLTipoColonna::Word  ? "tinyint"
                                                            : "varchar(20)";
        columns += (columns.empty() ? "" : ", ") + nome + " " + tipo;
        // "SELECT " is 7 characters long, so a longer body already holds a column and needs a
        // comma first. Each value is NULL, which leaves names and types as the only things that
        // can make the open fail.
        body += std::string(body.size() > 7 ? ", " : "") + "NULL AS " + nome;
    }
    db_.AddProcedure("w9_sp_leggi_dati_articolo_base",
                     "@c_articolo varchar(20), @c_scheda varchar(20), "
                     "@elemento_netro varchar(20)",
                     columns, body);
    db_.AddProcedure("w9_sp_leggi_dati_mag_art_base",
                     "@c_articolo varchar(20), @c_scheda varchar(20), "
                     "@c_magazzino varchar(20), @elemento_netro varchar(20)",
                     columns + ", n_dim1 varchar(5)", body + ", 'x' AS n_dim1");
    Apri();
    for (int i = 0; i < 2; ++i) { // the reader stays usable: the same clear error again
        try {
            holder_->stpLeggiDatiArticoliBase->LoadDati("ART1", "SC1");
            ADD_FAILURE() << "a missing column must fail the open";
        } catch (const data::EDatasetError& e) {
            // The message has to name the column, so that whoever sees the error knows what the
            // procedure lacks.
            EXPECT_NE(std::string(e.what()).find("n_dim1"), std::string::npos) << e.what();
        }
    }
    try {
        holder_->stpLeggiDatiMagArtBase->LoadDati("ART1", "SC1", "MAG1");
        ADD_FAILURE() << "a column of the wrong kind must fail the open";
    } catch (const data::EDatasetError& e) {
        EXPECT_NE(std::string(e.what()).find("Type mismatch for field 'n_dim1'"), std::string::npos)
            << e.what();
    }
}

TEST_F(ReadersTest, DealerDatabaseKeepsWideDescriptions) {
    // A dealer database: the description columns are wide texts.
    for (const char* t : {"art_generali", "art_gestionali", "art_gestionali_magazzino",
                          "articolo_scheda_tecnica", "art_codici_magazzino_scheda", "schede_tecniche"})
        db_.Exec(std::string("DROP TABLE ") + t);
    // The tables come back empty and with wide descriptions, so the rows must be inserted after
    // this statement and not before.
    db_.Exec(fixtures::GeneraTabelleDatiArticolo(true));
    const std::string testo =
        "Anta \xe6\x9d\xb1\xe4\xba\xac \xe2\x82\xac \xce\xa9"; // outside Windows-1252 too
    Articolo(db_, testo);
    Apri(true);
    auto& full = *holder_->stpLeggiDatiArticoli;
    full.LoadDati("ART1", "SC1");
    data::Field* f = full.Query()->FindField("ds_estesa");
    EXPECT_EQ(f->DataType(), data::FieldType::WideString);
    EXPECT_EQ(f->Size(), 40);
    EXPECT_EQ(full.ds_estesa(), testo);
    EXPECT_EQ(full.ds_aggiuntiva_gestionale(), "Gestionale");
    auto& esp = *holder_->stpLeggiDatiMagArtEsp;
    esp.LoadDati("ART1", "SC1", "MAG1");
    EXPECT_EQ(esp.ds_estesa(), testo);
    EXPECT_EQ(esp.Query()->FindField("ds_aggiuntiva")->DataType(), data::FieldType::WideString);
    // The ORD and COL readers bind text fields; the text still comes back whole.
    auto& ord = *holder_->stpLeggiDatiMagArtOrd;
    ord.LoadDati("ART1", "SC1", "MAG1");
    // Unlike the readers above, this one keeps plain text fields even with the dealer flag set,
    // and must still return the text unchanged.
    EXPECT_EQ(ord.ds_estesa->DataType(), data::FieldType::String);
    EXPECT_EQ(ord.ds_estesa->AsString(), testo);
    auto& col = *holder_->stpLeggiDatiArticoliCol;
    col.LoadDati("ART1", "SC1");
    EXPECT_EQ(col.ds_estesa->AsString(), testo);
    // Every other reader opens too.
    for (const auto& l : Lettori) {
        SCOPED_TRACE(l.nome);
        // Only the opening is checked in this loop; the values a dealer database returns are
        // checked above on chosen readers.
        EXPECT_NO_THROW(l.carica(*holder_, "ART1", "SC1"));
    }
}

TEST_F(ReadersTest, TextFieldsCannotReadADealerDatabasesWideDescriptions) {
    for (const char* t : {"art_generali", "art_gestionali", "art_gestionali_magazzino",
                          "articolo_scheda_tecnica", "art_codici_magazzino_scheda", "schede_tecniche"})
        db_.Exec(std::string("DROP TABLE ") + t);
    db_.Exec(fixtures::GeneraTabelleDatiArticolo(true));
    // The default description is plain "Anta", which would fit a narrow column. The load below is
    // thus refused because of the column's type and not because of its content.
    Articolo(db_);
    Apri(false); // the wrong flag for this database
    // The holder was made without complaint; the mismatch between flag and tables comes out only
    // when a reader opens.
    EXPECT_THROW(holder_->stpLeggiDatiArticoli->LoadDati("ART1", "SC1"), data::EDatasetError);
}

} // namespace
