#include "core/DocumentaleServiceSoap.h"

#include "platform/rtl/Exception.h"

#include <libxml/parser.h>
#include <libxml/tree.h>
#include <openssl/evp.h>

#include <limits>
#include <mutex>

namespace {

const char* const kOperazioni[][2] = {
    {"GetFilePrincipaleUltimaVersione", "1"},
    {"GetFilePratica", "1"},
    {"Ping", "0"},
    {"TestWorkerProcess", "0"},
    {"TestLogin", "0"},
    {"GetTicketDocumentale", "1"},
    {"GetUrlDownloadDocumenti", "1"},
    {"DoSendMailDocumenti", "1"},
};

KLRegistrazioneDocumentale Registra() {
    KLRegistrazioneDocumentale r;
    r.spazioNomi = KLNamespaceDocumentale;
    r.codifica = "utf-8";
    r.stileDocumento = true;
    for (const auto& [nome, opzionale] : kOperazioni)
        r.operazioni.push_back({nome, std::string(KLNamespaceDocumentale) + nome,
                                std::string(nome) + "Result", *opzionale == '1'});
    r.intestazione = "WSDAClientContext";
    r.intestazioneRichiesta = false;
    r.tipi = {{"WSDAClientContext2", "WSDAClientContext"},
              {"KLRequestDocumentale", "KLRequestDocumentale"},
              {"WSDAClientContext", "WSDAClientContext"},
              {"KLResponseDocumentale", "KLResponseDocumentale"}};
    return r;
}

std::string Base64(const std::vector<uint8_t>& bytes) {
    std::string out(4 * ((bytes.size() + 2) / 3) + 1, '\0');
    const int n = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()), bytes.data(),
                                  static_cast<int>(bytes.size()));
    out.resize(static_cast<size_t>(n));
    return out;
}

std::vector<uint8_t> DaBase64(std::string text) {
    std::erase_if(text, [](char c) { return c == ' ' || c == '\n' || c == '\r' || c == '\t'; });
    if (text.size() % 4 != 0) throw rtl::Exception("Ticket non in base64");
    std::vector<uint8_t> out(text.size() / 4 * 3);
    const int n = EVP_DecodeBlock(out.data(), reinterpret_cast<const unsigned char*>(text.data()),
                                  static_cast<int>(text.size()));
    if (n < 0) throw rtl::Exception("Ticket non in base64");
    size_t lunghezza = static_cast<size_t>(n);
    for (size_t i = text.size(); i > 0 && text[i - 1] == '='; --i)
        --lunghezza;
    out.resize(lunghezza);
    return out;
}

// Owns a libxml2 document.
struct Documento {
    xmlDocPtr doc = nullptr;
    ~Documento() {
        if (doc != nullptr) xmlFreeDoc(doc);
    }
};

// An element in the service's namespace with one child per specified member.
class Scrittore {
public:
    explicit Scrittore(const char* nome) {
        documento_.doc = xmlNewDoc(BAD_CAST "1.0");
        radice_ = xmlNewDocNode(documento_.doc, nullptr, BAD_CAST nome, nullptr);
        xmlDocSetRootElement(documento_.doc, radice_);
        xmlSetNs(radice_, xmlNewNs(radice_, BAD_CAST KLNamespaceDocumentale, nullptr));
    }
    void Membro(const char* nome, const std::optional<std::string>& valore) {
        if (valore) xmlNewTextChild(radice_, nullptr, BAD_CAST nome, BAD_CAST valore->c_str());
    }
    std::string Testo() {
        xmlBufferPtr buffer = xmlBufferCreate();
        xmlNodeDump(buffer, documento_.doc, radice_, 0, 0);
        std::string testo(reinterpret_cast<const char*>(xmlBufferContent(buffer)));
        xmlBufferFree(buffer);
        return testo;
    }

private:
    Documento documento_;
    xmlNodePtr radice_;
};

// The members of a message's element, by local name.
class Lettore {
public:
    Lettore(std::string_view xml, const char* nome) {
        static std::once_flag una;
        std::call_once(una, [] { xmlInitParser(); });
        if (xml.size() > static_cast<size_t>(std::numeric_limits<int>::max()))
            throw rtl::Exception("Messaggio XML troppo lungo");
        documento_.doc = xmlReadMemory(xml.data(), static_cast<int>(xml.size()), "messaggio.xml", "UTF-8",
                                       XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
        xmlNodePtr radice = documento_.doc != nullptr ? xmlDocGetRootElement(documento_.doc) : nullptr;
        if (radice == nullptr) throw rtl::Exception("Messaggio XML non valido");
        if (std::string_view(reinterpret_cast<const char*>(radice->name)) != nome)
            throw rtl::Exception(std::string("Il messaggio non contiene un elemento ") + nome);
        radice_ = radice;
    }
    void Membro(const char* nome, std::optional<std::string>& valore) const {
        for (xmlNodePtr nodo = radice_->children; nodo != nullptr; nodo = nodo->next)
            if (nodo->type == XML_ELEMENT_NODE &&
                std::string_view(reinterpret_cast<const char*>(nodo->name)) == nome) {
                xmlChar* contenuto = xmlNodeGetContent(nodo);
                valore = contenuto != nullptr ? reinterpret_cast<const char*>(contenuto) : "";
                xmlFree(contenuto);
            }
    }

private:
    Documento documento_;
    xmlNodePtr radice_ = nullptr;
};

} // namespace

const KLRegistrazioneDocumentale& DocumentServiceRegistration() {
    static const KLRegistrazioneDocumentale registro = Registra();
    return registro;
}

std::string WriteMessageXml(const WSDAClientContext2& header) {
    Scrittore s("WSDAClientContext");
    s.Membro("ServizioAlias", header.ServizioAlias);
    if (header.Ticket) s.Membro("Ticket", Base64(*header.Ticket));
    return s.Testo();
}

std::string WriteMessageXml(const KLRequestDocumentale& request) {
    Scrittore s("KLRequestDocumentale");
    s.Membro("internalTicketKELO", request.internalTicketKELO);
    s.Membro("RawData", request.RawData);
    s.Membro("TicketDocumentale", request.TicketDocumentale);
    return s.Testo();
}

std::string WriteMessageXml(const KLResponseDocumentale& response) {
    Scrittore s("KLResponseDocumentale");
    s.Membro("CodiceErrore", response.CodiceErrore);
    s.Membro("DescrizioneErrore", response.DescrizioneErrore);
    s.Membro("Dato", response.Dato);
    return s.Testo();
}

KLResponseDocumentale ReadResponseXml(std::string_view xml) {
    const Lettore l(xml, "KLResponseDocumentale");
    KLResponseDocumentale r;
    l.Membro("CodiceErrore", r.CodiceErrore);
    l.Membro("DescrizioneErrore", r.DescrizioneErrore);
    l.Membro("Dato", r.Dato);
    return r;
}

KLRequestDocumentale ReadRequestXml(std::string_view xml) {
    const Lettore l(xml, "KLRequestDocumentale");
    KLRequestDocumentale r;
    l.Membro("internalTicketKELO", r.internalTicketKELO);
    l.Membro("RawData", r.RawData);
    l.Membro("TicketDocumentale", r.TicketDocumentale);
    return r;
}

WSDAClientContext ReadClientContextXml(std::string_view xml) {
    const Lettore l(xml, "WSDAClientContext");
    WSDAClientContext c;
    l.Membro("ServizioAlias", c.ServizioAlias);
    std::optional<std::string> ticket;
    l.Membro("Ticket", ticket);
    if (ticket) c.Ticket = DaBase64(*ticket);
    return c;
}
