/*
 * Evaluates the formulas attached to the nodes of a bill of materials, returning a number through
 * EvalFormula or a text through EvalFormulaSostituzione. Both first call ImpostaContestoFormula,
 * which clears the one shared TKLFormula and loads it with values from the node, its relatives and
 * the root, their category values and the script variables. The formula text itself steers that
 * loading: names found in it decide which sheets are read again and whether the node is marked as
 * depending on its position. The context must be loaded immediately before the evaluation, because
 * the next formula reuses the same evaluator. A standard exception raised in either step leaves as
 * error 101092, with the articles and the formula.
 */
#include "bom/TKLDistintaBase.h"

#include "bom/KLVariabiliScriptDistinta.h"
#include "bom/TDMDBLegamiDistinta.h"
#include "bom/TKLCallback.h"
#include "bom/TKLDistintaBaseNodo.h"
#include "bom/TKLGestoreRegoleDistinta.h"
#include "catalogue/TKLFormula.h"
#include "catalogue/TKLdmSchedaTecnica.h"
#include "core/KLAPPENV.h"
#include "core/KLExcW9.h"
#include "core/TKLGestoreConnessioni.h"
#include "dressing/TKLGestoreVariabiliScript.h"
#include "dressing/TKLIncEscGriglieVestizione.h"
#include "dressing/TKLIncEscListaIncEscGriglieVestizione.h"
#include "dressing/TW9comGestoreRegoleRiga.h"
#include "platform/rtl/Clock.h"

#include <algorithm>
#include <cctype>
#include <iterator>
#include <string_view>

