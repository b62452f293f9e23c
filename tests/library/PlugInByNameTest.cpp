// A part program's plug-in program that fails, end to end as a host meets it: the demo's base
// cabinet BASE60 has the part program PPX, whose parameters a program registered for the event
// "CALCOLO PARAMETRI PART PROGRAM" computes; the program writes its error sentence into a buffer of
// a fixed size (the sentence, then zero bytes up to the buffer's end), as programs written for
// another platform do, and exits with 1. The root object is connected with a password in its
// connect string and traces (a row of settaggio_log for every user). The explosion fails, and the
// error log records the program's sentence as it wrote it, without its padding and with the
// password hidden; neither the caller nor any file the library writes (the error log, the trace
// log, the temporary folder) holds the password, as bytes of any encoding or as the characters
// those bytes read as in another.
#include "ByNameProva.h"
#include "XmlProva.h"
#include "fixtures/TextFiles.h"
#include "platform/rtl/ScratchFolderProva.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

using bynametest::Object;
using bynametest::Outcome;
using bynametest::Text;

const std::string Password = "Segreto-7Qx";
const std::string Programma = std::string(KELO_BUILD_DIR) + "/tests/plugins/programma_prova.exe";
const std::string Libreria = std::string(KELO_BUILD_DIR) + "/tests/plugins/plugin_prova.so";

// The folders the library writes in: its configuration folder (the error log and the temporary
// folder under Ombrix/Kelo) and the trace log's folder.
std::vector<fs::path> FoldersOfTheLibrary() {
    std::vector<fs::path> folders;
    for (const char* name : {"XDG_CONFIG_HOME", "KELO_LOG_DIR"})
        if (const char* folder = std::getenv(name)) folders.emplace_back(folder);
    return folders;
}

class PlugInByName : public bynametest::LibraryByName {
protected:
    void SetUp() override {
        LibraryByName::SetUp();
        // The program, beside the file whose bytes it writes as its error.
        fs::copy_file(Programma, folder_.File("calcolo_pp.exe"));
        db_.Exec("INSERT INTO tab_part_program (c_part_program) VALUES ('PPX')");
        db_.Exec("INSERT INTO tab_part_program_testa (n_id, c_articolo, c_part_program, n_ordinamento) "
                 "VALUES (1, 'BASE60', 'PPX', 1)");
        db_.Exec("INSERT INTO tab_gestione_plug_in (n_id, n_ordinamento, c_evento_plug_in, path_file, "
                 "nome_metodo, ds_plug_in) VALUES (1, 10, 'CALCOLO PARAMETRI PART PROGRAM', '" +
                 folder_.File("calcolo_pp.exe") + "', '', 'Parametri di PPX')");
        db_.Insert("settaggio_log", {{"utente_log", "*"}, {"argomento", "*"}, {"classe", "*"}});
        db_.Disconnect();
        void* instance = nullptr;
        ASSERT_EQ(getInstance_("ivkkelo", &instance), S_OK);
        withPassword_ = Object(static_cast<IDispatch*>(instance));
        withPassword_.Call(
            "ConnettiLocalDB",
            {Text("Data Source=" + db_.Path() + ";Password={" + Password + "}"), Text(db_.Path())});
    }

    // Explodes the base cabinet, which the failing program fails; the error's description.
    std::string FailedExplosion() {
        Object element = BaseCabinetOf(withPassword_);
        Outcome exploded = element.Invoke("EsplosioneScalare", DISPATCH_METHOD);
        VariantClear(&exploded.result);
        EXPECT_EQ(exploded.hr, DISP_E_EXCEPTION);
        EXPECT_EQ(exploded.description.rfind("ERRORE IN ESPLOSIONE SCALARE DISTINTA BASE60", 0), 0u)
            << exploded.description;
        return exploded.description;
    }

    rtl_test::ScratchFolder folder_;
    Object withPassword_;
};

