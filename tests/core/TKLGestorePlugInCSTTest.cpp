// The plug-in runner with the test plug-ins of tests/core/plugins: the active rows of an event
// in order, the parameter document as the plug-in receives it and the results it returns, for a
// library (with and without the connection), a program through its exchange file and a refused
// Windows package; failures, a crash and a hang; the exchange file private and gone after every
// run; the database password in no log, error text or file left behind.
#include "core/TKLGestorePlugInCST.h"

#include "core/CacheProva.h"
#include "core/KLExcW9.h"
#include "core/KLUtilita.h"
#include "core/TKLBFListaDll.h"
#include "fixtures/TextFiles.h"
#include "platform/rtl/ScratchFolderProva.h"
#include "platform/rtl/Strings.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

const std::string Libreria = std::string(KELO_BUILD_DIR) + "/tests/plugins/plugin_prova.so";
const std::string Programma = std::string(KELO_BUILD_DIR) + "/tests/plugins/programma_prova.exe";
const char* const Evento = "CALCOLO PROVA";

// The folders the runner and the logs write to, private to the test.
struct CartellePrivate {
    rtl_test::ScratchFolder dir;
    rtl_test::ScopedEnv config{"XDG_CONFIG_HOME", dir.File("config").c_str()};
    rtl_test::ScopedEnv log{"KELO_LOG_DIR", dir.File("log").c_str()};
};

// Records the order in which plug-ins run through the hook called before each.
class RunnerRegistrato : public TKLGestorePlugInCST {
public:
    using TKLGestorePlugInCST::TKLGestorePlugInCST;
    void PreparaEsecuzione(int Pfg_tipo_operazione) override { eseguiti.push_back(Pfg_tipo_operazione); }
    std::vector<int> eseguiti;
};

class PlugInTest : public ::testing::Test, public CartellePrivate, public cachetest::CacheWorld {
protected:
    // A plug-in row of the event; fg_tipo_operazione carries the id, so the hook sees the order.
    void Riga(int id, int ordinamento, const std::string& path, const std::string& metodo, int attivo = 1,
              int unload = 0, int conConnessione = 0, const std::string& evento = Evento) {
        db_.Exec("INSERT INTO tab_gestione_plug_in (n_id, n_ordinamento, c_evento_plug_in, path_file, "
                 "nome_metodo, "
                 "fg_attivo, ds_plug_in, fg_unload_dll, fg_con_connessione, fg_tipo_operazione) VALUES (" +
                 std::to_string(id) + ", " + std::to_string(ordinamento) + ", '" + evento + "', '" + path +
                 "', '" + metodo + "', " + std::to_string(attivo) + ", 'Plug-in " + std::to_string(id) +
                 "', " + std::to_string(unload) + ", " + std::to_string(conConnessione) + ", " +
                 std::to_string(id) + ")");
    }
    // The message text of the failure of running the event (empty when it did not fail).
    static std::string Errore(TKLGestorePlugInCST& runner, int* numero = nullptr) {
        try {
            runner.GestisciEventoPlugIn();
        } catch (const KLExcW9& e) {
            if (numero != nullptr) *numero = e.Messaggio();
            return e.what();
        }
        return std::string();
    }
    // What is left in the runner's temporary folder.
    static std::vector<std::string> Rimasti() {
        std::vector<std::string> nomi;
        std::error_code ec;
        for (const auto& voce : fs::recursive_directory_iterator(KLCartellaTemporanea(), ec))
            nomi.push_back(voce.path().string());
        return nomi;
    }
};

TEST_F(PlugInTest, ActiveRowsRunByOrderThenIdAndTheLastOneGivesTheResults) {
    Riga(7, 20, Libreria, "Eco");
    Riga(9, 10, Libreria, "Eco");
    Riga(3, 10, Libreria, "Conta");
    Riga(5, 1, Libreria, "Errore", 0); // not active: never runs
    Riga(8, 1, Libreria, "Errore", 1, 0, 0, "ALTRO EVENTO");
    RunnerRegistrato runner(Manager(), Evento, 0);
    ASSERT_TRUE(runner.EsistePlugInAttivo());
    std::vector<int> caricati;
    for (int i = 0; i < runner.DAPlugIn().BEPlugIn().DatiGestionePlugIn().Count(); ++i)
        caricati.push_back(
            runner.DAPlugIn().BEPlugIn().DatiGestionePlugIn().GetSingoloPlugIn(i)->OBJDll()->n_id());
    EXPECT_EQ(caricati, (std::vector<int>{3, 9, 7}));
    runner.Parametri().Aggiungi("c_articolo", "ANTA");
    EXPECT_TRUE(runner.GestisciEventoPlugIn());
    EXPECT_EQ(runner.eseguiti, (std::vector<int>{3, 9, 7}));
    EXPECT_EQ(runner.Risultati().GetRisultato("c_articolo"), rtl::Variant("ANTA"));
    EXPECT_FALSE(runner.Risultati().EsisteRisultato("chiamate")); // results of the last plug-in only

    // By id: the one row, whatever its event; an inactive one is not loaded.
    EXPECT_TRUE(TKLGestorePlugInCST(Manager(), "", 8).EsistePlugInAttivo());
    TKLGestorePlugInCST spento(Manager(), "", 5);
    EXPECT_FALSE(spento.EsistePlugInAttivo());
    EXPECT_FALSE(spento.GestisciEventoPlugIn());
    EXPECT_FALSE(TKLGestorePlugInCST(Manager(), "NESSUN EVENTO", 0).GestisciEventoPlugIn());
}

