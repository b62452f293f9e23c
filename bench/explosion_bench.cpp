// Cost of exploding generated bills of materials of about 1,000, 10,000 and 100,000 nodes: ten
// components under each part, the parts of one level repeated under every part of the level
// above (ten different parts per level), each link naming its component's sheet, so the links of
// a part are read once per explosion and no sheet is built. The rule manager is kept from one
// explosion to the next (article views read once), as the explosions of one root object share
// it. Reported per explosion: the time per node, the statements per node and the bytes per node
// the tree holds when it is built (its peak). The link queries the explosion sends, run on the
// bare SQLite C API with the same statement shape, are measured in the same run and the ratio is
// printed.
//
// A bill whose links leave the sheets to the explosion (each child's sheet built from its
// parent's values and found or created by content, each link giving its own dimension so that
// each sibling has a sheet of its own): statements per node, first explosion (sheets created)
// and the next (sheets found).
//
// Through the element's explosion front: an element of the configurator hub explodes the same
// bills (the root article and its sheet named, EsplosioneScalareMTS, so no dressing is computed)
// and every node becomes a child element registered in the hub. Each iteration is one order: the
// hub's ResetOrdine frees the elements of the one before (and the article views, read again),
// then the explosion. Reported: the time per node, the statements per node and the bytes per node
// held at the peak (the exploded tree and the child elements together). The front and the bare
// link queries are registered for bench/callgrind.sh:
//   bench/callgrind.sh --iterations 20 explosion_bench BM_EsplosioneFronte/3:BM_Bare_Legami/3
//
// A bill of many equal nodes (one part of one size repeated 10, 400 and 4,000 times below the root,
// each holding a drawn part with a child): the statements of an explosion and of a graphic
// explosion, which do not grow with the repeats, and the time per node, against the bare link
// queries such a tree needs:
//   bench/callgrind.sh --iterations 5 explosion_bench BM_EsplosioneRipetuti/400/1:BM_Bare_Ripetuti/400
//
// A bill of 500 and 2,000 distinct parts (each its own article; with a new sheet each, or drawn):
// the bytes a root object keeps per distinct article once the explosion is over, and through the
// element's front the bytes held per part while the element's children live, after ResetOrdine
// and after Reset, each against the bytes of the parts' rows read by the bare engine:
//   build-gcc/bench/explosion_bench --benchmark_filter=BM_MemoriaArticoliDistinti
//
// The same bills as a host reaches them (BM_MemoriaArticoliHost): a root object connected to the
// database, an element of R dressed and exploded by name through Invoke (the ordinary explosion,
// each part sized by its link so that each gets a new sheet, or the graphic one); the bytes held
// per distinct article once the explosion is over (the first run, which makes the sheets, and the
// next, which finds them), after ResetOrdine and after Reset, against the bytes of the parts'
// rows and of their sheets' rows read by the bare engine in the same run.
//
// Goal: at most 50 µs per node warm, and a cost linear in the nodes.
#include "BareSqlite.h"
#include "Ratios.h"

#include "automation/DispatchCallProva.h"
#include "automation/TW9comElemento.h"
#include "automation/TW9comGestore.h"
#include "automation/TvkKelo.h"
#include "bom/TKLDistintaBase.h"
#include "bom/TKLDistintaBaseNodo.h"
#include "bom/TKLGestoreRegoleDistinta.h"
#include "catalogue/RegoleSpecificaProva.h"
#include "catalogue/SchedeTecnicheProva.h"
#include "core/CacheProva.h"
#include "platform/rtl/DateTime.h"

#include <benchmark/benchmark.h>
#include <malloc.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int kFiglio = 10;

std::string Parte(int livello, int i) {
    return "L" + std::to_string(livello) + "_" + std::to_string(i);
}

// Nodes of a tree of `livelli` levels below the root with kFiglio children each.
int Nodi(int livelli) {
    int n = 1, livello = 1;
    for (int l = 0; l < livelli; ++l) {
        livello *= kFiglio;
        n += livello;
    }
    return n;
}

