#include "core/TKLCSTAppCRReports.h"

#include "core/KLAPPENV.h"
#include "core/KLDatabase.h"
#include "core/KLExcW9.h"
#include "core/TKLGesDatiAziendali.h"
#include "core/TPrinter.h"
#include "core/TQueryW9.h"
#include "core/TReportKelo.h"
#include "platform/rtl/Clock.h"
#include "platform/rtl/Format.h"

// ---------------------------------------------------------------- parameters

void TKLCSTAppListaParametroReport::AddParametro(const std::string& Pnome, const rtl::Variant& PValore,
                                                 int32_t Ptipo) {
    auto* parametro = new TKLCSTAppParametroReport;
    parametro->nome = Pnome;
    parametro->valore = PValore;
    parametro->tipo = Ptipo;
    AddObject(Pnome, parametro);
}

// ---------------------------------------------------------------- the report object

TKLCSTAppCRReports::TKLCSTAppCRReports(KLDatabase* PConnessionePrimaria,
                                       TKLGesDatiAziendali* PKLGesDatiAziendali, KLAPPENV* PKLGesAPPENV,
                                       TKLGestoreCRApplication* /*Pgestore*/, TPrinter* PStampante)
    : FKLDeviceMode(std::make_unique<TKLCSTCRDeviceMode>(PKLGesAPPENV, PStampante)),
      FConnessionePrimaria(PConnessionePrimaria), FKLGesDatiAziendali(PKLGesDatiAziendali),
      FKLGesAPPENV(PKLGesAPPENV), FStampante(PStampante), dbqryglobal(std::make_unique<TQueryW9>()),
      FListaParametri(std::make_unique<TKLCSTAppListaParametroReport>()) {
    dbqryglobal->SetConnection(PConnessionePrimaria);
}

TKLCSTAppCRReports::~TKLCSTAppCRReports() {
    try {
        ChiudiReport();
    } catch (...) {
        // The server's failure to release the report cannot stop the object from going.
    }
}

void TKLCSTAppCRReports::ChiudiReport() {
    if (CRReport) {
        // The client goes whether or not the server releases the report.
        std::unique_ptr<TReportKelo> client = std::move(CRReport);
        client->LiberaReport();
    }
    Where.clear();
    FListaParametri->LiberaOggetti();
    FZoom = 0;
}

void TKLCSTAppCRReports::Traccia(const std::string& testo) {
    if (FKLGesAPPENV != nullptr) FKLGesAPPENV->AddInStack("*", ClassName, 1, 100047, {testo});
}

void TKLCSTAppCRReports::TracciaApertura(const std::string& fase) {
    if (FKLGesAPPENV != nullptr)
        FKLGesAPPENV->AddInStackStr(
            "*", ClassName, rtl::FormatDateTime("dd-mm-yyyy hh.nn.ss.zzz", rtl::Now()) + fase + FPathReport,
            1);
}

