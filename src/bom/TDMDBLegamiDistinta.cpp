#include "bom/TDMDBLegamiDistinta.h"

#include "core/KLDatabase.h"
#include "platform/data/SqlCatalog.h"

namespace {

const char* const SqlLegami = KL_SQL(
    "SELECT A.c_articolo_padre, A.c_scheda_padre, A.c_famiglia, A.c_modello, A.n_inc_esc_dim_padre, "
    "A.c_articolo_componente, A.c_scheda_componente, A.n_sequenza, A.c_formula_coeff_impiego, "
    "A.c_script_posizionamento, A.n_coefficente_impiego, A.formula_coefficente, A.dt_inizio_validita, "
    "A.dt_fine_validita, A.fg_legame_confermato, A.c_tipo_collo, A.n_qta_confezione, A.n_qta_ricavabile, "
    "A.n_ordinamento, A.utente_creazione, A.dt_creazione, A.utente_modifica, A.dt_modifica, "
    "A.fg_x_eredita, A.fg_y_eredita, A.fg_z_eredita, A.formula_dim_x, A.formula_dim_y, A.formula_dim_z, "
    "A.fg_x_sez_eredita, A.fg_y_sez_eredita, A.fg_z_sez_eredita, A.c_formula_dim_sez_x, "
    "A.c_formula_dim_sez_y, A.c_formula_dim_sez_z, A.n_dim_sezionatura_x, A.n_dim_sezionatura_y, "
    "A.n_dim_sezionatura_z, A.formula_qta_confezione, A.formula_qta_ricavabile, A.fg_qta_in_sottordine, "
    "A.pc_scarto, A.formula_pc_scarto, A.fg_collassa_phantom, A.c_morfologia, A.c_radice, "
    "A.n_sostituzione, A.n_inc_esc, A.n_inc_esc_modelli, A.n_inc_esc_formula, A.n_vestizione_comp, "
    "A.n_inc_esc_dim, A.fg_partecipa_nei_materiali, A.fg_tipologia_legame, A.fg_esplodi_oltre_il_pgm, "
    "A.c_formula_dim1, A.c_formula_dim2, A.c_formula_dim3, A.informazione_1, A.c_gruppo_traslazione, "
    "A.fg_tipo_traslazione, A.fg_traslazione_tipo_collo, A.fg_eredita_informazione_1, A.fg_tipo_nodo, "
    "A.fg_eredita_tipo_collo, AG.c_griglia_varianti, B.c_articolo_padre c_articolo_padre_f, "
    "B.c_scheda_padre c_scheda_padre_f, B.c_famiglia c_famiglia_f, B.c_modello c_modello_f, "
    "B.n_inc_esc_dim_padre n_inc_esc_dim_padre_f, B.c_articolo_componente c_articolo_componente_f, "
    "B.c_scheda_componente c_scheda_componente_f, B.n_sequenza n_sequenza_f, B.c_formula_coeff_impiego "
    "c_formula_coeff_impiego_f, B.c_script_posizionamento c_script_posizionamento_f, "
    "B.n_coefficente_impiego n_coefficente_impiego_f, B.formula_coefficente formula_coefficente_f, "
    "B.dt_inizio_validita dt_inizio_validita_f, B.dt_fine_validita dt_fine_validita_f, "
    "B.fg_legame_confermato fg_legame_confermato_f, B.c_tipo_collo c_tipo_collo_f, B.n_qta_confezione "
    "n_qta_confezione_f, B.n_qta_ricavabile n_qta_ricavabile_f, B.n_ordinamento n_ordinamento_f, "
    "B.utente_creazione utente_creazione_f, B.dt_creazione dt_creazione_f, B.utente_modifica "
    "utente_modifica_f, B.dt_modifica dt_modifica_f, B.fg_x_eredita fg_x_eredita_f, B.fg_y_eredita "
    "fg_y_eredita_f, B.fg_z_eredita fg_z_eredita_f, B.formula_dim_x formula_dim_x_f, B.formula_dim_y "
    "formula_dim_y_f, B.formula_dim_z formula_dim_z_f, B.fg_x_sez_eredita fg_x_sez_eredita_f, "
    "B.fg_y_sez_eredita fg_y_sez_eredita_f, B.fg_z_sez_eredita fg_z_sez_eredita_f, B.c_formula_dim_sez_x "
    "c_formula_dim_sez_x_f, B.c_formula_dim_sez_y c_formula_dim_sez_y_f, B.c_formula_dim_sez_z "
    "c_formula_dim_sez_z_f, B.n_dim_sezionatura_x n_dim_sezionatura_x_f, B.n_dim_sezionatura_y "
    "n_dim_sezionatura_y_f, B.n_dim_sezionatura_z n_dim_sezionatura_z_f, B.formula_qta_confezione "
    "formula_qta_confezione_f, B.formula_qta_ricavabile formula_qta_ricavabile_f, B.fg_qta_in_sottordine "
    "fg_qta_in_sottordine_f, B.pc_scarto pc_scarto_f, B.formula_pc_scarto formula_pc_scarto_f, "
    "B.fg_collassa_phantom fg_collassa_phantom_f, B.c_morfologia c_morfologia_f, B.c_radice c_radice_f, "
    "B.n_sostituzione n_sostituzione_f, B.n_inc_esc n_inc_esc_f, B.n_inc_esc_modelli n_inc_esc_modelli_f, "
    "B.n_inc_esc_formula n_inc_esc_formula_f, B.n_vestizione_comp n_vestizione_comp_f, B.n_inc_esc_dim "
    "n_inc_esc_dim_f, B.fg_partecipa_nei_materiali fg_partecipa_nei_materiali_f, B.fg_tipologia_legame "
    "fg_tipologia_legame_f, B.fg_esplodi_oltre_il_pgm fg_esplodi_oltre_il_pgm_f, B.c_formula_dim1 "
    "c_formula_dim1_f, B.c_formula_dim2 c_formula_dim2_f, B.c_formula_dim3 c_formula_dim3_f, "
    "B.informazione_1 informazione_1_f, B.c_gruppo_traslazione c_gruppo_traslazione_f, "
    "B.fg_tipo_traslazione fg_tipo_traslazione_f, B.fg_traslazione_tipo_collo "
    "fg_traslazione_tipo_collo_f, B.fg_eredita_informazione_1 fg_eredita_informazione_1_f, B.fg_tipo_nodo "
    "fg_tipo_nodo_f, (SELECT TOP 1 C.c_articolo_padre   FROM distinte_basi C   WHERE C.c_articolo_padre = "
    "B.c_articolo_componente) fg_ha_figli_f, B.fg_eredita_tipo_collo fg_eredita_tipo_collo_f, "
    "BG.c_griglia_varianti c_griglia_varianti_f FROM distinte_basi A INNER JOIN art_generali AG ON "
    "AG.c_articolo = A.c_articolo_componente LEFT JOIN distinte_basi B ON B.c_articolo_padre = "
    "A.c_articolo_componente AND B.c_famiglia IN (:c_neutra, :c_famiglia) AND B.c_modello IN (:c_neutra, "
    ":c_modello, :c_modello_rif) LEFT JOIN art_generali BG ON BG.c_articolo = B.c_articolo_componente "
    "WHERE A.c_articolo_padre = :c_articolo   AND A.c_famiglia IN (:c_neutra, :c_famiglia)   AND "
    "A.c_modello IN (:c_neutra, :c_modello)   AND A.c_scheda_padre IN (:c_neutra, :c_scheda) ORDER BY "
    "A.c_articolo_padre, A.c_scheda_padre DESC, A.c_famiglia DESC, A.c_modello DESC,  "
    "A.n_inc_esc_dim_padre DESC, A.n_ordinamento, A.c_articolo_componente, A.c_scheda_componente, "
    "A.n_sequenza, B.c_articolo_padre, B.c_scheda_padre DESC, B.c_famiglia DESC, B.c_modello DESC,  "
    "B.n_inc_esc_dim_padre DESC, B.n_ordinamento, B.c_articolo_componente, B.c_scheda_componente, "
    "B.n_sequenza");

} // namespace

