#pragma once
// The connection manager's holder of the planning (MRP) and available-to-promise (ATP)
// procedure wrappers. Each wrapper owns one dataset on the primary connection whose call text,
// parameter types and (for the commitment readers) typed result fields are set up once at
// creation; nothing else is done with them here: a user of a wrapper assigns its parameter
// objects and executes or opens its Query itself. Creating the holder sends nothing to the
// database and opens nothing. The parameter and column lists are in core/KLColonneMRPATP.h.
//
// The insert and update wrappers publish each parameter under its own name, RETURN_VALUE
// included; the commitment readers publish each parameter as P<name> (PM<name> in the two ATP
// elaboration readers) and each result column as a typed field named as the column.
#include "core/FieldLayout.h"
#include "core/KLColonneMRPATP.h"
#include "core/TObjectW9.h"
#include "core/TSQLW9.h"
#include "core/TdtmStoreProcedure.h"
#include "platform/data/Param.h"

#include <memory>

class KLDatabase;
class KLAPPENV;

#define KL_MRPATP_PARAMETRO(kind, n) data::Param* n = nullptr;
#define KL_MRPATP_PARAMETRO_P(kind, n) data::Param* P##n = nullptr;
#define KL_MRPATP_PARAMETRO_PM(kind, n) data::Param* PM##n = nullptr;

// An insert or update procedure: the parameter objects under their own names.
#define KL_MRPATP_INSERIMENTO(Classe, LISTA)                                                                 \
    class Classe : public TKLStoredProcWrapper {                                                             \
    public:                                                                                                  \
        explicit Classe(KLDatabase* PConnessionePrimaria);                                                   \
        data::Param* RETURN_VALUE = nullptr;                                                                 \
        LISTA(KL_MRPATP_PARAMETRO)                                                                           \
    };

