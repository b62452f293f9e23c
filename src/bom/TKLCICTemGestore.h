#pragma once
// The cycle-time tables of one operation: the generic rows of its time codes
// (tempo_lavorazione) and the article-specific candidates (tempo_lavorazione_articolo) that
// fit the exploded node, with their variant conditions and ranges of a formula result.
// TKLCICTemGestore loads the rows of the time query once (CaricaTempi), drops the
// candidates whose conditions fail or that a more specific candidate dominates
// (SelezionaTempi), takes one range per candidate and adds the results up with the generic
// rows of the time codes no candidate served (CalcolaTempi), and remembers what it used
// for the description (DescrizioneXML).
//
// The manager reads of its cycle only what TKLCicloBase offers (the rule manager, the formula
// context and the root's sheet), so the cycle, its nodes and their time managers stay apart.
#include "bom/TKLCICTemArticolo.h"
#include "bom/TKLCICTemIntervallo.h"
#include "bom/TKLCICTemRigaQuery.h"
#include "core/TObjectW9.h"

#include <string>
#include <vector>

class TKLCICFormula;
class TKLCicloBase;
class TKLDistintaBaseNodo;
class TKLdmSchedaTecnica;

// The cycle-time tables of one operation node (owned by the node).
class TKLCICTemGestore : public TObjectW9MTest {
public:
    explicit TKLCICTemGestore(TKLGestoreConnessioni* PGestoreConnessioni);
    TKLCICTemGestore(const TKLCICTemGestore&) = delete;
    TKLCICTemGestore& operator=(const TKLCICTemGestore&) = delete;

    // Loads the rows of the time query (in its order) for time code Pc_tempo ("*": every
    // time code) of the node of cycle PCiclo, then SelezionaTempi. Formula look-ups and
    // formula evaluations may raise; the manager is then to be thrown away.
    void CaricaTempi(const std::vector<TKLCICTemRigaQuery>& PRighe, const std::string& Pc_tempo,
                     TKLDistintaBaseNodo* PNodo, TKLCicloBase* PCiclo);
    // Drops the candidates whose variant conditions fail, then the dominated ones.
    void SelezionaTempi();
    // Whether another candidate of R's time code dominates R.
    bool RigaDominata(const TKLCICTemArticolo& R) const;
    // Whether the conditions of a candidate hold for the sheet (Fc_valore_scheda recorded).
    bool SoddisfaVarianti(TKLCICTemArticolo& PRiga, const TKLdmSchedaTecnica& PScheda,
                          const std::string& Pc_griglia);
    // Fills the results from one range per candidate and the generic rows left.
    void CalcolaTempi();
    // The range of a candidate for its formula's result (changed in place for per-unit
    // values), null when none fits. Workers per unit beyond 32 bits raise rtl::EConvertError
    // naming the operation.
    TKLCICTemIntervallo* ScegliIntervallo(TKLCICTemArticolo& PRiga);
    // The result of a cycle-time formula for the node (0 without a node).
    double ValutaFormulaTempo(const TKLCICFormula& PFormula);
    // The description of the rows and ranges used (empty when none was used).
    std::string DescrizioneXML() const;

    bool DatiCaricati() const { return FDatiCaricati; }
    const TKLCICTemListaTemArticolo& ListaTemArticolo() const { return FListaTemArticolo; }
    const TKLCICTemListaTemArticolo& ListaTemArticoloNeutro() const { return FListaTemArticoloNeutro; }

    // ---- results
    double Ftempo_attrezzaggio = 0;
    double Ftempo_setup = 0;
    double Ftempo_macchina = 0;
    double Ftempo_uomo = 0;
    int Fn_addetti = 0;
    double Fn_qta_pezzi_per_tempo = 0;
    double Fn_prezzo_lav_esterna = 0;
    std::string Fc_raggr_lavorazione = "*";

private:
    void CaricaRiga(const TKLCICTemRigaQuery& PRiga);
    TKLCICFormula* FormulaCIC(const std::string& Pc_formula) const;

    TKLCICTemListaTemArticolo FListaTemArticolo;
    TKLCICTemListaTemArticolo FListaTemArticoloNeutro;
    TKLCicloBase* FCiclo = nullptr;
    TKLDistintaBaseNodo* FNodoDistinta = nullptr;
    std::vector<TKLCICTemIntervallo*> FListaIntervalliTempi; // not owned: the ranges used
    std::vector<TKLCICTemArticolo*> FListaArticoliTempi;     // not owned: the generic rows used
    bool FDatiCaricati = false;
};
