#include "core/TReportKelo.h"

#include "core/TKLVaskLogger.h"
#include "platform/com/ErrorInfo.h"
#include "platform/com/ServerRegistry.h"
#include "platform/data/Connection.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/Format.h"

#include <cstdio>

namespace {

void Traccia(const std::string& testo) {
    TKLVaskLogger::GetInstance().Debug(TReportKelo::ClassName, testo);
}
void Pre(const std::string& membro, const std::string& valore = {}) {
    Traccia("Pre TReportKelo." + membro + valore);
}
void Post(const std::string& membro, const std::string& valore = {}) {
    Traccia("Post TReportKelo." + membro + valore);
}

std::string Testo(bool value) {
    return value ? "True" : "False";
}
std::string Testo(int32_t value) {
    return std::to_string(value);
}
std::string Testo(int64_t value) {
    return std::to_string(value);
}

// The platform's automation error of a failed call: the server's error text when it left one,
// else the text of the result code.
[[noreturn]] void ErroreAutomazione(HRESULT hr, bool daServer = true) {
    std::string testo;
    IErrorInfo* info = nullptr;
    if (daServer && GetErrorInfo(0, &info) == S_OK && info != nullptr) {
        testo = com::ReadErrorInfo(info).description;
        info->Release();
    }
    if (testo.empty()) {
        switch (hr) {
        case REGDB_E_CLASSNOTREG:
            testo = "Class not registered";
            break;
        case E_NOINTERFACE:
            testo = "Interface not supported";
            break;
        default: {
            char codice[32];
            std::snprintf(codice, sizeof codice, "%08X", static_cast<unsigned>(hr));
            testo = std::string("Automation error ") + codice;
        }
        }
    }
    throw rtl::Exception(testo);
}

// A failed call of the server: its error text.
void Verifica(HRESULT hr) {
    if (FAILED(hr)) ErroreAutomazione(hr);
}

// A text the server returns, read between the member's trace lines; `traccia` makes the text the
// "Post" line shows. The client connects after the "Pre" line, so a server that cannot be
// reached leaves that line alone.
std::string LeggiTesto(TReportKelo& client, const std::string& membro, HRESULT (_ReportKelo::*leggi)(BSTR*),
                       std::string (*traccia)(const std::string&) = nullptr) {
    Pre(membro);
    com::Bstr value;
    Verifica((client.DefaultInterface()->*leggi)(value.Out()));
    std::string result = value.Utf8();
    Post(membro + ":", traccia != nullptr ? traccia(result) : result);
    return result;
}

// A text sent to the server between the member's trace lines, with the text the "Pre" line shows.
void ScriviTesto(TReportKelo& client, const std::string& membro, HRESULT (_ReportKelo::*scrivi)(BSTR),
                 const std::string& valore, const std::string& tracciato) {
    Pre(membro + ":", tracciato);
    Verifica((client.DefaultInterface()->*scrivi)(com::Bstr(valore).get()));
    Post(membro);
}

} // namespace

void TReportKelo::Connect() {
    if (FIntf) return;
    com::ComPtr<IUnknown> server;
    if (FAILED(GetActiveObject(CLSID_ReportKelo, nullptr, server.Out())))
        if (const HRESULT hr =
                CoCreateInstance(CLSID_ReportKelo, nullptr, CLSCTX_SERVER, IID_IUnknown, server.OutVoid());
            FAILED(hr))
            ErroreAutomazione(hr, false); // the registry's failure: no server left an error text
    com::ComPtr<_ReportKelo> intf;
    if (FAILED(server->QueryInterface(IID__ReportKelo, intf.OutVoid())) || !intf)
        throw rtl::Exception("Interface not supported");
    FIntf = std::move(intf);
}

void TReportKelo::Disconnect() {
    FIntf = nullptr;
}

_ReportKelo* TReportKelo::DefaultInterface() {
    Connect();
    return FIntf.get();
}

void TReportKelo::SetReport(const std::string& Report) {
    ScriviTesto(*this, "SetReport", &_ReportKelo::SetReport, Report, Report);
}

std::string TReportKelo::PrinterName() {
    return LeggiTesto(*this, "Get_PrinterName", &_ReportKelo::PrinterName);
}

std::string TReportKelo::DriverName() {
    return LeggiTesto(*this, "Ger_DriverName", &_ReportKelo::DriverName);
}

std::string TReportKelo::PortName() {
    return LeggiTesto(*this, "Get_PortName", &_ReportKelo::PortName);
}

// The connection string holds the database password: the trace shows it masked.
std::string TReportKelo::ConnectionString() {
    return LeggiTesto(*this, "Get_ConnectionString", &_ReportKelo::get_ConnectionString, data::MaskPassword);
}

void TReportKelo::SetConnectionString(const std::string& Value) {
    ScriviTesto(*this, "Set_ConnectionString", &_ReportKelo::put_ConnectionString, Value,
                data::MaskPassword(Value));
}

void TReportKelo::AddParametroReportInt(const std::string& Parametro, int32_t Valore) {
    Pre("AddParametroReportInt:", Parametro + "," + std::to_string(Valore));
    Verifica(DefaultInterface()->AddParametroReportInt(com::Bstr(Parametro).get(), Valore));
    Post("AddParametroReportInt");
}

