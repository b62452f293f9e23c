#pragma once
// What the rules of the dressing share: numbers compared on their 15-significant-digit
// form, the comparison operators fg_tipo_operatore, and the reading and the decision of a
// numbered rule over its heads.
#include "platform/rtl/DateTime.h"

#include <memory>
#include <string>

class KLDatabase;

// x written in the general form with 15 significant digits and read back (0.1 + 0.2 gives
// 0.3). A value that is not finite is returned unchanged (every comparison with NaN fails).
double RoundTo15Digits(double x);

// PSinistra compared with PDestra by operator Pfg_tipo_operatore: 0 <=, 1 <, 2 >, 3 >=,
// 4 =, 5 <>. Any other operator gives false. The operands are compared as given.
bool CompareByOperator(double PSinistra, int Pfg_tipo_operatore, double PDestra);

// What one head of a numbered rule says about an element.
enum class KLEsitoTesta { NonApplicabile, Includi, Escludi };

// Whether a head of a numbered rule applies by its scope:
//  - with PControllaArticolo, a head whose article is not "*" applies only to that article,
//    one whose article is "*" only when its grid is "*" or the element's grid;
//  - a head whose model is "*" and whose family is neither "*" nor the element's family
//    does not apply; a head whose model is neither "*" nor the element's model does not
//    apply (a head with a model is not tested on the family);
//  - its start date must be zero or not later than Pdt_regola, its end date zero or not
//    earlier.
bool HeadApplies(const std::string& c_articolo, const std::string& c_griglia_varianti,
                 const std::string& c_famiglia, const std::string& c_modello,
                 rtl::TDateTime dt_inizio_validita, rtl::TDateTime dt_fine_validita, bool PControllaArticolo,
                 const std::string& Pc_articolo, const std::string& Pc_griglia_varianti,
                 const std::string& Pc_famiglia, const std::string& Pc_modello, rtl::TDateTime Pdt_regola);

// The decision of a rule over its heads, visited in order: the first head that applies
// decides (include or exclude); when none applies, the element is excluded if the first
// head is an inclusion head (fg_inclus_esclus = 1) and included otherwise. A rule without
// heads includes. PTeste iterates (key, head pointer) pairs; PEsito gives a head's outcome.
template <class Teste, class Esito> bool DecideRule(const Teste& PTeste, Esito PEsito) {
    bool primaInclusione = false;
    bool prima = true;
    for (const auto& voce : PTeste) {
        const auto& testa = *voce.second;
        if (prima) {
            primaInclusione = testa.fg_inclus_esclus == 1;
            prima = false;
        }
        switch (PEsito(testa)) {
        case KLEsitoTesta::Includi:
            return true;
        case KLEsitoTesta::Escludi:
            return false;
        case KLEsitoTesta::NonApplicabile:
            break;
        }
    }
    return prima || !primaInclusione;
}

// Reads numbered rule Pn_inc_esc through the data-access class DA (one row per atom, the
// head's columns repeated): each head is created, with PRiempiTesta (DA&, Testa&), when its
// n_inc_esc_atomica is first met and held once under "n_inc_esc-n_inc_esc_atomica", in the
// order of the rows; every row appends its atom to its head with PAggiungiAtomo (DA&,
// Testa&). A rule without rows has no heads. Failures of the query reach the caller.
template <class Regola, class Testa, class DA, class RiempiTesta, class AggiungiAtomo>
std::unique_ptr<Regola> ReadNumberedRule(KLDatabase* PConnessione, int Pn_inc_esc, RiempiTesta PRiempiTesta,
                                         AggiungiAtomo PAggiungiAtomo) {
    auto regola = std::make_unique<Regola>();
    regola->n_inc_esc = Pn_inc_esc;
    DA da(PConnessione);
    da.LoadDati(Pn_inc_esc);
    da.Query().Open();
    std::string chiave;
    for (da.Query().First(); !da.Query().Eof(); da.Query().Next()) {
        const int n_atomica = da.n_inc_esc_atomica->AsInteger();
        chiave = std::to_string(Pn_inc_esc) + "-" + std::to_string(n_atomica);
        Testa* testa = nullptr;
        if (!regola->ListaRiga.TryGetValue(chiave, testa)) {
            testa = new Testa();
            regola->ListaRiga.Add(chiave, testa);
            testa->n_inc_esc_atomica = n_atomica;
            testa->n_inc_esc = Pn_inc_esc;
            PRiempiTesta(da, *testa);
        }
        PAggiungiAtomo(da, *testa);
    }
    da.Query().Close();
    return regola;
}
