/*
 * Lists printers and hands out numbered handles to them, either from a CUPS server through libcups
 * or from entries held in memory. On the CUPS side, with the library loaded, a listing or an open
 * asks the server afresh, turns its destinations into plain values and frees the library's array.
 * Opening stores such a value under a new handle, and reading returns a copy of it. The in-memory
 * side stores only the name under a handle and looks the entry up again at each read. Each spooler
 * guards its handle table with its own mutex.
 */
#include "platform/rtl/PrintSpooler.h"

#include "platform/rtl/Strings.h"
#include "platform/rtl/System.h"

#include <algorithm>
#include <charconv>

namespace rtl {

// ---------------------------------------------------------------- CUPS

namespace {

// The parts of libcups' interface this spooler uses, as its public header declares them.
struct CupsOption {
    char* name;
    char* value;
};
// The library allocates an array of these, so the order and types of the members must match its
// own layout; otherwise both the fields and the step from dests[i] to the next one go wrong.
struct CupsDest {
    char* name;
    char* instance;
    int is_default;
    int num_options;
    CupsOption* options;
};
using CupsGetDests2 = int (*)(void* http, CupsDest** dests);
using CupsFreeDests = void (*)(int num_dests, CupsDest* dests);

// libcups, loaded once for the process when it is installed.
class Cups {
public:
    static const Cups& Get() {
        // The load is tried once, on first use; a failed load is not tried again.
        static const Cups cups;
        return cups;
    }
    bool Available() const { return getDests_ != nullptr && freeDests_ != nullptr; }

    // Every destination of the server, as printer information; empty without CUPS or server.
    std::vector<std::pair<PrinterInfo, bool>> Destinations() const {
        std::vector<std::pair<PrinterInfo, bool>> out;
        if (!Available()) return out;
        CupsDest* dests = nullptr;
        // A null connection means the default server. The count is kept because the free call
        // below needs it together with the array.
        const int count = getDests_(nullptr, &dests);
        for (int i = 0; i < count && dests != nullptr; ++i)
            out.emplace_back(Describe(dests[i]), dests[i].is_default != 0);
        // Describe has copied every text into strings by now, so nothing in out points into the
        // array being freed.
        if (dests != nullptr) freeDests_(count, dests);
        return out;
    }

private:
    Cups() {
        // On failure both function pointers stay null, which Available reports and Destinations
        // answers with an empty list.
        if (!library_.Load("libcups.so.2")) return;
        // The cast is unchecked: the aliases above must match the library's real signatures.
        getDests_ = reinterpret_cast<CupsGetDests2>(library_.Symbol("cupsGetDests2"));
        freeDests_ = reinterpret_cast<CupsFreeDests>(library_.Symbol("cupsFreeDests"));
        library_.KeepLoaded();
    }

    // The first option of that name wins. An absent option and one without a value both come back
    // as an empty string, which Describe takes as not set.
    static std::string Option(const CupsDest& dest, const char* name) {
        for (int i = 0; i < dest.num_options; ++i)
            if (dest.options[i].name != nullptr && std::string_view(dest.options[i].name) == name)
                return dest.options[i].value != nullptr ? dest.options[i].value : "";
        return {};
    }
    // from_chars leaves value at 0 when the text has no leading number or one too large for int;
    // the clamp keeps the rest within int16_t. So "2" gives 2, "40000" gives 32767 and "abc" gives
    // 0.
    static int16_t Number(const std::string& text) {
        int value = 0;
        std::from_chars(text.data(), text.data() + text.size(), value);
        return static_cast<int16_t>(std::clamp(value, 0, 32767));
    }

