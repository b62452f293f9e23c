// A dressing end to end as a scripting host drives it: the library loaded with dlopen, every
// object reached and every member called by name (GetIDsOfNames + Invoke) on a fresh copy of the
// demo database. The demo's base cabinet BASE60 (family CUCINA, model ALBA) dresses with door
// finish, carcass finish and handle; the rules tie the handle to the door finish.
#include "ByNameProva.h"

#include <cstdint>
#include <latch>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace {

using bynametest::I4;
using bynametest::Object;
using bynametest::Outcome;
using bynametest::R8;
using bynametest::Text;

class DressingByName : public bynametest::LibraryByName {
protected:
    // "FIN_ANTA=BIANCO(BIANCO GRAFITE) MANIGLIA=..." for every category of the element in the
    // list's order: the chosen value and the admissible ones.
    static std::string Dressing(const Object& element) {
        Object list = element.CallObject("ListaCategorieVestizione", DISPATCH_PROPERTYGET);
        std::string text;
        const std::int32_t count = list.GetInteger("Count");
        for (std::int32_t i = 0; i < count; ++i) {
            Object category = list.CallObject("GetCategoria", DISPATCH_METHOD, {I4(i)});
            text += (i ? " " : "") + category.GetText("c_categoria") + "=" +
                    category.GetText("c_valore_impostato") + "(" +
                    Codes(category.CallObject("ListaValori", DISPATCH_PROPERTYGET)) + ")";
        }
        return text;
    }

    // "0x0x2160 FIN_ANTA=ROVERE ..." for a stored sheet: its dimensions and its values.
    std::string Sheet(const std::string& code) {
        return db_.Scalar("SELECT CAST(n_dim_1 AS INTEGER) || 'x' || CAST(n_dim_2 AS INTEGER) || 'x' || "
                          "CAST(n_dim_3 AS INTEGER) FROM schede_tecniche WHERE c_scheda = '" +
                          code + "'")
                   .AsString() +
               " " +
               db_.Scalar("SELECT group_concat(c_categoria || '=' || c_valore, ' ') FROM (SELECT * FROM "
                          "schede_tecniche_categorie WHERE c_scheda = '" +
                          code + "' ORDER BY c_categoria)")
                   .AsString();
    }
};

TEST_F(DressingByName, AChoiceNarrowsTheHandlesAndTheSheetIsMadeOnceForItsContent) {
    Object element = BaseCabinet();
    EXPECT_EQ(element.GetText("c_articolo"), "BASE60");
    EXPECT_EQ(element.GetText("c_griglia_varianti"), "BASI");
    EXPECT_EQ(Dressing(element),
              "FIN_ANTA=BIANCO(BIANCO GRAFITE NOCE ROVERE) FIN_CASSA=BIANCO(BIANCO GRAFITE) "
              "MANIGLIA=B128(B128 B160 GOLA)")
        << "the standard values of the demo grid";

    // The handle's value list, taken before the choices, follows them: walnut admits the
    // 128 mm bar only, oak both bars, a lacquer every handle.
    Object handles = Category(element, "MANIGLIA").CallObject("ListaValori", DISPATCH_PROPERTYGET);
    struct Step {
        const char* door;
        const char* handles;
    };
    for (const Step& s :
         {Step{"NOCE", "B128"}, Step{"GRAFITE", "B128 B160 GOLA"}, Step{"ROVERE", "B128 B160"}}) {
        SCOPED_TRACE(s.door);
        const Outcome chosen = Category(element, "FIN_ANTA").Put("c_valore_impostato", Text(s.door));
        ASSERT_EQ(chosen.hr, S_OK) << chosen.description;
        EXPECT_EQ(Codes(handles), s.handles);
    }
    EXPECT_EQ(Dressing(element),
              "FIN_ANTA=ROVERE(BIANCO GRAFITE NOCE ROVERE) FIN_CASSA=BIANCO(BIANCO GRAFITE) "
              "MANIGLIA=B128(B128 B160)");

    // The sheet records the dimensions that differ from the article's only: the demo's sheets,
    // which hold all three, are not this one, so the first computation makes a new sheet and a
    // second element of the same content finds it.
    element.Call("CalcolaDati");
    EXPECT_EQ(element.GetText("c_scheda"), "00000007") << "numbered after the demo's last";
    EXPECT_EQ(Sheet("00000007"), "0x0x0 FIN_ANTA=ROVERE FIN_CASSA=BIANCO MANIGLIA=B128");
    Object same = BaseCabinet();
    ASSERT_EQ(Category(same, "FIN_ANTA").Put("c_valore_impostato", Text("ROVERE")).hr, S_OK);
    same.Call("CalcolaDati");
    EXPECT_EQ(same.GetText("c_scheda"), "00000007");
    EXPECT_EQ(db_.Count("schede_tecniche"), 9)
        << "the neutral sheets of elements and of components, the demo's six and the new one";

    // A height of its own gives the second element a sheet of its own.
    EXPECT_EQ(same.Put("n_dim_3", R8(2160)).hr, S_OK);
    same.Call("CalcolaDati");
    EXPECT_EQ(same.GetText("c_scheda"), "00000008");
    EXPECT_EQ(Sheet("00000008"), "0x0x2160 FIN_ANTA=ROVERE FIN_CASSA=BIANCO MANIGLIA=B128");
    EXPECT_EQ(element.GetText("c_scheda"), "00000007") << "the first element keeps its sheet";
}

