#pragma once
// The article-data readers: each runs one stored procedure that returns the
// data of one article with one technical sheet (the warehouse readers: in one
// warehouse too) and shows every result column as a typed public field named
// as the column. The call text, the parameter types and the fields are made at
// the first LoadDati and reused by every later call, so the field objects keep
// their address for the reader's life; each call only closes the dataset,
// assigns the parameters and opens it again. Opening fails with the data-access
// layer's error when the procedure's result lacks a listed column or gives it a
// kind the field cannot take.
//
// The column lists come from KLColonneDatiArticolo.h. A pair's article reader
// and warehouse reader share one set of fields (the KLCampi... classes below).
#include "core/FieldLayout.h"
#include "core/KLColonneDatiArticolo.h"
#include "core/TObjectW9.h"
#include "core/TStoredProcW9.h"
#include "platform/data/Field.h"

#include <memory>
#include <span>
#include <string>

class KLDatabase;

// Kind of a result column of an article-data procedure.
enum class KLTipoColonna {
    Testo,      // text
    Intero,     // 32-bit integer
    Float,      // double
    Word,       // 16-bit unsigned
    DataOra,    // date-time
    Memo,       // long text
    Descrizione // text, or wide text of size 40 in a dealer database
};

struct KLColonnaDatiArticolo {
    const char* nome;
    KLTipoColonna tipo;
};

#define KL_TIPO_COLONNA_S KLTipoColonna::Testo
#define KL_TIPO_COLONNA_I KLTipoColonna::Intero
#define KL_TIPO_COLONNA_F KLTipoColonna::Float
#define KL_TIPO_COLONNA_W KLTipoColonna::Word
#define KL_TIPO_COLONNA_D KLTipoColonna::DataOra
#define KL_TIPO_COLONNA_M KLTipoColonna::Memo
#define KL_TIPO_COLONNA_DS KLTipoColonna::Descrizione
#define KL_DESCRIVI_COLONNA(k, n) KLColonnaDatiArticolo{#n, KL_TIPO_COLONNA_##k},

// A set of fields: the field layout of the lists (members and CreaFields) and the column table.
#define KL_DEFINISCI_CAMPI(Classe, LISTE)                                                                    \
    class Classe {                                                                                           \
    public:                                                                                                  \
        KL_FIELD_LAYOUT_DEALER(LISTE)                                                                        \
        static constexpr KLColonnaDatiArticolo Colonne[] = {LISTE(KL_DESCRIVI_COLONNA)};                     \
    };

#define KL_LISTE_COMPLETE(X) KL_COLONNE_COMPLETE(X)
#define KL_LISTE_COMPLETE_MAGAZZINO(X) KL_COLONNE_COMPLETE(X) KL_COLONNE_COMPLETE_MAGAZZINO(X)
#define KL_LISTE_BASE(X) KL_COLONNE_BASE(X)
#define KL_LISTE_ATP(X) KL_COLONNE_BASE(X) KL_COLONNE_ATP(X)
#define KL_LISTE_MRP(X) KL_COLONNE_BASE(X) KL_COLONNE_MRP(X)
#define KL_LISTE_ESP(X) KL_COLONNE_BASE(X) KL_COLONNE_ESP(X)
#define KL_LISTE_MAG(X) KL_COLONNE_BASE(X) KL_COLONNE_MAG(X)
#define KL_LISTE_ORD(X) KL_COLONNE_BASE(X) KL_COLONNE_ORD(X)
#define KL_LISTE_COL(X) KL_COLONNE_BASE(X) KL_COLONNE_COL(X)

