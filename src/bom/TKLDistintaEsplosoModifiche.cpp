#include "bom/TKLDistintaEsplosoModifiche.h"

#include "core/KLDatabase.h"
#include "core/KLUtilita.h"
#include "core/QueryHelpers.h"
#include "core/TKLGesDatiAziendali.h"
#include "core/TKLGestoreConnessioni.h"
#include "core/TQueryW9.h"
#include "platform/data/SqlCatalog.h"

namespace {

// A change row is of the bill of materials (the table also holds rows of other kinds).
constexpr int RigaDistinta = 1;
constexpr int OperazioneEliminazione = 3;

const char* const SqlProgressivo =
    KL_SQL("SELECT MAX(n_progressivo_esploso) n_progressivo_esploso FROM ordini_clienti_righe_esp_mod WHERE "
           "n_anno = :n_anno   AND c_numeratore = :c_numeratore   AND n_ordine = :n_ordine   AND n_riga = "
           ":n_riga   AND n_progressivo = :n_progressivo");

// The change number is taken by the insert itself, under an update lock held to the end of the
// transaction, so no other writer can take the same number between the reading and the writing.
const char* const SqlInserisci = KL_SQL(
    "INSERT INTO ordini_clienti_righe_esp_mod (n_anno, c_numeratore, n_ordine, n_riga, n_progressivo, "
    "n_progressivo_esploso, n_sequenza_esploso, fg_esploso_nuovo, fg_tipo_operazione, c_articolo_esploso, "
    "c_scheda_esploso, n_coefficente_impiego, n_qta_confezione, n_dim1_esploso, n_dim2_esploso, "
    "n_dim3_esploso, n_qta_ricavabile, n_dim_1_sezionatura, n_dim_2_sezionatura, n_dim_3_sezionatura, "
    "c_tipo_collo, part_number_proprio, part_number_padre, c_centro_lavoro, c_centro_montaggio, "
    "riferimento_disegno, utente_creazione, dt_creazione, fg_tipo_riga, c_alias_origine, "
    "c_alias_ciclo_origine) SELECT :n_anno, :c_numeratore, :n_ordine, :n_riga, :n_progressivo, (SELECT "
    "isnull(MAX(P.n_progressivo_esploso), 0) + 1 FROM ordini_clienti_righe_esp_mod P WITH (UPDLOCK, "
    "HOLDLOCK) WHERE P.n_anno = :n_anno   AND P.c_numeratore = :c_numeratore   AND P.n_ordine = :n_ordine "
    "  AND P.n_riga = :n_riga   AND P.n_progressivo = :n_progressivo), n_sequenza_esploso, "
    ":fg_esploso_nuovo, :fg_tipo_operazione, c_articolo_esploso, c_scheda_esploso, n_coefficente_impiego, "
    "n_qta_confezione, n_dim1_esploso, n_dim2_esploso, n_dim3_esploso, n_qta_ricavabile, "
    "n_dim_1_sezionatura, n_dim_2_sezionatura, n_dim_3_sezionatura, c_tipo_collo, part_number_proprio, "
    "part_number_padre, c_centro_lavoro, c_centro_montaggio, riferimento_disegno, :utente_creazione, "
    ":dt_creazione, :fg_tipo_riga, :c_alias_origine, :c_alias_ciclo_origine FROM distinte_basi_esploso "
    "WHERE c_alias = :c_alias  AND n_sequenza_esploso = :n_sequenza_esploso  AND NOT EXISTS (SELECT *   "
    "FROM ordini_clienti_righe_esp_mod A   WHERE A.n_anno = :n_anno     AND A.c_numeratore = :c_numeratore "
    "    AND A.n_ordine = :n_ordine     AND A.n_riga = :n_riga     AND A.n_progressivo = :n_progressivo    "
    "AND A.fg_tipo_riga = :fg_tipo_riga    AND A.n_sequenza_esploso = "
    "distinte_basi_esploso.n_sequenza_esploso)");

const char* const SqlElimina = KL_SQL(
    "UPDATE ordini_clienti_righe_esp_mod SET fg_tipo_operazione = :fg_tipo_operazione, n_sequenza_esploso = "
    "-1 WHERE n_anno = :n_anno   AND c_numeratore = :c_numeratore   AND n_ordine = :n_ordine   AND n_riga = "
    ":n_riga   AND n_progressivo = :n_progressivo  AND n_sequenza_esploso = :n_sequenza_esploso  AND "
    "fg_tipo_riga = :fg_tipo_riga ");

} // namespace

