#include "core/KLExcW9.h"

#include "core/KLAPPENV.h"
#include "core/KLDatabase.h"
#include "core/KLMessaggio.h"
#include "core/TQueryW9.h"
#include "platform/data/DataError.h"
#include "platform/data/SqlCatalog.h"
#include "platform/data/sqlite/Dialect.h"
#include "platform/rtl/Strings.h"

namespace {

// SQL Server's catalogue queries. The embedded engine answers them through
// per-statement overrides that read its own catalogue (below).
const char* const QueryColonnePK = KL_SQL_SERVER(
    "SELECT  PK_table=O1.name,  PK_field=CONVERT(sysname, C.name) FROM  sysindexes I,  syscolumns C,  "
    "sysobjects O1,  sysobjects O2 WHERE O2.name= :name   AND O1.id=O2.parent_obj   AND O1.id=C.id   "
    "AND O1.id=I.id   AND (I.status & 0x800)=0x800   AND (C.name = index_col (O1.name, I.indid, 1) or "
    "C.name = index_col (O1.name, I.indid, 2) or C.name = index_col (O1.name, I.indid, 3) or "
    "C.name = index_col (O1.name, I.indid, 4) or C.name = index_col (O1.name, I.indid, 5) or "
    "C.name = index_col (O1.name, I.indid, 6) or C.name = index_col (O1.name, I.indid, 7) or "
    "C.name = index_col (O1.name, I.indid, 8) or C.name = index_col (O1.name, I.indid, 9) or "
    "C.name = index_col (O1.name, I.indid, 10) or C.name = index_col (O1.name, I.indid, 11) or "
    "C.name = index_col (O1.name, I.indid, 12) or C.name = index_col (O1.name, I.indid, 13) or "
    "C.name = index_col (O1.name, I.indid, 14) or C.name = index_col (O1.name, I.indid, 15) or "
    "C.name = index_col (O1.name, I.indid, 16))");

const char* const QueryColonneFK = KL_SQL_SERVER(
    "SELECT O2.name FK_table, C.name FK_field, C.colid FROM syscolumns C, sysforeignkeys F, sysobjects O1, "
    "sysobjects O2 WHERE C.id=F.fkeyid   AND C.colid=F.fkey   AND F.constid=O1.id   AND O2.id=O1.parent_obj  "
    " AND O1.name= :name ORDER BY C.colid ");

const char* const QueryColonneRiferite = KL_SQL_SERVER(
    "SELECT O2.name FK_table, C.name FK_field, C.colid FROM syscolumns C, sysforeignkeys F, sysobjects O1, "
    "sysobjects O2 WHERE C.id=F.rkeyid   AND C.colid=F.rkey   AND F.constid=O1.id   AND O2.id=F.rkeyid   "
    "AND O1.name= :name ORDER BY C.colid ");

const char* const QueryVincoloCheck = KL_SQL_SERVER(
    "SELECT O2.name CK_table, COL.name CK_field, COL.colid, COM.text CK_comment FROM syscolumns COL, "
    "sysconstraints CON, syscomments COM, sysobjects O1, sysobjects O2 WHERE COL.colid=CON.colid   AND "
    "COL.id=CON.id   AND CON.constid=O1.id   AND COM.id=O1.id   AND O2.id=O1.parent_obj   AND O1.name= :name "
    "ORDER BY COL.colid ");

// The same look-ups on the embedded engine. Its backend names the constraints
// of its error texts "PK_<table>" and "FK_<table>_<referenced table>"; a check
// constraint is named as declared ("CONSTRAINT <name> CHECK (...)") or, when
// unnamed, by its condition.
const char* const SQLiteColonnePK = KL_SQLITE(
    "SELECT t.name AS PK_table, p.name AS PK_field FROM pragma_table_list t, pragma_table_info(t.name, "
    "t.schema) p "
    "WHERE t.type = 'table' AND ('PK_' || t.name) = :name COLLATE NOCASE AND p.pk > 0 ORDER BY p.pk");

const char* const SQLiteColonneFK = KL_SQLITE(
    "SELECT t.name AS FK_table, f.\"from\" AS FK_field, f.seq AS colid FROM pragma_table_list t, "
    "pragma_foreign_key_list(t.name, t.schema) f WHERE t.type = 'table' AND ('FK_' || t.name || '_' || "
    "f.\"table\") "
    "= :name COLLATE NOCASE ORDER BY f.id, f.seq");

const char* const SQLiteColonneRiferite = KL_SQLITE(
    "SELECT f.\"table\" AS FK_table, coalesce(f.\"to\", (SELECT p.name FROM pragma_table_info(f.\"table\") p "
    "WHERE "
    "p.pk = f.seq + 1)) AS FK_field, f.seq AS colid FROM pragma_table_list t, "
    "pragma_foreign_key_list(t.name, "
    "t.schema) f WHERE t.type = 'table' AND ('FK_' || t.name || '_' || f.\"table\") = :name COLLATE NOCASE "
    "ORDER BY f.id, f.seq");

// The condition of a named check is read from the table's declaration, walking
// its parentheses to the one that closes the condition.
const char* const SQLiteVincoloCheck =
    KL_SQLITE("WITH RECURSIVE src(tab, sqltext, start) AS (SELECT name, sql, "
              "instr(upper(sql), upper('CONSTRAINT ' || :name "
              "|| ' CHECK')) FROM sqlite_schema WHERE type = 'table' AND "
              "instr(upper(sql), upper('CONSTRAINT ' || :name || "
              "' CHECK')) > 0), walk(tab, sqltext, p0, i, depth) AS (SELECT tab, "
              "sqltext, start + instr(substr(sqltext, "
              "start), '('), start + instr(substr(sqltext, start), '('), 1 FROM src "
              "UNION ALL SELECT tab, sqltext, p0, i + 1, "
              "depth + CASE substr(sqltext, i, 1) WHEN '(' THEN 1 WHEN ')' THEN -1 "
              "ELSE 0 END FROM walk WHERE depth > 0 AND "
              "i <= length(sqltext)), cond(tab, testo) AS (SELECT tab, '(' || "
              "substr(sqltext, p0, i - 1 - p0) || ')' FROM "
              "walk WHERE depth = 0 UNION ALL SELECT name, '(' || :name || ')' FROM "
              "sqlite_schema WHERE type = 'table' AND "
              "instr(sql, :name) > 0 AND NOT EXISTS (SELECT 1 FROM src)) SELECT "
              "cond.tab AS CK_table, c.name AS CK_field, "
              "c.cid AS colid, cond.testo AS CK_comment FROM cond, "
              "pragma_table_info(cond.tab) c WHERE instr(cond.testo, "
              "c.name) > 0 ORDER BY c.cid");

KLColonneVincolo Leggi(KLDatabase& connection, const char* sql, const std::string& vincolo,
                       const char* campoTabella, const char* campoColonna, const char* campoCondizione) {
    TQueryW9 query;
    query.SetConnection(&connection);
    query.SQL.Add(sql);
    query.ParamByName("name")->SetAsString(vincolo);
    query.Open();
    KLColonneVincolo result;
    bool primo = true;
    for (query.First(); !query.Eof(); query.Next()) {
        if (primo) {
            result.Tabella = query.FieldByName(campoTabella)->AsString();
            if (campoCondizione) result.Condizione = query.FieldByName(campoCondizione)->AsString();
            primo = false;
        }
        result.Colonne.push_back(query.FieldByName(campoColonna)->AsString());
    }
    query.Close();
    return result;
}

std::string Unisci(const std::vector<std::string>& colonne) {
    std::string result;
    for (const auto& c : colonne)
        result += (result.empty() ? "" : ", ") + c;
    return result;
}

// The text between the first apostrophe and the first full stop, without the
// closing apostrophe.
std::string NomeVincolo(const std::string& testo) {
    const auto apice = testo.find('\'');
    const auto punto = testo.find('.');
    if (apice == std::string::npos || punto == std::string::npos || punto < apice + 2) return {};
    return testo.substr(apice + 1, punto - apice - 2);
}

std::string DaPosizione(const std::string& testo, const char* inizio) {
    const auto pos = testo.find(inizio);
    return pos == std::string::npos ? testo : testo.substr(pos);
}

// A catalogue that cannot be read (no connection, lost connection) leaves the
// names empty, so the original error is still explained and never replaced.
template <typename F> KLColonneVincolo Prova(KLCatalogoVincoli* catalogo, F lettura) {
    if (!catalogo) return {};
    try {
        return lettura(*catalogo);
    } catch (const std::exception&) {
        return {};
    }
}

} // namespace

