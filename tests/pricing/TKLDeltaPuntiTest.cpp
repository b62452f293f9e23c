// The sum of the priced items as a pure function: percentage bases taken once, exclusions, the
// three modes, percentage values rounded halves to even, and the order of the sort keys.
#include "pricing/TKLDeltaPunti.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace {

// A short form of TKLDeltaPunti for writing the tables. The helpers below fill it by position, so
// a change in the order of the fields changes their meaning without a compile error.
struct Item {
    int percentuale = 0;
    int sovrapprezzo = 0;
    int gruppo = 0;
    double punti = 0;
    int escluso = 0;
    std::string formula;
};

// The first two numbers are the percentage and surcharge flags; an absolute price has both at 0,
// so its sort key begins with "00".
Item Prezzo(int gruppo, double punti, int escluso = 0) {
    return {0, 0, gruppo, punti, escluso, ""};
}
Item Sovrapprezzo(int gruppo, double punti, int escluso = 0) {
    return {0, 1, gruppo, punti, escluso, ""};
}
// For a percentage item punti is the percentage itself: 10 adds 10 % of the base, not 10 points.
Item PercentualePrezzo(int gruppo, double punti, int escluso = 0) {
    return {1, 0, gruppo, punti, escluso, ""};
}
Item PercentualeSovrapprezzo(int gruppo, double punti) {
    return {1, 1, gruppo, punti, 0, ""};
}

// The items in the order given, in a list that owns them.
class Elenco {
public:
    // Each item is filled completely before it is moved into the list, since dp is empty after the
    // move.
    explicit Elenco(const std::vector<Item>& items) {
        for (const Item& i : items) {
            auto dp = std::make_unique<TKLDeltaPunti>();
            dp->F_fg_delta_punti_percentual = i.percentuale;
            dp->F_fg_sovrapprezzo = i.sovrapprezzo;
            dp->F_Gruppo = i.gruppo;
            dp->F_prezzo = i.punti;
            dp->F_fg_escludi_calcolo_perc = i.escluso;
            dp->F_formula = i.formula;
            AddItem(lista, std::move(dp));
        }
    }
    // The list holds plain pointers, so the objects must be released explicitly here.
    ~Elenco() { KLLiberaOggetti(&lista); }
    // Copying is disabled because two lists with the same pointers would release the objects
    // twice.
    Elenco(const Elenco&) = delete;
    Elenco& operator=(const Elenco&) = delete;

    tstringlistW9 lista;
};

// The head row as the computation leaves it before the sum.
DeltaPointsTotals Testata(double punti, bool esclusa = false) {
    // The head's points go into exactly one of the two sums: FPrezzo, which enters the percentage
    // base, or FPrezzoEscludiCalcolo, which joins the price at the end. With 1000 excluded, a
    // price of 200 and 10 %, the base is 200 and the total is 200 + 20 + 1000 = 1220.
    DeltaPointsTotals t;
    t.FprezzoTestata = punti;
    t.FPrezzoTestataEsclusoDaCalcoloPerc = esclusa;
    (esclusa ? t.FPrezzoEscludiCalcolo : t.FPrezzo) = punti;
    return t;
}

// The rounding formula "R" rounds to a whole number; "R10" to a multiple of ten.
double Arrotonda(const std::string& formula, double prezzo) {
    // In the default rounding mode nearbyint takes halves to the even number, so 2.5 becomes 2 and
    // 3.5 becomes 4.
    if (formula == "R") return std::nearbyint(prezzo);
    if (formula == "R10") return std::nearbyint(prezzo / 10) * 10;
    // An empty formula ends here too, so the cases without a rounding formula also prove that the
    // callback is not called for them.
    ADD_FAILURE() << "unexpected rounding formula " << formula;
    return prezzo;
}

// Item formulas: "x2" doubles the points, "=50" makes them 50.
void Formula(double& punti, const std::string& formula) {
    // The points are changed in place. An item without a formula must not reach this function,
    // because an empty text falls to the failure below.
    if (formula == "x2")
        punti *= 2;
    else if (formula == "=50")
        punti = 50;
    else
        ADD_FAILURE() << "unexpected item formula " << formula;
}

