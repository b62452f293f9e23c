#pragma once
// What the rows of an order-row composition compute with: the engine's company values and its
// order-row calculator. The engine (TKLGestoreSostituzioni) is one; a row reaches it through
// this base, so the rows sit below the engine that holds them.
#include "core/TObjectW9.h"

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class TKLGesPrezziOrdine;
class TKLRigaPerSostituzioni;

// The company values a composition computes with.
struct CompositionSettings {
    int32_t fg_decimali = 2;             // decimals of the prices (the currency's)
    int32_t fg_cifre_arrotondamento = 0; // digits the apportionment rounding removes
    // The order-price rounding settings ("ARROTONDA OGNI SCONTO", "MOLTIPLICA QTA",
    // "ARROTONDA SOMMA"), passed unchanged to every net-price calculation.
    int32_t fg_arrotonda_ogni_sconto = 1;
    int32_t fg_prezzo_x_quantita = 1;
    int32_t fg_arrotonda_somma = 1;
    // Rounding kind (0 none, 1 half up, 2 up, 3 truncate) and digits of the gross prices of
    // invoice rows.
    int32_t fg_arrotonda_prezzo_lordo = 0;
    int32_t n_cifre_prezzo_lordo = 0;
    std::string c_articolo_storno; // the reversal article
};

class TKLGestoreSostituzioniBase : public TObjectW9MTest {
public:
    ~TKLGestoreSostituzioniBase() override;
    TKLGestoreSostituzioniBase(const TKLGestoreSostituzioniBase&) = delete;
    TKLGestoreSostituzioniBase& operator=(const TKLGestoreSostituzioniBase&) = delete;

    // The apportionment rounding: x unchanged when Ffg_cifre_arrotondamento (n) is 0, else x
    // rounded to 10^n units of its last decimal (Ffg_decimali, d): 10^n * Round(x * 10^d / 10^n)
    // / 10^d, halves to the even neighbour.
    double ArrotondaRipartizione(double x) const;
    // The net of a row by the order-row calculator, with the engine's rounding settings and
    // decimals and the discounts given.
    double CalcolaRigaOrdinePrezzoNetto(int32_t Pfg_arrotonda_prezzo_netto, int32_t Pn_cifre_prezzo_netto,
                                        double Pn_prezzo_listino, double Pn_sovrapprezzo_listino,
                                        double Pn_sovrapprezzo_fuori_misura, double Pn_qta,
                                        int32_t Pfg_non_scontato, const double (&Ppc_sconti_testata)[5],
                                        const double (&Ppc_sconti_riga)[5]) const;
    // A gross price rounded by the engine's kind and digits.
    double ArrotondaPrezzoLordo(double Pn_prezzo) const;

    int32_t Ffg_decimali = 0;
    int32_t Ffg_cifre_arrotondamento = 0;
    int32_t Ffg_arrotonda_ogni_sconto = 1;
    int32_t Ffg_prezzo_x_quantita = 1;
    int32_t Ffg_arrotonda_somma = 1;
    int32_t Ffg_arrotonda_prezzo_lordo = 0;
    int32_t Fn_cifre_prezzo_lordo = 0;
    // The five head discounts: 0.
    double Fpc_sconto_1_t = 0.0;
    double Fpc_sconto_2_t = 0.0;
    double Fpc_sconto_3_t = 0.0;
    double Fpc_sconto_4_t = 0.0;
    double Fpc_sconto_5_t = 0.0;
    // Room the preparation pass of a row keeps its subtree's own out-of-size surcharges in
    // while it composes the subtree, kept from one top row to the next.
    std::vector<std::pair<TKLRigaPerSostituzioni*, double>> FFuoriMisuraPropri;

protected:
    // With the connection manager's calculator, or (null) one of its own.
    TKLGestoreSostituzioniBase(TKLGestoreConnessioni* PGestoreConnessioni,
                               const CompositionSettings& PImpostazioni, TKLGesPrezziOrdine* PCalcolatore);

private:
    std::unique_ptr<TKLGesPrezziOrdine> FCalcolatoreProprio;
    TKLGesPrezziOrdine* FCalcolatore;
};
