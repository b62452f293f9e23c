#pragma once
// A print server for the tests: an object of class ReportKelo registered in the process's server
// registry while a FakeReportServer lives. It holds reports in memory (their saved printer, page
// settings and parameter type codes), records what the client sets, and can be told to fail a
// member with an error text.
#include "core/TReportKelo.h"
#include "platform/com/ErrorInfo.h"
#include "platform/com/ServerRegistry.h"

#include <map>
#include <string>
#include <vector>

namespace reporttest {

struct ReportSalvato {
    std::string printer, driver, port;
    int32_t orientation = 0, paperSize = 0, duplex = 0, source = 0;
    std::map<std::string, int32_t> parametri; // name -> type code
};

class FakeReportKelo final : public _ReportKelo {
public:
    // ---- what the test sets
    std::map<std::string, ReportSalvato> reports;
    std::string fallisce; // a member that fails ("SetReport", "put_PaperSize", ...)
    std::string testoErrore = "errore del server";

    // ---- what the client did
    std::string connectionString;
    std::string report;                 // the open report; empty when none
    std::vector<std::string> scritture; // "Member=value" of every write and parameter, in order
    int liberazioni = 0;
    VARIANT_BOOL interattivo = 0;
    std::int64_t parentHandle = 0;
    VARIANT_BOOL collate = 0;

    // IUnknown: the test's FakeReportServer holds the object; references are only counted.
    HRESULT QueryInterface(REFIID riid, void** ppv) override {
        if (riid == IID_IUnknown || riid == IID_IDispatch || riid == IID__ReportKelo) {
            *ppv = static_cast<_ReportKelo*>(this);
            AddRef();
            return S_OK;
        }
        *ppv = nullptr;
        return E_NOINTERFACE;
    }
    ULONG AddRef() override { return ++riferimenti; }
    ULONG Release() override { return --riferimenti; }
    ULONG riferimenti = 0;

    HRESULT GetTypeInfoCount(UINT*) override { return E_NOTIMPL; }
    HRESULT GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    HRESULT GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
    HRESULT Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override {
        return E_NOTIMPL;
    }

