// Stored exploded trees: the flat list's cursor, storing a tree under an alias and rebuilding a
// tree from an alias.
//
// What a stored row holds: one row of distinte_basi_esploso per node written, keyed by the alias
// and the node's n_sequenza_esploso, with its parent's sequence (0 for the root); the notes and
// the alternatives of the node in their own tables. A cancelled node (fg_annullato not 0) is not
// written, and neither is anything below it: its subtree is left out of the stored tree whole, so
// that every stored row has its parent stored before it and the tree read back is the tree
// written. Every node of the flat list still takes a sequence number, and each one changed by hand
// is recorded among the changes of the order row in the same transaction.
#include "bom/TKLDistintaBase.h"

#include "bom/ProgressLevel.h"
#include "bom/TKLDistintaBaseNodo.h"
#include "bom/TKLDistintaEsplosoModifiche.h"
#include "catalogue/TKLdmSchedaTecnica.h"
#include "core/KLAPPENV.h"
#include "core/KLDatabase.h"
#include "core/KLExcW9.h"
#include "core/KLMessaggio.h"
#include "core/KLUtilita.h"
#include "core/TKLGesDatiAziendali.h"
#include "core/TKLGestoreConnessioni.h"
#include "core/TKLNumeratori.h"
#include "core/TQueryW9.h"
#include "core/TSQLW9.h"
#include "platform/data/SqlCatalog.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/Strings.h"

#include <array>
#include <stdexcept>
#include <string>
#include <unordered_map>
#include <unordered_set>

