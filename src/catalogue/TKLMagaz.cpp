#include "catalogue/TKLMagaz.h"

#include "core/KLDatabase.h"
#include "core/KLExcW9.h"
#include "core/TKLGestoreConnessioni.h"
#include "core/TQueryW9.h"
#include "platform/data/SqlCatalog.h"
#include "platform/rtl/Format.h"

#include <map>

namespace {

// The consumption history: its table for each kind of history, the quantity, the sheet
// condition (primary sheet, or the secondary sheet of the association row).
KL_SQL_SAMPLE(
    "SELECT S.c_scheda_tecnica, S.n_anno_progressivo, MSP.dt_inizio_gestione, "
    "S.n_qta_scarico_normale tot_qta FROM ord_storico S "
    "INNER JOIN articolo_scheda_tecnica AST ON AST.c_magazzino_ast = S.c_magazzino "
    "AND AST.c_articolo = S.c_articolo AND AST.c_scheda = S.c_scheda_tecnica "
    "LEFT JOIN mag_saldi_primari MSP ON MSP.c_ditta = S.c_ditta AND MSP.c_magazzino = S.c_magazzino "
    "AND MSP.c_articolo = S.c_articolo AND MSP.c_scheda_tecnica = S.c_scheda_tecnica "
    "AND MSP.c_ditta IN (SELECT MM.c_ditta FROM mag_master MM WHERE MM.fg_gestione_saldi_primari = 1) "
    "WHERE S.c_ditta = :ditta AND S.c_magazzino = :magazzino AND S.c_articolo = :articolo "
    "AND S.n_anno_progressivo >= :min AND S.n_anno_progressivo <= :max "
    "AND S.c_scheda_tecnica = :c_scheda_tecnica "
    "ORDER BY S.c_scheda_tecnica, S.n_anno_progressivo, MSP.dt_inizio_gestione");
KL_SQL_SAMPLE(
    "SELECT S.c_scheda_tecnica, S.n_anno_progressivo, MSP.dt_inizio_gestione, "
    "S.n_qta_scarico_normale + S.n_qta_scarico_occasionale tot_qta FROM mag_car_sca_storico S "
    "INNER JOIN articolo_scheda_tecnica AST ON AST.c_magazzino_ast = S.c_magazzino "
    "AND AST.c_articolo = S.c_articolo AND AST.c_scheda = S.c_scheda_tecnica "
    "LEFT JOIN mag_saldi_primari MSP ON MSP.c_ditta = S.c_ditta AND MSP.c_magazzino = S.c_magazzino "
    "AND MSP.c_articolo = S.c_articolo AND MSP.c_scheda_tecnica = S.c_scheda_tecnica "
    "AND MSP.c_ditta IN (SELECT MM.c_ditta FROM mag_master MM WHERE MM.fg_gestione_saldi_primari = 1) "
    "WHERE S.c_ditta = :ditta AND S.c_magazzino = :magazzino AND S.c_articolo = :articolo "
    "AND S.n_anno_progressivo >= :min AND S.n_anno_progressivo <= :max "
    "AND AST.c_scheda_secondaria = :c_scheda_tecnica "
    "ORDER BY S.c_scheda_tecnica, S.n_anno_progressivo, MSP.dt_inizio_gestione");

const char* TabellaStorico(TTipoStorico tipo) {
    switch (tipo) {
    case tsOrdinato:
        return KL_SQL_PART("ord_storico");
    case tsCarSca:
        return KL_SQL_PART("mag_car_sca_storico");
    case tsSpedito:
    case tsFatturato:
        break;
    }
    return nullptr;
}

const char* NomeStorico(TTipoStorico tipo) {
    switch (tipo) {
    case tsOrdinato:
        return "tsOrdinato";
    case tsSpedito:
        return "tsSpedito";
    case tsFatturato:
        return "tsFatturato";
    case tsCarSca:
        return "tsCarSca";
    }
    return "?";
}

std::string TestoStorico(const char* tabella, bool parziale, bool primario) {
    std::string sql =
        KL_SQL_PART("SELECT S.c_scheda_tecnica, S.n_anno_progressivo, MSP.dt_inizio_gestione, ");
    sql += parziale ? KL_SQL_PART("S.n_qta_scarico_normale tot_qta ")
                    : KL_SQL_PART("S.n_qta_scarico_normale + S.n_qta_scarico_occasionale tot_qta ");
    sql += KL_SQL_PART("FROM ");
    sql += tabella;
    sql += KL_SQL_PART(
        " S INNER JOIN articolo_scheda_tecnica AST ON AST.c_magazzino_ast = S.c_magazzino "
        "AND AST.c_articolo = S.c_articolo AND AST.c_scheda = S.c_scheda_tecnica "
        "LEFT JOIN mag_saldi_primari MSP ON MSP.c_ditta = S.c_ditta AND MSP.c_magazzino = S.c_magazzino "
        "AND MSP.c_articolo = S.c_articolo AND MSP.c_scheda_tecnica = S.c_scheda_tecnica "
        "AND MSP.c_ditta IN (SELECT MM.c_ditta FROM mag_master MM WHERE MM.fg_gestione_saldi_primari = 1) "
        "WHERE S.c_ditta = :ditta AND S.c_magazzino = :magazzino AND S.c_articolo = :articolo "
        "AND S.n_anno_progressivo >= :min AND S.n_anno_progressivo <= :max ");
    sql += primario ? KL_SQL_PART("AND S.c_scheda_tecnica = :c_scheda_tecnica ")
                    : KL_SQL_PART("AND AST.c_scheda_secondaria = :c_scheda_tecnica ");
    sql += KL_SQL_PART("ORDER BY S.c_scheda_tecnica, S.n_anno_progressivo, MSP.dt_inizio_gestione");
    return sql;
}

} // namespace

