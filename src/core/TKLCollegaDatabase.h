#pragma once
// The link to the ERP's archive database: a connection of its own, beside the manager's two,
// to the archive that table `versioni` names, opened and closed through `active`. The user and
// password are those of the company parameters unless the configuration file's alias section
// gives others for that server and database.
//
// On the embedded engine the archive is a second database file of this system in the folder
// of the primary connection's file, named as `versioni` names the archive database; a name
// that is not a plain file name (a folder, "..") is refused, so the table cannot send the
// connection to another place.
#include "core/KLDatabase.h"
#include "core/TObjectW9.h"

#include <memory>
#include <string>

class TKLCollegaDatabase : public TObjectW9MTest {
public:
    static constexpr const char* ClassName = "TKLCollegaDatabase";

    explicit TKLCollegaDatabase(TKLGestoreConnessioni* PGestoreConnessioni)
        : TObjectW9MTest(PGestoreConnessioni) {}
    ~TKLCollegaDatabase() override;
    TKLCollegaDatabase(const TKLCollegaDatabase&) = delete;
    TKLCollegaDatabase& operator=(const TKLCollegaDatabase&) = delete;

    bool active() const { return FActivate; }
    // True: reads where the archive is (when not known yet) and opens the connection; false:
    // closes and frees it. Every failure raises KLExcW9 100047 with its text and leaves the
    // link inactive and the connection closed.
    void Setactive(bool Value);

    // Reads the archive's server and database from `versioni` and its credentials: the company
    // parameters' user and archive password, each replaced by the alias section's when it gives
    // one. Raises KLExcW9 100047 with the failure's text.
    void KLLeggiDestinazione();

    const std::string& DatabaseName() const { return db_destination_Name; }
    const std::string& ServerName() const { return destination_Server_Name; }
    const std::string& destination_db_uid() const { return destination_uid; }
    void Setdestination_db_uid(const std::string& Value) { destination_uid = Value; }
    const std::string& destination_db_pwd() const { return destination_pwd; }
    void Setdestination_db_pwd(const std::string& Value) { destination_pwd = Value; }
    KLDatabase* db_destination_connection() const { return db_destination.get(); }

private:
    void Apri();
    void Chiudi();
    [[noreturn]] void Solleva(const std::exception& e) const;

    bool FActivate = false;
    std::string db_destination_Name;
    std::string destination_Server_Name;
    std::string destination_uid;
    std::string destination_pwd;
    std::unique_ptr<KLDatabase> db_destination;
};

// The user and password of the configuration file for a server and database: from the first
// to the last line of section "KELOINITIALIZER_ALIAS" that holds both names (in any letter case)
// and "User ID=", the user up to the separator before "Password=" and the password after it
// (deciphered as "SICUREZZA" "MC" says); what is still empty then comes from section "DB"
// ("User", default "sa"; "Password", deciphered when "SICUREZZA" "Criptato" is not "0"). Both
// stay empty when the file has no alias section.
void KLCredenzialiAlias(const std::string& Server, const std::string& Database, std::string& User,
                        std::string& Password);