namespace {

// Parameters are bound by name, so the out-of-order c_raggr_documento5 and c_raggr_documento4 do
// no harm as long as the column list and the VALUES list keep the same order. :c_alias is bound
// once per storing, the other parameters once per note.
const char* const SqlInserisciNota = KL_SQL(
    "INSERT INTO distinte_basi_esploso_note (c_alias, n_sequenza_esploso, n_progressivo_nota, c_nota,  "
    "c_raggr_documento1, c_raggr_documento2, c_raggr_documento3, c_raggr_documento5,  c_raggr_documento4, "
    "testo) VALUES (:c_alias, :n_sequenza_esploso, :n_progressivo_nota, :c_nota,  :c_raggr_documento1, "
    ":c_raggr_documento2, :c_raggr_documento3, :c_raggr_documento5,  :c_raggr_documento4, :testo) ");

// As for the notes, :c_alias is bound once by MemorizzaAlias and the rest by InserisciAlternative
// for each alternative. The node's n_sequenza_esploso ties the row to its node.
const char* const SqlInserisciAlternativa = KL_SQL(
    "INSERT INTO distinte_basi_esploso_alternativo (c_alias, n_sequenza_esploso, n_progressivo, "
    "c_distinta_alternativa, c_articolo_padre, c_modello, c_famiglia, c_scheda_padre, n_inc_esc_dim_padre, "
    "fg_in_uso) VALUES (:c_alias, :n_sequenza_esploso, :n_progressivo, :c_distinta_alternativa, "
    ":c_articolo_padre, :c_modello, :c_famiglia, :c_scheda_padre, :n_inc_esc_dim_padre, :fg_in_uso) ");

// The parameters are bound in two places: the alias, the order key, the users, the dates and
// fg_valido once in MemorizzaAlias, the others per node in LegaNodo. A new column needs its
// parameter bound in one of them. Parameter and column names are not always equal: the columns
// n_dim1_esploso to n_dim3_esploso take the parameters :n_dim_1_esploso to :n_dim_3_esploso, and
// it is the parameter name that LegaNodo must use.
const char* const SqlInserisciNodo = KL_SQL(
    "INSERT INTO distinte_basi_esploso (c_articolo_esploso, c_articolo_esploso_alias, c_scheda_esploso, "
    "c_alias, c_articolo_padre, c_scheda_padre, c_famiglia, c_modello, n_inc_esc_dim_padre, "
    "c_articolo_componente, c_scheda_componente, n_sequenza, n_livello, n_sequenza_esploso, "
    "n_coefficente_impiego, n_qta_confezione, c_um_dim_esploso, sg_um_dim1_esploso, sg_um_dim2_esploso, "
    "sg_um_dim3_esploso, n_dim1_esploso, n_dim2_esploso, n_dim3_esploso, n_qta_ricavabile, "
    "n_dim_1_sezionatura, n_dim_2_sezionatura, n_dim_3_sezionatura, fg_tipo_creazione, n_anno, "
    "c_numeratore, n_ordine, n_progressivo, n_riga, utente_creazione, dt_creazione, utente_modifica, "
    "dt_modifica, c_tipo_collo, part_number_proprio, part_number_padre, fg_padre_collo, c_centro_lavoro, "
    "c_centro_montaggio, fg_e_collo, n_sequenza_esploso_padre, fg_x_dim_non_definite, "
    "fg_y_dim_non_definite, fg_z_dim_non_definite, n_dim1_originale, n_dim2_originale, n_dim3_originale, "
    "riferimento_disegno, fg_valido, fg_qta_in_sottordine, c_magazzino_esp, n_coeff_impiego_scarto, "
    "fg_tipo_esploso, fg_collassa_phantom, n_IDX, n_IDX_padre, fg_speciale, fg_tipologia_legame, "
    "fg_modificato, c_part_program, fg_tipo_part_program, n_progressivo_sequenza, n_progressivo_modulo, "
    "fg_da_definire, informazione_1, c_part_program1, c_part_program2, c_part_program3, c_part_program4, "
    "c_part_program5, c_part_program6, c_combinazione_mista, fg_tipo_nodo, fg_provenienza_preferenziale, "
    "c_fornitore, gg_lead_time, c_tipo_gestione, gg_rilascio, fg_calcolo_atp, fg_tipo_calcolo_atp, "
    "dt_fabbisogno, gg_lead_time_pianificazione, gg_lead_time_controllo, pp_parametro_1, pp_parametro_2, "
    "fg_tipo_gg_rilascio) VALUES (:c_articolo_esploso, :c_articolo_esploso_alias, :c_scheda_esploso, "
    ":c_alias, :c_articolo_padre, :c_scheda_padre, :c_famiglia, :c_modello, :n_inc_esc_dim_padre, "
    ":c_articolo_componente, :c_scheda_componente, :n_sequenza, :n_livello, :n_sequenza_esploso, "
    ":n_coefficente_impiego, :n_qta_confezione, :c_um_dim_esploso, :sg_um_dim1_esploso, "
    ":sg_um_dim2_esploso, :sg_um_dim3_esploso, :n_dim_1_esploso, :n_dim_2_esploso, :n_dim_3_esploso, "
    ":n_qta_ricavabile, :n_dim_1_sezionatura, :n_dim_2_sezionatura, :n_dim_3_sezionatura, "
    ":fg_tipo_creazione, :n_anno, :c_numeratore, :n_ordine, :n_progressivo, :n_riga, :utente_creazione, "
    ":dt_creazione, :utente_modifica, :dt_modifica, :c_tipo_collo, :part_number_proprio, "
    ":part_number_padre, :fg_padre_collo, :c_centro_lavoro, :c_centro_montaggio, :fg_e_collo, "
    ":n_sequenza_esploso_padre, :fg_x_dim_non_definite, :fg_y_dim_non_definite, :fg_z_dim_non_definite, "
    ":n_dim1_originale, :n_dim2_originale, :n_dim3_originale, :riferimento_disegno, :fg_valido, "
    ":fg_qta_in_sottordine, :c_magazzino_esp, :n_coeff_impiego_scarto, :fg_tipo_esploso, "
    ":fg_collassa_phantom, :n_IDX, :n_IDX_padre, :fg_speciale, :fg_tipologia_legame, :fg_modificato, "
    ":c_part_program, :fg_tipo_part_program, :n_progressivo_sequenza, :n_progressivo_modulo, "
    ":fg_da_definire, :informazione_1, :c_part_program1, :c_part_program2, :c_part_program3, "
    ":c_part_program4, :c_part_program5, :c_part_program6, :c_combinazione_mista, :fg_tipo_nodo, "
    ":fg_provenienza_preferenziale, :c_fornitore, :gg_lead_time, :c_tipo_gestione, :gg_rilascio, "
    ":fg_calcolo_atp, :fg_tipo_calcolo_atp, :dt_fabbisogno, :gg_lead_time_pianificazione, "
    ":gg_lead_time_controllo, :pp_parametro_1, :pp_parametro_2, :fg_tipo_gg_rilascio)");

// The stored rows of an alias with the article, sheet and warehouse data of their nodes. Every
// stored row comes, and the *_letto columns say whether its articles, its sheet and its
// article-sheet link were found. The link is the one the article views find for the row's
// warehouse: under that warehouse, or, for the explosion's "*", under "*" when there is one there
// and else under the article's registry warehouse, where a view makes the link of a new sheet.
const char* const SqlLeggiEsploso = KL_SQL(
    "SELECT A.c_articolo_esploso, A.c_articolo_esploso_alias, A.c_scheda_esploso, A.c_alias, "
    "A.c_articolo_padre, A.c_scheda_padre, A.c_famiglia, A.c_modello, A.n_inc_esc_dim_padre, "
    "A.c_articolo_componente, A.c_scheda_componente, A.n_sequenza, A.n_livello, A.n_sequenza_esploso, "
    "A.n_sequenza_esploso_padre, A.n_coefficente_impiego, A.n_qta_confezione, A.n_qta_ricavabile, "
    "A.c_tipo_collo, A.part_number_proprio, A.part_number_padre, A.fg_padre_collo, A.fg_e_collo, "
    "A.c_um_dim_esploso, A.sg_um_dim1_esploso, A.sg_um_dim2_esploso, A.sg_um_dim3_esploso, "
    "A.c_centro_lavoro, A.c_centro_montaggio, A.n_dim1_originale, A.n_dim2_originale, A.n_dim3_originale, "
    "A.n_dim1_esploso, A.n_dim2_esploso, A.n_dim3_esploso, A.n_coeff_impiego_scarto, A.n_dim_1_sezionatura, "
    "A.n_dim_2_sezionatura, A.n_dim_3_sezionatura, A.fg_tipo_creazione, A.fg_collassa_phantom, A.n_anno, "
    "A.c_numeratore, A.n_ordine, A.n_riga, A.n_progressivo, A.riferimento_disegno, A.dt_creazione, "
    "A.dt_modifica, A.utente_creazione, A.utente_modifica, A.fg_x_dim_non_definite, "
    "A.fg_y_dim_non_definite, A.fg_z_dim_non_definite, A.fg_qta_in_sottordine, A.fg_tipologia_legame, "
    "A.fg_valido, A.c_magazzino_esp, A.fg_tipo_esploso, A.n_IDX, A.n_IDX_padre, A.fg_speciale, "
    "A.c_part_program, A.fg_tipo_part_program, A.pp_parametro_1, A.pp_parametro_2, A.c_part_program1, "
    "A.c_part_program2, A.c_part_program3, A.c_part_program4, A.c_part_program5, A.c_part_program6, "
    "A.c_combinazione_mista, A.n_progressivo_sequenza, A.n_progressivo_modulo, A.fg_da_definire, "
    "A.informazione_1, A.fg_modificato, A.fg_tipo_nodo, A.fg_provenienza_preferenziale, A.c_fornitore, "
    "A.gg_lead_time, A.gg_lead_time_pianificazione, A.gg_lead_time_controllo, A.c_tipo_gestione, "
    "A.gg_rilascio, A.fg_calcolo_atp, A.fg_tipo_calcolo_atp, A.dt_fabbisogno, A.fg_tipo_gg_rilascio, "
    "D.c_magazzino, COALESCE(AGM.pc_sfrido, AG.pc_sfrido) pc_sfrido, B.ds_estesa ds_padre, "
    "C.ds_estesa ds_figlio, B.ds_aggiuntiva ds_aggiuntiva_padre, C.ds_aggiuntiva ds_aggiuntiva_figlio, "
    "D.fg_articolo_phantom, D.fg_calcolo_prezzo_vendita, E.c_famiglia c_famiglia_scheda, "
    "E.c_modello c_modello_scheda, AG.fg_coord_spaziale_1, AG.fg_coord_spaziale_2, AG.fg_coord_spaziale_3, "
    "AG.c_um_tecnica, B.c_griglia_varianti c_griglia_padre, D.c_griglia_varianti c_griglia_figlio, "
    "AG.c_raggr_art_tempo, COALESCE(AGM.fg_primo_gestito_montaggio, AG.fg_primo_gestito_montaggio) "
    "fg_primo_gestito_montaggio, COALESCE(AGM.fg_coord_venatura_1, AG.fg_coord_venatura_1) "
    "fg_coord_venatura_1, COALESCE(AGM.fg_coord_venatura_2, AG.fg_coord_venatura_2) fg_coord_venatura_2, "
    "COALESCE(AGM.fg_coord_venatura_3, AG.fg_coord_venatura_3) fg_coord_venatura_3, "
    "COALESCE(AGM.fg_provenienza_preferenziale, AG.fg_provenienza_preferenziale) "
    "fg_provenienza_preferenziale_anagrafica, AG.n_dim1, AG.n_dim2, AG.n_dim3, ACM.c_codice_magazzino, "
    "ACM.ds_estesa, ACM.fg_convalidato, COALESCE(A.c_scheda_secondaria_esp, AST.c_scheda_secondaria) as "
    "c_scheda_secondaria, B.c_categoria_preferenziale, B.c_categoria_preferenziale_1, B.c_articolo "
    "c_articolo_padre_letto, C.c_articolo c_articolo_componente_letto, D.c_articolo "
    "c_articolo_esploso_letto, E.c_scheda c_scheda_letta, AG.n_id_interno n_id_gestionali_letto FROM "
    "distinte_basi_esploso A LEFT JOIN art_generali B ON A.c_articolo_padre = B.c_articolo LEFT JOIN "
    "art_generali C ON A.c_articolo_componente = C.c_articolo LEFT JOIN art_generali D ON "
    "A.c_articolo_esploso = D.c_articolo LEFT JOIN schede_tecniche E ON E.c_scheda = A.c_scheda_esploso LEFT "
    "JOIN articolo_scheda_tecnica AST ON AST.c_magazzino_ast = CASE WHEN A.c_magazzino_esp <> '*' OR EXISTS "
    "(SELECT N.c_articolo FROM articolo_scheda_tecnica N WHERE N.c_magazzino_ast = '*' AND N.c_articolo = "
    "A.c_articolo_esploso AND N.c_scheda = A.c_scheda_esploso) THEN A.c_magazzino_esp ELSE D.c_magazzino END "
    "AND AST.c_articolo = A.c_articolo_esploso AND AST.c_scheda = A.c_scheda_esploso LEFT JOIN "
    "art_gestionali AG ON AG.n_id_interno = AST.n_id_gestionali LEFT JOIN art_gestionali_magazzino AGM ON "
    "AGM.c_magazzino = AST.c_magazzino_ast AND AGM.c_articolo = AST.c_articolo AND AGM.c_scheda = "
    "COALESCE(A.c_scheda_secondaria_esp, AST.c_scheda_secondaria) LEFT JOIN art_codici_magazzino_scheda ACM "
    "ON ACM.c_articolo = AST.c_articolo AND ACM.c_scheda = COALESCE(A.c_scheda_secondaria_esp, "
    "AST.c_scheda_secondaria) AND ACM.fg_convalidato = 1 WHERE A.c_alias = :c_alias ORDER BY "
    "A.n_sequenza_esploso");

// Binds a nullable value: Null when null.
void Lega(data::Param* p, const TKLIntegerRecord& PValore) {
    // The Clear is needed and not just tidy: the same statement is executed for node after node
    // and keeps its bindings, so without it a null would be stored as the previous node's value.
    if (PValore.IsNull)
        p->Clear();
    else
        p->SetAsInteger(PValore.Value);
}
void Lega(data::Param* p, const TKLStringRecord& PValore) {
    if (PValore.IsNull)
        p->Clear();
    else
        p->SetAsAnsiString(PValore.Value);
}
void Lega(data::Param* p, const TKLDateTimeRecord& PValore) {
    if (PValore.IsNull)
        p->Clear();
    else
        p->SetAsDateTime(PValore.Value);
}
// A variant: Null when Null, else its value.
void Lega(data::Param* p, const rtl::Variant& PValore) {
    // The test for Null comes first so that the column gets a database Null. Any other value is
    // passed on with the type the variant carries.
    if (PValore.IsNull())
        p->Clear();
    else
        p->SetValue(PValore);
}

// The parameters of a statement looked up by name once: kept by the address of the name's text,
// so a name given as the same literal is found at once the next time.
class ParametriPerNome {
public:
    // Only a reference is kept, so the statement must outlive this object and must have its SQL
    // text before the first lookup.
    explicit ParametriPerNome(data::SqlStatement& PStatement) : FStatement(PStatement) {}
    // The key is the pointer, not the text. Two literals with the same text at different addresses
    // merely cost a second lookup and lead to the same parameter. A name built at run time must
    // not be passed: its buffer could later be reused for another name, and the old parameter
    // would be returned.
    data::Param* operator()(const char* PNome) {
        // One hash access both searches and reserves the entry: nuova is true only when this
        // address was not there yet, and only then is the parameter searched by name.
        auto [voce, nuova] = FParametri.try_emplace(PNome, nullptr);
        if (nuova) voce->second = FStatement.ParamByName(PNome);
        return voce->second;
    }

private:
    // The cached pointers below are parameters of this statement, so the cache is of use for this
    // statement alone. MemorizzaAlias makes one cache for each of its three statements.
    data::SqlStatement& FStatement;
    std::unordered_map<const char*, data::Param*> FParametri;
};

// The statements of one storing: one per table, prepared once for the whole tree.
struct ScrittoreEsploso {
    // Executed once per node written, before the other two, so that a node's row is there before
    // its notes and alternatives.
    TSQLW9 nodo;
    // Executed once per note, and not at all for a node without notes.
    TSQLW9 nota;
    TSQLW9 alternativa;
};

// Prepares the statements that insert a stored tree's nodes, notes and alternatives on the
// primary connection.
void PreparaScrittore(ScrittoreEsploso& s, KLDatabase* primaria) {
    // SQL.Add appends to the statement's text, so this is to be called once on a fresh
    // ScrittoreEsploso: a second call would put a second INSERT behind the first. The connection
    // has to be the one on which MemorizzaAlias opens its transaction, otherwise the rows would
    // not be committed or rolled back together.
    s.nota.SetConnection(primaria);
    s.nota.SQL.Add(SqlInserisciNota);
    s.alternativa.SetConnection(primaria);
    s.alternativa.SQL.Add(SqlInserisciAlternativa);
    s.nodo.SetConnection(primaria);
    s.nodo.SQL.Add(SqlInserisciNodo);
}

// Binds the columns of one node's row (those every row shares are bound once by the caller).
void LegaNodo(ParametriPerNome& q, const TKLDistintaBaseNodo* n, const TKLDistintaBaseNodo* padre,
              int Ffg_tipo_esploso) {
    // The component's article goes into two columns, c_articolo_esploso here and
    // c_articolo_componente below. RiempiNodoDaEsploso takes it back from c_articolo_esploso,
    // while the read query joins the descriptions of the child through the other, so both must
    // stay filled.
    q("c_articolo_esploso")->SetAsAnsiString(n->c_articolo_componente());
    q("c_articolo_esploso_alias")->SetAsAnsiString(n->c_articolo_alias());
    // The sheet the node was exploded with, not the one its bill line names, which goes to
    // c_scheda_componente. On reading it decides which technical sheet and which article-sheet
    // link are joined.
    q("c_scheda_esploso")->SetAsAnsiString(n->c_scheda_esplosa());
    q("c_articolo_padre")->SetAsAnsiString(n->c_articolo_padre());
    q("c_scheda_padre")->SetAsAnsiString(n->c_scheda_padre());
    q("c_famiglia")->SetAsAnsiString(n->c_famiglia());
    q("c_modello")->SetAsAnsiString(n->c_modello());
    q("n_inc_esc_dim_padre")->SetAsInteger(n->n_inc_esc_dim_padre());
    q("c_articolo_componente")->SetAsAnsiString(n->c_articolo_componente());
    q("c_scheda_componente")->SetAsAnsiString(n->c_scheda_componente());
    q("n_sequenza")->SetAsInteger(n->n_sequenza());
    q("n_livello")->SetAsInteger(n->Livello());
    q("n_sequenza_esploso")->SetAsInteger(n->n_sequenza_esploso());
    // The root has no parent and stores 0, and with fresh numbering the root's own sequence is 0
    // too. A first child therefore stores sequence 1 and parent 0, the root sequence 0 and parent
    // 0. The reader tells them apart by position: the first row is the root.
    q("n_sequenza_esploso_padre")->SetAsInteger(padre ? padre->n_sequenza_esploso() : 0);
    // The column named after the plain coefficient holds the exploded one. On reading it fills
    // both coefficients of the node.
    q("n_coefficente_impiego")->SetAsFloat(n->n_coefficente_esploso());
    q("n_qta_confezione")->SetAsFloat(n->n_qta_confezione_esploso());
    q("n_qta_ricavabile")->SetAsFloat(n->n_qta_ricavabile_esploso());
    q("c_um_dim_esploso")->SetAsAnsiString(n->c_um_dim_esploso());
    q("sg_um_dim1_esploso")->SetAsAnsiString(n->sg_um_dim1_esploso());
    q("sg_um_dim2_esploso")->SetAsAnsiString(n->sg_um_dim2_esploso());
    q("sg_um_dim3_esploso")->SetAsAnsiString(n->sg_um_dim3_esploso());
    // The reduced dimensions go to the exploded columns and the unreduced ones to the "originale"
    // columns. RiempiNodoDaEsploso undoes exactly this pairing, so a change here must be made
    // there too.
    q("n_dim_1_esploso")->SetAsFloat(n->n_dim_1_esp_rid());
    q("n_dim_2_esploso")->SetAsFloat(n->n_dim_2_esp_rid());
    q("n_dim_3_esploso")->SetAsFloat(n->n_dim_3_esp_rid());
    q("n_dim1_originale")->SetAsFloat(n->n_dim_1_esp());
    q("n_dim2_originale")->SetAsFloat(n->n_dim_2_esp());
    q("n_dim3_originale")->SetAsFloat(n->n_dim_3_esp());
    q("n_dim_1_sezionatura")->SetAsFloat(n->n_dim_sez_1());
    q("n_dim_2_sezionatura")->SetAsFloat(n->n_dim_sez_2());
    q("n_dim_3_sezionatura")->SetAsFloat(n->n_dim_sez_3());
    q("n_coeff_impiego_scarto")->SetAsFloat(n->n_coeff_impiego_scarto());
    // The column name does not tell its content: it carries fg_primo_gestito_montaggio, and the
    // reader puts it back into that same field.
    q("fg_tipo_creazione")->SetAsInteger(n->fg_primo_gestito_montaggio());
    q("c_tipo_collo")->SetAsAnsiString(n->c_tipo_collo());
    q("part_number_proprio")->SetAsAnsiString(n->part_number_proprio());
    q("part_number_padre")->SetAsAnsiString(n->part_number_padre());
    q("fg_padre_collo")->SetAsInteger(n->fg_padre_collo());
    q("fg_e_collo")->SetAsInteger(n->fg_e_collo());
    q("c_centro_lavoro")->SetAsAnsiString(n->c_centro_lavoro());
    q("c_centro_montaggio")->SetAsAnsiString(n->c_centro_montaggio());
    q("fg_x_dim_non_definite")->SetAsInteger(n->fg_x_dim_non_definite());
    q("fg_y_dim_non_definite")->SetAsInteger(n->fg_y_dim_non_definite());
    q("fg_z_dim_non_definite")->SetAsInteger(n->fg_z_dim_non_definite());
    q("riferimento_disegno")->SetAsAnsiString(n->riferimento_disegno());
    q("fg_qta_in_sottordine")->SetAsInteger(n->fg_qta_in_sottordine());
    q("c_magazzino_esp")->SetAsAnsiString(n->c_magazzino());
    const int primo = n->fg_primo_gestito_montaggio();
    // A kind set for the whole tree wins for each node. Otherwise a node gets 1 when its assembly
    // flag is 1, 2 or 3 and it has a child, else 0. With a tree kind of 0, a node with flag 2 and
    // a child stores 1, and the same node without children stores 0; with a tree kind of 2 both
    // store 2.
    q("fg_tipo_esploso")
        ->SetAsInteger(Ffg_tipo_esploso != 0 ? Ffg_tipo_esploso
                       : (primo == 1 || primo == 2 || primo == 3) && n->GetNodoFiglio() != nullptr ? 1
                                                                                                   : 0);
    q("fg_collassa_phantom")->SetAsInteger(n->fg_collassa_phantom());
    q("n_IDX")->SetAsInteger(n->nIDX());
    q("n_IDX_padre")->SetAsInteger(n->nIDX_padre());
    q("fg_speciale")->SetAsInteger(n->fg_articolo_speciale());
    q("fg_tipologia_legame")->SetAsInteger(n->fg_tipologia_legame());
    // The kind of change is reduced to yes or no: an added node (1) and a changed one (2) both
    // store 1. Read back, both become changed (2).
    q("fg_modificato")->SetAsInteger(n->fg_tipo_operazione() != 0 ? 1 : 0);
    // A Null c_part_program is how the stored row says that no program was set, and the reader
    // tests that column for Null. The flag and the four columns must therefore be written or
    // cleared together.
    if (n->c_part_program_impostato()) {
        q("c_part_program")->SetAsAnsiString(n->c_part_program());
        q("fg_tipo_part_program")->SetAsInteger(n->fg_tipo_part_program());
        q("pp_parametro_1")->SetAsFloat(n->pp_parametro_1());
        q("pp_parametro_2")->SetAsFloat(n->pp_parametro_2());
    } else {
        // Cleared explicitly because the statement still holds the values of the node before,
        // which would otherwise be stored for this one.
        for (const char* p : {"c_part_program", "fg_tipo_part_program", "pp_parametro_1", "pp_parametro_2"})
            q(p)->Clear();
    }
    // From here the overload of Lega that fits the getter's type is chosen, and a null value is
    // stored as Null and not as an empty text or a zero.
    Lega(q("c_part_program1"), n->c_part_program1());
    Lega(q("c_part_program2"), n->c_part_program2());
    Lega(q("c_part_program3"), n->c_part_program3());
    Lega(q("c_part_program4"), n->c_part_program4());
    Lega(q("c_part_program5"), n->c_part_program5());
    Lega(q("c_part_program6"), n->c_part_program6());
    Lega(q("c_combinazione_mista"), n->c_combinazione_mista());
    q("n_progressivo_sequenza")->SetAsInteger(n->n_progressivo_sequenza());
    q("n_progressivo_modulo")->SetAsInteger(n->n_progressivo_modulo());
    q("fg_da_definire")->SetAsInteger(n->fg_da_definire());
    // The trim serves the test alone: a text of blanks is stored as Null, but any other text is
    // stored as it is, with its outer blanks.
    if (rtl::Trim(n->informazione_1()).empty())
        q("informazione_1")->Clear();
    else
        q("informazione_1")->SetAsAnsiString(n->informazione_1());
    // Only a graphic node leaves a mark, 1; any other kind is stored as Null. The reader likewise
    // looks for 1 alone.
    if (n->TipoNodo() == tnGrafico)
        q("fg_tipo_nodo")->SetAsInteger(1);
    else
        q("fg_tipo_nodo")->Clear();
    Lega(q("fg_provenienza_preferenziale"), n->fg_provenienza_preferenziale());
    Lega(q("c_fornitore"), n->c_fornitore());
    Lega(q("gg_lead_time"), n->gg_lead_time());
    Lega(q("c_tipo_gestione"), n->c_tipo_gestione());
    Lega(q("gg_rilascio"), n->gg_rilascio());
    Lega(q("fg_calcolo_atp"), n->fg_calcolo_atp());
    Lega(q("fg_tipo_calcolo_atp"), n->fg_tipo_calcolo_atp());
    Lega(q("dt_fabbisogno"), n->dt_fabbisogno());
    Lega(q("gg_lead_time_pianificazione"), n->gg_lead_time_pianificazione());
    Lega(q("gg_lead_time_controllo"), n->gg_lead_time_controllo());
    Lega(q("fg_tipo_gg_rilascio"), n->fg_tipo_gg_rilascio());
}

// Inserts the node's notes, numbered from 0.
void InserisciNote(ScrittoreEsploso& s, ParametriPerNome& nota, TKLDistintaBaseNodo* n) {
    // The alias is already bound by the caller, and the node must have its final
    // n_sequenza_esploso by now, since that number is the link from note to node. Three notes are
    // stored with the numbers 0, 1 and 2, in list order.
    for (int i = 0; i < n->NumeroNote(); ++i) {
        const TKLDBNodoNota* n_nota = n->ListaNote().GetNota(i);
        ParametriPerNome& t = nota;
        t("n_sequenza_esploso")->SetAsInteger(n->n_sequenza_esploso());
        t("n_progressivo_nota")->SetAsInteger(i);
        t("c_nota")->SetAsAnsiString(n_nota->c_nota);
        t("c_raggr_documento1")->SetAsAnsiString(n_nota->c_raggr_documento_1);
        t("c_raggr_documento2")->SetAsAnsiString(n_nota->c_raggr_documento_2);
        t("c_raggr_documento3")->SetAsAnsiString(n_nota->c_raggr_documento_3);
        t("c_raggr_documento4")->SetAsAnsiString(n_nota->c_raggr_documento_4);
        t("c_raggr_documento5")->SetAsAnsiString(n_nota->c_raggr_documento_5);
        t("testo")->SetAsAnsiString(n_nota->testo);
        s.nota.Execute();
    }
}

// Inserts the node's alternative bills, numbered from 1.
void InserisciAlternative(ScrittoreEsploso& s, ParametriPerNome& alternativa, TKLDistintaBaseNodo* n) {
    // A node without alternatives adds no rows, and its list is not touched.
    if (n->NumeroAlternative() > 0) {
        int progressivo = 0;
        for (const auto& [codice, alt] : n->ListaAlternativa()) {
            ParametriPerNome& t = alternativa;
            t("n_sequenza_esploso")->SetAsInteger(n->n_sequenza_esploso());
            // Incremented before it is bound, so the numbers start at 1, unlike those of the
            // notes. They follow the iteration order of the list: two alternatives are stored as 1
            // and 2.
            t("n_progressivo")->SetAsInteger(++progressivo);
            t("c_distinta_alternativa")->SetAsAnsiString(alt->c_distinta_alternativa);
            t("c_articolo_padre")->SetAsAnsiString(alt->c_articolo_padre);
            t("c_modello")->SetAsAnsiString(alt->c_modello);
            t("c_famiglia")->SetAsAnsiString(alt->c_famiglia);
            t("c_scheda_padre")->SetAsAnsiString(alt->c_scheda_padre);
            t("n_inc_esc_dim_padre")->SetAsInteger(alt->n_inc_esc_dim_padre);
            t("fg_in_uso")->SetAsInteger(alt->fg_in_uso);
            s.alternativa.Execute();
        }
    }
}

// The planning columns of a stored node (null columns stay unset).
void LeggiPianificazioneEsploso(TKLDistintaBaseNodo* n, RecordFields& r) {
    // Reads one integer column into the holder it is given. The null flag travels inside the
    // record, so a Null column reaches the node as a null value and not as 0.
    const auto intero = [&](const char* PCampo, TKLIntegerRecord& PValore) {
        PValore.LeggiDaCampo(r(PCampo));
    };
    // One holder per type is reused from column to column. Each read must therefore be followed at
    // once by its setter: moving a setter away from its read would give the node the value of
    // another column.
    TKLIntegerRecord v;
    TKLStringRecord t;
    TKLDateTimeRecord d;
    // This is the value stored with the tree. The registry's value of the same name comes under
    // the alias fg_provenienza_preferenziale_anagrafica and goes to its own field in
    // LeggiAnagraficaEsploso, so the two never overwrite each other.
    intero("fg_provenienza_preferenziale", v);
    n->Setfg_provenienza_preferenziale(v);
    // Read as an integer although its name begins like the text codes; c_tipo_gestione further
    // down is the one text column of this group.
    intero("c_fornitore", v);
    n->Setc_fornitore(v);
    intero("gg_lead_time", v);
    n->Setgg_lead_time(v);
    intero("gg_lead_time_pianificazione", v);
    n->Setgg_lead_time_pianificazione(v);
    intero("gg_lead_time_controllo", v);
    n->Setgg_lead_time_controllo(v);
    t.LeggiDaCampo(r("c_tipo_gestione"));
    n->Setc_tipo_gestione(t);
    intero("gg_rilascio", v);
    n->Setgg_rilascio(v);
    intero("fg_calcolo_atp", v);
    n->Setfg_calcolo_atp(v);
    intero("fg_tipo_calcolo_atp", v);
    n->Setfg_tipo_calcolo_atp(v);
    d.LeggiDaCampo(r("dt_fabbisogno"));
    n->Setdt_fabbisogno(d);
    intero("fg_tipo_gg_rilascio", v);
    n->Setfg_tipo_gg_rilascio(v);
}

// The columns a stored node takes from the article, sheet and warehouse rows; assi receives the
// spatial code of each dimension. PArticoliMagazzino: the explosion is by warehouse article.
void LeggiAnagraficaEsploso(TKLDistintaBaseNodo* n, RecordFields& r, bool PArticoliMagazzino,
                            std::array<int, 3>& assi) {
    const auto nullo = [&](const char* PCampo) { return r(PCampo).IsNull(); };
    // RiempiNodoDaEsploso has already put the article code in this field. Here it is replaced by
    // the warehouse code, so this method must run after that assignment. Without warehouse
    // articles, or without such a code, the article code stays.
    if (PArticoliMagazzino && !nullo("c_codice_magazzino")) {
        n->Setcodice_articolo_tv(r.Text("c_codice_magazzino"));
    }
    n->Setds_estesa_padre(r.Text("ds_padre"));
    n->Setds_estesa_figlio(r.Text("ds_figlio"));
    // Must follow the line that sets the article's description, since it overwrites it with the
    // warehouse article's own description. When the condition does not hold, the article's
    // description remains.
    if (PArticoliMagazzino && !nullo("c_codice_magazzino") && r.Integer("fg_convalidato") == 1)
        n->Setds_estesa_figlio(r.Text("ds_estesa"));
    n->Setds_aggiuntiva_padre(r.Text("ds_aggiuntiva_padre"));
    n->Setds_aggiuntiva_figlio(r.Text("ds_aggiuntiva_figlio"));
    n->Setfg_articolo_phantom(r.Integer("fg_articolo_phantom"));
    n->Setfg_calcolo_prezzo_vendita(r.Integer("fg_calcolo_prezzo_vendita"));
    // The query has already chosen between the two sources with COALESCE: the value of the
    // warehouse when there is one, else the general one of the article. The grain codes below are
    // chosen in the same way.
    n->Setpc_sfrido(r.Number("pc_sfrido"));
    n->Setc_um_tecnica(r.Text("c_um_tecnica"));
    n->Setfg_coord_venatura_1(r.Integer("fg_coord_venatura_1"));
    n->Setfg_coord_venatura_2(r.Integer("fg_coord_venatura_2"));
    n->Setfg_coord_venatura_3(r.Integer("fg_coord_venatura_3"));
    // Kept in the caller's array as well as in the node, because ImpostaDimensioniEsploso needs
    // them as an indexable triple, where position k belongs to dimension k + 1.
    assi = {r.Integer("fg_coord_spaziale_1"), r.Integer("fg_coord_spaziale_2"),
            r.Integer("fg_coord_spaziale_3")};
    n->Setfg_coord_spaziale_1(assi[0]);
    n->Setfg_coord_spaziale_2(assi[1]);
    n->Setfg_coord_spaziale_3(assi[2]);
    n->Setc_griglia_padre(r.Text("c_griglia_padre"));
    n->Setc_griglia_figlio(r.Text("c_griglia_figlio"));
    n->Setc_categoria_preferenziale(r.Text("c_categoria_preferenziale"));
    n->Setc_categoria_preferenziale_1(r.Text("c_categoria_preferenziale_1"));
    n->Setc_raggr_art_tempo(r.Text("c_raggr_art_tempo"));
    // The secondary sheet stored with the row comes before the one of the article-sheet link. The
    // same choice in the query also decides which warehouse row and which warehouse code are
    // joined, so these data agree with one another.
    n->Setc_scheda_secondaria(r.Text("c_scheda_secondaria"));
    n->Setfg_provenienza_preferenziale_anagrafica(r.Integer("fg_provenienza_preferenziale_anagrafica"));
    // These four values are not columns of the stored row: each node read back gets the same fixed
    // ones.
    n->Setfg_partecipa_nei_materiali(1);
    n->Setfg_esplodi_oltre_il_pgm(0);
    n->Setfg_imp_validi(1);
    n->Setfg_nodo_esploso(false);
}

// The exploded sheet: its code, family and model, to be loaded when needed.
void ImpostaSchedaEsplosa(TKLDistintaBaseNodo* n, RecordFields& r) {
    // The sheet's family and model come from schede_tecniche, by way of the join. They are not the
    // row's c_famiglia and c_modello, which RiempiNodoDaEsploso puts into the node's own fields.
    const std::string scheda = r.Text("c_scheda_esploso");
    n->Setc_scheda_esplosa(scheda);
    TKLdmSchedaTecnica& s = n->SchedaEsplosa();
    s.SetScheda(scheda);
    s.SetFamiglia(r.Text("c_famiglia_scheda"));
    s.SetModello(r.Text("c_modello_scheda"));
    // Only the key has been set, not the content of the sheet. The flag is put to false so that
    // the sheet does not count as loaded for this node, whatever was there before: the root is an
    // existing node that gets filled again.
    n->SetSchedaCaricata(false);
}

// Each dimension goes to the axis its spatial code names (a later one over an earlier one).
void ImpostaDimensioniEsploso(TKLDistintaBaseNodo* n, RecordFields& r, const std::array<int, 3>& assi) {
    // The nominal sizes come from the article's row, the other two triples from the node itself.
    // RiempiNodoDaEsploso must therefore have set the reduced and the cutting dimensions before
    // this call, or old values would be spread over the axes.
    const double nominali[3] = {r.Number("n_dim1"), r.Number("n_dim2"), r.Number("n_dim3")};
    const double esplose[3] = {n->n_dim_1_esp_rid(), n->n_dim_2_esp_rid(), n->n_dim_3_esp_rid()};
    const double sezionate[3] = {n->n_dim_sez_1(), n->n_dim_sez_2(), n->n_dim_sez_3()};
    // With the codes {1, 0, 2} the first dimension goes to y, the second to x and the third to z.
    // With {0, 0, 2} both of the first two go to x, where the second stays, and y is not written
    // at all.
    for (int k = 0; k < 3; ++k) {
        switch (assi[k]) {
        case 0:
            n->Setn_dim_x_orig(nominali[k]);
            n->Setn_dim_x_eff(esplose[k]);
            n->Setn_dim_sez_x(sezionate[k]);
            break;
        case 1:
            n->Setn_dim_y_orig(nominali[k]);
            n->Setn_dim_y_eff(esplose[k]);
            n->Setn_dim_sez_y(sezionate[k]);
            break;
        case 2:
            n->Setn_dim_z_orig(nominali[k]);
            n->Setn_dim_z_eff(esplose[k]);
            n->Setn_dim_sez_z(sezionate[k]);
            break;
        // A code other than 0, 1 or 2 names no axis: that dimension is skipped, and no axis
        // receives it.
        default:
            break;
        }
    }
}

} // namespace

