#pragma once
// The explosion of the bill of materials of one configured element: the tree of
// TKLDistintaBaseNodo under its root, the rule manager and script variables it works with,
// and the formula context in which every formula of the explosion is evaluated for a node.
//
// The formula context of a node (ImpostaContestoFormula) holds: the numbered inputs "B1" to
// "B102" (dimensions, units, coefficient, quantity, waste and warehouse dimensions of the
// parent, the node, the previous sibling and the grandparent, with the families and models
// of the node, the root and the nearest ancestor that has them); the category values of the
// node, the parent and the root (read again from the database with their non-significant
// values only when the formula mentions them); the script variables for the node, the
// parent ("GEST_PADRE_VAR_") and the root ("GEST_RADICE_VAR_"). The formula object is made
// once and emptied before each evaluation.
//
// The explosion owns its tree (deleted from the root when it is destroyed), the rule manager
// and the script-variable manager when it made them, and its formula object.
#include "bom/BomExplosionContext.h"
#include "core/TObjectW9.h"
#include "core/tstringlistW9.h"
#include "platform/rtl/DateTime.h"

#include <exception>
#include <memory>
#include <string>

class TKLCallback;
class TKLCicloFaseNodo;
class TKLDistintaBaseNodo;
class TKLdmSchedaTecnica;
class TKLFormula;
class TKLListaSchedaTecnicaCategorie;
class TKLGestoreRegoleDistinta;
class TKLGestoreVariabiliScript;

class TKLDistintaBase : public TObjectW9MTest, public BomExplosionContext {
public:
    static constexpr const char* ClassName = "TKLDistintaBase";

    // The root is made at once. The rule manager and the script-variable manager are the
    // given ones (not owned), or, when null, ones of its own (the rule manager made at once,
    // the script variables on first need, loaded with the bill-of-materials context).
    TKLDistintaBase(TKLGestoreConnessioni* PGestoreConnessioni,
                    TKLGestoreRegoleDistinta* PGestoreRegoleDistinta,
                    TKLGestoreVariabiliScript* PGestoreVariabiliScript);
    ~TKLDistintaBase() override;
    TKLDistintaBase(const TKLDistintaBase&) = delete;
    TKLDistintaBase& operator=(const TKLDistintaBase&) = delete;

    TKLDistintaBaseNodo* Radice() const override { return FRadice; }
    TKLGestoreRegoleDistinta* GestoreRegoleDistinta() const { return FGestoreRegoleDistinta; }
    TKLGestoreVariabiliScript* GestoreVariabiliScript() override;
    // The formula object, made on first use.
    TKLFormula& Formula();

    // ---- settings
    bool AttivaDebug() const override { return FAttivaDebug; }
    void SetAttivaDebug(bool Value) { FAttivaDebug = Value; }
    const std::string& FiltroFormule() const override { return FFiltroFormule; }
    void SetFiltroFormule(const std::string& Value) { FFiltroFormule = Value; }
    // Whether the stored result of this explosion may later be reused as a valid explosion.
    bool esplosi_validi() const { return F_esplosi_validi; }
    void Setesplosi_validi(bool Value) { F_esplosi_validi = Value; }
    // The warehouse of the explosion, "*" for the general explosion.
    const std::string& c_magazzino_esplosione() const { return Fc_magazzino_esplosione; }
    void Setc_magazzino_esplosione(const std::string& Value) { Fc_magazzino_esplosione = Value; }
    // The quantity of the element to explode, and the date the explosion is valid for (0: none
    // given; the caller sets the price-list date when the element asks for it).
    double QuantitaDaEsplodere() const { return FQuantitaDaEsplodere; }
    void SetQuantitaDaEsplodere(double Value) { FQuantitaDaEsplodere = Value; }
    rtl::TDateTime dt_esplosione() const { return Fdt_esplosione; }
    void Setdt_esplosione(rtl::TDateTime Value) { Fdt_esplosione = Value; }
    // The sheets met during the explosion: text the code, object a node's sheet (not owned).
    tstringlistW9& ElencoSchede() { return FElencoSchede; }

