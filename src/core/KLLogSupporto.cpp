#include "core/KLLogSupporto.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <random>
#include <string_view>
#include <system_error>

#include "platform/data/Connection.h"
#include "platform/rtl/Exception.h"

std::string NewGuidText() {
    static thread_local std::mt19937_64 generator{std::random_device{}()};
    unsigned char b[16];
    for (int i = 0; i < 16; i += 8) {
        const uint64_t r = generator();
        for (int j = 0; j < 8; ++j)
            b[i + j] = static_cast<unsigned char>(r >> (8 * j));
    }
    b[6] = static_cast<unsigned char>((b[6] & 0x0F) | 0x40); // version 4
    b[8] = static_cast<unsigned char>((b[8] & 0x3F) | 0x80); // variant
    char text[40];
    std::snprintf(text, sizeof text, "{%02X%02X%02X%02X-%02X%02X-%02X%02X-%02X%02X-%02X%02X%02X%02X%02X%02X}",
                  b[0], b[1], b[2], b[3], b[4], b[5], b[6], b[7], b[8], b[9], b[10], b[11], b[12], b[13],
                  b[14], b[15]);
    return text;
}

void CreateFolders(const std::string& folder) {
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    if (error || !std::filesystem::is_directory(folder))
        throw rtl::EInOutError("Impossibile creare la cartella \"" + folder +
                               "\": " + (error ? error.message() : std::string("non e' una cartella")));
}

namespace {

bool StartsKey(const std::string& text, std::size_t pos) {
    if (pos == 0) return true;
    const unsigned char prima = static_cast<unsigned char>(text[pos - 1]);
    return !std::isalnum(prima) && prima != '_';
}

bool MatchesIgnoringCase(const std::string& text, std::size_t pos, std::string_view key) {
    if (pos + key.size() > text.size()) return false;
    for (std::size_t k = 0; k < key.size(); ++k)
        if (std::tolower(static_cast<unsigned char>(text[pos + k])) != key[k]) return false;
    return true;
}

// Whether the ';' at `fine` closes an XML reference ("&lt;", "&amp;", "&#60;", "&#x3C;") that
// begins in the value starting at `valore`.
bool ChiudeRiferimentoXml(const std::string& text, std::size_t valore, std::size_t fine) {
    const std::size_t e = text.rfind('&', fine);
    if (e == std::string::npos || e < valore) return false;
    const std::string_view nome = std::string_view(text).substr(e + 1, fine - e - 1);
    for (const std::string_view predefinito : {"lt", "gt", "amp", "quot", "apos"})
        if (nome == predefinito) return true;
    if (nome.size() < 2 || nome[0] != '#') return false;
    const bool esadecimale = nome[1] == 'x' || nome[1] == 'X';
    const std::string_view cifre = nome.substr(esadecimale ? 2 : 1);
    if (cifre.empty()) return false;
    for (const char c : cifre)
        if (!(esadecimale ? std::isxdigit(static_cast<unsigned char>(c))
                          : std::isdigit(static_cast<unsigned char>(c))))
            return false;
    return true;
}

} // namespace

std::string TextForLog(const std::string& text) {
    // Every "PWD=" or "Password=" (any letter case, blanks allowed around "=")
    // keeps its key; its value becomes "***". The value is read as a connect
    // string's value is (data::ConnectValueEnd): a braced or quoted value with
    // its doubled closing characters, then on to the next ";" or line break.
    // A ";" that closes an XML reference does not end the value: a connect
    // string written in an XML text (a plug-in's parameter document) has a
    // password's "<", ">" and "&" written as "&lt;", "&gt;" and "&amp;".
    std::string out;
    out.reserve(text.size());
    std::size_t i = 0;
    while (i < text.size()) {
        std::size_t chiave = 0;
        if (StartsKey(text, i)) {
            if (MatchesIgnoringCase(text, i, "password"))
                chiave = 8;
            else if (MatchesIgnoringCase(text, i, "pwd"))
                chiave = 3;
        }
        std::size_t uguale = i + chiave;
        while (chiave > 0 && uguale < text.size() && (text[uguale] == ' ' || text[uguale] == '\t'))
            ++uguale;
        if (chiave == 0 || uguale >= text.size() || text[uguale] != '=') {
            out += text[i++];
            continue;
        }
        out.append(text, i, uguale + 1 - i);
        std::size_t valore = uguale + 1;
        while (valore < text.size() && text[valore] == ' ')
            ++valore;
        std::size_t fine = data::ConnectValueEnd(text, valore, ";\r\n");
        while (fine < text.size() && text[fine] == ';' && ChiudeRiferimentoXml(text, valore, fine))
            fine = std::min(text.find_first_of(";\r\n", fine + 1), text.size());
        out += "***";
        i = fine;
    }
    return out;
}
