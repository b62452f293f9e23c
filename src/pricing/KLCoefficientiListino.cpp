#include "pricing/KLCoefficientiListino.h"

#include "core/KLAPPENV.h"
#include "core/KLExcW9.h"
#include "core/KLMessaggio.h"
#include "core/TKLGesDatiAziendali.h"
#include "core/TKLGestoreConnessioni.h"
#include "core/TQueryW9.h"
#include "core/tstringlistW9.h"
#include "platform/data/SqlCatalog.h"
#include "platform/rtl/Strings.h"
#include "pricing/TKLtyDeltaPunti.h"

#include <string>

namespace {

const char* const NomeUnita = "KLCoefficientiListino";

// The query up to the list of the sheet's category groups, then the list of its values, then
// the order: the first row is the most specific (specific codes before "*", a customer before 0).
const char* const SqlTesta = KL_SQL_PART(
    "SELECT TOP 1 formula, n_coefficente_presente, c_sconto1_presente,c_sconto2_presente, "
    "c_sconto3_presente,n_coefficente_futuro , c_sconto1_futuro,c_sconto2_futuro, "
    "c_sconto3_futuro,n_coefficente_passato_1, c_sconto1_passato_1,c_sconto2_passato_1, "
    "c_sconto3_passato_1,n_coefficente_passato_2, c_sconto1_passato_2,c_sconto2_passato_2, "
    "c_sconto3_passato_2,D.dt_rilascio_editoriale, D.dt_rilascio_listino, "
    "D.dt_rilascio_edt_passato_1,D.dt_rilascio_lst_passato_1, D.dt_rilascio_edt_passato_2, "
    "D.dt_rilascio_lst_passato_2,D.dt_rilascio_edt_passato_3, D.dt_rilascio_lst_passato_3, "
    "A.fg_applica_coefficente, A.fg_applica_coefficente_sp FROM listino_coefficenti A LEFT JOIN "
    "rilasci_listino D ON A.c_listino = D.c_listino AND D.fg_tipo_rilascio = :fg_tipo_rilascio, "
    "art_generali B, tab_formule_arrotondamenti F WHERE B.c_articolo = :c_articolo  AND A.c_formula = "
    "F.c_formula  AND A.c_gruppo_appartenenza IN (B.c_gruppo_appartenenza, :ChiaveNeutra)  AND "
    "A.c_gruppo_listino IN (B.c_gruppo_listino, :ChiaveNeutra)  AND A.c_listino IN (:c_listino, "
    ":ChiaveNeutra)  AND A.c_area_listino IN (:c_area_listino, :ChiaveNeutra)  AND A.c_cliente IN "
    "(:c_cliente, 0)  AND A.c_marchio IN (:c_marchio, :ChiaveNeutra)  AND A.c_valuta IN (:c_valuta, "
    ":ChiaveNeutra, :Lire)  AND A.c_famiglia IN (:c_famiglia, :ChiaveNeutra)  AND A.c_modello IN "
    "(:c_modello, :ChiaveNeutra)  AND ((A.dt_validita_da <= :dt_acquisizione) OR (A.dt_validita_da IS "
    "NULL))   AND ((A.dt_validita_a >= :dt_acquisizione) OR (A.dt_validita_a IS NULL))   AND "
    "A.c_gruppo_categoria IN (:ChiaveNeutra ");
const char* const SqlValori = KL_SQL_PART(")   AND A.c_valore IN (:ChiaveNeutra ");
const char* const SqlOrdine = KL_SQL_PART(
    ") ORDER BY A.n_ordinamento DESC, A.c_listino DESC, A.c_valuta DESC, A.c_area_listino "
    "DESC,A.c_cliente DESC, A.c_marchio DESC, A.c_famiglia DESC, A.c_modello DESC,A.c_gruppo_listino "
    "DESC, A.c_gruppo_categoria DESC, A.c_valore DESC, A.c_gruppo_appartenenza DESC, A.dt_validita_da, "
    "A.dt_validita_a, A.n_progressivo ");
KL_SQL_SAMPLE(
    "SELECT TOP 1 formula, n_coefficente_presente, c_sconto1_presente,c_sconto2_presente, "
    "c_sconto3_presente,n_coefficente_futuro , c_sconto1_futuro,c_sconto2_futuro, "
    "c_sconto3_futuro,n_coefficente_passato_1, c_sconto1_passato_1,c_sconto2_passato_1, "
    "c_sconto3_passato_1,n_coefficente_passato_2, c_sconto1_passato_2,c_sconto2_passato_2, "
    "c_sconto3_passato_2,D.dt_rilascio_editoriale, D.dt_rilascio_listino, "
    "D.dt_rilascio_edt_passato_1,D.dt_rilascio_lst_passato_1, D.dt_rilascio_edt_passato_2, "
    "D.dt_rilascio_lst_passato_2,D.dt_rilascio_edt_passato_3, D.dt_rilascio_lst_passato_3, "
    "A.fg_applica_coefficente, A.fg_applica_coefficente_sp FROM listino_coefficenti A LEFT JOIN "
    "rilasci_listino D ON A.c_listino = D.c_listino AND D.fg_tipo_rilascio = :fg_tipo_rilascio, "
    "art_generali B, tab_formule_arrotondamenti F WHERE B.c_articolo = :c_articolo  AND A.c_formula = "
    "F.c_formula  AND A.c_gruppo_appartenenza IN (B.c_gruppo_appartenenza, :ChiaveNeutra)  AND "
    "A.c_gruppo_listino IN (B.c_gruppo_listino, :ChiaveNeutra)  AND A.c_listino IN (:c_listino, "
    ":ChiaveNeutra)  AND A.c_area_listino IN (:c_area_listino, :ChiaveNeutra)  AND A.c_cliente IN "
    "(:c_cliente, 0)  AND A.c_marchio IN (:c_marchio, :ChiaveNeutra)  AND A.c_valuta IN (:c_valuta, "
    ":ChiaveNeutra, :Lire)  AND A.c_famiglia IN (:c_famiglia, :ChiaveNeutra)  AND A.c_modello IN "
    "(:c_modello, :ChiaveNeutra)  AND ((A.dt_validita_da <= :dt_acquisizione) OR (A.dt_validita_da IS "
    "NULL))   AND ((A.dt_validita_a >= :dt_acquisizione) OR (A.dt_validita_a IS NULL))   AND "
    "A.c_gruppo_categoria IN (:ChiaveNeutra , :c_0_gruppo, :c_1_gruppo)   AND A.c_valore IN (:ChiaveNeutra "
    ", :c_0_valore, :c_1_valore) ORDER BY A.n_ordinamento DESC, A.c_listino DESC, A.c_valuta DESC, "
    "A.c_area_listino DESC,A.c_cliente DESC, A.c_marchio DESC, A.c_famiglia DESC, A.c_modello "
    "DESC,A.c_gruppo_listino DESC, A.c_gruppo_categoria DESC, A.c_valore DESC, A.c_gruppo_appartenenza "
    "DESC, A.dt_validita_da, A.dt_validita_a, A.n_progressivo ");

// Releases of the list's coefficients.
constexpr int32_t TipoRilascioCoefficienti = 2;

// The name of parameter i of a generated list: "c_" + i + suffix.
std::string NomeParametro(int i, const char* suffisso) {
    return "c_" + std::to_string(i) + suffisso;
}

// Closes the shared query on every way out.
struct ChiudiQuery {
    TQueryW9& query;
    ~ChiudiQuery() { query.Close(); }
};

} // namespace