struct Caso {
    const char* nome;
    double testata;
    bool testataEsclusa;
    std::vector<Item> items;
    PriceConversion conversione;
    // When false, the value of a percentage keeps its decimals: 10 % of 125 adds 12.5 instead of
    // 12.
    bool arrotondaPercentuali;
    // prezzo and sovrapprezzo are the sums after any conversion item by item; the dp pair stays in
    // points. In mode 2 with coefficient 1.2 the same items give 180 and 150.
    double prezzo, sovrapprezzo, dpPrezzo, dpSovrapprezzo;
};

// Price and surcharge have separate modes, so a case can convert the surcharges item by item and
// leave the prices for the total. With no formula given, nothing is rounded after the coefficient.
PriceConversion Modi(double c, int modoPrezzo, int modoSovrapprezzo, std::string formula = "") {
    PriceConversion p;
    p.coefficient = c;
    p.roundingFormula = std::move(formula);
    p.priceMode = modoPrezzo;
    p.surchargeMode = modoSovrapprezzo;
    return p;
}

TEST(SumDeltaPoints, CaseTable) {
    // In mode 2 a percentage meets the coefficient twice. With coefficient 2, head 100 and price
    // 25 become 200 and 50; 10 % of that 250 is 25, which is converted again to 50, so the price
    // is 300. In points the same items give 100 + 25 + 25 = 150. With the head excluded and a
    // price of 50, the base is 100, its 10 % is 10 and converts to 20, and the total is 200 + 100
    // + 20 = 320.
    const Caso casi[] = {
        {"head, absolute price, percentage price and surcharge",
         1000,
         false,
         {Prezzo(2, 200), PercentualePrezzo(3, 10), PercentualeSovrapprezzo(4, 5)},
         Modi(1, 3, 3),
         true,
         1320,
         60,
         1320,
         60},
        {"excluded absolute price and surcharge stay out of the base, join at the end",
         1000,
         false,
         {Prezzo(2, 300, 1), Sovrapprezzo(3, 40, 1), PercentualePrezzo(4, 10)},
         Modi(1, 1, 1),
         true,
         1400,
         40,
         1400,
         40},
        {"12.5 rounds to the even 12",
         125,
         false,
         {PercentualePrezzo(2, 10)},
         Modi(1, 1, 1),
         true,
         137,
         0,
         137,
         0},
        {"12.5 kept when percentages are not rounded",
         125,
         false,
         {PercentualePrezzo(2, 10)},
         Modi(1, 1, 1),
         false,
         137.5,
         0,
         137.5,
         0},
        {"13.5 rounds to the even 14",
         135,
         false,
         {PercentualePrezzo(2, 10)},
         Modi(1, 1, 1),
         true,
         149,
         0,
         149,
         0},
        {"two percentages share one base",
         1000,
         false,
         {PercentualePrezzo(2, 10), PercentualePrezzo(3, 10)},
         Modi(1, 1, 1),
         true,
         1200,
         0,
         1200,
         0},
        {"no items: the head row", 750, false, {}, Modi(1.5, 1, 1), true, 750, 0, 750, 0},
        {"a percentage surcharge without percentage prices takes the price as base",
         1000,
         false,
         {Prezzo(2, 200), PercentualeSovrapprezzo(3, 10)},
         Modi(1, 1, 1),
         true,
         1200,
         120,
         1200,
         120},
        {"the surcharge base is the price base, not the price after percentages",
         1000,
         false,
         {PercentualePrezzo(2, 50), PercentualeSovrapprezzo(3, 10)},
         Modi(1, 1, 1),
         true,
         1500,
         100,
         1500,
         100},
        {"an excluded head row is out of the base",
         1000,
         true,
         {Prezzo(2, 200), PercentualePrezzo(3, 10)},
         Modi(1, 1, 1),
         true,
         1220,
         0,
         1220,
         0},
        {"the exclusion flag of a percentage item plays no part",
         1000,
         false,
         {PercentualePrezzo(2, 10, 1), PercentualePrezzo(3, 20)},
         Modi(1, 1, 1),
         true,
         1300,
         0,
         1300,
         0},
        {"mode 2 converts each item and the head, each rounded",
         100,
         false,
         {Prezzo(2, 33), Prezzo(3, 17)},
         Modi(1.2, 2, 2, "R"),
         true,
         180,
         0,
         150,
         0},
        {"mode 1 leaves the items for the total",
         100,
         false,
         {Prezzo(2, 33), Prezzo(3, 17)},
         Modi(1.2, 1, 1, "R"),
         true,
         150,
         0,
         150,
         0},
        {"mode 2 of surcharges only",
         100,
         false,
         {Prezzo(2, 33), Sovrapprezzo(3, 17)},
         Modi(1.2, 1, 2, "R"),
         true,
         133,
         20,
         133,
         17},
        {"mode 2 percentage: the converted base, the value rounded then converted",
         100,
         false,
         {Prezzo(2, 25), PercentualePrezzo(3, 10)},
         Modi(2, 2, 2, "R10"),
         true,
         300,
         0,
         150,
         0},
        {"mode 2 head excluded from the base",
         100,
         true,
         {Prezzo(2, 50), PercentualePrezzo(3, 10)},
         Modi(2, 2, 2),
         true,
         320,
         0,
         160,
         0},
    };
    for (const Caso& c : casi) {
        SCOPED_TRACE(c.nome);
        // Each case needs its own list, because the sum writes its results into the items.
        Elenco elenco(c.items);
        DeltaPointsTotals t = Testata(c.testata, c.testataEsclusa);
        SumDeltaPoints(t, elenco.lista, c.conversione, c.arrotondaPercentuali, Formula, Arrotonda);
        EXPECT_DOUBLE_EQ(t.FPrezzo, c.prezzo);
        EXPECT_DOUBLE_EQ(t.FSovraPrezzo, c.sovrapprezzo);
        EXPECT_DOUBLE_EQ(t.FdpPrezzo, c.dpPrezzo);
        EXPECT_DOUBLE_EQ(t.FdpSovraPrezzo, c.dpSovrapprezzo);
    }
}

