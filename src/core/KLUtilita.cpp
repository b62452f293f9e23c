#include "core/KLUtilita.h"

#include <filesystem>
#include <fstream>

#include "core/Rounding.h"
#include "platform/rtl/Clock.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/Folders.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/IniFile.h"
#include "platform/rtl/Strings.h"
#include "platform/rtl/System.h"

namespace fs = std::filesystem;

namespace {

bool Exists(const std::string& path) {
    std::error_code ec;
    return !path.empty() && fs::exists(path, ec);
}

[[noreturn]] void InvalidDate(const std::string& testo) {
    throw rtl::EConvertError("'" + testo + "' is not a valid date");
}

} // namespace

rtl::TDateTime KLData() {
    return rtl::Today();
}

rtl::TDateTime KLDataOra() {
    return rtl::Now();
}

std::string KLQuotedSQL(const std::string& PTesto, bool PConApici) {
    const std::string raddoppiato = rtl::StringReplaceAll(PTesto, "'", "''");
    return PConApici ? "'" + raddoppiato + "'" : raddoppiato;
}

std::string KLUnisciLista(const rtl::StringList& PLista, bool PConApici, const std::string& separatore) {
    std::string risultato;
    for (int i = 0; i < PLista.Count(); ++i) {
        if (i > 0) risultato += separatore;
        risultato += KLQuotedSQL(PLista.Strings(i), PConApici);
    }
    return risultato;
}

std::string KLUnisciRigheInsert(std::span<const std::string> PRighe, std::string_view PNuovoInsert) {
    std::string testo;
    for (std::size_t i = 0; i < PRighe.size(); ++i) {
        if (i > 0) {
            if (i % KLRighePerInsert == 0) {
                testo += PNuovoInsert;
            } else {
                testo += ',';
            }
        }
        testo += PRighe[i];
    }
    return testo;
}

void KLDividiStringa(const std::string& separatore, const std::string& testo, rtl::StringList* PLista) {
    if (!PLista) return;
    if (separatore.empty() || testo.find(separatore) == std::string::npos) {
        PLista->Add(testo);
        return;
    }
    std::string resto = testo;
    for (size_t pos = resto.find(separatore); pos != std::string::npos; pos = resto.find(separatore)) {
        PLista->Add(resto.substr(0, pos));
        resto.erase(0, pos + separatore.size());
    }
    if (!resto.empty()) PLista->Add(resto);
}

bool KLStrIsInt(const std::string& PTesto) {
    int32_t valore = 0;
    return rtl::TryStrToInt(PTesto, valore);
}

std::string KLFloatToStrSQL(double x) {
    return rtl::FloatToStr(x, '.');
}

double KLStrToFloatSQL(const std::string& PTesto) {
    return rtl::StrToFloat(PTesto, '.');
}

std::string KLDataToStrISO(rtl::TDateTime PData) {
    return rtl::DateToIso(PData);
}

rtl::TDateTime KLStrISOToData(const std::string& PTesto) {
    const std::string testo = rtl::Trim(PTesto);
    int parti[3] = {0, 0, 0};
    const size_t cifreMassime[3] = {4, 2, 2};
    size_t pos = 0;
    for (int i = 0; i < 3; ++i) {
        if (i > 0) {
            if (pos >= testo.size() || testo[pos] != '-') InvalidDate(PTesto);
            ++pos;
        }
        const size_t inizio = pos;
        while (pos < testo.size() && testo[pos] >= '0' && testo[pos] <= '9')
            parti[i] = parti[i] * 10 + (testo[pos++] - '0');
        const size_t cifre = pos - inizio;
        if (cifre == 0 || cifre > cifreMassime[i] || (i == 0 && cifre != 4)) InvalidDate(PTesto);
    }
    if (pos != testo.size()) InvalidDate(PTesto);
    try {
        return rtl::EncodeDate(parti[0], parti[1], parti[2]);
    } catch (const rtl::EConvertError&) {
        InvalidDate(PTesto);
    }
}

bool KLBoolNormalizzato(uint8_t PValore) {
    return PValore != 0;
}

bool KLConfrontaFloat(double a, double b) {
    if (std::abs(a - b) < 1) return KLSottraiArrotondato(6, a, b) == 0;
    return a == b;
}

