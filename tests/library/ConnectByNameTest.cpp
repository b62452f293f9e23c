// A root object connected again, to another database, as a scripting host does it: the library
// loaded with dlopen and every member called by name. Database A is the demo; database B is the
// demo with the base cabinet BASE60 described otherwise, its walnut door ruling out the 128 mm bar
// handle (A rules out the 160 mm one) and 500 points for the cabinet in price list PUB2026 (A has
// 400). After the second connect whatever the root object makes reads B, while what it made before
// stays as it was; the price-list articles read from the first database go, as on Reset.
#include "ByNameProva.h"

#include <string>

namespace {

using bynametest::Object;
using bynametest::Outcome;
using bynametest::Text;

class ConnectByName : public bynametest::LibraryByName {
protected:
    void SetUp() override {
        LibraryByName::SetUp();
        data::sqlite::ApplyDataFolder(other_.Connection(), fixtures::SchemaFolder() + "/demo");
        other_.Exec("UPDATE art_generali SET ds_estesa = 'Altra base' WHERE c_articolo = 'BASE60'");
        other_.Exec("UPDATE regole_vestizione SET c_valore = 'B128' WHERE n_riga = 2");
        other_.Exec(
            "UPDATE delta_punti_testa SET n_delta_punti_attuale = 500 WHERE c_listino = 'PUB2026' AND "
            "c_articolo = 'BASE60'");
        other_.Disconnect();
    }

    void ConnectToTheOther() const { root_.Call("ConnettiLocalDB", {Text(""), Text(other_.Path())}); }

    // The handles a walnut door admits.
    static std::string HandlesWithWalnut(const Object& element) {
        const Outcome chosen = Category(element, "FIN_ANTA").Put("c_valore_impostato", Text("NOCE"));
        EXPECT_EQ(chosen.hr, S_OK) << chosen.description;
        return Codes(Category(element, "MANIGLIA").CallObject("ListaValori", DISPATCH_PROPERTYGET));
    }
    // The element priced in PUB2026, in euro.
    static double Price(const Object& element) {
        Object price = element.CallObject("prezzo", DISPATCH_PROPERTYGET);
        EXPECT_EQ(price.Put("c_listino", Text("PUB2026")).hr, S_OK);
        EXPECT_EQ(price.Put("c_valuta", Text("EUR")).hr, S_OK);
        element.Call("CalcolaPrezzo");
        return price.GetReal("n_prezzo_listino");
    }
    // The root object's own price object priced for the cabinet with the 128 mm bar handle.
    double RootPriceWithTheBarHandle() const {
        Object price = RootPrice();
        price.Call("Init");
        price.Call("AddVariante", {Text("MANIGLIA"), Text("MANIGLIA"), Text("B128")});
        price.Call("CalcolaDataListino");
        price.Call("CalcolaPrezzo");
        return price.GetReal("n_prezzo_listino");
    }

    fixtures::TestDatabase other_;
};

// Prices: (400 + 12) x 1.13 = 465.56 in A, (500 + 12) x 1.13 = 578.56 in B, one decimal kept.
TEST_F(ConnectByName, AfterAConnectToAnotherDatabaseNewElementsReadItsDescriptionRulesAndPrices) {
    Object before = BaseCabinet();
    ASSERT_EQ(before.GetText("ds_estesa"), "Base 1 anta L 60 P 58 H 72");
    ASSERT_DOUBLE_EQ(Price(before), 465.6);
    ASSERT_EQ(HandlesWithWalnut(before), "B128");
    ASSERT_DOUBLE_EQ(RootPriceWithTheBarHandle(), 465.6);
    Object list = root_.CallObject("NuovoListino", DISPATCH_METHOD, {Text("PUB2026")});
    ASSERT_EQ(list.GetText("c_listino"), "PUB2026");

    ConnectToTheOther();
    // The price list's articles read from A went with the caches, as on Reset.
    bynametest::ExpectFreed(list.Invoke("c_listino", DISPATCH_PROPERTYGET), "the price list");

    Object after = BaseCabinet();
    EXPECT_EQ(after.GetText("ds_estesa"), "Altra base");
    EXPECT_DOUBLE_EQ(Price(after), 578.6);
    EXPECT_EQ(HandlesWithWalnut(after), "B160");
    EXPECT_DOUBLE_EQ(RootPriceWithTheBarHandle(), 578.6);

    // The element made before the connect is as it was, and its wrappers work.
    EXPECT_EQ(before.GetText("ds_estesa"), "Base 1 anta L 60 P 58 H 72");
    EXPECT_EQ(before.GetText("c_articolo"), "BASE60");
    EXPECT_EQ(Codes(Category(before, "MANIGLIA").CallObject("ListaValori", DISPATCH_PROPERTYGET)), "B128");
    EXPECT_DOUBLE_EQ(before.CallObject("prezzo", DISPATCH_PROPERTYGET).GetReal("n_prezzo_listino"), 465.6);
    const Outcome chosen = Category(before, "FIN_ANTA").Put("c_valore_impostato", Text("GRAFITE"));
    EXPECT_EQ(chosen.hr, S_OK) << chosen.description;
    EXPECT_EQ(Codes(Category(before, "MANIGLIA").CallObject("ListaValori", DISPATCH_PROPERTYGET)),
              "B128 B160 GOLA");
    EXPECT_EQ(root_.CallObject("GetElemento", DISPATCH_METHOD, {bynametest::I4(1)}).GetText("ds_estesa"),
              "Base 1 anta L 60 P 58 H 72");

    // Back on A, a new element reads A again.
    root_.Call("ConnettiLocalDB", {Text(""), Text(db_.Path())});
    Object again = BaseCabinet();
    EXPECT_EQ(again.GetText("ds_estesa"), "Base 1 anta L 60 P 58 H 72");
    EXPECT_DOUBLE_EQ(Price(again), 465.6);
    EXPECT_EQ(HandlesWithWalnut(again), "B128");
}

} // namespace