// Two root objects on two threads connect to one database file at the same moment and compute
// sheets on it, 200 each. Both threads walk the same heights, so each sheet is made by one thread
// and found by the other, or sought by both at once. No computation fails (a write waits for the
// other thread's transaction to end) and each height has one sheet, whichever thread made it. The
// ThreadSanitizer run of the threaded tests (scripts/test-threads.sh) checks that nothing races.
TEST_F(DressingByName, TwoRootObjectsOnTwoThreadsComputeSheetsOnOneSharedFile) {
    constexpr int kThreads = 2;
    constexpr int kComputations = 200;
    constexpr int kHeights = 50;
    const std::int64_t before = db_.Count("schede_tecniche");
    db_.Disconnect();
    std::latch start(kThreads);
    std::vector<std::vector<std::string>> sheets(kThreads, std::vector<std::string>(kHeights));
    std::vector<std::string> failures(kThreads);
    const auto work = [&](int t) {
        std::string& failure = failures[static_cast<std::size_t>(t)];
        const Object root = RootOnThread(start, failure);
        if (!root) return;
        Object element = BaseCabinetOf(root);
        for (int i = 0; i < kComputations && failure.empty(); ++i) {
            const int height = i % kHeights;
            const Outcome put = element.Put("n_dim_3", R8(2000 + height));
            Outcome computed = element.Invoke("CalcolaDati", DISPATCH_METHOD);
            VariantClear(&computed.result);
            if (put.hr != S_OK || computed.hr != S_OK) {
                failure = "computation " + std::to_string(i) + ": " + put.description + computed.description;
                break;
            }
            const std::string sheet = element.GetText("c_scheda");
            std::string& known = sheets[static_cast<std::size_t>(t)][static_cast<std::size_t>(height)];
            if (known.empty()) known = sheet;
            if (known != sheet)
                failure = "height " + std::to_string(2000 + height) + ": " + known + ", then " + sheet;
        }
    };
    {
        std::jthread first(work, 0), second(work, 1); // both joined here
    }
    EXPECT_EQ(failures[0], "") << "first thread";
    EXPECT_EQ(failures[1], "") << "second thread";
    EXPECT_EQ(sheets[0], sheets[1]) << "one sheet for each height, whichever thread made it";
    EXPECT_EQ(db_.Count("schede_tecniche"), before + kHeights);
    for (int height = 0; height < kHeights; ++height)
        EXPECT_EQ(Sheet(sheets[0][static_cast<std::size_t>(height)]),
                  "0x0x" + std::to_string(2000 + height) + " FIN_ANTA=BIANCO FIN_CASSA=BIANCO MANIGLIA=B128");
}

