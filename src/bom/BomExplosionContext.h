#pragma once
// What the parts of an explosion that its rule manager owns (the link rules), the script
// callback and the cycles of its nodes ask of the explosion: formulas evaluated in the context
// of a node of its tree, a node's exploded sheet found or created, a node's part program, the
// script variables, the debugging settings.
// The explosion (TKLDistintaBase) implements it; they reach it only through this interface.
#include <string>

struct KLDatiPartProgram;
class TKLArticoliEsp;
class TKLCicloFaseNodo;
class TKLDistintaBaseNodo;
class TKLGestoreVariabiliScript;

class BomExplosionContext {
public:
    virtual ~BomExplosionContext() = default;
    // The root of the exploded tree.
    virtual TKLDistintaBaseNodo* Radice() const = 0;
    // The formula's result as a number, in the context of Contesto.
    virtual double EvalFormula(const std::string& Formula, TKLDistintaBaseNodo* Contesto,
                               bool PEsplosionePerGrafica, bool PPerQtaConfezione) = 0;
    // The formula's result as a text, in the context of Contesto.
    virtual std::string EvalFormulaSostituzione(const std::string& Formula, TKLDistintaBaseNodo* Contesto,
                                                bool PEsplosionePerGrafica) = 0;
    // Gives the node's built sheet its code (found among the sheets of the explosion, else by
    // content in the database, created when missing) and returns the article view of the
    // component with that sheet.
    virtual TKLArticoliEsp* CercaSchedaNodo(TKLDistintaBaseNodo* Nodo) = 0;
    // The part program of a node for an operation of a cycle (CercaPartProgramNodo): true when
    // one was found, PDati then holding it.
    virtual bool CercaPartProgram(TKLDistintaBaseNodo& PNodo, const std::string& Pc_lavorazione,
                                  const std::string& Pc_centro_lavoro, const std::string& Pc_risorsa_uomo,
                                  const std::string& Pc_risorsa_macchina, TKLCicloFaseNodo* PFase,
                                  KLDatiPartProgram& PDati) = 0;
    // The script variables of the bill of materials (made and loaded on first need).
    virtual TKLGestoreVariabiliScript* GestoreVariabiliScript() = 0;
    // Whether formula traces go to the message stack, and the filter of their variables.
    virtual bool AttivaDebug() const = 0;
    virtual const std::string& FiltroFormule() const = 0;
};
