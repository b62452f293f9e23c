// The document-archive types: only the members set are written (an empty one as an empty
// element), reading sets exactly the members a message holds, the ticket travels as base64, and
// the registration names each operation's action, result element and optional flag.
#include "core/DocumentaleServiceSoap.h"
#include "platform/rtl/Exception.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(Documentale, OnlyTheMembersSetAreWrittenAndAnEmptyOneAsAnEmptyElement) {
    KLRequestDocumentale richiesta;
    EXPECT_EQ(WriteMessageXml(richiesta), "<KLRequestDocumentale xmlns=\"http://tempuri.org/\"/>");
    richiesta.internalTicketKELO = "T1 & <2>";
    richiesta.RawData = "";
    EXPECT_EQ(WriteMessageXml(richiesta), "<KLRequestDocumentale xmlns=\"http://tempuri.org/\">"
                                          "<internalTicketKELO>T1 &amp; &lt;2&gt;</internalTicketKELO>"
                                          "<RawData></RawData></KLRequestDocumentale>");
    const KLRequestDocumentale letta = ReadRequestXml(WriteMessageXml(richiesta));
    EXPECT_EQ(letta.internalTicketKELO, richiesta.internalTicketKELO);
    EXPECT_EQ(letta.RawData, std::optional<std::string>(""));
    EXPECT_FALSE(letta.TicketDocumentale.has_value());
}

TEST(Documentale, AResponseReadsTheMembersItHoldsAndTheTicketTravelsAsBase64) {
    const KLResponseDocumentale r =
        ReadResponseXml("<KLResponseDocumentale xmlns=\"http://tempuri.org/\"><CodiceErrore>0</CodiceErrore>"
                        "<Dato>https://archivio/x</Dato></KLResponseDocumentale>");
    EXPECT_EQ(r.CodiceErrore, std::optional<std::string>("0"));
    EXPECT_FALSE(r.DescrizioneErrore.has_value());
    EXPECT_EQ(r.Dato, std::optional<std::string>("https://archivio/x"));

    WSDAClientContext contesto;
    contesto.ServizioAlias = "KELO";
    contesto.Ticket = std::vector<uint8_t>{0, 1, 2, 250, 255};
    const std::string xml = WriteMessageXml(contesto);
    EXPECT_NE(xml.find("<Ticket>AAEC+v8=</Ticket>"), std::string::npos) << xml;
    const WSDAClientContext letto = ReadClientContextXml(xml);
    EXPECT_EQ(letto.ServizioAlias, contesto.ServizioAlias);
    EXPECT_EQ(letto.Ticket, contesto.Ticket);
}

TEST(Documentale, AMessageThatIsNotTheTypesElementIsRefused) {
    for (const char* testo : {"", "non xml", "<Altro/>",
                              "<WSDAClientContext xmlns=\"http://tempuri.org/\"><Ticket>!!</Ticket>"
                              "</WSDAClientContext>"}) {
        SCOPED_TRACE(testo);
        EXPECT_THROW(ReadClientContextXml(testo), rtl::Exception);
    }
    EXPECT_THROW(ReadResponseXml("<KLRequestDocumentale/>"), rtl::Exception);
}

TEST(Documentale, TheRegistrationNamesActionsResultsHeaderAndTypes) {
    const KLRegistrazioneDocumentale& r = DocumentServiceRegistration();
    EXPECT_EQ(r.codifica, "utf-8");
    EXPECT_TRUE(r.stileDocumento);
    ASSERT_EQ(r.operazioni.size(), 8u);
    EXPECT_EQ(r.operazioni[2].nome, "Ping");
    EXPECT_EQ(r.operazioni[2].soapAction, "http://tempuri.org/Ping");
    EXPECT_EQ(r.operazioni[2].elementoRisultato, "PingResult");
    EXPECT_FALSE(r.operazioni[2].risultatoOpzionale);
    EXPECT_TRUE(r.operazioni[5].risultatoOpzionale);
    EXPECT_EQ(r.operazioni[5].elementoRisultato, "GetTicketDocumentaleResult");
    EXPECT_EQ(r.intestazione, "WSDAClientContext");
    EXPECT_FALSE(r.intestazioneRichiesta);
    ASSERT_EQ(r.tipi.size(), 4u);
    EXPECT_EQ(r.tipi[0].nome, "WSDAClientContext2");
    EXPECT_EQ(r.tipi[0].nomeEsterno, "WSDAClientContext");
}

} // namespace
