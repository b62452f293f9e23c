/*
 * Checks how ini and text files are read, decoded, limited and written back, using real files in a
 * scratch folder made by each test. Reading goes from bytes to a detected encoding, then to UTF-8
 * text, then to sections and keys, and the tests enter that path at several levels: IniFile,
 * LoadTextFile, LoadTextFileStart and the decoding functions by themselves. Writes are judged by
 * the bytes on disk or by a second IniFile on the same path, so a value kept just in memory would
 * not pass. A missing file is empty for IniFile but an error for the loading functions.
 */
#include "platform/rtl/IniFile.h"

#include <gtest/gtest.h>

#include "ScratchFolderProva.h"
#include "platform/rtl/Exception.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <future>
#include <string>

using namespace rtl;
using rtl_test::ScratchFolder;

namespace {
// Shared by the reading and listing tests, whose expected values and counts depend on these very
// lines. A line added under either Database header changes the count in SectionListings.
const char* const kOddFile = "; comment line\r\n"
                             "orphan=before any section\r\n"
                             "[Database]\r\n"
                             "Server = db1  \r\n"
                             "ReportPersonalizzatiPath =/srv/reports\r\n"
                             "Query=a=b;c\r\n"
                             ";Server=commented\r\n"
                             "Quoted=\"  spaced  \"\r\n"
                             "Half=\"open\r\n"
                             "NoEquals\r\n"
                             "Empty=\r\n"
                             "Number=42\r\n"
                             "Hex=0x1F\r\n"
                             "Bad=12a\r\n"
                             "server=second wins not\r\n"
                             "  [ Other ]  \r\n"
                             "Key=1\r\n"
                             "[DATABASE]\r\n"
                             "Extra=from duplicate section\r\n";
} // namespace

TEST(IniFile, ReadsOddFilesLikeTheProfileFunctions) {
    ScratchFolder dir;
    const IniFile ini(dir.Write("odd.ini", kOddFile));
    struct Case {
        const char* section;
        const char* key;
        const char* value;
    };
    // The marker default separates a key that is absent from one that is empty: Empty gives "",
    // while NoEquals, having no equals sign, gives the marker. A line is split at its first equals
    // sign, and a semicolon starts a comment just at the start of a line, so Query keeps "a=b;c".
    // A full pair of quotes is removed and guards the blanks inside; a single quote stays. The
    // first of two equal keys wins, repeated sections are joined, and a key above the first header
    // cannot be reached.
    const Case cases[] = {
        {"Database", "Server", "db1"},
        {"database", "SERVER", "db1"},
        {"Database", "ReportPersonalizzatiPath", "/srv/reports"},
        {"Database", "ReportPersonalizzatiPath ", "/srv/reports"},
        {"Database", "Query", "a=b;c"},
        {"Database", "Quoted", "  spaced  "},
        {"Database", "Half", "\"open"},
        {"Database", "Empty", ""},
        {"Database", "NoEquals", "<default>"},
        {"Database", ";Server", "<default>"},
        {"Database", "Extra", "from duplicate section"},
        {"Other", "Key", "1"},
        {"Missing", "Server", "<default>"},
        {"", "orphan", "<default>"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ini.ReadString(c.section, c.key, "<default>"), c.value) << c.section << "/" << c.key;
    }
    EXPECT_EQ(ini.ReadInteger("Database", "Number", -1), 42);
    EXPECT_EQ(ini.ReadInteger("Database", "Hex", -1), 31);
    // Text that is no integer falls back to the default instead of raising, unlike StrToInt.
    EXPECT_EQ(ini.ReadInteger("Database", "Bad", -1), -1);
    EXPECT_EQ(ini.ReadInteger("Database", "Missing", 7), 7);
    EXPECT_TRUE(ini.ReadBool("Other", "Key", false));
    EXPECT_FALSE(ini.ReadBool("Database", "Empty", false));
    EXPECT_TRUE(ini.SectionExists("other"));
    EXPECT_FALSE(ini.SectionExists("Missing"));
    EXPECT_TRUE(ini.ValueExists("DATABASE", "number"));
    EXPECT_FALSE(ini.ValueExists("Database", "NoEquals"));
    // The text comes back whole, with comments, line ends and the lines that the lookups skip.
    EXPECT_EQ(ini.Text(), kOddFile);
}