TKLMagaz::TKLMagaz(TKLGestoreConnessioni* PGestoreConnessioni)
    : TObjectW9MTest(PGestoreConnessioni), FTrend(std::make_unique<TKLTrend>(PGestoreConnessioni)),
      FqrySchedaSecondaria(std::make_unique<TQueryW9>()) {
    FqrySchedaSecondaria->SetConnection(FGestoreConnessioni->ConnessionePrimaria());
    FqrySchedaSecondaria->SQL.Add(
        KL_SQL("SELECT c_scheda_secondaria FROM articolo_scheda_tecnica WHERE c_magazzino_ast = :c_magazzino "
               "AND c_articolo = :c_articolo AND c_scheda = :c_scheda "));
}

TKLMagaz::~TKLMagaz() = default;

void TKLMagaz::Errore(int Messaggio, std::initializer_list<rtl::Variant> Parametri,
                      const std::exception* Interna) const {
    throw KLExcW9(FGestoreConnessioni->ConnessionePrimaria(), FGestoreConnessioni->KLGesAPPENV(), ClassName,
                  Messaggio, Parametri, Interna);
}

void TKLMagaz::NonDisponibile(const char* PCosa) const {
    Errore(100047, {std::string("TKLMagaz: ") + PCosa +
                    " NON DISPONIBILE: IL CALCOLO DELLA SCHEDA SECONDARIA "
                    "DI MAGAZZINO NON E' ANCORA PRESENTE"});
}

bool TKLMagaz::Cambia(rtl::Variant& PCampo, const rtl::Variant& PValore) {
    if (PCampo == PValore) return false;
    PCampo = PValore;
    return true;
}

// ---------------------------------------------------------------- article, sheets and warehouse

void TKLMagaz::DimenticaArticolo() {
    F_griglia_mag = rtl::Variant();
    F_scheda_secondaria = rtl::Variant();
    F_CMG = rtl::Variant();
}

void TKLMagaz::Set_c_articolo(const rtl::Variant& Value) {
    if (Cambia(F_c_articolo, Value)) DimenticaArticolo();
}

const rtl::Variant& TKLMagaz::scheda_primaria() const {
    if (F_scheda_primaria.IsNull()) Errore(106320, {});
    return F_scheda_primaria;
}

void TKLMagaz::Set_scheda_primaria(const rtl::Variant& Value) {
    if (Cambia(F_scheda_primaria, Value)) DimenticaArticolo();
}

