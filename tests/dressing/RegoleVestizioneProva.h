#pragma once
// Dressing rules for tests: rule rows and condition rows written into the rule tables of a
// test database, and a grid made from the same rows either in memory or through the rule
// procedures, so that one case table runs both ways.
#include "catalogue/TKLListaSchedaTecnicaCategorie.h"
#include "core/CacheProva.h"
#include "core/tstringlistW9.h"
#include "dressing/TKLIncEscGriglieVestizione.h"
#include "dressing/TVskElementoVariabili.h"
#include "dressing/TW9ComContenitore.h"
#include "dressing/TW9comGestoreRegoleRiga.h"

#include "catalogue/TKLdmSchedaTecnica.h"
#include "core/TKLGestoreConnessioni.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace regoleprova {

// The rule date and list date of the tests.
rtl::TDateTime Oggi();

// Selection keys of a row of regole_vestizione ("*" = any).
struct Chiavi {
    std::string famiglia = "*";
    std::string modello = "*";
    std::string griglia = "*";
    std::string listino = "*";
    std::string canale = "*";
};

// Writes the rule rows (n_riga 1, 2, ... in order; the keys of the same position, or "*").
void ScriviRegole(fixtures::TestDatabase& db, const std::vector<DressingRuleRecord>& righe,
                  const std::vector<Chiavi>& chiavi = {});
// Writes the condition rows (n_riga in order within each id).
void ScriviCondizioni(fixtures::TestDatabase& db, const std::vector<RuleConditionRecord>& righe);
// The rows with n_vars set as the rule procedures compute it (condition rows of the id).
std::vector<DressingRuleRecord> ConNumeroCondizioni(std::vector<DressingRuleRecord> righe,
                                                    const std::vector<RuleConditionRecord>& condizioni);

// An INCESC row on category MAN, group GMAN (value M02 unless told), for any article.
DressingRuleRecord RegolaIncEsc(int32_t n_id, int32_t fg_inclus_esclus, const std::string& c_valore = "M02");
// A condition row testing a category value (top-level node n_gruppo 1 unless told).
RuleConditionRecord CondizioneCategoria(int32_t n_id, const std::string& c_categoria,
                                        const std::string& c_gruppo, const std::string& c_valore,
                                        int32_t n_gruppo = 1);

// What a container of a test is.
struct ContenitoreDati {
    std::string articolo;
    std::string famiglia = "*";
    std::string modello = "*";
    std::string griglia = "*";
    std::vector<std::string> gruppi;
    std::vector<std::array<std::string, 3>> valori; // category, group, value
    double x = 0, y = 0, z = 0;
};

// A container whose dressing groups come from memory.
class ContenitoreInMemoria : public TW9ComContenitore {
public:
    ContenitoreInMemoria(TKLGestoreConnessioni* gestore,
                         std::map<std::string, std::vector<std::string>> gruppi)
        : TW9ComContenitore(gestore), gruppi_(std::move(gruppi)) {}

protected:
    void LeggiGruppiVestizione(const std::string& articolo, const std::string& alias,
                               tstringlistW9& lista) override;

private:
    std::map<std::string, std::vector<std::string>> gruppi_;
};

enum class Fonte { Memoria, Database };
const char* NomeFonte(Fonte fonte);

// The rules of a case and what the element is.
struct Scenario {
    std::vector<DressingRuleRecord> regole;
    std::vector<RuleConditionRecord> condizioni;
    std::string articolo = "ART";
    std::string alias = "ART";
    rtl::TDateTime dtOggi = Oggi();
    rtl::TDateTime dtListino = Oggi();
};

// A grid loaded from a scenario through one source, with the cache of its conditions and the
// element's containers. Memory: the grid and the cache have no database and no connection
// manager (the containers' sheets take the world's). Database: the rows are written into the
// rule tables (of the given world, emptied first, or of a world of its own) and read through
// the procedures.
class GrigliaProva {
public:
    GrigliaProva(Fonte fonte, const Scenario& scenario, const std::vector<ContenitoreDati>& contenitori = {},
                 cachetest::CacheWorld* mondo = nullptr);
    ~GrigliaProva();

