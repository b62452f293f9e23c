#pragma once
// The printer object: the printers installed in the print spooler, the current printer and the
// device mode each printer prints with next. The spooler is the system's (CUPS, see
// platform/rtl/PrintSpooler.h) unless one is given. The list is read from the spooler on first
// use and again by Refresh; nothing is read when the object is made.
#include "platform/rtl/PrintSpooler.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

class TPrinter {
public:
    TPrinter();
    explicit TPrinter(std::shared_ptr<rtl::PrintSpooler> spooler);
    TPrinter(const TPrinter&) = delete;
    TPrinter& operator=(const TPrinter&) = delete;

    rtl::PrintSpooler& Spooler() const { return *FSpooler; }

    // Names of the installed printers.
    const std::vector<std::string>& Printers();
    // Reads the list again; the current printer stays chosen when it is still installed.
    void Refresh();
    // Position of a name in Printers(), letters compared without case; -1 when absent.
    int IndexOf(const std::string& name);
    // Position of the current printer: the one chosen, else the spooler's default printer; -1
    // when there is none.
    int PrinterIndex();
    // Chooses the current printer; -1 chooses the default printer. A position outside the list
    // raises rtl::Exception.
    void SetPrinterIndex(int index);

    // The current printer's name, driver and port, and the device mode it prints with next
    // (read from the spooler the first time, zero when the spooler cannot read it). Raises
    // rtl::Exception when there is no current printer.
    void GetPrinter(std::string& Device, std::string& Driver, std::string& Port, rtl::DevMode*& DevMode);

private:
    struct Impostazioni {
        std::string driver;
        std::string port;
        rtl::DevMode devMode;
    };
    void Carica();

    std::shared_ptr<rtl::PrintSpooler> FSpooler;
    std::vector<std::string> FPrinters;
    bool FCaricati = false;
    std::string FScelta; // the chosen printer's name; empty: the default printer
    std::map<std::string, Impostazioni> FImpostazioni;
};
