// Custom data of an element on the embedded database (article ART of type BASI in warehouse M1):
// typed values of the row of each custom table, the reads a configuration change causes, physical
// names that are not plain identifiers, failures at every statement; the warehouse code of the
// element's article and sheet; both through their wrappers.
#include "automation/TKLListaDatoPersonalizzato.h"
#include "automation/ConfiguratoreProva.h"
#include "automation/ErrorLogsProva.h"
#include "automation/TvkKelo.h"
#include "automation/WrapperProva.h"
#include "fixtures/FaultSweep.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using wrappertest::Item;
using wrappertest::Number;
using wrappertest::Property;
using wrappertest::TakeError;
using wrappertest::Text;

// Table TP1 (physical pers_basi, key 1: the warehouse "MA=M1", restricted to the article) and TP2
// (physical pers_validi, key 2: the empty key, with a validity column), both of type BASI.
void TabellePersonalizzate(fixtures::TestDatabase& db, const std::string& PNomeFisico = "pers_basi") {
    // PNomeFisico changes only the name registered here. The table created below is called
    // pers_basi whatever is passed, so a qualified or bracketed name has to resolve to it.
    db.Insert("tab_personalizzate_testa", {{"c_tabella", "TP1"},
                                           {"nome_fisico_tabella", PNomeFisico},
                                           {"fg_con_magazzino", 1},
                                           {"fg_con_articolo", 1}});
    db.Insert("tab_personalizzate_testa",
              {{"c_tabella", "TP2"}, {"nome_fisico_tabella", "pers_validi"}, {"fg_con_articolo", 0}});
    // An inactive table of the type is not read.
    db.Insert("tab_personalizzate_testa",
              {{"c_tabella", "TP3"}, {"nome_fisico_tabella", "pers_spenta"}, {"fg_attiva", 0}});
    // The last column is the key number that the tests pass to c_chiave: 1 for TP1, 2 for TP2. TP3
    // is linked to the type as well, but its pers_spenta is not created here, so only its inactive
    // flag keeps a read from reaching for it.
    db.Exec(
        "INSERT INTO tab_tipologia_articolo_personalizzata (c_tipologia_articolo, c_tabella, n_campo_chiave) "
        "VALUES ('BASI', 'TP1', 1), ('BASI', 'TP2', 2), ('BASI', 'TP3', 3)");
    // The column types cover the kinds a datum can show in these tests: text is 0, integer 1,
    // decimal and float 2, date 4. chiave and c_articolo only select the row and do not become
    // data.
    db.Exec("CREATE TABLE pers_basi (chiave VARCHAR(50), c_articolo VARCHAR(50), ds_colore VARCHAR(50), "
            "n_pezzi INT, n_spessore DECIMAL(18,4), dt_posa DATETIME, note VARCHAR(50))");
    // Only the first row matches both key "MA=M1" and article ART. The second differs by warehouse
    // alone and the third by article alone, with a code that merely begins with ART, so dropping
    // or loosening either condition would bring in Nero or Rosso.
    db.Exec(
        "INSERT INTO pers_basi VALUES ('MA=M1', 'ART', 'Bianco', 3, 1.5, '2024-03-01 00:00:00.000', NULL), "
        "('MA=M2', 'ART', 'Nero', 4, 2, NULL, NULL), ('MA=M1', 'ARTX', 'Rosso', 5, 3, NULL, NULL)");
    db.Exec("CREATE TABLE pers_validi (chiave VARCHAR(50), fg_valido INT, peso FLOAT)");
    // The two rows tell the keys apart: the empty key gives peso 2.25 with state 0, while a read
    // by TP1's key would give 9 with state 1.
    db.Exec("INSERT INTO pers_validi VALUES ('', 0, 2.25), ('MA=M1', 1, 9)");
}

