#pragma once
// The price lists a root object has asked about: per price list (TW9ArticoloListino) the articles
// it sells (head rows of delta_punti_testa) with their descriptions and the families and models
// each may take there, expanded from the rule numbers of the heads and from the article's variant
// grid. Entries are kept by price-list code, in order; the hub's Reset frees them.
//
// A load changes the entry only once it read every row: a failed load leaves the articles as
// they were (and a whole price list not marked as loaded), and the next request reads again.
#include "core/TObjectW9.h"
#include "core/tstringlistW9.h"

#include <memory>
#include <string>

class TKLGestoreIncEscFamMod;
class TW9comArticoloListino;
class TW9comArticoloListinoDA;
class TW9comGestoreBase;
class TW9comListaArticoloListino;

class TW9ArticoloListino : public TObjectW9MTest {
public:
    TW9ArticoloListino(TKLGestoreConnessioni* PGestoreConnessioni, TW9comGestoreBase* PGestore);
    ~TW9ArticoloListino() override;
    TW9ArticoloListino(const TW9ArticoloListino&) = delete;
    TW9ArticoloListino& operator=(const TW9ArticoloListino&) = delete;

    const std::string& c_listino() const { return Fc_listino; }
    void Setc_listino(const std::string& Value) { Fc_listino = Value; }
    bool DatiTotaliCaricati() const { return FDatiTotaliCaricati; }
    TW9comListaArticoloListino& ListaArticoloListino() { return *FListaArticoloListino; }
    const tstringlistW9& ListaLineeVendita() const { return FListaLineeVendita; }

    // Appends a sales line (kept, read by nothing).
    void AddLineaVendita(const std::string& Pc_linea_vendita);
    // Loads every article of the price list (the articles held before are freed).
    void LoadDati();
    // Loads one article of the price list and returns it (null when the price list does not
    // have it); its families and models are read afresh. An article already held stays the same
    // object and takes the pairs read.
    TW9comArticoloListino* LoadDatiArticolo(const std::string& Pc_articolo);
    // The article from memory once the whole price list is loaded, else LoadDatiArticolo.
    TW9comArticoloListino* GetArticolo(const std::string& Pc_articolo);

    // The rule numbers' families and models of the price list, loaded once.
    void CaricaIncEscFamMod();
    // Reads the rows of the prepared data-access object into the article list.
    void CaricaArticoli(TW9comArticoloListinoDA& PDA, bool PSingoloArticolo);

private:
    TW9comGestoreBase* FGestore;
    std::unique_ptr<TW9comListaArticoloListino> FListaArticoloListino;
    std::string Fc_listino;
    tstringlistW9 FListaLineeVendita;
    bool FDatiTotaliCaricati = false;
    std::unique_ptr<TKLGestoreIncEscFamMod> Fg;
};

class TKLListaArticoloListino : public TKLObjectListW9MTEst {
public:
    TKLListaArticoloListino(TKLGestoreConnessioni* PGestoreConnessioni, TW9comGestoreBase* PGestore);
    ~TKLListaArticoloListino() override;
    TKLListaArticoloListino(const TKLListaArticoloListino&) = delete;
    TKLListaArticoloListino& operator=(const TKLListaArticoloListino&) = delete;

    // The entry of the price list, created empty (nothing loaded) on the first request. The list
    // owns it through this std::shared_ptr until LiberaOggetti (the hub's Reset) or the list's
    // end; a wrapper watches it through a std::weak_ptr.
    std::shared_ptr<TW9ArticoloListino> AddArticoloListino(const std::string& Pc_listino);
    // The entry at a position (rtl::EListError outside).
    TW9ArticoloListino* GetArticolo(int Pn_idx) const;

private:
    TW9comGestoreBase* FGestore;
};
