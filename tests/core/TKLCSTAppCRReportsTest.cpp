// The report objects: opening a report on the test print server with the primary connection's
// connect string (its password never in the trace), the parameters set by the server's type
// code, the failures of an opening by mode, the release of the report, the printer choice over
// an in-memory spooler (the names of a device mode cut to 32 characters), and the objects made
// and freed with the connection manager.
#include "core/TKLCSTAppCRReports.h"
#include "core/CacheProva.h"
#include "core/FakeReportServerProva.h"
#include "core/KLExcW9.h"
#include "core/ReportTraceLogProva.h"
#include "core/TKLGestoreCRApplication.h"
#include "core/TPrinter.h"
#include "platform/rtl/Format.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using reporttest::FakeReportServer;
using reporttest::ReportSalvato;

// Makes a spooler entry whose name, driver and orientation the caller chooses. The paper is always
// size 9, 2970 by 2100, unlike the size 8 of the saved reports, so a test can see whether a
// setting came from the printer or from the report. `campi` says which settings the device mode
// flags as present, and that decides what is later written to the report.
rtl::PrinterInfo Stampante(const std::string& nome, const std::string& driver, int16_t orientamento,
                           uint32_t campi = rtl::DM_ORIENTATION | rtl::DM_PAPERSIZE) {
    rtl::DevMode mode;
    mode.dmDeviceName = nome;
    mode.dmFields = campi;
    mode.dmOrientation = orientamento;
    mode.dmPaperSize = 9;
    mode.dmPaperLength = 2970;
    mode.dmPaperWidth = 2100;
    mode.dmSpecVersion = 0x401;
    return {nome, driver, "usb://" + nome, mode};
}

// The text of the KLExcW9 a call raises with message `numero` ("" when none is raised).
template <class F> std::string Testo(int numero, F chiamata) {
    try {
        chiamata();
    } catch (const KLExcW9& e) {
        // Another message number is returned as text rather than as "", so a test that searches
        // for its own message fails and prints the number that came instead. Exceptions of other
        // types are not caught and fail the test by themselves.
        return e.Messaggio() == numero ? std::string(e.what()) : "message " + std::to_string(e.Messaggio());
    }
    return "";
}

// A complete setting for one report object: database, connection, environment, printers, company
// and print server. Members are built in the order declared, and the report object stands last
// because it receives the addresses of those before it. It is therefore destroyed first, while the
// server that counts its releases still exists.
struct MondoReport {
    explicit MondoReport(bool interattivo = false) {
        db.Open(kl);
        // The report object already holds the environment's address at this point, since member
        // initialisers run before this body. The mode set here still applies because it is looked
        // at when an opening fails.
        env.set_fg_esecuzione(interattivo ? KLtyModalitaAPPENV::tymodInterattivo
                                          : KLtyModalitaAPPENV::tymodBatch);
        // This printer and "Etichette" are known to the spooler but cannot be used, and the name
        // search is expected to pass over both.
        spooler->AddUnreadable("Ufficio", "accesso negato");
        // "HP" is also the beginning of "HP Laser", which gives the name search two candidates to
        // choose between. Their orientations differ, 1 and 2, so the printer that was read can be
        // recognised by its settings.
        spooler->Add(Stampante("HP", "hp generic", 1));
        spooler->Add(Stampante("HP Laser", "hpcups", 2));
        spooler->AddUnreachable("Etichette", "stampante non in linea");
        spooler->SetDefault("HP");
        ReportSalvato r;
        r.printer = "HP Laser";
        r.driver = "hpcups";
        r.port = "usb://HP Laser";
        r.orientation = 1;
        r.paperSize = 8;
        r.duplex = 2;
        r.source = 7;
        // Each parameter carries the server's type code. The parameter test shows what the codes
        // lead to: 3 is written as an integer, 7 as a double, 9 and 15 as dates, 11 as text, and
        // 20 as text too.
        r.parametri = {{"UtenteStampa", 11}, {"Anno", 3},  {"Sconto", 7}, {"Dal", 9},
                       {"Al", 15},           {"Nota", 11}, {"Altro", 20}};
        fake->server.reports["ordini.rpt"] = r;
        // The same report is stored twice more under other names: first without a printer, then
        // with "Plotter", which the spooler does not have. The page settings stay as they were, so
        // the three differ only in the printer they name.
        r.printer.clear();
        r.driver.clear();
        r.port.clear();
        fake->server.reports["senza_stampante.rpt"] = r;
        r.printer = "Plotter";
        fake->server.reports["plotter.rpt"] = r;
    }

