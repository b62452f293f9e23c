#include "core/TdtmStoreProcedure.h"

#include "core/KLCreaCampi.h"
#include "core/KLDatabase.h"
#include "core/KLExcW9.h"

using data::FieldType;
using data::ParamType;

// ---------------------------------------------------------------- wrappers

TKLStoredProcWrapper::TKLStoredProcWrapper(KLDatabase* PConnessione, const std::string& PSpName,
                                           std::initializer_list<const char*> PParametri)
    : TObjectW9MT(PConnessione), FQuery(std::make_unique<TStoredProcW9>()) {
    FQuery->SetStoredProcName(PSpName);
    FQuery->SetConnection(PConnessione);
    // The parameters in call order; the call text "{:RETURN_VALUE = CALL <procedure> (:p1, ...)}" is
    // made from them.
    data::Params& params = FQuery->Params();
    KLImpostaParametro(params.Add("RETURN_VALUE"), FieldType::Integer, ParamType::Result);
    for (const char* nome : PParametri)
        params.Add(nome);
    FQuery->PrepareSQL();
}

TKLStoredProcWrapper::~TKLStoredProcWrapper() = default;

data::Param* TKLStoredProcWrapper::Parametro(const char* PNome, FieldType PTipo, ParamType PDirezione) {
    data::Param* p = FQuery->ParamByName(PNome);
    KLImpostaParametro(p, PTipo, PDirezione);
    return p;
}

TstpNuovoProgressivoNumeratore::TstpNuovoProgressivoNumeratore(const std::string& PSpName,
                                                               KLDatabase* PConnessione)
    : TKLStoredProcWrapper(
          PConnessione, PSpName,
          {"c_numeratore", "n_anno", "n_ultimo_protocollo", "esiste_anno", "fg_anno_bloccato"}),
      c_numeratore(Parametro("c_numeratore", FieldType::String)),
      n_anno(Parametro("n_anno", FieldType::Integer)),
      n_ultimo_protocollo(Parametro("n_ultimo_protocollo", FieldType::Integer, ParamType::InputOutput)),
      esiste_anno(Parametro("esiste_anno", FieldType::Integer, ParamType::InputOutput)),
      fg_anno_bloccato(Parametro("fg_anno_bloccato", FieldType::Integer, ParamType::InputOutput)) {}

TKLSPLeggiDatiArticoliDaID::TKLSPLeggiDatiArticoliDaID(const std::string& PSpName, KLDatabase* PConnessione)
    : TKLStoredProcWrapper(PConnessione, PSpName, {"c_articolo", "n_id_interno"}),
      c_articolo(Parametro("c_articolo", FieldType::String)),
      n_id_interno(Parametro("n_id_interno", FieldType::Integer)) {}

TstpAggiornaStorico::TstpAggiornaStorico(KLDatabase* PConnessione)
    : TKLStoredProcWrapper(PConnessione, "w9_sp_agg_storico_ordcli",
                           {"n_anno", "c_numeratore", "n_ordine", "fg_solo_canc"}),
      n_anno(Parametro("n_anno", FieldType::Integer)),
      c_numeratore(Parametro("c_numeratore", FieldType::String)),
      n_ordine(Parametro("n_ordine", FieldType::Integer)),
      fg_solo_canc(Parametro("fg_solo_canc", FieldType::Integer)) {}

TstpUPDColloQTA::TstpUPDColloQTA(KLDatabase* PConnessione)
    : TKLStoredProcWrapper(PConnessione, "w9_sp_upd_piano_qta_collo",
                           {"fg_tipo", "n_anno", "c_numeratore", "n_ordine", "n_riga", "n_progressivo",
                            "n_progressivo_materia", "c_collo", "c_alias_distinta", "n_sequenza_esploso",
                            "n_qta"}),
      fg_tipo(Parametro("fg_tipo", FieldType::Integer)), n_anno(Parametro("n_anno", FieldType::Integer)),
      c_numeratore(Parametro("c_numeratore", FieldType::String)),
      n_ordine(Parametro("n_ordine", FieldType::Integer)), n_riga(Parametro("n_riga", FieldType::Integer)),
      n_progressivo(Parametro("n_progressivo", FieldType::Integer)),
      n_progressivo_materia(Parametro("n_progressivo_materia", FieldType::Integer)),
      c_collo(Parametro("c_collo", FieldType::String)),
      c_alias_distinta(Parametro("c_alias_distinta", FieldType::String)),
      n_sequenza_esploso(Parametro("n_sequenza_esploso", FieldType::Integer)),
      n_qta(Parametro("n_qta", FieldType::Float)) {}

