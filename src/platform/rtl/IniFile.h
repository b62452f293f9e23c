#pragma once
// An ini file read the way the platform's profile functions read it: sections and keys
// without letter case, names and values trimmed, a value enclosed in matching quotes
// loses them, the first of duplicate sections or keys wins, lines starting with ';' are
// comments, and a missing file reads as empty, while a name that leads to no regular file, a
// file that cannot be read and one larger than kIniFileMaxBytes raise EInOutError naming the
// file and the reason. Files are read as UTF-8 (a UTF-8 or UTF-16 byte-order mark is honoured;
// a file without one that is not UTF-8 is read as Windows-1252, and after a UTF-8 mark a byte
// that is not UTF-8 reads as U+FFFD) and written as UTF-8.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/rtl/StringList.h"

namespace rtl {

// The largest ini file read: 4 MiB, far beyond any configuration file, so that a file of another
// kind put in a configuration file's place is refused before it is read into memory.
inline constexpr std::uintmax_t kIniFileMaxBytes = std::uintmax_t{4} << 20;

class IniFile {
public:
    explicit IniFile(std::string path);

    const std::string& FileName() const { return path_; }

    std::string ReadString(std::string_view section, std::string_view key,
                           std::string_view defaultValue) const;
    // The value as an integer ("0x" hexadecimal accepted); the default when absent or not a number.
    int32_t ReadInteger(std::string_view section, std::string_view key, int32_t defaultValue) const;
    // ReadInteger(section, key, default ? 1 : 0) != 0.
    bool ReadBool(std::string_view section, std::string_view key, bool defaultValue) const;

    // Replaces the list's entries with the section's key names.
    void ReadSection(std::string_view section, StringList& keys) const;
    // Replaces the list's entries with "key=value" lines of the section.
    void ReadSectionValues(std::string_view section, StringList& lines) const;
    // Replaces the list's entries with the section names.
    void ReadSections(StringList& sections) const;
    bool SectionExists(std::string_view section) const;
    bool ValueExists(std::string_view section, std::string_view key) const;

    // Sets a value (adding the section or the key when missing) and writes the file at once,
    // as the platform's profile functions do. Raises EInOutError when the file cannot be written.
    void WriteString(std::string_view section, std::string_view key, std::string_view value);
    void WriteInteger(std::string_view section, std::string_view key, int32_t value);
    // Writes the current contents to the file.
    void UpdateFile() const;

    // The whole text of the file as read (and as changed by writes).
    std::string Text() const;

private:
    struct Entry {
        std::string key;
        std::string value;
        size_t line;
    };
    struct Section {
        std::string name;
        size_t line;
        std::vector<Entry> entries;
    };

    void Parse();
    const Section* FindSection(std::string_view name) const;
    const Entry* FindEntry(std::string_view section, std::string_view key) const;

    std::string path_;
    std::string original_; // the text as read, returned by Text() until a write changes it
    bool changed_ = false;
    std::vector<std::string> lines_;
    std::vector<Section> sections_;
};

// Reads a text file: a byte-order mark (UTF-8, UTF-16 LE/BE) selects the encoding, otherwise
// valid UTF-8 is taken as it is and anything else as Windows-1252. Returns valid UTF-8 text;
// raises EInOutError, naming the file and the reason, when it cannot be opened or read to its end,
// when the name leads to no regular file (a folder, a named pipe, a device) or when the file holds
// more than maxBytes bytes.
std::string LoadTextFile(const std::string& path, std::uintmax_t maxBytes = UINTMAX_MAX);

// The text of a text file's bytes, decoded as LoadTextFile decodes a file's. cut: the bytes are only
// the file's start, so a character they cut in two at their end is left out.
std::string TextOfFileBytes(std::string_view bytes, bool cut);

// The order of the bytes of a UTF-16 character.
enum class Utf16Order { LittleEndian, BigEndian };

// The order of bytes that are UTF-16 written without a byte-order mark, or nothing when they do
// not look like it. The high byte of a character of a Latin script is zero, so such bytes hold zero
// bytes at most positions of one parity, and fewer at the other: the odd positions in
// little-endian order, the even ones in big-endian. A last odd byte is not counted.
std::optional<Utf16Order> UnmarkedUtf16Order(std::string_view bytes);

// The text of UTF-16 bytes of that order, without a byte-order mark; a last odd byte is left out.
// cut: as for TextOfFileBytes.
std::string TextOfUtf16(std::string_view bytes, Utf16Order order, bool cut);

// The start of a file as it is, no more than maxBytes bytes of it.
struct FileStart {
    std::string bytes;
    std::uintmax_t fileBytes = 0; // the size of the whole file
    bool whole = false;           // the bytes are the whole file's
};
// Raises EInOutError when the file cannot be read.
FileStart LoadFileStart(const std::string& path, std::size_t maxBytes);

// The start of a text file, read as LoadTextFile reads the whole: no more than maxBytes bytes are
// read, and a character the limit cuts in two is left out.
struct TextFileStart {
    std::string text;             // valid UTF-8
    std::uintmax_t fileBytes = 0; // the size of the whole file
    bool whole = false;           // the text is the whole file's
};
// Raises EInOutError when the file cannot be read.
TextFileStart LoadTextFileStart(const std::string& path, std::size_t maxBytes);

} // namespace rtl
