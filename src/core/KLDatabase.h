#pragma once
// The system's database connection. Opened from the configuration file, from
// explicit parameters, from another connection (SQL Server through ODBC), or
// from a connect string and an initial file name (the embedded SQLite file).
// Every connect to SQL Server runs "SET ANSI_WARNINGS OFF" once; on any other
// database (the embedded SQLite file, another ODBC driver) nothing is sent.
#include "platform/data/Connection.h"

#include <functional>
#include <string>

// Process-wide application name announced by every connection.
extern std::string KLNomeApplicazione;

class KLAPPENV;

class QVDatabase : public data::Connection {};

class KLDatabase : public QVDatabase {
public:
    KLDatabase();
    ~KLDatabase() override;

    bool FLinguaggioModificato = false;
    // The environment whose user's language the connection's own messages use (the
    // connection manager that creates the connection sets it; none: compiled texts).
    KLAPPENV* FKLGesAPPENV = nullptr;
    std::string KLdbregdbServerName;
    std::string KLdbregdbDatabaseName;
    std::string KLdbregdbUserName;
    std::string KLdbregdbPassword;
    bool KLdbregdbDaKeloIni = true;
    bool KLdbregdbAutenticazioneTrusted = false;
    std::function<void()> OnLocalReconnect;

    void OpenFromIniFile(const std::string& PApplicationName, const std::string& PPathKeloIni);
    void OpenFromParameters(const std::string& PServer, const std::string& PUser,
                            const std::string& PPassword, const std::string& PDatabase, int PPacketSize,
                            int PLockTimeout, bool PAutenticazioneTrusted,
                            const std::string& PApplicationName);
    void OpenFromConnection(const KLDatabase* PConnection, const std::string& PApplicationName);
    // Local database: the connect string as given and the database file.
    void OpenFromSubParameters(const std::string& ConnectString, const std::string& InitilaFileName);
    // Opens from the configuration file found by the ini locator when the
    // current parameters fail (the after-streaming fall-back).
    void Loaded();

    // The connection's requests of its own (its first statements, its transactions) are given the
    // process-wide command time-out (KLQueryTimeOut).
    void ApriConnessione(const std::string& server, const std::string& user, const std::string& password,
                         const std::string& applicationName, bool trusted, int lockTimeout, int packetSize,
                         const std::string& database);
    // A failure of the start-up statement fails the connect, naming the server.
    void ImpostaAnsiWarnings(data::Connection& connection);
    void DoAfterConnect();

    // The connect string of the current parameters as the backend builds it
    // (driver, server and port, client character set), password masked.
    std::string ConnectStringForLog() const;

    // Language of the connection's own messages: the environment's, else the compiled texts.
    std::string LinguaMessaggi() const;

private:
    // ApriConnessione with the command time-out of the connection's own requests.
    void OpenServer(const std::string& server, const std::string& user, const std::string& password,
                    const std::string& applicationName, bool trusted, int lockTimeout, int packetSize,
                    const std::string& database, int commandTimeout);

    bool afterConnectInstalled_ = false;
};
