#pragma once
// The report objects of one connection manager: printing through the outside print server.
// TKLCSTAppCRReports opens a report on the server (GetCRPrintJob) with the primary connection's
// connect string, chooses the printer and applies its settings to the printer object and to the
// report, sets the report's parameters by the server's type code (ImpostaParametro), and
// releases the report when it opens another or goes. The parameters set are kept in
// ListaParametri; the settings of each printer read from the spooler are kept in a cache for
// the object's life.
//
// The print server is reached through TReportKelo (core/TReportKelo.h): without a server
// registered in the process, opening a report fails with message 101057.
#include "core/TKLCSTCRDeviceMode.h"
#include "core/TObjectW9.h"
#include "core/tstringlistW9.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Variant.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class KLAPPENV;
class KLDatabase;
class TKLGesDatiAziendali;
class TKLGestoreCRApplication;
class TPrinter;
class TQueryW9;
class TReportKelo;

// How a failed opening is reported: a message to the caller, or an exception.
enum class TKLTipoMessaggioRPT { tyecMessaggio, tyecRaise };

// The kinds of a message dialog and its buttons (a set of flags).
enum class KLTipoDialogo { mtWarning, mtError, mtInformation, mtConfirmation, mtCustom };
enum KLPulsanteDialogo : uint32_t { mbYes = 0x1, mbNo = 0x2, mbOK = 0x4, mbCancel = 0x8, mbAbort = 0x10 };

// Shows a catalogue message with its arguments; returns the button chosen.
using TKLOnMessageDlg = std::function<uint16_t(int Messaggio, const std::vector<rtl::Variant>& Parametri,
                                               KLTipoDialogo DlgType, uint32_t Buttons, int HelpCtx)>;
class TKLCSTAppCRReports;
// Asks for the print parameters of a report.
using TKLOnChiediParametriStampa = std::function<bool(TKLCSTAppCRReports* POBJReport)>;

// A parameter set on the open report: name, value and the server's type code.
class TKLCSTAppParametroReport : public TObjectW9 {
public:
    std::string nome;
    rtl::Variant valore;
    int32_t tipo = 0;
};

// The parameters in the order they were set, each under its name (duplicates kept); the list
// owns them.
class TKLCSTAppListaParametroReport : public TKLObjectListW9 {
public:
    TKLCSTAppListaParametroReport() = default;
    ~TKLCSTAppListaParametroReport() override { LiberaOggetti(); }
    TKLCSTAppListaParametroReport(const TKLCSTAppListaParametroReport&) = delete;
    TKLCSTAppListaParametroReport& operator=(const TKLCSTAppListaParametroReport&) = delete;

    void AddParametro(const std::string& Pnome, const rtl::Variant& PValore, int32_t Ptipo);
    TKLCSTAppParametroReport* Parametro(int index) const {
        return static_cast<TKLCSTAppParametroReport*>(Objects(index));
    }
};

class TKLCSTAppCRReports : public TObjectW9 {
public:
    static constexpr const char* ClassName = "TKLCSTAppCRReports";

    TKLCSTAppCRReports(KLDatabase* PConnessionePrimaria, TKLGesDatiAziendali* PKLGesDatiAziendali,
                       KLAPPENV* PKLGesAPPENV, TKLGestoreCRApplication* Pgestore, TPrinter* PStampante);
    ~TKLCSTAppCRReports() override;
    TKLCSTAppCRReports(const TKLCSTAppCRReports&) = delete;
    TKLCSTAppCRReports& operator=(const TKLCSTAppCRReports&) = delete;

    // Opens the report at path Report. A failure closes the object again and is raised as
    // KLExcW9 101057 (path, one space and the failure's text) when TipoMessaggio is tyecRaise or
    // the environment runs in batch; otherwise it goes to OnMessageDlg when assigned, else
    // nowhere. Returns the open report's handle (1), or 0 when the opening failed.
    virtual uint16_t GetCRPrintJob(TKLTipoMessaggioRPT TipoMessaggio, const std::string& Report);
    // Sets a parameter of the open report by its type code on the server (nothing when no report
    // is open or the report has no such parameter) and records it in ListaParametri. A value that
    // cannot be passed raises KLExcW9 112750.
    void ImpostaParametro(const std::string& Nome, const rtl::Variant& Valore);
    bool ReportIsOpen() const { return CRReport != nullptr; }

    void SetUtente(const std::string& Utente) { FUtente = Utente; }
    const std::string& GetUtente() const { return FUtente; }
    int32_t FronteRetro() const { return Ffg_fronte_retro; }
    void SetFronteRetro(int32_t Value);
    // The preview zoom: the report's, else the company's default.
    int32_t Zoom();
    virtual std::string FElencoReports() const { return Fc_report; }
    void SetFElencoReports(const std::string& Value) { Fc_report = Value; }
    int64_t WinHandle() const { return FWinHandle; }
    void SetWinHandle(int64_t Value) { FWinHandle = Value; }
    bool stpDefinita() const { return FstpDefinita; }
    void SetstpDefinita(bool Value) { FstpDefinita = Value; }
    bool stpDaSetup() const { return FstpDaSetup; }
    void SetstpDaSetup(bool Value) { FstpDaSetup = Value; }
    TKLCSTCRDeviceMode& KLDeviceMode() { return *FKLDeviceMode; }
    // An explicit printer for the next openings (empty: the report's or the system's).
    void SetNomeStampante(const std::string& Value) { FNomeStampante = Value; }

