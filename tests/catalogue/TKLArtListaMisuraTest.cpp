// Dimension-triple lists: which triples hold a sheet's dimensions (with and without measure
// rules, turned or not), their order by template or by formula, and the sheet dimensions a
// chosen triple gives back.
#include "catalogue/TKLArtListaMisura.h"
#include "core/CacheProva.h"
#include "core/KLExcW9.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

constexpr const char* Modello = "n_dim1n_dim2n_dim3";

class ListaMisuraTest : public cachetest::CacheTest {
protected:
    // A list for managed dimensions (1, 2, 3), axes (0, 1, 2) and the sheet's x, y, z.
    std::unique_ptr<TKLArtListaMisura> Lista(std::vector<double> gestite, std::vector<double> scheda,
                                             const std::string& ordinamento = Modello, int tipo = 0,
                                             int ruota = 0, int metodo = 0,
                                             std::vector<int> assi = {0, 1, 2}) {
        return std::make_unique<TKLArtListaMisura>(Manager(), gestite[0], gestite[1], gestite[2], scheda[0],
                                                   scheda[1], scheda[2], assi[0], assi[1], assi[2],
                                                   ordinamento, tipo, ruota, metodo);
    }
};

std::vector<double> Terna(const TKLMisura* m) {
    return m == nullptr ? std::vector<double>{}
                        : std::vector<double>{m->n_dim_1(), m->n_dim_2(), m->n_dim_3()};
}

void Aggiungi(TKLArtListaMisura& l, double d1, double d2, double d3, const std::string& file = "") {
    l.AddMisura(d1, d2, d3, false, 0, 0, 0, 0, 0, 0, 0, 0, 0, file, "");
}

// Every triple of the list in key order, with its permutation code.
std::vector<std::pair<std::vector<double>, int>> Tutte(const TKLArtListaMisura& l) {
    std::vector<std::pair<std::vector<double>, int>> out;
    for (int i = 0; i < l.Count(); ++i) {
        const auto* m = static_cast<const TKLMisura*>(l.Objects(i));
        out.push_back({Terna(m), m->fg_metodo_rotazione()});
    }
    return out;
}

TEST_F(ListaMisuraTest, TriplesThatHoldTheSheetAreKeptInTemplateOrder) {
    auto l = Lista({0, 0, 0}, {600, 400, 18});
    EXPECT_EQ(l->n_dim1(), 600);
    EXPECT_EQ(l->n_dim3(), 18);
    EXPECT_EQ(l->GetPrimaTernaValida(), nullptr);
    EXPECT_EQ(l->GetUltimaTernaValida(), nullptr);
    Aggiungi(*l, 800, 400, 18);
    Aggiungi(*l, 600, 400, 18, "A.dwg");
    Aggiungi(*l, 600, 399.5, 18); // too shallow
    Aggiungi(*l, 600, 400, 18, "B.dwg");
    EXPECT_EQ(Terna(l->GetPrimaTernaValida()), (std::vector<double>{600, 400, 18}));
    EXPECT_EQ(Terna(l->GetUltimaTernaValida()), (std::vector<double>{800, 400, 18}));
    // Equal keys keep the first triple.
    EXPECT_EQ(l->Count(), 2);
    EXPECT_EQ(l->GetPrimaTernaValida()->file_disegno_m(), "A.dwg");
    EXPECT_EQ(l->GetPrimaTernaValida()->ordinamento(), std::string(18, ' ') + "600.00000000" +
                                                           std::string(18, ' ') + "400.00000000" +
                                                           std::string(19, ' ') + "18.00000000");
    // The template decides the order: depth first.
    auto perProfondita = Lista({0, 0, 0}, {0, 0, 0}, "n_dim2-n_dim1");
    Aggiungi(*perProfondita, 900, 300, 18);
    Aggiungi(*perProfondita, 600, 580, 18);
    Aggiungi(*perProfondita, 1200, 300, 18);
    EXPECT_EQ(Tutte(*perProfondita), (std::vector<std::pair<std::vector<double>, int>>{
                                         {{900, 300, 18}, 0}, {{1200, 300, 18}, 0}, {{600, 580, 18}, 0}}));
}

TEST_F(ListaMisuraTest, ReferenceDimensionsAreTheSheetsOnTheArticlesAxesElseTheManagedOnes) {
    auto l = Lista({100, 200, 300}, {600, 0, 18}, Modello, 0, 0, 0, {2, 0, 1});
    // Dimension 1 on z (18), 2 on x (600), 3 on y (0: the managed 300).
    EXPECT_EQ(l->n_dim1(), 18);
    EXPECT_EQ(l->n_dim2(), 600);
    EXPECT_EQ(l->n_dim3(), 300);
    auto fuori = Lista({100, 200, 300}, {600, 400, 18}, Modello, 0, 0, 0, {-1, 3, 1});
    EXPECT_EQ(fuori->n_dim1(), 100);
    EXPECT_EQ(fuori->n_dim2(), 200);
    EXPECT_EQ(fuori->n_dim3(), 400);
}

