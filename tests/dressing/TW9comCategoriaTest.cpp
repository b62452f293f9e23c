// Categories of a dressed element on the embedded database: admissible values and defaults
// after each choice, 108913 for a choice the rules exclude, one element's results never seen
// by another that shares the definition, the default-choice branches, copying a value into
// later categories of its group, display filters and channel defaults.
#include "dressing/VestizioneProva.h"

#include "core/KLExcW9.h"
#include "dressing/KLVestizioneCST.h"
#include "dressing/TKLVestizioneImpostazioni.h"
#include "dressing/TW9comVestizioneBase.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <utility>

namespace {

using vestizioneprova::MondoVestizione;
using vestizioneprova::VestizioneProva;

// The data these tests start from, as their checks show it: COL offers BIA (the standard value),
// NER and ROS; MAN offers M01 and M02 and depends on COL. Under the initial rules M02 needs
// COL=ROS, and COL=NER excludes M01. Tests that need other conditions rewrite rows before they
// create an element, because the definition is read on loading.
class CategoriaTest : public ::testing::Test, public MondoVestizione {};

TEST_F(CategoriaTest, AdmissibleValuesAndDefaultsFollowEachChoice) {
    auto v = NuovaVestizione();
    int eventi = 0;
    // The handler is set before Carica, yet the count is 1 after the caller's first choice: the
    // defaults BIA and M01 chosen while loading raise no event.
    v->OnChangeValoreInCategoria = [&] { ++eventi; };
    v->Carica();
    EXPECT_EQ(v->Ammessi("COL"), "BIA,NER,ROS");
    EXPECT_EQ(v->Scelto("COL"), "BIA") << "the standard value";
    EXPECT_EQ(v->Ammessi("MAN"), "M01") << "M02 only when COL is ROS";
    EXPECT_EQ(v->Scelto("MAN"), "M01") << "the one significant value of a mandatory classic category";
    EXPECT_FALSE(v->Categoria("MAN").ValoreImpostatoUtente());

    v->Categoria("COL").SetValoreImpostato("ROS");
    EXPECT_EQ(v->Scelto("COL"), "ROS");
    EXPECT_TRUE(v->Categoria("COL").ValoreImpostatoUtente());
    EXPECT_EQ(v->Ammessi("MAN"), "M01,M02") << "MAN depends on COL: its key changed";
    EXPECT_EQ(v->Scelto("MAN"), "M01");
    EXPECT_EQ(eventi, 1);

    // NER leaves MAN with nothing, since M01 is excluded and M02 still needs ROS. One call
    // therefore raises two events, and the count goes from 1 to 3.
    v->Categoria("COL").SetValoreImpostato("NER");
    EXPECT_EQ(v->Ammessi("MAN"), "");
    EXPECT_EQ(v->Scelto("MAN"), "") << "M01 excluded: cleared";
    EXPECT_EQ(eventi, 3) << "the caller's change and the clearing of M01";

    const int prima = v->cascate;
    v->Categoria("COL").SetValoreImpostato("NER");
    EXPECT_EQ(v->cascate, prima) << "choosing the value already chosen does nothing";
    EXPECT_EQ(eventi, 3);
}

TEST_F(CategoriaTest, AChoiceTheRulesExcludeRaises108913AndKeepsThePreviousValue) {
    auto v = NuovaVestizione();
    v->Carica();
    ASSERT_EQ(v->Scelto("COL"), "BIA");
    ASSERT_EQ(v->Scelto("MAN"), "M01");
    // Taken after loading, so a refused choice that had already started a recalculation would show
    // as a higher count.
    const int cascate = v->cascate;
    // The error number and text are both checked, which EXPECT_THROW alone would not allow. FAIL()
    // returns from the test at once, so the checks further down do not run when no error is
    // raised.
    try {
        v->Categoria("MAN").SetValoreImpostato("M02");
        FAIL() << "no error";
    } catch (const KLExcW9& e) {
        EXPECT_EQ(e.Messaggio(), 108913);
        EXPECT_NE(std::string(e.what()).find("M02"), std::string::npos) << e.what();
        EXPECT_NE(std::string(e.what()).find("MAN"), std::string::npos) << e.what();
    }
    EXPECT_EQ(v->Scelto("MAN"), "M01") << "refused before anything changes";
    EXPECT_EQ(v->cascate, cascate);
    // ROS is what admits M02, so the very call refused above now goes through.
    v->Categoria("COL").SetValoreImpostato("ROS");
    v->Categoria("MAN").SetValoreImpostato("M02");
    EXPECT_EQ(v->Scelto("MAN"), "M02") << "the next choice succeeds";
}

TEST_F(CategoriaTest, ARefusedChoiceLeavesTheLaterCategoriesWhatTheKeptValueAllows) {
    // VER left the grid yesterday: never admissible.
    vestizioneprova::ScriviValore(db_, "GCOL", {"COL", "VER", 0, 4, 0, 1, 1, vestizioneprova::Oggi() - 1});
    auto v = NuovaVestizione();
    v->Carica();
    ASSERT_EQ(v->Ammessi("COL"), "BIA,NER,ROS");
    v->Categoria("COL").SetValoreImpostato("ROS");
    v->Categoria("MAN").SetValoreImpostato("M02"); // admitted only while COL is ROS
    // The check has to come before the change. Had COL given up ROS first, M02 would no longer be
    // admitted and MAN would have been cleared, although the choice that caused it was refused.
    EXPECT_THROW(v->Categoria("COL").SetValoreImpostato("VER"), KLExcW9);
    EXPECT_EQ(v->Scelto("COL"), "ROS");
    EXPECT_EQ(v->Scelto("MAN"), "M02");
    EXPECT_EQ(v->Ammessi("MAN"), "M01,M02") << "the choices still agree with the rules";
}

TEST_F(CategoriaTest, AFailureMidwayThroughACategorysValuesLeavesItToBeComputedAgain) {
    // M03 is always admitted; with COL NER the chosen M01 is excluded and cleared, and the
    // change event of that clearing fails once: MAN's scan stops before M03.
    vestizioneprova::ScriviValore(db_, "GMAN", {"MAN", "M03", 0, 3});
    auto v = NuovaVestizione();
    v->Carica();
    // M01 has to be the chosen value when COL becomes NER: the event that fails comes from
    // clearing it, in the middle of MAN's scan.
    v->Categoria("COL").SetValoreImpostato("ROS");
    v->Categoria("MAN").SetValoreImpostato("M01");
    ASSERT_EQ(v->Ammessi("MAN"), "M01,M02,M03");
    bool fallisci = true;
    v->OnChangeValoreInCategoria = [&] {
        // std::exchange turns the flag off as it reads it, so the first event throws and later
        // ones pass. The verification below can then run to its end.
        if (std::exchange(fallisci, false)) throw std::runtime_error("event failed");
    };
    EXPECT_THROW(v->Categoria("COL").SetValoreImpostato("NER"), std::runtime_error);
    // COL already holds NER, so MAN's key is the one the interrupted pass was working on. If the
    // partial list had been kept as the result for that key, M03 would be missing.
    v->VerificaVestizione(-1, true);
    EXPECT_EQ(v->Ammessi("MAN"), "M03") << "the same key computes the whole list again";
    // The key is built from fields padded to ten characters. For COL=NER it holds COL, NER and NER
    // again, 30 characters in all.
    EXPECT_EQ(v->Categoria("MAN").chiave_ricalcolovalori(), "COL       NER       NER       ");
}

TEST_F(CategoriaTest, ElementsOfTwoCompaniesAndTwoDatesGetTheirOwnValues) {
    // NER is valid for company 2 only from next month; ROS ends in the grid next week.
    db_.Insert("valori_ditte",
               {{"c_gruppo_categoria", "GCOL"},
                {"c_valore", "NER"},
                {"c_ditta", 2},
                {"dt_entrata_vigore_da", rtl::Variant::FromDate(vestizioneprova::Oggi() + 30)}});
    db_.Exec(
        "UPDATE griglie_varianti SET dt_entrata_vigore_a = '2024-05-20 00:00:00.000' WHERE c_valore = 'ROS'");
    // a and b share the date but not the company; b and c share the company but not the date. Each
    // pair therefore isolates one of the two things that separate definitions.
    auto a = NuovaVestizione();
    a->ditta = 1;
    a->Carica();
    auto b = NuovaVestizione();
    b->ditta = 2;
    b->Carica();
    auto c = NuovaVestizione();
    c->ditta = 2;
    // Forty days on is past both limits: NER starts for company 2 at day 30, and ROS has left the
    // grid by then.
    c->SetOggi(vestizioneprova::Oggi() + 40);
    c->Carica();
    EXPECT_EQ(a->Ammessi("COL"), "BIA,ROS") << "NER has company rows, none for company 1";
    EXPECT_EQ(b->Ammessi("COL"), "BIA,ROS") << "NER not yet valid for company 2";
    EXPECT_EQ(c->Ammessi("COL"), "BIA,NER") << "later: NER valid, ROS out of the grid";
    // One definition each for company 1 today, company 2 today and company 2 at the later date.
    EXPECT_EQ(Gestore().ListaVestizioneArticolo().Count(), 3);
    EXPECT_NE(a->OBJVestizioneCST(), b->OBJVestizioneCST());
}

TEST_F(CategoriaTest, OneElementsOrderUnderRulesIsNotAnothers) {
    // An ORDVAL row puts M02 first when COL is ROS.
    DressingRuleRecord ordine;
    ordine.n_id = 3;
    ordine.fg_su_ord_valore = 1;
    // -5 sorts M02 ahead of M01. Without this row the order is M01, M02, as b shows below.
    ordine.n_ord_valore = -5;
    ordine.c_categoria = "MAN";
    ordine.c_gruppo_categoria = "GMAN";
    ordine.c_valore = "M02";
    // With the initial rules gone both MAN values are admitted whatever COL holds, so only their
    // order can differ between the two elements.
    db_.Exec("DELETE FROM regole_vestizione; DELETE FROM regole_vestizione_condizioni");
    regoleprova::ScriviRegole(db_, {ordine});
    // The condition is tied to the rule by the number 3, so the new order applies only while COL
    // is ROS.
    regoleprova::ScriviCondizioni(db_, {regoleprova::CondizioneCategoria(3, "COL", "GCOL", "ROS")});
    auto a = NuovaVestizione();
    a->Carica();
    auto b = NuovaVestizione();
    b->Carica();
    ASSERT_EQ(a->OBJVestizioneCST(), b->OBJVestizioneCST()) << "one shared definition";
    a->Categoria("COL").SetValoreImpostato("ROS");
    EXPECT_EQ(a->Ammessi("MAN"), "M02,M01");
    // Going to NER and back to BIA changes MAN's key twice, so b computes its list again after a
    // has reordered its own. An order written into the shared definition would surface here as
    // M02,M01.
    b->Categoria("COL").SetValoreImpostato("NER");
    b->Categoria("COL").SetValoreImpostato("BIA");
    EXPECT_EQ(b->Ammessi("MAN"), "M01,M02") << "b's order is its own";
    // M02 is at index 0 for a and at index 1 for b, so both checks look at the same value. The
    // rule that moved it is recorded in a's state only, while the rule object itself belongs to
    // the shared definition.
    EXPECT_EQ(
        a->Categoria("MAN").StatoValore(a->Categoria("MAN").ListaValori().GetValore(0)).OBJRegolaORDVALDebug,
        a->OBJVestizioneCST()->IncEscGriglie().Regola(0));
    EXPECT_EQ(
        b->Categoria("MAN").StatoValore(b->Categoria("MAN").ListaValori().GetValore(1)).OBJRegolaORDVALDebug,
        nullptr);
}

TEST_F(CategoriaTest, ACategoryThatDependsOnNothingComputesOnce) {
    auto v = NuovaVestizione();
    v->Carica();
    const std::string chiave = v->Categoria("COL").chiave_ricalcolovalori();
    // The key lists the choices a category depends on. COL depends on none, so its key stays empty
    // and no choice can make it stale.
    EXPECT_EQ(chiave, "");
    EXPECT_EQ(v->Categoria("MAN").chiave_ricalcolovalori(), "COL       BIA       BIA       ");
    // A filter changed without forcing: COL keeps what it computed.
    v->VestizioneImpostazioni().fg_a_catalogo = 0;
    // Had COL been computed again, the filter value 0 would have kept only values outside the
    // catalogue, and these three are in it. The empty key has not changed, so the unforced pass
    // leaves the old list.
    v->VerificaVestizione(-1, false);
    EXPECT_EQ(v->Ammessi("COL"), "BIA,NER,ROS");
}

TEST_F(CategoriaTest, DisplayFiltersHideValuesButNeverTheChosenOne) {
    db_.Exec("UPDATE griglie_varianti SET fg_a_catalogo = 0 WHERE c_valore = 'ROS'");
    db_.Exec("UPDATE griglie_varianti SET fg_stato_variante = 7 WHERE c_valore = 'NER'");
    auto v = NuovaVestizione();
    v->VestizioneImpostazioni().fg_a_catalogo = 1;
    v->VestizioneImpostazioni().fg_sconsigliati = 7;
    v->Carica();
    // Each hidden value fails a different filter: ROS is outside the catalogue while 1 is asked
    // for, and NER has state 7, the one set in fg_sconsigliati.
    EXPECT_EQ(v->Ammessi("COL"), "BIA");
    // ROS is still in the shared complete list. Hiding is recorded in the element's own state for
    // the value, so another element with other settings can show it.
    const TW9comvalore* ros =
        v->OBJVestizioneCST()->ListaCategorie().GetDaCategoria("COL")->ListaValoriCompleta().GetDaValore(
            "ROS");
    EXPECT_TRUE(v->Categoria("COL").StatoValore(ros).fg_fuori_linea_impostazioni);

    // A second element with the opposite setting: 0 is a filter in its own right, not the absence
    // of one.
    auto w = NuovaVestizione();
    w->VestizioneImpostazioni().fg_a_catalogo = 0;
    w->Carica();
    EXPECT_EQ(w->Ammessi("COL"), "ROS") << "0: only values outside the catalogue";
}

TEST_F(CategoriaTest, ANonSignificantValueIsAdmittedOnlyForSelectionOrInDebug) {
    db_.Exec("UPDATE valori SET fg_significativo = 0 WHERE c_valore = 'NER'");
    struct Caso {
        TKLtyOperazione op;
        bool debug;
        const char* ammessi;
    };
    for (const Caso& c :
         {Caso{opSchedaNuova, false, "BIA,ROS"}, Caso{opSeleziona, false, "BIA,NER,ROS"},
          Caso{opSelezionaVarDim, false, "BIA,NER,ROS"}, Caso{opInserisci, true, "BIA,NER,ROS"}}) {
        // A new element for each case, because the operation and the debug flag are set before
        // Carica computes the admissible values.
        auto v = NuovaVestizione();
        v->SetOperazione(c.op);
        v->SetDebug(c.debug);
        v->Carica();
        EXPECT_EQ(v->Ammessi("COL"), c.ammessi) << c.op << " " << c.debug;
    }
}

// ---------------------------------------------------------------- the default choice

struct CasoDefault {
    // Used as the suffix of the generated test name, so it must be unique and hold only letters,
    // digits or underscores, as GoogleTest requires.
    const char* nome;
    TKLtyOperazione operazione;
    int32_t inserimento; // channel flag ValoriStandardInInserimento
    int32_t modifica;    // channel flag ValoriStandardInModifica
    bool sceltaUtente;   // the caller chose MAN=M01 before COL=NER excludes it
    const char* atteso;  // MAN chosen after COL=NER
    bool utente;         // MAN's caller flag after
};

// Takes only the parameter from its base. The database world is created inside the test body, so
// each case writes its rules and channel settings into a fresh one.
class DefaultTest : public ::testing::TestWithParam<CasoDefault> {};

// MAN holds M01, M02 (standard) and M03; M01 is excluded when COL is NER.
TEST_P(DefaultTest, ChannelFlagsAndOperationDecide) {
    const CasoDefault& c = GetParam();
    MondoVestizione m(false);
    // The number 2 ties the exclusion of M01 to the condition COL=NER written next. Until COL
    // becomes NER, M01 can still be chosen.
    regoleprova::ScriviRegole(m.db_, {regoleprova::RegolaIncEsc(2, 0, "M01")});
    regoleprova::ScriviCondizioni(m.db_, {regoleprova::CondizioneCategoria(2, "COL", "GCOL", "NER")});
    m.db_.Exec("UPDATE griglie_varianti SET fg_opzione_standard = 1 WHERE c_valore = 'M02'");
    vestizioneprova::ScriviValore(m.db_, "GMAN", {"MAN", "M03", 0, 3});
    m.db_.Insert("tab_canale", {{"c_canale", "CAN"}});
    // Items in braces are evaluated left to right, so n_ordinamento receives the number just
    // incremented for n_progressivo: 1 and 1 for the first setting, 2 and 2 for the second.
    int progressivo = 0;
    for (const auto& [nome, valore] :
         {std::pair<const char*, int32_t>{"ValoriStandardInInserimento", c.inserimento},
          std::pair<const char*, int32_t>{"ValoriStandardInModifica", c.modifica}})
        m.db_.Insert("impostazioni_default_canale", {{"c_canale", "CAN"},
                                                     {"tabella", "Vestizione"},
                                                     {"n_progressivo", ++progressivo},
                                                     {"n_ordinamento", progressivo},
                                                     {"field_name", nome},
                                                     {"field_value", std::to_string(valore)}});
    auto v = m.NuovaVestizione("CAN");
    v->SetOperazione(c.operazione);
    v->Carica();
    // Must come before COL becomes NER, which would refuse M01. The choice sets the caller flag,
    // and that flag separates a value cleared by the rules from a category the caller never
    // touched.
    if (c.sceltaUtente) v->Categoria("MAN").SetValoreImpostato("M01");
    v->Categoria("COL").SetValoreImpostato("NER");
    EXPECT_EQ(v->Ammessi("MAN"), "M02,M03");
    EXPECT_EQ(v->Scelto("MAN"), c.atteso);
    // Clearing the value does not reset the flag, and neither does the default that replaces it.
    // In clearedInsertFlag M01 is chosen, NER clears it, M02 takes its place and the flag is still
    // true.
    EXPECT_EQ(v->Categoria("MAN").ValoreImpostatoUtente(), c.utente);
}

// In the cleared cases opInserisci and opSchedaNuova look at the insert flag and opModifica at the
// modify flag: with flags 1, 0 a new sheet gets M02, but a modification stays empty. opSeleziona
// chooses no default even with both flags at 1.
INSTANTIATE_TEST_SUITE_P(
    ImpostaValoreStandard, DefaultTest,
    ::testing::Values(
        // Not chosen by the caller: the standard value, for the operations that choose defaults.
        CasoDefault{"notSetInsert", opInserisci, 0, 0, false, "M02", false},
        CasoDefault{"notSetModify", opModifica, 0, 0, false, "M02", false},
        CasoDefault{"notSetSelect", opSeleziona, 1, 1, false, "", false},
        // The caller's value stopped being admissible: a default again only when the channel
        // asks for it for the operation; the caller flag stays.
        CasoDefault{"clearedNoFlags", opInserisci, 0, 0, true, "", true},
        CasoDefault{"clearedInsertFlag", opInserisci, 1, 0, true, "M02", true},
        CasoDefault{"clearedNewSheetInsertFlag", opSchedaNuova, 1, 0, true, "M02", true},
        CasoDefault{"clearedModifyInsertFlag", opModifica, 1, 0, true, "", true},
        CasoDefault{"clearedModifyFlag", opModifica, 0, 1, true, "M02", true},
        CasoDefault{"clearedSelectBothFlags", opSeleziona, 1, 1, true, "", true}),
    [](const ::testing::TestParamInfo<CasoDefault>& info) { return std::string(info.param.nome); });

TEST_F(CategoriaTest, TwoStandardValuesTheRuleIncludedOneWinsEvenWhenSecond) {
    // MAN: M01 plain standard, M02 standard through a VALSTD row.
    db_.Exec("DELETE FROM regole_vestizione; DELETE FROM regole_vestizione_condizioni");
    // M01 comes first in the list and is standard through the grid, so taking the first standard
    // value found would choose it instead of M02.
    db_.Exec("UPDATE griglie_varianti SET fg_opzione_standard = 1 WHERE c_valore = 'M01'");
    DressingRuleRecord std2;
    std2.n_id = 5;
    std2.fg_su_opzione_standard = 1;
    std2.fg_opzione_standard = 1;
    std2.c_categoria = "MAN";
    std2.c_gruppo_categoria = "GMAN";
    std2.c_valore = "M02";
    // No condition is written for rule 5, so M02 is standard whatever COL holds.
    regoleprova::ScriviRegole(db_, {std2});
    auto v = NuovaVestizione();
    v->Carica();
    EXPECT_EQ(v->Ammessi("MAN"), "M01,M02");
    EXPECT_EQ(v->Scelto("MAN"), "M02");
    EXPECT_EQ(v->Categoria("MAN").fg_opzione_standard_valore_impostato(), 1);
    const TW9comCategoriaCST* man = v->OBJVestizioneCST()->ListaCategorie().GetDaCategoria("MAN");
    EXPECT_EQ(man->lista_valori_standard().Count(), 2)
        << "a value with VALSTD rows is standard whatever its flags";
}

TEST_F(CategoriaTest, WithoutStandardValuesTwoAdmissibleValuesLeaveTheCategoryEmpty) {
    db_.Exec("DELETE FROM regole_vestizione; DELETE FROM regole_vestizione_condizioni");
    // Neither M01 nor M02 is marked standard here. In the first test MAN was filled because M01
    // was its single admissible value; with two, nothing singles one out.
    auto v = NuovaVestizione();
    v->Carica();
    EXPECT_EQ(v->Ammessi("MAN"), "M01,M02");
    EXPECT_EQ(v->Scelto("MAN"), "");
}

TEST_F(CategoriaTest, AValueFromTheEarlierRowsOfTheOrderWhenTheCompanyAsksForIt) {
    db_.Exec("DELETE FROM regole_vestizione; DELETE FROM regole_vestizione_condizioni");
    db_.Insert("tab_valori_aziendali", {{"c_gruppo_utenti", "*"},
                                        {"c_programma", "*"},
                                        {"dato", "COPIA VALORE DA ALTRE RIGHE"},
                                        {"valore", "1"}});
    auto v = NuovaVestizione();
    // M02 can only come from here: with the rules deleted and no standard value, MAN would
    // otherwise stay empty, as in the previous test.
    v->righePrecedenti["MAN"] = "M02";
    v->Carica();
    EXPECT_EQ(v->Scelto("MAN"), "M02");
}

TEST_F(CategoriaTest, ACopiedValueIsNotTheCallersAndALaterCopyOverwritesIt) {
    // A second category of group GCOL after COL: COL copies into it (flag 1 on both).
    vestizioneprova::ScriviCategoria(db_, "COL2", "GCOL", 30);
    // COL2 receives the same three values as COL, so a value copied from COL is also admissible
    // there.
    for (const char* valore : {"BIA", "NER", "ROS"})
        db_.Insert("griglie_varianti", {{"c_griglia_varianti", "G1"},
                                        {"c_famiglia", "F1"},
                                        {"c_modello", "M1"},
                                        {"c_categoria", "COL2"},
                                        {"c_valore", valore}});
    // The pattern COL% matches both COL and COL2 and leaves MAN without the flag.
    db_.Exec(
        "UPDATE griglie_varianti_categoria SET fg_copia_valori_da_gruppi = 1 WHERE c_categoria LIKE 'COL%'");
    auto v = NuovaVestizione();
    v->Carica();
    // COL already holds its default BIA at this point: a default chosen on loading is not copied,
    // while the caller's choice below is.
    EXPECT_EQ(v->Scelto("COL2"), "");
    v->Categoria("COL").SetValoreImpostato("ROS");
    EXPECT_EQ(v->Scelto("COL2"), "ROS");
    EXPECT_FALSE(v->Categoria("COL2").ValoreImpostatoUtente());
    v->Categoria("COL").SetValoreImpostato("NER");
    EXPECT_EQ(v->Scelto("COL2"), "NER");
    // From here COL2 holds a value of the caller's own, so the next change of COL leaves it alone.
    // The copied ROS carried no caller flag, which is why NER could replace it.
    v->Categoria("COL2").SetValoreImpostato("BIA");
    v->Categoria("COL").SetValoreImpostato("ROS");
    EXPECT_EQ(v->Scelto("COL2"), "BIA") << "the caller's value is not overwritten";
}

TEST_F(CategoriaTest, ACategoryWithNoAdmissibleValueStaysEmpty) {
    db_.Exec("UPDATE griglie_varianti SET fg_a_catalogo = 0 WHERE c_categoria = 'MAN'");
    auto v = NuovaVestizione();
    v->VestizioneImpostazioni().fg_a_catalogo = 1;
    v->Carica();
    EXPECT_EQ(v->Ammessi("MAN"), "");
    EXPECT_EQ(v->Scelto("MAN"), "");
    // The rules would allow M01 with COL at BIA. The display filter alone makes it inadmissible,
    // and a filtered value is refused to the caller just like an excluded one.
    EXPECT_THROW(v->Categoria("MAN").SetValoreImpostato("M01"), KLExcW9);
}

TEST_F(CategoriaTest, MultipleChoicesComeFromTheAdmissibleValues) {
    db_.Exec("UPDATE categorie SET fg_accetta_categorie_doppie = 1 WHERE c_categoria = 'COL'");
    auto v = NuovaVestizione();
    v->Carica();
    TW9comCategoria& col = v->Categoria("COL");
    col.AggiungiValoreMultiplo("ROS");
    // Adding the same value again raises no error and leaves a single entry, as the count below
    // shows.
    col.AggiungiValoreMultiplo("ROS");
    const int cascate = v->cascate;
    // XXX is not a value of COL at all. Only the refusal matters here, so the type of the error is
    // left open.
    EXPECT_ANY_THROW(col.AggiungiValoreMultiplo("XXX"));
    EXPECT_EQ(v->cascate, cascate) << "a refused value re-runs nothing";
    ASSERT_EQ(col.ListaValoriMultipliScelti().Count(), 1);
    // COL's own value is still BIA. M02 is admitted because the rule asking for ROS also looks at
    // multiple choices, which is why the key below has a second group of three fields for COL=ROS.
    EXPECT_EQ(v->Ammessi("MAN"), "M01,M02") << "a multiple choice is among the earlier choices";
    EXPECT_EQ(v->Categoria("MAN").chiave_ricalcolovalori(),
              "COL       BIA       BIA       COL       ROS       ROS       ");
    // Removing the value runs the later categories again without a further call: M02 loses the ROS
    // it needs, and MAN is back to M01.
    col.RimuoviValoreMultiplo("ROS");
    EXPECT_EQ(col.ListaValoriMultipliScelti().Count(), 0);
    EXPECT_EQ(v->Ammessi("MAN"), "M01");
}

TEST_F(CategoriaTest, AMultipleChoiceTheRulesExcludeOrNotSignificantIsRefusedWith108913) {
    db_.Exec("UPDATE valori SET fg_significativo = 0 WHERE c_valore = 'NER'");
    auto v = NuovaVestizione();
    v->Carica();
    ASSERT_EQ(v->Ammessi("COL"), "BIA,ROS");
    ASSERT_EQ(v->Ammessi("MAN"), "M01");
    struct Caso {
        const char* categoria;
        const char* valore; // in the complete list, not admitted now
    };
    // M02 is excluded by a rule, since COL is at BIA and not ROS; NER is not significant and no
    // selection is under way. Two different reasons must end in the same error number.
    for (const Caso& c : {Caso{"MAN", "M02"}, Caso{"COL", "NER"}}) {
        SCOPED_TRACE(c.valore);
        const int cascate = v->cascate;
        try {
            v->Categoria(c.categoria).AggiungiValoreMultiplo(c.valore);
            // ADD_FAILURE records the problem and goes on, so the second case still runs; FAIL()
            // would leave the test.
            ADD_FAILURE() << "no error";
        } catch (const KLExcW9& e) {
            EXPECT_EQ(e.Messaggio(), 108913);
        }
        EXPECT_EQ(v->Categoria(c.categoria).ListaValoriMultipliScelti().Count(), 0);
        EXPECT_EQ(v->cascate, cascate);
    }
    // A category that does not say it accepts several values still takes an admissible one.
    ASSERT_EQ(v->Categoria("MAN").fg_accetta_categorie_doppie(), 0);
    v->Categoria("MAN").AggiungiValoreMultiplo("M01");
    EXPECT_EQ(v->Categoria("MAN").ListaValoriMultipliScelti().Count(), 1);
}

TEST_F(CategoriaTest, RuleDatesOfOneDayShareOneDefinition) {
    auto mattina = NuovaVestizione();
    // Dates count in days, so 0.25 and 0.75 are two times of one day and 1.25 falls on the next.
    // Only the whole day decides which definition is used.
    mattina->SetOggi(vestizioneprova::Oggi() + 0.25);
    mattina->Carica();
    auto sera = NuovaVestizione();
    sera->SetOggi(vestizioneprova::Oggi() + 0.75);
    sera->Carica();
    EXPECT_EQ(sera->OBJVestizioneCST(), mattina->OBJVestizioneCST()) << "loaded once for the day";
    EXPECT_EQ(Gestore().ListaVestizioneArticolo().Count(), 1);
    auto domani = NuovaVestizione();
    domani->SetOggi(vestizioneprova::Oggi() + 1.25);
    domani->Carica();
    EXPECT_NE(domani->OBJVestizioneCST(), mattina->OBJVestizioneCST());
    EXPECT_EQ(Gestore().ListaVestizioneArticolo().Count(), 2);
}

TEST_F(CategoriaTest, ANumberOfANumericCategoryBecomesAnAdmissibleValueOnce) {
    vestizioneprova::ScriviGruppo(db_, "GNUM");
    // Type 1 makes the group numeric. Without it GetValoreDaNValore refuses the number, as the
    // test on GCOL shows.
    db_.Exec("UPDATE tab_gruppi_categorie SET fg_tipo_gruppo = 1 WHERE c_gruppo_categoria = 'GNUM'");
    vestizioneprova::ScriviCategoria(db_, "NUM", "GNUM", 30);
    db_.Exec("UPDATE categorie SET formato_ds_valore = 'Larghezza @n_valore' WHERE c_categoria = 'NUM'");
    // A grid row for NUM so that the category is part of the definition.
    vestizioneprova::ScriviValore(db_, "GNUM", {"NUM", "000000", 0, 0});
    auto a = NuovaVestizione();
    a->Carica();
    // b is loaded before the new value exists, so finding it later proves that b sees additions to
    // the shared category and not a list fixed at loading.
    auto b = NuovaVestizione();
    b->Carica();
    // The number is turned into a six-digit code of the group. 000000 is the row written above, so
    // 600 becomes 000001 and is described through the format as Larghezza 600.
    const std::string codice = a->Categoria("NUM").GetValoreDaNValore("600");
    EXPECT_EQ(codice, "000001");
    EXPECT_EQ(a->Ammessi("NUM"), "000000,000001");
    EXPECT_EQ(a->Categoria("NUM").GetValoreDaNValore("600"), codice) << "found, not made again";
    EXPECT_EQ(b->Categoria("NUM").GetValoreDaNValore("600"), codice);
    EXPECT_EQ(b->Categoria("NUM").ListaValori().GetDaValore(codice),
              a->Categoria("NUM").ListaValori().GetDaValore(codice))
        << "one value object in the shared category";
    const TW9comvalore* v = a->Categoria("NUM").ListaValori().GetDaValore(codice);
    EXPECT_EQ(v->ds_valore(), "Larghezza 600");
    EXPECT_EQ(v->n_valore().AsString(), "600");
    a->Categoria("NUM").SetValoreImpostato(codice);
    // The choice is made by code, but n_valore_impostato returns the number behind it: 600, not
    // 000001.
    EXPECT_EQ(a->Categoria("NUM").n_valore_impostato(), "600");
    try {
        a->Categoria("NUM").GetValoreDaNValore("abc");
        ADD_FAILURE() << "a failure is raised, no empty code";
    } catch (const KLExcW9& e) {
        EXPECT_EQ(std::string(e.what()), "'abc' IS NOT A NUMBER\r\n")
            << "the text alone, no empty first line";
    }
    // The failed conversion of abc leaves no value behind: the list still ends at 000001.
    EXPECT_EQ(a->Ammessi("NUM"), "000000,000001");
}

TEST_F(CategoriaTest, ANumberForACategoryOfAClassicGroupIsRefusedAndWritesNothing) {
    // The group's last number is set to a known 5, so a code drawn before the refusal would be
    // seen as 6 at the end.
    db_.Exec("UPDATE tab_gruppi_categorie SET n_ultimo_valore = 5 WHERE c_gruppo_categoria = 'GCOL'");
    auto v = NuovaVestizione();
    v->Carica();
    const int64_t valori = db_.Count("valori");
    // Restarts the count after loading and after the row count above, so the 0 checked later
    // covers only the refused call.
    Statements();
    try {
        v->Categoria("COL").GetValoreDaNValore("600");
        ADD_FAILURE() << "no error";
    } catch (const KLExcW9& e) {
        EXPECT_EQ(e.Messaggio(), 100047);
        EXPECT_NE(std::string(e.what()).find("'COL'"), std::string::npos) << e.what();
    }
    EXPECT_EQ(Statements(), 0u) << "refused before anything is read or written";
    EXPECT_EQ(v->Ammessi("COL"), "BIA,NER,ROS");
    // The shared routine refuses too (the bill of materials' substitutions reach it directly).
    std::string codice, descrizione;
    // The refusal must also hold without an element in front of it. The two output strings start
    // empty, and codice has to stay so: a caller must not find a usable code after the error.
    EXPECT_THROW(TrovaOCreaValoreNumerico(Manager(), "COL", "600", codice, descrizione), KLExcW9);
    EXPECT_EQ(codice, "");
    // Checked after both refusals, through the element and through the shared routine: no row
    // added to valori and the group's last number unchanged.
    EXPECT_EQ(db_.Count("valori"), valori);
    EXPECT_EQ(db_.Scalar("SELECT n_ultimo_valore FROM tab_gruppi_categorie WHERE c_gruppo_categoria = 'GCOL'")
                  .AsInteger(),
              5);
}

TEST_F(CategoriaTest, TheElementsCategoriesThisOneDependsOn) {
    auto v = NuovaVestizione();
    v->Carica();
    const std::vector<TW9comCategoria*>& dipende = v->Categoria("MAN").ListaCategorieDaCuiDipendoCOM();
    // An ASSERT, because the next line reads item 0 and must not run on an empty list.
    ASSERT_EQ(dipende.size(), 1u);
    // Compares addresses: the list points at this element's own COL, not at a copy or at the
    // shared definition. The pointers are therefore usable only while the element v exists.
    EXPECT_EQ(dipende[0], &v->Categoria("COL"));
    EXPECT_TRUE(v->Categoria("COL").ListaCategorieDaCuiDipendoCOM().empty());
}

} // namespace
