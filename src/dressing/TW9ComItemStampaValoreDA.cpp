/*
 * Builds the queries that find which print rules apply to a category, a value or an article. Each
 * load picks a SQL text, passes it through the shared preparation step, which binds the
 * parameters, and creates the typed fields of its layout class on the same query; opening and
 * reading are left to the caller. Rules match by wildcard: a rule column holds either "*" or the
 * exact value asked for. The set-up loads use separate texts that accept only rules with "*" as
 * article, so they need no article at all.
 */
#include "dressing/TW9ComItemStampaValoreDA.h"

#include "core/KLDatabase.h"
#include "platform/data/SqlCatalog.h"

namespace {

// The code standing for every document.
constexpr int DocumentoTutti = 99999;

// The category must match exactly; only document and article have a wildcard. No order is
// requested, so the caller can rely on whether a row exists but not on which comes first. NOLOCK,
// here and in the other texts, reads without waiting for writers and may therefore see uncommitted
// rows.
const char* const SqlCategoriaOld = KL_SQL(
    "SELECT c_articolo FROM categorie_documenti WITH (NOLOCK) WHERE c_documento IN (:c_documento, "
    ":c_documento_tutti)   AND c_categoria = :c_categoria   AND c_articolo IN (:c_neutra, :c_articolo, "
    ":c_articolo_alias) ");

// The article is compared with "*" alone, so this text has no article or alias parameter and its
// load must not pass any.
const char* const SqlCategoriaOldAllestimento =
    KL_SQL("SELECT c_articolo FROM categorie_documenti WITH (NOLOCK) WHERE c_documento IN (:c_documento, "
           ":c_documento_tutti)   AND c_categoria = :c_categoria   AND c_articolo = :c_neutra ");

// Every column is tested on its own, and all must match. For document 12, model M1, category COL
// and value RED, a row with document 99999, model "*", category COL, group "*", value RED and
// article "*" is found; the same row with model M2 is not. The family plays no part in these older
// rules.
const char* const SqlValoreOld =
    KL_SQL("SELECT c_articolo FROM documenti_valori WITH (NOLOCK) WHERE c_documento IN (:c_documento, "
           ":c_documento_tutti)   AND c_modello IN (:c_neutra, :c_modello)   AND c_categoria IN (:c_neutra, "
           ":c_categoria)   AND c_gruppo_categoria IN (:c_neutra, :c_gruppo_categoria)   AND c_valore IN "
           "(:c_neutra, "
           ":c_valore)   AND c_articolo IN (:c_neutra, :c_articolo, :c_articolo_alias) ");

// Same wildcard tests as SqlValoreOld for document, model, category, group and value, but a row
// written for a particular article is never found here.
const char* const SqlValoreOldAllestimento =
    KL_SQL("SELECT c_articolo FROM documenti_valori WITH (NOLOCK) WHERE c_documento IN (:c_documento, "
           ":c_documento_tutti)   AND c_modello IN (:c_neutra, :c_modello)   AND c_categoria IN (:c_neutra, "
           ":c_categoria)   AND c_gruppo_categoria IN (:c_neutra, :c_gruppo_categoria)   AND c_valore IN "
           "(:c_neutra, "
           ":c_valore)   AND c_articolo = :c_neutra ");

// Only heads with value "*" and n_tipo 0 qualify, so n_tipo is equal in all rows and the priority
// alone decides their order. The group comes from categorie, not from a parameter. EXISTS returns
// a head once per joined category however many of its rows match. art_generali supplies the
// article's variant grid; an article absent from that table gets no rule, not even one with "*"
// throughout. A report linked to documents 10 and 12 accepts rows for 10, 12 and 99999; one
// without links still accepts 99999.
const char* const SqlCategoria = KL_SQL(
    "SELECT VD.fg_includi FROM varianti_documenti_regola_testa VD WITH (NOLOCK), categorie C WITH (NOLOCK) "
    "WHERE VD.c_categoria IN (:c_neutra, :c_categoria)   AND VD.c_gruppo_categoria IN (:c_neutra, "
    "C.c_gruppo_categoria)   AND VD.c_valore = :c_neutra   AND VD.n_tipo = 0    AND C.c_categoria = "
    "VD.c_categoria   AND EXISTS (SELECT * FROM varianti_documenti_regola_riga VDR WITH (NOLOCK), "
    "art_generali AG WITH (NOLOCK) WHERE VD.n_id = VDR.n_id   AND AG.c_articolo = :c_articolo   AND "
    "VDR.c_modello in (:c_neutra, :c_modello)   AND VDR.c_famiglia in (:c_neutra, :c_famiglia)   AND "
    "VDR.c_articolo in (:c_neutra, :c_articolo, :c_articolo_alias)   AND VDR.c_griglia_varianti in "
    "(:c_neutra, AG.c_griglia_varianti)   AND VDR.c_documento IN (SELECT rpt.c_documento FROM "
    "tab_legame_doc_rpt rpt WITH (NOLOCK) WHERE rpt.nome_file_rpt = lower(:nome_file) UNION SELECT "
    ":c_documento_tutti)) ORDER BY VD.n_tipo DESC, VD.n_priorita DESC ");

// The alias fg_includi lets fg_includi_allestimento be read through the same layout field as in
// SqlCategoria. Without an article there is no grid to look up, so art_generali is not joined and
// both article and grid must be "*".
const char* const SqlCategoriaAllestimento = KL_SQL(
    "SELECT VD.fg_includi_allestimento fg_includi FROM varianti_documenti_regola_testa VD WITH (NOLOCK), "
    "categorie C WITH (NOLOCK) WHERE VD.c_categoria IN (:c_neutra, :c_categoria)   AND VD.c_gruppo_categoria "
    "IN (:c_neutra, C.c_gruppo_categoria)   AND VD.c_valore = :c_neutra   AND VD.n_tipo = 0    AND "
    "C.c_categoria = VD.c_categoria   AND EXISTS (SELECT * FROM varianti_documenti_regola_riga VDR WITH "
    "(NOLOCK) WHERE VD.n_id = VDR.n_id   AND VDR.c_modello in (:c_neutra, :c_modello)   AND VDR.c_famiglia "
    "in (:c_neutra, :c_famiglia)   AND VDR.c_articolo = :c_neutra   AND VDR.c_griglia_varianti = :c_neutra   "
    "AND VDR.c_documento IN (SELECT rpt.c_documento FROM tab_legame_doc_rpt rpt WITH (NOLOCK) WHERE "
    "rpt.nome_file_rpt = lower(:nome_file) UNION SELECT :c_documento_tutti)) ORDER BY VD.n_tipo DESC, "
    "VD.n_priorita DESC ");

// n_tipo outranks n_priorita: a head with n_tipo 2 and priority 1 comes before one with n_tipo 1
// and priority 9. When both are equal nothing further orders the heads, so TOP 1 may return
// either. Unlike SqlCategoria, the group is a parameter and n_tipo is not restricted. n_tipo and
// n_priorita are selected but have no field in the layout. LoadDatiEstesa cuts "TOP 1 " out of
// this text, so keep that exact spelling and its single occurrence.
const char* const SqlValore = KL_SQL(
    "SELECT TOP 1 VD.fg_includi, VD.n_tipo, VD.n_priorita, VD.n_id, VD.fg_grassetto, VD.fg_corsivo, "
    "VD.fg_sottolineato, VD.fg_ombreggiatura, VD.fg_riquadro, VD.n_pti_testo, VD.fg_oggetto_grafico, "
    "VD.colore_sfondo_r, VD.colore_sfondo_g, VD.colore_sfondo_b, VD.colore_testo_r, VD.colore_testo_g, "
    "VD.colore_testo_b, VD.fg_includi_riga_se_allest, VD.c_categoria_allestimento, VD.fg_testo_valore, "
    "VD.fg_tipo_validita_riga, VD.fg_includi_riga_se_padre FROM varianti_documenti_regola_testa VD WITH "
    "(NOLOCK) WHERE VD.c_categoria IN (:c_neutra, :c_categoria)   AND VD.c_gruppo_categoria IN (:c_neutra, "
    ":c_gruppo_categoria)   AND VD.c_valore IN (:c_neutra, :c_valore)   AND EXISTS (SELECT * FROM "
    "varianti_documenti_regola_riga VDR WITH (NOLOCK), art_generali AG WITH (NOLOCK) WHERE VD.n_id = "
    "VDR.n_id   "
    "AND AG.c_articolo = :c_articolo   AND VDR.c_modello in (:c_neutra, :c_modello)   AND VDR.c_famiglia in "
    "(:c_neutra, :c_famiglia)   AND VDR.c_articolo in (:c_neutra, :c_articolo, :c_articolo_alias)   AND "
    "VDR.c_griglia_varianti in (:c_neutra, AG.c_griglia_varianti)   AND VDR.c_documento IN (SELECT "
    "rpt.c_documento FROM tab_legame_doc_rpt rpt WITH (NOLOCK) WHERE rpt.nome_file_rpt = lower(:nome_file) "
    "UNION SELECT :c_documento_tutti)) ORDER BY VD.n_tipo DESC, VD.n_priorita DESC ");

// Columns and order must stay in step with SqlValore, since both fill the same layout; only the
// source of fg_includi and the tests on article and grid differ.
const char* const SqlValoreAllestimento = KL_SQL(
    "SELECT TOP 1 VD.fg_includi_allestimento fg_includi, VD.n_tipo, VD.n_priorita, VD.n_id, VD.fg_grassetto, "
    "VD.fg_corsivo, VD.fg_sottolineato, VD.fg_ombreggiatura, VD.fg_riquadro, VD.n_pti_testo, "
    "VD.fg_oggetto_grafico, VD.colore_sfondo_r, VD.colore_sfondo_g, VD.colore_sfondo_b, VD.colore_testo_r, "
    "VD.colore_testo_g, VD.colore_testo_b, VD.fg_includi_riga_se_allest, VD.c_categoria_allestimento, "
    "VD.fg_testo_valore, VD.fg_tipo_validita_riga, VD.fg_includi_riga_se_padre FROM "
    "varianti_documenti_regola_testa VD WITH (NOLOCK) WHERE VD.c_categoria IN (:c_neutra, :c_categoria)   "
    "AND "
    "VD.c_gruppo_categoria IN (:c_neutra, :c_gruppo_categoria)   AND VD.c_valore IN (:c_neutra, :c_valore)   "
    "AND EXISTS (SELECT * FROM varianti_documenti_regola_riga VDR WITH (NOLOCK) WHERE VD.n_id = VDR.n_id   "
    "AND "
    "VDR.c_modello in (:c_neutra, :c_modello)   AND VDR.c_famiglia in (:c_neutra, :c_famiglia)   AND "
    "VDR.c_articolo = :c_neutra   AND VDR.c_griglia_varianti = :c_neutra   AND VDR.c_documento IN (SELECT "
    "rpt.c_documento FROM tab_legame_doc_rpt rpt WITH (NOLOCK) WHERE rpt.nome_file_rpt = lower(:nome_file) "
    "UNION SELECT :c_documento_tutti)) ORDER BY VD.n_tipo DESC, VD.n_priorita DESC ");

// Here the article is tested on the head, while model, family, grid and document are tested on its
// rows; one single row must satisfy all four. As in SqlCategoria, an article absent from
// art_generali finds nothing. There is no TOP 1, so all matching heads come back, and equal
// priorities have no defined order between them.
const char* const SqlArticolo = KL_SQL(
    "SELECT AD.fg_tipo_validita_riga, AD.fg_includi, AD.n_id FROM articoli_documenti_regola_testa AD WITH "
    "(NOLOCK) WHERE AD.c_articolo in (:c_neutra, :c_articolo, :c_articolo_alias)   AND EXISTS (SELECT * FROM "
    "articoli_documenti_regola_riga ADR WITH (NOLOCK), art_generali AG WITH (NOLOCK) WHERE AD.n_id = "
    "ADR.n_id   "
    "AND AG.c_articolo = :c_articolo   AND ADR.c_modello in (:c_neutra, :c_modello)   AND ADR.c_famiglia in "
    "(:c_neutra, :c_famiglia)   AND ADR.c_griglia_varianti in (:c_neutra, AG.c_griglia_varianti)   AND "
    "ADR.c_documento IN (SELECT rpt.c_documento FROM tab_legame_doc_rpt rpt WITH (NOLOCK) WHERE "
    "rpt.nome_file_rpt = lower(:nome_file) UNION SELECT :c_documento_tutti)) ORDER BY AD.n_priorita DESC ");

} // namespace

