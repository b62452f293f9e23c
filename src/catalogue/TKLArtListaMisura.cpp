#include "catalogue/TKLArtListaMisura.h"

#include "catalogue/TKLFormula.h"
#include "core/KLExcW9.h"
#include "core/TKLGestoreConnessioni.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/Strings.h"

#include <vector>

namespace {

// A reference dimension x within a triple's measure-rule limits.
bool NeiLimiti(int PEstremi, double x, double PMin, double PMax) {
    switch (PEstremi) {
    case 0:
        return x <= PMax;
    case 1:
        return PMin < x && x < PMax;
    case 2:
        return PMin <= x && x < PMax;
    case 3:
        return PMin < x && x <= PMax;
    case 4:
        return PMin <= x && x <= PMax;
    default:
        return false;
    }
}

// The turned triples tried by a rotation method, in order.
std::vector<int> Rotazioni(int Pfg_metodo_rotazione) {
    switch (Pfg_metodo_rotazione) {
    case 1:
        return {2};
    case 2:
        return {5};
    case 3:
        return {1};
    case 4:
        return {2, 5, 1, 3, 4};
    default:
        return {};
    }
}

std::string Numero(double PValore) {
    return rtl::Format("%.8f", {PValore});
}

} // namespace

TKLArtListaMisura::TKLArtListaMisura(TKLGestoreConnessioni* PGestoreConnessioni, double Pn_dim1,
                                     double Pn_dim2, double Pn_dim3, double Pn_dim1_scheda,
                                     double Pn_dim2_scheda, double Pn_dim3_scheda, int Pfg_coord_spaziale_1,
                                     int Pfg_coord_spaziale_2, int Pfg_coord_spaziale_3,
                                     const std::string& PformulaOrdinamento, int Pfg_tipo_formula,
                                     int Pfg_ruota_misure, int Pfg_metodo_rotazione)
    : TKLObjectListW9MTEst(PGestoreConnessioni), Fn_dim{Pn_dim1, Pn_dim2, Pn_dim3},
      Fn_dim_ges{Pn_dim1, Pn_dim2, Pn_dim3}, Ffg_coord_spaziale{Pfg_coord_spaziale_1, Pfg_coord_spaziale_2,
                                                                Pfg_coord_spaziale_3},
      FformulaOrdinamento(PformulaOrdinamento), Ffg_tipo_formula(Pfg_tipo_formula),
      Ffg_ruota_misure(Pfg_ruota_misure), Ffg_metodo_rotazione(Pfg_metodo_rotazione) {
    if (Pfg_tipo_formula != 0 && Pfg_tipo_formula != 1)
        throw KLExcW9(PGestoreConnessioni->ConnessionePrimaria(), PGestoreConnessioni->KLGesAPPENV(),
                      ClassName, 100047,
                      {"TIPO DI ORDINAMENTO DELLE TERNE DI MISURE " + std::to_string(Pfg_tipo_formula) +
                       " NON PREVISTO (0 MODELLO, 1 FORMULA): FORMULA " + PformulaOrdinamento});
    const double scheda[3] = {Pn_dim1_scheda, Pn_dim2_scheda, Pn_dim3_scheda};
    for (int n = 0; n < 3; ++n) {
        const int asse = Ffg_coord_spaziale[n];
        if (asse >= 0 && asse <= 2 && scheda[asse] != 0) Fn_dim[n] = scheda[asse];
    }
    SetSorted(true);
    if (Pfg_tipo_formula == 1) FObjFormula = std::make_unique<TKLFormula>(PGestoreConnessioni);
}

TKLArtListaMisura::~TKLArtListaMisura() {
    TKLArtListaMisura::LiberaOggetti();
}

void TKLArtListaMisura::LiberaOggetti() {
    KLLiberaOggetti(this);
}

std::string TKLArtListaMisura::Chiave(const double PTerna[3], int PConteggio) {
    if (Ffg_tipo_formula == 0) {
        std::string chiave = FformulaOrdinamento;
        for (int n = 0; n < 3; ++n)
            chiave = rtl::StringReplaceAll(chiave, "n_dim" + std::to_string(n + 1),
                                           rtl::Format("%30s", {Numero(PTerna[n])}));
        return chiave;
    }
    FObjFormula->SetVarForOrdinamentoMisuren_dim1_effettiva(Fn_dim[0]);
    FObjFormula->SetVarForOrdinamentoMisuren_dim2_effettiva(Fn_dim[1]);
    FObjFormula->SetVarForOrdinamentoMisuren_dim3_effettiva(Fn_dim[2]);
    FObjFormula->SetVarForOrdinamentoMisuren_dim1_terna(PTerna[0]);
    FObjFormula->SetVarForOrdinamentoMisuren_dim2_terna(PTerna[1]);
    FObjFormula->SetVarForOrdinamentoMisuren_dim3_terna(PTerna[2]);
    const double valore = FObjFormula->ValutaFormula(FformulaOrdinamento);
    return rtl::Format("%30s %30s", {Numero(valore), PConteggio});
}

