#pragma once
// The set-up header of a composition (a kitchen, a room): a dressing of variant categories that
// belongs to no article, only to a price list, a family, a model and a grid, on which the caller
// chooses the values that hold for every element of the set-up. The hub makes them
// (NuovoAllestimento) and keeps them, owned through std::shared_ptr, until Reset; the header owns
// its dressing and its variables, both made on first use. Its dressing keeps the dressing manager
// it was made with, and a hold on it, past a connect to another database.
#include "core/TObjectW9.h"
#include "platform/rtl/DateTime.h"

#include <cstdint>
#include <memory>
#include <string>

class TVskElementoVariabili;
class TW9comGestoreBase;
class TW9comVestizione;

class TW9comAllestimento : public TObjectW9MTest {
public:
    static constexpr const char* ClassName = "TW9comAllestimento";

    // The defaults: price list, family, model and grid "*", price-list date now, grid
    // construction kind 2, a set-up, operation 0, brand "*", the four display filters of the hub's
    // dressing settings.
    explicit TW9comAllestimento(TW9comGestoreBase* PGestore);
    ~TW9comAllestimento() override;
    TW9comAllestimento(const TW9comAllestimento&) = delete;
    TW9comAllestimento& operator=(const TW9comAllestimento&) = delete;

    // The dressing, made on first read.
    TW9comVestizione& Vestizione();
    // The dressing computed for the header: its filters and translations, article and alias "*",
    // the grid, family, model, the operation, the variables read or set before, the company of the
    // brand. A failure is recorded as "LeggiVestizione".
    void LeggiVestizione();
    // The grid and its construction kind from the reference caches; an unknown grid fails with
    // the caches' error and changes neither. A failure is recorded as "SetGriglia".
    void SetGriglia(const std::string& Pc_griglia_varianti);
    // The variables: one per script variable of the hub's dressing manager, made on first read.
    TVskElementoVariabili& variabili();
    // The value (or the variable's default when empty) of a script variable; an unknown code does
    // nothing.
    void SetVariabile(const std::string& Pc_variabile, const std::string& Pn_valore);

    const std::string& c_listino() const { return Fc_listino; }
    // Also the dressing's price list.
    void Setc_listino(const std::string& v);
    rtl::TDateTime dt_listino() const { return Fdt_listino; }
    // Also the dressing's price-list date.
    void Setdt_listino(rtl::TDateTime v);
    const std::string& c_famiglia() const { return Fc_famiglia; }
    void Setc_famiglia(const std::string& v) { Fc_famiglia = v; }
    const std::string& c_modello() const { return Fc_modello; }
    void Setc_modello(const std::string& v) { Fc_modello = v; }
    int32_t fg_a_catalogo() const { return Ffg_a_catalogo; }
    void Setfg_a_catalogo(int32_t v) { Ffg_a_catalogo = v; }
    int32_t fg_sconsigliati() const { return Ffg_sconsigliati; }
    void Setfg_sconsigliati(int32_t v) { Ffg_sconsigliati = v; }
    int32_t fg_fuori_produzione() const { return Ffg_fuori_produzione; }
    void Setfg_fuori_produzione(int32_t v) { Ffg_fuori_produzione = v; }
    int32_t fg_non_producibili() const { return Ffg_non_producibili; }
    void Setfg_non_producibili(int32_t v) { Ffg_non_producibili = v; }
    const std::string& c_griglia_varianti() const { return Fc_griglia_varianti; }
    int32_t fg_costruzione_griglia() const { return Ffg_costruzione_griglia; }
    void Setfg_costruzione_griglia(int32_t v) { Ffg_costruzione_griglia = v; }
    bool fg_allestimento() const { return Ffg_allestimento; }
    void Setfg_allestimento(bool v) { Ffg_allestimento = v; }
    const std::string& c_marchio() const { return Fc_marchio; }
    void Setc_marchio(const std::string& v) { Fc_marchio = v; }
    bool HaVestizione() const { return static_cast<bool>(FOBJVestizione); }

private:
    void CreaOggettoVestizione();

    TW9comGestoreBase* FGestore;
    // The hold on the hub's caches (TW9comGestoreBase::HoldCaches) the dressing was made under:
    // before it, so that it outlives it.
    std::shared_ptr<const void> FCacheVestizione;
    std::unique_ptr<TW9comVestizione> FOBJVestizione;
    std::string Fc_listino = "*";
    rtl::TDateTime Fdt_listino;
    std::string Fc_famiglia = "*";
    std::string Fc_modello = "*";
    int32_t Ffg_a_catalogo = 0;
    int32_t Ffg_sconsigliati = 0;
    int32_t Ffg_fuori_produzione = 0;
    int32_t Ffg_non_producibili = 0;
    std::string Fc_griglia_varianti = "*";
    int32_t Ffg_costruzione_griglia = 2;
    bool Ffg_allestimento = true;
    int32_t Ffg_operazione = 0;
    std::unique_ptr<TVskElementoVariabili> Fvariabili;
    std::string Fc_marchio = "*";
};