// ---------------------------------------------------------------- the flat list's cursor

TKLDistintaBaseNodo* TKLDistintaBase::FirstEsploso() {
    // The list is built on demand and reused while it has entries. Code that changes the tree must
    // therefore rebuild or clear it, as PopolaAlbero does, or the walk would follow the former
    // nodes.
    if (FElencoEsplosi.Count() == 0) RicostruisciElencoEsplosi();
    // There is one cursor per object. A second walk begun inside the first moves the same cursor,
    // and the outer walk would go on from where the inner one stopped.
    FElencoIndex = 0;
    return GetNextEsploso();
}

TKLDistintaBaseNodo* TKLDistintaBase::GetNextEsploso() {
    // The end of the list gives null, which is what ends the loop in MemorizzaAlias. Further calls
    // keep giving null, since the index no longer advances.
    if (FElencoIndex < 0 || FElencoIndex >= FElencoEsplosi.Count()) return nullptr;
    return static_cast<TKLDistintaBaseNodo*>(FElencoEsplosi.Objects(FElencoIndex++));
}

// One child under the root is enough. Cancelled children are not told apart here, so a root whose
// children are all cancelled still answers true.
bool TKLDistintaBase::EUnaDistinta() const {
    return FRadice->GetNodoFiglio() != nullptr;
}

