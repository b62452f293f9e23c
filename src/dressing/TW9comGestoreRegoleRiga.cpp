#include "dressing/TW9comGestoreRegoleRiga.h"

#include "core/KLUtilita.h"
#include "core/TKLGestoreConnessioni.h"
#include "core/TQueryW9.h"
#include "dressing/TKLIncEscVariante.h"
#include "platform/rtl/Exception.h"

#include <algorithm>

namespace {

// True when Pantenato is Pnodo or lies under it.
bool SottoNodo(const TKLIncEscVariante* Pnodo, const TKLIncEscVariante* Pantenato) {
    if (Pnodo == Pantenato) return true;
    for (const auto& figlio : Pnodo->Figli())
        if (SottoNodo(figlio.get(), Pantenato)) return true;
    return false;
}

// The tree of one id while its rows are read.
class AlberoInCostruzione {
public:
    explicit AlberoInCostruzione(int32_t Pn_id)
        : n_id(Pn_id), lista(std::make_shared<TKLIncEscElencoVarianti>()) {}

    void Aggiungi(const RuleConditionRecord& PRiga) {
        auto nodo = std::make_unique<TKLIncEscVariante>(PRiga);
        TKLIncEscVariante* puntatore = nodo.get();
        if (perGruppo.count(nodo->n_gruppo) != 0)
            throw rtl::EListError("Duplicates not allowed: condition " + std::to_string(nodo->n_gruppo) +
                                  " twice in the conditions of rule row " + std::to_string(n_id));
        TKLIncEscVariante* padre = nullptr;
        if (nodo->n_gruppo != nodo->n_gruppo_padre) {
            const auto trovato = perGruppo.find(nodo->n_gruppo_padre);
            if (trovato != perGruppo.end()) padre = trovato->second;
        }
        if (padre != nullptr)
            padre->Figli().Add(std::move(nodo));
        else
            lista->Add(std::move(nodo));
        perGruppo.emplace(puntatore->n_gruppo, puntatore);
    }

    // Moves top-level nodes under parents read after them.
    std::shared_ptr<TKLIncEscElencoVarianti> Completa() {
        if (lista->Count() >= 2) {
            for (int i = lista->Count() - 1; i >= 0; --i) {
                TKLIncEscVariante* nodo = lista->Items(i);
                if (nodo->n_gruppo_padre == nodo->n_gruppo) continue;
                const auto trovato = perGruppo.find(nodo->n_gruppo_padre);
                if (trovato == perGruppo.end() || SottoNodo(nodo, trovato->second)) continue;
                trovato->second->Figli().Add(lista->Extract(i));
            }
        }
        return lista;
    }

    const int32_t n_id;

private:
    std::shared_ptr<TKLIncEscElencoVarianti> lista;
    std::unordered_map<int32_t, TKLIncEscVariante*> perGruppo;
};

} // namespace

TW9comGestoreRegoleRiga::TW9comGestoreRegoleRiga(TKLGestoreConnessioni* PGestoreConnessioni)
    : TObjectW9MTest(PGestoreConnessioni) {}

TW9comGestoreRegoleRiga::~TW9comGestoreRegoleRiga() = default;

void TW9comGestoreRegoleRiga::RegistraRegolaRiga(int32_t Pn_id) {
    if (FRegoleRiga.count(Pn_id) != 0 || FNotate.count(Pn_id) != 0) return;
    FRegolePresenti.push_back(Pn_id);
    FNotate.insert(Pn_id);
}

std::shared_ptr<const TKLIncEscElencoVarianti> TW9comGestoreRegoleRiga::GetCondizioniRegola(int32_t Pn_id,
                                                                                            int32_t Pn_vars) {
    const auto trovato = FRegoleRiga.find(Pn_id);
    if (trovato != FRegoleRiga.end()) return trovato->second;
    if (Pn_vars <= 0) {
        auto vuota = std::make_shared<const TKLIncEscElencoVarianti>();
        FRegoleRiga.emplace(Pn_id, vuota);
        return vuota;
    }
    if (FMancanti.count(Pn_id) != 0) return nullptr;
    CaricaCondizioniRegole(Pn_id);
    const auto letto = FRegoleRiga.find(Pn_id);
    return letto == FRegoleRiga.end() ? nullptr : letto->second;
}

void TW9comGestoreRegoleRiga::Refresh() {
    FRegoleRiga.clear();
    FMancanti.clear();
}

void TW9comGestoreRegoleRiga::ImpostaCondizioniInMemoria(std::vector<RuleConditionRecord> PRighe) {
    FRigheInMemoria = std::move(PRighe);
}

std::string TW9comGestoreRegoleRiga::ElencoIdRegole(const std::vector<int32_t>& PIds) {
    std::vector<std::string> righe;
    righe.reserve(PIds.size());
    for (int32_t id : PIds)
        righe.push_back("(" + std::to_string(id) + ")");
    return KLUnisciRigheInsert(righe, " <insert> ");
}

void TW9comGestoreRegoleRiga::LeggiRighe(const std::vector<int32_t>& PIds,
                                         std::vector<RuleConditionRecord>& PRighe) {
    if (FRigheInMemoria) {
        const std::unordered_set<int32_t> richiesti(PIds.begin(), PIds.end());
        for (const RuleConditionRecord& riga : *FRigheInMemoria)
            if (richiesti.count(riga.n_id) != 0) PRighe.push_back(riga);
        std::stable_sort(
            PRighe.begin(), PRighe.end(),
            [](const RuleConditionRecord& a, const RuleConditionRecord& b) { return a.n_id < b.n_id; });
        return;
    }
    Tw9comRegoleRigaVestizioneDA lettore(FGestoreConnessioni->ConnessionePrimaria());
    lettore.LoadDati(ElencoIdRegole(PIds));
    TQueryW9& query = *lettore.Query();
    query.Open();
    for (query.First(); !query.Eof(); query.Next())
        PRighe.push_back(lettore.Record());
    query.Close();
}

void TW9comGestoreRegoleRiga::CaricaCondizioniRegole(int32_t Pn_id) {
    std::vector<int32_t> ids = FRegolePresenti;
    if (FNotate.count(Pn_id) == 0) ids.push_back(Pn_id);

    std::vector<RuleConditionRecord> righe;
    LeggiRighe(ids, righe);
    ++FCaricamenti;

    // Every tree is built before any is kept: a failure keeps nothing of the batch.
    std::unordered_map<int32_t, std::shared_ptr<const TKLIncEscElencoVarianti>> lette;
    std::optional<AlberoInCostruzione> corrente;
    for (const RuleConditionRecord& riga : righe) {
        if (!corrente || corrente->n_id != riga.n_id) {
            if (corrente) lette.emplace(corrente->n_id, corrente->Completa());
            if (lette.count(riga.n_id) != 0 || FRegoleRiga.count(riga.n_id) != 0)
                throw rtl::EListError("Duplicates not allowed: the conditions of rule row " +
                                      std::to_string(riga.n_id) + " are not together");
            corrente.emplace(riga.n_id);
        }
        corrente->Aggiungi(riga);
    }
    if (corrente) lette.emplace(corrente->n_id, corrente->Completa());

    for (int32_t id : ids)
        if (lette.count(id) == 0) FMancanti.insert(id);
    FRegoleRiga.merge(lette);
    FRegolePresenti.clear();
    FNotate.clear();
}