    TKLIncEscGriglieVestizione& Griglia() { return *griglia_; }
    TW9comGestoreRegoleRiga& Cache() { return *cache_; }
    // The containers (null when the case has none; present when the case gives an empty list).
    const TW9ComListaContenitori* Contenitori() const { return conContenitori_ ? &contenitori_ : nullptr; }
    void ImpostaContenitori(bool presenti) { conContenitori_ = presenti; }
    // Statements sent on the primary connection since the last call (Database only).
    uint64_t Istruzioni();
    cachetest::CacheWorld* Mondo() { return mondo_; }

private:
    std::unique_ptr<cachetest::CacheWorld> proprio_;
    cachetest::CacheWorld* mondo_ = nullptr;
    std::unique_ptr<TW9comGestoreRegoleRiga> cache_;
    std::unique_ptr<TKLIncEscGriglieVestizione> griglia_;
    std::vector<std::unique_ptr<TW9ComContenitore>> possedute_;
    TW9ComListaContenitori contenitori_;
    bool conContenitori_ = false;
};

// A sheet list of (category, group, value) entries.
void RiempiScheda(TKLListaSchedaTecnicaCategorie& scheda,
                  const std::vector<std::array<std::string, 3>>& valori);

// ---------------------------------------------------------------- definitions

inline rtl::Variant DataColonna(const std::optional<rtl::TDateTime>& data) {
    return data ? rtl::Variant::FromDate(*data) : rtl::Variant();
}

inline rtl::TDateTime Oggi() {
    return rtl::EncodeDate(2024, 5, 15);
}

inline void ScriviRegole(fixtures::TestDatabase& db, const std::vector<DressingRuleRecord>& righe,
                         const std::vector<Chiavi>& chiavi) {
    for (std::size_t i = 0; i < righe.size(); ++i) {
        const DressingRuleRecord& r = righe[i];
        const Chiavi k = i < chiavi.size() ? chiavi[i] : Chiavi{};
        std::vector<std::pair<std::string, rtl::Variant>> colonne = {
            {"n_riga", static_cast<int32_t>(i + 1)},
            {"c_famiglia", k.famiglia},
            {"c_modello", k.modello},
            {"c_griglia_varianti", k.griglia},
            {"c_listino", k.listino},
            {"c_canale", k.canale},
            {"n_id", r.n_id},
            {"fg_not", r.fg_not},
            {"c_articolo", r.c_articolo},
            {"c_categoria", r.c_categoria},
            {"c_gruppo_categoria", r.c_gruppo_categoria},
            {"c_valore", r.c_valore},
            {"fg_su_stato_variante", r.fg_su_stato_variante},
            {"fg_stato_variante", r.fg_stato_variante},
            {"fg_su_inclus_esclus", r.fg_su_inclus_esclus},
            {"fg_inclus_esclus", r.fg_inclus_esclus},
            {"fg_su_opzione_standard", r.fg_su_opzione_standard},
            {"fg_opzione_standard", r.fg_opzione_standard},
            {"fg_su_fuori_linea_commerciale", r.fg_su_fuori_linea_commerciale},
            {"fg_fuori_linea_commerciale", r.fg_fuori_linea_commerciale},
            {"dt_fuori_linea", DataColonna(r.dt_fuori_linea)},
            {"dt_in_linea", DataColonna(r.dt_in_linea)},
            {"fg_su_ord_valore", r.fg_su_ord_valore},
            {"n_ord_valore", r.n_ord_valore},
            {"fg_su_ord_categoria", r.fg_su_ord_categoria},
            {"n_ord_categoria", r.n_ord_categoria},
            {"fg_su_non_obbligatorio", r.fg_su_non_obbligatorio},
            {"fg_non_obbligatorio", r.fg_non_obbligatorio},
            {"dt_inizio_validita", DataColonna(r.dt_inizio_validita)},
            {"dt_fine_validita", DataColonna(r.dt_fine_validita)},
            {"c_gruppo_vestizione", r.c_gruppo_vestizione},
            {"fg_proprieta_contesto", r.fg_proprieta_contesto},
            {"c_famiglia_contenitore", r.c_famiglia_contenitore},
            {"c_modello_contenitore", r.c_modello_contenitore},
            {"c_griglia_varianti_contenitore", r.c_griglia_varianti_contenitore},
            {"c_articolo_contenitore", r.c_articolo_contenitore},
            {"c_gruppo_vestizione_contenitore", r.c_gruppo_vestizione_contenitore},
            {"c_categoria_contenitore", r.c_categoria_contenitore},
            {"fg_su_altri_valori", r.fg_su_altri_valori},
            {"fg_elenco_valori_incluso", r.fg_elenco_valori_incluso},
            {"elenco_valori", r.elenco_valori.empty() ? rtl::Variant() : rtl::Variant(r.elenco_valori)},
            {"c_tipo_regola", r.c_tipo_regola},
            {"fg_articolo", r.fg_articolo},
            {"fg_articolo_contenitore", r.fg_articolo_contenitore},
            {"fg_gruppo", r.fg_gruppo},
            {"fg_gruppo_contenitore", r.fg_gruppo_contenitore},
        };
        for (std::size_t v = 0; v < r.c_valori.size(); ++v)
            colonne.emplace_back("c_valore_" + std::to_string(v + 1), r.c_valori[v]);
        db.Insert("regole_vestizione", colonne);
    }
}