// A world of its own rather than part of the fixture, so that tests can also build further ones:
// one for each physical name, or those of a fault sweep.
struct MondoDati : configuratoreprova::Mondo {
    explicit MondoDati(const std::string& PNomeFisico = "pers_basi") {
        TabellePersonalizzate(db_, PNomeFisico);
        elemento = hub->NuovoElemento();
        elemento->SetDatiArticolo("ART");
    }
    // Count() on this list tells how many data are held without reading any, whereas
    // ListaDatiPersonalizzati() first brings them up to date. The tests rely on this to look at
    // the state a failure leaves behind.
    TKLListaDatoPersonalizzato& Dati() { return elemento->ListaDatoPersonalizzato(); }
    // Every datum as "table.column=kind:value/state", in reading order.
    std::string Elenco() {
        // Each datum is followed by a space, the last one too, so expected texts end in a space
        // and an empty list gives "".
        std::string testo;
        for (const auto& d : Dati().ListaDatiPersonalizzati())
            testo += d->c_tabella() + "." + d->c_campo() + "=" + std::to_string(d->fg_tipo()) + ":" +
                     d->valore() + "/" + std::to_string(d->fg_stato()) + " ";
        return testo;
    }
    std::shared_ptr<TW9comElemento> elemento;
};

class DatiPersonalizzati : public ::testing::Test, public MondoDati {};

// Five data come from pers_basi and one from pers_validi. The decimal loses its trailing zeros,
// the date its midnight time, and the NULL note is still listed, as an empty text with state 1.
// The validity column is not listed: its 0 is the state of peso.
const char* const kDatiART =
    "pers_basi.ds_colore=0:Bianco/1 pers_basi.n_pezzi=1:3/1 pers_basi.n_spessore=2:1.5/1 "
    "pers_basi.dt_posa=4:2024-03-01/1 pers_basi.note=0:/1 pers_validi.peso=2:2.25/0 ";

TEST_F(DatiPersonalizzati, EveryColumnOfTheRowOfEachTableIsATypedTextWithoutTheKeyColumns) {
    EXPECT_EQ(Elenco(), kDatiART);
    EXPECT_EQ(Dati().c_chiave(1), "MA=M1");
    EXPECT_EQ(Dati().c_chiave(2), "");
    EXPECT_TRUE(elemento->datipersonalizzaticalcolati());
    // By table and column, names ignoring case; none for what no datum has.
    TKLDatoPersonalizzato* colore = Dati().GetDatoPersonalizzato("PERS_BASI", "Ds_Colore");
    ASSERT_NE(colore, nullptr);
    EXPECT_EQ(colore->valore(), "Bianco");
    // Three ways to match nothing, all giving null: a column that is only a key, a column that
    // belongs to the other table, and an inactive table.
    EXPECT_EQ(Dati().GetDatoPersonalizzato("pers_basi", "chiave"), nullptr);
    EXPECT_EQ(Dati().GetDatoPersonalizzato("pers_validi", "ds_colore"), nullptr);
    EXPECT_EQ(Dati().GetDatoPersonalizzato("pers_spenta", "x"), nullptr);
}

TEST_F(DatiPersonalizzati, TablesAreReadAgainOnlyWhenWhatTheirRowDependsOnChanged) {
    Elenco();
    // Statements() returns the number run since its previous call, so a call whose result is
    // dropped just restarts the count.
    Statements();
    EXPECT_EQ(Elenco(), kDatiART);
    // The change clears the current flag, but the next read works out the same keys for the same
    // article and keeps the rows it has.
    elemento->Setn_dim_1(700); // the keys do not hold dimensions
    EXPECT_FALSE(elemento->datipersonalizzaticalcolati());
    EXPECT_EQ(Elenco(), kDatiART);
    EXPECT_EQ(Statements(), 0u) << "same keys, same article: nothing read";
    // ARTB has the same type and warehouse, so the same keys; the rows restricted to the article
    // are another's.
    elemento->SetDatiArticolo("ARTB");
    // Restarted after the article is set, so that statements run by SetDatiArticolo itself do not
    // count among the two expected below.
    Statements();
    // pers_basi has rows for "MA=M1" only under ART and ARTX, so for ARTB it adds no data.
    // pers_validi is not restricted to the article and gives the same row as before.
    EXPECT_EQ(Elenco(), "pers_validi.peso=2:2.25/0 ");
    EXPECT_EQ(Statements(), 2u) << "both tables read again";
    elemento->Reset();
    EXPECT_EQ(Dati().Count(), 0);
    EXPECT_EQ(Elenco(), "") << "an element without article has type \"*\": no tables";
    EXPECT_EQ(Statements(), 0u);
}

