/*
 * Reads files as UTF-8 text and keeps INI files on top of that. Bytes come from ReadRegularFile,
 * which refuses more than a limit, or from LoadFileStart, which reads only the beginning;
 * TextOfFileBytes then chooses the encoding. An IniFile holds its lines as the real content, and
 * sections_ is an index over them whose entries carry line numbers, so a change to lines_ must be
 * followed by Parse before the next lookup. Reads go through FindSection and FindEntry, and each
 * write saves the file at once.
 */
#include "platform/rtl/IniFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <fstream>
#include <optional>
#include <system_error>
#include <utility>

#include "platform/rtl/Exception.h"
#include "platform/rtl/Folders.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/Strings.h"

namespace rtl {

namespace {

bool IsValidUtf8(std::string_view text) {
    // Bytes that are not UTF-8 do not survive the way to UTF-16 and back unchanged, so a
    // difference shows they were invalid.
    return Utf16ToUtf8(Utf8ToUtf16(text)) == text;
}

std::u16string Utf16FromBytes(std::string_view bytes, bool bigEndian) {
    std::u16string out;
    // Takes whole pairs only; an odd last byte is dropped. The bytes 41 00 give U+0041 in
    // little-endian order, and U+4100 in big-endian order.
    for (size_t i = 0; i + 1 < bytes.size(); i += 2) {
        const auto a = static_cast<unsigned char>(bytes[i]);
        const auto b = static_cast<unsigned char>(bytes[i + 1]);
        out += static_cast<char16_t>(bigEndian ? (a << 8) | b : (b << 8) | a);
    }
    return out;
}

std::string Unquote(std::string value) {
    // The length check keeps a single quote character from counting as both ends. One pair is
    // removed, and only when both ends are the same quote.
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
        value.back() == value.front()) {
        return value.substr(1, value.size() - 2);
    }
    return value;
}

// The length of the bytes without a last UTF-8 sequence that the end cuts short.
size_t WithoutCutSequence(std::string_view bytes) {
    // Three bytes back are enough, as a sequence has at most four: if all three are continuation
    // bytes, nothing is cut. For an end of E2 82 the lead byte E2 is found at 2 but announces 3,
    // so both bytes go; E2 82 AC stays.
    for (size_t back = 1; back <= 3 && back <= bytes.size(); ++back) {
        const auto c = static_cast<unsigned char>(bytes[bytes.size() - back]);
        if (c < 0x80) return bytes.size();
        if (c < 0xC0) continue; // a continuation byte: look further back
        const size_t length = c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
        return length > back ? bytes.size() - back : bytes.size();
    }
    return bytes.size();
}

std::string Utf16Text(std::u16string units, bool cut) {
    // A high surrogate at a cut end is the first half of a pair whose second half was not read. In
    // an uncut text it is left for the conversion to deal with.
    if (cut && !units.empty() && units.back() >= 0xD800 && units.back() <= 0xDBFF) units.pop_back();
    return Utf16ToUtf8(units);
}

} // namespace

std::string TextOfFileBytes(std::string_view bytes, bool cut) {
    // After a UTF-8 mark, what is not UTF-8 reads as U+FFFD, so the text written back reads the same.
    if (bytes.starts_with("\xEF\xBB\xBF")) {
        bytes.remove_prefix(3);
        return Utf16ToUtf8(Utf8ToUtf16(cut ? bytes.substr(0, WithoutCutSequence(bytes)) : bytes));
    }
    if (bytes.starts_with("\xFF\xFE")) return Utf16Text(Utf16FromBytes(bytes.substr(2), false), cut);
    if (bytes.starts_with("\xFE\xFF")) return Utf16Text(Utf16FromBytes(bytes.substr(2), true), cut);
    // Must come before the validity test: a UTF-8 text cut inside a character would otherwise fail
    // it and be read as ANSI.
    if (cut) bytes = bytes.substr(0, WithoutCutSequence(bytes));
    return IsValidUtf8(bytes) ? std::string(bytes) : AnsiToUtf8(bytes);
}