TEST(SumDeltaPoints, ModeOneConvertsTheTotalOnceWithTheSameResultAsModeTwo) {
    // Mode 2 with coefficient 1.2 rounds each product (120 + 40 + 20); mode 1 rounds 150 × 1.2 once.
    const PriceConversion modo1 = Modi(1.2, 1, 1, "R");
    Elenco elenco({Prezzo(2, 33), Prezzo(3, 17)});
    DeltaPointsTotals t = Testata(100);
    SumDeltaPoints(t, elenco.lista, modo1, true, Formula, Arrotonda);
    // In mode 1 the sum leaves 150 points in FPrezzo, and the caller has to convert them
    // afterwards. The two modes agree here because the rounding of 39.6 to 40 and of 20.4 to 20
    // cancels out; other items can give different totals.
    EXPECT_DOUBLE_EQ(modo1.ConvertTotal(t.FPrezzo, modo1.priceMode, Arrotonda), 180);
}

TEST(SumDeltaPoints, ItemsAreSummedInTheOrderOfTheirKeysAsText) {
    // Added as a percentage price first: sorted, the absolute price comes before it and is in its base.
    Elenco elenco({PercentualePrezzo(1, 10), Prezzo(10, 200), Prezzo(2, 100), Sovrapprezzo(3, 5)});
    DeltaPointsTotals t = Testata(1000);
    SumDeltaPoints(t, elenco.lista, Modi(1, 1, 1), true, Formula, Arrotonda);
    // All absolute prices come before the percentage: 1000 + 200 + 100 is 1300, and 10 % of it
    // adds 130. The surcharge of 5 goes to its own total and not into the price.
    EXPECT_DOUBLE_EQ(t.FPrezzo, 1430);
    std::vector<std::string> chiavi;
    for (int i = 0; i < elenco.lista.Count(); ++i)
        chiavi.push_back(elenco.lista.Strings(i));
    // The group is not padded, so text order is not number order: "0010" comes before "002"
    // because the third character 1 is less than 2. Padding the group would change this order.
    EXPECT_EQ(chiavi, (std::vector<std::string>{"0010", "002", "013", "101"}));
    EXPECT_EQ(ItemAt(elenco.lista, 0).F_Gruppo, 10);
}

TEST(SumDeltaPoints, SortKeyJoinsPercentageSurchargeAndGroup) {
    TKLDeltaPunti dp;
    dp.F_Gruppo = 12;
    // The key is the percentage flag, the surcharge flag and the group, written one after the
    // other: 0, 0 and 12. The leading percentage flag is what puts percentages after all absolute
    // items.
    EXPECT_EQ(dp.ChiaveOrdinamentoDeltaPunti(), "0012");
    dp.F_fg_delta_punti_percentual = 1;
    dp.F_fg_sovrapprezzo = 1;
    dp.F_Gruppo = 3;
    EXPECT_EQ(dp.ChiaveOrdinamentoDeltaPunti(), "113");
}