inline void ScriviCondizioni(fixtures::TestDatabase& db, const std::vector<RuleConditionRecord>& righe) {
    std::map<int32_t, int32_t> riga;
    for (const RuleConditionRecord& c : righe) {
        std::vector<std::pair<std::string, rtl::Variant>> colonne = {
            {"n_id", c.n_id},
            {"n_riga", ++riga[c.n_id]},
            {"n_gruppo", c.n_gruppo},
            {"n_gruppo_padre", c.n_gruppo_padre},
            {"c_categoria", c.c_categoria},
            {"c_gruppo_categoria", c.c_gruppo_categoria},
            {"c_valore", c.c_valore},
            {"fg_operatore_not", c.fg_operatore_not},
            {"fg_tipo_dimensione", c.fg_tipo_dimensione},
            {"n_dim", c.n_dim},
            {"fg_tipo_operatore", c.fg_tipo_operatore},
            {"fg_operatore", c.fg_operatore},
            {"fg_proprieta_regola", c.fg_proprieta_regola},
            {"c_variabile", c.c_variabile ? rtl::Variant(*c.c_variabile) : rtl::Variant()},
            {"n_valore", c.n_valore},
        };
        for (std::size_t v = 0; v < c.c_valori.size(); ++v)
            colonne.emplace_back("c_valore_" + std::to_string(v + 1), c.c_valori[v]);
        db.Insert("regole_vestizione_condizioni", colonne);
    }
}

inline std::vector<DressingRuleRecord>
ConNumeroCondizioni(std::vector<DressingRuleRecord> righe,
                    const std::vector<RuleConditionRecord>& condizioni) {
    std::map<int32_t, int32_t> numero;
    for (const RuleConditionRecord& c : condizioni)
        ++numero[c.n_id];
    for (DressingRuleRecord& r : righe)
        r.n_vars = numero.count(r.n_id) != 0 ? numero[r.n_id] : 0;
    return righe;
}

inline DressingRuleRecord RegolaIncEsc(int32_t n_id, int32_t fg_inclus_esclus, const std::string& c_valore) {
    DressingRuleRecord r;
    r.n_id = n_id;
    r.fg_su_inclus_esclus = 1;
    r.fg_inclus_esclus = fg_inclus_esclus;
    r.c_categoria = "MAN";
    r.c_gruppo_categoria = "GMAN";
    r.c_valore = c_valore;
    return r;
}

inline RuleConditionRecord CondizioneCategoria(int32_t n_id, const std::string& c_categoria,
                                               const std::string& c_gruppo, const std::string& c_valore,
                                               int32_t n_gruppo) {
    RuleConditionRecord c;
    c.n_id = n_id;
    c.n_gruppo = n_gruppo;
    c.n_gruppo_padre = n_gruppo;
    c.c_categoria = c_categoria;
    c.c_gruppo_categoria = c_gruppo;
    c.c_valore = c_valore;
    return c;
}

