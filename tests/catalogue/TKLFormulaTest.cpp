// The formula context over the real interpreter: "ret" as variable 0, evaluation as number
// and text, errors 106434 and 114117, the callback, clearing, the trace, every fixed input
// name of the formula kinds, the typed user variables and the category values of a sheet.
#include "catalogue/TKLFormula.h"

#include "catalogue/TKLListaSchedaTecnicaCategorie.h"
#include "core/CacheProva.h"
#include "core/KLExcW9.h"
#include "core/TKLGestoreConnessioni.h"
#include "fixtures/FaultSweep.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/RegionalSettings.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

namespace {

using NumberSetter = void (TKLFormula::*)(const rtl::Variant&);
using TextSetter = void (TKLFormula::*)(const std::string&);

// The fixed names of every formula kind, as formula authors know them.
const struct {
    // A pointer to member lets one loop call every row on the fixture's context. Names are not
    // unique across the table: B1 belongs to SetVarPadrex_originale, SetVarForArrPrezzo and
    // SetVarForFattoriConvx_effettiva alike, because each formula kind numbers its inputs from the
    // start. Two rows may therefore hit the same variable, and a test must clear the context
    // between them.
    NumberSetter setter;
    const char* name;
} NumberSetters[] = {
    {&TKLFormula::SetVarPadrex_originale, "B1"},
    {&TKLFormula::SetVarComponentex_originale, "B7"},
    {&TKLFormula::SetVarFratellox_originale, "B13"},
    {&TKLFormula::SetVarNonnox_originale, "B63"},
    {&TKLFormula::SetVarPadrey_originale, "B2"},
    {&TKLFormula::SetVarComponentey_originale, "B8"},
    {&TKLFormula::SetVarFratelloy_originale, "B14"},
    {&TKLFormula::SetVarNonnoy_originale, "B64"},
    {&TKLFormula::SetVarPadrez_originale, "B3"},
    {&TKLFormula::SetVarComponentez_originale, "B9"},
    {&TKLFormula::SetVarFratelloz_originale, "B15"},
    {&TKLFormula::SetVarNonnoz_originale, "B65"},
    {&TKLFormula::SetVarPadrex_effettiva, "B4"},
    {&TKLFormula::SetVarComponentex_effettiva, "B10"},
    {&TKLFormula::SetVarFratellox_effettiva, "B16"},
    {&TKLFormula::SetVarNonnox_effettiva, "B66"},
    {&TKLFormula::SetVarPadrey_effettiva, "B5"},
    {&TKLFormula::SetVarComponentey_effettiva, "B11"},
    {&TKLFormula::SetVarFratelloy_effettiva, "B17"},
    {&TKLFormula::SetVarNonnoy_effettiva, "B67"},
    {&TKLFormula::SetVarPadrez_effettiva, "B6"},
    {&TKLFormula::SetVarComponentez_effettiva, "B12"},
    {&TKLFormula::SetVarFratelloz_effettiva, "B18"},
    {&TKLFormula::SetVarNonnoz_effettiva, "B68"},
    {&TKLFormula::SetVarPadrex_magazzino, "B77"},
    {&TKLFormula::SetVarComponentex_magazzino, "B80"},
    {&TKLFormula::SetVarFratellox_magazzino, "B83"},
    {&TKLFormula::SetVarNonnox_magazzino, "B86"},
    {&TKLFormula::SetVarPadrey_magazzino, "B78"},
    {&TKLFormula::SetVarComponentey_magazzino, "B81"},
    {&TKLFormula::SetVarFratelloy_magazzino, "B84"},
    {&TKLFormula::SetVarNonnoy_magazzino, "B87"},
    {&TKLFormula::SetVarPadrez_magazzino, "B79"},
    {&TKLFormula::SetVarComponentez_magazzino, "B82"},
    {&TKLFormula::SetVarFratelloz_magazzino, "B85"},
    {&TKLFormula::SetVarNonnoz_magazzino, "B88"},
    {&TKLFormula::SetVarPadredim1_originale, "B26"},
    {&TKLFormula::SetVarComponentedim1_originale, "B44"},
    {&TKLFormula::SetVarFratellodim1_originale, "B35"},
    {&TKLFormula::SetVarNonnodim1_originale, "B54"},
    {&TKLFormula::SetVarPadredim2_originale, "B27"},
    {&TKLFormula::SetVarComponentedim2_originale, "B45"},
    {&TKLFormula::SetVarFratellodim2_originale, "B36"},
    {&TKLFormula::SetVarNonnodim2_originale, "B55"},
    {&TKLFormula::SetVarPadredim3_originale, "B28"},
    {&TKLFormula::SetVarComponentedim3_originale, "B46"},
    {&TKLFormula::SetVarFratellodim3_originale, "B37"},
    {&TKLFormula::SetVarNonnodim3_originale, "B56"},
    {&TKLFormula::SetVarPadredim1_effettiva, "B29"},
    {&TKLFormula::SetVarComponentedim1_effettiva, "B47"},
    {&TKLFormula::SetVarFratellodim1_effettiva, "B38"},
    {&TKLFormula::SetVarNonnodim1_effettiva, "B57"},
    {&TKLFormula::SetVarPadredim2_effettiva, "B30"},
    {&TKLFormula::SetVarComponentedim2_effettiva, "B48"},
    {&TKLFormula::SetVarFratellodim2_effettiva, "B39"},
    {&TKLFormula::SetVarNonnodim2_effettiva, "B58"},
    {&TKLFormula::SetVarPadredim3_effettiva, "B31"},
    {&TKLFormula::SetVarComponentedim3_effettiva, "B49"},
    {&TKLFormula::SetVarFratellodim3_effettiva, "B40"},
    {&TKLFormula::SetVarNonnodim3_effettiva, "B59"},
    {&TKLFormula::SetVarPadredim1_magazzino, "B89"},
    {&TKLFormula::SetVarComponentedim1_magazzino, "B92"},
    {&TKLFormula::SetVarFratellodim1_magazzino, "B95"},
    {&TKLFormula::SetVarNonnodim1_magazzino, "B98"},
    {&TKLFormula::SetVarPadredim2_magazzino, "B90"},
    {&TKLFormula::SetVarComponentedim2_magazzino, "B93"},
    {&TKLFormula::SetVarFratellodim2_magazzino, "B96"},
    {&TKLFormula::SetVarNonnodim2_magazzino, "B99"},
    {&TKLFormula::SetVarPadredim3_magazzino, "B91"},
    {&TKLFormula::SetVarComponentedim3_magazzino, "B94"},
    {&TKLFormula::SetVarFratellodim3_magazzino, "B97"},
    {&TKLFormula::SetVarNonnodim3_magazzino, "B100"},
    {&TKLFormula::SetVarPadren_coefficente_impiego, "B19"},
    {&TKLFormula::SetVarComponenten_coefficente_impiego, "B20"},
    {&TKLFormula::SetVarFratellon_coefficente_impiego, "B21"},
    {&TKLFormula::SetVarNonnon_coefficente_impiego, "B69"},
    {&TKLFormula::SetVarPadren_qta_esplosa, "B53"},
    {&TKLFormula::SetVarNonnon_qta_esplosa, "B70"},
    {&TKLFormula::SetVarPadrepc_sfrido, "B72"},
    {&TKLFormula::SetVarComponentepc_sfrido, "B74"},
    {&TKLFormula::SetVarFratellopc_sfrido, "B73"},
    {&TKLFormula::SetVarNonnopc_sfrido, "B71"},
    {&TKLFormula::SetVarNonnoEsiste, "B101"},
    {&TKLFormula::SetVarSonoIlTopLevel, "B102"},
    {&TKLFormula::SetVarLisComponentex_effettiva, "B3"},
    {&TKLFormula::SetVarLisComponentey_effettiva, "B4"},
    {&TKLFormula::SetVarLisComponentez_effettiva, "B5"},
    {&TKLFormula::SetVarLisPrezzoArticoloNeutro, "B6"},
    {&TKLFormula::SetVarLisComponentex_originale, "B8"},
    {&TKLFormula::SetVarLisComponentey_originale, "B9"},
    {&TKLFormula::SetVarLisComponentez_originale, "B10"},
    {&TKLFormula::SetVarForArrPrezzo, "B1"},
    {&TKLFormula::SetVarForTempiComponentex_effettiva, "B3"},
    {&TKLFormula::SetVarForTempiComponentey_effettiva, "B4"},
    {&TKLFormula::SetVarForTempiComponentez_effettiva, "B5"},
    {&TKLFormula::SetVarForTempiQuantita, "B6"},
    {&TKLFormula::SetVarForTempiDimFiamma, "B9"},
    {&TKLFormula::SetVarForTempiDimControfiamma, "B10"},
    {&TKLFormula::SetVarForTempiDimSpessore, "B11"},
    {&TKLFormula::SetVarTempoCollox_interna_collo, "B4"},
    {&TKLFormula::SetVarTempoColloy_interna_collo, "B5"},
    {&TKLFormula::SetVarTempoColloz_interna_collo, "B6"},
    {&TKLFormula::SetVarTempoColloPesoNetto, "B11"},
    {&TKLFormula::SetVarTempoColloPesoLordo, "B12"},
    {&TKLFormula::SetVarTempoColloVolume, "B13"},
    {&TKLFormula::SetVarTempoColloNumeroComponenti, "B14"},
    {&TKLFormula::SetVarForFattoriConvx_effettiva, "B1"},
    {&TKLFormula::SetVarForFattoriConvy_effettiva, "B2"},
    {&TKLFormula::SetVarForFattoriConvz_effettiva, "B3"},
    {&TKLFormula::SetVarForOrdinamentoMisuren_dim1_effettiva, "B4"},
    {&TKLFormula::SetVarForOrdinamentoMisuren_dim2_effettiva, "B5"},
    {&TKLFormula::SetVarForOrdinamentoMisuren_dim3_effettiva, "B6"},
    {&TKLFormula::SetVarForOrdinamentoMisuren_dim1_terna, "B7"},
    {&TKLFormula::SetVarForOrdinamentoMisuren_dim2_terna, "B8"},
    {&TKLFormula::SetVarForOrdinamentoMisuren_dim3_terna, "B9"},
};

// Inputs stored as text. Their names overlap those of the number table as well: SetVarLisFamiglia
// writes text to B1 where SetVarForArrPrezzo writes a number. For these setters an empty text
// stays empty, unlike the table that follows.
const struct {
    TextSetter setter;
    const char* name;
} TextSetters[] = {
    {&TKLFormula::SetVarPadresg_um_dim1, "B32"},
    {&TKLFormula::SetVarComponentesg_um_dim1, "B50"},
    {&TKLFormula::SetVarFratellosg_um_dim1, "B41"},
    {&TKLFormula::SetVarNonnosg_um_dim1, "B60"},
    {&TKLFormula::SetVarPadresg_um_dim2, "B33"},
    {&TKLFormula::SetVarComponentesg_um_dim2, "B51"},
    {&TKLFormula::SetVarFratellosg_um_dim2, "B42"},
    {&TKLFormula::SetVarNonnosg_um_dim2, "B61"},
    {&TKLFormula::SetVarPadresg_um_dim3, "B34"},
    {&TKLFormula::SetVarComponentesg_um_dim3, "B52"},
    {&TKLFormula::SetVarFratellosg_um_dim3, "B43"},
    {&TKLFormula::SetVarNonnosg_um_dim3, "B62"},
    {&TKLFormula::SetVarFamiglia, "B22"},
    {&TKLFormula::SetVarModello, "B23"},
    {&TKLFormula::SetVarFamigliaRadice, "B24"},
    {&TKLFormula::SetVarModelloRadice, "B25"},
    {&TKLFormula::SetVarProgenitorec_famiglia, "B75"},
    {&TKLFormula::SetVarProgenitorec_modello, "B76"},
    {&TKLFormula::SetVarLisFamiglia, "B1"},
    {&TKLFormula::SetVarLisModello, "B2"},
    {&TKLFormula::SetVarLisAreaListino, "B7"},
    {&TKLFormula::SetVarForTempiFamiglia, "B1"},
    {&TKLFormula::SetVarForTempiModello, "B2"},
    {&TKLFormula::SetVarForTempiFamigliaRadice, "B7"},
    {&TKLFormula::SetVarForTempiModelloRadice, "B8"},
    {&TKLFormula::SetVarTempoColloModello, "B10"},
    {&TKLFormula::SetVarForPiaCodSensoVenatura1F, "B32"},
    {&TKLFormula::SetVarForPiaCodSensoVenatura2F, "B33"},
    {&TKLFormula::SetVarForPiaCodSensoVenatura3F, "B34"},
    {&TKLFormula::SetVarForPiaCodSensoVenatura1CF, "B35"},
    {&TKLFormula::SetVarForPiaCodSensoVenatura2CF, "B36"},
    {&TKLFormula::SetVarForPiaCodSensoVenatura3CF, "B37"},
    {&TKLFormula::SetVarForPiaCodSensoVenatura1SP, "B38"},
    {&TKLFormula::SetVarForPiaCodSensoVenatura2SP, "B39"},
    {&TKLFormula::SetVarForPiaCodSensoVenatura3SP, "B40"},
};

// Coding-plan texts that are written as a single blank when empty.
const struct {
    // Kept apart from TextSetters because the expected value after passing an empty text differs:
    // one blank here, an empty text there. A setter moved to the wrong table fails on that check
    // alone, since both tables treat "ABC" the same way.
    TextSetter setter;
    const char* name;
} NonEmptyTextSetters[] = {
    {&TKLFormula::SetVarForPiaCodArticolo, "B1"},
    {&TKLFormula::SetVarForPiaCodDim1, "B17"},
    {&TKLFormula::SetVarForPiaCodDesArticolo, "B2"},
    {&TKLFormula::SetVarForPiaCodDim2, "B18"},
    {&TKLFormula::SetVarForPiaCodDesAggArticolo, "B3"},
    {&TKLFormula::SetVarForPiaCodDim3, "B19"},
    {&TKLFormula::SetVarForPiaCodDesAggGestArticolo, "B4"},
    {&TKLFormula::SetVarForPiaCodRadice, "B20"},
    {&TKLFormula::SetVarForPiaCodCatPref, "B5"},
    {&TKLFormula::SetVarForPiaCodModello, "B21"},
    {&TKLFormula::SetVarForPiaCodDesCatPref, "B6"},
    {&TKLFormula::SetVarForPiaCodSchedaTecConZeri, "B22"},
    {&TKLFormula::SetVarForPiaCodDesAbbrCatPref, "B7"},
    {&TKLFormula::SetVarForPiaCodSchedaTecSenzaZeri, "B23"},
    {&TKLFormula::SetVarForPiaCodValPref, "B8"},
    {&TKLFormula::SetVarForPiaCodDesEstesaScheda, "B24"},
    {&TKLFormula::SetVarForPiaCodDesValPref, "B9"},
    {&TKLFormula::SetVarForPiaCodDesAggiuntivaScheda, "B25"},
    {&TKLFormula::SetVarForPiaCodDesAbbrValPref, "B10"},
    {&TKLFormula::SetVarForPiaCodDesAbbrScheda, "B26"},
    {&TKLFormula::SetVarForPiaCodCatPref1, "B11"},
    {&TKLFormula::SetVarForPiaCodDescrModello, "B27"},
    {&TKLFormula::SetVarForPiaCodDesCatPref1, "B12"},
    {&TKLFormula::SetVarForPiaCodFamiglia, "B28"},
    {&TKLFormula::SetVarForPiaCodDesAbbrCatPref1, "B13"},
    {&TKLFormula::SetVarForPiaCodDesFamiglia, "B29"},
    {&TKLFormula::SetVarForPiaCodValPref1, "B14"},
    {&TKLFormula::SetVarForPiaCodDesAbbrFamiglia, "B30"},
    {&TKLFormula::SetVarForPiaCodDesValPref1, "B15"},
    {&TKLFormula::SetVarForPiaCodCommentoMisure, "B31"},
    {&TKLFormula::SetVarForPiaCodDesAbbrValPref1, "B16"},
    {&TKLFormula::SetVarForPiaCodDescrAbbrModello, "B41"},
    {&TKLFormula::SetVarForPiaCodStoredProc, "B42"},
};

// The regional decimal separator for the life of the object.
class DecimalSeparator {
public:
    // Copies the complete settings before changing them, so the destructor can restore whatever
    // was in force, even when these objects are nested.
    explicit DecimalSeparator(char separator) : saved_(rtl::Settings()) {
        rtl::Settings().DecimalSeparator = separator;
        // The thousands separator moves together with the decimal one so that the two are never
        // equal: ',' gives '.' for thousands, and '.' gives ','. With both set to the same
        // character a text such as "12,5" would be ambiguous.
        rtl::Settings().ThousandSeparator = separator == ',' ? '.' : ',';
    }
    // Runs on every way out of the scope, including a failed ASSERT or an exception, so the
    // process-wide settings do not leak into the next test.
    ~DecimalSeparator() { rtl::Settings() = saved_; }
    // A copy would restore the saved settings a second time, at the end of its own life, and undo
    // changes made in between.
    DecimalSeparator(const DecimalSeparator&) = delete;
    DecimalSeparator& operator=(const DecimalSeparator&) = delete;

private:
    // A value, not a reference: a reference to rtl::Settings() would see the changed separators
    // and restore nothing.
    rtl::RegionalSettings saved_;
};

// The KLExcW9 an action raises (a failed expectation when it raises none).
KLExcW9 Raised(const std::function<void()>& action) {
    // Catches KLExcW9 alone. An exception of another type passes through and fails the test in the
    // framework, which shows that the wrong type was raised.
    try {
        action();
    } catch (const KLExcW9& e) {
        // Returned by value, because the caught object ends with the handler while callers go on
        // reading its number and texts.
        return e;
    }
    // ADD_FAILURE records the failure and carries on, so the function still has to return
    // something. The record is what counts: one test expects number 100047, the very number of the
    // object returned below, and comparing numbers would not reveal that nothing was raised.
    ADD_FAILURE() << "no KLExcW9 was raised";
    return KLExcW9(nullptr, nullptr, "test", 100047, {rtl::Variant("none")});
}

// Each test gets its own fixture object and so its own formula context; variables set in one test
// are not visible in another.
class FormulaTest : public cachetest::CacheTest {
protected:
    TKLFormula& F() {
        // The context is created on the first call instead of in a constructor, so a derived
        // fixture can fill the database first and a test that never calls F() needs no interpreter
        // object.
        if (!formula_) formula_ = std::make_unique<TKLFormula>(Manager());
        return *formula_;
    }
    // The type of a variable as formulas see it: "number", "string" or "nil".
    std::string TypeOf(const std::string& name) {
        // Goes through V["name"] instead of the bare name, so names that are not valid
        // identifiers, such as those with a dot, can be asked for too. The name is pasted between
        // quotes and must not contain one itself.
        const std::string type = F().ValutaFormulaStringa("return type(V[\"" + name + "\"])");
        // The evaluation delivers its answer through "ret". Putting the number 0 back keeps a text
        // such as "string" from turning up in a later trace or number evaluation.
        F().SetVarDouble("ret", 0.0);
        return type;
    }

private:
    // Declared in the derived fixture, so it is destroyed before the base fixture that supplies
    // Manager().
    std::unique_ptr<TKLFormula> formula_;
};

// Variables are numbered in order of creation and "ret" takes 0, so the first name a formula or a
// setter introduces gets index 1.
TEST_F(FormulaTest, ANewContextHoldsRetOnly) {
    EXPECT_EQ(F().VarsCount(), 1);
    EXPECT_EQ(F().Trace(""), "ret:0\r\n");
    // The formula is a statement that assigns x, not an expression, so the result is the untouched
    // 0 of "ret". The assignment still adds x to the set, where the next line finds it at index 1.
    EXPECT_EQ(F().ValutaFormula("x = 3"), 0.0); // a formula that does not assign "ret"
    EXPECT_EQ(F().GetResultDoubleFromIdVar(1), 3.0);

    TKLFormula altro(Manager());
    EXPECT_EQ(altro.SetVarDoubleIO("a", 1.5), 1);
    EXPECT_EQ(altro.GetResultDoubleFromIdVar(1), 1.5);
    EXPECT_EQ(altro.ValutaFormula("a * 2"), 3.0);
    // Two variables are "ret" and x. The "a" written to the second context would have made it
    // three.
    EXPECT_EQ(F().VarsCount(), 2); // contexts share no variables
}

TEST_F(FormulaTest, EveryFixedInputGoesUnderItsName) {
    for (const auto& c : NumberSetters) {
        // Needed because rows share names and because the checks below expect the new variable at
        // index 1, directly after "ret".
        F().PulisciContesto();
        (F().*c.setter)(rtl::Variant(12.5));
        // An empty filter lists the whole set, so this comparison proves both that the setter used
        // the expected name and that it wrote no other variable.
        EXPECT_EQ(F().Trace(""), std::string("ret:0\r\n") + c.name + ":12.5\r\n") << c.name;
        EXPECT_EQ(TypeOf(c.name), "number") << c.name;
        (F().*c.setter)(rtl::Variant(-3)); // a second call overwrites
        // Still "ret" plus one: the second call found the existing variable instead of adding
        // another under the same name.
        EXPECT_EQ(F().VarsCount(), 2) << c.name;
        EXPECT_EQ(F().GetResultDoubleFromIdVar(1), -3.0) << c.name;
    }
    for (const auto& c : TextSetters) {
        F().PulisciContesto();
        (F().*c.setter)("ABC");
        EXPECT_EQ(F().Trace(""), std::string("ret:0\r\n") + c.name + ":ABC\r\n") << c.name;
        EXPECT_EQ(TypeOf(c.name), "string") << c.name;
        (F().*c.setter)("");
        // The variable remains in the set with an empty value; reading index 1 would raise if the
        // setter had removed it.
        EXPECT_EQ(F().GetResultStringFromIdVar(1), "") << c.name;
    }
    for (const auto& c : NonEmptyTextSetters) {
        F().PulisciContesto();
        (F().*c.setter)("ABC");
        EXPECT_EQ(F().Trace(""), std::string("ret:0\r\n") + c.name + ":ABC\r\n") << c.name;
        EXPECT_EQ(TypeOf(c.name), "string") << c.name;
        (F().*c.setter)("");
        // The same call as in the previous loop, but the value read back is one blank. Formulas
        // comparing such an input with "" will therefore not match.
        EXPECT_EQ(F().GetResultStringFromIdVar(1), " ") << c.name;
    }
}

// SetVarForArrPrezzo serves as the sample number setter, and evaluating the bare name B1 reads
// back the stored number.
TEST_F(FormulaTest, NumberInputsConvertTheirVariantAsThePlatformDoes) {
    const struct {
        // Edge cases of the conversion: true becomes -1, not 1; an empty variant becomes 0 without
        // an error; blanks around a numeric text are ignored. The currency row gives its value in
        // ten-thousandths, so 125000 is 12.5, and a date becomes its day number.
        rtl::Variant value;
        double number;
    } cases[] = {
        {rtl::Variant(7), 7.0},
        {rtl::Variant(int64_t{1} << 40), 1099511627776.0},
        {rtl::Variant("2.5"), 2.5},
        {rtl::Variant(" -4 "), -4.0},
        {rtl::Variant(true), -1.0},
        {rtl::Variant(), 0.0},
        {rtl::Variant::FromCurrency(125000), 12.5},
        {rtl::Variant::FromDate(45351.0), 45351.0},
    };
    for (const auto& c : cases) {
        F().SetVarForArrPrezzo(c.value);
        EXPECT_EQ(F().ValutaFormula("B1"), c.number) << c.value;
    }
    {
        // Inside this block texts are read with a decimal comma. The block ends before the later
        // checks, which rely on the decimal point being back.
        DecimalSeparator comma(',');
        F().SetVarForArrPrezzo(rtl::Variant("12,5"));
        EXPECT_EQ(F().ValutaFormula("B1"), 12.5);
        // With the comma in force the point is the thousands separator, and the conversion rejects
        // it instead of skipping it, so "12.5" does not silently turn into 125.
        EXPECT_THROW(F().SetVarForArrPrezzo(rtl::Variant("12.5")), rtl::EConvertError);
    }
    EXPECT_THROW(F().SetVarForArrPrezzo(rtl::Variant("12,5")), rtl::EConvertError);
    EXPECT_THROW(F().SetVarForArrPrezzo(rtl::Variant("abc")), rtl::EConvertError);
    // 12.5 is the value stored inside the block above. The three failed calls since then left it
    // alone, so conversion must come before the write.
    EXPECT_EQ(F().ValutaFormula("B1"), 12.5); // a failed conversion writes nothing
}

// Identifiers can be used bare, but "GEST_VDU_1_COL.X" contains a dot, which the script language
// would take as a field access; such names have to go through the V table.
TEST_F(FormulaTest, FormulasReadBNamesGestNamesAndOddNames) {
    F().SetVarPadrex_originale(rtl::Variant(600.0));
    F().SetVarComponentex_effettiva(rtl::Variant(12.5));
    F().SetVarFamiglia("F1");
    F().SetVarStringa("GEST_COL", "BIANCO");
    F().SetVarStringa("GEST_VDU_1_COL.X", "7");
    // 600 / 4 gives 150, B10 adds 12.5, the matching colour adds 100 and the text "7" turned into
    // a number adds 7: 269.5 in total.
    EXPECT_EQ(F().ValutaFormula("B1 / 4 + B10 + (GEST_COL == \"BIANCO\" and 100 or 0) + "
                                "tonumber(V[\"GEST_VDU_1_COL.X\"])"),
              269.5);
    // A number joined to a text is written without a fraction when it has none: B1 was set as
    // 600.0 and appears as "600".
    EXPECT_EQ(F().ValutaFormulaStringa("B22 .. \"-\" .. GEST_COL .. \"-\" .. B1"), "F1-BIANCO-600");
    EXPECT_EQ(F().ValutaFormulaStringa("2.5 * 2"), "5");
    // Number results are turned into text with 15 significant digits, so a value read back from
    // the text can differ slightly from the number itself.
    EXPECT_EQ(F().ValutaFormulaStringa("1 / 3"), "0.333333333333333");
    EXPECT_EQ(F().ValutaFormula("B1 > 100"), 1.0); // booleans become 1 or 0
}

// ValutaFormula has to return a number even when the formula leaves text in "ret". Blanks around
// the digits and exponents are accepted, and an empty text counts as 0 instead of raising.
TEST_F(FormulaTest, TextResultsReadAsNumbersOnlyWhenTheyAreNumbers) {
    const struct {
        const char* formula;
        double number;
    } numbers[] = {
        {"ret = \" 12.5 \"", 12.5},
        {"ret = \"\"", 0.0},
        {"ret = \"-1e3\"", -1000.0},
        {"", 0.0},     // an empty formula leaves "ret" as it was
        {" \n ", 0.0}, // so does one of blanks
    };
    for (const auto& c : numbers) {
        // Without clearing, the two rows that do not assign "ret" would return the -1000 left by
        // the row before them.
        F().PulisciContesto();
        EXPECT_EQ(F().ValutaFormula(c.formula), c.number) << c.formula;
    }
    // A value other than 0 tells "left as it was" apart from "reset to 0", which the rows above
    // cannot do.
    F().SetVarDouble("ret", 4.0);
    EXPECT_EQ(F().ValutaFormula(""), 4.0);
}

// Each failure is followed by clearing and a simple evaluation on the same context, since callers
// keep one context for many formulas.
TEST_F(FormulaTest, FailedEvaluationsRaise106434AndLeaveAUsableContext) {
    const struct {
        // The rows cover different stages: parsing, running, the instruction, memory and
        // variable-set limits, and the conversion of the result. The text row for the variable set
        // would store forty texts of 16 MiB each, 640 MiB against a limit of 64. In the last group
        // the script itself succeeds, and it is the value of the result that is refused: text that
        // is no number, an infinity, a NaN or a table.
        const char* formula;
        const char* inner; // part of the error carried inside
    } cases[] = {
        {"1 +", "syntax error"},
        {"B1 + nil", "runtime error"},
        {"error(\"stop\")", "stop"},
        {"while true do end", "instructions"},
        {"local s = \"x\" while true do s = s .. s end", "memory"},
        // What a formula stores into the variable set is bounded too: variables and their bytes.
        {"for i = 1, 1e7 do V[\"x\" .. i] = i end", "the variable set may hold at most 100000 variables"},
        {"local s = string.rep(\"x\", 2^24) for i = 1, 40 do V[\"t\" .. i] = s end",
         "the variable set may hold at most 64 MiB of names and texts"},
        // Library functions count against the instruction budget: backtracking patterns, loops
        // inside the table functions.
        {"string.find(('a'):rep(200), ('a*'):rep(6) .. 'b')", "instructions"},
        {"string.find(('a'):rep(1e6), '.-b')", "instructions"},
        {"table.move({}, 1, 2^62, 2)", "instructions"},
        {"os.exit()", "not available"},
        {"ret = \"abc\"", "'abc' DELLA VARIABILE ret NON E' UN NUMERO"},
        {"1 / 0", "NON E' UN NUMERO FINITO"},
        {"0 / 0", "NON E' UN NUMERO FINITO"},
        {"return {}", "table"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.formula);
        // The outer exception names the formula and the inner text carries the cause, so the two
        // are checked separately: the outer one in full, the inner one by a fragment.
        KLExcW9 e = Raised([&] { F().ValutaFormula(c.formula); });
        EXPECT_EQ(e.Messaggio(), 106434);
        EXPECT_EQ(e.MessaggioProg(), std::string("ERRORE DI CALCOLO NELLA FORMULA ") + c.formula + "\r\n");
        EXPECT_NE(e.MessaggioExc().find(c.inner), std::string::npos) << e.MessaggioExc();
        // A failed formula is not rolled back: what it stored before stopping, such as the x1,
        // x2... of the looping row, may still be in the set. Clearing is what makes the count of 1
        // below hold.
        F().PulisciContesto();
        EXPECT_EQ(F().ValutaFormula("2 + 2"), 4.0);
        EXPECT_EQ(F().VarsCount(), 1);
    }
    // The interpreter's own failure is 106434 with its text, inside the one naming the formula.
    KLExcW9 e = Raised([&] { F().RaiseErrorString(); });
    EXPECT_EQ(e.Messaggio(), 106434);
    // The formula that fails above when evaluated as a number is valid when evaluated as text,
    // because the number check belongs to ValutaFormula.
    EXPECT_EQ(F().ValutaFormulaStringa("ret = \"abc\""), "abc");
}

// A callback over a little tree: DammiPrimoFiglio(n) answers n + 1 and first writes the
// reached node's variables into the formula context.
class TreeCallback : public TKLCallbackBase {
public:
    // Takes the same context the formula is evaluated on; given another one, the formula would not
    // see the variables written here.
    explicit TreeCallback(TKLFormula& f) : f_(f) {}
    // Optional hook that receives the starting node of a move. It runs before anything is written,
    // so a hook that throws leaves the variables of the node reached last.
    std::function<void(std::int32_t)> onMove;