KL_DEFINISCI_CAMPI(KLCampiDatiArticoli, KL_LISTE_COMPLETE)
KL_DEFINISCI_CAMPI(KLCampiDatiMagArt, KL_LISTE_COMPLETE_MAGAZZINO)
KL_DEFINISCI_CAMPI(KLCampiDatiArticoliBase, KL_LISTE_BASE)
KL_DEFINISCI_CAMPI(KLCampiDatiArticoliATP, KL_LISTE_ATP)
KL_DEFINISCI_CAMPI(KLCampiDatiArticoliMRP, KL_LISTE_MRP)
KL_DEFINISCI_CAMPI(KLCampiDatiArticoliEsp, KL_LISTE_ESP)
KL_DEFINISCI_CAMPI(KLCampiDatiArticoliMAG, KL_LISTE_MAG)
KL_DEFINISCI_CAMPI(KLCampiDatiArticoliORD, KL_LISTE_ORD)
KL_DEFINISCI_CAMPI(KLCampiDatiArticoliCOL, KL_LISTE_COL)
#undef KL_DEFINISCI_CAMPI
#undef KL_DESCRIVI_COLONNA

// What every reader shares: the dataset made at the first load and the load itself.
class TKLLettoreDatiArticolo : public TObjectW9MT {
public:
    ~TKLLettoreDatiArticolo() override;
    TKLLettoreDatiArticolo(const TKLLettoreDatiArticolo&) = delete;
    TKLLettoreDatiArticolo& operator=(const TKLLettoreDatiArticolo&) = delete;

    // The dataset, null before the first LoadDati.
    TStoredProcW9* Query() const { return FQuery.get(); }
    const std::string& NomeProcedura() const { return FNomeProcedura; }
    bool LettoreMagazzino() const { return FMagazzino; }
    std::span<const KLColonnaDatiArticolo> Colonne() const { return FColonne; }

protected:
    TKLLettoreDatiArticolo(KLDatabase* PConnessione, std::string PNomeProcedura, bool PMagazzino,
                           bool PSonoInUnDBRivenditore, std::span<const KLColonnaDatiArticolo> PColonne);
    void Carica(const std::string& Pc_articolo, const std::string& Pc_scheda,
                const std::string& Pc_magazzino);
    virtual void CreaCampiLettore(data::Dataset* ds, bool rivenditore) = 0;

    bool FSonoInUnDBRivenditore;

private:
    std::unique_ptr<TStoredProcW9> FQuery;
    std::string FNomeProcedura;
    bool FMagazzino;
    std::span<const KLColonnaDatiArticolo> FColonne;
};

// Article reader: LoadDati with article and sheet.
template <class Campi> class TKLLettoreArticolo : public TKLLettoreDatiArticolo, public Campi {
public:
    void LoadDati(const std::string& Pc_articolo, const std::string& Pc_scheda) {
        Carica(Pc_articolo, Pc_scheda, std::string());
    }

protected:
    TKLLettoreArticolo(KLDatabase* PConnessione, const char* PNomeProcedura, bool PSonoInUnDBRivenditore)
        : TKLLettoreDatiArticolo(PConnessione, PNomeProcedura, false, PSonoInUnDBRivenditore,
                                 Campi::Colonne) {}
    void CreaCampiLettore(data::Dataset* ds, bool rivenditore) override {
        Campi::CreaFields(ds, rivenditore);
    }
};

// Warehouse reader: LoadDati with article, sheet and warehouse.
template <class Campi> class TKLLettoreMagazzino : public TKLLettoreDatiArticolo, public Campi {
public:
    void LoadDati(const std::string& Pc_articolo, const std::string& Pc_scheda,
                  const std::string& Pc_magazzino) {
        Carica(Pc_articolo, Pc_scheda, Pc_magazzino);
    }

protected:
    TKLLettoreMagazzino(KLDatabase* PConnessione, const char* PNomeProcedura, bool PSonoInUnDBRivenditore)
        : TKLLettoreDatiArticolo(PConnessione, PNomeProcedura, true, PSonoInUnDBRivenditore, Campi::Colonne) {
    }
    void CreaCampiLettore(data::Dataset* ds, bool rivenditore) override {
        Campi::CreaFields(ds, rivenditore);
    }
};