std::string KLNomeComputer(const std::string& PLingua) {
    const std::string nome = rtl::Trim(rtl::ComputerName().substr(0, 15));
    if (nome.empty()) throw rtl::Exception(KLMessaggio(PLingua, 105738));
    return nome;
}

std::string KLEspandiVariabili(const std::string& PPath) {
    std::string risultato =
        rtl::StringReplaceAll(PPath, "%APPDATA%", rtl::FolderAsPrefix(rtl::UserAppDataFolder()), true);
    risultato = rtl::StringReplaceAll(risultato, "%ALLUSERSPROFILE%",
                                      rtl::FolderAsPrefix(rtl::CommonAppDataFolder()), true);
    return KLIncludiBackslash(risultato);
}

std::string ExpandIniFolder(const std::string& PPath) {
    return KLEspandiVariabili(rtl::StringReplaceAll(PPath, "\\", "/", false));
}

std::string KLIncludiBackslash(const std::string& PPath) {
    return !PPath.empty() && PPath.back() == '/' ? PPath : PPath + "/";
}

std::string KLPulisciNomeFile(const std::string& PNome) {
    std::string risultato;
    for (const char c : PNome) {
        if (std::string_view("\\/:*?<>|\"").find(c) == std::string_view::npos) risultato += c;
    }
    return risultato;
}

std::string KLCartellaTemporanea() {
    const std::string cartella = rtl::UserAppDataFolder();
    if (cartella.empty()) return std::string();
    return KLIncludiBackslash(cartella) + "Ombrix/Kelo/" + "Temp";
}

std::string KLNomeFileTemporaneo(const std::string& PCartella, const std::string& PEstensione) {
    // The platform creates an empty file to reserve each name; it is deleted at once. The
    // process identifier goes into the file name only (never into the folder part), and the
    // final name is the one checked for an existing file.
    for (int tentativo = 0; tentativo < 1000; ++tentativo) {
        std::string nome;
        try {
            nome = rtl::UniqueTempFileName(PCartella, "~");
        } catch (const rtl::EInOutError&) {
            return std::string();
        }
        std::error_code ec;
        fs::remove(nome, ec);
        if (!PEstensione.empty()) {
            fs::path percorso(nome);
            percorso.replace_extension();
            nome = percorso.string() + "_" + std::to_string(rtl::ProcessId()) + PEstensione;
        }
        if (!Exists(nome)) return nome;
    }
    return std::string();
}

std::string KLFileAccantoModulo(const std::string& PNome) {
    const std::string accanto = KLIncludiBackslash(rtl::ModuleFolder()) + PNome;
    return Exists(accanto) ? accanto : PNome;
}

std::string KLCercaFileWindows(const std::string& PNome, bool& PTrovato) {
    if (PNome.find('/') == std::string::npos) {
        const std::string cartella = rtl::WindowsFolder();
        PTrovato = Exists(KLIncludiBackslash(cartella) + PNome);
        return cartella;
    }
    PTrovato = Exists(PNome);
    return std::string();
}

void KLCopiaFile(const std::string& PNome, const std::string& PCartellaOrigine,
                 const std::string& PCartellaDestinazione, const KLCallbackMessaggio& PCallback) {
    try {
        const std::string nota = "E' stato copiato il file " + PNome + " dal percorso\n" + PCartellaOrigine +
                                 "\nal percorso\n" + PCartellaDestinazione + ".";
        std::error_code ec;
        fs::create_directories(PCartellaDestinazione, ec);
        const bool copiato = fs::copy_file(KLIncludiBackslash(PCartellaOrigine) + PNome,
                                           KLIncludiBackslash(PCartellaDestinazione) + PNome,
                                           fs::copy_options::skip_existing, ec);
        // The note tells of a copy, so it goes out only when a file was copied.
        if (copiato && !ec && PCallback) PCallback(100047, nota);
    } catch (...) {
        // Copying is a convenience: nothing is reported.
    }
}

void KLSalvaTesto(const std::string& PPath, const std::string& PTesto) {
    rtl::StringList righe;
    righe.SetText(PTesto);
    std::ofstream file(PPath, std::ios::binary | std::ios::trunc);
    if (!file) throw rtl::EInOutError("Cannot create file \"" + PPath + "\"");
    file << righe.Text();
    file.close();
    if (!file) throw rtl::EInOutError("Cannot write file \"" + PPath + "\"");
}

std::string KLCaricaTesto(const std::string& PPath) {
    return rtl::LoadTextFile(PPath);
}
