// The connect-time reading of the configuration file (and of the installation table
// `versioni`), and the time limit of plug-in programs.
#include "core/TKLGesDatiAziendali.h"

#include "core/KLAPPENV.h"
#include "core/KLCifratura.h"
#include "core/KLDatabase.h"
#include "core/KLExcW9.h"
#include "core/KLQueryTimeOut.h"
#include "core/KLUtilita.h"
#include "platform/data/SqlCatalog.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/IniFile.h"
#include "platform/rtl/NumberText.h"
#include "platform/rtl/Strings.h"

#include <cstdlib>
#include <filesystem>

namespace {

// Loads at connect the settings that come from the configuration file, falls back on the company
// parameters table for the report folders, and reads the newest row of `versioni`.
// InizializzaOggetti drives it: it checks the file, forgets what the previous database had
// supplied, reads the settings, then runs Init and LeggiVersioni. These steps query through
// FDatabase, so the connection has to be usable beforehand. Last, the file's text is kept in a
// copy whose database passwords are enciphered. The plug-in limit starts from the environment and
// can be replaced by the file.
constexpr const char* ClasseOggetto = "TKLGesDatiAziendali";

// Default of "DB" "ServerName": the local host.
constexpr const char* ServerPredefinito = "localhost";

// The log folder of the configuration file ("%appdata%\Ombrix\Kelo"): variables
// expanded, folders separated by "/", ending with "/".
bool IsSectionLine(const std::string& riga, std::string& nome) {
    const std::string t = rtl::Trim(riga);
    // The size test comes first because front() on an empty string is undefined. On false, nome
    // keeps its previous content.
    if (t.size() < 2 || t.front() != '[') return false;
    const auto fine = t.find(']');
    if (fine == std::string::npos) return false;
    // Text after the bracket is ignored and inner blanks are dropped: " [ DB ] x" gives "DB".
    nome = rtl::Trim(t.substr(1, fine - 1));
    return true;
}

// The configuration text with the database passwords enciphered: when the file
// keeps them in clear ("Criptato" "0"), this copy holds them enciphered with
// "mcbf" and says so in section "SICUREZZA", so reading the copy gives the same
// passwords.
std::string IniTextWithoutClearPasswords(const std::string& testo, bool criptato) {
    if (criptato) return testo;
    // One CR LF anywhere selects CR LF for the added lines; the lines already there keep their own
    // breaks.
    const bool crlf = testo.find("\r\n") != std::string::npos;
    const char* eol = crlf ? "\r\n" : "\n";
    std::string risultato;
    std::string sezione;
    bool sicurezzaTrovata = false;
    // Lines added at the end of the text or of a section start on a line of their own.
    auto aggiungi = [&](const std::string& righe) {
        if (!risultato.empty() && risultato.back() != '\n' && risultato.back() != '\r') risultato += eol;
        risultato += righe;
    };
    // Writes the two keys that declare the encipherment at the end of a "SICUREZZA" section. It
    // tests the section being left, so it has to run before sezione takes the next name, and once
    // more after the last line, since no header follows the final section.
    auto chiudiSicurezza = [&] {
        if (rtl::SameText(sezione, "SICUREZZA")) aggiungi(std::string("Criptato=1") + eol + "MC=mcbf" + eol);
    };
    // Lines end where the configuration reader ends them (CR LF, LF or a lone CR).
    for (const rtl::TextLine& linea : rtl::SplitLines(testo)) {
        const std::string riga(linea.text);
        std::string nome;
        if (IsSectionLine(riga, nome)) {
            chiudiSicurezza();
            sezione = nome;
            if (rtl::SameText(sezione, "SICUREZZA")) sicurezzaTrovata = true;
            risultato += riga;
            risultato += linea.lineBreak;
            continue;
        }
        const auto uguale = riga.find('=');
        const std::string chiave =
            uguale == std::string::npos ? std::string() : rtl::Trim(riga.substr(0, uguale));
        // The old values are dropped together with their line breaks, because chiudiSicurezza
        // writes the new ones; keeping both would leave the section with two contradictory
        // "Criptato" keys.
        if (rtl::SameText(sezione, "SICUREZZA") &&
            (rtl::SameText(chiave, "Criptato") || rtl::SameText(chiave, "MC")))
            continue;
        // A match on either key implies that '=' was found, since a line without it has an empty
        // chiave, so uguale is a valid position here. The value is trimmed before it is enciphered
        // and the key is rewritten without blanks: "Password = abc" becomes "Password=" followed
        // by the enciphered "abc".
        if (rtl::SameText(sezione, "DB") &&
            (rtl::SameText(chiave, "Password") || rtl::SameText(chiave, "PasswordStorico")))
            risultato += chiave + "=" + EncipherMcbf(rtl::Trim(riga.substr(uguale + 1)));
        else
            risultato += riga;
        risultato += linea.lineBreak;
    }
    chiudiSicurezza();
    // Without the section, a reader of the copy would take "Criptato" as "0" and use the
    // enciphered passwords as if they were clear.
    if (!sicurezzaTrovata) aggiungi(std::string("[SICUREZZA]") + eol + "Criptato=1" + eol + "MC=mcbf" + eol);
    return risultato;
}

} // namespace