// ---------------------------------------------------------------- storing

void TKLDistintaBase::NuovoAlias(std::string& Alias) {
    TKLNumeratori numeratori(FGestoreConnessioni);
    int numero = 0;
    // The new number comes back through the last argument. The alias is its plain decimal text
    // without padding: 1523 gives "1523".
    numeratori.NuovoProgressivoNumeratore(0, "ALI", numero);
    Alias = std::to_string(numero);
}

// Writes the whole flat list in one transaction: the shared values are bound once, then each node
// is numbered, written with its notes and alternatives, and its manual change recorded. It only
// inserts, and removes no rows already stored under Alias. Any standard exception rolls everything
// back and comes out as KLExcW9, so a tree is stored whole or not at all. The nodes in memory keep
// the sequence and alias they were given, even after a rollback.
void TKLDistintaBase::MemorizzaAlias(const std::string& Alias, int Anno, const std::string& Numeratore,
                                     int Ordine, int Riga, int Progressivo) {
    ScrittoreEsploso s;
    // Opened outside the try: if the opening itself fails, there is no transaction to roll back
    // and the exception leaves as it is.
    const KLDBTipoTransazione transazione = FGestoreConnessioni->KLDB_ApriTransazione();
    try {
        PreparaScrittore(s, FGestoreConnessioni->ConnessionePrimaria());

        // What every row shares.
        const bool chiaveNeutra = FDimensioniDefinite && !F_esp_mod_man;
        // The three caches live as long as the walk, so each parameter name is searched at the
        // first node that uses it and not again for the others.
        ParametriPerNome q(s.nodo);
        ParametriPerNome nota(s.nota);
        ParametriPerNome alternativa(s.alternativa);
        q("c_alias")->SetAsAnsiString(Alias);
        // A tree with definite dimensions and without F_esp_mod_man is stored under a neutral key:
        // year 0, numerator "*", then 0, 0 and 0. The columns thus do not tie it to one order row.
        // The arguments themselves are unchanged, and RegistraModifica further down still receives
        // the real order key.
        q("n_anno")->SetAsInteger(chiaveNeutra ? 0 : Anno);
        q("c_numeratore")->SetAsAnsiString(chiaveNeutra ? std::string("*") : Numeratore);
        q("n_ordine")->SetAsInteger(chiaveNeutra ? 0 : Ordine);
        q("n_riga")->SetAsInteger(chiaveNeutra ? 0 : Riga);
        q("n_progressivo")->SetAsInteger(chiaveNeutra ? 0 : Progressivo);
        const std::string utente = FGestoreConnessioni->KLGesDatiAziendali()->KLUserName();
        // Read once before the loop, so that all rows of the tree carry the same moment, both as
        // creation and as change.
        const rtl::TDateTime oggi = KLData();
        q("utente_creazione")->SetAsAnsiString(utente);
        q("utente_modifica")->SetAsAnsiString(utente);
        q("dt_creazione")->SetAsDateTime(oggi);
        q("dt_modifica")->SetAsDateTime(oggi);
        // A tree made for the price alone lacks what the price does not need: a full explosion must
        // never be handed it.
        q("fg_valido")
            ->SetAsInteger(!F_esp_grafica && !F_SoloPerPrezzi && F_valida_esp && F_esplosi_validi ? 1 : 0);
        // Bound here because InserisciNote and InserisciAlternative do not bind the alias: they
        // rely on its staying in the statement from one execution to the next.
        nota("c_alias")->SetAsAnsiString(Alias);
        alternativa("c_alias")->SetAsAnsiString(Alias);

        // Nodes left out: the cancelled ones and everything below them.
        std::unordered_set<const TKLDistintaBaseNodo*> esclusi;
        // Counts the nodes of the list, not the rows written. With a root, a child A, a cancelled
        // B with one child, and then C, the numbers are 0, 1, 2, 3 and 4, and the rows stored are
        // 0, 1 and 4. The gap does no harm, as the reader finds parents by their number and not by
        // position.
        int contatore = 0;
        // The counter advances in the loop header, so the continue for an excluded node still uses
        // up its number.
        for (TKLDistintaBaseNodo* n = FirstEsploso(); n != nullptr; n = GetNextEsploso(), ++contatore) {
            // With FMantieniSeqEsplosoOriginale the nodes keep the numbers they already have.
            // These must then be distinct and rise from parent to child, because the reader sorts
            // by them and wants each parent first.
            if (!FMantieniSeqEsplosoOriginale) n->Setn_sequenza_esploso(contatore);
            const TKLDistintaBaseNodo* padre = n->GetNodoPadre();
            // Looking at the direct parent is enough: an excluded child is itself put into the
            // set, so the exclusion passes down level by level. This relies on the list giving a
            // parent before its children.
            if (n->fg_annullato() != 0 || (padre != nullptr && esclusi.count(padre) != 0)) {
                esclusi.insert(n);
                // Also called for a node left out, because a removal by hand has to be recorded
                // although no row is written. The sequence it needs has been assigned above.
                RegistraModifica(*n, Alias, Anno, Numeratore, Ordine, Riga, Progressivo);
                continue;
            }
            n->Setc_alias_distinta(Alias);

            // The parent came earlier in the list and already has its new number, so the parent
            // sequence bound here is the one its own row was stored with.
            LegaNodo(q, n, padre, Ffg_tipo_esploso);
            s.nodo.Execute();

            InserisciNote(s, nota, n);
            InserisciAlternative(s, alternativa, n);
            // After the insert of the node's row, because the record of an addition or a change
            // copies that row.
            RegistraModifica(*n, Alias, Anno, Numeratore, Ordine, Riga, Progressivo);
        }
        // Inside the try, so that a failing commit is also followed by a rollback and reported
        // like a failing insert.
        FGestoreConnessioni->KLDB_CommitTransazione(transazione);
    } catch (const std::exception& e) {
        // The rollback has its own try: an exception thrown by it would otherwise leave the
        // handler in place of the first one, and the real cause would be lost.
        try {
            FGestoreConnessioni->KLDB_RollbackTransazione(transazione);
        } catch (const std::exception&) {
            // The failure that stopped the storing is the one reported.
        }
        throw KLExcW9(FGestoreConnessioni->ConnessionePrimaria(), FGestoreConnessioni->KLGesAPPENV(),
                      ClassName, 101094, {}, &e);
    }
}

