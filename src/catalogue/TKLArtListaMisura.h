#pragma once
// The dimension triples an article is made or stocked in (art_gestionali_misure), kept when
// they can hold the effective dimensions of one technical sheet and ordered so that the
// caller can take the first (smallest) or the last one.
//
// Reference dimensions: the article's managed dimensions 1, 2, 3, each replaced by the
// sheet's dimension on its axis (fg_coord_spaziale: 0 x, 1 y, 2 z) when that is not 0.
// A triple holds them when each reference dimension is not larger than the triple's
// dimension of the same number; a triple with a measure rule holds them when each passes
// the rule's limits instead (fg_estremi: 0 x <= max, 1 min < x < max, 2 min <= x < max,
// 3 min < x <= max, 4 min <= x <= max, any other never). With fg_ruota_misure 1 the triple
// is also tried turned, with its limits turned alongside (fg_metodo_rotazione 1: code 2;
// 2: code 5; 3: code 1; 4: codes 2, 5, 1, 3, 4 in this order; the codes as RotateTriple).
//
// Ordering key: with fg_tipo_formula 0 the template with "n_dim1", "n_dim2", "n_dim3"
// replaced by the triple's dimensions, each "%.8f" right-aligned in 30 characters (equal
// keys keep the first triple); with 1 the value of the ordering formula (the reference
// dimensions in B4-B6, the triple in B7-B9) as "%.8f" and the number of triples kept so far,
// each right-aligned in 30 characters (ties keep their order of arrival). Keys sort with the
// locale comparison of the platform. Any other fg_tipo_formula is refused at creation.
//
// The list owns its triples.
#include "core/TObjectW9.h"
#include "core/tstringlistW9.h"

#include <memory>
#include <string>

class TKLFormula;

// The permutation PCodice (0 to 5; any other value: none) of a dimension triple (d1, d2, d3):
// 1 (d1, d3, d2), 2 (d2, d1, d3), 3 (d2, d3, d1), 4 (d3, d1, d2), 5 (d3, d2, d1).
template <class T> void RotateTriple(int PCodice, T& d1, T& d2, T& d3) {
    const T a = d1, b = d2, c = d3;
    switch (PCodice) {
    case 1:
        d2 = c, d3 = b;
        break;
    case 2:
        d1 = b, d2 = a;
        break;
    case 3:
        d1 = b, d2 = c, d3 = a;
        break;
    case 4:
        d1 = c, d2 = a, d3 = b;
        break;
    case 5:
        d1 = c, d3 = a;
        break;
    default:
        break;
    }
}
// The code that turns a triple turned by PCodice back (3 and 4 undo each other; the others
// undo themselves).
inline int InverseRotation(int PCodice) {
    return PCodice == 3 ? 4 : PCodice == 4 ? 3 : PCodice;
}

// One valid triple.
class TKLMisura : public TObjectW9 {
public:
    // The triple as tested, after the permutation.
    double n_dim_1() const { return Fn_dim[0]; }
    double n_dim_2() const { return Fn_dim[1]; }
    double n_dim_3() const { return Fn_dim[2]; }
    // Its ordering key (the list key).
    const std::string& ordinamento() const { return Fordinamento; }
    const std::string& file_disegno_m() const { return Ffile_disegno_m; }
    const std::string& revisione_m() const { return Frevisione_m; }
    // The permutation applied: 0 none, 1 to 5.
    int fg_metodo_rotazione() const { return Ffg_metodo_rotazione; }

private:
    friend class TKLArtListaMisura;
    double Fn_dim[3] = {0, 0, 0};
    std::string Fordinamento;
    std::string Ffile_disegno_m;
    std::string Frevisione_m;
    int Ffg_metodo_rotazione = 0;
};

class TKLArtListaMisura : public TKLObjectListW9MTEst {
public:
    static constexpr const char* ClassName = "TKLArtListaMisura";

    // Pn_dim1..3: the managed dimensions; Pn_dim1_scheda..3: the sheet's x, y, z. A formula
    // context is made when Pfg_tipo_formula is 1; a kind other than 0 and 1 raises KLExcW9
    // 100047 naming it.
    TKLArtListaMisura(TKLGestoreConnessioni* PGestoreConnessioni, double Pn_dim1, double Pn_dim2,
                      double Pn_dim3, double Pn_dim1_scheda, double Pn_dim2_scheda, double Pn_dim3_scheda,
                      int Pfg_coord_spaziale_1, int Pfg_coord_spaziale_2, int Pfg_coord_spaziale_3,
                      const std::string& PformulaOrdinamento, int Pfg_tipo_formula, int Pfg_ruota_misure,
                      int Pfg_metodo_rotazione);
    ~TKLArtListaMisura() override;
    TKLArtListaMisura(const TKLArtListaMisura&) = delete;
    TKLArtListaMisura& operator=(const TKLArtListaMisura&) = delete;

    // The reference dimensions a triple must hold.
    double n_dim1() const { return Fn_dim[0]; }
    double n_dim2() const { return Fn_dim[1]; }
    double n_dim3() const { return Fn_dim[2]; }

    // Tries the triple (and its turns) and keeps each valid candidate under its key. A
    // failing ordering formula raises TKLFormula's 106434 and keeps nothing of this triple.
    void AddMisura(double Pn_dim1, double Pn_dim2, double Pn_dim3, bool Pfg_esiste_regola,
                   int Pfg_estremi_n_dim1, double Pn_dim1_min, double Pn_dim1_max, int Pfg_estremi_n_dim2,
                   double Pn_dim2_min, double Pn_dim2_max, int Pfg_estremi_n_dim3, double Pn_dim3_min,
                   double Pn_dim3_max, const std::string& Pfile_disegno_m, const std::string& Previsione_m);
    // The first and the last triple in key order; null when none is valid.
    const TKLMisura* GetPrimaTernaValida() const;
    const TKLMisura* GetUltimaTernaValida() const;
    // The sheet dimensions that make the article take triple PMisura: the triple turned back
    // to the article's order; each article dimension that differs from the managed one is
    // written on its axis (0 x, 1 y, 2 z); the others stay 0.
    void SetMisurePerScheda(const TKLMisura& PMisura, double& Pn_dim1_scheda, double& Pn_dim2_scheda,
                            double& Pn_dim3_scheda) const;

    void LiberaOggetti() override;

private:
    struct Limite {
        int estremi;
        double min;
        double max;
    };
    // The ordering key of a triple; PConteggio: the triples kept before it.
    std::string Chiave(const double PTerna[3], int PConteggio);

    double Fn_dim[3];
    double Fn_dim_ges[3];
    int Ffg_coord_spaziale[3];
    std::string FformulaOrdinamento;
    int Ffg_tipo_formula;
    int Ffg_ruota_misure;
    int Ffg_metodo_rotazione;
    std::unique_ptr<TKLFormula> FObjFormula;
};
