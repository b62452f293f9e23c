#pragma once
// The configurator hub of one root object: made on the root object's connection manager at the
// first connect or authentication, it carries the user, password and sales channel named by the
// caller, runs the SQL pass-through and empties what it holds on Reset.
//
// This is the hub's first part: the element registry, the caches, the price, print, dressing and
// delivery-date objects join it with the engines they belong to.
#include "core/TObjectW9.h"

#include <string>

class TQueryW9;

class TW9comGestore : public TObjectW9MTest {
public:
    static constexpr const char* ClassName = "TW9comGestore";
    // Catalogue message "@1" used to record a failed operation.
    static constexpr int MessaggioErroreMetodo = 100047;

    explicit TW9comGestore(TKLGestoreConnessioni* PGestoreConnessioni);
    ~TW9comGestore() override;
    TW9comGestore(const TW9comGestore&) = delete;
    TW9comGestore& operator=(const TW9comGestore&) = delete;

    // The SQL pass-through: the caller's text run as given, with no parameters, on the primary
    // connection; the rows as an XML data packet (automation/DataPacket.h). A failure is
    // recorded on the message stack, the stack is written to the error log, and the failure is
    // raised again unchanged.
    std::string GetSQLResult(const std::string& PSQLtext);
    // The XML data packet of an open query (every row from the first).
    std::string GetXMLDaQuery(TQueryW9& PQuery);

    // Drops what the hub holds: the reference caches of the connection manager, the element id
    // counter and the message stack of the application environment.
    void Reset();

    // Writes the message stack of the application environment to the error log.
    void SvuotaLog();

    const std::string& c_utente_kelo() const { return Fc_utente_kelo; }
    void Setc_utente_kelo(const std::string& value) { Fc_utente_kelo = value; }
    const std::string& password_kelo() const { return Fpassword_kelo; }
    void Setpassword_kelo(const std::string& value) { Fpassword_kelo = value; }
    const std::string& c_canale() const { return Fc_canale; }
    void Setc_canale(const std::string& value);

    int n_id_esploso() const { return Fn_id_esploso; }
    // Increments the element id counter and returns the new value (the first id is 1).
    int NuovoIdElemento() { return ++Fn_id_esploso; }

private:
    int Fn_id_esploso = 0;
    std::string Fc_utente_kelo = "*";
    std::string Fpassword_kelo;
    std::string Fc_canale = "*";
};
