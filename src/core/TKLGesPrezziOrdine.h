#pragma once
// Net amount of an order row (list price, surcharges, quantity, five head and five row
// discounts under the three company rounding settings). Every expression is evaluated in the
// order written here: results must match to the last bit. The rounding routines it uses, shared
// by the price computations of the whole system, are in Rounding.h (included here).
#include <string>

#include "core/Rounding.h"
#include "core/TObjectW9.h"

class TKLGesDatiAziendali;

// A discount record; nothing in the system fills it.
class TKLSconto : public TObjectW9 {
public:
    int fg_tipo_sconto() const { return Ffg_tipo_sconto; }
    const std::string& c_sconto() const { return Fc_sconto; }
    double n_imponibile() const { return Fn_imponibile; }
    double n_importo_sconto() const { return Fn_importo_sconto; }
    double pc_sconto() const { return Fpc_sconto; }

protected:
    int Ffg_tipo_sconto = 0;
    std::string Fc_sconto;
    double Fn_imponibile = 0.0;
    double Fn_importo_sconto = 0.0;
    double Fpc_sconto = 0.0;
};

class TKLGesPrezziOrdine : public TObjectW9 {
public:
    // Copies the company settings "ARROTONDA OGNI SCONTO", "MOLTIPLICA QTA" and "ARROTONDA SOMMA"
    // (the company defaults, 1, when no company parameters are given). Not owned.
    explicit TKLGesPrezziOrdine(TKLGesDatiAziendali* PKLGesDatiAziendali);

    // (100 - Op2) * Op1 / 100 rounded half away from zero at Decimali decimals.
    double ApplicaSconto(int Decimali, double Op1, double Op2) const;

    // The net amount of the row for the given quantity. Stores every argument first (the head
    // discounts as 0 when Pfg_non_scontato is not 0), replacing the settings read at creation.
    double CalcolaRigaOrdinePrezzoNetto(int Pfg_arrotonda_ogni_sconto, int Pfg_prezzo_x_quantita,
                                        int Pfg_arrotonda_somma, int Pfg_arrotonda_prezzo_netto,
                                        int Pn_cifre_prezzo_netto, int PDecimali, double Pn_prezzo_listino,
                                        double Pn_sovrapprezzo_listino, double Pn_sovrapprezzo_fuori_misura,
                                        double Pn_qta, int Pfg_non_scontato, double Ppc_sconto1_testata,
                                        double Ppc_sconto2_testata, double Ppc_sconto3_testata,
                                        double Ppc_sconto4_testata, double Ppc_sconto5_testata,
                                        double Ppc_sconto1_riga, double Ppc_sconto2_riga,
                                        double Ppc_sconto3_riga, double Ppc_sconto4_riga,
                                        double Ppc_sconto5_riga);

    double CalcolaRigaOrdineArrotondaPrezzo(int Pfg_arrotonda_prezzo, int Pn_cifre_prezzo,
                                            double Pn_prezzo) const;

    TKLGesDatiAziendali* KLGesDatiAziendali() const { return FKLGesDatiAziendali; }

    // Values of the last calculation (read-write, as the calculator's properties).
    double n_prezzo_listino() const { return F_n_prezzo_listino; }
    void Setn_prezzo_listino(double v) { F_n_prezzo_listino = v; }
    double n_sovraprezzo_listino() const { return F_n_sovraprezzo_listino; }
    void Setn_sovraprezzo_listino(double v) { F_n_sovraprezzo_listino = v; }
    double n_sovrapprezzo_fuori_misura() const { return F_n_sovrapprezzo_fuori_misura; }
    void Setn_sovrapprezzo_fuori_misura(double v) { F_n_sovrapprezzo_fuori_misura = v; }
    double pc_sconto1() const { return F_pc_sconto1; }
    void Setpc_sconto1(double v) { F_pc_sconto1 = v; }
    double pc_sconto2() const { return F_pc_sconto2; }
    void Setpc_sconto2(double v) { F_pc_sconto2 = v; }
    double pc_sconto3() const { return F_pc_sconto3; }
    void Setpc_sconto3(double v) { F_pc_sconto3 = v; }
    double pc_sconto4() const { return F_pc_sconto4; }
    void Setpc_sconto4(double v) { F_pc_sconto4 = v; }
    double pc_sconto5() const { return F_pc_sconto5; }
    void Setpc_sconto5(double v) { F_pc_sconto5 = v; }
    double n_prezzo_netto() const { return F_n_prezzo_netto; }
    void Setn_prezzo_netto(double v) { F_n_prezzo_netto = v; }
    double n_qta() const { return F_n_qta; }
    void Setn_qta(double v) { F_n_qta = v; }
    int Decimali() const { return FDecimali; }
    void SetDecimali(int v) { FDecimali = v; }
    double pc_provvigione1() const { return F_pc_provvigione1; }
    void Setpc_provvigione1(double v) { F_pc_provvigione1 = v; }
    double pc_provvigione2() const { return F_pc_provvigione2; }
    void Setpc_provvigione2(double v) { F_pc_provvigione2 = v; }
    double pc_provvigione3() const { return F_pc_provvigione3; }
    void Setpc_provvigione3(double v) { F_pc_provvigione3 = v; }
    double im_provvigione() const { return F_im_provvigione; }
    void Setim_provvigione(double v) { F_im_provvigione = v; }

    // Head discounts of the last calculation.
    double pc_sconto1_testata = 0.0;
    double pc_sconto2_testata = 0.0;
    double pc_sconto3_testata = 0.0;
    double pc_sconto4_testata = 0.0;
    double pc_sconto5_testata = 0.0;

protected:
    // The discount chain on x (head discounts 1..5, then row discounts 1..5) and the final
    // rounding of the net price.
    double ApplicaSconti(double x) const;

    TKLGesDatiAziendali* FKLGesDatiAziendali;
    double F_n_prezzo_listino = 0.0;
    double F_n_sovraprezzo_listino = 0.0;
    double F_n_sovrapprezzo_fuori_misura = 0.0;
    double F_pc_sconto1 = 0.0;
    double F_pc_sconto2 = 0.0;
    double F_pc_sconto3 = 0.0;
    double F_pc_sconto4 = 0.0;
    double F_pc_sconto5 = 0.0;
    double F_n_prezzo_netto = 0.0;
    double F_n_qta = 0.0;
    int FDecimali = 0;
    double F_pc_provvigione1 = 0.0;
    double F_pc_provvigione2 = 0.0;
    double F_pc_provvigione3 = 0.0;
    double F_im_provvigione = 0.0;
    int Ffg_arrotonda_ogni_sconto = 1;
    int Ffg_prezzo_x_quantita = 1;
    int Ffg_arrotonda_somma = 1;
    int Ffg_arrotonda_prezzo_netto = 0;
    int Fn_cifre_prezzo_netto = 0;
};
