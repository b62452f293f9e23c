// The category wrappers over a dressed element on the embedded database: the categories in
// order with their values, a choice that runs the cascade (seen live through child lists taken
// before it), 108913 in the error information, multiple choices, the categories one depends on,
// the members read from the shared definition and the reference caches, and wrappers of
// categories the dressing freed.
#include "automation/WrapperProva.h"

#include "automation/TvkCategoria.h"
#include "automation/TvkValore.h"
#include "dressing/TW9comVestizioneBase.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace wrappertest;

// Fixture of the tests below: each may first change rows of the embedded database, then calls
// Load(), takes wrappers by position and reads them through the COM getters. Position 0 is COL and
// position 1 is MAN, and the choice made in COL decides which values MAN admits. Row changes come
// before Load(), because what the tests then read is what was loaded. The last tests free objects
// underneath wrappers that are still held and pass those wrappers to the ExpectFreed overloads,
// which expect an error from the calls instead of a value.
class CategoryWrapper : public ::testing::Test, public wrappertest::DressedElement {};

TEST_F(CategoryWrapper, TheDressingsCategoriesInOrderWithTheirValuesAndChoices) {
    Load();
    com::ComPtr<ivklistacategoria> categorie = Categories();
    EXPECT_EQ(Number(categorie.get(), &ivklistacategoria::get_Count), 2);
    com::ComPtr<ivkcategoria> col = Category(0), man = Category(1);
    EXPECT_EQ(Text(col.get(), &ivkcategoria::get_c_categoria), "COL");
    EXPECT_EQ(Text(col.get(), &ivkcategoria::get_ds_categoria), "Categoria COL");
    EXPECT_EQ(Text(col.get(), &ivkcategoria::get_c_gruppo_categoria), "GCOL");
    // BIA is already chosen right after Load(), before any put. The later tests rely on this
    // starting state when they count events or expect M02 to be refused.
    EXPECT_EQ(Text(col.get(), &ivkcategoria::get_c_valore_impostato), "BIA");
    EXPECT_EQ(Number(col.get(), &ivkcategoria::get_fg_opzione_standard_valore_impostato), 1)
        << "BIA is standard";
    EXPECT_EQ(Text(man.get(), &ivkcategoria::get_c_categoria), "MAN");
    EXPECT_EQ(Codes(Property(col.get(), &ivkcategoria::get_ListaValori).get()), "BIA,NER,ROS");
    // With BIA chosen in COL, MAN admits M01 alone. M02 joins it only when ROS is chosen, as the
    // next test shows.
    EXPECT_EQ(Codes(Property(man.get(), &ivkcategoria::get_ListaValori).get()), "M01");
}

TEST_F(CategoryWrapper, AChoiceRunsTheCascadeAndChildListsTakenBeforeShowIt) {
    Load();
    int events = 0;
    // Counts the changes the dressing reports: one after the first put of ROS, and still one after
    // the second.
    dressing_->OnChangeValoreInCategoria = [&] { ++events; };
    com::ComPtr<ivkcategoria> col = Category(0), man = Category(1);
    // Taken before the choice on purpose. If the wrapper copied the values when it was made, it
    // would still read "M01" after the put.
    com::ComPtr<ivklistavalore> manValues = Property(man.get(), &ivkcategoria::get_ListaValori);
    com::Bstr ros("ROS");
    // The text after << is evaluated only when the assertion fails, so TakeError() does not touch
    // the error information of a call that succeeded.
    ASSERT_EQ(col->put_c_valore_impostato(ros.get()), S_OK) << TakeError().description;
    EXPECT_EQ(events, 1);
    EXPECT_EQ(Text(col.get(), &ivkcategoria::get_c_valore_impostato), "ROS");
    EXPECT_EQ(Codes(manValues.get()), "M01,M02") << "the list behind the child wrapper is live";
    ASSERT_EQ(col->put_c_valore_impostato(ros.get()), S_OK);
    EXPECT_EQ(events, 1) << "choosing the chosen value again does nothing";

    // One child list per category wrapper, handed out again; a second wrapper has its own.
    EXPECT_EQ(Property(man.get(), &ivkcategoria::get_ListaValori), manValues);
    com::ComPtr<ivkcategoria> manAgain = Category(1);
    // Each Category(1) call makes a new wrapper for the same category, so the pointers differ
    // although both read MAN.
    EXPECT_NE(manAgain, man);
    EXPECT_NE(Property(manAgain.get(), &ivkcategoria::get_ListaValori), manValues);
    // Both results are temporaries that live until the end of the statement. A wrapper made anew
    // for each call would therefore have a different address, and equal pointers prove that one
    // list is handed out again.
    EXPECT_EQ(Property(manAgain.get(), &ivkcategoria::get_ListaCategorieDaCuiDipendo),
              Property(manAgain.get(), &ivkcategoria::get_ListaCategorieDaCuiDipendo));
}

