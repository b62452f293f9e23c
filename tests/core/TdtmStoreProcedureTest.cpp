// The stored-procedure holder: the wrappers' call texts, parameter order, kinds,
// directions and connections; every declared procedure exists in the schema with
// those parameters and runs; the numerator operations on scripted procedures.
#include "core/TdtmStoreProcedure.h"
#include "core/KLDatabase.h"
#include "core/KLExcW9.h"
#include "fixtures/TestDatabase.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using data::FieldType;
using data::ParamType;

struct ParametroAtteso {
    const char* nome;
    FieldType tipo;
    ParamType direzione;
};

struct Wrapper {
    const char* campo;
    TStoredProcW9* query;
    const char* testo;
    bool secondaria;
    std::vector<ParametroAtteso> parametri; // after RETURN_VALUE
};

constexpr auto S = FieldType::String;
constexpr auto I = FieldType::Integer;
constexpr auto F = FieldType::Float;
constexpr auto D = FieldType::DateTime;
constexpr auto U = FieldType::Unknown;
constexpr auto In = ParamType::Input;
constexpr auto InOut = ParamType::InputOutput;

std::vector<Wrapper> Wrappers(TdtmStoreProcedure& h) {
    const std::vector<ParametroAtteso> numeratore{{"c_numeratore", S, In},
                                                  {"n_anno", I, In},
                                                  {"n_ultimo_protocollo", I, InOut},
                                                  {"esiste_anno", I, InOut},
                                                  {"fg_anno_bloccato", I, InOut}};
    const std::vector<ParametroAtteso> perId{{"c_articolo", S, In}, {"n_id_interno", I, In}};
    return {
        {"stpNuovoProgressivoNumeratore", h.stpNuovoProgressivoNumeratore->Query(),
         "{:RETURN_VALUE = CALL w9_sp_get_ultimo_numero (:c_numeratore, :n_anno, :n_ultimo_protocollo, "
         ":esiste_anno, :fg_anno_bloccato)}",
         true, numeratore},
        {"stpNuovoProgressivoNumeratorePers", h.stpNuovoProgressivoNumeratorePers->Query(),
         "{:RETURN_VALUE = CALL vk_sp_get_ultimo_numero_pers (:c_numeratore, :n_anno, :n_ultimo_protocollo, "
         ":esiste_anno, :fg_anno_bloccato)}",
         true, numeratore},
        {"stpLeggidatiAmm", h.stpLeggidatiAmm->Query(),
         "{:RETURN_VALUE = CALL w9_sp_leggi_art_amm (:c_articolo, :n_id_interno)}", false, perId},
        {"stpLeggidatiGest", h.stpLeggidatiGest->Query(),
         "{:RETURN_VALUE = CALL w9_sp_leggi_art_gest (:c_articolo, :n_id_interno)}", false, perId},
        {"spLeggidatiSped", h.spLeggidatiSped->Query(),
         "{:RETURN_VALUE = CALL w9_sp_leggi_art_sped (:c_articolo, :n_id_interno)}", false, perId},
        {"stpAggiornaStorico",
         h.stpAggiornaStorico->Query(),
         "{:RETURN_VALUE = CALL w9_sp_agg_storico_ordcli (:n_anno, :c_numeratore, :n_ordine, :fg_solo_canc)}",
         false,
         {{"n_anno", I, In}, {"c_numeratore", S, In}, {"n_ordine", I, In}, {"fg_solo_canc", I, In}}},
        {"stpUPDColloQTA",
         h.stpUPDColloQTA->Query(),
         "{:RETURN_VALUE = CALL w9_sp_upd_piano_qta_collo (:fg_tipo, :n_anno, :c_numeratore, :n_ordine, "
         ":n_riga, "
         ":n_progressivo, :n_progressivo_materia, :c_collo, :c_alias_distinta, :n_sequenza_esploso, :n_qta)}",
         false,
         {{"fg_tipo", I, In},
          {"n_anno", I, In},
          {"c_numeratore", S, In},
          {"n_ordine", I, In},
          {"n_riga", I, In},
          {"n_progressivo", I, In},
          {"n_progressivo_materia", I, In},
          {"c_collo", S, In},
          {"c_alias_distinta", S, In},
          {"n_sequenza_esploso", I, In},
          {"n_qta", F, In}}},
        {"stoFabbisogniPrevisionali",
         h.stoFabbisogniPrevisionali->Query(),
         "{:RETURN_VALUE = CALL w9_sp_impegni_per_data_fb (:c_articolo, :c_scheda, :c_magazzino, :c_ditta, "
         ":fg_secondaria)}",
         false,
         {{"c_articolo", U, In},
          {"c_scheda", U, In},
          {"c_magazzino", U, In},
          {"c_ditta", U, In},
          {"fg_secondaria", U, In}}},
        {"stpUPDdatamrp",
         h.stpUPDdatamrp->Query(),
         "{:RETURN_VALUE = CALL w9_sp_upd_piano_data (:n_anno, :c_numeratore, :n_ordine, :n_riga, "
         ":n_progressivo, "
         ":n_progressivo_materia, :n_progressivo_mrp, :dt_fabbisogno, :dt_inizio_fabbisogno)}",
         false,
         {{"n_anno", I, In},
          {"c_numeratore", S, In},
          {"n_ordine", I, In},
          {"n_riga", I, In},
          {"n_progressivo", I, In},
          {"n_progressivo_materia", I, In},
          {"n_progressivo_mrp", I, In},
          {"dt_fabbisogno", D, In},
          {"dt_inizio_fabbisogno", D, In}}},
        {"stpUPDqtaallocataMRP",
         h.stpUPDqtaallocataMRP->Query(),
         "{:RETURN_VALUE = CALL w9_sp_upd_piano_qta_allocata (:n_anno, :c_numeratore, :n_ordine, :n_riga, "
         ":n_progressivo, :n_progressivo_materia, :n_progressivo_mrp, :n_qta_allocata, :fg_stato_proposta)}",
         false,
         {{"n_anno", I, In},
          {"c_numeratore", S, In},
          {"n_ordine", I, In},
          {"n_riga", I, In},
          {"n_progressivo", I, In},
          {"n_progressivo_materia", I, In},
          {"n_progressivo_mrp", I, In},
          {"n_qta_allocata", F, In},
          {"fg_stato_proposta", I, In}}},
    };
}

