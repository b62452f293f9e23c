#pragma once
// One printer's settings for the report objects: its name, driver and port, a copy of its device
// mode, the print kind sent to the print server and the preview zoom. ReadPrinterInfo reads a
// printer's settings from the spooler through a cache of such objects, one per printer name.
#include "core/TObjectW9.h"
#include "platform/rtl/PrintSpooler.h"

#include <map>
#include <memory>
#include <string>

class KLAPPENV;
class TPrinter;

class TKLCSTCRDeviceMode : public TObjectW9 {
public:
    TKLCSTCRDeviceMode(KLAPPENV* PKLGesAPPENV, TPrinter* PStampante)
        : FKLGesAPPENV(PKLGesAPPENV), FStampante(PStampante) {}
    TKLCSTCRDeviceMode(const TKLCSTCRDeviceMode&) = delete;
    TKLCSTCRDeviceMode& operator=(const TKLCSTCRDeviceMode&) = delete;

    // Copies the printer's name, driver, port and whole device mode of the source; not the
    // print kind, the zoom, the environment or the printer object.
    void CopiaModeDa(const TKLCSTCRDeviceMode& POBJSorgente);
    // Fills the settings from the spooler's information on a printer, the device and form names
    // of its device mode cut to their 32 characters; a printer without a device mode records an
    // error item and raises rtl::Exception.
    void LoadFromPrinterInfo(const rtl::PrinterInfo& PPrinterInfo);
    // Writes the device mode into the printer object's current printer (the names cut to their
    // 32 characters).
    void SetToPrinter();

    KLAPPENV* KLGesAPPENV() const { return FKLGesAPPENV; }
    TPrinter* Stampante() const { return FStampante; }

    std::string FDevice;
    std::string FDriver;
    std::string FPort;
    // FdmDeviceName to FdmPanningHeight, FdmFields and FdmFormName included.
    rtl::DevMode FDevMode;
    // 0 "standard", 1 "etichette", any other "etichette_esterna".
    int32_t FTipoStampa = 0;
    // The preview zoom; 0 is the company default.
    int32_t FZoom = 0;

    // The print kind as the print server names it.
    std::string TipoStampaTesto() const;

private:
    // A verbose trace item of the printer routines.
    void Traccia(const std::string& testo) const;

    KLAPPENV* FKLGesAPPENV;
    TPrinter* FStampante;
};

// Printer settings already read, by exact printer name.
using KLCacheDeviceMode = std::map<std::string, std::unique_ptr<TKLCSTCRDeviceMode>>;

// Reads a printer's settings into PDeviceMode: from the cache when it holds the name, else from
// the spooler, whose settings then go into the cache. False, with the spooler's error text in
// PErrore, when the printer cannot be opened or read.
bool ReadPrinterInfo(TKLCSTCRDeviceMode& PDeviceMode, KLCacheDeviceMode& PCache, std::string& PErrore,
                     const std::string& PNomeStampante);
