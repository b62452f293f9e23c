#pragma once
// The cache of the condition trees of dressing rule rows. Grids register the ids of their
// rows with conditions as they load (RegistraRegolaRiga); the first time any row asks for its
// conditions (GetCondizioniRegola), the conditions of every registered id are read in one
// batch (at most 998 ids per insert statement, KLRighePerInsert) and kept until Refresh. Rows without
// conditions (n_vars 0) never query. The dressing manager keeps one cache for all its grids;
// an explosion keeps its own.
//
// The rows come from the condition procedure (Tw9comRegoleRigaVestizioneDA), or, once
// ImpostaCondizioniInMemoria gave them, from rows in memory read the same way.
//
// Building the trees: rows come grouped by id. Each row is a node; a node whose n_gruppo
// equals its n_gruppo_padre is top-level, any other goes under the node of its id whose
// n_gruppo is its n_gruppo_padre when that node was read before it, else to the top level.
// When an id's rows are all read and its top level holds two nodes or more, the top-level
// nodes are visited from the last to the first and a node whose parent is a node of the id
// is moved to the end of that node's children, unless that node lies under it (a cycle of
// parents leaves the node at the top level). A repeated n_gruppo within an id, or an id
// whose rows are not together, fails the batch with rtl::EListError.
//
// A batch is all or nothing: when it fails (database error, malformed rows) nothing of it is
// kept and the registered ids stay registered, so the next request reads them again. An id
// with conditions (n_vars > 0) for which the batch returns no row has no tree: the request
// returns null and the id is not read again until Refresh (the grid then treats the row's
// conditions as not met). Trees are shared: a rule row keeps the tree it fetched, and stays
// valid after Refresh, which only makes the cache forget.
#include "core/TObjectW9.h"
#include "dressing/Tw9comRegoleRigaVestizioneDA.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

class TKLIncEscElencoVarianti;

class TW9comGestoreRegoleRiga : public TObjectW9MTest {
public:
    explicit TW9comGestoreRegoleRiga(TKLGestoreConnessioni* PGestoreConnessioni);
    ~TW9comGestoreRegoleRiga() override;
    TW9comGestoreRegoleRiga(const TW9comGestoreRegoleRiga&) = delete;
    TW9comGestoreRegoleRiga& operator=(const TW9comGestoreRegoleRiga&) = delete;

    // Notes an id whose conditions are to be read, unless it is loaded or noted already.
    void RegistraRegolaRiga(int32_t Pn_id);
    // The id's tree: the loaded one; for Pn_vars <= 0 an empty one (kept); otherwise the one the
    // batch of every noted id (and this one) reads, or null when the batch has no row for it.
    std::shared_ptr<const TKLIncEscElencoVarianti> GetCondizioniRegola(int32_t Pn_id, int32_t Pn_vars);
    // Forgets every loaded tree; noted ids stay noted.
    void Refresh();

    // From now on the batch reads these rows instead of the database: the rows of the noted
    // ids, grouped by id in ascending id order, each id's rows in the given order.
    void ImpostaCondizioniInMemoria(std::vector<RuleConditionRecord> PRighe);

    // The id text of a batch: "(id)" rows joined by ",", the separator after every
    // 998th id (KLRighePerInsert) being " <insert> " instead.
    static std::string ElencoIdRegole(const std::vector<int32_t>& PIds);

    // Whether the id's tree is loaded.
    bool CondizioniCaricate(int32_t Pn_id) const { return FRegoleRiga.count(Pn_id) != 0; }
    // Batches read so far.
    int Caricamenti() const { return FCaricamenti; }
    // Ids noted and not read yet, in the order noted.
    const std::vector<int32_t>& RegolePresenti() const { return FRegolePresenti; }

private:
    void CaricaCondizioniRegole(int32_t Pn_id);
    void LeggiRighe(const std::vector<int32_t>& PIds, std::vector<RuleConditionRecord>& PRighe);

    std::unordered_map<int32_t, std::shared_ptr<const TKLIncEscElencoVarianti>> FRegoleRiga;
    std::vector<int32_t> FRegolePresenti;
    std::unordered_set<int32_t> FNotate;
    std::unordered_set<int32_t> FMancanti;
    std::optional<std::vector<RuleConditionRecord>> FRigheInMemoria;
    int FCaricamenti = 0;
};
