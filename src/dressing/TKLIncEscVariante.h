#pragma once
// The conditions of a dressing rule row: a tree of tests on the element's technical-sheet
// values, on its dimensions, on a container's sheet and dimensions, or on element variables.
// TKLIncEscVariante is one node (one condition row), TKLIncEscElencoVarianti an owning list
// of nodes (the top level of a row's tree, or a node's children).
//
// How a node holds (ValutaCondizione):
//   - Its children are evaluated first, in order, with the same situation. fg_operatore 0 and
//     2: every child must hold (the first that fails makes the node fail); 1: no child may hold
//     (the first that holds makes the node fail); 3: one child must hold (the first that holds
//     makes the node hold; with no child the node holds); any other value: children do not
//     count and the node holds.
//   - With fg_operatore other than 0 that is the node's result. With fg_operatore 0 and every
//     child holding, the node's own test decides:
//       * it reads the container's sheet and dimensions when fg_proprieta_regola is 1 (and
//         fails without a container), the element's otherwise;
//       * a category test when the category, group and value are not all "*": met when some
//         sheet value satisfies CondizioneCategoriaVerificata; the node holds when met and
//         fg_operatore_not_ie is 0, or when not met and fg_operatore_not_ie is 1;
//       * else a variable test when the node names a variable: the node fails without
//         variables or when none has that name (exact); operator 6 searches the variable's
//         value for the regular expression n_valore (case-sensitive, anywhere in the value,
//         an empty match does not count); operators 0 to 5 compare both sides converted by
//         the variable's fg_tipo: 1 integers, 2 numbers with "." as decimal separator,
//         4 dates "yyyy-mm-dd", any other type texts compared byte by byte; any other
//         operator fails. A value that cannot be converted, an invalid pattern or a pattern
//         whose search exceeds its limits raises rtl::Exception with message 113849
//         (variable, its value, the rule's value);
//       * else a dimension test: the dimension chosen by fg_tipo_dimensione against n_dim,
//         both rounded to 15 significant digits (KLConfrontoRegole.h); any other operator
//         holds.
//
// A node's compiled pattern is kept with the node: a node serves one thread at a time (the
// condition cache that owns it belongs to one root object).
#include "core/TObjectW9.h"
#include "dressing/Tw9comRegoleRigaVestizioneDA.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class TKLIncEscVariante;
class TKLListaSchedaTecnicaCategorie;
class TKLSchedaTecnicaCategorie;
class TVskElementoVariabili;
class TW9ComContenitore;

// Owning list of condition nodes.
class TKLIncEscElencoVarianti : public TObjectW9 {
public:
    TKLIncEscElencoVarianti() = default;
    ~TKLIncEscElencoVarianti() override;
    TKLIncEscElencoVarianti(const TKLIncEscElencoVarianti&) = delete;
    TKLIncEscElencoVarianti& operator=(const TKLIncEscElencoVarianti&) = delete;

    int Count() const { return static_cast<int>(FNodi.size()); }
    // The node at a 0-based position; rtl::EListError outside.
    TKLIncEscVariante* Items(int Pn_idx) const;
    void Add(std::unique_ptr<TKLIncEscVariante> PNodo);
    // Removes the node at a position and hands it to the caller.
    std::unique_ptr<TKLIncEscVariante> Extract(int Pn_idx);

    std::vector<std::unique_ptr<TKLIncEscVariante>>::const_iterator begin() const { return FNodi.begin(); }
    std::vector<std::unique_ptr<TKLIncEscVariante>>::const_iterator end() const { return FNodi.end(); }

private:
    std::vector<std::unique_ptr<TKLIncEscVariante>> FNodi;
};

class TKLIncEscVariante : public TObjectW9 {
public:
    // A node made from a condition row (fg_c_variabile true when the row names a variable).
    explicit TKLIncEscVariante(const RuleConditionRecord& PRiga);
    ~TKLIncEscVariante() override;
    TKLIncEscVariante(const TKLIncEscVariante&) = delete;
    TKLIncEscVariante& operator=(const TKLIncEscVariante&) = delete;

