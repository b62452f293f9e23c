// Configuration-password ciphers: "mcbf" (Blowfish, CBC, Base64, integrity tag)
// and "mccc" (lower-case letter shift).
#include "core/KLCifratura.h"

#include <array>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

// The low-level Blowfish block functions are deprecated in OpenSSL 3 but, unlike
// the EVP cipher, they do not need the legacy provider to be installed and loaded.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
#include <openssl/blowfish.h>
#pragma GCC diagnostic pop
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/rand.h>

#include "platform/rtl/IniFile.h"
#include "platform/rtl/Strings.h"

namespace {

using Bytes = std::vector<unsigned char>;

// Blowfish works on 8-byte blocks. The size of the chaining vector, the split of the text and the
// length checks in Tmcbf all follow from it.
constexpr std::size_t BlockSize = 8;
// Has to stay a multiple of BlockSize: Tmcbf::Decifra tests the length of the whole value, tag
// included, for division by the block size.
constexpr std::size_t TagSize = 8;
constexpr std::size_t MinLength = 15;
// Starts with '!', the character the random filler avoids. A new marker needs the same exclusion
// for its own first character.
constexpr const char* Marker = "!?M?!";
constexpr int ShiftMccc = 7;

// The key text: a setting, with the system's historical value as default.
std::string KeyText() {
    const char* env = std::getenv("KELO_CIPHER_KEY");
    // A variable that is set but empty counts as not set.
    if (env != nullptr && *env != '\0') return env;
    return "3D9F07C2B41A58E";
}

// 32 bytes from the key text: the first 16 are the Blowfish key, the last 16 the
// key of the integrity tag.
std::array<unsigned char, 32> DeriveKeys() {
    std::array<unsigned char, 32> out{};
    const std::string text = KeyText();
    unsigned int len = 0;
    // SHA-256 gives exactly 32 bytes, which fills both halves of the array whatever the length of
    // the key text.
    if (EVP_Digest(text.data(), text.size(), out.data(), &len, EVP_sha256(), nullptr) != 1 || len != 32)
        throw ECipherException("Impossibile derivare la chiave di cifratura");
    return out;
}

// HMAC-SHA256 over data, cut to its first 8 bytes. Cifra and Decifra must pass the same bytes,
// chaining vector included, or the tags differ.
std::array<unsigned char, TagSize> Tag(const unsigned char* macKey, const Bytes& data) {
    unsigned char full[EVP_MAX_MD_SIZE];
    unsigned int len = 0;
    if (HMAC(EVP_sha256(), macKey, 16, data.data(), data.size(), full, &len) == nullptr || len < TagSize)
        throw ECipherException("Impossibile calcolare il controllo del testo cifrato");
    std::array<unsigned char, TagSize> tag{};
    std::memcpy(tag.data(), full, TagSize);
    OPENSSL_cleanse(full, sizeof full);
    return tag;
}

const char Alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Three bytes become four characters, and missing bytes at the end count as zero and show as '='.
// The single byte 77 gives "TQ==".
std::string ToBase64(const Bytes& in) {
    std::string out;
    out.reserve((in.size() + 2) / 3 * 4);
    for (std::size_t i = 0; i < in.size(); i += 3) {
        const std::uint32_t b0 = in[i];
        const std::uint32_t b1 = i + 1 < in.size() ? in[i + 1] : 0;
        const std::uint32_t b2 = i + 2 < in.size() ? in[i + 2] : 0;
        const std::uint32_t v = (b0 << 16) | (b1 << 8) | b2;
        out += Alphabet[(v >> 18) & 63];
        out += Alphabet[(v >> 12) & 63];
        out += i + 1 < in.size() ? Alphabet[(v >> 6) & 63] : '=';
        out += i + 2 < in.size() ? Alphabet[v & 63] : '=';
    }
    return out;
}

// Returns the position of c in Alphabet, so the two must change together. The -1 covers '=' too,
// which makes FromBase64 refuse padding in a wrong place.
int Base64Value(char c) {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+') return 62;
    if (c == '/') return 63;
    return -1;
}

Bytes FromBase64(const std::string& in) {
    if (in.size() % 4 != 0) throw ECipherException("Invalid file format");
    Bytes out;
    out.reserve(in.size() / 4 * 3);
    for (std::size_t i = 0; i < in.size(); i += 4) {
        int v[4];
        int pad = 0;
        for (int k = 0; k < 4; ++k) {
            const char c = in[i + k];
            // Padding is accepted only as the third or fourth character of the last group.
            if (c == '=' && i + 4 == in.size() && k >= 2) {
                v[k] = 0;
                ++pad;
            } else {
                // Once a '=' has been seen, nothing but another '=' may follow, so "TQ=A" raises.
                if (pad > 0) throw ECipherException("Invalid Base64 Character");
                v[k] = Base64Value(c);
                if (v[k] < 0) throw ECipherException("Invalid Base64 Character");
            }
        }
        const std::uint32_t w = (std::uint32_t(v[0]) << 18) | (std::uint32_t(v[1]) << 12) |
                                (std::uint32_t(v[2]) << 6) | std::uint32_t(v[3]);
        out.push_back(static_cast<unsigned char>(w >> 16));
        // Each '=' takes one byte off the group: "TQ==" has pad 2 and yields only the byte 77.
        if (pad < 2) out.push_back(static_cast<unsigned char>(w >> 8));
        if (pad < 1) out.push_back(static_cast<unsigned char>(w));
    }
    return out;
}

void RandomBytes(unsigned char* p, std::size_t n) {
    if (RAND_bytes(p, static_cast<int>(n)) != 1) throw ECipherException("Generatore casuale non disponibile");
}

// Blowfish worker of one call.
class Tmcbf {
public:
    Tmcbf() {
        keys_ = DeriveKeys();
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
        // Takes the first 16 bytes only; the other half of keys_ is kept for Tag.
        BF_set_key(&key_, 16, keys_.data());
#pragma GCC diagnostic pop
    }
    ~Tmcbf() {
        OPENSSL_cleanse(&key_, sizeof key_);
        OPENSSL_cleanse(keys_.data(), keys_.size());
    }
    // Not copyable, so the key bytes and the key schedule stay in the one object whose destructor
    // wipes them.
    Tmcbf(const Tmcbf&) = delete;
    Tmcbf& operator=(const Tmcbf&) = delete;