TstoFabbisogniPrevisionali::TstoFabbisogniPrevisionali(KLDatabase* PConnessione)
    : TKLStoredProcWrapper(PConnessione, "w9_sp_impegni_per_data_fb",
                           {"c_articolo", "c_scheda", "c_magazzino", "c_ditta", "fg_secondaria"}) {}

TstpUPDdatamrp::TstpUPDdatamrp(KLDatabase* PConnessione)
    : TKLStoredProcWrapper(PConnessione, "w9_sp_upd_piano_data",
                           {"n_anno", "c_numeratore", "n_ordine", "n_riga", "n_progressivo",
                            "n_progressivo_materia", "n_progressivo_mrp", "dt_fabbisogno",
                            "dt_inizio_fabbisogno"}),
      n_anno(Parametro("n_anno", FieldType::Integer)),
      c_numeratore(Parametro("c_numeratore", FieldType::String)),
      n_ordine(Parametro("n_ordine", FieldType::Integer)), n_riga(Parametro("n_riga", FieldType::Integer)),
      n_progressivo(Parametro("n_progressivo", FieldType::Integer)),
      n_progressivo_materia(Parametro("n_progressivo_materia", FieldType::Integer)),
      n_progressivo_mrp(Parametro("n_progressivo_mrp", FieldType::Integer)),
      dt_fabbisogno(Parametro("dt_fabbisogno", FieldType::DateTime)),
      dt_inizio_fabbisogno(Parametro("dt_inizio_fabbisogno", FieldType::DateTime)) {}

TstpUPDqtaallocataMRP::TstpUPDqtaallocataMRP(KLDatabase* PConnessione)
    : TKLStoredProcWrapper(PConnessione, "w9_sp_upd_piano_qta_allocata",
                           {"n_anno", "c_numeratore", "n_ordine", "n_riga", "n_progressivo",
                            "n_progressivo_materia", "n_progressivo_mrp", "n_qta_allocata",
                            "fg_stato_proposta"}),
      n_anno(Parametro("n_anno", FieldType::Integer)),
      c_numeratore(Parametro("c_numeratore", FieldType::String)),
      n_ordine(Parametro("n_ordine", FieldType::Integer)), n_riga(Parametro("n_riga", FieldType::Integer)),
      n_progressivo(Parametro("n_progressivo", FieldType::Integer)),
      n_progressivo_materia(Parametro("n_progressivo_materia", FieldType::Integer)),
      n_progressivo_mrp(Parametro("n_progressivo_mrp", FieldType::Integer)),
      n_qta_allocata(Parametro("n_qta_allocata", FieldType::Float)),
      fg_stato_proposta(Parametro("fg_stato_proposta", FieldType::Integer)) {}

// ---------------------------------------------------------------- holder

