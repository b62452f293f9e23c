#pragma once
// One manual change of a stored exploded bill of materials of a customer-order row, recorded
// in ordini_clienti_righe_esp_mod so that it survives later explosions of the row. The row of
// the change is a copy of the stored row (distinte_basi_esploso, alias c_prog_esploso and
// sequence n_sequenza_esploso); a sequence is recorded once per order row.
//
// Each change gets the next change number of its order row. The number is worked out by the
// statement that stores the change, inside its transaction, so two programs recording changes
// of one order row at once never store the same number. Each operation runs in the caller's
// transaction on the primary connection, or in one of its own when none is open: either the
// whole change is stored or nothing of it.
#include "core/TObjectW9.h"

#include <string>

class TQueryW9;

class TKLDistintaEsplosoModifiche : public TObjectW9MTest {
public:
    static constexpr const char* ClassName = "TKLDistintaEsplosoModifiche";

    explicit TKLDistintaEsplosoModifiche(TKLGestoreConnessioni* PGestoreConnessioni);

    // The order row.
    int n_anno = 0;
    std::string c_numeratore;
    int n_ordine = 0;
    int n_riga = 0;
    int n_progressivo = 0;
    // The stored explosion and the sequence of its changed row.
    std::string c_prog_esploso;
    int n_sequenza_esploso = 0;
    // The aliases of origin written with the change (stored as null when empty).
    std::string c_prog_esploso_new;
    std::string c_alias_ciclo_new;
    // Kept for the caller; the operations take their flags as arguments.
    int fg_esploso_nuovo = 0;
    int fg_tipo_operazione = 0;
    std::string c_alias_ciclo;
    int n_sequenza_fase = 0;
    int n_sequenza_lavorazione = 0;

    // The next change number of the order row: the highest recorded plus 1 (1 when none).
    int n_progressivo_esploso();
    // Copies the stored row into the changes with the next change number, unless the order
    // row already has a change of that sequence (then, or when the stored row does not exist,
    // nothing is added). The flags are the row's fg_esploso_nuovo and fg_tipo_operazione.
    void InserisciNuovaRigaSuEsploso(int Pfg_esploso_nuovo, int Pfg_tipo_operazione);
    // Records the deletion of the stored row: the row is recorded (as a deletion) unless it
    // was already, then its record becomes a deletion (kind 3) detached from its sequence (-1).
    void EliminaRigaSuEsploso();

private:
    // Binds the order row's parameters.
    void RigaOrdine(TQueryW9& q) const;
    void Inserisci(int Pfg_esploso_nuovo, int Pfg_tipo_operazione);
    template <class F> void InTransazione(F&& PPassi);
};
