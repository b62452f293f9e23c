#pragma once
// The platform's printer object: the installed printers and the current one.
// Nothing here drives a real printer; until printing is built this object
// knows no printers.
#include <string>
#include <utility>
#include <vector>

class TPrinter {
public:
    TPrinter() = default;
    TPrinter(const TPrinter&) = delete;
    TPrinter& operator=(const TPrinter&) = delete;

    // Names of the installed printers.
    const std::vector<std::string>& Printers() const { return FPrinters; }
    // Position of the current printer in Printers(), -1 when there is none.
    int PrinterIndex() const { return FPrinterIndex; }

    // The in-memory list of printers and the position of the current one.
    void SetPrinters(std::vector<std::string> printers) { FPrinters = std::move(printers); }
    void SetPrinterIndex(int index) { FPrinterIndex = index; }

private:
    std::vector<std::string> FPrinters;
    int FPrinterIndex = -1;
};
