#include "core/TdtmStoreProcedureMRPATP.h"

#include "core/KLDatabase.h"
#include "platform/data/SqlCatalog.h"

namespace {

constexpr data::FieldType TipoParametro(char kind) {
    switch (kind) {
    case 'S':
        return data::FieldType::String;
    case 'I':
        return data::FieldType::Integer;
    case 'F':
        return data::FieldType::Float;
    default:
        return data::FieldType::DateTime;
    }
}

} // namespace

#define KL_MRPATP_NOME(kind, n) #n,
#define KL_MRPATP_TIPO(kind, n) Parametro(#n, TipoParametro(#kind[0]))
#define KL_MRPATP_IMPOSTA(kind, n) n = KL_MRPATP_TIPO(kind, n);
#define KL_MRPATP_IMPOSTA_P(kind, n) P##n = KL_MRPATP_TIPO(kind, n);
#define KL_MRPATP_IMPOSTA_PM(kind, n) PM##n = KL_MRPATP_TIPO(kind, n);

#define KL_MRPATP_INSERIMENTO(Classe, procedura, LISTA)                                                      \
    Classe::Classe(KLDatabase* PConnessionePrimaria)                                                         \
        : TKLStoredProcWrapper(PConnessionePrimaria, procedura, {LISTA(KL_MRPATP_NOME)}) {                   \
        RETURN_VALUE = Query()->ParamByName("RETURN_VALUE");                                                 \
        LISTA(KL_MRPATP_IMPOSTA)                                                                             \
    }

