// The price-list article wrappers reached from the root object's NuovoListino on a real embedded
// database: the price list, its articles and their family and model pairs with every field,
// whether a pair is active at a date (the rules in their order, the message in the user's
// language), positions outside a list, a load that fails, bad input through Invoke, and wrappers
// kept after the hub freed what they show (Reset, a new load, the root object's release).
#include "automation/TvkListino.h"
#include "automation/DispatchCallProva.h"
#include "automation/TKLListaArticoloListino.h"
#include "automation/TW9comGestore.h"
#include "automation/TvkKelo.h"
#include "automation/WrapperProva.h"
#include "core/KLMessaggio.h"
#include "core/TKLGestoreConnessioni.h"
#include "dressing/TW9comListaFamiglieModelli.h"
#include "fixtures/TestDatabase.h"
#include "platform/data/FaultInjection.h"
#include "platform/rtl/DateTime.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using dispatchcall::Call;
using V = com::Variant;
using wrappertest::Item;
using wrappertest::Number;
using wrappertest::Property;
using wrappertest::TakeError;
using wrappertest::Text;

// Asks for a member as property and as method at once, the way a late-bound script call does, so
// the same flags serve both NuovoListino and a getter walked by its DISPID.
constexpr WORD kGet = DISPATCH_PROPERTYGET | DISPATCH_METHOD;

// The day on which F1/M1 of article A0 leaves the line in the rows that SetUp inserts. Asking
// about this very date must already refuse the pair, while one day less must still accept it.
const DATE Gen31 = rtl::EncodeDate(2027, 1, 31);
const DATE Mar01 = rtl::EncodeDate(2027, 3, 1);

// A date read through the vtable (-1 when it failed).
template <class I> DATE Date(I* object, HRESULT (I::*get)(DATE*)) {
    // The -1 start value is returned for a null object or a failing getter. It differs from 0,
    // which a date column left NULL gives, so a failed read cannot pass for "no date".
    DATE d = -1;
    return object && (object->*get)(&d) == S_OK ? d : -1;
}

// "family/model annullato fuori-linea catalogo dt_fuori_linea dt_in_linea" of a pair wrapper.
std::string Pair(ivkarticololistinomodello* p) {
    auto date = [&](HRESULT (ivkarticololistinomodello::*get)(DATE*)) {
        const DATE d = Date(p, get);
        // A date of 0 stands for no limit and prints as a dash. A failed read arrives as -1 and
        // takes the other branch, so it shows up as a mismatch in the expected text.
        return d == 0 ? std::string("-") : rtl::DateToIso(d);
    };
    // The three flags are joined without separators in the order annullato, fuori linea, catalogo.
    // "F1/M2 010 - -" therefore reads: not cancelled, out of the commercial line, not in the
    // catalogue, no dates.
    return Text(p, &ivkarticololistinomodello::get_c_famiglia) + "/" +
           Text(p, &ivkarticololistinomodello::get_c_modello) + " " +
           std::to_string(Number(p, &ivkarticololistinomodello::get_fg_annullato)) +
           std::to_string(Number(p, &ivkarticololistinomodello::get_fg_fuori_linea_commerciale)) +
           std::to_string(Number(p, &ivkarticololistinomodello::get_fg_in_catalogo)) + " " +
           date(&ivkarticololistinomodello::get_dt_fuori_linea) + " " +
           date(&ivkarticololistinomodello::get_dt_in_linea);
}

// The pairs of an article wrapper, read through a new list wrapper.
std::vector<std::string> Pairs(ivkarticololistino* articolo) {
    // The list wrapper lives in this local for the whole loop. Since it is asked for anew on each
    // call, the result shows the pairs the article has now, not those it had when the caller got
    // the article.
    com::ComPtr<ivklistaarticololistinomodello> lista =
        Property(articolo, &ivkarticololistino::get_ListaModelli);
    std::vector<std::string> pairs;
    // The count is read once before the first pair, so the list must not be reloaded while the
    // loop runs. An empty list gives an empty vector.
    for (LONG i = 0, n = Number(lista.get(), &ivklistaarticololistinomodello::get_Count); i < n; ++i)
        pairs.push_back(
            Pair(Item(lista.get(), &ivklistaarticololistinomodello::GetArticoloListinoModello, i).get()));
    return pairs;
}

bool Active(ivkarticololistinomodello* pair, DATE date) {
    // 7 is neither VARIANT_TRUE (-1) nor VARIANT_FALSE (0), so a call that returns S_OK without
    // writing its answer is caught two lines below instead of passing as a plain false.
    VARIANT_BOOL active = 7;
    EXPECT_EQ(pair->GetArticoloAttivoAllaData(date, &active), S_OK) << TakeError().description;
    EXPECT_TRUE(active == VARIANT_TRUE || active == VARIANT_FALSE) << active;
    // Compared with VARIANT_TRUE because the automation true is -1, not 1. A refusal also writes
    // the pair's message, so the order in which a test calls this matters to a later
    // get_messaggio.
    return active == VARIANT_TRUE;
}