TEST_F(PlugInTest, ALibraryGetsTheParameterDocumentAndItsResultsComeBack) {
    Riga(1, 10, Libreria, "Eco");
    company_.ClienteInstallazione = "CLI01";
    company_.AppUser = "mario";
    TKLGestorePlugInCST runner(Manager(), Evento, 0);
    runner.Parametri().Aggiungi("c_articolo", "ANTA");
    runner.Parametri().Aggiungi("n_qta", 2.5);
    runner.Parametri().Aggiungi("testo", "a<b & c \xC3\xA8");
    runner.Parametri().Aggiungi("vuoto", rtl::Variant());
    runner.Parametri().Aggiungi("c_articolo", "DOPPIO");
    ASSERT_TRUE(runner.GestisciEventoPlugIn());

    const TKLListaRisultatiPlugIn& r = runner.Risultati();
    std::vector<std::string> nomi;
    for (int i = 0; i < r.Count(); ++i)
        nomi.push_back(r.Voce(i).nome);
    EXPECT_EQ(nomi, (std::vector<std::string>{"Connessione", "IniFile", "TipoEsecuzioneBatch", "KLUserName",
                                              "ClienteVersioni", "c_articolo", "n_qta", "testo", "vuoto",
                                              "c_articolo"}));
    EXPECT_EQ(r.GetRisultato("Connessione"), rtl::Variant(primary_.ConnectString()));
    EXPECT_EQ(r.GetRisultato("IniFile"),
              rtl::Variant(std::string(KELO_BUILD_DIR) + "/tests/plugins/plugin_prova.ini"));
    EXPECT_EQ(r.GetRisultato("TipoEsecuzioneBatch"), rtl::Variant("0"));
    EXPECT_EQ(r.GetRisultato("KLUserName"), rtl::Variant("mario"));
    EXPECT_EQ(r.GetRisultato("ClienteVersioni"), rtl::Variant("CLI01"));
    EXPECT_EQ(r.GetRisultato("c_articolo"), rtl::Variant("ANTA")); // the first of the name
    EXPECT_EQ(r.GetRisultato("n_qta"), rtl::Variant("2.5"));
    EXPECT_EQ(r.GetRisultato("testo"), rtl::Variant("a<b & c \xC3\xA8"));
    EXPECT_EQ(r.GetRisultato("vuoto"), rtl::Variant(""));
    EXPECT_EQ(r.GetRisultato("mai_restituito"), rtl::Variant("")); // empty text, not Null
    EXPECT_NE(runner.RisultatoStringa().find("<Risultati><Connessione>"), std::string::npos);

    // The document itself: a declaration, then the elements without indentation.
    const std::string documento = runner.GeneraXMLParametri(
        *runner.DAPlugIn().BEPlugIn().DatiGestionePlugIn().GetSingoloPlugIn(0)->OBJDll());
    EXPECT_EQ(documento.rfind("<?xml version=\"1.0\"?>\n<Parametri><Connessione>", 0), 0u) << documento;
    EXPECT_NE(documento.find("<testo>a&lt;b &amp; c \xC3\xA8</testo><vuoto></vuoto>"), std::string::npos)
        << documento;

    env_.set_fg_esecuzione(KLtyModalitaAPPENV::tymodBatch);
    ASSERT_TRUE(runner.GestisciEventoPlugIn());
    EXPECT_EQ(runner.Risultati().GetRisultato("TipoEsecuzioneBatch"), rtl::Variant("-1"));

    // A parameter name that is no element name is refused before any plug-in runs.
    runner.Parametri().LiberaOggetti();
    runner.Parametri().Aggiungi("due parole", 1);
    const std::string errore = Errore(runner);
    EXPECT_NE(errore.find("ERRORE IN GeneraXMLParametri"), std::string::npos) << errore;
}

TEST_F(PlugInTest, ALibraryRegisteredWithTheConnectionGetsThePrimaryConnection) {
    Riga(1, 10, Libreria, "EcoConConnessione", 1, 0, 1);
    TKLGestorePlugInCST runner(Manager(), Evento, 0);
    ASSERT_TRUE(runner.GestisciEventoPlugIn());
    EXPECT_EQ(runner.Risultati().GetRisultato("connessione_ricevuta"),
              rtl::Variant(std::to_string(reinterpret_cast<unsigned long long>(&primary_))));
}

TEST_F(PlugInTest, BlankOrNoResultTextGivesNoResultsAndSuccess) {
    for (const char* metodo : {"Vuoto", "Nullo"}) {
        SCOPED_TRACE(metodo);
        db_.Exec("DELETE FROM tab_gestione_plug_in");
        Riga(metodo[0] == 'V' ? 1 : 2, 10, Libreria, metodo);
        TKLGestorePlugInCST runner(Manager(), Evento, 0);
        EXPECT_TRUE(runner.GestisciEventoPlugIn());
        EXPECT_EQ(runner.Risultati().Count(), 0);
    }
}

TEST_F(PlugInTest, LibraryFailuresStopTheEventNamingThePlugIn) {
    struct Caso {
        std::string path, metodo, testo;
    };
    const std::vector<Caso> casi = {
        {Libreria, "Errore", "\r\nCalcolo impossibile con "},
        {Libreria, "Manca", "\r\nPROCEDURA Manca NON DEFINITA NELLA DLL " + Libreria},
        {"/nessuna/libreria.so", "Eco", "\r\nDLL /nessuna/libreria.so NON TROVATA"},
        {Libreria, "Malformato", "\r\nERRORE IN FUNZIONE IstanziaRisultati: "},
        {"/opt/erp/Calcolo.BPL", "Eco",
         "\r\nIL PLUG-IN /opt/erp/Calcolo.BPL E' UN PACKAGE WINDOWS (.bpl), CHE SU QUESTA PIATTAFORMA NON SI "
         "PUO' "
         "CARICARE"},
    };
    int id = 0;
    for (const Caso& c : casi) {
        SCOPED_TRACE(c.metodo + " " + c.path);
        db_.Exec("DELETE FROM tab_gestione_plug_in");
        ++id;
        Riga(id, 10, c.path, c.metodo);
        Riga(100 + id, 20, Libreria, "Eco"); // after the failing one: never runs
        RunnerRegistrato runner(Manager(), Evento, 0);
        int numero = 0;
        const std::string errore = Errore(runner, &numero);
        EXPECT_EQ(numero, 112133);
        EXPECT_EQ(
            errore.rfind("ERRORE IN GestisciEventoPlugIn di: Plug-in " + std::to_string(id) + c.testo, 0), 0u)
            << errore;
        EXPECT_EQ(runner.eseguiti, (std::vector<int>{id}));
        EXPECT_EQ(runner.Risultati().Count(), 0);
    }
}

