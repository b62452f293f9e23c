#pragma once
// Translated descriptions for one language: categories, values of category
// groups, articles, order reasons, discounts, set-ups, delivery terms, lines,
// means of transport, payment terms, shipments, expenses, package types, managed
// articles and rows of any table listed in the translation catalogue. Each cache
// reads all translations of its entity for the current language in one query on
// first use (values: one group at a time) and keeps them until the language
// changes or Reset is called. A missing translation gives the caller's text.
//
// A load that fails leaves its cache not loaded and empty: the error reaches the
// caller and the next look-up reads again.
//
// The caches and the manager depend on each other (a cache reads the manager's language, the
// manager owns and resets the caches), so they share this header; the records they keep are in
// TKLTraduzione.h.
#include "core/TKLTraduzione.h"
#include "core/TObjectW9.h"
#include "core/tstringlistW9.h"
#include "platform/rtl/ObjectDictionary.h"

#include <map>
#include <memory>
#include <string>

class KLDatabase;
class TKLGestoreConnessioni;
class TKLGestoreTraduzioni;

// ---------------------------------------------------------------- caches

// Base of the caches: the manager whose language they read.
class TKLTraduzioniBase : public TObjectW9MTest {
public:
    TKLTraduzioniBase(TKLGestoreConnessioni* PGestoreConnessioni, TKLGestoreTraduzioni* PGestoreTraduzioni)
        : TObjectW9MTest(PGestoreConnessioni), FGestoreTraduzioni(PGestoreTraduzioni) {}

protected:
    KLDatabase* Connessione() const;
    const std::string& Lingua() const;
    TKLGestoreTraduzioni* FGestoreTraduzioni;
};

// Values of category groups, loaded one group at a time. Groups loaded with base
// descriptions (PLoadDescrizioniDaTabella true) and groups loaded with
// translations only are kept apart, so each kind of caller gets the same answer
// whatever was asked before.
class TKLTraduzioniValori : public TKLTraduzioniBase {
public:
    using TKLTraduzioniBase::TKLTraduzioniBase;
    // The translated value description; Pds_valore (empty when none) when there is none.
    std::string GetValoreTradotto(const std::string& Pc_gruppo_categoria, const std::string& Pc_valore,
                                  const std::string& Pds_valore, bool PLoadDescrizioniDaTabella);
    std::string GetValoreTradottoAbbr(const std::string& Pc_gruppo_categoria, const std::string& Pc_valore,
                                      const std::string& Pds_abbr_valore, bool PLoadDescrizioniDaTabella);
    // Loads the listed groups in one query; returns the last group object created
    // (null when the list is empty).
    TKLGruppoTradotto* LoadListaGruppi(const tstringlistW9& PListaGruppi, bool PLoadDescrizioniDaTabella);
    void Reset();

private:
    TKLValoreTradotto* Trova(const std::string& Pc_gruppo_categoria, const std::string& Pc_valore,
                             bool PLoadDescrizioniDaTabella);
    rtl::ObjectDictionary<std::string, TKLGruppoTradotto> FListaGruppoTradotto[2]{
        rtl::ObjectDictionary<std::string, TKLGruppoTradotto>{rtl::doOwnsValues},
        rtl::ObjectDictionary<std::string, TKLGruppoTradotto>{rtl::doOwnsValues}};
};

// Categories, all at once; with and without base descriptions kept apart (see above).
class TKLTraduzioniCategorie : public TKLTraduzioniBase {
public:
    using TKLTraduzioniBase::TKLTraduzioniBase;
    std::string GetCategoriaTradotta(const std::string& Pc_categoria, const std::string& Pds_categoria,
                                     bool PLoadDescrizioniDaTabella);
    void LoadCategorie(bool PLoadDescrizioniDaTabella);
    void Reset();

private:
    std::unique_ptr<rtl::ObjectDictionary<std::string, TKLCategoriaTradotta>> FListaCategoriaTradotta[2];
};

class TKLTraduzioniArticolo : public TKLTraduzioniBase {
public:
    using TKLTraduzioniBase::TKLTraduzioniBase;
    TKLArticoloTradotto* GetArticoloTradotto(const std::string& Pc_articolo);
    std::string GetDescrizioneArticoloTradotto(const std::string& Pc_articolo, const std::string& Pds_estesa);
    std::string GetDescrizioneAggiuntivaArticoloTradotto(const std::string& Pc_articolo,
                                                         const std::string& Pds_aggiuntiva);
    void LoadArticolo();
    void Reset();
    bool DatiCaricati() const { return FListaArticoloTradotto != nullptr; }

private:
    std::unique_ptr<rtl::ObjectDictionary<std::string, TKLArticoloTradotto>> FListaArticoloTradotto;
};