// Price list L: article A0 with F1/M1 out of line from 2027-01-31, F1/M2 out of the commercial
// line, F2/M3 in line from 2027-03-01; article A1, cancelled, with F1/M1. The grid never expands.
// The user "inglese" speaks EN, whose text of 106873 the database holds.
class PriceListWrappers : public ::testing::Test {
protected:
    void SetUp() override {
        // Set before the root object exists, and with overwrite on, so that a value inherited from
        // the environment cannot redirect the test to another library.
        setenv(TKLGestoreConnessioni::VariabilePercorsoInterprete, KELO_BUILD_DIR "/lib/Interprete.so", 1);
        // The "*" row serves the tests that connect without authenticating a user. The ones that
        // expect Italian texts rely on its language not being EN.
        db_.Insert("tab_utenti", {{"c_utente", "*"}, {"c_lingua", "*"}, {"c_gruppo_utenti", "*"}});
        db_.Insert("tab_utenti", {{"c_utente", "inglese"}, {"c_lingua", "EN"}, {"c_gruppo_utenti", "*"}});
        // This is the one English text in the database. Its <@1> placeholder comes out empty in
        // the test that reads it, which is why that test expects "ITEM <> NOT SOLD".
        db_.Insert("tab_messaggi",
                   {{"c_lingua", "EN"}, {"c_messaggio", 106873}, {"ds_messaggio", "ITEM <@1> NOT SOLD"}});
        db_.Exec("INSERT INTO versioni (c_main, c_minor, c_maint, c_build) VALUES (9, 4, 2, 17)");
        // Both articles below name this grid, so the row has to stay in step with their
        // c_griglia_varianti.
        db_.Exec("INSERT INTO tab_griglia_varianti (c_griglia_variante, fg_costruzione_griglia, "
                 "fg_griglia_neutra) VALUES ('GN', 2, 1)");
        // The cancelled flag is set here on the article, not on its pairs. A1 has annullato 1, and
        // its pair F1/M1 is expected to report 101, so the first digit comes from this table.
        db_.Exec(
            "INSERT INTO art_generali (c_articolo, c_griglia_varianti, ds_estesa, ds_aggiuntiva, annullato) "
            "VALUES ('A0', 'GN', 'Base', '60 cm', 0), ('A1', 'GN', 'Pensile', '', 1)");
        // The tests address A0's pairs by position: 0 is F1/M1, 1 is F1/M2, 2 is F2/M3. Adding or
        // renaming a row can shift those positions. The NULL dates are expected to come back as 0.
        db_.Exec(
            "INSERT INTO delta_punti_testa (c_listino, c_articolo, c_famiglia, c_modello, "
            "fg_fuori_linea_commerciale, dt_fuori_linea, dt_in_linea, fg_in_catalogo, n_inc_esc_fam_mod) "
            "VALUES ('L', 'A0', 'F1', 'M1', 0, '2027-01-31 00:00:00.000', NULL, 1, 0), "
            "('L', 'A0', 'F1', 'M2', 1, NULL, NULL, 0, 0), "
            "('L', 'A0', 'F2', 'M3', 0, NULL, '2027-03-01 00:00:00.000', 1, 0), "
            "('L', 'A1', 'F1', 'M1', 0, NULL, NULL, 1, 0)");
        // Created after the rows are in place but left unconnected. Each test calls Connect
        // itself, which lets one of them check the refusals that come before a connection.
        kelo_ = TvkKelo::Create();
    }
    void TearDown() override {
        // The pointer is null when a test has already released the root object, as the last one
        // does, or when SetUp stopped early. Wrappers held in a test's locals are gone by now,
        // because the test body has ended.
        if (kelo_) kelo_->Release();
        FreeLanguageMessages();
    }

    HRESULT Connect() {
        com::Bstr none, file(db_.Path());
        // The result is handed back rather than asserted here, because a gtest ASSERT needs a
        // function that returns void. The callers assert it and stop if the database did not open.
        return kelo_->ConnettiLocalDB(none.get(), file.get());
    }
    com::ComPtr<ivklistino> Listino(const char* code = "L") {
        com::Bstr listino(code);
        ivklistino* out = nullptr;
        EXPECT_EQ(kelo_->NuovoListino(listino.get(), &out), S_OK) << TakeError().description;
        // Attach takes over the reference that NuovoListino handed out without adding another.
        // Wrapping the pointer in a way that adds one would leave the wrapper alive after the
        // test.
        return com::ComPtr<ivklistino>::Attach(out);
    }
    static com::ComPtr<ivkarticololistino> Articolo(ivklistino* listino, const char* code) {
        com::Bstr articolo(code);
        // A non-null start value, because null is a meaningful answer here: a code the price list
        // lacks must be reported by the call writing null, not by the variable having been null
        // all along.
        ivkarticololistino* out = reinterpret_cast<ivkarticololistino*>(0x1);
        EXPECT_EQ(listino->GetArticoloListino(articolo.get(), &out), S_OK) << TakeError().description;
        return com::ComPtr<ivkarticololistino>::Attach(out);
    }
    static com::ComPtr<ivkarticololistinomodello> Coppia(ivkarticololistino* articolo, LONG idx) {
        // The list wrapper is a temporary that dies at the end of this statement, and the pair
        // wrapper returned stays usable without it. What keeps the pair readable is the hub's
        // object, not the wrapper it was reached through.
        return Item(Property(articolo, &ivkarticololistino::get_ListaModelli).get(),
                    &ivklistaarticololistinomodello::GetArticoloListinoModello, idx);
    }
    TW9ArticoloListino& Entry(const char* code = "L") {
        // Reaches the hub's own price list behind the wrappers. Adding a code that is already
        // there gives the existing entry: the sales-line test finds here what it added through a
        // wrapper.
        return *kelo_->OBJGestore().ListaArticoloListino().AddArticoloListino(code);
    }