TEST_F(PlugInByName, AProgramsSentenceInAFixedSizeBufferReadsAsWrittenAndHidesThePassword) {
    struct Case {
        std::string sentence; // what the program writes before the zero bytes
        std::size_t zeros;    // the zero bytes after it (a buffer of 256 bytes, or none)
        std::string shown;    // the sentence as the error log reads it
    };
    const std::string refused = "Accesso negato per " + Password;
    const std::vector<Case> cases = {
        {"Errore!", 249, "Errore!"},
        {"Errore", 250, "Errore"},
        {"Errore!", 0, "Errore!"},
        {"Errore", 0, "Errore"},
        {refused + "!", 225, "Accesso negato per ***!"},
        {refused, 226, "Accesso negato per ***"},
        {refused + "!", 0, "Accesso negato per ***!"},
        {refused, 0, "Accesso negato per ***"},
    };
    // The password and its longest run of letters: their bytes in UTF-8 and in UTF-16 of either
    // order, and what each of those shows read as UTF-16.
    std::vector<std::string> pieces;
    for (const std::string& piece : {Password, std::string("Segreto")}) {
        const std::vector<std::string> readings = fixtures::EveryReading(piece);
        pieces.insert(pieces.end(), readings.begin(), readings.end());
    }
    const auto piecesIn = [&](const std::string& text) {
        std::vector<std::string> found;
        for (const std::string& piece : pieces)
            if (text.find(piece) != std::string::npos) found.push_back(piece);
        return found;
    };
    const fs::path config = std::getenv("XDG_CONFIG_HOME");
    const fs::path errorLog = config / "Ombrix" / "Kelo" / "Log";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sentence + " and " + std::to_string(c.zeros) + " zero bytes");
        folder_.Write("calcolo_pp.err", c.sentence + std::string(c.zeros, '\0'));
        std::vector<fixtures::FileSizes> before;
        for (const fs::path& folder : FoldersOfTheLibrary())
            before.push_back(fixtures::SizesOfFiles(folder));

        const std::string description = FailedExplosion();
        EXPECT_EQ(piecesIn(description), std::vector<std::string>{}) << description;

        // Every file the explosion wrote in: the error log, the trace log, the temporary folder.
        std::string records;
        for (std::size_t i = 0; i < before.size(); ++i) {
            for (const auto& [file, text] : fixtures::WrittenSince(FoldersOfTheLibrary()[i], before[i])) {
                EXPECT_EQ(piecesIn(text), std::vector<std::string>{}) << file;
                EXPECT_EQ(text.find('\0'), std::string::npos) << file;
                if (file.parent_path() == errorLog) records += text;
            }
        }
        // The error log's record of the plug-in's failure, its line breaks written as references.
        EXPECT_NE(records.find("<message> ERRORE IN GestisciEventoPlugIn di: Parametri di PPX&#13;&#10;" +
                               c.shown + "&#13;&#10; </message>"),
                  std::string::npos)
            << records;
        // Nothing left of the run in the temporary folder.
        std::vector<fs::path> left;
        std::error_code ec;
        for (const auto& entry : fs::recursive_directory_iterator(config / "Ombrix" / "Kelo" / "Temp", ec))
            left.push_back(entry.path());
        EXPECT_EQ(left, std::vector<fs::path>{});
    }
}

// A program that ends well but leaves a folder where its exchange file was gave no answer that can
// be read: the explosion fails, and the error log names the exchange file and why it could not be
// read, instead of taking the part program's parameters as 0.
TEST_F(PlugInByName, AFolderLeftWhereTheExchangeFileWasFailsTheExplosionNamingTheFile) {
    folder_.Write("calcolo_pp.cartella", "");
    const fs::path config = std::getenv("XDG_CONFIG_HOME");
    const fs::path errorLog = config / "Ombrix" / "Kelo" / "Log";
    const fixtures::FileSizes before = fixtures::SizesOfFiles(config);

    FailedExplosion();
    std::string records;
    for (const auto& [file, text] : fixtures::WrittenSince(config, before))
        if (file.parent_path() == errorLog) records += text;
    const std::string temporary = (config / "Ombrix" / "Kelo" / "Temp").string();
    const std::size_t named = records.find("Cannot read file &quot;" + temporary + "/");
    ASSERT_NE(named, std::string::npos) << records;
    EXPECT_NE(records.find(".xml&quot;: it is a folder, not a text file", named), std::string::npos)
        << records;
}

