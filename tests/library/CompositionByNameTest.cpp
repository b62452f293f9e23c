// Compositions end to end as a scripting host reaches them: the library loaded with dlopen, every
// object reached and every member called by name on a fresh copy of the demo database whose
// children have prices of their own ("kids": in PUB2026 a side 20 points, a door 50, the 128 mm
// handle 7, a hinge 3.3, each less before the 2026 release; in CH2026 22, 55, 8 and 3.5), and
// with a door whose width above 500 mm adds 0.1 point a millimetre ("kd"). Each test compares the
// two ways a host reaches one configuration: the composition (CalcolaPrezziComposizione) of the
// cabinet exploded, priced, changed and composed again, and the same configuration made afresh.
#include "ByNameProva.h"

#include "platform/rtl/DateTime.h"

#include <cstdio>
#include <string>
#include <vector>

namespace {

using bynametest::ChildOf;
using bynametest::Date;
using bynametest::I4;
using bynametest::Object;
using bynametest::Outcome;
using bynametest::R8;
using bynametest::Text;

class CompositionByName : public bynametest::LibraryByName {
protected:
    // Children with prices of their own.
    void Kids() {
        db_.Exec("INSERT INTO delta_punti_testa (c_listino, c_articolo, c_famiglia, c_modello, "
                 "n_delta_punti_attuale, n_delta_punti_passato_1, fg_tipo_calcolo_prezzo) VALUES "
                 "('PUB2026','FIANCO','*','*',20,18,1), ('PUB2026','ANTA','*','*',50,45,1), "
                 "('PUB2026','MAN128','*','*',7,6,1), ('PUB2026','CERNIERA','*','*',3.3,3,1), "
                 "('CH2026','FIANCO','*','*',22,22,1), ('CH2026','ANTA','*','*',55,55,1), "
                 "('CH2026','MAN128','*','*',8,8,1), ('CH2026','CERNIERA','*','*',3.5,3.5,1)");
    }
    // Kids, and a door whose width above 500 mm adds 0.1 point a millimetre.
    void KidsWithDoorWidths() {
        Kids();
        db_.Exec("INSERT INTO delta_punti_dimensioni (c_listino, c_articolo, c_famiglia, c_modello, "
                 "n_progressivo, fg_dimensione, n_dim_min, n_dim_max, fg_estremi, fg_proporzionale, "
                 "n_delta_punti_attuale, n_delta_punti_passato_1) VALUES "
                 "('PUB2026','ANTA','*','*',1,0,500,1200,3,1,0.1,0.1)");
    }
    // The element's price object set to PUB2026 in euro for customer 1001 of brand CD (customer 0
    // of no brand with `forTheCustomer` false).
    static Object PriceInputs(const Object& element, bool forTheCustomer = true) {
        Object price = element.CallObject("prezzo", DISPATCH_PROPERTYGET);
        EXPECT_EQ(price.Put("c_listino", Text("PUB2026")).hr, S_OK);
        EXPECT_EQ(price.Put("c_valuta", Text("EUR")).hr, S_OK);
        if (forTheCustomer) {
            EXPECT_EQ(price.Put("c_cliente", I4(1001)).hr, S_OK);
            EXPECT_EQ(price.Put("c_marchio", Text("CD")).hr, S_OK);
        }
        return price;
    }
    static double Priced(const Object& element) {
        element.Call("CalcolaPrezzo");
        return element.CallObject("prezzo", DISPATCH_PROPERTYGET).GetReal("n_prezzo_listino");
    }
    static double Composed(const Object& element) {
        element.Call("CalcolaPrezziComposizione");
        return element.GetReal("n_prezzo_listino_composizione");
    }
    // The element priced, then composed.
    static double PricedAndComposed(const Object& element) {
        element.Call("CalcolaPrezzo");
        return Composed(element);
    }
    // The demo's cabinet, dressed, with its price inputs, exploded.
    Object ExplodedCabinet() const {
        Object cabinet = BaseCabinet();
        PriceInputs(cabinet);
        cabinet.Call("EsplosioneScalare");
        return cabinet;
    }
    // "FIANCO:2 ANTA:2 ..." the children's slots used by their last price.
    static std::string ChildrenSlots(const Object& element) {
        Object children = element.CallObject("ListaElementiFigli", DISPATCH_PROPERTYGET);
        std::string text;
        const std::int32_t count = children.GetInteger("Count");
        for (std::int32_t i = 0; i < count; ++i) {
            Object child = children.CallObject("GetElemento", DISPATCH_METHOD, {I4(i)});
            text +=
                (i ? " " : "") + child.GetText("c_articolo") + ":" +
                std::to_string(
                    child.CallObject("prezzo", DISPATCH_PROPERTYGET).GetInteger("fg_tipo_delta_punti_usato"));
        }
        return text;
    }
    static void ExpectRefused(const Object& object, const std::string& member, const std::string& text) {
        Outcome o = object.Invoke(member, DISPATCH_METHOD);
        EXPECT_EQ(o.hr, DISP_E_EXCEPTION) << member;
        EXPECT_EQ(o.scode, E_UNEXPECTED) << member;
        EXPECT_NE(o.description.find(text), std::string::npos) << member << ": " << o.description;
        VariantClear(&o.result);
    }
};

// A change of a dimension prices the element again, whatever its sheet: the cabinet whose dressing
// was never read (it has no sheet of its own), a door alone, and a door of an exploded cabinet
// (which stands for its node's sheet until a dimension changes) are each given, after the change,
// what the same element given the dimension first is given.
TEST_F(CompositionByName, AChangedDimensionPricesTheElementAgainAsOneMadeWithIt) {
    KidsWithDoorWidths();
    const struct {
        const char* article;
        const char* family; // and model: none for the door
        const char* model;
        bool forTheCustomer;
        double width, priced, wider, pricedWider;
    } elements[] = {
        // 400 points x 1.13; 440 x 1.13 = 497.2, rounded up for the customer.
        {"BASE60", "CUCINA", "ALBA", true, 600, 452, 800, 498},
        // 50 points and 0.1 a millimetre above 500: 59.6 x 1.13 = 67.348; 79.6 x 1.13 = 89.948.
        {"ANTA", nullptr, nullptr, false, 596, 67.3, 796, 89.9},
    };
    for (const auto& e : elements) {
        SCOPED_TRACE(e.article);
        // A new element of the article, its dressing never read, at a width.
        const auto made = [&](double width) {
            Object element = root_.CallObject("NuovoElemento", DISPATCH_METHOD);
            element.Call("SetArticolo", {Text(e.article)});
            if (e.family) {
                EXPECT_EQ(element.Put("c_famiglia", Text(e.family)).hr, S_OK);
                EXPECT_EQ(element.Put("c_modello", Text(e.model)).hr, S_OK);
            }
            PriceInputs(element, e.forTheCustomer);
            EXPECT_EQ(element.Put("n_dim_1", R8(width)).hr, S_OK);
            return element;
        };
        EXPECT_DOUBLE_EQ(Priced(made(e.wider)), e.pricedWider);
        Object element = made(e.width);
        ASSERT_DOUBLE_EQ(Priced(element), e.priced);
        ASSERT_EQ(element.Put("n_dim_1", R8(e.wider)).hr, S_OK);
        EXPECT_DOUBLE_EQ(Priced(element), e.pricedWider);
    }

    // The exploded cabinet's door made 200 mm wider and back: the composition follows each time.
    Object exploded = ExplodedCabinet();
    ASSERT_DOUBLE_EQ(PricedAndComposed(exploded), 594);
    Object child = ChildOf(exploded, "ANTA");
    Object childPrice = child.CallObject("prezzo", DISPATCH_PROPERTYGET);
    ASSERT_DOUBLE_EQ(childPrice.GetReal("n_prezzo_listino"), 67.3);
    ASSERT_EQ(child.Put("n_dim_1", R8(796)).hr, S_OK);
    EXPECT_DOUBLE_EQ(PricedAndComposed(exploded), 616);
    EXPECT_DOUBLE_EQ(childPrice.GetReal("n_prezzo_listino"), 89.9);
    ASSERT_EQ(child.Put("n_dim_1", R8(596)).hr, S_OK);
    EXPECT_DOUBLE_EQ(PricedAndComposed(exploded), 594);
    EXPECT_DOUBLE_EQ(childPrice.GetReal("n_prezzo_listino"), 67.3);
}

// The cabinet's time slot handed down to its children by one composition goes with it: back to the
// slot of the releases (-1), the cabinet and its children are priced as a cabinet never given
// another slot; a slot the caller gave a child itself stays.
TEST_F(CompositionByName, ASlotTheRootHandedDownGoesBackWithTheRootsOwn) {
    Kids();
    const auto composedAt = [](const Object& cabinet, int slot) {
        EXPECT_EQ(cabinet.Put("fg_tipo_delta_punti", I4(slot)).hr, S_OK);
        return PricedAndComposed(cabinet);
    };
    const double fresh = PricedAndComposed(ExplodedCabinet());
    const double freshAt2 = composedAt(ExplodedCabinet(), 2);
    EXPECT_DOUBLE_EQ(fresh, 583);
    EXPECT_DOUBLE_EQ(freshAt2, 548);

    Object cabinet = ExplodedCabinet();
    const struct {
        int slot;
        double composed;
        const char* children;
    } steps[] = {
        {-1, fresh, "FIANCO:1 FONDO:1 SCHIENA:1 RIPIANO:1 ANTA:1 CERNIERA:1 MAN128:1 VITE:1 REGGIRIP:1"},
        {2, freshAt2, "FIANCO:2 FONDO:2 SCHIENA:2 RIPIANO:2 ANTA:2 CERNIERA:2 MAN128:2 VITE:2 REGGIRIP:2"},
        {-1, fresh, "FIANCO:1 FONDO:1 SCHIENA:1 RIPIANO:1 ANTA:1 CERNIERA:1 MAN128:1 VITE:1 REGGIRIP:1"},
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(s.slot);
        EXPECT_DOUBLE_EQ(composedAt(cabinet, s.slot), s.composed);
        EXPECT_EQ(ChildrenSlots(cabinet), s.children);
        for (std::int32_t i = 0; i < 2; ++i)
            EXPECT_EQ(cabinet.CallObject("ListaElementiFigli", DISPATCH_PROPERTYGET)
                          .CallObject("GetElemento", DISPATCH_METHOD, {I4(i)})
                          .GetInteger("fg_tipo_delta_punti"),
                      s.slot);
    }

    // The door's own slot 2 stays when the cabinet's goes back to -1: the door is priced at
    // 45 points rather than 50 (45 x 1.13, 50.85 as a double a little below, 50.8; 56.5).
    Object door = ChildOf(cabinet, "ANTA");
    ASSERT_EQ(door.Put("fg_tipo_delta_punti", I4(2)).hr, S_OK);
    composedAt(cabinet, -1);
    EXPECT_EQ(door.GetInteger("fg_tipo_delta_punti"), 2);
    EXPECT_DOUBLE_EQ(door.CallObject("prezzo", DISPATCH_PROPERTYGET).GetReal("n_prezzo_listino"), 50.8);
    EXPECT_EQ(ChildOf(cabinet, "FIANCO").GetInteger("fg_tipo_delta_punti"), -1);
}

// A slot the caller gave a child stays the child's: a slot of the cabinet's own replaces it at
// each composition while the cabinet has one (the child reads it then), and the child's comes back
// when the cabinet's goes back to -1, the last one the caller gave the child included. The door at
// its own slot 2 is priced at 45 points rather than 50 (50.8 rather than 56.5): 577 rather than 583.
TEST_F(CompositionByName, AChildsOwnSlotComesBackWhenTheRootsGoesThereAndBack) {
    Kids();
    const auto composedAt = [](const Object& cabinet, int slot) {
        EXPECT_EQ(cabinet.Put("fg_tipo_delta_punti", I4(slot)).hr, S_OK);
        return PricedAndComposed(cabinet);
    };
    const double freshAt2 = composedAt(ExplodedCabinet(), 2);
    const double freshAt3 = composedAt(ExplodedCabinet(), 3);
    EXPECT_DOUBLE_EQ(freshAt2, 548);
    ASSERT_NE(freshAt3, 577) << "slot 3 must price the door otherwise than its own slot";

    Object cabinet = ExplodedCabinet();
    Object door = ChildOf(cabinet, "ANTA");
    Object doorPrice = door.CallObject("prezzo", DISPATCH_PROPERTYGET);
    const struct {
        int doorGiven; // the slot the caller gives the door before the step (-2: none)
        int root;
        double composed;
        int door;          // the door's slot after the composition
        double doorPriced; // its price
    } steps[] = {
        {2, -1, 577, 2, 50.8},      // the door's own slot
        {-2, 3, freshAt3, 3, -1},   // the cabinet's replaces it (no points two releases back: 0)
        {-2, -1, 577, 2, 50.8},     // and goes: the door's own comes back
        {-2, 2, freshAt2, 2, 50.8}, // the cabinet's slot is the door's own
        {-2, -1, 577, 2, 50.8},     //
        {-2, 3, freshAt3, 3, -1},   //
        {1, 3, freshAt3, 3, -1},    // given while the cabinet has a slot: the door's own from now
        {-2, -1, 583, 1, 56.5},     // when the cabinet's goes
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(::testing::Message() << "door " << s.doorGiven << ", cabinet " << s.root);
        if (s.doorGiven != -2) {
            ASSERT_EQ(door.Put("fg_tipo_delta_punti", I4(s.doorGiven)).hr, S_OK);
        }
        EXPECT_DOUBLE_EQ(composedAt(cabinet, s.root), s.composed);
        EXPECT_EQ(door.GetInteger("fg_tipo_delta_punti"), s.door);
        if (s.doorPriced >= 0) {
            EXPECT_DOUBLE_EQ(doorPrice.GetReal("n_prezzo_listino"), s.doorPriced);
        }
        EXPECT_EQ(ChildOf(cabinet, "FIANCO").GetInteger("fg_tipo_delta_punti"), s.root);
    }
}

// The cabinet's price-list date chooses its children's slot too, whether it was set before the
// explosion (the children take it when they are made) or after it (the composition hands it down):
// both give what the past slot asked for by its code gives.
TEST_F(CompositionByName, TheRootsListDateChoosesItsChildrensSlotWhicheverWasSetFirst) {
    Kids();
    const rtl::TDateTime past = rtl::EncodeDate(2025, 6, 1);
    Object bySlot = ExplodedCabinet();
    ASSERT_EQ(bySlot.Put("fg_tipo_delta_punti", I4(2)).hr, S_OK);
    const double expected = PricedAndComposed(bySlot);
    EXPECT_DOUBLE_EQ(expected, 548);

    Object before = BaseCabinet();
    PriceInputs(before);
    ASSERT_EQ(before.Put("dt_listino", Date(past)).hr, S_OK);
    before.Call("EsplosioneScalare");
    EXPECT_DOUBLE_EQ(PricedAndComposed(before), expected);

    Object after = ExplodedCabinet();
    ASSERT_EQ(after.Put("dt_listino", Date(past)).hr, S_OK);
    EXPECT_DOUBLE_EQ(PricedAndComposed(after), expected);
    EXPECT_EQ(ChildrenSlots(after), ChildrenSlots(before));
    EXPECT_EQ(ChildOf(after, "ANTA").GetDate("dt_listino"), past);
}

// A cabinet whose sale-price kind is 0 (the demo's, none) or 1 is composed with its own price as it
// is when that price is computed, and priced first when it is not (never priced, or changed since),
// so that composing it alone gives what pricing it and composing gives. Under kind 1 the cabinet's
// row is no invoice row: its composed price is not rounded up for the customer.
TEST_F(CompositionByName, ARootNotPricedOrChangedSinceIsPricedBeforeItIsComposed) {
    Kids();
    const struct {
        int kind;
        double white, walnut;
    } kinds[] = {{0, 583, 653}, {1, 584.6, 654.6}};
    for (const auto& k : kinds) {
        SCOPED_TRACE(k.kind);
        db_.Exec("UPDATE art_generali SET fg_calcolo_prezzo_vendita = " + std::to_string(k.kind) +
                 " WHERE c_articolo = 'BASE60'");
        root_.Call("Reset"); // the article read anew
        Object pricedFirst = ExplodedCabinet();
        ASSERT_EQ(pricedFirst.GetInteger("fg_calcolo_prezzo_vendita"), k.kind);
        const double white = PricedAndComposed(pricedFirst);
        EXPECT_DOUBLE_EQ(white, k.white);
        ASSERT_EQ(Category(pricedFirst, "FIN_ANTA").Put("c_valore_impostato", Text("NOCE")).hr, S_OK);
        const double walnut = PricedAndComposed(pricedFirst);
        EXPECT_DOUBLE_EQ(walnut, k.walnut);

        EXPECT_DOUBLE_EQ(Composed(ExplodedCabinet()), white) << "never priced";
        Object pricedOnce = ExplodedCabinet();
        ASSERT_DOUBLE_EQ(PricedAndComposed(pricedOnce), white);
        ASSERT_EQ(Category(pricedOnce, "FIN_ANTA").Put("c_valore_impostato", Text("NOCE")).hr, S_OK);
        EXPECT_DOUBLE_EQ(Composed(pricedOnce), walnut) << "a new door since its price";
    }
}

// What the host computes through an element's price object with inputs of its own (its
// CalcolaPrezzo, CalcolaPrezzoInComposizione or Init: here 900 mm wide, in the slot before the
// release, for no customer) is no price of the element: the element's next price and every
// composition price the element with its own inputs again. The cabinet alone is 466 for the
// customer; exploded, 583 composed, its own price 465.6 (as a composition's root, without the
// customer's rounding); its door 56.5.
TEST_F(CompositionByName, APriceTheHostComputesThroughThePriceObjectIsNoPriceOfTheElement) {
    Kids();
    const auto hostsOwn = [](const Object& price, const char* member) {
        EXPECT_EQ(price.Put("n_dim_x", R8(900)).hr, S_OK);
        EXPECT_EQ(price.Put("fg_tipo_delta_punti", I4(2)).hr, S_OK);
        EXPECT_EQ(price.Put("c_cliente", I4(0)).hr, S_OK);
        price.Call(member);
        EXPECT_EQ(price.Put("c_cliente", I4(1001)).hr, S_OK);
    };
    // The element's own price as its price object shows it after the element's CalcolaPrezzo.
    const auto ownPrice = [](const Object& price) {
        return std::to_string(price.GetInteger("fg_tipo_delta_punti_usato")) + " " +
               std::to_string(price.GetReal("n_coefficente_listino")) + " " + Groups(price);
    };
    for (const char* member : {"CalcolaPrezzo", "CalcolaPrezzoInComposizione", "Init"}) {
        SCOPED_TRACE(member);
        Object alone = BaseCabinet();
        Object alonePrice = PriceInputs(alone);
        ASSERT_DOUBLE_EQ(Priced(alone), 466);
        const std::string aloneOwn = ownPrice(alonePrice);
        hostsOwn(alonePrice, member);
        EXPECT_DOUBLE_EQ(Priced(alone), 466);
        EXPECT_EQ(ownPrice(alonePrice), aloneOwn);

        Object cabinet = ExplodedCabinet();
        Object cabinetPrice = cabinet.CallObject("prezzo", DISPATCH_PROPERTYGET);
        ASSERT_DOUBLE_EQ(PricedAndComposed(cabinet), 583);
        const std::string cabinetOwn = ownPrice(cabinetPrice);
        hostsOwn(cabinetPrice, member);
        EXPECT_DOUBLE_EQ(Composed(cabinet), 583);
        EXPECT_DOUBLE_EQ(Priced(cabinet), 465.6);
        EXPECT_EQ(ownPrice(cabinetPrice), cabinetOwn);

        Object doorPrice = ChildOf(cabinet, "ANTA").CallObject("prezzo", DISPATCH_PROPERTYGET);
        const std::string doorOwn = ownPrice(doorPrice);
        hostsOwn(doorPrice, member);
        EXPECT_DOUBLE_EQ(Composed(cabinet), 583);
        EXPECT_DOUBLE_EQ(doorPrice.GetReal("n_prezzo_listino"), 56.5);
        EXPECT_EQ(ownPrice(doorPrice), doorOwn);
    }
}

// The element's own price, as the root of a composition, is without the customer's rounding; the
// composition's total is rounded for the customer, as the price of an element alone is. The demo's
// cabinet, exploded (the demo prices its children at 0), is 465.6 by itself and composes to 466 for
// the customer, to 465.6 for no customer.
TEST_F(CompositionByName, TheCompositionsTotalIsRoundedForTheCustomerTheRootsOwnPriceIsNot) {
    for (const bool forTheCustomer : {true, false}) {
        SCOPED_TRACE(forTheCustomer ? "customer 1001 of brand CD" : "no customer");
        Object cabinet = BaseCabinet();
        PriceInputs(cabinet, forTheCustomer);
        cabinet.Call("EsplosioneScalare");
        EXPECT_DOUBLE_EQ(Priced(cabinet), 465.6);
        EXPECT_DOUBLE_EQ(Composed(cabinet), forTheCustomer ? 466 : 465.6);
        EXPECT_DOUBLE_EQ(
            ChildOf(cabinet, "ANTA").CallObject("prezzo", DISPATCH_PROPERTYGET).GetReal("n_prezzo_listino"),
            0);
    }
}

// The root's quantity changed after the explosion: its children were exploded for another quantity,
// so the composition refuses them with a message that says so and composes nothing; exploded
// again, it composes what the quantity set before the explosion composes.
TEST_F(CompositionByName, ACompositionRefusesChildrenExplodedForAnotherQuantity) {
    Kids();
    Object before = BaseCabinet();
    PriceInputs(before);
    ASSERT_EQ(before.Put("n_qta", R8(2)).hr, S_OK);
    before.Call("EsplosioneScalare");
    const double expected = PricedAndComposed(before);
    EXPECT_DOUBLE_EQ(expected, 583);
    EXPECT_DOUBLE_EQ(ChildOf(before, "FIANCO").GetReal("n_qta"), 4);

    Object after = ExplodedCabinet();
    ASSERT_DOUBLE_EQ(PricedAndComposed(after), 583);
    ASSERT_EQ(after.Put("n_qta", R8(2)).hr, S_OK);
    ExpectRefused(after, "CalcolaPrezziComposizione",
                  "ha la quantita' 2 ma i suoi figli sono di un'esplosione per la quantita' 1");
    EXPECT_DOUBLE_EQ(after.GetReal("n_prezzo_listino_composizione"), 583) << "nothing composed";
    after.Call("EsplosioneScalare");
    EXPECT_DOUBLE_EQ(PricedAndComposed(after), expected);

    // The quantity back to the one exploded composes again.
    ASSERT_EQ(after.Put("n_qta", R8(1)).hr, S_OK);
    ExpectRefused(after, "CalcolaPrezziComposizione",
                  "ha la quantita' 1 ma i suoi figli sono di un'esplosione per la quantita' 2");
    ASSERT_EQ(after.Put("n_qta", R8(2)).hr, S_OK);
    EXPECT_DOUBLE_EQ(PricedAndComposed(after), expected);
}

// What a composition gave before these inputs were handed down stays: the cabinet composed again,
// across a change of price list and back, and after exploding again, gives what a cabinet made
// afresh for that list gives.
TEST_F(CompositionByName, ACompositionAcrossAChangeOfListAndANewExplosionIsTheFreshOnes) {
    Kids();
    const auto freshIn = [&](const std::string& list) {
        Object cabinet = ExplodedCabinet();
        EXPECT_EQ(cabinet.CallObject("prezzo", DISPATCH_PROPERTYGET).Put("c_listino", Text(list)).hr, S_OK);
        return PricedAndComposed(cabinet);
    };
    const double pub = freshIn("PUB2026");
    const double ch = freshIn("CH2026");
    EXPECT_DOUBLE_EQ(pub, 583);
    EXPECT_DOUBLE_EQ(ch, 576);
    Object cabinet = ExplodedCabinet();
    Object price = cabinet.CallObject("prezzo", DISPATCH_PROPERTYGET);
    const struct {
        const char* list;
        bool explodeAgain;
        double composed;
    } steps[] = {{"PUB2026", false, pub},
                 {"PUB2026", false, pub},
                 {"CH2026", false, ch},
                 {"PUB2026", false, pub},
                 {"PUB2026", true, pub}};
    for (const auto& s : steps) {
        SCOPED_TRACE(std::string(s.list) + (s.explodeAgain ? " exploded again" : ""));
        ASSERT_EQ(price.Put("c_listino", Text(s.list)).hr, S_OK);
        if (s.explodeAgain) cabinet.Call("EsplosioneScalare");
        EXPECT_DOUBLE_EQ(Composed(cabinet), s.composed);
    }
}

// Equal cabinets under the worktop TOP240 (which PUB2026 does not price) compose for the demo's
// customer, who rounds gross prices up to the euro, to their sum: a sum that is whole stays (15
// cabinets of 465.6, or 5 of quantity 3, are 6984; 30 are 13968) and one that is not goes up (one
// cabinet 466, three 1396.8: 1397).
TEST_F(CompositionByName, EqualCabinetsWhoseSumIsWholeComposeToThatSum) {
    const struct {
        int cabinets;
        double quantity;
        double composed;
    } cases[] = {{15, 1, 6984}, {5, 3, 6984}, {30, 1, 13968}, {1, 1, 466}, {3, 1, 1397}};
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.cabinets << " of quantity " << c.quantity);
        Object worktop = root_.CallObject("NuovoElemento", DISPATCH_METHOD);
        worktop.Call("SetArticolo", {Text("TOP240")});
        EXPECT_EQ(worktop.Put("c_famiglia", Text("PIANI")).hr, S_OK);
        EXPECT_EQ(worktop.Put("c_modello", Text("STD")).hr, S_OK);
        for (int i = 0; i < c.cabinets; ++i) {
            Object cabinet = worktop.CallObject("AddElementoFiglio", DISPATCH_METHOD);
            cabinet.Call("SetArticolo", {Text("BASE60")});
            EXPECT_EQ(cabinet.Put("c_famiglia", Text("CUCINA")).hr, S_OK);
            EXPECT_EQ(cabinet.Put("c_modello", Text("ALBA")).hr, S_OK);
            EXPECT_EQ(cabinet.Put("n_qta", R8(c.quantity)).hr, S_OK);
            cabinet.Call("LeggiVestizione");
        }
        PriceInputs(worktop);
        EXPECT_DOUBLE_EQ(PricedAndComposed(worktop), c.composed);
        EXPECT_DOUBLE_EQ(
            ChildOf(worktop, "BASE60").CallObject("prezzo", DISPATCH_PROPERTYGET).GetReal("n_prezzo_listino"),
            465.6);
        root_.Call("ResetOrdine");
    }
}

} // namespace
