#pragma once
// The category values of a technical sheet: TKLListaSchedaTecnicaCategorie is the ordered
// list of them, TKLSchedaTecnicaCategorie one entry. The same list carries the variant
// values of configured elements, price-list searches, print descriptions and exploded
// bill-of-materials nodes, so its behaviour is relied on everywhere: entries stay in
// insertion order and are never sorted, a category may appear several times, the
// secondary columns default to "*", and a copy takes a fixed set of fields.
//
// Beside its (category code, entry) pairs the list keeps three parallel text lists in
// entry order (categories, groups, values). Writing Categoria, GruppoCategoria or Valore
// of an entry marks them stale; they are rebuilt when next read.
//
// Look-ups by category (EsisteCategoria, GetCategoriaIdx, GetDaCategoria) are exact and
// case-sensitive and search the code an entry had when it was appended: writing Categoria
// afterwards changes what GetCategorie returns, not what the look-ups find.
//
// The list owns its entries. Unlike the plain owning lists of the system it also frees
// them when it is destroyed, so a list can live on the stack or in a member; Libera and
// LiberaOggetti work as for every owning list. Entries are added and removed only through
// the list's own operations.
#include "core/TObjectW9.h"
#include "core/tstringlistW9.h"

#include <array>
#include <cstdint>
#include <string>

class TKLListaSchedaTecnicaCategorie;

// One category value of a sheet.
class TKLSchedaTecnicaCategorie : public TObjectW9 {
public:
    // A new entry of PLista, with every text empty and every number 0. The list appends it
    // separately (the list's Add operations do both).
    explicit TKLSchedaTecnicaCategorie(TKLListaSchedaTecnicaCategorie* PLista);
    TKLSchedaTecnicaCategorie(const TKLSchedaTecnicaCategorie&) = delete;
    TKLSchedaTecnicaCategorie& operator=(const TKLSchedaTecnicaCategorie&) = delete;

    // Category code, category group of the value and value code. Writing a text that
    // differs from the current one marks the owner list's parallel lists stale; an equal
    // text changes nothing.
    const std::string& Categoria() const { return FCategoria; }
    void SetCategoria(const std::string& Value);
    const std::string& GruppoCategoria() const { return FGruppoCategoria; }
    void SetGruppoCategoria(const std::string& Value);
    const std::string& Valore() const { return FValore; }
    void SetValore(const std::string& Value);

    // The non-significant value standing for Valore when non-significant values are wanted.
    std::string ValoreNS;
    // Reduction-dimension codes and coordinate flags of the category.
    std::string DimRiduzione;
    std::string DimRiduzione1;
    std::string DimRiduzione2;
    std::int32_t Coord = 0;
    std::int32_t Coord1 = 0;
    std::int32_t Coord2 = 0;
    // Further data of the value: c_valore_1 .. c_valore_9 are c_valore[0] .. c_valore[8].
    std::array<std::string, 9> c_valore;
    // 1 when a description template of a new sheet used this entry.
    std::int32_t InDescrizione = 0;
    // 1 when the category is not mandatory.
    std::int32_t fg_categoria_non_obbligatoria = 0;
    // 1 when the value was changed by hand.
    std::int32_t fg_modificata_manualmente = 0;
    // Numeric value of the value, as text (empty when it has none).
    std::string n_valore;

    // Further non-significant values of the entry (case-sensitive; owned by the entry).
    const tstringlistW9& ListaNS() const { return FListaNS; }
    // True when Pc_valore is ValoreNS or one of ListaNS (exact, case-sensitive).
    bool ValoreNSPresente(const std::string& Pc_valore) const;
    // Adds to ListaNS the values packed in PTesto: consecutive pieces of 10 characters
    // (the last may be shorter), each without its trailing blanks; empty pieces and
    // pieces equal to ValoreNS are skipped. An empty PTesto, or one equal to ValoreNS,
    // adds nothing.
    void CaricaListaNS(const std::string& PTesto);
    // Empties ListaNS (ValoreNS stays).
    void SvuotaListaNS() { FListaNS.Clear(); }

private:
    friend class TKLListaSchedaTecnicaCategorie;

    // Writes one of the three texts the parallel lists carry, marking them stale on a change.
    void Cambia(std::string& PCampo, const std::string& PValore);

    TKLListaSchedaTecnicaCategorie* FLista;
    std::string FCategoria;
    std::string FGruppoCategoria;
    std::string FValore;
    tstringlistW9 FListaNS;
};

class TKLListaSchedaTecnicaCategorie : public TKLObjectListW9 {
public:
    TKLListaSchedaTecnicaCategorie();
    ~TKLListaSchedaTecnicaCategorie() override;
    TKLListaSchedaTecnicaCategorie(const TKLListaSchedaTecnicaCategorie&) = delete;
    TKLListaSchedaTecnicaCategorie& operator=(const TKLListaSchedaTecnicaCategorie&) = delete;