// Common start of every load. The text goes in before the parameters, which are looked up by the
// names it contains. A text passed here must use both c_neutra and c_documento_tutti, because they
// are set unconditionally, and each name in PParametri should occur in it too.
void TW9ComItemStampaQuery::Prepara(KLDatabase* PConnessione, const std::string& PTesto,
                                    std::initializer_list<std::pair<const char*, std::string>> PParametri) {
    FQuery.SetConnection(PConnessione);
    // Add appends to what the query already holds, so a second load on the same object would leave
    // two statements in one text.
    FQuery.SQL.Add(PTesto);
    FQuery.ParamByName("c_neutra")->SetAsAnsiString("*");
    FQuery.ParamByName("c_documento_tutti")->SetAsInteger(DocumentoTutti);
    // This list carries text values only, which is why the older loads set the integer c_documento
    // themselves.
    for (const auto& [nome, valore] : PParametri)
        FQuery.ParamByName(nome)->SetAsAnsiString(valore);
}

// ---------------------------------------------------------------- older rules

TW9ComItemStampaCategoriaDAOld::TW9ComItemStampaCategoriaDAOld(KLDatabase* PConnessionePrimaria)
    : TW9ComItemStampaCategoriaBEOld(PConnessionePrimaria) {}

void TW9ComItemStampaCategoriaDAOld::LoadDati(const std::string& Pc_articolo,
                                              const std::string& Pc_articolo_alias,
                                              const std::string& Pc_categoria, int Pc_documento) {
    // Article and alias are bound separately, so a row written for either one is found; when they
    // are equal, the repeated entry in the IN list changes nothing.
    Prepara(FConnessionePrimaria, SqlCategoriaOld,
            {{"c_articolo", Pc_articolo},
             {"c_articolo_alias", Pc_articolo_alias},
             {"c_categoria", Pc_categoria}});
    CreaFields(&FQuery);
    // The requested document is added to the fixed code 99999 set by Prepara: asking for 12 finds
    // rows for 12 and rows for every document.
    FQuery.ParamByName("c_documento")->SetAsInteger(Pc_documento);
}