TEST_F(DressingByName, AChoiceTheRulesExcludeFailsWith108913AndKeepsThePreviousValue) {
    Object element = BaseCabinet();
    ASSERT_EQ(Category(element, "FIN_ANTA").Put("c_valore_impostato", Text("NOCE")).hr, S_OK);
    Object handle = Category(element, "MANIGLIA");

    const Outcome refused = handle.Put("c_valore_impostato", Text("GOLA"));
    EXPECT_EQ(refused.hr, DISP_E_EXCEPTION);
    EXPECT_EQ(refused.scode, E_UNEXPECTED);
    EXPECT_EQ(refused.description,
              "VALORE GOLA-Apertura a gola, senza maniglia ASSENTE O ESCLUSO DA REGOLE PER LA CATEGORIA "
              "MANIGLIA-Maniglia\r\n")
        << "message 108913";
    EXPECT_EQ(handle.GetText("c_valore_impostato"), "B128") << "a refused choice keeps the previous one";
    EXPECT_EQ(Codes(handle.CallObject("ListaValori", DISPATCH_PROPERTYGET)), "B128");

    // A multiple choice is refused the same way: the excluded handle never reaches the sheet.
    Object chosen = handle.CallObject("ListaValoriMultipliScelti", DISPATCH_PROPERTYGET);
    Outcome multiple = handle.Invoke("AggiungiValoreMultiplo", DISPATCH_METHOD, {Text("GOLA")});
    EXPECT_EQ(multiple.hr, DISP_E_EXCEPTION);
    EXPECT_NE(multiple.description.find("ESCLUSO DA REGOLE"), std::string::npos) << multiple.description;
    VariantClear(&multiple.result);
    EXPECT_EQ(chosen.GetInteger("Count"), 0);
    element.Call("CalcolaDati");
    EXPECT_EQ(element.GetText("c_scheda"), "00000007");
    EXPECT_EQ(Sheet("00000007"), "0x0x0 FIN_ANTA=NOCE FIN_CASSA=BIANCO MANIGLIA=B128");

    // Without a handle the sheet cannot be computed; once one is chosen it can.
    ASSERT_EQ(handle.Put("c_valore_impostato", Text("")).hr, S_OK);
    Outcome incomplete = element.Invoke("CalcolaDati", DISPATCH_METHOD);
    EXPECT_EQ(incomplete.hr, DISP_E_EXCEPTION);
    EXPECT_NE(incomplete.description.find("MANIGLIA"), std::string::npos) << incomplete.description;
    VariantClear(&incomplete.result);
    ASSERT_EQ(handle.Put("c_valore_impostato", Text("B128")).hr, S_OK);
    element.Call("CalcolaDati");
    EXPECT_EQ(element.GetText("c_scheda"), "00000007");
    EXPECT_EQ(Sheet("00000007"), "0x0x0 FIN_ANTA=NOCE FIN_CASSA=BIANCO MANIGLIA=B128");
}

TEST_F(DressingByName, CategoryWrappersOfAnEarlierDressingNeverReachTheNewOne) {
    Object element = BaseCabinet();
    // The element goes from one article of the grid to the other and back, dressed each time:
    // each dressing's categories are new objects, which the allocator may well place where the
    // freed ones were (the definitions are cached after the first two rounds, so little else is
    // allocated in between). The wrappers kept from the dressing before never reach them.
    std::vector<Object> kept;
    for (int round = 0; round < 8; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        if (round > 0) {
            element.Call("SetArticolo", {Text(round % 2 ? "BASE90" : "BASE60")});
            element.Call("LeggiVestizione");
        }
        ASSERT_EQ(Dressing(element),
                  "FIN_ANTA=BIANCO(BIANCO GRAFITE NOCE ROVERE) FIN_CASSA=BIANCO(BIANCO GRAFITE) "
                  "MANIGLIA=B128(B128 B160 GOLA)");
        for (std::size_t i = 0; i < kept.size(); ++i) {
            SCOPED_TRACE("kept category " + std::to_string(i));
            Outcome code = kept[i].Invoke("c_categoria", DISPATCH_PROPERTYGET);
            EXPECT_EQ(code.hr, DISP_E_EXCEPTION)
                << "read " << (code.result.vt == VT_BSTR ? com::BstrToUtf8(code.result.bstrVal) : "");
            VariantClear(&code.result);
            // The door's walnut, set through whichever kept wrapper: none reaches the new dressing.
            EXPECT_EQ(kept[i].Put("c_valore_impostato", Text("NOCE")).hr, DISP_E_EXCEPTION);
        }
        kept.clear();
        Object list = element.CallObject("ListaCategorieVestizione", DISPATCH_PROPERTYGET);
        for (std::int32_t i = 0; i < list.GetInteger("Count"); ++i)
            kept.push_back(list.CallObject("GetCategoria", DISPATCH_METHOD, {I4(i)}));
    }
    element.Call("CalcolaDati");
    EXPECT_EQ(Sheet(element.GetText("c_scheda")), "0x0x0 FIN_ANTA=BIANCO FIN_CASSA=BIANCO MANIGLIA=B128");
}

