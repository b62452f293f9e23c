#include "core/TKLBFGestoreDettaglioPrezzi.h"

#include "core/KLDBUtili.h"
#include "core/KLDatabase.h"
#include "core/TQueryW9.h"
#include "core/TStoredProcW9.h"
#include "platform/data/SqlCatalog.h"
#include "platform/rtl/Exception.h"

namespace {

const char* const SqlDettaglioPrezzi = KL_SQL(
    "SELECT A.fg_tipo, A.c_dettaglio_prezzi, B.n_ordinamento, A.fg_attivo, B.fg_visibile, "
    "B.fg_tipo_posizione, B.store, B.fg_scorpora, B.fg_iva, B.fg_sconto_finanziario FROM "
    "master_dettaglio_prezzi A, tab_dettaglio_prezzi B WHERE A.c_dettaglio_prezzi = B.c_dettaglio_prezzi");
const char* const SqlPersonalizzati = KL_SQL(
    "SELECT B.fg_tipo, B.c_dettaglio_prezzi, B.n_ordinamento, B.fg_visibile, B.fg_tipo_posizione, B.store, "
    "B.fg_scorpora, B.fg_iva, B.fg_sconto_finanziario FROM tab_dettaglio_prezzi B WHERE B.fg_tipo >= "
    ":fg_tipo");

// Fills a record from the current row (fg_attivo only when the query has it).
TRDettaglioPrezzi ReadDetail(const TQueryW9& q) {
    TRDettaglioPrezzi d;
    d.c_dettaglio_prezzi = q.FieldByName("c_dettaglio_prezzi")->AsString();
    d.fg_tipo = q.FieldByName("fg_tipo")->AsInteger();
    d.n_ordinamento = q.FieldByName("n_ordinamento")->AsInteger();
    if (auto* f = q.FindField("fg_attivo")) d.fg_attivo = f->AsInteger();
    d.fg_visibile = q.FieldByName("fg_visibile")->AsInteger();
    d.fg_tipo_posizione = q.FieldByName("fg_tipo_posizione")->AsInteger();
    d.fg_scorpora = q.FieldByName("fg_scorpora")->AsInteger();
    d.fg_iva = q.FieldByName("fg_iva")->AsInteger();
    d.fg_sconto_finanziario = q.FieldByName("fg_sconto_finanziario")->AsInteger();
    return d;
}

} // namespace

TDettaglioPrezzi::TDettaglioPrezzi(KLDatabase* PConnessionePrimaria, const std::string& PStore)
    : TObjectW9MT(PConnessionePrimaria) {
    if (PStore.empty()) return;
    if (!IsValidProcedureName(PStore))
        throw rtl::Exception("Nome di procedura non valido per il dettaglio prezzi: " + PStore);
    Store = std::make_unique<TStoredProcW9>();
    Store->SetConnection(PConnessionePrimaria);
    Store->SetStoredProcName(PStore);
    // The procedure is named by the price-detail kind's row, so the call text is built here.
    Store->SQL.Add(KL_SQL_PART("{:RETURN_VALUE = CALL ") + PStore +
                   " (:n_anno, :c_numeratore, :n_ordine, :n_riga, :n_progressivo, :n_sequenza_esploso, "
                   ":fg_testata)} ");
    auto dichiara = [this](const char* nome, data::FieldType tipo, data::ParamType verso) {
        data::Param* p = Store->ParamByName(nome);
        p->SetDataType(tipo);
        p->SetParamType(verso);
        return p;
    };
    RETURN_VALUE = dichiara("RETURN_VALUE", data::FieldType::Integer, data::ParamType::Result);
    n_anno = dichiara("n_anno", data::FieldType::Integer, data::ParamType::Input);
    c_numeratore = dichiara("c_numeratore", data::FieldType::String, data::ParamType::Input);
    n_ordine = dichiara("n_ordine", data::FieldType::Integer, data::ParamType::Input);
    n_riga = dichiara("n_riga", data::FieldType::Integer, data::ParamType::Input);
    n_progressivo = dichiara("n_progressivo", data::FieldType::Integer, data::ParamType::Input);
    n_sequenza_esploso = dichiara("n_sequenza_esploso", data::FieldType::Integer, data::ParamType::Input);
    fg_testata = dichiara("fg_testata", data::FieldType::Integer, data::ParamType::Input);
    Store->AfterOpen = [this](data::Dataset& d) {
        Fn_valore = d.FindField("n_valore");
        Fn_valore_condizione = d.FindField("n_valore_condizione");
        Fn_valore_manuale = d.FindField("n_valore_manuale");
        Fds_dettaglio = d.FindField("ds_dettaglio");
        Fn_valore_imponibile = d.FindField("n_valore_imponibile");
        Ffg_regola_calcolo = d.FindField("fg_regola_calcolo");
        Ffg_scontato = d.FindField("fg_scontato");
        Fc_campo_chiave = d.FindField("c_campo_chiave");
    };
}

TDettaglioPrezzi::~TDettaglioPrezzi() = default;

TKLBFGestoreDettaglioPrezzi::TKLBFGestoreDettaglioPrezzi(KLDatabase* PConnessionePrimaria)
    : TObjectW9MT(PConnessionePrimaria) {}

TKLBFGestoreDettaglioPrezzi::~TKLBFGestoreDettaglioPrezzi() = default;