    HRESULT SetReport(BSTR Report) override {
        if (HRESULT hr = Fallisci("SetReport")) return hr;
        const std::string nome = com::BstrToUtf8(Report);
        if (reports.count(nome) == 0) return Errore("report inesistente: " + nome);
        report = nome;
        return S_OK;
    }
    HRESULT PrinterName(BSTR* r) override { return Testo("PrinterName", Salvato().printer, r); }
    HRESULT DriverName(BSTR* r) override { return Testo("DriverName", Salvato().driver, r); }
    HRESULT PortName(BSTR* r) override { return Testo("PortName", Salvato().port, r); }
    HRESULT get_ConnectionString(BSTR* r) override {
        return Testo("get_ConnectionString", connectionString, r);
    }
    HRESULT put_ConnectionString(BSTR v) override {
        if (HRESULT hr = Fallisci("put_ConnectionString")) return hr;
        connectionString = com::BstrToUtf8(v);
        return S_OK;
    }
    HRESULT AddParametroReportInt(BSTR p, LONG v) override { return Scrivi("Int", p, std::to_string(v)); }
    HRESULT AddParametroReportDouble(BSTR p, double v) override {
        return Scrivi("Double", p, std::to_string(v));
    }
    HRESULT AddParametroReportString(BSTR p, BSTR v) override {
        return Scrivi("String", p, com::BstrToUtf8(v));
    }
    HRESULT AddParametroReportDate(BSTR p, DATE v) override { return Scrivi("Date", p, std::to_string(v)); }
    HRESULT get_PaperOrientation(LONG* v) override {
        return Numero("get_PaperOrientation", Salvato().orientation, v);
    }
    HRESULT put_PaperOrientation(LONG v) override { return Pagina("PaperOrientation", v); }
    HRESULT get_PaperSize(LONG* v) override { return Numero("get_PaperSize", Salvato().paperSize, v); }
    HRESULT put_PaperSize(LONG v) override { return Pagina("PaperSize", v); }
    HRESULT get_PrinterDuplex(LONG* v) override { return Numero("get_PrinterDuplex", Salvato().duplex, v); }
    HRESULT put_PrinterDuplex(LONG v) override { return Pagina("PrinterDuplex", v); }
    HRESULT get_PaperSource(LONG* v) override { return Numero("get_PaperSource", Salvato().source, v); }
    HRESULT put_PaperSource(LONG v) override { return Pagina("PaperSource", v); }
    HRESULT get_Collate(VARIANT_BOOL* v) override {
        *v = collate;
        return S_OK;
    }
    HRESULT put_Collate(VARIANT_BOOL v) override {
        collate = v;
        return Pagina("Collate", v);
    }
    HRESULT LiberaReport() override {
        if (HRESULT hr = Fallisci("LiberaReport")) return hr;
        ++liberazioni;
        report.clear();
        return S_OK;
    }
    HRESULT GetTipoParametro(BSTR nome, LONG* r) override {
        if (HRESULT hr = Fallisci("GetTipoParametro")) return hr;
        const auto& p = Salvato().parametri;
        auto it = p.find(com::BstrToUtf8(nome));
        *r = it == p.end() ? -1 : it->second;
        return S_OK;
    }
    HRESULT get_NumberOfPages(LONG* v) override { return Numero("get_NumberOfPages", 3, v); }
    HRESULT get_NumberOfRecords(LONG* v) override { return Numero("get_NumberOfRecords", 12, v); }
    HRESULT get_GetSQLQuery(BSTR* r) override { return Testo("get_GetSQLQuery", "SELECT 1", r); }
    HRESULT get_isStampaSuStore(VARIANT_BOOL* v) override {
        *v = VARIANT_FALSE;
        return S_OK;
    }
    HRESULT get_NomeStored(BSTR* r) override { return Testo("get_NomeStored", "", r); }
    HRESULT get_isInteractive(VARIANT_BOOL* v) override {
        *v = interattivo;
        return S_OK;
    }
    HRESULT put_isInteractive(VARIANT_BOOL v) override {
        interattivo = v;
        return S_OK;
    }
    HRESULT get_TipoStampa(BSTR* r) override { return Testo("get_TipoStampa", "standard", r); }
    HRESULT put_TipoStampa(BSTR v) override {
        if (HRESULT hr = Fallisci("put_TipoStampa")) return hr;
        scritture.push_back("TipoStampa=" + com::BstrToUtf8(v));
        return S_OK;
    }
    HRESULT get_PageContentHeight(LONG* v) override { return Numero("get_PageContentHeight", 0, v); }
    HRESULT put_PageContentHeight(LONG v) override { return Pagina("PageContentHeight", v); }
    HRESULT get_PageContentWidth(LONG* v) override { return Numero("get_PageContentWidth", 0, v); }
    HRESULT put_PageContentWidth(LONG v) override { return Pagina("PageContentWidth", v); }
    HRESULT get_ParentHandle(std::int64_t* v) override {
        *v = parentHandle;
        return S_OK;
    }
    HRESULT put_ParentHandle(std::int64_t v) override {
        parentHandle = v;
        return S_OK;
    }

private:
    const ReportSalvato& Salvato() const {
        static const ReportSalvato nessuno;
        auto it = reports.find(report);
        return it == reports.end() ? nessuno : it->second;
    }
    HRESULT Errore(const std::string& testo) {
        com::SetThreadError(testo, IID__ReportKelo, "ReportKelo");
        return DISP_E_EXCEPTION;
    }
    HRESULT Fallisci(const std::string& membro) { return membro == fallisce ? Errore(testoErrore) : S_OK; }
    HRESULT Testo(const std::string& membro, const std::string& valore, BSTR* r) {
        if (HRESULT hr = Fallisci(membro)) return hr;
        *r = com::AllocBstr(valore);
        return S_OK;
    }
    HRESULT Numero(const std::string& membro, LONG valore, LONG* r) {
        if (HRESULT hr = Fallisci(membro)) return hr;
        *r = valore;
        return S_OK;
    }
    HRESULT Pagina(const std::string& membro, LONG v) {
        if (HRESULT hr = Fallisci("put_" + membro)) return hr;
        scritture.push_back(membro + "=" + std::to_string(v));
        return S_OK;
    }
    HRESULT Scrivi(const std::string& tipo, BSTR p, const std::string& valore) {
        if (HRESULT hr = Fallisci("AddParametroReport" + tipo)) return hr;
        scritture.push_back(tipo + ":" + com::BstrToUtf8(p) + "=" + valore);
        return S_OK;
    }
};

// Registers a FakeReportKelo as class ReportKelo while alive; every client gets the same object.
class FakeReportServer {
public:
    FakeReportServer() {
        cookie_ = CoRegisterServerClass(CLSID_ReportKelo, [this]() -> IUnknown* {
            server.AddRef();
            return &server;
        });
    }
    ~FakeReportServer() { CoRevokeServerClass(cookie_); }
    FakeReportServer(const FakeReportServer&) = delete;
    FakeReportServer& operator=(const FakeReportServer&) = delete;

    FakeReportKelo server;

private:
    DWORD cookie_;
};

} // namespace reporttest
