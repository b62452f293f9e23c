#pragma once
// Numerators: the next number of a named counter of the ERP for a year
// (tables tab_numeratori and tab_numeratori_anni), and package numbers. The
// number is taken by the numbering procedure on the secondary connection, so it
// is committed at once and never rolled back with the caller's main
// transaction; a numerator or year that does not exist yet is created here, in
// an auxiliary transaction on the secondary connection. One object serves one
// call at a time.
#include "core/TObjectW9.h"

#include <cstdint>
#include <memory>
#include <string>

class TQueryW9;

class TKLNumeratori : public TObjectW9MTest {
public:
    static constexpr const char* ClassName = "TKLNumeratori";

    explicit TKLNumeratori(TKLGestoreConnessioni* PGestoreConnessioni);
    ~TKLNumeratori() override;
    TKLNumeratori(const TKLNumeratori&) = delete;
    TKLNumeratori& operator=(const TKLNumeratori&) = delete;

    // Sets year and code (with the defaults of a known code) and returns the next number.
    void NuovoProgressivoNumeratore(int Anno, const std::string& Numeratore, int& Numero);
    // The next number of the code and year already set, as package text of
    // NCifreCodiceCollo digits.
    void NuovoNumeroCollo(std::string& Numero);
    // The next number of the code and year set.
    void ProssimoNumero(int& Numero);
    // Package-number text of K with N digits: decimal below 10^N, then a letter
    // and N-1 base-36 digits, then decimal again.
    static std::string FormattaNumeroCollo(int64_t N, int64_t K);

    // ---- properties
    const std::string& c_numeratore() const { return F_c_numeratore; }
    // Also sets description, abbreviation and flags when the code is a known one.
    void Set_c_numeratore(const std::string& Value);
    const std::string& ds_numeratore() const { return F_ds_numeratore; }
    void Set_ds_numeratore(const std::string& Value) { F_ds_numeratore = Value; }
    const std::string& ds_abbr_numeratore() const { return F_ds_abbr_numeratore; }
    void Set_ds_abbr_numeratore(const std::string& Value) { F_ds_abbr_numeratore = Value; }
    int fg_tipo_numeratore() const { return F_fg_tipo_numeratore; }
    void Set_fg_tipo_numeratore(int Value) { F_fg_tipo_numeratore = Value; }
    int fg_partenza_numeratore() const { return F_fg_partenza_numeratore; }
    void Set_fg_partenza_numeratore(int Value) { F_fg_partenza_numeratore = Value; }
    int fg_controllo_sequenza() const { return F_fg_controllo_sequenza; }
    void Set_fg_controllo_sequenza(int Value) { F_fg_controllo_sequenza = Value; }
    int n_anno() const { return F_n_anno; }
    void Set_n_anno(int Value) { F_n_anno = Value; }
    int c_documento() const { return F_c_documento; }
    void Set_c_documento(int Value) { F_c_documento = Value; }
    int fg_default() const { return F_fg_default; }
    void Set_fg_default(int Value) { F_fg_default = Value; }

private:
    // Creates the missing year (and numerator) inside the open auxiliary transaction.
    int CreaAnno();
    [[noreturn]] void Errore(int Messaggio, const std::string& Argomento, const std::exception* Interna);

    std::string F_c_numeratore;
    std::string F_ds_numeratore;
    std::string F_ds_abbr_numeratore;
    int F_fg_tipo_numeratore = 1;
    int F_fg_partenza_numeratore = 1;
    int F_fg_controllo_sequenza = 0;
    int F_n_anno = 0;
    int F_c_documento = 0;
    int F_fg_default = 1;
    std::unique_ptr<TQueryW9> FQuery;
};