// Readers whose descriptions follow the dealer-database flag (full and Esp pairs).
#define KL_LETTORE_RIVENDITORE(Classe, Base, Procedura)                                                      \
    class Classe : public Base {                                                                             \
    public:                                                                                                  \
        Classe(KLDatabase* PConnessione, bool PSonoInUnDBRivenditore)                                        \
            : Base(PConnessione, Procedura, PSonoInUnDBRivenditore) {}                                       \
    };
// Readers made with the connection only.
#define KL_LETTORE(Classe, Base, Procedura)                                                                  \
    class Classe : public Base {                                                                             \
    public:                                                                                                  \
        explicit Classe(KLDatabase* PConnessione) : Base(PConnessione, Procedura, false) {}                  \
    };

KL_LETTORE_RIVENDITORE(TDMDBLeggiDatiArticoli, TKLLettoreArticolo<KLCampiDatiArticoli>,
                       "w9_sp_leggi_dati_articolo")
KL_LETTORE_RIVENDITORE(TDMDBLeggiDatiMagArt, TKLLettoreMagazzino<KLCampiDatiMagArt>,
                       "w9_sp_leggi_dati_mag_art")
KL_LETTORE(TDMDBLeggiDatiArticoliBase, TKLLettoreArticolo<KLCampiDatiArticoliBase>,
           "w9_sp_leggi_dati_articolo_base")
KL_LETTORE(TDMDBLeggiDatiMagArtBase, TKLLettoreMagazzino<KLCampiDatiArticoliBase>,
           "w9_sp_leggi_dati_mag_art_base")
KL_LETTORE(TDMDBLeggiDatiArticoliATP, TKLLettoreArticolo<KLCampiDatiArticoliATP>,
           "w9_sp_leggi_dati_articolo_atp")
KL_LETTORE(TDMDBLeggiDatiMagArtATP, TKLLettoreMagazzino<KLCampiDatiArticoliATP>,
           "w9_sp_leggi_dati_mag_art_atp")
KL_LETTORE(TDMDBLeggiDatiArticoliMRP, TKLLettoreArticolo<KLCampiDatiArticoliMRP>,
           "w9_sp_leggi_dati_articolo_mrp")
KL_LETTORE(TDMDBLeggiDatiMagArtMRP, TKLLettoreMagazzino<KLCampiDatiArticoliMRP>,
           "w9_sp_leggi_dati_mag_art_mrp")
KL_LETTORE_RIVENDITORE(TDMDBLeggiDatiArticoliEsp, TKLLettoreArticolo<KLCampiDatiArticoliEsp>,
                       "w9_sp_leggi_dati_articolo_esp")
KL_LETTORE_RIVENDITORE(TDMDBLeggiDatiMagArtEsp, TKLLettoreMagazzino<KLCampiDatiArticoliEsp>,
                       "w9_sp_leggi_dati_mag_art_esp")
KL_LETTORE(TDMDBLeggiDatiArticoliMAG, TKLLettoreArticolo<KLCampiDatiArticoliMAG>,
           "w9_sp_leggi_dati_articolo_mag")
KL_LETTORE(TDMDBLeggiDatiMagArtMAG, TKLLettoreMagazzino<KLCampiDatiArticoliMAG>,
           "w9_sp_leggi_dati_mag_art_mag")
KL_LETTORE(TDMDBLeggiDatiArticoliORD, TKLLettoreArticolo<KLCampiDatiArticoliORD>,
           "w9_sp_leggi_dati_articolo_ord")
KL_LETTORE(TDMDBLeggiDatiMagArtORD, TKLLettoreMagazzino<KLCampiDatiArticoliORD>,
           "w9_sp_leggi_dati_mag_art_ord")
KL_LETTORE(TDMDBLeggiDatiArticoliCOL, TKLLettoreArticolo<KLCampiDatiArticoliCOL>,
           "w9_sp_leggi_dati_articolo_col")
KL_LETTORE(TDMDBLeggiDatiMagArtCOL, TKLLettoreMagazzino<KLCampiDatiArticoliCOL>,
           "w9_sp_leggi_dati_mag_art_col")

#undef KL_LETTORE
#undef KL_LETTORE_RIVENDITORE
