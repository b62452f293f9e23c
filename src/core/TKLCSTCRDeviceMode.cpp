/*
 * Carries one printer's settings between the print spooler, a device-mode object and the printer
 * object. Reading goes through ReadPrinterInfo, which answers from the cache when it can;
 * otherwise it opens the printer, has LoadFromPrinterInfo fill the object, closes the printer and
 * caches a copy. SetToPrinter is the opposite path, from the object into the current printer. Both
 * paths cut the names held in the device mode, and the steps leave trace items when there is an
 * environment.
 */
#include "core/TKLCSTCRDeviceMode.h"

#include "core/KLAPPENV.h"
#include "core/TPrinter.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/Strings.h"

namespace {

// The class the printer routines record their items under.
constexpr const char* kClasse = "KLCSTCRReports";

// The characters a device mode holds of the device name and of the form name.
constexpr size_t LunghezzaNomeDevMode = 32;

// The device mode with its device and form names cut to what its fields hold.
rtl::DevMode NomiTagliati(rtl::DevMode PDevMode) {
    // The parameter is a copy, so the caller's device mode keeps its names. A device name of 40
    // characters is reduced here to its first 32, while FDevice still holds all 40.
    PDevMode.dmDeviceName = rtl::LeftChars(PDevMode.dmDeviceName, LunghezzaNomeDevMode);
    PDevMode.dmFormName = rtl::LeftChars(PDevMode.dmFormName, LunghezzaNomeDevMode);
    return PDevMode;
}

void Traccia(KLAPPENV* env, const std::string& testo) {
    if (env != nullptr) env->AddInStack("*", kClasse, 1, 100047, {testo});
}

} // namespace

// The member hides the free function of the same name, so the call needs the leading "::"; without
// it lookup would stop at the one-argument member and the call would not compile.
void TKLCSTCRDeviceMode::Traccia(const std::string& testo) const {
    ::Traccia(FKLGesAPPENV, testo);
}

std::string TKLCSTCRDeviceMode::TipoStampaTesto() const {
    return FTipoStampa == 0 ? "standard" : FTipoStampa == 1 ? "etichette" : "etichette_esterna";
}

void TKLCSTCRDeviceMode::CopiaModeDa(const TKLCSTCRDeviceMode& POBJSorgente) {
    FDevice = POBJSorgente.FDevice;
    FDriver = POBJSorgente.FDriver;
    FPort = POBJSorgente.FPort;
    FDevMode = POBJSorgente.FDevMode;
}

void TKLCSTCRDeviceMode::LoadFromPrinterInfo(const rtl::PrinterInfo& PPrinterInfo) {
    try {
        Traccia("LoadFromPrinterInfo - INIZIO ");
        FDevice = PPrinterInfo.printerName;
        FDriver = PPrinterInfo.driverName;
        FPort = PPrinterInfo.portName;
        Traccia("LoadFromPrinterInfo - Dopo assegnazione Device, Driver e Port");
        // At this point name, driver and port are already the new printer's, while FDevMode still
        // has its earlier content; after the exception the object must not be taken as one
        // printer's settings.
        if (!PPrinterInfo.devMode)
            throw rtl::Exception("La stampante '" + PPrinterInfo.printerName +
                                 "' non ha impostazioni di stampa");
        FDevMode = NomiTagliati(*PPrinterInfo.devMode);
        Traccia("LoadFromPrinterInfo - Dopo assegnazione devInfo");
        Traccia("LoadFromPrinterInfo - FINE  ");
    } catch (const std::exception& e) {
        if (FKLGesAPPENV != nullptr)
            FKLGesAPPENV->AddInStack("*", kClasse, 3, 100047,
                                     {std::string("LoadFromPrinterInfo - Except ") + e.what()});
        // Rethrown so that ReadPrinterInfo can close its handle and its caller sees the original
        // error.
        throw;
    }
}

