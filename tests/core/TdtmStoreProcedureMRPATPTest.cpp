// The MRP/ATP holder: creating it sends nothing; every wrapper's call text names its parameters
// in order, each typed as declared; every procedure exists in the schema with exactly those
// parameters (it runs) and every commitment reader's declared fields bind to the procedure's
// result; the processing-step insert writes one row with the user in both user columns.
#include "core/TdtmStoreProcedureMRPATP.h"
#include "core/KLDatabase.h"
#include "fixtures/TestDatabase.h"
#include "platform/data/DataError.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using data::FieldType;
using data::ParamType;

// One row of the table that the looping tests walk. All the pointers are borrowed from the holder
// passed to Wrappers, so a row is usable only while that holder is alive.
struct Wrapper {
    const char* campo;
    TStoredProcW9* query;
    const char* procedura;
    // The tests expect Params().Count() to be this value plus one, because RETURN_VALUE sits at
    // index 0 and the inputs start at index 1.
    int parametri;              // without RETURN_VALUE
    // Also picks how the schema test runs the procedure: 0 goes through ExecProc, anything else
    // through Open.
    int colonne;                // declared result fields, 0 for the insert and update procedures
    const char* primoParametro; // its published field, checked by address
    data::Param* campoPrimo;
    const char* ultimoParametro;
    data::Param* campoUltimo;
};

// A wrapper without a row here is skipped by every looping test, so add one along with a new
// wrapper. The names are those of the SQL parameters, which may differ from the published field:
// "c_piano" is Pc_piano in stpImpegniOC and PMc_piano in stpImpegniOCATPVCL. daSalvaLavorazione is
// not listed because its query is a TSQLW9, not a TStoredProcW9, and it is checked separately.
std::vector<Wrapper> Wrappers(TdtmStoreProcedureMRPATP& h) {
    return {
        {"stpInsATPMateriali", h.stpInsATPMateriali->Query(), "w9_sp_atp_ins_piano_art", 47, 0, "c_piano",
         h.stpInsATPMateriali->c_piano, "dt_stacco", h.stpInsATPMateriali->dt_stacco},
        {"stpInsATPCarichiRisorse", h.stpInsATPCarichiRisorse->Query(), "w9_sp_atp_ins_piano_ris", 24, 0,
         "c_piano", h.stpInsATPCarichiRisorse->c_piano, "dt_fine_lavorazione",
         h.stpInsATPCarichiRisorse->dt_fine_lavorazione},
        {"stpInsATPArticolo", h.stpInsATPArticolo->Query(), "w9_sp_atp_ins_piano_riga", 31, 0, "c_piano",
         h.stpInsATPArticolo->c_piano, "gg_lead_time_controllo", h.stpInsATPArticolo->gg_lead_time_controllo},
        {"stpInsMRPMateriali", h.stpInsMRPMateriali->Query(), "w9_sp_ins_piano_art", 74, 0, "c_piano",
         h.stpInsMRPMateriali->c_piano, "ds_articolo_fornitore_2",
         h.stpInsMRPMateriali->ds_articolo_fornitore_2},
        {"stpInsMRPCarichiRisorse", h.stpInsMRPCarichiRisorse->Query(), "w9_sp_ins_piano_ris", 23, 0,
         "c_piano", h.stpInsMRPCarichiRisorse->c_piano, "dt_fine_lavorazione",
         h.stpInsMRPCarichiRisorse->dt_fine_lavorazione},
        {"spdupd_mrp_riga", h.spdupd_mrp_riga->Query(), "w9_sp_aggiorna_mrp_riga", 137, 0, "c_piano",
         h.spdupd_mrp_riga->c_piano, "ds_articolo_fornitore_2", h.spdupd_mrp_riga->ds_articolo_fornitore_2},
        {"stpInsFilmatoMateriali", h.stpInsFilmatoMateriali->Query(), "w9_sp_ins_filmato", 47, 0, "c_ditta",
         h.stpInsFilmatoMateriali->c_ditta, "fg_tipo_gg_rilascio",
         h.stpInsFilmatoMateriali->fg_tipo_gg_rilascio},
        {"stpImpegniOC", h.stpImpegniOC->Query(), "w9_sp_impegni_oc", 5, 69, "c_piano",
         h.stpImpegniOC->Pc_piano, "c_ditta", h.stpImpegniOC->Pc_ditta},
        {"stpImpegniMRP", h.stpImpegniMRP->Query(), "w9_sp_impegni_mrp", 2, 96, "c_piano",
         h.stpImpegniMRP->Pc_piano, "n_id_mrp_riga", h.stpImpegniMRP->Pn_id_mrp_riga},
        {"stpImpegniMRPNoCopia", h.stpImpegniMRPNoCopia->Query(), "w9_sp_impegni_mrp_no_copia", 5, 110,
         "c_piano", h.stpImpegniMRPNoCopia->Pc_piano, "c_ditta", h.stpImpegniMRPNoCopia->Pc_ditta},
        {"stpImpegniMRPCopia", h.stpImpegniMRPCopia->Query(), "w9_sp_impegni_mrp_copia", 2, 71, "c_piano",
         h.stpImpegniMRPCopia->Pc_piano, "n_id_mrp_riga", h.stpImpegniMRPCopia->Pn_id_mrp_riga},
        {"stpImpegniOCATP", h.stpImpegniOCATP->Query(), "w9_sp_impegni_oc_atp", 4, 35, "c_articolo",
         h.stpImpegniOCATP->Pc_articolo, "c_ditta", h.stpImpegniOCATP->Pc_ditta},
        {"stpImpegniOCATPVCL", h.stpImpegniOCATPVCL->Query(), "w9_sp_impegni_atp", 6, 69, "c_piano",
         h.stpImpegniOCATPVCL->PMc_piano, "c_scheda", h.stpImpegniOCATPVCL->PMc_scheda},
        {"stpImpegniOCATPAdd", h.stpImpegniOCATPAdd->Query(), "w9_sp_impegni_atp_add", 6, 35, "c_piano",
         h.stpImpegniOCATPAdd->PMc_piano, "c_scheda", h.stpImpegniOCATPAdd->PMc_scheda},
    };
}