TEST_F(CategoryWrapper, AChoiceTheRulesExcludeFailsWith108913InTheErrorInformation) {
    Load();
    com::ComPtr<ivkcategoria> man = Category(1);
    com::Bstr m02("M02");
    // COL still has BIA here, so M02 is outside MAN's admissible values and the put is refused.
    EXPECT_EQ(man->put_c_valore_impostato(m02.get()), E_UNEXPECTED);
    // Taken once and kept, because the four checks below read different fields of the same error.
    const com::ErrorDetails error = TakeError();
    EXPECT_NE(error.description.find("M02"), std::string::npos) << error.description;
    EXPECT_NE(error.description.find("ESCLUSO DA REGOLE"), std::string::npos) << error.description;
    EXPECT_EQ(error.guid, IID_ivkcategoria);
    EXPECT_EQ(error.source, "vasksoftwarekelozezodaraza.tvkcategoria") << "the class of the wrapper";
    EXPECT_EQ(Text(man.get(), &ivkcategoria::get_c_valore_impostato), "M01") << "the previous choice stays";
    com::Bstr nessuno("");
    // The refusal does not block the category: the next put succeeds, M01 gives way, and the
    // standard option flag reads 0.
    ASSERT_EQ(man->put_c_valore_impostato(nessuno.get()), S_OK);
    EXPECT_EQ(Text(man.get(), &ivkcategoria::get_c_valore_impostato), "");
    EXPECT_EQ(Number(man.get(), &ivkcategoria::get_fg_opzione_standard_valore_impostato), 0);
}

TEST_F(CategoryWrapper, MultipleChoicesShowInTheChildListTakenBefore) {
    db_.Exec("UPDATE categorie SET fg_accetta_categorie_doppie = 1 WHERE c_categoria = 'COL'");
    Load();
    com::ComPtr<ivkcategoria> col = Category(0);
    EXPECT_EQ(Number(col.get(), &ivkcategoria::get_fg_accetta_categorie_doppie), 1);
    // The list is taken while nothing is chosen. The same wrapper must then follow the addition of
    // ROS and its removal, without being asked for again.
    com::ComPtr<ivklistavalore> chosen = Property(col.get(), &ivkcategoria::get_ListaValoriMultipliScelti);
    EXPECT_EQ(Codes(chosen.get()), "");
    com::Bstr ros("ROS");
    ASSERT_EQ(col->AggiungiValoreMultiplo(ros.get()), S_OK) << TakeError().description;
    EXPECT_EQ(Codes(chosen.get()), "ROS");
    ASSERT_EQ(col->RimuoviValoreMultiplo(ros.get()), S_OK) << TakeError().description;
    EXPECT_EQ(Codes(chosen.get()), "");
}

