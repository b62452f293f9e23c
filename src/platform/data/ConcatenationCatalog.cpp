#include "platform/data/ConcatenationCatalog.h"

#include "platform/data/SqlCatalog.h"

namespace data::catalog {

const char* const kCombinationConditionCount = KL_SQL_PART(
    "(select count(DISTINCT R.c_categoria + R.c_gruppo_categoria + CASE WHEN R.fg_in_or = 1 THEN :c_neutra "
    "ELSE R.c_valore END) from delta_punti_comb_righe R where R.c_listino = DPCR.c_listino AND R.c_articolo "
    "= DPCR.c_articolo AND  R.c_famiglia = DPCR.c_famiglia AND R.c_modello = DPCR.c_modello AND R.n_gruppo "
    "= DPCR.n_gruppo )");

} // namespace data::catalog