// A value of the parameter's kind.
void Assegna(data::Param* p) {
    // Whatever is not String, Integer or Float ends in the default and receives a date. TipoSql
    // splits the kinds the same way, so an input parameter of a new kind needs a case in both.
    switch (p->DataType()) {
    case FieldType::String:
        p->SetAsAnsiString("X");
        break;
    case FieldType::Integer:
        p->SetAsInteger(1);
        break;
    case FieldType::Float:
        p->SetAsFloat(1.5);
        break;
    default:
        p->SetAsDateTime(45000.5);
        break;
    }
}

class MRPATPTest : public ::testing::Test {
protected:
    // Declared before the connections so that it is destroyed after them, since members are
    // destroyed in reverse order.
    fixtures::TestDatabase db_;
    KLDatabase primaria_;
    // Opened on the same test database as primaria_ but a separate object, so the tests can tell
    // which of the two a query is attached to.
    KLDatabase secondaria_;

    void SetUp() override {
        db_.Open(primaria_);
        db_.Open(secondaria_);
    }
};

TEST_F(MRPATPTest, CreatingTheHolderSendsNothingAndOpensNoDataset) {
    // The counters are zeroed after SetUp has opened the connections, so that only statements sent
    // by the constructor can show up below.
    primaria_.ResetStatementCount();
    secondaria_.ResetStatementCount();
    TdtmStoreProcedureMRPATP h(&primaria_, &secondaria_, nullptr);
    EXPECT_EQ(primaria_.StatementCount(), 0u);
    EXPECT_EQ(secondaria_.StatementCount(), 0u);
    for (const Wrapper& w : Wrappers(h)) {
        EXPECT_FALSE(w.query->Active()) << w.campo;
        // Compares addresses: a query attached to secondaria_ fails here even though both
        // connections reach the same database.
        EXPECT_EQ(w.query->GetConnection(), &primaria_) << w.campo;
    }
    EXPECT_EQ(h.daSalvaLavorazione->Query()->GetConnection(), &primaria_);
}