class TKLTraduzioniCausali : public TKLTraduzioniBase {
public:
    using TKLTraduzioniBase::TKLTraduzioniBase;
    std::string GetCausaleTradotta(const std::string& Pc_causale, const std::string& Pds_causale);
    void LoadCausali();
    void Reset();

private:
    std::unique_ptr<rtl::ObjectDictionary<std::string, TKLCausaleTradotta>> FTraduzioniCausale;
};

// Single-description entities; each subclass loads its own table.
class TKLTraduzioni : public TKLTraduzioniBase {
public:
    using TKLTraduzioniBase::TKLTraduzioniBase;
    std::string GetTraduzione(const std::string& Pc_codice, const std::string& Pds_descrizione);
    void Reset();
    bool DatiCaricati() const { return FTraduzioni != nullptr; }

protected:
    // Reads the translations of the current language into Lista.
    virtual void CaricaTraduzioni(rtl::ObjectDictionary<std::string, TKLTraduzione>& Lista);
    // Runs a query "SELECT key, description FROM table WHERE c_lingua = :c_lingua".
    void CaricaDa(const char* sql, rtl::ObjectDictionary<std::string, TKLTraduzione>& Lista);

private:
    std::unique_ptr<rtl::ObjectDictionary<std::string, TKLTraduzione>> FTraduzioni;
};

#define KL_TRADUZIONI_CLASSE(Nome)                                                                           \
    class Nome : public TKLTraduzioni {                                                                      \
    public:                                                                                                  \
        using TKLTraduzioni::TKLTraduzioni;                                                                  \
                                                                                                             \
    protected:                                                                                               \
        void CaricaTraduzioni(rtl::ObjectDictionary<std::string, TKLTraduzione>& Lista) override;            \
    };
KL_TRADUZIONI_CLASSE(TKLTraduzioniSconti)
KL_TRADUZIONI_CLASSE(TKLTraduzioniAllestimento)
KL_TRADUZIONI_CLASSE(TKLTraduzioniConsegna)
KL_TRADUZIONI_CLASSE(TKLTraduzioniLinea)
KL_TRADUZIONI_CLASSE(TKLTraduzioniModoTrasporto)
KL_TRADUZIONI_CLASSE(TKLTraduzioniPagamento)
KL_TRADUZIONI_CLASSE(TKLTraduzioniSpedizione)
KL_TRADUZIONI_CLASSE(TKLTraduzioniSpesa)
KL_TRADUZIONI_CLASSE(TKLTraduzioniTipoCollo)
KL_TRADUZIONI_CLASSE(TKLTraduzioniArticoloGestionale)
#undef KL_TRADUZIONI_CLASSE

// Rows of a table listed in the translation catalogue.
class TKLTraduzioniTabella : public TKLTraduzioniBase {
public:
    // Reads the table's catalogue row (column names; empty when the table is not listed).
    TKLTraduzioniTabella(TKLGestoreConnessioni* PGestoreConnessioni, TKLGestoreTraduzioni* PGestoreTraduzioni,
                         const std::string& Pcontesto);
    std::string GetTraduzione(const std::string& Pc_codice, const std::string& Pds_descrizione);
    std::string GetTraduzioneAbbr(const std::string& Pc_codice, const std::string& Pds_descrizione);
    std::string GetTraduzioneCampo1(const std::string& Pc_codice, const std::string& Pds_descrizione);
    std::string GetTraduzioneCampo2(const std::string& Pc_codice, const std::string& Pds_descrizione);
    std::string GetTraduzioneCampo3(const std::string& Pc_codice, const std::string& Pds_descrizione);
    std::string GetTraduzioneCampo4(const std::string& Pc_codice, const std::string& Pds_descrizione);
    void Reset();

    std::string Fcontesto;
    std::string Fcampo_c_chiave;
    std::string Fcampo_ds_chiave_lingua;
    std::string Fcampo_ds_abbr_chiave_lingua;
    std::string Fcampo_ds_1;
    std::string Fcampo_ds_2;
    std::string Fcampo_ds_3;
    std::string Fcampo_ds_4;

protected:
    virtual void CaricaTraduzioni(rtl::ObjectDictionary<std::string, TKLTraduzioneTabella>& Lista);

private:
    TKLTraduzioneTabella* Trova(const std::string& Pc_codice);
    std::unique_ptr<rtl::ObjectDictionary<std::string, TKLTraduzioneTabella>> FTraduzioni;
};

// ---------------------------------------------------------------- the manager

class TKLGestoreTraduzioni : public TObjectW9MTest {
public:
    explicit TKLGestoreTraduzioni(TKLGestoreConnessioni* PGestoreConnessioni);
    ~TKLGestoreTraduzioni() override;
    TKLGestoreTraduzioni(const TKLGestoreTraduzioni&) = delete;
    TKLGestoreTraduzioni& operator=(const TKLGestoreTraduzioni&) = delete;

    // "*" after creation. Setting a different code empties every cache first.
    const std::string& c_lingua() const { return Fc_lingua; }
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
