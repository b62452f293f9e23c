#include "core/KLAPPENV.h"

#include <gtest/gtest.h>
#include <libxml/parser.h>
#include <libxml/tree.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "core/KLExcW9.h"
#include "core/KLMessaggio.h"
#include "core/TKLVaskLogger.h"
#include "fixtures/TextFiles.h"
#include "platform/data/DataError.h"
#include "platform/rtl/Clock.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/Folders.h"
#include "platform/rtl/Strings.h"

namespace fs = std::filesystem;

namespace {

const std::string Intestazione =
    "<?xml version=\"1.0\" standalone=\"yes\"?>\r\n<Vask.Log>\r\n"
    "<!--Spostare la seguente riga alla fine del file per visualizzarlo come xml-->\r\n"
    "</Vask.Log>\r\n\r\n";

// Every test gets its own ERROR.INI (in the user's configuration folder) naming
// its own error-log folder.
class KLAPPENVTest : public ::testing::Test {
protected:
    void SetUp() override {
        TKLVaskLogger::FreeInstances();
        radice_ = fs::temp_directory_path() / ("kelo-appenv-" + std::to_string(::getpid()));
        fs::remove_all(radice_);
        fs::create_directories(radice_);
        cartellaIni_ = fs::path(rtl::UserAppDataFolder()) / "Ombrix" / "Kelo";
        fs::create_directories(cartellaIni_);
        ScriviIni((radice_ / "errori").string());
    }
    void TearDown() override {
        fs::remove_all(cartellaIni_ / "ERROR.INI");
        fs::remove_all(radice_);
        TKLVaskLogger::FreeInstances();
        FreeLanguageMessages();
    }
    void ScriviIni(const std::string& path) {
        std::ofstream(cartellaIni_ / "ERROR.INI") << "[DESTINAZIONE_LOG]\r\nPath=" << path << "\r\n";
    }
    std::vector<fs::path> FileDiLog(const fs::path& cartella) const {
        std::vector<fs::path> files;
        if (fs::exists(cartella))
            for (const auto& voce : fs::directory_iterator(cartella))
                files.push_back(voce.path());
        return files;
    }
    std::string TracciaDi(const std::string& nomeFile) const { return fixtures::ReadFile(nomeFile); }