inline void ContenitoreInMemoria::LeggiGruppiVestizione(const std::string& articolo, const std::string& alias,
                                                        tstringlistW9& lista) {
    for (const std::string* codice : {&articolo, &alias}) {
        const auto trovato = gruppi_.find(*codice);
        if (trovato == gruppi_.end()) continue;
        for (const std::string& gruppo : trovato->second)
            lista.Add(gruppo);
    }
}

inline const char* NomeFonte(Fonte fonte) {
    return fonte == Fonte::Memoria ? "Memoria" : "Database";
}

inline void RiempiScheda(TKLListaSchedaTecnicaCategorie& scheda,
                         const std::vector<std::array<std::string, 3>>& valori) {
    for (const auto& v : valori)
        scheda.AddValore(v[0], v[1], v[2]);
}

inline GrigliaProva::GrigliaProva(Fonte fonte, const Scenario& scenario,
                                  const std::vector<ContenitoreDati>& contenitori,
                                  cachetest::CacheWorld* mondo) {
    TKLGestoreConnessioni* gestore = nullptr;
    std::map<std::string, std::vector<std::string>> gruppi;
    for (const ContenitoreDati& c : contenitori)
        gruppi[c.articolo] = c.gruppi;
    if (fonte == Fonte::Database) {
        if (mondo == nullptr) {
            proprio_ = std::make_unique<cachetest::CacheWorld>();
            mondo = proprio_.get();
        } else {
            mondo->db_.Exec("DELETE FROM regole_vestizione; DELETE FROM regole_vestizione_condizioni; "
                            "DELETE FROM art_gruppo_vestizione");
        }
        mondo_ = mondo;
        ScriviRegole(mondo_->db_, scenario.regole);
        ScriviCondizioni(mondo_->db_, scenario.condizioni);
        for (const auto& [articolo, codici] : gruppi)
            for (const std::string& gruppo : codici)
                mondo_->db_.Insert("art_gruppo_vestizione",
                                   {{"c_articolo", articolo}, {"c_gruppo_vestizione", gruppo}});
        gestore = mondo_->Manager();
    }
    cache_ = std::make_unique<TW9comGestoreRegoleRiga>(gestore);
    griglia_ = std::make_unique<TKLIncEscGriglieVestizione>(gestore);
    if (fonte == Fonte::Database) {
        Istruzioni();
        griglia_->SetChiavi("CAN", "LIS", "G1", "F1", "M1", scenario.articolo, scenario.alias,
                            scenario.dtOggi, 0, cache_.get(), 0, "", "", "", "", "", "", "", "");
    } else {
        cache_->ImpostaCondizioniInMemoria(scenario.condizioni);
        griglia_->CaricaRighe("G1", "F1", "M1", scenario.articolo, scenario.alias, "LIS", scenario.dtOggi,
                              cache_.get(), ConNumeroCondizioni(scenario.regole, scenario.condizioni));
    }
    // A container's sheet needs a connection manager even when nothing is read: rules from
    // memory get their containers from the given world (or one of their own), with the
    // dressing groups in memory.
    if (!contenitori.empty() && fonte == Fonte::Memoria) {
        if (mondo == nullptr) {
            proprio_ = std::make_unique<cachetest::CacheWorld>();
            mondo = proprio_.get();
        }
    }
    for (const ContenitoreDati& dati : contenitori) {
        std::unique_ptr<TW9ComContenitore> c;
        if (fonte == Fonte::Database)
            c = std::make_unique<TW9ComContenitore>(gestore);
        else
            c = std::make_unique<ContenitoreInMemoria>(mondo->Manager(), gruppi);
        c->Setc_articolo(dati.articolo);
        c->SchedaTecnica().SetFamiglia(dati.famiglia);
        c->SchedaTecnica().SetModello(dati.modello);
        RiempiScheda(c->SchedaTecnica().SchedaTecnicaCategorie(), dati.valori);
        c->c_griglia_varianti = dati.griglia;
        c->n_dim_x = dati.x;
        c->n_dim_y = dati.y;
        c->n_dim_z = dati.z;
        contenitori_.push_back(c.get());
        possedute_.push_back(std::move(c));
    }
    conContenitori_ = !contenitori.empty();
}

inline GrigliaProva::~GrigliaProva() = default;

inline uint64_t GrigliaProva::Istruzioni() {
    return mondo_ ? mondo_->Statements() : 0;
}

} // namespace regoleprova
