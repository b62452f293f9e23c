#include "pricing/TKLPrezzoListinoCST.h"

#include "catalogue/TKLArticoli.h"
#include "catalogue/TKLFormula.h"
#include "catalogue/TKLListaSchedaTecnica.h"
#include "catalogue/TKLdmSchedaTecnica.h"
#include "core/FieldLayout.h"
#include "core/KLDatabase.h"
#include "core/KLExcW9.h"
#include "core/TKLGestoreConnessioni.h"
#include "core/TQueryW9.h"
#include "platform/data/SqlCatalog.h"
#include "platform/rtl/Exception.h"

#include <array>
#include <cmath>
#include <string>
#include <vector>

namespace {

const char* const SqlArticolo = KL_SQL(
    "SELECT a.c_griglia_varianti, b.c_gruppo_vestizione, a.c_categoria_preferenziale, "
    "a.c_categoria_preferenziale_1 FROM art_generali a LEFT JOIN art_gruppo_vestizione b ON b.c_articolo = "
    "a.c_articolo WHERE a.c_articolo = :c_articolo ORDER BY a.c_griglia_varianti, b.c_gruppo_vestizione ");

// The article's grid, preferred categories and dressing groups (one row per group, the group
// null when it has none).
#define ARTICOLO_FORMULE_COLUMNS(X)                                                                          \
    X(S, c_griglia_varianti)                                                                                 \
    X(SN, c_gruppo_vestizione)                                                                               \
    X(S, c_categoria_preferenziale)                                                                          \
    X(S, c_categoria_preferenziale_1)

struct ArticleRecord {
    KL_RECORD_VALUES(ARTICOLO_FORMULE_COLUMNS)
};
struct ArticleFields {
    KL_FIELD_LAYOUT(ARTICOLO_FORMULE_COLUMNS)
    KL_RECORD_READER(ArticleRecord, ARTICOLO_FORMULE_COLUMNS)
};

// A formula with this variable gives the new value; any other multiplies the value.
const char* const VariabileValore = "B6";
const char* const PrefissoArticolo = "GEST_ART_";
const char* const PrefissoContenitore = "GEST_ROCON_";

bool Contiene(const std::string& testo, const std::string& parte) {
    return testo.find(parte) != std::string::npos;
}

} // namespace

TKLPrezzoListinoCST::TKLPrezzoListinoCST(TKLGestoreConnessioni* PGestoreConnessioni)
    : TObjectW9MTest(PGestoreConnessioni), FGestoreGruppiPrezzi(std::make_unique<TKLGestoreGruppiPrezzi>()),
      FListaSchedaTecnica(std::make_unique<TKLListaSchedaTecnica>(PGestoreConnessioni)),
      FKLdmSchedaTecnica(std::make_unique<TKLdmSchedaTecnica>(PGestoreConnessioni)) {}

TKLPrezzoListinoCST::~TKLPrezzoListinoCST() {
    KLLiberaOggetti(&FElencoVarianti);
}

void TKLPrezzoListinoCST::SetStatoListino(TKLtyDeltaPunti PuntiDaUsarsi, rtl::TDateTime Data) {
    FPuntiDaUsarsi = PuntiDaUsarsi;
    FDataListino = Data;
}

void TKLPrezzoListinoCST::FreeItems() {
    KLLiberaOggetti(&FElencoVarianti);
}

void TKLPrezzoListinoCST::DimenticaDatiLetti() {
    FConservato.reset();
    FListaSchedaTecnica->LiberaOggetti();
}

void TKLPrezzoListinoCST::SetFormulaInputs(const TKLArticoliBase* PArticolo, bool PVariantiFormula) {
    FArticoloFormule = PArticolo;
    FVariantiFormula = PVariantiFormula;
}

TKLFormula& TKLPrezzoListinoCST::FormulaOBJ() {
    if (!FFormulaOBJ) FFormulaOBJ = std::make_unique<TKLFormula>(FGestoreConnessioni);
    return *FFormulaOBJ;
}

void TKLPrezzoListinoCST::RaiseFormulaError(const std::string& Formula, const std::exception& Interna) const {
    throw KLExcW9(FGestoreConnessioni->ConnessionePrimaria(), FGestoreConnessioni->KLGesAPPENV(), ClassName,
                  106349, {rtl::Variant(Formula)}, &Interna);
}

void TKLPrezzoListinoCST::ApplicaFormulaDeltaPunti(double& Valore, const std::string& Formula) {
    const double risultato = ValutaFormulaListino(Formula, FVariantiFormula, FArticoloFormule, Valore);
    const double nuovo = Contiene(Formula, VariabileValore) ? risultato : Valore * risultato;
    if (!std::isfinite(nuovo))
        RaiseFormulaError(Formula,
                          rtl::Exception("IL VALORE CALCOLATO DALLA FORMULA NON E' UN NUMERO FINITO"));
    Valore = nuovo;
}

