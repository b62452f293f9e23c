#include "core/TKLGesPrezziOrdine.h"

#include "core/TKLGesDatiAziendali.h"

TKLGesPrezziOrdine::TKLGesPrezziOrdine(TKLGesDatiAziendali* PKLGesDatiAziendali)
    : FKLGesDatiAziendali(PKLGesDatiAziendali) {
    if (FKLGesDatiAziendali) {
        Ffg_arrotonda_ogni_sconto = FKLGesDatiAziendali->KLPAprzArrotondaOgniSconto;
        Ffg_prezzo_x_quantita = FKLGesDatiAziendali->KLPAprzMoltiplicaQta;
        Ffg_arrotonda_somma = FKLGesDatiAziendali->KLPAprzArrotondaSomma;
    }
}

double TKLGesPrezziOrdine::ApplicaSconto(int Decimali, double Op1, double Op2) const {
    // At 0 decimals KLArrotondaDecimali is KLArrotondaMezzo itself (x * 1 / 1).
    return KLArrotondaDecimali(Decimali, (100 - Op2) * Op1 / 100, 0.5);
}

double TKLGesPrezziOrdine::ApplicaSconti(double x) const {
    const double sconti[10] = {pc_sconto1_testata, pc_sconto2_testata, pc_sconto3_testata, pc_sconto4_testata,
                               pc_sconto5_testata, F_pc_sconto1,       F_pc_sconto2,       F_pc_sconto3,
                               F_pc_sconto4,       F_pc_sconto5};
    if (Ffg_arrotonda_ogni_sconto == 1) {
        for (const double p : sconti)
            x = ApplicaSconto(FDecimali, x, p);
    } else if (Ffg_arrotonda_ogni_sconto == 2) {
        for (const double p : sconti)
            x = (100 - p) * x / 100;
    } else {
        return x;
    }
    return KLArrotondaPerTipo(Ffg_arrotonda_prezzo_netto, Fn_cifre_prezzo_netto, x);
}

double TKLGesPrezziOrdine::CalcolaRigaOrdinePrezzoNetto(
    int Pfg_arrotonda_ogni_sconto, int Pfg_prezzo_x_quantita, int Pfg_arrotonda_somma,
    int Pfg_arrotonda_prezzo_netto, int Pn_cifre_prezzo_netto, int PDecimali, double Pn_prezzo_listino,
    double Pn_sovrapprezzo_listino, double Pn_sovrapprezzo_fuori_misura, double Pn_qta, int Pfg_non_scontato,
    double Ppc_sconto1_testata, double Ppc_sconto2_testata, double Ppc_sconto3_testata,
    double Ppc_sconto4_testata, double Ppc_sconto5_testata, double Ppc_sconto1_riga, double Ppc_sconto2_riga,
    double Ppc_sconto3_riga, double Ppc_sconto4_riga, double Ppc_sconto5_riga) {
    Ffg_arrotonda_ogni_sconto = Pfg_arrotonda_ogni_sconto;
    Ffg_prezzo_x_quantita = Pfg_prezzo_x_quantita;
    Ffg_arrotonda_somma = Pfg_arrotonda_somma;
    Ffg_arrotonda_prezzo_netto = Pfg_arrotonda_prezzo_netto;
    Fn_cifre_prezzo_netto = Pn_cifre_prezzo_netto;
    FDecimali = PDecimali;
    F_n_prezzo_listino = Pn_prezzo_listino;
    F_n_sovraprezzo_listino = Pn_sovrapprezzo_listino;
    F_n_sovrapprezzo_fuori_misura = Pn_sovrapprezzo_fuori_misura;
    F_n_qta = Pn_qta;
    const bool nonScontato = Pfg_non_scontato != 0;
    pc_sconto1_testata = nonScontato ? 0 : Ppc_sconto1_testata;
    pc_sconto2_testata = nonScontato ? 0 : Ppc_sconto2_testata;
    pc_sconto3_testata = nonScontato ? 0 : Ppc_sconto3_testata;
    pc_sconto4_testata = nonScontato ? 0 : Ppc_sconto4_testata;
    pc_sconto5_testata = nonScontato ? 0 : Ppc_sconto5_testata;
    F_pc_sconto1 = Ppc_sconto1_riga;
    F_pc_sconto2 = Ppc_sconto2_riga;
    F_pc_sconto3 = Ppc_sconto3_riga;
    F_pc_sconto4 = Ppc_sconto4_riga;
    F_pc_sconto5 = Ppc_sconto5_riga;

    const int D = FDecimali;
    const auto R_D = [D](double v) { return KLSommaArrotondata(D, v, 0); };

    // Gross amount. The company parameters reader admits only 1 to 3; any other value is taken
    // as the plain sum rather than an undefined amount.
    double G = 0.0;
    switch (Ffg_arrotonda_somma) {
    case 1:
        G = R_D(R_D(F_n_prezzo_listino + F_n_sovraprezzo_listino) + F_n_sovrapprezzo_fuori_misura);
        break;
    case 2:
        G = R_D(F_n_prezzo_listino + F_n_sovraprezzo_listino + F_n_sovrapprezzo_fuori_misura);
        break;
    default:
        G = F_n_prezzo_listino + F_n_sovraprezzo_listino + F_n_sovrapprezzo_fuori_misura;
        break;
    }

    double x = 0.0;
    switch (Ffg_prezzo_x_quantita) {
    case 1:
        x = KLMoltiplicaArrotondato(D, G, F_n_qta);
        x = ApplicaSconti(x);
        if (Ffg_arrotonda_ogni_sconto == 2) x = R_D(x);
        break;
    case 2:
        x = G * F_n_qta;
        x = ApplicaSconti(x);
        if (Ffg_arrotonda_ogni_sconto == 2) x = R_D(x);
        break;
    case 3:
        x = ApplicaSconti(G);
        x = KLMoltiplicaArrotondato(D, x, F_n_qta);
        break;
    case 4:
        x = ApplicaSconti(G);
        if (Ffg_arrotonda_prezzo_netto == 0) x = KLMoltiplicaArrotondato(D, x, 1);
        x = KLMoltiplicaArrotondato(D, x, F_n_qta);
        break;
    default:
        x = G;
        break;
    }
    return x;
}

double TKLGesPrezziOrdine::CalcolaRigaOrdineArrotondaPrezzo(int Pfg_arrotonda_prezzo, int Pn_cifre_prezzo,
                                                            double Pn_prezzo) const {
    return KLArrotondaPerTipo(Pfg_arrotonda_prezzo, Pn_cifre_prezzo, Pn_prezzo);
}