TEST_F(DatiPersonalizzati, ATableNameThatIsNotAPlainIdentifierIsRefusedAndNothingIsMarkedCurrent) {
    // Refused forms: a second statement, a trailing comment, a doubled bracket inside brackets, a
    // blank, an empty name and an added condition. The name becomes part of the statement's text,
    // so it has to be checked before anything runs.
    for (const char* nome : {"pers_basi; DELETE FROM pers_validi", "pers_basi --", "[pers]]basi]",
                             "pers basi", "", "pers_basi WHERE 1=1 OR chiave"}) {
        SCOPED_TRACE(nome);
        MondoDati m(nome);
        m.Statements();
        EXPECT_THROW(m.Elenco(), rtl::Exception);
        EXPECT_FALSE(m.elemento->datipersonalizzaticalcolati());
        EXPECT_EQ(m.Dati().Count(), 0);
        // The first name carries a DELETE on this table, so both of its rows still being there
        // shows that the text did not reach the database.
        EXPECT_EQ(m.db_.Count("pers_validi"), 2) << "nothing run";
    }
    // A qualified or bracketed name is a plain one.
    for (const char* nome : {"dbo.pers_basi", "[pers_basi]", "[dbo].[pers_basi]"}) {
        MondoDati m(nome);
        EXPECT_EQ(m.Dati().ListaDatiPersonalizzati().size(), 6u) << nome;
    }
}

TEST_F(DatiPersonalizzati, AFailureAtAnyStatementLeavesTheDataNotCurrentAndTheNextReadSucceeds) {
    fixtures::FaultSweep<MondoDati> sweep;
    sweep.database = [](MondoDati& m) { return &m.db_; };
    // If the failure hits the second table, the five data already read from pers_basi must not
    // show up: the count is 0, not 5.
    sweep.afterFailure = [](MondoDati& m, const fixtures::FaultPoint&) {
        EXPECT_FALSE(m.elemento->datipersonalizzaticalcolati());
        EXPECT_EQ(m.Dati().Count(), 0);
    };
    fixtures::SweepFaults(sweep, [](MondoDati& m) { return m.Elenco(); });
}

TEST_F(DatiPersonalizzati, AFailedRereadKeepsTheDataThereWereAndReadsAgainNextTime) {
    EXPECT_EQ(Elenco(), kDatiART);
    elemento->SetDatiArticolo("ARTB");
    // With the table renamed, the reread gets through pers_basi and fails on pers_validi. The
    // count of 6 below therefore shows that the old list is replaced only once every table has
    // been read.
    db_.Exec("ALTER TABLE pers_validi RENAME TO pers_validi_via");
    EXPECT_THROW(Elenco(), std::exception);
    EXPECT_FALSE(elemento->datipersonalizzaticalcolati());
    EXPECT_EQ(Dati().Count(), 6) << "the earlier data stay, not current";
    db_.Exec("ALTER TABLE pers_validi_via RENAME TO pers_validi");
    EXPECT_EQ(Elenco(), "pers_validi.peso=2:2.25/0 ");
}

// After a connect (the element's DimenticaDatiLetti) the tables are read again, from the database
// connected now, even for the keys they were read for.
TEST_F(DatiPersonalizzati, AfterAConnectTheTablesAreReadAgainForTheSameKeys) {
    EXPECT_EQ(Elenco(), kDatiART);
    db_.Exec("UPDATE pers_basi SET ds_colore = 'Grigio' WHERE chiave = 'MA=M1' AND c_articolo = 'ART'");
    elemento->Setn_dim_1(700);
    EXPECT_EQ(Elenco(), kDatiART) << "the same keys: nothing read";
    // Clearing the flag would not be enough, as the unchanged dimension case just above shows. The
    // keys the rows were read for must be forgotten too, or the old Bianco would stay.
    elemento->DimenticaDatiLetti();
    EXPECT_FALSE(elemento->datipersonalizzaticalcolati());
    // 28 is the length of the expected text: 22 characters up to the colon and 6 for Grigio.
    EXPECT_EQ(Elenco().substr(0, 28), "pers_basi.ds_colore=0:Grigio");
}