TEST(Holder, WrappersCallTextsParametersAndConnections) {
    KLDatabase primaria, secondaria;
    TdtmStoreProcedure h(&primaria, &secondaria, nullptr, false);
    for (const auto& w : Wrappers(h)) {
        SCOPED_TRACE(w.campo);
        EXPECT_EQ(w.query->SQL.Text(), w.testo);
        EXPECT_EQ(w.query->GetConnection(), w.secondaria ? &secondaria : &primaria);
        ASSERT_EQ(w.query->ParamCount(), static_cast<int>(w.parametri.size()) + 1);
        data::Param* r = w.query->Params().Items(0);
        EXPECT_EQ(r->Name(), "RETURN_VALUE");
        EXPECT_EQ(r->DataType(), I);
        EXPECT_EQ(r->GetParamType(), ParamType::Result);
        for (size_t i = 0; i < w.parametri.size(); ++i) {
            data::Param* p = w.query->Params().Items(static_cast<int>(i) + 1);
            EXPECT_EQ(p->Name(), w.parametri[i].nome);
            EXPECT_EQ(p->DataType(), w.parametri[i].tipo) << p->Name();
            EXPECT_EQ(p->GetParamType(), w.parametri[i].direzione) << p->Name();
        }
        EXPECT_FALSE(w.query->Active());
    }
    // The published parameter fields are the dataset's parameters.
    EXPECT_EQ(h.stpNuovoProgressivoNumeratore->esiste_anno,
              h.stpNuovoProgressivoNumeratore->Query()->ParamByName("esiste_anno"));
    EXPECT_EQ(h.stpUPDColloQTA->n_qta, h.stpUPDColloQTA->Query()->ParamByName("@n_qta"));
    // The sixteen readers are on the primary connection; their call texts.
    EXPECT_EQ(h.stpLeggiDatiArticoli->ConnessionePrimaria(), &primaria);
    EXPECT_EQ(h.stpLeggiDatiMagArtCol->ConnessionePrimaria(), &primaria);
    // The readers' call texts are made at the first load.
    EXPECT_EQ(h.stpLeggiDatiArticoli->Query(), nullptr);
}

