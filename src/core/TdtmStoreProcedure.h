#pragma once
// The connection manager's holder of the stored-procedure wrappers that the
// article views and the numbering service run. Every wrapper owns one
// stored-procedure dataset whose call text and parameter types are set up once;
// a caller only assigns values and executes or opens it. The two numerator
// wrappers work on the secondary connection, every other wrapper on the primary
// one. The holder owns the wrappers, never the connections or the environment.
#include "core/TDMDBLeggiDatiArticoli.h"
#include "core/TObjectW9.h"
#include "core/TStoredProcW9.h"
#include "platform/data/Param.h"

#include <memory>
#include <string>

class KLDatabase;
class KLAPPENV;

// Common form of the parameter wrappers: one dataset on the given connection,
// its call text "{:RETURN_VALUE = CALL name (:p1, ...)}", RETURN_VALUE typed as
// an integer result.
class TKLStoredProcWrapper : public TObjectW9MT {
public:
    ~TKLStoredProcWrapper() override;
    TKLStoredProcWrapper(const TKLStoredProcWrapper&) = delete;
    TKLStoredProcWrapper& operator=(const TKLStoredProcWrapper&) = delete;

    TStoredProcW9* Query() const { return FQuery.get(); }

protected:
    TKLStoredProcWrapper(KLDatabase* PConnessione, const std::string& PSpName,
                         std::initializer_list<const char*> PParametri);
    // Types a parameter (input unless said) and returns it.
    data::Param* Parametro(const char* PNome, data::FieldType PTipo,
                           data::ParamType PDirezione = data::ParamType::Input);

private:
    std::unique_ptr<TStoredProcW9> FQuery;
};

// w9_sp_get_ultimo_numero / vk_sp_get_ultimo_numero_pers.
class TstpNuovoProgressivoNumeratore : public TKLStoredProcWrapper {
public:
    TstpNuovoProgressivoNumeratore(const std::string& PSpName, KLDatabase* PConnessione);
    data::Param* c_numeratore;
    data::Param* n_anno;
    data::Param* n_ultimo_protocollo;
    data::Param* esiste_anno;
    data::Param* fg_anno_bloccato;
};

// w9_sp_leggi_art_amm / w9_sp_leggi_art_gest / w9_sp_leggi_art_sped: the rows
// are read by name (no declared fields).
class TKLSPLeggiDatiArticoliDaID : public TKLStoredProcWrapper {
public:
    TKLSPLeggiDatiArticoliDaID(const std::string& PSpName, KLDatabase* PConnessione);
    data::Param* c_articolo;
    data::Param* n_id_interno;
};

class TstpAggiornaStorico : public TKLStoredProcWrapper {
public:
    explicit TstpAggiornaStorico(KLDatabase* PConnessione);
    data::Param* n_anno;
    data::Param* c_numeratore;
    data::Param* n_ordine;
    data::Param* fg_solo_canc;
};

class TstpUPDColloQTA : public TKLStoredProcWrapper {
public:
    explicit TstpUPDColloQTA(KLDatabase* PConnessione);
    data::Param* fg_tipo;
    data::Param* n_anno;
    data::Param* c_numeratore;
    data::Param* n_ordine;
    data::Param* n_riga;
    data::Param* n_progressivo;
    data::Param* n_progressivo_materia;
    data::Param* c_collo;
    data::Param* c_alias_distinta;
    data::Param* n_sequenza_esploso;
    data::Param* n_qta;
};

// Its parameters are left untyped and published by no field.
class TstoFabbisogniPrevisionali : public TKLStoredProcWrapper {
public:
    explicit TstoFabbisogniPrevisionali(KLDatabase* PConnessione);
};

class TstpUPDdatamrp : public TKLStoredProcWrapper {
public:
    explicit TstpUPDdatamrp(KLDatabase* PConnessione);
    data::Param* n_anno;
    data::Param* c_numeratore;
    data::Param* n_ordine;
    data::Param* n_riga;
    data::Param* n_progressivo;
    data::Param* n_progressivo_materia;
    data::Param* n_progressivo_mrp;
    data::Param* dt_fabbisogno;
    data::Param* dt_inizio_fabbisogno;
};

class TstpUPDqtaallocataMRP : public TKLStoredProcWrapper {
public:
    explicit TstpUPDqtaallocataMRP(KLDatabase* PConnessione);
    data::Param* n_anno;
    data::Param* c_numeratore;
    data::Param* n_ordine;
    data::Param* n_riga;
    data::Param* n_progressivo;
    data::Param* n_progressivo_materia;
    data::Param* n_progressivo_mrp;
    data::Param* n_qta_allocata;
    data::Param* fg_stato_proposta;
};