TEST_F(PlugInTest, RunnersShareTheLibraryEntryWhichStaysLoadedUnlessTheRowSaysOtherwise) {
    // A copy of its own for the unloading row, so no other entry keeps the module loaded.
    const std::string copia = dir.File("plugin_copia.so");
    fs::copy_file(Libreria, copia);
    Riga(1, 10, Libreria, "Conta", 1, 0);
    Riga(2, 10, copia, "Conta", 1, 1, 0, "SCARICA");
    auto chiamate = [&](const char* evento) {
        TKLGestorePlugInCST runner(Manager(), evento, 0);
        EXPECT_TRUE(runner.GestisciEventoPlugIn());
        return runner.Risultati().GetRisultato("chiamate").AsString();
    };
    // The module keeps its count while it stays loaded (other tests of this process may have
    // called it already).
    const int prima = std::stoi(chiamate(Evento));
    EXPECT_EQ(chiamate(Evento), std::to_string(prima + 1)); // the same module, loaded once
    EXPECT_EQ(chiamate("SCARICA"), "1");
    EXPECT_EQ(chiamate("SCARICA"), "1"); // unloaded after each run

    TKLGestorePlugInCST a(Manager(), Evento, 0);
    TKLGestorePlugInCST b(Manager(), Evento, 0);
    TKLBFDll* voce = a.DAPlugIn().BEPlugIn().DatiGestionePlugIn().GetSingoloPlugIn(0)->OBJDll();
    EXPECT_EQ(voce, b.DAPlugIn().BEPlugIn().DatiGestionePlugIn().GetSingoloPlugIn(0)->OBJDll());
    EXPECT_TRUE(voce->hDll());
    // Dropping the caches does not free an entry a runner still holds.
    buffers_.RefreshAll();
    EXPECT_TRUE(a.GestisciEventoPlugIn());
    EXPECT_EQ(a.Risultati().GetRisultato("chiamate"), rtl::Variant(std::to_string(prima + 2)));
}

TEST_F(PlugInTest, AProgramGetsAPrivateExchangeFileThatIsGoneAfterTheRun) {
    Riga(1, 10, Programma, "");
    TKLGestorePlugInCST runner(Manager(), Evento, 0);
    runner.Parametri().Aggiungi("c_articolo", "ANTA");
    runner.Parametri().Aggiungi("testo", "a<b & c \xC3\xA8");
    ASSERT_TRUE(runner.GestisciEventoPlugIn());
    const TKLListaRisultatiPlugIn& r = runner.Risultati();
    EXPECT_EQ(r.GetRisultato("Connessione"), rtl::Variant(primary_.ConnectString()));
    EXPECT_EQ(r.GetRisultato("c_articolo"), rtl::Variant("ANTA"));
    EXPECT_EQ(r.GetRisultato("testo"), rtl::Variant("a<b & c \xC3\xA8"));
    EXPECT_EQ(r.GetRisultato("modo_file"), rtl::Variant("600"));
    EXPECT_EQ(r.GetRisultato("modo_cartella"), rtl::Variant("700"));
    EXPECT_EQ(r.GetRisultato("argomenti"), rtl::Variant("1"));
    EXPECT_EQ(r.GetRisultato("cartella_lavoro"), rtl::Variant(fs::path(Programma).parent_path().string()));
    const std::string file = r.GetRisultato("file_scambio").AsString();
    EXPECT_EQ(fs::path(file).extension(), ".xml");
    EXPECT_EQ(fs::path(file).parent_path().parent_path().string(), KLCartellaTemporanea());
    EXPECT_FALSE(fs::exists(fs::path(file).parent_path()));
    EXPECT_EQ(Rimasti(), std::vector<std::string>{});
}

// A relative program path names the program from the host's working folder, once: that program
// runs, in its own folder, and never one that its folder holds at the same relative path (one that
// would fail the event, with a file of its name and the extension ".err" beside it).
TEST_F(PlugInTest, ARelativeProgramPathNamesTheProgramFromTheHostsWorkingFolder) {
    rtl_test::ScratchFolder host;
    fs::create_directories(host.File("plugdir/plugdir"));
    fs::copy_file(Programma, host.File("plugdir/p.exe"));
    struct WorkingFolder {
        fs::path before = fs::current_path();
        explicit WorkingFolder(const std::string& folder) { fs::current_path(folder); }
        ~WorkingFolder() { fs::current_path(before); }
        WorkingFolder(const WorkingFolder&) = delete;
        WorkingFolder& operator=(const WorkingFolder&) = delete;
    } inHost(host.Path());
    Riga(1, 10, "plugdir/p.exe", "");
    for (const bool alsoInItsFolder : {false, true}) {
        SCOPED_TRACE(alsoInItsFolder ? "plugdir/plugdir/p.exe there too" : "plugdir/p.exe alone");
        if (alsoInItsFolder) {
            fs::copy_file(Programma, host.File("plugdir/plugdir/p.exe"));
            host.Write("plugdir/plugdir/p.err", "the program of the wrong folder ran");
        }
        TKLGestorePlugInCST runner(Manager(), Evento, 0);
        runner.Parametri().Aggiungi("c_articolo", "ANTA");
        EXPECT_EQ(Errore(runner), "");
        EXPECT_EQ(runner.Risultati().GetRisultato("c_articolo"), rtl::Variant("ANTA"));
        EXPECT_EQ(runner.Risultati().GetRisultato("cartella_lavoro"),
                  rtl::Variant(fs::canonical(host.File("plugdir")).string()));
        EXPECT_EQ(Rimasti(), std::vector<std::string>{});
    }
}