// Reads one parameter of group "*", program "*" straight from the table, neither consulting nor
// filling the cache and inserting nothing. InizializzaOggetti needs this because it looks for the
// report folders before Init has reloaded the parameters. A missing row gives an empty text.
std::string TKLGesDatiAziendali::LeggiValoreDiretto(const std::string& Dato) {
    TQueryW9 q;
    q.SetConnection(FDatabase);
    q.SQL.Add(KL_SQL("SELECT valore FROM tab_valori_aziendali WHERE c_gruppo_utenti = "
                     ":c_gruppo_utenti  AND c_programma = "
                     ":c_programma  AND dato = :dato "));
    q.ParamByName("c_gruppo_utenti")->SetAsAnsiString("*");
    q.ParamByName("c_programma")->SetAsAnsiString("*");
    q.ParamByName("dato")->SetAsAnsiString(Dato);
    q.Open();
    return q.IsEmpty() ? std::string() : FieldText(q, "valore");
}

void TKLGesDatiAziendali::InizializzaOggetti(bool /*ControlloPATCH*/, bool /*PControllaUtenti*/,
                                             bool PControllaIniFile, bool /*PControllaCRUFLU*/,
                                             const std::string& PPathKeloIni) {
    std::error_code ec;
    // With the error code overload, a path that cannot be examined counts as not existing instead
    // of raising a filesystem exception.
    const bool esiste = !PPathKeloIni.empty() && std::filesystem::is_regular_file(PPathKeloIni, ec);
    // Checked before anything is changed, so a connect refused here leaves the earlier settings
    // and cached values as they were. When PControllaIniFile is false, the connect goes on without
    // a file.
    if (PControllaIniFile && !esiste)
        throw KLExcW9(FDatabase, FKLGesAPPENV, ClasseOggetto, 100047,
                      {"Kelo.ini non trovato.\nConnessione Database Impossibile."});
    DimenticaDatiLetti();

    const rtl::IniFile ini(esiste ? PPathKeloIni : std::string());
    PathLog = ExpandIniFolder(ini.ReadString("DESTINAZIONE_LOG", "Path", "%appdata%\\Ombrix\\Kelo"));
    GiorniLatenzaLog = ini.ReadString("DESTINAZIONE_LOG", "GiorniLatenza", "7");
    ReportPath = ini.ReadString("APP", "Path", "");
    if (ReportPath.empty()) ReportPath = LeggiValoreDiretto("ReportPath");
    // The default is ReportPath as settled just above, so a folder found in the table also serves
    // here when "PathGF" is absent.
    ReportPathGF = ini.ReadString("APP", "PathGF", ReportPath);
    // The key is written with a trailing blank in the configuration files; keys
    // are compared trimmed.
    ReportPersonalizzatiPath = ini.ReadString("APP", "ReportPersonalizzatiPath", "");
    if (ReportPersonalizzatiPath.empty())
        ReportPersonalizzatiPath = LeggiValoreDiretto("ReportPathPersonalizzati");
    {
        TQueryW9 q;
        q.SetConnection(FDatabase);
        // Only the first 26 characters of the version text are searched, so that a 2000 further
        // on, as in a build number or date, is not taken for the product's year. patindex returns
        // the position found, or 0 when there is none, hence the comparison with 0.
        q.SQL.Add(KL_SQL("select patindex('%2000%',substring(@@version,1,26)) "));
        q.Open();
        SQLVersion2000 = !q.IsEmpty() && q.Fields(0)->AsInteger() != 0;
    }
    BitmapPath = ini.ReadString("APP", "BitmapPath", "C:\\Kelo\\Bitmaps\\");
    AS400Path = ini.ReadString("APP", "AS400", "");
    ImportExport = ini.ReadString("APP", "ImportExport", "KELOIMEX");
    DBName = ini.ReadString("DB", "DatabaseFisico", "sqlskelo");
    DBNameFisico = ini.ReadString("DB", "DatabaseFisico", "klsvil");
    DBServerName = ini.ReadString("DB", "ServerName", ServerPredefinito);
    DBUser = ini.ReadString("DB", "User", "sa");
    const int queryTimeOut = ini.ReadInteger("DB", "QueryTimeOut", 300);
    PacketSize = ini.ReadInteger("DB", "PacketSize", 4096);
    LockTimeout = ini.ReadInteger("DB", "LockTimeout", 300000);
    KLQueryTimeOut = ComputeQueryTimeOut(queryTimeOut, LockTimeout);
    AutenticazioneTrusted = ini.ReadString("DB", "Trusted", "0") == "1";
    // Any value other than "0" means enciphered; a missing key means clear.
    const bool criptato = ini.ReadString("SICUREZZA", "Criptato", "0") != "0";
    const std::string password = ini.ReadString("DB", "Password", "");
    // The default is the main password exactly as written in the file, still enciphered if it was,
    // so both go through the same branch below and end up equal when "PasswordStorico" is absent.
    const std::string passwordStorico = ini.ReadString("DB", "PasswordStorico", password);
    if (criptato) {
        FDBPassword = KLDecifraConIni(PPathKeloIni, password);
        FDBPasswordStorico = KLDecifraConIni(PPathKeloIni, passwordStorico);
    } else {
        FDBPassword = password;
        FDBPasswordStorico = passwordStorico;
    }
    GestioneLavori = ini.ReadString("SERVER IMPEGNI", "SchedulazioneLavori", "1");
    UtenteImportGrafica = ini.ReadString("SERVER IMPEGNI", "UtenteImportGrafica", "");
    // The current value is the default, so a file without this key leaves the limit unchanged.
    TempoMassimoPlugIn = ini.ReadInteger("PLUG-IN", "TempoMassimo", TempoMassimoPlugIn);

    if (FKLGesAPPENV != nullptr) FKLGesAPPENV->set_c_utente(DBUser);
    Init();
    LeggiVersioni();

    ConnessioneMDB = ini.ReadString("STATISTICHE", "StringaConnessioneMdb", "");
    ConnessioneSql = ini.ReadString("STATISTICHE", "StringaConnessioneSql", "");

    // The flag read from the file decides whether the passwords still have to be enciphered in the
    // copy.
    if (esiste) FIniFileText = IniTextWithoutClearPasswords(ini.Text(), criptato);
}

