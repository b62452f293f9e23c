#pragma once
// A customer of a brand (table clienti, keyed by customer number and brand): the shipping zone
// that serves the customer, and the customer's own warehouse.
//
// The caller sets the customer (SetNome) and the brand before asking; each question reads the
// customer's row with one query.
#include "core/TObjectW9.h"

#include <cstdint>
#include <string>

class TKLGesNomi : public TObjectW9MTest {
public:
    explicit TKLGesNomi(TKLGestoreConnessioni* PGestoreConnessioni) : TObjectW9MTest(PGestoreConnessioni) {}

    // Selects the customer by number.
    void SetNome(int32_t Nome) { FNome = Nome; }
    int32_t c_nome() const { return FNome; }
    const std::string& c_marchio() const { return FMarchio; }
    void Setc_marchio(const std::string& Value) { FMarchio = Value; }

    // Whether the customer has a row for the brand; when it has, its shipping zone becomes
    // c_zona_spedizione (which stays as it was otherwise).
    bool GetZonaSpedizioniMarchio();
    const std::string& c_zona_spedizione() const { return Fc_zona_spedizione; }
    void Setc_zona_spedizione(const std::string& Value) { Fc_zona_spedizione = Value; }

    // The customer's own warehouse for the brand; when the customer has none ("*" or no row),
    // the main warehouse of the company that owns the brand; "*" when the brand has no company.
    // Also kept in c_magazzino_cliente.
    std::string Get_magazzino_cliente();
    const std::string& c_magazzino_cliente() const { return Fc_magazzino_cliente; }
    void Setc_magazzino_cliente(const std::string& Value) { Fc_magazzino_cliente = Value; }

private:
    int32_t FNome = 0;
    std::string FMarchio;
    std::string Fc_zona_spedizione;
    std::string Fc_magazzino_cliente;
};