TEST(Holder, ReadersCallTextsAndParameters) {
    fixtures::TestDatabase db;
    KLDatabase primaria, secondaria;
    db.Open(primaria);
    db.Open(secondaria);
    TdtmStoreProcedure h(&primaria, &secondaria, nullptr, false);
    h.stpLeggiDatiArticoli->LoadDati("A", "S");
    EXPECT_EQ(h.stpLeggiDatiArticoli->Query()->SQL.Text(),
              "{:RETURN_VALUE = CALL w9_sp_leggi_dati_articolo (:c_articolo, :c_scheda, :elemento_netro)}");
    h.stpLeggiDatiMagArtEsp->LoadDati("A", "S", "M");
    TStoredProcW9* q = h.stpLeggiDatiMagArtEsp->Query();
    EXPECT_EQ(q->SQL.Text(), "{:RETURN_VALUE = CALL w9_sp_leggi_dati_mag_art_esp (:c_articolo, :c_scheda, "
                             ":c_magazzino, :elemento_netro)}");
    ASSERT_EQ(q->ParamCount(), 5);
    EXPECT_EQ(q->Params().Items(0)->GetParamType(), ParamType::Result);
    EXPECT_EQ(q->Params().Items(0)->DataType(), I);
    const char* nomi[] = {"c_articolo", "c_scheda", "c_magazzino", "elemento_netro"};
    const char* valori[] = {"A", "S", "M", "*"};
    for (int i = 1; i < 5; ++i) {
        data::Param* p = q->Params().Items(i);
        EXPECT_EQ(p->Name(), nomi[i - 1]);
        EXPECT_EQ(p->DataType(), S);
        EXPECT_EQ(p->GetParamType(), In);
        EXPECT_EQ(p->AsString(), valori[i - 1]);
    }
    EXPECT_EQ(q->GetConnection(), &primaria);
}

// Names of a procedure's declared parameters in the database, in order.
std::vector<std::string> ParametriDichiarati(fixtures::TestDatabase& db, const std::string& procedura) {
    std::string testo =
        db.Scalar("SELECT params FROM kl_procedures WHERE kind = 'P' AND name = '" + procedura + "'")
            .AsString();
    std::vector<std::string> nomi;
    for (size_t pos = testo.find('@'); pos != std::string::npos; pos = testo.find('@', pos + 1))
        nomi.push_back(testo.substr(pos + 1, testo.find(' ', pos) - pos - 1));
    return nomi;
}