TEST_F(DressingByName, AFailedArticleChangeKeepsTheDressingAndAFreedDressingStoresNoSheet) {
    Object element = BaseCabinet();
    ASSERT_EQ(Category(element, "FIN_ANTA").Put("c_valore_impostato", Text("ROVERE")).hr, S_OK);
    const std::string dressed = Dressing(element);

    Outcome failed = element.Invoke("SetArticolo", DISPATCH_METHOD, {Text("NESSUNO")});
    EXPECT_EQ(failed.hr, DISP_E_EXCEPTION);
    VariantClear(&failed.result);
    EXPECT_EQ(element.GetText("c_articolo"), "BASE60");
    EXPECT_EQ(Dressing(element), dressed) << "a failed change of article frees nothing";
    element.Call("CalcolaDati");
    EXPECT_EQ(Sheet(element.GetText("c_scheda")), "0x0x0 FIN_ANTA=ROVERE FIN_CASSA=BIANCO MANIGLIA=B128");

    // A new article frees the dressing, and so does a read of the categories alone: until the
    // dressing is read again no sheet is computed.
    const std::int64_t sheets = db_.Count("schede_tecniche");
    element.Call("SetArticolo", {Text("BASE90")});
    for (const char* step : {"SetArticolo", "LeggiCategorie"}) {
        SCOPED_TRACE(step);
        if (std::string(step) == "LeggiCategorie") element.Call("LeggiCategorie");
        Outcome refused = element.Invoke("CalcolaDati", DISPATCH_METHOD);
        EXPECT_EQ(refused.hr, DISP_E_EXCEPTION);
        EXPECT_NE(refused.description.find("NOT COMPUTED"), std::string::npos) << refused.description;
        VariantClear(&refused.result);
        EXPECT_EQ(db_.Count("schede_tecniche"), sheets);
    }
    element.Call("LeggiVestizione");
    element.Call("CalcolaDati");
    EXPECT_EQ(Sheet(element.GetText("c_scheda")), "0x0x0 FIN_ANTA=BIANCO FIN_CASSA=BIANCO MANIGLIA=B128");
}