TdtmStoreProcedure::TdtmStoreProcedure(KLDatabase* PConnessionePrimaria, KLDatabase* PConnessioneSecondaria,
                                       KLAPPENV* PKLGesAPPENV, bool PSonoInUnDBRivenditore)
    : FKLGesAPPENV(PKLGesAPPENV), FConnessionePrimaria(PConnessionePrimaria),
      FConnessioneSecondaria(PConnessioneSecondaria), FSonoInUnDBRivenditore(PSonoInUnDBRivenditore) {
    KLDatabase* p = PConnessionePrimaria;
    stpLeggidatiAmm = std::make_unique<TKLSPLeggiDatiArticoliDaID>("w9_sp_leggi_art_amm", p);
    stpLeggidatiGest = std::make_unique<TKLSPLeggiDatiArticoliDaID>("w9_sp_leggi_art_gest", p);
    spLeggidatiSped = std::make_unique<TKLSPLeggiDatiArticoliDaID>("w9_sp_leggi_art_sped", p);
    stpAggiornaStorico = std::make_unique<TstpAggiornaStorico>(p);
    stpUPDColloQTA = std::make_unique<TstpUPDColloQTA>(p);
    stoFabbisogniPrevisionali = std::make_unique<TstoFabbisogniPrevisionali>(p);
    stpUPDdatamrp = std::make_unique<TstpUPDdatamrp>(p);
    stpUPDqtaallocataMRP = std::make_unique<TstpUPDqtaallocataMRP>(p);
    // The numbers are taken on the secondary connection, apart from the caller's main transaction.
    stpNuovoProgressivoNumeratore =
        std::make_unique<TstpNuovoProgressivoNumeratore>("w9_sp_get_ultimo_numero", PConnessioneSecondaria);
    stpNuovoProgressivoNumeratorePers = std::make_unique<TstpNuovoProgressivoNumeratore>(
        "vk_sp_get_ultimo_numero_pers", PConnessioneSecondaria);
    stpLeggiDatiMagArt = std::make_unique<TDMDBLeggiDatiMagArt>(p, PSonoInUnDBRivenditore);
    stpLeggiDatiArticoli = std::make_unique<TDMDBLeggiDatiArticoli>(p, PSonoInUnDBRivenditore);
    stpLeggiDatiMagArtATP = std::make_unique<TDMDBLeggiDatiMagArtATP>(p);
    stpLeggiDatiArticoliATP = std::make_unique<TDMDBLeggiDatiArticoliATP>(p);
    stpLeggiDatiMagArtBase = std::make_unique<TDMDBLeggiDatiMagArtBase>(p);
    stpLeggiDatiArticoliBase = std::make_unique<TDMDBLeggiDatiArticoliBase>(p);
    stpLeggiDatiMagArtMRP = std::make_unique<TDMDBLeggiDatiMagArtMRP>(p);
    stpLeggiDatiArticoliMRP = std::make_unique<TDMDBLeggiDatiArticoliMRP>(p);
    stpLeggiDatiMagArtEsp = std::make_unique<TDMDBLeggiDatiMagArtEsp>(p, PSonoInUnDBRivenditore);
    stpLeggiDatiArticoliEsp = std::make_unique<TDMDBLeggiDatiArticoliEsp>(p, PSonoInUnDBRivenditore);
    stpLeggiDatiMagArtMag = std::make_unique<TDMDBLeggiDatiMagArtMAG>(p);
    stpLeggiDatiArticoliMag = std::make_unique<TDMDBLeggiDatiArticoliMAG>(p);
    stpLeggiDatiMagArtOrd = std::make_unique<TDMDBLeggiDatiMagArtORD>(p);
    stpLeggiDatiArticoliOrd = std::make_unique<TDMDBLeggiDatiArticoliORD>(p);
    stpLeggiDatiMagArtCol = std::make_unique<TDMDBLeggiDatiMagArtCOL>(p);
    stpLeggiDatiArticoliCol = std::make_unique<TDMDBLeggiDatiArticoliCOL>(p);
}

TdtmStoreProcedure::~TdtmStoreProcedure() = default;

int TdtmStoreProcedure::GetUltimoNumero(const std::string& Pc_numeratore, int Pn_anno, bool& PEsisteAnno) {
    return UltimoNumero(*stpNuovoProgressivoNumeratore, Pc_numeratore, Pn_anno, PEsisteAnno);
}

int TdtmStoreProcedure::GetUltimoNumeroPers(const std::string& Pc_numeratore, int Pn_anno,
                                            bool& PEsisteAnno) {
    return UltimoNumero(*stpNuovoProgressivoNumeratorePers, Pc_numeratore, Pn_anno, PEsisteAnno);
}

int TdtmStoreProcedure::UltimoNumero(TstpNuovoProgressivoNumeratore& stp, const std::string& Pc_numeratore,
                                     int Pn_anno, bool& PEsisteAnno) {
    stp.c_numeratore->SetAsAnsiString(Pc_numeratore);
    stp.n_anno->SetAsInteger(Pn_anno);
    stp.n_ultimo_protocollo->SetAsInteger(0);
    stp.esiste_anno->SetAsInteger(-1);
    stp.fg_anno_bloccato->SetAsInteger(0);
    stp.Query()->ExecProc();
    int risultato = stp.n_ultimo_protocollo->AsInteger();
    PEsisteAnno = stp.esiste_anno->AsInteger() != -1;
    if (stp.fg_anno_bloccato->AsInteger() == 1)
        throw KLExcW9(FConnessionePrimaria, FKLGesAPPENV, ClassName, 108750, {Pc_numeratore, Pn_anno});
    return risultato;
}