struct CasoLimiti {
    int estremi;
    double riferimento;
    bool valida;
};

TEST_F(ListaMisuraTest, MeasureRuleLimitsByTheirKind) {
    // Limits 500 to 600 on dimension 1; dimensions 2 and 3 within theirs.
    const std::vector<CasoLimiti> casi = {
        {0, 499, true},  {0, 600, true},    {0, 600.5, false}, {1, 500, false},
        {1, 550, true},  {1, 600, false},   {2, 500, true},    {2, 600, false},
        {3, 500, false}, {3, 600, true},    {3, 600.5, false}, {4, 500, true},
        {4, 600, true},  {4, 499.5, false}, {5, 550, false},   {-1, 550, false},
    };
    for (const CasoLimiti& c : casi) {
        SCOPED_TRACE("kind " + std::to_string(c.estremi) + ", reference " + std::to_string(c.riferimento));
        auto l = Lista({0, 0, 0}, {c.riferimento, 10, 10});
        // The rule alone decides: the triple itself is smaller than the reference.
        l->AddMisura(1, 1, 1, true, c.estremi, 500, 600, 4, 0, 100, 4, 0, 100, "", "");
        EXPECT_EQ(l->Count(), c.valida ? 1 : 0);
    }
    // The example of a rule of kind 1 from 600 to 600.
    auto l = Lista({0, 0, 0}, {600, 10, 10});
    l->AddMisura(600, 400, 18, true, 1, 600, 600, 4, 0, 100, 4, 0, 100, "", "");
    EXPECT_EQ(l->Count(), 0);
}

TEST_F(ListaMisuraTest, TurnedTriplesAreTriedByTheRotationMethod) {
    struct Caso {
        int metodo;
        std::vector<int> codici; // the codes kept, in key order, for a triple every turn of which holds
    };
    // The triple (3, 2, 1) with reference (0, 0, 0): every turn holds; the keys order them.
    const std::vector<Caso> casi = {
        {0, {0}}, {1, {2, 0}}, {2, {5, 0}}, {3, {1, 0}}, {4, {5, 4, 3, 2, 1, 0}}, {9, {0}},
    };
    for (const Caso& c : casi) {
        SCOPED_TRACE(c.metodo);
        auto l = Lista({0, 0, 0}, {0, 0, 0}, Modello, 0, 1, c.metodo);
        Aggiungi(*l, 3, 2, 1);
        std::vector<int> codici;
        for (const auto& [terna, codice] : Tutte(*l))
            codici.push_back(codice);
        EXPECT_EQ(codici, c.codici);
    }
    // Without fg_ruota_misure 1 nothing is turned.
    auto l = Lista({0, 0, 0}, {0, 0, 0}, Modello, 0, 0, 4);
    Aggiungi(*l, 3, 2, 1);
    EXPECT_EQ(l->Count(), 1);
}

TEST_F(ListaMisuraTest, ATurnedTripleGivesTheSheetItsOwnOrderBack) {
    // Managed (0, 0, 0), sheet (600, 18, 400): the stored (600, 400, 18) holds it only turned.
    auto l = Lista({0, 0, 0}, {600, 18, 400}, Modello, 0, 1, 3);
    Aggiungi(*l, 600, 400, 18);
    ASSERT_EQ(l->Count(), 1);
    const TKLMisura* m = l->GetPrimaTernaValida();
    EXPECT_EQ(Terna(m), (std::vector<double>{600, 18, 400}));
    EXPECT_EQ(m->fg_metodo_rotazione(), 1);
    double x = -1, y = -1, z = -1;
    l->SetMisurePerScheda(*m, x, y, z);
    EXPECT_EQ(std::vector<double>({x, y, z}), (std::vector<double>{600, 400, 18}));
    // Limits turn with the triple: a rule that bounds dimension 3 to 20 holds the reference
    // (600, 18, 400) only turned, its limits turned alongside.
    auto conRegola = Lista({0, 0, 0}, {600, 18, 400}, Modello, 0, 1, 3);
    conRegola->AddMisura(600, 400, 18, true, 4, 0, 700, 4, 0, 500, 4, 0, 20, "", "");
    EXPECT_EQ(Tutte(*conRegola), (std::vector<std::pair<std::vector<double>, int>>{{{600, 18, 400}, 1}}));
}

