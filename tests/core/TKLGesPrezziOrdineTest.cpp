#include "core/TKLGesPrezziOrdine.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>

#include "core/TKLGesDatiAziendali.h"

namespace {
struct Caso {
    double valore;
    double atteso;
};
} // namespace

TEST(KLArrotondaMezzo, HalfAwayFromZeroJudgedOnFourDecimals) {
    const Caso casi[] = {
        {2.5, 3},       {-2.5, -3},     {-2.4, -2}, {2.4999, 2}, {2.49996, 3}, // fraction 0.49996 -> 0.5000
        {-2.49996, -3}, {-2.49994, -2}, {0.0, 0},   {7.0, 7},    {-0.5, -1},   {1e15 + 0.5, 1e15 + 1},
    };
    for (const Caso& c : casi)
        EXPECT_EQ(KLArrotondaMezzo(c.valore, 0.5), c.atteso) << c.valore;
}

TEST(KLArrotondaMezzo, TheFourDecimalFractionRoundsTiesToEven) {
    // 1.03125 has the fraction 312.5 ten-thousandths exactly: it becomes 312 (even), below a
    // threshold of 312.5; 1.09375 gives 937.5 -> 938, which reaches 937.5.
    EXPECT_EQ(KLArrotondaMezzo(1.03125, 0.03125), 1);
    EXPECT_EQ(KLArrotondaMezzo(1.09375, 0.09375), 2);
    EXPECT_EQ(KLArrotondaMezzo(-1.03125, 0.03125), -1);
}

TEST(KLArrotondaDecimali, RoundsAtTheGivenDecimals) {
    EXPECT_EQ(KLArrotondaDecimali(2, 1.005, 0.5), 1.01); // 100.49999999999999 before rounding
    EXPECT_EQ(KLArrotondaDecimali(2, -1.005, 0.5), -1.01);
    EXPECT_EQ(KLArrotondaDecimali(2, 2.675, 0.5), 2.68); // the binary value is just below 2.675
    EXPECT_EQ(KLArrotondaDecimali(2, 16.9915, 0.5), 16.99);
    EXPECT_EQ(KLArrotondaDecimali(3, 0.0005, 0.5), 0.001);
    EXPECT_EQ(KLArrotondaDecimali(0, 2.5, 0.5), 3);
}

TEST(KLArrotondaDecimali, SumDifferenceAndProduct) {
    EXPECT_EQ(KLSommaArrotondata(2, 0.1, 0.2), 0.3);
    EXPECT_EQ(KLSommaArrotondata(0, 2, 0.5), 3);
    EXPECT_EQ(KLSommaArrotondata(2, 10.005, 0), 10.01);
    EXPECT_EQ(KLSottraiArrotondato(2, 0.3, 0.1), 0.2);
    EXPECT_EQ(KLSottraiArrotondato(6, 1.0000001, 1.0), 0);
    EXPECT_EQ(KLSottraiArrotondato(6, 1.00001, 1.0), 0.00001);
    EXPECT_EQ(KLMoltiplicaArrotondato(2, 1.1, 1.1), 1.21);
    EXPECT_EQ(KLMoltiplicaArrotondato(0, 2.5, -1), -3);
    EXPECT_EQ(KLMoltiplicaArrotondato(2, 10.01, 3), 30.03);
}

TEST(KLArrotondaPerTipo, TheFourKinds) {
    struct CasoTipo {
        int tipo, cifre;
        double valore, atteso;
    };
    const CasoTipo casi[] = {
        {0, 2, 1.23456, 1.23456}, {1, 2, 1.005, 1.01},   {1, 0, -2.5, -3},  {1, 1, 7.25, 7.3},
        {2, 2, 2.121, 2.13},      {2, 2, 2.12, 2.12}, // already at two decimals: unchanged
        {2, 2, 2.1, 2.1},         {2, 0, 7.01, 8},       {2, 0, 7.0, 7},    {2, 3, 0.125, 0.125},
        {2, 2, 0.125, 0.13},      {2, 2, 3.00001, 3.01}, {3, 1, 7.99, 7.9}, {3, 0, 7.99, 7},
        {3, 0, -7.9, -7},         {3, 2, -7.999, -7.99}, {5, 2, 7.99, 0},   {-1, 2, 7.99, 0},
    };
    for (const CasoTipo& c : casi) {
        EXPECT_EQ(KLArrotondaPerTipo(c.tipo, c.cifre, c.valore), c.atteso)
            << "kind " << c.tipo << ", " << c.cifre << " decimals, " << c.valore;
    }
}