void KLRegistraCatalogoVincoliSQLite() {
    static const bool registrato = [] {
        data::sqlite::RegisterOverride(QueryColonnePK, SQLiteColonnePK);
        data::sqlite::RegisterOverride(QueryColonneFK, SQLiteColonneFK);
        data::sqlite::RegisterOverride(QueryColonneRiferite, SQLiteColonneRiferite);
        data::sqlite::RegisterOverride(QueryVincoloCheck, SQLiteVincoloCheck);
        return true;
    }();
    (void)registrato;
}

KLCatalogoVincoliDB::KLCatalogoVincoliDB(KLDatabase& connection) : FConnection(connection) {
    KLRegistraCatalogoVincoliSQLite();
}

KLColonneVincolo KLCatalogoVincoliDB::ColonnePK(const std::string& vincolo) {
    return Leggi(FConnection, QueryColonnePK, vincolo, "PK_table", "PK_field", nullptr);
}
KLColonneVincolo KLCatalogoVincoliDB::ColonneFK(const std::string& vincolo) {
    return Leggi(FConnection, QueryColonneFK, vincolo, "FK_table", "FK_field", nullptr);
}
KLColonneVincolo KLCatalogoVincoliDB::ColonneRiferite(const std::string& vincolo) {
    return Leggi(FConnection, QueryColonneRiferite, vincolo, "FK_table", "FK_field", nullptr);
}
KLColonneVincolo KLCatalogoVincoliDB::VincoloCheck(const std::string& vincolo) {
    return Leggi(FConnection, QueryVincoloCheck, vincolo, "CK_table", "CK_field", "CK_comment");
}

