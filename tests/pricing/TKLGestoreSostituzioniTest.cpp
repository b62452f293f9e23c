// The composition engine: rows and details taken in, price details by kind, trees, the
// apportionment rounding, its company values, and bad input refused with every row as it was.
#include "pricing/TKLGestoreSostituzioni.h"

#include "SostituzioniProva.h"
#include "core/CacheProva.h"
#include "core/TKLBFGestoreDettaglioPrezzi.h"
#include "core/TKLGesPrezziOrdine.h"
#include "fixtures/FaultSweep.h"
#include "platform/rtl/Exception.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

using namespace sostituzioni_prova;

namespace {

// ---- rows and details

TEST(TKLGestoreSostituzioni, AddRigaKeepsTheValuesAsPassedInAndStartsTheDerivedOnesAtZero) {
    // The engine is built straight from settings, with no database behind it.
    TKLGestoreSostituzioni g(Impostazioni());
    // The arguments are the sequence, the parent's sequence, the quantity and the list price rule,
    // as the checks below show.
    CompositionRowInput p = Riga(7, 3, 2.5, 4);
    // Puts the row in order row 2, which becomes both the group's number and the first part of the
    // key.
    p.Pn_riga = 2;
    p.Pn_prezzo_listino = 100;
    p.Pn_sovrapprezzo_listino = 20;
    p.Pn_sovrapprezzo_fuori_misura = 5;
    p.Pn_prezzo_netto_totale = 99;
    p.Pfg_sovrapprezzo_modificabile = 1;
    p.Pfg_non_scontato = 1;
    p.Ppc_sconto_3 = 12.5;
    p.Pfg_prezzo_netto_da_figli = 1;
    p.Pc_sconto_2 = "S2";
    p.Pc_articolo = "ART";
    p.Ppc_iva_ordcli = 22;
    p.Pfg_stato_riga = 2;
    g.AddRiga(p);

    ASSERT_EQ(g.ListaGestoriRighe().Count(), 1);
    const TKLGestoreRigaPerSostituzioni* gruppo = g.ListaGestoriRighe().GetRigaDaIdx(0);
    EXPECT_EQ(gruppo->Fn_riga, 2);
    ASSERT_EQ(gruppo->FListaRighe.Count(), 1);
    const TKLRigaPerSostituzioni& r = *gruppo->FListaRighe.GetRigadaIdx(0);
    // The key is order row, progressive and sequence, the form in which the error texts name a
    // row.
    EXPECT_EQ(r.Chiave(), "2-1-7");
    EXPECT_EQ(r.Fn_progressivo_riga_padre, 1);
    EXPECT_EQ(r.Fn_sequenza_esploso_padre, 3);
    EXPECT_EQ(r.Fn_prezzo_listino, 100);
    // The value passed in is stored twice; the _old copy keeps it when the recomputation replaces
    // the price.
    EXPECT_EQ(r.Fn_prezzo_listino_old, 100);
    EXPECT_EQ(r.Fn_sovrapprezzo_listino_old, 20);
    EXPECT_EQ(r.Fn_sovrapprezzo_fuori_misura, 5);
    EXPECT_EQ(r.Fn_sovrapprezzo_fuori_misura_old, 5);
    EXPECT_EQ(r.Fn_sovrapprezzo_fuori_misura_OldValue, 5);
    EXPECT_EQ(r.Fn_qta, 2.5);
    // The quantity also goes into two fields.
    EXPECT_EQ(r.Fn_qta_riga, 2.5);
    EXPECT_EQ(r.Ffg_sovrapprezzo_modificabile_old, 1);
    EXPECT_EQ(r.Ffg_non_scontato_old, 1);
    EXPECT_EQ(r.Fpc_sconto_3, 12.5);
    EXPECT_EQ(r.Fpc_sconto_3_old, 12.5);
    EXPECT_EQ(r.Ffg_prezzo_netto_da_figli_old, 1);
    EXPECT_EQ(r.Fc_sconto_2_old, "S2");
    EXPECT_EQ(r.Fc_articolo, "ART");
    EXPECT_EQ(r.Ffg_prezzo_listino_escluso, 4);
    EXPECT_EQ(r.Fpc_iva_ordcli, 22);
    EXPECT_EQ(r.Ffg_stato_riga, 2);
    // The net passed in is kept apart; the nets are computed afresh.
    EXPECT_EQ(r.Fn_prezzo_netto_totale_old, 99);
    // Stays 0 until AggiornaRigheCOM has run.
    EXPECT_EQ(r.Fn_prezzo_netto_totale, 0);
    // The own out-of-size surcharge comes from the details only.
    EXPECT_EQ(r.Fn_sovrapprezzo_fuori_misura_corrente, 0);
    EXPECT_EQ(r.Fn_prezzo_listino_corrente, 0);
    EXPECT_FALSE(r.DetailOfKind(tdpSovrapprezzoManuale).fg_presente);
    // Adding a row does not link it to its parent; the links are made by AggiornaRigheCOM, so rows
    // may come in any order.
    EXPECT_EQ(r.FNodoPadre, nullptr);
}

// The detail kinds that set one price field, with the value they take (the condition value,
// not the value) and the record that keeps the detail.
struct CasoTipo {
    int tipo;
    // A pointer to the member lets one loop check a different field for each kind.
    double TKLRigaPerSostituzioni::*campo;
    // False for the current price kinds, which set their field but leave no detail record behind.
    bool record;
};

TEST(TKLGestoreSostituzioni, EachPriceDetailKindSetsItsFieldFromTheConditionValueAndKeepsItsRecord) {
    const CasoTipo casi[] = {
        {tdpPrezzoListinoCorrente, &TKLRigaPerSostituzioni::Fn_prezzo_listino_corrente, false},
        {tdpSovrapprezzoListinoCorrente, &TKLRigaPerSostituzioni::Fn_sovrapprezzo_listino_corrente, false},
        {tdpPrezzoListinoImposto, &TKLRigaPerSostituzioni::Fn_prezzo_listino_imposto, true},
        {tdpSovrapprezzoListinoImposto, &TKLRigaPerSostituzioni::Fn_sovrapprezzo_listino_imposto, true},
        {tdpSovrapprezzoManualeImposto, &TKLRigaPerSostituzioni::Fn_sovrapprezzo_fuori_misura_imposto, true},
        {tdpIva, &TKLRigaPerSostituzioni::Fn_importo_iva, true},
        {tdpPrezzoListinoMasterCorrente, &TKLRigaPerSostituzioni::Fn_prezzo_listino_corrente_attuale, false},
        {tdpSovrapprezzoListinoMasterCorrente,
         &TKLRigaPerSostituzioni::Fn_sovrapprezzo_listino_corrente_attuale, false},
        {tdpPrezzoListinoMasterImposto, &TKLRigaPerSostituzioni::Fn_prezzo_listino_imposto_attuale, true},
        {tdpSovrapprezzoListinoMasterImposto,
         &TKLRigaPerSostituzioni::Fn_sovrapprezzo_listino_imposto_attuale, true},
        {tdpPrezzoListinoMaster, &TKLRigaPerSostituzioni::Fn_prezzo_listino_attuale, true},
        {tdpSovrapprezzoListinoMaster, &TKLRigaPerSostituzioni::Fn_sovrapprezzo_listino_attuale, true},
        {tdpPrezzoListinoDeltaPuntiCorrente, &TKLRigaPerSostituzioni::Fn_prezzo_listino_corrente_delta_punti,
         false},
        {tdpSovrapprezzoListinoDeltaPuntiCorrente,
         &TKLRigaPerSostituzioni::Fn_sovrapprezzo_listino_corrente_delta_punti, false},
        {tdpPrezzoListinoDeltaPuntiImposto, &TKLRigaPerSostituzioni::Fn_prezzo_listino_imposto_delta_punti,
         true},
        {tdpSovrapprezzoListinoDeltaPuntiImposto,
         &TKLRigaPerSostituzioni::Fn_sovrapprezzo_listino_imposto_delta_punti, true},
        {tdpPrezzoListinoDeltaPunti, &TKLRigaPerSostituzioni::Fn_prezzo_listino_delta_punti, true},
        {tdpSovrapprezzoListinoDeltaPunti, &TKLRigaPerSostituzioni::Fn_sovrapprezzo_listino_delta_punti,
         true},
    };
    for (const CasoTipo& c : casi) {
        SCOPED_TRACE("kind " + std::to_string(c.tipo));
        TKLGestoreSostituzioni g(Impostazioni());
        g.AddRiga(Riga(0, 0));
        // The value is 1, the condition value 7 and the manual value 3, so a field filled from the
        // wrong one is noticed.
        CompositionDetailInput d = Dettaglio(0, c.tipo, 1);
        d.Pn_valore_condizione = 7;
        d.Pn_valore_manuale = 3;
        d.Pn_ordinamento = 4;
        d.Pc_dettaglio_prezzi = "DET";
        d.Pc_campo_chiave = "K";
        d.Pn_valore_imponibile = 9;
        d.Pfg_modificato_manualmente = 1;
        g.AddDettaglioRiga(d);
        const TKLRigaPerSostituzioni& r = *RigaDi(g, 0);
        EXPECT_EQ(r.*c.campo, 7);
        const TRRigaDettaglioPrezzi& k = r.DetailOfKind(c.tipo);
        // DetailOfKind still returns a record for a kind that was not kept, so callers must look
        // at fg_presente before they use the rest.
        if (!c.record) {
            EXPECT_FALSE(k.fg_presente);
            continue;
        }
        EXPECT_TRUE(k.fg_presente);
        EXPECT_EQ(k.fg_tipo, c.tipo);
        EXPECT_EQ(k.c_dettaglio_prezzi, "DET");
        EXPECT_EQ(k.n_ordinamento, 4);
        EXPECT_EQ(k.n_valore, 1);
        EXPECT_EQ(k.n_valore_condizione, 7);
        EXPECT_EQ(k.n_valore_manuale, 3);
        EXPECT_EQ(k.n_valore_imponibile, 9);
        EXPECT_EQ(k.fg_modificato_manualmente, 1);
        EXPECT_EQ(k.c_chiave, "K");
    }
}

TEST(TKLGestoreSostituzioni, ManualSurchargeDetailsAddUpInTheOwnOutOfSizeSurcharge) {
    TKLGestoreSostituzioni g(Impostazioni());
    g.AddRiga(Riga(0, 0));
    g.AddDettaglioRiga(Dettaglio(0, tdpSovrapprezzoManuale, 10));
    // The reference stays good through the calls below, because adding details does not move the
    // row.
    const TKLRigaPerSostituzioni& r = *RigaDi(g, 0);
    // A manual surcharge counts as a manual change only if the detail carries the manual flag; the
    // first one, of 10, does not.
    EXPECT_EQ(r.Ffg_variazione_manuale, 0);
    CompositionDetailInput manuale = Dettaglio(0, tdpSovrapprezzoManuale, 5);
    manuale.Pfg_modificato_manualmente = 1;
    g.AddDettaglioRiga(manuale);
    // 10 + 5: the amounts add up, although the record kept for the kind is replaced by the later
    // detail.
    EXPECT_EQ(r.Fn_sovrapprezzo_fuori_misura_corrente, 15);
    EXPECT_EQ(r.Fn_sovrapprezzo_fuori_misura_manuale, 15);
    EXPECT_EQ(r.Ffg_variazione_manuale, 1);
    EXPECT_EQ(r.DetailOfKind(tdpSovrapprezzoManuale).n_valore, 5); // the later detail of the kind
    // The variants kind feeds the same two totals, 15 + 3 = 18.
    g.AddDettaglioRiga(Dettaglio(0, tdpSovrapprezzoManualeVarianti, 3));
    EXPECT_EQ(r.Fn_sovrapprezzo_fuori_misura_corrente, 18);
    EXPECT_EQ(r.Fn_sovrapprezzo_fuori_misura_manuale, 18);
}

TEST(TKLGestoreSostituzioni, ACampaignDetailTakesItsPriceFromTheConditionValueOnlyUnderRule3) {
    // Value 25 and condition value 40 differ, so the price shows which one was taken.
    const std::pair<int, double> casi[] = {{3, 40}, {1, 25}, {5, 25}};
    for (const auto& [regola, prezzo] : casi) {
        TKLGestoreSostituzioni g(Impostazioni());
        g.AddRiga(Riga(0, 0));
        CompositionDetailInput d = Dettaglio(0, tdpSovrapprezzoCampagna, 25, regola);
        d.Pn_valore_condizione = 40;
        g.AddDettaglioRiga(d);
        const TKLRigaPerSostituzioni& r = *RigaDi(g, 0);
        EXPECT_EQ(r.Ffg_regola_calcolo_campagna, regola);
        EXPECT_EQ(r.Fn_prezzo_campagna, prezzo) << "rule " << regola;
        // The surcharge takes the condition value under each of these rules, even where the
        // campaign price comes from the value.
        EXPECT_EQ(r.Fn_sovrapprezzo_fuori_misura_corrente, 40); // the manual surcharge step
    }
}

TEST(TKLGestoreSostituzioni, AMasterListPriceDetailSetsTheMasterRuleAndSubstitutionFromRulesFrom10Up) {
    // From 10 up the rule carries two facts: substitution is on, and the rule proper is what is
    // left after taking off 10. So 13 gives rule 3 with substitution, 10 gives rule 0 with
    // substitution, and 9 stays 9 without it.
    const struct {
        int regola, escluso, sostituzione;
    } casi[] = {{13, 3, 1}, {10, 0, 1}, {9, 9, 0}, {2, 2, 0}};
    for (const auto& c : casi) {
        TKLGestoreSostituzioni g(Impostazioni());
        g.AddRiga(Riga(0, 0));
        g.AddDettaglioRiga(Dettaglio(0, tdpPrezzoListinoMaster, 8, c.regola));
        const TKLRigaPerSostituzioni& r = *RigaDi(g, 0);
        EXPECT_EQ(r.Ffg_prezzo_listino_escluso_attuale, c.escluso) << "rule " << c.regola;
        EXPECT_EQ(r.Ffg_calcolo_in_sostituzione_attuale, c.sostituzione) << "rule " << c.regola;
    }
}

TEST(TKLGestoreSostituzioni, GraphicPriceDetails) {
    // Kind 21: the total, or under rule 2 the three prices and their sum; a total not 0 clears
    // the net priced from the children.
    TKLGestoreSostituzioni g(Impostazioni());
    CompositionRowInput p = Riga(0, 0);
    p.Pfg_prezzo_netto_da_figli = 1;
    g.AddRiga(p);
    p = Riga(1, 1);
    p.Pfg_prezzo_netto_da_figli = 1;
    g.AddRiga(p);
    g.AddRiga(Riga(2, 2));
    // A total of 0 records the kind of graphic price but leaves the row taking its net from its
    // children.
    CompositionDetailInput d = Dettaglio(0, tdpPrezzoEsterno, 0, 1);
    g.AddDettaglioRiga(d);
    const TKLRigaPerSostituzioni& zero = *RigaDi(g, 0);
    EXPECT_EQ(zero.Ffg_tipo_prezzo_grafica, 1);
    EXPECT_EQ(zero.Ffg_prezzo_netto_da_figli, 1);

    // With a total of 100 the row has a price of its own, so the flag set on the input is cleared.
    d = Dettaglio(1, tdpPrezzoEsterno, 100, 1);
    g.AddDettaglioRiga(d);
    const TKLRigaPerSostituzioni& totale = *RigaDi(g, 1);
    EXPECT_EQ(totale.Fn_prezzo_totale_grafica, 100);
    EXPECT_EQ(totale.Ffg_prezzo_netto_da_figli, 0);

    // Under rule 2 the value is the list price, the condition value its surcharge and the manual
    // value the out-of-size surcharge: 50 + 30 + 7 = 87.
    d = Dettaglio(2, tdpPrezzoEsterno, 50, 2);
    d.Pn_valore_condizione = 30;
    d.Pn_valore_manuale = 7;
    g.AddDettaglioRiga(d);
    const TKLRigaPerSostituzioni& prezzi = *RigaDi(g, 2);
    EXPECT_EQ(prezzi.Fn_prezzo_listino_grafica, 50);
    EXPECT_EQ(prezzi.Fn_sovrapprezzo_listino_grafica, 30);
    EXPECT_EQ(prezzi.Fn_sovrapprezzo_fuori_misura_grafica, 7);
    EXPECT_EQ(prezzi.Fn_prezzo_totale_grafica, 87);
    EXPECT_EQ(prezzi.Ffg_tipo_prezzo_grafica, 2);

    // The graphic net has its own type and amount, so it does not disturb the 87 already set on
    // the same row.
    g.AddDettaglioRiga(Dettaglio(2, tdpPrezzoNettoEsterno, 64));
    EXPECT_EQ(prezzi.Ffg_tipo_prezzo_netto_grafica, 1);
    EXPECT_EQ(prezzi.Fn_prezzo_netto_totale_grafica, 64);
}

TEST(TKLGestoreSostituzioni, DiscountAndCustomDetailsAreKeptAndUnknownKindsIgnored) {
    TKLGestoreSostituzioni g(Impostazioni());
    g.AddRiga(Riga(0, 0));
    // Taken after the row is added and before any detail, to serve as the reference for both
    // halves of the test.
    const std::string prima = Istantanea(g);
    for (const int tipo : {8, 30, 70, 81, 999, -1})
        g.AddDettaglioRiga(Dettaglio(0, tipo, 5));
    const TKLRigaPerSostituzioni& r = *RigaDi(g, 0);
    EXPECT_EQ(Istantanea(g), prima);
    EXPECT_TRUE(r.FListaPersonalizzati.empty());
    for (const int tipo : {8, 30, 70, 81, 999, -1})
        EXPECT_FALSE(r.DetailOfKind(tipo).fg_presente) << tipo;
    // An ignored kind must not end up in a neighbouring record either.
    for (int tipo = tdpSconto1; tipo <= tdpSconto10; ++tipo)
        EXPECT_FALSE(r.DetailOfKind(tipo).fg_presente);

    // A discount detail is kept as a record under its own kind, from the first kind to the tenth.
    g.AddDettaglioRiga(Dettaglio(0, tdpSconto1, 10));
    g.AddDettaglioRiga(Dettaglio(0, tdpSconto10, 4));
    EXPECT_EQ(r.DetailOfKind(tdpSconto1).n_valore, 10);
    EXPECT_EQ(r.DetailOfKind(tdpSconto10).n_valore, 4);
    EXPECT_FALSE(r.DetailOfKind(tdpSconto1 + 1).fg_presente);

    // Kind 1000 is a custom detail. Such details are appended to a list, so two of the same kind
    // are both kept, each with its description, where other kinds keep the latest one.
    CompositionDetailInput custom = Dettaglio(0, 1000, 12);
    custom.Pds_dettaglio = "Trasporto";
    g.AddDettaglioRiga(custom);
    custom = Dettaglio(0, 1000, 13);
    custom.Pds_dettaglio = "Montaggio";
    g.AddDettaglioRiga(custom);
    ASSERT_EQ(r.FListaPersonalizzati.size(), 2u);
    EXPECT_EQ(r.FListaPersonalizzati[0].Fds_dettaglio, "Trasporto");
    EXPECT_EQ(r.FListaPersonalizzati[1].DettaglioPrezzi.n_valore, 13);
    EXPECT_TRUE(r.FListaPersonalizzati[1].DettaglioPrezzi.fg_presente);
    EXPECT_EQ(Istantanea(g), prima); // no price field moved
}

// Adding does not check for a repeated key; that is left to AggiornaRigheCOM, which refuses such
// an order.
TEST(TKLGestoreSostituzioni, RowsWithOneKeyAreBothKeptAndDetailsGoToTheFirst) {
    TKLGestoreSostituzioni g(Impostazioni());
    g.AddRiga(Riga(0, 0));
    g.AddRiga(Riga(0, 0));
    g.AddDettaglioRiga(Dettaglio(0, tdpPrezzoListinoCorrente, 10));
    const TKLGestoreRigaPerSostituzioni& gruppo = *g.ListaGestoriRighe().GetRigaDaIdx(0);
    ASSERT_EQ(gruppo.FListaRighe.Count(), 2);
    EXPECT_EQ(gruppo.FListaRighe.GetRigadaIdx(0)->Fn_prezzo_listino_corrente, 10);
    EXPECT_EQ(gruppo.FListaRighe.GetRigadaIdx(1)->Fn_prezzo_listino_corrente, 0);
}

// Keys of every sign and size, the progressives interleaved with the sequences, across order
// rows: each finds its own row, groups and keys never met find none, and rows keep the places
// they were added at while the group grows.
TEST(TKLGestoreSostituzioni, EachKeyFindsItsRowAmongManyAcrossGroups) {
    TKLGestoreSostituzioni g(Impostazioni());
    // Negative numbers and both ends of the 32-bit range are here so that a lookup combining the
    // two parts of the key cannot mix up or overflow them.
    const int32_t valori[] = {0, 1, -1, 2, 16, 17, 1000, -1000, INT32_MAX, INT32_MIN};
    std::vector<std::tuple<int32_t, int32_t, int32_t>> chiavi;
    for (const int32_t riga : {1, 2})
        for (const int32_t progressivo : valori)
            for (const int32_t sequenza : valori) {
                CompositionRowInput p = Riga(sequenza, sequenza);
                p.Pn_riga = riga;
                // Progressive and sequence of the parent equal the row's own, so each row is the
                // top of a tree of its own.
                p.Pn_progressivo = p.Pn_progressivo_riga_padre = progressivo;
                g.AddRiga(p);
                chiavi.emplace_back(riga, progressivo, sequenza);
            }
    // Filled in the order of chiavi, which is the order of adding, so that the places can be
    // compared afterwards.
    std::vector<const TKLRigaPerSostituzioni*> righe;
    for (const auto& [riga, progressivo, sequenza] : chiavi) {
        const TKLGestoreRigaPerSostituzioni* gruppo = g.ListaGestoriRighe().Cerca(riga);
        ASSERT_NE(gruppo, nullptr);
        const TKLRigaPerSostituzioni* r = gruppo->CercaRiga(progressivo, sequenza);
        ASSERT_NE(r, nullptr) << riga << " " << progressivo << " " << sequenza;
        EXPECT_EQ(r->Fn_riga, riga);
        EXPECT_EQ(r->Fn_progressivo, progressivo);
        EXPECT_EQ(r->Fn_sequenza_esploso, sequenza);
        righe.push_back(r);
        // 3 and 5 are not among the values, so half a matching key must not find a row.
        EXPECT_EQ(gruppo->CercaRiga(progressivo, 3), nullptr);
        EXPECT_EQ(gruppo->CercaRiga(5, sequenza), nullptr);
    }
    EXPECT_EQ(g.ListaGestoriRighe().Cerca(3), nullptr);
    // The rows in the order added, each once.
    for (size_t i = 0; i < righe.size(); ++i)
        EXPECT_EQ(righe[i], g.ListaGestoriRighe()
                                .GetRigaDaIdx(static_cast<int>(i / 100))
                                ->FListaRighe.GetRigadaIdx(static_cast<int>(i % 100)));
    // Each group holds 10 * 10 = 100 rows, all tops, so the list of tops has 100 entries as well.
    g.AggiornaRigheCOM();
    EXPECT_EQ(g.ListaGestoriRighe().GetRigaDaIdx(0)->FListaRigaPadre.Count(), 100);
}

TEST(TKLGestoreSostituzioni, ADetailOfAMissingRowIsDroppedAndItsEmptyGroupIsSkipped) {
    TKLGestoreSostituzioni g(Impostazioni());
    CompositionRowInput p = Riga(0, 0);
    p.Pn_prezzo_listino = 12;
    g.AddRiga(p);
    CompositionDetailInput d = Dettaglio(5, tdpPrezzoListinoCorrente, 10);
    // Order row 9 has no rows. The detail creates the group all the same, and the group stays
    // empty.
    d.Pn_riga = 9;
    g.AddDettaglioRiga(d);
    g.AddDettaglioRiga(Dettaglio(5, tdpPrezzoListinoCorrente, 10)); // group 1, no such row
    // The group of row 1 and the one made for the detail of row 9.
    ASSERT_EQ(g.ListaGestoriRighe().Count(), 2);
    EXPECT_EQ(g.ListaGestoriRighe().GetRigaDaIdx(1)->Fn_riga, 9);
    EXPECT_EQ(g.ListaGestoriRighe().GetRigaDaIdx(1)->FListaRighe.Count(), 0);
    EXPECT_EQ(RigaDi(g, 0)->Fn_prezzo_listino_corrente, 0);
    // The empty group must not stop the recomputation of the others.
    g.AggiornaRigheCOM();
    // A row without children and without price details keeps the list price passed in.
    EXPECT_EQ(RigaDi(g, 0)->Fn_prezzo_listino, 12);
    EXPECT_EQ(g.ListaGestoriRighe().GetRigaDaIdx(1)->FListaRigaPadre.Count(), 0);
}

// An index equal to the count and a negative one both raise, as does index 0 of an empty list.
TEST(TKLGestoreSostituzioni, ListsRefuseAnIndexOutsideThem) {
    TKLGestoreSostituzioni g(Impostazioni());
    EXPECT_THROW(g.ListaGestoriRighe().GetRigaDaIdx(0), rtl::EListError);
    g.AddRiga(Riga(0, 0));
    EXPECT_THROW(g.ListaGestoriRighe().GetRigaDaIdx(0)->FListaRighe.GetRigadaIdx(1), rtl::EListError);
    EXPECT_THROW(g.ListaGestoriRighe().GetRigaDaIdx(-1), rtl::EListError);
}

// ---- trees

TEST(TKLGestoreSostituzioni, TreesLinkEveryRowToItsParentAndListTheTopsInTheOrderTheirRowsCome) {
    TKLGestoreSostituzioni g(Impostazioni());
    // Two trees whose rows are interleaved; a child added before its parent.
    g.AddRiga(Riga(11, 10));
    g.AddRiga(Riga(20, 20));
    g.AddRiga(Riga(10, 10));
    g.AddRiga(Riga(12, 10));
    g.AddRiga(Riga(13, 11));
    g.AddRiga(Riga(21, 20));
    CompositionRowInput altra = Riga(0, 0);
    altra.Pn_riga = 2;
    g.AddRiga(altra);
    g.AggiornaRigheCOM();

    const TKLGestoreRigaPerSostituzioni& gruppo = *g.ListaGestoriRighe().GetRigaDaIdx(0);
    ASSERT_EQ(gruppo.FListaRigaPadre.Count(), 2);
    // Top 10 stands before top 20 although row 20 was added earlier than row 10: a tree takes its
    // place from the first of its rows to come, here row 11.
    EXPECT_EQ(gruppo.FListaRigaPadre.GetRigadaIdx(0), RigaDi(g, 10));
    EXPECT_EQ(gruppo.FListaRigaPadre.GetRigadaIdx(1), RigaDi(g, 20));
    const TKLRigaPerSostituzioni& dieci = *RigaDi(g, 10);
    EXPECT_EQ(dieci.FNodoPadre, nullptr);
    // Children keep the order in which they were added, 11 and then 12.
    ASSERT_EQ(dieci.FListaRigaFigli.Count(), 2);
    EXPECT_EQ(dieci.FListaRigaFigli.GetRigadaIdx(0), RigaDi(g, 11));
    EXPECT_EQ(dieci.FListaRigaFigli.GetRigadaIdx(1), RigaDi(g, 12));
    EXPECT_EQ(RigaDi(g, 13)->FNodoPadre, RigaDi(g, 11));
    EXPECT_EQ(RigaDi(g, 21)->FNodoPadre, RigaDi(g, 20));
    // Trees do not cross order rows: the row with sequence 0 of order row 2 is a top in its own
    // group.
    EXPECT_EQ(g.ListaGestoriRighe().GetRigaDaIdx(1)->FListaRigaPadre.Count(), 1);
}

TEST(TKLGestoreSostituzioni, TheNetOfATopInvoiceRowComesFromItsChildrenDownTheComposingRows) {
    TKLGestoreSostituzioni g(Impostazioni());
    CompositionRowInput top = Riga(0, 0, 1, 0);
    // Both flags are needed for the clearing checked below: the net comes from the children, and
    // the row is on the invoice.
    top.Pfg_prezzo_netto_da_figli = 1;
    top.Pfg_riga_in_fattura = 1;
    top.Ppc_sconto_1 = 10;
    top.Pc_sconto_1 = "A";
    g.AddRiga(top);
    // Rule 1 makes this row composed of its children, so the handling of the top carries on into
    // it.
    CompositionRowInput composta = Riga(1, 0, 1, 1);
    composta.Ppc_sconto_2 = 5;
    g.AddRiga(composta);
    g.AddRiga(Riga(2, 1));
    g.AddRiga(Riga(3, 0, 1, 2)); // rule 2: left as it is, with its subtree
    // Has a child and would qualify by itself, but its parent follows rule 2, so the descent never
    // gets here.
    g.AddRiga(Riga(4, 3, 1, 0));
    g.AddRiga(Riga(5, 4));
    g.AddRiga(Riga(6, 0)); // a leaf: left as it is
    g.AggiornaRigheCOM();
    const TKLRigaPerSostituzioni& t = *RigaDi(g, 0);
    // The net already contains the children's discounts, so the row is marked as not discounted,
    // with its percentage set to 0 and its discount code to *.
    EXPECT_EQ(t.Ffg_non_scontato, 1);
    EXPECT_EQ(t.Fpc_sconto_1, 0);
    EXPECT_EQ(t.Fc_sconto_1, "*");
    const TKLRigaPerSostituzioni& c = *RigaDi(g, 1);
    // The composing row now takes its net from its children too, although its input did not ask
    // for that.
    EXPECT_EQ(c.Ffg_prezzo_netto_da_figli, 1);
    EXPECT_EQ(c.Ffg_non_scontato, 1);
    EXPECT_EQ(c.Fpc_sconto_2, 0);
    for (const int seq : {3, 4, 6}) {
        EXPECT_EQ(RigaDi(g, seq)->Ffg_prezzo_netto_da_figli, 0) << seq;
        EXPECT_EQ(RigaDi(g, seq)->Ffg_non_scontato, 0) << seq;
    }
}

// The same top without the invoice flag: its net comes from the children but the discounts stay.
TEST(TKLGestoreSostituzioni, ATopRowNotOnInvoiceKeepsItsDiscounts) {
    TKLGestoreSostituzioni g(Impostazioni());
    CompositionRowInput top = Riga(0, 0, 1, 0);
    top.Pfg_prezzo_netto_da_figli = 1;
    top.Ppc_sconto_1 = 10;
    g.AddRiga(top);
    g.AddRiga(Riga(1, 0));
    g.AggiornaRigheCOM();
    EXPECT_EQ(RigaDi(g, 0)->Fpc_sconto_1, 10);
    EXPECT_EQ(RigaDi(g, 0)->Ffg_non_scontato, 0);
}

// ---- bad input

TEST(TKLGestoreSostituzioni, NonFiniteValuesAreRefusedAndAddNothing) {
    const double cattivi[] = {std::numeric_limits<double>::quiet_NaN(),
                              std::numeric_limits<double>::infinity(),
                              -std::numeric_limits<double>::infinity()};
    for (const double v : cattivi) {
        TKLGestoreSostituzioni g(Impostazioni());
        CompositionRowInput p = Riga(0, 0);
        // One amount of the row is bad and the others are sound.
        p.Pn_qta_riga = v;
        try {
            g.AddRiga(p);
            ADD_FAILURE() << "accepted " << v;
        } catch (const rtl::Exception& e) {
            EXPECT_NE(std::string(e.what()).find("Pn_qta_riga is not a finite number"), std::string::npos)
                << e.what();
        }
        p = Riga(0, 0);
        // The VAT percentage is checked like the amounts.
        p.Ppc_iva_ordcli = v;
        EXPECT_THROW(g.AddRiga(p), rtl::Exception);
        // The check runs before the group is made, so a refused row does not leave an empty group
        // behind.
        EXPECT_EQ(g.ListaGestoriRighe().Count(), 0);

        g.AddRiga(Riga(0, 0));
        const std::string prima = Istantanea(g);
        CompositionDetailInput d = Dettaglio(0, tdpPrezzoListinoCorrente, 1);
        d.Pn_valore_condizione = v;
        EXPECT_THROW(g.AddDettaglioRiga(d), rtl::Exception);
        d = Dettaglio(0, tdpSovrapprezzoManuale, v);
        // Group 4 does not exist. A sound detail would create it, so the count of 1 below shows
        // that the values are checked first.
        d.Pn_riga = 4;
        EXPECT_THROW(g.AddDettaglioRiga(d), rtl::Exception);
        EXPECT_EQ(Istantanea(g), prima);
        EXPECT_EQ(g.ListaGestoriRighe().Count(), 1); // no group made for the refused detail
    }
}

// Every amount of a row and of a detail is checked: with all of them bad, the first in the order
// of the arguments is named, and once it is mended the next.
TEST(TKLGestoreSostituzioni, ANonFiniteValueIsRefusedByItsNameWhicheverItIs) {
    // Takes any callable, so rows and details share it. The expected text holds the key 1-1-7
    // together with the name, which also checks that the error says which row was refused.
    const auto rifiuta = [](const auto& chiama, const std::string& nome) {
        try {
            chiama();
            ADD_FAILURE() << nome << " accepted";
        } catch (const rtl::Exception& e) {
            EXPECT_NE(std::string(e.what()).find("1-1-7: " + nome + " is not a finite number"),
                      std::string::npos)
                << e.what();
        }
    };
    TKLGestoreSostituzioni g(Impostazioni());
    // Gives the snapshot a row to compare, and gives the details a target.
    g.AddRiga(Riga(7, 7));
    const std::string prima = Istantanea(g);

    CompositionRowInput p = Riga(7, 7);
    // Pointers into p, in the order in which the engine checks the values. The names below must
    // follow the same order, since the two arrays are read with one index.
    double* const importi[] = {&p.Pn_prezzo_listino,
                               &p.Pn_sovrapprezzo_listino,
                               &p.Pn_sovrapprezzo_fuori_misura,
                               &p.Pn_qta_riga,
                               &p.Pn_prezzo_netto_totale,
                               &p.Ppc_sconto_1,
                               &p.Ppc_sconto_2,
                               &p.Ppc_sconto_3,
                               &p.Ppc_sconto_4,
                               &p.Ppc_sconto_5,
                               &p.Ppc_iva_ordcli};
    const char* const nomi[] = {"Pn_prezzo_listino",
                                "Pn_sovrapprezzo_listino",
                                "Pn_sovrapprezzo_fuori_misura",
                                "Pn_qta_riga",
                                "Pn_prezzo_netto_totale",
                                "Ppc_sconto_1",
                                "Ppc_sconto_2",
                                "Ppc_sconto_3",
                                "Ppc_sconto_4",
                                "Ppc_sconto_5",
                                "Ppc_iva_ordcli"};
    for (double* v : importi)
        *v = std::numeric_limits<double>::infinity();
    // With all the values bad, the first in order is reported. Setting it to 1 makes the next the
    // first bad one, so each pass must name the next field; a value left unchecked would break the
    // sequence.
    for (size_t i = 0; i < std::size(importi); ++i) {
        rifiuta([&] { g.AddRiga(p); }, nomi[i]);
        *importi[i] = 1;
    }

    CompositionDetailInput d = Dettaglio(7, tdpSovrapprezzoManuale, 1);
    // The same scheme for the four amounts of a detail, this time with NaN.
    double* const valori[] = {&d.Pn_valore, &d.Pn_valore_condizione, &d.Pn_valore_manuale,
                              &d.Pn_valore_imponibile};
    const char* const nomiDettaglio[] = {"Pn_valore", "Pn_valore_condizione", "Pn_valore_manuale",
                                         "Pn_valore_imponibile"};
    for (double* v : valori)
        *v = std::numeric_limits<double>::quiet_NaN();
    for (size_t i = 0; i < std::size(valori); ++i) {
        rifiuta([&] { g.AddDettaglioRiga(d); }, nomiDettaglio[i]);
        *valori[i] = 1;
    }
    // None of the 15 refusals, 11 for rows and 4 for details, changed anything.
    EXPECT_EQ(Istantanea(g), prima);
    // The key is already taken by the first row; both are kept, and the detail goes to the first.
    g.AddRiga(p); // every value mended
    g.AddDettaglioRiga(d);
    EXPECT_EQ(RigaDi(g, 7)->Fn_sovrapprezzo_fuori_misura_corrente, 1);
}

// One order a recomputation refuses: its rows, the error's text, and the row that mends it.
struct CasoCattivo {
    const char* nome;
    std::vector<CompositionRowInput> righe;
    std::vector<CompositionDetailInput> dettagli;
    // A part of the error's text that is enough to tell which check refused the order.
    std::string testo;
};

// The order of the cases matters: a later test takes the one at index 4 by its position, so new
// cases belong at the end.
std::vector<CasoCattivo> CasiCattivi() {
    std::vector<CasoCattivo> casi;
    // Row 2 names sequence 9 as its parent, and no such row exists.
    casi.push_back(
        {"missing parent", {Riga(0, 0), Riga(1, 0), Riga(2, 9)}, {}, "names as its parent the row 1-1-9"});
    // Row 1 has parent 2 and row 2 has parent 1, beside a sound top, so finding a top does not
    // clear the whole group.
    casi.push_back({"two-row cycle", {Riga(0, 0), Riga(1, 2), Riga(2, 1)}, {}, "cycle of parents"});
    // Rows 1, 3 and 2 form the cycle and row 4 hangs from it. No row is its own parent, so a walk
    // up from row 4 would go round for ever without a check.
    casi.push_back(
        {"cycle below a chain", {Riga(1, 3), Riga(2, 1), Riga(3, 2), Riga(4, 1)}, {}, "cycle of parents"});
    // Both rows are valid taken singly; the repetition comes to light when the order is
    // recomputed.
    casi.push_back({"repeated key", {Riga(0, 0), Riga(1, 0), Riga(1, 0)}, {}, "two rows have the key 1-1-1"});
    {
        // A campaign price on a row whose quantity is 0: no child can take a share.
        CompositionRowInput top = TopPreparato(0, 1);
        casi.push_back(
            {"campaign on a row of quantity 0",
             {top, Riga(1, 0, 2), Riga(2, 0, 3)},
             {Dettaglio(1, tdpPrezzoListinoCorrente, 10), Dettaglio(0, tdpSovrapprezzoCampagna, 100, 1)},
             "the row's quantity is 0"});
        // Now the top has a quantity but its children add up to 0 + 0, so the share of the
        // campaign price has nothing to be divided by.
        top.Pn_qta_riga = 1;
        casi.push_back({"campaign over children of quantity 0",
                        {top, Riga(1, 0, 0), Riga(2, 0, 0)},
                        {Dettaglio(0, tdpSovrapprezzoCampagna, 100, 1)},
                        "add up to 0"});
    }
    {
        // A price of 1e300 times a quantity of 1e300 is beyond the largest double, about 1.8e308,
        // and becomes infinite. Each input is finite, so the checks made on adding let it through.
        CompositionRowInput grande = Riga(1, 0, 1e300);
        casi.push_back(
            {"price out of range",
             {Riga(0, 0, 1e-300), grande, Riga(2, 0, 1e300)},
             {Dettaglio(1, tdpPrezzoListinoCorrente, 1e300), Dettaglio(2, tdpPrezzoListinoCorrente, 1e300)},
             "out of range"});
    }
    {
        // The top invoice row takes its net from its children: its discounts and those of the
        // composing middle row are cleared before the composition fails.
        CompositionRowInput top = TopPreparato(1e-300, 0);
        // Turns on the clearing of discounts for an invoice row, so that fields have already
        // changed when the price overflows.
        top.Pfg_riga_in_fattura = 1;
        // Set to 0 so that the change to 1 made by the clearing would show in the snapshot if it
        // were not undone.
        top.Pfg_non_scontato = 0;
        top.Ppc_sconto_2 = 3;
        top.Pc_sconto_4 = "T";
        CompositionRowInput mezzo = Riga(1, 0, 1e300);
        // Row 1 sits between the top and the priced leaf, so its discount is cleared on the way
        // down as well.
        mezzo.Ppc_sconto_3 = 7;
        mezzo.Pc_sconto_3 = "M";
        casi.push_back({"price out of range after the discounts are cleared",
                        {top, mezzo, Riga(2, 1, 1e300)},
                        {Dettaglio(2, tdpPrezzoListinoCorrente, 1e300)},
                        "out of range"});
    }
    return casi;
}

TEST(TKLGestoreSostituzioni, BadOrdersAreRefusedWithAClearErrorAndEveryRowAsItWas) {
    for (const CasoCattivo& c : CasiCattivi()) {
        SCOPED_TRACE(c.nome);
        TKLGestoreSostituzioni g(Impostazioni());
        // A sound order row beside the bad one must not change either.
        CompositionRowInput sana = Riga(0, 0, 2);
        // Order row 5 is added before the bad rows, so its group comes first in the list and a
        // failure in a later group must undo it too.
        sana.Pn_riga = 5;
        sana.Pn_prezzo_listino = 30;
        g.AddRiga(sana);
        for (const auto& r : c.righe)
            g.AddRiga(r);
        for (const auto& d : c.dettagli)
            g.AddDettaglioRiga(d);
        // Taken once all rows and details are in, over the whole engine.
        const std::string prima = Istantanea(g);
        try {
            g.AggiornaRigheCOM();
            ADD_FAILURE() << "accepted";
        } catch (const std::exception& e) {
            EXPECT_NE(std::string(e.what()).find(c.testo), std::string::npos) << e.what();
        }
        // A recomputation takes effect for all order rows or for none, so after an error a caller
        // still has the values it passed in.
        EXPECT_EQ(Istantanea(g), prima);
    }
}

TEST(TKLGestoreSostituzioni, AnAmountNoChildCanTakeRaisesTheDivisionError) {
    // Index 4 is the campaign on a row of quantity 0.
    const CasoCattivo c = CasiCattivi()[4];
    TKLGestoreSostituzioni g(Impostazioni());
    for (const auto& r : c.righe)
        g.AddRiga(r);
    for (const auto& d : c.dettagli)
        g.AddDettaglioRiga(d);
    // The type of the exception matters here, not just its text: callers can tell a division by
    // zero from the other refusals.
    EXPECT_THROW(g.AggiornaRigheCOM(), rtl::EZeroDivide);
}

TEST(TKLGestoreSostituzioni, ARefusedOrderRecomputesOnceItIsMended) {
    TKLGestoreSostituzioni g(Impostazioni());
    g.AddRiga(Riga(0, 0));
    // Sequence 9 does not exist yet, so the first recomputation fails.
    CompositionRowInput figlio = Riga(1, 9);
    figlio.Pn_prezzo_listino = 4;
    g.AddRiga(figlio);
    g.AddDettaglioRiga(Dettaglio(1, tdpPrezzoListinoCorrente, 4));
    EXPECT_THROW(g.AggiornaRigheCOM(), rtl::Exception);
    // The missing parent goes into the same engine, which shows that a refused recomputation
    // leaves it usable.
    g.AddRiga(Riga(9, 0, 2));
    g.AggiornaRigheCOM();
    EXPECT_EQ(RigaDi(g, 9)->Fn_prezzo_listino, 2);      // 4 * 1 / 2
    EXPECT_EQ(RigaDi(g, 0)->Fn_prezzo_listino, 4);      // 2 * 2 / 1
    // A successful recomputation uses the engine up, while the refused one above did not count. To
    // compute again, a new engine has to be filled.
    EXPECT_THROW(g.AggiornaRigheCOM(), rtl::Exception); // once per engine
}

TEST(TKLGestoreSostituzioni, TreesDeeperThanTheLimitAreRefusedAndTheLimitItselfComputes) {
    // Builds a chain in which row i is the child of row i - 1, so the leaf lies livelli levels
    // below the top. The leaf alone has a price.
    const auto catena = [](int livelli) {
        auto g = std::make_unique<TKLGestoreSostituzioni>(Impostazioni());
        g->AddRiga(Riga(0, 0));
        for (int i = 1; i <= livelli; ++i)
            g->AddRiga(Riga(i, i - 1));
        g->AddDettaglioRiga(Dettaglio(livelli, tdpPrezzoListinoCorrente, 3));
        return g;
    };
    // One level beyond the limit, 1001 below the top.
    auto profonda = catena(TKLGestoreSostituzioni::MaxProfondita + 1);
    const std::string prima = Istantanea(*profonda);
    try {
        profonda->AggiornaRigheCOM();
        ADD_FAILURE() << "accepted";
    } catch (const rtl::Exception& e) {
        EXPECT_NE(std::string(e.what()).find("deeper than 1000 levels"), std::string::npos) << e.what();
    }
    // The refusal for depth also leaves the rows untouched.
    EXPECT_EQ(Istantanea(*profonda), prima);

    auto limite = catena(TKLGestoreSostituzioni::MaxProfondita);
    limite->AggiornaRigheCOM();
    // The leaf's price of 3 climbs through 1000 levels, unchanged because each quantity is 1: 3 *
    // 1 / 1 at each step.
    EXPECT_EQ(RigaDi(*limite, 0)->Fn_prezzo_listino, 3);
}

// ---- the apportionment rounding

TEST(TKLGestoreSostituzioni, ArrotondaRipartizioneRoundsToTensOfTheLastDecimalWithHalvesToEven) {
    // The step is 10 to the power cifre - decimali. With 2 decimals and 1 digit it is 0.1: 33.25
    // is 332.5 steps, a half, which goes to the even 332 and gives 33.2, while 33.75 is 337.5
    // steps and goes to 338. With 0 decimals the step is 10, so 125 gives 120 and 135 gives 140. 0
    // digits leave the amount as it is.
    const struct {
        int decimali, cifre;
        double x, atteso;
    } casi[] = {
        {2, 1, 33.25, 33.2}, {2, 1, 33.75, 33.8}, {2, 1, 33.333333, 33.3},  {2, 1, -33.25, -33.2},
        {2, 2, 33.5, 34},    {2, 2, 32.5, 32},    {2, 0, 33.3333, 33.3333}, {0, 1, 125, 120},
        {0, 1, 135, 140},    {3, 1, 1.0005, 1.0}, {2, 1, 0.04, 0.0},
    };
    for (const auto& c : casi) {
        TKLGestoreSostituzioni g(Impostazioni(c.decimali, c.cifre));
        EXPECT_EQ(g.ArrotondaRipartizione(c.x), c.atteso) << c.x << " d=" << c.decimali << " n=" << c.cifre;
    }
}

// ---- creation for a company

struct Azienda : cachetest::CacheWorld {
    // Stores a company value for any user group and any program, which is what the two asterisks
    // stand for.
    void Valore(const std::string& dato, const std::string& valore) {
        db_.Insert("tab_valori_aziendali",
                   {{"c_gruppo_utenti", "*"}, {"c_programma", "*"}, {"dato", dato}, {"valore", valore}});
    }
};

TEST(TKLGestoreSostituzioni, CreateCOMReadsTheCompanyValues) {
    Azienda a;
    a.Valore("RIPARTIZIONE PREZZI CIFRE SIGNIF", "1");
    a.Valore("CODICE ARTICOLO PER STORNO", "STORNO");
    // These three settings are fields of the company object and not rows of the table, so
    // CreateCOM draws on two sources.
    a.company_.KLPAprzArrotondaOgniSconto = 2;
    a.company_.KLPAprzMoltiplicaQta = 3;
    a.company_.KLPAprzArrotondaSomma = 2;
    // The arguments after the manager are the decimals, the flag for rounding the gross price and
    // its digits, as the checks below show.
    const auto g = TKLGestoreSostituzioni::CreateCOM(a.Manager(), 3, 1, 2);
    EXPECT_EQ(g->Ffg_cifre_arrotondamento, 1);
    EXPECT_EQ(g->Fc_articolo_storno, "STORNO");
    EXPECT_EQ(g->Ffg_decimali, 3);
    EXPECT_EQ(g->Ffg_arrotonda_prezzo_lordo, 1);
    EXPECT_EQ(g->Fn_cifre_prezzo_lordo, 2);
    EXPECT_EQ(g->Ffg_arrotonda_ogni_sconto, 2);
    EXPECT_EQ(g->Ffg_prezzo_x_quantita, 3);
    EXPECT_EQ(g->Ffg_arrotonda_somma, 2);
    EXPECT_EQ(g->GestoreConnessioni(), a.Manager());
    // The list and the numbering code start as *, not as empty text.
    EXPECT_EQ(g->Fc_listino, "*");
    EXPECT_EQ(g->Fc_numeratore, "*");
    EXPECT_FALSE(g->FChachedUpdates);
}

TEST(TKLGestoreSostituzioni, CreateCOMStoresTheMissingApportionmentSettingWithItsDefault) {
    Azienda a;
    const auto g = TKLGestoreSostituzioni::CreateCOM(a.Manager(), 2, 0, 0);
    // A missing setting counts as 0, which means no rounding step in the apportionment.
    EXPECT_EQ(g->Ffg_cifre_arrotondamento, 0);
    EXPECT_EQ(g->Fc_articolo_storno, "");
    // Both columns are joined in one text, so a single query checks the stored value and its
    // description.
    EXPECT_EQ(a.db_
                  .Scalar("SELECT valore || '|' || ds_valore FROM tab_valori_aziendali WHERE dato = "
                          "'RIPARTIZIONE PREZZI CIFRE SIGNIF'")
                  .AsString(),
              "0|CIFRE SIGNIFICATIVE ARROTONDAMENTO IN RIPARTIZIONE PREZZI");
    // The two settings differ: the missing reversal article is read as empty and is not written to
    // the table.
    EXPECT_EQ(a.db_.Count("tab_valori_aziendali", "dato = 'CODICE ARTICOLO PER STORNO'"), 0);
}

TEST(TKLGestoreSostituzioni, AnApportionmentSettingThatIsNoIntegerGivesNoRoundingStep) {
    // A word, a decimal number, an empty text and a number beyond the 32-bit range: each gives 0
    // instead of an error or a cut value.
    for (const char* testo : {"uno", "1.5", "", "99999999999"}) {
        // A new database for each text, so that the table holds one row for the setting.
        Azienda a;
        a.Valore("RIPARTIZIONE PREZZI CIFRE SIGNIF", testo);
        EXPECT_EQ(TKLGestoreSostituzioni::CreateCOM(a.Manager(), 2, 0, 0)->Ffg_cifre_arrotondamento, 0)
            << testo;
    }
}

TEST(TKLGestoreSostituzioni, CreateCOMWithAFailingDatabase) {
    // A failure reading or storing the apportionment setting, or reading the reversal article,
    // reaches the caller (an engine made without the company's rounding would compose prices
    // that look right); nothing is stored and the next engine reads the values (the sweep's
    // retry).
    fixtures::FaultSweep<Azienda> sweep;
    sweep.database = [](Azienda& a) { return &a.db_; };
    sweep.make = [] {
        auto a = std::make_unique<Azienda>();
        // Only the reversal article is stored. The apportionment setting stays missing, so
        // creating the engine also has to write it, and the sweep covers that write as well as the
        // reads.
        a->Valore("CODICE ARTICOLO PER STORNO", "STORNO");
        return a;
    };
    const auto result = fixtures::SweepFaults(sweep, [](Azienda& a) {
        const auto g = TKLGestoreSostituzioni::CreateCOM(a.Manager(), 2, 0, 0);
        // Packs both values into one number for the sweep to compare: 0 * 1000 + 6 letters = 6. An
        // engine created with an empty article after a hidden failure would give 0.
        return g->Ffg_cifre_arrotondamento * 1000 + static_cast<int>(g->Fc_articolo_storno.size());
    });
    // Makes sure that the sweep met statements at all; with none it would pass without testing a
    // failure.
    EXPECT_GT(result.statements, 0u);
}

TEST(TKLGestoreSostituzioni, CreateCOMNeedsAConnectionManager) {
    // A null manager is refused at creation, before it is needed for the company values.
    EXPECT_THROW(TKLGestoreSostituzioni::CreateCOM(nullptr, 2, 0, 0), rtl::Exception);
}

TEST(TKLGestoreSostituzioni, AnEngineMadeForACompanyComputesNetsWithTheManagersCalculator) {
    Azienda a;
    // Under this setting the unit net is worked out first and multiplied by the quantity
    // afterwards, as the last check confirms.
    a.company_.KLPAprzMoltiplicaQta = 3;
    const auto g = TKLGestoreSostituzioni::CreateCOM(a.Manager(), 2, 0, 0);
    CompositionRowInput p = Riga(0, 0, 2);
    p.Pn_prezzo_listino = 10.555;
    g->AddRiga(p);
    g->AggiornaRigheCOM();
    // The price 10.555 is rounded to 10.56 before the multiplication; rounding after it would give
    // 21.11.
    EXPECT_EQ(RigaDi(*g, 0)->Fn_prezzo_netto_totale, 21.12); // 10.56 * 2
    // The engine uses the manager's shared calculator and leaves the quantity of its last
    // calculation there: 1, not the row's 2.
    EXPECT_EQ(a.Manager()->KLGesPrezziOrdine()->n_qta(), 1); // the last calculation: the unit net
}

} // namespace
