// The element's containers, internal ids and warehouse code.
#include "automation/TW9comElemento.h"

void TW9comElemento::SetDatiCodiceMagazzino(const std::string& Pc_articolo, const std::string& Pc_scheda,
                                            const std::string& Pc_codice_magazzino,
                                            const std::string& Pds_estesa_magazzino,
                                            const std::string& Pds_aggiuntiva_magazzino) {
    Fc_articolo = Pc_articolo;
    Fc_scheda = Pc_scheda;
    Fc_codice_magazzino = Pc_codice_magazzino;
    Fds_estesa_magazzino = Pds_estesa_magazzino;
    Fds_aggiuntiva_magazzino = Pds_aggiuntiva_magazzino;
    FCodiceMagazzinoLetto = true;
}
