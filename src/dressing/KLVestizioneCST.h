#pragma once
// Operations the dressing, the configurator and the bill of materials share: the families and
// models an article may take, and the values of numeric categories (categories whose group is
// not a classic value list).
//
// The families and models are those of the article's variant grid, by the grid's construction
// kind (fg_costruzione_griglia): 0 one row per model, 1 per family (neutral model "*"), 2 the
// neutral family and model; optionally only those open on a price list at a date. They are
// appended to the caller's list with dates 0, flags 0 and in catalogue 1. A construction kind
// other than 0, 1, 2 raises 100047 and appends nothing.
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
#include "platform/rtl/DateTime.h"

#include <string>

class TKLGestoreConnessioni;
class TW9comListaFamiglieModelli;

// The families and models of the article's grid under which the article or its alias has a
// head row on price list Pc_listino open at Pdt_listino (not out of the commercial line, in
// line, not yet out of line), together with the family/model row of the head's rule when it
// has one (which must be open too). A grid row is taken when the rule has a row for its model
// (kind 0) or family (kind 1), or, for a head without rule, when the head names its model
// (kind 0), its family with any model, or any family and model; kind 2 gives the neutral row
// when a head with any model is open. With the company parameter "CONTROLLO SOLO ALIAS APERTO
// A LISTINO" at "1" (added with "0" when missing) only the alias is looked for, and its grid is
// used. Kinds 0 and 1 come by family, then model.
void ElencoFamiglieModelliAlias(TKLGestoreConnessioni* PGestoreConnessioni, const std::string& Pc_listino,
                                const std::string& Pc_articolo, const std::string& Pc_articolo_alias,
                                rtl::TDateTime Pdt_listino, int PCostruzione,
                                TW9comListaFamiglieModelli& PLista);

// The families and models of the article's grid (models not cancelled): kind 0 by the model's
// order, then model; kind 1 the rows of the neutral model, by family; kind 2 the neutral row.
void ElencoFamiglieModelliArticolo(TKLGestoreConnessioni* PGestoreConnessioni, const std::string& Pc_articolo,
                                   int PCostruzione, TW9comListaFamiglieModelli& PLista);

// The code and description of the value of the number Pn_valore (as text) in category
// Pc_categoria of a numeric group; both empty when there is none. The text is read as formulas
// read numbers ("." as the decimal separator, an optional exponent, blanks around) and the
// number is looked for; a text that is no number, the empty one included, has no value and
// sends nothing. Database errors propagate.
void TrovaValoreDaNumero(TKLGestoreConnessioni* PGestoreConnessioni, const std::string& Pc_categoria,
                         const std::string& Pn_valore, std::string& Pc_valore, std::string& Pds_valore);

// TrovaValoreDaNumero; when there is no value, creates it (see the top of this file) and
// returns its code and description: the category's formato_ds_valore with its first
// "@n_valore" replaced by Pn_valore (empty without a format); the value stores the number. A
// text that is no number (empty too) raises 100047 "'<text>' IS NOT A NUMBER" before anything
// is sent; a category without a group and an extended-codes parameter that is not an integer
// raise 100047 before anything is written. Inside a transaction the caller opened, the creation
// joins it (and the caller's rollback undoes it).
void TrovaOCreaValoreNumerico(TKLGestoreConnessioni* PGestoreConnessioni, const std::string& Pc_categoria,
                              const std::string& Pn_valore, std::string& Pc_valore, std::string& Pds_valore);

// The number of value Pc_valore of group Pc_gruppo_categoria, as text; empty when the value
// does not exist (or has no number). Database errors propagate.
void NumeroDaValore(TKLGestoreConnessioni* PGestoreConnessioni, const std::string& Pc_gruppo_categoria,
                    const std::string& Pc_valore, std::string& Pn_valore);