TEST_F(ListaMisuraTest, SheetDimensionsOfATripleKeepOnlyWhatDiffersFromTheManagedDimensions) {
    struct Caso {
        std::vector<int> assi;
        std::vector<double> scheda;
    };
    // Managed (600, 0, 18); the triple (600, 400, 18).
    const std::vector<Caso> casi = {
        {{0, 1, 2}, {0, 400, 0}},
        {{2, 0, 1}, {400, 0, 0}},
        {{0, 7, 2}, {0, 0, 0}},
    };
    for (const Caso& c : casi) {
        auto l = Lista({600, 0, 18}, {0, 0, 0}, Modello, 0, 0, 0, c.assi);
        Aggiungi(*l, 600, 400, 18);
        ASSERT_EQ(l->Count(), 1);
        double x = -1, y = -1, z = -1;
        l->SetMisurePerScheda(*l->GetPrimaTernaValida(), x, y, z);
        EXPECT_EQ(std::vector<double>({x, y, z}), c.scheda);
    }
    // Turned by code 3 (d2, d3, d1): turned back by code 4.
    auto l = Lista({0, 0, 0}, {0, 0, 0}, Modello, 0, 1, 4);
    Aggiungi(*l, 1, 2, 3);
    for (int i = 0; i < l->Count(); ++i) {
        const auto* m = static_cast<const TKLMisura*>(l->Objects(i));
        double x = 0, y = 0, z = 0;
        l->SetMisurePerScheda(*m, x, y, z);
        EXPECT_EQ(std::vector<double>({x, y, z}), (std::vector<double>{1, 2, 3})) << m->fg_metodo_rotazione();
    }
}

TEST_F(ListaMisuraTest, AnOrderingFormulaOrdersByItsValueAndKeepsTiesInArrivalOrder) {
    // By volume of the triple, less the reference depth's part.
    auto l = Lista({0, 0, 0}, {0, 5, 0}, "B7 * B8 * B9 - B5", 1);
    Aggiungi(*l, 10, 10, 10, "mille");
    Aggiungi(*l, 5, 5, 5, "piccola");
    Aggiungi(*l, 20, 5, 10, "mille bis");
    Aggiungi(*l, 10, 10, 10, "mille ter");
    std::vector<std::string> ordine;
    for (int i = 0; i < l->Count(); ++i)
        ordine.push_back(static_cast<const TKLMisura*>(l->Objects(i))->file_disegno_m());
    EXPECT_EQ(ordine, (std::vector<std::string>{"piccola", "mille", "mille bis", "mille ter"}));
    EXPECT_EQ(l->GetPrimaTernaValida()->ordinamento(),
              std::string(18, ' ') + "120.00000000 " + std::string(29, ' ') + "1");
}

TEST_F(ListaMisuraTest, AFailingOrderingFormulaKeepsNothingOfItsTriple) {
    auto l = Lista({0, 0, 0}, {0, 0, 0}, "B7 < 4 and 1 or error('no')", 1, 1, 1);
    Aggiungi(*l, 3, 2, 1);
    EXPECT_EQ(l->Count(), 2);
    // (2, 5, 1) as it is passes, its turn (5, 2, 1) fails: neither is kept.
    try {
        Aggiungi(*l, 2, 5, 1);
        FAIL() << "no error";
    } catch (const KLExcW9& e) {
        EXPECT_EQ(e.Messaggio(), 106434);
    }
    EXPECT_EQ(l->Count(), 2);
}

TEST_F(ListaMisuraTest, AnOrderingKindOtherThanTemplateOrFormulaIsRefused) {
    for (int tipo : {2, -1}) {
        try {
            Lista({0, 0, 0}, {0, 0, 0}, "B7", tipo);
            FAIL() << "no error for kind " << tipo;
        } catch (const KLExcW9& e) {
            EXPECT_EQ(e.Messaggio(), 100047);
            EXPECT_NE(std::string(e.what()).find(std::to_string(tipo)), std::string::npos) << e.what();
        }
    }
}

TEST_F(ListaMisuraTest, ZeroAndNegativeTriplesHoldOnlyWhatTheyCan) {
    auto l = Lista({0, 0, 0}, {600, 0, 18});
    Aggiungi(*l, -600, 400, 18);
    Aggiungi(*l, 0, 0, 0);
    EXPECT_EQ(l->Count(), 0);
    auto zero = Lista({0, 0, 0}, {0, 0, 0});
    Aggiungi(*zero, 0, 0, 0);
    Aggiungi(*zero, -5, 0, 0);
    EXPECT_EQ(zero->Count(), 1);
    EXPECT_EQ(Terna(zero->GetPrimaTernaValida()), (std::vector<double>{0, 0, 0}));
    // A rule's limits may be negative.
    auto conRegola = Lista({0, 0, 0}, {0, 0, 0});
    conRegola->AddMisura(-1, -1, -1, true, 4, -10, 10, 4, -10, 10, 4, -10, 10, "", "");
    EXPECT_EQ(conRegola->Count(), 1);
}

} // namespace
