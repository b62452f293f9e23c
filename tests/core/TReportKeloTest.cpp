// The print-server client: each member between its "Pre" and "Post" trace lines with the value
// behind the colon; booleans sent as -1/0; a failing member leaves its "Pre" line alone and
// raises the server's text; without a registered server the first call fails after its "Pre"
// line; the connection string's password never reaches the trace.
#include "core/TReportKelo.h"
#include "core/FakeReportServerProva.h"
#include "core/ReportTraceLogProva.h"
#include "platform/rtl/Exception.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

using reporttest::FakeReportServer;
using reporttest::TraceLog;

struct CasoMembro {
    const char* nome;
    std::function<void(TReportKelo&)> chiamata;
    const char* righe; // the Pre and Post messages, each followed by a line break
};

class ReportKeloTest : public ::testing::Test {
protected:
    void SetUp() override {
        reporttest::ReportSalvato r;
        r.printer = "HP Laser";
        r.driver = "hpcups";
        r.port = "usb://HP";
        r.paperSize = 9;
        r.parametri = {{"UtenteStampa", 11}, {"Anno", 3}};
        fake_.server.reports["ordini.rpt"] = r;
    }
    TraceLog log_;
    FakeReportServer fake_;
};

TEST_F(ReportKeloTest, EachMemberWritesItsPreAndPostLinesWithTheValues) {
    const CasoMembro casi[] = {
        {"SetReport", [](TReportKelo& c) { c.SetReport("ordini.rpt"); },
         "Pre TReportKelo.SetReport:ordini.rpt\nPost TReportKelo.SetReport\n"},
        {"PrinterName", [](TReportKelo& c) { EXPECT_EQ(c.PrinterName(), "HP Laser"); },
         "Pre TReportKelo.Get_PrinterName\nPost TReportKelo.Get_PrinterName:HP Laser\n"},
        {"DriverName", [](TReportKelo& c) { EXPECT_EQ(c.DriverName(), "hpcups"); },
         "Pre TReportKelo.Ger_DriverName\nPost TReportKelo.Ger_DriverName:hpcups\n"},
        {"PaperSize", [](TReportKelo& c) { EXPECT_EQ(c.PaperSize(), 9); },
         "Pre TReportKelo.Get_PaperSize\nPost TReportKelo.Get_PaperSize:9\n"},
        {"SetCollate", [](TReportKelo& c) { c.SetCollate(true); },
         "Pre TReportKelo.Set_Collate:True\nPost TReportKelo.Set_Collate\n"},
        {"Collate", [](TReportKelo& c) { EXPECT_TRUE(c.Collate()); },
         "Pre TReportKelo.Get_Collate\nPost TReportKelo.Get_Collate:True\n"},
        {"AddParametroReportInt", [](TReportKelo& c) { c.AddParametroReportInt("UtenteStampa", 5); },
         "Pre TReportKelo.AddParametroReportInt:UtenteStampa,5\nPost TReportKelo.AddParametroReportInt\n"},
        {"AddParametroReportDouble", [](TReportKelo& c) { c.AddParametroReportDouble("Sconto", 2.5); },
         "Pre TReportKelo.AddParametroReportDouble:Sconto,2.5\nPost TReportKelo.AddParametroReportDouble\n"},
        {"GetTipoParametro", [](TReportKelo& c) { EXPECT_EQ(c.GetTipoParametro("Manca"), -1); },
         "Pre TReportKelo.GetTipoParametro\nPost TReportKelo.GetTipoParametro:Manca, -1\n"},
        {"SetParentHandle", [](TReportKelo& c) { c.SetParentHandle(int64_t{1} << 40); },
         "Pre TReportKelo.Set_ParentHandle:1099511627776\nPost TReportKelo.Set_ParentHandle\n"},
        {"SetisInteractive", [](TReportKelo& c) { c.SetisInteractive(false); },
         "Pre TReportKelo.Set_isInteractive:False\nPost TReportKelo.Set_isInteractive\n"},
        {"NumberOfRecords", [](TReportKelo& c) { EXPECT_EQ(c.NumberOfRecords(), 12); },
         "Pre TReportKelo.Get_NumberOfRecords\nPost TReportKelo.Get_NumberOfRecords:12\n"},
        {"LiberaReport", [](TReportKelo& c) { c.LiberaReport(); },
         "Pre TReportKelo.LiberaReport\nPost TReportKelo.LiberaReport\n"},
    };
    TReportKelo client;
    for (const CasoMembro& c : casi) {
        SCOPED_TRACE(c.nome);
        const size_t prima = log_.Text().size();
        c.chiamata(client);
        EXPECT_EQ(log_.Text().substr(prima), c.righe);
    }
    EXPECT_EQ(fake_.server.collate, VARIANT_TRUE);
    EXPECT_EQ(fake_.server.parentHandle, int64_t{1} << 40);
    EXPECT_EQ(fake_.server.liberazioni, 1);
}

TEST_F(ReportKeloTest, TheConnectionStringReachesTheServerWholeAndTheTraceMasked) {
    TReportKelo client;
    const std::string testo = "Provider=SQLOLEDB.1;User ID=sa;Password=Segreta1;Data Source=srv";
    client.SetConnectionString(testo);
    EXPECT_EQ(fake_.server.connectionString, testo);
    EXPECT_EQ(client.ConnectionString(), testo);
    const std::string traccia = log_.Text();
    EXPECT_EQ(traccia.find("Segreta1"), std::string::npos) << traccia;
    EXPECT_NE(
        traccia.find("Pre TReportKelo.Set_ConnectionString:Provider=SQLOLEDB.1;User ID=sa;Password=***"),
        std::string::npos)
        << traccia;
}

TEST_F(ReportKeloTest, AFailingMemberLeavesItsPreLineAloneAndRaisesTheServersText) {
    TReportKelo client;
    client.SetReport("ordini.rpt");
    fake_.server.fallisce = "put_PaperSize";
    const size_t prima = log_.Text().size();
    try {
        client.SetPaperSize(9);
        FAIL() << "no exception";
    } catch (const rtl::Exception& e) {
        EXPECT_EQ(std::string(e.what()), "errore del server");
    }
    EXPECT_EQ(log_.Text().substr(prima), "Pre TReportKelo.Set_PaperSize:9\n");
}

TEST(ReportKeloSenzaServer, TheFirstCallFailsAfterItsPreLineWhenNoServerIsRegistered) {
    TraceLog log;
    TReportKelo client;
    try {
        client.SetReport("ordini.rpt");
        FAIL() << "no exception";
    } catch (const rtl::Exception& e) {
        EXPECT_EQ(std::string(e.what()), "Class not registered");
    }
    EXPECT_EQ(log.Text(), "Pre TReportKelo.SetReport:ordini.rpt\n");
}

// A running object of the class is used before a new one is made.
TEST(ReportKeloSenzaServer, ARunningServerObjectIsTakenFirst) {
    reporttest::FakeReportKelo attivo;
    attivo.reports["a.rpt"];
    DWORD cookie = 0;
    ASSERT_EQ(RegisterActiveObject(&attivo, CLSID_ReportKelo, ACTIVEOBJECT_STRONG, &cookie), S_OK);
    {
        TReportKelo client;
        client.SetReport("a.rpt");
        EXPECT_EQ(attivo.report, "a.rpt");
        EXPECT_EQ(attivo.riferimenti, 2u);
    }
    EXPECT_EQ(attivo.riferimenti, 1u);
    EXPECT_EQ(RevokeActiveObject(cookie, nullptr), S_OK);
    EXPECT_EQ(attivo.riferimenti, 0u);
}

} // namespace
