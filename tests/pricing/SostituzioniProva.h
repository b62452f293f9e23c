#pragma once
// Rows and details of order-row compositions for the tests: every row is in order row 1 with
// progressive 1 and is told apart by its sequence; a top row names itself as its parent.
#include "pricing/TKLGestoreSostituzioni.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

namespace sostituzioni_prova {

inline CompositionSettings Impostazioni(int decimali = 2, int cifre = 0) {
    CompositionSettings s;
    s.fg_decimali = decimali;
    s.fg_cifre_arrotondamento = cifre;
    return s;
}

// A row at sequence `seq` under the row at sequence `padre` (its own sequence for a top row).
inline CompositionRowInput Riga(int seq, int padre, double qta = 1, int regola = 0) {
    CompositionRowInput p;
    p.Pn_riga = 1;
    p.Pn_progressivo = 1;
    p.Pn_progressivo_riga_padre = 1;
    p.Pn_sequenza_esploso = seq;
    p.Pn_sequenza_esploso_padre = padre;
    p.Pn_qta_riga = qta;
    p.Pfg_prezzo_listino_escluso = regola;
    return p;
}

// A top row that runs the preparation pass: its price computed from its children, not
// discounted, its net from its children.
inline CompositionRowInput TopPreparato(double qta, int regola) {
    CompositionRowInput p = Riga(0, 0, qta, regola);
    p.Pfg_calcolo_prezzo_vendita = 1;
    p.Pfg_prezzo_netto_da_figli = 1;
    p.Pfg_non_scontato = 1;
    return p;
}

// A detail of a kind for the row at sequence `seq`: value and condition value both v.
inline CompositionDetailInput Dettaglio(int seq, int tipo, double v, int regola = 0) {
    CompositionDetailInput d;
    d.Pn_riga = 1;
    d.Pn_progressivo = 1;
    d.Pn_sequenza_esploso = seq;
    d.Pc_dettaglio_prezzi = "*";
    d.Pfg_tipo = tipo;
    d.Pn_valore = v;
    d.Pn_valore_condizione = v;
    d.Pfg_regola_calcolo = regola;
    return d;
}

// The row at sequence `seq` of order row 1.
inline TKLRigaPerSostituzioni* RigaDi(const TKLGestoreSostituzioni& g, int seq) {
    TKLGestoreRigaPerSostituzioni* gruppo = g.ListaGestoriRighe().Cerca(1);
    if (gruppo == nullptr) return nullptr;
    return gruppo->CercaRiga(1, seq);
}

// Every value of every row the recomputation may change, as text: equal texts, equal rows.
inline std::string Istantanea(const TKLGestoreSostituzioni& g) {
    std::ostringstream s;
    s.precision(17);
    for (int i = 0; i < g.ListaGestoriRighe().Count(); ++i) {
        const TKLGestoreRigaPerSostituzioni* gruppo = g.ListaGestoriRighe().GetRigaDaIdx(i);
        s << "group " << gruppo->Fn_riga << " tops " << gruppo->FListaRigaPadre.Count() << "\n";
        for (const TKLRigaPerSostituzioni* r : gruppo->FListaRighe) {
            s << r->Chiave() << " parent " << (r->FNodoPadre ? r->FNodoPadre->Chiave() : "-") << " children "
              << r->FListaRigaFigli.Count() << " P " << r->Fn_prezzo_listino << " S "
              << r->Fn_sovrapprezzo_listino << " F " << r->Fn_sovrapprezzo_fuori_misura << " Pc "
              << r->Fn_prezzo_listino_corrente << " Sc " << r->Fn_sovrapprezzo_listino_corrente << " Pi "
              << r->Fn_prezzo_listino_imposto << " Si " << r->Fn_sovrapprezzo_listino_imposto << " Fi "
              << r->Fn_sovrapprezzo_fuori_misura_imposto << " Fc " << r->Fn_sovrapprezzo_fuori_misura_corrente
              << " Fm " << r->Fn_sovrapprezzo_fuori_misura_manuale << " Pa " << r->Fn_prezzo_listino_attuale
              << " Sa " << r->Fn_sovrapprezzo_listino_attuale << " Pdp " << r->Fn_prezzo_listino_delta_punti
              << " Sdp " << r->Fn_sovrapprezzo_listino_delta_punti << " net " << r->Fn_prezzo_netto_totale
              << " unit " << r->Fn_prezzo_netto_unitario << " vat " << r->Fn_importo_iva << " ns "
              << r->Ffg_non_scontato << " nf " << r->Ffg_prezzo_netto_da_figli << " Pia "
              << r->Fn_prezzo_listino_imposto_attuale << " Sia " << r->Fn_sovrapprezzo_listino_imposto_attuale
              << " Pidp " << r->Fn_prezzo_listino_imposto_delta_punti << " Sidp "
              << r->Fn_sovrapprezzo_listino_imposto_delta_punti << " disc";
            for (const double pc :
                 {r->Fpc_sconto_1, r->Fpc_sconto_2, r->Fpc_sconto_3, r->Fpc_sconto_4, r->Fpc_sconto_5})
                s << " " << pc;
            for (const std::string* c :
                 {&r->Fc_sconto_1, &r->Fc_sconto_2, &r->Fc_sconto_3, &r->Fc_sconto_4, &r->Fc_sconto_5})
                s << " " << *c;
            s << "\n";
        }
    }
    return s.str();
}

} // namespace sostituzioni_prova