namespace {

using SetNumero = void (TKLFormula::*)(const rtl::Variant&);
using SetTesto = void (TKLFormula::*)(const std::string&);

// The numbered inputs of one role (parent, component, sibling, grandparent).
struct Ruolo {
    // In each array the position is the axis or dimension: ImpostaRuolo pairs element i with the
    // node value at the same index.
    SetNumero originale[3];     // x, y, z nominal
    SetNumero effettiva[3];     // x, y, z effective
    SetNumero dimOriginale[3];  // dimensions 1 to 3 nominal
    SetNumero dimEffettiva[3];  // dimensions 1 to 3 reduced
    SetTesto unita[3];          // units of dimensions 1 to 3
    SetNumero coefficiente;     // the component's own link coefficient, the others' exploded one
    SetNumero quantita;         // null for the component and the sibling
    SetNumero sfrido;           // waste
    SetNumero magazzino[3];     // x, y, z in the warehouse
    SetNumero dimMagazzino[3];  // dimensions 1 to 3 in the warehouse
    bool coefficienteDelLegame; // the component reads n_coefficente_impiego
};

// The initialisers are positional and nearly all the setters share one type, so two swapped
// entries would compile and feed a formula the wrong input. Keep the order of the fields of Ruolo.
const Ruolo Padre{{&TKLFormula::SetVarPadrex_originale, &TKLFormula::SetVarPadrey_originale,
                   &TKLFormula::SetVarPadrez_originale},
                  {&TKLFormula::SetVarPadrex_effettiva, &TKLFormula::SetVarPadrey_effettiva,
                   &TKLFormula::SetVarPadrez_effettiva},
                  {&TKLFormula::SetVarPadredim1_originale, &TKLFormula::SetVarPadredim2_originale,
                   &TKLFormula::SetVarPadredim3_originale},
                  {&TKLFormula::SetVarPadredim1_effettiva, &TKLFormula::SetVarPadredim2_effettiva,
                   &TKLFormula::SetVarPadredim3_effettiva},
                  {&TKLFormula::SetVarPadresg_um_dim1, &TKLFormula::SetVarPadresg_um_dim2,
                   &TKLFormula::SetVarPadresg_um_dim3},
                  &TKLFormula::SetVarPadren_coefficente_impiego,
                  &TKLFormula::SetVarPadren_qta_esplosa,
                  &TKLFormula::SetVarPadrepc_sfrido,
                  {&TKLFormula::SetVarPadrex_magazzino, &TKLFormula::SetVarPadrey_magazzino,
                   &TKLFormula::SetVarPadrez_magazzino},
                  {&TKLFormula::SetVarPadredim1_magazzino, &TKLFormula::SetVarPadredim2_magazzino,
                   &TKLFormula::SetVarPadredim3_magazzino},
                  false};

// The node whose formula is evaluated. Its closing true makes ImpostaRuolo read the coefficient of
// the link itself, where the other three roles read the exploded one.
const Ruolo Componente{
    {&TKLFormula::SetVarComponentex_originale, &TKLFormula::SetVarComponentey_originale,
     &TKLFormula::SetVarComponentez_originale},
    {&TKLFormula::SetVarComponentex_effettiva, &TKLFormula::SetVarComponentey_effettiva,
     &TKLFormula::SetVarComponentez_effettiva},
    {&TKLFormula::SetVarComponentedim1_originale, &TKLFormula::SetVarComponentedim2_originale,
     &TKLFormula::SetVarComponentedim3_originale},
    {&TKLFormula::SetVarComponentedim1_effettiva, &TKLFormula::SetVarComponentedim2_effettiva,
     &TKLFormula::SetVarComponentedim3_effettiva},
    {&TKLFormula::SetVarComponentesg_um_dim1, &TKLFormula::SetVarComponentesg_um_dim2,
     &TKLFormula::SetVarComponentesg_um_dim3},
    &TKLFormula::SetVarComponenten_coefficente_impiego,
    nullptr,
    &TKLFormula::SetVarComponentepc_sfrido,
    {&TKLFormula::SetVarComponentex_magazzino, &TKLFormula::SetVarComponentey_magazzino,
     &TKLFormula::SetVarComponentez_magazzino},
    {&TKLFormula::SetVarComponentedim1_magazzino, &TKLFormula::SetVarComponentedim2_magazzino,
     &TKLFormula::SetVarComponentedim3_magazzino},
    true};

// With no quantity setter, a formula gets no exploded quantity for the sibling; ImpostaRuolo tests
// the null pointer before using it.
const Ruolo Fratello{{&TKLFormula::SetVarFratellox_originale, &TKLFormula::SetVarFratelloy_originale,
                      &TKLFormula::SetVarFratelloz_originale},
                     {&TKLFormula::SetVarFratellox_effettiva, &TKLFormula::SetVarFratelloy_effettiva,
                      &TKLFormula::SetVarFratelloz_effettiva},
                     {&TKLFormula::SetVarFratellodim1_originale, &TKLFormula::SetVarFratellodim2_originale,
                      &TKLFormula::SetVarFratellodim3_originale},
                     {&TKLFormula::SetVarFratellodim1_effettiva, &TKLFormula::SetVarFratellodim2_effettiva,
                      &TKLFormula::SetVarFratellodim3_effettiva},
                     {&TKLFormula::SetVarFratellosg_um_dim1, &TKLFormula::SetVarFratellosg_um_dim2,
                      &TKLFormula::SetVarFratellosg_um_dim3},
                     &TKLFormula::SetVarFratellon_coefficente_impiego,
                     nullptr,
                     &TKLFormula::SetVarFratellopc_sfrido,
                     {&TKLFormula::SetVarFratellox_magazzino, &TKLFormula::SetVarFratelloy_magazzino,
                      &TKLFormula::SetVarFratelloz_magazzino},
                     {&TKLFormula::SetVarFratellodim1_magazzino, &TKLFormula::SetVarFratellodim2_magazzino,
                      &TKLFormula::SetVarFratellodim3_magazzino},
                     false};

// This role can also be filled from the parent, when the node has no grandparent: see the fallback
// in ImpostaContestoFormula.
const Ruolo Nonno{{&TKLFormula::SetVarNonnox_originale, &TKLFormula::SetVarNonnoy_originale,
                   &TKLFormula::SetVarNonnoz_originale},
                  {&TKLFormula::SetVarNonnox_effettiva, &TKLFormula::SetVarNonnoy_effettiva,
                   &TKLFormula::SetVarNonnoz_effettiva},
                  {&TKLFormula::SetVarNonnodim1_originale, &TKLFormula::SetVarNonnodim2_originale,
                   &TKLFormula::SetVarNonnodim3_originale},
                  {&TKLFormula::SetVarNonnodim1_effettiva, &TKLFormula::SetVarNonnodim2_effettiva,
                   &TKLFormula::SetVarNonnodim3_effettiva},
                  {&TKLFormula::SetVarNonnosg_um_dim1, &TKLFormula::SetVarNonnosg_um_dim2,
                   &TKLFormula::SetVarNonnosg_um_dim3},
                  &TKLFormula::SetVarNonnon_coefficente_impiego,
                  &TKLFormula::SetVarNonnon_qta_esplosa,
                  &TKLFormula::SetVarNonnopc_sfrido,
                  {&TKLFormula::SetVarNonnox_magazzino, &TKLFormula::SetVarNonnoy_magazzino,
                   &TKLFormula::SetVarNonnoz_magazzino},
                  {&TKLFormula::SetVarNonnodim1_magazzino, &TKLFormula::SetVarNonnodim2_magazzino,
                   &TKLFormula::SetVarNonnodim3_magazzino},
                  false};

// The inputs of a role from a node, or, without one, 0 and the units "*".
void ImpostaRuolo(TKLFormula& f, const Ruolo& r, const TKLDistintaBaseNodo* n) {
    // The parameter is a double, so the literal 0 passed below also reaches the setter as a
    // floating-point Variant, the same type as a real measure.
    const auto numero = [&f](SetNumero setter, double valore) { (f.*setter)(rtl::Variant(valore)); };
    const auto testo = [&f](SetTesto setter, const std::string& valore) { (f.*setter)(valore); };
    // A missing relative still has its inputs written, so a formula that names them finds defined
    // neutral values. The root, for example, gets 0 for the parent's dimensions and "*" for its
    // units.
    if (n == nullptr) {
        for (int i = 0; i < 3; ++i) {
            numero(r.originale[i], 0);
            numero(r.effettiva[i], 0);
            numero(r.dimOriginale[i], 0);
            numero(r.dimEffettiva[i], 0);
            testo(r.unita[i], "*");
            numero(r.magazzino[i], 0);
            numero(r.dimMagazzino[i], 0);
        }
        numero(r.coefficiente, 0);
        // Calling through a null member pointer is undefined behaviour, and two of the roles have
        // no quantity setter.
        if (r.quantita) numero(r.quantita, 0);
        numero(r.sfrido, 0);
        return;
    }
    const double originale[3] = {n->n_dim_x_orig(), n->n_dim_y_orig(), n->n_dim_z_orig()};
    const double effettiva[3] = {n->n_dim_x_eff(), n->n_dim_y_eff(), n->n_dim_z_eff()};
    const double dimOriginale[3] = {n->n_dim_1_esp(), n->n_dim_2_esp(), n->n_dim_3_esp()};
    const double dimEffettiva[3] = {n->n_dim_1_esp_rid(), n->n_dim_2_esp_rid(), n->n_dim_3_esp_rid()};
    // Holding addresses avoids copying the three strings. It relies on the accessors returning
    // references to strings that outlive this call.
    const std::string* unita[3] = {&n->sg_um_dim1_esploso(), &n->sg_um_dim2_esploso(),
                                   &n->sg_um_dim3_esploso()};
    const double magazzino[3] = {n->n_dim_x_magaz(), n->n_dim_y_magaz(), n->n_dim_z_magaz()};
    const double dimMagazzino[3] = {n->n_dim_1_magaz(), n->n_dim_2_magaz(), n->n_dim_3_magaz()};
    for (int i = 0; i < 3; ++i) {
        numero(r.originale[i], originale[i]);
        numero(r.effettiva[i], effettiva[i]);
        numero(r.dimOriginale[i], dimOriginale[i]);
        numero(r.dimEffettiva[i], dimEffettiva[i]);
        testo(r.unita[i], *unita[i]);
        numero(r.magazzino[i], magazzino[i]);
        numero(r.dimMagazzino[i], dimMagazzino[i]);
    }
    // The same input name therefore has two sources: for the component the coefficient on its own
    // link, for a relative the value already exploded.
    numero(r.coefficiente, r.coefficienteDelLegame ? n->n_coefficente_impiego() : n->n_coefficente_esploso());
    if (r.quantita) numero(r.quantita, n->qta_esplosa());
    numero(r.sfrido, n->pc_sfrido());
}

// Case-sensitive search for a substring, with no regard to word boundaries: a marker is also found
// inside a longer name.
bool Contiene(const std::string& PTesto, std::string_view PParte) {
    return PTesto.find(PParte) != std::string::npos;
}

// The markers that make the category values of a sheet be read with their non-significant
// values: of the node, of the parent, of the root.
struct Marcatori {
    std::string_view ns, scheda, categPrefNs;
    bool In(const std::string& PFormula) const {
        return Contiene(PFormula, ns) || Contiene(PFormula, scheda) || Contiene(PFormula, categPrefNs);
    }
};
// The three sets do not trigger one another, because PADRE_ or RADICE_ stands right after GEST_.
// "GEST_PADRE_SCHEDA" does not contain "GEST_SCHEDA", so it asks for the parent's non-significant
// values and not the node's.
constexpr Marcatori MarcatoriNodo{"GEST_NS_", "GEST_SCHEDA", "GEST_CATEG_PREF_NS"};
constexpr Marcatori MarcatoriPadre{"GEST_PADRE_NS_", "GEST_PADRE_SCHEDA", "GEST_PADRE_CATEG_PREF_NS"};
constexpr Marcatori MarcatoriRadice{"GEST_RADICE_NS_", "GEST_RADICE_SCHEDA", "GEST_RADICE_CATEG_PREF_NS"};
// The start of the names of the parent's category values and script variables.
constexpr std::string_view PrefissoPadre = "GEST_PADRE_";

// Whether a formula reads its node's context, which differs each time a part of the bill comes
// back in a branch: any numbered input but the node's own and the root's (the parent's, the
// preceding sibling's and the grandparent's values, the nearest ancestor's family and model,
// whether there is a grandparent, whether the node is the root), and the parent's category values
// and script variables. A name counts as the interpreter reads it, whole, wherever it stands.
bool LeggeContesto(const std::string& PFormula) {
    // The node's own inputs (B7-B12, B20, B44-B52, B74, B80-B82, B92-B94, its family and model
    // B22, B23) and the root's family and model (B24, B25).
    static constexpr int Propri[] = {7,  8,  9,  10, 11, 12, 20, 22, 23, 24, 25, 44, 45, 46,
                                     47, 48, 49, 50, 51, 52, 74, 80, 81, 82, 92, 93, 94};
    // The cast matters: isalnum is undefined for a negative char, which an accented letter can be
    // where char is signed.
    const auto lettera = [](char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '_'; };
    // Splits the text into runs of letters, digits and underscores and judges each run whole. In
    // "B7*XB13" the runs are B7 and XB13; neither counts, the first being the node's own and the
    // second not starting with B.
    for (std::size_t i = 0; i < PFormula.size();) {
        if (!lettera(PFormula[i])) {
            ++i;
            continue;
        }
        std::size_t fine = i;
        while (fine < PFormula.size() && lettera(PFormula[fine]))
            ++fine;
        const std::string_view nome(PFormula.data() + i, fine - i);
        // Moving on before the tests lets the continue below skip a name without looping on it
        // forever.
        i = fine;
        // This one prefix covers the parent's category values and its script variables too, since
        // PrefissoVariabiliPadre begins with it.
        if (nome.starts_with(PrefissoPadre)) return true;
        // Keeps B followed by one to three characters, the first not 0, so "B013" is not taken for
        // B13. The length limit also keeps the number below small.
        if (nome.size() < 2 || nome.size() > 4 || nome[0] != 'B' || nome[1] == '0') continue;
        int numero = 0;
        bool cifre = true;
        for (char c : nome.substr(1)) {
            // A non-digit spoils the number but also clears cifre, so the number is then ignored:
            // "B1x" is not an input.
            cifre = cifre && std::isdigit(static_cast<unsigned char>(c)) != 0;
            numero = numero * 10 + (c - '0');
        }
        // Numbers above 102 are not inputs. B13 is within range and absent from Propri, so it
        // returns true; B44 is in Propri and the scan goes on; B103 is passed over. A new input
        // that belongs to the node itself must be added to Propri, or its formulas will mark the
        // node as context-dependent.
        if (cifre && numero <= 102 &&
            std::find(std::begin(Propri), std::end(Propri), numero) == std::end(Propri))
            return true;
    }
    return false;
}

// The prefixes put before a script variable's name for the parent's and the root's value; the
// node's own value goes under the bare name.
const char* const PrefissoVariabiliPadre = "GEST_PADRE_VAR_";
const char* const PrefissoVariabiliRadice = "GEST_RADICE_VAR_";
// The variable a package-quantity formula may write a new package type into.
const char* const VariabileTipoCollo = "ret_c_tipo_collo";

} // namespace

