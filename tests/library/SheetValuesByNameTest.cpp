// An element's sheet values end to end as a scripting host reaches them: the library loaded with
// dlopen, every member called by name on a fresh copy of the demo database. The demo's base cabinet
// BASE60 (family CUCINA, model ALBA) dresses with door finish, carcass finish and handle; sheet
// 00000003 is its graphite configuration with the 160 mm bar. A walnut door takes 15 working days
// (lead-time rule 2), any other cabinet 10 (rule 1); the 128 mm bar adds 2.
#include "ByNameProva.h"

#include <cstdint>
#include <string>
#include <utility>

namespace {

using bynametest::I4;
using bynametest::Object;
using bynametest::Outcome;
using bynametest::Text;

class SheetValuesByName : public bynametest::LibraryByName {
protected:
    // The values the walnut configuration is given one by one, as the caller spells them.
    static void GiveValues(const Object& element, const char* door, const char* category = "FIN_ANTA",
                           const char* group = "FINITURA") {
        element.Call("AddVarianteScheda", {Text(category), Text(group), Text(door)});
        element.Call("AddVarianteScheda", {Text("FIN_CASSA"), Text("FINITURA"), Text("BIANCO")});
        element.Call("AddVarianteScheda", {Text("MANIGLIA"), Text("MANIGLIA"), Text("B128")});
    }
    static void ChooseWalnut(const Object& element) {
        const Outcome chosen = Category(element, "FIN_ANTA").Put("c_valore_impostato", Text("NOCE"));
        EXPECT_EQ(chosen.hr, S_OK) << chosen.description;
    }
    // The element's delivery date for the demo's customer and the log of its calculation.
    std::pair<double, std::string> Delivery(const Object& element) const {
        const auto [date, log] = DeliveryForTheDemoCustomer(root_, element);
        EXPECT_EQ(date.hr, S_OK) << date.description;
        return {date.result.vt == VT_DATE ? date.result.date : -1, log};
    }
    // The element's sheet computed (CalcolaDati), its code.
    static std::string Sheet(const Object& element) {
        element.Call("CalcolaDati");
        return element.GetText("c_scheda");
    }
    // "FIN_ANTA=NOCE/FINITURA ..." for a stored sheet: its values with their groups, by category.
    std::string StoredValues(const std::string& code) {
        return db_
            .Scalar("SELECT group_concat(c_categoria || '=' || c_valore || '/' || c_gruppo_categoria, ' ') "
                    "FROM (SELECT * FROM schede_tecniche_categorie WHERE c_scheda = '" +
                    code + "' ORDER BY c_categoria)")
            .AsString();
    }
    std::string StoredDescription(const std::string& code) {
        return db_.Scalar("SELECT ds_estesa_scheda FROM schede_tecniche WHERE c_scheda = '" + code + "'")
            .AsString();
    }
};

// Each explosion for stock gives the element the values of the root's sheet once, whether its list
// was empty or held the values its dressing computed (the white finishes and the 128 mm bar).
TEST_F(SheetValuesByName, EveryExplosionForStockLeavesTheRootsSheetValuesOnce) {
    for (const bool computed : {false, true}) {
        SCOPED_TRACE(computed ? "after CalcolaDati" : "no values before");
        Object element = BaseCabinet();
        if (computed) {
            element.Call("CalcolaDati");
            EXPECT_EQ(SheetValues(element), "FIN_ANTA=BIANCO FIN_CASSA=BIANCO MANIGLIA=B128");
        }
        for (int call = 1; call <= 4; ++call) {
            SCOPED_TRACE(call);
            element.Call("EsplosioneScalarePerMTS", {Text("BASE60"), Text("00000003")});
            EXPECT_EQ(SheetValues(element), "FIN_ANTA=GRAFITE FIN_CASSA=GRAFITE MANIGLIA=B160");
        }
    }
}

// A value given for a category the list holds takes the old value's place; the sheet then stores
// one value per category.
TEST_F(SheetValuesByName, AValueGivenForACategoryTheListHoldsReplacesIt) {
    Object element = BaseCabinet();
    EXPECT_EQ(StoredValues(Sheet(element)),
              "FIN_ANTA=BIANCO/FINITURA FIN_CASSA=BIANCO/FINITURA MANIGLIA=B128/MANIGLIA");
    element.Call("AddVarianteScheda", {Text("FIN_ANTA"), Text("FINITURA"), Text("NOCE")});
    EXPECT_EQ(SheetValues(element), "FIN_ANTA=NOCE FIN_CASSA=BIANCO MANIGLIA=B128");
    element.Call("AddVarianteScheda", {Text("MANIGLIA"), Text("MANIGLIA"), Text("B160")});
    element.Call("AddVarianteScheda", {Text("FIN_ANTA"), Text("FINITURA"), Text("ROVERE")});
    EXPECT_EQ(SheetValues(element), "FIN_ANTA=ROVERE FIN_CASSA=BIANCO MANIGLIA=B160");
    const std::string sheet = Sheet(element);
    EXPECT_EQ(StoredValues(sheet),
              "FIN_ANTA=ROVERE/FINITURA FIN_CASSA=BIANCO/FINITURA MANIGLIA=B160/MANIGLIA");
    EXPECT_EQ(StoredDescription(sheet), "CUCINA ALBA 0 0 0 Anta Rovere");
    EXPECT_EQ(SheetValues(element), "FIN_ANTA=ROVERE FIN_CASSA=BIANCO MANIGLIA=B160");
}

// The walnut configuration chosen in the dressing and the same values given to the sheet one by one
// are priced alike, find one sheet and are dated by the same rule (the walnut door's), whatever day
// the test runs.
TEST_F(SheetValuesByName, ValuesGivenToTheSheetAreDatedAsTheSameChoicesInTheDressing) {
    Object chosen = BaseCabinet();
    ChooseWalnut(chosen);
    EXPECT_EQ(PriceForTheDemoCustomer(chosen), 536);
    const std::string sheet = Sheet(chosen);
    const auto [chosenDay, chosenLog] = Delivery(chosen);
    EXPECT_NE(chosenLog.find("Lead Time Base: id regola <2>"), std::string::npos) << chosenLog;

    Object given = BaseCabinet();
    GiveValues(given, "NOCE");
    EXPECT_EQ(PriceForTheDemoCustomer(given), 536);
    EXPECT_EQ(Sheet(given), sheet);
    const auto [givenDay, givenLog] = Delivery(given);
    EXPECT_EQ(givenDay, chosenDay);
    EXPECT_EQ(givenLog, chosenLog);
}

// Codes given in other letters are stored as the catalogue spells them: the sheet the values given
// one by one make first holds the same values and description as the one a choice in the dressing
// would have made, and the choice finds it. Each case has a width of its own, so makes its own sheet.
TEST_F(SheetValuesByName, CodesGivenInOtherLettersAreStoredAsTheCatalogueSpellsThem) {
    struct Case {
        const char* category;
        const char* group;
        const char* door;
        double width;
    } cases[] = {
        {"FIN_ANTA", "FINITURA", "noce", 700},
        {"fin_anta", "Finitura", "Noce", 800},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.category + std::string("/") + c.group + "/" + c.door);
        Object given = BaseCabinet();
        EXPECT_EQ(given.Put("n_dim_1", bynametest::R8(c.width)).hr, S_OK);
        given.Call("LeggiVestizione");
        GiveValues(given, c.door, c.category, c.group);
        const std::string sheet = Sheet(given);
        EXPECT_EQ(StoredValues(sheet),
                  "FIN_ANTA=NOCE/FINITURA FIN_CASSA=BIANCO/FINITURA MANIGLIA=B128/MANIGLIA");
        const std::string width = std::to_string(static_cast<int>(c.width));
        EXPECT_EQ(StoredDescription(sheet), "CUCINA ALBA " + width + " 0 0 Anta Noce");

        Object chosen = BaseCabinet();
        EXPECT_EQ(chosen.Put("n_dim_1", bynametest::R8(c.width)).hr, S_OK);
        chosen.Call("LeggiVestizione");
        ChooseWalnut(chosen);
        EXPECT_EQ(Sheet(chosen), sheet);
    }
}

} // namespace