class TdtmStoreProcedure : public TObjectW9 {
public:
    static constexpr const char* ClassName = "TdtmStoreProcedure";

    TdtmStoreProcedure(KLDatabase* PConnessionePrimaria, KLDatabase* PConnessioneSecondaria,
                       KLAPPENV* PKLGesAPPENV, bool PSonoInUnDBRivenditore);
    ~TdtmStoreProcedure() override;
    TdtmStoreProcedure(const TdtmStoreProcedure&) = delete;
    TdtmStoreProcedure& operator=(const TdtmStoreProcedure&) = delete;

    // Runs the numerator procedure for a code and a year: returns the number it
    // gives back and sets PEsisteAnno to whether the year exists for that code.
    // A blocked year raises KLExcW9 108750 with code and year.
    int GetUltimoNumero(const std::string& Pc_numeratore, int Pn_anno, bool& PEsisteAnno);
    // The same on the custom numbering procedure.
    int GetUltimoNumeroPers(const std::string& Pc_numeratore, int Pn_anno, bool& PEsisteAnno);

    KLDatabase* ConnessionePrimaria() const { return FConnessionePrimaria; }
    KLDatabase* ConnessioneSecondaria() const { return FConnessioneSecondaria; }
    KLAPPENV* KLGesAPPENV() const { return FKLGesAPPENV; }
    bool SonoInUnDBRivenditore() const { return FSonoInUnDBRivenditore; }

private:
    int UltimoNumero(TstpNuovoProgressivoNumeratore& stp, const std::string& Pc_numeratore, int Pn_anno,
                     bool& PEsisteAnno);

    KLAPPENV* FKLGesAPPENV;
    KLDatabase* FConnessionePrimaria;
    KLDatabase* FConnessioneSecondaria;
    bool FSonoInUnDBRivenditore;

public:
    std::unique_ptr<TDMDBLeggiDatiMagArt> stpLeggiDatiMagArt;
    std::unique_ptr<TDMDBLeggiDatiArticoli> stpLeggiDatiArticoli;
    std::unique_ptr<TDMDBLeggiDatiMagArtATP> stpLeggiDatiMagArtATP;
    std::unique_ptr<TDMDBLeggiDatiArticoliATP> stpLeggiDatiArticoliATP;
    std::unique_ptr<TDMDBLeggiDatiMagArtBase> stpLeggiDatiMagArtBase;
    std::unique_ptr<TDMDBLeggiDatiArticoliBase> stpLeggiDatiArticoliBase;
    std::unique_ptr<TDMDBLeggiDatiMagArtMRP> stpLeggiDatiMagArtMRP;
    std::unique_ptr<TDMDBLeggiDatiArticoliMRP> stpLeggiDatiArticoliMRP;
    std::unique_ptr<TDMDBLeggiDatiMagArtEsp> stpLeggiDatiMagArtEsp;
    std::unique_ptr<TDMDBLeggiDatiArticoliEsp> stpLeggiDatiArticoliEsp;
    std::unique_ptr<TDMDBLeggiDatiMagArtMAG> stpLeggiDatiMagArtMag;
    std::unique_ptr<TDMDBLeggiDatiArticoliMAG> stpLeggiDatiArticoliMag;
    std::unique_ptr<TDMDBLeggiDatiMagArtORD> stpLeggiDatiMagArtOrd;
    std::unique_ptr<TDMDBLeggiDatiArticoliORD> stpLeggiDatiArticoliOrd;
    std::unique_ptr<TDMDBLeggiDatiMagArtCOL> stpLeggiDatiMagArtCol;
    std::unique_ptr<TDMDBLeggiDatiArticoliCOL> stpLeggiDatiArticoliCol;
    std::unique_ptr<TKLSPLeggiDatiArticoliDaID> stpLeggidatiAmm;
    std::unique_ptr<TKLSPLeggiDatiArticoliDaID> stpLeggidatiGest;
    std::unique_ptr<TKLSPLeggiDatiArticoliDaID> spLeggidatiSped;
    std::unique_ptr<TstpAggiornaStorico> stpAggiornaStorico;
    std::unique_ptr<TstpUPDColloQTA> stpUPDColloQTA;
    std::unique_ptr<TstoFabbisogniPrevisionali> stoFabbisogniPrevisionali;
    std::unique_ptr<TstpUPDdatamrp> stpUPDdatamrp;
    std::unique_ptr<TstpUPDqtaallocataMRP> stpUPDqtaallocataMRP;
    std::unique_ptr<TstpNuovoProgressivoNumeratore> stpNuovoProgressivoNumeratore;
    std::unique_ptr<TstpNuovoProgressivoNumeratore> stpNuovoProgressivoNumeratorePers;
};
