/*
 * Checks the general helper routines: dates, SQL literals, lists, conversions between text and
 * values, folder names, temporary names, and the copying, saving and loading of files. Several
 * depend on state of the whole process, such as the clock, the regional settings and environment
 * variables. Tests that change it put it back, through scoped objects or by hand, because later
 * tests in the same process would see the change. File tests mostly work in scratch folders of
 * their own.
 */
#include "core/KLUtilita.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <vector>

#include "platform/rtl/Clock.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/Folders.h"
#include "platform/rtl/RegionalSettings.h"
#include "platform/rtl/ScratchFolderProva.h"
#include "platform/rtl/System.h"

namespace fs = std::filesystem;

namespace {

using Cartella = rtl_test::ScratchFolder;

// Copies the list into a vector, which the test macros can compare and print as a whole.
std::vector<std::string> Voci(const rtl::StringList& lista) {
    std::vector<std::string> voci;
    for (int i = 0; i < lista.Count(); ++i)
        voci.push_back(lista.Strings(i));
    return voci;
}

} // namespace

TEST(KLUtilita, DatesFollowTheClock) {
    // 0.75 of a day is 18:00, so KLData must drop the fraction and KLDataOra must keep it.
    rtl::ScopedClock orologio(rtl::EncodeDate(2024, 3, 5) + 0.75);
    EXPECT_EQ(KLData(), rtl::EncodeDate(2024, 3, 5));
    EXPECT_EQ(KLDataOra(), rtl::EncodeDate(2024, 3, 5) + 0.75);
}

TEST(KLQuotedSQL, DoublesApostrophes) {
    EXPECT_EQ(KLQuotedSQL("O'Neil's", true), "'O''Neil''s'");
    EXPECT_EQ(KLQuotedSQL("O'Neil's", false), "O''Neil''s");
    EXPECT_EQ(KLQuotedSQL("", true), "''");
    EXPECT_EQ(KLQuotedSQL("", false), "");
    // Two apostrophes become four: the text is taken as raw, even if it looks already doubled. The
    // second argument decides only about the enclosing quotes.
    EXPECT_EQ(KLQuotedSQL("''", false), "''''");
}

TEST(KLUnisciLista, JoinsQuotedItems) {
    rtl::StringList lista;
    EXPECT_EQ(KLUnisciLista(lista, true, ", "), "");
    lista.Add("A");
    lista.Add("B'");
    // The item B' ends in three apostrophes: two for its own one, then the closing quote.
    EXPECT_EQ(KLUnisciLista(lista, true, ", "), "'A', 'B'''");
    EXPECT_EQ(KLUnisciLista(lista, false, ","), "A,B''");
}

TEST(KLDividiStringa, PiecesBetweenSeparators) {
    struct Caso {
        const char* testo;
        std::vector<std::string> pezzi;
    };
    // A separator ends a piece, and nothing is added after the last one: "a;b;" gives the same as
    // "a;b", and ";" gives one empty piece, not two. An empty text still gives one empty piece.
    const Caso casi[] = {
        {"a;b", {"a", "b"}}, {"a;b;", {"a", "b"}}, {";a", {"", "a"}}, {"a;;b", {"a", "", "b"}},  {"", {""}},
        {"abc", {"abc"}},    {";", {""}},          {";;", {"", ""}},  {"a;b;;", {"a", "b", ""}},
    };
    for (const Caso& c : casi) {
        rtl::StringList lista;
        KLDividiStringa(";", c.testo, &lista);
        EXPECT_EQ(Voci(lista), c.pezzi) << c.testo;
    }
    rtl::StringList lista;
    lista.Add("prima");
    // The separator is matched as a whole string, and the pieces are added after what the list
    // already holds.
    KLDividiStringa(", ", "x, y", &lista);
    EXPECT_EQ(Voci(lista), (std::vector<std::string>{"prima", "x", "y"}));
    EXPECT_NO_THROW(KLDividiStringa(";", "a;b", nullptr));
}

TEST(KLUtilita, NumbersAsTextsIgnoreTheRegionalSettings) {
    rtl::RegionalSettings& impostazioni = rtl::Settings();
    // A full copy of the settings, written back at the end. The checks in between are EXPECTs,
    // which go on after a failed comparison; an ASSERT would leave the test early with the comma
    // still in force.
    const rtl::RegionalSettings salvate = impostazioni;
    impostazioni.DecimalSeparator = ',';
    impostazioni.ThousandSeparator = '.';
    EXPECT_EQ(KLFloatToStrSQL(1234.5), "1234.5");
    EXPECT_EQ(KLFloatToStrSQL(2.0), "2");
    EXPECT_EQ(KLFloatToStrSQL(0.1 + 0.2), "0.3");
    EXPECT_EQ(KLFloatToStrSQL(-1e-5), "-1E-5");
    EXPECT_EQ(impostazioni.DecimalSeparator, ','); // untouched
    EXPECT_EQ(KLStrToFloatSQL("1234.5"), 1234.5);
    // A leading blank and an exponent are accepted.
    EXPECT_EQ(KLStrToFloatSQL(" -2e3"), -2000);
    // "1,5" is refused although the comma is the decimal separator in force, so the reading does
    // not follow the settings either.
    for (const char* cattivo : {"1,5", "", "12a", "1.234,5"}) {
        EXPECT_THROW(KLStrToFloatSQL(cattivo), rtl::EConvertError) << cattivo;
    }
    impostazioni = salvate;
}