    // Destroyed with the fixture, hence after TearDown has released the root object, so the
    // database outlives the connection that uses it.
    fixtures::TestDatabase db_;
    // A plain pointer with one counted reference, because a test must be able to give that
    // reference up in the middle of its body. Whoever releases it early has to set it to null for
    // TearDown.
    TvkKelo* kelo_ = nullptr;
};

TEST_F(PriceListWrappers, NuovoListinoNeedsAnOpenConnection) {
    com::Bstr listino("L"), user("inglese"), password;
    ivklistino* out = reinterpret_cast<ivklistino*>(0x1);
    // Neither session nor connection exists yet, and the session is the one reported: it is
    // checked first. After the authentication below, the same call gets as far as the missing
    // connection.
    EXPECT_EQ(kelo_->NuovoListino(listino.get(), &out), E_UNEXPECTED);
    EXPECT_EQ(out, nullptr);
    EXPECT_NE(TakeError().description.find("Sessione non aperta"), std::string::npos);
    ASSERT_EQ(kelo_->AutenticazioneKelo(user.get(), password.get()), S_OK);
    // Put back to a non-null value, since the first refusal has cleared it. Without this the
    // second null check would pass even if the call left the pointer alone.
    out = reinterpret_cast<ivklistino*>(0x1);
    EXPECT_EQ(kelo_->NuovoListino(listino.get(), &out), E_UNEXPECTED);
    EXPECT_EQ(out, nullptr);
    EXPECT_NE(TakeError().description.find("Connessione al database non aperta"), std::string::npos);
    EXPECT_EQ(kelo_->OBJGestore().ListaArticoloListino().Count(), 0) << "a refused call makes no price list";

    ASSERT_EQ(Connect(), S_OK) << TakeError().description;
    com::ComPtr<ivklistino> a = Listino(), b = Listino();
    ASSERT_TRUE(a && b);
    EXPECT_NE(a.get(), b.get()) << "a new wrapper per call";
    EXPECT_EQ(Text(a.get(), &ivklistino::get_c_listino), "L");
    // Loaded through the first wrapper and counted through the second. A count of 2 on b is
    // possible only if both stand on the same hub entry, for b itself was never told to load.
    ASSERT_EQ(a->LoadDati(), S_OK) << TakeError().description;
    EXPECT_EQ(Number(Property(b.get(), &ivklistino::get_ListaArticoliListino).get(),
                     &ivklistaarticololistino::get_Count),
              2)
        << "both wrappers show the hub's one entry of the price list";
    EXPECT_EQ(kelo_->OBJGestore().ListaArticoloListino().Count(), 1);
}

TEST_F(PriceListWrappers, ArticlesAndTheirPairsWithEveryField) {
    ASSERT_EQ(Connect(), S_OK) << TakeError().description;
    com::ComPtr<ivklistino> listino = Listino();
    // Before the whole price list is loaded an article is read on request.
    com::ComPtr<ivkarticololistino> a0 = Articolo(listino.get(), "A0");
    ASSERT_TRUE(a0);
    EXPECT_EQ(Text(a0.get(), &ivkarticololistino::get_c_articolo), "A0");
    EXPECT_EQ(Text(a0.get(), &ivkarticololistino::get_ds_estesa), "Base");
    EXPECT_EQ(Text(a0.get(), &ivkarticololistino::get_ds_aggiuntiva), "60 cm");
    // F1/M1 reads 001: not cancelled, not out of the commercial line, in the catalogue. Its
    // out-of-line date does not set the middle flag; that digit comes from
    // fg_fuori_linea_commerciale alone, which is 1 just for F1/M2.
    EXPECT_EQ(Pairs(a0.get()), (std::vector<std::string>{"F1/M1 001 2027-01-31 -", "F1/M2 010 - -",
                                                         "F2/M3 001 - 2027-03-01"}));
    com::ComPtr<ivkarticololistino> nessuno = Articolo(listino.get(), "NESSUNO");
    EXPECT_EQ(nessuno.get(), nullptr) << "an article the price list lacks is null with S_OK";
    EXPECT_EQ(TakeError().description, "") << "and no error information";

    com::ComPtr<ivklistaarticololistino> articoli =
        Property(listino.get(), &ivklistino::get_ListaArticoliListino);
    // A0 was the one article found. The request for NESSUNO must not leave an empty entry behind,
    // or the count would be 2 here and position 1 would not be A1 after the load.
    EXPECT_EQ(Number(articoli.get(), &ivklistaarticololistino::get_Count), 1) << "only what was read";
    ASSERT_EQ(listino->LoadDati(), S_OK) << TakeError().description;
    // The list wrapper was taken before the load and is asked again after it, so it has to follow
    // the price list's contents rather than keep a count of its own.
    ASSERT_EQ(Number(articoli.get(), &ivklistaarticololistino::get_Count), 2);
    com::ComPtr<ivkarticololistino> a1 =
        Item(articoli.get(), &ivklistaarticololistino::GetArticoloListino, 1);
    EXPECT_EQ(Text(a1.get(), &ivkarticololistino::get_c_articolo), "A1");
    EXPECT_EQ(Text(a1.get(), &ivkarticololistino::get_ds_aggiuntiva), "");
    // 101 combines two tables: cancelled from the article row, in the catalogue from the pair row.
    EXPECT_EQ(Pairs(a1.get()), (std::vector<std::string>{"F1/M1 101 - -"}));
    EXPECT_EQ(Text(Articolo(listino.get(), "A1").get(), &ivkarticololistino::get_c_articolo), "A1")
        << "from memory once loaded";
}