TRDettaglioPrezzi* TKLBFGestoreDettaglioPrezzi::RecordDaTipo(int fg_tipo) {
    switch (fg_tipo) {
    case tdpPrezzoListinoCorrente:
        return &PrezzoListinoCorrente;
    case tdpSovrapprezzoListinoCorrente:
        return &SovrapprezzoListinoCorrente;
    case tdpPrezzoListinoImposto:
        return &PrezzoListinoImposto;
    case tdpSovrapprezzoListinoImposto:
        return &SovrapprezzoListinoImposto;
    case tdpSovrapprezzoManualeImposto:
        return &SovrapprezzoManualeImposto;
    case tdpSovrapprezzoManuale:
        return &SovrapprezzoManuale;
    case tdpSovrapprezzoCampagna:
        return &SovrapprezzoCampagna;
    case tdpSovrapprezzoManualeVarianti:
        return &SovrapprezzoManualeVarianti;
    case tdpIvaTotale:
        return &IvaTotale;
    case tdpIvaRAE:
        return &IvaRAE;
    case tdpIvaSpese:
        return &IvaSpese;
    case tdpIva:
        return &Iva;
    case tdpPrezzoEsterno:
        return &PrezzoEsterno;
    case tdpPrezzoNettoEsterno:
        return &PrezzoNettoEsterno;
    case tdpCoefficenteListino:
        return &CoefficenteListino;
    case tdpScontoListino1:
        return &ScontoListino1;
    case tdpScontoListino2:
        return &ScontoListino2;
    case tdpScontoListino3:
        return &ScontoListino3;
    case tdpTotaleSconti:
        return &TotaleSconti;
    case tdpPrezzoListinoMasterCorrente:
        return &PrezzoListinoMasterCorrente;
    case tdpSovrapprezzoListinoMasterCorrente:
        return &SovrapprezzoListinoMasterCorrente;
    case tdpPrezzoListinoMasterImposto:
        return &PrezzoListinoMasterImposto;
    case tdpSovrapprezzoListinoMasterImposto:
        return &SovrapprezzoListinoMasterImposto;
    case tdpPrezzoListinoMaster:
        return &PrezzoListinoMaster;
    case tdpSovrapprezzoListinoMaster:
        return &SovrapprezzoListinoMaster;
    case tdpPrezzoListinoDeltaPuntiCorrente:
        return &PrezzoListinoDeltaPuntiCorrente;
    case tdpSovrapprezzoListinoDeltaPuntiCorrente:
        return &SovrapprezzoListinoDeltaPuntiCorrente;
    case tdpPrezzoListinoDeltaPuntiImposto:
        return &PrezzoListinoDeltaPuntiImposto;
    case tdpSovrapprezzoListinoDeltaPuntiImposto:
        return &SovrapprezzoListinoDeltaPuntiImposto;
    case tdpPrezzoListinoDeltaPunti:
        return &PrezzoListinoDeltaPunti;
    case tdpSovrapprezzoListinoDeltaPunti:
        return &SovrapprezzoListinoDeltaPunti;
    default:
        if (fg_tipo >= tdpSconto1 && fg_tipo <= tdpSconto10) return &Sconto[fg_tipo - tdpSconto1];
        return nullptr;
    }
}

void TKLBFGestoreDettaglioPrezzi::Carica() {
    TQueryW9 q;
    q.SetConnection(FConnessionePrimaria);
    q.SQL.SetText(SqlDettaglioPrezzi);
    q.Open();
    for (q.First(); !q.Eof(); q.Next()) {
        const TRDettaglioPrezzi d = ReadDetail(q);
        if (d.fg_tipo >= tdpPrimoPersonalizzato) {
            auto p =
                std::make_unique<TDettaglioPrezzi>(FConnessionePrimaria, q.FieldByName("store")->AsString());
            p->Dettaglio = d;
            ListaPersonalizzati.push_back(std::move(p));
            continue;
        }
        TRDettaglioPrezzi* r = RecordDaTipo(d.fg_tipo);
        if (r == nullptr) continue;
        *r = d;
        if (d.fg_tipo == tdpTotaleSconti && d.fg_attivo == 1) Ffg_dettaglio_sconti_attivo = true;
        if (d.fg_tipo >= tdpSconto1 && d.fg_tipo <= tdpSconto10 && d.fg_attivo == 1)
            Ffg_dettaglio_sconti_riga_attivo = true;
    }
}

const std::vector<std::unique_ptr<TDettaglioPrezzi>>& TKLBFGestoreDettaglioPrezzi::ListaPersonalizzatiVCL() {
    if (FListaPersonalizzatiVCL == nullptr) {
        TQueryW9 q;
        q.SetConnection(FConnessionePrimaria);
        q.SQL.SetText(SqlPersonalizzati);
        q.ParamByName("fg_tipo")->SetAsInteger(tdpPrimoPersonalizzato);
        q.Open();
        auto lista = std::make_unique<std::vector<std::unique_ptr<TDettaglioPrezzi>>>();
        for (q.First(); !q.Eof(); q.Next()) {
            auto p =
                std::make_unique<TDettaglioPrezzi>(FConnessionePrimaria, q.FieldByName("store")->AsString());
            p->Dettaglio = ReadDetail(q);
            p->Dettaglio.fg_attivo = 1;
            lista->push_back(std::move(p));
        }
        FListaPersonalizzatiVCL = std::move(lista);
    }
    return *FListaPersonalizzatiVCL;
}