void TKLCSTCRDeviceMode::SetToPrinter() {
    Traccia("SetToPrinter - INIZIO ");
    std::string device, driver, port;
    rtl::DevMode* memoria = nullptr;
    Traccia("SetToPrinter - Prima di GetPrinter ");
    // GetPrinter hands back a pointer to the printer object's own device mode, so the assignment
    // below changes that printer in place; the three strings are only there for the call.
    FStampante->GetPrinter(device, driver, port, memoria);
    Traccia("SetToPrinter - Dopo GetPrinter ");
    Traccia("SetToPrinter - Dopo GlobalLock ");
    *memoria = NomiTagliati(FDevMode);
    Traccia("SetToPrinter - Dopo Assegnazione properties di lDevMode");
    Traccia("SetToPrinter - Dopo GlobalUnlock ");
    Traccia("SetToPrinter - INIZIO ");
}

bool ReadPrinterInfo(TKLCSTCRDeviceMode& PDeviceMode, KLCacheDeviceMode& PCache, std::string& PErrore,
                     const std::string& PNomeStampante) {
    KLAPPENV* env = PDeviceMode.KLGesAPPENV();
    Traccia(env, "ReadPrinterInfo - INIZIO ");
    // A hit does not touch the spooler, so settings changed there after the first read are not
    // seen. Names differing only in case are separate entries.
    if (auto it = PCache.find(PNomeStampante); it != PCache.end()) {
        PDeviceMode.CopiaModeDa(*it->second);
        Traccia(env, "ReadPrinterInfo - FINE ");
        return true;
    }
    rtl::PrintSpooler& spooler = PDeviceMode.Stampante()->Spooler();
    Traccia(env, "ReadPrinterInfo - Prima di Winspool.OpenPrinter ");
    const auto handle = spooler.OpenPrinter(PNomeStampante, PErrore);
    Traccia(env, "ReadPrinterInfo - Dopo OpenPrinter ");
    if (!handle) {
        Traccia(env, "ReadPrinterInfo - Errore in Winspool.OpenPrinter ");
        // A failed name is not cached, so the next call asks the spooler again.
        return false;
    }
    Traccia(env, "ReadPrinterInfo - Prima di Winspool.GetPrinter (nil) ");
    Traccia(env, "ReadPrinterInfo - Dopo Winspool.GetPrinter (nil) ");
    Traccia(env, "ReadPrinterInfo - Prima di Winspool.GetPrinter (lPI2) ");
    const auto info = spooler.GetPrinter(*handle, PErrore);
    Traccia(env, "ReadPrinterInfo - Dopo Winspool.GetPrinter (lPI2) ");
    if (!info) {
        Traccia(env, "ReadPrinterInfo - Errore in Winspool.GetPrinter (lPI2) ");
        // From a successful open onwards, each way out has to close the handle: this failure, the
        // exception below and the normal end.
        spooler.ClosePrinter(*handle);
        return false;
    }
    try {
        Traccia(env, "ReadPrinterInfo - Prima di LoadFromPrinterInfo ");
        PDeviceMode.LoadFromPrinterInfo(*info);
        Traccia(env, "ReadPrinterInfo - Dopo LoadFromPrinterInfo ");
    } catch (...) {
        spooler.ClosePrinter(*handle);
        throw;
    }
    Traccia(env, "ReadPrinterInfo - Dopo FreeMem (lPI2) ");
    spooler.ClosePrinter(*handle);
    Traccia(env, "ReadPrinterInfo - Dopo Winspool.ClosePrinter ");
    // The cache keeps its own copy, made only once the read succeeded.
    auto copia = std::make_unique<TKLCSTCRDeviceMode>(env, PDeviceMode.Stampante());
    // Being separate from PDeviceMode, the cached copy is not altered when the caller later
    // changes its page settings.
    copia->CopiaModeDa(PDeviceMode);
    PCache[PNomeStampante] = std::move(copia);
    Traccia(env, "ReadPrinterInfo - FINE ");
    return true;
}