namespace {

std::string Reason(int error) {
    return std::generic_category().message(error);
}

// Closes a descriptor on every path.
class OpenFile {
public:
    explicit OpenFile(int fd) : fd_(fd) {}
    ~OpenFile() { ::close(fd_); }
    // A copy would close the same descriptor a second time.
    OpenFile(const OpenFile&) = delete;
    OpenFile& operator=(const OpenFile&) = delete;
    int get() const { return fd_; }

private:
    int fd_;
};

// The bytes of the regular file a name leads to, no more than maxBytes of them; nothing when
// missingIsEmpty and nothing is there. A name that leads to no regular file is refused before a
// byte is read (a named pipe would wait for a writer, a device could give bytes without end), and
// so is a file that cannot be opened or read, or that is larger than maxBytes.
std::optional<std::string> ReadRegularFile(const std::string& path, std::uintmax_t maxBytes,
                                           bool missingIsEmpty) {
    // O_NONBLOCK lets the open of a named pipe return at once instead of waiting for a writer, so
    // the check of the file's kind can be reached; O_NOCTTY keeps a terminal from becoming the
    // process's controlling one.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) {
        // Kept at once, since building the message could change errno.
        const int error = errno;
        // ENOTDIR also means missing: a part of the path that should be a folder is something
        // else.
        if (missingIsEmpty && (error == ENOENT || error == ENOTDIR)) return std::nullopt;
        throw EInOutError("Cannot open file \"" + path + "\": " + Reason(error));
    }
    const OpenFile file(fd);
    struct stat st {};
    // Asks about the open descriptor, not the path, so the checks hold for the very file that is
    // read even if the name is given to another meanwhile.
    if (::fstat(fd, &st) != 0) throw EInOutError("Cannot read file \"" + path + "\": " + Reason(errno));
    if (!S_ISREG(st.st_mode))
        throw EInOutError("Cannot read file \"" + path + "\": it is " + KindOfEntry(st.st_mode) +
                          ", not a text file");
    const auto tooLarge = [&] {
        return EInOutError("Cannot read file \"" + path + "\": it is larger than " +
                           std::to_string(maxBytes) + " bytes");
    };
    // Tested before the reserve below, which keeps that allocation within maxBytes.
    if (static_cast<std::uintmax_t>(st.st_size) > maxBytes) throw tooLarge();
    std::string bytes;
    bytes.reserve(static_cast<size_t>(st.st_size));
    char chunk[65536];
    for (;;) {
        const ssize_t got = ::read(fd, chunk, sizeof chunk);
        if (got < 0) {
            // A signal interrupted the read before any data came; it is simply tried again.
            if (errno == EINTR) continue;
            throw EInOutError("Cannot read file \"" + path + "\": " + Reason(errno));
        }
        if (got == 0) break;
        if (bytes.size() + static_cast<size_t>(got) > maxBytes) throw tooLarge(); // it grew while read
        bytes.append(chunk, static_cast<size_t>(got));
    }
    return bytes;
}

} // namespace

std::string LoadTextFile(const std::string& path, std::uintmax_t maxBytes) {
    // The result can be dereferenced without a test: with missingIsEmpty false a missing file
    // throws, and nothing else returns an empty optional.
    return TextOfFileBytes(*ReadRegularFile(path, maxBytes, false), false);
}

// Guesses the byte order from where zero bytes fall, since Latin text in UTF-16 has a zero in
// nearly each pair. "Hi" as 48 00 69 00 has two zeros at odd places in two pairs, so it is
// little-endian. More than half of the pairs must have the zero on one side, and that side must
// have more of them; empty input gives nothing.
std::optional<Utf16Order> UnmarkedUtf16Order(std::string_view bytes) {
    const size_t pairs = bytes.size() / 2;
    size_t zeroEven = 0, zeroOdd = 0;
    for (size_t i = 0; i < 2 * pairs; i += 2) {
        zeroEven += bytes[i] == '\0';
        zeroOdd += bytes[i + 1] == '\0';
    }
    if (2 * zeroOdd > pairs && zeroEven < zeroOdd) return Utf16Order::LittleEndian;
    if (2 * zeroEven > pairs && zeroOdd < zeroEven) return Utf16Order::BigEndian;
    return std::nullopt;
}

