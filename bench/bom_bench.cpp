// Cost of one formula of a bill-of-materials link evaluated in its full context, the way the
// explosion evaluates every coefficient, dimension and rule formula of a node: the numbered
// inputs "B1" to "B102" of the node, its parent, previous sibling and grandparent, the category
// values of the node, the parent and the root (three categories each), then the formula. The
// same variables with the same values set on a bare Lua 5.4 state (one global table, the
// formula compiled once) are measured in the same run, and the ratio is printed at the end.
// The statements sent per evaluation are counted (none once the script variables are loaded).
//
// The memory of an exploded tree: the bytes a node takes with its exploded sheet of three
// category values, filled as the explosion fills a link's node, measured over 100,000 nodes.
//
// Goal: the link formula in at most twice the bare Lua time.
#include "BareLua.h"
#include "Ratios.h"

#include "bom/TKLDistintaBase.h"
#include "bom/TKLDistintaBaseNodo.h"
#include "catalogue/TKLFormula.h"
#include "catalogue/TKLdmSchedaTecnica.h"
#include "core/CacheProva.h"

#include <benchmark/benchmark.h>
#include <malloc.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace {

constexpr const char* kFormula = "B7 * 2 + B20 / 4 - B53";
constexpr int kRepetitions = 5;

void Catalogo(fixtures::TestDatabase& db) {
    db.Exec("INSERT INTO categorie (c_categoria, ds_categoria, ds_abbr_categoria, c_gruppo_categoria) VALUES "
            "('COL', 'Colore', 'CL', 'COLORI'), ('MAN', 'Maniglia', 'MN', 'MANIGLIE'), "
            "('LEG', 'Legno', 'LG', 'LEGNI')");
    db.Exec(
        "INSERT INTO tab_gruppi_categorie (c_gruppo_categoria) VALUES ('COLORI'), ('MANIGLIE'), ('LEGNI')");
    db.Exec("INSERT INTO valori (c_gruppo_categoria, c_valore, ds_valore, ds_abbr_valore) VALUES "
            "('COLORI', 'BIA', 'Bianco', 'BI'), ('COLORI', 'ROS', 'Rosso', 'RO'), "
            "('MANIGLIE', 'M01', 'Pomolo', 'PO'), ('LEGNI', 'ROV', 'Rovere', 'RV')");
}

// A node filled as the explosion fills the node of a link: link data, article data,
// dimensions, quantities, and an exploded sheet with three category values.
void Riempi(TKLDistintaBaseNodo& n, int k, const char* colore) {
    n.Setc_articolo_padre("PADRE" + std::to_string(k / 10));
    n.Setc_articolo_componente("COMPONENTE" + std::to_string(k));
    n.Setc_scheda_padre("*");
    n.Setc_famiglia("*");
    n.Setc_modello("*");
    n.Setc_scheda_componente("*");
    n.Setn_sequenza(k % 7);
    n.Setn_ordinamento(10 * (k % 9));
    n.Setn_coefficente_impiego(1 + k % 3);
    n.Setdt_inizio_validita(45000);
    n.Setdt_fine_validita(-1);
    n.Setfg_legame_confermato(1);
    n.Setfg_x_eredita(2);
    n.Setfg_y_eredita(2);
    n.Setfg_z_eredita(2);
    n.Setc_tipo_collo("*");
    n.Setutente_creazione("utente");
    n.Setutente_modifica("utente");
    n.Setc_magazzino("M1");
    n.Setc_griglia_padre("G1");
    n.Setc_griglia_figlio("G1");
    n.Setds_estesa_figlio("Anta battente in rovere");
    n.Setds_aggiuntiva_figlio("Finitura naturale");
    n.Setc_um_tecnica("PZ");
    n.Setc_um_dim_esploso("MM");
    n.Setsg_um_dim1_esploso("L");
    n.Setsg_um_dim2_esploso("P");
    n.Setsg_um_dim3_esploso("H");
    n.Setn_dim_x_orig(600 + k % 5);
    n.Setn_dim_y_orig(560);
    n.Setn_dim_z_orig(720);
    n.Setn_dim_x_eff(600);
    n.Setn_dim_y_eff(560);
    n.Setn_dim_z_eff(720);
    n.Setn_dim_1_esp(600);
    n.Setn_dim_2_esp(560);
    n.Setn_dim_3_esp(720);
    n.Setn_dim_1_esp_rid(600);
    n.Setn_dim_2_esp_rid(560);
    n.Setn_dim_3_esp_rid(720);
    n.Setn_coefficente_esploso(2 + k % 4);
    n.Setqta_esplosa(3 + k % 5);
    n.Setc_scheda_esplosa("00001234");
    TKLdmSchedaTecnica& scheda = n.SchedaEsplosa();
    scheda.SetScheda("00001234");
    scheda.SetFamiglia("CUCINA");
    scheda.SetModello("ALBA");
    scheda.SchedaTecnicaCategorie().AddValore("COL", "COLORI", colore);
    scheda.SchedaTecnicaCategorie().AddValore("MAN", "MANIGLIE", "M01");
    scheda.SchedaTecnicaCategorie().AddValore("LEG", "LEGNI", "ROV");
}

struct Mondo : cachetest::CacheWorld {
    Mondo() { Catalogo(db_); }
    TKLDistintaBase distinta{Manager(), nullptr, nullptr};
    TKLDistintaBaseNodo* Figlio(TKLDistintaBaseNodo* padre, int k, const char* colore) {
        TKLDistintaBaseNodo* nodo = padre->AddFiglio(padre);
        Riempi(*nodo, k, colore);
        return nodo;
    }
    // R -> G -> P -> S, N: the node N has a parent, a previous sibling and a grandparent.
    TKLDistintaBaseNodo* Albero() {
        Riempi(*distinta.Radice(), 0, "BIA");
        TKLDistintaBaseNodo* p = Figlio(Figlio(distinta.Radice(), 10, "BIA"), 20, "ROS");
        Figlio(p, 30, "BIA");
        return Figlio(p, 40, "ROS");
    }
};