    fixtures::TestDatabase db;
    KLDatabase kl;
    KLAPPENV env;
    std::shared_ptr<rtl::MemoryPrintSpooler> spooler = std::make_shared<rtl::MemoryPrintSpooler>();
    TPrinter printer{spooler};
    TKLGesDatiAziendali company{&kl, &env, &printer};
    // Held by pointer so that a test can take the server away and open a report without one.
    std::unique_ptr<FakeReportServer> fake = std::make_unique<FakeReportServer>();
    std::unique_ptr<TKLCSTAppCRReports> reports =
        std::make_unique<TKLCSTAppCRReports>(&kl, &company, &env, nullptr, &printer);
};

TEST(ReportObjects, AReportOpensWithTheConnectStringAndItsPasswordStaysOutOfTheTrace) {
    reporttest::TraceLog log;
    MondoReport m;
    // Opens the connection again on the same database, now with a connect string that holds a
    // password. The trace log was created before, so it catches what the opening of the report
    // writes.
    m.kl.OpenFromSubParameters("Provider=KELO;User ID=sa;Password=Segreta1;", m.db.Path());
    EXPECT_EQ(m.reports->GetCRPrintJob(TKLTipoMessaggioRPT::tyecRaise, "ordini.rpt"), 1);
    ASSERT_TRUE(m.reports->ReportIsOpen());
    EXPECT_EQ(m.fake->server.report, "ordini.rpt");
    EXPECT_EQ(m.fake->server.connectionString, m.kl.ConnectString());
    EXPECT_NE(m.fake->server.connectionString.find("Password=Segreta1"), std::string::npos);
    const std::string traccia = log.Text();
    EXPECT_EQ(traccia.find("Segreta1"), std::string::npos) << traccia;
    // The masked line is looked for as well, because a trace that contained nothing at all would
    // also pass the check that the password is absent.
    EXPECT_NE(traccia.find("Pre TReportKelo.Set_ConnectionString:Provider=KELO;User ID=sa;Password=***"),
              std::string::npos)
        << traccia;
    EXPECT_EQ(m.reports->FrptPrinterName, "HP Laser");
    EXPECT_EQ(m.reports->FrptPaperSize, 8);
    EXPECT_EQ(m.reports->FrptPaperSource, 7);
    // The printing user is the company's current user.
    ASSERT_EQ(m.reports->ListaParametri().Count(), 1);
    EXPECT_EQ(m.reports->ListaParametri().Parametro(0)->nome, "UtenteStampa");
    // The user is the last thing an opening writes to the server. The printer tests below rely on
    // this when they drop the final write to look at the page settings alone.
    EXPECT_EQ(m.fake->server.scritture.back(), "String:UtenteStampa=" + m.company.KLUserName());
    // Under the system's authentication the string starts with the integrated-security item.
    m.kl.Params().trusted = true;
    // The report is opened a second time because the connect string reaches the server during an
    // opening; changing the connection alone would not alter what the server was given.
    m.reports->GetCRPrintJob(TKLTipoMessaggioRPT::tyecRaise, "ordini.rpt");
    EXPECT_EQ(m.fake->server.connectionString, "integrated security=sspi;" + m.kl.ConnectString());
}

