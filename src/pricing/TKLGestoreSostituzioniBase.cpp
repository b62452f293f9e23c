#include "pricing/TKLGestoreSostituzioniBase.h"

#include "core/Rounding.h"
#include "core/TKLGesPrezziOrdine.h"

#include <cmath>

TKLGestoreSostituzioniBase::TKLGestoreSostituzioniBase(TKLGestoreConnessioni* PGestoreConnessioni,
                                                       const CompositionSettings& PImpostazioni,
                                                       TKLGesPrezziOrdine* PCalcolatore)
    : TObjectW9MTest(PGestoreConnessioni), Ffg_decimali(PImpostazioni.fg_decimali),
      Ffg_cifre_arrotondamento(PImpostazioni.fg_cifre_arrotondamento),
      Ffg_arrotonda_ogni_sconto(PImpostazioni.fg_arrotonda_ogni_sconto),
      Ffg_prezzo_x_quantita(PImpostazioni.fg_prezzo_x_quantita),
      Ffg_arrotonda_somma(PImpostazioni.fg_arrotonda_somma),
      Ffg_arrotonda_prezzo_lordo(PImpostazioni.fg_arrotonda_prezzo_lordo),
      Fn_cifre_prezzo_lordo(PImpostazioni.n_cifre_prezzo_lordo), FCalcolatore(PCalcolatore) {
    if (FCalcolatore == nullptr) {
        FCalcolatoreProprio = std::make_unique<TKLGesPrezziOrdine>(nullptr);
        FCalcolatore = FCalcolatoreProprio.get();
    }
}

TKLGestoreSostituzioniBase::~TKLGestoreSostituzioniBase() = default;

double TKLGestoreSostituzioniBase::ArrotondaRipartizione(double x) const {
    const int32_t n = Ffg_cifre_arrotondamento;
    if (n == 0) return x;
    const double potenzaN = PowerOfTen(n);
    const double potenzaD = PowerOfTen(Ffg_decimali);
    return potenzaN * std::nearbyint(x * potenzaD / potenzaN) / potenzaD;
}

double TKLGestoreSostituzioniBase::CalcolaRigaOrdinePrezzoNetto(
    int32_t Pfg_arrotonda_prezzo_netto, int32_t Pn_cifre_prezzo_netto, double Pn_prezzo_listino,
    double Pn_sovrapprezzo_listino, double Pn_sovrapprezzo_fuori_misura, double Pn_qta,
    int32_t Pfg_non_scontato, const double (&Ppc_sconti_testata)[5],
    const double (&Ppc_sconti_riga)[5]) const {
    return FCalcolatore->CalcolaRigaOrdinePrezzoNetto(
        Ffg_arrotonda_ogni_sconto, Ffg_prezzo_x_quantita, Ffg_arrotonda_somma, Pfg_arrotonda_prezzo_netto,
        Pn_cifre_prezzo_netto, Ffg_decimali, Pn_prezzo_listino, Pn_sovrapprezzo_listino,
        Pn_sovrapprezzo_fuori_misura, Pn_qta, Pfg_non_scontato, Ppc_sconti_testata[0], Ppc_sconti_testata[1],
        Ppc_sconti_testata[2], Ppc_sconti_testata[3], Ppc_sconti_testata[4], Ppc_sconti_riga[0],
        Ppc_sconti_riga[1], Ppc_sconti_riga[2], Ppc_sconti_riga[3], Ppc_sconti_riga[4]);
}

double TKLGestoreSostituzioniBase::ArrotondaPrezzoLordo(double Pn_prezzo) const {
    return FCalcolatore->CalcolaRigaOrdineArrotondaPrezzo(Ffg_arrotonda_prezzo_lordo, Fn_cifre_prezzo_lordo,
                                                          Pn_prezzo);
}
