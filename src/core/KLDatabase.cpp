#include "core/KLDatabase.h"

#include "core/KLAPPENV.h"
#include "core/KLCifratura.h"
#include "core/KLFileIni.h"
#include "core/KLMessaggio.h"
#include "core/KLQueryTimeOut.h"
#include "core/KLUtilita.h"
#include "platform/data/DataError.h"
#include "platform/data/SqlCatalog.h"
#include "platform/rtl/IniFile.h"

#include <string>
#include <vector>

std::string KLNomeApplicazione = "VASK_KELO_ZEZODARAZA";

namespace {

// Default host of key "ServerName".
constexpr const char* kDefaultServer = "localhost";

// The tables of the main file that a session reads as it connects: the versions, the company
// parameters, the users with their rights and log settings, the messages, the currencies, the
// forms' customisations and the dressing's settings. An embedded database without one of them is
// not whole: its connect is refused before anything is written, instead of failing on the table.
const std::vector<std::string>& TablesReadAtConnect() {
    static const std::vector<std::string> tables = {"versioni",
                                                    "tab_valori_aziendali",
                                                    "tab_utenti",
                                                    "tab_utenti_abilitazioni",
                                                    "tab_messaggi",
                                                    "settaggio_log",
                                                    "customize_form_array",
                                                    "tab_valute",
                                                    "tab_impostazione_vestizione",
                                                    "tab_impostazione_vestizione_catalogo"};
    return tables;
}

} // namespace

std::string KLDatabase::LinguaMessaggi() const {
    return FKLGesAPPENV != nullptr ? FKLGesAPPENV->LinguaMessaggi() : KLLinguaCompilata;
}

KLDatabase::KLDatabase() {
    AfterConnect = [this](data::Connection&) { DoAfterConnect(); };
    afterConnectInstalled_ = true;
}

KLDatabase::~KLDatabase() = default;

std::string KLDatabase::ConnectStringForLog() const {
    return DescribeForLog();
}

void KLDatabase::ApriConnessione(const std::string& server, const std::string& user,
                                 const std::string& password, const std::string& applicationName,
                                 bool trusted, int lockTimeout, int packetSize, const std::string& database) {
    OpenServer(server, user, password, applicationName, trusted, lockTimeout, packetSize, database,
               KLQueryTimeOut);
}

void KLDatabase::OpenServer(const std::string& server, const std::string& user, const std::string& password,
                            const std::string& applicationName, bool trusted, int lockTimeout, int packetSize,
                            const std::string& database, int commandTimeout) {
    Close();
    data::ConnectionParams& p = Params();
    p = data::ConnectionParams{};
    p.kind = data::BackendKind::Odbc;
    p.server = server;
    p.database = database;
    p.userName = user;
    p.password = password;
    p.applicationName = applicationName;
    p.loginPrompt = false;
    p.quotedIdentifier = false;
    p.workstationId = KLNomeComputer(LinguaMessaggi());
    p.language = "us_english";
    p.packetSize = packetSize;
    p.lockTimeout = lockTimeout;
    p.trusted = trusted;
    p.commandTimeout = commandTimeout;
    // The ODBC backend builds the connect string from these parameters.
    Open();
    if (!AfterConnect) ImpostaAnsiWarnings(*this);
}

void KLDatabase::ImpostaAnsiWarnings(data::Connection& connection) {
    // SQL Server only (by the driver's DBMS name); elsewhere nothing is sent.
    if (!connection.IsSqlServer()) return;
    try {
        connection.ExecSQL(KL_SQL("SET ANSI_WARNINGS OFF"));
    } catch (const data::EDatabaseError& e) {
        throw data::EConnectionError(data::ConnectFailureText(connection.Params(), e.what()), e.NativeCode());
    }
}

void KLDatabase::DoAfterConnect() {
    ImpostaAnsiWarnings(*this);
    if (OnLocalReconnect) OnLocalReconnect();
}