struct MondoTipi : configuratoreprova::Mondo {
    MondoTipi() { TabellePersonalizzate(db_); }
};

TEST_F(DatiPersonalizzati, TheTypesTablesAreKeptOnlyOnceReadWhole) {
    fixtures::FaultSweep<MondoTipi> sweep;
    sweep.database = [](MondoTipi& m) { return &m.db_; };
    sweep.afterFailure = [](MondoTipi& m, const fixtures::FaultPoint&) {
        // A type left in the cache with only part of its tables would be served to later elements
        // as complete, and their data would lack whole tables without an error.
        EXPECT_EQ(m.hub->TipologieArticoloInCache(), 0);
    };
    fixtures::SweepFaults(sweep, [](MondoTipi& m) {
        std::string tabelle;
        for (const auto& t : m.hub->GetTipologiaArticolo("BASI")->FListaTabelleFisiche)
            tabelle += t->Fc_tabella + "=" + t->Fnome_fisico_tabella + "/" +
                       std::to_string(t->Fn_campo_chiave) + " ";
        return tabelle;
    });
}

// ---------------------------------------------------------------- warehouse code

struct MondoCodice : configuratoreprova::Mondo {
    MondoCodice() {
        // Sheet "*" is what an element has once its article is set by code. The row must be
        // validated, because an article without a validated code gives empty texts.
        db_.Exec(
            "INSERT INTO art_codici_magazzino_scheda (c_articolo, c_scheda, c_codice_magazzino, ds_estesa, "
            "ds_aggiuntiva, fg_convalidato) VALUES ('ART', '*', 'CMX', 'Base', 'neutra', 1)");
        e = hub->NuovoElemento();
        e->SetDatiArticolo("ART");
    }
    std::shared_ptr<TW9comElemento> e;
};

class CodiceMagazzino : public ::testing::Test, public MondoCodice {};

TEST_F(CodiceMagazzino, TheCodeFollowsTheArticleAndSheetAndIsReadOncePerConfiguration) {
    auto h = hub->GetElementoDaCodiceMagazzino("CM1");
    Statements();
    EXPECT_EQ(h->c_codice_magazzino(), "CM1");
    EXPECT_EQ(h->ds_estesa_magazzino(), "Base bianca");
    EXPECT_EQ(Statements(), 0u) << "the hub's read stands for article ART and sheet S1";
    // The article stays ART but the sheet goes from S1 to "*", so the code has to be read again: a
    // check on the article alone would keep CM1.
    h->SetDatiArticolo("ART"); // the article's own sheet "*"
    Statements();
    EXPECT_EQ(h->c_codice_magazzino() + "|" + h->ds_estesa_magazzino() + "|" + h->ds_aggiuntiva_magazzino(),
              "CMX|Base|neutra");
    EXPECT_EQ(Statements(), 1u);
    h->SetDatiArticolo("ARTB");
    EXPECT_EQ(h->c_codice_magazzino() + "|" + h->ds_estesa_magazzino(), "|") << "no validated code";
    h->SetDatiArticolo("ART");
    EXPECT_EQ(h->c_codice_magazzino(), "CMX");
    Statements();
    EXPECT_EQ(e->c_codice_magazzino(), "CMX");
    EXPECT_EQ(e->ds_aggiuntiva_magazzino(), "neutra");
    EXPECT_EQ(Statements(), 1u) << "read once for the element's article and sheet";
}

