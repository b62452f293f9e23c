#pragma once
// The variant values of a shared dressing definition and lists of them. A value belongs to
// one shared category (TW9comCategoriaCST) and is shared by every element that uses the
// definition: it holds only what was loaded (codes, descriptions, flags as the grid and the
// company data give them, the rule rows that concern it). What an element computes for a
// value (its state, standard flag and order under rules, the deciding rows, why it was not
// admitted, its price band) is kept by the element's category (TW9comCategoria), so one
// element never reads another's results.
#include "core/TObjectW9.h"
#include "core/tstringlistW9.h"
#include "dressing/TKLIncEscGriglieVestizione.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Variant.h"

#include <cstdint>
#include <string>

class TW9comCategoria;
class TW9comCategoriaCST;

class TW9comvalore : public TObjectW9 {
public:
    explicit TW9comvalore(TW9comCategoriaCST* POBJCategoria) : FOBJCategoria(POBJCategoria) {}
    TW9comvalore(const TW9comvalore&) = delete;
    TW9comvalore& operator=(const TW9comvalore&) = delete;

    TW9comCategoriaCST* OBJCategoria() const { return FOBJCategoria; }
    const std::string& c_valore() const { return Fc_valore; }
    const std::string& c_valore_non_sign() const { return Fc_valore_non_sign; }
    const std::string& ds_valore() const { return Fds_valore; }
    int32_t fg_significativo() const { return Ffg_significativo; }
    int32_t fg_a_catalogo() const { return Ffg_a_catalogo; }
    int32_t n_ordinamento_valore() const { return Fn_ordinamento_valore; }
    int32_t n_ordinamento_sns() const { return Fn_ordinamento_sns; }
    const rtl::Variant& n_valore() const { return Fn_valore; }
    int32_t n_R() const { return Fn_R; }
    int32_t n_G() const { return Fn_G; }
    int32_t n_B() const { return Fn_B; }
    const std::string& texture() const { return Ftexture; }
    const std::string& c_valore_alt() const { return Fc_valore_alt; }
    rtl::TDateTime dt_validita_da() const { return Fdt_validita_da; }
    // The state and standard flag for an element category: what rules set there, else as loaded.
    int32_t fg_stato_variante(const TW9comCategoria* POBJCategoria) const;
    int32_t fg_opzione_standard(const TW9comCategoria* POBJCategoria) const;
    // As loaded (with the company data).
    int32_t fg_stato_variante() const { return Ffg_stato_variante; }
    int32_t fg_opzione_standard() const { return Ffg_opzione_standard; }
    const TKLValoriSecondari& c_valori() const { return Fc_valori; }
    // The value of code c_valore_non_sign in the shared category's complete list (null when none).
    TW9comvalore* GetValoreNonSignificativo() const;
    // The abbreviated description (reference cache, translated when the definition translates),
    // read once.
    const std::string& ds_abbr_valore();

    std::string Fc_valore;
    std::string Fc_valore_non_sign;
    std::string Fds_valore;
    int32_t Ffg_opzione_standard = 0;
    int32_t Ffg_opzione_standard_o = 0;
    int32_t Ffg_significativo = 0;
    int32_t Fn_R = 0;
    int32_t Fn_G = 0;
    int32_t Fn_B = 0;
    int32_t Ffg_a_catalogo = 0;
    int32_t Fn_ordinamento_valore = 0;
    int32_t Fn_ordinamento_valore_o = 0;
    int32_t Fn_ordinamento_sns = 0;
    int32_t Fc_fornitore = 0;
    int32_t Ffg_stato_variante = 0;
    int32_t Ffg_stato_variante_o = 0;
    TKLValoriSecondari Fc_valori{};
    std::string Fc_articolo_produttore;
    std::string Fds_articolo_produttore_1;
    std::string Fds_articolo_produttore_2;
    std::string Ftexture;
    rtl::TDateTime Fdt_validita_da = 0;
    std::string Fc_valore_alt;
    rtl::Variant Fn_valore;
    // Rule rows of the definition's grid that concern this value (not owned).
    TKLIncEscElencoRegole FListaRegoleSTAVAR;
    TKLIncEscElencoRegole FListaRegoleORDVAL;
    TKLIncEscElencoRegole FListaRegoleLINCOM;
    TKLIncEscElencoRegole FListaRegoleVALSTD;
    TKLIncEscElencoRegole FListaRegolePerArticolo;
    TKLIncEscElencoRegole FListaRegolePerArticoloNeutro;
    // Not valid for the company; not in line for the grid at the rule date.
    bool Ffg_fuori_linea_ditta = false;
    bool Ffg_fuori_linea_griglia = false;
    std::string Fc_articolo_commerciale;
    std::string Fds_articolo_commerciale_1;
    std::string Fds_articolo_commerciale_2;

private:
    TW9comCategoriaCST* FOBJCategoria;
    std::string Fds_abbr_valore;
    bool Fds_abbr_valore_calcolato = false;
};

// Values keyed by code, in the order added. An owning list (the shared category's complete
// and temporary lists) frees its values; the element's lists never own theirs.
class TW9comListaValori : public TKLObjectListW9MTEst {
public:
    TW9comListaValori(TKLGestoreConnessioni* PGestoreConnessioni, TW9comCategoriaCST* POBJCategoria,
                      bool PPossiedeValori);
    ~TW9comListaValori() override;
    TW9comListaValori(const TW9comListaValori&) = delete;
    TW9comListaValori& operator=(const TW9comListaValori&) = delete;

    TW9comCategoriaCST* OBJCategoria() const { return FOBJCategoria; }
    // Creates a value of the list's shared category and appends it (the list must own values).
    TW9comvalore* AddValore(const std::string& Pc_valore, const std::string& Pc_valore_non_sign,
                            const std::string& Pds_valore, int32_t Pfg_opzione_standard,
                            int32_t Pfg_significativo, int32_t Pfg_stato_variante, int32_t Pn_R, int32_t Pn_G,
                            int32_t Pn_B, int32_t Pfg_a_catalogo, int32_t Pn_ordinamento_valore,
                            int32_t Pn_ordinamento_sns, const rtl::Variant& Pn_valore,
                            const std::string& Ptexture);
    TW9comvalore* GetDaValore(const std::string& Pc_valore) const;
    TW9comvalore* GetValore(int Pn_idx) const { return static_cast<TW9comvalore*>(Objects(Pn_idx)); }
    // Appends the value unless it is in the list already.
    void AddSeAssente(TW9comvalore* PValore);
    bool Contiene(const TW9comvalore* PValore) const { return IndexOfObject(PValore) >= 0; }
    void Rimuovi(const TW9comvalore* PValore);
    // Several standard values are chosen together (set on a standard-value list).
    bool Ffg_valori_multipli_in_vestizione = false;

private:
    TW9comCategoriaCST* FOBJCategoria;
    bool FPossiedeValori;
};
