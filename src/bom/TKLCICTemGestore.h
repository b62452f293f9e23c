#pragma once
// The cycle-time tables of one operation: the generic rows of its time codes
// (tempo_lavorazione) and the article-specific candidates (tempo_lavorazione_articolo) that
// fit the exploded node, with their variant conditions and ranges of a formula result.
// TKLCICTemGestore loads the rows of the time query once (CaricaTempi), drops the
// candidates whose conditions fail or that a more specific candidate dominates
// (SelezionaTempi), takes one range per candidate and adds the results up with the generic
// rows of the time codes no candidate served (CalcolaTempi), and remembers what it used
// for the description (DescrizioneXML).
#include "core/TObjectW9.h"
#include "platform/rtl/DateTime.h"

#include <memory>
#include <string>
#include <vector>

class TKLCICFormula;
class TKLCiclo;
class TKLDistintaBaseNodo;
class TKLGestoreRegoleDistinta;
class TKLdmSchedaTecnica;

// One variant condition of an article time row ("*" = any).
class TKLCICTemVariante : public TObjectW9 {
public:
    std::string Fc_categoria;
    std::string Fc_valore;
    std::string Fc_valore_scheda; // the exploded sheet's value, filled by the variant check
    int Ffg_significativo = 0;    // 1: the value is significant
    int Ffg_operatore_not = 0;    // 1: negated condition
};

// The conditions of a row; a second condition with the same category and value is ignored.
class TKLCICTemListaVarianti : public TObjectW9 {
public:
    // Appends a condition unless one with the same category and value is there; returns the
    // condition kept.
    TKLCICTemVariante* Add(const std::string& Pc_categoria, const std::string& Pc_valore,
                           int Pfg_operatore_not, int Pfg_significativo);
    int Count() const { return static_cast<int>(FVarianti.size()); }
    TKLCICTemVariante* GetDaIdx(int Pn_idx) const { return FVarianti.at(Pn_idx).get(); }

private:
    std::vector<std::unique_ptr<TKLCICTemVariante>> FVarianti;
};

class TKLCICTemArticolo;

// One range of an article time row. Fn_da and Fn_a -1 and -1: any value. A negative time,
// worker count, pieces value or price is a value per unit of the row formula's result.
class TKLCICTemIntervallo : public TObjectW9 {
public:
    TKLCICTemArticolo* FOBJTemArticolo = nullptr;
    double Fn_da = 0;
    double Fn_a = 0;
    double Ftempo_attrezzaggio = 0; // after the per-time formulas
    double Ftempo_setup = 0;
    double Ftempo_macchina = 0;
    double Ftempo_uomo = 0;
    double Ftempo_attrezzaggio_tb = 0; // as read from the table
    double Ftempo_setup_tb = 0;
    double Ftempo_macchina_tb = 0;
    double Ftempo_uomo_tb = 0;
    int Fn_addetti = 0;
    double Fn_qta_pezzi_per_tempo = 0;
    double Fn_prezzo_lav_esterna = 0;
    std::string Fc_raggr_lavorazione;
    TKLCICFormula* Fformula_att = nullptr; // not owned
    TKLCICFormula* Fformula_setup = nullptr;
    TKLCICFormula* Fformula_uomo = nullptr;
    TKLCICFormula* Fformula_macchina = nullptr;
};

// The ranges of a row in the order of the query; a range with the bounds of an earlier one
// is ignored.
class TKLCICTemListaIntervallo : public TObjectW9 {
public:
    // A new range with these bounds, or null when one with the same bounds is there.
    TKLCICTemIntervallo* Add(double Pn_da, double Pn_a);
    int Count() const { return static_cast<int>(FIntervalli.size()); }
    TKLCICTemIntervallo* GetOBJdaIdx(int Pn_idx) const { return FIntervalli.at(Pn_idx).get(); }

private:
    std::vector<std::unique_ptr<TKLCICTemIntervallo>> FIntervalli;
};

// One time row: a generic row of a time code, or an article-specific candidate.
class TKLCICTemArticolo : public TObjectW9MTest {
public:
    TKLCICTemArticolo(TKLGestoreConnessioni* PGestoreConnessioni,
                      TKLGestoreRegoleDistinta* PGestoreRegoleDistinta, const std::string& Pc_tempo,
                      const std::string& Pc_centro_lavoro, const std::string& Pc_risorsa,
                      const std::string& Pc_lavorazione, const std::string& Pc_raggr_art_tempo,
                      const std::string& Pc_articolo, const std::string& Pc_scheda,
                      const std::string& Pc_famiglia, const std::string& Pc_modello, TKLCICFormula* Pformula,
                      int Pn_inc_var_lav, int Pn_inc_atomica, rtl::TDateTime Pdt_inizio_validita,
                      double Ptempo_attrezzaggio_articolo, double Ptempo_setup_articolo,
                      double Ptempo_macchina_articolo, double Ptempo_uomo_articolo, int Pn_addetti_articolo,
                      int Pfg_calcolo_tempi, double Pn_qta_pezzi_per_tempo_articolo,
                      double Pn_prezzo_lav_esterna_articolo, const std::string& Pc_raggr_lavorazione);

