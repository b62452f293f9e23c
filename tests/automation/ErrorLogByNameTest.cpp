// The error log of a root object as a host meets it, members called by name on the demo: a failure
// the log records stands in it once, with the operation it failed in once beside it, however
// the stack is flushed after it; a plain lookup failure outside the recording operations reaches
// the caller only.
#include "automation/DemoProva.h"
#include "core/KLAPPENV.h"
#include "fixtures/TextFiles.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace {

using demoprova::V;

class ErrorLogByName : public demoprova::RadiceDemo {
protected:
    // This root object's own error log (empty while nothing was written).
    std::string Log() {
        const std::string file = kelo_->GestoreConnessioni().KLGesAPPENV()->GetFileLogUtente();
        return std::filesystem::exists(file) ? fixtures::ReadFile(file) : std::string();
    }
    // The element's category at a position of its dressing (FIN_ANTA, FIN_CASSA, MANIGLIA).
    com::ComPtr<IDispatch> Categoria(IDispatch* elemento, int posizione) {
        com::ComPtr<IDispatch> lista = Oggetto(elemento, "ListaCategorieVestizione", kGetFlags);
        return Oggetto(lista.get(), "GetCategoria", DISPATCH_METHOD, {V::I4(posizione)});
    }
};

TEST_F(ErrorLogByName, EachRecordedFailureStandsOnceWithItsOperation) {
    struct Case {
        const char* name;
        std::function<dispatchcall::Outcome()> call;
        const char* description;              // what the caller gets
        std::vector<const char*> once;        // each text in the log exactly once
        std::vector<const char*> absent = {}; // a failure that reaches the caller only
    };
    const Case cases[] = {
        {"an unknown article, a failure of the system in an operation that records",
         [this] {
             com::ComPtr<IDispatch> e = Oggetto(kelo_, "NuovoElemento", DISPATCH_METHOD);
             return dispatchcall::Call(e.get(), "SetArticolo", DISPATCH_METHOD, {V::Text("NOPE")});
         },
         "ARTICOLO-SCHEDA NON TROVATO: NOPE-*",
         {"ARTICOLO-SCHEDA NON TROVATO: NOPE-*", "Errore in metodo SetDatiArticolo"}},
        {"a price without its price list, a plain failure in an operation that records",
         [this] {
             com::ComPtr<IDispatch> e = Base60();
             com::ComPtr<IDispatch> prezzo = Oggetto(e.get(), "prezzo", kGetFlags);
             Ok(prezzo.get(), "c_valuta", DISPATCH_PROPERTYPUT, {V::Text("EUR")});
             return dispatchcall::Call(e.get(), "CalcolaPrezzo", DISPATCH_METHOD);
         },
         "LISTINO <> INESISTENTE",
         {"LISTINO &lt;&gt; INESISTENTE", "Errore in metodo CalcoloPrezzo"}},
        {"a value the rules exclude, a failure of the system outside those operations",
         [this] {
             com::ComPtr<IDispatch> e = Base60();
             Ok(Categoria(e.get(), 0).get(), "c_valore_impostato", DISPATCH_PROPERTYPUT, {V::Text("NOCE")});
             return dispatchcall::Call(Categoria(e.get(), 2).get(), "c_valore_impostato",
                                       DISPATCH_PROPERTYPUT, {V::Text("GOLA")});
         },
         "ASSENTE O ESCLUSO DA REGOLE PER LA CATEGORIA MANIGLIA",
         {"VALORE GOLA"}},
        {"a value the catalogue does not know, a plain lookup failure outside those operations",
         [this] {
             com::ComPtr<IDispatch> e = Base60();
             return dispatchcall::Call(Categoria(e.get(), 2).get(), "c_valore_impostato",
                                       DISPATCH_PROPERTYPUT, {V::Text("NOPE")});
         },
         "VALORE INESISTENTE: MANIGLIA-NOPE",
         {},
         {"NOPE"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string before = Log();
        const dispatchcall::Outcome out = c.call();
        EXPECT_EQ(out.hr, DISP_E_EXCEPTION);
        EXPECT_NE(out.description.find(c.description), std::string::npos) << out.description;
        // A later failing operation flushes the stack again: nothing of this one is written twice.
        EXPECT_NE(
            dispatchcall::Call(kelo_, "GetSQLResult", DISPATCH_METHOD, {V::Text("SELECT * FROM nulla")}).hr,
            S_OK);
        const std::string log = Log();
        ASSERT_EQ(log.rfind(before, 0), 0u);
        const std::string added = log.substr(before.size());
        for (const char* text : c.once)
            EXPECT_EQ(fixtures::Occurrences(added, text), 1u) << text << " in\n" << added;
        for (const char* text : c.absent)
            EXPECT_EQ(fixtures::Occurrences(added, text), 0u) << text << " in\n" << added;
    }
}

} // namespace