std::string KLExcW9::TraduciErroreSQL(KLDatabase* PConnection, const std::string& Testo,
                                      const std::string& PLingua) {
    if (!PConnection) return TraduciErroreSQL(static_cast<KLCatalogoVincoli*>(nullptr), Testo, PLingua);
    KLCatalogoVincoliDB catalogo(*PConnection);
    return TraduciErroreSQL(&catalogo, Testo, PLingua);
}

std::string KLExcW9::TraduciErroreSQL(KLCatalogoVincoli* PCatalogo, const std::string& Testo,
                                      const std::string& PLingua) {
    auto msg = [&](int numero, std::vector<rtl::Variant> argomenti = {}) {
        return KLMessaggioDaIndice(numero, argomenti, PLingua);
    };
    auto numero = [&](const KLColonneVincolo& v, int singolare, int plurale) {
        return msg(v.Colonne.size() == 1 ? singolare : plurale);
    };
    auto contiene = [&](const char* parte) { return Testo.find(parte) != std::string::npos; };
    auto pk = [&](const std::string& n) { return Prova(PCatalogo, [&](auto& c) { return c.ColonnePK(n); }); };
    auto fk = [&](const std::string& n) { return Prova(PCatalogo, [&](auto& c) { return c.ColonneFK(n); }); };
    auto rif = [&](const std::string& n) {
        return Prova(PCatalogo, [&](auto& c) { return c.ColonneRiferite(n); });
    };
    auto ck = [&](const std::string& n) {
        return Prova(PCatalogo, [&](auto& c) { return c.VincoloCheck(n); });
    };
    auto eliminazione = [&]() {
        const std::string nome = NomeVincolo(DaPosizione(Testo, "DELETE statement"));
        const auto f = fk(nome);
        const auto r = rif(nome);
        return msg(100557,
                   {numero(f, 100570, 100571), Unisci(r.Colonne), r.Tabella, numero(f, 100578, 100579),
                    numero(f, 100572, 100573), Unisci(f.Colonne), f.Tabella, nome});
    };
    auto check = [&](int messaggio, const char* inizio) {
        const std::string nome = NomeVincolo(DaPosizione(Testo, inizio));
        const auto c = ck(nome);
        return msg(messaggio,
                   {c.Colonne.empty() ? std::string() : c.Colonne.front(), c.Tabella, c.Condizione, nome});
    };

    if (rtl::LowerCase(Testo).find("update failed") != std::string::npos) return msg(100563);
    if (contiene("Violation of PRIMARY KEY constraint")) {
        const std::string nome = NomeVincolo(DaPosizione(Testo, "Violation"));
        const auto p = pk(nome);
        return msg(100554, {numero(p, 100564, 100565), Unisci(p.Colonne), p.Tabella, nome});
    }
    if (contiene("INSERT statement conflicted with COLUMN FOREIGN KEY") ||
        contiene("INSERT statement conflicted with TABLE FOREIGN KEY")) {
        const std::string nome = NomeVincolo(DaPosizione(Testo, "INSERT statement"));
        const auto f = fk(nome);
        const auto r = rif(nome);
        return msg(100555, {numero(f, 100566, 100567), Unisci(f.Colonne), f.Tabella,
                            numero(f, 100576, 100577), Unisci(r.Colonne), r.Tabella, nome});
    }
    if (contiene("UPDATE statement conflicted with COLUMN FOREIGN KEY")) {
        const std::string nome = NomeVincolo(DaPosizione(Testo, "UPDATE statement"));
        const auto f = fk(nome);
        const auto r = rif(nome);
        return msg(100556,
                   {numero(f, 100568, 100569), Unisci(f.Colonne), f.Tabella, numero(f, 100574, 100575),
                    numero(f, 100576, 100577), Unisci(r.Colonne), r.Tabella, nome});
    }
    if (contiene("DELETE statement conflicted with COLUMN REFERENCE")) return eliminazione();
    if (contiene("INSERT statement conflicted with COLUMN CHECK")) return check(100558, "INSERT statement");
    if (contiene("UPDATE statement conflicted with COLUMN CHECK")) return check(100559, "UPDATE statement");
    if (contiene("Cannot insert the value NULL into column")) {
        const std::string resto = DaPosizione(Testo, "Cannot insert the value NULL into column");
        std::string colonna;
        if (const auto apice = resto.find('\''); apice != std::string::npos) {
            const auto virgola = resto.find(',', apice);
            colonna = resto.substr(apice + 1,
                                   virgola == std::string::npos ? std::string::npos : virgola - apice - 1);
            if (!colonna.empty() && colonna.back() == '\'') colonna.pop_back();
        }
        std::string tabella;
        if (const auto pos = Testo.find(", table"); pos != std::string::npos) {
            const std::string dopo = Testo.substr(std::min(Testo.size(), pos + 8));
            if (const auto apice = dopo.find('\''); apice != std::string::npos) {
                const auto fine = dopo.find(';', apice);
                tabella =
                    dopo.substr(apice + 1, fine == std::string::npos ? std::string::npos : fine - apice - 1);
                if (!tabella.empty() && tabella.back() == '\'') tabella.pop_back();
            }
        }
        return msg(100560, {colonna, tabella});
    }
    if (contiene("DELETE statement conflicted with TABLE REFERENCE")) return eliminazione();
    if (contiene("Timeout della connessione SQL Server.")) return msg(100561);
    if (contiene("was deadlocked with another process and has been chosen as the deadlock victim. Rerun your "
                 "transaction."))
        return msg(100562, {Testo});
    if (contiene("DELETE statement conflicted with the REFERENCE constraint"))
        return msg(110906, {DaPosizione(Testo, "dbo.")});
    return Testo;
}

