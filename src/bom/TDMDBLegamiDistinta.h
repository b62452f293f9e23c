#pragma once
// The link reader of the explosion: one query returns the links (distinte_basi rows) of a
// parent article that apply to a family, model and parent sheet, each joined with the links
// of its own component (the columns with the suffix "_f", null when the component has none
// that applies), so that one query serves two levels of the tree. When the article has no
// links, or the caller asks for it, the reader reads the links of the reference bill of
// materials instead.
//
// What the explosion relies on: the links of a parent come grouped by parent sheet, family,
// model and dimension-rule number, groups in descending order of these keys (specific codes
// before "*", higher rule numbers first), within a group by n_ordinamento, component,
// component sheet and sequence, and within a link its component's links in the same
// arrangement; the component's links are filtered by the family and model of the parent
// exploded (and the family's reference model), never by sheet; fg_ha_figli_f is not null
// exactly when the component of the "_f" link has links of its own; a link whose component
// has no general data is not returned.
//
// The query text and the fields are made once per reader; LoadDati only sets the parameters
// and opens the query again (twice at most). The caller reads the rows through the fields and
// moves the cursor itself. Database errors reach the caller.
#include "core/FieldLayout.h"
#include "core/TObjectW9.h"
#include "core/TQueryW9.h"
#include "platform/data/Field.h"

#include <string>

// The columns of one link, with a suffix: X(kind, column).
// clang-format off
#define KL_COLONNE_LEGAME(X, SUFFISSO) \
    X(S, c_articolo_padre##SUFFISSO) \
    X(S, c_scheda_padre##SUFFISSO) \
    X(S, c_famiglia##SUFFISSO) \
    X(S, c_modello##SUFFISSO) \
    X(I, n_inc_esc_dim_padre##SUFFISSO) \
    X(S, c_articolo_componente##SUFFISSO) \
    X(S, c_scheda_componente##SUFFISSO) \
    X(I, n_sequenza##SUFFISSO) \
    X(S, c_formula_coeff_impiego##SUFFISSO) \
    X(S, c_script_posizionamento##SUFFISSO) \
    X(F, n_coefficente_impiego##SUFFISSO) \
    X(S, formula_coefficente##SUFFISSO) \
    X(D, dt_inizio_validita##SUFFISSO) \
    X(D, dt_fine_validita##SUFFISSO) \
    X(I, fg_legame_confermato##SUFFISSO) \
    X(S, c_tipo_collo##SUFFISSO) \
    X(F, n_qta_confezione##SUFFISSO) \
    X(F, n_qta_ricavabile##SUFFISSO) \
    X(I, n_ordinamento##SUFFISSO) \
    X(S, utente_creazione##SUFFISSO) \
    X(D, dt_creazione##SUFFISSO) \
    X(S, utente_modifica##SUFFISSO) \
    X(D, dt_modifica##SUFFISSO) \
    X(I, fg_x_eredita##SUFFISSO) \
    X(I, fg_y_eredita##SUFFISSO) \
    X(I, fg_z_eredita##SUFFISSO) \
    X(S, formula_dim_x##SUFFISSO) \
    X(S, formula_dim_y##SUFFISSO) \
    X(S, formula_dim_z##SUFFISSO) \
    X(I, fg_x_sez_eredita##SUFFISSO) \
    X(I, fg_y_sez_eredita##SUFFISSO) \
    X(I, fg_z_sez_eredita##SUFFISSO) \
    X(S, c_formula_dim_sez_x##SUFFISSO) \
    X(S, c_formula_dim_sez_y##SUFFISSO) \
    X(S, c_formula_dim_sez_z##SUFFISSO) \
    X(F, n_dim_sezionatura_x##SUFFISSO) \
    X(F, n_dim_sezionatura_y##SUFFISSO) \
    X(F, n_dim_sezionatura_z##SUFFISSO) \
    X(S, formula_qta_confezione##SUFFISSO) \
    X(S, formula_qta_ricavabile##SUFFISSO) \
    X(I, fg_qta_in_sottordine##SUFFISSO) \
    X(F, pc_scarto##SUFFISSO) \
    X(S, formula_pc_scarto##SUFFISSO) \
    X(I, fg_collassa_phantom##SUFFISSO) \
    X(S, c_morfologia##SUFFISSO) \
    X(S, c_radice##SUFFISSO) \
    X(I, n_sostituzione##SUFFISSO) \
    X(I, n_inc_esc##SUFFISSO) \
    X(I, n_inc_esc_modelli##SUFFISSO) \
    X(I, n_inc_esc_formula##SUFFISSO) \
    X(I, n_vestizione_comp##SUFFISSO) \
    X(I, n_inc_esc_dim##SUFFISSO) \
    X(I, fg_partecipa_nei_materiali##SUFFISSO) \
    X(I, fg_tipologia_legame##SUFFISSO) \
    X(I, fg_esplodi_oltre_il_pgm##SUFFISSO) \
    X(S, c_formula_dim1##SUFFISSO) \
    X(S, c_formula_dim2##SUFFISSO) \
    X(S, c_formula_dim3##SUFFISSO) \
    X(S, informazione_1##SUFFISSO) \
    X(S, c_gruppo_traslazione##SUFFISSO) \
    X(I, fg_tipo_traslazione##SUFFISSO) \
    X(I, fg_traslazione_tipo_collo##SUFFISSO) \
    X(I, fg_eredita_informazione_1##SUFFISSO) \
    X(I, fg_tipo_nodo##SUFFISSO) \
    X(I, fg_eredita_tipo_collo##SUFFISSO) \
    X(S, c_griglia_varianti##SUFFISSO)
// clang-format on

// Every column of the reader: the two links and whether the second one's component has links.
#define KL_COLONNE_LEGAMI_DISTINTA(X) KL_COLONNE_LEGAME(X, ) KL_COLONNE_LEGAME(X, _f) X(S, fg_ha_figli_f)

class TDMDBLegamiDistinta : public TObjectW9MT {
public:
    static constexpr const char* ClassName = "TDMDBLegamiDistinta";

    explicit TDMDBLegamiDistinta(KLDatabase* PConnessionePrimaria);
    TDMDBLegamiDistinta(const TDMDBLegamiDistinta&) = delete;
    TDMDBLegamiDistinta& operator=(const TDMDBLegamiDistinta&) = delete;

    TQueryW9& Query() { return FQuery; }

    // Opens the links of Pc_articolo for the family, model (and the family's reference model
    // for the component's links) and parent sheet; with Pfg_distinta_riferimento not 0 those
    // of the reference bill Pc_distinta_riferimento instead. When the article has no links and
    // the reference bill is neither empty nor "*", the reference bill's links are opened.
    // PDistintaRiferimento tells whether the reference bill's links were opened.
    void LoadDati(const std::string& Pc_articolo, const std::string& Pc_famiglia,
                  const std::string& Pc_modello, const std::string& Pc_modello_rif,
                  const std::string& Pc_scheda, const std::string& Pc_distinta_riferimento,
                  int Pfg_distinta_riferimento, bool& PDistintaRiferimento);

    // The link of the parent (A part), of its component (B part, "_f"), and fg_ha_figli_f, not
    // null when the component of the B part has links of its own.
    KL_FIELD_LAYOUT(KL_COLONNE_LEGAMI_DISTINTA)

private:
    TQueryW9 FQuery;
};