TEST(Holder, EveryDeclaredProcedureIsInTheSchemaWithTheseParametersAndRuns) {
    fixtures::TestDatabase db;
    db.Insert("art_generali", {{"c_articolo", "ART1"}, {"ds_estesa", "Anta"}});
    db.Insert("art_gestionali", {{"n_id_interno", 7}, {"c_articolo", "ART1"}, {"c_um_tecnica", "MM"}});
    KLDatabase primaria, secondaria;
    db.Open(primaria);
    db.Open(secondaria);
    TdtmStoreProcedure h(&primaria, &secondaria, nullptr, false);
    for (const auto& w : Wrappers(h)) {
        SCOPED_TRACE(w.campo);
        std::vector<std::string> attesi;
        for (const auto& p : w.parametri)
            attesi.push_back(p.nome);
        EXPECT_EQ(ParametriDichiarati(db, w.query->StoredProcName()), attesi);
    }
    std::vector<std::string> lettore{"c_articolo", "c_scheda", "elemento_netro"};
    std::vector<std::string> lettoreMagazzino{"c_articolo", "c_scheda", "c_magazzino", "elemento_netro"};
    for (const TKLLettoreDatiArticolo* r : std::initializer_list<const TKLLettoreDatiArticolo*>{
             h.stpLeggiDatiArticoli.get(), h.stpLeggiDatiMagArt.get(), h.stpLeggiDatiArticoliCol.get(),
             h.stpLeggiDatiMagArtMRP.get()})
        EXPECT_EQ(ParametriDichiarati(db, r->NomeProcedura()),
                  r->LettoreMagazzino() ? lettoreMagazzino : lettore);

    // The managed-data reader: a row for the article's own id, none for another.
    auto& gest = *h.stpLeggidatiGest;
    gest.c_articolo->SetAsAnsiString("ART1");
    gest.n_id_interno->SetAsInteger(7);
    gest.Query()->Open();
    ASSERT_EQ(gest.Query()->RecordCount(), 1);
    EXPECT_EQ(gest.Query()->FieldByName("c_um_tecnica")->AsString(), "MM");
    EXPECT_EQ(gest.Query()->FieldByName("ds_estesa")->AsString(), "Anta");
    EXPECT_EQ(gest.Query()->FieldByName("n_id_gestionali")->AsInteger(), 7);
    gest.Query()->Close();
    gest.n_id_interno->SetAsInteger(8);
    gest.Query()->Open();
    EXPECT_TRUE(gest.Query()->IsEmpty());
    gest.Query()->Close();
    for (auto* r : {h.stpLeggidatiAmm.get(), h.spLeggidatiSped.get()}) {
        r->c_articolo->SetAsAnsiString("ART1");
        r->n_id_interno->SetAsInteger(1);
        r->Query()->Open();
        EXPECT_EQ(r->Query()->FieldByName("ds_estesa")->AsString(), "Anta");
        r->Query()->Close();
    }
    // The update wrappers run.
    h.stpAggiornaStorico->n_anno->SetAsInteger(2026);
    EXPECT_NO_THROW(h.stpAggiornaStorico->Query()->ExecProc());
    h.stpUPDColloQTA->n_qta->SetAsFloat(2.5);
    EXPECT_NO_THROW(h.stpUPDColloQTA->Query()->ExecProc());
    h.stpUPDdatamrp->dt_fabbisogno->SetAsDateTime(rtl::EncodeDate(2026, 1, 2));
    EXPECT_NO_THROW(h.stpUPDdatamrp->Query()->ExecProc());
    EXPECT_NO_THROW(h.stpUPDqtaallocataMRP->Query()->ExecProc());
    EXPECT_NO_THROW(h.stoFabbisogniPrevisionali->Query()->ExecProc());
}

// GetUltimoNumero on a procedure that answers with fixed in-out values.
struct CasoNumero {
    const char* risposta; // the SELECT of the scripted procedure ("" : no row)
    bool pers;            // run GetUltimoNumeroPers
    int numero;
    bool esisteAnno;
    bool bloccato; // 108750 expected
};

class HolderNumeriTest : public ::testing::TestWithParam<CasoNumero> {};

TEST_P(HolderNumeriTest, InOutValuesGiveNumberYearAndBlock) {
    const CasoNumero& c = GetParam();
    fixtures::TestDatabase db;
    std::string params = "@c_numeratore varchar(20), @n_anno int, @n_ultimo_protocollo int OUTPUT, "
                         "@esiste_anno int OUTPUT, @fg_anno_bloccato int OUTPUT";
    std::string corpo = *c.risposta ? std::string(c.risposta) : "SELECT 1 AS n_ultimo_protocollo WHERE 1 = 0";
    db.AddProcedure(c.pers ? "vk_sp_get_ultimo_numero_pers" : "w9_sp_get_ultimo_numero", params, "", corpo);
    KLDatabase primaria, secondaria;
    db.Open(primaria);
    db.Open(secondaria);
    TdtmStoreProcedure h(&primaria, &secondaria, nullptr, false);
    bool esiste = !c.esisteAnno;
    try {
        int n = c.pers ? h.GetUltimoNumeroPers("SCT", 2026, esiste) : h.GetUltimoNumero("SCT", 2026, esiste);
        EXPECT_FALSE(c.bloccato);
        EXPECT_EQ(n, c.numero);
        EXPECT_EQ(esiste, c.esisteAnno);
    } catch (const KLExcW9& e) {
        EXPECT_TRUE(c.bloccato) << e.what();
        EXPECT_EQ(e.Messaggio(), 108750);
        EXPECT_EQ(std::string(e.what()).rfind("NUMERATORE SCT ANNO 2026 BLOCCATO. IMPOSSIBILE PROSEGUIRE", 0),
                  0u)
            << e.what();
    }
    // The values sent: the code, the year and the in-out starting values.
    auto* stp = c.pers ? h.stpNuovoProgressivoNumeratorePers.get() : h.stpNuovoProgressivoNumeratore.get();
    EXPECT_EQ(stp->c_numeratore->AsString(), "SCT");
    EXPECT_EQ(stp->n_anno->AsInteger(), 2026);
}