TEST(IniFile, SectionListings) {
    ScratchFolder dir;
    const IniFile ini(dir.Write("odd.ini", kOddFile));
    StringList list;
    ini.ReadSections(list);
    EXPECT_EQ(list.CommaText(), "Database,Other");
    // A leftover entry, to show that the listing replaces what the list held instead of adding to
    // it.
    list.Add("stale");
    ini.ReadSection("Other", list);
    EXPECT_EQ(list.CommaText(), "Key");
    ini.ReadSectionValues("database", list);
    // Ten distinct keys have an equals sign under the two Database headers. NoEquals and the
    // second server line account for the difference from the twelve lines that are not comments.
    EXPECT_EQ(list.Count(), 10);
    // Entries are rebuilt from the trimmed key and value, not copied: the file has blanks around
    // this equals sign.
    EXPECT_EQ(list.Strings(0), "Server=db1");
    EXPECT_EQ(list.Strings(2), "Query=a=b;c");
    EXPECT_EQ(list.Values("Extra"), "from duplicate section");
    ini.ReadSection("Missing", list);
    EXPECT_EQ(list.Count(), 0);
}

TEST(IniFile, MissingFileReadsAsEmpty) {
    ScratchFolder dir;
    // Opening an absent file does not raise, so a program can start without its settings file.
    const IniFile ini(dir.File("absent.ini"));
    EXPECT_EQ(ini.ReadString("A", "B", "dflt"), "dflt");
    EXPECT_FALSE(ini.SectionExists("A"));
    EXPECT_EQ(ini.Text(), "");
}

TEST(IniFile, WritesGoToTheFileAtOnceAndKeepTheRest) {
    ScratchFolder dir;
    const std::string path = dir.Write("w.ini", "; keep me\r\n[A]\r\nx=1\r\n[B]\r\ny=2\r\n");
    IniFile ini(path);
    ini.WriteString("a", "X", "10");
    ini.WriteString("A", "z", "3");
    ini.WriteString("C", "w", "4");
    ini.WriteInteger("B", "y", -5);
    // Names match without regard to case. The section header stays as it was, but the key takes
    // the spelling of the write, so x=1 becomes X=10. A new key goes to the end of its section and
    // a new section to the end of the file, while the comment and the order of the rest are kept.
    EXPECT_EQ(dir.Read("w.ini"), "; keep me\r\n[A]\r\nX=10\r\nz=3\r\n[B]\r\ny=-5\r\n[C]\r\nw=4\r\n");
    const IniFile again(path);
    EXPECT_EQ(again.ReadString("a", "x", ""), "10");
    EXPECT_EQ(again.ReadInteger("c", "W", 0), 4);
    // The constructor accepts the path, since a missing file is empty; the failure appears at the
    // write, because missing folders are not created.
    IniFile nowhere(dir.File("no/such/folder/x.ini"));
    EXPECT_THROW(nowhere.WriteString("A", "b", "c"), EInOutError);
}