double TKLPrezzoListinoCST::ValutaFormulaListino(const std::string& Formula, bool PVariantiFormula,
                                                 const TKLArticoliBase* PArticolo, double Valore) {
    try {
        TKLFormula& formula = FormulaOBJ();
        formula.PulisciContesto();
        const TKLdmSchedaTecnica& scheda = *FKLdmSchedaTecnica;

        const std::array<double, 3> originale = DimensioniArticolo(PArticolo, false);
        const std::array<double, 3> effettiva = DimensioniArticolo(PArticolo, true);

        formula.SetVarLisFamiglia(scheda.GetFamiglia());
        formula.SetVarLisModello(scheda.GetModello());
        formula.SetVarLisComponentex_effettiva(rtl::Variant(effettiva[0]));
        formula.SetVarLisComponentey_effettiva(rtl::Variant(effettiva[1]));
        formula.SetVarLisComponentez_effettiva(rtl::Variant(effettiva[2]));
        formula.SetVarLisPrezzoArticoloNeutro(rtl::Variant(Valore));
        formula.SetVarLisAreaListino(FAreaListino);
        formula.SetVarLisComponentex_originale(rtl::Variant(originale[0]));
        formula.SetVarLisComponentey_originale(rtl::Variant(originale[1]));
        formula.SetVarLisComponentez_originale(rtl::Variant(originale[2]));
        formula.SetVarianti(PVariantiFormula ? FElencoVariantiFormula : scheda.SchedaTecnicaCategorie(), true,
                            "*", "*");

        if (!FArticoloContenitore.empty() && FArticoloContenitore != "*" &&
            Contiene(Formula, PrefissoContenitore))
            SetArticleVariables(PrefissoContenitore, FArticoloContenitore, FSchedaContenitore, true, Formula);
        if (Contiene(Formula, PrefissoArticolo))
            SetArticleVariables(PrefissoArticolo, FArticolo, FScheda, false, Formula);

        return formula.ValutaFormula(Formula);
    } catch (const std::exception& e) {
        RaiseFormulaError(Formula, e);
    }
}

std::array<double, 3> TKLPrezzoListinoCST::DimensioniArticolo(const TKLArticoliBase* PArticolo,
                                                              bool PEffettive) const {
    // The article's own dimensions on the axes their spatial coordinates name.
    std::array<double, 3> dimensioni{};
    if (PArticolo) {
        const int coordinate[] = {PArticolo->fg_coord_spaziale_1(), PArticolo->fg_coord_spaziale_2(),
                                  PArticolo->fg_coord_spaziale_3()};
        const double proprie[] = {PArticolo->n_dim1(), PArticolo->n_dim2(), PArticolo->n_dim3()};
        for (int k = 0; k < 3; ++k)
            if (coordinate[k] >= 0 && coordinate[k] <= 2)
                dimensioni[static_cast<std::size_t>(coordinate[k])] = proprie[k];
    }
    if (!PEffettive) return dimensioni;
    const TKLdmSchedaTecnica& scheda = *FKLdmSchedaTecnica;
    const int64_t dimensioniScheda[] = {scheda.GetDim1(), scheda.GetDim2(), scheda.GetDim3()};
    for (std::size_t asse = 0; asse < 3; ++asse)
        if (dimensioniScheda[asse] != 0)
            dimensioni[asse] = static_cast<double>(dimensioniScheda[asse]) / 10000;
    return dimensioni;
}

void TKLPrezzoListinoCST::SetArticleVariables(const std::string& PPrefisso, const std::string& PArticolo,
                                              const std::string& PScheda, bool PContenitore,
                                              const std::string& PFormula) {
    std::vector<ArticleRecord> righe;
    auto query = NewQuery(FGestoreConnessioni->ConnessionePrimaria(), SqlArticolo);
    ArticleFields campi;
    campi.CreaFields(query.get());
    query->ParamByName("c_articolo")->SetAsAnsiString(PArticolo);
    query->Open();
    for (query->First(); !query->Eof(); query->Next())
        righe.push_back(campi.Record());
    if (righe.empty()) return;

    TKLFormula& formula = *FFormulaOBJ;
    const ArticleRecord& prima = righe.front();
    const std::string prefissoVarianti = PPrefisso + "VAR";
    if (PContenitore && Contiene(PFormula, prefissoVarianti) && !PScheda.empty() && PScheda != "*") {
        const TKLdmSchedaTecnica* scheda = FListaSchedaTecnica->AddScheda(PScheda);
        formula.SetVarianti(scheda->SchedaTecnicaCategorie(), true, prima.c_categoria_preferenziale,
                            prima.c_categoria_preferenziale_1, prefissoVarianti);
    }
    formula.SetVarStringa(PPrefisso + "ART", PArticolo);
    formula.SetVarStringa(PPrefisso + "GRI", prima.c_griglia_varianti);
    for (std::size_t n = 0; n < righe.size(); ++n)
        if (righe[n].c_gruppo_vestizione)
            formula.SetVarStringa(PPrefisso + "GRUVES_" + std::to_string(n + 1),
                                  *righe[n].c_gruppo_vestizione);
}

double TKLPrezzoListinoCST::GetValoreFormulaArrotondamento(const std::string& Formula, double Prezzo) {
    try {
        TKLFormula& formula = FormulaOBJ();
        formula.PulisciContesto();
        formula.SetVarForArrPrezzo(rtl::Variant(Prezzo));
        return formula.ValutaFormulaNumero(Formula);
    } catch (const std::exception& e) {
        RaiseFormulaError(Formula, e);
    }
}

void TKLPrezzoListinoCST::SumItems(const PriceConversion& PConversione, bool PArrotondaPercentuali) {
    SumDeltaPoints(
        FTotali, FElencoVarianti, PConversione, PArrotondaPercentuali,
        [this](double& punti, const std::string& formula) { ApplicaFormulaDeltaPunti(punti, formula); },
        [this](const std::string& formula, double prezzo) {
            return GetValoreFormulaArrotondamento(formula, prezzo);
        });
}