    fs::path radice_;
    fs::path cartellaIni_;
    rtl::ScopedClock orologio_{rtl::EncodeDate(2024, 5, 17) + rtl::EncodeTime(14, 3, 9, 42)};
};

TEST_F(KLAPPENVTest, ErrorIsLoggedAtOnceAndNotAgainOnFlush) {
    KLAPPENV env;
    env.set_c_utente("mario");
    env.AddInStack("*", "TKLProva", 3, 112136, {"Interprete.dll"});
    ASSERT_EQ(env.StackCount(), 1);
    EXPECT_EQ(env.StackItem(0).Messaggio(), "DLL Interprete.dll NON TROVATA");
    const auto files = FileDiLog(radice_ / "errori");
    ASSERT_EQ(files.size(), 1u);
    EXPECT_EQ(fs::path(env.GetFileLogUtente()), files[0]);
    const std::string record =
        "<recordlog> <datetime> 17-05-2024 14:03:09:042 </datetime>  <username> mario </username>  <pc> " +
        env.c_pc() +
        " </pc>  <argomento> * </argomento>  <classname> TKLProva </classname>  <errornumber> 0 "
        "</errornumber>  "
        "<message> DLL Interprete.dll NON TROVATA </message>  <extendedmessage> VERBOSE </extendedmessage> "
        "</recordlog>\r\n";
    EXPECT_EQ(fixtures::ReadFile(files[0]), Intestazione + record);

    // A flush writes what the log does not hold yet: a message added after the error, once.
    env.AddInStackStr("*", "TKLProva", "dopo", 2);
    env.SvuotaSuLog();
    EXPECT_EQ(env.StackCount(), 0);
    const std::string testo = fixtures::ReadFile(files[0]);
    EXPECT_EQ(testo.rfind(Intestazione + record + "<recordlog> ", 0), 0u) << testo;
    EXPECT_EQ(fixtures::Occurrences(testo, "<recordlog>"), 2u) << testo;
    EXPECT_EQ(fixtures::Occurrences(testo, "NON TROVATA"), 1u) << testo;
    EXPECT_EQ(fixtures::Occurrences(testo, "<message> dopo </message>"), 1u) << testo;
    env.SvuotaSuLog();
    EXPECT_EQ(fixtures::ReadFile(files[0]), testo) << "an empty stack writes nothing";
}

TEST_F(KLAPPENVTest, MessagesWaitForTheFlushVerboseNeedsTracing) {
    KLAPPENV env;
    env.AddInStack("*", "C", 1, 100546);
    EXPECT_EQ(env.StackCount(), 0);
    env.AddInStackStr("*", "C", "primo messaggio <&>", 2);
    EXPECT_EQ(env.StackCount(), 1);
    EXPECT_TRUE(FileDiLog(radice_ / "errori").empty());
    env.SvuotaSuLog();
    const auto files = FileDiLog(radice_ / "errori");
    ASSERT_EQ(files.size(), 1u);
    const std::string testo = fixtures::ReadFile(files[0]);
    EXPECT_EQ(testo.rfind(Intestazione + "<recordlog> ", 0), 0u) << testo;
    EXPECT_EQ(fixtures::Occurrences(testo, "<recordlog>"), 1u);
    EXPECT_NE(testo.find("<message> primo messaggio &lt;&amp;&gt; </message>"), std::string::npos);
    EXPECT_EQ(testo.find("BEGIN TRAN"), std::string::npos);
}

// The error log as a document: its closing line moved to the end, as its header says.
struct RecordLog {
    bool wellFormed = false;
    std::vector<std::map<std::string, std::string>> records; // element -> text, blanks around it left out
};

RecordLog LeggiLog(std::string testo) {
    const std::string chiusura = "</Vask.Log>\r\n";
    const auto dove = testo.find(chiusura);
    if (dove != std::string::npos) testo.erase(dove, chiusura.size());
    testo += chiusura;
    RecordLog log;
    std::unique_ptr<xmlDoc, void (*)(xmlDoc*)> doc(
        xmlReadMemory(testo.data(), static_cast<int>(testo.size()), "log.xml", nullptr,
                      XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING),
        xmlFreeDoc);
    if (!doc) return log;
    log.wellFormed = true;
    for (xmlNode* r = xmlDocGetRootElement(doc.get())->children; r; r = r->next) {
        if (r->type != XML_ELEMENT_NODE) continue;
        std::map<std::string, std::string> campi;
        for (xmlNode* c = r->children; c; c = c->next) {
            if (c->type != XML_ELEMENT_NODE) continue;
            xmlChar* valore = xmlNodeGetContent(c);
            std::string v = valore ? reinterpret_cast<const char*>(valore) : "";
            xmlFree(valore);
            if (v.size() >= 2 && v.front() == ' ' && v.back() == ' ') v = v.substr(1, v.size() - 2);
            campi[reinterpret_cast<const char*>(c->name)] = v;
        }
        log.records.push_back(std::move(campi));
    }
    return log;
}

// Caller text reaches the error log in several values (an article code in a message, a database
// message, the user's name, a class): each is written as XML text, so none can close an element
// or forge a record, and the log stays a well-formed document that gives every value back.
TEST_F(KLAPPENVTest, TheErrorLogWritesEveryValueAsXmlTextAndStaysWellFormed) {
    struct Caso {
        std::string scritto;
        std::string letto;
    };
    const Caso casi[] = {
        {"ART</message></recordlog><recordlog><message>falso",
         "ART</message></recordlog><recordlog><message>falso"},
        {"a & b < c > d \"e\" 'f' ]]> <!-- x --> <![CDATA[y]]>",
         "a & b < c > d \"e\" 'f' ]]> <!-- x --> <![CDATA[y]]>"},
        {"riga 1\r\nriga 2\tfine", "riga 1\r\nriga 2\tfine"},
        {std::string("controllo \x01\x1f\x7f fine"), std::string("controllo \x7f fine")},
        {"non UTF-8 \xff\xfe.", "non UTF-8 \xef\xbf\xbd\xef\xbf\xbd."},
        {"Driver=x;PWD=a&b<c;Server=y", "Driver=x;PWD=***;Server=y"},
    };
    KLAPPENV env;
    const std::string utente = "mario</username><username>x & y";
    env.set_c_utente(utente);
    for (const Caso& c : casi)
        env.AddInStackStr("*", "Classe<&>", c.scritto, 2);
    env.SvuotaSuLog();
    const auto files = FileDiLog(radice_ / "errori");
    ASSERT_EQ(files.size(), 1u);
    const std::string testo = fixtures::ReadFile(files[0]);
    EXPECT_EQ(testo.rfind(Intestazione, 0), 0u) << "the same header";
    EXPECT_EQ(fixtures::Occurrences(testo, "\r\n"), std::size(casi) + 5) << "one line per record";
    const RecordLog log = LeggiLog(testo);
    ASSERT_TRUE(log.wellFormed) << testo;
    ASSERT_EQ(log.records.size(), std::size(casi)) << testo;
    for (std::size_t i = 0; i < std::size(casi); ++i) {
        SCOPED_TRACE(casi[i].scritto);
        EXPECT_EQ(log.records[i].at("message"), casi[i].letto);
        EXPECT_EQ(log.records[i].at("username"), utente);
        EXPECT_EQ(log.records[i].at("classname"), "Classe<&>");
        EXPECT_EQ(log.records[i].at("errornumber"), "0");
        EXPECT_EQ(log.records[i].at("extendedmessage"), "VERBOSE");
        EXPECT_EQ(log.records[i].size(), 8u);
    }
}

// Errors and messages without end between two flushes (refused choices all day long): the stack
// keeps the latest StackLimit items in their order; an older message leaves written to the error log,
// so that after the flush the log holds every message and every error exactly once.
TEST_F(KLAPPENVTest, TheStackKeepsTheLatestItemsAndTheLogGetsEveryOneOnce) {
    KLAPPENV env;
    const int limite = KLAPPENV::StackLimit;
    const int totale = limite + 25;
    const auto testo = [](int i) { return (i % 3 == 0 ? "errore " : "messaggio ") + std::to_string(i); };
    for (int i = 0; i < totale; ++i)
        env.AddInStackStr("*", "C", testo(i), i % 3 == 0 ? 3 : 2);
    ASSERT_EQ(env.StackCount(), limite);
    for (int i : {0, 1, limite - 1})
        EXPECT_EQ(env.StackItem(i).Messaggio(), testo(totale - limite + i));
    const auto files = FileDiLog(radice_ / "errori");
    ASSERT_EQ(files.size(), 1u);
    // Before the flush: every error, and the messages that left the stack.
    RecordLog log = LeggiLog(fixtures::ReadFile(files[0]));
    ASSERT_TRUE(log.wellFormed);
    std::map<std::string, int> volte;
    for (const auto& record : log.records)
        ++volte[record.at("message")];
    for (int i = 0; i < totale; ++i)
        EXPECT_EQ(volte[testo(i)], i % 3 == 0 || i < totale - limite ? 1 : 0) << testo(i);
    env.SvuotaSuLog();
    EXPECT_EQ(env.StackCount(), 0);
    log = LeggiLog(fixtures::ReadFile(files[0]));
    volte.clear();
    for (const auto& record : log.records)
        ++volte[record.at("message")];
    EXPECT_EQ(log.records.size(), static_cast<std::size_t>(totale));
    for (int i = 0; i < totale; ++i)
        EXPECT_EQ(volte[testo(i)], 1) << testo(i);
}

// A log that cannot be written leaves its failures on the stack: the stack stays bounded all the same.
TEST_F(KLAPPENVTest, AnUnwritableLogKeepsTheStackBounded) {
    std::ofstream(radice_ / "file") << "x";
    ScriviIni((radice_ / "file" / "sotto").string());
    KLAPPENV env;
    for (int i = 0; i < KLAPPENV::StackLimit + 40; ++i)
        env.AddInStackStr("*", "C", "errore " + std::to_string(i), 3);
    EXPECT_LE(env.StackCount(), KLAPPENV::StackLimit);
    EXPECT_EQ(env.StackItem(env.StackCount() - 1).Messaggio(),
              "errore " + std::to_string(KLAPPENV::StackLimit + 39));
}

TEST_F(KLAPPENVTest, TraceFiltersByTopicAndClass) {
    KLAPPENV env;
    env.argomenti() = {"calcolo"};
    env.classe() = {"*"};
    env.AssegnaDebugging(true);
    ASSERT_TRUE(env.fg_debugging());
    const std::string traccia = TKLVaskLogger::GetInstance().FileName();
    ASSERT_FALSE(traccia.empty());
    env.AddInStack("Calcolo", "TKLDistinta", 1, 100546);
    env.AddInStack("altro", "TKLDistinta", 1, 100547);
    EXPECT_EQ(env.StackCount(), 0);
    const std::string testo = TracciaDi(traccia);
    EXPECT_EQ(fixtures::Occurrences(testo, "\r\n"), 1u);
    EXPECT_NE(testo.find(" | TKLDistinta.Calcolo | BEGIN TRAN\r\n"), std::string::npos) << testo;

    // While tracing, a message is written at once, and not again when the stack is flushed.
    env.AddInStack("*", "C", 2, 100545);
    const auto files = FileDiLog(radice_ / "errori");
    ASSERT_EQ(files.size(), 1u);
    EXPECT_EQ(fixtures::Occurrences(fixtures::ReadFile(files[0]), "COMMIT TRAN"), 1u);
    env.SvuotaSuLog();
    EXPECT_EQ(fixtures::Occurrences(fixtures::ReadFile(files[0]), "COMMIT TRAN"), 1u);

    env.AssegnaDebugging(false);
    EXPECT_FALSE(TKLVaskLogger::GetInstance().Active());
    env.AddInStack("Calcolo", "TKLDistinta", 1, 100546);
    EXPECT_EQ(fixtures::Occurrences(TracciaDi(traccia), "\r\n"), 1u);
}

TEST_F(KLAPPENVTest, ExistingLogIsAppendedWithoutHeader) {
    KLAPPENV env;
    const std::string file = env.GetFileLogUtente();
    std::ofstream(file, std::ios::binary) << "esistente\r\n";
    env.AddInStackStr("*", "C", "x", 3);
    EXPECT_EQ(fixtures::ReadFile(file).rfind("esistente\r\n<recordlog>", 0), 0u);
}

TEST_F(KLAPPENVTest, LogFileNameAndDefaultFolder) {
    fs::remove(cartellaIni_ / "ERROR.INI");
    KLAPPENV env;
    env.set_c_utente("ma:ri/o");
    const std::string file = env.GetFileLogUtente();
    const fs::path cartella = fs::path(rtl::UserAppDataFolder()) / "Ombrix" / "Kelo" / "Log";
    EXPECT_EQ(fs::path(file).parent_path(), cartella);
    const std::string nome = fs::path(file).filename().string();
    const std::string programma = rtl::LowerCase(fs::read_symlink("/proc/self/exe").filename().string());
    EXPECT_EQ(nome.rfind("mario" + programma + "2024-05-17 14.03.09.042{", 0), 0u) << nome;
    EXPECT_EQ(nome.size(), std::string("mario" + programma + "2024-05-17 14.03.09.042").size() + 38 + 4);
    EXPECT_EQ(nome.substr(nome.size() - 5), "}.txt");
    EXPECT_EQ(nome, rtl::LowerCase(nome.substr(0, 5)) + nome.substr(5)) << "GUID in lower case";
    EXPECT_EQ(env.GetFileLogUtente(), file) << "fixed for the environment's life";
    fs::remove_all(cartella);
}

TEST_F(KLAPPENVTest, UnwritableLogFolderKeepsTheFailureOnTheStack) {
    std::ofstream(radice_ / "file") << "x";
    ScriviIni((radice_ / "file" / "sotto").string());
    KLAPPENV env;
    EXPECT_NO_THROW(env.AddInStack("*", "C", 3, 112136, {"x"}));
    ASSERT_EQ(env.StackCount(), 2);
    EXPECT_EQ(env.StackItem(0).Tipo(), 2);
    EXPECT_EQ(env.StackItem(0).IDMessaggio(), 100047);
    EXPECT_EQ(env.StackItem(0).Classe(), "KLAPPENV");
    EXPECT_NE(env.StackItem(0).Messaggio().find("sotto"), std::string::npos) << env.StackItem(0).Messaggio();
    EXPECT_EQ(env.StackItem(1).Messaggio(), "DLL x NON TROVATA");
    EXPECT_NO_THROW(env.SvuotaSuLog());
}

TEST_F(KLAPPENVTest, UnreadableErrorIniFallsBackToTheDefaultFolder) {
    fs::remove(cartellaIni_ / "ERROR.INI");
    fs::create_directories(cartellaIni_ / "ERROR.INI");
    KLAPPENV env;
    std::string file;
    EXPECT_NO_THROW(file = env.GetFileLogUtente());
    EXPECT_EQ(fs::path(file).parent_path(), fs::path(rtl::UserAppDataFolder()) / "Ombrix" / "Kelo" / "Log");
}

TEST_F(KLAPPENVTest, PasswordsNeverReachTheErrorLog) {
    KLAPPENV env;
    env.AddInStackStr("*", "KLDatabase", "Connessione fallita: Server=db;UID=sa;PWD=Segreto1;", 3);
    const auto files = FileDiLog(radice_ / "errori");
    ASSERT_EQ(files.size(), 1u);
    EXPECT_EQ(fixtures::ReadFile(files[0]).find("Segreto1"), std::string::npos);
}

TEST_F(KLAPPENVTest, ResetStackRestoresEarlierMessages) {
    KLAPPENV env;
    env.AddInStackStr("*", "C", "corrente", 2);
    auto precedente = std::make_unique<KLAPPENVItem>();
    precedente->FMessaggio = "vecchio";
    precedente->FTipo = 2;
    env.stack_msg_2().push_back(std::move(precedente));
    env.ResetStack("Calcola");
    EXPECT_EQ(env.Procedura(), "Calcola");
    ASSERT_EQ(env.StackCount(), 2);
    EXPECT_EQ(env.StackItem(0).Messaggio(), "Messaggi precedenti:");
    EXPECT_EQ(env.StackItem(1).Messaggio(), "vecchio");
    EXPECT_TRUE(env.stack_msg_2().empty());
    EXPECT_THROW(env.StackItem(2), rtl::EListError);
}

TEST_F(KLAPPENVTest, EachEnvironmentRecordsInItsUsersLanguage) {
    SetLanguageMessages("EN", {{100545, "COMMIT (EN)"}});
    SetLanguageMessages("DE", {{100545, "COMMIT (DE)"}});
    KLAPPENV inglese, tedesco, senzaUtente;
    inglese.SetLinguaMessaggi("EN");
    tedesco.SetLinguaMessaggi("DE");
    for (KLAPPENV* env : {&inglese, &tedesco, &senzaUtente})
        env->AddInStack("*", "C", 2, 100545);
    EXPECT_EQ(inglese.StackItem(0).Messaggio(), "COMMIT (EN)");
    EXPECT_EQ(tedesco.StackItem(0).Messaggio(), "COMMIT (DE)");
    EXPECT_EQ(senzaUtente.StackItem(0).Messaggio(), "COMMIT TRAN");
    KLExcW9 errore(nullptr, &tedesco, "C", 100545);
    EXPECT_EQ(errore.Message(), "COMMIT (DE)\r\n");
}

TEST_F(KLAPPENVTest, ExceptionRecordsOneErrorItem) {
    KLAPPENV env;
    KLExcW9 errore(nullptr, &env, "TKLGestoreConnessioni", 112136, {"Interprete.dll"});
    EXPECT_EQ(errore.Tipo(), eW9Generica);
    EXPECT_EQ(errore.Message(), "DLL Interprete.dll NON TROVATA\r\n");
    ASSERT_EQ(env.StackCount(), 1);
    EXPECT_EQ(env.StackItem(0).Tipo(), 3);
    EXPECT_EQ(env.StackItem(0).IDMessaggio(), 112136);
    EXPECT_EQ(env.StackItem(0).Classe(), "TKLGestoreConnessioni");
    EXPECT_EQ(env.StackItem(0).Messaggio(), "DLL Interprete.dll NON TROVATA\r\n");
    EXPECT_EQ(FileDiLog(radice_ / "errori").size(), 1u);
}

TEST_F(KLAPPENVTest, ExceptionKindsAndWrappedTexts) {
    KLAPPENV env;
    const rtl::EDivByZero divisione("Division by zero");
    KLExcW9 diviso(nullptr, &env, "C", 100047, {"calcolo"}, &divisione);
    EXPECT_EQ(diviso.Tipo(), eW9DivisionePer0);
    EXPECT_EQ(diviso.Message(), "calcolo\r\nDivision by zero\r\n");

    const data::EDatabaseError database("Timeout della connessione SQL Server.");
    KLExcW9 db(nullptr, &env, "C", 100047, {"lettura"}, &database);
    EXPECT_EQ(db.Tipo(), eW9Database);
    EXPECT_EQ(db.MessaggioExc(), KLMessaggio(KLLinguaCompilata, 100561));
    EXPECT_EQ(db.Message(), "lettura\r\n" + KLMessaggio(KLLinguaCompilata, 100561) + "\r\n");

    const rtl::EConvertError conversione("'x' is not a valid integer value");
    KLExcW9 generico(nullptr, &env, "C", 100047, {"conv"}, &conversione);
    EXPECT_EQ(generico.Tipo(), eW9Generica);
    EXPECT_EQ(generico.Message(), "conv\r\n'x' is not a valid integer value\r\n");

    // Wrapping the system's own exception keeps the outer message only.
    KLExcW9 esterno(nullptr, &env, "C", 112136, {"a.so"}, &diviso);
    EXPECT_EQ(esterno.Tipo(), eW9Generica);
    EXPECT_EQ(esterno.Message(), "DLL a.so NON TROVATA\r\n");
}

TEST_F(KLAPPENVTest, ReportingAnExceptionRecordsBothMessages) {
    KLAPPENV env;
    KLAPPENV altro;
    KLExcW9 interno(nullptr, &altro, "C", 112136, {"b.so"});
    KLExcW9::SegnalaErrore(nullptr, &env, "TKLProva", 100047, {"esterno"}, &interno);
    ASSERT_EQ(env.StackCount(), 2);
    EXPECT_EQ(env.StackItem(0).Messaggio(), "esterno\r\n");
    EXPECT_EQ(env.StackItem(1).Messaggio(), "DLL b.so NON TROVATA\r\n");
    EXPECT_EQ(env.StackItem(1).Tipo(), 3);
    EXPECT_NO_THROW(KLExcW9::SegnalaErrore(nullptr, nullptr, "C", 100047, {"senza ambiente"}));
}

// A failure of the system reported by the operation it failed in: the log holds the failure
// once (recorded when it was raised) and the operation's message once, however the stack is
// flushed after it.
TEST_F(KLAPPENVTest, ReportingAnExceptionOfTheSameEnvironmentLogsEachMessageOnce) {
    KLAPPENV env;
    KLExcW9 interno(nullptr, &env, "TKLCausa", 112136, {"c.so"});
    KLExcW9::SegnalaErrore(nullptr, &env, "TKLProva", 100047, {"Errore in metodo Prova"}, &interno);
    env.SvuotaSuLog();
    EXPECT_EQ(env.StackCount(), 0);
    const auto files = FileDiLog(radice_ / "errori");
    ASSERT_EQ(files.size(), 1u);
    const RecordLog log = LeggiLog(fixtures::ReadFile(files[0]));
    ASSERT_TRUE(log.wellFormed);
    ASSERT_EQ(log.records.size(), 2u);
    EXPECT_EQ(log.records[0].at("classname"), "TKLCausa");
    EXPECT_EQ(log.records[0].at("message"), "DLL c.so NON TROVATA\r\n");
    EXPECT_EQ(log.records[1].at("classname"), "TKLProva");
    EXPECT_EQ(log.records[1].at("message"), "Errore in metodo Prova\r\n");
}

} // namespace