TEST(IniFile, EncodingsAreDetected) {
    ScratchFolder dir;
    struct Case {
        const char* name;
        std::string bytes;
    };
    // The same two characters, the euro sign and an accented e, in four encodings. 0x80 0xE8 is
    // not valid UTF-8, so without a mark it is taken as Windows-1252. The UTF-16 text has zero
    // bytes inside, so its length of 20 is given; otherwise the string would end at the first
    // zero.
    const Case cases[] = {
        {"utf8.ini", "[S]\r\nk=\xE2\x82\xAC\xC3\xA8\r\n"},
        {"bom.ini", "\xEF\xBB\xBF[S]\r\nk=\xE2\x82\xAC\xC3\xA8\r\n"},
        {"ansi.ini", "[S]\r\nk=\x80\xE8\r\n"},
        {"utf16.ini", std::string("\xFF\xFE[\0S\0]\0\r\0\n\0k\0=\0\xAC\x20\xE8\0", 20)},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(IniFile(dir.Write(c.name, c.bytes)).ReadString("S", "k", ""), "\xE2\x82\xAC\xC3\xA8")
            << c.name;
    }
    EXPECT_THROW(LoadTextFile(dir.File("absent.txt")), EInOutError);
}

// What a read raised: "" when it raised nothing. A read that does not end within a generous bound
// (of a named pipe without a writer) is ended by opening the pipe for writing, and says so.
std::string Refusal(const std::function<void()>& read, const std::string& pipe) {
    // The read runs on its own thread so that this one can time it. It borrows the arguments by
    // reference, which holds because both ways out call get() and so wait for it to finish. An
    // exception of another type is passed on by get().
    auto attempt = std::async(std::launch::async, [&]() -> std::string {
        try {
            read();
        } catch (const EInOutError& e) {
            return e.what();
        }
        return "";
    });
    if (attempt.wait_for(std::chrono::seconds(30)) == std::future_status::ready) return attempt.get();
    // A reader blocked on opening the pipe continues once a writer appears, and the close then
    // gives it the end of the file. O_NONBLOCK keeps this call from waiting in its turn when there
    // is no reader.
    const int writer = ::open(pipe.c_str(), O_WRONLY | O_NONBLOCK);
    if (writer >= 0) ::close(writer);
    attempt.get();
    return "the read did not end";
}

