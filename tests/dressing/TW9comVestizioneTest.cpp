// The dressing of one element on the embedded database: the small catalogue of family F1,
// model M1, grid G1 dressed end to end (defaults, the cascade after each choice, the change
// event, completeness and the technical sheet numbered from SCT), when a computation is
// skipped and when it runs again, the operations that choose nothing, the groups of the
// element, switched-off rules, the earlier rows of an order, bad input, and a failure at
// each statement of the computation and of the sheet's store.
#include "dressing/VestizioneProva.h"

#include "catalogue/SchedeTecnicheProva.h"
#include "catalogue/TKLArticoli.h"
#include "catalogue/TKLdmSchedaTecnica.h"
#include "core/KLExcW9.h"
#include "core/KLMessaggio.h"
#include "dressing/TKLVestizioneImpostazioni.h"
#include "dressing/TW9comVestizione.h"
#include "fixtures/FaultSweep.h"
#include "platform/data/FaultInjection.h"
#include "platform/rtl/Exception.h"

#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <string>

namespace {

using vestizioneprova::MondoVestizione;
using vestizioneprova::Oggi;

// A dressing that counts its cascades.
class VestizioneContata : public TW9comVestizione {
public:
    using TW9comVestizione::TW9comVestizione;
    // The count goes up before the base runs, so a cascade that throws is counted too. Being an
    // override, it also sees the cascades the base class starts itself, which is how the dimension
    // and filter tests notice one they did not ask for.
    void VerificaVestizione(int Pn_idx_a_partire, bool PNoValoreDefault) override {
        ++cascate;
        TW9comVestizione::VerificaVestizione(Pn_idx_a_partire, PNoValoreDefault);
    }
    // Grows over the whole life of the object, the cascades of a computation included. A test that
    // measures one step sets it back to 0 just before that step.
    int cascate = 0;
};

// The catalogue of the notes with its rules, article ART (which a new sheet is associated
// with) and the sheet numerator.
struct MondoElemento : MondoVestizione {
    // Rows go in from the referred to the referring: plant S1, warehouse M1 in that plant, then
    // article ART in that warehouse. The warehouse code M1 only happens to have the same text as
    // the model M1 that Vesti passes.
    MondoElemento() {
        db_.Exec("INSERT INTO tab_stabilimento (c_stabilimento, c_ditta_appartenenza) VALUES ('S1', 1)");
        db_.Exec("INSERT INTO tab_magazzini (c_magazzino, c_stabilimento) VALUES ('M1', 'S1')");
        db_.Exec("INSERT INTO art_generali (c_articolo, c_magazzino, c_griglia_varianti, "
                 "c_categoria_preferenziale, "
                 "c_categoria_preferenziale_1, c_tipologia_articolo, c_piano_codifica, annullato) VALUES "
                 "('ART', 'M1', 'G1', '*', '*', '*', '*', 0)");
        // Rule 0 with one atom that fits any sheet gives the article its data rows.
        db_.Insert("art_regola_testa",
                   {{"n_regola", 0}, {"ds_regola", "Regola 0"}, {"n_priorita_regola", 0}});
        db_.Insert("art_regola_atomi_testa", {{"n_regola", 0}, {"n_regola_atomica", 1}});
        // The post-increment gives the three tables the ids 7, 8 and 9, one row each, all tied to
        // rule 0.
        int id = 7;
        for (const char* tabella : {"art_gestionali", "art_amministrativi", "art_spedizione"})
            db_.Insert(tabella, {{"n_id_interno", id++}, {"c_articolo", "ART"}, {"n_regola", 0}});
        // Starting the numerator from 0 makes the first sheet 00000001, the code the tests below
        // expect. Changing this start changes every expected code.
        schedeprova::NumeratoreSCT(db_, 0);
        schedeprova::ModelliDescrizione(db_, "@c_famiglia", "", "@c_modello");
        // The article views associate new sheets with their article, as in the library.
        TKLArticoliBase vista(Manager());
    }

