// What a host reads of a failure, end to end through the library loaded with dlopen: whatever
// failed (a catalogue message of the system, a plain lookup, the database, the pass-through's
// refusals, the memory cap, the automation runtime's own checks, a member called before a
// connect), EXCEPINFO's description is the message followed by one CR LF, so that a host that
// drops the last two characters has the message whole.
#include "ByNameProva.h"
#include "platform/rtl/ScratchFolderProva.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

namespace {

using bynametest::Object;
using bynametest::Outcome;
using bynametest::Text;

class FailureDescriptionsByName : public bynametest::LibraryByName {};

TEST_F(FailureDescriptionsByName, EveryFailureIsItsMessageFollowedByOneCrLf) {
    const std::string endlessSort =
        "WITH c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c) SELECT x, "
        "REPLICATE('x', 8000) AS b FROM c ORDER BY x DESC OPTION (MAXRECURSION 32767)";
    const struct {
        const char* kind;
        std::function<Outcome()> fail;
        std::string message; // the description without its CR LF
    } cases[] = {
        {"a catalogue message of the system",
         [this] {
             Object element = root_.CallObject("NuovoElemento", DISPATCH_METHOD);
             return element.Invoke("SetArticolo", DISPATCH_METHOD, {Text("NOART")});
         },
         "ARTICOLO-SCHEDA NON TROVATO: NOART-*"},
        {"a value the rules exclude",
         [this] {
             Object element = BaseCabinet();
             EXPECT_EQ(Category(element, "FIN_ANTA").Put("c_valore_impostato", Text("NOCE")).hr, S_OK);
             return Category(element, "MANIGLIA").Put("c_valore_impostato", Text("GOLA"));
         },
         "VALORE GOLA-Apertura a gola, senza maniglia ASSENTE O ESCLUSO DA REGOLE PER LA CATEGORIA "
         "MANIGLIA-Maniglia"},
        {"a price without a currency",
         [this] { return BaseCabinet().Invoke("CalcolaPrezzo", DISPATCH_METHOD); }, "VALUTA <> INESISTENTE"},
        {"a price without a price list",
         [this] {
             Object element = BaseCabinet();
             EXPECT_EQ(element.CallObject("prezzo", DISPATCH_PROPERTYGET).Put("c_valuta", Text("EUR")).hr,
                       S_OK);
             return element.Invoke("CalcolaPrezzo", DISPATCH_METHOD);
         },
         "LISTINO <> INESISTENTE"},
        {"a delivery date without a customer",
         [this] {
             Object element = BaseCabinet();
             Object dates = root_.CallObject("GestioneDate", DISPATCH_PROPERTYGET);
             dates.Call("Clear");
             dates.Call("AddElemento", {bynametest::I4(element.GetInteger("n_id"))});
             return dates.Invoke("Getdt_consegna", DISPATCH_METHOD);
         },
         "MAGAZZINO <*> INESISTENTE"},
        {"a value the catalogue does not know",
         [this] { return Category(BaseCabinet(), "MANIGLIA").Put("c_valore_impostato", Text("NOPE")); },
         "VALORE INESISTENTE: MANIGLIA-NOPE"},
        {"a quantity that is no number",
         [this] { return BaseCabinet().Put("n_qta", bynametest::R8(std::nan(""))); },
         "Quantita' non valida: NaN (ammesse quantita' finite)"},
        {"a sheet of a dressing not computed for the element's inputs",
         [this] {
             Object element = BaseCabinet();
             element.Call("SetArticolo", {Text("BASE90")});
             return element.Invoke("CalcolaDati", DISPATCH_METHOD);
         },
         "THE DRESSING OF ARTICLE 'BASE90' IS NOT COMPUTED: READ THE DRESSING AGAIN BEFORE THE TECHNICAL "
         "SHEET"},
        {"a database error",
         [this] { return root_.Invoke("GetSQLResult", DISPATCH_METHOD, {Text("SELECT * FROM nonexist")}); },
         "Invalid object name 'nonexist'."},
        {"a statement the pass-through refuses",
         [this] {
             return root_.Invoke("GetSQLResult", DISPATCH_METHOD, {Text("PRAGMA hard_heap_limit = 1")});
         },
         "PRAGMA is not run by the embedded database engine."},
        {"a statement past the memory cap",
         [&] {
             rtl_test::ScopedEnv cap("KELO_STATEMENT_MEMORY_MB", "16");
             return RootOn(db_).Invoke("GetSQLResult", DISPATCH_METHOD, {Text(endlessSort)});
         },
         "The statement was stopped: the memory the embedded database engine took for it passed the cap of "
         "16 MB a statement may take (KELO_STATEMENT_MEMORY_MB)."},
        {"an index outside a list",
         [this] {
             return BaseCabinet()
                 .CallObject("ListaCategorieVestizione", DISPATCH_PROPERTYGET)
                 .Invoke("GetCategoria", DISPATCH_METHOD, {bynametest::I4(9)});
         },
         "List index out of bounds (9)"},
        {"an object freed",
         [this] {
             Object handle = Category(BaseCabinet(), "MANIGLIA");
             root_.Call("ResetOrdine");
             return handle.Invoke("c_categoria", DISPATCH_PROPERTYGET);
         },
         "Oggetto liberato"},
        {"a member called before a connect",
         [] {
             void* instance = nullptr;
             EXPECT_EQ(getInstance_("ivkkelo", &instance), S_OK);
             return Object(static_cast<IDispatch*>(instance)).Invoke("Reset", DISPATCH_METHOD);
         },
         "Sessione non aperta: chiamare prima Connetti, ConnettiDaParametri, ConnettiLocalDB o "
         "AutenticazioneKelo"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        Outcome failed = c.fail();
        VariantClear(&failed.result);
        EXPECT_EQ(failed.hr, DISP_E_EXCEPTION);
        EXPECT_EQ(failed.scode, E_UNEXPECTED);
        const std::string& text = failed.description;
        ASSERT_GE(text.size(), 2u);
        EXPECT_EQ(text.substr(text.size() - 2), "\r\n") << text;
        // The message before it ends in no line break of its own.
        const std::string message = text.substr(0, text.size() - 2);
        EXPECT_EQ(message.find_last_not_of("\r\n"), message.size() - 1) << text;
        EXPECT_NE(message.find(c.message), std::string::npos) << text;
    }
}

} // namespace