// Before the whole price list is loaded every request reads its article again: the article stays
// the one its wrappers show, with the pairs read last; a wrapper of a pair read before is freed.
TEST_F(PriceListWrappers, AnArticleReadAgainStaysTheOneItsWrappersShow) {
    ASSERT_EQ(Connect(), S_OK) << TakeError().description;
    com::ComPtr<ivklistino> listino = Listino();
    com::ComPtr<ivkarticololistino> a0 = Articolo(listino.get(), "A0");
    com::ComPtr<ivklistaarticololistinomodello> coppie =
        Property(a0.get(), &ivkarticololistino::get_ListaModelli);
    com::ComPtr<ivkarticololistinomodello> m1 = Coppia(a0.get(), 0);
    // Changes the stored row behind the wrappers' back, so that a second read can be told from the
    // first: the flags of F1/M1 go from 001 to 011.
    db_.Exec("UPDATE delta_punti_testa SET fg_fuori_linea_commerciale = 1 WHERE c_articolo = 'A0' AND "
             "c_modello = 'M1'");

    com::ComPtr<ivkarticololistino> ancora = Articolo(listino.get(), "A0");
    // The article object must survive the second read. Had it been replaced by a new one, a0 would
    // now report a freed object instead of "Base".
    EXPECT_EQ(Text(a0.get(), &ivkarticololistino::get_ds_estesa), "Base");
    EXPECT_EQ(Pairs(a0.get()).front(), "F1/M1 011 2027-01-31 -") << "the pairs read last";
    // The pair list wrapper dates from before the second read too. It still answers with 3 pairs,
    // so the list object was refilled in place and the old pairs were not kept next to the new
    // ones.
    EXPECT_EQ(Number(coppie.get(), &ivklistaarticololistinomodello::get_Count), 3);
    EXPECT_EQ(Pair(Item(coppie.get(), &ivklistaarticololistinomodello::GetArticoloListinoModello, 0).get()),
              "F1/M1 011 2027-01-31 -");
    BSTR out = reinterpret_cast<BSTR>(0x1);
    // The pair objects, unlike the article and its list, were replaced. The old wrapper is not
    // silently moved to the new F1/M1: it fails, and it clears the output pointer as it does so.
    EXPECT_EQ(m1->get_c_modello(&out), E_UNEXPECTED);
    EXPECT_EQ(out, nullptr);
    EXPECT_EQ(TakeError().description, std::string(automation::kOggettoLiberato) + "\r\n");
}

TEST_F(PriceListWrappers, TwoListsOfAnArticleShareItsPairs) {
    ASSERT_EQ(Connect(), S_OK) << TakeError().description;
    // The price list wrapper is a temporary, gone after this line. The article stays readable
    // because the hub, not that wrapper, holds the price list.
    com::ComPtr<ivkarticololistino> a0 = Articolo(Listino().get(), "A0");
    com::ComPtr<ivklistaarticololistinomodello> uno =
        Property(a0.get(), &ivkarticololistino::get_ListaModelli);
    com::ComPtr<ivklistaarticololistinomodello> due =
        Property(a0.get(), &ivkarticololistino::get_ListaModelli);
    EXPECT_NE(uno.get(), due.get());
    // Asked for its side effect as much as for its answer: the refusal stores a message in the
    // pair object, which the wrapper from the other list must then show.
    EXPECT_FALSE(
        Active(Item(uno.get(), &ivklistaarticololistinomodello::GetArticoloListinoModello, 0).get(), Gen31));
    // The message the pair keeps is read through the other list.
    com::ComPtr<ivkarticololistinomodello> stessa =
        Item(due.get(), &ivklistaarticololistinomodello::GetArticoloListinoModello, 0);
    EXPECT_EQ(Text(stessa.get(), &ivkarticololistinomodello::get_messaggio),
              "ARTICOLO <> FUORI LINEA COMMERCIALE DALLA DATA 2027-01-31 NEL LISTINO SCELTO");
}

TEST_F(PriceListWrappers, TheMessageIsInTheLanguageOfTheUser) {
    com::Bstr user("inglese"), password;
    // The user is set before the connection is opened. The EN language found for that user then
    // decides which texts the refusals below use.
    ASSERT_EQ(kelo_->AutenticazioneKelo(user.get(), password.get()), S_OK);
    ASSERT_EQ(Connect(), S_OK) << TakeError().description;
    com::ComPtr<ivkarticololistino> a0 = Articolo(Listino().get(), "A0");
    com::ComPtr<ivkarticololistinomodello> m2 = Coppia(a0.get(), 1), m3 = Coppia(a0.get(), 2);
    // M2 has no dates and is refused by its commercial-line flag, the rule whose text is message
    // 106873. M3 is refused because January 31 comes before its March 1 start, and no English row
    // exists for that text.
    EXPECT_FALSE(Active(m2.get(), Gen31));
    EXPECT_EQ(Text(m2.get(), &ivkarticololistinomodello::get_messaggio), "ITEM <> NOT SOLD");
    EXPECT_FALSE(Active(m3.get(), Gen31));
    EXPECT_EQ(Text(m3.get(), &ivkarticololistinomodello::get_messaggio),
              "ARTICOLO <> SARA' IN LINEA COMMERCIALE DALLA DATA 2027-03-01 NEL LISTINO SCELTO")
        << "a text the language lacks is the compiled one";
}

