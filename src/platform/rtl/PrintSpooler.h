#pragma once
// The print spooler: the installed printers and, per printer, its name, driver, port and the
// settings of its device mode. Device modes are plain values, never raw buffers.
//
// The system's spooler on Linux is CUPS: its form here loads libcups at run time and reads the
// destinations of the CUPS server; without the library, or without a server that answers, it
// knows no printers. The in-memory form holds the printers it is given (tests, hosts without
// CUPS) and counts the printers opened.
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace rtl {

// Which fields of a device mode are set.
constexpr uint32_t DM_ORIENTATION = 0x1;
constexpr uint32_t DM_PAPERSIZE = 0x2;
constexpr uint32_t DM_COPIES = 0x100;
constexpr uint32_t DM_DEFAULTSOURCE = 0x200;
constexpr uint32_t DM_COLOR = 0x800;
constexpr uint32_t DM_DUPLEX = 0x1000;
constexpr uint32_t DM_COLLATE = 0x8000;

// A printer's device mode, field by field as the spooler's device mode names them.
struct DevMode {
    std::string dmDeviceName;
    uint16_t dmSpecVersion = 0;
    uint16_t dmDriverVersion = 0;
    uint16_t dmSize = 0;
    uint16_t dmDriverExtra = 0;
    uint32_t dmFields = 0;
    int16_t dmOrientation = 0; // 1 portrait, 2 landscape
    int16_t dmPaperSize = 0;   // 9 A4, 1 Letter, 5 Legal, 8 A3, 11 A5, ...
    int16_t dmPaperLength = 0;
    int16_t dmPaperWidth = 0;
    int16_t dmScale = 0;
    int16_t dmCopies = 0;
    int16_t dmDefaultSource = 0;
    int16_t dmPrintQuality = 0;
    int16_t dmColor = 0;  // 1 monochrome, 2 colour
    int16_t dmDuplex = 0; // 1 simplex, 2 long edge, 3 short edge
    int16_t dmYResolution = 0;
    int16_t dmTTOption = 0;
    int16_t dmCollate = 0;
    std::string dmFormName;
    uint16_t dmLogPixels = 0;
    uint32_t dmBitsPerPel = 0;
    uint32_t dmPelsWidth = 0;
    uint32_t dmPelsHeight = 0;
    uint32_t dmDisplayFlags = 0;
    uint32_t dmDisplayFrequency = 0;
    uint32_t dmICMMethod = 0;
    uint32_t dmICMIntent = 0;
    uint32_t dmMediaType = 0;
    uint32_t dmDitherType = 0;
    uint32_t dmICCManufacturer = 0;
    uint32_t dmICCModel = 0;
    uint32_t dmPanningWidth = 0;
    uint32_t dmPanningHeight = 0;

    bool operator==(const DevMode&) const = default;
};

// What the spooler tells of one printer; a printer may lack a device mode.
struct PrinterInfo {
    std::string printerName;
    std::string driverName;
    std::string portName;
    std::optional<DevMode> devMode;

    bool operator==(const PrinterInfo&) const = default;
};

class PrintSpooler {
public:
    using Handle = std::uintptr_t;

    virtual ~PrintSpooler() = default;
    // The installed printers, in the spooler's order.
    virtual std::vector<std::string> Printers() = 0;
    // The default printer; empty when there is none.
    virtual std::string DefaultPrinter() = 0;
    // Opens a printer by name: its handle (never 0), or none with the reason in `error`.
    virtual std::optional<Handle> OpenPrinter(const std::string& name, std::string& error) = 0;
    // The open printer's information, or none with the reason in `error`.
    virtual std::optional<PrinterInfo> GetPrinter(Handle printer, std::string& error) = 0;
    virtual void ClosePrinter(Handle printer) = 0;
};

// The system's spooler (CUPS when it is there), shared by the whole process.
std::shared_ptr<PrintSpooler> SystemPrintSpooler();

// Printers held in memory. A printer given without information cannot be opened; one given
// with information whose read is made to fail opens but cannot be read.
class MemoryPrintSpooler : public PrintSpooler {
public:
    // Adds (or replaces) a printer; the first one added is the default unless SetDefault says.
    void Add(PrinterInfo info);
    // A printer of the list that cannot be opened (offline, no access): open fails with `error`.
    void AddUnreachable(const std::string& name, const std::string& error);
    // A printer that opens but whose information cannot be read.
    void AddUnreadable(const std::string& name, const std::string& error);
    // Takes a printer out of the list (and out of the default).
    void Remove(const std::string& name);
    void SetDefault(const std::string& name);
    // Printers opened so far, per name.
    int Opens(const std::string& name) const;

    std::vector<std::string> Printers() override;
    std::string DefaultPrinter() override;
    std::optional<Handle> OpenPrinter(const std::string& name, std::string& error) override;
    std::optional<PrinterInfo> GetPrinter(Handle printer, std::string& error) override;
    void ClosePrinter(Handle printer) override;

private:
    struct Entry {
        std::string name;
        std::optional<PrinterInfo> info;
        std::string openError;
        std::string readError;
    };
    Entry& Put(const std::string& name);

    mutable std::mutex mutex_;
    std::vector<Entry> printers_;
    std::string default_;
    std::map<std::string, int> opens_;
    std::map<Handle, std::string> open_;
    Handle next_ = 1;
};

} // namespace rtl
