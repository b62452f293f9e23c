#pragma once
// How the price of the last price-list search is made up: one price group per priced item with
// non-zero points (and one for the head row), each with the values it prices and the sheet
// values that decided its price bands, kept with the coefficient, rounding formula and modes of
// the search. The automation layer lists the groups and prices those of kind 1 again for the
// caller. The price object (pricing/TKLPrezzoListinoCST.h) owns one manager and rebuilds its
// groups at the end of every search.
#include "core/TObjectW9.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// One value of a price group: 0 a value the item prices, 1 a sheet value that decided a band.
class TKLGruppoVestizioneListinoCombinato : public TObjectW9 {
public:
    int32_t FNGruppo = 0; // never set
    std::string FCategoria;
    std::string FValore;
    std::string FValoreScheda;
    int32_t Ffg_tipo_variante = 0;
};

// The values of a group in the order added.
class TKLListaGruppoVestizioneListinoCombinato {
public:
    // Appends a value, except one of kind 1 whose category the list already holds.
    void Add(const std::string& PCategoria, const std::string& PValore, const std::string& PValoreScheda,
             int32_t Pfg_tipo_variante);
    int Count() const { return static_cast<int>(FVarianti.size()); }
    const TKLGruppoVestizioneListinoCombinato& GetVariante(int Pn_idx) const {
        return *FVarianti.at(static_cast<std::size_t>(Pn_idx));
    }

private:
    std::vector<std::unique_ptr<TKLGruppoVestizioneListinoCombinato>> FVarianti;
};

// One price group. FTipoGruppo: 1 head row, 2 single or neutral value, 3 combination, 4..6
// dimension range.
class TKLGruppoListinoCombinato : public TObjectW9 {
public:
    int32_t NGruppo() const { return FNGruppo; }

    int32_t FNGruppo = 0;
    int32_t FTipoGruppo = 0;
    int32_t FDPercentuale = 0;
    double FPrezzo = 0;
    double FSovrapprezzo = 0;
    double FSovraPrezzoFuoriMisura = 0; // never set
    bool FEscludiCalcoloPercentuale = false;
    std::string Fds_delta_punti_cmb;
    TKLListaGruppoVestizioneListinoCombinato FListaVarianti;
    double FDpPrezzo = 0;
    double FDpSovrapprezzo = 0;
};

// The groups in the order added, each under its group number.
class TKLListaGruppoListinoCombinato {
public:
    TKLGruppoListinoCombinato& Add(std::unique_ptr<TKLGruppoListinoCombinato> PGruppo);
    int Count() const { return static_cast<int>(FGruppi.size()); }
    const TKLGruppoListinoCombinato& GetGruppo(int Pn_idx) const {
        return *FGruppi.at(static_cast<std::size_t>(Pn_idx));
    }
    const std::string& Key(int Pn_idx) const { return FChiavi.at(static_cast<std::size_t>(Pn_idx)); }
    // Frees every group.
    void Clear();
    // Grows at every Clear, so that a holder of a group can tell that it was freed (a new group
    // may be made at a freed one's address).
    uint64_t Generation() const { return FGeneration; }

private:
    uint64_t FGeneration = 0;
    std::vector<std::unique_ptr<TKLGruppoListinoCombinato>> FGruppi;
    std::vector<std::string> FChiavi;
};

class TKLGestoreGruppiPrezzi : public TObjectW9 {
public:
    int32_t fg_applica_coefficente() const { return Ffg_applica_coefficente; }
    void Set_fg_applica_coefficente(int32_t Value) { Ffg_applica_coefficente = Value; }
    int32_t fg_applica_coefficente_sp() const { return Ffg_applica_coefficente_sp; }
    void Set_fg_applica_coefficente_sp(int32_t Value) { Ffg_applica_coefficente_sp = Value; }
    double n_coefficente_listino() const { return Fn_coefficente_listino; }
    void Set_n_coefficente_listino(double Value) { Fn_coefficente_listino = Value; }
    const std::string& FormulaArrotondamento() const { return FFormulaArrotondamento; }
    void SetFormulaArrotondamento(const std::string& Value) { FFormulaArrotondamento = Value; }
    TKLListaGruppoListinoCombinato& ElencoGruppiCombinati() { return FElencoGruppiCombinati; }
    const TKLListaGruppoListinoCombinato& ElencoGruppiCombinati() const { return FElencoGruppiCombinati; }

private:
    int32_t Ffg_applica_coefficente = 1;
    int32_t Ffg_applica_coefficente_sp = 1;
    double Fn_coefficente_listino = 1.0;
    std::string FFormulaArrotondamento;
    TKLListaGruppoListinoCombinato FElencoGruppiCombinati;
};
