#pragma once
// A customer of a brand (table clienti, keyed by customer number and brand): the warehouse that
// serves the customer.
#include "core/TObjectW9.h"

#include <cstdint>
#include <string>

class TKLGesNomi : public TObjectW9MTest {
public:
    explicit TKLGesNomi(TKLGestoreConnessioni* PGestoreConnessioni) : TObjectW9MTest(PGestoreConnessioni) {}

    // Selects the customer by number.
    void SetNome(int32_t Pc_nome) { Fc_nome = Pc_nome; }
    int32_t c_nome() const { return Fc_nome; }
    std::string Marchio = "*";

    // The customer's own warehouse for the brand; when the customer has none ("*" or no row),
    // the main warehouse of the company that owns the brand; "*" when neither gives one. Also
    // kept in c_magazzino_cliente.
    std::string Get_magazzino_cliente();
    const std::string& c_magazzino_cliente() const { return Fc_magazzino_cliente; }

private:
    int32_t Fc_nome = 0;
    std::string Fc_magazzino_cliente = "*";
};