#define KL_MRPATP_LETTORE(Classe, procedura, PARAMETRI, PREFISSO)                                            \
    Classe::Classe(KLDatabase* PConnessionePrimaria)                                                         \
        : TKLStoredProcWrapper(PConnessionePrimaria, procedura, {PARAMETRI(KL_MRPATP_NOME)}) {               \
        PARAMETRI(KL_MRPATP_IMPOSTA_##PREFISSO)                                                              \
        CreaFields(Query());                                                                                 \
    }

KL_MRPATP_INSERIMENTO(TDMDBInsATPMateriali, "w9_sp_atp_ins_piano_art", KL_PARAMETRI_INS_ATP_MATERIALI)
KL_MRPATP_INSERIMENTO(TDMDBInsATPCarichiRisorse, "w9_sp_atp_ins_piano_ris",
                      KL_PARAMETRI_INS_ATP_CARICHI_RISORSE)
KL_MRPATP_INSERIMENTO(TDMDBInsATPArticolo, "w9_sp_atp_ins_piano_riga", KL_PARAMETRI_INS_ATP_ARTICOLO)
KL_MRPATP_INSERIMENTO(TDMDBInsMRPMateriali, "w9_sp_ins_piano_art", KL_PARAMETRI_INS_MRP_MATERIALI)
KL_MRPATP_INSERIMENTO(TDMDBInsMRPCarichiRisorse, "w9_sp_ins_piano_ris", KL_PARAMETRI_INS_MRP_CARICHI_RISORSE)
KL_MRPATP_INSERIMENTO(TDMDBupd_mrp_riga, "w9_sp_aggiorna_mrp_riga", KL_PARAMETRI_UPD_MRP_RIGA)
KL_MRPATP_INSERIMENTO(TDMDBInsFilmatoMateriali, "w9_sp_ins_filmato", KL_PARAMETRI_INS_FILMATO_MATERIALI)

KL_MRPATP_LETTORE(TKLstpImpegniOC, "w9_sp_impegni_oc", KL_PARAMETRI_IMPEGNI_OC, P)
KL_MRPATP_LETTORE(TKLstpImpegniMRP, "w9_sp_impegni_mrp", KL_PARAMETRI_IMPEGNI_MRP, P)
KL_MRPATP_LETTORE(TKLstpImpegniMRPNoCopia, "w9_sp_impegni_mrp_no_copia", KL_PARAMETRI_IMPEGNI_MRP_NO_COPIA, P)
KL_MRPATP_LETTORE(TKLstpImpegniMRPCopia, "w9_sp_impegni_mrp_copia", KL_PARAMETRI_IMPEGNI_MRP_COPIA, P)
KL_MRPATP_LETTORE(TKLstpImpegniOCATP, "w9_sp_impegni_oc_atp", KL_PARAMETRI_IMPEGNI_OC_ATP, P)
KL_MRPATP_LETTORE(TKLstpImpegniOCATPVCL, "w9_sp_impegni_atp", KL_PARAMETRI_IMPEGNI_OC_ATP_VCL, PM)
KL_MRPATP_LETTORE(TKLstpImpegniOCATPAdd, "w9_sp_impegni_atp_add", KL_PARAMETRI_IMPEGNI_OC_ATP_ADD, PM)

// ---------------------------------------------------------------- the processing-step insert

TKLDASalvaLavorazione::TKLDASalvaLavorazione(KLDatabase* PConnessionePrimaria)
    : TObjectW9MT(PConnessionePrimaria), FQuery(std::make_unique<TSQLW9>()) {
    FQuery->SetConnection(PConnessionePrimaria);
    FQuery->SQL.SetText(KL_SQL(
        "INSERT INTO ordini_produzione_lavorazione (n_anno, c_numeratore, n_ordine, n_sequenza_fase, "
        "n_sequenza_lavorazione, n_progressivo, c_fase, c_lavorazione, n_operazione, c_centro_lavoro, "
        "c_risorsa_uomo, c_risorsa_macchina, tempo_attrezzaggio, tempo_setup, tempo_macchina, tempo_uomo, "
        "c_utente_creazione, dt_creazione, c_utente_modifica, dt_modifica, fg_tipo_lavorazione, "
        "fg_rientro_materiale, n_addetti, n_qta_pezzi_per_tempo, n_prezzo_lav_esterna, "
        "fg_utilizzo_materiale, "
        "dt_inizio_lavorazione_prevista, dt_fine_lavorazione_prevista, gg_lead_time, "
        "gg_lead_time_pianificazione, gg_lead_time_controllo, dt_stacco_prevista, "
        "dt_fine_controllo_prevista, "
        "fg_chiudi_opn, c_part_program, fg_tipo_part_program, c_part_program1, c_part_program2, "
        "c_part_program3, c_part_program4, c_part_program5, c_part_program6) "
        "VALUES (:n_anno, :c_numeratore, :n_ordine, :n_sequenza_fase, :n_sequenza_lavorazione, "
        ":n_progressivo, :c_fase, :c_lavorazione, :n_operazione, :c_centro_lavoro, :c_risorsa_uomo, "
        ":c_risorsa_macchina, :tempo_attrezzaggio, :tempo_setup, :tempo_macchina, :tempo_uomo, :c_utente, "
        "getdate(), :c_utente, getdate(), :fg_tipo_lavorazione, :fg_rientro_materiale, :n_addetti, "
        ":n_qta_pezzi_per_tempo, :n_prezzo_lav_esterna, :fg_utilizzo_materiale, "
        ":dt_inizio_lavorazione_prevista, :dt_fine_lavorazione_prevista, :gg_lead_time, "
        ":gg_lead_time_pianificazione, :gg_lead_time_controllo, :dt_stacco_prevista, "
        ":dt_fine_controllo_prevista, :fg_chiudi_opn, :c_part_program, :fg_tipo_part_program, "
        ":c_part_program1, :c_part_program2, :c_part_program3, :c_part_program4, :c_part_program5, "
        ":c_part_program6)"));
#define KL_MRPATP_IMPOSTA_SQL(kind, n)                                                                       \
    n = FQuery->ParamByName(#n);                                                                             \
    KLImpostaParametro(n, TipoParametro(#kind[0]), data::ParamType::Input);
    KL_PARAMETRI_SALVA_LAVORAZIONE(KL_MRPATP_IMPOSTA_SQL)
#undef KL_MRPATP_IMPOSTA_SQL
}

TKLDASalvaLavorazione::~TKLDASalvaLavorazione() = default;

// ---------------------------------------------------------------- holder

TdtmStoreProcedureMRPATP::TdtmStoreProcedureMRPATP(KLDatabase* PConnessionePrimaria,
                                                   KLDatabase* /*PConnessioneSecondaria*/,
                                                   KLAPPENV* PKLGesAPPENV)
    : FKLGesAPPENV(PKLGesAPPENV), FConnessionePrimaria(PConnessionePrimaria) {
    KLDatabase* p = PConnessionePrimaria;
    stpImpegniOC = std::make_unique<TKLstpImpegniOC>(p);
    stpImpegniMRP = std::make_unique<TKLstpImpegniMRP>(p);
    stpImpegniMRPNoCopia = std::make_unique<TKLstpImpegniMRPNoCopia>(p);
    stpImpegniMRPCopia = std::make_unique<TKLstpImpegniMRPCopia>(p);
    stpImpegniOCATP = std::make_unique<TKLstpImpegniOCATP>(p);
    stpImpegniOCATPVCL = std::make_unique<TKLstpImpegniOCATPVCL>(p);
    stpImpegniOCATPAdd = std::make_unique<TKLstpImpegniOCATPAdd>(p);
    stpInsATPMateriali = std::make_unique<TDMDBInsATPMateriali>(p);
    stpInsATPCarichiRisorse = std::make_unique<TDMDBInsATPCarichiRisorse>(p);
    stpInsATPArticolo = std::make_unique<TDMDBInsATPArticolo>(p);
    stpInsMRPMateriali = std::make_unique<TDMDBInsMRPMateriali>(p);
    stpInsMRPCarichiRisorse = std::make_unique<TDMDBInsMRPCarichiRisorse>(p);
    spdupd_mrp_riga = std::make_unique<TDMDBupd_mrp_riga>(p);
    stpInsFilmatoMateriali = std::make_unique<TDMDBInsFilmatoMateriali>(p);
    daSalvaLavorazione = std::make_unique<TKLDASalvaLavorazione>(p);
}

TdtmStoreProcedureMRPATP::~TdtmStoreProcedureMRPATP() = default;