uint16_t TKLCSTAppCRReports::GetCRPrintJob(TKLTipoMessaggioRPT TipoMessaggio, const std::string& Report) {
    FPathReport = Report;
    try {
        ChiudiReport();
        FDataInizio = rtl::Now();
        TracciaApertura(" --> Inizio Apertura Report: ");
        CRReport = std::make_unique<TReportKelo>();
        const bool interattivo = FKLGesAPPENV != nullptr && FKLGesAPPENV->Interattivo();
        CRReport->SetisInteractive(interattivo);
        const std::string connessione = FConnessionePrimaria->ConnectString();
        CRReport->SetConnectionString(
            FConnessionePrimaria->Params().trusted ? "integrated security=sspi;" + connessione : connessione);
        CRReport->SetReport(Report);
        CRReport->SetisInteractive(interattivo);
        CRReport->SetParentHandle(FWinHandle);
        TracciaApertura(" --> Fine Apertura Report: ");
        FDataFineCaricamento = rtl::Now();

        TracciaApertura(" --> Fine Apertura SottoReport: ");
        FPrimaChiamata = true;
        FPrimaChiamataSubreport = true;
        OrderBy.clear();
        FrptPrinterName = CRReport->PrinterName();
        FrptDriverName = CRReport->DriverName();
        FrptPortName = CRReport->PortName();
        FrptPaperOrientation = static_cast<int16_t>(CRReport->PaperOrientation());
        FrptPaperSize = static_cast<int16_t>(CRReport->PaperSize());
        FrptPrinterDuplex = static_cast<int16_t>(CRReport->PrinterDuplex());
        FrptPaperSource = static_cast<int16_t>(CRReport->PaperSource());
        SetCRProccesPrinter();
        if (FUtente.empty() && FKLGesDatiAziendali != nullptr) FUtente = FKLGesDatiAziendali->KLUserName();
        ImpostaParametro("UtenteStampa", FUtente);
        // The handle of the open report: 0 is kept for a failed opening.
        return 1;
    } catch (const std::exception& e) {
        CRReport.reset();
        const std::string argomento = Report + " " + e.what();
        if (TipoMessaggio == TKLTipoMessaggioRPT::tyecRaise || FKLGesAPPENV == nullptr ||
            !FKLGesAPPENV->Interattivo())
            throw KLExcW9(FConnessionePrimaria, FKLGesAPPENV, ClassName, 101057, {argomento});
        if (OnMessageDlg)
            OnMessageDlg(101057, {rtl::Variant(argomento)}, KLTipoDialogo::mtError, mbOK | mbCancel, 0);
    }
    return 0;
}

void TKLCSTAppCRReports::ImpostaParametro(const std::string& Nome, const rtl::Variant& Valore) {
    if (!CRReport) return;
    const int32_t tipo = CRReport->GetTipoParametro(Nome);
    if (tipo == -1) return;
    using Kind = rtl::Variant::Kind;
    try {
        if (EUnParametroIntero(tipo)) {
            CRReport->AddParametroReportInt(Nome, Valore.AsInteger());
        } else if (EUnParametroDouble(tipo)) {
            CRReport->AddParametroReportDouble(Nome, Valore.AsFloat());
        } else if (EUnParametroData(tipo)) {
            CRReport->AddParametroReportDate(Nome, Valore.AsDateTime());
        } else if (EUnParametroStringa(tipo)) {
            std::string testo;
            switch (Valore.kind()) {
            case Kind::Integer:
            case Kind::Int64:
                testo = std::to_string(Valore.AsInt64());
                break;
            case Kind::Double:
            case Kind::Currency:
                testo = rtl::FloatToStr(Valore.AsFloat());
                break;
            case Kind::Date:
                testo = rtl::DateToStr(Valore.AsDateTime());
                break;
            default:
                testo = Valore.AsString();
                break;
            }
            CRReport->AddParametroReportString(Nome, testo);
        } else {
            CRReport->AddParametroReportString(Nome, Valore.AsString());
        }
    } catch (const std::exception& e) {
        std::string testo = "null";
        try {
            testo = Valore.AsString();
        } catch (const std::exception&) {
        }
        throw KLExcW9(FConnessionePrimaria, FKLGesAPPENV, ClassName, 112750, {Nome, testo}, &e);
    }
    FListaParametri->AddParametro(Nome, Valore, tipo);
}

void TKLCSTAppCRReports::SetFronteRetro(int32_t Value) {
    Ffg_fronte_retro = Value;
    if (CRReport) CRReport->SetPrinterDuplex(Value);
}

int32_t TKLCSTAppCRReports::Zoom() {
    if (FZoom != 0) return FZoom;
    return FKLGesDatiAziendali != nullptr ? FKLGesDatiAziendali->ZoomDefaultAnteprima() : 100;
}

// ---------------------------------------------------------------- the printer choice

void TKLCSTAppCRReports::LeggiStampanteDiSistema() {
    if (FStampanteDiSistemaImpostata) return;
    if (FKLGesDatiAziendali != nullptr) FKLGesDatiAziendali->StampanteDiSistema();
    FStampanteDiSistemaImpostata = true;
}