TEST(ReportObjects, ParametersArePassedByTheServersTypeCode) {
    MondoReport m;
    m.reports->GetCRPrintJob(TKLTipoMessaggioRPT::tyecRaise, "ordini.rpt");
    const rtl::TDateTime giorno = rtl::EncodeDate(2023, 3, 15);
    // The type code of the parameter decides how a value is written, not the type of the value. So
    // 2.5 becomes "Double:Sconto=2.500000" but "String:Nota=2.5", the text "7" becomes an integer
    // for Anno, and a date given as text becomes a date for Al.
    const struct {
        const char* nome;
        rtl::Variant valore;
        std::string scritto; // "" when nothing reaches the server
    } casi[] = {
        {"Anno", rtl::Variant(2024), "Int:Anno=2024"},
        {"Anno", rtl::Variant("7"), "Int:Anno=7"},
        {"Sconto", rtl::Variant(2.5), "Double:Sconto=2.500000"},
        {"Dal", rtl::Variant::FromDate(giorno), "Date:Dal=" + std::to_string(giorno)},
        {"Al", rtl::Variant(rtl::DateToStr(giorno)), "Date:Al=" + std::to_string(giorno)},
        {"Nota", rtl::Variant(42), "String:Nota=42"},
        {"Nota", rtl::Variant(2.5), "String:Nota=2.5"},
        {"Nota", rtl::Variant::FromDate(giorno), "String:Nota=" + rtl::DateToStr(giorno)},
        {"Altro", rtl::Variant("x"), "String:Altro=x"},
        {"Manca", rtl::Variant(1), ""},
    };
    // Starts at 1, not 0, because the opening has already recorded the printing user.
    int registrati = m.reports->ListaParametri().Count();
    for (const auto& c : casi) {
        SCOPED_TRACE(c.nome + (" " + c.scritto));
        const size_t prima = m.fake->server.scritture.size();
        m.reports->ImpostaParametro(c.nome, c.valore);
        if (c.scritto.empty()) {
            // A name the report does not have is passed over in silence: no exception, no write
            // and no entry in the list.
            EXPECT_EQ(m.fake->server.scritture.size(), prima);
            EXPECT_EQ(m.reports->ListaParametri().Count(), registrati);
        } else {
            ASSERT_EQ(m.fake->server.scritture.size(), prima + 1);
            EXPECT_EQ(m.fake->server.scritture.back(), c.scritto);
            // Each successful call adds an entry, even when the name is already there. Anno and
            // Nota come up more than once, and the nine values written bring the list from 1 to
            // 10.
            ASSERT_EQ(m.reports->ListaParametri().Count(), ++registrati);
            EXPECT_EQ(m.reports->ListaParametri().Parametro(registrati - 1)->nome, c.nome);
        }
    }
    // A value of no use for its type: 112750 with the name and the value, nothing recorded.
    const std::string errore =
        Testo(112750, [&] { m.reports->ImpostaParametro("Anno", rtl::Variant("abc")); });
    EXPECT_NE(errore.find("Anno-abc"), std::string::npos) << errore;
    EXPECT_EQ(m.reports->ListaParametri().Count(), registrati);
    // Without an open report nothing happens.
    MondoReport chiuso;
    chiuso.reports->ImpostaParametro("Anno", rtl::Variant(1));
    EXPECT_EQ(chiuso.reports->ListaParametri().Count(), 0);
}

