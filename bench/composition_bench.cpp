// Cost of composing an order: rows in trees of 100 rows, 5 levels deep (a top row, three
// children each, down to the fifth level), each row with its own price and surcharge, each top
// row with a campaign price apportioned over its whole tree; from the engine's creation for a
// company (CreateCOM, as the configured element makes it) through AddRiga, AddDettaglioRiga and
// AggiornaRigheCOM. The counter "per_row" is the time per row: equal at every size when the cost
// is linear in the rows; "statements" what each composition sent (the company values that
// CreateCOM reads).
//
// The bare counterpart computes what every row needs at the least, its two nets (of its
// quantity and of one unit), with the order-row calculator alone; the ratio is printed at the end.
//
// Goal: a composition at most 3 times its bare side by instructions:
//   bench/callgrind.sh --iterations 20 composition_bench BM_ComposizioneOrdine/1000:BM_BareNettiRighe/1000
#include "Ratios.h"
#include "core/CacheProva.h"
#include "core/TKLBFGestoreDettaglioPrezzi.h"
#include "core/TKLGesPrezziOrdine.h"
#include "pricing/TKLGestoreSostituzioni.h"

#include <benchmark/benchmark.h>

#include <utility>
#include <vector>

namespace {

constexpr int RigheAlbero = 100;

struct Ordine {
    std::vector<CompositionRowInput> righe;
    std::vector<CompositionDetailInput> dettagli;
};

CompositionDetailInput Dettaglio(int seq, int tipo, double valore, int regola = 0) {
    CompositionDetailInput d;
    d.Pn_riga = 1;
    d.Pn_progressivo = 1;
    d.Pn_sequenza_esploso = seq;
    d.Pfg_tipo = tipo;
    d.Pn_valore = valore;
    d.Pn_valore_condizione = valore;
    d.Pfg_regola_calcolo = regola;
    return d;
}

Ordine CreaOrdine(int righe) {
    Ordine o;
    for (int seq = 0; seq < righe; ++seq) {
        const int i = seq % RigheAlbero; // place in its tree: the children of i are 3i+1 .. 3i+3
        const int inizio = seq - i;
        CompositionRowInput p;
        p.Pn_riga = 1;
        p.Pn_progressivo = 1;
        p.Pn_progressivo_riga_padre = 1;
        p.Pn_sequenza_esploso = seq;
        p.Pn_sequenza_esploso_padre = i == 0 ? seq : inizio + (i - 1) / 3;
        p.Pn_qta_riga = 1 + seq % 3;
        p.Pfg_prezzo_listino_escluso = seq % 5 == 4 ? 1 : 0;
        p.Pc_sconto_1 = p.Pc_sconto_2 = p.Pc_sconto_3 = p.Pc_sconto_4 = p.Pc_sconto_5 = "*";
        if (i == 0) {
            p.Pfg_calcolo_prezzo_vendita = 1;
            p.Pfg_prezzo_netto_da_figli = 1;
            p.Pfg_non_scontato = 1;
            p.Pfg_riga_in_fattura = 1;
            p.Ppc_iva_ordcli = 22;
        } else {
            p.Ppc_sconto_1 = 5;
        }
        o.righe.push_back(p);
        o.dettagli.push_back(Dettaglio(seq, tdpPrezzoListinoCorrente, 10 + seq % 17));
        o.dettagli.push_back(Dettaglio(seq, tdpSovrapprezzoListinoCorrente, 1.5));
        if (i == 0) o.dettagli.push_back(Dettaglio(seq, tdpSovrapprezzoCampagna, 25000, 5));
    }
    return o;
}

// A company that rounds apportioned shares to tenths and has a reversal article.
struct Azienda : cachetest::CacheWorld {
    Azienda() {
        for (const auto& [dato, valore] :
             {std::pair<const char*, const char*>{"RIPARTIZIONE PREZZI CIFRE SIGNIF", "1"},
              {"CODICE ARTICOLO PER STORNO", "STORNO"}})
            db_.Insert("tab_valori_aziendali",
                       {{"c_gruppo_utenti", "*"}, {"c_programma", "*"}, {"dato", dato}, {"valore", valore}});
    }
};

void BM_ComposizioneOrdine(benchmark::State& state) {
    const Ordine o = CreaOrdine(static_cast<int>(state.range(0)));
    Azienda a;
    a.Statements();
    for (auto _ : state) {
        const auto motore = TKLGestoreSostituzioni::CreateCOM(a.Manager(), 2, 1, 2);
        TKLGestoreSostituzioni& g = *motore;
        for (const auto& r : o.righe)
            g.AddRiga(r);
        for (const auto& d : o.dettagli)
            g.AddDettaglioRiga(d);
        g.AggiornaRigheCOM();
        benchmark::DoNotOptimize(
            g.ListaGestoriRighe().GetRigaDaIdx(0)->FListaRighe.GetRigadaIdx(0)->Fn_prezzo_netto_totale);
    }
    state.counters["statements"] =
        benchmark::Counter(static_cast<double>(a.Statements()), benchmark::Counter::kAvgIterations);
    state.counters["per_row"] =
        benchmark::Counter(static_cast<double>(state.range(0)),
                           benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_ComposizioneOrdine)
    ->Arg(1000)
    ->Arg(2000)
    ->Arg(4000)
    ->Arg(8000)
    ->Unit(benchmark::kMicrosecond)
    ->Apply(bench::Counted);

void BM_BareNettiRighe(benchmark::State& state) {
    const Ordine o = CreaOrdine(static_cast<int>(state.range(0)));
    TKLGesPrezziOrdine calcolatore(nullptr);
    for (auto _ : state) {
        double totale = 0;
        for (const auto& r : o.righe) {
            for (const double q : {r.Pn_qta_riga, 1.0})
                totale += calcolatore.CalcolaRigaOrdinePrezzoNetto(1, 1, 1, 0, 0, 2, 10, 1.5, 0, q, 0, 0, 0,
                                                                   0, 0, 0, r.Ppc_sconto_1, 0, 0, 0, 0);
        }
        benchmark::DoNotOptimize(totale);
    }
    state.counters["per_row"] =
        benchmark::Counter(static_cast<double>(state.range(0)),
                           benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_BareNettiRighe)->Arg(1000)->Arg(8000)->Unit(benchmark::kMicrosecond)->Apply(bench::Counted);

} // namespace

int main(int argc, char** argv) {
    return bench::RunWithRatios(argc, argv,
                                {{"BM_ComposizioneOrdine/1000", "BM_BareNettiRighe/1000"},
                                 {"BM_ComposizioneOrdine/8000", "BM_BareNettiRighe/8000"}});
}