// A name that leads to no regular file, or to a file larger than the limit, is refused before a
// byte is read, naming the file and the reason: a named pipe would wait for a writer, a device
// give bytes without end. A missing file is an error for the text routine and reads as empty
// for an ini file, as it did.
TEST(IniFile, ANameThatLeadsToNoTextFileOrToATooLargeOneIsRefusedNamingItAndWhy) {
    ScratchFolder dir;
    std::filesystem::create_directory(dir.File("folder.ini"));
    ASSERT_EQ(::mkfifo(dir.File("pipe.ini").c_str(), 0600), 0);
    // The link itself is no device, so the expected reason shows that the check follows links to
    // their target.
    std::filesystem::create_symlink("/dev/zero", dir.File("zero.ini"));
    // The header's 6 bytes come on top of a full limit, so this file is six bytes over.
    const std::string large = dir.Write("large.ini", "[DB]\r\n" + std::string(kIniFileMaxBytes, ';'));
    const std::string head = "[DB]\r\nServerName=db\r\n";
    // Filled to exactly the limit, which must still be accepted. The semicolons form one long
    // comment line, so they do not disturb the value read at the end.
    dir.Write("limit.ini", head + std::string(kIniFileMaxBytes - head.size(), ';'));
    ASSERT_EQ(std::filesystem::file_size(dir.File("limit.ini")), kIniFileMaxBytes);
    struct Case {
        const char* name;
        std::string reason; // "": read
    };
    const Case cases[] = {
        {"folder.ini", "it is a folder, not a text file"},
        {"pipe.ini", "it is a named pipe, not a text file"},
        {"zero.ini", "it is a device, not a text file"},
        {"large.ini", "it is larger than 4194304 bytes"},
        {"limit.ini", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = dir.File(c.name);
        const std::string expected = c.reason.empty() ? "" : "Cannot read file \"" + path + "\": " + c.reason;
        EXPECT_EQ(Refusal([&] { IniFile ini(path); }, path), expected);
        EXPECT_EQ(Refusal([&] { LoadTextFile(path, kIniFileMaxBytes); }, path), expected);
        // Without a limit there is no refusal for size, so large.ini does not belong here; it is
        // read whole further down.
        if (std::string(c.name) != "large.ini" && std::string(c.name) != "zero.ini") {
            EXPECT_EQ(Refusal([&] { LoadTextFile(path); }, path), expected);
        }
    }
    EXPECT_EQ(IniFile(dir.File("limit.ini")).ReadString("DB", "ServerName", ""), "db");
    EXPECT_EQ(LoadTextFile(large).size(), kIniFileMaxBytes + 6);
    const std::string missing = dir.File("missing.ini");
    EXPECT_EQ(Refusal([&] { LoadTextFile(missing); }, missing),
              "Cannot open file \"" + missing + "\": No such file or directory");
    // The inner check runs on the other thread, and the empty result says that nothing was raised
    // for the absent file.
    EXPECT_EQ(Refusal([&] { EXPECT_EQ(IniFile(missing).Text(), ""); }, missing), "");
}

TEST(IniFile, TheStartOfATextFileIsReadUpToItsLimitAndDecodedAsTheWhole) {
    ScratchFolder dir;
    struct Case {
        const char* name;
        std::string bytes;
        size_t limit;
        std::string text; // what is read
    };
    // The literals are split because a hex escape takes in each hex digit after it: "\xFE"
    // followed directly by "a" would be read as one longer escape. The cases below are split for
    // the same reason.
    const std::string utf16 = std::string("\xFF\xFE"
                                          "a\0"
                                          "\x3D\xD8\x00\xDE"
                                          "b\0",
                                          10); // a, U+1F600, b
    // The limit counts bytes of the file, the mark included, and a character it cuts through is
    // left out. In euro.txt 4 bytes hold "ab" and two of the three bytes of the euro sign, so "ab"
    // remains, and the partial character must not make the text pass for Windows-1252. In
    // utf16-odd.txt 9 bytes hold the mark, a, the full pair and half of b.
    const Case cases[] = {
        {"euro.txt",
         "ab\xE2\x82\xAC"
         "cd",
         4, "ab"}, // the euro sign cut: left out
        {"euro-whole.txt",
         "ab\xE2\x82\xAC"
         "cd",
         5, "ab\xE2\x82\xAC"},
        {"bom.txt",
         "\xEF\xBB\xBF"
         "a\xC3\xA8"
         "b",
         5, "a"},
        {"ansi.txt",
         "a\x80\xE8"
         "bcd",
         4,
         "a\xE2\x82\xAC\xC3\xA8"
         "b"},                        // not UTF-8: Windows-1252
        {"utf16.txt", utf16, 6, "a"}, // the surrogate pair cut: left out
        {"utf16-odd.txt", utf16, 9, "a\xF0\x9F\x98\x80"},
        {"short.txt", "abc", 100, "abc"},
        {"empty.txt", "", 10, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const TextFileStart start = LoadTextFileStart(dir.Write(c.name, c.bytes), c.limit);
        EXPECT_EQ(start.text, c.text);
        // The size is that of the file, not of the part read, so a caller can tell how much was
        // left.
        EXPECT_EQ(start.fileBytes, c.bytes.size());
        // A limit equal to the size counts as whole.
        EXPECT_EQ(start.whole, c.limit >= c.bytes.size());
        if (start.whole) {
            EXPECT_EQ(start.text, LoadTextFile(dir.File(c.name)));
        }
        // The same start as it is, and decoded apart.
        const FileStart bytes = LoadFileStart(dir.File(c.name), c.limit);
        EXPECT_EQ(bytes.bytes, c.bytes.substr(0, c.limit));
        EXPECT_EQ(bytes.fileBytes, c.bytes.size());
        EXPECT_EQ(bytes.whole, start.whole);
        // The second argument says that the bytes were cut, which lets the decoder drop an
        // incomplete last character instead of judging the encoding by it.
        EXPECT_EQ(TextOfFileBytes(bytes.bytes, !bytes.whole), c.text);
    }
    EXPECT_THROW(LoadTextFileStart(dir.File("absent.txt"), 10), EInOutError);
    EXPECT_THROW(LoadFileStart(dir.File("absent.txt"), 10), EInOutError);
}

TEST(IniFile, UnmarkedUtf16IsToldByTheZeroBytesOfOneParity) {
    // "Né €", as UTF-16 in each order, without a mark.
    const std::string little("N\0\xE9\0 \0\xAC\x20", 8), big("\0N\0\xE9\0 \x20\xAC", 8);
    const std::string text = "N\xC3\xA9 \xE2\x82\xAC";
    struct Case {
        const char* name;
        std::string bytes;
        bool cut;
        std::optional<std::string> text; // nothing: not taken as UTF-16
    };
    // ASCII and Latin letters have a zero high byte, which lies at odd offsets in little-endian
    // order and at even ones in big-endian. Three of the four characters of the sample show it,
    // and the euro sign, 0x20AC, does not. In the Cyrillic case just the blank has a zero byte,
    // one in four, which is too few. Zeros at both parities point to binary data, not text.
    const Case cases[] = {
        {"little-endian", little, false, text},
        {"big-endian", big, false, text},
        {"an odd last byte", little + "x", true, text},
        {"a surrogate pair cut", std::string("a\0b\0\x3D\xD8", 6), true, "ab"},
        {"one letter", std::string("A\0", 2), false, "A"},
        // Most characters of another script have no zero byte: nothing tells the order.
        {"Cyrillic", std::string("\x1F\x04\x40\x04\x38\x04 \0", 8), false, std::nullopt},
        {"UTF-8", text, false, std::nullopt},
        {"ASCII", "Accesso negato", false, std::nullopt},
        {"zero bytes at both parities", std::string("\0\0\0\0a\0\0b", 8), false, std::nullopt},
        {"empty", "", false, std::nullopt},
        {"one byte", std::string("\0", 1), false, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<Utf16Order> order = UnmarkedUtf16Order(c.bytes);
        // With no order found there is nothing to decode, and the empty optional is what the table
        // expects. The cut flag drops an odd last byte or half a surrogate pair.
        EXPECT_EQ(order ? std::optional(TextOfUtf16(c.bytes, *order, c.cut)) : std::nullopt, c.text);
    }
}

TEST(IniFile, AWriteLeavesTheOtherValuesReadingAsBefore) {
    // After a UTF-8 mark a byte that is not UTF-8 reads as U+FFFD; the file written back (as UTF-8,
    // without the mark) reads the same, rather than as Windows-1252.
    ScratchFolder dir;
    // The byte 0xFF is valid in no UTF-8 text. After a mark it is a damaged character; without one
    // it makes the whole file Windows-1252, where 0x80 is the euro sign. The third file is plain
    // UTF-8, as a control.
    const std::string files[] = {"\xEF\xBB\xBF[S]\r\nk=a\xFF\xE2\x82\xAC\r\n", "[S]\r\nk=a\xFF\x80\r\n",
                                 "[S]\r\nk=a\xE2\x82\xAC\r\n"};
    for (const std::string& bytes : files) {
        IniFile ini(dir.Write("w.ini", bytes));
        const std::string before = ini.ReadString("S", "k", "");
        // The write goes to another section, yet it rewrites the whole file, so the encoding of
        // the untouched value is at stake too.
        ini.WriteString("T", "x", "1");
        EXPECT_EQ(IniFile(ini.FileName()).ReadString("S", "k", ""), before) << bytes;
    }
    // Fixes the value itself, since the loop above would also pass if both reads were wrong in the
    // same way. The bytes EF BF BD are U+FFFD in UTF-8.
    EXPECT_EQ(IniFile(dir.Write("v.ini", files[0])).ReadString("S", "k", ""), "a\xEF\xBF\xBD\xE2\x82\xAC");
}