TDMDBLegamiDistinta::TDMDBLegamiDistinta(KLDatabase* PConnessionePrimaria)
    : TObjectW9MT(PConnessionePrimaria) {
    FQuery.SetConnection(PConnessionePrimaria);
    FQuery.SQL.Add(SqlLegami);
    CreaFields(&FQuery);
}

void TDMDBLegamiDistinta::LoadDati(const std::string& Pc_articolo, const std::string& Pc_famiglia,
                                   const std::string& Pc_modello, const std::string& Pc_modello_rif,
                                   const std::string& Pc_scheda, const std::string& Pc_distinta_riferimento,
                                   int Pfg_distinta_riferimento, bool& PDistintaRiferimento) {
    PDistintaRiferimento = false;
    FQuery.Close();
    FQuery.ParamByName("c_neutra")->SetAsAnsiString("*");
    FQuery.ParamByName("c_famiglia")->SetAsAnsiString(Pc_famiglia);
    FQuery.ParamByName("c_modello")->SetAsAnsiString(Pc_modello);
    FQuery.ParamByName("c_modello_rif")->SetAsAnsiString(Pc_modello_rif);
    FQuery.ParamByName("c_scheda")->SetAsAnsiString(Pc_scheda);
    if (Pfg_distinta_riferimento != 0) {
        FQuery.ParamByName("c_articolo")->SetAsAnsiString(Pc_distinta_riferimento);
        FQuery.Open();
        PDistintaRiferimento = true;
        return;
    }
    FQuery.ParamByName("c_articolo")->SetAsAnsiString(Pc_articolo);
    FQuery.Open();
    if (FQuery.IsEmpty() && !Pc_distinta_riferimento.empty() && Pc_distinta_riferimento != "*") {
        FQuery.Close();
        FQuery.ParamByName("c_articolo")->SetAsAnsiString(Pc_distinta_riferimento);
        FQuery.Open();
        PDistintaRiferimento = true;
    }
}