    int32_t n_gruppo;
    int32_t n_gruppo_padre;
    int32_t fg_operatore;
    std::string c_categoria_ie;
    std::string c_gruppo_categoria_ie;
    std::string c_valore_ie;
    int32_t fg_operatore_not_ie;
    // c_valore_1 .. c_valore_9
    std::array<std::string, 9> c_valori;
    int32_t fg_tipo_dimensione;
    double n_dim;
    // n_dim rounded to 15 significant digits.
    double n_dim_arrotondato;
    int32_t fg_tipo_operatore;
    int32_t fg_proprieta_regola;
    std::string c_variabile;
    std::string n_valore;
    bool fg_c_variabile;

    TKLIncEscElencoVarianti& Figli() { return FFigli; }
    const TKLIncEscElencoVarianti& Figli() const { return FFigli; }

    // True when the node has a category test (category, group and value not all "*").
    bool TestCategoria() const { return FTestCategoria; }
    // Whether the value matches the pattern n_valore (compiled on first use); raises
    // rtl::Exception with the PCRE2 error text when the pattern is invalid or the search fails.
    bool CorrispondeModello(const std::string& PValore) const;

private:
    struct Modello;
    TKLIncEscElencoVarianti FFigli;
    bool FTestCategoria;
    mutable std::unique_ptr<Modello> FModello;
};

// What conditions read: the element's sheet values (null: none), the container the rule is
// judged for (null: none), the element's dimensions (rounded to 15 significant digits, as every
// dimension test compares them, each when a test first reads it: a situation is made for every
// rule of every value, and most are judged without a dimension test), the element variables
// (null: none) and the language of message 113849. The container may change between
// evaluations. A situation belongs to the evaluation that made it (its rounding is kept in it).
class TKLIncEscSituazione {
public:
    TKLIncEscSituazione(const TKLListaSchedaTecnicaCategorie* PListaVarianti,
                        const TW9ComContenitore* PContenitore, double Pn_dim_x, double Pn_dim_y,
                        double Pn_dim_z, const TVskElementoVariabili* PVariabili, std::string PLingua);

    const TKLListaSchedaTecnicaCategorie* Varianti;
    const TW9ComContenitore* Contenitore;
    const TVskElementoVariabili* Variabili;
    std::string Lingua;
    // The dimension x, y or z (0, 1, 2), rounded.
    double Dimensione(int Pn_asse) const;

private:
    mutable std::array<double, 3> FDimensioni;
    // Bit i set: dimension i is rounded already.
    mutable unsigned FArrotondate = 0;
};

// Whether a node list holds in a situation (see VerificaCondizioni below).
bool VerificaCondizioni(const TKLIncEscElencoVarianti& PCondizioni, const TKLIncEscSituazione& PSituazione);

// Whether a node list holds for the situation: never without sheet values (PListaVarianti
// null); otherwise every top-level node must hold, tried in order up to the first that fails
// (an empty list holds). PLingua is the language of message 113849.
bool VerificaCondizioni(const TKLIncEscElencoVarianti& PCondizioni,
                        const TKLListaSchedaTecnicaCategorie* PListaVarianti,
                        const TW9ComContenitore* PContenitore, double Pn_dim_x, double Pn_dim_y,
                        double Pn_dim_z, const TVskElementoVariabili* PVariabili, const std::string& PLingua);
// Whether one node holds for the situation (see the top of this file).
bool ValutaCondizione(const TKLIncEscVariante& PCondizione,
                      const TKLListaSchedaTecnicaCategorie* PListaVarianti,
                      const TW9ComContenitore* PContenitore, double Pn_dim_x, double Pn_dim_y,
                      double Pn_dim_z, const TVskElementoVariabili* PVariabili, const std::string& PLingua);
// Whether the node's category test holds for one sheet value: its category equals the
// node's (or the node's is "*" and its group equals the node's group), and the node's value is
// the sheet value, its non-significant value, or "*" with each of the node's c_valore_1 .. 9
// "*" or equal to the sheet value's.
bool CondizioneCategoriaVerificata(const TKLIncEscVariante& PCondizione,
                                   const TKLSchedaTecnicaCategorie& PVariante);