    // The destination's settings as a device mode: what CUPS has a counterpart for, every other
    // field 0.
    static PrinterInfo Describe(const CupsDest& dest) {
        PrinterInfo info;
        info.printerName = dest.name != nullptr ? dest.name : "";
        // An instance becomes part of the printer's name, as in "laser/draft", and OpenPrinter
        // must be given this full form.
        if (dest.instance != nullptr && *dest.instance != '\0')
            info.printerName += std::string("/") + dest.instance;
        info.driverName = Option(dest, "printer-make-and-model");
        info.portName = Option(dest, "device-uri");
        DevMode mode;
        mode.dmDeviceName = info.printerName;
        const std::string orientation = Option(dest, "orientation-requested");
        // "4" gives 2, landscape. Other values leave the field 0 and its bit clear, so dmFields
        // tells an unset orientation.
        if (orientation == "3" || orientation == "4") {
            mode.dmOrientation = orientation == "3" ? 1 : 2;
            mode.dmFields |= DM_ORIENTATION;
        }
        const std::string media = LowerCase(Option(dest, "media"));
        static const std::pair<const char*, int16_t> papers[] = {
            {"a3", 8}, {"a4", 9}, {"a5", 11}, {"letter", 1}, {"legal", 5}};
        // The first table name found anywhere in the lower-cased text decides: "iso_a4_210x297mm"
        // contains "a4" and gives 9. A size outside the table leaves DM_PAPERSIZE clear.
        for (const auto& [name, code] : papers)
            if (media.find(name) != std::string::npos) {
                mode.dmPaperSize = code;
                mode.dmFields |= DM_PAPERSIZE;
                break;
            }
        const std::string sides = Option(dest, "sides");
        if (!sides.empty()) {
            // Any other non-empty value counts as simplex.
            mode.dmDuplex = sides == "two-sided-long-edge" ? 2 : sides == "two-sided-short-edge" ? 3 : 1;
            mode.dmFields |= DM_DUPLEX;
        }
        const std::string source = Option(dest, "media-source");
        if (!source.empty()) {
            mode.dmDefaultSource = source == "manual" ? 4 : source == "auto" ? 7 : 1;
            mode.dmFields |= DM_DEFAULTSOURCE;
        }
        const std::string copies = Option(dest, "copies");
        if (!copies.empty()) {
            mode.dmCopies = Number(copies);
            mode.dmFields |= DM_COPIES;
        }
        const std::string collate = Option(dest, "collate");
        if (!collate.empty()) {
            mode.dmCollate = collate == "true" ? 1 : 0;
            mode.dmFields |= DM_COLLATE;
        }
        const std::string color = Option(dest, "print-color-mode");
        if (!color.empty()) {
            mode.dmColor = color == "monochrome" ? 1 : 2;
            mode.dmFields |= DM_COLOR;
        }
        info.devMode = mode;
        return info;
    }

