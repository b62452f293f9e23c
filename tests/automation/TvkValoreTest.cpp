// The value wrappers: values reached through a category (their state is the category's, their
// non-significant value carries the same category) and values of a list without category (as the
// root object's technical-value lists give them): the members, the text of the numeric value,
// positions outside the list and the price band of a value without category.
#include "automation/WrapperProva.h"

#include "automation/TvkValore.h"
#include "dressing/TW9comVestizioneBase.h"
#include "dressing/TW9comVestizioneCST.h"
#include "platform/rtl/DateTime.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

using namespace wrappertest;

class ValueWrapper : public ::testing::Test, public wrappertest::DressedElement {};

TEST_F(ValueWrapper, ValuesOfACategoryWithTheirStateAndNonSignificantValue) {
    db_.Exec("UPDATE griglie_varianti SET fg_stato_variante = 3 WHERE c_valore = 'NER'");
    Load();
    com::ComPtr<ivklistavalore> values = Property(Category(0).get(), &ivkcategoria::get_ListaValori);
    com::ComPtr<ivkvalore> bia = Item(values.get(), &ivklistavalore::GetValore, 0);
    com::ComPtr<ivkvalore> ner = Item(values.get(), &ivklistavalore::GetValore, 1);
    EXPECT_EQ(Text(bia.get(), &ivkvalore::get_c_valore), "BIA");
    EXPECT_EQ(Text(bia.get(), &ivkvalore::get_ds_valore), "Valore BIA");
    EXPECT_EQ(Text(bia.get(), &ivkvalore::get_c_valore_non_significativo), "BIA");
    EXPECT_EQ(Number(bia.get(), &ivkvalore::get_fg_significativo), 1);
    EXPECT_EQ(Number(bia.get(), &ivkvalore::get_fg_a_catalogo), 1);
    EXPECT_EQ(Number(ner.get(), &ivkvalore::get_fg_stato_variante), 3);
    EXPECT_EQ(Text(bia.get(), &ivkvalore::get_n_valore), "") << "no numeric value";
    EXPECT_EQ(Text(bia.get(), &ivkvalore::get_c_valore_fp), "") << "the category has no price bands";
    EXPECT_EQ(Text(bia.get(), &ivkvalore::get_c_categoria_fp), "");

    // Its own non-significant value: null with S_OK.
    ivkvalore* none = reinterpret_cast<ivkvalore*>(0x1);
    ASSERT_EQ(bia->get_ValoreNonSignificativo(&none), S_OK);
    EXPECT_EQ(none, nullptr);

    // NER standing for the non-significant BIA: the wrapper of BIA carries the same category.
    TW9comvalore* nerObject = dressing_->Categoria("COL").ListaValori().GetDaValore("NER");
    nerObject->Fc_valore_non_sign = "BIA";
    com::ComPtr<ivkvalore> nonSignificant = Property(ner.get(), &ivkvalore::get_ValoreNonSignificativo);
    ASSERT_TRUE(nonSignificant);
    EXPECT_EQ(Text(nonSignificant.get(), &ivkvalore::get_c_valore), "BIA");
    nerObject->Fc_valore_non_sign = "ZZZ";
    ivkvalore* missing = reinterpret_cast<ivkvalore*>(0x1);
    ASSERT_EQ(ner->get_ValoreNonSignificativo(&missing), S_OK);
    EXPECT_EQ(missing, nullptr) << "a non-significant code not in the definition";

    // Released with the element: the value reached through the non-significant one too.
    dressing_.reset();
    BSTR text = reinterpret_cast<BSTR>(0x1);
    EXPECT_EQ(nonSignificant->get_c_valore(&text), E_UNEXPECTED);
    EXPECT_EQ(text, nullptr);
}

// A list that owns its values and has no category, owned by a std::shared_ptr as the hub's
// caches hold theirs.
std::shared_ptr<TW9comListaValori> ListWithoutCategory() {
    auto list = std::make_shared<TW9comListaValori>(nullptr, nullptr, true);
    list->AddValore("TXT", "TXT", "", 0, 1, 2, 10, 20, 30, 1, 0, 0, rtl::Variant(std::string("alto")),
                    "legno.png");
    list->AddValore("NUM", "NUM", "", 0, 0, 0, 0, 0, 0, 0, 0, 0, rtl::Variant(12.5), "");
    list->AddValore("NUL", "NUL", "", 0, 0, 0, 0, 0, 0, 0, 0, 0, rtl::Variant(), "");
    list->GetValore(0)->Fc_valore_alt = "ALT";
    list->GetValore(0)->Fdt_validita_da = rtl::EncodeDate(2024, 3, 1);
    return list;
}