TEST(KLArrotondaPerTipo, UpRoundsNegativeValuesAwayFromZero) {
    // Negative values take the rounding of their magnitude: the sign neither adds a unit towards
    // zero nor counts as a decimal.
    EXPECT_EQ(KLArrotondaPerTipo(2, 0, -2.5), -3);
    EXPECT_EQ(KLArrotondaPerTipo(2, 0, -7.0), -7);
    EXPECT_EQ(KLArrotondaPerTipo(2, 1, -2.5), -2.5);
    EXPECT_EQ(KLArrotondaPerTipo(2, 2, -2.121), -2.13);
}

TEST(KLArrotondaPerTipo, TruncateCutsTheDecimalValueNotItsBinaryExpansion) {
    // 19.99 is stored as 19.98999..., 8.2 as 8.19999...: truncation keeps the digits the caller
    // wrote. Values exact in binary and values with more digits than kept are cut as before.
    struct CasoTronca {
        int cifre;
        double valore, atteso;
    };
    const CasoTronca casi[] = {
        {2, 19.99, 19.99},    {2, 8.20, 8.2},      {2, 0.29, 0.29},   {2, 0.57, 0.57},
        {1, 0.57, 0.5},       {2, -19.99, -19.99}, {2, -8.20, -8.2},  {1, -0.57, -0.5},
        {2, 1.005, 1.0},      {2, 4.35, 4.35},     {3, 1.001, 1.001}, {2, 1234.567, 1234.56},
        {1, 7.25, 7.2},       {1, -7.25, -7.2},    {2, 0.125, 0.12},  {0, 2.5, 2},
        {0, -2.5, -2},        {0, 7.0, 7},         {2, 0.0, 0},       {2, 0.001, 0},
        {-2, 12345.6, 12300}, {2, 1e-5, 0},        {4, 1e20, 1e20},   {2, 123456789.99, 123456789.99},
    };
    for (const CasoTronca& c : casi) {
        EXPECT_EQ(KLArrotondaPerTipo(3, c.cifre, c.valore), c.atteso) << c.cifre << " decimals, " << c.valore;
        EXPECT_EQ(TKLGesPrezziOrdine(nullptr).CalcolaRigaOrdineArrotondaPrezzo(3, c.cifre, c.valore),
                  c.atteso);
    }
}

TEST(KLArrotondaAPasso, CountsWholeStepsOnTheDecimalValue) {
    // (0.3 - 0) / 0.1 is 2.9999999999999996 in binary: the value is three steps, not two.
    struct CasoPasso {
        double origine, valore, passo, atteso;
    };
    const CasoPasso casi[] = {
        {0, 0.3, 0.1, 0.3},     {0, 0.7, 0.1, 0.7},  {0.1, 0.3, 0.1, 0.3}, {0, 0.35, 0.1, 0.3},
        {0, -0.3, 0.1, -0.3},   {0, 8.2, 0.01, 8.2}, {0, 1.1, 0.1, 1.1},   {0, 0.29, 0.01, 0.29},
        {0, 0.299, 0.01, 0.29}, {100, 257, 50, 250}, {0, 2.5, 0.5, 2.5},
    };
    for (const CasoPasso& c : casi) {
        EXPECT_EQ(KLArrotondaAPasso(c.origine, c.valore, c.passo), c.atteso)
            << c.valore << " from " << c.origine << " by " << c.passo;
    }
}

TEST(KLArrotondaAPasso, BringsValuesOntoTheStepGrid) {
    EXPECT_EQ(KLArrotondaAPasso(100, 257, 50), 250);
    EXPECT_EQ(KLArrotondaAPasso(100, 257, 0), 257);
    EXPECT_EQ(KLArrotondaAPasso(100, 250, 50), 250);
    EXPECT_EQ(KLArrotondaAPasso(100, 80, 50), 100); // below the origin: towards it
    EXPECT_EQ(KLArrotondaAPasso(0, 7.3, 2.5), 5);
}