TEST_F(PlugInTest, FailedCrashedAndHungProgramsFailTheEventAndLeaveNoFile) {
    company_.TempoMassimoPlugIn = 1;
    struct Caso {
        std::string path, modo, fine;
    };
    const std::vector<Caso> casi = {
        {Programma, "errore", "\r\nArticolo senza programma di taglio"},
        {Programma, "esci1", "\r\nPROGRAMMA NON LANCIATO"},
        {Programma, "crash", "\r\nPROGRAMMA NON LANCIATO"},
        {"/nessun/programma.exe", "", "\r\nPROGRAMMA NON LANCIATO"},
        {Programma, "blocco", "\r\nPROGRAMMA " + Programma + " INTERROTTO: NON TERMINATO ENTRO 1 SECONDI"},
    };
    int id = 0;
    for (const Caso& c : casi) {
        SCOPED_TRACE(c.modo + " " + c.path);
        db_.Exec("DELETE FROM tab_gestione_plug_in");
        Riga(++id, 10, c.path, ""); // an id of its own: entries keep the path they were made with
        TKLGestorePlugInCST runner(Manager(), Evento, 0);
        runner.Parametri().Aggiungi("modo", c.modo);
        int numero = 0;
        const std::string errore = Errore(runner, &numero);
        EXPECT_EQ(numero, 112133);
        EXPECT_EQ(
            errore.rfind("ERRORE IN GestisciEventoPlugIn di: Plug-in " + std::to_string(id) + c.fine, 0), 0u)
            << errore;
        EXPECT_EQ(Rimasti(), std::vector<std::string>{});
    }
}

// A password as the parameter document writes it in XML text.
std::string ComeTestoXml(const std::string& testo) {
    return rtl::StringReplaceAll(
        rtl::StringReplaceAll(rtl::StringReplaceAll(testo, "&", "&amp;"), "<", "&lt;"), ">", "&gt;");
}

// What no text or file may hold of a password: the password and its XML form, and each run of
// four letters or digits of it (a part left after a mask that stopped short).
std::vector<std::string> PezziDellaPassword(const std::string& password) {
    std::vector<std::string> pezzi = {password, ComeTestoXml(password)};
    std::string corsa;
    for (const char c : password + " ") {
        if (std::isalnum(static_cast<unsigned char>(c))) {
            corsa += c;
            continue;
        }
        if (corsa.size() >= 4) pezzi.push_back(corsa);
        corsa.clear();
    }
    return pezzi;
}

// The pieces of the password (PezziDellaPassword) that a text holds.
std::vector<std::string> PezziIn(const std::string& testo, const std::vector<std::string>& pezzi) {
    std::vector<std::string> trovati;
    for (const std::string& pezzo : pezzi)
        if (testo.find(pezzo) != std::string::npos) trovati.push_back(pezzo);
    return trovati;
}

TEST_F(PlugInTest, ThePasswordIsInNoLogNoErrorTextAndNoFileLeftWhateverItHolds) {
    // The trace log is on too, so that whatever the runs trace is written under the test's folder.
    env_.AssegnaDebugging(true);
    Riga(1, 10, Libreria, "Eco", 1, 0, 0, "ECO");
    Riga(2, 10, Programma, "", 1, 0, 0, "ECO PROGRAMMA");
    Riga(3, 10, Libreria, "Errore", 1, 0, 0, "ERRORE");
    Riga(4, 10, Programma, "", 1, 0, 0, "ERRORE PROGRAMMA");
    Riga(5, 10, Libreria, "Malformato", 1, 0, 0, "MALFORMATO");

    // The password's attribute as the host writes it in the connect string, and the password.
    // The document gives the connect string as XML text: "<", ">" and "&" become references whose
    // ";" a mask reading up to the next ";" would stop at.
    struct Caso {
        std::string attributo, password;
    };
    const std::vector<Caso> casi = {
        {"Password={Segreto-7Qx}", "Segreto-7Qx"},
        {"Password=Zqjk<Xw9m>Kv7w123", "Zqjk<Xw9m>Kv7w123"},            // bare: no ";" in it
        {"Password={Zqjk<Xw9m;Kv7w&Wm2p>}", "Zqjk<Xw9m;Kv7w&Wm2p>"},    // "<", "&" and ";"
        {"Password='Zqjk&Xw9m;<Kv7w>''Wm2p'", "Zqjk&Xw9m;<Kv7w>'Wm2p"}, // quoted, a doubled quote
        // As SQL Server's connect string writes a password with no ";" (the connection's own
        // password too).
        {"PWD=Zqjk>Xw9m&Kv7w<Wm2p", "Zqjk>Xw9m&Kv7w<Wm2p"},
    };
    for (const Caso& caso : casi) {
        SCOPED_TRACE(caso.attributo);
        primary_.Params().connectString = "Data Source=" + db_.Path() + ";User ID=kelo;" + caso.attributo;
        primary_.Params().password = caso.attributo.starts_with("PWD=") ? caso.password : std::string();
        const std::vector<std::string> pezzi = PezziDellaPassword(caso.password);

        for (const char* evento : {"ECO", "ECO PROGRAMMA"}) {
            TKLGestorePlugInCST runner(Manager(), evento, 0);
            ASSERT_TRUE(runner.GestisciEventoPlugIn());
            // The plug-in itself does receive it.
            EXPECT_EQ(runner.Risultati().GetRisultato("Connessione"),
                      rtl::Variant(primary_.Params().connectString));
        }
        std::string errori;
        for (const char* evento : {"ERRORE", "ERRORE PROGRAMMA", "MALFORMATO"}) {
            TKLGestorePlugInCST runner(Manager(), evento, 0);
            runner.Parametri().Aggiungi("modo", "errore_eco");
            const std::string errore = Errore(runner);
            EXPECT_FALSE(errore.empty()) << evento;
            errori += errore;
        }
        // The library quotes the connect string, the program the whole document: the password's
        // attribute stays, its value is hidden whole.
        const std::string chiave = caso.attributo.substr(0, caso.attributo.find('=') + 1);
        EXPECT_NE(errori.find("Calcolo impossibile con Data Source=" + db_.Path() + ";User ID=kelo;" +
                              chiave + "***"),
                  std::string::npos)
            << errori;
        EXPECT_NE(errori.find("Errore sul documento"), std::string::npos) << errori;
        EXPECT_NE(errori.find(";User ID=kelo;" + chiave + "***</Connessione>"), std::string::npos) << errori;
        EXPECT_EQ(PezziIn(errori, pezzi), std::vector<std::string>{}) << errori;

        // Every file under the test's folders: the error log, the trace log, the temporary folder
        // where the exchange files were.
        bool log = false;
        for (const auto& voce : fs::recursive_directory_iterator(dir.Path())) {
            if (!voce.is_regular_file()) continue;
            const std::string testo = fixtures::ReadFile(voce.path());
            if (voce.path().string() == env_.GetFileLogUtente())
                log = testo.find("ERRORE IN GestisciEventoPlugIn di: Plug-in 4") != std::string::npos;
            EXPECT_EQ(PezziIn(testo, pezzi), std::vector<std::string>{}) << voce.path();
        }
        EXPECT_TRUE(log) << "the failures were not written to " << env_.GetFileLogUtente();
        EXPECT_EQ(Rimasti(), std::vector<std::string>{});
    }
}