INSTANTIATE_TEST_SUITE_P(
    Casi, HolderNumeriTest,
    ::testing::Values(
        // No row for the year: the values sent come back (-1: the year does not exist, number 0).
        CasoNumero{"", false, 0, false, false},
        CasoNumero{"SELECT 12 AS n_ultimo_protocollo, 1 AS esiste_anno, 0 AS fg_anno_bloccato", false, 12,
                   true, false},
        CasoNumero{"SELECT 5 AS n_ultimo_protocollo, -1 AS esiste_anno", false, 5, false, false},
        CasoNumero{"SELECT 13 AS n_ultimo_protocollo, 1 AS esiste_anno, 2 AS fg_anno_bloccato", false, 13,
                   true, false},
        CasoNumero{"SELECT 14 AS n_ultimo_protocollo, 1 AS esiste_anno, 1 AS fg_anno_bloccato", false, 0,
                   true, true},
        CasoNumero{"SELECT 21 AS n_ultimo_protocollo, 0 AS esiste_anno, 0 AS fg_anno_bloccato", true, 21,
                   true, false},
        CasoNumero{"SELECT 22 AS n_ultimo_protocollo, 1 AS esiste_anno, 1 AS fg_anno_bloccato", true, 0, true,
                   true},
        // Null values read as 0: no crash, and a null esiste_anno is not -1.
        CasoNumero{"SELECT NULL AS n_ultimo_protocollo, NULL AS esiste_anno, NULL AS fg_anno_bloccato", false,
                   0, true, false}));

TEST(Holder, SchemaProceduresNumberTheYearRow) {
    fixtures::TestDatabase db;
    db.Insert("tab_numeratori", {{"c_numeratore", "SCT"}});
    db.Insert("tab_numeratori_anni", {{"c_numeratore", "SCT"}, {"n_anno", 0}, {"n_ultimo_protocollo", 4}});
    db.Insert("tab_numeratori_anni",
              {{"c_numeratore", "SCT"}, {"n_anno", 1}, {"n_ultimo_protocollo", 9}, {"fg_anno_bloccato", 1}});
    KLDatabase primaria, secondaria;
    db.Open(primaria);
    db.Open(secondaria);
    TdtmStoreProcedure h(&primaria, &secondaria, nullptr, false);
    bool esiste = false;
    EXPECT_EQ(h.GetUltimoNumero("SCT", 0, esiste), 5);
    EXPECT_TRUE(esiste);
    EXPECT_EQ(h.GetUltimoNumeroPers("SCT", 0, esiste), 6);
    EXPECT_EQ(h.GetUltimoNumero("SCT", 2, esiste), 0);
    EXPECT_FALSE(esiste);
    EXPECT_EQ(h.GetUltimoNumero("ZZZ", 0, esiste), 0);
    EXPECT_FALSE(esiste);
    EXPECT_THROW(h.GetUltimoNumero("SCT", 1, esiste), KLExcW9);
    // A blocked year is not incremented.
    EXPECT_EQ(db.Scalar("SELECT n_ultimo_protocollo FROM tab_numeratori_anni WHERE n_anno = 1").AsInteger(),
              9);
    EXPECT_EQ(db.Scalar("SELECT n_ultimo_protocollo FROM tab_numeratori_anni WHERE n_anno = 0").AsInteger(),
              6);
}

} // namespace