// Whether a pair is active at a date: the first rule that fails decides and leaves its message;
// an active pair keeps the message it had.
TEST(PriceListPair, ActiveAtADateTheFirstFailingRuleDecides) {
    // A fixed day, so the dates written in the expected messages hold whenever the test runs.
    const DATE oggi = rtl::EncodeDate(2026, 12, 13);
    // A DATE counts days, so adding or taking away 1 moves by one calendar day, across a month's
    // end as well.
    const DATE domani = oggi + 1, ieri = oggi - 1;
    // messaggio is what the pair must hold after the question. For an accepted pair that is
    // "prima", the text planted before asking, which proves that the message was left alone.
    struct Caso {
        const char* nome;
        LONG annullato, fuori_linea;
        DATE dt_fuori_linea, dt_in_linea;
        bool attivo;
        std::string messaggio;
    };
    // The two limits treat their own day differently: out of line from oggi refuses oggi, in line
    // from oggi accepts it. A date of 0 or below sets no limit. With -3 as the out-of-line date, a
    // bare "not later than the day asked" test would refuse the pair, yet it must stay active.
    // Rows that break several rules fix the order: cancelled, commercial line, out-of-line date,
    // in-line date.
    const Caso casi[] = {
        {"no limits", 0, 0, 0, 0, true, "prima"},
        {"cancelled wins over dates that allow it", 1, 0, domani, ieri, false,
         "ARTICOLO <> ANNULLATO NEL LISTINO SCELTO"},
        {"cancelled wins over every other rule", 1, 1, ieri, domani, false,
         "ARTICOLO <> ANNULLATO NEL LISTINO SCELTO"},
        {"out of the commercial line", 0, 1, domani, ieri, false,
         "ARTICOLO <> FUORI LINEA COMMERCIALE NEL LISTINO SCELTO"},
        {"out of line on the very day", 0, 0, oggi, 0, false,
         "ARTICOLO <> FUORI LINEA COMMERCIALE DALLA DATA 2026-12-13 NEL LISTINO SCELTO"},
        {"out of line before in line", 0, 0, ieri, domani, false,
         "ARTICOLO <> FUORI LINEA COMMERCIALE DALLA DATA 2026-12-12 NEL LISTINO SCELTO"},
        {"out of line from tomorrow", 0, 0, domani, 0, true, "prima"},
        {"in line from tomorrow", 0, 0, 0, domani, false,
         "ARTICOLO <> SARA' IN LINEA COMMERCIALE DALLA DATA 2026-12-14 NEL LISTINO SCELTO"},
        {"in line on the very day", 0, 0, 0, oggi, true, "prima"},
        {"negative dates are no limit", 0, 0, -3, -2, true, "prima"},
        {"zero out of line, in line yesterday", 0, 0, 0, ieri, true, "prima"},
    };
    for (const Caso& c : casi) {
        SCOPED_TRACE(c.nome);
        // A fresh list per case, so a message left by one case cannot be mistaken for the result
        // of the next.
        auto coppie = std::make_shared<TW9comListaFamiglieModelli>();
        // The list owns the pair it returns, so the raw pointer is good as long as coppie lives.
        // The two dates come before the two flags here, the reverse of their order in Caso.
        TW9comFamigliaModello* coppia = coppie->Add("F1", "F1", "M1", "M1", c.dt_fuori_linea, c.dt_in_linea,
                                                    c.annullato, c.fuori_linea, 1);
        coppia->messaggio = "prima";
        // The shared_ptr points at the pair but shares the ownership of the list, which ties the
        // pair's life to the list that holds it. The second target is left empty: with no
        // connection to look texts up in, the compiled Italian ones are expected.
        com::ComPtr<ivkarticololistinomodello> wrapper = com::MakeObject<tvkarticololistinomodello>(
            automation::Target<TW9comFamigliaModello>(std::shared_ptr<TW9comFamigliaModello>(coppie, coppia)),
            automation::Target<TKLGestoreConnessioni>());
        EXPECT_EQ(Active(wrapper.get(), oggi), c.attivo);
        EXPECT_EQ(Text(wrapper.get(), &ivkarticololistinomodello::get_messaggio), c.messaggio);
        // Through Invoke the date travels as a DATE and the answer as a BOOL.
        const dispatchcall::Outcome out =
            dispatchcall::Get(wrapper.get(), "GetArticoloAttivoAllaData", {V::Date(oggi)});
        ASSERT_EQ(out.hr, S_OK) << out.description;
        EXPECT_EQ(out.result.vt, VT_BOOL);
        // The C++ bool has to be translated, as a true answer travels as -1. The second call
        // repeats the same question on the same pair, so it also shows that asking once does not
        // change the answer.
        EXPECT_EQ(out.result.boolVal, c.attivo ? VARIANT_TRUE : VARIANT_FALSE);
    }
}

TEST(PriceListPair, AnActivePairKeepsTheMessageOfTheLastRefusal) {
    auto coppie = std::make_shared<TW9comListaFamiglieModelli>();
    coppie->Add("F1", "F1", "M1", "M1", rtl::EncodeDate(2027, 1, 31), 0, 0, 0, 1);
    com::ComPtr<ivklistaarticololistinomodello> lista = com::MakeObject<tvkalistaarticololistinomodello>(
        automation::Target<TW9comListaFamiglieModelli>(coppie), automation::Target<TKLGestoreConnessioni>());
    com::ComPtr<ivkarticololistinomodello> coppia =
        Item(lista.get(), &ivklistaarticololistinomodello::GetArticoloListinoModello, 0);
    EXPECT_EQ(Text(coppia.get(), &ivkarticololistinomodello::get_messaggio), "") << "none before a refusal";
    EXPECT_FALSE(Active(coppia.get(), Gen31));
    // January 30 is a day before the limit, so the pair is active. The next line still finds the
    // text of the January 31 refusal: a message alone does not tell whether the latest answer was
    // a refusal.
    EXPECT_TRUE(Active(coppia.get(), Gen31 - 1));
    EXPECT_EQ(Text(coppia.get(), &ivkarticololistinomodello::get_messaggio),
              "ARTICOLO <> FUORI LINEA COMMERCIALE DALLA DATA 2027-01-31 NEL LISTINO SCELTO");
}