void TW9ComItemStampaCategoriaDAOld::LoadDatiAllestimento(const std::string& Pc_categoria, int Pc_documento) {
    // Category and document are all that a set-up needs here, as the text fixes the article to
    // "*".
    Prepara(FConnessionePrimaria, SqlCategoriaOldAllestimento, {{"c_categoria", Pc_categoria}});
    CreaFields(&FQuery);
    FQuery.ParamByName("c_documento")->SetAsInteger(Pc_documento);
}

TW9ComItemStampaValoreDAOld::TW9ComItemStampaValoreDAOld(KLDatabase* PConnessionePrimaria)
    : TW9ComItemStampaValoreBEOld(PConnessionePrimaria) {}

void TW9ComItemStampaValoreDAOld::LoadDati(const std::string& Pc_articolo,
                                           const std::string& Pc_articolo_alias,
                                           const std::string& Pc_modello, const std::string& Pc_categoria,
                                           const std::string& Pc_gruppo_categoria,
                                           const std::string& Pc_valore, int Pc_documento) {
    // The names must match those in SqlValoreOld; they are plain strings, so the compiler does not
    // notice a misspelt one.
    Prepara(FConnessionePrimaria, SqlValoreOld,
            {{"c_articolo", Pc_articolo},
             {"c_articolo_alias", Pc_articolo_alias},
             {"c_modello", Pc_modello},
             {"c_categoria", Pc_categoria},
             {"c_gruppo_categoria", Pc_gruppo_categoria},
             {"c_valore", Pc_valore}});
    CreaFields(&FQuery);
    FQuery.ParamByName("c_documento")->SetAsInteger(Pc_documento);
}

