/*
 * Keeps a separate connection to the archive database that the newest row of versioni names.
 * Setactive drives it: opening looks the destination up when its names are unknown, builds the
 * connection in a local object and stores it only once it is open, so FActivate and db_destination
 * change together. The primary connection must be open beforehand, since it supplies the table,
 * the engine kind and, for an embedded engine, the folder. Credentials start as company parameters
 * and can be replaced from the configuration file.
 */
#include "core/TKLCollegaDatabase.h"

#include "core/KLCifratura.h"
#include "core/KLExcW9.h"
#include "core/KLFileIni.h"
#include "core/TKLGesDatiAziendali.h"
#include "core/TKLGestoreConnessioni.h"
#include "core/TQueryW9.h"
#include "platform/data/SqlCatalog.h"
#include "platform/rtl/IniFile.h"
#include "platform/rtl/StringList.h"
#include "platform/rtl/Strings.h"

#include <filesystem>
#include <stdexcept>

namespace {

// Where the archive file of an embedded installation is: beside the primary file, under a
// plain file name only.
std::string FileArchivio(const KLDatabase& primaria, const std::string& nome) {
    if (nome == "." || nome == ".." || nome.find_first_of("/\\") != std::string::npos ||
        nome.find('\0') != std::string::npos)
        throw std::runtime_error("Nome del database di archiviazione non valido: '" + nome + "'");
    // With a primary file /dati/kelo.db and the name arc.db this gives /dati/arc.db; a primary
    // file without a folder gives a relative path.
    return (std::filesystem::path(primaria.Params().initialFileName).parent_path() / nome).string();
}

} // namespace

TKLCollegaDatabase::~TKLCollegaDatabase() {
    Chiudi();
}

void TKLCollegaDatabase::Solleva(const std::exception& e) const {
    // Only the text of e survives here, not its type or number.
    throw KLExcW9(FGestoreConnessioni->ConnessionePrimaria(), FGestoreConnessioni->KLGesAPPENV(), ClassName,
                  100047, {std::string(e.what())});
}

void TKLCollegaDatabase::KLLeggiDestinazione() {
    try {
        TKLGesDatiAziendali* dati = FGestoreConnessioni->KLGesDatiAziendali();
        std::string user = dati->GetDBUser();
        std::string password = dati->GetDBPasswordStorico();
        TQueryW9 query;
        query.SetConnection(FGestoreConnessioni->ConnessionePrimaria());
        query.SQL.Add(KL_SQL_PART("select TOP 1 server_db_archiviazione_rif, db_archiviazione_rif"));
        query.SQL.Add(KL_SQL_PART("from versioni"));
        // The version parts are compared as numbers: as text, "10" would sort below "9" and an
        // older row could be picked.
        query.SQL.Add(
            KL_SQL_PART("order by CAST(c_main AS INT) DESC, CAST(c_minor AS INT) DESC, CAST(c_maint AS "
                        "INT) DESC, CAST(c_build AS INT) DESC"));
        KL_SQL_SAMPLE(
            "select TOP 1 server_db_archiviazione_rif, db_archiviazione_rif\nfrom versioni\norder by "
            "CAST(c_main AS INT) DESC, CAST(c_minor AS INT) DESC, CAST(c_maint AS INT) DESC, "
            "CAST(c_build AS INT) DESC");
        query.Open();
        std::string server, database;
        if (!query.Eof()) {
            server = query.FieldByName("server_db_archiviazione_rif")->AsString();
            database = query.FieldByName("db_archiviazione_rif")->AsString();
        }
        // An empty name would be found in any alias line, so the lookup runs only when both are
        // known.
        if (!server.empty() && !database.empty()) {
            std::string aliasUser, aliasPassword;
            KLCredenzialiAlias(server, database, aliasUser, aliasPassword);
            if (!aliasUser.empty()) user = aliasUser;
            if (!aliasPassword.empty()) password = aliasPassword;
        }
        // The members are assigned last, so a failure above leaves the previous destination whole.
        destination_Server_Name = server;
        db_destination_Name = database;
        destination_uid = user;
        destination_pwd = password;
    } catch (const std::exception& e) {
        Solleva(e);
    }
}

void TKLCollegaDatabase::Setactive(bool Value) {
    if (Value == FActivate) return;
    if (Value)
        Apri();
    else
        Chiudi();
}