TEST_F(MRPATPTest, EachCallTextNamesItsParametersInOrderAndEachIsATypedInput) {
    TdtmStoreProcedureMRPATP h(&primaria_, &secondaria_, nullptr);
    for (const Wrapper& w : Wrappers(h)) {
        SCOPED_TRACE(w.campo);
        const data::Params& params = w.query->Params();
        // Fatal on purpose, because the checks below index the first and last input. A wrong count
        // ends the whole test, so the wrappers after it are not looked at.
        ASSERT_EQ(params.Count(), w.parametri + 1);
        EXPECT_EQ(params.Items(0)->Name(), "RETURN_VALUE");
        EXPECT_EQ(params.Items(0)->DataType(), FieldType::Integer);
        EXPECT_EQ(params.Items(0)->GetParamType(), ParamType::Result);
        // Rebuilds the call from the parameter list. For stpImpegniMRP, with its two inputs, the
        // result is "{:RETURN_VALUE = CALL w9_sp_impegni_mrp (:c_piano, :n_id_mrp_riga)}". The
        // comparison is exact, spaces and braces included.
        std::string atteso = std::string("{:RETURN_VALUE = CALL ") + w.procedura + " (";
        for (int i = 1; i < params.Count(); ++i) {
            const data::Param* p = params.Items(i);
            atteso += (i > 1 ? ", :" : ":") + p->Name();
            EXPECT_EQ(p->GetParamType(), ParamType::Input) << p->Name();
            EXPECT_NE(p->DataType(), FieldType::Unknown) << p->Name();
        }
        EXPECT_EQ(w.query->SQL.Text(), atteso + ")}");
        EXPECT_EQ(params.Items(1)->Name(), w.primoParametro);
        // The published field must be the very object held in the list, not just one with the same
        // name; otherwise a value set through the field would not be the one in the query's list.
        EXPECT_EQ(w.campoPrimo, params.Items(1));
        EXPECT_EQ(params.Items(params.Count() - 1)->Name(), w.ultimoParametro);
        EXPECT_EQ(w.campoUltimo, params.Items(params.Count() - 1));
        // The dataset has not been opened in this test, so this counts the fields declared by the
        // wrapper, not columns returned by the database.
        EXPECT_EQ(w.query->FieldCount(), w.colonne);
    }
}

// The kinds as declared, siblings that differ included.
TEST_F(MRPATPTest, ParametersAndFieldsCarryTheirDeclaredKinds) {
    TdtmStoreProcedureMRPATP h(&primaria_, &secondaria_, nullptr);
    EXPECT_EQ(h.stpInsATPMateriali->c_ditta->DataType(), FieldType::Integer);
    EXPECT_EQ(h.stpInsATPMateriali->dt_fabbisogno->DataType(), FieldType::DateTime);
    EXPECT_EQ(h.stpInsATPMateriali->n_qta->DataType(), FieldType::Float);
    EXPECT_EQ(h.spdupd_mrp_riga->c_forma_periodo->DataType(), FieldType::String);
    EXPECT_EQ(h.stpInsATPMateriali->RETURN_VALUE, h.stpInsATPMateriali->Query()->Params().Items(0));

    // Same field name, different kind in the sibling reader, so a declaration can't be copied from
    // one reader to another unchecked. The fg_primo_gestito pair below differs in the same way.
    EXPECT_EQ(h.stpImpegniMRP->fg_ordine_vincolato->DataType(), FieldType::Smallint);
    EXPECT_EQ(h.stpImpegniMRPNoCopia->fg_ordine_vincolato->DataType(), FieldType::Integer);
    EXPECT_EQ(h.stpImpegniOCATPAdd->fg_primo_gestito->DataType(), FieldType::Word);
    EXPECT_EQ(h.stpImpegniOCATPVCL->fg_primo_gestito->DataType(), FieldType::Integer);
    EXPECT_EQ(h.stpImpegniOC->dt_obiettivo->DataType(), FieldType::DateTime);
    EXPECT_EQ(h.stpImpegniMRPCopia->n_cmg_ord->DataType(), FieldType::Float);
    // The additional ATP reader repeats the first 31 columns of the elaboration reader.
    for (int i = 0; i < 31; ++i)
        EXPECT_EQ(h.stpImpegniOCATPAdd->Query()->Fields(i)->FieldName(),
                  h.stpImpegniOCATPVCL->Query()->Fields(i)->FieldName());
    // Index 34 is the last of this reader's 35 fields; the loop above stops at index 30.
    EXPECT_EQ(h.stpImpegniOCATPAdd->Query()->Fields(34)->FieldName(), "c_scheda_provenienza");
}