void Articolo(fixtures::TestDatabase& db, const std::string& c, int id, const std::string& scheda,
              const std::string& griglia) {
    db.Insert("art_generali", {{"c_articolo", c},
                               {"c_magazzino", "M1"},
                               {"c_griglia_varianti", griglia},
                               {"c_categoria_preferenziale", "*"},
                               {"c_categoria_preferenziale_1", "*"},
                               {"c_tipologia_articolo", "*"},
                               {"c_tipo_collo", "*"}});
    db.Insert("art_gestionali", {{"n_id_interno", id},
                                 {"c_articolo", c},
                                 {"c_um_tecnica", "PZ"},
                                 {"c_um_stoccaggio", "PZ"},
                                 {"c_griglia_magazzino", "*"},
                                 {"n_dim1", 600.0},
                                 {"fg_coord_spaziale_1", 0},
                                 {"fg_coord_spaziale_2", 1},
                                 {"fg_coord_spaziale_3", 2}});
    db.Insert("art_amministrativi", {{"n_id_interno", id}, {"c_articolo", c}, {"n_regola", 0}});
    db.Insert("art_spedizione", {{"n_id_interno", id}, {"c_articolo", c}, {"n_regola", 0}});
    db.Insert("articolo_scheda_tecnica",
              {{"c_magazzino_ast", "*"}, {"c_articolo", c}, {"c_scheda", scheda}, {"n_id_gestionali", id}});
}

// The link from padre to figlio, i-th of its parent's, with that coefficient: naming the sheet
// NEUTRA, or (PCostruisci) leaving the sheet to the explosion with the width 100 + i.
void Legame(fixtures::TestDatabase& db, const std::string& padre, const std::string& figlio, int i,
            double coefficiente, bool PCostruisci) {
    std::vector<std::pair<std::string, rtl::Variant>> riga{
        {"c_articolo_padre", padre},
        {"c_articolo_componente", figlio},
        {"c_scheda_componente", PCostruisci ? "*" : "NEUTRA"},
        {"n_coefficente_impiego", coefficiente},
        {"n_ordinamento", i},
        {"dt_inizio_validita", "2020-01-01 00:00:00.000"}};
    if (PCostruisci) {
        riga.emplace_back("fg_x_eredita", 3);
        riga.emplace_back("formula_dim_x", "ret = " + std::to_string(100 + i));
    }
    db.Insert("distinte_basi", riga);
}

// What every generated bill stands on: the catalogue, warehouses, rule 0, the sheet NEUTRA of
// family F, model M with COL = BIANCO, and grid G1, which takes COL (BIANCO) for F, M.
void Catalogo(fixtures::TestDatabase& db) {
    schedeprova::RigheCatalogo(db);
    schedeprova::NumeratoreSCT(db, 0);
    regoleprova::Magazzini(db);
    regoleprova::Regola(db, 0);
    regoleprova::Atomo(db, 0, 1);
    db.Insert("schede_tecniche",
              {{"c_scheda", "NEUTRA"}, {"c_famiglia", "F"}, {"c_modello", "M"}, {"n_categorie", 1}});
    db.Exec("INSERT INTO schede_tecniche_categorie (c_scheda, c_categoria, c_valore, c_gruppo_categoria) "
            "VALUES ('NEUTRA', 'COL', 'BIANCO', 'COLORI')");
    db.Exec("INSERT INTO tab_griglia_varianti (c_griglia_variante, fg_costruzione_griglia) VALUES ('G1', 0)");
    db.Exec("INSERT INTO griglie_varianti_categoria (c_griglia_varianti, c_famiglia, c_modello, c_categoria) "
            "VALUES ('G1', 'F', 'M', 'COL')");
    db.Exec("INSERT INTO griglie_varianti (c_griglia_varianti, c_famiglia, c_modello, c_categoria, c_valore) "
            "VALUES ('G1', 'F', 'M', 'COL', 'BIANCO')");
}

// One explosion of R on sheet NEUTRA (PGrafica: the graphic one) with the rule manager given, its
// tree alive; null with the error in PErrore when it fails.
std::unique_ptr<TKLDistintaBase> EsplodiR(TKLGestoreConnessioni* PManager, TKLGestoreRegoleDistinta& PRegole,
                                          bool PGrafica, std::string& PErrore) {
    auto distinta = std::make_unique<TKLDistintaBase>(PManager, &PRegole, nullptr);
    distinta->SetDistinta("R");
    distinta->SetSchedaTecnica("NEUTRA");
    distinta->SetQuantitaDaEsplodere(1);
    distinta->Setdt_esplosione(rtl::EncodeDate(2026, 6, 15));
    try {
        if (PGrafica)
            distinta->DoEsplosioneScalarePerGrafica("*", tcmeAggiornaInBaseAlMagazzinoDiAnagrafica);
        else
            distinta->DoEsplosioneScalare("*", tcmeAggiornaInBaseAlMagazzinoDiAnagrafica, false, teGlobale);
    } catch (const std::exception& e) {
        PErrore = e.what();
        return nullptr;
    }
    return distinta;
}