    // Appends an entry with exactly these values and returns it (owned by the list).
    TKLSchedaTecnicaCategorie*
    AddVariante(const std::string& PCategoria, const std::string& PGruppoCategoria,
                const std::string& PValore, const std::string& PValoreNS, const std::string& PDimRiduzione,
                const std::string& PDimRiduzione1, const std::string& PDimRiduzione2, std::int32_t PCoord,
                std::int32_t PCoord1, std::int32_t PCoord2, const std::string& Pc_valore_1,
                const std::string& Pc_valore_2, const std::string& Pc_valore_3,
                const std::string& Pc_valore_4, const std::string& Pc_valore_5,
                const std::string& Pc_valore_6, const std::string& Pc_valore_7,
                const std::string& Pc_valore_8, const std::string& Pc_valore_9, const std::string& Pn_valore);
    // AddVariante with ValoreNS, the reduction codes and c_valore_1 .. c_valore_9 "*",
    // the coordinates 0 and an empty n_valore.
    TKLSchedaTecnicaCategorie* AddValore(const std::string& PCategoria, const std::string& PGruppoCategoria,
                                         const std::string& PValore);
    // AddVariante with the reduction codes "*" and the coordinates 0, then the
    // not-mandatory flag.
    TKLSchedaTecnicaCategorie*
    AddValoreEsploso(const std::string& PCategoria, const std::string& PGruppoCategoria,
                     const std::string& PValore, const std::string& PValoreNS, const std::string& Pc_valore_1,
                     const std::string& Pc_valore_2, const std::string& Pc_valore_3,
                     const std::string& Pc_valore_4, const std::string& Pc_valore_5,
                     const std::string& Pc_valore_6, const std::string& Pc_valore_7,
                     const std::string& Pc_valore_8, const std::string& Pc_valore_9,
                     const std::string& Pn_valore, std::int32_t Pfg_categoria_non_obbligatoria);
    // Appends a copy of PVarDaCuiCopiare: category, group, value, ValoreNS, the reduction
    // codes, the coordinates, c_valore_1 .. c_valore_9, n_valore and the texts of ListaNS.
    // InDescrizione, fg_categoria_non_obbligatoria and fg_modificata_manualmente stay 0.
    TKLSchedaTecnicaCategorie* AddDaObject(const TKLSchedaTecnicaCategorie& PVarDaCuiCopiare);
    // Frees every entry, then appends a copy (as AddDaObject) of each entry of the other
    // list, in order. Copying a list onto itself changes nothing.
    void CopiaDa(const TKLListaSchedaTecnicaCategorie& PListaDaCuiCopiare);
    // Frees every entry, then appends AddValore of the i-th category, group and value with
    // ValoreNS the i-th non-significant value, for every index of PCategorie. The other
    // lists must hold at least as many texts as PCategorie: when one holds fewer, nothing
    // changes and EListError is raised.
    void AddValoriNS(const tstringlistW9& PCategorie, const tstringlistW9& PGruppiCategorie,
                     const tstringlistW9& PValori, const tstringlistW9& PValoriNS);
    // Frees and removes the entry at Pn_idx (EListError when out of range).
    void EliminaVariante(int Pn_idx);
    // A value for its category alone: AddValore, then the new entry takes the place of the
    // category's first entry and every entry the category held goes, so that it holds this value
    // once. Category codes compare as the catalogue compares them, without letter case.
    TKLSchedaTecnicaCategorie* SostituisciValore(const std::string& PCategoria,
                                                 const std::string& PGruppoCategoria,
                                                 const std::string& PValore);
    // Frees and removes every entry of a category that PValori holds (codes compared without
    // letter case); the other entries keep their order.
    void EliminaCategorie(const TKLListaSchedaTecnicaCategorie& PValori);

    // Whether the other list holds the same values (category, group and value), in whatever order.
    bool StessiValori(const TKLListaSchedaTecnicaCategorie& PAltra) const;

    // The entry at a 0-based index (EListError when out of range).
    TKLSchedaTecnicaCategorie* GetDaIdx(int Pn_idx) const;
    // The first entry, in list order, appended with this category code (exact,
    // case-sensitive): whether there is one, its index or -1, the entry or null.
    bool EsisteCategoria(const std::string& Pc_categoria) const;
    int GetCategoriaIdx(const std::string& Pc_categoria) const;
    TKLSchedaTecnicaCategorie* GetDaCategoria(const std::string& PCategoria) const;

    // The parallel lists: categories, groups and values of the entries in order. The list
    // keeps them; read them, do not keep them across changes of the list.
    const tstringlistW9& GetCategorie() const;
    const tstringlistW9& GetGruppiCategorie() const;
    const tstringlistW9& GetValori() const;

    // Frees every entry (last first) and empties the list and the parallel lists.
    void LiberaOggetti() override;

private:
    friend class TKLSchedaTecnicaCategorie;

    TKLSchedaTecnicaCategorie* Aggiungi(TKLSchedaTecnicaCategorie* PVoce);
    void Ricostruisci() const;

    mutable tstringlistW9 FCategorie;
    mutable tstringlistW9 FGruppiCategorie;
    mutable tstringlistW9 FValori;
    mutable bool FDaRicostruire = false;
};