// PGestoreVariabiliScript may be null: GestoreVariabiliScript then loads one at first need.
// FGestoreRegoleDistintaCreato is used while FGestoreRegoleDistinta is being initialised, so it
// must be declared before it in the class, members being built in declaration order. The explosion
// date starts as today.
TKLDistintaBase::TKLDistintaBase(TKLGestoreConnessioni* PGestoreConnessioni,
                                 TKLGestoreRegoleDistinta* PGestoreRegoleDistinta,
                                 TKLGestoreVariabiliScript* PGestoreVariabiliScript)
    : TObjectW9MTest(PGestoreConnessioni),
      FGestoreRegoleDistinta(TKLGestoreRegoleDistinta::DatoOCreato(
          PGestoreConnessioni, PGestoreRegoleDistinta, FGestoreRegoleDistintaCreato)),
      FGestoreVariabiliScript(PGestoreVariabiliScript), FRadice(new TKLDistintaBaseNodo(PGestoreConnessioni)),
      FGestoreRegoleRiga(std::make_unique<TW9comGestoreRegoleRiga>(PGestoreConnessioni)),
      FKLGriglieIncEsc(std::make_unique<TKLIncEscListaIncEscGriglieVestizione>(PGestoreConnessioni)),
      Fdt_esplosione(rtl::Today()) {}

