#include "SchemaDatiArticoloProva.h"

#include "core/KLColonneArticoloMagazzino.h"
#include "core/TDMDBLeggiDatiArticoli.h"
#include "core/TdtmStoreProcedure.h"

#include <map>
#include <set>
#include <sstream>
#include <vector>

namespace fixtures {

namespace {

// Managed data of an article (art_gestionali): the columns the managed-data rules choose.
const std::set<std::string> Gestionali{
    "ds_aggiuntiva_gestionale",
    "fg_primo_gestito_montaggio",
    "c_um_tecnica",
    "c_um_stoccaggio",
    "c_um_dimensioni",
    "c_fattore_conversione",
    "SDim1Gs",
    "SDim2Gs",
    "SDim3Gs",
    "fg_dim_obbligatoria1",
    "fg_dim_obbligatoria2",
    "fg_dim_obbligatoria3",
    "n_dim1",
    "n_dim2",
    "n_dim3",
    "c_centro_lavoro",
    "fg_provenienza_preferenziale",
    "c_fornitore_abituale",
    "c_tipo_gestione",
    "n_lotto_economico",
    "gg_scorta_minima",
    "gg_approvigionamento",
    "pc_sfrido",
    "n_qta_multiplo",
    "n_livello_minimo_riordino",
    "gg_lead_time",
    "fg_significativo",
    "c_raggr_art_per_of",
    "fg_movimenta_magazzino",
    "c_zona_magazzino",
    "ubicazione",
    "c_forma_periodo",
    "c_politica_pianificazione",
    "gg_lead_time_sicurezza",
    "c_magazzino_rifornimento",
    "fg_calcolo_livello_riordino",
    "gg_scorta_sicurezza",
    "fg_calcolo_scorta_sicurezza",
    "n_scorta_sicurezza",
    "n_qta_minima_ordine",
    "n_qta_massima_ordine",
    "fg_politica_formazione_ordine",
    "gg_orizzonte_pianificazione",
    "gg_demand_time",
    "gg_planning_time",
    "fg_prelievo_logistica",
    "gg_copertura",
    "fg_allocabile",
    "fg_calcolo_atp",
    "fg_tipo_calcolo_atp",
    "c_raggr_pianificazione",
    "fg_controllo_materiali",
    "c_griglia_magazzino",
    "fg_coord_spaziale_1",
    "fg_coord_spaziale_2",
    "fg_coord_spaziale_3",
    "c_distinta_riferimento",
    "c_scheda_distinta",
    "n_dim1_min",
    "n_dim2_min",
    "n_dim3_min",
    "n_dim1_max",
    "n_dim2_max",
    "n_dim3_max",
    "n_passo_taglio",
    "gg_ciclo_inventario",
    "fg_acquista",
    "fg_raggr_import_grafica",
    "c_raggr_magazzino",
    "c_gruppo_acquisto",
    "fg_slitta_consegne",
    "c_regola_app",
    "n_gg_lead_time_unitari",
    "fg_global_atp",
    "fg_matricola",
    "c_regola_atp",
    "gg_rilascio",
    "gg_rilascio_bis",
    "gg_rilascio_ter",
    "fg_cadenza_gg_rilascio",
    "fg_tipo_gg_rilascio",
    "fg_coord_venatura_1",
    "fg_coord_venatura_2",
    "fg_coord_venatura_3",
    "fg_creazione_mto_in_chiusura",
    "c_unita_carico_stoccaggio",
    "fg_coord_spaziale_x_rib_log",
    "fg_coord_spaziale_y_rib_log",
    "fg_coord_spaziale_z_rib_log",
    "fg_tipo_gestione_anticipo",
    "gg_anticipo",
    "formula_gg_anticipo",
    "fg_tipo_gestione_posticipo",
    "gg_posticipo",
    "formula_gg_posticipo",
    "fg_tipo_gestione_sollecito",
    "gg_sollecito",
    "formula_sollecito",
    "fg_gestione_previsioni",
    "gg_orizzonte_previsioni",
    "gg_min_anticipo_per_messaggio",
    "gg_min_posticipo_per_messaggio",
    "fg_partecipa_popolarita",
    "c_aggrega_magazzino",
    "fg_gestito_da_logistica",
    "c_ubicazione_predefinita_entrata",
    "fg_tipo_prelievo",
    "fg_ordinamento_ubicazioni",
    "c_raggr_art_tempo",
    "c_metodo_prelievo",
    "fg_usa_giac_logistica",
    "fg_abbinabile",
    "fg_invio_fornitore",
    "c_info_acquisti_1",
    "c_info_acquisti_2",
    "n_info_acquisti_3",
};
// The warehouse article's columns (core/KLColonneArticoloMagazzino.h): each with its kind,
// the table its value comes from and the column there.
enum class Fonte { Gestionali, Generali, Parametro };
struct ColonnaMagazzino {
    std::string nome;
    KLTipoColonna tipo;
    Fonte fonte;
    std::string sorgente;
};
const std::vector<ColonnaMagazzino>& ColonneMagazzino() {
#define KL_GES(T, nome, sorgente) {#nome, KL_TIPO_COLONNA_##T, Fonte::Gestionali, #sorgente},
#define KL_GEN(T, nome, sorgente) {#nome, KL_TIPO_COLONNA_##T, Fonte::Generali, #sorgente},
#define KL_PAR(T, nome) {#nome, KL_TIPO_COLONNA_##T, Fonte::Parametro, ""},
    static const std::vector<ColonnaMagazzino> colonne{KL_COLONNE_ARTICOLO_MAGAZZINO(KL_GES, KL_GEN, KL_PAR)};
#undef KL_GES
#undef KL_GEN
#undef KL_PAR
    return colonne;
}
// The key of a warehouse article and its cancelled flag: the table's own columns, never read
// in place of the article's.
bool ChiaveMagazzino(const std::string& nome) {
    return nome == "c_articolo" || nome == "c_scheda" || nome == "c_magazzino" || nome == "annullato";
}
// The warehouse-article column whose value comes from the article's column `sorgente`.
const ColonnaMagazzino* ColonnaMagazzinoDa(const std::string& sorgente) {
    for (const auto& c : ColonneMagazzino())
        if (c.fonte != Fonte::Parametro && !ChiaveMagazzino(c.nome) && c.sorgente == sorgente) return &c;
    return nullptr;
}

struct Colonna {
    std::string nome;
    KLTipoColonna tipo;
};

struct Lettore {
    std::string procedura;
    bool magazzino;
    std::vector<Colonna> colonne;
};

// The sixteen readers as the holder makes them (no connection is touched).
std::vector<Lettore> Lettori() {
    TdtmStoreProcedure h(nullptr, nullptr, nullptr, false);
    std::vector<const TKLLettoreDatiArticolo*> tutti{
        h.stpLeggiDatiArticoli.get(),    h.stpLeggiDatiMagArt.get(),      h.stpLeggiDatiArticoliBase.get(),
        h.stpLeggiDatiMagArtBase.get(),  h.stpLeggiDatiArticoliATP.get(), h.stpLeggiDatiMagArtATP.get(),
        h.stpLeggiDatiArticoliMRP.get(), h.stpLeggiDatiMagArtMRP.get(),   h.stpLeggiDatiArticoliEsp.get(),
        h.stpLeggiDatiMagArtEsp.get(),   h.stpLeggiDatiArticoliMag.get(), h.stpLeggiDatiMagArtMag.get(),
        h.stpLeggiDatiArticoliOrd.get(), h.stpLeggiDatiMagArtOrd.get(),   h.stpLeggiDatiArticoliCol.get(),
        h.stpLeggiDatiMagArtCol.get()};
    std::vector<Lettore> out;
    for (const auto* l : tutti) {
        Lettore r{l->NomeProcedura(), l->LettoreMagazzino(), {}};
        for (const auto& c : l->Colonne())
            r.colonne.push_back({c.nome, c.tipo});
        out.push_back(r);
    }
    return out;
}

// Where a column comes from.
enum class Origine { Generali, Gestionali, Speciale };

// Columns that do not come from the article's own tables: the sheet, the secondary sheet,
// the association row, the warehouse code and the warehouse article. The expression for an
// article reader (association and warehouse "*") and for a warehouse reader.
const std::map<std::string, std::pair<std::string, std::string>>& Speciali() {
    static const std::map<std::string, std::pair<std::string, std::string>> m{
        {"c_magazzino", {"'*'", ":c_magazzino"}},
        {"n_dim1_scheda", {"st.n_dim_1", "st.n_dim_1"}},
        {"n_dim2_scheda", {"st.n_dim_2", "st.n_dim_2"}},
        {"n_dim3_scheda", {"st.n_dim_3", "st.n_dim_3"}},
        {"c_famiglia_scheda", {"st.c_famiglia", "st.c_famiglia"}},
        {"c_modello_scheda", {"st.c_modello", "st.c_modello"}},
        {"n_dim1_scheda_sec", {"st2.n_dim_1", "st2.n_dim_1"}},
        {"n_dim2_scheda_sec", {"st2.n_dim_2", "st2.n_dim_2"}},
        {"n_dim3_scheda_sec", {"st2.n_dim_3", "st2.n_dim_3"}},
        {"c_famiglia_scheda_sec", {"st2.c_famiglia", "st2.c_famiglia"}},
        {"c_modello_scheda_sec", {"st2.c_modello", "st2.c_modello"}},
        {"c_scheda_secondaria", {"ast.c_scheda_secondaria", "ast.c_scheda_secondaria"}},
        {"n_id_gestionali", {"ast.n_id_gestionali", "ast.n_id_gestionali"}},
        {"n_id_amministrativi", {"ast.n_id_amministrativi", "ast.n_id_amministrativi"}},
        {"n_id_spedizione", {"ast.n_id_spedizione", "ast.n_id_spedizione"}},
        {"fg_rotazione_misure", {"ast.fg_rotazione_misure", "ast.fg_rotazione_misure"}},
        {"fg_ricalcola", {"ast.fg_ricalcola", "ast.fg_ricalcola"}},
        {"c_codice_magazzino", {"acm.c_codice_magazzino", "acm.c_codice_magazzino"}},
        {"ds_estesa_art_mag", {"acm.ds_estesa", "acm.ds_estesa"}},
        {"fg_convalidato", {"acm.fg_convalidato", "acm.fg_convalidato"}},
        {"esiste_art_magazzino", {"agm.c_articolo", "agm.c_articolo"}},
        {"fg_tipo_spunta", {"agm.fg_tipo_spunta", "agm.fg_tipo_spunta"}},
        {"n_id_interno", {"ges.n_id_interno", "ges.n_id_interno"}},
    };
    return m;
}

Origine OrigineDi(const std::string& nome) {
    if (Speciali().count(nome)) return Origine::Speciale;
    if (Gestionali.count(nome)) return Origine::Gestionali;
    if (const ColonnaMagazzino* m = ColonnaMagazzinoDa(nome))
        return m->fonte == Fonte::Gestionali ? Origine::Gestionali : Origine::Generali;
    return Origine::Generali;
}

// Declared type of a result column (descriptions are left to their table column, which
// is wide in a dealer database).
std::string TipoDichiarato(KLTipoColonna t) {
    switch (t) {
    case KLTipoColonna::Testo:
    case KLTipoColonna::Descrizione:
        return "varchar(255)";
    case KLTipoColonna::Intero:
        return "int";
    case KLTipoColonna::Float:
        return "float";
    case KLTipoColonna::Word:
        return "tinyint";
    case KLTipoColonna::DataOra:
        return "datetime";
    case KLTipoColonna::Memo:
        return "text";
    }
    return "";
}

// Type of a table column.
std::string TipoTabella(const std::string& nome, KLTipoColonna t, bool rivenditore) {
    if (t == KLTipoColonna::Descrizione) return rivenditore ? "NVARCHAR(255)" : "VARCHAR(255)";
    if (t == KLTipoColonna::Testo)
        return nome.rfind("c_", 0) == 0 ? "VARCHAR(50) COLLATE KLCODE" : "VARCHAR(255)";
    if (t == KLTipoColonna::Word) return "TINYINT";
    std::string d = TipoDichiarato(t);
    for (auto& c : d)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return d == "INT" ? "INT" : d;
}

// The columns of the readers, each once, in the order first met, with their home.
std::vector<Colonna> Colonne(Origine origine) {
    std::vector<Colonna> out;
    std::set<std::string> visti;
    for (const auto& l : Lettori())
        for (const auto& c : l.colonne)
            if (OrigineDi(c.nome) == origine && visti.insert(c.nome).second) out.push_back(c);
    return out;
}

std::string Espressione(const Colonna& c, bool magazzino) {
    auto s = Speciali().find(c.nome);
    if (s != Speciali().end()) return magazzino ? s->second.second : s->second.first;
    const std::string tabella = OrigineDi(c.nome) == Origine::Generali ? "g." : "ges.";
    // A warehouse article may change the article's data for its warehouse.
    if (const ColonnaMagazzino* m = magazzino ? ColonnaMagazzinoDa(c.nome) : nullptr)
        return "COALESCE(agm." + m->nome + ", " + tabella + c.nome + ")";
    return tabella + c.nome;
}

void Tabella(std::ostringstream& out, const std::string& nome, const std::vector<std::string>& chiave,
             const std::vector<std::string>& colonne, const std::string& pk) {
    out << "CREATE TABLE " << nome << " (\n";
    for (const auto& c : chiave)
        out << "    " << c << ",\n";
    for (const auto& c : colonne)
        out << "    " << c << ",\n";
    out << "    CONSTRAINT PK_" << nome.substr(nome.find('.') + 1) << " PRIMARY KEY (" << pk << ")\n);\n\n";
}

std::vector<std::string> Definizioni(const std::vector<Colonna>& colonne, bool rivenditore) {
    std::vector<std::string> out;
    for (const auto& c : colonne)
        out.push_back(c.nome + " " + TipoTabella(c.nome, c.tipo, rivenditore));
    return out;
}

// The readers' columns of a table, then the columns the warehouse article reads from it
// that no reader reads (leaving out the table's key columns).
std::vector<Colonna> ColonneTabella(Origine origine, Fonte fonte, const std::set<std::string>& chiave) {
    std::vector<Colonna> out = Colonne(origine);
    std::set<std::string> visti(chiave);
    for (const auto& c : out)
        visti.insert(c.nome);
    for (const auto& m : ColonneMagazzino())
        if (m.fonte == fonte && visti.insert(m.sorgente).second) out.push_back({m.sorgente, m.tipo});
    return out;
}

void Procedura(std::ostringstream& out, const std::string& nome, const std::string& params,
               const std::vector<Colonna>& colonne, const std::string& corpo) {
    out << "-- @procedure " << nome << "\n-- @params " << params << "\n";
    for (const auto& c : colonne)
        if (c.tipo != KLTipoColonna::Descrizione)
            out << "-- @columns " << c.nome << " " << TipoDichiarato(c.tipo) << "\n";
    out << corpo << "GO\n\n";
}

std::string Elenco(const std::vector<Colonna>& colonne, bool magazzino) {
    std::string s;
    for (size_t i = 0; i < colonne.size(); ++i)
        s += "       " + Espressione(colonne[i], magazzino) + " AS " + colonne[i].nome +
             (i + 1 < colonne.size() ? ",\n" : "\n");
    return s;
}

} // namespace

std::string GeneraTabelleDatiArticolo(bool PRivenditore) {
    std::ostringstream out;
    auto generali = ColonneTabella(Origine::Generali, Fonte::Generali, {"c_articolo"});
    auto gestionali =
        ColonneTabella(Origine::Gestionali, Fonte::Gestionali, {"n_id_interno", "c_articolo", "annullato"});
    Tabella(out, "art_generali", {"c_articolo VARCHAR(50) NOT NULL COLLATE KLCODE"},
            Definizioni(generali, PRivenditore), "c_articolo");
    Tabella(out, "art_gestionali",
            {"n_id_interno INT NOT NULL", "c_articolo VARCHAR(50) NOT NULL COLLATE KLCODE",
             "annullato INT NOT NULL DEFAULT 0"},
            Definizioni(gestionali, PRivenditore), "n_id_interno");
    const std::vector<std::string> chiaveMagazzino{
        "c_articolo VARCHAR(50) NOT NULL COLLATE KLCODE", "c_scheda VARCHAR(50) NOT NULL COLLATE KLCODE",
        "c_magazzino VARCHAR(50) NOT NULL COLLATE KLCODE", "annullato INT NOT NULL DEFAULT 0"};
    std::vector<Colonna> magazzino;
    for (const auto& m : ColonneMagazzino())
        if (m.nome != "c_articolo" && m.nome != "c_scheda" && m.nome != "c_magazzino" &&
            m.nome != "annullato")
            magazzino.push_back({m.nome, m.tipo});
    Tabella(out, "art_gestionali_magazzino", chiaveMagazzino, Definizioni(magazzino, PRivenditore),
            "c_articolo, c_scheda, c_magazzino");
    std::vector<std::string> ast{"n_id_amministrativi INT",
                                 "n_id_gestionali INT",
                                 "n_id_spedizione INT",
                                 "c_scheda_secondaria VARCHAR(50) COLLATE KLCODE",
                                 "n_fattore_conversione_stoc FLOAT NOT NULL DEFAULT 1",
                                 "fg_ricalcola TINYINT NOT NULL DEFAULT 0",
                                 "fg_ricalcola_id INT NOT NULL DEFAULT 0",
                                 "fg_rotazione_misure INT",
                                 "c_gruppo_categoria_pref VARCHAR(50) COLLATE KLCODE",
                                 "c_valore_preferenziale VARCHAR(50) COLLATE KLCODE",
                                 "c_gruppo_categoria_pref_1 VARCHAR(50) COLLATE KLCODE",
                                 "c_valore_preferenziale_1 VARCHAR(50) COLLATE KLCODE"};
    for (int i = 1; i <= 10; ++i)
        ast.push_back("chiave_" + std::to_string(i) + " VARCHAR(50) COLLATE KLCODE");
    Tabella(out, "articolo_scheda_tecnica",
            {"c_magazzino_ast VARCHAR(50) NOT NULL COLLATE KLCODE",
             "c_articolo VARCHAR(50) NOT NULL COLLATE KLCODE",
             "c_scheda VARCHAR(50) NOT NULL COLLATE KLCODE"},
            ast, "c_magazzino_ast, c_articolo, c_scheda");
    Tabella(
        out, "art_codici_magazzino_scheda",
        {"c_articolo VARCHAR(50) NOT NULL COLLATE KLCODE", "c_scheda VARCHAR(50) NOT NULL COLLATE KLCODE"},
        {"c_codice_magazzino VARCHAR(50) COLLATE KLCODE", "ds_estesa VARCHAR(255)",
         "ds_aggiuntiva VARCHAR(255)", "fg_convalidato INT NOT NULL DEFAULT 0"},
        "c_articolo, c_scheda");
    Tabella(out, "aux.schede_tecniche", {"c_scheda VARCHAR(50) NOT NULL COLLATE KLCODE"},
            {"ds_abbr_scheda VARCHAR(255)", "ds_aggiuntiva_scheda VARCHAR(255)",
             "ds_estesa_scheda VARCHAR(255)", "c_famiglia VARCHAR(50) COLLATE KLCODE",
             "c_modello VARCHAR(50) COLLATE KLCODE", "utente_creazione VARCHAR(50)", "dt_creazione DATETIME",
             "n_dim_1 FLOAT /* DECIMAL(18,4) on SQL Server */ NOT NULL DEFAULT 0",
             "n_dim_2 FLOAT /* DECIMAL(18,4) on SQL Server */ NOT NULL DEFAULT 0",
             "n_dim_3 FLOAT /* DECIMAL(18,4) on SQL Server */ NOT NULL DEFAULT 0",
             "annullato INT NOT NULL DEFAULT 0", "n_categorie INT NOT NULL DEFAULT 0",
             "fg_tipo_costruzione INT NOT NULL DEFAULT 0", "varianti VARCHAR(900) COLLATE KLCODE"},
            "c_scheda");
    return out.str();
}

std::string GeneraSchemaDatiArticolo(bool PRivenditore) {
    std::ostringstream out;
    out << "-- Articles: general data, managed data (one row per internal id), warehouse articles,\n"
           "-- the association of article, sheet and warehouse, warehouse codes, technical sheets;\n"
           "-- and the procedures that read them. Made from the readers' column tables\n"
           "-- (tests/core/SchemaDatiArticoloProva.cpp): change the readers, then this file follows.\n\n";
    out << GeneraTabelleDatiArticolo(PRivenditore) << "GO\n\n";

    const std::string joins =
        "  FROM art_generali g\n"
        "  INNER JOIN articolo_scheda_tecnica ast\n"
        "         ON ast.c_magazzino_ast = $M AND ast.c_articolo = g.c_articolo AND ast.c_scheda = "
        ":c_scheda\n"
        "  LEFT JOIN art_gestionali ges ON ges.n_id_interno = ast.n_id_gestionali\n"
        "  LEFT JOIN art_gestionali_magazzino agm\n"
        "         ON agm.c_articolo = g.c_articolo AND agm.c_scheda = $S AND agm.c_magazzino = $M\n"
        "  LEFT JOIN art_codici_magazzino_scheda acm ON acm.c_articolo = g.c_articolo AND acm.c_scheda = $S\n"
        "  LEFT JOIN schede_tecniche st ON st.c_scheda = :c_scheda\n"
        "  LEFT JOIN schede_tecniche st2 ON st2.c_scheda = ast.c_scheda_secondaria\n"
        " WHERE g.c_articolo = :c_articolo\n";
    out << "-- The article-data procedures: the article with its general data, the managed data\n"
           "-- chosen by the association row of the sheet (warehouse \"*\" for the article readers),\n"
           "-- the warehouse article and code, the sheet and the secondary sheet. No row when the\n"
           "-- article, or its association row with the sheet in the warehouse, does not exist.\n"
           "-- The warehouse article and its code are those of the row's secondary sheet (the sheet\n"
           "-- the automatic opening makes them under), of the sheet itself when the row has none.\n";
    for (const auto& l : Lettori()) {
        std::string params = "@c_articolo varchar(50), @c_scheda varchar(50), ";
        if (l.magazzino) params += "@c_magazzino varchar(50), ";
        params += "@elemento_netro varchar(50)";
        std::string j = joins;
        for (size_t p; (p = j.find("$M")) != std::string::npos;)
            j.replace(p, 2, l.magazzino ? ":c_magazzino" : "'*'");
        for (size_t p; (p = j.find("$S")) != std::string::npos;)
            j.replace(p, 2, "COALESCE(NULLIF(ast.c_scheda_secondaria, ''), :c_scheda)");
        Procedura(out, l.procedura, params, l.colonne, "SELECT\n" + Elenco(l.colonne, l.magazzino) + j);
    }

    // The managed-data reader: the full article row with the managed row of the given id; the
    // sheet-dependent columns are null (it takes no sheet). No row when the id is not one of the
    // article's managed rows.
    auto completo = Lettori().front().colonne;
    std::string elenco;
    for (size_t i = 0; i < completo.size(); ++i) {
        const auto& c = completo[i];
        std::string e = Espressione(c, false);
        if (c.nome == "n_id_gestionali")
            e = "ges.n_id_interno";
        else if (OrigineDi(c.nome) == Origine::Speciale && c.nome != "c_magazzino")
            e = "NULL";
        elenco += "       " + e + " AS " + c.nome + (i + 1 < completo.size() ? ",\n" : "\n");
    }
    out << "-- The managed data of an article by internal id.\n";
    Procedura(out, "w9_sp_leggi_art_gest", "@c_articolo varchar(50), @n_id_interno int", completo,
              "SELECT\n" + elenco +
                  "  FROM art_generali g\n"
                  "  INNER JOIN art_gestionali ges ON ges.c_articolo = g.c_articolo AND ges.n_id_interno = "
                  ":n_id_interno\n"
                  " WHERE g.c_articolo = :c_articolo\n");
    // Administrative and shipping data have no tables of their own here: the general row.
    for (const char* nome : {"w9_sp_leggi_art_amm", "w9_sp_leggi_art_sped"}) {
        out << "-- The "
            << (std::string(nome).find("amm") != std::string::npos ? "administrative" : "shipping")
            << " data of an article (its general row).\n";
        Procedura(out, nome, "@c_articolo varchar(50), @n_id_interno int", {},
                  "SELECT g.* FROM art_generali g WHERE g.c_articolo = :c_articolo\n");
    }
    return out.str();
}

} // namespace fixtures