void TW9ComItemStampaValoreDAOld::LoadDatiAllestimento(const std::string& Pc_modello,
                                                       const std::string& Pc_categoria,
                                                       const std::string& Pc_gruppo_categoria,
                                                       const std::string& Pc_valore, int Pc_documento) {
    // Leaves out article and alias, which SqlValoreOldAllestimento does not mention.
    Prepara(FConnessionePrimaria, SqlValoreOldAllestimento,
            {{"c_modello", Pc_modello},
             {"c_categoria", Pc_categoria},
             {"c_gruppo_categoria", Pc_gruppo_categoria},
             {"c_valore", Pc_valore}});
    CreaFields(&FQuery);
    FQuery.ParamByName("c_documento")->SetAsInteger(Pc_documento);
}

// ---------------------------------------------------------------- rules by report file

TW9ComItemStampaCategoriaDA::TW9ComItemStampaCategoriaDA(KLDatabase* PConnessionePrimaria)
    : TW9ComItemStampaCategoriaBE(PConnessionePrimaria) {}

void TW9ComItemStampaCategoriaDA::LoadDati(const std::string& Pc_articolo,
                                           const std::string& Pc_articolo_alias,
                                           const std::string& Pc_famiglia, const std::string& Pc_modello,
                                           const std::string& Pc_categoria, const std::string& Pnome_report) {
    // The report file name takes the place of the document code used by the older loads. The SQL
    // turns it to lower case, so "Ordine.rpt" is looked up as "ordine.rpt"; the stored name is
    // compared as it is.
    Prepara(FConnessionePrimaria, SqlCategoria,
            {{"c_articolo", Pc_articolo},
             {"c_articolo_alias", Pc_articolo_alias},
             {"c_famiglia", Pc_famiglia},
             {"c_modello", Pc_modello},
             {"c_categoria", Pc_categoria},
             {"nome_file", Pnome_report}});
    CreaFields(&FQuery);
}