std::string TKLCSTAppCRReports::CercaStampante(const std::string& prn) {
    const int indice = FStampante->IndexOf(prn);
    if (indice >= 0) return FStampante->Printers()[static_cast<size_t>(indice)];
    // The printer whose own name is the wanted one, else the one whose name is the longest part
    // of it: "HP Laser (port)" means "HP Laser" even when "HP" comes first. A printer that cannot
    // be read is passed over, never taken as the end of the search.
    const std::vector<std::string> stampanti = FStampante->Printers();
    std::string scelta;
    size_t lunghezza = 0;
    for (const std::string& voce : stampanti) {
        TKLCSTCRDeviceMode scratch(FKLGesAPPENV, FStampante);
        std::string errore;
        try {
            if (!ReadPrinterInfo(scratch, FDeviceModeDefault, errore, voce)) continue;
        } catch (const std::exception&) {
            continue; // a printer without settings
        }
        const std::string& device = scratch.FDevice;
        if (device == prn) return voce;
        if (!device.empty() && device.size() > lunghezza && prn.find(device) != std::string::npos) {
            scelta = voce;
            lunghezza = device.size();
        }
    }
    return scelta;
}

void TKLCSTAppCRReports::LeggiStampante(TKLCSTCRDeviceMode& scratch, const std::string& nome,
                                        const TestiLettura& testi) {
    std::string errore;
    Traccia(testi.primaDellaLettura);
    bool letto = ReadPrinterInfo(scratch, FDeviceModeDefault, errore, nome);
    if (!letto) {
        Traccia(testi.letturaFallita);
        Traccia(testi.primaDellaRicerca);
        const std::string trovata = CercaStampante(nome);
        if (!testi.dopoLaRicerca.empty()) Traccia(testi.dopoLaRicerca);
        if (!trovata.empty()) letto = ReadPrinterInfo(scratch, FDeviceModeDefault, errore, trovata);
    }
    if (!letto) {
        Traccia(testi.nonTrovata);
        throw KLExcW9(FConnessionePrimaria, FKLGesAPPENV, ClassName, 101066, {nome + " - " + errore});
    }
}

void TKLCSTAppCRReports::SetImpostazioniDeviceModeDaStampante(TKLCSTCRDeviceMode& p_klPDMode,
                                                              const std::string& NomeStampante,
                                                              bool sostituisciDMode) {
    const std::string t = "SetImpostazioniDeviceModeDaStampante - ";
    try {
        Traccia(t + "INIZIO");
        Traccia(t + "NomeStampante = " + NomeStampante);
        TKLCSTCRDeviceMode scratch(FKLGesAPPENV, FStampante);
        LeggiStampante(scratch, NomeStampante,
                       {t + "Prima di ReadPrinterInfo(" + NomeStampante + ")", t + "ReadPrinterInfo = FALSE",
                        t + "Prima di CercaStampante(" + NomeStampante + ")", t + "Dopo CercaStampante",
                        t + "ReadPrinterInfo = FALSE - Except"});
        if (sostituisciDMode) {
            Traccia(t + "sostituisciDMode = TRUE");
            Traccia(t + "Prima di CopiaModeDa");
            p_klPDMode.CopiaModeDa(scratch);
            Traccia(t + "Dopo CopiaModeDa");
        }
        p_klPDMode.FDevice = scratch.FDevice;
        p_klPDMode.FDriver = scratch.FDriver;
        p_klPDMode.FDevMode.dmDeviceName = scratch.FDevMode.dmDeviceName;
        p_klPDMode.FDevMode.dmSpecVersion = scratch.FDevMode.dmSpecVersion;
        p_klPDMode.FDevMode.dmDriverVersion = scratch.FDevMode.dmDriverVersion;
        p_klPDMode.FDevMode.dmDriverExtra = scratch.FDevMode.dmDriverExtra;
        Traccia(t + "Dopo assegnazione properties p_klPDMode ");
        Traccia(t + "FINE");
    } catch (const std::exception& e) {
        throw KLExcW9(FConnessionePrimaria, FKLGesAPPENV, ClassName, 108649,
                      {NomeStampante, std::string(e.what())});
    }
}

