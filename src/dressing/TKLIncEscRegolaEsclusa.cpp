#include "dressing/TKLIncEscRegolaEsclusa.h"

TKLIncEscRegolaEsclusa::TKLIncEscRegolaEsclusa(const DressingRuleRecord& PRiga)
    : Fn_id_regola(PRiga.n_id), Fc_gruppo_vestizione(PRiga.c_gruppo_vestizione),
      Fc_famiglia_contenitore(PRiga.c_famiglia_contenitore),
      Fc_modello_contenitore(PRiga.c_modello_contenitore),
      Fc_griglia_varianti_contenitore(PRiga.c_griglia_varianti_contenitore),
      Fc_gruppo_vestizione_contenitore(PRiga.c_gruppo_vestizione_contenitore),
      Fc_articolo_contenitore(PRiga.c_articolo_contenitore) {}
