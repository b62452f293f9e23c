// The condition cache: trees built from rows in any order, one batch for every registered
// id, rows without conditions never read, ids without rows, Refresh, and batches that fail
// (malformed rows, a database failure at each statement) keeping nothing.
#include "dressing/TW9comGestoreRegoleRiga.h"

#include "core/CacheProva.h"
#include "dressing/RegoleVestizioneProva.h"
#include "dressing/TKLIncEscVariante.h"
#include "fixtures/FaultSweep.h"
#include "platform/rtl/Exception.h"

#include <gtest/gtest.h>

namespace {

RuleConditionRecord Nodo(int32_t id, int32_t gruppo, int32_t padre) {
    RuleConditionRecord r =
        regoleprova::CondizioneCategoria(id, "COL", "GCOL", "V" + std::to_string(gruppo), gruppo);
    r.n_gruppo_padre = padre;
    return r;
}

// "1[2,3[4]]": each node's n_gruppo with its children.
std::string Albero(const TKLIncEscElencoVarianti& nodi) {
    std::string testo;
    for (const auto& nodo : nodi) {
        if (!testo.empty()) testo += ",";
        testo += std::to_string(nodo->n_gruppo);
        if (nodo->Figli().Count() > 0) testo += "[" + Albero(nodo->Figli()) + "]";
    }
    return testo;
}

std::string Albero(const std::shared_ptr<const TKLIncEscElencoVarianti>& nodi) {
    return nodi ? Albero(*nodi) : "null";
}

TEST(CondizioniCache, TreesFromRowsInAnyOrder) {
    struct {
        const char* nome;
        std::vector<RuleConditionRecord> righe;
        const char* albero;
    } casi[] = {
        {"top-level nodes in order", {Nodo(1, 1, 1), Nodo(1, 2, 2)}, "1,2"},
        {"children under a parent read before",
         {Nodo(1, 1, 1), Nodo(1, 2, 1), Nodo(1, 3, 2), Nodo(1, 4, 1)},
         "1[2[3],4]"},
        {"a parent read after its child", {Nodo(1, 2, 1), Nodo(1, 1, 1)}, "1[2]"},
        {"several children before their parent",
         {Nodo(1, 3, 1), Nodo(1, 2, 1), Nodo(1, 5, 5), Nodo(1, 1, 1)},
         "5,1[2,3]"},
        {"a parent that never comes stays at the top", {Nodo(1, 2, 9), Nodo(1, 1, 1)}, "2,1"},
        {"a cycle of parents stays at the top", {Nodo(1, 1, 2), Nodo(1, 3, 3), Nodo(1, 2, 1)}, "1[2],3"},
    };
    for (const auto& c : casi) {
        SCOPED_TRACE(c.nome);
        TW9comGestoreRegoleRiga cache(nullptr);
        cache.ImpostaCondizioniInMemoria(c.righe);
        cache.RegistraRegolaRiga(1);
        EXPECT_EQ(Albero(cache.GetCondizioniRegola(1, 3)), c.albero);
    }
}

TEST(CondizioniCache, OneBatchForEveryRegisteredId) {
    TW9comGestoreRegoleRiga cache(nullptr);
    cache.ImpostaCondizioniInMemoria({Nodo(2, 1, 1), Nodo(1, 1, 1), Nodo(1, 2, 2), Nodo(5, 1, 1)});
    for (int32_t id : {1, 2, 3, 1})
        cache.RegistraRegolaRiga(id);
    EXPECT_EQ(cache.RegolePresenti(), (std::vector<int32_t>{1, 2, 3}));
    // No conditions: an empty tree, no batch.
    EXPECT_EQ(Albero(cache.GetCondizioniRegola(9, 0)), "");
    EXPECT_EQ(cache.Caricamenti(), 0);
    EXPECT_EQ(Albero(cache.GetCondizioniRegola(2, 1)), "1");
    EXPECT_EQ(cache.Caricamenti(), 1);
    EXPECT_TRUE(cache.RegolePresenti().empty());
    EXPECT_EQ(Albero(cache.GetCondizioniRegola(1, 2)), "1,2");
    // An id with conditions but no rows: nothing, and not read again.
    EXPECT_EQ(Albero(cache.GetCondizioniRegola(3, 1)), "null");
    EXPECT_EQ(cache.Caricamenti(), 1);
    // A loaded id is not noted again.
    cache.RegistraRegolaRiga(1);
    EXPECT_TRUE(cache.RegolePresenti().empty());
    // An id never registered is read when asked for.
    EXPECT_EQ(Albero(cache.GetCondizioniRegola(5, 1)), "1");
    EXPECT_EQ(cache.Caricamenti(), 2);
}

TEST(CondizioniCache, RefreshForgetsButTreesStayValid) {
    TW9comGestoreRegoleRiga cache(nullptr);
    cache.ImpostaCondizioniInMemoria({Nodo(1, 1, 1)});
    cache.RegistraRegolaRiga(1);
    const auto albero = cache.GetCondizioniRegola(1, 1);
    cache.RegistraRegolaRiga(7);
    cache.Refresh();
    EXPECT_EQ(cache.RegolePresenti(), (std::vector<int32_t>{7}));
    EXPECT_EQ(Albero(albero), "1"); // the holder's tree is still there
    EXPECT_EQ(Albero(cache.GetCondizioniRegola(1, 1)), "1");
    EXPECT_EQ(cache.Caricamenti(), 2);
    EXPECT_NE(cache.GetCondizioniRegola(1, 1), albero);
}

TEST(CondizioniCache, MalformedBatchKeepsNothing) {
    TW9comGestoreRegoleRiga cache(nullptr);
    cache.ImpostaCondizioniInMemoria({Nodo(1, 1, 1), Nodo(2, 1, 1), Nodo(2, 1, 1)}); // node 1 of id 2 twice
    cache.RegistraRegolaRiga(1);
    cache.RegistraRegolaRiga(2);
    EXPECT_THROW(cache.GetCondizioniRegola(1, 1), rtl::EListError);
    EXPECT_FALSE(cache.CondizioniCaricate(1));
    EXPECT_FALSE(cache.CondizioniCaricate(2));
    EXPECT_EQ(cache.RegolePresenti(), (std::vector<int32_t>{1, 2}));
    // Once the rows are right, the next request reads them.
    cache.ImpostaCondizioniInMemoria({Nodo(1, 1, 1), Nodo(2, 1, 1)});
    EXPECT_EQ(Albero(cache.GetCondizioniRegola(2, 1)), "1");
    EXPECT_TRUE(cache.CondizioniCaricate(1));
}

class CondizioniDatabase : public cachetest::CacheTest {};

TEST_F(CondizioniDatabase, RowsOfAnIdApartFailTheBatch) {
    // A procedure that sends the rows of an id apart.
    std::string colonne =
        "n_id int, n_gruppo int, n_gruppo_padre int, c_categoria varchar(20), c_gruppo_categoria "
        "varchar(20), c_valore varchar(20)";
    std::string lista = "n_id, n_gruppo, n_gruppo_padre, c_categoria, c_gruppo_categoria, c_valore";
    for (int i = 1; i <= 9; ++i) {
        colonne += ", c_valore_" + std::to_string(i) + " varchar(20)";
        lista += ", c_valore_" + std::to_string(i);
    }
    colonne += ", fg_operatore_not smallint, fg_tipo_dimensione int, n_dim float, fg_tipo_operatore int, "
               "fg_operatore int, fg_proprieta_regola int, c_variabile varchar(50), n_valore varchar(255)";
    lista += ", fg_operatore_not, fg_tipo_dimensione, n_dim, fg_tipo_operatore, fg_operatore, "
             "fg_proprieta_regola, "
             "c_variabile, n_valore";
    db_.AddProcedure("w9_sp_leggi_regole_vestizione_contentitore_riga", "@n_id RegolaRigaTableType READONLY",
                     colonne, "SELECT " + lista + " FROM regole_vestizione_condizioni ORDER BY n_riga, n_id");
    regoleprova::ScriviCondizioni(db_, {Nodo(1, 1, 1), Nodo(1, 2, 2), Nodo(2, 1, 1)});
    TW9comGestoreRegoleRiga cache(Manager());
    cache.RegistraRegolaRiga(1);
    cache.RegistraRegolaRiga(2);
    EXPECT_THROW(cache.GetCondizioniRegola(1, 2), rtl::EListError);
    EXPECT_FALSE(cache.CondizioniCaricate(1));
    EXPECT_FALSE(cache.CondizioniCaricate(2));
    EXPECT_EQ(cache.RegolePresenti(), (std::vector<int32_t>{1, 2}));
}

TEST_F(CondizioniDatabase, OneStatementForAllIds) {
    std::vector<RuleConditionRecord> righe;
    for (int32_t id = 1; id <= 2000; id += 7)
        righe.push_back(Nodo(id, 1, 1));
    regoleprova::ScriviCondizioni(db_, righe);
    TW9comGestoreRegoleRiga cache(Manager());
    for (int32_t id = 1; id <= 2000; ++id)
        cache.RegistraRegolaRiga(id);
    Statements();
    EXPECT_EQ(Albero(cache.GetCondizioniRegola(8, 1)), "1");
    EXPECT_EQ(Statements(), 1u);
    for (int32_t id = 1; id <= 2000; ++id)
        EXPECT_EQ(cache.GetCondizioniRegola(id, 1) != nullptr, id % 7 == 1) << id;
    EXPECT_EQ(Statements(), 0u);
}

// A failure of the batch at each of its statements: nothing kept, the ids stay noted, and
// the next request reads them.
struct MondoCondizioni : cachetest::CacheWorld {
    MondoCondizioni() : cache(Manager()) {
        regoleprova::ScriviCondizioni(db_, {Nodo(1, 1, 1), Nodo(1, 2, 1), Nodo(3, 1, 1)});
        for (int32_t id : {1, 2, 3})
            cache.RegistraRegolaRiga(id);
    }
    TW9comGestoreRegoleRiga cache;
};

TEST(CondizioniGuasti, FailedBatchKeepsNothing) {
    fixtures::FaultSweep<MondoCondizioni> sweep;
    sweep.database = [](MondoCondizioni& m) { return &m.db_; };
    sweep.afterFailure = [](MondoCondizioni& m, const fixtures::FaultPoint&) {
        for (int32_t id : {1, 2, 3})
            EXPECT_FALSE(m.cache.CondizioniCaricate(id)) << id;
        EXPECT_EQ(m.cache.RegolePresenti(), (std::vector<int32_t>{1, 2, 3}));
    };
    const auto risultato = fixtures::SweepFaults(sweep, [](MondoCondizioni& m) {
        return Albero(m.cache.GetCondizioniRegola(1, 2)) + "|" + Albero(m.cache.GetCondizioniRegola(3, 1)) +
               "|" + Albero(m.cache.GetCondizioniRegola(2, 1));
    });
    EXPECT_GE(risultato.runs, 1);
}

} // namespace