TEST_F(PlugInTest, ANonAsciiPasswordAFailedPlugInWritesInAnyEncodingIsInNoErrorTextAndNoFile) {
    env_.AssegnaDebugging(true);
    const std::string password = "p\xC3\xA4sswort\xE2\x82\xAC"
                                 "9"; // "pässwort€9": a letter of Latin-1 and one beyond it
    primary_.Params().connectString =
        "Data Source=" + db_.Path() + ";User ID=kelo;Password={" + password + "}";
    // The password as a text or a file could hold it: in UTF-8, in Windows-1252, narrowed from
    // UTF-16, its UTF-8 read as Windows-1252, in UTF-16 of either order; and its longest run of
    // ASCII letters, in bytes and in UTF-16 (what a mask that stopped short would leave).
    const std::vector<std::string> forme = {
        password,
        "p\xE4sswort\x80"
        "9",
        "p\xE4sswort\xAC"
        "9",
        "p\xC3\x83\xC2\xA4sswort\xC3\xA2\xE2\x80\x9A\xC2\xAC"
        "9",
        std::string("p\0\xE4\0s\0s\0w\0o\0r\0t\0\xAC\x20"
                    "9\0",
                    20),
        std::string("\0p\0\xE4\0s\0s\0w\0o\0r\0t\x20\xAC\0"
                    "9",
                    20),
        "sswort",
        std::string("s\0s\0w\0o\0r\0t", 11),
    };
    // Each plug-in writes "Accesso negato (utente non abilitato \350) per " and the password: a
    // program in UTF-8 but for the Latin-1 letter, or all of it converted; a library its text
    // narrowed from UTF-16, or the password converted. A program's file that is not UTF-8 reads as
    // Windows-1252; a library's text is shown as it is.
    struct Caso {
        std::string path, metodo, codifica, testo;
    };
    const std::string programma = "Accesso negato (utente non abilitato \xC3\xA8) per ***";
    const std::string libreria = "Accesso negato (utente non abilitato \xE8) per ***";
    const std::vector<Caso> casi = {
        {Programma, "", "", programma},
        {Programma, "", "WINDOWS-1252", programma},
        {Programma, "", "UTF-16", programma},   // with a byte-order mark
        {Programma, "", "UTF-16LE", programma}, // without one
        {Programma, "", "UTF-16BE", programma},
        {Libreria, "AccessoNegato", "", libreria},
        {Libreria, "AccessoNegato", "UTF-8", libreria},
        {Libreria, "AccessoNegato", "WINDOWS-1252", libreria},
    };
    int id = 0;
    for (const Caso& caso : casi) {
        SCOPED_TRACE(caso.metodo + " " + caso.codifica);
        // What the files held before the case: only what it adds is its own.
        const auto prima = fixtures::SizesOfFiles(dir.Path());
        db_.Exec("DELETE FROM tab_gestione_plug_in");
        Riga(++id, 10, caso.path, caso.metodo);
        TKLGestorePlugInCST runner(Manager(), Evento, 0);
        runner.Parametri().Aggiungi("modo", "accesso_negato");
        runner.Parametri().Aggiungi("codifica", caso.codifica);
        const std::string errore = Errore(runner);
        const std::string atteso =
            "ERRORE IN GestisciEventoPlugIn di: Plug-in " + std::to_string(id) + "\r\n" + caso.testo;
        EXPECT_EQ(rtl::TrimRight(errore), atteso);
        EXPECT_EQ(PezziIn(errore, forme), std::vector<std::string>{}) << errore;

        // What the case wrote in every file under the test's folders: the error log, the trace
        // log, the temporary folder.
        const auto scritto = fixtures::WrittenSince(dir.Path(), prima);
        for (const auto& [file, testo] : scritto)
            EXPECT_EQ(PezziIn(testo, forme), std::vector<std::string>{}) << file;
        const auto log = scritto.find(env_.GetFileLogUtente());
        EXPECT_TRUE(log != scritto.end() && log->second.find("ERRORE IN GestisciEventoPlugIn di: Plug-in " +
                                                             std::to_string(id)) != std::string::npos)
            << "the failure was not written to " << env_.GetFileLogUtente();
        EXPECT_EQ(Rimasti(), std::vector<std::string>{});
    }
}