    // The dressing borrows the world's definition manager, so dressings made by one world share
    // the definitions already loaded, and the world must outlive them. The result has no
    // definition until Vesti or SetVestizione is called. With the default ordine of 0 it belongs
    // to no order.
    std::unique_ptr<VestizioneContata> Nuova(int32_t ordine = 0) {
        return std::make_unique<VestizioneContata>(Manager(), &Gestore(), 2026, "OC", ordine, "*", "LIS",
                                                   Oggi());
    }
    // Static and typed on the base class, so it also serves a dressing that was not made by Nuova.
    // It puts the rule date back to Oggi() before dressing. A test that moved the date and wants
    // to keep it must therefore call SetVestizione itself.
    static void Vesti(TW9comVestizione& v, TKLtyOperazione op = opSchedaNuova,
                      const std::string& articolo = "ART", const std::string& griglia = "G1") {
        v.Setdt_oggi(Oggi());
        v.SetVestizione(articolo, articolo, griglia, "F1", "M1", false, true, op, nullptr, nullptr, 0, 0,
                        false);
    }
};

// The test framework builds a new fixture for each test, and with it a new world. Sheet numbering
// therefore starts again each time, and the row counts below can be compared with absolute
// numbers.
class VestizioneTest : public ::testing::Test, public MondoElemento {
protected:
    // Joins the codes in the order of the list, so a comparison checks the order as well as the
    // content. An empty text means that the category exists but admits nothing; a missing category
    // throws in Categoria instead.
    static std::string Ammessi(TW9comVestizione& v, const std::string& categoria) {
        std::string testo;
        const TW9comListaValori& valori = Categoria(v, categoria).ListaValori();
        for (int i = 0; i < valori.Count(); ++i)
            testo += (i ? "," : "") + valori.GetValore(i)->c_valore();
        return testo;
    }
    // Throwing turns a missing category into a named test failure instead of a null dereference.
    // The reference points into the dressing's own list, so fetch it again after a new computation
    // or after LiberaCategorie.
    static TW9comCategoria& Categoria(TW9comVestizione& v, const std::string& codice) {
        TW9comCategoria* c = v.ListaCategorie().GetDaCategoria(codice);
        if (c == nullptr) throw std::runtime_error("categoria assente: " + codice);
        return *c;
    }
    static std::string Scelto(TW9comVestizione& v, const std::string& categoria) {
        return Categoria(v, categoria).c_valore_impostato();
    }
    // "category=value ..." of a sheet list.
    static std::string Valori(const TKLListaSchedaTecnicaCategorie& lista) {
        std::string testo;
        for (int i = 0; i < lista.Count(); ++i)
            testo += (i ? " " : "") + lista.GetDaIdx(i)->Categoria() + "=" + lista.GetDaIdx(i)->Valore();
        return testo;
    }
    // Reads the stored rows, where Valori reads a list in memory. The sort in the subquery hands
    // the rows to group_concat by category, so the text does not depend on the order of insertion:
    // COL=ROS comes before MAN=M01.
    std::string ValoriSalvati(const std::string& scheda) {
        return db_
            .Scalar("SELECT group_concat(c_categoria || '=' || c_valore, ' ') FROM (SELECT * FROM "
                    "schede_tecniche_categorie WHERE c_scheda = '" +
                    scheda + "' ORDER BY c_categoria)")
            .AsString();
    }
    // Builds the expected text from the message number and its arguments, so the tests check which
    // message was raised, and about what, without copying its wording.
    std::string Messaggio(int numero, std::initializer_list<rtl::Variant> argomenti) {
        return KLMessaggio(KLLinguaCompilata, numero, argomenti);
    }
};

// ---------------------------------------------------------------- the catalogue end to end

TEST_F(VestizioneTest, TheFixturesTableEndToEndWithTheSheetNumberedFromSCT) {
    auto v = Nuova();
    int eventi = 0;
    // Counts both the changes made by the caller and those the cascade makes in later categories,
    // so one call to SetValoreImpostato can add more than one.
    v->OnChangeValoreInCategoria = [&] { ++eventi; };
    Vesti(*v);
    ASSERT_TRUE(v->fg_dati_caricati());
    ASSERT_EQ(v->ListaCategorie().Count(), 2);
    EXPECT_EQ(v->ListaCategorie().GetCategoria(0)->c_categoria(), "COL");
    EXPECT_EQ(Ammessi(*v, "COL"), "BIA,NER,ROS");
    EXPECT_EQ(Scelto(*v, "COL"), "BIA") << "the standard value";
    EXPECT_EQ(Ammessi(*v, "MAN"), "M01");
    EXPECT_EQ(Scelto(*v, "MAN"), "M01") << "the one significant value of a mandatory category";
    EXPECT_EQ(eventi, 0) << "the cascade of the computation fires nothing";

    // ROS widens the list of MAN from M01 to M01,M02. M01 is still admissible, so the earlier
    // choice stays and the caller's change is the only event.
    Categoria(*v, "COL").SetValoreImpostato("ROS");
    EXPECT_EQ(Ammessi(*v, "MAN"), "M01,M02");
    EXPECT_EQ(Scelto(*v, "MAN"), "M01");
    EXPECT_EQ(eventi, 1);

    v->CalcolaScheda(60, 58, 72, true);
    EXPECT_EQ(v->c_scheda(), "00000001");
    EXPECT_EQ(ValoriSalvati("00000001"), "COL=ROS MAN=M01");
    EXPECT_EQ(db_.Scalar("SELECT c_famiglia + '/' + c_modello + '/' + CAST(n_dim_1 AS VARCHAR) + '/' + "
                         "CAST(n_dim_3 AS VARCHAR) FROM "
                         "schede_tecniche WHERE c_scheda = '00000001'")
                  .AsString(),
              "F1/M1/60/72");
    EXPECT_EQ(db_.Count("articolo_scheda_tecnica", "c_articolo = 'ART' AND c_scheda = '00000001'"), 1)
        << "the new sheet is associated with the article";
    EXPECT_EQ(v->MessaggioErrore(), "");

    // With NER neither value of MAN is admissible, so the cascade clears M01. The count goes from
    // 1 to 3: one for COL and one for the clearing.
    Categoria(*v, "COL").SetValoreImpostato("NER");
    EXPECT_EQ(Ammessi(*v, "MAN"), "");
    EXPECT_EQ(Scelto(*v, "MAN"), "") << "M01 excluded: cleared";
    EXPECT_EQ(eventi, 3) << "the caller's change and the clearing of M01";
    v->CalcolaScheda(60, 58, 72, true);
    EXPECT_EQ(v->c_scheda(), "00000002") << "a category with no admissible value is no error";
    EXPECT_EQ(ValoriSalvati("00000002"), "COL=NER");

    // The same choice as before gives a different result, because the path matters. The first time
    // MAN still held M01 when the list widened; now NER has cleared it, and a list of two values
    // offers no single one to take as default.
    Categoria(*v, "COL").SetValoreImpostato("ROS");
    EXPECT_EQ(Ammessi(*v, "MAN"), "M01,M02");
    EXPECT_EQ(Scelto(*v, "MAN"), "") << "two admissible values and no standard one: no default";
    EXPECT_THROW(v->CalcolaScheda(60, 58, 72, true), rtl::Exception) << "108911: MAN has values, none chosen";
    // A sheet refused as incomplete leaves the code of the last sheet stored, here the one made
    // with NER.
    EXPECT_EQ(v->c_scheda(), "00000002");
    Categoria(*v, "MAN").SetValoreImpostato("M01");
    // COL=ROS, MAN=M01 and 60/58/72 are exactly the content of the first sheet, so its code comes
    // back and the table still holds two sheets.
    v->CalcolaScheda(60, 58, 72, true);
    EXPECT_EQ(v->c_scheda(), "00000001") << "the same content finds the same sheet";
    EXPECT_EQ(db_.Count("schede_tecniche"), 2);
}

TEST_F(VestizioneTest, AValueOutsideTheAdmissibleListRaises108913AndKeepsThePreviousChoice) {
    auto v = Nuova();
    Vesti(*v);
    struct Caso {
        const char* valore;
        int messaggio; // 0: the value is not in the catalogue at all
    };
    // M02 is in the catalogue but not admissible while COL is BIA, so its message number is
    // checked. For the two codes outside the catalogue the test asks only that some exception is
    // raised and that M01 survives.
    for (const Caso& c : {Caso{"M02", 108913}, Caso{"XX", 0}, Caso{"M01' OR '1'='1", 0}}) {
        SCOPED_TRACE(c.valore);
        Categoria(*v, "MAN").SetValoreImpostato("M01");
        try {
            Categoria(*v, "MAN").SetValoreImpostato(c.valore);
            // FAIL() records the failure and returns from the test body. It does not throw, so the
            // handler below cannot mistake it for the expected error.
            FAIL() << "no error";
        } catch (const std::exception& e) {
            const auto* k = dynamic_cast<const KLExcW9*>(&e);
            if (c.messaggio != 0) {
                EXPECT_TRUE(k != nullptr && k->Messaggio() == c.messaggio) << e.what();
            }
        }
        EXPECT_EQ(Scelto(*v, "MAN"), "M01");
    }
    EXPECT_EQ(db_.Count("schede_tecniche"), 0);
}

// ---------------------------------------------------------------- completeness

TEST_F(VestizioneTest, AMandatoryCategoryWithoutValueRaises108911AndStoresNoSheet) {
    auto v = Nuova();
    Vesti(*v);
    // ROS has to come first. With BIA, MAN has the single value M01, which a mandatory category
    // takes by default; with two admissible values nothing can fill in the choice emptied on the
    // next line.
    Categoria(*v, "COL").SetValoreImpostato("ROS");
    Categoria(*v, "MAN").SetValoreImpostato("");
    ASSERT_EQ(Ammessi(*v, "MAN"), "M01,M02");
    ASSERT_EQ(Scelto(*v, "MAN"), "") << "the caller's empty choice stays";
    const std::string atteso = Messaggio(108911, {"ART", "MAN-Categoria MAN"});
    try {
        v->CalcolaScheda(1, 2, 3, true);
        FAIL() << "no error";
    } catch (const rtl::Exception& e) {
        EXPECT_EQ(std::string(e.what()), atteso);
    }
    EXPECT_EQ(db_.Count("schede_tecniche"), 0);
    EXPECT_EQ(v->c_scheda(), "");
    EXPECT_EQ(v->MessaggioErrore(), atteso);
    // The error category is a pointer to the object in the dressing's own list, not a copy, which
    // is why addresses are compared. It lives no longer than that list.
    EXPECT_EQ(v->CategoriaConErrore(), &Categoria(*v, "MAN"));

    // With false the incomplete sheet is stored with COL alone, and the message stays set so that
    // the caller can still tell. Getting 00000001 also shows that the refused attempt above used
    // up no number.
    v->CalcolaScheda(1, 2, 3, false);
    EXPECT_EQ(v->c_scheda(), "00000001") << "without PRaiseError the sheet is stored";
    EXPECT_EQ(ValoriSalvati("00000001"), "COL=ROS");
    EXPECT_EQ(v->MessaggioErrore(), atteso);

    Categoria(*v, "MAN").SetValoreImpostato("M02");
    EXPECT_TRUE(v->VerificaVestizioneCompleta(true));
    EXPECT_EQ(v->MessaggioErrore(), "") << "a check without errors forgets the earlier one";
    EXPECT_EQ(v->CategoriaConErrore(), nullptr);
    // The completeness check itself fills the sheet in memory. MAN=M02 is there although
    // CalcolaScheda has not run since M02 was chosen.
    EXPECT_EQ(Valori(v->SchedaTecnica().SchedaTecnicaCategorie()), "COL=ROS MAN=M02");
}

TEST_F(VestizioneTest, AtLeastOneValueAndANonSignificativeChoiceAreErrorsToo) {
    // The catalogue is changed before the dressing is computed, because the definition is loaded
    // from these rows during the computation.
    db_.Exec("UPDATE griglie_varianti_categoria SET fg_almeno_un_valore = 1 WHERE c_categoria = 'MAN'");
    db_.Exec("UPDATE valori SET fg_significativo = 0 WHERE c_valore = 'NER'");
    auto v = Nuova();
    Vesti(*v, opSeleziona); // a non-significant value is admitted for selection
    // This choice produces two errors at once: NER is not significant, and MAN, which now asks for
    // at least one value, has none admissible. They tell the two modes of the check apart.
    Categoria(*v, "COL").SetValoreImpostato("NER");
    ASSERT_EQ(Ammessi(*v, "MAN"), "");
    // The argument decides how far the check walks, not whether it throws. With false it goes on
    // past COL and the error of MAN replaces the first one; with true it stops at COL. Both return
    // false.
    EXPECT_FALSE(v->VerificaVestizioneCompleta(false));
    EXPECT_EQ(v->MessaggioErrore(), Messaggio(113399, {"ART", "MAN-Categoria MAN"}))
        << "no admissible value, and the category asks for one: the last error stays";
    EXPECT_FALSE(v->VerificaVestizioneCompleta(true));
    EXPECT_EQ(v->MessaggioErrore(), Messaggio(108912, {"ART", "COL", "NER"}))
        << "the walk stops at the first";
    EXPECT_EQ(v->CategoriaConErrore(), &Categoria(*v, "COL"));

    // Neither error has been put right, yet the check now passes: with this flag set, the content
    // of the sheet is the caller's responsibility.
    v->SetCalcolaSchedaDaVariantiInScheda(true);
    EXPECT_TRUE(v->VerificaVestizioneCompleta(true)) << "the caller filled the sheet itself";
}

TEST_F(VestizioneTest, ANonSignificantMultipleChoiceIsAnErrorAsTheChosenValueIs) {
    db_.Exec("UPDATE valori SET fg_significativo = 0 WHERE c_valore = 'NER'");
    auto v = Nuova();
    Vesti(*v, opSeleziona); // a non-significant value is admitted for selection
    Categoria(*v, "COL").SetValoreImpostato("BIA");
    // BIA, the main choice, is significant, so the error can only come from the added value, and
    // the message names NER.
    Categoria(*v, "COL").AggiungiValoreMultiplo("NER");
    EXPECT_FALSE(v->VerificaVestizioneCompleta(true));
    EXPECT_EQ(v->MessaggioErrore(), Messaggio(108912, {"ART", "COL", "NER"}));
    EXPECT_THROW(v->CalcolaScheda(60, 58, 72, true), rtl::Exception);
    EXPECT_EQ(db_.Count("schede_tecniche"), 0);
}

TEST_F(VestizioneTest, ADressingNotComputedForItsInputsGivesNoSheet) {
    auto v = Nuova();
    Vesti(*v);
    v->CalcolaScheda(60, 58, 72, true);
    ASSERT_EQ(v->c_scheda(), "00000001");

    // A computation for another article that fails: the earlier article's sheet is not this
    // dressing's, and what is left of the dressing is not stored.
    data::faults::Arm(data::FaultPlan::Failing(1));
    // ART2 differs from the article already dressed, so the computation cannot be skipped and
    // reaches the database, where its first statement fails.
    EXPECT_ANY_THROW(Vesti(*v, opSchedaNuova, "ART2"));
    data::faults::Disarm();
    EXPECT_EQ(v->c_scheda(), "");
    EXPECT_FALSE(v->fg_dati_caricati());
    EXPECT_THROW(v->CalcolaScheda(60, 58, 72, true), rtl::Exception);
    // The flag only decides between an exception and a quiet return. In both cases an uncomputed
    // dressing gives an empty code, so a caller passing false has to look at c_scheda.
    v->CalcolaScheda(60, 58, 72, false);
    EXPECT_EQ(v->c_scheda(), "") << "without PRaiseError nothing is stored either";

    // Categories freed (a new article) or never computed: the same.
    Vesti(*v);
    ASSERT_TRUE(v->fg_dati_caricati());
    // Freeing the categories also takes down the computed mark, so Vesti with the same inputs
    // computes again instead of being skipped.
    v->LiberaCategorie();
    EXPECT_FALSE(v->fg_dati_caricati());
    EXPECT_THROW(v->CalcolaScheda(60, 58, 72, true), rtl::Exception);
    EXPECT_EQ(v->c_scheda(), "");
    EXPECT_EQ(db_.Count("schede_tecniche"), 1);

    // The next computation gives the sheet again.
    Vesti(*v);
    v->CalcolaScheda(60, 58, 72, true);
    EXPECT_EQ(v->c_scheda(), "00000001");
}

// The values the sheet holds make, without a definition, the sheet of the article, family, model
// and dimensions given (an element's that stands for a configuration it was given): made once,
// found again by another dressing holding the same values, the code in c_scheda.
TEST_F(VestizioneTest, TheValuesTheSheetHoldsMakeTheSheetOfTheFamilyAndModelGiven) {
    std::string scheda;
    for (int volta = 1; volta <= 2; ++volta) {
        SCOPED_TRACE(volta);
        auto v = Nuova();
        // No Vesti comes before this: the values are put straight into the sheet, and the second
        // round uses a new dressing, so the sheet can only be found again through the database.
        v->SchedaTecnica().SchedaTecnicaCategorie().AddValore("COL", "GCOL", "ROS");
        v->CalcolaSchedaDeiValori("ART", "F1", "M1", 60.5, 0, 0);
        if (volta == 1) scheda = v->c_scheda();
        EXPECT_EQ(v->c_scheda(), scheda);
    }
    ASSERT_FALSE(scheda.empty());
    EXPECT_EQ(ValoriSalvati(scheda), "COL=ROS");
    // The columns are joined with a separator only between the dimensions: F1, M1, 60.5, a slash
    // and 0 read as F1M160.5/0.
    EXPECT_EQ(db_.Scalar("SELECT c_famiglia + c_modello + CAST(n_dim_1 AS VARCHAR) + '/' + CAST(n_dim_2 AS "
                         "VARCHAR) FROM schede_tecniche "
                         "WHERE c_scheda = '" +
                         scheda + "'")
                  .AsString(),
              "F1M160.5/0");
    EXPECT_EQ(db_.Count("schede_tecniche"), 1);
}

// A dimension with no ten-thousandths (not a number, an infinity, beyond the 64-bit range) is
// refused by the rounding every sheet shares, naming it, before the sheet changes; one the sheet's
// columns cannot hold is refused by the sheet (105788). Neither stores a sheet or draws a number.
TEST_F(VestizioneTest, DimensionsAreStoredInTenThousandthsHalvesToEven) {
    auto v = Nuova();
    Vesti(*v);
    // Both values are exact in binary, so they are true halves: 1.03125 gives 10312.5 and goes
    // down to the even 10312, while 1.09375 gives 10937.5 and goes up to the even 10938. Rounding
    // halves upwards would give 10313 for the first.
    v->CalcolaScheda(1.03125, 1.09375, -2.5, true);
    EXPECT_EQ(v->SchedaTecnica().GetDim1(), 10312);
    EXPECT_EQ(v->SchedaTecnica().GetDim2(), 10938);
    EXPECT_EQ(v->SchedaTecnica().GetDim3(), -25000);
    const std::string scheda = v->c_scheda();
    const int64_t numeratori = db_.Count("tab_numeratori_anni");
    // Times 10000, 1e15 becomes 1e19, beyond the 64-bit limit of about 9.22e18, so it is refused
    // here and not by the column limit tested further down.
    for (const double cattiva : {1e300, -1e300, 1e15, std::numeric_limits<double>::quiet_NaN(),
                                 std::numeric_limits<double>::infinity()}) {
        SCOPED_TRACE(cattiva);
        try {
            // The bad value is the second dimension and the first is a valid 0. Finding 10312
            // still in the first shows that all are converted before one is written.
            v->CalcolaScheda(0, cattiva, 0, true);
            FAIL() << "no error";
        } catch (const rtl::EConvertError& e) {
            // rfind with position 0 tests whether the text starts with this prefix. What follows
            // depends on the value refused.
            EXPECT_EQ(std::string(e.what()).rfind("Dimensione non valida: ", 0), 0u) << e.what();
        }
        EXPECT_EQ(v->SchedaTecnica().GetDim1(), 10312) << "the sheet is as it was";
        EXPECT_EQ(v->SchedaTecnica().GetDim2(), 10938);
        EXPECT_EQ(v->c_scheda(), scheda);
    }
    // The smallest excess there is, one ten-thousandth over the maximum. 1e12 is tried as well: it
    // becomes 1e16, which fits in 64 bits, so the rounding lets it through and the sheet refuses
    // it.
    constexpr double oltre = (TKLdmSchedaTecnica::DimensioneMassima + 1) / 10000.0;
    for (const double troppo : {oltre, -oltre, 1e12}) {
        SCOPED_TRACE(troppo);
        try {
            v->CalcolaScheda(troppo, 0, 0, true);
            FAIL() << "no error";
        } catch (const KLExcW9& e) {
            EXPECT_EQ(e.Messaggio(), 105788);
        }
    }
    EXPECT_EQ(db_.Count("schede_tecniche"), 1);
    EXPECT_EQ(db_.Count("tab_numeratori_anni"), numeratori) << "no number drawn";
}

// ---------------------------------------------------------------- when the dressing is computed

TEST_F(VestizioneTest, UnchangedInputsComputeOnceAndEachInvalidatingSetterComputesAgain) {
    auto v = Nuova();
    Vesti(*v);
    // Kept only to compare addresses: the same object in the list afterwards means that the
    // categories were not built again.
    TW9comCategoria* prima = v->ListaCategorie().GetCategoria(0);
    // The reading is thrown away on purpose. Statements() gives the statements since its previous
    // call, so this drops those of the first computation from the next count.
    Statements();
    v->SetVestizione("ART", "ART", "G1", "F1", "M1", false, true, opModifica, nullptr, nullptr, 0, 0, false);
    EXPECT_EQ(Statements(), 0u) << "the operation takes no part in the comparison";
    EXPECT_EQ(v->ListaCategorie().GetCategoria(0), prima);
    // The grid does: another grid (the fixture's G2 has no categories) gives its own dressing.
    v->SetVestizione("ART", "ART", "G2", "F1", "M1", false, true, opModifica, nullptr, nullptr, 0, 0, false);
    EXPECT_GT(Statements(), 0u);
    EXPECT_TRUE(v->fg_dati_caricati());
    EXPECT_EQ(v->ListaCategorie().Count(), 0);

    struct Caso {
        const char* nome;
        std::function<void(TW9comVestizione&)> cambia;
    };
    // The cases run on one dressing and add up: the last rounds work with LIS2 and the moved
    // dates, and the check after the loop relies on Oggi() + 2 still being set.
    const Caso casi[] = {
        {"SetListino", [](TW9comVestizione& x) { x.SetListino("LIS2"); }},
        {"dt_listino", [](TW9comVestizione& x) { x.Setdt_listino(Oggi() + 1); }},
        {"dt_oggi", [](TW9comVestizione& x) { x.Setdt_oggi(Oggi() + 2); }},
        {"AddGruppoVestizioneExtra", [](TW9comVestizione& x) { x.AddGruppoVestizioneExtra("GX"); }},
    };
    for (const Caso& c : casi) {
        SCOPED_TRACE(c.nome);
        // The setter alone must take down the computed mark, before SetVestizione is called. The
        // call after it passes its arguments directly, because Vesti would put dt_oggi back to
        // Oggi() and undo that case.
        c.cambia(*v);
        EXPECT_FALSE(v->fg_dati_caricati());
        v->SetVestizione("ART", "ART", "G1", "F1", "M1", false, true, opSchedaNuova, nullptr, nullptr, 0, 0,
                         false);
        EXPECT_TRUE(v->fg_dati_caricati());
        EXPECT_GT(Statements(), 0u);
        EXPECT_EQ(Scelto(*v, "COL"), "BIA");
    }
    EXPECT_EQ(v->OBJVestizioneCST()->dt_oggi(), Oggi() + 2) << "the definition of the new rule date";
    // Counts the definitions held by the shared manager, to show that setting an equal date
    // neither invalidates the dressing nor adds a definition.
    const int definizioni = Gestore().ListaVestizioneArticolo().Count();
    v->Setdt_oggi(Oggi() + 2);
    EXPECT_TRUE(v->fg_dati_caricati()) << "the same date changes nothing";
    EXPECT_EQ(Gestore().ListaVestizioneArticolo().Count(), definizioni);
}

TEST_F(VestizioneTest, VariablesTakePartInTheComparisonByTheirSignature) {
    auto v = Nuova();
    TVskElementoVariabili variabili;
    variabili.AddVariabile("LARGHEZZA", "60", 1, 0);
    v->SetVestizione("ART", "ART", "G1", "F1", "M1", false, true, opSchedaNuova, nullptr, &variabili, 0, 0,
                     false);
    ASSERT_NE(v->Variabili(), nullptr);
    EXPECT_EQ(v->Variabili()->Variabile("LARGHEZZA")->fg_tipo(), 1);
    TW9comCategoria* prima = v->ListaCategorie().GetCategoria(0);
    // A separate object with equal content: if the comparison went by address, the categories
    // would be built again here.
    TVskElementoVariabili uguali;
    uguali.AddVariabile("LARGHEZZA", "60", 1, 0);
    v->SetVestizione("ART", "ART", "G1", "F1", "M1", false, true, opSchedaNuova, nullptr, &uguali, 0, 0,
                     false);
    EXPECT_EQ(v->ListaCategorie().GetCategoria(0), prima) << "the same signature";
    // Only the value changes, from 60 to 90, and that is enough to give another signature. The
    // dressing holds its own copy, so the new value reaches it through the next SetVestizione.
    uguali.SetVariabile("LARGHEZZA", "90", 1, 0);
    v->SetVestizione("ART", "ART", "G1", "F1", "M1", false, true, opSchedaNuova, nullptr, &uguali, 0, 0,
                     false);
    EXPECT_EQ(v->Variabili()->Variabile("LARGHEZZA")->n_valore(), "90");
    v->SetVestizione("ART", "ART", "G1", "F1", "M1", false, true, opSchedaNuova, nullptr, nullptr, 0, 0,
                     false);
    EXPECT_EQ(v->Variabili(), nullptr) << "no variables: the copy is freed";
}

TEST_F(VestizioneTest, OperationsThatChooseNothingAndACascadeWithoutDefaults) {
    struct Caso {
        TKLtyOperazione op;
        const char* col;
        const char* man;
    };
    // The list of MAN is M01 for all four operations. The operation decides whether defaults are
    // chosen, not which values are admissible.
    for (const Caso& c : {Caso{opModifica, "", ""}, Caso{opSeleziona, "", ""},
                          Caso{opInserisci, "BIA", "M01"}, Caso{opEsplosione, "BIA", "M01"}}) {
        SCOPED_TRACE(c.op);
        auto v = Nuova();
        Vesti(*v, c.op);
        EXPECT_EQ(Scelto(*v, "COL"), c.col);
        EXPECT_EQ(Scelto(*v, "MAN"), c.man);
        EXPECT_EQ(Ammessi(*v, "MAN"), "M01");
    }
    auto v = Nuova();
    Vesti(*v, opModifica);
    v->VerificaVestizione(-1, true);
    EXPECT_EQ(Scelto(*v, "COL"), "");
    EXPECT_EQ(Scelto(*v, "MAN"), "");
}

TEST_F(VestizioneTest, SameDimensionsDoNothingAChangedOneReRunsTheWholeCascade) {
    // M01 and M02 excluded for a width over 1000.
    db_.Exec("UPDATE regole_vestizione SET n_riga = n_riga + 100");
    regoleprova::ScriviRegole(
        db_, {regoleprova::RegolaIncEsc(3, 0, "M01"), regoleprova::RegolaIncEsc(4, 0, "M02")});
    for (int id : {3, 4}) {
        RuleConditionRecord c = regoleprova::CondizioneCategoria(id, "*", "*", "*");
        c.fg_tipo_dimensione = 0;
        c.n_dim = 1000;
        c.fg_tipo_operatore = 2;
        regoleprova::ScriviCondizioni(db_, {c});
    }
    // Without this an empty list for MAN would be no error, as the test end to end shows, and the
    // sheet at width 2000 would be stored.
    db_.Exec("UPDATE griglie_varianti_categoria SET fg_almeno_un_valore = 1 WHERE c_categoria = 'MAN'");
    auto v = Nuova();
    Vesti(*v);
    v->cascate = 0;
    // A dressing starts with all dimensions at 0, so this call changes nothing and must not run
    // the cascade.
    v->SetDimensioni(0, 0, 0);
    EXPECT_EQ(v->cascate, 0);
    v->SetDimensioni(600, 0, 0);
    EXPECT_EQ(v->cascate, 1);
    EXPECT_EQ(Scelto(*v, "MAN"), "M01");
    EXPECT_FALSE(v->ForzaCaricamentoValoriAmmissibili());

    v->SetDimensioni(2000, 0, 0);
    EXPECT_EQ(Ammessi(*v, "MAN"), "") << "the width excludes every value";
    EXPECT_EQ(Scelto(*v, "MAN"), "");
    try {
        v->CalcolaScheda(2000, 0, 0, true);
        FAIL() << "no error";
    } catch (const rtl::Exception& e) {
        EXPECT_EQ(std::string(e.what()), Messaggio(113399, {"ART", "MAN-Categoria MAN"}));
    }
    EXPECT_EQ(db_.Count("schede_tecniche"), 0);

    // The width is still 2000 from here on, so rules 3 and 4 keep both values out until the rules
    // are switched off.
    v->cascate = 0;
    v->Setfg_sconsigliati(0);
    v->Setfg_regole_inc_esc_attive(true);
    v->SetDebugMode(false);
    EXPECT_EQ(v->cascate, 0) << "equal filter values do nothing";
    v->Setfg_regole_inc_esc_attive(false);
    EXPECT_EQ(v->cascate, 1);
    // M02 appears as well, although COL is still BIA and normally admits only M01: the switch
    // turns off the fixture's own rules along with the two added here.
    EXPECT_EQ(Ammessi(*v, "MAN"), "M01,M02") << "rules off";
    v->Setfg_solo_a_catalogo(1);
    EXPECT_EQ(v->fg_solo_a_catalogo(), 1);
    EXPECT_EQ(v->VestizioneImpostazioni().fg_a_catalogo, 1);
    EXPECT_EQ(v->cascate, 2);
}

// ---------------------------------------------------------------- groups, switched-off rules, orders

TEST_F(VestizioneTest, TheGroupsOfAnEarlierArticleNeverStayWithTheElement) {
    // M01 excluded for articles of dressing group LUSSO; ART2 is in it, ART3 is not.
    DressingRuleRecord r = regoleprova::RegolaIncEsc(5, 0, "M01");
    r.c_gruppo_vestizione = "LUSSO";
    db_.Exec("UPDATE regole_vestizione SET n_riga = n_riga + 100");
    regoleprova::ScriviRegole(db_, {r});
    db_.Insert("art_gruppo_vestizione", {{"c_articolo", "ART2"}, {"c_gruppo_vestizione", "LUSSO"}});
    // One dressing goes through all three steps on purpose, since a new one for each article could
    // not show groups left over from the article before.
    auto v = Nuova();
    Vesti(*v, opSchedaNuova, "ART2");
    EXPECT_EQ(v->ListaGruppiVestizione().Count(), 1);
    EXPECT_EQ(Ammessi(*v, "MAN"), "");
    Vesti(*v, opSchedaNuova, "ART3");
    EXPECT_EQ(v->ListaGruppiVestizione().Count(), 0);
    EXPECT_EQ(Ammessi(*v, "MAN"), "M01");
    // The article does not change between the two calls, so the group is taken into account only
    // because adding it invalidates the dressing.
    v->AddGruppoVestizioneExtra("LUSSO");
    Vesti(*v, opSchedaNuova, "ART3");
    EXPECT_EQ(Ammessi(*v, "MAN"), "") << "an extra group stays";
}

TEST_F(VestizioneTest, ASwitchOffRowOfTheElementsGroupSwitchesTheRuleOff) {
    // The row carries id 2, the id of the fixture's rule that keeps M01 out when NER is chosen.
    // With fg_not at 1 it adds no exclusion but switches that rule off for elements of group
    // LUSSO.
    DressingRuleRecord spento = regoleprova::RegolaIncEsc(2, 0, "M01");
    spento.fg_not = 1;
    spento.c_gruppo_vestizione = "LUSSO";
    db_.Exec("UPDATE regole_vestizione SET n_riga = n_riga + 100");
    regoleprova::ScriviRegole(db_, {spento});
    auto v = Nuova();
    Vesti(*v);
    Categoria(*v, "COL").SetValoreImpostato("NER");
    EXPECT_EQ(Ammessi(*v, "MAN"), "") << "the exclusion holds for an element outside the group";
    EXPECT_EQ(v->ListaRegoleEscluse().Count(), 0);
    v->AddGruppoVestizioneExtra("LUSSO");
    Vesti(*v);
    EXPECT_TRUE(v->ListaRegoleEscluse().ContainsKey(2));
    // NER has to be chosen again, since the new computation started over from the defaults, with
    // COL at BIA.
    Categoria(*v, "COL").SetValoreImpostato("NER");
    EXPECT_EQ(Ammessi(*v, "MAN"), "M01");
}

TEST_F(VestizioneTest, TheLatestEarlierRowOfTheOrderGivesACategorysValue) {
    // Both rows give a value for MAN, so the result shows which of them wins. The dressings that
    // ask are never computed: the value is read from the order's rows, without a definition.
    vestizioneprova::ScriviRigaOrdine(db_, 2026, 1, 1, "MAN", "GMAN", "M01");
    vestizioneprova::ScriviRigaOrdine(db_, 2026, 2, 2, "MAN", "GMAN", "M02");
    EXPECT_EQ(Nuova(7)->GetValoreDaCategoriaRigaOrdine("MAN"), "M02");
    EXPECT_EQ(Nuova(7)->GetValoreDaCategoriaRigaOrdine("COL"), "");
    EXPECT_EQ(Nuova(0)->GetValoreDaCategoriaRigaOrdine("MAN"), "") << "no order";
}

// ---------------------------------------------------------------- copies, containers, bad input

TEST_F(VestizioneTest, TheChosenValuesCopiedIntoASheetAndAList) {
    auto v = Nuova();
    TKLdmSchedaTecnica scheda(Manager());
    v->TravasaDatiInScheda(&scheda);
    EXPECT_EQ(scheda.GetFamiglia(), "") << "no definition: nothing";
    Vesti(*v);
    // An entry that belongs to no category of the grid. Its absence afterwards shows that the copy
    // replaces the content of the sheet instead of adding to it; the list below is tested in the
    // same way.
    scheda.SchedaTecnicaCategorie().AddValore("OLD", "G", "V");
    v->TravasaDatiInScheda(&scheda);
    EXPECT_EQ(scheda.GetFamiglia() + "/" + scheda.GetModello() + "/" + scheda.GetArticolo(), "F1/M1/ART");
    EXPECT_EQ(Valori(scheda.SchedaTecnicaCategorie()), "COL=BIA MAN=M01");
    TKLListaSchedaTecnicaCategorie lista;
    lista.AddValore("OLD", "G", "V");
    v->TravasaSchedaVarianti(&lista);
    EXPECT_EQ(Valori(lista), "COL=BIA MAN=M01");
    EXPECT_EQ(lista.GetDaIdx(1)->GruppoCategoria(), "GMAN");
}

TEST_F(VestizioneTest, BadInputGivesAnEmptyDressingNeverACrash) {
    auto v = Nuova();
    // A dressing that was never given a definition returns quietly even with true. One whose
    // computation failed, or whose categories were freed, throws for the same call.
    v->CalcolaScheda(1, 1, 1, true);
    EXPECT_EQ(v->c_scheda(), "") << "no definition: nothing";
    v->CalcolaArticoliContenitoriPossibili();
    ASSERT_NE(v->ListaArticoliContenitoriPossibili(), nullptr);
    EXPECT_EQ(v->ListaArticoliContenitoriPossibili()->Count(), 0);
    for (const char* griglia : {"", "GX", "G1' OR '1'='1"}) {
        SCOPED_TRACE(griglia);
        Vesti(*v, opSchedaNuova, "ART", griglia);
        EXPECT_EQ(v->ListaCategorie().Count(), 0) << "an article with no grid has no categories";
        v->VerificaVestizione(-1, false);
        // With no categories there is nothing to be missing, so an empty dressing counts as
        // complete.
        EXPECT_TRUE(v->VerificaVestizioneCompleta(true));
        v->SetCategorie(griglia, "F1", "M1");
        EXPECT_EQ(v->ListaCategorie().Count(), 0);
    }
    // SetCategorie builds the two categories but loads no values and does not mark the dressing as
    // computed, so it cannot stand in for SetVestizione.
    v->SetCategorie("G1", "F1", "M1");
    EXPECT_EQ(v->ListaCategorie().Count(), 2) << "the categories alone";
    EXPECT_EQ(Ammessi(*v, "COL"), "");
    EXPECT_FALSE(v->fg_dati_caricati());
}

TEST_F(VestizioneTest, TheCategorysSettingsAndTheValuesDataAsTheDefinitionLoadedThem) {
    db_.Exec("UPDATE categorie SET sg_dim_riduzione = 'L', fg_coordinata1 = 2, n_valore_minimo = '1', "
             "n_valore_massimo = '9', formato_valore = '0.0', fg_accetta_categorie_doppie = 1 "
             "WHERE c_categoria = 'COL'");
    db_.Exec("UPDATE valori SET n_R = 250, texture = 'bianco.png' WHERE c_valore = 'BIA'");
    db_.Exec("UPDATE griglie_varianti SET c_valore_alt = 'WHT' WHERE c_valore = 'BIA'");
    auto v = Nuova();
    Vesti(*v);
    const TW9comCategoria& col = Categoria(*v, "COL");
    // Five settings joined without separators: L, then the * of sg_dim_riduzione1, which the
    // update leaves alone, then 1, 9 and 0.0. A setting read from the wrong column changes the
    // text.
    EXPECT_EQ(col.sg_dim_riduzione() + col.sg_dim_riduzione1() + col.n_valore_minimo() +
                  col.n_valore_massimo() + col.formato_valore(),
              "L*190.0");
    EXPECT_EQ(col.fg_coordinata1(), 2);
    EXPECT_EQ(col.fg_accetta_categorie_doppie(), 1);
    EXPECT_EQ(Categoria(*v, "MAN").fg_accetta_categorie_doppie(), 0);
    // BIA is the default of COL, so its object is at hand without a choice by the test.
    const TW9comvalore* bia = col.c_valore_impostato_obj();
    ASSERT_NE(bia, nullptr);
    EXPECT_EQ(bia->n_R(), 250);
    EXPECT_EQ(bia->texture(), "bianco.png");
    EXPECT_EQ(bia->c_valore_alt(), "WHT");
}

TEST(VestizioneGestore, WithoutAManagerTheDressingMakesAndFreesItsOwn) {
    // Declared before the dressing, so that it is destroyed after it: the dressing uses the
    // manager of this world to the end.
    MondoElemento m;
    TW9comVestizione v(m.Manager(), nullptr, 0, "", 0, "*", "LIS", Oggi());
    ASSERT_NE(v.GestoreVestizioni(), nullptr);
    MondoElemento::Vesti(v);
    EXPECT_EQ(v.GestoreVestizioni()->ListaVestizioneArticolo().Count(), 1);
    EXPECT_EQ(v.ListaCategorie().GetCategoria(1)->c_valore_impostato(), "M01");
}

// ---------------------------------------------------------------- failures

// A dressing made and not computed yet.
struct MondoDaVestire : MondoElemento {
    // The base world is built before the members, so Nuova() can already use its database and
    // manager here. The dressing is also destroyed before them.
    MondoDaVestire() : v(Nuova()) {}
    std::unique_ptr<VestizioneContata> v;
};

TEST(VestizioneGuasti, AFailureAtEachStatementOfTheComputationLeavesItToBeComputedAgain) {
    fixtures::FaultSweep<MondoDaVestire> sweep;
    sweep.database = [](MondoDaVestire& m) { return &m.db_; };
    // The company parameters the first computation reads are stored on the way.
    sweep.ignoreTables = {"tab_valori_aziendali"};
    sweep.afterFailure = [](MondoDaVestire& m, const fixtures::FaultPoint&) {
        EXPECT_FALSE(m.v->fg_dati_caricati()) << "half a dressing is never taken for a computed one";
    };
    // The action returns both default choices, BIA|M01, so a computation that lost one of them
    // would give a different text.
    const fixtures::FaultSweepResult r = fixtures::SweepFaults(sweep, [](MondoDaVestire& m) {
        MondoElemento::Vesti(*m.v);
        return m.v->ListaCategorie().GetCategoria(0)->c_valore_impostato() + "|" +
               m.v->ListaCategorie().GetCategoria(1)->c_valore_impostato();
    });
    // Guards against a sweep that passes because hardly a statement was reached and so hardly a
    // failure was tried.
    EXPECT_GT(r.statements, 3u);
}

TEST(VestizioneGuasti, AFailureAtEachStatementOfTheSheetsStoreLeavesNoSheetAndNoCode) {
    // The dressing and the choice of ROS are made in the constructor, which leaves CalcolaScheda
    // as the only action under the sweep.
    struct Mondo : MondoElemento {
        Mondo() {
            v = Nuova();
            Vesti(*v);
            Categoria("COL").SetValoreImpostato("ROS");
        }
        TW9comCategoria& Categoria(const std::string& c) { return *v->ListaCategorie().GetDaCategoria(c); }
        std::unique_ptr<VestizioneContata> v;
    };
    fixtures::FaultSweep<Mondo> sweep;
    sweep.database = [](Mondo& m) { return &m.db_; };
    // A number drawn for a creation that fails stays used; the association comes after the
    // sheet is stored whole.
    sweep.unchanged = false;
    // The second attempt is made by hand in afterFailure. Its code may differ from that of an
    // undisturbed run when a number was lost, so it is only required not to be empty.
    sweep.retry = false;
    sweep.afterFailure = [](Mondo& m, const fixtures::FaultPoint&) {
        EXPECT_FALSE(m.Manager()->KLDB_InTransactionAusiliaria());
        EXPECT_EQ(m.v->c_scheda(), "");
        const int64_t schede = m.db_.Count("schede_tecniche");
        // Each sheet has two category rows, COL and MAN, so the valid pairs are 0 and 0 or 1 and
        // 2. The second occurs when the association fails after the sheet is stored: the code is
        // still empty, although the sheet exists.
        EXPECT_EQ(m.db_.Count("schede_tecniche_categorie"), 2 * schede)
            << "a sheet is stored whole or not at all";
        m.v->CalcolaScheda(60, 58, 72, true);
        EXPECT_NE(m.v->c_scheda(), "");
        EXPECT_EQ(m.db_.Count("schede_tecniche"), 1) << "the next call finds or creates one sheet";
        // If the sheet was already stored, the repeated call finds it by its content and must
        // still add the missing association, once only.
        EXPECT_EQ(m.db_.Count("articolo_scheda_tecnica",
                              "c_articolo = 'ART' AND c_scheda = '" + m.v->c_scheda() + "'"),
                  1);
    };
    const fixtures::FaultSweepResult r = fixtures::SweepFaults(sweep, [](Mondo& m) {
        m.v->CalcolaScheda(60, 58, 72, true);
        return m.v->c_scheda();
    });
    EXPECT_GE(r.statements, 5u);
}

} // namespace