TEST_F(PriceListWrappers, PositionsOutsideAListAreTheListsIndexError) {
    ASSERT_EQ(Connect(), S_OK) << TakeError().description;
    com::ComPtr<ivklistino> listino = Listino();
    // The load comes before the article is fetched, because loading the whole price list frees
    // articles read earlier. In the other order the pair list below would report a freed object
    // instead of an index error.
    ASSERT_EQ(listino->LoadDati(), S_OK) << TakeError().description;
    com::ComPtr<ivklistaarticololistino> articoli =
        Property(listino.get(), &ivklistino::get_ListaArticoliListino);
    com::ComPtr<ivklistaarticololistinomodello> coppie =
        Property(Articolo(listino.get(), "A0").get(), &ivkarticololistino::get_ListaModelli);
    struct Caso {
        const char* lista;
        LONG idx;
        // The two lists have differently named and typed getters. Hiding them behind one signature
        // lets the loop check both in the same way.
        std::function<HRESULT(LONG, IDispatch**)> get;
    };
    // The positions are the nearest invalid ones on either side. With 2 articles the valid
    // positions are 0 and 1, so 2 is the first one outside; A0 has 3 pairs, so there it is 3.
    const Caso casi[] = {
        {"articles", 2,
         [&](LONG i, IDispatch** out) {
             return articoli->GetArticoloListino(i, reinterpret_cast<ivkarticololistino**>(out));
         }},
        {"articles", -1,
         [&](LONG i, IDispatch** out) {
             return articoli->GetArticoloListino(i, reinterpret_cast<ivkarticololistino**>(out));
         }},
        {"pairs", 3,
         [&](LONG i, IDispatch** out) {
             return coppie->GetArticoloListinoModello(i, reinterpret_cast<ivkarticololistinomodello**>(out));
         }},
        {"pairs", -1,
         [&](LONG i, IDispatch** out) {
             return coppie->GetArticoloListinoModello(i, reinterpret_cast<ivkarticololistinomodello**>(out));
         }},
    };
    for (const Caso& c : casi) {
        SCOPED_TRACE(std::string(c.lista) + " " + std::to_string(c.idx));
        IDispatch* out = reinterpret_cast<IDispatch*>(0x1);
        EXPECT_EQ(c.get(c.idx, &out), E_UNEXPECTED);
        EXPECT_EQ(out, nullptr);
        EXPECT_EQ(TakeError().description, "List index out of bounds (" + std::to_string(c.idx) + ")\r\n");
    }
}

TEST_F(PriceListWrappers, AFailedLoadReturnsTheFailureOfThePriceListAndTheNextLoadReadsIt) {
    ASSERT_EQ(Connect(), S_OK) << TakeError().description;
    com::ComPtr<ivklistino> listino = Listino();
    // The failure the price list itself raises for that statement.
    std::string attesa;
    // Armed for statements that mention delta_punti_testa, so opening the connection and reading
    // other tables are left alone. It is armed again below, because each of the two loads needs
    // its own failure.
    data::faults::Arm(data::FaultPlan::Failing(1).Matching("delta_punti_testa"));
    try {
        // Called on the hub's object directly, where the failure is still a C++ exception. Its
        // text is the reference for what the wrapper must pass on, which avoids spelling a
        // database message out in the test.
        Entry().LoadDati();
    } catch (const std::exception& e) {
        attesa = e.what();
    }
    // Disarmed before the assertion: a failing ASSERT leaves the test at once and would otherwise
    // carry the armed fault into the tests that follow.
    data::faults::Disarm();
    ASSERT_FALSE(attesa.empty()) << "the fault did not fail the load";

    data::faults::Arm(data::FaultPlan::Failing(1).Matching("delta_punti_testa"));
    const HRESULT hr = listino->LoadDati();
    data::faults::Disarm();
    EXPECT_EQ(hr, E_UNEXPECTED);
    // The error is taken once into a local, and the text, interface and source are checked on that
    // copy, so they belong to the same failure.
    const com::ErrorDetails error = TakeError();
    EXPECT_EQ(error.description, attesa + "\r\n");
    EXPECT_EQ(error.guid, IID_ivklistino);
    EXPECT_EQ(error.source, "vasksoftwarekelozezodaraza.tvklistino") << "the class of the wrapper";

    // After two failed loads the price list must neither count as loaded nor keep leftovers: the
    // retry reads the tables and ends with exactly the 2 articles.
    ASSERT_EQ(listino->LoadDati(), S_OK) << TakeError().description;
    EXPECT_EQ(Number(Property(listino.get(), &ivklistino::get_ListaArticoliListino).get(),
                     &ivklistaarticololistino::get_Count),
              2);
}