TEST(SumDeltaPoints, ItemValuesInDeltaPointsAndInMoneyFollowTheirMode) {
    struct Atteso {
        // dp is the item's value in points, lordo the same value in money.
        double dp, lordo;
    };
    const struct {
        const char* nome;
        // In mode 2 the base is already in money: the head 100 becomes 125 and the price 33
        // becomes 41, together 166. The percentage is therefore worth 17 points there and 13 in
        // the other modes, and its 17 × 1.25 = 21.25 rounds to 21.
        PriceConversion conversione;
        Atteso prezzo, percentuale, sovrapprezzo;
    } casi[] = {
        // 33 × 1.25 = 41.25; 10 % of 133 = 13.3 → 13; in mode 2, 10 % of the converted 166 = 16.6 → 17.
        {"mode 1: × c rounded", Modi(1.25, 1, 1, "R"), {33, 41}, {13, 16}, {7, 9}},
        {"mode 2: the converted value", Modi(1.25, 2, 2, "R"), {33, 41}, {17, 21}, {7, 9}},
        {"mode 3: × c, not rounded", Modi(1.25, 3, 3, "R"), {33, 41.25}, {13, 16.25}, {7, 8.75}},
        {"any other mode: × c, not rounded", Modi(1.25, 0, 4, "R"), {33, 41.25}, {13, 16.25}, {7, 8.75}},
    };
    for (const auto& c : casi) {
        SCOPED_TRACE(c.nome);
        Elenco elenco({Prezzo(2, 33), PercentualePrezzo(3, 10), Sovrapprezzo(4, 7)});
        DeltaPointsTotals t = Testata(100);
        SumDeltaPoints(t, elenco.lista, c.conversione, true, Formula, Arrotonda);
        // The expected values follow the sorted list, not the order of adding: the surcharge comes
        // before the percentage.
        const Atteso attesi[] = {c.prezzo, c.sovrapprezzo, c.percentuale}; // sorted: 002, 014, 103
        for (int i = 0; i < 3; ++i) {
            EXPECT_DOUBLE_EQ(ItemAt(elenco.lista, i).F_dp_prezzo, attesi[i].dp) << i;
            EXPECT_DOUBLE_EQ(ItemAt(elenco.lista, i).F_prezzo_lordo, attesi[i].lordo) << i;
        }
    }
}

TEST(SumDeltaPoints, ItemFormulasApplyBeforeTheSum) {
    Item zero = Prezzo(2, 0);
    // An item with 0 points still has its formula applied, so it must not be skipped as empty.
    zero.formula = "=50";
    Item doppio = Prezzo(3, 30);
    doppio.formula = "x2";
    Item percentuale = PercentualePrezzo(4, 5);
    // On a percentage item the formula changes the percentage, here from 5 to 10, and not the
    // amount it produces.
    percentuale.formula = "x2";
    Elenco elenco({zero, doppio, percentuale});
    DeltaPointsTotals t = Testata(1000);
    SumDeltaPoints(t, elenco.lista, Modi(1, 1, 1), true, Formula, Arrotonda);
    // 1000 + 50 + 60, then 10 % of 1110.
    EXPECT_DOUBLE_EQ(t.FPrezzo, 1221);
    // The value after the formula is stored apart from the points as read, so the item still shows
    // its original 0.
    EXPECT_DOUBLE_EQ(ItemAt(elenco.lista, 0).F_dp_prezzo, 50);
    EXPECT_DOUBLE_EQ(ItemAt(elenco.lista, 0).F_prezzo, 0); // the points as read stay
}

TEST(PriceConversion, TotalsConvertInModesOneAndThreeOnly) {
    const struct {
        int modo;
        double atteso;
    } casi[] = {{1, 130}, {2, 123}, {3, 130}, {0, 123}, {5, 123}};
    for (const auto& c : casi) {
        // In modes 1 and 3, 123 × 1.05 = 129.15, which "R10" turns into 130. In the other modes
        // the total comes back as 123, neither multiplied nor rounded; for mode 2 this keeps items
        // converted one by one from being converted twice.
        const PriceConversion p = Modi(1.05, c.modo, c.modo, "R10");
        EXPECT_DOUBLE_EQ(p.ConvertTotal(123, c.modo, Arrotonda), c.atteso) << c.modo;
    }
    // No rounding formula: the product alone.
    EXPECT_DOUBLE_EQ(Modi(1.5, 1, 1).ConvertTotal(10, 1, Arrotonda), 15);
}

} // namespace
