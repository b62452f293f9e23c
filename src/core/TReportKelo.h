#pragma once
// The client of the outside print server: the automation server of class ReportKelo with its
// dual interface _ReportKelo. The server is found in the process's server registry
// (platform/com/ServerRegistry.h): a running object of the class first, else a new one; the
// library registers none, so without a host's (or a test's) server every member fails with the
// registry's "class not registered".
//
// Every member calls one member of the interface between two debug lines of the trace log,
// "Pre TReportKelo.<member>" and "Post TReportKelo.<member>", with the value written or read
// behind a colon. A failure of the server raises rtl::Exception with the server's error text
// and leaves the "Pre" line without its "Post" line. A password in the connection string is
// written to the trace masked.
#include "platform/com/Bstr.h"
#include "platform/com/ComBase.h"
#include "platform/com/ComPtr.h"
#include "platform/rtl/DateTime.h"

#include <cstdint>
#include <string>

// {26789803-0ED6-46C2-AD1B-0F3E9310D190}
inline constexpr CLSID CLSID_ReportKelo = {
    0x26789803, 0x0ED6, 0x46C2, {0xAD, 0x1B, 0x0F, 0x3E, 0x93, 0x10, 0xD1, 0x90}};
// {160C835C-6FAD-4143-980D-7EBE0B38BF52}
inline constexpr IID IID__ReportKelo = {
    0x160C835C, 0x6FAD, 0x4143, {0x98, 0x0D, 0x7E, 0xBE, 0x0B, 0x38, 0xBF, 0x52}};
// {7ACAD69A-EBD4-40F0-B1FD-2AB5553BD7E5}: the server's parameter interface, which the system
// never uses.
inline constexpr IID IID__W9GestoreReportParametri = {
    0x7ACAD69A, 0xEBD4, 0x40F0, {0xB1, 0xFD, 0x2A, 0xB5, 0x55, 0x3B, 0xD7, 0xE5}};

#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wnon-virtual-dtor"
#endif
// The members of the print server's interface that the system calls, in the interface's order.
// Strings are BSTRs, booleans VARIANT_BOOL (true is -1), dates automation dates.
struct _ReportKelo : IDispatch {
    virtual HRESULT SetReport(BSTR Report) = 0;
    virtual HRESULT PrinterName(BSTR* Result) = 0;
    virtual HRESULT DriverName(BSTR* Result) = 0;
    virtual HRESULT PortName(BSTR* Result) = 0;
    virtual HRESULT get_ConnectionString(BSTR* Value) = 0;
    virtual HRESULT put_ConnectionString(BSTR Value) = 0;
    virtual HRESULT AddParametroReportInt(BSTR Parametro, LONG Valore) = 0;
    virtual HRESULT AddParametroReportDouble(BSTR Parametro, double Valore) = 0;
    virtual HRESULT AddParametroReportString(BSTR Parametro, BSTR Valore) = 0;
    virtual HRESULT AddParametroReportDate(BSTR Parametro, DATE Valore) = 0;
    virtual HRESULT get_PaperOrientation(LONG* Value) = 0;
    virtual HRESULT put_PaperOrientation(LONG Value) = 0;
    virtual HRESULT get_PaperSize(LONG* Value) = 0;
    virtual HRESULT put_PaperSize(LONG Value) = 0;
    virtual HRESULT get_PrinterDuplex(LONG* Value) = 0;
    virtual HRESULT put_PrinterDuplex(LONG Value) = 0;
    virtual HRESULT get_PaperSource(LONG* Value) = 0;
    virtual HRESULT put_PaperSource(LONG Value) = 0;
    virtual HRESULT get_Collate(VARIANT_BOOL* Value) = 0;
    virtual HRESULT put_Collate(VARIANT_BOOL Value) = 0;
    virtual HRESULT LiberaReport() = 0;
    virtual HRESULT GetTipoParametro(BSTR ParamName, LONG* Result) = 0;
    virtual HRESULT get_NumberOfPages(LONG* Value) = 0;
    virtual HRESULT get_NumberOfRecords(LONG* Value) = 0;
    virtual HRESULT get_GetSQLQuery(BSTR* Value) = 0;
    virtual HRESULT get_isStampaSuStore(VARIANT_BOOL* Value) = 0;
    virtual HRESULT get_NomeStored(BSTR* Value) = 0;
    virtual HRESULT get_isInteractive(VARIANT_BOOL* Value) = 0;
    virtual HRESULT put_isInteractive(VARIANT_BOOL Value) = 0;
    virtual HRESULT get_TipoStampa(BSTR* Value) = 0;
    virtual HRESULT put_TipoStampa(BSTR Value) = 0;
    virtual HRESULT get_PageContentHeight(LONG* Value) = 0;
    virtual HRESULT put_PageContentHeight(LONG Value) = 0;
    virtual HRESULT get_PageContentWidth(LONG* Value) = 0;
    virtual HRESULT put_PageContentWidth(LONG Value) = 0;
    virtual HRESULT get_ParentHandle(std::int64_t* Value) = 0;
    virtual HRESULT put_ParentHandle(std::int64_t Value) = 0;
};
#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif

class TReportKelo {
public:
    static constexpr const char* ClassName = "TReportKelo";

    TReportKelo() = default;
    ~TReportKelo() { Disconnect(); }
    TReportKelo(const TReportKelo&) = delete;
    TReportKelo& operator=(const TReportKelo&) = delete;

    // Attaches to the running server object, else makes a new one, and takes its _ReportKelo;
    // nothing when already connected. Raises rtl::Exception when the server cannot be reached or
    // lacks the interface.
    void Connect();
    void Disconnect();
    _ReportKelo* DefaultInterface();

    void SetReport(const std::string& Report);
    std::string PrinterName();
    std::string DriverName();
    std::string PortName();
    std::string ConnectionString();
    void SetConnectionString(const std::string& Value);
    void AddParametroReportInt(const std::string& Parametro, int32_t Valore);
    void AddParametroReportDouble(const std::string& Parametro, double Valore);
    void AddParametroReportString(const std::string& Parametro, const std::string& Valore);
    void AddParametroReportDate(const std::string& Parametro, rtl::TDateTime Valore);
    int32_t PaperOrientation();
    void SetPaperOrientation(int32_t Value);
    int32_t PaperSize();
    void SetPaperSize(int32_t Value);
    int32_t PrinterDuplex();
    void SetPrinterDuplex(int32_t Value);
    int32_t PaperSource();
    void SetPaperSource(int32_t Value);
    bool Collate();
    void SetCollate(bool Value);
    void LiberaReport();
    int32_t GetTipoParametro(const std::string& ParamName);
    int32_t NumberOfPages();
    int32_t NumberOfRecords();
    std::string GetSQLQuery();
    bool isStampaSuStore();
    std::string NomeStored();
    bool isInteractive();
    void SetisInteractive(bool Value);
    std::string TipoStampa();
    void SetTipoStampa(const std::string& Value);
    int32_t PageContentHeight();
    void SetPageContentHeight(int32_t Value);
    int32_t PageContentWidth();
    void SetPageContentWidth(int32_t Value);
    int64_t ParentHandle();
    void SetParentHandle(int64_t Value);

private:
    com::ComPtr<_ReportKelo> FIntf;
};
