#pragma once
// One row of the cycle-time tables of an operation (a generic row of a time code, or an
// article-specific candidate with its variant conditions and ranges), and the rows kept
// under their key.
#include "bom/TKLCICTemIntervallo.h"
#include "bom/TKLCICTemVariante.h"
#include "core/TObjectW9.h"
#include "platform/rtl/DateTime.h"

#include <memory>
#include <string>
#include <vector>

class TKLCICFormula;
class TKLGestoreRegoleDistinta;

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