std::string TextOfUtf16(std::string_view bytes, Utf16Order order, bool cut) {
    return Utf16Text(Utf16FromBytes(bytes, order == Utf16Order::BigEndian), cut);
}

FileStart LoadFileStart(const std::string& path, size_t maxBytes) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw EInOutError("Cannot open file \"" + path + "\"");
    in.seekg(0, std::ios::end);
    const std::streamoff size = in.tellg();
    in.seekg(0, std::ios::beg);
    if (size < 0 || !in) throw EInOutError("Cannot read file \"" + path + "\"");
    const auto fileBytes = static_cast<std::uintmax_t>(size);
    std::string bytes(static_cast<size_t>(std::min<std::uintmax_t>(fileBytes, maxBytes)), '\0');
    in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // Shrinks the buffer to what was really read, in case the file became shorter after its size
    // was taken.
    bytes.resize(static_cast<size_t>(in.gcount()));
    // False when maxBytes cut the file and also when the read came up short, so callers treat both
    // as a cut end.
    const bool whole = bytes.size() == fileBytes;
    return FileStart{std::move(bytes), fileBytes, whole};
}

TextFileStart LoadTextFileStart(const std::string& path, size_t maxBytes) {
    FileStart start = LoadFileStart(path, maxBytes);
    return TextFileStart{TextOfFileBytes(start.bytes, !start.whole), start.fileBytes, start.whole};
}

IniFile::IniFile(std::string path) : path_(std::move(path)) {
    // A missing file gives an empty IniFile, not an error; other failures to read it leave the
    // constructor as EInOutError.
    if (const std::optional<std::string> bytes = ReadRegularFile(path_, kIniFileMaxBytes, true)) {
        original_ = TextOfFileBytes(*bytes, false);
        StringList lines;
        lines.SetText(original_);
        for (int i = 0; i < lines.Count(); ++i)
            lines_.push_back(lines.Strings(i));
    }
    Parse();
}

// Rebuilds the whole index from lines_. Pointers that FindSection or FindEntry gave before are
// invalid afterwards.
void IniFile::Parse() {
    sections_.clear();
    for (size_t i = 0; i < lines_.size(); ++i) {
        const std::string line = Trim(lines_[i]);
        if (line.empty() || line[0] == ';') continue;
        if (line[0] == '[') {
            const size_t close = line.find(']');
            // Without a ']' the name runs to the end of the line; text after a ']' is ignored.
            const std::string name =
                Trim(line.substr(1, close == std::string::npos ? std::string::npos : close - 1));
            sections_.push_back(Section{name, i, {}});
            continue;
        }
        const size_t eq = line.find('=');
        // Lines before the first header or without '=' get no entry, but they stay in lines_ and
        // are written back.
        if (sections_.empty() || eq == std::string::npos) continue;
        // Splits at the first '=', so "a=b=c" is key "a" with value "b=c". Quotes are removed only
        // in the index; the line keeps them.
        sections_.back().entries.push_back(
            Entry{Trim(line.substr(0, eq)), Unquote(Trim(line.substr(eq + 1))), i});
    }
}

const IniFile::Section* IniFile::FindSection(std::string_view name) const {
    for (const Section& section : sections_) {
        if (SameText(section.name, Trim(name))) return &section;
    }
    return nullptr;
}

const IniFile::Entry* IniFile::FindEntry(std::string_view section, std::string_view key) const {
    const Section* s = FindSection(section);
    if (!s) return nullptr;
    const std::string trimmedKey = Trim(key);
    // Duplicate sections read as one: the first occurrence of a key wins.
    for (const Section& each : sections_) {
        if (!SameText(each.name, s->name)) continue;
        for (const Entry& entry : each.entries) {
            if (SameText(entry.key, trimmedKey)) return &entry;
        }
    }
    return nullptr;
}

std::string IniFile::ReadString(std::string_view section, std::string_view key,
                                std::string_view defaultValue) const {
    const Entry* entry = FindEntry(section, key);
    return entry ? entry->value : std::string(defaultValue);
}

