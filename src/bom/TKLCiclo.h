#pragma once
// The production cycle of one exploded node: a tree of TKLCicloFaseNodo under a data-less
// root, whose children are the phases, a phase's children its operations, an operation's
// children its materials. Nodes link as the nodes of the bill of materials do: parent,
// first child, previous and next sibling, where the previous link of a first child is its
// parent.
//
// Ownership: the cycle owns its root; deleting a node frees its whole subtree. A node does
// not free its children when it is destroyed alone.
#include "core/TObjectW9.h"

#include <cstdint>
#include <memory>
#include <string>

class TKLGestoreRegoleDistinta;

// Kind of a cycle node.
enum TKLtyFaseLavorazione { tyFase, tyLavorazione, tyMaterialeLavorazione };

class TKLCicloFaseNodo : public TObjectW9MTest {
public:
    explicit TKLCicloFaseNodo(TKLGestoreConnessioni* PGestoreConnessioni);
    TKLCicloFaseNodo(const TKLCicloFaseNodo&) = delete;
    TKLCicloFaseNodo& operator=(const TKLCicloFaseNodo&) = delete;

    // ---- tree links
    TKLCicloFaseNodo* GetNodoPadre() const { return FNodoPadre; }
    TKLCicloFaseNodo* GetNodoFiglio() const { return FNodoFiglio; }
    TKLCicloFaseNodo* GetPrimoFiglio() const { return FNodoFiglio; }
    TKLCicloFaseNodo* GetNodoSuccessivo() const { return FNodoSuccessivo; }
    TKLCicloFaseNodo* GetNodoPrecedente() const { return FNodoPrecedente; }
    void SetNodoPadre(TKLCicloFaseNodo* PNodo) { FNodoPadre = PNodo; }
    void SetNodoFiglio(TKLCicloFaseNodo* PNodo) { FNodoFiglio = PNodo; }
    void SetNodoSuccessivo(TKLCicloFaseNodo* PNodo) { FNodoSuccessivo = PNodo; }
    void SetNodoPrecedente(TKLCicloFaseNodo* PNodo) { FNodoPrecedente = PNodo; }

    // A new detached node on the same connection manager, kept as the node last created.
    TKLCicloFaseNodo* New();
    // A new node (New) appended as the last child of Nodo, with Nodo as parent; returned.
    TKLCicloFaseNodo* AddFiglio(TKLCicloFaseNodo* Nodo);
    // Unlinks the node from its siblings and frees it with its whole subtree.
    void Delete();
    // Frees every child with its subtree; the node then has no children.
    void DeleteFigli();

    // ---- data
    TKLtyFaseLavorazione tipo_nodo = tyFase;
    int n_ordinamento = 0;
    // The cycle link: parent article and sheet, family and model, dimension rule.
    std::string c_articolo_padre;
    std::string c_scheda_padre;
    std::string c_famiglia;
    std::string c_modello;
    int n_inc_esc_dim_padre = 0;
    int n_progressivo_fase = 0;
    std::string c_fase;
    std::string c_lavorazione;
    std::string c_centro_lavoro;
    std::string c_risorsa_uomo;
    std::string c_risorsa_macchina;
    std::string c_tempo;
    int fg_tipo_lavorazione = 0;
    // The number the script callback gives the operation.
    int Fn_id = 0;

private:
    TKLCicloFaseNodo* FNodoPrecedente = nullptr;
    TKLCicloFaseNodo* FNodoSuccessivo = nullptr;
    TKLCicloFaseNodo* FNodoFiglio = nullptr;
    TKLCicloFaseNodo* FNodoPadre = nullptr;
    TKLCicloFaseNodo* FNodo = nullptr;
};

class TKLCiclo : public TObjectW9MTest {
public:
    // Keeps the given rule manager, or makes one of its own (freed with the cycle) when null.
    TKLCiclo(TKLGestoreConnessioni* PGestoreConnessioni, TKLGestoreRegoleDistinta* PGestoreRegoleDistinta);
    // Deletes the root with the whole tree.
    ~TKLCiclo() override;
    TKLCiclo(const TKLCiclo&) = delete;
    TKLCiclo& operator=(const TKLCiclo&) = delete;

    TKLCicloFaseNodo* Radice() const { return FRadice; }
    TKLGestoreRegoleDistinta* GestoreRegoleDistinta() const { return FGestoreRegoleDistinta; }
    // Appends a new child to Nodo with n_ordinamento 10 more than the last existing child's
    // (10 for a first child) and returns it.
    TKLCicloFaseNodo* AddFiglio(TKLCicloFaseNodo* Nodo);
    // Whether the root has a child (a phase).
    bool KLCL_HaCiclo() const { return FRadice->GetNodoFiglio() != nullptr; }

private:
    std::unique_ptr<TKLGestoreRegoleDistinta> FGestoreRegoleDistintaCreato;
    TKLGestoreRegoleDistinta* FGestoreRegoleDistinta;
    TKLCicloFaseNodo* FRadice;
};