// A failed opening: raised in batch or when asked, shown through the handler when there is one,
// silent otherwise; in every case the object is closed and the result is 0.
TEST(ReportObjects, AFailedOpeningIsReportedByModeAndLeavesTheObjectClosed) {
    const struct {
        const char* nome;
        bool interattivo;
        TKLTipoMessaggioRPT tipo;
        bool gestore;
        bool solleva;
    } casi[] = {
        {"batch", false, TKLTipoMessaggioRPT::tyecMessaggio, true, true},
        {"raise asked", true, TKLTipoMessaggioRPT::tyecRaise, true, true},
        {"interactive with handler", true, TKLTipoMessaggioRPT::tyecMessaggio, true, false},
        {"interactive without handler", true, TKLTipoMessaggioRPT::tyecMessaggio, false, false},
    };
    for (const auto& c : casi) {
        SCOPED_TRACE(c.nome);
        MondoReport m(c.interattivo);
        std::vector<std::string> mostrati;
        if (c.gestore)
            m.reports->OnMessageDlg = [&](int messaggio, const std::vector<rtl::Variant>& parametri,
                                          KLTipoDialogo tipo, uint32_t pulsanti, int help) -> uint16_t {
                // Packs the handler's arguments into one text: message number, first parameter,
                // whether the kind is an error, buttons and help number. A single comparison then
                // covers them all, and the length of the list shows how often the handler was
                // called.
                mostrati.push_back(std::to_string(messaggio) + "|" + parametri.at(0).AsString() + "|" +
                                   std::to_string(tipo == KLTipoDialogo::mtError) + "|" +
                                   std::to_string(pulsanti) + "|" + std::to_string(help));
                return 0;
            };
        // No opening returns 99, so finding 0 afterwards proves that the call returned a result
        // and did not leave the variable untouched.
        uint16_t risultato = 99;
        const std::string errore =
            Testo(101057, [&] { risultato = m.reports->GetCRPrintJob(c.tipo, "manca.rpt"); });
        // The file name appears twice: first as the report asked for, then inside the server's own
        // error text, which is appended to it.
        const std::string argomento = "manca.rpt report inesistente: manca.rpt";
        if (c.solleva) {
            EXPECT_NE(errore.find("ERRORE APERTURA REPORT " + argomento), std::string::npos) << errore;
            EXPECT_TRUE(mostrati.empty());
        } else {
            EXPECT_EQ(errore, "");
            EXPECT_EQ(risultato, 0);
            const std::vector<std::string> attesi{"101057|" + argomento + "|1|" +
                                                  std::to_string(mbOK | mbCancel) + "|0"};
            // Without a handler the expected list is empty: the failure then shows only in the
            // result 0 and in the closed object.
            EXPECT_EQ(mostrati, c.gestore ? attesi : std::vector<std::string>{});
        }
        EXPECT_FALSE(m.reports->ReportIsOpen());
    }
}

TEST(ReportObjects, WithoutAPrintServerTheOpeningFailsWithClassNotRegistered) {
    MondoReport m;
    // The server goes before the opening. The call asks for a message and not for an exception,
    // yet the failure is raised, because this setting runs in batch mode.
    m.fake.reset();
    const std::string errore =
        Testo(101057, [&] { m.reports->GetCRPrintJob(TKLTipoMessaggioRPT::tyecMessaggio, "ordini.rpt"); });
    EXPECT_NE(errore.find("ERRORE APERTURA REPORT ordini.rpt Class not registered"), std::string::npos)
        << errore;
    EXPECT_FALSE(m.reports->ReportIsOpen());
}

TEST(ReportObjects, TheReportIsReleasedOnceWhenAnotherOpensAndWhenTheObjectGoes) {
    MondoReport m;
    m.reports->GetCRPrintJob(TKLTipoMessaggioRPT::tyecRaise, "ordini.rpt");
    EXPECT_EQ(m.fake->server.liberazioni, 0);
    m.reports->ImpostaParametro("Anno", rtl::Variant(1));
    m.reports->GetCRPrintJob(TKLTipoMessaggioRPT::tyecRaise, "ordini.rpt");
    // Opening again releases the previous report first, even when it is the same file. One release
    // after two openings means that the second report is still held.
    EXPECT_EQ(m.fake->server.liberazioni, 1);
    // The parameters of the report released are gone with it.
    EXPECT_EQ(m.reports->ListaParametri().Count(), 1);
    EXPECT_EQ(m.reports->Zoom(), 100);
    m.reports.reset();
    EXPECT_EQ(m.fake->server.liberazioni, 2);
    // The release count shows that each report was let go; this shows that no other reference to
    // the server's objects is left over.
    EXPECT_EQ(m.fake->server.riferimenti, 0u);
}

// ---------------------------------------------------------------- the printer choice

TEST(ReportPrinters, AWantedNameFindsTheExactPrinterElseTheLongestOneItHolds) {
    // Case is ignored and the spooler's own spelling is returned. "HP Laser (USB001)" contains
    // both "HP" and "HP Laser", and the longer one wins; "HP (LPT1)" contains only "HP". The names
    // built on the two printers that cannot be used give an empty text, like a name that is
    // unknown.
    const struct {
        const char* cercata;
        const char* trovata;
    } casi[] = {
        {"HP Laser", "HP Laser"},
        {"hp laser", "HP Laser"},
        {"HP Laser (USB001)", "HP Laser"},
        {"HP (LPT1)", "HP"},
        {"Ufficio piano 2", ""},
        {"Etichette grandi", ""},
        {"Canon", ""},
    };
    MondoReport m;
    for (const auto& c : casi) {
        SCOPED_TRACE(c.cercata);
        EXPECT_EQ(m.reports->CercaStampante(c.cercata), c.trovata);
    }
}