TKLDistintaBase::~TKLDistintaBase() {
    // The root is held by a raw pointer, so nothing else in this class's teardown would release
    // it; it goes through its own Delete method.
    FRadice->Delete();
}

// A manager given to the constructor is returned as it is. One created here is owned by
// FGestoreVariabiliScriptCreato, while FGestoreVariabiliScript is just the pointer in use,
// whichever the source.
TKLGestoreVariabiliScript* TKLDistintaBase::GestoreVariabiliScript() {
    if (FGestoreVariabiliScript == nullptr) {
        // Kept only once loaded: a failed loading is tried again at the next need.
        auto gestore = std::make_unique<TKLGestoreVariabiliScript>(FGestoreConnessioni);
        gestore->LoadContestoDistinta();
        FGestoreVariabiliScriptCreato = std::move(gestore);
        FGestoreVariabiliScript = FGestoreVariabiliScriptCreato.get();
    }
    return FGestoreVariabiliScript;
}

// Made at the first formula and then kept, so variables and results stay in it until the next
// context is loaded. Read a result before evaluating anything else.
TKLFormula& TKLDistintaBase::Formula() {
    if (!FFormula) FFormula = std::make_unique<TKLFormula>(FGestoreConnessioni);
    return *FFormula;
}

// Gives the category values of a node's sheet, from the sheet the node already holds or, with
// non-significant values, from one read anew into PLetta. In the second case the reference points
// inside PLetta, so the caller must keep that pointer alive while using the values.
const TKLListaSchedaTecnicaCategorie&
TKLDistintaBase::ValoriScheda(TKLDistintaBaseNodo& PNodo, bool PConNonSignificativi,
                              bool PEsplosionePerGrafica, std::unique_ptr<TKLdmSchedaTecnica>& PLetta) {
    if (!PConNonSignificativi) return PNodo.SchedaEsplosa().SchedaTecnicaCategorie();
    // Must come before SetScheda, which takes the sheet code from the node. In a graphic explosion
    // the code may still be empty at this point.
    if (PEsplosionePerGrafica && PNodo.c_scheda_esplosa().empty()) CercaSchedaNodo(&PNodo);
    PLetta = std::make_unique<TKLdmSchedaTecnica>(FGestoreConnessioni);
    PLetta->SetScheda(PNodo.c_scheda_esplosa());
    // A failed search is an error and not an empty list: 105803 carries the sheet code that was
    // looked for.
    if (!PLetta->CercaSchedaTecnicaConNonSignificativi(PNodo.c_articolo_componente()))
        throw KLExcW9(FGestoreConnessioni->ConnessionePrimaria(), FGestoreConnessioni->KLGesAPPENV(),
                      ClassName, 105803, {PNodo.c_scheda_esplosa()});
    return PLetta->SchedaTecnicaCategorie();
}