    std::string Cifra(const std::string& text) {
        Bytes plain;
        // A short text gets random filler and the marker in front; so does a text that
        // holds the marker itself, since deciphering drops everything up to the first marker.
        if (text.size() < MinLength || text.find(Marker) != std::string::npos) {
            // Random filler without '!', so the marker can only be found where it was put.
            for (std::size_t i = text.size(); i < MinLength; ++i) {
                // Starting from '!' forces at least one draw from the generator.
                unsigned char c = '!';
                while (c == '!' || c == 255)
                    RandomBytes(&c, 1);
                plain.push_back(c);
            }
            plain.insert(plain.end(), Marker, Marker + std::strlen(Marker));
        }
        plain.insert(plain.end(), text.begin(), text.end());

        Bytes out;
        unsigned char prev[BlockSize];
        // A fresh random block starts each chain, so the same text enciphers differently on each
        // call. It is stored in front of the output because Decifra needs it to undo the first
        // block.
        RandomBytes(prev, BlockSize);
        Block(prev, true);
        out.insert(out.end(), prev, prev + BlockSize);
        const std::size_t whole = plain.size() / BlockSize * BlockSize;
        // The bound is inclusive: one more pass always writes a closing block with the 0 to 7
        // bytes left over and their count in its last byte. "abc" becomes 12 filler bytes, 5 of
        // marker and 3 of text, 20 in all: two whole blocks, then one with 4 bytes and the count
        // 4. With the vector and the tag that makes 40 bytes, or 56 Base64 characters.
        for (std::size_t i = 0; i <= whole; i += BlockSize) {
            unsigned char block[BlockSize] = {};
            if (i < whole) {
                std::memcpy(block, plain.data() + i, BlockSize);
            } else {
                const std::size_t rest = plain.size() - whole;
                std::memcpy(block, plain.data() + i, rest);
                block[BlockSize - 1] = static_cast<unsigned char>(rest);
            }
            // Mixing in the previous enciphered block must come before the encryption; Decifra
            // undoes the two steps in the opposite order.
            for (std::size_t k = 0; k < BlockSize; ++k)
                block[k] ^= prev[k];
            Block(block, true);
            out.insert(out.end(), block, block + BlockSize);
            std::memcpy(prev, block, BlockSize);
        }
        OPENSSL_cleanse(plain.data(), plain.size());
        // Computed last, so that it covers the vector and every enciphered block.
        const auto tag = Tag(keys_.data() + 16, out);
        out.insert(out.end(), tag.begin(), tag.end());
        return ToBase64(out);
    }

    std::string Decifra(const std::string& text) {
        if (text.empty()) return {}; // no password stored
        Bytes data = FromBase64(text);
        // The shortest valid value is 24 bytes: the vector, the closing block and the tag.
        if (data.size() % BlockSize != 0 || data.size() < 2 * BlockSize + TagSize)
            throw ECipherException("Invalid file format");
        const std::size_t body = data.size() - TagSize;
        Bytes cipher(data.begin(), data.begin() + static_cast<std::ptrdiff_t>(body));
        const auto tag = Tag(keys_.data() + 16, cipher);
        // The tag is checked before any block is deciphered, in a comparison whose time does not
        // depend on where the bytes differ.
        if (CRYPTO_memcmp(tag.data(), data.data() + body, TagSize) != 0)
            throw ECipherException(
                "Invalid file format: the enciphered text was altered or made with another key");

        std::string plain;
        // Starts at the second block, since the first is the vector and holds no text. Deciphering
        // works on a copy, because the next pass still needs this block in its enciphered form.
        for (std::size_t i = BlockSize; i < body; i += BlockSize) {
            unsigned char block[BlockSize];
            std::memcpy(block, cipher.data() + i, BlockSize);
            Block(block, false);
            for (std::size_t k = 0; k < BlockSize; ++k)
                block[k] ^= cipher[i - BlockSize + k];
            if (i + BlockSize < body) {
                plain.append(reinterpret_cast<const char*>(block), BlockSize);
            } else {
                // The closing block holds at most 7 text bytes, its last byte being their count. A
                // count of 0 is valid and means that the text ended on a block boundary.
                const std::size_t rest = block[BlockSize - 1];
                if (rest >= BlockSize) throw ECipherException("Invalid file format");
                plain.append(reinterpret_cast<const char*>(block), rest);
            }
            OPENSSL_cleanse(block, sizeof block);
        }
        // The first marker is the one Cifra put in front, as the filler cannot contain it and a
        // text that does gets another before it. Without a marker the whole text is the result.
        const auto pos = plain.find(Marker);
        if (pos != std::string::npos) plain.erase(0, pos + std::strlen(Marker));
        return plain;
    }

private:
    // Transforms the 8 bytes at b in place. The chaining is left to the callers.
    void Block(unsigned char* b, bool encrypt) {
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
        BF_ecb_encrypt(b, b, &key_, encrypt ? BF_ENCRYPT : BF_DECRYPT);
#pragma GCC diagnostic pop
    }

