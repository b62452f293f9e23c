#pragma once
// The variant grid of the bill of materials: the categories a family, model and grid take, in
// grid order, each with the value codes the grid admits, so the explosion can tell whether a
// value belongs to the grid. TW9disListaGriglia keeps the grids loaded for its owner (the
// bill-of-materials rule manager) and never reloads one.
//
// Ownership: a grid owns its category list, a category its value list (freed by their
// destructors); TW9disListaGriglia owns its grids (LiberaOggetti, Libera, and its destructor
// free them). Grids handed out stay owned by the list. One list serves one root object (one
// thread) at a time.
#include "core/TObjectW9.h"
#include "core/tstringlistW9.h"

#include <memory>
#include <string>

// The value codes of a category, sorted and case-sensitive; a code is held once.
class TW9disListaValori : public TKLObjectListW9 {
public:
    TW9disListaValori();
    bool Esiste(const std::string& Pc_valore) const;
};

// One category of a grid.
class TW9disCategoria : public TObjectW9 {
public:
    TW9disCategoria(std::string Pc_categoria, std::string Pc_gruppo_categoria, int Pfg_non_obbligatorio,
                    int Pfg_accetta_categorie_doppie, int Pfg_tipo_gruppo);

    const std::string& c_categoria() const { return Fc_categoria; }
    const std::string& c_gruppo_categoria() const { return Fc_gruppo_categoria; }
    int fg_non_obbligatorio() const { return Ffg_non_obbligatorio; }
    int fg_accetta_categorie_doppie() const { return Ffg_accetta_categorie_doppie; }
    // 0: a classic group (a list of values); otherwise a numeric group.
    int fg_tipo_gruppo() const { return Ffg_tipo_gruppo; }
    TW9disListaValori& ListaValori() { return FListaValori; }
    const TW9disListaValori& ListaValori() const { return FListaValori; }

private:
    std::string Fc_categoria;
    std::string Fc_gruppo_categoria;
    int Ffg_non_obbligatorio;
    int Ffg_accetta_categorie_doppie;
    int Ffg_tipo_gruppo;
    TW9disListaValori FListaValori;
};

// The categories of a grid keyed by category code, in grid order; owns them.
class TW9disListaCategoria : public TKLObjectListW9 {
public:
    TW9disListaCategoria() = default;
    ~TW9disListaCategoria() override;
    TW9disListaCategoria(const TW9disListaCategoria&) = delete;
    TW9disListaCategoria& operator=(const TW9disListaCategoria&) = delete;

    // The category at position Pn_idx (0-based); EListError when out of range.
    TW9disCategoria* GetDaIdx(int Pn_idx) const;
    // The category of code Pc_categoria, or null.
    TW9disCategoria* Cerca(const std::string& Pc_categoria) const;
};

class TW9disGriglia : public TObjectW9MTest {
public:
    // Loads the grid of the family, model and grid: its categories by n_ordinamento_categoria,
    // then code, each with its values. Database errors propagate (nothing is kept).
    TW9disGriglia(TKLGestoreConnessioni* PGestoreConnessioni, std::string Pc_famiglia, std::string Pc_modello,
                  std::string Pc_griglia_varianti);
    TW9disGriglia(const TW9disGriglia&) = delete;
    TW9disGriglia& operator=(const TW9disGriglia&) = delete;

    const std::string& c_famiglia() const { return Fc_famiglia; }
    const std::string& c_modello() const { return Fc_modello; }
    const std::string& c_griglia_varianti() const { return Fc_griglia_varianti; }
    TW9disListaCategoria& ListaCategorie() { return FListaCategorie; }
    const TW9disListaCategoria& ListaCategorie() const { return FListaCategorie; }

    // False when the category is not in the grid; true for any value of a category of a
    // numeric group; otherwise whether the grid admits the value.
    bool EsisteVariante(const std::string& Pc_categoria, const std::string& Pc_valore) const;

private:
    void Carica();

    std::string Fc_famiglia;
    std::string Fc_modello;
    std::string Fc_griglia_varianti;
    TW9disListaCategoria FListaCategorie;
};

// Grids keyed "F<family>M<model>G<grid>", loaded on first request.
class TW9disListaGriglia : public TKLObjectListW9MTEst {
public:
    explicit TW9disListaGriglia(TKLGestoreConnessioni* PGestoreConnessioni);
    ~TW9disListaGriglia() override;
    TW9disListaGriglia(const TW9disListaGriglia&) = delete;
    TW9disListaGriglia& operator=(const TW9disListaGriglia&) = delete;

    // The cached grid, or a new one loaded and then added. A load that fails adds nothing, so
    // the next request loads again.
    TW9disGriglia* GetGriglia(const std::string& Pc_famiglia, const std::string& Pc_modello,
                              const std::string& Pc_griglia_varianti);
};