const rtl::Variant& TKLMagaz::scheda_secondaria() {
    if (!F_scheda_secondaria.IsNull()) return F_scheda_secondaria;
    if (F_scheda_primaria.IsNull() || F_c_articolo.IsNull() || F_c_magazzino.IsNull())
        Errore(106321, {F_c_magazzino, F_raggr_magazzino, F_c_articolo, F_scheda_primaria});
    TQueryW9& q = *FqrySchedaSecondaria;
    q.Close();
    q.ParamByName("c_magazzino")->SetAsAnsiString(F_c_magazzino.AsString());
    q.ParamByName("c_articolo")->SetAsAnsiString(F_c_articolo.AsString());
    q.ParamByName("c_scheda")->SetAsAnsiString(F_scheda_primaria.AsString());
    q.Open();
    const bool trovata = !q.Eof();
    const std::string scheda = trovata ? q.FieldByName("c_scheda_secondaria")->AsString() : std::string();
    q.Close();
    F_scheda_secondaria = trovata ? scheda : CalcolaSecondaria();
    return F_scheda_secondaria;
}

void TKLMagaz::Set_scheda_secondaria(const rtl::Variant& Value) {
    if (Cambia(F_scheda_secondaria, Value)) F_CMG = rtl::Variant();
}

const rtl::Variant& TKLMagaz::griglia_mag() {
    if (F_griglia_mag.IsNull()) NonDisponibile("griglia_mag");
    return F_griglia_mag;
}

void TKLMagaz::Set_griglia_mag(const rtl::Variant& Value) {
    if (Cambia(F_griglia_mag, Value)) F_scheda_secondaria = rtl::Variant();
}

const rtl::Variant& TKLMagaz::raggr_magazzino() {
    if (F_raggr_magazzino.IsNull()) NonDisponibile("raggr_magazzino");
    return F_raggr_magazzino;
}

void TKLMagaz::Set_raggr_magazzino(const rtl::Variant& Value) {
    if (Cambia(F_raggr_magazzino, Value)) F_scheda_secondaria = rtl::Variant();
}

std::string TKLMagaz::CalcolaSecondaria() {
    NonDisponibile("CalcolaSecondaria");
}

// ---------------------------------------------------------------- consumption statistics

void TKLMagaz::Set_tabella(TTipoStorico Value) {
    if (F_tabella == Value) return;
    F_tabella = Value;
    F_CMG = rtl::Variant();
}

void TKLMagaz::Set_anno(const rtl::Variant& Value) {
    if (Cambia(F_anno, Value) || F_anno.IsNull()) F_CMG = rtl::Variant();
}

void TKLMagaz::Set_anno1(const rtl::Variant& Value) {
    if (Cambia(F_anno1, Value) || F_anno1.IsNull()) F_CMG = rtl::Variant();
}

void TKLMagaz::Set_min(const rtl::Variant& Value) {
    if (Cambia(F_min, Value)) F_CMG = rtl::Variant();
}

void TKLMagaz::Set_max(const rtl::Variant& Value) {
    if (Cambia(F_max, Value)) F_CMG = rtl::Variant();
}

void TKLMagaz::Set_parziale(bool Value) {
    if (F_parziale == Value) return;
    F_parziale = Value;
    F_CMG = rtl::Variant();
}

void TKLMagaz::Set_primario(bool Value) {
    if (F_primario == Value) return;
    F_primario = Value;
    F_CMG = rtl::Variant();
}

const rtl::Variant& TKLMagaz::CMG() {
    if (!F_CMG.IsNull()) return F_CMG;
    try {
        F_CMG = CalcolaCMG();
    } catch (const std::exception& e) {
        FTrend->Svuota();
        Errore(106326, {}, &e);
    }
    return F_CMG;
}

namespace {

// A value the statistics need, as an integer from PMinimo to PMassimo.
int32_t Intero(const rtl::Variant& PValore, const char* PNome, int32_t PMinimo, int32_t PMassimo) {
    if (PValore.IsNull())
        throw rtl::Exception(std::string("DATO MANCANTE PER IL CALCOLO DEL C.M.G.: ") + PNome);
    int32_t valore = 0;
    bool valido = true;
    try {
        valore = PValore.AsInteger();
    } catch (const rtl::EConvertError&) {
        valido = false;
    }
    if (!valido || valore < PMinimo || valore > PMassimo)
        throw rtl::Exception(std::string("DATO NON VALIDO PER IL CALCOLO DEL C.M.G.: ") + PNome + " = " +
                             PValore.AsString() + " (UN INTERO DA " + rtl::IntToStr(PMinimo) + " A " +
                             rtl::IntToStr(PMassimo) + ")");
    return valore;
}

std::string Testo(const rtl::Variant& PValore, const char* PNome) {
    if (PValore.IsNull())
        throw rtl::Exception(std::string("DATO MANCANTE PER IL CALCOLO DEL C.M.G.: ") + PNome);
    return PValore.AsString();
}

} // namespace