    // "TMP<..> CL<..> RS<..> LAV<..> ART<..> RAT<..> SCH<..> FAM<..> MOD<..> IE<..> IEA<..>"
    static std::string Chiave(const std::string& Pc_tempo, const std::string& Pc_centro_lavoro,
                              const std::string& Pc_risorsa, const std::string& Pc_lavorazione,
                              const std::string& Pc_articolo, const std::string& Pc_raggr_art_tempo,
                              const std::string& Pc_scheda, const std::string& Pc_famiglia,
                              const std::string& Pc_modello, int Pn_inc_var_lav, int Pn_inc_atomica);
    std::string Chiave() const;

    TKLGestoreRegoleDistinta* FGestoreRegoleDistinta;
    TKLCICTemListaVarianti FListaVarianti;
    TKLCICTemListaIntervallo FListaIntervalli;
    std::string Fc_tempo;
    std::string Fc_centro_lavoro;
    std::string Fc_risorsa;
    std::string Fc_lavorazione;
    std::string Fc_raggr_art_tempo;
    std::string Fc_articolo;
    std::string Fc_scheda;
    std::string Fc_famiglia;
    std::string Fc_modello;
    int Fn_inc_var_lav;
    int Fn_inc_atomica;
    rtl::TDateTime Fdt_inizio_validita;
    TKLCICFormula* Fformula; // selects the range; null: none
    double Fformula_ris = 0; // its last result
    double Ftempo_attrezzaggio;
    double Ftempo_setup;
    double Ftempo_macchina;
    double Ftempo_uomo;
    int Fn_addetti;
    double Fn_qta_pezzi_per_tempo;
    double Fn_prezzo_lav_esterna;
    std::string Fc_raggr_lavorazione;
    int Ffg_calcolo_tempi;
};

// Time rows kept under their key, in the order added.
class TKLCICTemListaTemArticolo : public TObjectW9 {
public:
    TKLCICTemArticolo* Cerca(const std::string& PChiave) const;
    void Add(std::unique_ptr<TKLCICTemArticolo> PRiga);
    void Elimina(int Pn_idx);
    int Count() const { return static_cast<int>(FRighe.size()); }
    TKLCICTemArticolo* GetDaIdx(int Pn_idx) const { return FRighe.at(Pn_idx).get(); }

private:
    std::vector<std::unique_ptr<TKLCICTemArticolo>> FRighe;
};

// One row of the time query (text columns null read as empty, numbers as 0; the flags say
// which of the optional columns were null).
struct TKLCICTemRigaQuery {
    std::string c_tempo, c_lavorazione, c_centro_lavoro, c_risorsa, c_articolo, c_raggr_art_tempo, c_scheda;
    double tempo_attrezzaggio = 0, tempo_setup = 0, tempo_macchina = 0, tempo_uomo = 0;
    int n_addetti = 0;
    double n_qta_pezzi_per_tempo = 0, n_prezzo_lav_esterna = 0;
    bool n_da_nullo = true;
    double n_da = 0, n_a = 0;
    std::string c_formula;
    double tempo_attrezzaggio_articolo = 0, tempo_setup_articolo = 0, tempo_macchina_articolo = 0,
           tempo_uomo_articolo = 0;
    int n_addetti_articolo = 0;
    double n_qta_pezzi_per_tempo_articolo = 0, n_prezzo_lav_esterna_articolo = 0;
    std::string c_famiglia, c_modello;
    int n_inc_var_lav = 0, n_inc_atomica = 0;
    bool c_categoria_nullo = true;
    std::string c_categoria, c_valore;
    int fg_operatore_not = 0, fg_significativo = 0;
    std::string c_formula_att, c_formula_setup, c_formula_uomo, c_formula_macchina;
    std::string c_raggr_lavorazione;
    int fg_calcolo_tempi = 0;
    rtl::TDateTime dt_inizio_validita = 0;
};

class TKLCICTemGestore : public TObjectW9MTest {
public:
    explicit TKLCICTemGestore(TKLGestoreConnessioni* PGestoreConnessioni);
    TKLCICTemGestore(const TKLCICTemGestore&) = delete;
    TKLCICTemGestore& operator=(const TKLCICTemGestore&) = delete;

    // Loads the rows of the time query (in its order) for time code Pc_tempo ("*": every
    // time code) of the node of cycle PCiclo, then SelezionaTempi. Formula look-ups and
    // formula evaluations may raise; the manager is then to be thrown away.
    void CaricaTempi(const std::vector<TKLCICTemRigaQuery>& PRighe, const std::string& Pc_tempo,
                     TKLDistintaBaseNodo* PNodo, TKLCiclo* PCiclo);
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
    // values), null when none fits.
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
    TKLCiclo* FCiclo = nullptr;
    TKLDistintaBaseNodo* FNodoDistinta = nullptr;
    std::vector<TKLCICTemIntervallo*> FListaIntervalliTempi; // not owned: the ranges used
    std::vector<TKLCICTemArticolo*> FListaArticoliTempi;     // not owned: the generic rows used
    bool FDatiCaricati = false;
};

// A number in the shortest general form with up to 15 significant digits and "." as decimal
// separator whatever the regional settings.
std::string KLFloatToStrPunto(double x);
// The decimal text of an integer.
std::string KLIntToStr(int n);
