#pragma once
// Custom data of a configured element: the installation's own tables (tab_personalizzate_testa)
// that an article type lists (tab_tipologia_articolo_personalizzata), each read at the row of
// the element's current configuration and offered column by column as typed text.
//
// TW9comTabellaPersonalizzataTipologia: the custom tables of one article type, in key-column
// order (the hub caches one per type). TKLListaDatoPersonalizzato: the data of one element,
// owned by it, read again only when the configuration they were read for changes.
#include "core/TObjectW9.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

class TKLGestoreConnessioni;
class TKLTabPersTipologiaArticoliBase;
class TW9comGestoreBase;
class TW9comVestizione;

// One custom table of an article type.
class TW9comTabellaPersonalizzata : public TObjectW9 {
public:
    std::string Fc_tabella;
    std::string Fnome_fisico_tabella;
    // Which of the ten keys the table uses (1 to 10; any other number keeps no key).
    int32_t Fn_campo_chiave = 0;
    // The hub's definition of the table code (not owned).
    TKLTabPersTipologiaArticoliBase* Fp = nullptr;
};

class TW9comTabellaPersonalizzataTipologia : public TObjectW9 {
public:
    std::vector<std::unique_ptr<TW9comTabellaPersonalizzata>> FListaTabelleFisiche;
};

// One column of the row of one custom table.
class TKLDatoPersonalizzato : public TObjectW9 {
public:
    // 0 text, 1 integer, 2 decimal number, 4 date.
    int32_t fg_tipo() const { return Ffg_tipo; }
    // The row's fg_valido when the table has that column, else 1.
    int32_t fg_stato() const { return Ffg_stato; }
    // The physical table name as the definition gives it.
    const std::string& c_tabella() const { return Fc_tabella; }
    const std::string& c_campo() const { return Fc_campo; }
    // Integers and texts as the field gives them, decimal numbers with "." as separator,
    // dates as YYYY-MM-DD; a NULL field gives the empty text.
    const std::string& valore() const { return Fvalore; }

private:
    friend class TKLListaDatoPersonalizzato;
    int32_t Ffg_tipo = 0;
    int32_t Ffg_stato = 1;
    std::string Fc_tabella;
    std::string Fc_campo;
    std::string Fvalore;
};

// What the data of an element are read for: its hub, its dressing (null: none), the changed
// dimensions X, Y, Z, article, registry warehouse and article type, its three dimensions, and its
// explosion warehouse (asked only when a table needs the secondary sheet).
struct TKLElementoDatiPersonalizzati {
    TW9comGestoreBase* gestore = nullptr;
    TKLGestoreConnessioni* connessioni = nullptr;
    TW9comVestizione* vestizione = nullptr;
    double x = 0, y = 0, z = 0;
    std::string c_articolo;
    std::string c_magazzino;
    std::string c_tipologia_articolo;
    double n_dim[3] = {0, 0, 0};
    std::function<std::string()> magazzinoEsplosione;
};

class TKLListaDatoPersonalizzato : public TObjectW9 {
public:
    static constexpr const char* ClassName = "TKLListaDatoPersonalizzato";
    static constexpr int NumeroChiavi = 10;

    // PElemento gives the owning element's configuration; PCalcolati is its custom-data flag
    // (cleared by the element whenever its configuration changes).
    TKLListaDatoPersonalizzato(std::function<TKLElementoDatiPersonalizzati()> PElemento, bool* PCalcolati);
    ~TKLListaDatoPersonalizzato() override;
    TKLListaDatoPersonalizzato(const TKLListaDatoPersonalizzato&) = delete;
    TKLListaDatoPersonalizzato& operator=(const TKLListaDatoPersonalizzato&) = delete;

    // The datum of a table (physical name) and column, names compared ignoring case; null when
    // none. Reads the data first (CaricaDatiPersonalizzati).
    TKLDatoPersonalizzato* GetDatoPersonalizzato(const std::string& Pc_tabella, const std::string& Pc_campo);
    // Every datum, in reading order. Reads the data first.
    const std::vector<std::unique_ptr<TKLDatoPersonalizzato>>& ListaDatiPersonalizzati();

    // Unless the element's custom data are current: computes the ten keys of the element's
    // configuration and, when they (or the article, registry warehouse or secondary sheet the
    // tables are restricted by) differ from those the data were read for, reads every table of
    // the article type again. The data are replaced, and marked current, only once every table
    // was read: a failure raises, keeps the data and keys there were and leaves them not current.
    void CaricaDatiPersonalizzati();
    // Frees every datum and forgets the keys (the element's Reset).
    void Svuota();
    // Forgets what the data were read for, so that the next read reads every table again whatever
    // the keys (what a connect to another database does); the data stay until then.
    void DimenticaDatiLetti() { FLetta.reset(); }
    static std::string ChiaveDato(const std::string& Pc_tabella, const std::string& Pc_campo);

    // The data already read, without reading (for wrappers that check a datum is still one).
    int Count() const { return static_cast<int>(FListaDatiPersonalizzati.size()); }
    // Grows whenever data are freed, so a kept datum can tell it is gone.
    uint64_t Generation() const { return FGenerazione; }
    int IndexOfObject(const TKLDatoPersonalizzato* PDato) const;
    // The ten keys (1 to 10) the data were read for; empty before the first whole read.
    std::string c_chiave(int Pn) const { return FLetta ? FLetta->chiavi[Pn - 1] : std::string(); }

private:
    // What a read depends on: the ten keys and the restrictions of the queries.
    struct Configurazione {
        std::string chiavi[NumeroChiavi];
        std::string c_articolo;
        std::string c_magazzino;
        std::string c_scheda_secondaria;
        std::string c_tipologia_articolo;
        bool operator==(const Configurazione& o) const;
    };
    using Dati = std::vector<std::unique_ptr<TKLDatoPersonalizzato>>;
    // Reads the row of one table into PDati.
    static void LeggiTabella(TKLGestoreConnessioni* PConnessioni, const TW9comTabellaPersonalizzata& PTabella,
                             const Configurazione& PConf, const std::string& PChiave, Dati& PDati);

    std::function<TKLElementoDatiPersonalizzati()> FElemento;
    bool* FCalcolati;
    std::map<std::string, TKLDatoPersonalizzato*> FListaDatiPersonalizzatiDic;
    Dati FListaDatiPersonalizzati;
    // The configuration the data were read for; none before the first whole read.
    std::unique_ptr<Configurazione> FLetta;
    uint64_t FGenerazione = 0;
};