TEST_F(PriceListWrappers, SalesLinesAreKeptByThePriceList) {
    ASSERT_EQ(Connect(), S_OK) << TakeError().description;
    com::ComPtr<ivklistino> listino = Listino();
    com::Bstr linea("LV1");
    ASSERT_EQ(listino->AddLineaVendita(linea.get()), S_OK);
    // By COM convention a null BSTR equals an empty string. The empty line is stored as an entry
    // of its own rather than dropped, which makes the count 2.
    ASSERT_EQ(listino->AddLineaVendita(nullptr), S_OK) << "a null text is the empty line";
    // An ASSERT, because the two lines below read positions 0 and 1, which must exist.
    ASSERT_EQ(Entry().ListaLineeVendita().Count(), 2);
    EXPECT_EQ(Entry().ListaLineeVendita().Strings(0), "LV1");
    EXPECT_EQ(Entry().ListaLineeVendita().Strings(1), "");
}

// Bad input through Invoke on the root object's NuovoListino and on each wrapper.
TEST_F(PriceListWrappers, BadInputThroughInvokeGetsTheAutomationResult) {
    ASSERT_EQ(Connect(), S_OK) << TakeError().description;
    com::ComPtr<ivklistino> listino = Listino();
    com::ComPtr<ivklistaarticololistino> articoli =
        Property(listino.get(), &ivklistino::get_ListaArticoliListino);
    // Fetching this pair reads article A0 and nothing else, as there is no LoadDati here. The
    // article list therefore holds one entry, and position 1 in the table is already past its end.
    com::ComPtr<ivkarticololistinomodello> coppia = Coppia(Articolo(listino.get(), "A0").get(), 0);
    IDispatch* root = static_cast<ivkkelo*>(kelo_);
    V nullText;
    // Set by hand to get a string variant whose pointer is null, which is not the same input as a
    // variant holding an empty string.
    nullText.vt = VT_BSTR;
    nullText.bstrVal = nullptr;
    struct Caso {
        const char* cosa;
        IDispatch* oggetto;
        const char* membro;
        WORD flags;
        std::vector<V> args;
        HRESULT hr;
        // Defaults to empty so that most rows can leave it out; it is compared just for rows that
        // expect DISP_E_EXCEPTION.
        std::string testo = {};
    };
    // The expected codes separate the stages of a call. Too few arguments, too many, and a value
    // that cannot be converted are turned away before the method runs. A bad position reaches the
    // method and comes back as DISP_E_EXCEPTION. The number 5 converts to the text "5" and a
    // double to a date, so those rows succeed, even though the price list has no article "5".
    const Caso casi[] = {
        {"no price list", root, "NuovoListino", kGet, {}, DISP_E_PARAMNOTOPTIONAL},
        {"two price lists", root, "NuovoListino", kGet, {V::Text("L"), V::Text("M")}, DISP_E_BADPARAMCOUNT},
        {"an object for a price list",
         root,
         "NuovoListino",
         kGet,
         {V::Dispatch(nullptr)},
         DISP_E_TYPEMISMATCH},
        {"a null price list code", root, "NuovoListino", kGet, {nullText}, S_OK},
        {"a null article code", listino.get(), "GetArticoloListino", kGet, {nullText}, S_OK},
        {"a number for an article code", listino.get(), "GetArticoloListino", kGet, {V::I4(5)}, S_OK},
        {"a put on the price list code",
         listino.get(),
         "c_listino",
         DISPATCH_PROPERTYPUT,
         {V::Text("X")},
         DISP_E_MEMBERNOTFOUND},
        {"a text for a position",
         articoli.get(),
         "GetArticoloListino",
         kGet,
         {V::Text("primo")},
         DISP_E_TYPEMISMATCH},
        {"a position after the last",
         articoli.get(),
         "GetArticoloListino",
         kGet,
         {V::I4(1)},
         DISP_E_EXCEPTION,
         "List index out of bounds (1)"},
        {"no date", coppia.get(), "GetArticoloAttivoAllaData", kGet, {}, DISP_E_PARAMNOTOPTIONAL},
        {"a word for a date",
         coppia.get(),
         "GetArticoloAttivoAllaData",
         kGet,
         {V::Text("domani")},
         DISP_E_TYPEMISMATCH},
        {"a day number for a date", coppia.get(), "GetArticoloAttivoAllaData", kGet, {V::R8(Gen31)}, S_OK},
    };
    for (const Caso& c : casi) {
        SCOPED_TRACE(c.cosa);
        const dispatchcall::Outcome out = Call(c.oggetto, c.membro, c.flags, c.args);
        EXPECT_EQ(out.hr, c.hr) << out.description;
        if (c.hr == DISP_E_EXCEPTION) {
            // Invoke itself returns the generic DISP_E_EXCEPTION; the failure code of the method
            // travels in scode, so both have to be checked.
            EXPECT_EQ(out.scode, E_UNEXPECTED);
            EXPECT_EQ(out.description, c.testo + "\r\n");
        }
        if (c.hr != S_OK) {
            EXPECT_EQ(out.result.vt, VT_EMPTY) << "no result from a failed call";
        }
    }
    // What the accepted calls gave: the empty price list, no article for an empty or unknown code.
    com::ComPtr<ivklistino> vuoto =
        dispatchcall::Object<ivklistino>(Call(root, "NuovoListino", kGet, {nullText}));
    ASSERT_TRUE(vuoto);
    EXPECT_EQ(Text(vuoto.get(), &ivklistino::get_c_listino), "");
    const dispatchcall::Outcome nessuno = Call(listino.get(), "GetArticoloListino", kGet, {nullText});
    // A missing article is still typed as an object, with a null pointer inside. A script can thus
    // test the result for Nothing, which an empty variant would not allow.
    EXPECT_EQ(nessuno.result.vt, VT_DISPATCH);
    EXPECT_EQ(nessuno.result.pdispVal, nullptr);
}

