#pragma once
// Ciphers for the passwords kept in the configuration file.
//
// Section "SICUREZZA", key "MC" of the configuration file names the method:
//   "mcbf"  Blowfish in cipher-block chaining mode, written as Base64, with an
//           integrity tag: a text that is not a valid enciphered value (plain,
//           changed, truncated, made with another key) deciphers to itself;
//   "mccc"  a shift of the lower-case letters a..z.
// The Blowfish key is derived from a key text read from the environment variable
// KELO_CIPHER_KEY (default "3D9F07C2B41A58E"). Texts enciphered with another key
// text, or by other programs, cannot be deciphered and come back unchanged. An
// empty value deciphers to the empty text (no password).
#include <memory>
#include <string>

#include "platform/rtl/Exception.h"

// A text that is not a valid enciphered value (bad Base64, wrong length, changed bytes);
// raised inside the "mcbf" worker only: its Decifra returns such a text unchanged.
class ECipherException : public rtl::Exception {
public:
    using rtl::Exception::Exception;
};

// One cipher method.
class ICrittografiaStrategy {
public:
    virtual ~ICrittografiaStrategy() = default;
    virtual std::string Cifra(const std::string& testoInChiaro) = 0;
    virtual std::string Decifra(const std::string& testoCifrato) = 0;
};

// The cipher chosen by method name ("mcbf" or "mccc", any letter case); any other
// name raises rtl::Exception "Metodo di cifratura <name> non supportato.".
class TCrittografia {
public:
    explicit TCrittografia(const std::string& metodo);
    virtual ~TCrittografia() = default;
    std::string Cifra(const std::string& testoInChiaro);
    std::string Decifra(const std::string& testoCifrato);

private:
    std::shared_ptr<ICrittografiaStrategy> FCrittografiaStrategy;
};

// The cipher named by key "MC" of section "SICUREZZA" of the configuration file at
// PPathKeloIni (default "???", which is not a method and therefore raises).
class KLCrittografia : public TCrittografia {
public:
    explicit KLCrittografia(const std::string& PPathKeloIni);
};

// The two methods. Each call uses a fresh worker object.
class TCrittografiamcbf : public ICrittografiaStrategy {
public:
    std::string Cifra(const std::string& testoInChiaro) override;
    std::string Decifra(const std::string& testoCifrato) override;
};
class TCrittografiamccc : public ICrittografiaStrategy {
public:
    std::string Cifra(const std::string& testoInChiaro) override;
    std::string Decifra(const std::string& testoCifrato) override;
};

// Deciphers PTesto with the method named in the configuration file at PPathKeloIni.
// NOTE the argument order: the ini path first, the enciphered text second.
// Raises rtl::Exception for an unknown method; with "mcbf" a text that does not
// decipher is returned unchanged (taken as a password stored in the clear).
std::string KLDecifraConIni(const std::string& PPathKeloIni, const std::string& PTesto);

// The named method without the configuration file.
std::string KLDecifraMcbf(const std::string& PTesto);
std::string KLDecifraMccc(const std::string& PTesto);

// Enciphering, for the tools that write the configuration file.
std::string EncipherMcbf(const std::string& PTesto);
std::string EncipherMccc(const std::string& PTesto);