void TW9ComItemStampaCategoriaDA::LoadDatiAllestimento(const std::string& Pc_famiglia,
                                                       const std::string& Pc_modello,
                                                       const std::string& Pc_categoria,
                                                       const std::string& Pnome_report) {
    // The family and model of the set-up still narrow the rules; only article and grid are left
    // out.
    Prepara(FConnessionePrimaria, SqlCategoriaAllestimento,
            {{"c_famiglia", Pc_famiglia},
             {"c_modello", Pc_modello},
             {"c_categoria", Pc_categoria},
             {"nome_file", Pnome_report}});
    CreaFields(&FQuery);
}

TW9ComItemStampaValoreDA::TW9ComItemStampaValoreDA(KLDatabase* PConnessionePrimaria)
    : TW9ComItemStampaValoreBE(PConnessionePrimaria) {}

// Shared by LoadDati and LoadDatiEstesa, which differ only in the statement, so both bind the same
// values. The arguments are all strings: two passed in the wrong order still compile and simply
// match other rules. Keep the order the same in both callers.
void TW9ComItemStampaValoreDA::Carica(const std::string& PTesto, const std::string& Pc_articolo,
                                      const std::string& Pc_articolo_alias, const std::string& Pc_famiglia,
                                      const std::string& Pc_modello, const std::string& Pc_categoria,
                                      const std::string& Pc_gruppo_categoria, const std::string& Pc_valore,
                                      const std::string& Pnome_report) {
    Prepara(FConnessionePrimaria, PTesto,
            {{"c_articolo", Pc_articolo},
             {"c_articolo_alias", Pc_articolo_alias},
             {"c_famiglia", Pc_famiglia},
             {"c_modello", Pc_modello},
             {"c_categoria", Pc_categoria},
             {"c_gruppo_categoria", Pc_gruppo_categoria},
             {"c_valore", Pc_valore},
             {"nome_file", Pnome_report}});
    CreaFields(&FQuery);
}

