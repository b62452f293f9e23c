#pragma once
// Operations the dressing, the configurator and the bill of materials share: the values of
// numeric categories (categories whose group is not a classic value list).
//
// A numeric category stands for a number with a value code of its group: the code is found
// by the number (valori.n_valore), or created with the next number of the group's counter
// (tab_gruppi_categorie.n_ultimo_valore) as a zero-padded code of 6 digits, or 10 when the
// company parameter "LUNGHEZZA CODICI VARIANTI" asks for extended codes. Creating a value is
// one transaction with its counter: the counter is advanced first, which holds the group's
// row until the value is written, so two creators (two root objects, or another program)
// never draw the same number and a number another creator stored meanwhile is found instead
// of stored twice. Every failure is raised (KLExcW9 100047, class "KLVestizioneCST", with the
// failure it wraps) and leaves counter and values as they were.
//
// Each operation runs its own queries on the manager's primary connection.
#include <string>

class TKLGestoreConnessioni;

// The code and description of the value of the number Pn_valore (as text) in category
// Pc_categoria of a numeric group; both empty when there is none. Database errors propagate.
void TrovaValoreDaNumero(TKLGestoreConnessioni* PGestoreConnessioni, const std::string& Pc_categoria,
                         const std::string& Pn_valore, std::string& Pc_valore, std::string& Pds_valore);

// TrovaValoreDaNumero; when there is no value, creates it (see the top of this file) and
// returns its code and description: the category's formato_ds_valore with its first
// "@n_valore" replaced by Pn_valore (empty without a format). A number that is not a number,
// a category without a group, and an extended-codes parameter that is not an integer raise
// 100047 before anything is written. Inside a transaction the caller opened, the creation
// joins it (and the caller's rollback undoes it).
void TrovaOCreaValoreNumerico(TKLGestoreConnessioni* PGestoreConnessioni, const std::string& Pc_categoria,
                              const std::string& Pn_valore, std::string& Pc_valore, std::string& Pds_valore);

// The number of value Pc_valore of group Pc_gruppo_categoria, as text; empty when the value
// does not exist (or has no number). Database errors propagate.
void NumeroDaValore(TKLGestoreConnessioni* PGestoreConnessioni, const std::string& Pc_gruppo_categoria,
                    const std::string& Pc_valore, std::string& Pn_valore);
