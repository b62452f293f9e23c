// The recomputation of a row tree: composition rules, master-list values, graphic prices, gross
// rounding, nets, VAT, the preparation pass and the apportionment of an amount.
#include "pricing/TKLRigaPerSostituzioni.h"

#include "SostituzioniProva.h"
#include "core/TKLBFGestoreDettaglioPrezzi.h"
#include "platform/rtl/Exception.h"
#include "pricing/TKLGestoreSostituzioni.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

using namespace sostituzioni_prova;

namespace {

// ---- composition

TEST(TKLRigaPerSostituzioni, ATopRowAddsItsChildrenWeightedByQuantityToItsOwnPrice) {
    TKLGestoreSostituzioni g(Impostazioni());
    CompositionRowInput top = Riga(0, 0, 2);
    top.Pn_prezzo_listino = 5;
    g.AddRiga(top);
    g.AddRiga(Riga(1, 0, 4));
    g.AddRiga(Riga(2, 0, 2));
    CompositionRowInput senza = Riga(3, 0, 1);
    senza.Pn_prezzo_listino = 7; // no kind-0 detail: its own price is 0
    g.AddRiga(senza);
    g.AddDettaglioRiga(Dettaglio(1, tdpPrezzoListinoCorrente, 10));
    g.AddDettaglioRiga(Dettaglio(2, tdpPrezzoListinoCorrente, 30));
    g.AggiornaRigheCOM();
    EXPECT_EQ(RigaDi(g, 1)->Fn_prezzo_listino, 10);
    EXPECT_EQ(RigaDi(g, 2)->Fn_prezzo_listino, 30);
    EXPECT_EQ(RigaDi(g, 3)->Fn_prezzo_listino, 0);
    EXPECT_EQ(RigaDi(g, 0)->Fn_prezzo_listino_imposto, 50); // 10 * 4 / 2 + 30 * 2 / 2
    EXPECT_EQ(RigaDi(g, 0)->Fn_prezzo_listino, 55);
    EXPECT_EQ(RigaDi(g, 0)->Fn_prezzo_listino_corrente, 5);
}

TEST(TKLRigaPerSostituzioni, CancelledAndFreeChildrenAddNothingButAreStillPriced) {
    for (const bool omaggio : {false, true}) {
        TKLGestoreSostituzioni g(Impostazioni());
        CompositionRowInput top = Riga(0, 0, 1, 1);
        top.Pfg_prezzo_netto_da_figli = 1;
        g.AddRiga(top);
        g.AddRiga(Riga(1, 0));
        CompositionRowInput via = Riga(2, 0);
        (omaggio ? via.Pfg_riga_omaggio : via.Pfg_annullata) = 1;
        g.AddRiga(via);
        for (const int seq : {1, 2}) {
            g.AddDettaglioRiga(Dettaglio(seq, tdpPrezzoListinoCorrente, 10 * seq));
            g.AddDettaglioRiga(Dettaglio(seq, tdpSovrapprezzoListinoCorrente, seq));
            g.AddDettaglioRiga(Dettaglio(seq, tdpSovrapprezzoManuale, 0.5 * seq));
        }
        g.AggiornaRigheCOM();
        const TKLRigaPerSostituzioni& t = *RigaDi(g, 0);
        EXPECT_EQ(RigaDi(g, 2)->Fn_prezzo_listino, 20);
        EXPECT_EQ(RigaDi(g, 2)->Fn_prezzo_netto_totale, 23);
        EXPECT_EQ(RigaDi(g, 2)->TotaleLordo(), 0);
        EXPECT_EQ(t.Fn_prezzo_listino, 10);
        EXPECT_EQ(t.Fn_sovrapprezzo_listino, 1);
        // The net from the children is the one that counts: 10 + 1 + 0.5.
        EXPECT_EQ(t.Fn_prezzo_netto_totale, 11.5);
        EXPECT_EQ(t.Fn_sovrapprezzo_fuori_misura, 0.5);
    }
}

// A middle row M (sequence 1, under the top 0) with two leaves of quantity 2 and 1: M's own
// price 100, surcharge 10, out-of-size 5, delta points 80 and 8; the leaves' 20/2/1/15/1.5 and
// 30/3/2/25/2.5. So the children impose Pi 70, Si 7, L0 4, Pidp 55, Sidp 5.5. As a top row M
// takes its own price from the prices passed in (100 and 10).
struct Albero {
    explicit Albero(int regola, bool top = false, int statoM = 0, int statoTop = 0, int regolaMaster = -1)
        : g(Impostazioni()) {
        const int m = top ? 1 : 0;
        if (!top) {
            CompositionRowInput t = Riga(0, 0);
            t.Pfg_stato_riga = statoTop;
            g.AddRiga(t);
        }
        CompositionRowInput mezzo = Riga(1, m == 1 ? 1 : 0, 1, regola);
        mezzo.Pn_prezzo_listino = top ? 100 : 1;
        mezzo.Pn_sovrapprezzo_listino = top ? 10 : 2;
        mezzo.Pn_sovrapprezzo_fuori_misura = 3;
        mezzo.Pfg_stato_riga = statoM;
        g.AddRiga(mezzo);
        g.AddRiga(Riga(2, 1, 2));
        g.AddRiga(Riga(3, 1, 1));
        const double valori[3][5] = {{100, 10, 5, 80, 8}, {20, 2, 1, 15, 1.5}, {30, 3, 2, 25, 2.5}};
        for (int i = 0; i < 3; ++i) {
            const int seq = i + 1;
            g.AddDettaglioRiga(Dettaglio(seq, tdpPrezzoListinoCorrente, valori[i][0]));
            g.AddDettaglioRiga(Dettaglio(seq, tdpSovrapprezzoListinoCorrente, valori[i][1]));
            g.AddDettaglioRiga(Dettaglio(seq, tdpSovrapprezzoManuale, valori[i][2]));
            g.AddDettaglioRiga(Dettaglio(seq, tdpPrezzoListinoDeltaPuntiCorrente, valori[i][3]));
            g.AddDettaglioRiga(Dettaglio(seq, tdpSovrapprezzoListinoDeltaPuntiCorrente, valori[i][4]));
            // Master-list values: the same prices.
            g.AddDettaglioRiga(Dettaglio(seq, tdpPrezzoListinoMasterCorrente, valori[i][0]));
            g.AddDettaglioRiga(Dettaglio(seq, tdpSovrapprezzoListinoMasterCorrente, valori[i][1]));
        }
        // Delta points that a rule outside the table keeps.
        g.AddDettaglioRiga(Dettaglio(1, tdpPrezzoListinoDeltaPunti, 64));
        g.AddDettaglioRiga(Dettaglio(1, tdpSovrapprezzoListinoDeltaPunti, 6.5));
        if (regolaMaster >= 0) g.AddDettaglioRiga(Dettaglio(1, tdpPrezzoListinoMaster, 999, regolaMaster));
        g.AggiornaRigheCOM();
    }
    const TKLRigaPerSostituzioni& M() const { return *RigaDi(g, 1); }
    TKLGestoreSostituzioni g;
};

TEST(TKLRigaPerSostituzioni, CompositionRules) {
    const struct {
        int regola;
        bool top;
        int statoM, statoTop;
        double P, S, F, Pdp, Sdp;
    } casi[] = {
        // rule 0: own and children; 1: children only; 2: own only
        {0, false, 0, 0, 170, 17, 9, 135, 13.5},
        {1, false, 0, 0, 70, 7, 9, 55, 5.5},
        {2, false, 0, 0, 100, 10, 5, 80, 8},
        {0, true, 0, 0, 170, 17, 9, 135, 13.5},
        {1, true, 0, 0, 70, 7, 9, 55, 5.5},
        {2, true, 0, 0, 100, 10, 5, 80, 8},
        // rule 3: 0 on a top row, 1 below
        {3, true, 0, 0, 170, 17, 9, 135, 13.5},
        {3, false, 0, 0, 70, 7, 9, 55, 5.5},
        // rule 4: 0 on a top row; below, the children's price with its own surcharge and theirs
        {4, true, 0, 0, 170, 17, 9, 135, 13.5},
        {4, false, 0, 0, 70, 17, 9, 55, 13.5},
        // rule 5: 0 on a top row or under row state 2 (its own or an ancestor's), else 1
        {5, true, 0, 0, 170, 17, 9, 135, 13.5},
        {5, false, 0, 0, 70, 7, 9, 55, 5.5},
        {5, false, 2, 0, 170, 17, 9, 135, 13.5},
        {5, false, 0, 2, 170, 17, 9, 135, 13.5},
        {5, false, 1, 1, 70, 7, 9, 55, 5.5},
        // any other rule: the prices as passed in, the delta points of the details
        {7, false, 0, 0, 1, 2, 3, 64, 6.5},
        {7, true, 0, 0, 100, 10, 3, 64, 6.5},
        {-1, false, 0, 0, 1, 2, 3, 64, 6.5},
    };
    for (const auto& c : casi) {
        SCOPED_TRACE("rule " + std::to_string(c.regola) + (c.top ? " top" : " child") + " states " +
                     std::to_string(c.statoM) + "/" + std::to_string(c.statoTop));
        const Albero a(c.regola, c.top, c.statoM, c.statoTop);
        EXPECT_EQ(a.M().Fn_prezzo_listino, c.P);
        EXPECT_EQ(a.M().Fn_sovrapprezzo_listino, c.S);
        EXPECT_EQ(a.M().Fn_sovrapprezzo_fuori_misura, c.F);
        // The own out-of-size surcharge becomes the composed one (under rule 2 and other rules it
        // stays its own 5).
        EXPECT_EQ(a.M().Fn_sovrapprezzo_fuori_misura_corrente, c.F == 3 ? 5 : c.F);
        EXPECT_EQ(a.M().Fn_prezzo_listino_delta_punti, c.Pdp);
        EXPECT_EQ(a.M().Fn_sovrapprezzo_listino_delta_punti, c.Sdp);
        EXPECT_EQ(a.M().Fn_prezzo_listino_imposto, 70);
        EXPECT_EQ(a.M().Fn_sovrapprezzo_listino_imposto, 7);
        EXPECT_EQ(a.M().Fn_prezzo_listino_imposto_delta_punti, 55);
    }
}

TEST(TKLRigaPerSostituzioni, InSubstitutionTheChildrensListPriceIsClearedAndTheirSurchargesCount) {
    TKLGestoreSostituzioni g(Impostazioni());
    CompositionRowInput top = Riga(0, 0, 1, 0);
    top.Pn_prezzo_listino = 100;
    top.Pn_sovrapprezzo_listino = 10;
    top.Pfg_calcolo_in_sostituzione = 1;
    g.AddRiga(top);
    g.AddRiga(Riga(1, 0, 2));
    g.AddDettaglioRiga(Dettaglio(1, tdpPrezzoListinoCorrente, 20));
    g.AddDettaglioRiga(Dettaglio(1, tdpSovrapprezzoListinoCorrente, 3));
    g.AggiornaRigheCOM();
    EXPECT_EQ(RigaDi(g, 0)->Fn_prezzo_listino, 100);
    EXPECT_EQ(RigaDi(g, 0)->Fn_sovrapprezzo_listino, 16);
}

TEST(TKLRigaPerSostituzioni, MasterListValuesComposeByTheirOwnRule) {
    const struct {
        int regolaMaster;
        bool top;
        double Pa, Sa;
    } casi[] = {
        {0, false, 170, 17},
        {1, false, 70, 7},
        {2, false, 100, 10},
        {3, false, 70, 7},
        {3, true, 170, 17},
        {4, false, 70, 17},
        {4, true, 170, 17},
        {5, false, 70, 7},
        {5, true, 170, 17},
        {7, false, 0, 0},
        // from 10 up: the rule less 10, in substitution
        {10, false, 100, 17},
        {13, false, 0, 7},
        {11, false, 0, 7},
    };
    for (const auto& c : casi) {
        SCOPED_TRACE("master rule " + std::to_string(c.regolaMaster) + (c.top ? " top" : " child"));
        // The composition rule of the list prices is 2 throughout: the master-list values have
        // their own.
        const Albero a(2, c.top, 0, 0, c.regolaMaster);
        EXPECT_EQ(a.M().Fn_prezzo_listino_attuale, c.Pa);
        EXPECT_EQ(a.M().Fn_sovrapprezzo_listino_attuale, c.Sa);
        EXPECT_EQ(a.M().Fn_sovrapprezzo_listino_imposto_attuale, 7);
        EXPECT_EQ(a.M().Fn_prezzo_listino, 100);
    }
}

// ---- graphic prices

TEST(TKLRigaPerSostituzioni, GraphicPricesOverrideTheComposition) {
    const struct {
        int tipo;
        double totale, fuoriMisura;
        double P, S, F;
    } casi[] = {
        {0, 100, 0, 60, 20, 100}, // kind 0: the total is the out-of-size surcharge
        {1, 100, 0, 60, 20, 20},  // kind 1: the out-of-size surcharge makes up the total
        {1, 100, 5, 60, 20, 20},  // ... also when the row already had one
        {1, 100, 20, 60, 20, 20}, // ... and the row already at the total keeps it
        {1, 70, 5, 60, 20, -10},  {3, 100, 5, 60, 20, 5}, // other kinds change nothing
        {1, 0, 5, 60, 20, 5},                             // nor does a total of 0
        {0, 0, 5, 60, 20, 5},
    };
    for (const auto& c : casi) {
        SCOPED_TRACE("kind " + std::to_string(c.tipo) + " total " + std::to_string(c.totale) + " F " +
                     std::to_string(c.fuoriMisura));
        TKLGestoreSostituzioni g(Impostazioni());
        CompositionRowInput top = Riga(0, 0);
        top.Pn_prezzo_listino = 60;
        top.Pn_sovrapprezzo_listino = 20;
        g.AddRiga(top);
        if (c.fuoriMisura != 0) g.AddDettaglioRiga(Dettaglio(0, tdpSovrapprezzoManuale, c.fuoriMisura));
        g.AddDettaglioRiga(Dettaglio(0, tdpPrezzoEsterno, c.totale, c.tipo));
        g.AggiornaRigheCOM();
        const TKLRigaPerSostituzioni& r = *RigaDi(g, 0);
        EXPECT_EQ(r.Fn_prezzo_listino, c.P);
        EXPECT_EQ(r.Fn_sovrapprezzo_listino, c.S);
        EXPECT_EQ(r.Fn_sovrapprezzo_fuori_misura, c.F);
        EXPECT_EQ(r.Fn_sovrapprezzo_fuori_misura_corrente, c.F);
        if (c.tipo == 1 && c.totale != 0) {
            EXPECT_EQ(r.TotaleLordo(), c.totale);
        }
    }
}

TEST(TKLRigaPerSostituzioni, GraphicKind2SetsTheThreePrices) {
    TKLGestoreSostituzioni g(Impostazioni());
    CompositionRowInput top = Riga(0, 0);
    top.Pn_prezzo_listino = 60;
    g.AddRiga(top);
    g.AddRiga(Riga(1, 0));
    g.AddDettaglioRiga(Dettaglio(1, tdpPrezzoListinoCorrente, 40));
    CompositionDetailInput d = Dettaglio(0, tdpPrezzoEsterno, 50, 2);
    d.Pn_valore_condizione = 30;
    d.Pn_valore_manuale = 7;
    g.AddDettaglioRiga(d);
    g.AggiornaRigheCOM();
    const TKLRigaPerSostituzioni& r = *RigaDi(g, 0);
    EXPECT_EQ(r.Fn_prezzo_listino, 50);
    EXPECT_EQ(r.Fn_sovrapprezzo_listino, 30);
    EXPECT_EQ(r.Fn_sovrapprezzo_fuori_misura, 7);
    EXPECT_EQ(r.Fn_prezzo_netto_totale, 87);
}

// ---- gross rounding, nets, VAT

TEST(TKLRigaPerSostituzioni, InvoiceRowsRoundTheirGrossPricesByTheEnginesKind) {
    const struct {
        int tipo, cifre, fattura;
        double P, S, Pa, Sa;
        double attesi[4];
    } casi[] = {
        {1, 0, 1, 10.5, 2.45, 3.5, 1.49, {11, 2, 4, 1}},
        {2, 1, 1, 10.01, 2.45, 3.5, 1.49, {10.1, 2.5, 3.5, 1.5}},
        {3, 1, 1, 10.99, 2.45, 3.55, 1.49, {10.9, 2.4, 3.5, 1.4}},
        {1, 1, 0, 10.55, 2.45, 3.55, 1.49, {10.55, 2.45, 3.55, 1.49}},
        {0, 1, 1, 10.55, 2.45, 3.55, 1.49, {10.55, 2.45, 3.55, 1.49}},
        {4, 1, 1, 10.55, 2.45, 3.55, 1.49, {10.55, 2.45, 3.55, 1.49}},
    };
    for (const auto& c : casi) {
        SCOPED_TRACE("kind " + std::to_string(c.tipo) + " digits " + std::to_string(c.cifre) + " invoice " +
                     std::to_string(c.fattura));
        CompositionSettings s = Impostazioni(4);
        s.fg_arrotonda_prezzo_lordo = c.tipo;
        s.n_cifre_prezzo_lordo = c.cifre;
        TKLGestoreSostituzioni g(s);
        CompositionRowInput top = Riga(0, 0);
        top.Pn_prezzo_listino = c.P;
        top.Pn_sovrapprezzo_listino = c.S;
        top.Pfg_riga_in_fattura = c.fattura;
        top.Pfg_esente_fattura = 1;
        g.AddRiga(top);
        g.AddDettaglioRiga(Dettaglio(0, tdpPrezzoListinoMasterCorrente, c.Pa));
        g.AddDettaglioRiga(Dettaglio(0, tdpSovrapprezzoListinoMasterCorrente, c.Sa));
        g.AddDettaglioRiga(Dettaglio(0, tdpSovrapprezzoManuale, 0.55));
        g.AggiornaRigheCOM();
        const TKLRigaPerSostituzioni& r = *RigaDi(g, 0);
        EXPECT_EQ(r.Fn_prezzo_listino, c.attesi[0]);
        EXPECT_EQ(r.Fn_sovrapprezzo_listino, c.attesi[1]);
        EXPECT_EQ(r.Fn_prezzo_listino_attuale, c.attesi[2]);
        EXPECT_EQ(r.Fn_sovrapprezzo_listino_attuale, c.attesi[3]);
        EXPECT_EQ(r.Fn_sovrapprezzo_fuori_misura, 0.55); // never rounded
    }
}

TEST(TKLRigaPerSostituzioni, NetsTakeTheHeadAndRowDiscountsUnlessTheRowIsNotDiscounted) {
    CompositionSettings s = Impostazioni();
    s.fg_arrotonda_ogni_sconto = 1;
    s.fg_prezzo_x_quantita = 3;
    s.fg_arrotonda_somma = 1;
    for (const int nonScontato : {0, 1}) {
        TKLGestoreSostituzioni g(s);
        g.Fpc_sconto_1_t = 10;
        CompositionRowInput top = Riga(0, 0, 2);
        top.Pn_prezzo_listino = 100;
        top.Ppc_sconto_1 = 5;
        top.Pfg_non_scontato = nonScontato;
        g.AddRiga(top);
        g.AggiornaRigheCOM();
        const TKLRigaPerSostituzioni& r = *RigaDi(g, 0);
        // 100 -> 90 -> 85.5, times 2; not discounted, the head discount is left out.
        EXPECT_EQ(r.Fn_prezzo_netto_totale, nonScontato ? 190 : 171);
        EXPECT_EQ(r.Fn_prezzo_netto_unitario, nonScontato ? 95 : 85.5);
    }
}

TEST(TKLRigaPerSostituzioni, ANetFromTheChildrenIsTheSumOfTheirNetsWithoutTheRowsDiscounts) {
    TKLGestoreSostituzioni g(Impostazioni());
    CompositionRowInput top = Riga(0, 0, 2, 1);
    top.Pfg_prezzo_netto_da_figli = 1;
    top.Ppc_sconto_1 = 50;
    g.AddRiga(top);
    for (const int seq : {1, 2}) {
        CompositionRowInput figlio = Riga(seq, 0, 2);
        figlio.Ppc_sconto_1 = 10;
        g.AddRiga(figlio);
        g.AddDettaglioRiga(Dettaglio(seq, tdpPrezzoListinoCorrente, 10 * seq));
    }
    g.AggiornaRigheCOM();
    const TKLRigaPerSostituzioni& t = *RigaDi(g, 0);
    EXPECT_EQ(RigaDi(g, 1)->Fn_prezzo_netto_unitario, 9);
    EXPECT_EQ(t.Fn_prezzo_listino, 30);
    EXPECT_EQ(t.Fn_sovrapprezzo_fuori_misura, -3); // 27 - 30: the discounts of the children
    EXPECT_EQ(t.Fn_prezzo_netto_unitario, 27);
    EXPECT_EQ(t.Fn_prezzo_netto_totale, 54);
}

TEST(TKLRigaPerSostituzioni, ACampaignOfRule4FixesTheNetFromTheChildren) {
    TKLGestoreSostituzioni g(Impostazioni());
    CompositionRowInput top = Riga(0, 0, 2, 1);
    top.Pfg_prezzo_netto_da_figli = 1;
    g.AddRiga(top);
    g.AddRiga(Riga(1, 0, 2));
    g.AddDettaglioRiga(Dettaglio(1, tdpPrezzoListinoCorrente, 40));
    g.AddDettaglioRiga(Dettaglio(0, tdpSovrapprezzoCampagna, 25, 4));
    g.AggiornaRigheCOM();
    const TKLRigaPerSostituzioni& t = *RigaDi(g, 0);
    EXPECT_EQ(t.Fn_sovrapprezzo_fuori_misura, -15);
    EXPECT_EQ(t.Fn_sovrapprezzo_fuori_misura_corrente, -15);
    EXPECT_EQ(t.Fn_sovrapprezzo_fuori_misura_manuale, 0);
    EXPECT_EQ(t.Fn_prezzo_netto_unitario, 25);
    EXPECT_EQ(t.Fn_prezzo_netto_totale, 50);
}

TEST(TKLRigaPerSostituzioni, AGraphicNetReplacesTheComputedOne) {
    TKLGestoreSostituzioni g(Impostazioni());
    CompositionRowInput top = Riga(0, 0, 2);
    top.Pn_prezzo_listino = 100;
    g.AddRiga(top);
    g.AddDettaglioRiga(Dettaglio(0, tdpPrezzoNettoEsterno, 64.5));
    g.AggiornaRigheCOM();
    EXPECT_EQ(RigaDi(g, 0)->Fn_prezzo_netto_totale, 64.5);
    EXPECT_EQ(RigaDi(g, 0)->Fn_prezzo_netto_unitario, 64.5);
}

TEST(TKLRigaPerSostituzioni, VatOfInvoiceRowsIsTheNetTimesThePercentageUnrounded) {
    const struct {
        double P, q;
        int fattura, esente;
        double iva;
    } casi[] = {
        {100, 2, 1, 0, 44},
        {10.01, 1, 1, 0, 10.01 * 22 / 100},
        {100, 2, 1, 1, 0},
        {100, 2, 0, 0, 0},
    };
    for (const auto& c : casi) {
        TKLGestoreSostituzioni g(Impostazioni());
        CompositionRowInput top = Riga(0, 0, c.q);
        top.Pn_prezzo_listino = c.P;
        top.Pfg_riga_in_fattura = c.fattura;
        top.Pfg_esente_fattura = c.esente;
        top.Ppc_iva_ordcli = 22;
        g.AddRiga(top);
        g.AddDettaglioRiga(Dettaglio(0, tdpIva, 5)); // recomputed, never kept
        g.AggiornaRigheCOM();
        EXPECT_EQ(RigaDi(g, 0)->Fn_importo_iva, c.iva) << c.P << " " << c.fattura << c.esente;
    }
}

// ---- preparation pass

TEST(TKLRigaPerSostituzioni, TheOwnPriceOfANetFromChildrenRowMovesToTheFirstLeafThatCanTakeIt) {
    TKLGestoreSostituzioni g(Impostazioni());
    CompositionRowInput top = TopPreparato(2, 0);
    g.AddRiga(top);
    CompositionRowInput annullata = Riga(1, 0);
    annullata.Pfg_annullata = 1;
    g.AddRiga(annullata);
    g.AddRiga(Riga(2, 0, 0)); // quantity 0
    g.AddRiga(Riga(3, 0, 1));
    g.AddRiga(Riga(4, 3, 4));
    g.AddRiga(Riga(5, 0, 1)); // a later leaf: not reached
    g.AddDettaglioRiga(Dettaglio(0, tdpPrezzoListinoCorrente, 50));
    g.AddDettaglioRiga(Dettaglio(0, tdpSovrapprezzoListinoCorrente, 6));
    g.AggiornaRigheCOM();
    const TKLRigaPerSostituzioni& foglia = *RigaDi(g, 4);
    EXPECT_EQ(foglia.Fn_prezzo_listino_corrente, 25); // 50 * 2 / 4
    EXPECT_EQ(foglia.Fn_sovrapprezzo_listino_corrente, 3);
    EXPECT_EQ(RigaDi(g, 5)->Fn_prezzo_listino_corrente, 0);
    const TKLRigaPerSostituzioni& t = *RigaDi(g, 0);
    EXPECT_EQ(t.Fn_prezzo_listino_corrente, 0);
    EXPECT_EQ(t.Fn_prezzo_listino, 50); // back up through the children
    EXPECT_EQ(t.Fn_sovrapprezzo_listino, 6);
}

TEST(TKLRigaPerSostituzioni, WithNoLeafToTakeItTheRowKeepsItsOwnPrice) {
    TKLGestoreSostituzioni g(Impostazioni());
    CompositionRowInput top = TopPreparato(2, 0);
    g.AddRiga(top);
    CompositionRowInput omaggio = Riga(1, 0);
    omaggio.Pfg_riga_omaggio = 1;
    g.AddRiga(omaggio);
    g.AddDettaglioRiga(Dettaglio(0, tdpPrezzoListinoCorrente, 50));
    g.AggiornaRigheCOM();
    EXPECT_EQ(RigaDi(g, 0)->Fn_prezzo_listino_corrente, 50);
    EXPECT_EQ(RigaDi(g, 0)->Fn_prezzo_listino, 50);
}

// A top row of composition rule 1 whose net comes from its three leaves (list price 1 each,
// quantities given), with a campaign price of a rule.
std::unique_ptr<TKLGestoreSostituzioni>
Campagna(int regola, double prezzo, int cifre, const std::vector<double>& quantita, double prezzoFoglie = 1) {
    auto g = std::make_unique<TKLGestoreSostituzioni>(Impostazioni(2, cifre));
    CompositionRowInput top = TopPreparato(1, 1);
    g->AddRiga(top);
    for (size_t i = 0; i < quantita.size(); ++i) {
        const int seq = static_cast<int>(i) + 1;
        g->AddRiga(Riga(seq, 0, quantita[i]));
        if (prezzoFoglie != 0) g->AddDettaglioRiga(Dettaglio(seq, tdpPrezzoListinoCorrente, prezzoFoglie));
    }
    g->AddDettaglioRiga(Dettaglio(0, tdpSovrapprezzoCampagna, prezzo, regola));
    g->AggiornaRigheCOM();
    return g;
}

TEST(TKLRigaPerSostituzioni, ACampaignPriceIsApportionedOverTheChildren) {
    const struct {
        int regola;
        double prezzo;
        int cifre;
        std::vector<double> quantita;
        double prezzoFoglie;
        std::vector<double> quote;
        double netto;
    } casi[] = {
        {1, 100, 0, {1, 1, 1}, 1, {33.33, 33.33, 33.34}, 103},
        {1, 100, 1, {1, 1, 1}, 1, {33.3, 33.3, 33.4}, 103},
        {3, 100, 0, {1, 1, 1}, 1, {33.33, 33.33, 33.34}, 103},
        // rule 5: the campaign price less the list total, so that the net is the campaign price
        {5, 100, 0, {1, 1, 1}, 1, {32.33, 32.33, 32.34}, 100},
        // children without a price: by quantity, the same unit share for each
        {1, 90, 0, {1, 2}, 0, {30, 30}, 90},
        // other campaign rules apportion nothing (the detail's manual surcharge stays on the row)
        {2, 100, 0, {1, 1, 1}, 1, {0, 0, 0}, 103},
    };
    for (const auto& c : casi) {
        SCOPED_TRACE("rule " + std::to_string(c.regola) + " amount " + std::to_string(c.prezzo) + " n " +
                     std::to_string(c.cifre));
        const auto g = Campagna(c.regola, c.prezzo, c.cifre, c.quantita, c.prezzoFoglie);
        for (size_t i = 0; i < c.quote.size(); ++i)
            EXPECT_EQ(RigaDi(*g, static_cast<int>(i) + 1)->Fn_sovrapprezzo_fuori_misura, c.quote[i]) << i;
        EXPECT_DOUBLE_EQ(RigaDi(*g, 0)->Fn_prezzo_netto_totale, c.netto);
    }
}

// The nets and VAT after an apportionment are those of the prices with the shares: a top
// invoice row (VAT 22) whose net comes from two leaves priced 10 with a row discount of 5, of
// quantities 1 and 3, with a campaign price of 100 apportioned by value (25 a unit each).
TEST(TKLRigaPerSostituzioni, TheNetsAfterACampaignCarryTheSharesAndTheDiscounts) {
    TKLGestoreSostituzioni g(Impostazioni());
    CompositionRowInput top = TopPreparato(1, 1);
    top.Pfg_riga_in_fattura = 1;
    top.Ppc_iva_ordcli = 22;
    g.AddRiga(top);
    for (const int seq : {1, 2}) {
        CompositionRowInput foglia = Riga(seq, 0, seq == 1 ? 1 : 3);
        foglia.Ppc_sconto_1 = 5;
        g.AddRiga(foglia);
        g.AddDettaglioRiga(Dettaglio(seq, tdpPrezzoListinoCorrente, 10));
    }
    g.AddDettaglioRiga(Dettaglio(0, tdpSovrapprezzoCampagna, 100, 1));
    g.AggiornaRigheCOM();
    const struct {
        int seq;
        double F, netto, unitario, iva;
    } attesi[] = {
        {1, 25, 33.25, 33.25, 0}, // 35 less 5 %
        {2, 25, 99.75, 33.25, 0}, // 35 x 3 less 5 %
        {0, 93, 133, 133, 29.26}, // the leaves' 33.25 + 99.75: 40 listed and 93 out of size
    };
    for (const auto& a : attesi) {
        SCOPED_TRACE(a.seq);
        const TKLRigaPerSostituzioni& r = *RigaDi(g, a.seq);
        EXPECT_EQ(r.Fn_sovrapprezzo_fuori_misura, a.F);
        EXPECT_EQ(r.Fn_prezzo_netto_totale, a.netto);
        EXPECT_EQ(r.Fn_prezzo_netto_unitario, a.unitario);
        EXPECT_EQ(r.Fn_importo_iva, a.iva);
    }
}

// A campaign over three levels: the top row, a middle row of a composition rule, a leaf priced
// 10 with an out-of-size surcharge of 2. The campaign's 100 and the leaf's 2 count once.
TEST(TKLRigaPerSostituzioni, ACampaignOverADeeperTreeCountsEachShareOnce) {
    const struct {
        int regolaMezzo;
        double Fmezzo, netto;
    } casi[] = {
        {0, 102, 112}, // the middle row composes: the leaf's 10 + 2 + 100
        {1, 102, 112},
        {2, 100, 100}, // its own price only (0): the share it took, not its leaf's
    };
    for (const auto& c : casi) {
        SCOPED_TRACE("middle rule " + std::to_string(c.regolaMezzo));
        TKLGestoreSostituzioni g(Impostazioni());
        g.AddRiga(TopPreparato(1, 1));
        g.AddRiga(Riga(1, 0, 1, c.regolaMezzo));
        g.AddRiga(Riga(2, 1, 1, 0));
        g.AddDettaglioRiga(Dettaglio(2, tdpPrezzoListinoCorrente, 10));
        g.AddDettaglioRiga(Dettaglio(2, tdpSovrapprezzoManuale, 2));
        g.AddDettaglioRiga(Dettaglio(0, tdpSovrapprezzoCampagna, 100, 1));
        g.AggiornaRigheCOM();
        EXPECT_EQ(RigaDi(g, 2)->Fn_sovrapprezzo_fuori_misura, 102);
        EXPECT_EQ(RigaDi(g, 1)->Fn_sovrapprezzo_fuori_misura, c.Fmezzo);
        EXPECT_EQ(RigaDi(g, 0)->Fn_prezzo_netto_totale, c.netto);
    }
}

// ---- apportionment

// A top row of quantity q with leaves (list price, quantity, cancelled), priced, then asked to
// apportion an amount.
struct Ripartizione {
    struct Foglia {
        double prezzo, qta;
        bool annullata = false;
    };
    Ripartizione(double q, const std::vector<Foglia>& foglie, int cifre = 0, int regola = 0)
        : g(Impostazioni(2, cifre)) {
        g.AddRiga(Riga(0, 0, q, regola));
        for (size_t i = 0; i < foglie.size(); ++i) {
            const int seq = static_cast<int>(i) + 1;
            CompositionRowInput p = Riga(seq, 0, foglie[i].qta);
            p.Pfg_annullata = foglie[i].annullata ? 1 : 0;
            g.AddRiga(p);
            g.AddDettaglioRiga(Dettaglio(seq, tdpPrezzoListinoCorrente, foglie[i].prezzo));
        }
        g.AggiornaRigheCOM();
    }
    TKLRigaPerSostituzioni& Top() { return *RigaDi(g, 0); }
    double Quota(int i) { return RigaDi(g, i + 1)->Fn_sovrapprezzo_fuori_misura_imposto; }
    TKLGestoreSostituzioni g;
};

TEST(TKLRigaPerSostituzioni, RipartisciImporto) {
    using F = Ripartizione::Foglia;
    const struct {
        const char* nome;
        double q, importo;
        std::vector<F> foglie;
        int cifre;
        std::vector<double> quote;
    } casi[] = {
        {"by value", 1, 100, {{1, 1}, {1, 1}, {1, 1}}, 0, {33.33, 33.33, 33.34}},
        {"by value, tenths", 1, 100, {{1, 1}, {1, 1}, {1, 1}}, 1, {33.3, 33.3, 33.4}},
        {"by value, weights", 2, 10, {{1, 1}, {3, 2}}, 0, {2.86, 8.57}},
        {"by quantity", 1, 90, {{0, 1}, {0, 2}}, 0, {30, 30}},
        {"negative amount", 1, -10, {{1, 1}, {1, 1}, {1, 1}}, 0, {-3.33, -3.33, -3.34}},
        // the last child with a quantity takes the rest (one of quantity 0 comes after it)
        {"last child of quantity 0", 1, 100, {{1, 1}, {1, 1}, {1, 1}, {1, 0}}, 0, {33.33, 33.33, 33.34, 0}},
        // totals that cancel out: by quantity
        {"zero total", 1, 100, {{10, 1}, {-10, 1}}, 0, {50, 50}},
        // totals that cancel out at the decimals of the prices, not in binary: by quantity
        {"0.1, 0.2, -0.3", 1, 100, {{0.1, 1}, {0.2, 1}, {-0.3, 1}}, 0, {33.33, 33.33, 33.34}},
        {"1.1, 2.2, -3.3", 1, 100, {{1.1, 1}, {2.2, 1}, {-3.3, 1}}, 0, {33.33, 33.33, 33.34}},
        {"0.7, 0.1, -0.8", 1, 100, {{0.7, 1}, {0.1, 1}, {-0.8, 1}}, 0, {33.33, 33.33, 33.34}},
        // a cancelled child would lose its part: by quantity over the others
        {"cancelled child", 1, 90, {{0, 1, true}, {0, 1}}, 0, {0, 90}},
        {"nothing to apportion", 1, 0, {{1, 1}, {1, 1}}, 0, {0, 0}},
    };
    for (const auto& c : casi) {
        SCOPED_TRACE(c.nome);
        Ripartizione r(c.q, c.foglie, c.cifre);
        r.Top().RipartisciImporto(true, c.importo);
        double parti = 0;
        for (size_t i = 0; i < c.quote.size(); ++i) {
            const int k = static_cast<int>(i);
            EXPECT_EQ(r.Quota(k), c.quote[i]) << i;
            EXPECT_EQ(RigaDi(r.g, k + 1)->Fn_sovrapprezzo_fuori_misura, c.quote[i]) << i;
            parti += r.Quota(k) * RigaDi(r.g, k + 1)->Fn_qta / c.q;
        }
        EXPECT_NEAR(parti, c.importo, 1e-9);
    }
}

TEST(TKLRigaPerSostituzioni, TheLastShareStaysUnroundedWhenARoundedUnitShareCannotCarryTheRest) {
    Ripartizione r(1, {{1, 3}, {1, 3}});
    r.Top().RipartisciImporto(true, 100);
    EXPECT_EQ(r.Quota(0), 16.67);
    EXPECT_NEAR(r.Quota(1), (100 - 16.67 * 3) / 3, 1e-12);
    EXPECT_NEAR(r.Quota(0) * 3 + r.Quota(1) * 3, 100, 1e-9);

    // A rest of 0.035 over 1.5 units a row: 0.02 a unit would carry 0.03, half a cent short.
    Ripartizione mezzo(2, {{0, 1}, {0, 3}});
    mezzo.Top().RipartisciImporto(true, 0.04);
    EXPECT_EQ(mezzo.Quota(0), 0.01);
    EXPECT_NEAR(mezzo.Quota(1), 0.035 / 1.5, 1e-12);
    EXPECT_NEAR(mezzo.Quota(0) / 2 + mezzo.Quota(1) * 3 / 2, 0.04, 1e-12);
}

TEST(TKLRigaPerSostituzioni, ApportionmentActsUnderRule2OrWhenForced) {
    Ripartizione libera(1, {{1, 1}, {1, 1}}, 0, 0);
    libera.Top().RipartisciImporto(false, 10);
    EXPECT_EQ(libera.Quota(0), 0);
    Ripartizione regola2(1, {{1, 1}, {1, 1}}, 0, 2);
    regola2.Top().RipartisciImporto(false, 10);
    EXPECT_EQ(regola2.Quota(0), 5);
    EXPECT_EQ(regola2.Quota(1), 5);
}

TEST(TKLRigaPerSostituzioni, AnAmountNoChildCanTakeIsRefusedWithNoChange) {
    for (const double q : {0.0, 1.0}) {
        // With q 1 the children have no quantity; with q 0 the row has none.
        Ripartizione r(q, {{1, q == 0 ? 1.0 : 0.0}, {1, q == 0 ? 2.0 : 0.0}});
        const std::string prima = Istantanea(r.g);
        EXPECT_THROW(r.Top().RipartisciImporto(true, 100), rtl::EZeroDivide);
        EXPECT_EQ(Istantanea(r.g), prima);
        EXPECT_THROW(r.Top().RipartisciImporto(true, std::nan("")), rtl::Exception);
        EXPECT_EQ(Istantanea(r.g), prima);
    }
}

TEST(TKLRigaPerSostituzioni, ApportionmentGoesOnDownTheSubtrees) {
    TKLGestoreSostituzioni g(Impostazioni());
    g.AddRiga(Riga(0, 0, 1));
    g.AddRiga(Riga(1, 0, 1));
    g.AddRiga(Riga(2, 1, 1));
    g.AddRiga(Riga(3, 1, 3));
    g.AddRiga(Riga(4, 0, 1));
    g.AddDettaglioRiga(Dettaglio(2, tdpPrezzoListinoCorrente, 1));
    g.AddDettaglioRiga(Dettaglio(3, tdpPrezzoListinoCorrente, 1));
    g.AddDettaglioRiga(Dettaglio(4, tdpPrezzoListinoCorrente, 1));
    g.AggiornaRigheCOM();
    // The middle row totals 4 (its leaves 1 * 1 and 1 * 3), the last leaf 1: 4 fifths of 100.
    RigaDi(g, 0)->RipartisciImporto(true, 100);
    EXPECT_EQ(RigaDi(g, 1)->Fn_sovrapprezzo_fuori_misura_imposto, 80);
    EXPECT_EQ(RigaDi(g, 4)->Fn_sovrapprezzo_fuori_misura_imposto, 20);
    // The middle row's share 80 over its leaves: a quarter to the one, three to the three units
    // of the other.
    EXPECT_EQ(RigaDi(g, 2)->Fn_sovrapprezzo_fuori_misura_imposto, 20);
    EXPECT_EQ(RigaDi(g, 3)->Fn_sovrapprezzo_fuori_misura_imposto, 20);
    EXPECT_EQ(RigaDi(g, 1)->Fn_sovrapprezzo_fuori_misura, 80);
    EXPECT_EQ(RigaDi(g, 3)->Fn_sovrapprezzo_fuori_misura, 20);
}

// For random trees and amounts, every row that takes an amount passes it on to its children so
// that their parts add up to it to the cent, or keeps it when none of them can take a share.
TEST(TKLRigaPerSostituzioni, ApportionedPartsAddUpToTheAmountToTheCent) {
    std::mt19937 caso(20240607);
    const double quantita[] = {0, 0.5, 1, 1, 2, 3, 7, 12};
    // A row can pass an amount on when it has a quantity and a child that counts has one.
    const auto puoRipartire = [](const TKLRigaPerSostituzioni& r) {
        if (r.Fn_qta == 0) return false;
        for (const TKLRigaPerSostituzioni* k : r.FListaRigaFigli)
            if (!k->Annullata() && k->Fn_qta != 0) return true;
        return false;
    };
    int verificate = 0;
    for (int prova = 0; prova < 400; ++prova) {
        const int cifre = prova % 3;
        TKLGestoreSostituzioni g(Impostazioni(2, cifre));
        // Each row under one made before it, at most 5 levels deep.
        std::vector<int> livello{0};
        g.AddRiga(Riga(0, 0, quantita[1 + caso() % 7]));
        const int righe = 2 + static_cast<int>(caso() % 30);
        for (int seq = 1; seq < righe; ++seq) {
            int padre = 0;
            do {
                padre = static_cast<int>(caso() % static_cast<unsigned>(seq));
            } while (livello[static_cast<size_t>(padre)] >= 4);
            livello.push_back(livello[static_cast<size_t>(padre)] + 1);
            CompositionRowInput p = Riga(seq, padre, quantita[caso() % 8], static_cast<int>(caso() % 3));
            p.Pfg_annullata = caso() % 10 == 0 ? 1 : 0;
            g.AddRiga(p);
            if (caso() % 4 != 0)
                g.AddDettaglioRiga(
                    Dettaglio(seq, tdpPrezzoListinoCorrente, static_cast<double>(caso() % 20000) / 100 - 20));
        }
        g.AggiornaRigheCOM();
        TKLRigaPerSostituzioni& top = *RigaDi(g, 0);
        const double importo = static_cast<double>(static_cast<int>(caso() % 200000) - 100000) / 100;
        const std::string prima = Istantanea(g);
        try {
            top.RipartisciImporto(true, importo);
        } catch (const rtl::EZeroDivide&) {
            EXPECT_FALSE(puoRipartire(top)) << "trial " << prova;
            EXPECT_EQ(Istantanea(g), prima);
            continue;
        }
        // Each row's amount against its children's parts.
        const std::function<void(const TKLRigaPerSostituzioni&, double)> verifica =
            [&](const TKLRigaPerSostituzioni& r, double a) {
                if (!r.HaFigli() || a == 0) return;
                double parti = 0;
                for (const TKLRigaPerSostituzioni* k : r.FListaRigaFigli) {
                    const double u = k->Fn_sovrapprezzo_fuori_misura_imposto;
                    if (u == 0) continue;
                    EXPECT_FALSE(k->Annullata()) << k->Chiave();
                    parti += u * k->Fn_qta / r.Fn_qta;
                    verifica(*k, u);
                }
                if (!puoRipartire(r)) {
                    EXPECT_EQ(parti, 0) << "row " << r.Chiave() << " (trial " << prova << ")";
                    return;
                }
                ++verificate;
                EXPECT_LT(std::fabs(parti - a), 0.005) << "row " << r.Chiave() << " amount " << a << " parts "
                                                       << parti << " (trial " << prova << ")";
            };
        verifica(top, importo);
    }
    EXPECT_GT(verificate, 400); // the trees did apportion
}

} // namespace