void TW9ComItemStampaValoreDA::LoadDati(const std::string& Pc_articolo, const std::string& Pc_articolo_alias,
                                        const std::string& Pc_famiglia, const std::string& Pc_modello,
                                        const std::string& Pc_categoria,
                                        const std::string& Pc_gruppo_categoria, const std::string& Pc_valore,
                                        const std::string& Pnome_report) {
    Carica(SqlValore, Pc_articolo, Pc_articolo_alias, Pc_famiglia, Pc_modello, Pc_categoria,
           Pc_gruppo_categoria, Pc_valore, Pnome_report);
}

void TW9ComItemStampaValoreDA::LoadDatiEstesa(const std::string& Pc_articolo,
                                              const std::string& Pc_articolo_alias,
                                              const std::string& Pc_famiglia, const std::string& Pc_modello,
                                              const std::string& Pc_categoria,
                                              const std::string& Pc_gruppo_categoria,
                                              const std::string& Pc_valore, const std::string& Pnome_report) {
    // The text of LoadDati without its "TOP 1": every matching rule.
    std::string testo = SqlValore;
    // The 6 is the length of "TOP 1 " with its final space, so "SELECT TOP 1 VD.fg_includi"
    // becomes "SELECT VD.fg_includi". If the text were not found, erase would get npos and throw
    // std::out_of_range. The ORDER BY stays, so the strongest rule is still the first row.
    testo.erase(testo.find("TOP 1 "), 6);
    Carica(testo, Pc_articolo, Pc_articolo_alias, Pc_famiglia, Pc_modello, Pc_categoria, Pc_gruppo_categoria,
           Pc_valore, Pnome_report);
}

void TW9ComItemStampaValoreDA::LoadDatiAllestimento(
    const std::string& Pc_famiglia, const std::string& Pc_modello, const std::string& Pc_categoria,
    const std::string& Pc_gruppo_categoria, const std::string& Pc_valore, const std::string& Pnome_report) {
    // Does not go through Carica, because that binds article and alias, and this text has neither.
    Prepara(FConnessionePrimaria, SqlValoreAllestimento,
            {{"c_famiglia", Pc_famiglia},
             {"c_modello", Pc_modello},
             {"c_categoria", Pc_categoria},
             {"c_gruppo_categoria", Pc_gruppo_categoria},
             {"c_valore", Pc_valore},
             {"nome_file", Pnome_report}});
    CreaFields(&FQuery);
}

TW9ComItemStampaArticoloDA::TW9ComItemStampaArticoloDA(KLDatabase* PConnessionePrimaria)
    : TW9ComItemStampaArticoloBE(PConnessionePrimaria) {}

void TW9ComItemStampaArticoloDA::LoadDati(const std::string& Pc_articolo,
                                          const std::string& Pc_articolo_alias,
                                          const std::string& Pc_famiglia, const std::string& Pc_modello,
                                          const std::string& Pnome_report) {
    // No category, group or value is bound: these rules concern the article as a whole.
    Prepara(FConnessionePrimaria, SqlArticolo,
            {{"c_articolo", Pc_articolo},
             {"c_articolo_alias", Pc_articolo_alias},
             {"c_famiglia", Pc_famiglia},
             {"c_modello", Pc_modello},
             {"nome_file", Pnome_report}});
    // As in the other loads, the query is left closed; the fields carry values only once the
    // caller has opened it.
    CreaFields(&FQuery);
}