TEST(KLUtilita, IntegerTexts) {
    struct Caso {
        const char* testo;
        bool intero;
    };
    // Leading blanks pass but trailing ones do not, and "$" starts a hexadecimal number, so $1F is
    // 31. 99999999999 consists of digits only but exceeds a 32-bit integer, whose maximum is
    // 2147483647.
    const Caso casi[] = {{"12", true},   {" 12", true}, {"-7", true},   {"$1F", true},         {"12 ", false},
                         {"1.5", false}, {"", false},   {"12a", false}, {"99999999999", false}};
    for (const Caso& c : casi)
        EXPECT_EQ(KLStrIsInt(c.testo), c.intero) << c.testo;
    EXPECT_FALSE(KLBoolNormalizzato(0));
    EXPECT_TRUE(KLBoolNormalizzato(1));
    EXPECT_TRUE(KLBoolNormalizzato(255));
}

TEST(KLUtilita, IsoDates) {
    EXPECT_EQ(KLDataToStrISO(rtl::EncodeDate(2024, 3, 5)), "2024-03-05");
    EXPECT_EQ(KLDataToStrISO(rtl::EncodeDate(2024, 3, 5) + 0.9), "2024-03-05");
    // Day 0 is 1899-12-30. In a negative value the whole part gives the day and the fraction the
    // time, so -1.25 is day -1, 1899-12-29; rounding down to -2 would give the 28th.
    EXPECT_EQ(KLDataToStrISO(-1.25), "1899-12-29");
    for (const char* buono : {"2024-03-05", "2024-3-5", " 2024-03-05 "}) {
        EXPECT_EQ(KLStrISOToData(buono), rtl::EncodeDate(2024, 3, 5)) << buono;
    }
    EXPECT_EQ(KLStrISOToData("1899-12-29"), -1);
    // Refused are another order or separator, a day that does not exist, a missing part, a
    // two-digit year, a three-digit month and a time after the date.
    for (const char* cattivo : {"05/03/2024", "2024-02-30", "2024-03", "24-03-05", "2024-03-05 10:00:00", "",
                                "2024-003-05", "2024/03/05"}) {
        EXPECT_THROW(KLStrISOToData(cattivo), rtl::EConvertError) << cattivo;
    }
}

TEST(KLConfrontaFloat, EqualAfterRoundingTheDifferenceToSixDecimals) {
    struct Caso {
        double a, b;
        bool uguali;
    };
    // 1.0000001 - 1 is about 0.0000001 and rounds to 0 at six decimals, while 0.00001 remains.
    // Around 1e20 neighbouring doubles lie 16384 apart, so the last row compares a value with the
    // very next one.
    const Caso casi[] = {
        {0.1 + 0.2, 0.3, true}, {1.0000001, 1.0, true}, {1.00001, 1.0, false},
        {2.0000004, 2.0, true}, {-0.0000004, 0, true},  {5, 5, true},
        {1.5, 0.5, false},      {1e20, 1e20, true},     {1e20, 1e20 + 16384, false},
    };
    for (const Caso& c : casi)
        EXPECT_EQ(KLConfrontaFloat(c.a, c.b), c.uguali) << c.a << " vs " << c.b;
}

TEST(KLNomeComputer, IsTheHostNameCutToFifteenCharacters) {
    char host[256] = {};
    // The array starts zeroed and its last byte is held back, so the name is terminated even if it
    // had to be cut.
    gethostname(host, sizeof host - 1);
    EXPECT_EQ(KLNomeComputer(KLLinguaCompilata), std::string(host).substr(0, 15));
}

