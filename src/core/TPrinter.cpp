#include "core/TPrinter.h"

#include "platform/rtl/Exception.h"
#include "platform/rtl/Strings.h"

TPrinter::TPrinter() : TPrinter(rtl::SystemPrintSpooler()) {}

TPrinter::TPrinter(std::shared_ptr<rtl::PrintSpooler> spooler) : FSpooler(std::move(spooler)) {}

void TPrinter::Carica() {
    if (!FCaricati) Refresh();
}

const std::vector<std::string>& TPrinter::Printers() {
    Carica();
    return FPrinters;
}

void TPrinter::Refresh() {
    FPrinters = FSpooler->Printers();
    FCaricati = true;
    if (!FScelta.empty() && IndexOf(FScelta) < 0) FScelta.clear();
}

int TPrinter::IndexOf(const std::string& name) {
    Carica();
    for (size_t i = 0; i < FPrinters.size(); ++i)
        if (rtl::SameText(FPrinters[i], name)) return static_cast<int>(i);
    return -1;
}

int TPrinter::PrinterIndex() {
    return IndexOf(FScelta.empty() ? FSpooler->DefaultPrinter() : FScelta);
}

void TPrinter::SetPrinterIndex(int index) {
    Carica();
    if (index == -1) {
        FScelta.clear();
        return;
    }
    if (index < 0 || index >= static_cast<int>(FPrinters.size()))
        throw rtl::Exception("Printer index out of range");
    FScelta = FPrinters[static_cast<size_t>(index)];
}

void TPrinter::GetPrinter(std::string& Device, std::string& Driver, std::string& Port,
                          rtl::DevMode*& DevMode) {
    const int index = PrinterIndex();
    if (index < 0) throw rtl::Exception("There is no default printer currently selected");
    Device = FPrinters[static_cast<size_t>(index)];
    auto it = FImpostazioni.find(Device);
    if (it == FImpostazioni.end()) {
        Impostazioni impostazioni;
        impostazioni.devMode.dmDeviceName = Device;
        std::string errore;
        if (auto handle = FSpooler->OpenPrinter(Device, errore)) {
            if (auto info = FSpooler->GetPrinter(*handle, errore)) {
                impostazioni.driver = info->driverName;
                impostazioni.port = info->portName;
                if (info->devMode) impostazioni.devMode = *info->devMode;
            }
            FSpooler->ClosePrinter(*handle);
        }
        it = FImpostazioni.emplace(Device, std::move(impostazioni)).first;
    }
    Driver = it->second.driver;
    Port = it->second.port;
    DevMode = &it->second.devMode;
}