// A commitment reader: the parameter objects under PREFISSO<name>, the result columns as fields.
#define KL_MRPATP_LETTORE(Classe, PARAMETRI, PREFISSO, COLONNE)                                              \
    class Classe : public TKLStoredProcWrapper {                                                             \
    public:                                                                                                  \
        explicit Classe(KLDatabase* PConnessionePrimaria);                                                   \
        PARAMETRI(KL_MRPATP_PARAMETRO_##PREFISSO)                                                            \
        KL_FIELD_LAYOUT(COLONNE)                                                                             \
    };

// w9_sp_atp_ins_piano_art: a material-requirement row of an ATP plan elaboration.
KL_MRPATP_INSERIMENTO(TDMDBInsATPMateriali, KL_PARAMETRI_INS_ATP_MATERIALI)
// w9_sp_atp_ins_piano_ris: a resource-load row of an ATP plan elaboration.
KL_MRPATP_INSERIMENTO(TDMDBInsATPCarichiRisorse, KL_PARAMETRI_INS_ATP_CARICHI_RISORSE)
// w9_sp_atp_ins_piano_riga: the article line of an ATP plan elaboration.
KL_MRPATP_INSERIMENTO(TDMDBInsATPArticolo, KL_PARAMETRI_INS_ATP_ARTICOLO)
// w9_sp_ins_piano_art: a material-requirement row (a proposal) of an MRP plan.
KL_MRPATP_INSERIMENTO(TDMDBInsMRPMateriali, KL_PARAMETRI_INS_MRP_MATERIALI)
// w9_sp_ins_piano_ris: a resource-load row of an MRP plan.
KL_MRPATP_INSERIMENTO(TDMDBInsMRPCarichiRisorse, KL_PARAMETRI_INS_MRP_CARICHI_RISORSE)
// w9_sp_aggiorna_mrp_riga: one MRP plan line with its stock, summaries and planning policy.
KL_MRPATP_INSERIMENTO(TDMDBupd_mrp_riga, KL_PARAMETRI_UPD_MRP_RIGA)
// w9_sp_ins_filmato: a material-requirement row with a secondary sheet and a simulated quantity.
KL_MRPATP_INSERIMENTO(TDMDBInsFilmatoMateriali, KL_PARAMETRI_INS_FILMATO_MATERIALI)

// w9_sp_impegni_oc: the customer-order commitments of a plan for an article in a warehouse.
KL_MRPATP_LETTORE(TKLstpImpegniOC, KL_PARAMETRI_IMPEGNI_OC, P, KL_COLONNE_IMPEGNI_OC)
// w9_sp_impegni_mrp: the commitments of one MRP plan line.
KL_MRPATP_LETTORE(TKLstpImpegniMRP, KL_PARAMETRI_IMPEGNI_MRP, P, KL_COLONNE_IMPEGNI_MRP)
// w9_sp_impegni_mrp_no_copia: the commitments of a plan for an article, without the copy.
KL_MRPATP_LETTORE(TKLstpImpegniMRPNoCopia, KL_PARAMETRI_IMPEGNI_MRP_NO_COPIA, P,
                  KL_COLONNE_IMPEGNI_MRP_NO_COPIA)
// w9_sp_impegni_mrp_copia: the commitments of one MRP plan line, from the copy.
KL_MRPATP_LETTORE(TKLstpImpegniMRPCopia, KL_PARAMETRI_IMPEGNI_MRP_COPIA, P, KL_COLONNE_IMPEGNI_MRP_COPIA)
// w9_sp_impegni_oc_atp: the customer-order commitments of an article for ATP.
KL_MRPATP_LETTORE(TKLstpImpegniOCATP, KL_PARAMETRI_IMPEGNI_OC_ATP, P, KL_COLONNE_IMPEGNI_OC_ATP)
// w9_sp_impegni_atp: the commitments of an ATP plan elaboration for an article in a warehouse.
KL_MRPATP_LETTORE(TKLstpImpegniOCATPVCL, KL_PARAMETRI_IMPEGNI_OC_ATP_VCL, PM, KL_COLONNE_IMPEGNI_OC_ATP_VCL)
// w9_sp_impegni_atp_add: the additional commitments of an ATP plan elaboration.
KL_MRPATP_LETTORE(TKLstpImpegniOCATPAdd, KL_PARAMETRI_IMPEGNI_OC_ATP_ADD, PM, KL_COLONNE_IMPEGNI_OC_ATP_ADD)

#undef KL_MRPATP_INSERIMENTO
#undef KL_MRPATP_LETTORE

// Saves one processing step of a production order: an insert into ordini_produzione_lavorazione
// whose two user columns both take :c_utente and whose two date columns take the server's date.
class TKLDASalvaLavorazione : public TObjectW9MT {
public:
    explicit TKLDASalvaLavorazione(KLDatabase* PConnessionePrimaria);
    ~TKLDASalvaLavorazione() override;
    TKLDASalvaLavorazione(const TKLDASalvaLavorazione&) = delete;
    TKLDASalvaLavorazione& operator=(const TKLDASalvaLavorazione&) = delete;

    TSQLW9* Query() const { return FQuery.get(); }
    KL_PARAMETRI_SALVA_LAVORAZIONE(KL_MRPATP_PARAMETRO)

private:
    std::unique_ptr<TSQLW9> FQuery;
};

class TdtmStoreProcedureMRPATP : public TObjectW9 {
public:
    // The secondary connection is accepted and not used: every wrapper works on the primary one.
    TdtmStoreProcedureMRPATP(KLDatabase* PConnessionePrimaria, KLDatabase* PConnessioneSecondaria,
                             KLAPPENV* PKLGesAPPENV);
    ~TdtmStoreProcedureMRPATP() override;
    TdtmStoreProcedureMRPATP(const TdtmStoreProcedureMRPATP&) = delete;
    TdtmStoreProcedureMRPATP& operator=(const TdtmStoreProcedureMRPATP&) = delete;

    KLDatabase* ConnessionePrimaria() const { return FConnessionePrimaria; }
    KLAPPENV* KLGesAPPENV() const { return FKLGesAPPENV; }

private:
    KLAPPENV* FKLGesAPPENV;
    KLDatabase* FConnessionePrimaria;

public:
    std::unique_ptr<TDMDBInsATPMateriali> stpInsATPMateriali;
    std::unique_ptr<TDMDBInsATPCarichiRisorse> stpInsATPCarichiRisorse;
    std::unique_ptr<TDMDBInsATPArticolo> stpInsATPArticolo;
    std::unique_ptr<TDMDBInsMRPMateriali> stpInsMRPMateriali;
    std::unique_ptr<TDMDBInsMRPCarichiRisorse> stpInsMRPCarichiRisorse;
    std::unique_ptr<TDMDBupd_mrp_riga> spdupd_mrp_riga;
    std::unique_ptr<TDMDBInsFilmatoMateriali> stpInsFilmatoMateriali;
    std::unique_ptr<TKLDASalvaLavorazione> daSalvaLavorazione;
    std::unique_ptr<TKLstpImpegniOC> stpImpegniOC;
    std::unique_ptr<TKLstpImpegniMRP> stpImpegniMRP;
    std::unique_ptr<TKLstpImpegniMRPNoCopia> stpImpegniMRPNoCopia;
    std::unique_ptr<TKLstpImpegniMRPCopia> stpImpegniMRPCopia;
    std::unique_ptr<TKLstpImpegniOCATP> stpImpegniOCATP;
    std::unique_ptr<TKLstpImpegniOCATPVCL> stpImpegniOCATPVCL;
    std::unique_ptr<TKLstpImpegniOCATPAdd> stpImpegniOCATPAdd;
};