int32_t IniFile::ReadInteger(std::string_view section, std::string_view key, int32_t defaultValue) const {
    const Entry* entry = FindEntry(section, key);
    int32_t value = 0;
    // A missing key and a value that is no integer both give the default.
    return entry && TryStrToInt(entry->value, value) ? value : defaultValue;
}

bool IniFile::ReadBool(std::string_view section, std::string_view key, bool defaultValue) const {
    // Nonzero numbers are true; a word instead of a number gives the default.
    return ReadInteger(section, key, defaultValue ? 1 : 0) != 0;
}

void IniFile::ReadSection(std::string_view section, StringList& keys) const {
    keys.Clear();
    for (const Section& each : sections_) {
        if (!SameText(each.name, Trim(section))) continue;
        for (const Entry& entry : each.entries) {
            // Keys are listed in file order, once each, across all sections of that name; the
            // search through the list so far drops repeats.
            bool seen = false;
            for (int i = 0; i < keys.Count() && !seen; ++i)
                seen = SameText(keys.Strings(i), entry.key);
            if (!seen) keys.Add(entry.key);
        }
    }
}

void IniFile::ReadSectionValues(std::string_view section, StringList& lines) const {
    StringList keys;
    ReadSection(section, keys);
    lines.Clear();
    // Values are looked up again through ReadString, so a repeated key shows its first value,
    // without its quotes.
    for (int i = 0; i < keys.Count(); ++i)
        lines.Add(keys.Strings(i) + "=" + ReadString(section, keys.Strings(i), ""));
}

void IniFile::ReadSections(StringList& sections) const {
    sections.Clear();
    for (const Section& each : sections_) {
        bool seen = false;
        for (int i = 0; i < sections.Count() && !seen; ++i)
            seen = SameText(sections.Strings(i), each.name);
        if (!seen) sections.Add(each.name);
    }
}

bool IniFile::SectionExists(std::string_view section) const {
    return FindSection(section) != nullptr;
}

bool IniFile::ValueExists(std::string_view section, std::string_view key) const {
    return FindEntry(section, key) != nullptr;
}

void IniFile::WriteString(std::string_view section, std::string_view key, std::string_view value) {
    const std::string line = Trim(key) + "=" + std::string(value);
    if (const Entry* entry = FindEntry(section, key)) {
        // Replaces the whole line in place, so its position and the lines around it stay.
        lines_[entry->line] = line;
    } else if (const Section* s = FindSection(section)) {
        // After the section's last key line (or its header).
        size_t at = s->line;
        // Entries are in line order, so this ends at the last one. The new key therefore goes
        // before blank lines or comments that close the section; of several sections with this
        // name, the first gets it.
        for (const Entry& e : s->entries)
            at = e.line;
        lines_.insert(lines_.begin() + static_cast<std::ptrdiff_t>(at + 1), line);
    } else {
        lines_.push_back("[" + Trim(section) + "]");
        lines_.push_back(line);
    }
    // Must be set before UpdateFile, because Text gives the original text until then.
    changed_ = true;
    // An inserted line shifts the numbers of those after it, so the index is rebuilt before anyone
    // uses it again.
    Parse();
    // If saving throws, the change is still held in memory.
    UpdateFile();
}

void IniFile::WriteInteger(std::string_view section, std::string_view key, int32_t value) {
    WriteString(section, key, IntToStr(value));
}

void IniFile::UpdateFile() const {
    std::ofstream out(path_, std::ios::binary | std::ios::trunc);
    if (!out) throw EInOutError("Cannot create file \"" + path_ + "\"");
    out << Text();
    if (!out) throw EInOutError("Cannot write file \"" + path_ + "\"");
}

std::string IniFile::Text() const {
    // An unchanged file gives back its loaded text with its own line ends; after a write, each
    // line ends in CR LF.
    if (!changed_) return original_;
    std::string text;
    for (const std::string& line : lines_)
        text += line + "\r\n";
    return text;
}

} // namespace rtl