// The same program registered by a relative path, the host working in the folder above the
// program's: the path names the program from the host's working folder, once, and the explosion
// runs it (the program echoes its parameters back as its results and exits with 0). A program at
// the same relative path from the program's own folder, which would fail the explosion with the
// sentence of the ".err" file beside it, never runs.
class RelativePlugInByName : public bynametest::LibraryByName {
protected:
    void SetUp() override {
        LibraryByName::SetUp();
        fs::create_directories(host_.File("plugdir/plugdir"));
        fs::copy_file(Programma, host_.File("plugdir/p.exe"));
        db_.Exec("INSERT INTO tab_part_program (c_part_program) VALUES ('PPX')");
        db_.Exec("INSERT INTO tab_part_program_testa (n_id, c_articolo, c_part_program, n_ordinamento) "
                 "VALUES (1, 'BASE60', 'PPX', 1)");
        db_.Exec("INSERT INTO tab_gestione_plug_in (n_id, n_ordinamento, c_evento_plug_in, path_file, "
                 "nome_metodo, ds_plug_in) VALUES (1, 10, 'CALCOLO PARAMETRI PART PROGRAM', 'plugdir/p.exe', "
                 "'', 'Parametri di PPX')");
        db_.Disconnect();
        fs::current_path(host_.Path());
    }
    void TearDown() override { fs::current_path(before_); }

    rtl_test::ScratchFolder host_;
    fs::path before_ = fs::current_path();
};

TEST_F(RelativePlugInByName, TheProgramIsNamedFromTheHostsWorkingFolderOnce) {
    Object root = RootOn(db_);
    for (const bool alsoInItsFolder : {false, true}) {
        SCOPED_TRACE(alsoInItsFolder ? "plugdir/plugdir/p.exe there too" : "plugdir/p.exe alone");
        if (alsoInItsFolder) {
            fs::copy_file(Programma, host_.File("plugdir/plugdir/p.exe"));
            host_.Write("plugdir/plugdir/p.err", "the program of the wrong folder ran");
        }
        Object element = BaseCabinetOf(root);
        Outcome exploded = element.Invoke("EsplosioneScalare", DISPATCH_METHOD);
        VariantClear(&exploded.result);
        EXPECT_EQ(exploded.hr, S_OK) << exploded.description;
    }
}

// The document a part program's plug-in gets is well-formed whatever its values hold, and holds
// each value as the data packet of the pass-through writes it: the characters XML cannot carry
// (control characters, U+FFFF, the NUL) left out, a byte that is not UTF-8 read as U+FFFD, markup
// characters and line breaks kept, the rest of the value after any of them written too. The
// installation's customer code (versioni.cliente, read at connect) shows it; the program copies the
// document it gets beside itself, and the explosion that runs it succeeds.
TEST_F(PlugInByName, TheDocumentOfAPlugInIsWellFormedAndHoldsEachValueAsTheDataPacketDoes) {
    folder_.Write("calcolo_pp.doc", "");
    const struct {
        const char* expression;
        const char* value;
    } cases[] = {
        {"'DE' || char(1) || 'MO'", "DEMO"},
        {"'DE' || char(31) || 'MO'", "DEMO"},
        {"'DE' || char(65535) || 'MO'", "DEMO"},
        {"'DE' || CAST(X'C3' AS TEXT) || 'MO'", "DE\xEF\xBF\xBDMO"},
        {"'DE' || char(0) || 'MO'", "DEMO"},
        {"char(1)", ""},
        {"'A&B <C> \"D\" ''E''' || char(9) || 'F' || char(13) || char(10) || 'G'",
         "A&B <C> \"D\" 'E'\tF\r\nG"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expression);
        db_.Exec(std::string("UPDATE versioni SET cliente = ") + c.expression);
        db_.Disconnect();
        const Object root = RootOn(db_);
        Outcome exploded = BaseCabinetOf(root).Invoke("EsplosioneScalare", DISPATCH_METHOD);
        VariantClear(&exploded.result);
        EXPECT_EQ(exploded.hr, S_OK) << exploded.description;

        const std::string text = fixtures::ReadFile(folder_.File("calcolo_pp.doc"));
        const xmltest::Document document(text);
        ASSERT_TRUE(document) << text;
        Outcome packet =
            root.Invoke("GetSQLResult", DISPATCH_METHOD, {Text("SELECT DISTINCT cliente FROM versioni")});
        ASSERT_EQ(packet.hr, S_OK) << packet.description;
        const std::vector<std::map<std::string, std::string>> rows =
            xmltest::Document(com::BstrToUtf8(packet.result.bstrVal)).Elements("ROW");
        VariantClear(&packet.result);
        ASSERT_EQ(rows.size(), 1u);
        const std::string packed = rows[0].count("cliente") ? rows[0].at("cliente") : "";
        EXPECT_EQ(packed, c.value);
        EXPECT_EQ(document.ChildText("ClienteVersioni"), packed) << text;
    }
}