// After a connect (the element's DimenticaDatiLetti) the code is read again, from the database
// connected now, for the same article and sheet.
TEST_F(CodiceMagazzino, AfterAConnectTheCodeIsReadAgain) {
    EXPECT_EQ(e->c_codice_magazzino(), "CMX");
    // The row changes underneath while article and sheet stay the same, so only DimenticaDatiLetti
    // can make the element notice it.
    db_.Exec(
        "UPDATE art_codici_magazzino_scheda SET c_codice_magazzino = 'CMY' WHERE c_codice_magazzino = 'CMX'");
    EXPECT_EQ(e->c_codice_magazzino(), "CMX") << "read once";
    e->DimenticaDatiLetti();
    EXPECT_EQ(e->c_codice_magazzino(), "CMY");
}

TEST_F(CodiceMagazzino, AFailedReadIsRecordedAndReadAgain) {
    fixtures::FaultSweep<MondoCodice> sweep;
    sweep.database = [](MondoCodice& m) { return &m.db_; };
    sweep.afterFailure = [](MondoCodice& m, const fixtures::FaultPoint&) {
        // Were the code marked as read after a failure, the next request would return an empty
        // code instead of trying again.
        EXPECT_FALSE(m.e->CodiceMagazzinoLetto());
    };
    fixtures::SweepFaults(sweep, [](MondoCodice& m) { return m.e->c_codice_magazzino(); });
    EXPECT_NE(automationtest::ErrorLogs().find("Errore in metodo LeggiCodiceMagazzino"), std::string::npos);
}

// ---------------------------------------------------------------- wrappers

class DatiPersonalizzatiWrapper : public ::testing::Test, public configuratoreprova::Mondo {
protected:
    DatiPersonalizzatiWrapper() {
        // The rows go into the database file before SetUp connects kelo_ to that same file by its
        // path. The wrappers work through kelo_, not through the hub of Mondo.
        TabellePersonalizzate(db_);
        db_.Insert("tab_utenti", {{"c_utente", "*"}, {"c_lingua", "*"}, {"c_gruppo_utenti", "*"}});
    }
    void SetUp() override {
        kelo_ = TvkKelo::Create();
        com::Bstr none, file(db_.Path());
        ASSERT_EQ(kelo_->ConnettiLocalDB(none.get(), file.get()), S_OK) << TakeError().description;
        ivkelemento* e = nullptr;
        ASSERT_EQ(kelo_->NuovoElemento(&e), S_OK) << TakeError().description;
        // NuovoElemento hands over a reference with the pointer. Attach takes it without adding
        // another, so the release by elemento_ balances it.
        elemento_ = com::ComPtr<ivkelemento>::Attach(e);
        com::Bstr art("ART");
        ASSERT_EQ(elemento_->SetArticolo(art.get()), S_OK) << TakeError().description;
    }
    void TearDown() override {
        // The element's reference is dropped before that of kelo_, which is a raw pointer and must
        // be released by hand.
        elemento_ = {};
        if (kelo_) kelo_->Release();
    }
    TvkKelo* kelo_ = nullptr;
    com::ComPtr<ivkelemento> elemento_;
};