// A text with XML's character references read as the characters they stand for.
std::string ConRiferimentiLetti(const std::string& testo) {
    static const std::map<std::string, std::string> nominati = {
        {"amp", "&"}, {"lt", "<"}, {"gt", ">"}, {"quot", "\""}, {"apos", "'"}};
    std::string letto;
    for (std::size_t pos = 0; pos < testo.size();) {
        const std::size_t fine = testo[pos] == '&' ? testo.find(';', pos) : std::string::npos;
        if (fine != std::string::npos && fine - pos < 16) {
            const std::string nome = testo.substr(pos + 1, fine - pos - 1);
            if (const auto nominato = nominati.find(nome); nominato != nominati.end()) {
                letto += nominato->second;
                pos = fine + 1;
                continue;
            }
            if (nome.size() > 1 && nome[0] == '#') {
                const bool esadecimale = nome[1] == 'x' || nome[1] == 'X';
                const std::string cifre = nome.substr(esadecimale ? 2 : 1);
                char* resto = nullptr;
                const unsigned long valore = std::strtoul(cifre.c_str(), &resto, esadecimale ? 16 : 10);
                if (!cifre.empty() && *resto == '\0' && valore > 0 && valore <= 0x10FFFF) {
                    rtl::AppendUtf8(letto, static_cast<char32_t>(valore));
                    pos = fine + 1;
                    continue;
                }
            }
        }
        letto += testo[pos++];
    }
    return letto;
}

TEST_F(PlugInTest,
       APasswordAFailedPlugInWritesInUtf16WithoutAMarkOrWithXmlReferencesIsInNoErrorTextAndNoFile) {
    env_.AssegnaDebugging(true);
    const std::string frase = "Accesso negato per ";
    // "Πρόσβαση απορρίφθηκε για ": most of its characters have no zero byte in UTF-16.
    const std::string greca =
        "\xCE\xA0\xCF\x81\xCF\x8C\xCF\x83\xCE\xB2\xCE\xB1\xCF\x83\xCE\xB7 "
        "\xCE\xB1\xCF\x80\xCE\xBF\xCF\x81\xCF\x81\xCE\xAF\xCF\x86\xCE\xB8\xCE\xB7\xCE\xBA"
        "\xCE\xB5 \xCE\xB3\xCE\xB9\xCE\xB1 ";
    const std::string semplice = "Segreto-7Qx";
    const std::string conVirgolette = "Zqjk\"Xw9m'Kv7w&Wm2p\xE2\x82\xAC"; // "Zqjk"Xw9m'Kv7w&Wm2p€"
    // The program writes the sentence and the password, in the encoding and with the references
    // named; the caller reads the sentence and the password hidden (the Greek sentence, read as
    // Windows-1252, is not checked but for the password). The library writes its own sentence.
    struct Caso {
        std::string path, password, codifica, riferimenti, frase;
        std::optional<std::string> testo;
    };
    const std::vector<Caso> casi = {
        {Programma, semplice, "UTF-16LE", "", frase, frase + "***"},
        {Programma, semplice, "UTF-16BE", "", frase, frase + "***"},
        {Programma, conVirgolette, "", "nominati", frase, frase + "***"},
        {Programma, conVirgolette, "", "decimali", frase, frase + "***"},
        {Programma, conVirgolette, "", "esadecimali", frase, frase + "***"},
        {Programma, conVirgolette, "WINDOWS-1252", "nominati", frase, frase + "***"},
        {Programma, conVirgolette, "UTF-16LE", "decimali", frase, frase + "***"},
        {Programma, conVirgolette, "UTF-16BE", "nominati", frase, frase + "***"},
        {Programma, semplice, "UTF-16LE", "", greca, std::nullopt},
        {Programma, semplice, "UTF-16BE", "", greca, std::nullopt},
        {Libreria, conVirgolette, "", "decimali", "", "Accesso negato (utente non abilitato \xE8) per ***"},
    };
    int id = 0;
    for (const Caso& caso : casi) {
        SCOPED_TRACE(fs::path(caso.path).filename().string() + " " + caso.password + " " + caso.codifica +
                     " " + caso.riferimenti + " " + caso.frase);
        primary_.Params().connectString =
            "Data Source=" + db_.Path() + ";User ID=kelo;Password={" + caso.password + "}";
        // The password and its runs of letters and digits, as UTF-8 and as UTF-16 of either order,
        // looked for in each text as it is and with its references read.
        std::vector<std::string> pezzi = PezziDellaPassword(caso.password);
        for (const std::string& pezzo : PezziDellaPassword(caso.password)) {
            pezzi.push_back(fixtures::Utf16Bytes(pezzo, false));
            pezzi.push_back(fixtures::Utf16Bytes(pezzo, true));
        }
        const auto nessunPezzo = [&](const std::string& testo) {
            std::vector<std::string> trovati = PezziIn(testo, pezzi);
            for (const std::string& pezzo : PezziIn(ConRiferimentiLetti(testo), pezzi))
                trovati.push_back("letto: " + pezzo);
            return trovati;
        };
        const auto prima = fixtures::SizesOfFiles(dir.Path());
        db_.Exec("DELETE FROM tab_gestione_plug_in");
        Riga(++id, 10, caso.path, caso.path == Libreria ? "AccessoNegato" : "");
        TKLGestorePlugInCST runner(Manager(), Evento, 0);
        runner.Parametri().Aggiungi("modo", "accesso_negato");
        runner.Parametri().Aggiungi("codifica", caso.codifica);
        runner.Parametri().Aggiungi("frase", caso.frase);
        runner.Parametri().Aggiungi("riferimenti", caso.riferimenti);
        const std::string errore = Errore(runner);
        const std::string plugIn = "ERRORE IN GestisciEventoPlugIn di: Plug-in " + std::to_string(id);
        const std::string inizio = plugIn + "\r\n";
        if (caso.testo) {
            EXPECT_EQ(rtl::TrimRight(errore), inizio + *caso.testo);
        } else {
            EXPECT_EQ(errore.rfind(inizio, 0), 0u) << errore;
        }
        EXPECT_EQ(nessunPezzo(errore), std::vector<std::string>{}) << errore;

        // What the case wrote in every file under the test's folders: the error log, the trace
        // log, the temporary folder.
        const auto scritto = fixtures::WrittenSince(dir.Path(), prima);
        for (const auto& [file, testo] : scritto)
            EXPECT_EQ(nessunPezzo(testo), std::vector<std::string>{}) << file;
        const auto log = scritto.find(env_.GetFileLogUtente());
        EXPECT_TRUE(log != scritto.end() && log->second.find(plugIn) != std::string::npos)
            << "the failure was not written to " << env_.GetFileLogUtente();
        EXPECT_EQ(Rimasti(), std::vector<std::string>{});
    }
}