TEST(ReportPrinters, APrinterIsReadFromTheSpoolerOnceAndAnUnknownOneRaises108649) {
    MondoReport m;
    TKLCSTCRDeviceMode dm(&m.env, &m.printer);
    m.reports->SetImpostazioniDeviceModeDaStampante(dm, "HP Laser", true);
    m.reports->SetImpostazioniDeviceModeDaStampante(dm, "HP Laser", true);
    // The second call was answered from the cache, so the printer was opened only once.
    EXPECT_EQ(m.spooler->Opens("HP Laser"), 1);
    EXPECT_EQ(dm.FDevice, "HP Laser");
    EXPECT_EQ(dm.FDriver, "hpcups");
    EXPECT_EQ(dm.FDevMode.dmOrientation, 2);
    EXPECT_EQ(m.reports->DeviceModeDefault().count("HP Laser"), 1u);
    // Without replacing, only the name, driver and versions are taken.
    TKLCSTCRDeviceMode solo(&m.env, &m.printer);
    m.reports->SetImpostazioniDeviceModeDaStampante(solo, "HP", false);
    EXPECT_EQ(solo.FDevice, "HP");
    EXPECT_EQ(solo.FDevMode.dmSpecVersion, 0x401);
    // The printer's orientation is 1, but the settings keep their initial 0 because the page
    // settings were not to be replaced.
    EXPECT_EQ(solo.FDevMode.dmOrientation, 0);

    const std::string errore =
        Testo(108649, [&] { m.reports->SetImpostazioniDeviceModeDaStampante(dm, "Etichette", true); });
    EXPECT_NE(errore.find("Stampante 'Etichette - stampante non in linea' non presente nel sistema"),
              std::string::npos)
        << errore;
    // A failed read leaves nothing in the cache.
    EXPECT_EQ(m.reports->DeviceModeDefault().count("Etichette"), 0u);
}

// A device mode holds 32 characters of the device name and of the form name: a printer's are cut
// to them when its settings are read (the printer's own name stays whole), and what is written to
// the printer object is the same 32 characters, a character never split.
TEST(ReportPrinters, DeviceAndFormNamesAreCutTo32CharactersWhenAPrinterIsRead) {
    const std::string trentadue = "Stampante del magazzino centrale"; // 32 characters
    // All characters here take one byte, so the size in bytes is also the number of characters.
    // The cases below depend on this length and would lose their meaning if the text were edited.
    ASSERT_EQ(trentadue.size(), 32u);
    // With 31 characters in front, the two-byte letter is character 32 and covers bytes 32 and 33.
    // A cut made after 32 bytes would split it, while a cut by characters keeps it whole.
    const std::string trentuno = trentadue.substr(0, 31);
    const struct {
        std::string nome; // device name and form name of the printer's device mode
        std::string letto;
    } casi[] = {
        {"HP", "HP"},
        {trentadue, trentadue},
        {trentadue + "!", trentadue},
        {trentuno + "\xc3\xa8 pi\xc3\xb9 avanti", trentuno + "\xc3\xa8"}, // a two-byte 32nd character
        {"Ufficio \xc3\xa8\xc3\xa8\xc3\xa8\xc3\xa8\xc3\xa8\xc3\xa8\xc3\xa8\xc3\xa8 "
         "amministrazione e contabilit\xc3\xa0",
         "Ufficio \xc3\xa8\xc3\xa8\xc3\xa8\xc3\xa8\xc3\xa8\xc3\xa8\xc3\xa8\xc3\xa8 "
         "amministrazione"},
    };
    for (const auto& c : casi) {
        SCOPED_TRACE(c.nome);
        MondoReport m;
        // The prefix keeps the printer's own name different from the name in its device mode, so
        // the two can be checked separately, and it avoids a second printer called "HP" in the
        // first case.
        const std::string stampante = "Lunga " + c.nome;
        rtl::PrinterInfo info = Stampante(stampante, "generic", 1);
        info.devMode->dmDeviceName = c.nome;
        info.devMode->dmFormName = c.nome;
        m.spooler->Add(info);

        TKLCSTCRDeviceMode dm(&m.env, &m.printer);
        KLCacheDeviceMode cache;
        std::string errore;
        ASSERT_TRUE(ReadPrinterInfo(dm, cache, errore, stampante)) << errore;
        EXPECT_EQ(dm.FDevice, stampante) << "the printer's name is not cut";
        EXPECT_EQ(dm.FDevMode.dmDeviceName, c.letto);
        EXPECT_EQ(dm.FDevMode.dmFormName, c.letto);
        ASSERT_EQ(cache.count(stampante), 1u);
        // The cached settings are already cut, so a later reader gets the short names without
        // cutting them again.
        EXPECT_EQ(cache.at(stampante)->FDevMode, dm.FDevMode) << "the cache keeps what was read";

        // Read again from the cache: the same names.
        TKLCSTCRDeviceMode ancora(&m.env, &m.printer);
        ASSERT_TRUE(ReadPrinterInfo(ancora, cache, errore, stampante));
        EXPECT_EQ(ancora.FDevMode.dmDeviceName, c.letto);
        // Still one opening, although the settings were read twice: the second reading came from
        // the cache passed in.
        EXPECT_EQ(m.spooler->Opens(stampante), 1);

        // Written to the printer object: the same 32 characters, however long the names were set.
        dm.FDevMode.dmDeviceName = c.nome;
        // Puts the uncut names back into the working settings. What follows therefore tests the
        // cut made on writing, which the one made on reading would otherwise hide.
        dm.FDevMode.dmFormName = c.nome;
        dm.SetToPrinter();
        std::string device, driver, port;
        rtl::DevMode* scritto = nullptr;
        m.printer.GetPrinter(device, driver, port, scritto);
        ASSERT_NE(scritto, nullptr);
        EXPECT_EQ(scritto->dmDeviceName, c.letto);
        EXPECT_EQ(scritto->dmFormName, c.letto);
    }
}