double PriceConversion::ConvertAndRound(double value, const RoundingEvaluator& evaluate) const {
    const double converted = value * coefficient;
    return roundingFormula.empty() ? converted : evaluate(roundingFormula, converted);
}

double PriceConversion::ConvertTotal(double total, int32_t mode, const RoundingEvaluator& evaluate) const {
    return mode == 1 || mode == 3 ? ConvertAndRound(total, evaluate) : total;
}

double PriceConversion::MoneyValue(double value, int32_t mode, const RoundingEvaluator& evaluate) const {
    if (mode == 1) return ConvertAndRound(value, evaluate);
    if (mode == 2) return value;
    return value * coefficient;
}

double KLCoefficientiListino(TKLGestoreConnessioni* PGestoreConnessioni, const std::string& Pc_listino,
                             const std::string& Pc_area_listino, int32_t Pc_cliente,
                             const std::string& Pc_marchio, const std::string& Pc_famiglia,
                             const std::string& Pc_modello, const std::string& Pc_articolo,
                             const tstringlistW9& PGruppiCategorie, const tstringlistW9& PValori,
                             const std::string& Pc_valuta, std::string& PFormula, rtl::TDateTime Pdt_listino,
                             rtl::TDateTime Pdt_acquisizione, std::string& PSconto1, std::string& PSconto2,
                             std::string& PSconto3, int32_t& Pfg_applica_coefficente,
                             int32_t& Pfg_applica_coefficente_sp) {
    double risultato = 1;
    PFormula.clear();
    PSconto1 = PSconto2 = PSconto3 = "*";

    std::string testo = SqlTesta;
    for (int i = 0; i < PGruppiCategorie.Count(); ++i)
        testo += ", :" + NomeParametro(i, "_gruppo");
    testo += SqlValori;
    for (int i = 0; i < PValori.Count(); ++i)
        testo += ", :" + NomeParametro(i, "_valore");
    testo += SqlOrdine;

    TQueryW9& query = *PGestoreConnessioni->dbqryglobal();
    ChiudiQuery chiudi{query};
    query.Close();
    query.SQL.SetText(testo);
    query.ParamByName("fg_tipo_rilascio")->SetAsInteger(TipoRilascioCoefficienti);
    query.ParamByName("c_articolo")->SetAsAnsiString(Pc_articolo);
    query.ParamByName("ChiaveNeutra")->SetAsAnsiString("*");
    query.ParamByName("c_listino")->SetAsAnsiString(Pc_listino);
    query.ParamByName("c_area_listino")->SetAsAnsiString(Pc_area_listino);
    query.ParamByName("c_cliente")->SetAsInteger(Pc_cliente);
    query.ParamByName("c_marchio")->SetAsAnsiString(Pc_marchio);
    query.ParamByName("c_valuta")->SetAsAnsiString(Pc_valuta);
    query.ParamByName("Lire")->SetAsAnsiString(PGestoreConnessioni->KLGesDatiAziendali()->c_valuta_rif);
    query.ParamByName("c_famiglia")->SetAsAnsiString(Pc_famiglia);
    query.ParamByName("c_modello")->SetAsAnsiString(Pc_modello);
    query.ParamByName("dt_acquisizione")->SetAsDateTime(Pdt_acquisizione);
    for (int i = 0; i < PGruppiCategorie.Count(); ++i)
        query.ParamByName(NomeParametro(i, "_gruppo"))->SetAsAnsiString(PGruppiCategorie.Strings(i));
    for (int i = 0; i < PValori.Count(); ++i)
        query.ParamByName(NomeParametro(i, "_valore"))->SetAsAnsiString(PValori.Strings(i));
    query.Open();
    if (query.Eof()) return risultato;

    const auto data = [&](const char* campo) { return query.FieldByName(campo)->AsDateTime(); };
    const auto codice = [&](const char* campo) { return query.FieldByName(campo)->AsString(); };
    const auto numero = [&](const char* campo) { return query.FieldByName(campo)->AsFloat(); };
    const double d = Pdt_listino;
    const bool senzaEditoriale = query.FieldByName("dt_rilascio_editoriale")->IsNull();
    const double editoriale = data("dt_rilascio_editoriale");
    const double passato1 = data("dt_rilascio_edt_passato_1");
    const double passato2 = data("dt_rilascio_edt_passato_2");

    PFormula = rtl::Trim(codice("formula"));
    bool trovato = false;
    const auto prendi = [&](const char* coefficiente, const char* s1, const char* s2, const char* s3) {
        risultato = numero(coefficiente);
        PSconto1 = codice(s1);
        PSconto2 = codice(s2);
        PSconto3 = codice(s3);
        trovato = true;
    };
    if (senzaEditoriale || editoriale <= d)
        prendi("n_coefficente_presente", "c_sconto1_presente", "c_sconto2_presente", "c_sconto3_presente");
    if (passato1 <= d && d < editoriale)
        prendi("n_coefficente_passato_1", "c_sconto1_passato_1", "c_sconto2_passato_1",
               "c_sconto3_passato_1");
    if (passato2 <= d && d < passato1)
        prendi("n_coefficente_passato_2", "c_sconto1_passato_2", "c_sconto2_passato_2",
               "c_sconto3_passato_2");
    if (d == 0) {
        prendi("n_coefficente_futuro", "c_sconto1_futuro", "c_sconto2_futuro", "c_sconto3_futuro");
    } else if (!trovato) {
        // A date before the second past release: the row keeps no coefficient for it. Turning
        // the delta points into money with coefficient 1 would price silently wrong.
        KLAPPENV* ambiente = PGestoreConnessioni->KLGesAPPENV();
        const std::string& lingua = ambiente ? ambiente->LinguaMessaggi() : KLLinguaCompilata;
        const std::string fascia = data("dt_rilascio_edt_passato_3") <= d
                                       ? SlotName(dpPassato3, lingua)
                                       : "PRECEDENTE AL " + SlotName(dpPassato3, lingua);
        throw KLExcW9(
            PGestoreConnessioni->ConnessionePrimaria(), ambiente, NomeUnita, 100047,
            {rtl::Variant("NESSUN COEFFICIENTE DEL LISTINO " + Pc_listino + " PER LA DATA " +
                          rtl::DateToIso(d) + ": LA DATA CADE NEL RILASCIO " + fascia +
                          ", I COEFFICIENTI DEL LISTINO ARRIVANO AL " + SlotName(dpPassato2, lingua) +
                          " (DAL " + rtl::DateToIso(passato2) + ")")});
    }
    Pfg_applica_coefficente = query.FieldByName("fg_applica_coefficente")->AsInteger();
    Pfg_applica_coefficente_sp = query.FieldByName("fg_applica_coefficente_sp")->AsInteger();
    return risultato;
}