// The variables the context of the node holds, as the bare host sets them: numbers as
// numbers (the numbered inputs a number setter writes), everything else as texts.
struct Variabile {
    std::string nome;
    std::string testo;
    bool numero;
};

std::vector<Variabile> VariabiliDelContesto(TKLDistintaBase& distinta, TKLDistintaBaseNodo* nodo) {
    std::set<std::string> numeri;
#define KL_NUMERO(Setter, Nome) numeri.insert(Nome);
#define KL_TESTO(Setter, Nome)
    KL_FORMULA_VARIABILI(KL_NUMERO, KL_TESTO, KL_TESTO)
#undef KL_NUMERO
#undef KL_TESTO
    distinta.ImpostaContestoFormula(kFormula, nodo, false, false);
    std::vector<Variabile> variabili;
    std::istringstream righe(distinta.Formula().Trace(""));
    std::string riga;
    while (std::getline(righe, riga)) {
        if (!riga.empty() && riga.back() == '\r') riga.pop_back();
        const std::size_t due = riga.find(':');
        const std::string nome = riga.substr(0, due);
        if (nome == "ret") continue;
        const bool numero = nome.size() <= 4 && nome[0] == 'B' && numeri.count(nome) != 0;
        variabili.push_back({nome, riga.substr(due + 1), numero});
    }
    return variabili;
}

void BM_Bom_EvalFormula(benchmark::State& state) {
    Mondo m;
    TKLDistintaBaseNodo* nodo = m.Albero();
    double atteso = 0;
    try {
        atteso = m.distinta.EvalFormula(kFormula, nodo, false, false);
    } catch (const std::exception& e) {
        state.SkipWithError(e.what());
        return;
    }
    m.Statements();
    for (auto _ : state)
        benchmark::DoNotOptimize(m.distinta.EvalFormula(kFormula, nodo, false, false));
    state.counters["statements_per_eval"] =
        benchmark::Counter(static_cast<double>(m.Statements()), benchmark::Counter::kAvgIterations);
    state.counters["variables"] = static_cast<double>(m.distinta.Formula().VarsCount());
    if (m.distinta.EvalFormula(kFormula, nodo, false, false) != atteso) state.SkipWithError("another result");
}

void BM_Lua_BomLink(benchmark::State& state) {
    std::vector<Variabile> variabili;
    double atteso = 0;
    {
        Mondo m;
        TKLDistintaBaseNodo* nodo = m.Albero();
        variabili = VariabiliDelContesto(m.distinta, nodo);
        atteso = m.distinta.EvalFormula(kFormula, nodo, false, false);
    }
    std::vector<double> numeri;
    for (const Variabile& v : variabili)
        numeri.push_back(v.numero ? std::strtod(v.testo.c_str(), nullptr) : 0.0);
    bench::BareLua lua(kFormula);
    auto riempi = [&] {
        lua.Clear();
        for (std::size_t i = 0; i < variabili.size(); ++i) {
            if (variabili[i].numero)
                lua.SetNumber(variabili[i].nome.c_str(), numeri[i]);
            else
                lua.SetText(variabili[i].nome.c_str(), variabili[i].testo.c_str());
        }
    };
    riempi();
    if (lua.Evaluate() != atteso) {
        state.SkipWithError("the bare formula gives another result");
        return;
    }
    for (auto _ : state) {
        riempi();
        benchmark::DoNotOptimize(lua.Evaluate());
    }
    state.counters["variables"] = static_cast<double>(variabili.size() + 1);
}

// The bytes a filled node takes with its sheet, over a tree of 100,000 nodes under one root
// (ten children under each node of the level above).
void BM_Bom_BytesPerNode(benchmark::State& state) {
    constexpr int kNodi = 100000;
    double byte = 0;
    for (auto _ : state) {
        const std::size_t prima = mallinfo2().uordblks;
        auto radice = std::make_unique<TKLDistintaBaseNodo>(nullptr);
        std::vector<TKLDistintaBaseNodo*> livello{radice.get()};
        std::vector<TKLDistintaBaseNodo*> prossimo;
        int fatti = 0;
        while (fatti < kNodi) {
            for (TKLDistintaBaseNodo* padre : livello)
                for (int i = 0; i < 10 && fatti < kNodi; ++i, ++fatti) {
                    TKLDistintaBaseNodo* nodo = padre->AddFiglio(padre);
                    Riempi(*nodo, fatti, fatti % 2 ? "BIA" : "ROS");
                    prossimo.push_back(nodo);
                }
            livello.swap(prossimo);
            prossimo.clear();
        }
        livello.clear();
        livello.shrink_to_fit();
        byte = static_cast<double>(mallinfo2().uordblks - prima) / kNodi;
        radice.release()->Delete();
    }
    state.counters["bytes_per_node"] = byte;
    state.counters["sizeof_node"] = static_cast<double>(sizeof(TKLDistintaBaseNodo));
}

BENCHMARK(BM_Bom_EvalFormula)->Repetitions(kRepetitions)->ReportAggregatesOnly(true);
BENCHMARK(BM_Lua_BomLink)->Repetitions(kRepetitions)->ReportAggregatesOnly(true);
BENCHMARK(BM_Bom_BytesPerNode)->Iterations(1);

} // namespace

int main(int argc, char** argv) {
    return bench::RunWithRatios(argc, argv, {{"BM_Bom_EvalFormula", "BM_Lua_BomLink"}});
}
