// The element wrappers through the root object on the embedded database (the dressing catalogue
// of family F1, model M1, grid G1 with categories COL and MAN): an element made, found and
// dressed through the interface; plain stores that compute nothing; children added, found and
// removed; lists of elements and their positions; what the wrappers of an element, its dressing
// and its lists answer once the element or its dressing was freed; bad input through Invoke.
#include "automation/TvkElemento.h"
#include "automation/ConfiguratoreProva.h"
#include "automation/DispatchCallProva.h"
#include "automation/TW9comGestore.h"
#include "automation/TvkKelo.h"
#include "automation/WrapperProva.h"
#include "core/KLDatabase.h"
#include "core/TKLGestoreConnessioni.h"
#include "platform/rtl/Clock.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <set>
#include <string>
#include <vector>

namespace {

using dispatchcall::Call;
using dispatchcall::NullText;
using V = com::Variant;
using wrappertest::Item;
using wrappertest::Number;
using wrappertest::Property;
using wrappertest::TakeError;
using wrappertest::Text;

// Automation callers that want a result commonly send both flags, since a call with a result may
// be a property read or a method. Invoke must accept the pair for either kind of member.
constexpr WORD kGet = DISPATCH_PROPERTYGET | DISPATCH_METHOD;
constexpr WORD kPut = DISPATCH_PROPERTYPUT;

// Starts at -1 and returns -12345 on failure. The tests expect positive numbers, so neither a
// getter that fails nor one that returns S_OK without writing can match by chance.
double Real(ivkelemento* e, HRESULT (ivkelemento::*get)(double*)) {
    double value = -1;
    return (e->*get)(&value) == S_OK ? value : -12345;
}

// The failure of a member whose object was freed.
void ExpectFreed(HRESULT hr, const char* what) {
    // The trace names the wrapper in a failure message, since many callers share these two checks.
    // The call under test runs as the argument hr just before this body, so the error taken here
    // is the one it left.
    SCOPED_TRACE(what);
    EXPECT_EQ(hr, E_UNEXPECTED);
    EXPECT_EQ(TakeError().description, std::string(automation::kOggettoLiberato) + "\r\n");
}

// Every test works through kelo_, a root object connected to the same embedded database that db_
// fills. New() makes a registered element, Dressed() also gives it an article and a dressing, and
// Found() looks one up by id. All three return owning pointers, so a test only has to keep what it
// wants to check later.
class ElementWrapper : public ::testing::Test, public configuratoreprova::MondoVestito {
protected:
    // Pins the clock to the date of the test data for the life of the fixture, so results that
    // depend on today do not change with the day the tests run.
    ElementWrapper() : clock_(vestizioneprova::Oggi()) {
        // Inserted in the constructor, so the row is present before SetUp() connects the root
        // object.
        db_.Insert("tab_utenti", {{"c_utente", "*"}, {"c_lingua", "*"}, {"c_gruppo_utenti", "*"}});
    }
    void SetUp() override {
        kelo_ = TvkKelo::Create();
        // none stays a null BSTR, while file carries the path of the embedded database. Rows
        // written through the wrappers can therefore be checked directly with db_.
        com::Bstr none, file(db_.Path());
        ASSERT_EQ(kelo_->ConnettiLocalDB(none.get(), file.get()), S_OK) << TakeError().description;
    }
    void TearDown() override {
        // The pointer is null when a test has already released the root itself, as the
        // RootReleased case does. Releasing it again would touch a destroyed object.
        if (kelo_) kelo_->Release();
    }

    com::ComPtr<ivkelemento> New() {
        ivkelemento* e = nullptr;
        EXPECT_EQ(kelo_->NuovoElemento(&e), S_OK) << TakeError().description;
        // Attach takes over the reference the call returned without adding another, so the wrapper
        // goes when the last ComPtr does.
        return com::ComPtr<ivkelemento>::Attach(e);
    }
    // A new element of ART, family F1, model M1, dressed.
    com::ComPtr<ivkelemento> Dressed() {
        com::ComPtr<ivkelemento> e = New();
        com::Bstr art("ART"), f1("F1"), m1("M1");
        EXPECT_EQ(e->SetArticolo(art.get()), S_OK) << TakeError().description;
        EXPECT_EQ(e->put_c_famiglia(f1.get()), S_OK);
        EXPECT_EQ(e->put_c_modello(m1.get()), S_OK);
        // Called last, once article, family and model are set, because the dressing is read for
        // them. The result has the two categories COL and MAN, with BIA chosen in COL.
        EXPECT_EQ(e->LeggiVestizione(), S_OK) << TakeError().description;
        return e;
    }
    com::ComPtr<ivkelemento> Found(LONG id) {
        // GetElemento answers S_OK for an unknown id as well, so the marker 0x1 is what proves
        // that null was written and not merely left over.
        ivkelemento* e = reinterpret_cast<ivkelemento*>(0x1);
        EXPECT_EQ(kelo_->GetElemento(id, &e), S_OK) << TakeError().description;
        return com::ComPtr<ivkelemento>::Attach(e);
    }
    static com::ComPtr<ivkcategoria> Category(ivkelemento* e, LONG index) {
        com::ComPtr<ivklistacategoria> list = Property(e, &ivkelemento::get_ListaCategorieVestizione);
        // The list wrapper is local and released on return, while the category wrapper taken from
        // it goes on to the caller.
        return list ? Item(list.get(), &ivklistacategoria::GetCategoria, index) : nullptr;
    }
    uint64_t RootStatements() const {
        // Read before and after a group of calls, this count shows whether they ran any statement
        // on the root's primary connection.
        return kelo_->GestoreConnessioni().ConnessionePrimaria()->StatementCount();
    }