// What no text or file may hold of a password: each of its pieces (PezziDellaPassword) in UTF-8
// and in UTF-16 of either order, and what each of those bytes shows read as UTF-16 (as a text read
// in another encoding shows them).
std::vector<std::string> PezziInOgniLettura(const std::string& password) {
    std::vector<std::string> pezzi;
    for (const std::string& pezzo : PezziDellaPassword(password)) {
        const std::vector<std::string> letture = fixtures::EveryReading(pezzo);
        pezzi.insert(pezzi.end(), letture.begin(), letture.end());
    }
    return pezzi;
}

TEST_F(PlugInTest,
       AProgramsTextPaddedWithZeroBytesReadsAsWrittenAndThePasswordIsHiddenInItsBytesAtAnyOffset) {
    env_.AssegnaDebugging(true);
    const std::string password = "Segreto-7Qx";
    primary_.Params().connectString =
        "Data Source=" + db_.Path() + ";User ID=kelo;Password={" + password + "}";
    // A copy of the test program that writes, as its error, the bytes of the file beside it.
    rtl_test::ScratchFolder programma;
    fs::copy_file(Programma, programma.File("rifiuto.exe"));
    Riga(1, 10, programma.File("rifiuto.exe"), "");
    const auto le = [](const std::string& testo) { return fixtures::Utf16Bytes(testo, false); };
    const auto be = [](const std::string& testo) { return fixtures::Utf16Bytes(testo, true); };
    const auto zeri = [](std::size_t n) { return std::string(n, '\0'); };
    const std::string frase = "Accesso negato per ", negato = frase + password + "!";
    // The bytes the program writes (a sentence in a buffer of 256 bytes, the rest zero, or the
    // sentence alone), and the sentence as the caller reads it (nothing: only the password is
    // checked, the bytes that are left reading as UTF-16).
    struct Caso {
        const char* nome;
        std::string byte;
        std::optional<std::string> testo;
    };
    const std::vector<Caso> casi = {
        {"UTF-8 of odd length, padded", "Errore: \xC3\xA8!" + zeri(245), "Errore: \xC3\xA8!"},
        {"Windows-1252 of odd length, padded", "Accesso negato (\xE8) per " + password + "!" + zeri(221),
         "Accesso negato (\xC3\xA8) per ***!"},
        {"UTF-16LE, padded", le(negato) + zeri(194), frase + "***!"},
        {"UTF-16BE, padded", be(negato) + zeri(194), frase + "***!"},
        {"UTF-16LE with a mark, padded", "\xFF\xFE" + le(negato) + zeri(192), frase + "***!"},
        {"UTF-16LE, not padded", le(negato), frase + "***!"},
        // The zero byte of the last character is the first of the run.
        {"UTF-16LE ending in ASCII, padded", le("Errore!") + zeri(242), "Errore!"},
        {"UTF-16BE ending in a character whose low byte is zero, padded", be("Errore \xC4\x80") + zeri(240),
         "Errore \xC4\x80"},
        // The password in another encoding, or at an odd offset, than the text around it. The
        // bytes a wider mask leaves of a character beside it read as what they are: the "!" after
        // a password at an odd offset, its bytes one off, as U+2100.
        {"the password in UTF-16LE ending a narrow text, padded", frase + le(password) + zeri(215),
         frase + "***"},
        {"the password narrow in a UTF-16LE text, padded", le(frase) + password + le("!") + zeri(100),
         frase + "***"},
        {"the password in UTF-16LE at an odd offset of a UTF-16LE text", le(frase) + "X" + le(password + "!"),
         frase + "***\xE2\x84\x80"},
        {"the password in UTF-16BE at an odd offset of a narrow text", frase + be(password), std::nullopt},
        // A buffer the program left as it was, or no byte at all: the heading alone.
        {"zero bytes only", zeri(256), ""},
        {"no byte", "", ""},
    };
    const std::vector<std::string> pezzi = PezziInOgniLettura(password);
    for (const Caso& caso : casi) {
        SCOPED_TRACE(caso.nome);
        programma.Write("rifiuto.err", caso.byte);
        const auto prima = fixtures::SizesOfFiles(dir.Path());
        TKLGestorePlugInCST runner(Manager(), Evento, 0);
        const std::string errore = Errore(runner);
        const std::string inizio = "ERRORE IN GestisciEventoPlugIn di: Plug-in 1\r\n";
        if (caso.testo) {
            EXPECT_EQ(rtl::TrimRight(errore), rtl::TrimRight(inizio + *caso.testo));
        } else {
            EXPECT_EQ(errore.rfind(inizio, 0), 0u) << errore;
        }
        EXPECT_EQ(PezziIn(errore, pezzi), std::vector<std::string>{}) << errore;
        EXPECT_EQ(runner.RisultatoStringa(), "");

        // What the case wrote in every file under the test's folders: the error log, the trace
        // log, the temporary folder.
        const auto scritto = fixtures::WrittenSince(dir.Path(), prima);
        for (const auto& [file, testo] : scritto) {
            EXPECT_EQ(PezziIn(testo, pezzi), std::vector<std::string>{}) << file;
            EXPECT_EQ(testo.find('\0'), std::string::npos) << file;
        }
        const auto log = scritto.find(env_.GetFileLogUtente());
        EXPECT_TRUE(log != scritto.end() &&
                    log->second.find("ERRORE IN GestisciEventoPlugIn di: Plug-in 1") != std::string::npos)
            << "the failure was not written to " << env_.GetFileLogUtente();
        EXPECT_EQ(Rimasti(), std::vector<std::string>{});
    }
}