    // ---- formula context
    // Loads the variables of the formula context of Contesto (see the top of this file) and
    // returns the index of the package-type variable "ret_c_tipo_collo" (the node's package
    // type, readable after the evaluation) with PPerQtaConfezione, else -1. A formula that
    // mentions "B53" (the parent's quantity) makes the explosion not valid for reuse. A sheet
    // that must be read with its non-significant values and does not exist raises 105803.
    int ImpostaContestoFormula(const std::string& Formula, TKLDistintaBaseNodo* Contesto,
                               bool PEsplosionePerGrafica, bool PPerQtaConfezione);
    // Evaluates Formula in the context of Contesto as a number (no callback). With
    // PPerQtaConfezione a package type the formula wrote into "ret_c_tipo_collo" becomes the
    // node's. With AttivaDebug the link, the formula and the variables (filtered by
    // FiltroFormule) go to the message stack. Every failure is raised as 101092 (the node's
    // parent article, component and the formula) carrying the error that occurred.
    double EvalFormula(const std::string& Formula, TKLDistintaBaseNodo* Contesto, bool PEsplosionePerGrafica,
                       bool PPerQtaConfezione) override;
    // The same as a text, without the package type and the traces.
    std::string EvalFormulaSostituzione(const std::string& Formula, TKLDistintaBaseNodo* Contesto,
                                        bool PEsplosionePerGrafica) override;

    // ---- the context of a script (part-program and cycle scripts)
    // Loads into PFormula, through PCallback, the root's variables with the prefix "Radice_",
    // "IDNODOCORRENTE" and "IDNODORADICE" (the node's and the root's n_id), the node's variables
    // with the prefix "NODOCORRENTE_" and, when an operation is given, the operation's with the
    // prefix "LAVORAZIONECORRENTE_".
    void ImpostaContestoScript(TKLFormula& PFormula, TKLCallback& PCallback, TKLDistintaBaseNodo* PNodo,
                               TKLCicloFaseNodo* PLavorazione);
    // The script variables of contexts 0, 1 and 3, without prefix, when the explosion has its
    // script-variable manager.
    void ImpostaVariabiliScript(TKLFormula& PFormula);

    // ---- the sheet of a node
    // The node's built sheet takes the code of an equal sheet met during the explosion, else
    // is found or created by content (automatic kind) with the component as article and
    // dimensions 0 and is added to the sheets met; the node's c_scheda_esplosa takes the code.
    // Returns the article view of the component with that sheet (in the explosion's warehouse
    // unless it is "*"); the node's secondary sheet becomes the view's.
    TKLArticoliEsp* CercaSchedaNodo(TKLDistintaBaseNodo* Nodo) override;

private:
    // The category values of a node's sheet as the formula reads them: the sheet in memory, or,
    // when the formula mentions the markers, the sheet read again with its non-significant
    // values (into PLetta).
    const TKLListaSchedaTecnicaCategorie& ValoriScheda(TKLDistintaBaseNodo& PNodo, bool PConNonSignificativi,
                                                       bool PEsplosionePerGrafica,
                                                       std::unique_ptr<TKLdmSchedaTecnica>& PLetta);
    void ImpostaVariabiliScriptFormula(TKLDistintaBaseNodo& Contesto, bool PEsplosionePerGrafica);
    [[noreturn]] void Solleva101092(const std::string& Formula, const TKLDistintaBaseNodo& Contesto,
                                    const std::exception& PCausa);

    std::unique_ptr<TKLGestoreRegoleDistinta> FGestoreRegoleDistintaCreato;
    TKLGestoreRegoleDistinta* FGestoreRegoleDistinta;
    std::unique_ptr<TKLGestoreVariabiliScript> FGestoreVariabiliScriptCreato;
    TKLGestoreVariabiliScript* FGestoreVariabiliScript;
    TKLDistintaBaseNodo* FRadice;
    std::unique_ptr<TKLFormula> FFormula;
    tstringlistW9 FElencoSchede;
    std::string Fc_magazzino_esplosione = "*";
    std::string FFiltroFormule;
    double FQuantitaDaEsplodere = 0;
    rtl::TDateTime Fdt_esplosione = 0;
    bool FAttivaDebug = false;
    bool F_esplosi_validi = true;
};