// Family and model are inputs of the dressing as the article is. Put after the dressing was read
// (a code the catalogue has, one it does not, one longer than its column), either one leaves the
// element without a sheet, a price or an explosion until the dressing is read again: CalcolaDati,
// the prices and the explosion say to read it again and write nothing, whether the sheet is the
// dressing's choices or values given to it one by one, so that no sheet or price of the family and
// model before is ever given for the element's. Read again, the dressing gives the sheet of the
// element's family and model, or the refusal of a code the catalogue does not know. The family and
// model put again, in other letters too, change nothing: the demo's sheet and price.
TEST_F(DressingByName, AFamilyOrModelPutAfterTheDressingLeavesNoSheetOrPriceUntilItIsReadAgain) {
    // The family and model the element holds, put again in other letters: the demo's sheet and price.
    {
        Object element = BaseCabinet();
        ASSERT_EQ(element.Put("c_famiglia", Text("cucina")).hr, S_OK);
        ASSERT_EQ(element.Put("c_modello", Text("Alba")).hr, S_OK);
        element.Call("CalcolaDati");
        EXPECT_EQ(element.GetText("c_scheda"), "00000007");
        EXPECT_EQ(StoredSheet("00000007"),
                  "CUCINA ALBA 0x0x0 FIN_ANTA=BIANCO/FINITURA FIN_CASSA=BIANCO/FINITURA "
                  "MANIGLIA=B128/MANIGLIA");
        EXPECT_DOUBLE_EQ(PriceForNoCustomer(element), 465.6);
        EXPECT_DOUBLE_EQ(PriceForTheDemoCustomer(element), 466);
    }

    const std::string tooLong(80, 'M');
    const struct {
        const char* property;
        std::string code;
        bool readyValues; // the sheet's values given one by one after the dressing was read
        // The sheet the dressing read again gives, with its values (the demo dresses CUCINA ALBA
        // only: the dressing of another family or model has no categories); "" when refused.
        std::string sheet;
        std::string refusal; // what CalcolaDati says once the dressing is read again
    } cases[] = {
        {"c_modello", "STD", false, "CUCINA STD 0x0x0", ""},
        {"c_famiglia", "PIANI", false, "PIANI ALBA 0x0x0", ""},
        {"c_modello", "STD", true, "CUCINA STD 0x0x0 FIN_ANTA=ROVERE/FINITURA", ""},
        {"c_famiglia", "NOFAM", false, "", "NOFAM"},
        {"c_modello", "NOMOD", false, "", "NOMOD"},
        {"c_modello", tooLong, false, "", tooLong},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.property) + " " + c.code + (c.readyValues ? " with values given" : ""));
        Object element = BaseCabinet();
        if (c.readyValues) element.Call("AddVarianteScheda", {Text("FIN_ANTA"), Text(""), Text("ROVERE")});
        const std::string written = SheetsCodesAndNumbers();
        ASSERT_EQ(element.Put(c.property, Text(c.code)).hr, S_OK);
        EXPECT_EQ(element.GetText(c.property), c.code);
        for (const char* member :
             {"CalcolaDati", "CalcolaPrezzo", "CalcolaPrezziComposizione", "EsplosioneScalare",
              "EsplosioneScalarePerPrezzi", "EsplosioneScalarePerGrafica"}) {
            SCOPED_TRACE(member);
            if (std::string(member) == "CalcolaPrezzo") {
                Object price = element.CallObject("prezzo", DISPATCH_PROPERTYGET);
                ASSERT_EQ(price.Put("c_listino", Text("PUB2026")).hr, S_OK);
                ASSERT_EQ(price.Put("c_valuta", Text("EUR")).hr, S_OK);
            }
            Outcome refused = element.Invoke(member, DISPATCH_METHOD);
            EXPECT_EQ(refused.hr, DISP_E_EXCEPTION);
            EXPECT_NE(refused.description.find("READ THE DRESSING AGAIN"), std::string::npos)
                << refused.description;
            VariantClear(&refused.result);
            EXPECT_EQ(SheetsCodesAndNumbers(), written) << "nothing written";
        }

        element.Call("LeggiVestizione");
        Outcome computed = element.Invoke("CalcolaDati", DISPATCH_METHOD);
        VariantClear(&computed.result);
        if (c.sheet.empty()) {
            EXPECT_EQ(computed.hr, DISP_E_EXCEPTION);
            EXPECT_NE(computed.description.find(c.refusal), std::string::npos) << computed.description;
            EXPECT_EQ(SheetsCodesAndNumbers(), written) << "nothing written";
        } else {
            ASSERT_EQ(computed.hr, S_OK) << computed.description;
            EXPECT_EQ(StoredSheet(element.GetText("c_scheda")), c.sheet);
        }
    }
    // A host that gives the sheet's values itself reads the categories again instead: they are the
    // new model's, and so is the sheet of the values it gives.
    Object element = BaseCabinet();
    ASSERT_EQ(element.Put("c_modello", Text("STD")).hr, S_OK);
    element.Call("LeggiCategorie");
    element.Call("AddVarianteScheda", {Text("FIN_ANTA"), Text(""), Text("ROVERE")});
    element.Call("CalcolaDati");
    EXPECT_EQ(StoredSheet(element.GetText("c_scheda")), "CUCINA STD 0x0x0 FIN_ANTA=ROVERE/FINITURA");
}

TEST_F(DressingByName, ACategoryOfAnElementTheRootFreedGivesAnError) {
    Object element = BaseCabinet();
    Object handle = Category(element, "MANIGLIA");
    ASSERT_EQ(handle.GetText("c_valore_impostato"), "B128");
    root_.Call("ResetOrdine");
    for (const char* member : {"c_valore_impostato", "c_categoria"}) {
        SCOPED_TRACE(member);
        Outcome o = handle.Invoke(member, DISPATCH_PROPERTYGET);
        EXPECT_EQ(o.hr, DISP_E_EXCEPTION);
        EXPECT_EQ(o.scode, E_UNEXPECTED);
        EXPECT_FALSE(o.description.empty());
        VariantClear(&o.result);
    }
    const Outcome put = handle.Put("c_valore_impostato", Text("B160"));
    EXPECT_EQ(put.hr, DISP_E_EXCEPTION);
}

} // namespace
