/*
 * Prepares the two queries that read the atoms of an inclusion/exclusion rule, one for rules on
 * category values and one for rules on dimensions. Both go from the rule number through a link
 * table to the atom heads, then to the rows of each head, so head columns repeat on every row. The
 * constructor ties the query to the connection, and LoadDati then sets up the fields, the text and
 * the rule number, without opening the query. Validity dates are returned and not filtered on, so
 * choosing the heads valid at a date is left to the code that reads the rows.
 */
#include "dressing/TGIEValoriDA.h"

#include "core/KLDatabase.h"
#include "platform/data/SqlCatalog.h"

namespace {

// Heads with equal gruppo_inclus_esclus, and the atoms of a head, come in a stated order:
// the outcome of a rule depends on which head is met first.
const char* const SqlValori = KL_SQL(
    "SELECT inc_esc_varianti_atomi_testa_val.n_inc_esc_atomica, "
    "inc_esc_varianti_atomi_testa_val.c_famiglia_inclusione, "
    "inc_esc_varianti_atomi_testa_val.c_modello_inclusione, "
    "inc_esc_varianti_atomi_testa_val.fg_inclus_esclus, inc_esc_varianti_atomi_testa_val.c_listino, "
    "inc_esc_varianti_atomi_testa_val.c_articolo, inc_esc_varianti_atomi_testa_val.c_griglia_varianti, "
    "inc_esc_varianti_atomi_riga_val.c_categoria, inc_esc_varianti_atomi_riga_val.c_valore, "
    "inc_esc_varianti_atomi_riga_val.c_gruppo_categoria, valori.fg_significativo, "
    "inc_esc_varianti_atomi_riga_val.fg_operatore_not, valori.fg_tecnico, "
    "inc_esc_varianti_atomi_testa_val.dt_inizio_validita, inc_esc_varianti_atomi_testa_val.dt_fine_validita "
    "FROM inc_esc_varianti_riga_val, inc_esc_varianti_atomi_testa_val, inc_esc_varianti_atomi_riga_val, "
    "valori "
    "WHERE inc_esc_varianti_riga_val.n_inc_esc = :n_inc_esc   "
    "AND inc_esc_varianti_atomi_testa_val.n_inc_esc_atomica = inc_esc_varianti_riga_val.n_inc_esc_atomica   "
    "AND inc_esc_varianti_atomi_riga_val.n_inc_esc_atomica = "
    "inc_esc_varianti_atomi_testa_val.n_inc_esc_atomica   "
    "AND valori.c_gruppo_categoria = inc_esc_varianti_atomi_riga_val.c_gruppo_categoria   "
    "AND valori.c_valore = inc_esc_varianti_atomi_riga_val.c_valore "
    "ORDER BY inc_esc_varianti_riga_val.gruppo_inclus_esclus DESC , "
    "inc_esc_varianti_riga_val.n_inc_esc_atomica, "
    "inc_esc_varianti_atomi_riga_val.c_categoria, inc_esc_varianti_atomi_riga_val.c_gruppo_categoria, "
    "inc_esc_varianti_atomi_riga_val.c_valore ");

// The joins are inner, so a head without dimension rows does not appear. Rows come by head number,
// then n_progressivo: heads 7 and 12 with two rows each arrive as 7/1, 7/2, 12/1, 12/2, so a
// reader can detect a new head when n_inc_esc_atomica changes.
const char* const SqlDimValori =
    KL_SQL("SELECT inc_esc_dim_atomi_testa_val.n_inc_esc_atomica, inc_esc_dim_atomi_testa_val.c_famiglia, "
           "inc_esc_dim_atomi_testa_val.c_modello, inc_esc_dim_atomi_testa_val.fg_inclus_esclus, "
           "inc_esc_dim_atomi_testa_val.c_articolo, inc_esc_dim_atomi_testa_val.c_griglia_varianti, "
           "inc_esc_dim_atomi_testa_val.dt_inizio_validita, inc_esc_dim_atomi_testa_val.dt_fine_validita, "
           "inc_esc_dim_atomi_riga_val.n_progressivo, inc_esc_dim_atomi_riga_val.fg_tipo_dimensione, "
           "inc_esc_dim_atomi_riga_val.n_dim, inc_esc_dim_atomi_riga_val.fg_tipo_operatore "
           "FROM inc_esc_dim_riga_val, inc_esc_dim_atomi_testa_val, inc_esc_dim_atomi_riga_val "
           "WHERE inc_esc_dim_riga_val.n_inc_esc = :n_inc_esc   "
           "AND inc_esc_dim_atomi_testa_val.n_inc_esc_atomica = inc_esc_dim_riga_val.n_inc_esc_atomica   "
           "AND inc_esc_dim_atomi_riga_val.n_inc_esc_atomica = inc_esc_dim_atomi_testa_val.n_inc_esc_atomica "
           "ORDER BY inc_esc_dim_riga_val.n_inc_esc_atomica, inc_esc_dim_atomi_riga_val.n_progressivo ");

} // namespace

TGIEValoriDA::TGIEValoriDA(KLDatabase* PConnessionePrimaria) : TGIEValoriBE(PConnessionePrimaria) {
    FQuery.SetConnection(PConnessionePrimaria);
}

// Serves one load per object, because the text is appended to the query. In SqlValori the heads
// with the highest gruppo_inclus_esclus come first, and ties go by ascending head number. An atom
// row whose group and value are not in valori is dropped by the inner join, and a head left with
// no rows disappears with it.
void TGIEValoriDA::LoadDati(int Pn_inc_esc) {
    CreaFields(&FQuery);
    FQuery.SQL.Add(SqlValori);
    // Has to follow the Add above, since the parameter is found by the name in the text.
    FQuery.ParamByName("n_inc_esc")->SetAsInteger(Pn_inc_esc);
}

TGIEDimValoriDA::TGIEDimValoriDA(KLDatabase* PConnessionePrimaria) : TGIEDimValoriBE(PConnessionePrimaria) {
    FQuery.SetConnection(PConnessionePrimaria);
}

// Follows the same steps as the value reader, with the same limit of one load per object; a rule
// number without atoms gives an empty result, not an error.
void TGIEDimValoriDA::LoadDati(int Pn_inc_esc) {
    CreaFields(&FQuery);
    FQuery.SQL.Add(SqlDimValori);
    FQuery.ParamByName("n_inc_esc")->SetAsInteger(Pn_inc_esc);
}