    KLDatabase* ConnessionePrimaria() const { return FConnessionePrimaria; }
    TKLGesDatiAziendali* KLGesDatiAziendali() const { return FKLGesDatiAziendali; }
    KLAPPENV* KLGesAPPENV() const { return FKLGesAPPENV; }
    TPrinter* Stampante() const { return FStampante; }
    TKLCSTAppListaParametroReport& ListaParametri() { return *FListaParametri; }
    const KLCacheDeviceMode& DeviceModeDefault() const { return FDeviceModeDefault; }
    // The print-server client while a report is open.
    TReportKelo* ReportClient() const { return CRReport.get(); }

    // Type codes of the server's parameters.
    static bool EUnParametroIntero(int32_t PTipo) { return PTipo >= 0 && PTipo <= 6; }
    static bool EUnParametroDouble(int32_t PTipo) { return PTipo == 7; }
    static bool EUnParametroData(int32_t PTipo) { return PTipo == 9 || PTipo == 10 || PTipo == 15; }
    static bool EUnParametroStringa(int32_t PTipo) { return PTipo == 11; }

    // ---- the printer choice
    // The installed printer meant by a name: the name itself when installed (letters compared
    // without case); else the installed printer with exactly that name's device name, else the
    // one whose device name is the longest part of the name; printers that cannot be read are
    // passed over. Empty when none matches.
    std::string CercaStampante(const std::string& prn);
    // Loads a printer's settings into p_klPDMode (all of them with sostituisciDMode, else its
    // name, driver and versions). Raises KLExcW9 108649.
    void SetImpostazioniDeviceModeDaStampante(TKLCSTCRDeviceMode& p_klPDMode,
                                              const std::string& NomeStampante, bool sostituisciDMode);
    // Loads the working device mode from the printer of the report (UsaQuestaStampante, else the
    // report's, else the system's) overlaid by the report's page settings. Raises KLExcW9 108648.
    bool SetImpostazioniDeviceModeDaReport(const std::string& UsaQuestaStampante);
    // Writes the working device mode's page settings to the open report.
    void ConvertiDeviceModeToCRProporties();
    // Takes the open report's printer and page settings into the working device mode.
    void ConvertiCRProportiesToDeviceMode(const std::string& PrinterName);

    TKLOnMessageDlg OnMessageDlg;
    TKLOnChiediParametriStampa OnChiediParametriStampa;

    // Printer, driver, port and page settings saved in the open report.
    std::string FrptPrinterName, FrptDriverName, FrptPortName;
    int16_t FrptPaperOrientation = 0, FrptPaperSize = 0, FrptPrinterDuplex = 0, FrptPaperSource = 0;
    std::string FPathReport;
    rtl::TDateTime FDataInizio = 0, FDataFineCaricamento = 0, FDataFine = 0;
    std::string OrderBy, Where;

private:
    void ChiudiReport();
    void TracciaApertura(const std::string& fase);
    void Traccia(const std::string& testo);
    void LeggiStampanteDiSistema();
    void SetCRProccesPrinter();
    void ImpostaStampante(const std::string& nome);
    // The trace texts of one reading of a printer (an empty one is not written).
    struct TestiLettura {
        std::string primaDellaLettura, letturaFallita, primaDellaRicerca, dopoLaRicerca, nonTrovata;
    };
    // Reads a printer into the scratch device mode; when that fails, the installed printer
    // CercaStampante finds for the name. Raises KLExcW9 101066 (name, " - " and the error text)
    // when neither can be read.
    void LeggiStampante(TKLCSTCRDeviceMode& scratch, const std::string& nome, const TestiLettura& testi);

    std::unique_ptr<TKLCSTCRDeviceMode> FKLDeviceMode;
    KLDatabase* FConnessionePrimaria;
    TKLGesDatiAziendali* FKLGesDatiAziendali;
    KLAPPENV* FKLGesAPPENV;
    TPrinter* FStampante;
    std::unique_ptr<TQueryW9> dbqryglobal;
    bool FstpDefinita = false;
    bool FstpDaSetup = false;
    std::string FNomeStampante;
    std::string FUtente;
    bool FPrimaChiamata = false;
    bool FPrimaChiamataSubreport = false;
    KLCacheDeviceMode FDeviceModeDefault;
    std::unique_ptr<TKLCSTAppListaParametroReport> FListaParametri;
    int32_t Ffg_fronte_retro = 0;
    int32_t FZoom = 0;
    int64_t FWinHandle = 0;
    bool FStampanteDiSistemaImpostata = false;
    std::unique_ptr<TReportKelo> CRReport;
    std::string Fc_report;
};