TEST_F(CategoryWrapper, TheCategoriesOneDependsOn) {
    Load();
    // The wrapper from Category(1) is a temporary released at the end of this statement, yet the
    // list is read afterwards. A list must therefore work without its caller keeping the category
    // wrapper.
    com::ComPtr<ivklistacategoria> manDepends =
        Property(Category(1).get(), &ivkcategoria::get_ListaCategorieDaCuiDipendo);
    ASSERT_EQ(Number(manDepends.get(), &ivklistacategoria::get_Count), 1);
    EXPECT_EQ(Text(Item(manDepends.get(), &ivklistacategoria::GetCategoria, 0).get(),
                   &ivkcategoria::get_c_categoria),
              "COL");
    // The address 0x1 is a marker that is never dereferenced: finding null afterwards proves that
    // the failing call wrote the out parameter. The freed-object checks below use the same trick.
    ivkcategoria* outside = reinterpret_cast<ivkcategoria*>(0x1);
    // The list has one entry, at position 0, so position 1 equals Count and is the first one
    // outside.
    EXPECT_EQ(manDepends->GetCategoria(1, &outside), E_UNEXPECTED);
    EXPECT_EQ(outside, nullptr);
    EXPECT_EQ(TakeError().description, "List index out of bounds (1)\r\n");
    // The dependency runs one way: MAN depends on COL, while COL depends on nothing.
    EXPECT_EQ(Number(Property(Category(0).get(), &ivkcategoria::get_ListaCategorieDaCuiDipendo).get(),
                     &ivklistacategoria::get_Count),
              0);
}

TEST_F(CategoryWrapper, MembersOfTheSharedDefinitionAndTheReferenceCaches) {
    db_.Exec("UPDATE tab_gruppi_categorie SET fg_tipo_ricerca = 2 WHERE c_gruppo_categoria = 'GMAN'");
    db_.Exec("UPDATE categorie SET file_disegno = 'maniglia.dwg' WHERE c_categoria = 'MAN'");
    Load();
    com::ComPtr<ivkcategoria> col = Category(0), man = Category(1);
    // The search type was set on the group row GMAN, so it reaches MAN through its group. COL
    // belongs to GCOL, whose row was not changed, and reads 0.
    EXPECT_EQ(Number(man.get(), &ivkcategoria::get_fg_tipo_ricerca), 2);
    EXPECT_EQ(Number(col.get(), &ivkcategoria::get_fg_tipo_ricerca), 0);
    EXPECT_EQ(Text(man.get(), &ivkcategoria::get_file_disegno), "maniglia.dwg");
    EXPECT_EQ(Text(col.get(), &ivkcategoria::get_file_disegno), "");
    EXPECT_EQ(Number(man.get(), &ivkcategoria::get_fg_categoria_non_obbligatoria), 0);

    // The complete list of the definition, not the values admissible now (M02 is not).
    const struct {
        const char* code;
        VARIANT_BOOL present;
    } cases[] = {
        {"M02", VARIANT_TRUE}, {"M01", VARIANT_TRUE}, {"ZZZ", VARIANT_FALSE}, {nullptr, VARIANT_FALSE}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code ? c.code : "null BSTR");
        // A null code becomes a default-constructed Bstr, so the member receives a null BSTR and
        // no string is built from a null char pointer.
        com::Bstr code = c.code ? com::Bstr(c.code) : com::Bstr();
        // 7 is neither VARIANT_TRUE (-1) nor VARIANT_FALSE (0), so a member that returned S_OK
        // without writing its result would fail the comparison.
        VARIANT_BOOL present = 7;
        ASSERT_EQ(man->ValorePresente(code.get(), &present), S_OK);
        EXPECT_EQ(present, c.present);
    }

    // What the element's category took from the shared definition.
    TW9comCategoriaCST* cst = dressing_->Categoria("MAN").OBJCategoria();
    // The fields are written directly into the element's object after man was taken. The getters
    // below can show them only if the wrapper reads the object at each call and keeps no copy. The
    // pointer is borrowed from the category and is not released here.
    cst->Fsg_dim_riduzione1 = "X";
    cst->Ffg_coordinata2 = 3;
    cst->Fformato_valore = "0.00";
    cst->Fn_valore_massimo = "900";
    cst->Ffg_almeno_un_valore = 1;
    EXPECT_EQ(Text(man.get(), &ivkcategoria::get_sg_dim_riduzione1), "X");
    EXPECT_EQ(Number(man.get(), &ivkcategoria::get_fg_coordinata2), 3);
    EXPECT_EQ(Text(man.get(), &ivkcategoria::get_formato_valore), "0.00");
    EXPECT_EQ(Text(man.get(), &ivkcategoria::get_n_valore_massimo), "900");
    // The minimum was left alone, so an empty text here shows that it is not confused with the
    // maximum of 900 set above.
    EXPECT_EQ(Text(man.get(), &ivkcategoria::get_n_valore_minimo), "");
    EXPECT_EQ(Number(man.get(), &ivkcategoria::get_fg_almeno_un_valore), 1);
}