// The nodes of a tree.
int NodiAlbero(const TKLDistintaBaseNodo* PRadice) {
    int contati = 0;
    std::vector<const TKLDistintaBaseNodo*> pila{PRadice};
    while (!pila.empty()) {
        const TKLDistintaBaseNodo* n = pila.back();
        pila.pop_back();
        ++contati;
        for (const TKLDistintaBaseNodo* f = n->GetNodoFiglio(); f != nullptr; f = f->GetNodoSuccessivo())
            pila.push_back(f);
    }
    return contati;
}

// The generated bill: root R, parts L<level>_<i>; with PCostruisci the links leave the sheets to
// the explosion and give each sibling its own x.
struct Mondo : cachetest::CacheWorld {
    Mondo(int livelli, bool PCostruisci) : nodi(Nodi(livelli)) {
        Catalogo(db_);
        int id = 1;
        Articolo(db_, "R", id++, "NEUTRA", "G1");
        for (int l = 1; l <= livelli; ++l)
            for (int i = 0; i < kFiglio; ++i)
                Articolo(db_, Parte(l, i), id++, "NEUTRA", "G1");
        for (int l = 0; l < livelli; ++l)
            for (int p = 0; p < (l == 0 ? 1 : kFiglio); ++p)
                for (int i = 0; i < kFiglio; ++i) {
                    Legame(db_, l == 0 ? std::string("R") : Parte(l, p), Parte(l + 1, i), i, 1.0 + i,
                           PCostruisci);
                }
    }

    // One explosion of R; false with the error in PErrore when it fails.
    bool Esplodi(std::string& PErrore) {
        const std::unique_ptr<TKLDistintaBase> distinta = EsplodiR(Manager(), regole, false, PErrore);
        if (!distinta) return false;
        contati = NodiAlbero(distinta->Radice());
        byte = static_cast<double>(mallinfo2().uordblks);
        return true;
    }

    int nodi;
    int contati = 0;
    double byte = 0;
    TKLGestoreRegoleDistinta regole{Manager()};
};