    std::array<unsigned char, 32> keys_{};
    BF_KEY key_{};
};

// Letter-shift worker of one call.
class Tmccc {
public:
    // Adding 26 keeps the remainder from going negative, which holds for by down to -26. With 7,
    // "Max9" becomes "Mhe9": 'x' is 23, and 56 % 26 gives 4, 'e'. With -7, 'e' gives 23 again.
    static std::string Shift(const std::string& text, int by) {
        std::string out = text;
        for (char& c : out)
            if (c >= 'a' && c <= 'z') c = static_cast<char>('a' + ((c - 'a') + by + 26) % 26);
        return out;
    }
    std::string Cifra(const std::string& text) { return Shift(text, ShiftMccc); }
    std::string Decifra(const std::string& text) { return Shift(text, -ShiftMccc); }
};

} // namespace

// Unlike Decifra, this lets ECipherException through, for example when no random bytes can be had.
std::string TCrittografiamcbf::Cifra(const std::string& testoInChiaro) {
    return Tmcbf().Cifra(testoInChiaro);
}
std::string TCrittografiamcbf::Decifra(const std::string& testoCifrato) {
    // Deciphering never raises: a text that is not a valid enciphered value (a plain password in
    // a file marked as enciphered, a text made with another key, an altered one) is returned as it
    // is, and the login that uses it fails in the database, not here.
    try {
        // The worker is built inside the try, so a failure to derive the keys also returns the
        // text as it came. "segreto" comes back unchanged because its 7 characters are not a
        // multiple of 4.
        return Tmcbf().Decifra(testoCifrato);
    } catch (const ECipherException&) {
        return testoCifrato;
    }
}
std::string TCrittografiamccc::Cifra(const std::string& testoInChiaro) {
    return Tmccc().Cifra(testoInChiaro);
}
// A shifted text carries no mark or tag, so a plain one is shifted as well: "abc" comes out as
// "tuv".
std::string TCrittografiamccc::Decifra(const std::string& testoCifrato) {
    return Tmccc().Decifra(testoCifrato);
}

// Copies of this object share one strategy, which is harmless as both strategies have no fields.
TCrittografia::TCrittografia(const std::string& metodo) {
    if (rtl::SameText(metodo, "mcbf"))
        FCrittografiaStrategy = std::make_shared<TCrittografiamcbf>();
    else if (rtl::SameText(metodo, "mccc"))
        FCrittografiaStrategy = std::make_shared<TCrittografiamccc>();
    else
        throw rtl::Exception("Metodo di cifratura <" + metodo + "> non supportato.");
}

std::string TCrittografia::Cifra(const std::string& testoInChiaro) {
    return FCrittografiaStrategy->Cifra(testoInChiaro);
}
std::string TCrittografia::Decifra(const std::string& testoCifrato) {
    return FCrittografiaStrategy->Decifra(testoCifrato);
}

// The file is read once, here; a later change of the method in it does not reach an existing
// object.
KLCrittografia::KLCrittografia(const std::string& PPathKeloIni)
    : TCrittografia(rtl::IniFile(PPathKeloIni).ReadString("SICUREZZA", "MC", "???")) {}

// Builds a new cipher each time, so every call reads the configuration file again.
std::string KLDecifraConIni(const std::string& PPathKeloIni, const std::string& PTesto) {
    return KLCrittografia(PPathKeloIni).Decifra(PTesto);
}

std::string KLDecifraMcbf(const std::string& PTesto) {
    return TCrittografia("mcbf").Decifra(PTesto);
}
std::string KLDecifraMccc(const std::string& PTesto) {
    return TCrittografia("mccc").Decifra(PTesto);
}
// Two calls with the same text give different results, so compare passwords after deciphering, not
// in enciphered form.
std::string EncipherMcbf(const std::string& PTesto) {
    return TCrittografia("mcbf").Cifra(PTesto);
}
std::string EncipherMccc(const std::string& PTesto) {
    return TCrittografia("mccc").Cifra(PTesto);
}