// ---------------------------------------------------------------- freed objects

// Every member of a wrapper whose object is gone: E_UNEXPECTED with the text, the out parameter
// null, and nothing reached (the sanitizers watch).
void ExpectFreed(ivkcategoria* categoria) {
    SCOPED_TRACE("category");
    BSTR text = reinterpret_cast<BSTR>(0x1);
    LONG n = 7;
    ivklistavalore* lista = reinterpret_cast<ivklistavalore*>(0x1);
    com::Bstr value("NER");
    // A braced list is evaluated from left to right, so the calls run in this order and the error
    // read below is the one left by get_file_disegno. The list mixes plain getters, a put, a
    // method that changes the choices, a child list and a lookup.
    const HRESULT results[] = {categoria->get_c_categoria(&text),
                               categoria->get_fg_tipo_gruppo(&n),
                               categoria->put_c_valore_impostato(value.get()),
                               categoria->AggiungiValoreMultiplo(value.get()),
                               categoria->get_ListaValori(&lista),
                               categoria->GetValoreDaNValore(value.get(), &text),
                               categoria->get_file_disegno(&text)};
    for (HRESULT hr : results)
        EXPECT_EQ(hr, E_UNEXPECTED);
    EXPECT_EQ(text, nullptr);
    EXPECT_EQ(lista, nullptr);
    const com::ErrorDetails error = TakeError();
    EXPECT_EQ(error.description, std::string(automation::kOggettoLiberato) + "\r\n");
    EXPECT_EQ(error.guid, IID_ivkcategoria);
}

void ExpectFreed(ivklistavalore* lista) {
    SCOPED_TRACE("value list");
    LONG n = 7;
    ivkvalore* valore = reinterpret_cast<ivkvalore*>(0x1);
    EXPECT_EQ(lista->get_Count(&n), E_UNEXPECTED);
    // Position 0 was valid while the list lived. The text checked below must be the freed-object
    // one, which shows that the wrapper notices the missing object before it looks at the range.
    EXPECT_EQ(lista->GetValore(0, &valore), E_UNEXPECTED);
    EXPECT_EQ(valore, nullptr);
    EXPECT_EQ(TakeError().description, std::string(automation::kOggettoLiberato) + "\r\n");
}

void ExpectFreed(ivkvalore* valore) {
    SCOPED_TRACE("value");
    BSTR text = reinterpret_cast<BSTR>(0x1);
    LONG n = 7;
    ivkvalore* other = reinterpret_cast<ivkvalore*>(0x1);
    EXPECT_EQ(valore->get_c_valore(&text), E_UNEXPECTED);
    EXPECT_EQ(valore->get_fg_stato_variante(&n), E_UNEXPECTED);
    EXPECT_EQ(valore->get_c_valore_fp(&text), E_UNEXPECTED);
    // This member hands out another value wrapper. On a freed object it must give null and must
    // not wrap something that no longer exists.
    EXPECT_EQ(valore->get_ValoreNonSignificativo(&other), E_UNEXPECTED);
    EXPECT_EQ(text, nullptr);
    EXPECT_EQ(other, nullptr);
    EXPECT_EQ(TakeError().description, std::string(automation::kOggettoLiberato) + "\r\n");
}

