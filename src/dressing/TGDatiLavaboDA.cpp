/*
 * Builds the parameterised SELECT statements that read the extra data of one value, identified by
 * its group and its code. Each LoadDati picks one of the five texts and passes it to Carica, which
 * binds the connection, adds the text and fills the parameters. Nothing is executed here: the
 * query is left ready, and rows exist only after the caller opens it through Query(). The
 * statements read WITH (NOLOCK), so they do not wait for writers and may return rows that are not
 * yet committed.
 */
#include "dressing/TGDatiLavaboDA.h"

#include "core/KLDatabase.h"
#include "platform/data/SqlCatalog.h"

namespace {

// The LEFT JOIN keeps the sink's row when forma_scasso is null or matches no shape. The WHERE
// clause tests vdu columns only; a condition on fs placed there would drop those sinks.
const char* const SqlLavabo = KL_SQL(
    "SELECT vdu.forma_scasso, vdu.tipo, vdu.marca, vdu.descrizione_breve, vdu.descrizione_estesa, "
    "vdu.x_reale, "
    "vdu.y_reale, vdu.z_reale, vdu.x_nominale, vdu.y_nomminale, vdu.z_nominale, vdu.codice_lavorazione, "
    "vdu.file_disegno, vdu.file_disegno_sat, vdu.file_disegno_sat_stil, vdu.c_articolo_commerciale, "
    "vdu.ds_articolo_commerciale_1, vdu.ds_articolo_commerciale_2, vdu.ALTINCVAS, vdu.PROFINCVA, "
    "vdu.LARGHIN, "
    "vdu.RIENTLATVAS, vdu.RIENINCVAS, vdu.LARGHATT, vdu.RIENTLATATT, vdu.RIENTATT, vdu.ALTINCATT, "
    "vdu.DMFOROASP, vdu.c_valore_1, vdu.c_valore_2, vdu.c_valore_3, vdu.c_valore_4, vdu.c_valore_5, "
    "vdu.c_valore_6, vdu.c_valore_7, vdu.c_valore_8,vdu.c_valore_9, fs.ANGOLORUB, fs.FORORUBTIPO, "
    "fs.LARGFORO, fs.PROFFORO, fs.RIENINCFORO, fs.RIENTLATFOR, fs.TPFOROINC, fs.QUOTACENTRALE, fs.VASCA, "
    "fs.FileImmagineStampa, fs.RAGGIOINT, fs.RAGGIOEST FROM valori_dati_ulteriori vdu WITH (NOLOCK) LEFT "
    "JOIN "
    "vdu_lavabo_forma_scasso fs WITH (NOLOCK) ON fs.c_forma_scasso = vdu.forma_scasso WHERE "
    "vdu.c_gruppo_categoria = :c_gruppo_categoria   AND vdu.c_valore = :c_valore");

// There is no ORDER BY, so when a value has several positions the caller cannot rely on the order
// in which they arrive.
const char* const SqlLavaboPos = KL_SQL(
    "SELECT vdu.Z_MIN_TOP, vdu.Z_MAX_TOP, vdu.FORORUBLAT1, vdu.FORORUBLAT2, vdu.FORORUBLAT3, "
    "vdu.FORORUBRET1, "
    "vdu.FORORUBRET2, vdu.RIENLAVAB, vdu.POSLAV, vdu.POS3STAFPFS, vdu.ANGOLORUB, vdu.FORORUBTIPO, "
    "vdu.POSRUB, "
    "vdu.POS_X_RUBLAT, vdu.POS_Y_RUBLAT, vdu.POS_Z_RUBLAT, vdu.REGOLA, vdu.CHIAVE FROM vdu_lavabo_posizione "
    "vdu WITH (NOLOCK) WHERE vdu.c_gruppo_categoria = :c_gruppo_categoria   AND vdu.c_valore = :c_valore");

// The order is part of the result: a caller that walks the rows meets the highest step group
// first, then the highest step value in it, then the highest chiave. Rows with a null step come
// last, since SQL Server sorts nulls lowest.
const char* const SqlManiglia = KL_SQL(
    "SELECT a.c_gruppo_categoria_passo, a.c_valore_passo, a.chiave, a.X, a.Y, a.Z, a.SAT1, a.n_R1, a.n_G1, "
    "a.n_B1, a.texture1, a.materiale1, a.SAT2, a.n_R2, a.n_G2, a.n_B2, a.texture2, a.materiale2, a.SAT3, "
    "a.n_R3, a.n_G3, a.n_B3, a.texture3, a.materiale3, a.pers FROM vdu_maniglia_forma a WITH (NOLOCK) WHERE "
    "a.c_gruppo_categoria = :c_gruppo_categoria   AND a.c_valore = :c_valore ORDER BY "
    "a.c_gruppo_categoria_passo DESC, a.c_valore_passo DESC, a.chiave DESC ");

// The first SELECT takes the rows whose c_gruppo_modelli equals :c_neutra; the second expands a
// group through raggruppamenti_modelli and takes the family from modelli. For example, one
// position on a group of models M1 and M2 gives two rows, one per model, while a group without
// models gives none. UNION also removes identical rows. Its ORDER BY sorts the combined result, so
// it names output columns without a table alias, and both SELECT lists must keep the same columns
// in the same order.
const char* const SqlManigliaPos = KL_SQL(
    "SELECT a.c_famiglia, a.c_modello, a.c_gruppo_categoria_orientamento, a.c_valore_orientamento, "
    "a.c_radice, a.chiave, a.DX_Man, a.DY_Man, a.pers, a.orientamento, a.n_ordinamento, a.posizione, "
    "a.c_gruppo_categoria_posizione, a.c_valore_posizione FROM vdu_maniglia_posizione a WITH (NOLOCK) WHERE "
    "a.c_gruppo_categoria = :c_gruppo_categoria   AND a.c_valore = :c_valore   AND a.c_gruppo_modelli = "
    ":c_neutra UNION SELECT c.c_famiglia, b.c_modello, a.c_gruppo_categoria_orientamento, "
    "a.c_valore_orientamento, a.c_radice, a.chiave, a.DX_Man, a.DY_Man, a.pers, a.orientamento, "
    "a.n_ordinamento, a.posizione, a.c_gruppo_categoria_posizione, a.c_valore_posizione FROM "
    "vdu_maniglia_posizione a WITH (NOLOCK), raggruppamenti_modelli b WITH (NOLOCK), modelli c WITH (NOLOCK) "
    "WHERE a.c_gruppo_categoria = :c_gruppo_categoria   AND a.c_valore = :c_valore   AND a.c_gruppo_modelli "
    "= "
    "b.c_gruppo_modelli   AND c.c_modello = b.c_modello ORDER BY n_ordinamento DESC, c_famiglia DESC, "
    "c_modello DESC, c_gruppo_categoria_orientamento DESC, c_valore_orientamento DESC, "
    "c_gruppo_categoria_posizione DESC, c_valore_posizione DESC, c_radice DESC, chiave DESC ");

// The LEFT JOIN leaves ds_predisposizione_cappa null when the cooktop has no matching hood
// preparation. fg_attivo is returned but not filtered on, so a row comes back whatever its flag,
// and the caller has to test it.
const char* const SqlPianoCottura = KL_SQL(
    "SELECT a.n_larghezza, a.n_profondita, a.n_altezza_bordo, a.n_larghezza_foro, a.n_profondita_foro, "
    "a.n_raggio_foro, a.n_larghezza_invaso, a.n_profondita_invaso, a.n_altezza_invaso, "
    "a.n_rientro_laterale_invaso, a.n_y_fronte_invaso, a.n_larghezza_scatola, a.n_profondita_scatola, "
    "a.n_altezza_scatola, a.n_rientro_laterale_scatola, a.n_y_fronte_scatola, a.fg_ganci_laterali, "
    "a.fg_ganci_frontali, a.posizione_pipetta_gas, a.n_posizione_pipetta_gas_x, a.n_posizione_pipetta_gas_y, "
    "a.n_posizione_pipetta_gas_z, a.n_posizione_cavo_elettrico_x, a.tipologia_foro, a.codice_cam, "
    "a.n_altezza_areazione, a.coperchio, a.fg_attivo , a.c_predisposizione_cappa, p.ds_predisposizione_cappa "
    "FROM vdu_piano_cottura a WITH (NOLOCK) LEFT JOIN vdu_predisposizione_cappa p WITH (NOLOCK)  ON "
    "a.c_predisposizione_cappa = p.c_predisposizione_cappa WHERE a.c_gruppo_categoria = :c_gruppo_categoria  "
    " "
    "AND a.c_valore = :c_valore ");

} // namespace

