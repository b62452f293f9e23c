#pragma once
// The translation manager: the language of the translated descriptions and one cache per
// translated entity: categories, values of category groups, articles, order reasons, discounts,
// set-ups, delivery terms, lines, means of transport, payment terms, shipments, expenses,
// package types, managed articles and rows of any table listed in the translation catalogue.
// Each cache reads all translations of its entity for the current language in one query on
// first use (values: one group at a time) and keeps them until the language changes or Reset is
// called. A missing translation gives the caller's text.
//
// A load that fails leaves its cache not loaded and empty: the error reaches the caller and the
// next look-up reads again.
//
// The caches read the manager's language through its interface (TKLGestoreTraduzioniBase), so
// each has files of its own; the records they keep are in TKLTraduzione.h.
#include "core/TKLGestoreTraduzioniBase.h"
#include "core/TKLTraduzioni.h"
#include "core/TKLTraduzioniArticolo.h"
#include "core/TKLTraduzioniCategorie.h"
#include "core/TKLTraduzioniCausali.h"
#include "core/TKLTraduzioniTabella.h"
#include "core/TKLTraduzioniValori.h"
#include "core/TObjectW9.h"
#include "platform/rtl/ObjectDictionary.h"

#include <memory>
#include <string>

class TKLGestoreConnessioni;

class TKLGestoreTraduzioni : public TKLGestoreTraduzioniBase {
public:
    explicit TKLGestoreTraduzioni(TKLGestoreConnessioni* PGestoreConnessioni);
    ~TKLGestoreTraduzioni() override;
    TKLGestoreTraduzioni(const TKLGestoreTraduzioni&) = delete;
    TKLGestoreTraduzioni& operator=(const TKLGestoreTraduzioni&) = delete;

    // "*" after creation. Setting a different code empties every cache first.
    const std::string& c_lingua() const override { return Fc_lingua; }
    void Setc_lingua(const std::string& value);

    // Empties every cache: the next look-ups read the database again.
    void Reset();

    // The translated description of the row of PTabella keyed by Pc_chiave_1 (and
    // Pc_chiave_2 for two-part keys), for the column PCampo_descrizione; PDescrizione
    // when there is none.
    std::string GetTraduzione(const std::string& PTabella, const std::string& PCampo_descrizione,
                              const std::string& Pc_chiave_1, const std::string& Pc_chiave_2,
                              const std::string& PDescrizione);

    TKLTraduzioniValori* TraduzioniValori() const { return FTraduzioniValori.get(); }
    TKLTraduzioniCategorie* TraduzioniCategorie() const { return FTraduzioniCategorie.get(); }
    TKLTraduzioniArticolo* TraduzioniArticolo() const { return FTraduzioniArticolo.get(); }
    TKLTraduzioniCausali* TraduzioniCausali() const { return FTraduzioniCausali.get(); }

private:
    TKLTraduzioniTabella* Tabella(const std::string& PTabella);

    std::string Fc_lingua = "*";
    std::unique_ptr<TKLTraduzioniValori> FTraduzioniValori;
    std::unique_ptr<TKLTraduzioniCategorie> FTraduzioniCategorie;
    std::unique_ptr<TKLTraduzioniArticolo> FTraduzioniArticolo;
    std::unique_ptr<TKLTraduzioniCausali> FTraduzioniCausali;
    std::unique_ptr<TKLTraduzioniSconti> FTraduzioniSconti;
    std::unique_ptr<TKLTraduzioniAllestimento> FTraduzioniAllestimento;
    std::unique_ptr<TKLTraduzioniAllestimento> FTraduzioniAspBene;
    std::unique_ptr<TKLTraduzioniConsegna> FTraduzioniConsegna;
    std::unique_ptr<TKLTraduzioniLinea> FTraduzioniLinea;
    std::unique_ptr<TKLTraduzioniModoTrasporto> FTraduzioniModoTrasporto;
    std::unique_ptr<TKLTraduzioniPagamento> FTraduzioniPagamento;
    std::unique_ptr<TKLTraduzioniSpedizione> FTraduzioniSpedizione;
    std::unique_ptr<TKLTraduzioniSpesa> FTraduzioniSpesa;
    std::unique_ptr<TKLTraduzioniTipoCollo> FTraduzioniTipoCollo;
    std::unique_ptr<TKLTraduzioniArticoloGestionale> FTraduzioniArticoloGestionale;
    rtl::ObjectDictionary<std::string, TKLTraduzioniTabella> FTraduzioniTabella{rtl::doOwnsValues};
};
