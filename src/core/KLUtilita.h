#pragma once
// Free routines shared by the whole system: today's date, SQL quoting, list splitting and
// joining, numbers and dates as texts independent of the regional settings, float comparison,
// the computer name, and helpers for the configuration, temporary and log files.
//
// Folders use the platform separator '/': KLIncludiBackslash and the other path routines keep
// their names but append and expect '/'.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>

#include "core/KLMessaggio.h" // KLMessaggioDaCodice lives with the message catalogue
#include "platform/rtl/DateTime.h"
#include "platform/rtl/StringList.h"

// Today's date without time; the current date and time.
rtl::TDateTime KLData();
rtl::TDateTime KLDataOra();

// Every apostrophe doubled; with PConApici also enclosed in apostrophes ("" gives '').
std::string KLQuotedSQL(const std::string& PTesto, bool PConApici);
// The items in order, each through KLQuotedSQL, separated by separatore; "" for an empty list.
std::string KLUnisciLista(const rtl::StringList& PLista, bool PConApici, const std::string& separatore);
// Appends to the list (not cleared) the pieces of testo between separators: a text without the
// separator is appended whole (an empty text as one empty item); empty pieces between separators
// and a leading empty piece are kept, an empty last piece is not. A null list: nothing happens.
void KLDividiStringa(const std::string& separatore, const std::string& testo, rtl::StringList* PLista);

// Rows of one INSERT ... VALUES of a batch that fills a table variable: SQL Server takes at most
// 1,000 rows in one VALUES list.
constexpr std::size_t KLRighePerInsert = 998;
// The rows (row constructors "(...)", each as it stands) joined by ",", except that after every
// KLRighePerInsert rows PNuovoInsert stands instead of ",": the text that ends one INSERT and
// starts the next (" INSERT INTO @t VALUES ", or a marker that a later step replaces). "" for
// no rows.
std::string KLUnisciRigheInsert(std::span<const std::string> PRighe, std::string_view PNuovoInsert);

// True when the platform's integer conversion accepts the whole text.
bool KLStrIsInt(const std::string& PTesto);
// The 15-digit general text of x with "." as decimal separator and no thousands separator,
// whatever the regional settings (which are left untouched).
std::string KLFloatToStrSQL(double x);
// The inverse ("." as decimal separator); an invalid text raises rtl::EConvertError.
double KLStrToFloatSQL(const std::string& PTesto);
// "YYYY-MM-DD".
std::string KLDataToStrISO(rtl::TDateTime PData);
// "YYYY-MM-DD" (month and day may have one digit; blanks around are ignored) to a date;
// anything else raises rtl::EConvertError.
rtl::TDateTime KLStrISOToData(const std::string& PTesto);
bool KLBoolNormalizzato(uint8_t PValore);
// a and b differing by less than 1: equal when a - b rounded half away from zero to 6 decimals is
// 0; otherwise equal only when exactly equal.
bool KLConfrontaFloat(double a, double b);

// The computer name (at most 15 characters), trimmed; when it cannot be read an rtl::Exception
// with the text of message 105738 in language PLingua.
std::string KLNomeComputer(const std::string& PLingua);
// "%APPDATA%" and "%ALLUSERSPROFILE%" (any letter case, every occurrence) replaced by the user's
// and the common application-data folder (rtl::FolderAsPrefix: the root as nothing, since the
// path goes on with its own separator); the result ends with '/'.
std::string KLEspandiVariabili(const std::string& PPath);
// A folder as configuration files write it (Windows form, '\' separators, "%APPDATA%"...):
// separators turned into '/', then KLEspandiVariabili; the result ends with one '/'.
std::string ExpandIniFolder(const std::string& PPath);
// The path with '/' appended unless it already ends with one.
std::string KLIncludiBackslash(const std::string& PPath);
// The name without '\', '/', ':', '*', '?', '<', '>', '|' and '"'.
std::string KLPulisciNomeFile(const std::string& PNome);
// The user's application-data folder + "/Ombrix/Kelo/Temp"; empty when that folder is unknown.
// Callers create it.
std::string KLCartellaTemporanea();
// A new file path in PCartella that no file has. With an extension (".xml"), the file name is
// "~<unique>_<process id><extension>". Empty when no file can be created in the folder.
std::string KLNomeFileTemporaneo(const std::string& PCartella, const std::string& PEstensione);
// This library's folder + "/" + name when that file exists, else the name unchanged.
std::string KLFileAccantoModulo(const std::string& PNome);
// A name without folder: the Windows folder, with PTrovato telling whether the file is there.
// A name with a folder: "", with PTrovato telling whether the named file exists.
std::string KLCercaFileWindows(const std::string& PNome, bool& PTrovato);

// Called with a message number and its argument.
using KLCallbackMessaggio = std::function<void(int PNumero, const std::string& PArgomento)>;
// Copies PNome from the source to the target folder (created when missing), never overwriting;
// when a file was copied and a callback is given, calls it with message 100047 and the note of
// the copy. Failures are swallowed.
void KLCopiaFile(const std::string& PNome, const std::string& PCartellaOrigine,
                 const std::string& PCartellaDestinazione, const KLCallbackMessaggio& PCallback = nullptr);

// Writes the text with lines ended by CR LF (UTF-8, the code page of texts on this platform).
// Raises rtl::EInOutError when the file cannot be written.
void KLSalvaTesto(const std::string& PPath, const std::string& PTesto);
// Reads a text file: a byte-order mark selects its encoding; otherwise UTF-8, or Windows-1252
// when the bytes are not UTF-8. Raises rtl::EInOutError when the file cannot be read.
std::string KLCaricaTesto(const std::string& PPath);