// A part program's plug-in library that, while the explosion of an element runs it, has its host
// call a member of that element on the same thread (the call lock lets its own thread in). A member
// that would free or replace the explosion running (another explosion or completion, SalvaEsploso,
// Reset) or change the children it builds is refused with a message naming the member running, and changes
// nothing: the running explosion ends whole, as it would without the call, and the element goes on. A member
// that leaves the explosion alone (the dressing, a query) is answered.
class CallingBackPlugInByName : public bynametest::LibraryByName {
protected:
    // What the plug-in has the host do: call `member` of `element`, once per explosion (a call
    // the library let through would run the plug-in again).
    struct CallBack {
        const Object* element = nullptr;
        std::string member;
        std::int32_t argument = -1; // the member's one argument, when 0 or more
        std::vector<Outcome> outcomes;
        bool inside = false;
    };
    static void Call(void* context) {
        auto& back = *static_cast<CallBack*>(context);
        if (back.element == nullptr || back.inside) return;
        back.inside = true;
        std::vector<VARIANT> arguments;
        if (back.argument >= 0) arguments.push_back(bynametest::I4(back.argument));
        back.outcomes.push_back(back.element->Invoke(back.member, DISPATCH_METHOD, std::move(arguments)));
        back.inside = false;
    }

    void SetUp() override {
        LibraryByName::SetUp();
        // The host's own hold on the library: the one the root object loads is the same module.
        plugIn_ = dlopen(Libreria.c_str(), RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE(plugIn_, nullptr) << dlerror();
        using Set = void (*)(void (*)(void*), void*);
        const auto set = reinterpret_cast<Set>(dlsym(plugIn_, "ImpostaRichiamo"));
        ASSERT_NE(set, nullptr) << dlerror();
        set(&Call, &back_);
        db_.Exec("INSERT INTO tab_part_program (c_part_program) VALUES ('PPX')");
        // The cabinet's part program, and the sides' (cutting asks for its materials' part programs, so
        // that the cycles SalvaEsploso explodes run the plug-in too).
        db_.Exec("INSERT INTO tab_part_program_testa (n_id, c_articolo, c_part_program, n_ordinamento) "
                 "VALUES (1, 'BASE60', 'PPX', 1), (2, 'FIANCO', 'PPX', 1)");
        db_.Exec(
            "UPDATE tab_lavorazioni SET fg_part_program_obbligatorio = 1 WHERE c_lavorazione = 'TAGLIO'");
        db_.Exec("INSERT INTO tab_gestione_plug_in (n_id, n_ordinamento, c_evento_plug_in, path_file, "
                 "nome_metodo, ds_plug_in) VALUES (1, 10, 'CALCOLO PARAMETRI PART PROGRAM', '" +
                 Libreria + "', 'Richiama', 'Parametri di PPX')");
        db_.Disconnect();
    }
    void TearDown() override {
        if (plugIn_ == nullptr) return;
        using Set = void (*)(void (*)(void*), void*);
        if (const auto set = reinterpret_cast<Set>(dlsym(plugIn_, "ImpostaRichiamo"))) set(nullptr, nullptr);
        dlclose(plugIn_);
    }

    // The children of an element, "article quantity" each, in order.
    static std::string Children(const Object& element) {
        Object children = element.CallObject("ListaElementiFigli", DISPATCH_PROPERTYGET);
        std::string text;
        const std::int32_t count = children.GetInteger("Count");
        for (std::int32_t i = 0; i < count; ++i) {
            Object child = children.CallObject("GetElemento", DISPATCH_METHOD, {bynametest::I4(i)});
            text +=
                (i ? " " : "") + child.GetText("c_articolo") + " " + std::to_string(child.GetReal("n_qta"));
        }
        return text;
    }

    void* plugIn_ = nullptr;
    CallBack back_;
};

TEST_F(CallingBackPlugInByName, AMemberThatWouldFreeTheRunningExplosionIsRefusedAndTheExplosionEndsWhole) {
    const Object root = RootOn(db_);
    // What the explosions give without the plug-in calling back.
    std::string whole, completed;
    {
        const Object element = BaseCabinetOf(root);
        element.Call("EsplosioneScalare");
        whole = Children(element);
        element.Call("CompletaEsplosioneScalare");
        completed = Children(element);
    }
    ASSERT_NE(whole, "");
    const struct {
        const char* running; // the element's member that runs the plug-in
        const char* called;  // the member the plug-in has the host call
        bool refused;
        bool childId = false; // called with the id of the element's first child
    } cases[] = {
        {"EsplosioneScalare", "EsplosioneScalare", true},
        {"EsplosioneScalare", "EsplosioneScalarePerPrezzi", true},
        {"EsplosioneScalare", "EsplosioneScalarePerGrafica", true},
        {"EsplosioneScalare", "CompletaEsplosioneScalare", true},
        {"EsplosioneScalare", "CompletaEsplosioneScalarePerGrafica", true},
        {"EsplosioneScalare", "SalvaEsploso", true},
        {"EsplosioneScalare", "Reset", true},
        {"CompletaEsplosioneScalare", "EsplosioneScalare", true},
        {"CompletaEsplosioneScalare", "CompletaEsplosioneScalare", true},
        {"CompletaEsplosioneScalare", "Reset", true},
        {"EsplosioneScalare", "DeleteFigli", true},
        {"CompletaEsplosioneScalare", "DeleteFigli", true},
        {"CompletaEsplosioneScalare", "DelElementoFiglioDaId", true, true},
        {"EsplosioneScalare", "AddElementoFiglio", true},
        {"CompletaEsplosioneScalare", "AddElementoFiglio", true},
        {"SalvaEsploso", "EsplosioneScalare", true},
        {"EsplosioneScalare", "LeggiVestizione", false},
        {"CompletaEsplosioneScalare", "CalcolaDati", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.called) + " during " + c.running);
        const Object element = BaseCabinetOf(root);
        // The store runs on the completion before it.
        if (std::string(c.running) == "SalvaEsploso") element.Call("CompletaEsplosioneScalare");
        std::int32_t argument = -1;
        if (c.childId) {
            element.Call("EsplosioneScalare");
            argument = element.CallObject("ListaElementiFigli", DISPATCH_PROPERTYGET)
                           .CallObject("GetElemento", DISPATCH_METHOD, {bynametest::I4(0)})
                           .GetInteger("n_id");
        }
        back_ = CallBack{&element, c.called, argument, {}, false};
        Outcome ran = element.Invoke(c.running, DISPATCH_METHOD);
        VariantClear(&ran.result);
        EXPECT_EQ(ran.hr, S_OK) << ran.description;
        ASSERT_FALSE(back_.outcomes.empty()) << "the plug-in did not call back";
        for (Outcome& o : back_.outcomes) {
            VariantClear(&o.result);
            if (!c.refused) {
                EXPECT_EQ(o.hr, S_OK) << o.description;
                continue;
            }
            EXPECT_EQ(o.hr, DISP_E_EXCEPTION);
            EXPECT_NE(o.description.find("L'elemento " + std::to_string(element.GetInteger("n_id")) +
                                         " sta eseguendo " + c.running + ": " + c.called +
                                         " non puo' essere eseguito prima che termini"),
                      std::string::npos)
                << o.description;
        }
        back_ = CallBack{};
        EXPECT_EQ(Children(element), std::string(c.running) == "EsplosioneScalare" ? whole : completed);
        if (std::string(c.running) == "SalvaEsploso") {
            EXPECT_FALSE(element.GetText("c_alias_distinta").empty());
        }
        element.Call("SalvaEsploso");
        EXPECT_FALSE(element.GetText("c_alias_distinta").empty());
        element.Call("Reset");
        EXPECT_EQ(Children(element), "");
    }
}

} // namespace
