#pragma once
// The dimensions of an exploded node by axis (0 x, 1 y, 2 z) or by dimension number (0 to 2),
// shared by the article data of the ordinary and of the graphic explosion.
#include "bom/TKLDistintaBaseNodo.h"
#include "catalogue/TKLdmSchedaTecnica.h"
#include "core/Rounding.h"

#include <cstdint>

namespace kldimensioni {

// The node's values by axis (0 x, 1 y, 2 z) or by dimension number (0 to 2).
inline double DimEsp(const TKLDistintaBaseNodo& n, int i) {
    return i == 0 ? n.n_dim_1_esp() : i == 1 ? n.n_dim_2_esp() : n.n_dim_3_esp();
}
inline void SetDimRid(TKLDistintaBaseNodo& n, int i, double v) {
    if (i == 0) n.Setn_dim_1_esp_rid(v);
    if (i == 1) n.Setn_dim_2_esp_rid(v);
    if (i == 2) n.Setn_dim_3_esp_rid(v);
}
inline double DimOrig(const TKLDistintaBaseNodo& n, int a) {
    return a == 0 ? n.n_dim_x_orig() : a == 1 ? n.n_dim_y_orig() : n.n_dim_z_orig();
}
inline void SetDimOrig(TKLDistintaBaseNodo& n, int a, double v) {
    if (a == 0) n.Setn_dim_x_orig(v);
    if (a == 1) n.Setn_dim_y_orig(v);
    if (a == 2) n.Setn_dim_z_orig(v);
}
inline double DimEff(const TKLDistintaBaseNodo& n, int a) {
    return a == 0 ? n.n_dim_x_eff() : a == 1 ? n.n_dim_y_eff() : n.n_dim_z_eff();
}
inline void SetDimEff(TKLDistintaBaseNodo& n, int a, double v) {
    if (a == 0) n.Setn_dim_x_eff(v);
    if (a == 1) n.Setn_dim_y_eff(v);
    if (a == 2) n.Setn_dim_z_eff(v);
}
inline double DimSez(const TKLDistintaBaseNodo& n, int a) {
    return a == 0 ? n.n_dim_sez_x() : a == 1 ? n.n_dim_sez_y() : n.n_dim_sez_z();
}
inline void SetDimSez(TKLDistintaBaseNodo& n, int a, double v) {
    if (a == 0) n.Setn_dim_sez_x(v);
    if (a == 1) n.Setn_dim_sez_y(v);
    if (a == 2) n.Setn_dim_sez_z(v);
}
inline void SetDimSezN(TKLDistintaBaseNodo& n, int i, double v) {
    if (i == 0) n.Setn_dim_sez_1(v);
    if (i == 1) n.Setn_dim_sez_2(v);
    if (i == 2) n.Setn_dim_sez_3(v);
}
inline double DimSezionatura(const TKLDistintaBaseNodo& n, int a) {
    return a == 0 ? n.n_dim_sezionatura_x() : a == 1 ? n.n_dim_sezionatura_y() : n.n_dim_sezionatura_z();
}

inline int Coordinata(const TKLDistintaBaseNodo& n, int PDimensione) {
    return PDimensione == 0   ? n.fg_coord_spaziale_1()
           : PDimensione == 1 ? n.fg_coord_spaziale_2()
                              : n.fg_coord_spaziale_3();
}

inline int Eredita(const TKLDistintaBaseNodo& n, int PAsse) {
    return PAsse == 0 ? n.fg_x_eredita() : PAsse == 1 ? n.fg_y_eredita() : n.fg_z_eredita();
}

inline int EreditaSezione(const TKLDistintaBaseNodo& n, int PAsse) {
    return PAsse == 0 ? n.fg_x_sez_eredita() : PAsse == 1 ? n.fg_y_sez_eredita() : n.fg_z_sez_eredita();
}

// A sheet dimension of an axis, in the node's unit (sheets hold ten-thousandths).
inline double DimensioneScheda(const TKLdmSchedaTecnica& PScheda, int PAsse) {
    const int64_t v = PAsse == 0 ? PScheda.GetDim1() : PAsse == 1 ? PScheda.GetDim2() : PScheda.GetDim3();
    return DimensionOfTenThousandths(v);
}

// The difference between the parent's nominal dimension and its sheet's on the axis of
// inheritance PAsse: 0 when the parent's sheet has no positive dimension there.
inline double Differenza(const TKLDistintaBaseNodo& PPadre, int PAsse) {
    const int k = Coordinata(PPadre, PAsse);
    const double dimScheda =
        DimensioneScheda(const_cast<TKLDistintaBaseNodo&>(PPadre).SchedaEsplosa(), PAsse);
    if (dimScheda <= 0 || k < 0 || k > 2) return 0;
    return DimEsp(PPadre, k) - dimScheda;
}

// The node's sheet takes the effective dimensions, in ten-thousandths, where they differ from
// the nominal ones in ten-thousandths (0 elsewhere: noise is no difference).
inline void SchedaDimensioniEffettive(TKLDistintaBaseNodo& n) {
    const auto dim = [&](int a) -> int64_t {
        return SameDimension(DimEff(n, a), DimOrig(n, a)) ? 0 : DimensionTenThousandths(DimEff(n, a));
    };
    TKLdmSchedaTecnica& scheda = n.SchedaEsplosa();
    scheda.SetDimX(dim(0));
    scheda.SetDimY(dim(1));
    scheda.SetDimZ(dim(2));
}

} // namespace kldimensioni