// Passes each script variable to the formula up to three times: bare for the node, then with the
// parent's and the root's prefix. The value is held in the shared variable object, so every
// evaluation for a node must be followed by its SetVarVariabile before the next one.
void TKLDistintaBase::ImpostaVariabiliScriptFormula(TKLDistintaBaseNodo& Contesto,
                                                    bool PEsplosionePerGrafica) {
    TKLListaVariabileScript& variabili = GestoreVariabiliScript()->ListaVariabileScript();
    if (variabili.Count() == 0) return;
    if (PEsplosionePerGrafica && Contesto.c_scheda_esplosa().empty()) CercaSchedaNodo(&Contesto);
    TKLFormula& f = Formula();
    TKLDistintaBaseNodo* padre = Contesto.GetNodoPadre();
    for (int i = 0; i < variabili.Count(); ++i) {
        TKLVariabileScript& variabile = *variabili.GetVariabile(i);
        // Variables of other contexts are not evaluated here: their current value goes unchanged
        // under all the names.
        const bool perNodo = variabile.fg_contesto() == KLContestoVariabileNodo;
        if (perNodo) EvaluateNodeVariable(variabile, Contesto);
        f.SetVarVariabile(variabile.fg_tipo(), variabile.c_variabile(), variabile.valore(), "");
        // For the root no variable with the parent's prefix is set.
        if (padre != nullptr) {
            if (perNodo) EvaluateNodeVariable(variabile, *padre);
            f.SetVarVariabile(variabile.fg_tipo(), variabile.c_variabile(), variabile.valore(),
                              PrefissoVariabiliPadre);
        }
        // The root comes last, so after the loop a per-node variable holds the root's value and
        // not that of Contesto.
        if (perNodo) EvaluateNodeVariable(variabile, *FRadice);
        f.SetVarVariabile(variabile.fg_tipo(), variabile.c_variabile(), variabile.valore(),
                          PrefissoVariabiliRadice);
    }
}