// Expects PTesto to name both :c_gruppo_categoria and :c_valore, as all five texts do. Values
// travel as parameters and are never joined into the text, so quotes in a code need no escaping.
void TGDatiValoreQuery::Carica(const char* PTesto, const std::string& Pc_gruppo_categoria,
                               const std::string& Pc_valore) {
    FQuery.SetConnection(FConnessionePrimaria);
    // Add appends to the text already there, so a second load on the same object would leave two
    // statements in the query. The text also has to come before the parameters, which are looked
    // up by the names it contains.
    FQuery.SQL.Add(PTesto);
    FQuery.ParamByName("c_gruppo_categoria")->SetAsAnsiString(Pc_gruppo_categoria);
    FQuery.ParamByName("c_valore")->SetAsAnsiString(Pc_valore);
    // Only SqlManigliaPos names :c_neutra. FindParam gives null for the other four texts, which
    // lets them share this method, where ParamByName would demand the parameter.
    if (data::Param* neutra = FQuery.FindParam("c_neutra")) neutra->SetAsAnsiString("*");
}

void TGDatiLavaboDA::LoadDati(const std::string& Pc_gruppo_categoria, const std::string& Pc_valore) {
    Carica(SqlLavabo, Pc_gruppo_categoria, Pc_valore);
}

void TGDatiLavaboPosDA::LoadDati(const std::string& Pc_gruppo_categoria, const std::string& Pc_valore) {
    Carica(SqlLavaboPos, Pc_gruppo_categoria, Pc_valore);
}

void TGDatiManigliaDA::LoadDati(const std::string& Pc_gruppo_categoria, const std::string& Pc_valore) {
    Carica(SqlManiglia, Pc_gruppo_categoria, Pc_valore);
}

void TGDatiManigliaPosDA::LoadDati(const std::string& Pc_gruppo_categoria, const std::string& Pc_valore) {
    Carica(SqlManigliaPos, Pc_gruppo_categoria, Pc_valore);
}

void TGDatiPianoCotturaDA::LoadDati(const std::string& Pc_gruppo_categoria, const std::string& Pc_valore) {
    Carica(SqlPianoCottura, Pc_gruppo_categoria, Pc_valore);
}