// A node added (1), changed (2) or removed (3) by hand is recorded among the changes of the order
// row, in the transaction of the storing (the change joins the one open on the primary
// connection). A node left out of the stored tree has no row to copy: its change adds nothing, and
// its removal turns the order row's earlier record of its sequence into the deletion.
void TKLDistintaBase::RegistraModifica(const TKLDistintaBaseNodo& PNodo, const std::string& Alias, int Anno,
                                       const std::string& Numeratore, int Ordine, int Riga, int Progressivo) {
    const int tipo = PNodo.fg_tipo_operazione();
    // Other kinds, among them 0 for a node not touched by hand, leave no record, so for most calls
    // of an unedited tree this is where the method ends.
    if (tipo != 1 && tipo != 2 && tipo != 3) return;
    TKLDistintaEsplosoModifiche modifica(FGestoreConnessioni);
    modifica.n_anno = Anno;
    modifica.c_numeratore = Numeratore;
    modifica.n_ordine = Ordine;
    modifica.n_riga = Riga;
    modifica.n_progressivo = Progressivo;
    // The alias of the stored tree is passed as c_prog_esploso. With the sequence below it names
    // the stored row the change refers to.
    modifica.c_prog_esploso = Alias;
    modifica.n_sequenza_esploso = PNodo.n_sequenza_esploso();
    // A node read back from a row marked as modified carries kind 2. If the tree is stored again
    // with that kind, the node is recorded again as changed, even when it was first added by hand.
    if (tipo == 1)
        modifica.InserisciNuovaRigaSuEsploso(1, 1);
    else if (tipo == 2)
        modifica.InserisciNuovaRigaSuEsploso(0, 2);
    else
        modifica.EliminaRigaSuEsploso();
}