TEST(ReportPrinters, AReportNamingAPrinterPrintsThereWithItsPageSettings) {
    MondoReport m;
    m.reports->GetCRPrintJob(TKLTipoMessaggioRPT::tyecRaise, "ordini.rpt");
    EXPECT_EQ(m.printer.Printers()[static_cast<size_t>(m.printer.PrinterIndex())], "HP Laser");
    const TKLCSTCRDeviceMode& dm = m.reports->KLDeviceMode();
    EXPECT_EQ(dm.FDevice, "HP Laser");
    // The printer itself has orientation 2 and paper size 9. The report's saved 1 and 8 must
    // replace them once the printer has been read.
    EXPECT_EQ(dm.FDevMode.dmOrientation, 1); // the report's
    EXPECT_EQ(dm.FDevMode.dmPaperSize, 8);
    // The printer object's current printer prints with the working settings.
    std::string device, driver, port;
    rtl::DevMode* mode = nullptr;
    m.printer.GetPrinter(device, driver, port, mode);
    EXPECT_EQ(device, "HP Laser");
    EXPECT_EQ(*mode, dm.FDevMode);
    // Orientation and paper size are flagged: both go to the report, with the kind and the page.
    const std::vector<std::string> attese{"PaperOrientation=1", "PaperSize=8", "TipoStampa=standard",
                                          "PageContentHeight=2970", "PageContentWidth=2100"};
    // Leaves out the last write, which is the printing user's parameter. Everything before it
    // concerns the page, and the order of those writes is part of what is checked.
    std::vector<std::string> pagina(m.fake->server.scritture.begin(), m.fake->server.scritture.end() - 1);
    EXPECT_EQ(pagina, attese);
}