// The parameter list a procedure of the schema declares, as "name kind" items.
std::vector<std::string> ParametriDelloSchema(fixtures::TestDatabase& db, const std::string& procedura) {
    // The column holds one comma-separated text. "@c_piano varchar(50),@c_ditta int" becomes
    // "c_piano varchar(50)" and "c_ditta int": the first comma is at index 20, so the second item
    // starts at 21. An empty text gives an empty list. A type with a comma inside its brackets
    // would be cut in two.
    const std::string testo =
        db.Scalar("SELECT params FROM kl_procedures WHERE name = '" + procedura + "'").AsString();
    std::vector<std::string> voci;
    size_t inizio = 0;
    while (inizio < testo.size()) {
        size_t fine = testo.find(',', inizio);
        if (fine == std::string::npos) fine = testo.size();
        std::string voce = testo.substr(inizio, fine - inizio);
        // Drops everything up to and including the '@'. Without one, npos + 1 wraps to 0 and
        // nothing is erased.
        voce.erase(0, voce.find('@') + 1);
        voci.push_back(voce);
        inizio = fine + 1;
    }
    return voci;
}

// These spellings are compared as text with the schema's parameter list, so they must match it to
// the letter.
std::string TipoSql(FieldType tipo) {
    switch (tipo) {
    case FieldType::String:
        return "varchar(50)";
    case FieldType::Integer:
        return "int";
    case FieldType::Float:
        return "float";
    default:
        return "datetime";
    }
}

// Every procedure of the schema declares exactly the wrapper's parameters with their kinds and
// runs with them, and every commitment reader opens with its fields bound to the procedure's
// result columns.
TEST_F(MRPATPTest, EveryProcedureOfTheSchemaTakesTheDeclaredParametersAndColumns) {
    TdtmStoreProcedureMRPATP h(&primaria_, &secondaria_, nullptr);
    for (const Wrapper& w : Wrappers(h)) {
        SCOPED_TRACE(w.campo);
        const data::Params& params = w.query->Params();
        std::vector<std::string> dichiarati;
        for (int i = 1; i < params.Count(); ++i)
            dichiarati.push_back(params.Items(i)->Name() + " " + TipoSql(params.Items(i)->DataType()));
        // Comparing whole vectors checks number, order, names and types in one go.
        EXPECT_EQ(ParametriDelloSchema(db_, w.procedura), dichiarati);
        for (int i = 1; i < params.Count(); ++i)
            Assegna(params.Items(i));
        if (w.colonne == 0) {
            EXPECT_NO_THROW(w.query->ExecProc());
            EXPECT_EQ(params.Items(0)->AsInteger(), 0);
        } else {
            // Fatal because Eof below needs an open dataset. Eof straight after opening means no
            // rows came back, so this covers the columns and not the data.
            ASSERT_NO_THROW(w.query->Open());
            EXPECT_TRUE(w.query->Eof());
            w.query->Close();
        }
    }
}

TEST_F(MRPATPTest, TheProcessingStepInsertTakesTheUserOnceAndWritesItTwice) {
    TdtmStoreProcedureMRPATP h(&primaria_, &secondaria_, nullptr);
    TKLDASalvaLavorazione& da = *h.daSalvaLavorazione;
    TSQLW9* q = da.Query();
    // Guards the fixed indexes 16 and 17 used next.
    ASSERT_EQ(q->ParamCount(), 39);
    // With fg_tipo_lavorazione directly after it, c_utente takes a single place in the list
    // although its value goes to two columns.
    EXPECT_EQ(q->Params().Items(16)->Name(), "c_utente");
    EXPECT_EQ(q->Params().Items(17)->Name(), "fg_tipo_lavorazione");
    EXPECT_EQ(da.c_utente, q->ParamByName("c_utente"));
    EXPECT_EQ(da.tempo_uomo->DataType(), FieldType::Float);
    // Starts at 0, unlike the procedure loops, because this list has no RETURN_VALUE in front.
    for (int i = 0; i < q->ParamCount(); ++i)
        Assegna(q->Params().Items(i));
    // Must follow the loop, which would otherwise overwrite these values with "X". They are what
    // the count below searches for.
    da.c_numeratore->SetAsAnsiString("OP");
    da.c_utente->SetAsAnsiString("MARIO");
    q->Execute();
    EXPECT_EQ(q->RowsAffected(), 1);
    EXPECT_EQ(
        db_.Count("ordini_produzione_lavorazione",
                  "c_numeratore = 'OP' AND c_utente_creazione = 'MARIO' AND c_utente_modifica = 'MARIO' "
                  "AND dt_creazione IS NOT NULL AND dt_modifica IS NOT NULL"),
        1);
    // The same step again breaks the key and writes nothing more.
    EXPECT_THROW(q->Execute(), data::EDatabaseError);
    // Counts without a filter, so it also shows that the first insert left no other row in the
    // table.
    EXPECT_EQ(db_.Count("ordini_produzione_lavorazione"), 1);
}

} // namespace