// ---------------------------------------------------------------- rebuilding

namespace {

// Stored rows that make no tree: a row names a parent not read before it, a sequence comes
// twice, or a row no longer reads.
class AlberoNonRicostruibile : public rtl::Exception {
public:
    using rtl::Exception::Exception;
};

// Whether the articles, the sheet and the article-sheet link of a stored row were found.
bool RigaLeggibile(RecordFields& PRiga) {
    // The columns tested are keys of the joined tables, so a Null can only mean that the LEFT JOIN
    // found no row. The last one belongs to art_gestionali, which is reached through the
    // article-sheet link: it is Null when the link is missing and also when the link leads to no
    // such row.
    for (const char* letto : {"c_articolo_padre_letto", "c_articolo_componente_letto",
                              "c_articolo_esploso_letto", "c_scheda_letta", "n_id_gestionali_letto"})
        if (PRiga(letto).IsNull()) return false;
    return true;
}

} // namespace

void TKLDistintaBase::KLDB_PopolaAlberoDaEsploso(const std::string& Alias) {
    // Without the second argument, unreadable rows are skipped and a broken tree is thrown as
    // KLExcW9. The result is dropped, so the caller does not learn here that an alias had no rows.
    PopolaAlbero(Alias);
}

// Returns true when a tree was read. Returns false without touching PNonRicostruibile when no row
// was used, and false with the reason in it when the rows make no tree. Other failures are thrown
// as KLExcW9, with or without that argument. Callers that pass it can tell the two false results
// apart by handing in an empty string.
bool TKLDistintaBase::PopolaAlbero(const std::string& Alias, std::string* PNonRicostruibile) {
    // Children that the root already has are kept, and the new ones go behind them. This pointer
    // marks the border: on failure only what follows it is deleted; null means that all children
    // of the root are new.
    TKLDistintaBaseNodo* ultimoPrima = FRadice->GetUltimoFiglio();
    // Asked to report rows that make no tree, the reading keeps what the first row overwrites (the
    // root's data and sheet key, the kind of the explosion) to give it back.
    std::unique_ptr<TKLDistintaBaseNodo> radicePrima;
    std::string schedaPrima[3];
    const int tipoEsplosoPrima = Ffg_tipo_esploso;
    const bool nuovoPrima = FEUnEsplosoNuovo;
    // The copy is made only when a report is asked for, since that is the one path that puts the
    // root back.
    if (PNonRicostruibile != nullptr) {
        radicePrima = std::make_unique<TKLDistintaBaseNodo>(FGestoreConnessioni);
        radicePrima->CopyDataFrom(*FRadice);
        // The sheet's key is saved on its own, because ImpostaSchedaEsplosa overwrites it in the
        // root's sheet object. The handler sets the three values again after copying the data
        // back.
        const TKLdmSchedaTecnica& scheda = FRadice->SchedaEsplosa();
        schedaPrima[0] = scheda.GetScheda();
        schedaPrima[1] = scheda.GetFamiglia();
        schedaPrima[2] = scheda.GetModello();
    }
    try {
        LeggiParametriEsplosione();
        ProgressLevel avanzamento(
            FGestoreConnessioni,
            KLMessaggio(FGestoreConnessioni->KLGesAPPENV()->LinguaMessaggi(), 101124, {}));
        auto q = NewQuery(FGestoreConnessioni->ConnessionePrimaria(), SqlLeggiEsploso);
        q->ParamByName("c_alias")->SetAsAnsiString(Alias);
        // With the kinds of the computed columns known, the rows come one by one as the database
        // reads them, each turned into its node at once: a large tree is never held twice, as
        // rows and as nodes.
        q->DeclareColumn("pc_sfrido", data::FieldType::Float);
        for (const char* flag : {"fg_primo_gestito_montaggio", "fg_coord_venatura_1", "fg_coord_venatura_2",
                                 "fg_coord_venatura_3", "fg_provenienza_preferenziale_anagrafica"})
            q->DeclareColumn(flag, data::FieldType::Integer);
        q->DeclareColumn("c_scheda_secondaria", data::FieldType::String, 50);

        bool letto = false;
        // The nodes read, by their stored sequence: a row's parent is found among them.
        std::unordered_map<int, TKLDistintaBaseNodo*> letti;
        // The last child of each node read, so that appending does not walk the children.
        std::unordered_map<TKLDistintaBaseNodo*, TKLDistintaBaseNodo*> ultimi;
        // Taken once before the loop, as it is needed for the progress label of each row.
        const std::string lingua = FGestoreConnessioni->KLGesAPPENV()->LinguaMessaggi();
        ForEachRecord(*q, [&](RecordFields& riga) {
            // Checked before anything is taken from the row. When a row is skipped in the tolerant
            // mode, its number never enters letti: if it had children, the first of them fails
            // below for lack of its parent, so only rows without stored children can be dropped
            // quietly.
            if (!RigaLeggibile(riga)) {
                // Asked whether the tree can be rebuilt, a tree that would come back shorter than it
                // was stored cannot; else the row is left out, as a row whose data are gone is.
                if (PNonRicostruibile == nullptr) return;
                throw AlberoNonRicostruibile("the stored row " + riga.Text("n_sequenza_esploso") + " (" +
                                             riga.Text("c_articolo_esploso") +
                                             ") no longer reads: its articles, its sheet or the link of its "
                                             "article to its sheet are missing");
            }
            if (!letto) {
                // The first row is the stored root: it fills the existing root.
                letto = true;
                // The first row gives the whole tree its kind, which LegaNodo would use for each
                // node if the tree were stored again.
                Ffg_tipo_esploso = riga.Integer("fg_tipo_esploso");
                RiempiNodoDaEsploso(FRadice, riga, Alias);
                // Registered under its stored number and not under a fixed 0, since a tree stored
                // with its original sequences may have a root with another number.
                letti.emplace(FRadice->n_sequenza_esploso(), FRadice);
                // The root's last child is the one it had before this call, so the first row read
                // under it is appended after the children already there.
                ultimi.emplace(FRadice, ultimoPrima);
                return;
            }
            FGestoreConnessioni->KLProgressBarSetLabel(
                KLMessaggio(lingua, 106835,
                            {riga.Text("c_articolo_padre"), riga.Text("c_articolo_componente")}),
                10);
            const int sequenza = riga.Integer("n_sequenza_esploso");
            const int padreSequenza = riga.Integer("n_sequenza_esploso_padre");
            // The rows come in order of n_sequenza_esploso, so a parent must already be in the
            // map. A missing one means that its row is absent, was skipped or has a higher number
            // than its child.
            const auto padre = letti.find(padreSequenza);
            if (padre == letti.end())
                throw AlberoNonRicostruibile(
                    "the stored row " + std::to_string(sequenza) + " (" + riga.Text("c_articolo_esploso") +
                    ") names the parent " + std::to_string(padreSequenza) + ", which was not read before it");
            // For a node without children the map gives null, and the new child is then its first.
            // With rows 1 under 0, 2 under 1 and 3 under 0, row 3 finds 1 as the last child of the
            // root and is placed right after it.
            TKLDistintaBaseNodo* ultimo = ultimi[padre->second];
            TKLDistintaBaseNodo* figlio = padre->second->AddFiglioDopo(padre->second, ultimo);
            // Must be updated with each child: left at the old value, the next sibling would be
            // inserted before this one and the stored order would be lost.
            ultimi[padre->second] = figlio;
            // The node is already linked when it is filled. If the filling throws, it hangs in the
            // tree below the border kept in ultimoPrima, where the handler can reach it.
            RiempiNodoDaEsploso(figlio, riga, Alias);
            // Two rows with the same number would make later children ambiguous. A second row with
            // sequence 0 and parent 0, for example, is first added under the root and then stopped
            // here, and the handler takes it away again.
            if (!letti.emplace(figlio->n_sequenza_esploso(), figlio).second)
                throw AlberoNonRicostruibile("the stored row " + std::to_string(sequenza) + " is read twice");
        });
        // No row was found, or each one was skipped as unreadable. The root has not been filled,
        // so there is nothing to undo.
        if (!letto) return false;
        // The sequences now in the nodes are the stored ones, set by RiempiNodoDaEsploso, and the
        // flag says so.
        F_SequenzeEsplosoCalcolate = true;
        // The flat list may still hold the tree as it was before. As FirstEsploso rebuilds it only
        // when empty, it has to be renewed here for the new nodes to be walked.
        RicostruisciElencoEsplosi();
        return true;
    } catch (const std::exception& e) {
        // The children this call added go; the root keeps what it had.
        TKLDistintaBaseNodo* f = ultimoPrima ? ultimoPrima->GetNodoSuccessivo() : FRadice->GetNodoFiglio();
        while (f != nullptr) {
            // The next sibling is taken before the Delete, since the node can no longer be asked
            // for it afterwards.
            TKLDistintaBaseNodo* prossimo = f->GetNodoSuccessivo();
            f->Delete();
            f = prossimo;
        }
        // Only rows that make no tree are reported as a result. A database failure, for instance,
        // goes on to the throw below even when the caller asked for a report, so it is not
        // mistaken for a broken tree.
        if (PNonRicostruibile != nullptr && dynamic_cast<const AlberoNonRicostruibile*>(&e) != nullptr) {
            FRadice->CopyDataFrom(*radicePrima);
            TKLdmSchedaTecnica& scheda = FRadice->SchedaEsplosa();
            scheda.SetScheda(schedaPrima[0]);
            scheda.SetFamiglia(schedaPrima[1]);
            scheda.SetModello(schedaPrima[2]);
            // Both members were changed while reading: the kind by the first row, the other flag
            // by RiempiNodoDaEsploso at a row with kind 0.
            Ffg_tipo_esploso = tipoEsplosoPrima;
            FEUnEsplosoNuovo = nuovoPrima;
            // Made again from the tree when next walked.
            FElencoEsplosi.Clear();
            *PNonRicostruibile = e.what();
            return false;
        }
        // Brings the flat list back in line with the tree, now that the added children are gone,
        // before the exception leaves. The original failure is kept as the cause inside the
        // KLExcW9.
        RicostruisciElencoEsplosi();
        throw KLExcW9(FGestoreConnessioni->ConnessionePrimaria(), FGestoreConnessioni->KLGesAPPENV(),
                      ClassName, 101107, {Alias}, &e);
    }
}