// Prepares a script's view of the bill: the root, the current node and, when given, the current
// operation, each under its own prefix. PNodo must not be null; PLavorazione may be.
void TKLDistintaBase::ImpostaContestoScript(TKLFormula& PFormula, TKLCallback& PCallback,
                                            TKLDistintaBaseNodo* PNodo, TKLCicloFaseNodo* PLavorazione) {
    PCallback.ImpostaVariabiliNodo("Radice_", FRadice);
    // The ids travel as doubles, which hold whole numbers exactly up to 2^53.
    PFormula.SetVarDouble("IDNODOCORRENTE", PNodo->n_id());
    PFormula.SetVarDouble("IDNODORADICE", FRadice->n_id());
    PCallback.ImpostaVariabiliNodo("NODOCORRENTE_", PNodo);
    if (PLavorazione != nullptr) PCallback.ImpostaVariabiliCiclo("LAVORAZIONECORRENTE_", PLavorazione);
}

void TKLDistintaBase::ImpostaVariabiliScript(TKLFormula& PFormula) {
    // Tests the field and not GestoreVariabiliScript(), so this method does not cause a loading:
    // with no manager yet, the script gets no variables.
    if (FGestoreVariabiliScript == nullptr) return;
    TKLListaVariabileScript& variabili = FGestoreVariabiliScript->ListaVariabileScript();
    for (int i = 0; i < variabili.Count(); ++i) {
        TKLVariabileScript& variabile = *variabili.GetVariabile(i);
        const int contesto = variabile.fg_contesto();
        // Values go as last stored, with no evaluation and no prefix. A variable of another
        // context, 2 for instance, is left out.
        if (contesto == 0 || contesto == 1 || contesto == 3)
            PFormula.SetVarVariabile(variabile.fg_tipo(), variabile.c_variabile(), variabile.valore(), "");
    }
}