// Every member of every wrapper, called by its DISPID with arguments of its declared types, once
// what the wrapper shows is gone: the freed-object failure, never a crash (run under ASan).
void ExpectEveryMemberFreed(IDispatch* object, const com::InterfaceDesc& desc) {
    // Driven by the interface's own description, so a member added to it later is covered without
    // touching this test.
    for (std::size_t m = 0; m < desc.memberCount; ++m) {
        const com::MemberDesc& member = desc.members[m];
        SCOPED_TRACE(std::string(desc.name) + "." + member.name);
        std::vector<V> args;
        // Only input parameters get a value. "A0" and position 0 were valid while the objects
        // lived, so the failure can be put down to the freed object and not to a bad argument.
        for (std::size_t p = 0; p < member.InCount(); ++p)
            args.push_back(member.params[p].vt == VT_BSTR   ? V::Text("A0")
                           : member.params[p].vt == VT_DATE ? V::Date(Gen31)
                                                            : V::I4(0));
        const dispatchcall::Outcome out = Call(object, member.dispid, kGet, std::move(args));
        EXPECT_EQ(out.hr, DISP_E_EXCEPTION);
        EXPECT_EQ(out.scode, E_UNEXPECTED);
        EXPECT_EQ(out.description, std::string(automation::kOggettoLiberato) + "\r\n");
    }
}

// One wrapper for each step of the way from the price list down to a pair. Holding them together
// keeps them alive on their own references after the objects they show are gone.
struct Wrappers {
    com::ComPtr<ivklistino> listino;
    com::ComPtr<ivklistaarticololistino> articoli;
    com::ComPtr<ivkarticololistino> articolo;
    com::ComPtr<ivklistaarticololistinomodello> coppie;
    com::ComPtr<ivkarticololistinomodello> coppia;

    void ExpectFreed() const {
        ExpectEveryMemberFreed(listino.get(), com::InterfaceTraits<ivklistino>::Desc());
        ExpectEveryMemberFreed(articoli.get(), com::InterfaceTraits<ivklistaarticololistino>::Desc());
        ExpectArticleFreed();
    }
    // Separate from ExpectFreed because a full load frees just the article and what lies below it,
    // while the price list and its article list go on working.
    void ExpectArticleFreed() const {
        ExpectEveryMemberFreed(articolo.get(), com::InterfaceTraits<ivkarticololistino>::Desc());
        ExpectEveryMemberFreed(coppie.get(), com::InterfaceTraits<ivklistaarticololistinomodello>::Desc());
        ExpectEveryMemberFreed(coppia.get(), com::InterfaceTraits<ivkarticololistinomodello>::Desc());
    }
};

TEST_F(PriceListWrappers, WrappersKeptAfterTheHubFreedTheirObjectsReportItFreed) {
    ASSERT_EQ(Connect(), S_OK) << TakeError().description;
    auto take = [&] {
        Wrappers w;
        w.listino = Listino();
        w.articoli = Property(w.listino.get(), &ivklistino::get_ListaArticoliListino);
        w.articolo = Articolo(w.listino.get(), "A0");
        w.coppie = Property(w.articolo.get(), &ivkarticololistino::get_ListaModelli);
        w.coppia = Item(w.coppie.get(), &ivklistaarticololistinomodello::GetArticoloListinoModello, 0);
        // Shows that the chain works before anything is freed. Without it, wrappers that never
        // worked could pass the later checks. EXPECT is used because the lambda returns a value.
        EXPECT_EQ(Text(w.coppia.get(), &ivkarticololistinomodello::get_c_modello), "M1");
        return w;
    };

    // A load of the whole price list frees the articles read before: their wrappers and those
    // below them are freed, the price list and its article list live on.
    const Wrappers primi = take();
    ASSERT_EQ(primi.listino->LoadDati(), S_OK) << TakeError().description;
    primi.ExpectArticleFreed();
    EXPECT_EQ(Number(primi.articoli.get(), &ivklistaarticololistino::get_Count), 2);
    // Fetching A0 again through the surviving price list gives a working article with its 3 pairs,
    // although the older wrapper of the same article stays freed.
    EXPECT_EQ(Pairs(Articolo(primi.listino.get(), "A0").get()).size(), 3u);

    // The hub's Reset frees the price list: a new NuovoListino makes another one.
    const Wrappers secondi = take();
    ASSERT_EQ(kelo_->Reset(), S_OK) << TakeError().description;
    secondi.ExpectFreed();
    // The price list and article list of the first set outlived the load but not the Reset, so now
    // all five wrappers must fail.
    primi.ExpectFreed();
    // Works without a new Connect, so Reset drops the hub's price lists but leaves the connection
    // usable.
    const Wrappers terzi = take();
    // Repeated now that a price list "L" exists again. Old wrappers are bound to the object they
    // were made for, not to its code, and must not come back to life on the new one.
    secondi.ExpectFreed();
    EXPECT_EQ(Text(terzi.listino.get(), &ivklistino::get_c_listino), "L");

    // The release of the root object frees the hub with everything it held.
    kelo_->Release();
    // Cleared so that TearDown does not release the root object a second time.
    kelo_ = nullptr;
    // The wrappers hold no reference that would keep the hub alive. They outlast the root object
    // themselves and still answer each call with the freed-object error.
    terzi.ExpectFreed();
}

} // namespace