// Clears what DataOdierna, AppUserPerTutteDitte and the company data remember, so that no answer
// from the database connected before survives a new connect.
void TKLGesDatiAziendali::DimenticaDatiLetti() {
    // The user's texts are loaded again by the next SetUser, from this database.
    FFirstTime = true;
    FPerTutteDitte.reset();
    // Today's date is never -1, so the next DataOdierna queries the server.
    FDataComputer = -1;
    // A company chosen is read again from this database; none chosen is as at creation.
    FDittaLetta = false;
    FColoreDitta = -1;
    FSiglaSpedDitta.clear();
    // Comes after the clearing, which would otherwise wipe the company data just read.
    if (FAppUserDitta != 0) LeggiDatiDitta();
}

// Serves as the default initializer of TempoMassimoPlugIn, so its exception can surface while an
// object is being constructed. An empty variable counts as unset, blanks around the number are
// accepted, and zero or a negative number is returned as it is, meaning no limit.
int TKLGesDatiAziendali::PlugInTimeLimitFromEnvironment() {
    const char* text = std::getenv("KELO_PLUGIN_TIMEOUT");
    if (text == nullptr || *text == '\0') return TempoMassimoPlugInPredefinito;
    int32_t seconds = 0;
    if (!rtl::TryStrToInt(rtl::Trim(text), seconds))
        throw rtl::EConvertError("KELO_PLUGIN_TIMEOUT non valido: \"" + std::string(text) +
                                 "\" non è un numero intero di secondi");
    return seconds;
}