// Fills one node from its row, for the root as for the others. The order matters: first the stored
// columns, then the registry data, which replace some of them, then the sheet, then the axes,
// which are worked out from dimensions already in the node, and last the node kind, which needs
// the sequence and the part number.
void TKLDistintaBase::RiempiNodoDaEsploso(TKLDistintaBaseNodo* n, RecordFields& r,
                                          const std::string& PAlias) {
    const auto nullo = [&](const char* PCampo) { return r(PCampo).IsNull(); };

    n->Setc_articolo_componente(r.Text("c_articolo_esploso"));
    n->Setc_articolo_alias(r.Text("c_articolo_esploso_alias"));
    // A first value: LeggiAnagraficaEsploso replaces it with the warehouse code when the explosion
    // is by warehouse article and the code exists.
    n->Setcodice_articolo_tv(r.Text("c_articolo_esploso"));
    n->Setc_alias_distinta(PAlias);
    n->Setc_articolo_padre(r.Text("c_articolo_padre"));
    n->Setc_scheda_padre(r.Text("c_scheda_padre"));
    n->Setc_famiglia(r.Text("c_famiglia"));
    n->Setc_modello(r.Text("c_modello"));
    n->Setn_inc_esc_dim_padre(r.Integer("n_inc_esc_dim_padre"));
    n->Setc_scheda_componente(r.Text("c_scheda_componente"));
    n->Setn_sequenza(r.Integer("n_sequenza"));
    n->SetLivello(r.Integer("n_livello"));
    n->Setn_sequenza_esploso(r.Integer("n_sequenza_esploso"));
    const double coefficiente = r.Number("n_coefficente_impiego");
    n->Setn_coefficente_esploso(coefficiente);
    n->Setn_coefficente_impiego(coefficiente);
    // The quantity is not stored but worked out again from the coefficient: 2.5 with a quantity to
    // explode of 10 gives 25. The same stored tree thus serves for different quantities, provided
    // FQuantitaDaEsplodere is set before the reading.
    n->Setqta_esplosa(coefficiente * FQuantitaDaEsplodere);
    n->Setn_qta_confezione_esploso(r.Number("n_qta_confezione"));
    n->Setn_qta_ricavabile_esploso(r.Number("n_qta_ricavabile"));
    n->Setc_tipo_collo(r.Text("c_tipo_collo"));
    n->Setpart_number_proprio(r.Text("part_number_proprio"));
    n->Setpart_number_padre(r.Text("part_number_padre"));
    n->Setfg_padre_collo(r.Integer("fg_padre_collo"));
    n->Setfg_e_collo(r.Integer("fg_e_collo"));
    n->Setc_um_dim_esploso(r.Text("c_um_dim_esploso"));
    n->Setsg_um_dim1_esploso(r.Text("sg_um_dim1_esploso"));
    n->Setsg_um_dim2_esploso(r.Text("sg_um_dim2_esploso"));
    n->Setsg_um_dim3_esploso(r.Text("sg_um_dim3_esploso"));
    n->Setc_centro_lavoro(r.Text("c_centro_lavoro"));
    n->Setc_centro_montaggio(r.Text("c_centro_montaggio"));
    n->Setn_dim_1_esp(r.Number("n_dim1_originale"));
    n->Setn_dim_2_esp(r.Number("n_dim2_originale"));
    n->Setn_dim_3_esp(r.Number("n_dim3_originale"));
    // The reduced dimensions, which ImpostaDimensioniEsploso later reads from the node and spreads
    // over the effective axes.
    n->Setn_dim_1_esp_rid(r.Number("n_dim1_esploso"));
    n->Setn_dim_2_esp_rid(r.Number("n_dim2_esploso"));
    n->Setn_dim_3_esp_rid(r.Number("n_dim3_esploso"));
    n->Setn_coeff_impiego_scarto(r.Number("n_coeff_impiego_scarto"));
    n->Setn_dim_sez_1(r.Number("n_dim_1_sezionatura"));
    n->Setn_dim_sez_2(r.Number("n_dim_2_sezionatura"));
    n->Setn_dim_sez_3(r.Number("n_dim_3_sezionatura"));
    n->Setfg_primo_gestito_montaggio(r.Integer("fg_tipo_creazione"));
    n->Setfg_collassa_phantom(r.Integer("fg_collassa_phantom"));
    n->Setriferimento_disegno(r.Text("riferimento_disegno"));
    n->Setfg_x_dim_non_definite(r.Integer("fg_x_dim_non_definite"));
    n->Setfg_y_dim_non_definite(r.Integer("fg_y_dim_non_definite"));
    n->Setfg_z_dim_non_definite(r.Integer("fg_z_dim_non_definite"));
    n->Setfg_qta_in_sottordine(r.Integer("fg_qta_in_sottordine"));
    n->Setfg_tipologia_legame(r.Integer("fg_tipologia_legame"));
    n->Setc_magazzino(r.Text("c_magazzino_esp"));
    const int tipoEsploso = r.Integer("fg_tipo_esploso");
    n->Setfg_tipo_esploso_nodo(tipoEsploso);
    // One node with kind 0 is enough to make this false for the whole tree. It is never set to
    // true here, so the value before the reading counts when all rows have another kind.
    if (tipoEsploso == 0) FEUnEsplosoNuovo = false;
    const int idx = r.Integer("n_IDX");
    n->SetnIDX(idx);
    n->SetnIDX_padre(r.Integer("n_IDX_padre"));
    n->Setfg_articolo_speciale(r.Integer("fg_speciale"));
    // The counterpart of the Null written by LegaNodo. The flag is set in both branches, so an
    // existing root does not keep its former state.
    if (nullo("c_part_program")) {
        n->Setc_part_program_impostato(false);
    } else {
        n->Setc_part_program(r.Text("c_part_program"));
        n->Setfg_tipo_part_program(r.Integer("fg_tipo_part_program"));
        n->Setc_part_program_impostato(true);
    }
    n->Setn_progressivo_sequenza(r.Integer("n_progressivo_sequenza"));
    n->Setn_progressivo_modulo(r.Integer("n_progressivo_modulo"));
    n->Setfg_da_definire(r.Integer("fg_da_definire"));
    n->Setinformazione_1(r.Text("informazione_1"));
    // The stored mark does not say whether the node was added or changed, so it comes back as
    // changed (2). Without a mark the node's kind of operation is not touched.
    if (r.Integer("fg_modificato") != 0) n->Setfg_tipo_operazione(2);
    LeggiPianificazioneEsploso(n, r);

    // From the article, sheet and warehouse rows.
    std::array<int, 3> assi{};
    // The array is filled here and used by ImpostaDimensioniEsploso two steps below, so the two
    // calls must keep this order.
    LeggiAnagraficaEsploso(n, r, FEsplosioneArticoliMagazzino, assi);

    ImpostaSchedaEsplosa(n, r);

    ImpostaDimensioniEsploso(n, r, assi);

    // The node kind, and the public graphic index of a graphic node only.
    if ((n->n_sequenza_esploso() > 0 && !n->part_number_proprio().empty()) || r.Integer("fg_tipo_nodo") == 1)
        n->SetTipoNodo(tnGrafico);
    // The stored index always stays in nIDX, but n_IDX has it only for a graphic node and -1
    // otherwise. A node with sequence 3 and its own part number is made graphic; the root with
    // sequence 0 is not made so by a part number, only by a stored fg_tipo_nodo of 1.
    n->Setn_IDX(n->TipoNodo() == tnGrafico ? idx : -1);
}