TEST_F(DatiPersonalizzatiWrapper, TheListAndItsDataThroughTheInterface) {
    auto lista = Property(elemento_.get(), &ivkelemento::get_ListaDatiPersonalizzati);
    ASSERT_TRUE(lista);
    EXPECT_EQ(Number(lista.get(), &ivklistadatopersonalizzato::get_Count), 6);
    // Indexes start at 0, so 2 is the third datum, after ds_colore and n_pezzi.
    auto spessore = Item(lista.get(), &ivklistadatopersonalizzato::GetDatoPersonalizzato, 2);
    ASSERT_TRUE(spessore);
    EXPECT_EQ(Text(spessore.get(), &ivkdatopersonalizzato::get_c_tabella), "pers_basi");
    EXPECT_EQ(Text(spessore.get(), &ivkdatopersonalizzato::get_c_campo), "n_spessore");
    EXPECT_EQ(Text(spessore.get(), &ivkdatopersonalizzato::get_valore), "1.5");
    EXPECT_EQ(Number(spessore.get(), &ivkdatopersonalizzato::get_fg_tipo), 2);
    EXPECT_EQ(Number(spessore.get(), &ivkdatopersonalizzato::get_fg_stato), 1);
    // A pointer that is not null and is never followed: finding null afterwards proves that the
    // failing call wrote to it. With 6 data, index 6 is the first one out of range.
    ivkdatopersonalizzato* fuori = reinterpret_cast<ivkdatopersonalizzato*>(0x1);
    EXPECT_EQ(lista->GetDatoPersonalizzato(6, &fuori), E_UNEXPECTED);
    EXPECT_EQ(fuori, nullptr);
    EXPECT_NE(TakeError().description.find("out of bounds"), std::string::npos);

    com::Bstr tabella("pers_validi"), campo("PESO"), ignoto("nessuno");
    ivkdatopersonalizzato* peso = nullptr;
    ASSERT_EQ(lista->GetDatoPersonalizzatoTabellaCampo(tabella.get(), campo.get(), &peso), S_OK);
    auto pesoPtr = com::ComPtr<ivkdatopersonalizzato>::Attach(peso);
    ASSERT_TRUE(pesoPtr);
    EXPECT_EQ(Number(pesoPtr.get(), &ivkdatopersonalizzato::get_fg_stato), 0);
    ivkdatopersonalizzato* nessuno = reinterpret_cast<ivkdatopersonalizzato*>(0x1);
    // An unknown column is no error here: the call succeeds and gives null, unlike an index out of
    // range.
    ASSERT_EQ(lista->GetDatoPersonalizzatoTabellaCampo(tabella.get(), ignoto.get(), &nessuno), S_OK);
    EXPECT_EQ(nessuno, nullptr);

    // The data read again for another article free the earlier ones; Reset frees them all; the
    // release of the element's order frees the list.
    com::Bstr artb("ARTB");
    ASSERT_EQ(elemento_->SetArticolo(artb.get()), S_OK);
    EXPECT_EQ(Number(lista.get(), &ivklistadatopersonalizzato::get_Count), 1);
    BSTR valore = nullptr;
    // The test still holds the wrapper, but its datum went with the earlier read. The call must
    // report that instead of touching freed memory.
    EXPECT_EQ(spessore->get_valore(&valore), E_UNEXPECTED);
    EXPECT_EQ(TakeError().description, std::string(automation::kOggettoLiberato) + "\r\n");
    // pers_validi gives the same row for ARTB, yet the datum is a new object, so the wrapper of
    // the old one is not carried over.
    EXPECT_EQ(pesoPtr->get_valore(&valore), E_UNEXPECTED) << "every datum of the earlier read";
    EXPECT_EQ(TakeError().description, std::string(automation::kOggettoLiberato) + "\r\n");
}

TEST_F(DatiPersonalizzatiWrapper, EveryWrapperReportsItsObjectFreedAfterResetOrdine) {
    auto lista = Property(elemento_.get(), &ivkelemento::get_ListaDatiPersonalizzati);
    auto dato = Item(lista.get(), &ivklistadatopersonalizzato::GetDatoPersonalizzato, 0);
    ASSERT_TRUE(dato);
    // The two resets reach different depths: Reset frees the data but leaves the list and the
    // element, while ResetOrdine further down frees those as well.
    ASSERT_EQ(elemento_->Reset(), S_OK);
    BSTR testo = nullptr;
    EXPECT_EQ(dato->get_c_campo(&testo), E_UNEXPECTED) << "Reset frees the data";
    EXPECT_EQ(TakeError().description, std::string(automation::kOggettoLiberato) + "\r\n");
    ASSERT_EQ(kelo_->ResetOrdine(), S_OK);
    LONG n = -1;
    EXPECT_EQ(lista->get_Count(&n), E_UNEXPECTED);
    EXPECT_EQ(TakeError().description, std::string(automation::kOggettoLiberato) + "\r\n");
    EXPECT_EQ(elemento_->get_c_codice_magazzino(&testo), E_UNEXPECTED);
    EXPECT_EQ(TakeError().description, std::string(automation::kOggettoLiberato) + "\r\n");
}

} // namespace