// Takes the database type and the linked databases from one query, the version and the customer
// from another. Each reads a single row, the first in descending version order.
void TKLGesDatiAziendali::LeggiVersioni() {
    {
        TQueryW9 q;
        q.SetConnection(FDatabase);
        q.SQL.Add(KL_SQL("SELECT TOP 1 fg_tipo_db,        server_db_prova_rif, "
                         "db_prova_rif,        "
                         "server_db_archiviazione_rif, db_archiviazione_rif,        "
                         "server_db_ufficiale_rif, "
                         "db_ufficiale_rif FROM   versioni ORDER BY c_main DESC, c_minor "
                         "DESC, c_maint DESC, c_build DESC  "));
        q.Open();
        if (q.IsEmpty()) {
            TipoDatabase = 0;
        } else {
            TipoDatabase = q.FieldByName("fg_tipo_db")->AsInteger();
            ServerDBProva = FieldText(q, "server_db_prova_rif");
            DBProva = FieldText(q, "db_prova_rif");
            ServerDBArchiviazione = FieldText(q, "server_db_archiviazione_rif");
            DBArchiviazione = FieldText(q, "db_archiviazione_rif");
            AliasDBArchiviazione = DBArchiviazione;
            ServerDBUfficiale = FieldText(q, "server_db_ufficiale_rif");
            DBUfficiale = FieldText(q, "db_ufficiale_rif");
        }
        // Only type 1 counts as official; an empty table gives type 0 and therefore false.
        DatabaseUfficiale = TipoDatabase == 1;
    }
    TQueryW9 q;
    q.SetConnection(FDatabase);
    // The casts compare the parts as numbers, so 10 ranks above 9, which a comparison as text
    // would reverse.
    q.SQL.Add(KL_SQL("SELECT TOP 1 c_main, c_minor, c_maint, c_build, cliente FROM versioni "
                     "ORDER BY CAST(c_main AS INT) DESC, CAST(c_minor AS INT) DESC, "
                     "CAST(c_maint AS INT) DESC, "
                     "CAST(c_build AS INT) DESC"));
    q.Open();
    if (q.IsEmpty()) {
        VersioneDB.clear();
        ClienteInstallazione.clear();
        return;
    }
    VersioneDB = FieldText(q, "c_main") + "." + FieldText(q, "c_minor") + "." + FieldText(q, "c_maint") +
                 "." + FieldText(q, "c_build");
    ClienteInstallazione = FieldText(q, "cliente");
}