    rtl::ScopedClock clock_;
    TvkKelo* kelo_ = nullptr;
};

TEST_F(ElementWrapper, AnElementIsMadeSetAndDressedThroughTheInterface) {
    com::ComPtr<ivkelemento> e = Dressed();
    EXPECT_EQ(Text(e.get(), &ivkelemento::get_c_articolo), "ART");
    EXPECT_EQ(Text(e.get(), &ivkelemento::get_ds_estesa), "Base ART");
    EXPECT_EQ(Text(e.get(), &ivkelemento::get_c_um_dimensioni), "MM");
    EXPECT_EQ(Text(e.get(), &ivkelemento::get_c_sigla_dim_1), "L");
    EXPECT_EQ(Text(e.get(), &ivkelemento::get_c_griglia_varianti), "G1");
    // ART's dimensions 600 x 720 x 560 lie on the axes 0, 2, 1.
    EXPECT_EQ(Real(e.get(), &ivkelemento::get_n_dim_1), 600);
    EXPECT_EQ(Real(e.get(), &ivkelemento::get_n_dim_x), 600);
    // Dimension 2, 720, lies on axis 2 and is read as z. Dimension 3, 560, lies on axis 1 and is
    // read as y. Reading the dimensions in plain order would give y = 720 and z = 560.
    EXPECT_EQ(Real(e.get(), &ivkelemento::get_n_dim_y), 560);
    EXPECT_EQ(Real(e.get(), &ivkelemento::get_n_dim_z), 720);
    EXPECT_EQ(Number(e.get(), &ivkelemento::get_fg_coord_spaziale_2), 2);

    com::ComPtr<ivklistacategoria> categories = Property(e.get(), &ivkelemento::get_ListaCategorieVestizione);
    EXPECT_EQ(Number(categories.get(), &ivklistacategoria::get_Count), 2);
    com::ComPtr<ivkcategoria> col = Item(categories.get(), &ivklistacategoria::GetCategoria, 0);
    com::ComPtr<ivkcategoria> man = Item(categories.get(), &ivklistacategoria::GetCategoria, 1);
    EXPECT_EQ(Text(col.get(), &ivkcategoria::get_c_valore_impostato), "BIA");
    EXPECT_EQ(wrappertest::Codes(Property(man.get(), &ivkcategoria::get_ListaValori).get()), "M01");
    // A choice runs the rules (ROS includes M02) and is seen through a list taken anew.
    com::Bstr ros("ROS");
    ASSERT_EQ(col->put_c_valore_impostato(ros.get()), S_OK) << TakeError().description;
    EXPECT_EQ(wrappertest::Codes(Property(Category(e.get(), 1).get(), &ivkcategoria::get_ListaValori).get()),
              "M01,M02");

    // The sheet of the dressing, with its values.
    EXPECT_EQ(Text(e.get(), &ivkelemento::get_c_scheda), "*");
    // The sheet code is "*" until CalcolaDati() runs. It then names a sheet that has exactly one
    // row in schede_tecniche, which shows that the sheet was also written to the database.
    ASSERT_EQ(e->CalcolaDati(), S_OK) << TakeError().description;
    const std::string scheda = Text(e.get(), &ivkelemento::get_c_scheda);
    EXPECT_NE(scheda, "*");
    EXPECT_EQ(
        db_.Scalar("SELECT COUNT(*) FROM schede_tecniche WHERE c_scheda = '" + scheda + "'").AsInteger(), 1);
    com::ComPtr<ivklistavariantescheda> values = Property(e.get(), &ivkelemento::get_ListaVarianteScheda);
    ASSERT_EQ(Number(values.get(), &ivklistavariantescheda::get_Count), 2);
    // A set, because the order of the sheet's values is not part of what is checked. M01 is still
    // MAN's value after ROS was chosen: the choice added M02 to the list without replacing what
    // was chosen.
    std::set<std::string> sheet;
    for (LONG i = 0; i < 2; ++i) {
        com::ComPtr<ivkvariantescheda> v = Item(values.get(), &ivklistavariantescheda::GetVarianteScheda, i);
        sheet.insert(Text(v.get(), &ivkvariantescheda::get_c_categoria) + "=" +
                     Text(v.get(), &ivkvariantescheda::get_c_valore));
    }
    EXPECT_EQ(sheet, (std::set<std::string>{"COL=ROS", "MAN=M01"}));

    // The families and models of ART: none open on the price list "*", the grid's per article.
    com::ComPtr<ivklistafamigliamodello> pairs = Property(e.get(), &ivkelemento::get_ListaFamigliaModello);
    EXPECT_EQ(Number(pairs.get(), &ivklistafamigliamodello::get_Count), 0);
    // Changing the source makes the element build another list. The wrapper in pairs belongs to
    // the old one, so the pairs are read through a new wrapper.
    ASSERT_EQ(e->put_fg_famiglie_modelli_da(1), S_OK) << TakeError().description;
    com::ComPtr<ivklistafamigliamodello> grid = Property(e.get(), &ivkelemento::get_ListaFamigliaModello);
    // Asserted, not just expected, because the next line takes position 0 and an empty list has
    // none.
    ASSERT_GT(Number(grid.get(), &ivklistafamigliamodello::get_Count), 0);
    com::ComPtr<ivkfamigliamodello> pair = Item(grid.get(), &ivklistafamigliamodello::GetFamigliaModello, 0);
    EXPECT_EQ(Text(pair.get(), &ivkfamigliamodello::get_c_famiglia), "F1");
    LONG n = 0;
    // The element is alive here and only its list was replaced. The old wrapper must report its
    // object freed and must not switch silently to the new list.
    ExpectFreed(pairs->get_Count(&n), "the list the element left");
}

TEST_F(ElementWrapper, PlainStoresComputeNothingAndReadBack) {
    com::ComPtr<ivkelemento> e = Dressed();
    // A sheet is computed first, so that the check below compares a real code and not "*". The
    // statement count is taken after this call, which does use the database.
    ASSERT_EQ(e->CalcolaDati(), S_OK) << TakeError().description;
    const std::string scheda = Text(e.get(), &ivkelemento::get_c_scheda);
    const uint64_t before = RootStatements();
    com::Bstr listino("L2"), magazzino("M2");
    ASSERT_EQ(e->put_c_listino(listino.get()), S_OK);
    EXPECT_EQ(Text(e.get(), &ivkelemento::get_c_listino), "L2");
    // 46000.5, like the quantity 2.5 below, is held exactly by a double, so it can be compared for
    // equality. Its fraction also shows up a store that keeps whole numbers only.
    ASSERT_EQ(e->put_dt_listino(46000.5), S_OK);
    EXPECT_EQ(Real(e.get(), &ivkelemento::get_dt_listino), 46000.5);
    ASSERT_EQ(e->put_fg_tipo_delta_punti(3), S_OK);
    EXPECT_EQ(Number(e.get(), &ivkelemento::get_fg_tipo_delta_punti), 3);
    ASSERT_EQ(e->put_n_qta(2.5), S_OK);
    EXPECT_EQ(Real(e.get(), &ivkelemento::get_n_qta), 2.5);
    ASSERT_EQ(e->put_c_magazzino_esplosione(magazzino.get()), S_OK);
    EXPECT_EQ(Text(e.get(), &ivkelemento::get_c_magazzino_esplosione), "M2");
    EXPECT_EQ(RootStatements(), before) << "a store reads and writes nothing";
    EXPECT_EQ(Text(e.get(), &ivkelemento::get_c_scheda), scheda) << "and computes no sheet";
    // The choice in COL is unchanged too: the stores did not make the element read its dressing
    // again.
    EXPECT_EQ(Text(Category(e.get(), 0).get(), &ivkcategoria::get_c_valore_impostato), "BIA");
    // The empty text is stored as such and read back as a null BSTR.
    ASSERT_EQ(e->put_c_listino(nullptr), S_OK);
    BSTR empty = reinterpret_cast<BSTR>(0x1);
    ASSERT_EQ(e->get_c_listino(&empty), S_OK);
    EXPECT_EQ(empty, nullptr);
}

TEST_F(ElementWrapper, DimensionsGoThroughTheirAxesAndBadOnesChangeNothing) {
    com::ComPtr<ivkelemento> e = Dressed();
    // y and dimension 3 are two names for one stored number, as are z and dimension 2. A put
    // through either name must be seen through the other.
    ASSERT_EQ(e->put_n_dim_y(500), S_OK);
    EXPECT_EQ(Real(e.get(), &ivkelemento::get_n_dim_3), 500) << "dimension 3 lies on Y";
    ASSERT_EQ(e->put_n_dim_2(700), S_OK);
    EXPECT_EQ(Real(e.get(), &ivkelemento::get_n_dim_z), 700);
    // Three ways to be invalid. A negative number fails a plain lower bound. NaN makes every
    // ordered comparison false, so a test for less than zero does not catch it. Infinity passes a
    // lower bound and needs a check of its own.
    for (double bad : {-1.0, std::nan(""), HUGE_VAL}) {
        EXPECT_EQ(e->put_n_dim_x(bad), E_UNEXPECTED);
        EXPECT_NE(TakeError().description.find("Dimensione x non valida"), std::string::npos);
        EXPECT_EQ(e->put_n_dim_z(bad), E_UNEXPECTED);
        EXPECT_NE(TakeError().description.find("Dimensione z non valida"), std::string::npos)
            << "the axis the caller wrote";
        EXPECT_EQ(e->put_n_dim_1(bad), E_UNEXPECTED);
        // Takes the error although its text is not checked, so that it is not left over for the
        // next round.
        TakeError();
    }
    // Six of the nine refused puts aimed at dimension 1, three through x and three by number, and
    // it still reads 600.
    EXPECT_EQ(Real(e.get(), &ivkelemento::get_n_dim_1), 600);
    EXPECT_EQ(Real(e.get(), &ivkelemento::get_n_dim_x), 600);
}

TEST_F(ElementWrapper, TheRootObjectFindsElementsByIdAndByWarehouseCode) {
    // The two initialisers run in the order written, so second gets the id right after first's.
    com::ComPtr<ivkelemento> first = New(), second = New();
    const LONG id = Number(second.get(), &ivkelemento::get_n_id);
    EXPECT_EQ(id, Number(first.get(), &ivkelemento::get_n_id) + 1);
    com::ComPtr<ivkelemento> found = Found(id);
    ASSERT_TRUE(found);
    EXPECT_NE(found.get(), second.get()) << "a new wrapper per call";
    com::Bstr f1("F1");
    ASSERT_EQ(found->put_c_famiglia(f1.get()), S_OK);
    EXPECT_EQ(Text(second.get(), &ivkelemento::get_c_famiglia), "F1") << "over the same element";
    // An id that no element has is not an error: Found() has already checked for S_OK, and the
    // answer is a null element.
    EXPECT_EQ(Found(999).get(), nullptr);
    EXPECT_EQ(Found(-1).get(), nullptr);

    com::Bstr cm1("CM1"), cm0("CM0"), none;
    ivkelemento* byCode = nullptr;
    // CM1 leads to a row that gives both the article and a finished sheet, S1, so this element
    // needs no LeggiVestizione() or CalcolaDati() before it is read.
    ASSERT_EQ(kelo_->GetElementoDaCodiceMagazzino(cm1.get(), &byCode), S_OK) << TakeError().description;
    com::ComPtr<ivkelemento> warehouse = com::ComPtr<ivkelemento>::Attach(byCode);
    ASSERT_TRUE(warehouse);
    EXPECT_EQ(Text(warehouse.get(), &ivkelemento::get_c_articolo), "ART");
    EXPECT_EQ(Text(warehouse.get(), &ivkelemento::get_c_scheda), "S1");
    for (BSTR code : {cm0.get(), none.get()}) {
        // The marker is set for each code, so a null written for CM0 cannot pass for the answer to
        // the null code.
        byCode = reinterpret_cast<ivkelemento*>(0x1);
        EXPECT_EQ(kelo_->GetElementoDaCodiceMagazzino(code, &byCode), S_OK);
        EXPECT_EQ(byCode, nullptr) << "no validated row";
    }

    // ResetOrdine frees the registered elements and restarts the ids past the warehouse-code
    // element's, which stays.
    ASSERT_EQ(kelo_->ResetOrdine(), S_OK);
    LONG n = 0;
    ExpectFreed(first->get_n_id(&n), "an element ResetOrdine freed");
    // found and second are separate wrappers of one element. Freeing it must be noticed by
    // wrappers other than the one its maker received.
    ExpectFreed(found->put_c_famiglia(f1.get()), "a second wrapper of it");
    EXPECT_EQ(Found(id).get(), nullptr);
    EXPECT_EQ(Text(warehouse.get(), &ivkelemento::get_c_articolo), "ART");
    // Counting on from the warehouse-code element keeps its id distinct while it is still alive.
    EXPECT_EQ(Number(New().get(), &ivkelemento::get_n_id),
              Number(warehouse.get(), &ivkelemento::get_n_id) + 1);
}

TEST_F(ElementWrapper, RootMembersOfElementsNeedAConnection) {
    // A separate root that was never connected, since SetUp() has already connected kelo_.
    TvkKelo* fresh = TvkKelo::Create();
    ivkelemento* e = reinterpret_cast<ivkelemento*>(0x1);
    com::Bstr code("CM1"), user("mario"), password;
    // The lambdas capture by reference and run only in the loop below, so each call writes to the
    // e that was reset just before it.
    const std::function<HRESULT()> members[] = {
        [&] { return fresh->NuovoElemento(&e); },
        [&] { return fresh->GetElemento(1, &e); },
        [&] { return fresh->GetElementoDaCodiceMagazzino(code.get(), &e); },
        [&] { return fresh->ResetOrdine(); },
    };
    for (const auto& member : members) {
        e = reinterpret_cast<ivkelemento*>(0x1);
        EXPECT_EQ(member(), E_UNEXPECTED);
        EXPECT_NE(TakeError().description.find("Connetti"), std::string::npos);
        if (e != reinterpret_cast<ivkelemento*>(0x1)) { // a member with an element result cleared it
            EXPECT_EQ(e, nullptr);
        }
    }
    // Authentication makes the session but opens no database: no element is made on it.
    ASSERT_EQ(fresh->AutenticazioneKelo(user.get(), password.get()), S_OK);
    EXPECT_EQ(fresh->NuovoElemento(&e), E_UNEXPECTED);
    EXPECT_EQ(e, nullptr);
    EXPECT_NE(TakeError().description.find("Connessione"), std::string::npos);
    // Looking up an id needs no database: it succeeds and finds nothing, because no element could
    // be made on this root.
    EXPECT_EQ(fresh->GetElemento(1, &e), S_OK);
    EXPECT_EQ(e, nullptr);
    // TearDown() knows only kelo_, so this root is released by hand.
    fresh->Release();
}

TEST_F(ElementWrapper, ChildrenAreAddedOnceInOrderAndFoundByPosition) {
    com::ComPtr<ivkelemento> parent = New();
    ivkelemento* raw = nullptr;
    ASSERT_EQ(parent->AddElementoFiglio(&raw), S_OK);
    com::ComPtr<ivkelemento> a = com::ComPtr<ivkelemento>::Attach(raw);
    // raw is reused as the out parameter for each call. Its previous value was already handed to a
    // ComPtr, so overwriting it loses no reference.
    ASSERT_EQ(parent->AddElementoFiglio(&raw), S_OK);
    com::ComPtr<ivkelemento> b = com::ComPtr<ivkelemento>::Attach(raw);
    const LONG idA = Number(a.get(), &ivkelemento::get_n_id), idB = Number(b.get(), &ivkelemento::get_n_id);
    EXPECT_NE(idA, idB);
    ASSERT_TRUE(Found(idB)) << "a child is registered in the hub";

    com::ComPtr<ivklistaelemento> children = Property(parent.get(), &ivkelemento::get_ListaElementiFigli);
    ASSERT_EQ(Number(children.get(), &ivklistaelemento::get_Count), 2);
    EXPECT_EQ(Number(Item(children.get(), &ivklistaelemento::GetElemento, 0).get(), &ivkelemento::get_n_id),
              idA);
    EXPECT_EQ(Number(Item(children.get(), &ivklistaelemento::GetElemento, 1).get(), &ivkelemento::get_n_id),
              idB);
    // The list has two entries, so 2 is the first position past the end and -1 is the one before
    // the start. The message must repeat the position the caller gave.
    for (LONG outside : {2, -1}) {
        raw = reinterpret_cast<ivkelemento*>(0x1);
        EXPECT_EQ(children->GetElemento(outside, &raw), E_UNEXPECTED);
        EXPECT_EQ(raw, nullptr);
        EXPECT_EQ(TakeError().description, "List index out of bounds (" + std::to_string(outside) + ")\r\n");
    }

    // By id: an existing child is not added twice; an unknown id gives null and adds nothing.
    ASSERT_EQ(parent->AddElementoFigliodaId(idA, &raw), S_OK);
    com::ComPtr<ivkelemento> again = com::ComPtr<ivkelemento>::Attach(raw);
    // The call answers with the child already present, so a caller cannot tell a repeated add from
    // a first one by the result. The count of two below shows that nothing was added.
    EXPECT_EQ(Number(again.get(), &ivkelemento::get_n_id), idA);
    EXPECT_EQ(Number(children.get(), &ivklistaelemento::get_Count), 2);
    raw = reinterpret_cast<ivkelemento*>(0x1);
    ASSERT_EQ(parent->AddElementoFigliodaId(999, &raw), S_OK);
    EXPECT_EQ(raw, nullptr);
    EXPECT_EQ(Number(children.get(), &ivklistaelemento::get_Count), 2);
    // An element of the hub becomes a child by id; an element cannot be its own child.
    com::ComPtr<ivkelemento> other = New();
    const LONG idOther = Number(other.get(), &ivkelemento::get_n_id);
    ASSERT_EQ(parent->AddElementoFigliodaId(idOther, &raw), S_OK);
    // The temporary takes the returned reference and releases it at once. The child stays in the
    // list, because the list does not depend on this wrapper.
    com::ComPtr<ivkelemento>::Attach(raw);
    EXPECT_EQ(Number(children.get(), &ivklistaelemento::get_Count), 3);
    // a is already below parent, so putting parent below a would close a ring of two. This
    // indirect case is refused with the text about an element being its own child.
    EXPECT_EQ(a->AddElementoFigliodaId(Number(parent.get(), &ivkelemento::get_n_id), &raw), E_UNEXPECTED);
    EXPECT_NE(TakeError().description.find("figlio di se stesso"), std::string::npos);
    EXPECT_EQ(raw, nullptr);

    // Removing a child leaves the element in the hub and its wrappers usable.
    ASSERT_EQ(parent->DelElementoFiglioDaId(idA), S_OK);
    ASSERT_EQ(parent->DelElementoFiglioDaId(999), S_OK) << "an unknown id is ignored";
    // Three children less idA leaves two, and removing 999 took nothing away.
    EXPECT_EQ(Number(children.get(), &ivklistaelemento::get_Count), 2);
    // The remaining entries move up: idB was at position 1 and is now at 0.
    EXPECT_EQ(Number(Item(children.get(), &ivklistaelemento::GetElemento, 0).get(), &ivkelemento::get_n_id),
              idB);
    EXPECT_EQ(Number(a.get(), &ivkelemento::get_n_id), idA);
    ASSERT_EQ(parent->DeleteFigli(), S_OK);
    EXPECT_EQ(Number(children.get(), &ivklistaelemento::get_Count), 0);
    // Emptying the list only breaks the link between parent and child: b still answers and can
    // still be found by id.
    EXPECT_EQ(Number(b.get(), &ivkelemento::get_n_id), idB);
    EXPECT_TRUE(Found(idB));
}

// The warehouse-code element outlives ResetOrdine; the registered child it was given does not:
// its entry leaves the children, and a new element of the same id can become a child.
TEST_F(ElementWrapper, AChildFreedUnderAnElementThatStaysLeavesItsChildren) {
    com::Bstr cm1("CM1");
    ivkelemento* raw = nullptr;
    ASSERT_EQ(kelo_->GetElementoDaCodiceMagazzino(cm1.get(), &raw), S_OK);
    com::ComPtr<ivkelemento> warehouse = com::ComPtr<ivkelemento>::Attach(raw);
    // The child is registered like an element from NuovoElemento, which is why ResetOrdine frees
    // it although its parent stays.
    ASSERT_EQ(warehouse->AddElementoFiglio(&raw), S_OK);
    com::ComPtr<ivkelemento> child = com::ComPtr<ivkelemento>::Attach(raw);
    const LONG idChild = Number(child.get(), &ivkelemento::get_n_id);
    com::ComPtr<ivklistaelemento> children = Property(warehouse.get(), &ivkelemento::get_ListaElementiFigli);
    ASSERT_EQ(kelo_->ResetOrdine(), S_OK);

    // The list belongs to the warehouse-code element, which is alive, so its wrapper goes on
    // answering. The freed child must have left it, or position 0 would lead to freed memory.
    EXPECT_EQ(Number(children.get(), &ivklistaelemento::get_Count), 0);
    raw = reinterpret_cast<ivkelemento*>(0x1);
    // A range error and not the freed-object text: the list exists and is simply empty.
    EXPECT_EQ(children->GetElemento(0, &raw), E_UNEXPECTED);
    EXPECT_EQ(TakeError().description, "List index out of bounds (0)\r\n");
    EXPECT_EQ(raw, nullptr);
    LONG n = 0;
    ExpectFreed(child->get_n_id(&n), "the child");
    EXPECT_EQ(Text(warehouse.get(), &ivkelemento::get_c_scheda), "S1");

    // The ids start again: a new element takes the freed child's id.
    com::ComPtr<ivkelemento> fresh = New();
    // Makes elements until the ids reach the child's. If the count had started above idChild, the
    // loop would not run and the assertion after it would fail.
    while (Number(fresh.get(), &ivkelemento::get_n_id) < idChild)
        fresh = New();
    ASSERT_EQ(Number(fresh.get(), &ivkelemento::get_n_id), idChild);
    // Adding by id skips a child that is already there. An entry left behind for the freed child
    // would have the same id and could make this call look like a repeat.
    ASSERT_EQ(warehouse->AddElementoFigliodaId(idChild, &raw), S_OK) << TakeError().description;
    com::ComPtr<ivkelemento>::Attach(raw);
    ASSERT_EQ(Number(children.get(), &ivklistaelemento::get_Count), 1);
    com::Bstr f1("F1");
    // Writing through the list and reading through fresh shows that the entry leads to the new
    // object, which an equal id alone would not prove.
    ASSERT_EQ(Item(children.get(), &ivklistaelemento::GetElemento, 0)->put_c_famiglia(f1.get()), S_OK);
    EXPECT_EQ(Text(fresh.get(), &ivkelemento::get_c_famiglia), "F1") << "the entry is the new element";
}

TEST_F(ElementWrapper, AChildHasOneParentAndTheChildrenNeverMakeARing) {
    com::ComPtr<ivkelemento> a = New(), b = New(), c = New();
    const LONG idA = Number(a.get(), &ivkelemento::get_n_id), idB = Number(b.get(), &ivkelemento::get_n_id),
               idC = Number(c.get(), &ivkelemento::get_n_id);
    // Adds by id and keeps only the result code. The returned wrapper is released at once, and the
    // error of a refused add is taken here so that it is not left for a later check.
    auto add = [](ivkelemento* parent, LONG id) {
        ivkelemento* raw = nullptr;
        const HRESULT hr = parent->AddElementoFigliodaId(id, &raw);
        if (raw) raw->Release();
        if (hr != S_OK) TakeError();
        return hr;
    };
    // "idB idC" for the children of an element.
    auto children = [&](ivkelemento* e) {
        com::ComPtr<ivklistaelemento> list = Property(e, &ivkelemento::get_ListaElementiFigli);
        std::string ids;
        // Count is read again at each step, and the ids are joined in list order, so the
        // comparisons below also check the order of the children.
        for (LONG i = 0; i < Number(list.get(), &ivklistaelemento::get_Count); ++i)
            ids += (i ? " " : "") +
                   std::to_string(Number(Item(list.get(), &ivklistaelemento::GetElemento, i).get(),
                                         &ivkelemento::get_n_id));
        return ids;
    };
    const std::string a_ = std::to_string(idA), b_ = std::to_string(idB), c_ = std::to_string(idC);

    ASSERT_EQ(add(a.get(), idB), S_OK);
    // B is A's child at this point. Adding it to C is no error: it moves, leaving A without
    // children.
    ASSERT_EQ(add(c.get(), idB), S_OK);
    EXPECT_EQ(children(a.get()), "") << "taken by C, B left A";
    EXPECT_EQ(children(c.get()), b_);
    // A under B was the ring: B no longer A's child, it is allowed; B back under A is not.
    ASSERT_EQ(add(b.get(), idA), S_OK);
    // The chain is now C, then B, then A. Putting B below A would close a ring with its direct
    // parent.
    EXPECT_EQ(add(a.get(), idB), E_UNEXPECTED);
    // C is two levels above A, so the check must follow the parents all the way up and not stop at
    // the nearest one.
    EXPECT_EQ(add(a.get(), idC), E_UNEXPECTED) << "C is above A";
    // One string holds all three lists in the order C, B, A: B's id, a slash, A's id, a slash, and
    // nothing for A. The two refused adds changed none of them.
    EXPECT_EQ(children(c.get()) + "/" + children(b.get()) + "/" + children(a.get()), b_ + "/" + a_ + "/");

    // A child removed has no parent: its former parent may go under it.
    ASSERT_EQ(c->DelElementoFiglioDaId(idB), S_OK);
    ASSERT_EQ(add(b.get(), idC), S_OK) << "C is no longer above B";
    // C joins after A, which stayed below B the whole time B was moved and removed.
    EXPECT_EQ(children(b.get()), a_ + " " + c_);
    ASSERT_EQ(b->DeleteFigli(), S_OK);
    // A was B's child until DeleteFigli(). The add works only if emptying a list also clears the
    // parent recorded for each child; otherwise B would still count as being above A.
    ASSERT_EQ(add(a.get(), idB), S_OK) << "after DeleteFigli neither A nor C is below B";
    EXPECT_EQ(children(a.get()), b_);
}

// What each wrapper taken from a dressed element with a child answers after a release.
struct Release {
    // Used as the test name too, so it must be unique and made of letters, digits or underscores.
    const char* what;
    // Takes the root pointer by reference, so that a case can release the root and clear the
    // fixture's own pointer.
    std::function<HRESULT(TvkKelo*&, ivkelemento*)> run;
    // True when the element itself goes, false when only its dressing and lists do. It picks the
    // second half of the checks.
    bool elementFreed;
};

class ElementWrapperReleased : public ElementWrapper, public ::testing::WithParamInterface<Release> {};

TEST_P(ElementWrapperReleased, WrappersOfWhatWasFreedReportItAndTheRestWork) {
    const Release& r = GetParam();
    // The first element made on a new root, so it has id 1 and the child made next has id 2. The
    // checks after a mere reset rely on these numbers.
    com::ComPtr<ivkelemento> e = Dressed();
    ivkelemento* raw = nullptr;
    ASSERT_EQ(e->AddElementoFiglio(&raw), S_OK);
    com::ComPtr<ivkelemento> child = com::ComPtr<ivkelemento>::Attach(raw);
    com::ComPtr<ivklistacategoria> categories = Property(e.get(), &ivkelemento::get_ListaCategorieVestizione);
    com::ComPtr<ivkcategoria> col = Category(e.get(), 0);
    com::ComPtr<ivklistavalore> values = Property(col.get(), &ivkcategoria::get_ListaValori);
    com::ComPtr<ivkvalore> value = Item(values.get(), &ivklistavalore::GetValore, 0);
    com::ComPtr<ivklistavariantescheda> sheet = Property(e.get(), &ivkelemento::get_ListaVarianteScheda);
    com::ComPtr<ivklistafamigliamodello> pairs = Property(e.get(), &ivkelemento::get_ListaFamigliaModello);
    com::ComPtr<ivklistaelemento> children = Property(e.get(), &ivkelemento::get_ListaElementiFigli);

    ASSERT_EQ(r.run(kelo_, e.get()), S_OK) << TakeError().description;

    LONG n = 0;
    BSTR text = nullptr;
    ivkcategoria* category = reinterpret_cast<ivkcategoria*>(0x1);
    // From here to the families and models the checks hold for each release: even resetting the
    // element alone frees its dressing and what was reached through it.
    ExpectFreed(categories->get_Count(&n), "categories");
    ExpectFreed(categories->GetCategoria(0, &category), "a category from the list");
    EXPECT_EQ(category, nullptr);
    ExpectFreed(col->get_c_valore_impostato(&text), "category");
    EXPECT_EQ(text, nullptr);
    com::Bstr ner("NER");
    ExpectFreed(col->put_c_valore_impostato(ner.get()), "a choice");
    ExpectFreed(values->get_Count(&n), "values of the category");
    ExpectFreed(value->get_c_valore(&text), "value");
    ExpectFreed(sheet->get_Count(&n), "sheet values");
    ExpectFreed(pairs->get_Count(&n), "families and models");
    if (r.elementFreed) {
        ExpectFreed(e->get_n_id(&n), "element");
        ExpectFreed(e->LeggiVestizione(), "element's dressing");
        ExpectFreed(children->get_Count(&n), "children");
        ExpectFreed(child->get_n_id(&n), "child");
        // The checks below read the element and its child, which exist only when the element was
        // merely reset.
        return;
    }
    // The element was only reset: it and its children live on; what it hands out now is new.
    EXPECT_EQ(Number(e.get(), &ivkelemento::get_n_id), 1);
    EXPECT_EQ(Text(e.get(), &ivkelemento::get_c_articolo), "*");
    // The list of children survives the reset, unlike the category list, so the wrapper taken
    // before goes on working and shows it empty.
    EXPECT_EQ(Number(children.get(), &ivklistaelemento::get_Count), 0);
    // The child left its parent but was not freed, and it keeps its id.
    EXPECT_EQ(Number(child.get(), &ivkelemento::get_n_id), 2);
    com::ComPtr<ivklistacategoria> fresh = Property(e.get(), &ivkelemento::get_ListaCategorieVestizione);
    EXPECT_EQ(Number(fresh.get(), &ivklistacategoria::get_Count), 0);
    // Asking again after the element has a new category list shows that an old wrapper stays dead
    // and does not pick up the replacement.
    ExpectFreed(categories->get_Count(&n), "the old list, next to a new dressing");
}

const Release kReleases[] = {
    {"ResetOrdine", [](TvkKelo*& k, ivkelemento*) { return k->ResetOrdine(); }, true},
    {"Reset", [](TvkKelo*& k, ivkelemento*) { return k->Reset(); }, true},
    {"RootReleased",
     [](TvkKelo*& k, ivkelemento*) {
         // This is the reference the fixture owns. Clearing the pointer afterwards keeps
         // TearDown() from releasing it a second time.
         k->Release();
         k = nullptr;
         // Release() returns a reference count and not an HRESULT, so success is stated here for
         // the caller's assertion.
         return S_OK;
     },
     true},
    {"ElementReset", [](TvkKelo*&, ivkelemento* e) { return e->Reset(); }, false},
};

INSTANTIATE_TEST_SUITE_P(Releases, ElementWrapperReleased, ::testing::ValuesIn(kReleases),
                         [](const ::testing::TestParamInfo<Release>& info) {
                             return std::string(info.param.what);
                         });

// Every member of ivkelemento by DISPID with arguments of its declared types: every member of a
// freed element's wrapper fails with the freed-object text (none answers E_NOTIMPL), except
// ArticoloAlias, which never fails.
TEST_F(ElementWrapper, EveryMemberOfAFreedElementReportsIt) {
    com::ComPtr<ivkelemento> e = Dressed();
    // Frees the element while e keeps its wrapper alive, so each call below reaches a wrapper with
    // nothing behind it.
    ASSERT_EQ(kelo_->ResetOrdine(), S_OK);
    // The loop runs over the interface's own description, so a member added to the interface is
    // tested without a change here.
    const com::InterfaceDesc& desc = com::InterfaceTraits<ivkelemento>::Desc();
    for (std::size_t m = 0; m < desc.memberCount; ++m) {
        const com::MemberDesc& member = desc.members[m];
        // The flags sent must match the kind of member, since reading and writing a property
        // usually share one DISPID.
        const bool put = member.kind == com::MemberKind::PropPut;
        SCOPED_TRACE(std::string(member.name) + (put ? " put" : ""));
        std::vector<V> args;
        // One argument for each input parameter: a text where a BSTR is declared, the number 1
        // otherwise. The count and types must suit the member, or Invoke would refuse the call
        // before it reached the freed object.
        for (std::size_t p = 0; p < member.InCount(); ++p)
            args.push_back(member.params[p].vt == VT_BSTR ? V::Text("ART") : V::I4(1));
        const dispatchcall::Outcome out = Call(e.get(), member.dispid, put ? kPut : kGet, std::move(args));
        if (std::string(member.name) == "ArticoloAlias") {
            EXPECT_EQ(out.hr, S_OK);
            EXPECT_EQ(out.result.vt, VT_DISPATCH);
            EXPECT_EQ(out.result.pdispVal, nullptr);
        } else {
            // Invoke reports a member's failure in two parts: it returns DISP_E_EXCEPTION itself,
            // and the member's own code, here E_UNEXPECTED, travels in scode with the text.
            EXPECT_EQ(out.hr, DISP_E_EXCEPTION);
            EXPECT_EQ(out.scode, E_UNEXPECTED);
            EXPECT_EQ(out.description, std::string(automation::kOggettoLiberato) + "\r\n");
        }
        // Every failure names the element's class as its source, as the root's names the root's.
        if (out.hr == DISP_E_EXCEPTION) {
            EXPECT_EQ(out.source, "vasksoftwarekelozezodaraza.tvkelemento");
        }
    }
}

TEST_F(ElementWrapper, ArticoloAliasIsNullAndCalcolaArticoloAliasChangesNothing) {
    com::ComPtr<ivkelemento> e = Dressed();
    ivkarticoloalias* alias = reinterpret_cast<ivkarticoloalias*>(0x1);
    ASSERT_EQ(e->get_ArticoloAlias(&alias), S_OK);
    EXPECT_EQ(alias, nullptr);
    // Counted after Dressed(), which does run statements, so an equal count below means that the
    // call ran none.
    const uint64_t before = RootStatements();
    ASSERT_EQ(e->CalcolaArticoloAlias(), S_OK);
    EXPECT_EQ(RootStatements(), before);
    EXPECT_EQ(Text(e.get(), &ivkelemento::get_c_articolo), "ART");
}

// Bad input through Invoke on the element and its list of children: the automation result and
// text, and nothing changed.
struct BadCall {
    const char* what;
    bool onList; // the list of children (two), else the element
    const char* member;
    WORD flags;
    // A function and not a stored vector, because Call takes the arguments over and each run needs
    // its own.
    std::function<std::vector<V>()> args;
    HRESULT hr;
    std::string text = {}; // in EXCEPINFO for DISP_E_EXCEPTION
    // ~0u means that the case does not check the argument index. 0 could not serve for that, since
    // it is a real index.
    UINT argErr = ~0u;
};

// Some cases are refused before the member runs: a wrong number of arguments, a type that does not
// convert, or a member that cannot be put. 1e12, for example, exceeds 2147483647, the largest
// 32-bit id, and overflows. The cases with DISP_E_EXCEPTION pass that stage and are refused by the
// member. A null text shows both: it is accepted as an article and then not found, but it gives no
// number for a position.
const BadCall kBadCalls[] = {
    {"no article", false, "SetArticolo", DISPATCH_METHOD, [] { return std::vector<V>{}; },
     DISP_E_PARAMNOTOPTIONAL},
    {"two articles", false, "SetArticolo", DISPATCH_METHOD,
     [] {
         return std::vector<V>{V::Text("ART"), V::Text("ARTB")};
     },
     DISP_E_BADPARAMCOUNT},
    {"an object for an article", false, "SetArticolo", DISPATCH_METHOD,
     [] { return std::vector<V>{V::Dispatch(nullptr)}; }, DISP_E_TYPEMISMATCH, "", 0},
    {"a text for a dimension", false, "n_dim_1", kPut, [] { return std::vector<V>{V::Text("largo")}; },
     DISP_E_TYPEMISMATCH, "", 0},
    {"a negative dimension", false, "n_dim_x", kPut, [] { return std::vector<V>{V::R8(-600)}; },
     DISP_E_EXCEPTION, "non valida"},
    {"a put on a get-only member", false, "c_articolo", kPut, [] { return std::vector<V>{V::Text("X")}; },
     DISP_E_MEMBERNOTFOUND},
    {"an id beyond 32 bits", false, "AddElementoFigliodaId", kGet, [] { return std::vector<V>{V::R8(1e12)}; },
     DISP_E_OVERFLOW, "", 0},
    {"an article that does not exist", false, "SetArticolo", DISPATCH_METHOD,
     [] { return std::vector<V>{V::Text("NESSUNO")}; }, DISP_E_EXCEPTION, "NESSUNO"},
    {"a null article", false, "SetArticolo", DISPATCH_METHOD, [] { return std::vector<V>{NullText()}; },
     DISP_E_EXCEPTION, "ARTICOLO-SCHEDA NON TROVATO"},
    {"a position equal to Count", true, "GetElemento", kGet, [] { return std::vector<V>{V::I4(2)}; },
     DISP_E_EXCEPTION, "List index out of bounds (2)"},
    {"a negative position", true, "GetElemento", kGet, [] { return std::vector<V>{V::I4(-1)}; },
     DISP_E_EXCEPTION, "List index out of bounds (-1)"},
    {"a null text for a position", true, "GetElemento", kGet, [] { return std::vector<V>{NullText()}; },
     DISP_E_TYPEMISMATCH, "", 0},
    {"no position", true, "GetElemento", kGet, [] { return std::vector<V>{}; }, DISP_E_PARAMNOTOPTIONAL},
    {"a put of Count", true, "Count", kPut, [] { return std::vector<V>{V::I4(0)}; }, DISP_E_MEMBERNOTFOUND},
};

class ElementWrapperBadInput : public ElementWrapper, public ::testing::WithParamInterface<BadCall> {};

TEST_P(ElementWrapperBadInput, GetsTheAutomationResultAndChangesNothing) {
    const BadCall& c = GetParam();
    com::ComPtr<ivkelemento> e = Dressed();
    ivkelemento* raw = nullptr;
    // Two children, so that the case with position 2 asks for exactly Count.
    for (int i = 0; i < 2; ++i) {
        ASSERT_EQ(e->AddElementoFiglio(&raw), S_OK);
        com::ComPtr<ivkelemento>::Attach(raw);
    }
    com::ComPtr<ivklistaelemento> children = Property(e.get(), &ivkelemento::get_ListaElementiFigli);
    // Both interfaces derive from IDispatch but are otherwise unrelated, so each side is cast to
    // give the conditional a common type.
    IDispatch* object = c.onList ? static_cast<IDispatch*>(children.get()) : static_cast<IDispatch*>(e.get());

    const dispatchcall::Outcome out = Call(object, c.member, c.flags, c.args());
    EXPECT_EQ(out.hr, c.hr) << out.description;
    if (c.hr == DISP_E_EXCEPTION) {
        EXPECT_EQ(out.scode, E_UNEXPECTED);
        // Only a part of the message is compared, because the full text may carry more around it.
        EXPECT_NE(out.description.find(c.text), std::string::npos) << out.description;
    }
    if (c.argErr != ~0u) {
        EXPECT_EQ(out.argErr, c.argErr);
    }
    EXPECT_EQ(out.result.vt, VT_EMPTY) << "no result from a failed call";
    // Two of the cases ask for an article that cannot be found. The element must still hold ART
    // and its first dimension of 600, not a half-loaded replacement.
    EXPECT_EQ(Text(e.get(), &ivkelemento::get_c_articolo), "ART");
    EXPECT_EQ(Real(e.get(), &ivkelemento::get_n_dim_1), 600);
    EXPECT_EQ(Number(children.get(), &ivklistaelemento::get_Count), 2);
    // Every refused call, a failed article read included, leaves the dressing as it was.
    com::ComPtr<ivklistacategoria> categories = Property(e.get(), &ivkelemento::get_ListaCategorieVestizione);
    EXPECT_EQ(Number(categories.get(), &ivklistacategoria::get_Count), 2);
}

INSTANTIATE_TEST_SUITE_P(Cases, ElementWrapperBadInput, ::testing::ValuesIn(kBadCalls),
                         [](const ::testing::TestParamInfo<BadCall>& info) {
                             // The texts in what contain spaces, which test names do not allow, so
                             // the index names the case instead.
                             return "Case" + std::to_string(info.index);
                         });

} // namespace