KLExcW9::Testi KLExcW9::Componi(KLDatabase* PConnection, KLAPPENV* PKLGesAPPENV, int Messaggio,
                                std::span<const rtl::Variant> Parametri, const std::exception* Excp) {
    const std::string lingua = PKLGesAPPENV ? PKLGesAPPENV->LinguaMessaggi() : KLLinguaCompilata;
    Testi testi{eW9Generica, KLMessaggioDaIndice(Messaggio, Parametri, lingua) + "\r\n", {}, {}};
    if (Excp) {
        if (dynamic_cast<const rtl::EDivByZero*>(Excp) || dynamic_cast<const rtl::EZeroDivide*>(Excp))
            testi.Tipo = eW9DivisionePer0;
        else if (dynamic_cast<const data::EDatabaseError*>(Excp))
            testi.Tipo = eW9Database;
        testi.Exc =
            testi.Tipo == eW9Database ? TraduciErroreSQL(PConnection, Excp->what(), lingua) : Excp->what();
    }
    testi.Testo = testi.Prog;
    if (Excp && !dynamic_cast<const KLExcW9*>(Excp)) testi.Testo += testi.Exc + "\r\n";
    return testi;
}

KLExcW9::KLExcW9(KLDatabase* PConnection, KLAPPENV* PKLGesAPPENV, const std::string& Classe, int Messaggio,
                 std::initializer_list<rtl::Variant> Parametri, const std::exception* Excp)
    : KLExcW9(PConnection, PKLGesAPPENV, Classe, Messaggio,
              std::span<const rtl::Variant>(Parametri.begin(), Parametri.size()), Excp) {}

