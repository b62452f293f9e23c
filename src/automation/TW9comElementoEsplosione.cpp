// The element's explosion front.
#include "automation/TW9comElemento.h"

#include "automation/TW9comGestoreBase.h"

std::string TW9comElemento::GetMagazzinoEsplosione() {
    if (Fc_magazzino_esplosione != "*") return Fc_magazzino_esplosione;
    if (Fc_magazzino_cliente.empty())
        Fc_magazzino_cliente = FGestore->GetMagazzinoCliente(Fc_marchio, Fc_cliente);
    if (!Fc_magazzino_cliente.empty() && Fc_magazzino_cliente != "*") return Fc_magazzino_cliente;
    return "*";
}