void KLDatabase::OpenFromIniFile(const std::string& PApplicationName, const std::string& PPathKeloIni) {
    Close();
    rtl::IniFile ini(PPathKeloIni);
    int packetSize = ini.ReadInteger("DB", "PacketSize", 4096);
    int lockTimeout = ini.ReadInteger("DB", "LockTimeout", 300000);
    std::string server, database, user, password;
    bool trusted;
    if (KLdbregdbDaKeloIni) {
        database = ini.ReadString("DB", "DatabaseFisico", "sqlskelo");
        user = ini.ReadString("DB", "User", "sa");
        server = ini.ReadString("DB", "ServerName", kDefaultServer);
        trusted = ini.ReadString("DB", "Trusted", "0") == "1";
        std::string stored = ini.ReadString("DB", "Password", "");
        if (ini.ReadString("SICUREZZA", "Criptato", "0") != "0")
            password = KLDecifraConIni(PPathKeloIni, stored);
        else
            password = stored;
    } else {
        server = KLdbregdbServerName;
        database = KLdbregdbDatabaseName;
        user = KLdbregdbUserName;
        password = KLdbregdbPassword;
        trusted = KLdbregdbAutenticazioneTrusted;
    }
    // The command time-out the session is given from the same file once connected.
    const int commandTimeout = ComputeQueryTimeOut(ini.ReadInteger("DB", "QueryTimeOut", 300), lockTimeout);
    OpenServer(server, user, password, PApplicationName, trusted, lockTimeout, packetSize, database,
               commandTimeout);
}

void KLDatabase::OpenFromParameters(const std::string& PServer, const std::string& PUser,
                                    const std::string& PPassword, const std::string& PDatabase,
                                    int PPacketSize, int PLockTimeout, bool PAutenticazioneTrusted,
                                    const std::string& PApplicationName) {
    ApriConnessione(PServer, PUser, PPassword, PApplicationName, PAutenticazioneTrusted, PLockTimeout,
                    PPacketSize, PDatabase);
}

void KLDatabase::OpenFromConnection(const KLDatabase* PConnection, const std::string& PApplicationName) {
    if (!PConnection) throw data::EConnectionError("No connection to copy the parameters from");
    const data::ConnectionParams& other = PConnection->Params();
    if (other.kind == data::BackendKind::SQLite) {
        // The other connection is the embedded database: open the same file.
        Close();
        Params() = other;
        Params().applicationName = PApplicationName;
        Open();
        if (!AfterConnect) ImpostaAnsiWarnings(*this);
        return;
    }
    ApriConnessione(other.server, other.userName, other.password, PApplicationName, other.trusted,
                    other.lockTimeout, other.packetSize, other.database);
}

void KLDatabase::OpenFromSubParameters(const std::string& ConnectString, const std::string& InitilaFileName) {
    Close();
    data::ConnectionParams& p = Params();
    bool trusted = p.trusted; // the authentication kind is left as it was
    p = data::ConnectionParams{};
    p.kind = data::BackendKind::SQLite;
    p.connectString = ConnectString;
    p.applicationName = KLNomeApplicazione;
    p.loginPrompt = false;
    p.quotedIdentifier = false;
    p.workstationId = KLNomeComputer(LinguaMessaggi());
    p.language = "us_english";
    p.packetSize = 4096;
    p.lockTimeout = 300000;
    p.initialFileName = InitilaFileName;
    p.wholeDatabase = true; // a session works on a made database only
    p.tablesReadAtConnect = TablesReadAtConnect();
    p.trusted = trusted;
    Open();
    if (!AfterConnect) ImpostaAnsiWarnings(*this);
}

void KLDatabase::Loaded() {
    try {
        if (!Connected()) Open();
    } catch (const std::exception&) {
        std::string path;
        KLTrovaFileIni(KLNomeFileIni, path);
        OpenFromIniFile(KLNomeApplicazione, path);
    }
}
