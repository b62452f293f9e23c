#include "core/KLLogSupporto.h"

#include <cstdio>
#include <filesystem>
#include <random>
#include <system_error>

#include "platform/data/Connection.h"
#include "platform/rtl/Exception.h"

std::string KLNuovoGuidTesto() {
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

void KLCreaCartelle(const std::string& folder) {
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    if (error || !std::filesystem::is_directory(folder))
        throw rtl::EInOutError("Impossibile creare la cartella \"" + folder +
                               "\": " + (error ? error.message() : std::string("non e' una cartella")));
}

std::string KLTestoPerLog(const std::string& text) {
    return data::MaskPassword(text);
}