    std::int32_t DammiPrimoFiglio(std::int32_t id) override {
        if (onMove) onMove(id);
        // The variables describe the node reached, not the one asked about: a move from 4 writes
        // 50 and "ART5" and answers 5.
        f_.SetVarDouble("NODOCORRENTE_x_orig", 10.0 * (id + 1));
        f_.SetVarStringa("NODOCORRENTE_c_articolo", "ART" + std::to_string(id + 1));
        return id + 1;
    }
    // -1 is the answer for "no such node", and the same value is used by the other moves that lead
    // nowhere.
    std::int32_t DammiNodoSuccessivo(std::int32_t) override { return -1; }
    // Node 1 is the root, so its parent is -1; node 5 has parent 4.
    std::int32_t DammiNodoPadre(std::int32_t id) override { return id > 1 ? id - 1 : -1; }
    std::int32_t DammiPrimaLavorazione(std::int32_t) override { return -1; }
    std::int32_t DammiLavorazioneSuccessiva(std::int32_t) override { return -1; }

private:
    // A reference without ownership: the context has to outlive the callback. In the tests the
    // callback is a local variable and the context belongs to the fixture, so this holds.
    TKLFormula& f_;
};

TEST_F(FormulaTest, TheFormulaSeesWhatTheCallbackWritesDuringTheEvaluation) {
    TreeCallback callback(F());
    // The move answers 5 and writes 50 while the formula is running; the sum is 55. Had the
    // variables been copied into the script before it started, NODOCORRENTE_x_orig would not exist
    // yet.
    EXPECT_EQ(F().ValutaFormula("local n = DammiPrimoFiglio(4) ret = NODOCORRENTE_x_orig + n", &callback),
              55.0);
    // Each read sees the latest write. The first name is read after the move to node 2, then the
    // second move answers 7 and rewrites the variable, so the same name gives "ART2" and later
    // "ART7" within one expression.
    EXPECT_EQ(F().ValutaFormulaStringa("DammiPrimoFiglio(1) ret = NODOCORRENTE_c_articolo .. \"/\" .. "
                                       "DammiPrimoFiglio(6) .. \"/\" .. NODOCORRENTE_c_articolo",
                                       &callback),
              "ART2/7/ART7");
    // The parent of node 1 is -1, so 9 means that GetVersione answered 1.
    EXPECT_EQ(F().ValutaFormula("GetVersione() * 10 + DammiNodoPadre(1)", &callback), 9.0);
    // The callback also has to behave as a COM object: asking for IUnknown gives the object
    // itself, and an unsupported interface must set the output pointer to null, which the check on
    // self verifies.
    void* self = nullptr;
    EXPECT_EQ(callback.QueryInterface(IID_IUnknown, &self), S_OK);
    EXPECT_EQ(self, static_cast<IUnknown*>(&callback));
    EXPECT_EQ(callback.QueryInterface(IID_NULL, &self), E_NOINTERFACE);
    EXPECT_EQ(self, nullptr);
    // AddRef and Release both answer 1, so the count is fixed. The object lives on the stack and
    // its scope ends its life; a real count reaching zero must not delete it.
    EXPECT_EQ(callback.AddRef(), 1u);
    EXPECT_EQ(callback.Release(), 1u);
}

TEST_F(FormulaTest, AnExceptionOfTheCallbackReachesTheCallerWithItsOwnMessage) {
    TreeCallback callback(F());
    const struct {
        // Different kinds of exception are thrown on purpose: the program's own, one of the
        // platform library, a general one, and an int, which has no message and is reported with a
        // fixed text.
        std::function<void(std::int32_t)> raise;
        const char* formula;
        const char* message;
    } cases[] = {
        {[this](std::int32_t id) {
             throw KLExcW9(nullptr, &env_, "TKLCallback", 105803, {rtl::Variant("S" + std::to_string(id))});
         },
         "DammiPrimoFiglio(7)", "SCHEDA S7 INESISTENTE"},
        {[](std::int32_t) { throw rtl::EConvertError("valore non valido"); }, "DammiPrimoFiglio(1)",
         "valore non valido"},
        // A script that catches the error does not hide it, nor can it go on moving.
        {[](std::int32_t) { throw rtl::Exception("nodo perso"); },
         "local ok = pcall(DammiPrimoFiglio, 1) local ok2 = pcall(DammiPrimoFiglio, 2) ret = 5",
         "nodo perso"},
        {[](std::int32_t) { throw 42; }, "DammiPrimoFiglio(1)", "ERRORE SCONOSCIUTO"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.formula);
        int moves = 0;
        callback.onMove = [&](std::int32_t id) {
            // Counted before raising, since nothing after the throw would run.
            ++moves;
            c.raise(id);
        };
        KLExcW9 e = Raised([&] { F().ValutaFormula(c.formula, &callback); });
        EXPECT_EQ(e.Messaggio(), 106434);
        EXPECT_NE(e.MessaggioProg().find(c.formula), std::string::npos);
        EXPECT_NE(e.MessaggioExc().find(c.message), std::string::npos) << e.MessaggioExc();
        // In the row with two pcall calls the script asks for a second move, yet the hook ran
        // once. After a failure further moves are refused without reaching the callback, and the
        // final "ret = 5" does not turn the evaluation into a success.
        EXPECT_EQ(moves, 1);
    }
    // The next evaluation with the same callback is a fresh one.
    callback.onMove = nullptr;
    // The remembered failure belongs to one evaluation. If it were kept with the callback, this
    // call would be refused instead of answering 3.
    EXPECT_EQ(F().ValutaFormula("DammiPrimoFiglio(2)", &callback), 3.0);
}

TEST_F(FormulaTest, ClearingEmptiesTheSetAndRecreatesRet) {
    F().SetVarDouble("a", 1.0);
    F().SetVarStringa("b", "x");
    F().ValutaFormula("7");
    F().PulisciContesto();
    EXPECT_EQ(F().VarsCount(), 1);
    EXPECT_EQ(F().Trace(""), "ret:0\r\n");
    // Before clearing, "b" was at index 2, after "ret" and "a". Getting 1 now shows that numbering
    // starts again, so an index obtained before PulisciContesto must not be used after it.
    EXPECT_EQ(F().SetVarStringaIO("b", "y"), 1);
}

// Emptying keeps the variables and their order and only blanks their text. The match may lie
// anywhere in the name and is case-sensitive: XP_COL is emptied, p_col is not, and the number P_N
// keeps its 3.
TEST_F(FormulaTest, PulisciVariabiliPrefissoEmptiesTextVariablesContainingThePrefix) {
    F().SetVarStringa("P_COL", "BIANCO");
    F().SetVarStringa("XP_COL", "NERO");
    F().SetVarDouble("P_N", 3.0);
    F().SetVarStringa("Q_COL", "ROSSO");
    F().SetVarStringa("p_col", "VERDE");
    F().PulisciVariabiliPrefisso("P_");
    EXPECT_EQ(F().Trace(""), "ret:0\r\nP_COL:\r\nXP_COL:\r\nP_N:3\r\nQ_COL:ROSSO\r\np_col:VERDE\r\n");
    F().PulisciVariabiliPrefisso("");
    // Index 4 is Q_COL, counting "ret" as 0. Its text survives, so an empty prefix matches
    // nothing, although every name could be said to contain it.
    EXPECT_EQ(F().GetResultStringFromIdVar(4), "ROSSO");
}

// The filter is split at semicolons and a variable is listed when its name contains one of the
// words, upper and lower case being distinct. An empty word next to a real one is ignored, so "A;"
// does not list everything, while a filter without any real word lists the whole set.
TEST_F(FormulaTest, TraceListsTheVariablesMatchingAnyFilterWord) {
    F().SetVarDouble("A1", 12.5);
    F().SetVarStringa("XB", "testo");
    F().SetVarDouble("C", 1e20);
    const struct {
        const char* filter;
        const char* lines;
    } cases[] = {
        {"", "ret:0\r\nA1:12.5\r\nXB:testo\r\nC:1E20\r\n"},
        {"A;B", "A1:12.5\r\nXB:testo\r\n"},
        {"A;", "A1:12.5\r\n"},
        {";", "ret:0\r\nA1:12.5\r\nXB:testo\r\nC:1E20\r\n"},
        {"Z", ""},
        {"a", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(F().Trace(c.filter), c.lines) << c.filter;
    DecimalSeparator comma(',');
    // The trace writes numbers with the regional separator, so a comparison with a fixed text
    // depends on the settings in force.
    EXPECT_EQ(F().Trace("A1"), "A1:12,5\r\n");
}

// A caller can declare its output variables, keep the indexes, run a formula and read the results
// by index. This works because writing an existing name again, or adding other variables later,
// does not move it.
TEST_F(FormulaTest, IOSettersGiveTheIndexOfTheirVariable) {
    const int annullato = F().SetVarDoubleIO("ret_annullato", 0.0);
    const int centro = F().SetVarStringaIO("ret_c_centro_lavoro", "CL1");
    EXPECT_EQ(annullato, 1);
    EXPECT_EQ(centro, 2);
    F().SetVarDouble("altra", 5.0);
    // Declared again (as a script step does before every evaluation): the same index.
    EXPECT_EQ(F().SetVarDoubleIO("ret_annullato", 0.0), annullato);
    EXPECT_EQ(F().SetVarStringaIO("ret_c_centro_lavoro", "CL1"), centro);
    F().ValutaFormula("ret_annullato = 1 ret_c_centro_lavoro = \"CL9\"");
    EXPECT_EQ(F().GetResultDoubleFromIdVar(annullato), 1.0);
    EXPECT_EQ(F().GetResultStringFromIdVar(centro), "CL9");
    // A number can be read as text, giving "1". The opposite direction converts and can fail, as
    // the last check shows with "CL9".
    EXPECT_EQ(F().GetResultStringFromIdVar(annullato), "1");
    // The set holds "ret", the two outputs and "altra", indexes 0 to 3, so 4 is the first one out
    // of range. Bad indexes raise instead of giving a default value.
    EXPECT_THROW(F().GetResultDoubleFromIdVar(4), rtl::EListError);
    EXPECT_THROW(F().GetResultStringFromIdVar(-1), rtl::EListError);
    EXPECT_THROW(F().GetResultDoubleFromIdVar(centro), rtl::EConvertError); // "CL9" is no number
}

// The decimal comma is set for the whole test, to tell apart the types that follow the regional
// settings from those that do not.
TEST_F(FormulaTest, SetVarVariabileWritesTheTypedValue) {
    DecimalSeparator comma(',');
    const struct {
        // Types 1 and 2 become numbers, 4 becomes a date number, and the others used here are
        // stored as text, even when the value given is a number. Type 1 reads "3,5" with the
        // regional comma and keeps its fraction, while type 2 reads "12.50" with a point despite
        // the comma. Type 4 takes year-month-day texts and counts days from 1899-12-30, which is
        // therefore 0.
        int type;
        rtl::Variant value;
        const char* prefix;
        const char* trace; // the variable's line
        const char* luaType;
    } cases[] = {
        {1, rtl::Variant(12.5), "", "L:12,5\r\n", "number"},
        {1, rtl::Variant("3,5"), "", "L:3,5\r\n", "number"},
        {2, rtl::Variant("12.50"), "", "L:12,5\r\n", "number"},
        {2, rtl::Variant(" -1e3 "), "P_", "P_L:-1000\r\n", "number"},
        {4, rtl::Variant("2024-02-29"), "", "L:45351\r\n", "number"},
        {4, rtl::Variant("1899-12-30"), "", "L:0\r\n", "number"},
        {0, rtl::Variant("abc"), "", "L:abc\r\n", "string"},
        {3, rtl::Variant(7), "", "L:7\r\n", "string"},
        {5, rtl::Variant("x"), "NODOCORRENTE_", "NODOCORRENTE_L:x\r\n", "string"},
        {9, rtl::Variant(""), "", "L:\r\n", "string"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.trace);
        // The rows reuse the name L with different types, so each one starts from a set without
        // it.
        F().PulisciContesto();
        F().SetVarVariabile(c.type, "L", c.value, c.prefix);
        EXPECT_EQ(F().Trace("L"), c.trace);
        EXPECT_EQ(TypeOf(std::string(c.prefix) + "L"), c.luaType);
    }
}

// Runs with the decimal point in force. The rejected values include a month 13, an empty date, a
// comma in a type 2 number and a word; an empty text is an error for a date, although it is
// accepted for text types.
TEST_F(FormulaTest, SetVarVariabileRaises114117ForAValueThatDoesNotConvert) {
    const struct {
        int type;
        rtl::Variant value;
        const char* message;
    } cases[] = {
        {4, rtl::Variant("2024-13-01"),
         "ERRORE NELL'IMPOSTAZIONE DEL VALORE <2024-13-01> PER LA VARIABILE TECNICA <X_D> DI TIPO <Data>"},
        {4, rtl::Variant(""), "DI TIPO <Data>"},
        {2, rtl::Variant("12,5"), "VALORE <12,5> PER LA VARIABILE TECNICA <X_D> DI TIPO <Float>"},
        {1, rtl::Variant("abc"), "DI TIPO <Integer>"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        F().PulisciContesto();
        KLExcW9 e = Raised([&] { F().SetVarVariabile(c.type, "D", c.value, "X_"); });
        EXPECT_EQ(e.Messaggio(), 114117);
        // The message names the variable with its prefix, X_D, which is the name under which
        // formulas would have found it.
        EXPECT_NE(e.MessaggioProg().find(c.message), std::string::npos) << e.MessaggioProg();
        EXPECT_FALSE(e.MessaggioExc().empty());
        EXPECT_EQ(F().VarsCount(), 1); // nothing written
    }
}

TEST_F(FormulaTest, AnInterpreterThatGivesNoObjectIsAnOrderlyError) {
    // An interpreter whose get_InstanceByName makes evaluators only.
    rtl_test::ScopedEnv fake(
        TKLGestoreConnessioni::VariabilePercorsoInterprete,
        (std::string(KELO_BUILD_DIR) + "/tests/fake_interpreter/fake_interprete_v1.so").c_str());
    // A separate manager is built while the environment variable points to the other library. The
    // fixture's own manager is left alone, since the failure has to come from this one.
    TKLGestoreConnessioni gestore(&primary_, &secondary_, &company_, &env_, &buffers_, nullptr, nullptr,
                                  nullptr, false, "");
    // Confirms that the library was loaded and answers its version, so the error expected next
    // comes from creating the variables object and not from loading. ASSERT stops here if that
    // does not hold.
    ASSERT_EQ(gestore.VersioneInterprete(), 1);
    KLExcW9 e = Raised([&] { TKLFormula f(&gestore); });
    EXPECT_EQ(e.Messaggio(), 100047);
    // The number alone would not be enough, as Raised returns the same one when nothing is thrown;
    // the text pins down which library and which object are meant.
    EXPECT_NE(e.MessaggioProg().find("fake_interprete_v1.so NON VALIDA: NESSUN OGGETTO IVariabili"),
              std::string::npos)
        << e.MessaggioProg();
}

// ---------------------------------------------------------------- category values of a sheet

// Two categories with their groups and values.
void Catalogo(fixtures::TestDatabase& db) {
    // Each category points to a group, and the values belong to the group, not to the category. A
    // description of a value is thus found through the group code, which is why the sheets built
    // in the tests give both codes.
    db.Exec("INSERT INTO categorie (c_categoria, ds_categoria, ds_abbr_categoria, c_gruppo_categoria) VALUES "
            "('COL', 'Colore', 'CL', 'COLORI'), ('MAT', 'Materiale', 'MT', 'MATERIALI')");
    db.Exec("INSERT INTO tab_gruppi_categorie (c_gruppo_categoria, ds_gruppo_categoria) VALUES "
            "('COLORI', 'Colori'), ('MATERIALI', 'Materiali')");
    db.Exec("INSERT INTO valori (c_gruppo_categoria, c_valore, ds_valore, ds_abbr_valore) VALUES "
            "('COLORI', 'BIANCO', 'Bianco', 'BI'), ('COLORI', 'NERO', 'Nero', 'NE'), "
            "('MATERIALI', 'ROVERE', 'Rovere', 'RV')");
}

class VariantiTest : public FormulaTest {
protected:
    // The base fixture is complete at this point, so db_ can be used. The rows are in place before
    // the test body runs and before any description is read.
    VariantiTest() { Catalogo(db_); }
};

TEST_F(VariantiTest, OneValueWithAndWithoutItsNonSignificantValue) {
    TKLListaSchedaTecnicaCategorie lista;
    lista.AddValore("COL", "COLORI", "BIANCO")->ValoreNS = "NS";
    // The flag asks for the non-significant value too. The following two arguments name the
    // preferred categories, and the last is a prefix for all variable names; empty texts mean
    // none.
    F().SetVarianti(lista, true, "", "", "");
    // With the flag set, the value goes to GEST_COL, the non-significant one to GEST_NS_COL, and
    // GEST_SCHEDA gets one V=<category><value> entry for each of the two.
    EXPECT_EQ(F().Trace("GEST_COL;GEST_NS_COL;GEST_SCHEDA"),
              "GEST_COL:BIANCO\r\nGEST_NS_COL:NS\r\nGEST_SCHEDA:V=<COL><BIANCO>V=<COL><NS>\r\n");

    F().PulisciContesto();
    F().SetVarianti(lista, false, "", "", "");
    // The wider word GEST_NS_ would catch any non-significant variable, so its absence from the
    // result shows that none was written.
    EXPECT_EQ(F().Trace("GEST_COL;GEST_NS_;GEST_SCHEDA"),
              "GEST_COL:BIANCO\r\nGEST_SCHEDA:V=<COL><BIANCO>\r\n");

    F().PulisciContesto();
    lista.GetDaIdx(0)->ValoreNS = "BIANCO"; // equal to the value: no non-significant variable
    F().SetVarianti(lista, true, "", "", "");
    // Without this rule the same entry would appear twice in GEST_SCHEDA, which formulas may
    // search as text.
    EXPECT_EQ(F().Trace("GEST_NS_;GEST_SCHEDA"), "GEST_SCHEDA:V=<COL><BIANCO>\r\n");
}

TEST_F(VariantiTest, EveryVariableOfASheetInOrder) {
    TKLListaSchedaTecnicaCategorie lista;
    // The nine letters end up in the variables VDU_1 to VDU_9, in order, and the final "12" in VN.
    // Distinct values make any swap visible in the trace.
    lista.AddVariante("COL", "COLORI", "BIANCO", "NS1", "*", "*", "*", 0, 0, 0, "a", "b", "c", "d", "e", "f",
                      "g", "h", "i", "12");
    lista.AddValore("MAT", "MATERIALI", "ROVERE")->ValoreNS = "ROVERE";
    // MAT is the first preferred category and COL the second: ROVERE goes to P_GEST_CATEG_PREF,
    // while BIANCO and its NS1 go to the names ending in _1.
    F().SetVarianti(lista, true, "MAT", "COL", "P_");
    // The order is the order of creation: one category is finished, descriptions included, before
    // the next begins, and the sheet text comes last because it collects them all. MAT shows what
    // is left out: no NS variable, as its non-significant value equals the value, and no VN
    // variable. Its unset VDU values are still written, as "*".
    EXPECT_EQ(F().Trace("P_"), "P_GEST_COL:BIANCO\r\n"
                               "P_GEST_NS_COL:NS1\r\n"
                               "P_GEST_VDU_1_COL:a\r\nP_GEST_VDU_2_COL:b\r\nP_GEST_VDU_3_COL:c\r\n"
                               "P_GEST_VDU_4_COL:d\r\nP_GEST_VDU_5_COL:e\r\nP_GEST_VDU_6_COL:f\r\n"
                               "P_GEST_VDU_7_COL:g\r\nP_GEST_VDU_8_COL:h\r\nP_GEST_VDU_9_COL:i\r\n"
                               "P_GEST_VN_COL:12\r\n"
                               "P_GEST_CATEG_PREF_1:BIANCO\r\n"
                               "P_GEST_CATEG_PREF_NS_1:NS1\r\n"
                               "P_GEST_CAT_COL:COL\r\n"
                               "P_GEST_DS_CAT_COL:Colore\r\n"
                               "P_GEST_DSABBR_CAT_COL:CL\r\n"
                               "P_GEST_DS_COL:Bianco\r\n"
                               "P_GEST_DSABBR_COL:BI\r\n"
                               "P_GEST_MAT:ROVERE\r\n"
                               "P_GEST_VDU_1_MAT:*\r\nP_GEST_VDU_2_MAT:*\r\nP_GEST_VDU_3_MAT:*\r\n"
                               "P_GEST_VDU_4_MAT:*\r\nP_GEST_VDU_5_MAT:*\r\nP_GEST_VDU_6_MAT:*\r\n"
                               "P_GEST_VDU_7_MAT:*\r\nP_GEST_VDU_8_MAT:*\r\nP_GEST_VDU_9_MAT:*\r\n"
                               "P_GEST_CATEG_PREF:ROVERE\r\n"
                               "P_GEST_CAT_MAT:MAT\r\n"
                               "P_GEST_DS_CAT_MAT:Materiale\r\n"
                               "P_GEST_DSABBR_CAT_MAT:MT\r\n"
                               "P_GEST_DS_MAT:Rovere\r\n"
                               "P_GEST_DSABBR_MAT:RV\r\n"
                               "P_GEST_SCHEDA:V=<COL><BIANCO>V=<COL><NS1>V=<MAT><ROVERE>\r\n");
    EXPECT_EQ(TypeOf("P_GEST_VN_COL"), "string");
    // 12 from the text, which needs tonumber, plus 1 for the matching preferred value gives 13.
    EXPECT_EQ(F().ValutaFormula("tonumber(P_GEST_VN_COL) + (P_GEST_CATEG_PREF == \"ROVERE\" and 1 or 0)"),
              13.0);
}

TEST_F(VariantiTest, ParentAndRootSheetsUseTheirOwnNamesWithoutDescriptions) {
    TKLListaSchedaTecnicaCategorie lista;
    // A category that is not in the catalogue: these two setters must work from the sheet alone,
    // and a lookup of descriptions would fail on it.
    lista.AddValoreEsploso("SCONOSCIUTA", "G", "V1", "V2", "1", "2", "3", "4", "5", "6", "7", "8", "9", "",
                           0);
    const struct {
        // Both setters share this signature, which has no prefix argument; the prefix is fixed by
        // the setter chosen.
        void (TKLFormula::*setter)(const TKLListaSchedaTecnicaCategorie&, bool, const std::string&,
                                   const std::string&);
        const char* prefix;
    } cases[] = {{&TKLFormula::SetVariantiPadre, "GEST_PADRE_"},
                 {&TKLFormula::SetVariantiRadice, "GEST_RADICE_"}};
    for (const auto& c : cases) {
        F().PulisciContesto();
        (F().*c.setter)(lista, true, "SCONOSCIUTA", "");
        const std::string p = c.prefix;
        // The trace of the whole set shows that no DS_ or DSABBR_ variable was added and that
        // nothing was written under the plain GEST_ names, so parent, root and own sheet can share
        // one context.
        EXPECT_EQ(F().Trace(""), "ret:0\r\n" + p + "SCONOSCIUTA:V1\r\n" + p + "NS_SCONOSCIUTA:V2\r\n" + p +
                                     "VDU_1_SCONOSCIUTA:1\r\n" + p + "VDU_2_SCONOSCIUTA:2\r\n" + p +
                                     "VDU_3_SCONOSCIUTA:3\r\n" + p + "VDU_4_SCONOSCIUTA:4\r\n" + p +
                                     "VDU_5_SCONOSCIUTA:5\r\n" + p + "VDU_6_SCONOSCIUTA:6\r\n" + p +
                                     "VDU_7_SCONOSCIUTA:7\r\n" + p + "VDU_8_SCONOSCIUTA:8\r\n" + p +
                                     "VDU_9_SCONOSCIUTA:9\r\n" + p + "CATEG_PREF:V1\r\n" + p +
                                     "CATEG_PREF_NS:V2\r\n" + p +
                                     "SCHEDA:V=<SCONOSCIUTA><V1>V=<SCONOSCIUTA><V2>\r\n")
            << c.prefix;
    }
    // The element's own sheet reads the descriptions, which a category unknown to the
    // catalogue does not have.
    try {
        // The same list that worked above now raises, because SetVarianti looks up the category.
        // The error has to name it, so a user can find the missing entry.
        F().SetVarianti(lista, false, "", "", "");
        ADD_FAILURE() << "no error";
    } catch (const std::exception& e) {
        EXPECT_NE(std::string(e.what()).find("SCONOSCIUTA"), std::string::npos) << e.what();
    }
}

TEST_F(VariantiTest, ACategoryListedTwiceKeepsItsLastValues) {
    TKLListaSchedaTecnicaCategorie lista;
    lista.AddValore("COL", "COLORI", "BIANCO");
    lista.AddValore("COL", "COLORI", "NERO");
    F().SetVarianti(lista, false, "COL", "", "");
    // The second NERO overwrites the variables of BIANCO, but GEST_SCHEDA is appended to and keeps
    // both entries. GEST_CATEG_PREF comes before GEST_DS_COL because overwriting keeps the
    // positions from the first pass.
    EXPECT_EQ(F().Trace("GEST_COL;GEST_DS_COL;GEST_CATEG_PREF;GEST_SCHEDA"),
              "GEST_COL:NERO\r\nGEST_CATEG_PREF:NERO\r\nGEST_DS_COL:Nero\r\nGEST_SCHEDA:V=<COL><BIANCO>V=<"
              "COL><NERO>\r\n");

    F().PulisciContesto();
    TKLListaSchedaTecnicaCategorie vuota;
    F().SetVarianti(vuota, true, "", "", "");
    // An empty sheet still creates GEST_SCHEDA, with an empty text, so a formula that reads it
    // does not meet an undefined variable.
    EXPECT_EQ(F().Trace(""), "ret:0\r\nGEST_SCHEDA:\r\n");
}

TEST_F(VariantiTest, CodingPlanCategoryVariables) {
    // The coding plan passes the descriptions itself, so nothing is read from the catalogue. The
    // names are the ones SetVarianti uses, which means that calling both on one context
    // overwrites.
    F().SetVarForPiaCodGestCategoria("COL", "Colore", "CL");
    F().SetVarForPiaCodGestValore("COL", "BIANCO", "Bianco", "BI");
    EXPECT_EQ(F().Trace(""),
              "ret:0\r\nGEST_CAT_COL:COL\r\nGEST_DS_CAT_COL:Colore\r\nGEST_DSABBR_CAT_COL:CL\r\n"
              "GEST_COL:BIANCO\r\nGEST_DS_COL:Bianco\r\nGEST_DSABBR_COL:BI\r\n");
}

// A formula context on the catalogue above, with a sheet of both categories.
struct MondoVarianti : cachetest::CacheWorld {
    // The members below are initialised before this body runs, so the context exists before the
    // catalogue rows do. That works because descriptions are read on first use, not when the
    // context is created.
    MondoVarianti() {
        Catalogo(db_);
        // One category with a non-significant value and one without, so the sweep passes through
        // both paths.
        lista.AddValore("COL", "COLORI", "NERO")->ValoreNS = "NS";
        lista.AddValore("MAT", "MATERIALI", "ROVERE");
    }
    // Manager() comes from the base, which is complete before this member is initialised; the
    // context is destroyed first in turn.
    TKLFormula formula{Manager()};
    TKLListaSchedaTecnicaCategorie lista;
};

TEST(VariantiGuasti, AFailedDescriptionLoadRaisesAndTheNextCallWritesEveryVariable) {
    // The descriptions come from caches filled on first use: a failure while filling
    // one reaches the caller, and the next call sets the same variables as an
    // undisturbed one.
    fixtures::FaultSweep<MondoVarianti> sweep;
    // Tells the sweep on which database of each world the failures are to be produced.
    sweep.database = [](MondoVarianti& m) { return &m.db_; };
    const fixtures::FaultSweepResult r = fixtures::SweepFaults(sweep, [](MondoVarianti& m) {
        // A call that failed midway may have left some variables behind. Clearing first makes the
        // trace of the repeated call comparable with an undisturbed one.
        m.formula.PulisciContesto();
        m.formula.SetVarianti(m.lista, true, "MAT", "", "");
        // The whole trace is the result to compare, so a missing variable, an empty description or
        // a changed order would show up.
        return m.formula.Trace("");
    });
    // Guards against an empty sweep: if the descriptions caused no database statements, no failure
    // would have been tried and the test would prove nothing.
    EXPECT_GE(r.statements, 2u);
}

} // namespace