TKLDistintaEsplosoModifiche::TKLDistintaEsplosoModifiche(TKLGestoreConnessioni* PGestoreConnessioni)
    : TObjectW9MTest(PGestoreConnessioni) {}

void TKLDistintaEsplosoModifiche::RigaOrdine(TQueryW9& q) const {
    q.ParamByName("n_anno")->SetAsInteger(n_anno);
    q.ParamByName("c_numeratore")->SetAsAnsiString(c_numeratore);
    q.ParamByName("n_ordine")->SetAsInteger(n_ordine);
    q.ParamByName("n_riga")->SetAsInteger(n_riga);
    q.ParamByName("n_progressivo")->SetAsInteger(n_progressivo);
}

int TKLDistintaEsplosoModifiche::n_progressivo_esploso() {
    const auto q = NewQuery(FGestoreConnessioni->ConnessionePrimaria(), SqlProgressivo);
    RigaOrdine(*q);
    q->Open();
    if (q->Eof() || q->FieldByName("n_progressivo_esploso")->IsNull()) return 1;
    return q->FieldByName("n_progressivo_esploso")->AsInteger() + 1;
}

template <class F> void TKLDistintaEsplosoModifiche::InTransazione(F&& PPassi) {
    const KLDBTipoTransazione transazione = FGestoreConnessioni->KLDB_ApriTransazione();
    try {
        PPassi();
        FGestoreConnessioni->KLDB_CommitTransazione(transazione);
    } catch (...) {
        // Only a transaction opened here is rolled back (the call leaves a joined one alone).
        if (FGestoreConnessioni->ConnessionePrimaria()->InTransaction())
            FGestoreConnessioni->KLDB_RollbackTransazione(transazione);
        throw;
    }
}

void TKLDistintaEsplosoModifiche::Inserisci(int Pfg_esploso_nuovo, int Pfg_tipo_operazione) {
    const auto q = NewQuery(FGestoreConnessioni->ConnessionePrimaria(), SqlInserisci);
    RigaOrdine(*q);
    q->ParamByName("fg_esploso_nuovo")->SetAsInteger(Pfg_esploso_nuovo);
    q->ParamByName("fg_tipo_operazione")->SetAsInteger(Pfg_tipo_operazione);
    q->ParamByName("utente_creazione")
        ->SetAsAnsiString(FGestoreConnessioni->KLGesDatiAziendali()->KLUserName());
    q->ParamByName("dt_creazione")->SetAsDateTime(KLDataOra());
    q->ParamByName("fg_tipo_riga")->SetAsInteger(RigaDistinta);
    SetTextOrNull(*q->ParamByName("c_alias_origine"), c_prog_esploso_new);
    SetTextOrNull(*q->ParamByName("c_alias_ciclo_origine"), c_alias_ciclo_new);
    q->ParamByName("c_alias")->SetAsAnsiString(c_prog_esploso);
    q->ParamByName("n_sequenza_esploso")->SetAsInteger(n_sequenza_esploso);
    q->ExecSQL();
}

void TKLDistintaEsplosoModifiche::InserisciNuovaRigaSuEsploso(int Pfg_esploso_nuovo,
                                                              int Pfg_tipo_operazione) {
    InTransazione([&] { Inserisci(Pfg_esploso_nuovo, Pfg_tipo_operazione); });
}

void TKLDistintaEsplosoModifiche::EliminaRigaSuEsploso() {
    InTransazione([&] {
        Inserisci(0, OperazioneEliminazione);
        const auto q = NewQuery(FGestoreConnessioni->ConnessionePrimaria(), SqlElimina);
        q->ParamByName("fg_tipo_operazione")->SetAsInteger(OperazioneEliminazione);
        RigaOrdine(*q);
        q->ParamByName("n_sequenza_esploso")->SetAsInteger(n_sequenza_esploso);
        q->ParamByName("fg_tipo_riga")->SetAsInteger(RigaDistinta);
        q->ExecSQL();
    });
}