// The figures per node of an explosion benchmark: nodes, statements, bytes at the peak, time.
void ContatoriPerNodo(benchmark::State& state, Mondo& m, double picco) {
    const double iterazioni = static_cast<double>(state.iterations());
    state.counters["nodes"] = m.nodi;
    state.counters["statements_per_node"] = static_cast<double>(m.Statements()) / iterazioni / m.nodi;
    state.counters["bytes_per_node"] = picco / m.nodi;
    state.counters["us_per_node"] =
        benchmark::Counter(m.nodi * iterazioni, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_Esplosione(benchmark::State& state) {
    Mondo m(static_cast<int>(state.range(0)), false);
    std::string errore;
    if (!m.Esplodi(errore)) {
        state.SkipWithError(errore.c_str());
        return;
    }
    if (m.contati != m.nodi) {
        state.SkipWithError("the tree has another number of nodes");
        return;
    }
    m.Statements();
    double picco = 0;
    for (auto _ : state) {
        const double prima = static_cast<double>(mallinfo2().uordblks);
        m.Esplodi(errore);
        picco = m.byte - prima;
    }
    ContatoriPerNodo(state, m, picco);
}

// One order through the element's front: the hub's elements freed, a new element exploded into
// child elements. The number of elements the hub then holds (the element and one per node).
int EsplodiElemento(TW9comGestore& PHub) {
    PHub.ResetOrdine();
    const std::shared_ptr<TW9comElemento> elemento = PHub.NuovoElemento();
    elemento->EsplosioneScalareMTS("R", "NEUTRA");
    return PHub.ElementiRegistrati();
}

void BM_EsplosioneFronte(benchmark::State& state) {
    Mondo m(static_cast<int>(state.range(0)), false);
    TW9comGestore hub(m.Manager());
    try {
        if (EsplodiElemento(hub) != m.nodi) {
            state.SkipWithError("the hub holds another number of elements");
            return;
        }
    } catch (const std::exception& e) {
        state.SkipWithError(e.what());
        return;
    }
    m.Statements();
    double picco = 0;
    for (auto _ : state) {
        hub.ResetOrdine();
        const double prima = static_cast<double>(mallinfo2().uordblks);
        EsplodiElemento(hub);
        picco = static_cast<double>(mallinfo2().uordblks) - prima;
    }
    ContatoriPerNodo(state, m, picco);
}

// The link queries one explosion of the largest bill sends (the links of each distinct part of
// the levels that have children, each read once), on the bare engine.
void BM_Bare_Legami(benchmark::State& state) {
    const int livelli = static_cast<int>(state.range(0));
    Mondo m(livelli, false);
    bench::BareSqlite bare(m.db_.Path());
    sqlite3_stmt* st = bare.Prepare(
        "SELECT A.*, AG.c_griglia_varianti, B.*, (SELECT C.c_articolo_padre FROM distinte_basi C WHERE "
        "C.c_articolo_padre = B.c_articolo_componente LIMIT 1), BG.c_griglia_varianti FROM distinte_basi A "
        "INNER JOIN art_generali AG ON AG.c_articolo = A.c_articolo_componente LEFT JOIN distinte_basi B ON "
        "B.c_articolo_padre = A.c_articolo_componente AND B.c_famiglia IN ('*', ?2) AND B.c_modello IN ('*', "
        "?3) "
        "LEFT JOIN art_generali BG ON BG.c_articolo = B.c_articolo_componente WHERE A.c_articolo_padre = ?1 "
        "AND "
        "A.c_famiglia IN ('*', ?2) AND A.c_modello IN ('*', ?3) AND A.c_scheda_padre IN ('*', ?4) ORDER BY "
        "A.c_articolo_padre, A.c_scheda_padre DESC, A.c_famiglia DESC, A.c_modello DESC, "
        "A.n_inc_esc_dim_padre "
        "DESC, A.n_ordinamento, A.c_articolo_componente, A.c_scheda_componente, A.n_sequenza, "
        "B.c_articolo_padre, "
        "B.c_scheda_padre DESC, B.c_famiglia DESC, B.c_modello DESC, B.n_inc_esc_dim_padre DESC, "
        "B.n_ordinamento, "
        "B.c_articolo_componente, B.c_scheda_componente, B.n_sequenza");
    if (st == nullptr) {
        state.SkipWithError(bare.Error());
        return;
    }
    // The parts whose links an explosion reads: the root, and the parts of every second level
    // below it that has children (the others are read with their parent's links).
    std::vector<std::string> parti{"R"};
    for (int l = 2; l < livelli; l += 2)
        for (int i = 0; i < kFiglio; ++i)
            parti.push_back(Parte(l, i));
    std::vector<std::vector<std::string>> righe;
    for (auto _ : state) {
        for (const std::string& parte : parti) {
            righe.clear();
            sqlite3_bind_text(st, 1, parte.c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_text(st, 2, "F", -1, SQLITE_STATIC);
            sqlite3_bind_text(st, 3, "M", -1, SQLITE_STATIC);
            sqlite3_bind_text(st, 4, "NEUTRA", -1, SQLITE_STATIC);
            bench::BareSqlite::ReadAllRows(st, righe);
        }
        benchmark::DoNotOptimize(righe.data());
    }
    state.counters["statements"] = static_cast<double>(parti.size());
}

// A bill that builds a sheet per node: statements per node of the first explosion (sheets made)
// and of the next ones (sheets found).
void BM_EsplosioneSchede(benchmark::State& state) {
    Mondo m(static_cast<int>(state.range(0)), true);
    std::string errore;
    m.Statements();
    if (!m.Esplodi(errore)) {
        state.SkipWithError(errore.c_str());
        return;
    }
    state.counters["first_statements_per_node"] = static_cast<double>(m.Statements()) / m.nodi;
    for (auto _ : state)
        m.Esplodi(errore);
    state.counters["nodes"] = m.nodi;
    state.counters["statements_per_node"] =
        static_cast<double>(m.Statements()) / static_cast<double>(state.iterations()) / m.nodi;
    state.counters["sheets"] = m.db_.Count("schede_tecniche");
}

// A bill of many equal nodes: R with N links to one part A, each sizing it 450 wide by a formula
// (A's own width is 600), A holding the drawn part P, which holds Q; every article drawn. An
// explosion meets the sheet of that size once and a graphic explosion reads the article data
// below P once, so that neither sends a statement per repeat: reported per explosion (range(1):
// 0 ordinary, 1 graphic), rule manager warm, the statements and the time per node. The bare side
// runs on the bare engine the link queries such a tree needs (R's two levels, then P's).
struct MondoRipetuti : cachetest::CacheWorld {
    explicit MondoRipetuti(int PRipetizioni) : nodi(1 + 3 * PRipetizioni) {
        Catalogo(db_);
        int id = 1;
        for (const char* a : {"R", "A", "P", "Q"})
            Articolo(db_, a, id++, "NEUTRA", "G1");
        db_.Exec("UPDATE art_gestionali SET fg_flaggrafica = 2");
        for (int i = 1; i <= PRipetizioni; ++i)
            db_.Insert("distinte_basi", {{"c_articolo_padre", "R"},
                                         {"c_articolo_componente", "A"},
                                         {"c_scheda_componente", "NEUTRA"},
                                         {"n_sequenza", i},
                                         {"dt_inizio_validita", "2020-01-01 00:00:00.000"},
                                         {"fg_x_eredita", 3},
                                         {"formula_dim_x", "ret = 450"}});
        for (const auto& [padre, figlio] : {std::pair{"A", "P"}, std::pair{"P", "Q"}})
            db_.Insert("distinte_basi", {{"c_articolo_padre", padre},
                                         {"c_articolo_componente", figlio},
                                         {"c_scheda_componente", "NEUTRA"},
                                         {"dt_inizio_validita", "2020-01-01 00:00:00.000"}});
    }

    // One explosion of R; false with the error in PErrore when it fails or its tree has another
    // number of nodes.
    bool Esplodi(bool PGrafica, std::string& PErrore) {
        const std::unique_ptr<TKLDistintaBase> distinta = EsplodiR(Manager(), regole, PGrafica, PErrore);
        if (!distinta) return false;
        if (NodiAlbero(distinta->Radice()) == nodi) return true;
        PErrore = "the tree has another number of nodes";
        return false;
    }

    // Statements sent on both connections (the sheets are searched for on the secondary one).
    uint64_t Istruzioni() const { return primary_.StatementCount() + secondary_.StatementCount(); }

    int nodi;
    TKLGestoreRegoleDistinta regole{Manager()};
};

void BM_EsplosioneRipetuti(benchmark::State& state) {
    MondoRipetuti m(static_cast<int>(state.range(0)));
    const bool grafica = state.range(1) != 0;
    std::string errore;
    if (!m.Esplodi(grafica, errore)) {
        state.SkipWithError(errore.c_str());
        return;
    }
    const uint64_t prima = m.Istruzioni();
    for (auto _ : state)
        m.Esplodi(grafica, errore);
    const double iterazioni = static_cast<double>(state.iterations());
    state.counters["nodes"] = m.nodi;
    state.counters["statements"] = static_cast<double>(m.Istruzioni() - prima) / iterazioni;
    state.counters["us_per_node"] =
        benchmark::Counter(m.nodi * iterazioni, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_Bare_Ripetuti(benchmark::State& state) {
    MondoRipetuti m(static_cast<int>(state.range(0)));
    bench::BareSqlite bare(m.db_.Path());
    sqlite3_stmt* st = bare.Prepare(
        "SELECT A.*, AG.c_griglia_varianti, B.*, (SELECT C.c_articolo_padre FROM distinte_basi C WHERE "
        "C.c_articolo_padre = B.c_articolo_componente LIMIT 1), BG.c_griglia_varianti FROM distinte_basi A "
        "INNER JOIN art_generali AG ON AG.c_articolo = A.c_articolo_componente LEFT JOIN distinte_basi B ON "
        "B.c_articolo_padre = A.c_articolo_componente LEFT JOIN art_generali BG ON BG.c_articolo = "
        "B.c_articolo_componente WHERE A.c_articolo_padre = ?1 ORDER BY A.n_ordinamento, "
        "A.c_articolo_componente, A.n_sequenza");
    if (st == nullptr) {
        state.SkipWithError(bare.Error());
        return;
    }
    std::vector<std::vector<std::string>> righe;
    for (auto _ : state) {
        for (const char* parte : {"R", "P"}) {
            righe.clear();
            sqlite3_bind_text(st, 1, parte, -1, SQLITE_STATIC);
            bench::BareSqlite::ReadAllRows(st, righe);
        }
        benchmark::DoNotOptimize(righe.data());
    }
    state.counters["statements"] = 2;
}

// The bytes the heap has handed out and not taken back (blocks of the arena and mapped ones).
double InUso() {
    const struct mallinfo2 m = mallinfo2();
    return static_cast<double>(m.uordblks + m.hblkhd);
}

// A bill of N distinct parts (R holding one link to each of D_0 .. D_N-1, each an article of its
// own on the sheet NEUTRA): what a root object keeps for each distinct article once its explosion
// is over and the tree freed, until its Reset (its caches of article views and whatever else the
// explosion left behind), against what the article's rows take as the bare engine reads them (its
// general, managed, administrative and shipping rows and its row of the sheet, every value's
// bytes). Each iteration starts from empty caches (a new rule manager, as after Reset). range(1): 0
// the links name the parts' sheet; 1 each link gives its part a width of its own, so that each
// part has a new sheet (PTaglia); 2 the graphic explosion of the bill of 0.
struct MondoDistinti : cachetest::CacheWorld {
    MondoDistinti(int PParti, bool PTaglia) : parti(PParti) {
        Catalogo(db_);
        Articolo(db_, "R", 1, "NEUTRA", "G1");
        for (int i = 0; i < parti; ++i) {
            const std::string parte = "D_" + std::to_string(i);
            Articolo(db_, parte, 2 + i, "NEUTRA", "G1");
            Legame(db_, "R", parte, i, 1, PTaglia);
        }
    }
    int parti;
};

// The bytes of the rows of the parts D_i (general, managed, administrative, shipping, sheet), as
// the bare engine reads them (every value's bytes); with PSchede also the rows of the sheets they
// are associated with (header and values); -1 when a query does not prepare.
double OttettiRighe(MondoDistinti& m, bool PSchede = false) {
    bench::BareSqlite bare(m.db_.Path());
    double righe = 0;
    std::vector<std::string> tabelle;
    for (const char* tabella : {"art_generali", "art_gestionali", "art_amministrativi", "art_spedizione",
                                "articolo_scheda_tecnica"})
        tabelle.push_back(std::string(tabella) + " WHERE c_articolo LIKE 'D!_%' ESCAPE '!'");
    if (PSchede)
        for (const char* tabella : {"schede_tecniche", "schede_tecniche_categorie"})
            tabelle.push_back(
                std::string(tabella) +
                " WHERE c_scheda IN (SELECT c_scheda FROM articolo_scheda_tecnica WHERE c_articolo "
                "LIKE 'D!_%' ESCAPE '!')");
    for (const std::string& tabella : tabelle) {
        sqlite3_stmt* st = bare.Prepare("SELECT * FROM " + tabella);
        if (st == nullptr) return -1;
        while (sqlite3_step(st) == SQLITE_ROW)
            for (int c = 0; c < sqlite3_column_count(st); ++c)
                righe += sqlite3_column_bytes(st, c);
    }
    return righe;
}

// A root object as a host holds it, connected to a database file, its members called by name.
class Radice {
public:
    explicit Radice(const std::string& PPercorso) : kelo_(TvkKelo::Create()) {
        errore_ = Chiama(kelo_, "ConnettiLocalDB", {com::Variant::Text(""), com::Variant::Text(PPercorso)});
    }
    ~Radice() { kelo_->Release(); }
    Radice(const Radice&) = delete;
    Radice& operator=(const Radice&) = delete;

    // A method of the root object; the failure's text, empty when it succeeded.
    std::string Chiama(const std::string& PNome) { return Chiama(kelo_, PNome, {}); }

    // An element of R (family F, model M) dressed and exploded: the graphic explosion or the
    // ordinary one. The failure's text, empty when it succeeded.
    std::string Esplodi(bool PGrafica) {
        if (!errore_.empty()) return errore_;
        const dispatchcall::Outcome nuovo = dispatchcall::Call(kelo_, "NuovoElemento", DISPATCH_METHOD);
        if (nuovo.hr != S_OK) return "NuovoElemento: " + nuovo.description;
        const com::ComPtr<IDispatch> e = dispatchcall::Object<IDispatch>(nuovo);
        std::string errore = Chiama(e.get(), "SetArticolo", {com::Variant::Text("R")});
        for (const auto& [nome, valore] : {std::pair{"c_famiglia", "F"}, std::pair{"c_modello", "M"}})
            if (errore.empty()) {
                const dispatchcall::Outcome o =
                    dispatchcall::Call(e.get(), nome, DISPATCH_PROPERTYPUT, {com::Variant::Text(valore)});
                if (o.hr != S_OK) errore = std::string(nome) + ": " + o.description;
            }
        if (errore.empty()) errore = Chiama(e.get(), "LeggiVestizione", {});
        if (errore.empty())
            errore = Chiama(e.get(), PGrafica ? "EsplosioneScalarePerGrafica" : "EsplosioneScalare", {});
        return errore;
    }

private:
    static std::string Chiama(IDispatch* POggetto, const std::string& PNome,
                              std::vector<com::Variant> PArgomenti) {
        const dispatchcall::Outcome o =
            dispatchcall::Call(POggetto, PNome, DISPATCH_METHOD, std::move(PArgomenti));
        return o.hr == S_OK ? std::string() : PNome + ": " + o.description;
    }

    cachetest::InterpreterPath interprete_;
    TvkKelo* kelo_;
    std::string errore_;
};

// Through the root object: an element exploded (EsplosioneScalareMTS) into one child element a
// part; held: what the element's explosion (its tree, and the article views its own rule manager
// read), its child elements and the root object's caches hold per part; after ResetOrdine (the
// elements and their explosions freed) and after Reset (every cache too).
void BM_MemoriaArticoliDistintiFronte(benchmark::State& state) {
    MondoDistinti m(static_cast<int>(state.range(0)), state.range(1) != 0);
    double tenuti = 0, dopoOrdine = 0, dopoReset = 0;
    for (auto _ : state) {
        TW9comGestore hub(m.Manager());
        const double prima = InUso();
        try {
            EsplodiElemento(hub);
        } catch (const std::exception& e) {
            state.SkipWithError(e.what());
            return;
        }
        tenuti = InUso() - prima;
        hub.ResetOrdine();
        dopoOrdine = InUso() - prima;
        hub.Reset();
        dopoReset = InUso() - prima;
    }
    const double righe = OttettiRighe(m);
    state.counters["parts"] = m.parti;
    state.counters["row_bytes_per_article"] = righe / m.parti;
    state.counters["held_over_rows"] = righe > 0 ? tenuti / righe : 0;
    state.counters["held_bytes_per_article"] = tenuti / m.parti;
    state.counters["after_ResetOrdine_per_article"] = dopoOrdine / m.parti;
    state.counters["after_Reset_per_article"] = dopoReset / m.parti;
}

void BM_MemoriaArticoliDistinti(benchmark::State& state) {
    MondoDistinti m(static_cast<int>(state.range(0)), state.range(1) == 1);
    double tenuti = 0;
    for (auto _ : state) {
        const double prima = InUso();
        auto regole = std::make_unique<TKLGestoreRegoleDistinta>(m.Manager());
        std::string errore;
        if (EsplodiR(m.Manager(), *regole, state.range(1) == 2, errore) == nullptr) {
            state.SkipWithError(errore.c_str());
            return;
        }
        tenuti = InUso() - prima;
        bench::Untimed fuori(state);
        regole.reset();
    }
    const double righe = OttettiRighe(m);
    if (righe < 0) {
        state.SkipWithError("the bare engine does not read the rows");
        return;
    }
    state.counters["parts"] = m.parti;
    state.counters["kept_bytes_per_article"] = tenuti / m.parti;
    state.counters["row_bytes_per_article"] = righe / m.parti;
    state.counters["kept_over_rows"] = righe > 0 ? tenuti / righe : 0;
}

// Through the automation interface, as a host drives it: a root object connected to the bill's
// database, an element of R dressed (family F, model M) and exploded by name through Invoke, the
// ordinary explosion (range(1) 0: each link sizes its part, so each part gets a new sheet) or the
// graphic one (range(1) 1: R drawn, the links naming the parts' sheet). Held per distinct article:
// what the root object holds once the explosion is over (the element, its child elements, its
// explosion and the root object's caches), after ResetOrdine and after Reset, against the bytes of
// the parts' rows read by the bare engine.
void BM_MemoriaArticoliHost(benchmark::State& state) {
    const bool grafica = state.range(1) != 0;
    MondoDistinti m(static_cast<int>(state.range(0)), !grafica);
    if (grafica) m.db_.Exec("UPDATE art_gestionali SET fg_flaggrafica = 2 WHERE c_articolo = 'R'");
    // The host's user and the sheet of an element whose dressing computed none yet.
    m.db_.Insert("tab_utenti", {{"c_utente", "*"}, {"c_lingua", "*"}, {"c_gruppo_utenti", "*"}});
    m.db_.Insert("schede_tecniche",
                 {{"c_scheda", "*"}, {"c_famiglia", "*"}, {"c_modello", "*"}, {"n_categorie", 0}});
    m.db_.Exec("INSERT INTO famiglie (c_famiglia, ds_famiglia) VALUES ('F', 'F')");
    m.db_.Exec(
        "INSERT INTO modelli (c_modello, ds_modello, annullato, n_ordinamento_mod) VALUES ('M', 'M', 0, 1)");
    m.db_.Disconnect();
    // The first run makes the parts' sheets (range(1) 0); the next one finds them.
    double tenuti[2] = {0, 0}, dopoOrdine = 0, dopoReset = 0;
    int corsa = 0;
    for (auto _ : state) {
        Radice radice(m.db_.Path());
        const double prima = InUso();
        std::string errore = radice.Esplodi(grafica);
        if (!errore.empty()) {
            state.SkipWithError(errore.c_str());
            return;
        }
        tenuti[std::min(corsa++, 1)] = InUso() - prima;
        errore = radice.Chiama("ResetOrdine");
        dopoOrdine = InUso() - prima;
        if (errore.empty()) errore = radice.Chiama("Reset");
        dopoReset = InUso() - prima;
        if (!errore.empty()) {
            state.SkipWithError(errore.c_str());
            return;
        }
    }
    const double righe = OttettiRighe(m, true);
    if (righe < 0) {
        state.SkipWithError("the bare engine does not read the rows");
        return;
    }
    state.counters["parts"] = m.parti;
    state.counters["row_bytes_per_article"] = righe / m.parti;
    state.counters["held_bytes_per_article"] = tenuti[0] / m.parti;
    state.counters["held_over_rows"] = righe > 0 ? tenuti[0] / righe : 0;
    state.counters["held_next_run_per_article"] = tenuti[1] / m.parti;
    state.counters["after_ResetOrdine_per_article"] = dopoOrdine / m.parti;
    state.counters["after_Reset_per_article"] = dopoReset / m.parti;
}

BENCHMARK(BM_EsplosioneRipetuti)
    ->Args({10, 0})
    ->Args({400, 0})
    ->Args({4000, 0})
    ->Args({10, 1})
    ->Args({400, 1})
    ->Args({4000, 1})
    ->Unit(benchmark::kMillisecond)
    ->Apply(bench::Counted);
BENCHMARK(BM_Bare_Ripetuti)
    ->Arg(10)
    ->Arg(400)
    ->Arg(4000)
    ->Unit(benchmark::kMillisecond)
    ->Apply(bench::Counted);
BENCHMARK(BM_Esplosione)->Arg(3)->Arg(4)->Arg(5)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_EsplosioneFronte)->Arg(3)->Arg(4)->Arg(5)->Unit(benchmark::kMillisecond)->Apply(bench::Counted);
BENCHMARK(BM_Bare_Legami)->Arg(3)->Arg(4)->Arg(5)->Unit(benchmark::kMillisecond)->Apply(bench::Counted);
BENCHMARK(BM_EsplosioneSchede)->Arg(3)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_MemoriaArticoliDistinti)
    ->ArgsProduct({{500, 2000}, {0, 1, 2}})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(2);
BENCHMARK(BM_MemoriaArticoliDistintiFronte)
    ->ArgsProduct({{500, 2000}, {0, 1}})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(2);
BENCHMARK(BM_MemoriaArticoliHost)
    ->ArgsProduct({{500, 2000}, {0, 1}})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(2);

} // namespace

int main(int argc, char** argv) {
    return bench::RunWithRatios(argc, argv,
                                {{"BM_Esplosione/3", "BM_Bare_Legami/3"},
                                 {"BM_Esplosione/4", "BM_Bare_Legami/4"},
                                 {"BM_Esplosione/5", "BM_Bare_Legami/5"},
                                 {"BM_EsplosioneFronte/3", "BM_Bare_Legami/3"},
                                 {"BM_EsplosioneFronte/4", "BM_Bare_Legami/4"},
                                 {"BM_EsplosioneFronte/5", "BM_Bare_Legami/5"},
                                 {"BM_EsplosioneRipetuti/400/0", "BM_Bare_Ripetuti/400"},
                                 {"BM_EsplosioneRipetuti/400/1", "BM_Bare_Ripetuti/400"},
                                 {"BM_EsplosioneRipetuti/4000/0", "BM_Bare_Ripetuti/4000"},
                                 {"BM_EsplosioneRipetuti/4000/1", "BM_Bare_Ripetuti/4000"}});
}