TEST(KLUtilita, PathRoutinesUseTheSlash) {
    rtl_test::ScopedEnv utente("XDG_CONFIG_HOME", "/home/u/.config/");
    rtl_test::ScopedEnv comune("KELO_COMMON_APPDATA", "/srv/common");
    // The variable ends in "/" and the path goes on with one; only one may remain. The name of the
    // variable is matched in either case, and a final "/" is added.
    EXPECT_EQ(KLEspandiVariabili("%appdata%/Ombrix/Kelo"), "/home/u/.config/Ombrix/Kelo/");
    EXPECT_EQ(KLEspandiVariabili("%ALLUSERSPROFILE%/x/"), "/srv/common/x/");
    // Each occurrence is replaced, but the closing "/" is added once, at the end of the whole
    // text.
    EXPECT_EQ(KLEspandiVariabili("%APPDATA%:%AppData%"), "/home/u/.config:/home/u/.config/");
    EXPECT_EQ(KLEspandiVariabili("/plain"), "/plain/");
    // Folders as configuration files write them: one '/' at the end, with or without a final '\'.
    EXPECT_EQ(ExpandIniFolder("%appdata%\\Ombrix\\Kelo"), "/home/u/.config/Ombrix/Kelo/");
    EXPECT_EQ(ExpandIniFolder("%appdata%\\Ombrix\\Kelo\\"), "/home/u/.config/Ombrix/Kelo/");
    EXPECT_EQ(ExpandIniFolder("%ALLUSERSPROFILE%\\Log/"), "/srv/common/Log/");
    EXPECT_EQ(KLIncludiBackslash("a"), "a/");
    EXPECT_EQ(KLIncludiBackslash("a/"), "a/");
    EXPECT_EQ(KLIncludiBackslash(""), "/");
    EXPECT_EQ(KLPulisciNomeFile("a\\b/c:d*e?f<g>h|i\"j k.txt"), "abcdefghij k.txt");
    // Built from the user's folder, and unlike the expanded folders it has no "/" at the end.
    EXPECT_EQ(KLCartellaTemporanea(), "/home/u/.config/Ombrix/Kelo/Temp");
}

// Folders at the root: the variable stands for nothing before the path's own separator, so a
// folder configured under it is not written with a doubled '/'.
TEST(KLUtilita, FolderVariablesAtTheRoot) {
    rtl_test::ScopedEnv utente("XDG_CONFIG_HOME", "/");
    rtl_test::ScopedEnv comune("KELO_COMMON_APPDATA", "//");
    struct Caso {
        const char* percorso;
        const char* atteso;
    };
    // Both variables shrink to an empty text, "//" included. "%APPDATA%" alone is then empty and
    // becomes "/" through the final separator.
    const Caso casi[] = {
        {"%appdata%\\Ombrix\\Kelo", "/Ombrix/Kelo/"},
        {"%ALLUSERSPROFILE%\\Log\\", "/Log/"},
        {"%APPDATA%", "/"},
        {"%APPDATA%\\", "/"},
    };
    for (const Caso& c : casi)
        EXPECT_EQ(ExpandIniFolder(c.percorso), c.atteso) << c.percorso;
    EXPECT_EQ(KLCartellaTemporanea(), "/Ombrix/Kelo/Temp");
}

TEST(KLNomeFileTemporaneo, NewNamesInTheFolder) {
    Cartella cartella;
    // A folder whose own name contains the extension keeps its name.
    const std::string dentro = cartella.File("dati.xml.d");
    fs::create_directory(dentro);
    const std::string pid = std::to_string(rtl::ProcessId());
    const std::string a = KLNomeFileTemporaneo(dentro, ".xml");
    const std::string b = KLNomeFileTemporaneo(dentro, ".xml");
    EXPECT_NE(a, b);
    for (const std::string& nome : {a, b}) {
        EXPECT_EQ(fs::path(nome).parent_path().string(), dentro);
        const std::string file = fs::path(nome).filename().string();
        EXPECT_TRUE(file.starts_with("~")) << file;
        EXPECT_TRUE(file.ends_with("_" + pid + ".xml")) << file;
        // The caller gets a name only; no file stands under it yet.
        EXPECT_FALSE(fs::exists(nome));
    }
    const std::string semplice = KLNomeFileTemporaneo(cartella.Path(), "");
    EXPECT_EQ(fs::path(semplice).parent_path().string(), cartella.Path());
    EXPECT_FALSE(fs::exists(semplice));
    // A folder that does not exist gives an empty name, not an exception, so callers have to check
    // for it.
    EXPECT_EQ(KLNomeFileTemporaneo(cartella.File("manca"), ".xml"), "");
    EXPECT_TRUE(fs::is_empty(dentro)); // the reserved files are gone
}