TEST_F(ValueWrapper, ValuesOfAListWithoutCategory) {
    std::shared_ptr<TW9comListaValori> owner = ListWithoutCategory();
    com::ComPtr<ivklistavalore> list = com::MakeObject<TvkListaValore>(
        automation::Target<TW9comListaValori>(owner), automation::Target<TW9comCategoria>());
    EXPECT_EQ(Number(list.get(), &ivklistavalore::get_Count), 3);
    com::ComPtr<ivkvalore> txt = Item(list.get(), &ivklistavalore::GetValore, 0);
    EXPECT_EQ(Text(txt.get(), &ivkvalore::get_n_valore), "alto");
    EXPECT_EQ(Text(Item(list.get(), &ivklistavalore::GetValore, 1).get(), &ivkvalore::get_n_valore), "12.5");
    EXPECT_EQ(Text(Item(list.get(), &ivklistavalore::GetValore, 2).get(), &ivkvalore::get_n_valore), "");
    EXPECT_EQ(Number(txt.get(), &ivkvalore::get_n_R), 10);
    EXPECT_EQ(Number(txt.get(), &ivkvalore::get_n_G), 20);
    EXPECT_EQ(Number(txt.get(), &ivkvalore::get_n_B), 30);
    EXPECT_EQ(Number(txt.get(), &ivkvalore::get_fg_stato_variante), 2) << "its own state: no category";
    EXPECT_EQ(Text(txt.get(), &ivkvalore::get_texture), "legno.png");
    EXPECT_EQ(Text(txt.get(), &ivkvalore::get_c_valore_alt), "ALT");
    EXPECT_EQ(Text(txt.get(), &ivkvalore::get_ds_abbr_valore), "") << "no definition to read it from";
    EXPECT_EQ(Text(txt.get(), &ivkvalore::get_c_gruppo_categoria_fp), "") << "no category, no price band";
    DATE from = 0;
    ASSERT_EQ(txt->get_dt_validita_da_sv(&from), S_OK);
    EXPECT_EQ(from, rtl::EncodeDate(2024, 3, 1));

    for (LONG outside : {-1, 3}) {
        SCOPED_TRACE(outside);
        ivkvalore* value = reinterpret_cast<ivkvalore*>(0x1);
        EXPECT_EQ(list->GetValore(outside, &value), E_UNEXPECTED);
        EXPECT_EQ(value, nullptr);
        const com::ErrorDetails error = TakeError();
        EXPECT_EQ(error.description, "List index out of bounds (" + std::to_string(outside) + ")\r\n");
        EXPECT_EQ(error.guid, IID_ivklistavalore);
    }

    owner.reset(); // the hub's Reset
    LONG n = 0;
    EXPECT_EQ(list->get_Count(&n), E_UNEXPECTED);
    EXPECT_EQ(txt->get_n_R(&n), E_UNEXPECTED);
    EXPECT_EQ(TakeError().description, std::string(automation::kOggettoLiberato) + "\r\n");
}

// The root object's technical-value lists: a copy the wrapper owns, which the hub's Reset (the
// cached list freed) does not take away.
TEST(ValueListCopy, ACopyOfACachedListStaysReadableAfterTheCacheIsFreed) {
    std::shared_ptr<TW9comListaValori> cached = ListWithoutCategory();
    com::ComPtr<ivklistavalore> list = TvkListaValore::CopiaSenzaCategoria(*cached);
    cached.reset();
    EXPECT_EQ(Codes(list.get()), "TXT,NUM,NUL");
    com::ComPtr<ivkvalore> txt = Item(list.get(), &ivklistavalore::GetValore, 0);
    EXPECT_EQ(Text(txt.get(), &ivkvalore::get_n_valore), "alto");
    EXPECT_EQ(Text(txt.get(), &ivkvalore::get_c_valore_alt), "ALT");
    EXPECT_EQ(Number(txt.get(), &ivkvalore::get_n_B), 30);
    EXPECT_EQ(Number(txt.get(), &ivkvalore::get_fg_stato_variante), 2);
    EXPECT_EQ(Text(Item(list.get(), &ivklistavalore::GetValore, 1).get(), &ivkvalore::get_n_valore), "12.5");
    DATE from = 0;
    ASSERT_EQ(txt->get_dt_validita_da_sv(&from), S_OK);
    EXPECT_EQ(from, rtl::EncodeDate(2024, 3, 1));
}

} // namespace