void TReportKelo::AddParametroReportDouble(const std::string& Parametro, double Valore) {
    Pre("AddParametroReportDouble:", Parametro + "," + rtl::FloatToStr(Valore));
    Verifica(DefaultInterface()->AddParametroReportDouble(com::Bstr(Parametro).get(), Valore));
    Post("AddParametroReportDouble");
}

void TReportKelo::AddParametroReportString(const std::string& Parametro, const std::string& Valore) {
    Pre("AddParametroReportString:", Parametro + "," + Valore);
    Verifica(
        DefaultInterface()->AddParametroReportString(com::Bstr(Parametro).get(), com::Bstr(Valore).get()));
    Post("AddParametroReportString");
}

void TReportKelo::AddParametroReportDate(const std::string& Parametro, rtl::TDateTime Valore) {
    Pre("AddParametroReportDate:", Parametro + "," + rtl::DateTimeToStr(Valore));
    Verifica(DefaultInterface()->AddParametroReportDate(com::Bstr(Parametro).get(), Valore));
    Post("AddParametroReportDate");
}

// An integer or boolean property: read, and written.
#define KL_REPORT_PROPRIETA(Nome, Tipo, TipoCom, Leggi, Scrivi)                                              \
    Tipo TReportKelo::Nome() {                                                                               \
        Pre("Get_" #Nome);                                                                                   \
        TipoCom value{};                                                                                     \
        Verifica(DefaultInterface()->get_##Nome(&value));                                                    \
        const Tipo result = Leggi;                                                                           \
        Post("Get_" #Nome ":", Testo(result));                                                               \
        return result;                                                                                       \
    }                                                                                                        \
    void TReportKelo::Set##Nome(Tipo Value) {                                                                \
        Pre("Set_" #Nome ":", Testo(Value));                                                                 \
        Verifica(DefaultInterface()->put_##Nome(Scrivi));                                                    \
        Post("Set_" #Nome);                                                                                  \
    }
#define KL_REPORT_INTERO(Nome) KL_REPORT_PROPRIETA(Nome, int32_t, LONG, value, Value)
KL_REPORT_INTERO(PaperOrientation)
KL_REPORT_INTERO(PaperSize)
KL_REPORT_INTERO(PrinterDuplex)
KL_REPORT_INTERO(PaperSource)
KL_REPORT_INTERO(PageContentHeight)
KL_REPORT_INTERO(PageContentWidth)
KL_REPORT_PROPRIETA(ParentHandle, int64_t, std::int64_t, value, Value)
KL_REPORT_PROPRIETA(Collate, bool, VARIANT_BOOL, value != VARIANT_FALSE, Value ? VARIANT_TRUE : VARIANT_FALSE)
KL_REPORT_PROPRIETA(isInteractive, bool, VARIANT_BOOL, value != VARIANT_FALSE,
                    Value ? VARIANT_TRUE : VARIANT_FALSE)
#undef KL_REPORT_INTERO
#undef KL_REPORT_PROPRIETA

std::string TReportKelo::TipoStampa() {
    return LeggiTesto(*this, "Get_TipoStampa", &_ReportKelo::get_TipoStampa);
}

void TReportKelo::SetTipoStampa(const std::string& Value) {
    ScriviTesto(*this, "Set_TipoStampa", &_ReportKelo::put_TipoStampa, Value, Value);
}

void TReportKelo::LiberaReport() {
    Pre("LiberaReport");
    Verifica(DefaultInterface()->LiberaReport());
    Post("LiberaReport");
}

int32_t TReportKelo::GetTipoParametro(const std::string& ParamName) {
    Pre("GetTipoParametro");
    LONG result = 0;
    Verifica(DefaultInterface()->GetTipoParametro(com::Bstr(ParamName).get(), &result));
    Post("GetTipoParametro:", ParamName + ", " + std::to_string(result));
    return result;
}

int32_t TReportKelo::NumberOfPages() {
    Pre("Get_NumberOfPages");
    LONG result = 0;
    Verifica(DefaultInterface()->get_NumberOfPages(&result));
    Post("Get_NumberOfPages:", std::to_string(result));
    return result;
}

int32_t TReportKelo::NumberOfRecords() {
    Pre("Get_NumberOfRecords");
    LONG result = 0;
    Verifica(DefaultInterface()->get_NumberOfRecords(&result));
    Post("Get_NumberOfRecords:", std::to_string(result));
    return result;
}

std::string TReportKelo::GetSQLQuery() {
    return LeggiTesto(*this, "Get_GetSQLQuery", &_ReportKelo::get_GetSQLQuery);
}

bool TReportKelo::isStampaSuStore() {
    Pre("Get_isStampaSuStore");
    VARIANT_BOOL value = VARIANT_FALSE;
    Verifica(DefaultInterface()->get_isStampaSuStore(&value));
    const bool result = value != VARIANT_FALSE;
    Post("Get_isStampaSuStore:", Testo(result));
    return result;
}

std::string TReportKelo::NomeStored() {
    return LeggiTesto(*this, "Get_NomeStored", &_ReportKelo::get_NomeStored);
}