void TKLArtListaMisura::AddMisura(double Pn_dim1, double Pn_dim2, double Pn_dim3, bool Pfg_esiste_regola,
                                  int Pfg_estremi_n_dim1, double Pn_dim1_min, double Pn_dim1_max,
                                  int Pfg_estremi_n_dim2, double Pn_dim2_min, double Pn_dim2_max,
                                  int Pfg_estremi_n_dim3, double Pn_dim3_min, double Pn_dim3_max,
                                  const std::string& Pfile_disegno_m, const std::string& Previsione_m) {
    std::vector<int> codici{0};
    if (Ffg_ruota_misure == 1)
        for (int c : Rotazioni(Ffg_metodo_rotazione))
            codici.push_back(c);
    // The valid candidates are made first and kept together, so that a failing ordering
    // formula keeps nothing of this triple.
    std::vector<std::unique_ptr<TKLMisura>> nuove;
    for (int codice : codici) {
        double terna[3] = {Pn_dim1, Pn_dim2, Pn_dim3};
        Limite limiti[3] = {{Pfg_estremi_n_dim1, Pn_dim1_min, Pn_dim1_max},
                            {Pfg_estremi_n_dim2, Pn_dim2_min, Pn_dim2_max},
                            {Pfg_estremi_n_dim3, Pn_dim3_min, Pn_dim3_max}};
        RotateTriple(codice, terna[0], terna[1], terna[2]);
        RotateTriple(codice, limiti[0], limiti[1], limiti[2]);
        bool valida = true;
        for (int n = 0; n < 3 && valida; ++n)
            valida = Pfg_esiste_regola ? NeiLimiti(limiti[n].estremi, Fn_dim[n], limiti[n].min, limiti[n].max)
                                       : Fn_dim[n] <= terna[n];
        if (!valida) continue;
        // A formula's key counts the triples kept so far, this triple's candidates included.
        const std::string chiave = Chiave(terna, Count() + static_cast<int>(nuove.size()));
        int indice = 0;
        bool doppia = Find(chiave, indice);
        for (const auto& m : nuove)
            doppia = doppia || m->Fordinamento == chiave;
        if (doppia) continue;
        auto misura = std::make_unique<TKLMisura>();
        for (int n = 0; n < 3; ++n)
            misura->Fn_dim[n] = terna[n];
        misura->Fordinamento = chiave;
        misura->Ffile_disegno_m = Pfile_disegno_m;
        misura->Frevisione_m = Previsione_m;
        misura->Ffg_metodo_rotazione = codice;
        nuove.push_back(std::move(misura));
    }
    for (auto& m : nuove) {
        const std::string chiave = m->Fordinamento;
        AddObject(chiave, m.release());
    }
}

const TKLMisura* TKLArtListaMisura::GetPrimaTernaValida() const {
    return Empty() ? nullptr : static_cast<const TKLMisura*>(Objects(0));
}

const TKLMisura* TKLArtListaMisura::GetUltimaTernaValida() const {
    return Empty() ? nullptr : static_cast<const TKLMisura*>(Objects(Count() - 1));
}

void TKLArtListaMisura::SetMisurePerScheda(const TKLMisura& PMisura, double& Pn_dim1_scheda,
                                           double& Pn_dim2_scheda, double& Pn_dim3_scheda) const {
    double a[3] = {PMisura.Fn_dim[0], PMisura.Fn_dim[1], PMisura.Fn_dim[2]};
    RotateTriple(InverseRotation(PMisura.Ffg_metodo_rotazione), a[0], a[1], a[2]);
    double* asse[3] = {&Pn_dim1_scheda, &Pn_dim2_scheda, &Pn_dim3_scheda};
    for (double* d : asse)
        *d = 0;
    for (int n = 0; n < 3; ++n) {
        const int c = Ffg_coord_spaziale[n];
        if (a[n] != Fn_dim_ges[n] && c >= 0 && c <= 2) *asse[c] = a[n];
    }
}
