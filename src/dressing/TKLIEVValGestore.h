#pragma once
// Numbered value rules. A rule number (n_inc_esc) names atomic heads, each with a scope
// (family, model, article, grid, price list, validity dates) and a decision (include or
// exclude), and each with atoms on category values. Price-band values carry such a rule:
// the dressing shows the band of a value with it and the price-list engine chooses the
// band that prices an element.
//
// A rule is read from the database the first time its number is asked for (one query) and
// kept for the manager's life; a rule number without rows is kept as a rule without heads
// and includes. A rule whose reading fails is not kept: the failure reaches the caller and
// the next question reads it again. Rule number 0 means no rule and includes without
// reading anything.
//
// Heads are decided in the order of their query (descending gruppo_inclus_esclus, then
// head number); the first head that applies decides; see DecideRule.
#include "core/TObjectDictionaryW9MT.h"
#include "core/TObjectW9.h"
#include "core/tstringlistW9.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/ObjectDictionary.h"

#include <memory>
#include <string>
#include <vector>

class TKLRDGestoreVariantiTecniche;
class TKLListaSchedaTecnicaCategorie;
class TKLSchedaTecnicaCategorie;
class TKLValoreFasciaPrezzo;

// An atom: a category, group and value ("*" = any), possibly negated, with the flags of its
// value in the value table.
class TKLIEVValAtomicaRiga : public TObjectW9 {
public:
    int n_inc_esc_atomica = 0;
    std::string c_categoria;
    std::string c_gruppo_categoria;
    std::string c_valore;
    int fg_operatore_not = 0; // 1 = negated
    int fg_significativo = 0;
    int fg_tecnico = 0;
};

// The atoms of a head, in load order.
using TKLIEVValListaAtomicaRiga = std::vector<std::unique_ptr<TKLIEVValAtomicaRiga>>;

// An atomic head: scope, decision (fg_inclus_esclus 1 includes, anything else excludes),
// validity (zero = open) and atoms.
class TKLIEVValAtomicaTesta : public TObjectW9 {
public:
    int n_inc_esc_atomica = 0;
    int n_inc_esc = 0;
    std::string c_famiglia_inclusione;
    std::string c_modello_inclusione;
    std::string c_articolo;
    std::string c_griglia_varianti;
    int fg_inclus_esclus = 0;
    rtl::TDateTime dt_inizio_validita = 0;
    rtl::TDateTime dt_fine_validita = 0;
    std::string c_listino;
    TKLIEVValListaAtomicaRiga ListaAtomiRiga;
};

// The heads of a rule in load order, each held once under "n_inc_esc-n_inc_esc_atomica".
class TKLIEVValListaRiga : public rtl::ObjectDictionary<std::string, TKLIEVValAtomicaTesta> {};

// A rule: its number, an empty description and its heads.
class TKLIEVValTesta : public TObjectW9 {
public:
    int n_inc_esc = 0;
    std::string ds_inc_esc;
    TKLIEVValListaRiga ListaRiga;
};

// The rule cache, by rule number.
class TKLIEVValListaTesta : public TObjectDictionaryW9MTEst<int, TKLIEVValTesta> {
public:
    explicit TKLIEVValListaTesta(TKLGestoreConnessioni* PGestoreConnessioni)
        : TObjectDictionaryW9MTEst(rtl::doOwnsValues, PGestoreConnessioni) {}
    // The rule of that number, read on first use.
    const TKLIEVValTesta& GetRegola(int Pn_inc_esc);
};

class TKLIEVValGestore : public TObjectW9MTest {
public:
    // PGestoreVT answers the technical values; it must outlive this manager.
    TKLIEVValGestore(TKLGestoreConnessioni* PGestoreConnessioni, TKLRDGestoreVariantiTecniche* PGestoreVT);
    TKLIEVValGestore(const TKLIEVValGestore&) = delete;
    TKLIEVValGestore& operator=(const TKLIEVValGestore&) = delete;

    // With true, a non-significant atom matches any of a sheet value's non-significant
    // values (ValoreNS or its list) instead of ValoreNS only. Read at each evaluation.
    bool fg_tutti_ns = false;

    // Whether rule Pn_inc_esc includes an element with these sheet values. A head applies
    // when its scope fits (article and grid, family and model, validity, price list "*" or
    // Pc_listino) and all its atoms hold (tried in order up to the first that fails; a head
    // without atoms passes). An atom holds when a sheet value of its category matches it
    // (its value "*", the sheet value, the sheet value's non-significant value for an atom
    // of a non-significant value, or a value the atom's technical value covers), inverted
    // when negated; an atom on category and value "*" always holds. Every sheet value found
    // by an atom is added to PValoreFp, when given, as category and value.
    bool RegolaInclusa(int Pn_inc_esc, const TKLListaSchedaTecnicaCategorie& PListaVarianti,
                       const std::string& Pc_articolo, const std::string& Pc_griglia_varianti,
                       const std::string& Pc_famiglia, const std::string& Pc_modello,
                       rtl::TDateTime Pdt_regola, TKLValoreFasciaPrezzo* PValoreFp,
                       const std::string& Pc_listino);
    // The same decision for one category value with its non-significant value: a head
    // applies when one of its atoms holds (a head without atoms does not apply); with
    // PPerAllestimento the article and grid of heads are not tested.
    bool VarianteInclusaInRegola(int Pn_inc_esc, const std::string& Pc_categoria,
                                 const std::string& pc_valore, const std::string& Pc_valore_ns,
                                 const std::string& Pc_articolo, const std::string& Pc_griglia_varianti,
                                 const std::string& Pc_famiglia, const std::string& Pc_modello,
                                 rtl::TDateTime Pdt_regola, bool PPerAllestimento,
                                 const std::string& Pc_listino);
    // For a rule number other than 0, adds the categories the rule's atoms name
    // (PListaCategorie) and, for atoms on category "*", their groups
    // (PListaGruppiCategorie), each only when not yet there. The lists are not emptied.
    void CategoriaDipendeDa(int Pn_inc_esc, tstringlistW9& PListaCategorie,
                            tstringlistW9& PListaGruppiCategorie);

    TKLIEVValListaTesta& ListaTesta() { return FListaTesta; }

private:
    bool AtomoInScheda(const TKLIEVValAtomicaRiga& PAtomo,
                       const TKLListaSchedaTecnicaCategorie& PListaVarianti,
                       const std::string& Pc_griglia_varianti, const std::string& Pc_famiglia,
                       const std::string& Pc_modello, TKLValoreFasciaPrezzo* PValoreFp);
    bool ValoreCorrisponde(const TKLIEVValAtomicaRiga& PAtomo, const TKLSchedaTecnicaCategorie& PVoce,
                           const std::string& Pc_griglia_varianti, const std::string& Pc_famiglia,
                           const std::string& Pc_modello);
    bool AtomoSuValore(const TKLIEVValAtomicaRiga& PAtomo, const std::string& Pc_categoria,
                       const std::string& pc_valore, const std::string& Pc_valore_ns,
                       const std::string& Pc_griglia_varianti, const std::string& Pc_famiglia,
                       const std::string& Pc_modello);

    TKLRDGestoreVariantiTecniche* FGestoreVT;
    TKLIEVValListaTesta FListaTesta;
};
