// The print spoolers: the in-memory one opens and reads the printers it holds, fails the
// unreachable and unreadable ones with their texts and counts the opens; the system's one lists
// only printers it can open and read, and refuses a name it does not know.
#include "platform/rtl/PrintSpooler.h"

#include <gtest/gtest.h>

namespace {

TEST(MemoryPrintSpooler, PrintersOpenAndReadOrFailWithTheirTexts) {
    rtl::MemoryPrintSpooler s;
    rtl::DevMode mode;
    mode.dmOrientation = 2;
    s.Add({"HP", "drv", "usb://HP", mode});
    s.AddUnreachable("Spento", "non in linea");
    s.AddUnreadable("Chiuso", "accesso negato");
    s.Add({"Senza modo", "drv", "lpd://x", std::nullopt});
    EXPECT_EQ(s.Printers(), (std::vector<std::string>{"HP", "Spento", "Chiuso", "Senza modo"}));
    EXPECT_EQ(s.DefaultPrinter(), "HP");
    s.SetDefault("Chiuso");
    EXPECT_EQ(s.DefaultPrinter(), "Chiuso");

    std::string errore;
    auto h = s.OpenPrinter("HP", errore);
    ASSERT_TRUE(h.has_value());
    auto info = s.GetPrinter(*h, errore);
    ASSERT_TRUE(info.has_value());
    EXPECT_EQ(info->portName, "usb://HP");
    EXPECT_EQ(info->devMode->dmOrientation, 2);
    s.ClosePrinter(*h);
    EXPECT_FALSE(s.GetPrinter(*h, errore).has_value());

    EXPECT_FALSE(s.OpenPrinter("Spento", errore).has_value());
    EXPECT_EQ(errore, "non in linea");
    h = s.OpenPrinter("Chiuso", errore);
    ASSERT_TRUE(h.has_value());
    EXPECT_FALSE(s.GetPrinter(*h, errore).has_value());
    EXPECT_EQ(errore, "accesso negato");
    EXPECT_FALSE(s.OpenPrinter("Nessuna", errore).has_value());
    h = s.OpenPrinter("Senza modo", errore);
    ASSERT_TRUE(h.has_value());
    EXPECT_FALSE(s.GetPrinter(*h, errore)->devMode.has_value());
    EXPECT_EQ(s.Opens("HP"), 1);
    EXPECT_EQ(s.Opens("Spento"), 1);
}

// Whatever this machine's printing system holds (nothing without CUPS or without a server), its
// list and its answers agree.
TEST(SystemPrintSpooler, ListsOnlyPrintersItCanReadAndRefusesAnUnknownName) {
    auto spooler = rtl::SystemPrintSpooler();
    ASSERT_EQ(spooler, rtl::SystemPrintSpooler());
    for (const std::string& nome : spooler->Printers()) {
        SCOPED_TRACE(nome);
        std::string errore;
        auto h = spooler->OpenPrinter(nome, errore);
        ASSERT_TRUE(h.has_value()) << errore;
        auto info = spooler->GetPrinter(*h, errore);
        ASSERT_TRUE(info.has_value()) << errore;
        EXPECT_EQ(info->printerName, nome);
        ASSERT_TRUE(info->devMode.has_value());
        EXPECT_EQ(info->devMode->dmDeviceName, nome);
        spooler->ClosePrinter(*h);
    }
    const std::string predefinita = spooler->DefaultPrinter();
    if (!predefinita.empty()) {
        const auto elenco = spooler->Printers();
        EXPECT_NE(std::find(elenco.begin(), elenco.end(), predefinita), elenco.end());
    }
    std::string errore;
    EXPECT_FALSE(spooler->OpenPrinter("nessuna stampante con questo nome \x01", errore).has_value());
    EXPECT_FALSE(errore.empty());
}

} // namespace
