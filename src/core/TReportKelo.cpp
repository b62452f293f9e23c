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
    Pre("SetReport:", Report);
    Verifica(DefaultInterface()->SetReport(com::Bstr(Report).get()));
    Post("SetReport");
}

std::string TReportKelo::PrinterName() {
    Pre("Get_PrinterName");
    com::Bstr value;
    Verifica(DefaultInterface()->PrinterName(value.Out()));
    const std::string result = value.Utf8();
    Post("Get_PrinterName:", result);
    return result;
}

std::string TReportKelo::DriverName() {
    Pre("Ger_DriverName");
    com::Bstr value;
    Verifica(DefaultInterface()->DriverName(value.Out()));
    const std::string result = value.Utf8();
    Post("Ger_DriverName:", result);
    return result;
}

std::string TReportKelo::PortName() {
    Pre("Get_PortName");
    com::Bstr value;
    Verifica(DefaultInterface()->PortName(value.Out()));
    const std::string result = value.Utf8();
    Post("Get_PortName:", result);
    return result;
}

// The connection string holds the database password: the trace shows it masked.
std::string TReportKelo::ConnectionString() {
    Pre("Get_ConnectionString");
    com::Bstr value;
    Verifica(DefaultInterface()->get_ConnectionString(value.Out()));
    const std::string result = value.Utf8();
    Post("Get_ConnectionString:", data::MaskPassword(result));
    return result;
}

void TReportKelo::SetConnectionString(const std::string& Value) {
    Pre("Set_ConnectionString:", data::MaskPassword(Value));
    Verifica(DefaultInterface()->put_ConnectionString(com::Bstr(Value).get()));
    Post("Set_ConnectionString");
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
    Pre("Get_TipoStampa");
    com::Bstr value;
    Verifica(DefaultInterface()->get_TipoStampa(value.Out()));
    const std::string result = value.Utf8();
    Post("Get_TipoStampa:", result);
    return result;
}

void TReportKelo::SetTipoStampa(const std::string& Value) {
    Pre("Set_TipoStampa:", Value);
    Verifica(DefaultInterface()->put_TipoStampa(com::Bstr(Value).get()));
    Post("Set_TipoStampa");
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
    Pre("Get_GetSQLQuery");
    com::Bstr value;
    Verifica(DefaultInterface()->get_GetSQLQuery(value.Out()));
    const std::string result = value.Utf8();
    Post("Get_GetSQLQuery:", result);
    return result;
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
    Pre("Get_NomeStored");
    com::Bstr value;
    Verifica(DefaultInterface()->get_NomeStored(value.Out()));
    const std::string result = value.Utf8();
    Post("Get_NomeStored:", result);
    return result;
}