TEST(ReportPrinters, AReportNamingNoPrinterPrintsOnTheSystemPrinterWithTheReportsPageSettings) {
    MondoReport m;
    // Gives "HP" a device mode that flags the orientation only. With the entry made by the
    // constructor, which flags the paper size too, a PaperSize write would be expected below.
    m.spooler->Add(Stampante("HP", "hp generic", 1, rtl::DM_ORIENTATION));
    // Set before the opening and still in force after it: the print kind written is
    // "etichette_esterna" in place of the "standard" of the test above.
    m.reports->KLDeviceMode().FTipoStampa = 2;
    m.reports->GetCRPrintJob(TKLTipoMessaggioRPT::tyecRaise, "senza_stampante.rpt");
    const TKLCSTCRDeviceMode& dm = m.reports->KLDeviceMode();
    EXPECT_EQ(dm.FDevice, "HP");
    EXPECT_EQ(dm.FDriver, "hp generic");
    EXPECT_EQ(dm.FPort, "usb://HP");
    EXPECT_EQ(dm.FDevMode.dmDeviceName, "HP");
    EXPECT_EQ(dm.FDevMode.dmOrientation, 1);
    // The working settings take paper size 8, duplex 2 and source 7 from the report even though
    // the printer does not flag them. The flags limit only what is written back to the report, as
    // the list of writes below shows.
    EXPECT_EQ(dm.FDevMode.dmPaperSize, 8);
    EXPECT_EQ(dm.FDevMode.dmDuplex, 2);
    EXPECT_EQ(dm.FDevMode.dmDefaultSource, 7);
    EXPECT_EQ(m.printer.Printers()[static_cast<size_t>(m.printer.PrinterIndex())], "HP");
    // Only the orientation is flagged: paper size, duplex, source and collate stay unwritten.
    const std::vector<std::string> attese{"PaperOrientation=1", "TipoStampa=etichette_esterna",
                                          "PageContentHeight=2970", "PageContentWidth=2100"};
    std::vector<std::string> pagina(m.fake->server.scritture.begin(), m.fake->server.scritture.end() - 1);
    EXPECT_EQ(pagina, attese);
}

TEST(ReportPrinters, APrinterNotInstalledEndsTheChoiceWith108651AndNoOtherPrinterIsUsed) {
    MondoReport m;
    const std::string errore =
        Testo(101057, [&] { m.reports->GetCRPrintJob(TKLTipoMessaggioRPT::tyecRaise, "plotter.rpt"); });
    // The choice of printer runs inside the opening, so its failure arrives wrapped in the
    // opening's message 101057. The texts of the inner errors are kept in it, down to the name of
    // the printer.
    EXPECT_NE(errore.find("Errore nell'impostazione della stampante di processo"), std::string::npos)
        << errore;
    // The closing quote is left out of the search because a reason can follow the name inside the
    // quotes, as with 'Etichette - stampante non in linea'.
    EXPECT_NE(errore.find("Stampante 'Plotter"), std::string::npos) << errore;
    EXPECT_FALSE(m.reports->ReportIsOpen());
    EXPECT_EQ(m.printer.Printers()[static_cast<size_t>(m.printer.PrinterIndex())], "HP"); // still the default
}

// ---------------------------------------------------------------- with the connection manager

TEST(ReportObjectsManager, EveryConnectMakesTheReportObjectsAndTheNextOneFreesThem) {
    cachetest::InterpreterPath interprete;
    fixtures::TestDatabase db;
    auto manager = std::make_unique<TKLGestoreConnessioni>(nullptr, nullptr, nullptr, nullptr, nullptr,
                                                           nullptr, nullptr, nullptr, true, "");
    // Three connects on one manager, so that the second and the third each find report objects
    // from the one before, and the last set is left for the manager's own destruction.
    for (int connessione = 0; connessione < 3; ++connessione) {
        manager->InizializzaLocalDB("", db.Path());
        TKLCSTAppCRReports* reports = manager->KLCSTAppCRReports();
        ASSERT_NE(reports, nullptr);
        // The report object works with the manager's own printer object and primary connection, so
        // a printer chosen for a report is the one the rest of the program sees through the
        // manager.
        EXPECT_EQ(reports->Stampante(), manager->Stampante());
        EXPECT_EQ(reports->ConnessionePrimaria(), manager->ConnessionePrimaria());
        // Connecting makes the report objects but no report application, and no report is open
        // yet.
        EXPECT_EQ(manager->GestoreCRApplication()->CRApplication(), nullptr);
        EXPECT_FALSE(reports->ReportIsOpen());
    }
    manager.reset(); // AddressSanitizer reports whatever a connect left behind
}

} // namespace
