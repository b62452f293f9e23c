#pragma once
// The link operations shared by the trees of the bill of materials and of the production
// cycles. A node type offers the four links through GetNodoPadre, GetNodoFiglio,
// GetNodoSuccessivo, GetNodoPrecedente and their Set... counterparts; the previous link of
// a first child is its parent.
#include <vector>

// The last child of a node (walking the child chain), null without children.
template <class Nodo> Nodo* LastChild(const Nodo* PNodo) {
    Nodo* nodo = PNodo->GetNodoFiglio();
    while (nodo != nullptr && nodo->GetNodoSuccessivo() != nullptr)
        nodo = nodo->GetNodoSuccessivo();
    return nodo;
}

// The last child of PPadre when PUltimo, a node that is not freed (or null), may be it: PUltimo
// itself when it still is PPadre's last child (null when PPadre has no children), else found by
// walking the child chain. Appending many children then costs one step each.
template <class Nodo> Nodo* LastChildFrom(const Nodo* PPadre, Nodo* PUltimo) {
    if (PUltimo == nullptr) return PPadre->GetNodoFiglio() == nullptr ? nullptr : LastChild(PPadre);
    Nodo* precedente = PUltimo->GetNodoPrecedente();
    const bool inCatena =
        PUltimo->GetNodoPadre() == PPadre && PUltimo->GetNodoSuccessivo() == nullptr &&
        (precedente == PPadre ? PPadre->GetNodoFiglio() == PUltimo
                              : precedente != nullptr && precedente->GetNodoSuccessivo() == PUltimo);
    return inCatena ? PUltimo : LastChild(PPadre);
}

// Appends PNuovo (detached) as the last child of PPadre, whose last child is PUltimo (null when
// it has none).
template <class Nodo> void AppendChildAfter(Nodo* PPadre, Nodo* PUltimo, Nodo* PNuovo) {
    if (PUltimo == nullptr) {
        PPadre->SetNodoFiglio(PNuovo);
        PNuovo->SetNodoPrecedente(PPadre);
    } else {
        PUltimo->SetNodoSuccessivo(PNuovo);
        PNuovo->SetNodoPrecedente(PUltimo);
    }
    PNuovo->SetNodoPadre(PPadre);
}

// Appends PNuovo (detached) as the last child of PPadre.
template <class Nodo> void AppendChild(Nodo* PPadre, Nodo* PNuovo) {
    AppendChildAfter(PPadre, LastChild(PPadre), PNuovo);
}

// The first node, in pre-order (a node, then each child with its subtree in sibling order), of
// PRadice and the nodes below it for which PCerca is true; null when none. Walks without
// recursion, so a deep tree costs as a shallow one does.
template <class Nodo, class Cerca> Nodo* KLCercaPreordine(Nodo* PRadice, Cerca PCerca) {
    std::vector<Nodo*> pila{PRadice};
    std::vector<Nodo*> figli;
    while (!pila.empty()) {
        Nodo* nodo = pila.back();
        pila.pop_back();
        if (PCerca(nodo)) return nodo;
        figli.clear();
        for (Nodo* f = nodo->GetNodoFiglio(); f != nullptr; f = f->GetNodoSuccessivo())
            figli.push_back(f);
        pila.insert(pila.end(), figli.rbegin(), figli.rend());
    }
    return nullptr;
}

// Calls PVisita on PRadice and every node below it, in pre-order; PVisita may change a node but
// not the links of the tree.
template <class Nodo, class Visita> void VisitPreorder(Nodo* PRadice, Visita PVisita) {
    KLCercaPreordine(PRadice, [&](Nodo* PNodo) {
        PVisita(PNodo);
        return false;
    });
}

// Takes a node out of its sibling chain (its own links stay).
template <class Nodo> void UnlinkSibling(Nodo* PNodo) {
    Nodo* precedente = PNodo->GetNodoPrecedente();
    Nodo* successivo = PNodo->GetNodoSuccessivo();
    Nodo* padre = PNodo->GetNodoPadre();
    if (precedente != nullptr && precedente == padre) {
        padre->SetNodoFiglio(successivo);
        if (successivo) successivo->SetNodoPrecedente(padre);
    } else {
        if (successivo) successivo->SetNodoPrecedente(precedente);
        if (precedente) precedente->SetNodoSuccessivo(successivo);
    }
}

// Frees a node and every node below it. The nodes still to free form one chain through their
// next-sibling links, starting at PNodo: before a node is freed its children are spliced into
// the chain right after it. Freeing takes no memory (no stack, no recursion), so it cannot fail
// when memory has run out, and a deep tree frees as a shallow one does. PNodo's own siblings
// are left alone.
template <class Nodo> void FreeSubtree(Nodo* PNodo) {
    PNodo->SetNodoSuccessivo(nullptr);
    Nodo* nodo = PNodo;
    while (nodo != nullptr) {
        Nodo* successivo = nodo->GetNodoSuccessivo();
        if (Nodo* figlio = nodo->GetNodoFiglio()) {
            // Each chain of children is walked once, so the whole costs one step a node.
            LastChild(nodo)->SetNodoSuccessivo(successivo);
            successivo = figlio;
            nodo->SetNodoFiglio(nullptr);
        }
        delete nodo;
        nodo = successivo;
    }
}

// Frees every child of a node with its subtree; the node then has no children.
template <class Nodo> void FreeChildren(Nodo* PNodo) {
    Nodo* figlio = PNodo->GetNodoFiglio();
    PNodo->SetNodoFiglio(nullptr);
    while (figlio != nullptr) {
        Nodo* successivo = figlio->GetNodoSuccessivo();
        FreeSubtree(figlio);
        figlio = successivo;
    }
}