TEST(KLUtilita, FilesNextToTheModuleAndInTheWindowsFolder) {
    // When no such file lies next to the module, the name comes back unchanged.
    EXPECT_EQ(KLFileAccantoModulo("no-such-file.so"), "no-such-file.so");
    const std::string nome = "kelo-accanto-" + std::to_string(rtl::ProcessId()) + ".txt";
    const std::string accanto = rtl::ModuleFolder() + "/" + nome;
    // This goes into the real module folder, hence the process number in the name and the removal
    // below.
    std::ofstream(accanto) << "x";
    EXPECT_EQ(KLFileAccantoModulo(nome), accanto);
    fs::remove(accanto);

    Cartella windows;
    windows.Write("KELO.INI", "[A]");
    rtl_test::ScopedEnv ambiente("KELO_WINDOWS_DIR", windows.Path().c_str());
    bool trovato = false;
    // For a bare name the Windows folder is returned whether or not the file is there; only the
    // flag tells. For a name with a full path the folder comes back empty, and the flag says
    // whether that file exists.
    EXPECT_EQ(KLCercaFileWindows("KELO.INI", trovato), windows.Path());
    EXPECT_TRUE(trovato);
    EXPECT_EQ(KLCercaFileWindows("ALTRO.INI", trovato), windows.Path());
    EXPECT_FALSE(trovato);
    EXPECT_EQ(KLCercaFileWindows(windows.File("KELO.INI"), trovato), "");
    EXPECT_TRUE(trovato);
    EXPECT_EQ(KLCercaFileWindows("/no/such/KELO.INI", trovato), "");
    EXPECT_FALSE(trovato);
}

TEST(KLCopiaFile, CopiesWithoutOverwritingAndTellsTheCallback) {
    Cartella origine, destinazione;
    origine.Write("KELO.INI", "nuovo");
    // Neither "a" nor "b" exists yet, so the copy has to create both levels.
    const std::string sotto = destinazione.File("a/b");
    std::vector<std::pair<int, std::string>> messaggi;
    const KLCallbackMessaggio callback = [&](int numero, const std::string& testo) {
        messaggi.emplace_back(numero, testo);
    };
    KLCopiaFile("KELO.INI", origine.Path(), sotto, callback);
    std::ifstream copia(sotto + "/KELO.INI");
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(copia), {}), "nuovo");
    ASSERT_EQ(messaggi.size(), 1u);
    EXPECT_EQ(messaggi[0].first, 100047);
    EXPECT_EQ(messaggi[0].second, "E' stato copiato il file KELO.INI dal percorso\n" + origine.Path() +
                                      "\nal percorso\n" + sotto + ".");
    // An existing file is kept, and no copy is announced.
    destinazione.Write("KELO.INI", "vecchio");
    // Both folders are given with a final "/" this time, which has to be accepted as well.
    KLCopiaFile("KELO.INI", origine.Path() + "/", destinazione.Path() + "/", callback);
    EXPECT_EQ(destinazione.Read("KELO.INI"), "vecchio");
    EXPECT_EQ(messaggi.size(), 1u);
    // A missing source is swallowed.
    EXPECT_NO_THROW(KLCopiaFile("MANCA.INI", origine.Path(), destinazione.Path(), callback));
    EXPECT_NO_THROW(KLCopiaFile("KELO.INI", origine.Path(), "/proc/no/such", nullptr));
    // The copies that failed were not announced either, so the count stays at one.
    EXPECT_EQ(messaggi.size(), 1u);
}

TEST(KLSalvaTesto, WritesCrLfLinesAndReadsThemBack) {
    Cartella cartella;
    // A lone line feed becomes CR LF, an existing CR LF is not doubled, and the last line gets an
    // ending too.
    KLSalvaTesto(cartella.File("t.txt"), "riga 1\nriga \xE2\x82\xAC\r\nultima");
    EXPECT_EQ(cartella.Read("t.txt"), "riga 1\r\nriga \xE2\x82\xAC\r\nultima\r\n");
    EXPECT_EQ(KLCaricaTesto(cartella.File("t.txt")), "riga 1\r\nriga \xE2\x82\xAC\r\nultima\r\n");
    // These bytes are not valid UTF-8, so they are read as Windows-1252, where 80 is the euro sign
    // and E8 is "è".
    cartella.Write("ansi.txt", "\x80 \xE8");
    EXPECT_EQ(KLCaricaTesto(cartella.File("ansi.txt")), "\xE2\x82\xAC \xC3\xA8");
    // FF FE marks little-endian UTF-16, and AC 20 is the euro sign, U+20AC. The length 6 is given
    // because the text contains a zero byte. The literal is split because the "a" would otherwise
    // be read as part of the hexadecimal escape before it.
    cartella.Write("u16.txt", std::string("\xFF\xFE"
                                          "a\0\xAC\x20",
                                          6));
    EXPECT_EQ(KLCaricaTesto(cartella.File("u16.txt")), "a\xE2\x82\xAC");
    // Saving does not create a missing folder, unlike KLCopiaFile, and reports the failure by an
    // exception.
    EXPECT_THROW(KLSalvaTesto(cartella.File("manca/t.txt"), "x"), rtl::EInOutError);
    EXPECT_THROW(KLCaricaTesto(cartella.File("manca.txt")), rtl::EInOutError);
}