bool TKLCSTAppCRReports::SetImpostazioniDeviceModeDaReport(const std::string& UsaQuestaStampante) {
    const std::string t = "SetImpostazioniDeviceModeDaReport - ";
    std::string nome = UsaQuestaStampante;
    try {
        Traccia(t + "INIZIO ");
        if (nome.empty()) {
            Traccia(t + "Prima di assegnazione prnName:= CRReport.PrinterName ");
            if (CRReport) nome = CRReport->PrinterName();
            if (nome.empty()) {
                Traccia(t + "Prima di assegnazione prnName:= KLGesDatiAziendali.StampanteDiSistema ");
                if (FKLGesDatiAziendali != nullptr) nome = FKLGesDatiAziendali->StampanteDiSistema();
            }
        }
        Traccia(t + "Nome Stampante = " + nome);
        TKLCSTCRDeviceMode scratch(FKLGesAPPENV, FStampante);
        LeggiStampante(scratch, nome,
                       {t + "Prima di ReadPrinterInfo (" + nome + ")", t + "ReadPrinterInfo = FALSE ",
                        t + "Prima di CercaStampante(" + nome + ")", "",
                        t + "ReadPrinterInfo = FALSE - Except "});
        Traccia(t + "ReadPrinterInfo(" + nome + ") = TRUE ");
        FKLDeviceMode->CopiaModeDa(scratch);
    } catch (const std::exception& e) {
        throw KLExcW9(FConnessionePrimaria, FKLGesAPPENV, ClassName, 108648, {std::string(e.what())});
    }
    Traccia(t + "Prima di ConvertiCRProportiesToDeviceMode ");
    ConvertiCRProportiesToDeviceMode(nome);
    Traccia(t + "Dopo ConvertiCRProportiesToDeviceMode ");
    Traccia(t + "FINE ");
    return true;
}

void TKLCSTAppCRReports::ConvertiCRProportiesToDeviceMode(const std::string& PrinterName) {
    if (!CRReport) return;
    Traccia("ConvertiCRProportiesToDeviceMode - INIZIO ");
    try {
        TKLCSTCRDeviceMode& dm = *FKLDeviceMode;
        // A report that names a printer brings its name, driver and port; one that names none
        // keeps those of the printer read, and only its page settings overlay the printer's.
        const std::string stampanteReport = CRReport->PrinterName();
        if (!stampanteReport.empty()) {
            dm.FDevice = stampanteReport;
            dm.FDriver = CRReport->DriverName();
            dm.FPort = CRReport->PortName();
            dm.FDevMode.dmDeviceName = stampanteReport;
        }
        dm.FDevMode.dmOrientation = static_cast<int16_t>(CRReport->PaperOrientation());
        dm.FDevMode.dmPaperSize = static_cast<int16_t>(CRReport->PaperSize());
        dm.FDevMode.dmDuplex = static_cast<int16_t>(CRReport->PrinterDuplex());
        dm.FDevMode.dmDefaultSource = static_cast<int16_t>(CRReport->PaperSource());
        if (!PrinterName.empty()) dm.FDevice = PrinterName;
    } catch (const std::exception& e) {
        throw KLExcW9(FConnessionePrimaria, FKLGesAPPENV, ClassName, 108648, {std::string(e.what())});
    }
    Traccia("ConvertiCRProportiesToDeviceMode - FINE ");
}

void TKLCSTAppCRReports::ConvertiDeviceModeToCRProporties() {
    if (!CRReport) return;
    Traccia("ConvertiDeviceModeToCRProporties - INIZIO ");
    const TKLCSTCRDeviceMode& dm = *FKLDeviceMode;
    const rtl::DevMode& mode = dm.FDevMode;
    if (mode.dmFields & rtl::DM_ORIENTATION) CRReport->SetPaperOrientation(mode.dmOrientation);
    if (mode.dmFields & rtl::DM_PAPERSIZE) CRReport->SetPaperSize(mode.dmPaperSize);
    if (mode.dmFields & rtl::DM_DUPLEX) CRReport->SetPrinterDuplex(mode.dmDuplex);
    if (mode.dmFields & rtl::DM_DEFAULTSOURCE) CRReport->SetPaperSource(mode.dmDefaultSource);
    if (mode.dmFields & rtl::DM_COLLATE) CRReport->SetCollate(mode.dmCollate == 1);
    CRReport->SetTipoStampa(dm.TipoStampaTesto());
    CRReport->SetPageContentHeight(mode.dmPaperLength);
    CRReport->SetPageContentWidth(mode.dmPaperWidth);
    FZoom = dm.FZoom;
    Traccia("ConvertiDeviceModeToCRProporties - FINE ");
}