namespace {
// One row: settings and amounts; discounts other than head 1 and row 1 are 0.
struct Riga {
    int ogniSconto, perQuantita, somma, tipoNetto, cifreNetto, decimali;
    double listino, sovrapprezzo, fuoriMisura, qta;
    int nonScontato;
    double testata1, riga1;
};

double Calcola(TKLGesPrezziOrdine& c, const Riga& r) {
    return c.CalcolaRigaOrdinePrezzoNetto(r.ogniSconto, r.perQuantita, r.somma, r.tipoNetto, r.cifreNetto,
                                          r.decimali, r.listino, r.sovrapprezzo, r.fuoriMisura, r.qta,
                                          r.nonScontato, r.testata1, 0, 0, 0, 0, r.riga1, 0, 0, 0, 0);
}
} // namespace

TEST(TKLGesPrezziOrdine, ApplicaSconto) {
    const TKLGesPrezziOrdine c(nullptr);
    EXPECT_EQ(c.ApplicaSconto(2, 100, 10), 90);
    EXPECT_EQ(c.ApplicaSconto(2, 19.99, 15), 16.99); // 16.9915
    EXPECT_EQ(c.ApplicaSconto(0, 19.99, 15), 17);
    EXPECT_EQ(c.ApplicaSconto(2, -19.99, 15), -16.99);
}

TEST(TKLGesPrezziOrdine, RowScenarios) {
    struct Scenario {
        const char* nome;
        Riga riga;
        double atteso;
    };
    const Scenario scenari[] = {
        // 100 -> 90 -> 85.5, then x 2.
        {"discounts then quantity", {1, 3, 1, 0, 0, 2, 100, 0, 0, 2, 0, 10, 5}, 171},
        // The head discount is ignored; the row discount applies.
        {"not discounted", {1, 3, 1, 0, 0, 2, 100, 0, 0, 2, 1, 10, 5}, 190},
        // Gross 10.005 -> 10.01; x 3 rounded = 30.03; 90% unrounded = 27.027; final sum rounding 27.03.
        {"quantity first, unrounded discounts", {2, 1, 2, 0, 0, 2, 10.005, 0, 0, 3, 0, 10, 0}, 27.03},
        // Quantity after the discounts: 9.995 x 3 = 29.985 -> 29.99 ...
        {"after discounts, rounded product", {2, 3, 1, 0, 0, 2, 10, 0, 0, 3, 0, 0.05, 0}, 29.99},
        // ... while kind 4 rounds the discounted price first: 10.00 x 3.
        {"discounted price rounded first", {2, 4, 1, 0, 0, 2, 10, 0, 0, 3, 0, 0.05, 0}, 30},
        // With a final rounding kind (truncate at 2) kind 4 does not round again: 9.99 x 3.
        {"final rounding kind", {2, 4, 1, 3, 2, 2, 10, 0, 0, 3, 0, 0.05, 0}, 29.97},
        // No discount chain and no quantity for an unknown quantity mode.
        {"unknown quantity mode", {1, 5, 1, 0, 0, 2, 100, 0, 0, 2, 0, 10, 5}, 100},
        // Unknown discount mode: neither discounts nor final rounding.
        {"unknown discount mode", {7, 3, 1, 3, 0, 2, 10.5, 0, 0, 2, 0, 10, 5}, 21},
    };
    for (const Scenario& s : scenari) {
        TKLGesPrezziOrdine c(nullptr);
        EXPECT_EQ(Calcola(c, s.riga), s.atteso) << s.nome;
    }
}

