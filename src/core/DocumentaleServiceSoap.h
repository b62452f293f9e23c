#pragma once
// The client-side types of the outside document-archive web service (SOAP, document style):
// the service interface DocumentaleServiceSoap, its header WSDAClientContext and its request
// and response types. Every member is optional: a member is specified once it is set, only
// specified members are written into a message, and reading a message specifies the members
// it holds. The registration table says what the SOAP run time needs to know of the service
// (namespace, actions, result elements, header, type names). No endpoint is configured and
// nothing of the system calls the service.
#include "platform/com/ComBase.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The service's namespace: the interface's, the actions', the header's and every type's.
inline constexpr const char* KLNamespaceDocumentale = "http://tempuri.org/";

// {BA854C88-9F86-DF90-A976-87A2BE05053C}
inline constexpr IID IID_DocumentaleServiceSoap = {
    0xBA854C88, 0x9F86, 0xDF90, {0xA9, 0x76, 0x87, 0xA2, 0xBE, 0x05, 0x05, 0x3C}};

// The SOAP header, known in messages as "WSDAClientContext".
class WSDAClientContext2 {
public:
    virtual ~WSDAClientContext2() = default;
    std::optional<std::string> ServizioAlias;
    std::optional<std::vector<uint8_t>> Ticket; // base64 binary in messages
};

// The header element of every operation.
class WSDAClientContext : public WSDAClientContext2 {};

class KLRequestDocumentale {
public:
    std::optional<std::string> internalTicketKELO;
    std::optional<std::string> RawData;
    std::optional<std::string> TicketDocumentale;
};

class KLResponseDocumentale {
public:
    std::optional<std::string> CodiceErrore;
    std::optional<std::string> DescrizioneErrore;
    std::optional<std::string> Dato;
};

// The service's operations.
class DocumentaleServiceSoap {
public:
    virtual ~DocumentaleServiceSoap() = default;
    virtual std::vector<uint8_t> GetFilePrincipaleUltimaVersione(const std::string& pratica) = 0;
    virtual std::vector<uint8_t> GetFilePratica(const std::string& c_pratica, int32_t c_versione,
                                                int32_t c_riga) = 0;
    virtual bool Ping() = 0;
    virtual bool TestWorkerProcess(const std::string& secretString) = 0;
    virtual bool TestLogin(const std::string& IDServizioAlias, const std::string& userName,
                           const std::string& passWord) = 0;
    virtual KLResponseDocumentale GetTicketDocumentale(const KLRequestDocumentale& request) = 0;
    virtual KLResponseDocumentale GetUrlDownloadDocumenti(const KLRequestDocumentale& request) = 0;
    virtual KLResponseDocumentale DoSendMailDocumenti(const KLRequestDocumentale& request) = 0;
};

// ---- registration with the SOAP run time

struct KLOperazioneSoap {
    std::string nome;
    std::string soapAction; // the namespace directly followed by the operation's name
    std::string elementoRisultato;
    bool risultatoOpzionale;
};

struct KLTipoXmlSoap {
    std::string nome;        // the type's name
    std::string nomeEsterno; // its name in messages
};

struct KLRegistrazioneDocumentale {
    std::string spazioNomi;
    std::string codifica; // "utf-8"
    bool stileDocumento;  // document style
    std::vector<KLOperazioneSoap> operazioni;
    std::string intestazione; // the header element, in both directions, not required
    bool intestazioneRichiesta;
    std::vector<KLTipoXmlSoap> tipi; // in registration order
};

// The service's registration, made once for the process.
const KLRegistrazioneDocumentale& DocumentServiceRegistration();

// ---- messages: an element named as the type is known in messages, in the service's namespace,
// holding one child element per specified member.
std::string WriteMessageXml(const WSDAClientContext2& header);
std::string WriteMessageXml(const KLRequestDocumentale& request);
std::string WriteMessageXml(const KLResponseDocumentale& response);
// Reads such an element; members it does not hold stay unspecified. Raises rtl::Exception for a
// text that is not such an element (not XML, another element, a ticket that is not base64).
KLResponseDocumentale ReadResponseXml(std::string_view xml);
KLRequestDocumentale ReadRequestXml(std::string_view xml);
WSDAClientContext ReadClientContextXml(std::string_view xml);