// Loads everything a formula may read and returns the index of the package-type variable, or -1
// when PPerQtaConfezione is false. Besides filling the evaluator it can change the bill: it may
// clear F_esplosi_validi, mark the node and look up missing sheets.
int TKLDistintaBase::ImpostaContestoFormula(const std::string& Formula, TKLDistintaBaseNodo* Contesto,
                                            bool PEsplosionePerGrafica, bool PPerQtaConfezione) {
    TKLGestoreVariabiliScript& script = *GestoreVariabiliScript();
    // Done first, because the script variables are handed to the formula at the end of this
    // method.
    if (script.EsistonoVariabiliGrafiche() && FRadice->TipoNodo() == tnGrafico)
        SetGraphicVariables(script, *Contesto);

    TKLFormula& f = this->Formula();
    // Must precede every setter below, which would otherwise be wiped; the index returned belongs
    // to the context begun here.
    f.PulisciContesto();
    int indiceTipoCollo = -1;
    // Registered as input and output: the formula starts from the node's present package type and
    // may replace it, and EvalFormula reads it back by this index.
    if (PPerQtaConfezione) indiceTipoCollo = f.SetVarStringaIO(VariabileTipoCollo, Contesto->c_tipo_collo());
    // B53 is not among the node's own inputs either, so the next line also marks the node.
    if (Contiene(Formula, "B53")) F_esplosi_validi = false;
    // The mark is raised here and not lowered: one formula that reads the context is enough,
    // whatever the node's later formulas read.
    if (LeggeContesto(Formula)) Contesto->SetReadsContext(true);

    TKLDistintaBaseNodo* padre = Contesto->GetNodoPadre();
    TKLDistintaBaseNodo* nonno = padre != nullptr ? padre->GetNodoPadre() : nullptr;
    // A child of the root has no grandparent, so its grandparent inputs repeat the root's values
    // while NonnoEsiste is 0. A formula can tell the two cases apart by that flag alone. For the
    // root itself both pointers are null and the inputs are neutral.
    ImpostaRuolo(f, Nonno, nonno != nullptr ? nonno : padre);
    f.SetVarNonnoEsiste(rtl::Variant(nonno != nullptr ? 1 : 0));
    ImpostaRuolo(f, Padre, padre);
    TKLDistintaBaseNodo* fratello = Contesto->GetNodoPrecedente();
    // The preceding node can be the parent itself, which is not a sibling; the inputs are then 0
    // and "*", as when there is none.
    ImpostaRuolo(f, Fratello, fratello != nullptr && fratello != padre ? fratello : nullptr);
    ImpostaRuolo(f, Componente, Contesto);

    TKLdmSchedaTecnica& scheda = Contesto->SchedaEsplosa();
    TKLdmSchedaTecnica& schedaRadice = FRadice->SchedaEsplosa();
    f.SetVarFamiglia(scheda.GetFamiglia());
    f.SetVarModello(scheda.GetModello());
    f.SetVarFamigliaRadice(schedaRadice.GetFamiglia());
    f.SetVarModelloRadice(schedaRadice.GetModello());
    f.SetVarSonoIlTopLevel(rtl::Variant(padre == nullptr ? 1 : 0));

    std::string famiglia = scheda.GetFamiglia();
    std::string modello = scheda.GetModello();
    // Replaces a "*" with the value of the nearest ancestor that has another one, family and model
    // separately. With family "*" on the node, "*" on the parent and "F1" on the grandparent the
    // result is "F1", and higher ancestors no longer change it. If all have "*", it stays "*".
    for (TKLDistintaBaseNodo* antenato = padre; antenato != nullptr; antenato = antenato->GetNodoPadre()) {
        if (famiglia == "*") famiglia = antenato->SchedaEsplosa().GetFamiglia();
        if (modello == "*") modello = antenato->SchedaEsplosa().GetModello();
    }
    f.SetVarProgenitorec_famiglia(famiglia);
    f.SetVarProgenitorec_modello(modello);

    {
        // Declared outside the call because ValoriScheda may return a reference into it, and it
        // has to live while SetVarianti reads the values.
        std::unique_ptr<TKLdmSchedaTecnica> letta;
        const bool ns = MarcatoriNodo.In(Formula);
        f.SetVarianti(ValoriScheda(*Contesto, ns, PEsplosionePerGrafica, letta), ns,
                      Contesto->c_categoria_preferenziale(), Contesto->c_categoria_preferenziale_1());
    }
    if (padre != nullptr) {
        std::unique_ptr<TKLdmSchedaTecnica> letta;
        // Decided apart from the node's own flag: a formula with just "GEST_PADRE_NS_" names has
        // the parent's sheet read again and uses the sheets already held for node and root.
        const bool ns = MarcatoriPadre.In(Formula);
        f.SetVariantiPadre(ValoriScheda(*padre, ns, PEsplosionePerGrafica, letta), ns,
                           padre->c_categoria_preferenziale(), padre->c_categoria_preferenziale_1());
    }
    {
        // Done for the root too when it is the node itself, so names with the root's prefix work
        // at any level.
        std::unique_ptr<TKLdmSchedaTecnica> letta;
        const bool ns = MarcatoriRadice.In(Formula);
        f.SetVariantiRadice(ValoriScheda(*FRadice, ns, PEsplosionePerGrafica, letta), ns,
                            FRadice->c_categoria_preferenziale(), FRadice->c_categoria_preferenziale_1());
    }
    ImpostaVariabiliScriptFormula(*Contesto, PEsplosionePerGrafica);
    return indiceTipoCollo;
}