    DynamicLibrary library_;
    CupsGetDests2 getDests_ = nullptr;
    CupsFreeDests freeDests_ = nullptr;
};

class CupsPrintSpooler : public PrintSpooler {
public:
    std::vector<std::string> Printers() override {
        std::vector<std::string> names;
        for (const auto& [info, isDefault] : Cups::Get().Destinations())
            names.push_back(info.printerName);
        return names;
    }
    std::string DefaultPrinter() override {
        for (const auto& [info, isDefault] : Cups::Get().Destinations())
            if (isDefault) return info.printerName;
        return {};
    }
    std::optional<Handle> OpenPrinter(const std::string& name, std::string& error) override {
        if (!Cups::Get().Available()) {
            error = "The printing system (CUPS) is not installed";
            return std::nullopt;
        }
        // The destinations are a fresh temporary vector, so the chosen entry may be moved out. The
        // server is asked before the mutex is taken, so a slow answer does not hold up GetPrinter
        // or ClosePrinter.
        for (auto& [info, isDefault] : Cups::Get().Destinations())
            if (info.printerName == name) {
                std::lock_guard lock(mutex_);
                const Handle handle = next_++;
                open_.emplace(handle, std::move(info));
                return handle;
            }
        error = "The printer '" + name + "' is not known to the printing system";
        return std::nullopt;
    }
    std::optional<PrinterInfo> GetPrinter(Handle printer, std::string& error) override {
        std::lock_guard lock(mutex_);
        auto it = open_.find(printer);
        if (it == open_.end()) {
            error = "The printer handle is not valid";
            return std::nullopt;
        }
        // This is what was read at opening; settings changed since then show only after opening
        // again.
        return it->second;
    }
    void ClosePrinter(Handle printer) override {
        std::lock_guard lock(mutex_);
        // An unknown or already closed handle is ignored.
        open_.erase(printer);
    }

private:
    std::mutex mutex_;
    std::map<Handle, PrinterInfo> open_;
    // Starts at 1 and only counts up, so closing a printer does not free its number for reuse.
    Handle next_ = 1;
};

} // namespace

std::shared_ptr<PrintSpooler> SystemPrintSpooler() {
    // Callers share one object and thus one handle table, so a handle opened by one can be read or
    // closed by another.
    static const std::shared_ptr<PrintSpooler> spooler = std::make_shared<CupsPrintSpooler>();
    return spooler;
}

// ---------------------------------------------------------------- in memory

MemoryPrintSpooler::Entry& MemoryPrintSpooler::Put(const std::string& name) {
    // The caller must hold mutex_, which is not recursive, and must use the returned reference
    // before printers_ changes again, since growth or removal can move the entries.
    for (Entry& e : printers_)
        if (e.name == name) return e;
    // Only a new name can fill an empty default; updating a known printer leaves it as it is.
    if (default_.empty()) default_ = name;
    printers_.push_back(Entry{name, std::nullopt, {}, {}});
    return printers_.back();
}

void MemoryPrintSpooler::Add(PrinterInfo info) {
    std::lock_guard lock(mutex_);
    Entry& e = Put(info.printerName);
    e.info = std::move(info);
    // Clears what an earlier AddUnreachable or AddUnreadable left under this name, so the printer
    // opens and reads again.
    e.openError.clear();
    e.readError.clear();
}

void MemoryPrintSpooler::AddUnreachable(const std::string& name, const std::string& error) {
    std::lock_guard lock(mutex_);
    Entry& e = Put(name);
    // The missing info is what makes OpenPrinter fail; openError only supplies the reason.
    e.info.reset();
    e.openError = error;
}

void MemoryPrintSpooler::AddUnreadable(const std::string& name, const std::string& error) {
    std::lock_guard lock(mutex_);
    Entry& e = Put(name);
    // Info holding just the name lets OpenPrinter succeed; the readError set below then makes
    // GetPrinter fail.
    e.info = PrinterInfo{name, {}, {}, std::nullopt};
    e.openError.clear();
    e.readError = error;
}

void MemoryPrintSpooler::Remove(const std::string& name) {
    std::lock_guard lock(mutex_);
    std::erase_if(printers_, [&](const Entry& e) { return e.name == name; });
    // No remaining printer takes over as default; the next new name does, unless SetDefault comes
    // first. Handles open on the removed name stay in open_, and GetPrinter reports the printer as
    // removed.
    if (default_ == name) default_.clear();
}

void MemoryPrintSpooler::SetDefault(const std::string& name) {
    std::lock_guard lock(mutex_);
    default_ = name;
}

int MemoryPrintSpooler::Opens(const std::string& name) const {
    std::lock_guard lock(mutex_);
    auto it = opens_.find(name);
    return it == opens_.end() ? 0 : it->second;
}

std::vector<std::string> MemoryPrintSpooler::Printers() {
    std::lock_guard lock(mutex_);
    std::vector<std::string> names;
    for (const Entry& e : printers_)
        names.push_back(e.name);
    return names;
}

std::string MemoryPrintSpooler::DefaultPrinter() {
    std::lock_guard lock(mutex_);
    return default_;
}

std::optional<PrintSpooler::Handle> MemoryPrintSpooler::OpenPrinter(const std::string& name,
                                                                    std::string& error) {
    std::lock_guard lock(mutex_);
    // Counted before the look-up, so failed attempts and unknown names count too.
    ++opens_[name];
    for (const Entry& e : printers_)
        if (e.name == name) {
            if (!e.info) {
                error = e.openError.empty() ? "The printer cannot be opened" : e.openError;
                return std::nullopt;
            }
            const Handle handle = next_++;
            // The handle keeps the name, not the entry, so a later Add under that name changes
            // what GetPrinter returns for it.
            open_.emplace(handle, name);
            return handle;
        }
    error = "The printer name is invalid";
    return std::nullopt;
}

std::optional<PrinterInfo> MemoryPrintSpooler::GetPrinter(Handle printer, std::string& error) {
    std::lock_guard lock(mutex_);
    auto it = open_.find(printer);
    if (it == open_.end()) {
        error = "The handle is invalid";
        return std::nullopt;
    }
    for (const Entry& e : printers_)
        if (e.name == it->second) {
            if (!e.readError.empty()) {
                error = e.readError;
                return std::nullopt;
            }
            return e.info;
        }
    error = "The printer was removed";
    return std::nullopt;
}

void MemoryPrintSpooler::ClosePrinter(Handle printer) {
    std::lock_guard lock(mutex_);
    open_.erase(printer);
}

} // namespace rtl