double TKLMagaz::CalcolaCMG() {
    const char* tabella = TabellaStorico(F_tabella);
    if (tabella == nullptr)
        throw rtl::Exception(std::string("NESSUNO STORICO PER IL CALCOLO DEL C.M.G. DI TIPO ") +
                             NomeStorico(F_tabella));
    const int da = Intero(F_anno, "anno", 1, 9999) * 100 + Intero(F_min, "min", 1, 53);
    const int a = Intero(F_anno1, "anno1", 1, 9999) * 100 + Intero(F_max, "max", 1, 53);
    const int32_t ditta = Intero(F_c_ditta, "c_ditta", INT32_MIN, INT32_MAX);
    const std::string magazzino = Testo(F_c_magazzino, "c_magazzino");
    const std::string articolo = Testo(F_c_articolo, "c_articolo");
    const std::string scheda = F_primario ? scheda_primaria().AsString() : scheda_secondaria().AsString();

    TQueryW9 q;
    q.SetConnection(FGestoreConnessioni->ConnessionePrimaria());
    q.SQL.Add(TestoStorico(tabella, F_parziale, F_primario));
    q.ParamByName("ditta")->SetAsInteger(ditta);
    q.ParamByName("magazzino")->SetAsAnsiString(magazzino);
    q.ParamByName("articolo")->SetAsAnsiString(articolo);
    q.ParamByName("min")->SetAsInteger(da);
    q.ParamByName("max")->SetAsInteger(a);
    q.ParamByName("c_scheda_tecnica")->SetAsAnsiString(scheda);
    q.Open();

    FTrend->PreparaFinestre(a);
    double risultato = 0;
    double giorni = 0;
    std::string schedaPrecedente;
    bool primaRiga = true;
    std::map<int, double> giorniDa; // days counted from each start, asked once per computation
    const data::Field* fScheda = q.FieldByName("c_scheda_tecnica");
    const data::Field* fPeriodo = q.FieldByName("n_anno_progressivo");
    const data::Field* fInizio = q.FieldByName("dt_inizio_gestione");
    const data::Field* fQta = q.FieldByName("tot_qta");
    for (q.First(); !q.Eof(); q.Next()) {
        const std::string schedaRiga = fScheda->AsString();
        if (primaRiga || schedaRiga != schedaPrecedente) {
            int inizio = da;
            if (!fInizio->IsNull()) {
                const int periodoInizio = FTrend->PeriodoDiData(fInizio->AsDateTime());
                if (periodoInizio > da) inizio = periodoInizio;
            }
            auto it = giorniDa.find(inizio);
            if (it == giorniDa.end()) it = giorniDa.emplace(inizio, GiorniCMG(inizio, a)).first;
            giorni = it->second;
            schedaPrecedente = schedaRiga;
            primaRiga = false;
        }
        const double qta = fQta->AsFloat();
        if (giorni != 0) risultato += qta / giorni;
        if (qta != 0) FTrend->Aggiungi(fPeriodo->AsInteger(), qta);
    }
    return risultato;
}

double TKLMagaz::GiorniCMG(int PDaPeriodo, int PAPeriodo) {
    TQueryW9 q;
    q.SetConnection(FGestoreConnessioni->ConnessionePrimaria());
    q.SQL.Add(KL_SQL("SELECT SUM(gg_per_cmg) tot_gg_cmg FROM calendario_settimana_storico  WHERE "
                     "n_anno_progressivo >= :DaPeriodo   AND n_anno_progressivo <= :APeriodo "));
    q.ParamByName("DaPeriodo")->SetAsInteger(PDaPeriodo);
    q.ParamByName("APeriodo")->SetAsInteger(PAPeriodo);
    q.Open();
    return q.Eof() ? 0 : q.FieldByName("tot_gg_cmg")->AsFloat();
}