TEST_F(PlugInTest, AFailureTextShowsItsStartUpToTheBoundWithTheSizeCutAndNoPartOfThePassword) {
    const std::string password = "Zqjk<Xw9m;Kv7w&Wm2p>";
    const std::string connessione = "Data Source=" + db_.Path() + ";User ID=kelo;Password={" + password + "}";
    primary_.Params().connectString = connessione;
    const std::vector<std::string> pezzi = PezziDellaPassword(password);
    Riga(1, 10, Programma, "", 1, 0, 0, "PROGRAMMA");
    Riga(2, 10, Libreria, "ErroreLungo", 1, 0, 0, "LIBRERIA");
    const std::size_t limite = TKLGestorePlugInCST::LunghezzaMassimaErrore;
    const std::string inizio = "Errore lungo: ";
    const std::string connessioneXml = ComeTestoXml(connessione);
    // The password as the program writes it with decimal references.
    std::string passwordInRiferimenti;
    for (const char c : password)
        passwordInRiferimenti += "&#" + std::to_string(static_cast<int>(c)) + ";";
    const std::string connessioneInRiferimenti =
        "Data Source=" + db_.Path() + ";User ID=kelo;Password={" + passwordInRiferimenti + "}";

    struct Caso {
        const char* evento;
        std::size_t riempimento;      // the program's "x" before the connect string
        std::string riferimenti;      // how the program writes the password
        std::string inizioTesto;      // the failure text's start (the bound and a little more)
        std::uintmax_t totale;        // the size of the whole failure text
        std::size_t fine;             // where the text shown ends
        std::string passwordNelTesto; // the password as the text holds it, hidden
    };
    const std::string passwordNelTesto = "{" + ComeTestoXml(password) + "}";
    const std::string passwordConRiferimenti = "{" + passwordInRiferimenti + "}";
    const std::size_t passwordXml = connessioneXml.find(passwordNelTesto);
    ASSERT_NE(passwordXml, std::string::npos);
    const auto delProgramma = [&](std::size_t riempimento, const std::string& scritta) {
        return inizio + std::string(riempimento, 'x') + scritta + std::string(limite, 'y');
    };
    const std::uintmax_t programma = inizio.size() + connessioneXml.size() + (std::uintmax_t{8} << 20);
    // The bound falls in the middle of the password: the text runs on to the password's end.
    const std::size_t aCavallo = limite - inizio.size() - passwordXml - 5;
    // So it does when the password is written with references, however far it runs past the
    // bound: the bound falls after its first few characters.
    const std::size_t aCavalloRiferimenti = limite - inizio.size() - passwordXml - 30;
    const std::vector<Caso> casi = {
        {"PROGRAMMA", 0, "", delProgramma(0, connessioneXml), programma, limite, passwordNelTesto},
        {"PROGRAMMA", aCavallo, "", delProgramma(aCavallo, connessioneXml), programma + aCavallo,
         limite - 5 + passwordNelTesto.size(), passwordNelTesto},
        {"PROGRAMMA", aCavalloRiferimenti, "decimali",
         delProgramma(aCavalloRiferimenti, connessioneInRiferimenti),
         inizio.size() + aCavalloRiferimenti + connessioneInRiferimenti.size() + (std::uintmax_t{8} << 20),
         limite - 30 + passwordConRiferimenti.size(), passwordConRiferimenti},
        {"LIBRERIA", 0, "", inizio + std::string(limite, 'z'), inizio.size() + (std::uintmax_t{1} << 20),
         limite, passwordNelTesto},
    };
    const std::string log = env_.GetFileLogUtente();
    for (const Caso& caso : casi) {
        SCOPED_TRACE(std::string(caso.evento) + " " + std::to_string(caso.riempimento) + " " +
                     caso.riferimenti);
        std::error_code ec;
        const std::uintmax_t logPrima = fs::exists(log) ? fs::file_size(log, ec) : 0;
        TKLGestorePlugInCST runner(Manager(), caso.evento, 0);
        runner.Parametri().Aggiungi("modo", "errore_lungo");
        runner.Parametri().Aggiungi("riempimento", static_cast<int>(caso.riempimento));
        runner.Parametri().Aggiungi("riferimenti", caso.riferimenti);
        const std::string errore = Errore(runner);
        std::string mostrato = caso.inizioTesto.substr(0, caso.fine);
        if (const std::size_t pos = mostrato.find(caso.passwordNelTesto); pos != std::string::npos)
            mostrato.replace(pos, caso.passwordNelTesto.size(), "***");
        const std::string atteso = std::string("ERRORE IN GestisciEventoPlugIn di: Plug-in ") +
                                   (caso.evento[0] == 'P' ? "1" : "2") + "\r\n" + mostrato +
                                   "\r\n[TESTO TRONCATO: RIPORTATI I PRIMI " + std::to_string(caso.fine) +
                                   " BYTE DI " + std::to_string(caso.totale) + "]\r\n";
        EXPECT_LT(errore.size(), limite + 200);
        EXPECT_TRUE(errore == atteso)
            << "got the " << errore.size() << " bytes ..."
            << errore.substr(errore.size() - std::min<std::size_t>(errore.size(), 160)) << "\nexpected the "
            << atteso.size() << " bytes ..."
            << atteso.substr(atteso.size() - std::min<std::size_t>(atteso.size(), 160));
        EXPECT_EQ(PezziIn(errore, pezzi), std::vector<std::string>{});
        EXPECT_EQ(PezziIn(ConRiferimentiLetti(errore), pezzi), std::vector<std::string>{});
        // The error log grows by the shown text, not by the whole.
        EXPECT_LT(fs::file_size(log) - logPrima, 4 * limite);
        EXPECT_EQ(PezziIn(fixtures::ReadFile(log), pezzi), std::vector<std::string>{});
        EXPECT_EQ(PezziIn(ConRiferimentiLetti(fixtures::ReadFile(log)), pezzi), std::vector<std::string>{});
        EXPECT_EQ(Rimasti(), std::vector<std::string>{});
    }
}

} // namespace