KLExcW9::KLExcW9(KLDatabase* PConnection, KLAPPENV* PKLGesAPPENV, const std::string& Classe, int Messaggio,
                 std::span<const rtl::Variant> Parametri, const std::exception* Excp)
    : KLExcW9(PConnection, PKLGesAPPENV, Classe, Messaggio,
              Componi(PConnection, PKLGesAPPENV, Messaggio, Parametri, Excp)) {}

KLExcW9::KLExcW9(KLDatabase* PConnection, KLAPPENV* PKLGesAPPENV, const std::string& Classe, int Messaggio,
                 Testi testi)
    : rtl::Exception(testi.Testo), FTipo(testi.Tipo), FMessaggioProg(std::move(testi.Prog)),
      FMessaggioExc(std::move(testi.Exc)), FConnection(PConnection), FKLGesAPPENV(PKLGesAPPENV),
      FMessaggio(Messaggio) {
    if (!FKLGesAPPENV) return;
    try {
        FKLGesAPPENV->AddInStack("*", Classe, 3, 100047, {rtl::Variant(testi.Testo)}, Messaggio);
    } catch (const std::exception&) {
        // Recording must never replace the error being raised.
    }
}

void KLExcW9::SegnalaErrore(KLDatabase* PConnection, KLAPPENV* PKLGesAPPENV, const std::string& Classe,
                            int Messaggio, std::initializer_list<rtl::Variant> Parametri,
                            const std::exception* Excp) noexcept {
    try {
        KLExcW9 errore(PConnection, PKLGesAPPENV, Classe, Messaggio, Parametri, Excp);
        if (PKLGesAPPENV && dynamic_cast<const KLExcW9*>(Excp))
            PKLGesAPPENV->AddInStack("*", Classe, 3, 100047, {rtl::Variant(std::string(Excp->what()))});
    } catch (const std::exception&) {
        // Recording never raises.
    }
}