TEST(TKLGesPrezziOrdine, GrossAmountBySumSetting) {
    // Quantity 1000 without rounding shows the gross amount. 0.004 + 0.004 + 0.004: partial sums
    // 0.008 -> 0.01, + 0.004 -> 0.01; final sum 0.012 -> 0.01; plain sum 0.012.
    // 0.003 + 0.001 + 0.004: partial sums 0.004 -> 0, + 0.004 -> 0; final sum 0.008 -> 0.01.
    TKLGesPrezziOrdine c(nullptr);
    EXPECT_EQ(Calcola(c, {3, 2, 1, 0, 0, 2, 0.004, 0.004, 0.004, 1000, 0, 0, 0}), 10);
    EXPECT_EQ(Calcola(c, {3, 2, 2, 0, 0, 2, 0.004, 0.004, 0.004, 1000, 0, 0, 0}), 10);
    EXPECT_EQ(Calcola(c, {3, 2, 3, 0, 0, 2, 0.004, 0.004, 0.004, 1000, 0, 0, 0}),
              (0.004 + 0.004 + 0.004) * 1000);
    EXPECT_EQ(Calcola(c, {3, 2, 1, 0, 0, 2, 0.004, 0.003, 0.004, 1000, 0, 0, 0}), 10);
    EXPECT_EQ(Calcola(c, {3, 2, 2, 0, 0, 2, 0.004, 0.003, 0.004, 1000, 0, 0, 0}), 10);
    EXPECT_EQ(Calcola(c, {3, 2, 1, 0, 0, 2, 0.003, 0.001, 0.004, 1000, 0, 0, 0}), 0);
    EXPECT_EQ(Calcola(c, {3, 2, 2, 0, 0, 2, 0.003, 0.001, 0.004, 1000, 0, 0, 0}), 10);
}

TEST(TKLGesPrezziOrdine, StoresTheArgumentsOfTheLastCalculation) {
    TKLGesPrezziOrdine c(nullptr);
    c.CalcolaRigaOrdinePrezzoNetto(1, 3, 1, 0, 0, 2, 100, 7, 3, 2, 1, 10, 11, 12, 13, 14, 5, 6, 7, 8, 9);
    EXPECT_EQ(c.n_prezzo_listino(), 100);
    EXPECT_EQ(c.n_sovraprezzo_listino(), 7);
    EXPECT_EQ(c.n_sovrapprezzo_fuori_misura(), 3);
    EXPECT_EQ(c.n_qta(), 2);
    EXPECT_EQ(c.Decimali(), 2);
    EXPECT_EQ(c.pc_sconto1_testata, 0);
    EXPECT_EQ(c.pc_sconto5_testata, 0);
    EXPECT_EQ(c.pc_sconto1(), 5);
    EXPECT_EQ(c.pc_sconto5(), 9);
    EXPECT_EQ(c.n_prezzo_netto(), 0); // never written by the calculation
    c.CalcolaRigaOrdinePrezzoNetto(1, 3, 1, 0, 0, 2, 100, 0, 0, 1, 0, 10, 11, 12, 13, 14, 0, 0, 0, 0, 0);
    EXPECT_EQ(c.pc_sconto1_testata, 10);
    EXPECT_EQ(c.pc_sconto5_testata, 14);
    EXPECT_EQ(c.CalcolaRigaOrdineArrotondaPrezzo(2, 2, 2.121), 2.13);
}

namespace {
// Exposes the settings the calculator copied at creation.
class SondaPrezzi : public TKLGesPrezziOrdine {
public:
    using TKLGesPrezziOrdine::TKLGesPrezziOrdine;
    std::array<int, 5> Impostazioni() const {
        return {Ffg_arrotonda_ogni_sconto, Ffg_prezzo_x_quantita, Ffg_arrotonda_somma,
                Ffg_arrotonda_prezzo_netto, Fn_cifre_prezzo_netto};
    }
};
} // namespace

TEST(TKLGesPrezziOrdine, CreationCopiesTheCompanySettings) {
    TKLGesDatiAziendali dati(nullptr, nullptr);
    dati.KLPAprzArrotondaOgniSconto = 2;
    dati.KLPAprzMoltiplicaQta = 4;
    dati.KLPAprzArrotondaSomma = 3;
    const SondaPrezzi calcolatore(&dati);
    EXPECT_EQ(calcolatore.KLGesDatiAziendali(), &dati);
    EXPECT_EQ(calcolatore.Impostazioni(), (std::array<int, 5>{2, 4, 3, 0, 0}));
    EXPECT_EQ(SondaPrezzi(nullptr).Impostazioni(), (std::array<int, 5>{1, 1, 1, 0, 0}));
}