// Must not return: the callers' catch blocks end with this call and have no value to give back.
// The cause is passed by address, valid here because the handler is still holding the exception.
void TKLDistintaBase::Solleva101092(const std::string& Formula, const TKLDistintaBaseNodo& Contesto,
                                    const std::exception& PCausa) {
    throw KLExcW9(FGestoreConnessioni->ConnessionePrimaria(), FGestoreConnessioni->KLGesAPPENV(), ClassName,
                  101092, {Contesto.c_articolo_padre(), Contesto.c_articolo_componente(), Formula}, &PCausa);
}

double TKLDistintaBase::EvalFormula(const std::string& Formula, TKLDistintaBaseNodo* Contesto,
                                    bool PEsplosionePerGrafica, bool PPerQtaConfezione) {
    try {
        // The index is meaningful for this context only, so it is used below before anything
        // reloads the evaluator.
        const int indiceTipoCollo =
            ImpostaContestoFormula(Formula, Contesto, PEsplosionePerGrafica, PPerQtaConfezione);
        TKLFormula& f = this->Formula();
        const double risultato = f.ValutaFormula(Formula);
        if (PPerQtaConfezione && indiceTipoCollo >= 0) {
            const std::string tipoCollo = f.GetResultStringFromIdVar(indiceTipoCollo);
            // The node is written to only when the formula really changed the type: if it leaves
            // the variable alone, the setter is not called.
            if (tipoCollo != Contesto->c_tipo_collo()) Contesto->Setc_tipo_collo(tipoCollo);
        }
        // Reached after a successful evaluation; a formula that fails leaves no trace here, its
        // text travelling in the exception instead.
        if (FAttivaDebug) {
            KLAPPENV* ambiente = FGestoreConnessioni->KLGesAPPENV();
            ambiente->AddInStackStr("*", ClassName,
                                    "Legame: Art. Padre " + Contesto->c_articolo_padre() + "-" +
                                        "Sch. Padre " + Contesto->c_scheda_padre() + "-" + "Fam. " +
                                        Contesto->c_famiglia() + "-" + "Mod. " + Contesto->c_modello() + "-" +
                                        "Art. Comp. " + Contesto->c_articolo_componente() + "-" +
                                        "Sch. Comp. " + Contesto->c_scheda_componente() + "-" + "Sequenza " +
                                        std::to_string(Contesto->n_sequenza()),
                                    2);
            ambiente->AddInStackStr("*", ClassName, "Formula: " + Formula, 2);
            ambiente->AddInStackStr("*", ClassName, "Variabili:", 2);
            ambiente->AddInStackStr("*", ClassName, f.Trace(FFiltroFormule), 2);
        }
        return risultato;
    } catch (const std::exception& e) {
        Solleva101092(Formula, *Contesto, e);
    }
}

// The text counterpart of EvalFormula. It passes false for the package quantity, so
// VariabileTipoCollo is not registered and the node's package type is not updated from the result;
// no debug trace is written either.
std::string TKLDistintaBase::EvalFormulaSostituzione(const std::string& Formula,
                                                     TKLDistintaBaseNodo* Contesto,
                                                     bool PEsplosionePerGrafica) {
    try {
        ImpostaContestoFormula(Formula, Contesto, PEsplosionePerGrafica, false);
        // The parameter hides the method of the same name, so this-> is needed to reach the
        // evaluator.
        return this->Formula().ValutaFormulaStringa(Formula);
    } catch (const std::exception& e) {
        Solleva101092(Formula, *Contesto, e);
    }
}