void TKLCollegaDatabase::Apri() {
    // The names outlive Chiudi, so reopening reuses them and the credentials held then.
    // Credentials set before the first opening are overwritten by this read.
    if (destination_Server_Name.empty() || db_destination_Name.empty()) KLLeggiDestinazione();
    try {
        // Without an archive named there is nothing to link: that is a failure, not an open link.
        if (destination_Server_Name.empty() || db_destination_Name.empty())
            throw std::runtime_error("Nessun database di archiviazione indicato in versioni");
        auto connessione = std::make_unique<KLDatabase>();
        connessione->FKLGesAPPENV = FGestoreConnessioni->KLGesAPPENV();
        const KLDatabase& primaria = *FGestoreConnessioni->ConnessionePrimaria();
        if (primaria.Params().kind == data::BackendKind::SQLite) {
            connessione->OpenFromSubParameters("", FileArchivio(primaria, db_destination_Name));
        } else {
            TKLGesDatiAziendali* dati = FGestoreConnessioni->KLGesDatiAziendali();
            connessione->ApriConnessione(destination_Server_Name, destination_uid, destination_pwd,
                                         KLNomeApplicazione, dati->GetAutenticazioneTrusted(),
                                         dati->GetLockTimeout(), dati->GetPacketSize(), db_destination_Name);
        }
        db_destination = std::move(connessione);
        FActivate = true;
    } catch (const KLExcW9&) {
        // Passes on unchanged with its own number; Solleva would keep only its text.
        throw;
    } catch (const std::exception& e) {
        Solleva(e);
    }
}

void TKLCollegaDatabase::Chiudi() {
    if (db_destination) db_destination->Close();
    db_destination.reset();
    FActivate = false;
}

void KLCredenzialiAlias(const std::string& Server, const std::string& Database, std::string& User,
                        std::string& Password) {
    // Cleared first, so that the early return below means "nothing given" to the caller.
    User.clear();
    Password.clear();
    const std::string path = KLTrovaFileIni();
    rtl::IniFile ini(path);
    if (!ini.SectionExists("KELOINITIALIZER_ALIAS")) return;
    // Only "mcbf", in any letter case, selects KLDecifraMcbf; any other value, the default
    // included, selects KLDecifraMccc.
    const std::string metodo = ini.ReadString("SICUREZZA", "MC", "???");
    rtl::StringList righe;
    ini.ReadSectionValues("KELOINITIALIZER_ALIAS", righe);
    const std::string server = rtl::UpperCase(Server);
    const std::string database = rtl::UpperCase(Database);
    static constexpr std::string_view kUser = "User ID=";
    static constexpr std::string_view kPassword = "Password=";
    for (int i = 0; i < righe.Count(); ++i) {
        const std::string& riga = righe.Strings(i);
        const std::string maiuscola = rtl::UpperCase(riga);
        const size_t posUser = riga.find(kUser);
        if (maiuscola.find(server) == std::string::npos || maiuscola.find(database) == std::string::npos ||
            posUser == std::string::npos)
            continue;
        // In "SRV;ARC;User ID=kelo;Password=xyz" posUser is 8, inizioUser 16 and posPassword 21,
        // so the user is 21 - 16 - 1 = 4 characters, "kelo". When "Password=" does not come after
        // inizioUser the user is empty, because the unsigned subtraction would wrap.
        const size_t inizioUser = posUser + kUser.size();
        const size_t posPassword = riga.find(kPassword);
        if (posPassword == std::string::npos) {
            User = riga.substr(inizioUser);
        } else {
            // The user ends at the separator just before "Password=".
            User = posPassword > inizioUser ? riga.substr(inizioUser, posPassword - inizioUser - 1) : "";
            const std::string cifrata = riga.substr(posPassword + kPassword.size());
            Password = rtl::LowerCase(metodo) == "mcbf" ? KLDecifraMcbf(cifrata) : KLDecifraMccc(cifrata);
        }
    }
    if (User.empty()) User = ini.ReadString("DB", "User", "sa");
    if (Password.empty()) {
        Password = ini.ReadString("DB", "Password", "");
        if (ini.ReadString("SICUREZZA", "Criptato", "0") != "0") Password = KLDecifraConIni(path, Password);
    }
}