TEST_F(CategoryWrapper, WrappersKeptAfterTheElementIsReleasedReportTheObjectFreed) {
    Load();
    com::ComPtr<ivklistacategoria> categorie = Categories();
    com::ComPtr<ivkcategoria> man = Category(1);
    com::ComPtr<ivklistavalore> values = Property(man.get(), &ivkcategoria::get_ListaValori);
    com::ComPtr<ivklistacategoria> depends =
        Property(man.get(), &ivkcategoria::get_ListaCategorieDaCuiDipendo);
    // The deepest wrapper of the chain: category, then its value list, then one value. Each level
    // is checked on its own below, because each must notice the release without help from the
    // level above.
    com::ComPtr<ivkvalore> m01 = Item(values.get(), &ivklistavalore::GetValore, 0);

    // The references held by the wrappers keep the wrappers alive, not the element behind them.
    dressing_.reset(); // the element goes, with its dressing and categories

    ExpectFreed(man.get());
    ExpectFreed(values.get());
    ExpectFreed(m01.get());
    for (ivklistacategoria* list : {categorie.get(), depends.get()}) {
        LONG n = 7;
        // The marker is set again in each round, so the null written for the first list cannot
        // pass for the second list's result.
        ivkcategoria* categoria = reinterpret_cast<ivkcategoria*>(0x1);
        EXPECT_EQ(list->get_Count(&n), E_UNEXPECTED);
        EXPECT_EQ(list->GetCategoria(0, &categoria), E_UNEXPECTED);
        EXPECT_EQ(categoria, nullptr);
        EXPECT_EQ(TakeError().description, std::string(automation::kOggettoLiberato) + "\r\n");
    }
}

TEST_F(CategoryWrapper, CategoriesTheDressingFreesWhileTheElementLivesAreReportedFreed) {
    Load();
    com::ComPtr<ivklistacategoria> categorie = Categories();
    com::ComPtr<ivkcategoria> col = Category(0);
    com::ComPtr<ivklistavalore> values = Property(col.get(), &ivkcategoria::get_ListaValori);
    com::ComPtr<ivkvalore> bia = Item(values.get(), &ivklistavalore::GetValore, 0);

    // The dressing frees its categories (as a new article does) and makes new ones. The freed
    // memory is held meanwhile, so that the new categories cannot take the old addresses.
    dressing_->ListaCategorie().LiberaOggetti();
    std::vector<std::unique_ptr<char[]>> held;
    // Two blocks, as many as the categories just freed, and each of a category's size. They stay
    // allocated until the test ends, so they are still held when Carica() makes the new
    // categories.
    for (int i = 0; i < 2; ++i)
        held.push_back(std::make_unique<char[]>(sizeof(TW9comCategoria)));
    dressing_->Carica();

    // The element and its dressing are alive here, so it is not enough for a wrapper to ask
    // whether the element still exists: it must know that its own category has gone.
    ExpectFreed(col.get());
    ExpectFreed(values.get());
    ExpectFreed(bia.get());
    // The list of the dressing is the element's and shows the new categories.
    EXPECT_EQ(Number(categorie.get(), &ivklistacategoria::get_Count), 2);
    // Position 0 is COL again, but as a new object reached through a new wrapper. The old col
    // wrapper keeps failing and does not attach itself to the category of the same code.
    EXPECT_EQ(Text(Item(categorie.get(), &ivklistacategoria::GetCategoria, 0).get(),
                   &ivkcategoria::get_c_categoria),
              "COL");
}

} // namespace