void TKLCSTAppCRReports::SetCRProccesPrinter() {
    const std::string t = "SetCRProccesPrinter - ";
    Traccia(t + "INIZIO");
    LeggiStampanteDiSistema();
    FStampante->Refresh();
    Traccia(t + "Dopo Stampante.Refresh");
    try {
        std::string nome;
        if (FstpDefinita) {
            Traccia(t + "stpDefinita = TRUE ");
            nome = FKLDeviceMode->FDevice;
        } else {
            Traccia(t + "stpDefinita = FALSE ");
            Traccia(t + "Prima di SetImpostazioniDeviceModeDaReport");
            SetImpostazioniDeviceModeDaReport("");
            Traccia(t + "SetImpostazioniDeviceModeDaReport = TRUE");
            nome = !FNomeStampante.empty() ? FNomeStampante : FKLDeviceMode->FDevice;
        }
        Traccia(t + "Nome Stampante =" + nome);
        const int indice = FStampante->IndexOf(nome);
        if (indice < 0) {
            Traccia(t + "PrinterIndex= -1 - Except");
            throw KLExcW9(FConnessionePrimaria, FKLGesAPPENV, ClassName, 101066, {nome});
        }
        FStampante->SetPrinterIndex(indice);
        Traccia(t + "Dopo assegnazione Stampante.PrinterIndex ");
        ImpostaStampante(nome);
    } catch (const std::exception& e) {
        Traccia(t + "Except ");
        throw KLExcW9(FConnessionePrimaria, FKLGesAPPENV, ClassName, 108651, {std::string(e.what())});
    }
    Traccia(t + "FINE ");
}

void TKLCSTAppCRReports::ImpostaStampante(const std::string& nome) {
    const std::string t = "ImpostaStampante - ";
    try {
        Traccia(t + "INIZIO ");
        TKLCSTCRDeviceMode scratch(FKLGesAPPENV, FStampante);
        std::string errore;
        Traccia(t + "Prima di ReadPrinterInfo con " + nome);
        if (!ReadPrinterInfo(scratch, FDeviceModeDefault, errore, nome)) {
            Traccia(t + "ReadPrinterInfo = FALSE");
            const int indice = FStampante->PrinterIndex();
            const std::string corrente =
                indice >= 0 ? FStampante->Printers()[static_cast<size_t>(indice)] : std::string();
            Traccia(t + "Nome Stampante = " + corrente);
            if (!ReadPrinterInfo(scratch, FDeviceModeDefault, errore, corrente)) {
                Traccia(t + "ReadPrinterInfo = FALSE - Except");
                throw KLExcW9(FConnessionePrimaria, FKLGesAPPENV, ClassName, 101066,
                              {corrente + " - " + errore});
            }
            FKLDeviceMode->FDevMode.dmDeviceName = corrente;
            Traccia(t + "Dopo assegnazione FKLDeviceMode.dmDeviceName = " + corrente);
        }
        FKLDeviceMode->SetToPrinter();
        Traccia(t + "Dopo FKLDeviceMode.SetToPrinter ");
        if (CRReport) {
            Traccia(t + "Prima di CRReport.SelectPrinter ");
            Traccia(t + "Dopo CRReport.SelectPrinter ");
        }
        Traccia(t + "Prima di ConvertiDeviceModeToCRProporties ");
        ConvertiDeviceModeToCRProporties();
        Traccia(t + "Dopo ConvertiDeviceModeToCRProporties ");
    } catch (const std::exception& e) {
        Traccia(t + "Except ");
        throw KLExcW9(FConnessionePrimaria, FKLGesAPPENV, ClassName, 100047, {std::string(e.what())});
    }
    Traccia(t + "FINE ");
}
