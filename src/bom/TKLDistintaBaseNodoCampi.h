#pragma once
// The data fields of a node of an exploded bill of materials (TKLDistintaBaseNodo), each
// named once here: the node declares its storage, its accessors and its setters from these
// lists.
//
// X(kind, name, default, tracking) per field:
//   kind      S text, I 32-bit integer, D double, T date-time (days, rtl::TDateTime),
//             B boolean, C 8-bit integer, V variant
//   name      the property: read as node.name(), written as node.Setname(value)
//   default   the value a new node holds
//   tracking  M: a setter that changes the value marks the node modified (Modificato);
//             P: a plain setter; G: a graphic size, also copied into the effective
//             dimensions it drives (TKLDistintaBaseNodo::CopiaDimensioneGrafica)
//
// KL_NODO_CAMPI_DIRETTI are held in the node itself: the link data, the article data and
// the dimensions and quantities every exploded node carries. Every other list is a group
// that a node allocates only when one of its fields first takes a value other than its
// default, so a node whose costs, graphic data, part programs or formulas were never set
// pays one pointer for each of those groups. Reading a field of a group never allocates.

// clang-format off
#define KL_NODO_CAMPI_DIRETTI(X)                                                              \
    /* The link: group key, component, order, coefficient, validity, confirmation. */         \
    X(S, c_articolo_padre, "", M)                                                             \
    X(S, c_scheda_padre, "", M)                                                               \
    X(S, c_famiglia, "", M)                                                                   \
    X(S, c_modello, "", M)                                                                    \
    X(I, n_inc_esc_dim_padre, 0, P)                                                           \
    X(S, c_scheda_componente, "", M)                                                          \
    X(I, n_sequenza, 0, P)                                                                    \
    X(I, n_ordinamento, 0, M)                                                                 \
    X(D, n_coefficente_impiego, 0.0, M)                                                       \
    X(S, c_script_posizionamento, "*", M)                                                     \
    /* The element a graphic configurator or the element front gives the node: every node of */ \
    /* an explosion through the front names one, so it is held in the node itself. */          \
    X(S, id_nodo_grafica, "", P)                                                              \
    X(T, dt_inizio_validita, 0.0, M)                                                          \
    X(T, dt_fine_validita, 0.0, M)                                                            \
    X(I, fg_legame_confermato, 0, M)                                                          \
    X(I, fg_x_eredita, 0, M)                                                                  \
    X(I, fg_y_eredita, 0, M)                                                                  \
    X(I, fg_z_eredita, 0, M)                                                                  \
    X(I, fg_x_sez_eredita, 0, M)                                                              \
    X(I, fg_y_sez_eredita, 0, M)                                                              \
    X(I, fg_z_sez_eredita, 0, M)                                                              \
    X(D, pc_scarto, 0.0, M)                                                                   \
    X(I, fg_collassa_phantom, 0, M)                                                           \
    X(I, fg_annullato, 0, P)                                                                  \
    X(I, fg_tipo_operazione, 0, P)                                                            \
    X(I, fg_partecipa_nei_materiali, 1, M)                                                    \
    X(I, fg_esplodi_oltre_il_pgm, 0, M)                                                       \
    X(S, c_tipo_collo, "", M)                                                                 \
    X(D, n_qta_confezione, 0.0, M)                                                            \
    X(D, n_qta_ricavabile, 0.0, M)                                                            \
    X(S, utente_creazione, "", M)                                                             \
    X(T, dt_creazione, 0.0, M)                                                                \
    X(S, utente_modifica, "", M)                                                              \
    X(T, dt_modifica, 0.0, M)                                                                 \
    X(I, fg_qta_in_sottordine, 0, M)                                                          \
    X(I, fg_tipologia_legame, 0, M)                                                           \
    /* Rule numbers of the link (RS, IEV, VC, IEM, FRM, IED) and their previous values. */    \
    X(I, n_sostituzione, 0, M)                                                                \
    X(I, n_inc_esc, 0, M)                                                                     \
    X(I, n_vestizione_comp, 0, M)                                                             \
    X(I, n_inc_esc_modelli, 0, M)                                                             \
    X(I, n_inc_esc_formula, 0, M)                                                             \
    X(I, n_inc_esc_dim, 0, M)                                                                 \
    X(I, n_sostituzione_old, 0, P)                                                            \
    X(I, n_inc_esc_old, 0, P)                                                                 \
    X(I, n_vestizione_comp_old, 0, P)                                                         \
    X(I, n_inc_esc_modelli_old, 0, P)                                                         \
    X(I, n_inc_esc_formula_old, 0, P)                                                         \
    X(I, n_inc_esc_dim_old, 0, P)                                                             \
    /* Morphology, root code, translation group, node type and free information. */           \
    X(S, c_morfologia, "*", M)                                                                \
    X(S, c_radice, "", M)                                                                     \
    X(S, c_gruppo_traslazione, "*", M)                                                        \
    X(I, fg_tipo_traslazione, 0, M)                                                           \
    X(I, fg_traslazione_tipo_collo, 0, M)                                                     \
    X(I, fg_eredita_tipo_collo, 0, M)                                                         \
    X(S, informazione_1, "", M)                                                               \
    X(I, fg_eredita_informazione_1, 0, M)                                                     \
    X(I, fg_tipo_nodo, 0, M)                                                                  \
    X(I, fg_da_vestire, 0, P)                                                                 \
    /* The component article as exploded: article data, grids, descriptions. */               \
    X(S, c_articolo_alias, "", P)                                                             \
    X(S, c_magazzino, "", P)                                                                  \
    X(S, c_scheda_secondaria, "*", P)                                                         \
    X(S, c_tipologia_articolo, "", P)                                                         \
    X(I, fg_calcolo_prezzo_vendita, 0, P)                                                     \
    X(I, fg_costruzione_padre, 0, P)                                                          \
    X(I, fg_costruzione_figlio, 0, P)                                                         \
    X(S, c_griglia_padre, "", P)                                                              \
    X(S, c_griglia_figlio, "", P)                                                             \
    X(I, fg_griglia_neutra_figlio, 0, P)                                                      \
    X(I, fg_alternativa, 0, P)                                                                \
    X(I, c_ditta_regola, 0, P)                                                                \
    X(S, ds_aggiuntiva_padre, "", P)                                                          \
    X(S, ds_aggiuntiva_figlio, "", P)                                                         \
    X(S, ds_estesa_padre, "", P)                                                              \
    X(S, ds_estesa_figlio, "", P)                                                             \
    X(I, fg_articolo_phantom, 0, P)                                                           \
    X(I, Annullato, 0, P)                                                                     \
    X(I, fg_primo_gestito_montaggio, 0, P)                                                    \
    X(I, fg_provenienza_preferenziale_anagrafica, 0, P)                                       \
    X(S, c_categoria_preferenziale, "*", P)                                                   \
    X(S, c_categoria_preferenziale_1, "*", P)                                                 \
    X(S, c_distinta_riferimento, "", P)                                                       \
    X(S, c_scheda_distinta, "", P)                                                            \
    X(I, fg_distinta_riferimento, 0, P)                                                       \
    X(S, c_articolo_collassato, "", P)                                                        \
    X(S, c_raggr_art_tempo, "", P)                                                            \
    X(S, codice_articolo_tv, "", P)                                                           \
    X(I, fg_coord_venatura_1, 0, P)                                                           \
    X(I, fg_coord_venatura_2, 0, P)                                                           \
    X(I, fg_coord_venatura_3, 0, P)                                                           \
    X(I, fg_multilivello, 0, P)                                                               \
    X(I, fg_riga_ordine_in_esploso, 0, P)                                                     \
    /* Units, technical unit and conversion factor. */                                       \
    X(S, c_fattore_conversione, "", P)                                                        \
    X(S, c_um_dim_esploso, "", P)                                                             \
    X(S, sg_um_dim1_esploso, "", P)                                                           \
    X(S, sg_um_dim2_esploso, "", P)                                                           \
    X(S, sg_um_dim3_esploso, "", P)                                                           \
    X(S, sg_um_dimx_esploso, "", P)                                                           \
    X(S, sg_um_dimy_esploso, "", P)                                                           \
    X(S, sg_um_dimz_esploso, "", P)                                                           \
    X(D, pc_sfrido, 0.0, P)                                                                   \
    X(S, c_centro_lavoro, "", P)                                                              \
    X(S, c_centro_montaggio, "", P)                                                           \
    /* Dimensions: per number (nominal, reduced, warehouse, sectioning) and per axis. */      \
    X(I, fg_coord_spaziale_1, 0, P)                                                           \
    X(I, fg_coord_spaziale_2, 0, P)                                                           \
    X(I, fg_coord_spaziale_3, 0, P)                                                           \
    X(D, n_dim_1_esp, 0.0, P)                                                                 \
    X(D, n_dim_2_esp, 0.0, P)                                                                 \
    X(D, n_dim_3_esp, 0.0, P)                                                                 \
    X(D, n_dim_1_esp_rid, 0.0, P)                                                             \
    X(D, n_dim_2_esp_rid, 0.0, P)                                                             \
    X(D, n_dim_3_esp_rid, 0.0, P)                                                             \
    X(I, fg_x_dim_non_definite, 0, P)                                                         \
    X(I, fg_y_dim_non_definite, 0, P)                                                         \
    X(I, fg_z_dim_non_definite, 0, P)                                                         \
    X(D, n_dim_x_eff, 0.0, P)                                                                 \
    X(D, n_dim_y_eff, 0.0, P)                                                                 \
    X(D, n_dim_z_eff, 0.0, P)                                                                 \
    X(D, n_dim_x_orig, 0.0, P)                                                                \
    X(D, n_dim_y_orig, 0.0, P)                                                                \
    X(D, n_dim_z_orig, 0.0, P)                                                                \
    X(D, n_dim_x_magaz, 0.0, P)                                                               \
    X(D, n_dim_y_magaz, 0.0, P)                                                               \
    X(D, n_dim_z_magaz, 0.0, P)                                                               \
    X(D, n_dim_1_magaz, 0.0, P)                                                               \
    X(D, n_dim_2_magaz, 0.0, P)                                                               \
    X(D, n_dim_3_magaz, 0.0, P)                                                               \
    X(D, n_dim_sez_x, 0.0, P)                                                                 \
    X(D, n_dim_sez_y, 0.0, P)                                                                 \
    X(D, n_dim_sez_z, 0.0, P)                                                                 \
    X(D, n_dim_sez_1, 0.0, P)                                                                 \
    X(D, n_dim_sez_2, 0.0, P)                                                                 \
    X(D, n_dim_sez_3, 0.0, P)                                                                 \
    /* Quantities, exploded sheet, packages and the stored sequence. */                      \
    X(D, n_coefficente_esploso, 0.0, P)                                                       \
    X(D, n_qta_confezione_esploso, 0.0, P)                                                    \
    X(D, n_qta_ricavabile_esploso, 0.0, P)                                                    \
    X(D, qta_esplosa, 0.0, P)                                                                 \
    X(D, n_coeff_impiego_scarto, 0.0, P)                                                      \
    X(S, c_scheda_esplosa, "", P)                                                             \
    X(I, fg_padre_collo, 0, P)                                                                \
    X(I, fg_e_collo, 0, P)                                                                    \
    X(I, n_sequenza_esploso, 0, P)                                                            \
    X(I, n_progressivo_sequenza, 0, P)                                                        \
    X(I, n_progressivo_modulo, 0, P)                                                          \
    /* State of the node in an explosion. */                                                 \
    X(B, NodoEsploso, false, P)                                                               \
    X(I, Livello, 0, P)                                                                       \
    X(B, fg_ha_figli, true, P)                                                                \
    X(B, fg_nodo_esploso, true, P)                                                            \
    X(I, fg_tipo_esploso_nodo, 0, P)                                                          \
    /* A formula evaluated for the node, or a dimension rule of its link, read its */         \
    /* context (parent, grandparent, sibling, ancestors), which a repeat changes. */          \
    X(B, ReadsContext, false, P)                                                              \
    /* The node stands for an element of the caller's tree (a completion), not for a link */   \
    /* the explosion followed in the bills. */                                                 \
    X(B, GivenByCaller, false, P)                                                             \
    X(B, SchedaCaricata, true, P)                                                             \
    X(B, HoFigliInCollapsed, true, P)                                                         \
    X(B, NodoSpostato, false, P)                                                              \
    X(I, n_id, 0, P)

// The formulas of the link: coefficient, dimensions, sectioning, package and obtainable
// quantities, scrap, with the fixed sectioning dimensions.
#define KL_NODO_CAMPI_FORMULE(X)                                                              \
    X(S, formula_coefficente, "", M)                                                          \
    X(S, c_formula_coefficiente, "", M)                                                       \
    X(S, formula_dim_x, "", M)                                                                \
    X(S, formula_dim_y, "", M)                                                                \
    X(S, formula_dim_z, "", M)                                                                \
    X(S, c_formula_dim_sez_x, "", M)                                                          \
    X(S, c_formula_dim_sez_y, "", M)                                                          \
    X(S, c_formula_dim_sez_z, "", M)                                                          \
    X(D, n_dim_sezionatura_x, 0.0, M)                                                         \
    X(D, n_dim_sezionatura_y, 0.0, M)                                                         \
    X(D, n_dim_sezionatura_z, 0.0, M)                                                         \
    X(S, formula_qta_confezione, "", M)                                                       \
    X(S, formula_qta_ricavabile, "", M)                                                       \
    X(S, formula_pc_scarto, "", M)                                                            \
    X(S, c_formula_dim1, "", M)                                                               \
    X(S, c_formula_dim2, "", M)                                                               \
    X(S, c_formula_dim3, "", M)

// Descriptions of sheets, grids, rule, package type, root code and translation group; the
// image, drawing reference, link comment and notes.
#define KL_NODO_CAMPI_DESCRIZIONI(X)                                                          \
    X(S, ds_scheda_padre, "", P)                                                              \
    X(S, ds_scheda_figlio, "", P)                                                             \
    X(S, immagine, "", P)                                                                     \
    X(S, ds_griglia_padre, "", P)                                                             \
    X(S, ds_griglia_figlio, "", P)                                                            \
    X(S, ds_inc_esc_dim_padre, "", P)                                                         \
    X(S, ds_tipo_collo, "", P)                                                                \
    X(S, ds_radice, "", P)                                                                    \
    X(S, ds_gruppo_traslazione, "", P)                                                        \
    X(S, riferimento_disegno, "", P)                                                          \
    X(S, commento_db, "", M)                                                                  \
    X(S, note, "", P)

// Dimension limits and mandatory dimensions of the article.
#define KL_NODO_CAMPI_LIMITI(X)                                                               \
    X(I, fg_dim_obbligatoria1, 0, P)                                                          \
    X(I, fg_dim_obbligatoria2, 0, P)                                                          \
    X(I, fg_dim_obbligatoria3, 0, P)                                                          \
    X(D, n_dim1_min, 0.0, P)                                                                  \
    X(D, n_dim2_min, 0.0, P)                                                                  \
    X(D, n_dim3_min, 0.0, P)                                                                  \
    X(D, n_dim1_max, 0.0, P)                                                                  \
    X(D, n_dim2_max, 0.0, P)                                                                  \
    X(D, n_dim3_max, 0.0, P)

// Order-row, stored-explosion and part-number data.
#define KL_NODO_CAMPI_ORDINE(X)                                                               \
    X(I, fg_articolo_speciale, 0, P)                                                          \
    X(S, c_alias_distinta, "", P)                                                             \
    X(I, n_sequenza_distinta, 0, P)                                                           \
    X(I, c_ditta, 0, P)                                                                       \
    X(S, c_alias_ciclo, "", P)                                                                \
    X(B, nodo_completamento_prezzi, false, P)                                                 \
    X(I, fg_stato_riga, 0, P)                                                                 \
    X(S, c_linea_prodotto, "*", P)                                                            \
    X(S, c_campagna, "*", P)                                                                  \
    X(I, n_progressivo_campagna, 0, P)                                                        \
    X(I, fg_tipo_prezzo, 0, P)                                                                \
    X(V, c_combinazione_mista, rtl::Variant(), P)                                             \
    X(I, Fornitore, 0, P)                                                                     \
    X(I, n_IDX, -1, P)                                                                        \
    X(S, part_number_proprio, "", P)                                                          \
    X(S, part_number_padre, "", P)                                                            \
    X(S, riferimento_riga, "", P)                                                             \
    X(I, fg_collificazione_unitaria, 0, P)                                                    \
    X(I, n_qta_riferimento, 1, P)                                                             \
    X(I, fg_da_definire, 0, P)                                                                \
    X(I, fg_vostro_disegno, 0, P)                                                             \
    X(I, n_riga, 0, P)                                                                        \
    X(I, n_progressivo, 0, P)                                                                 \
    X(I, n_riga_grafica, 0, P)                                                                \
    X(I, n_progressivo_grafica, 0, P)                                                         \
    X(B, fg_centro_montaggio_da_ciclo, false, P)                                              \
    X(B, EsplodoAlternativa, false, P)                                                        \
    X(B, BloccaEsplosioneGrafica, false, P)

// The part program of the node, its further codes and parameters.
#define KL_NODO_CAMPI_PART_PROGRAM(X)                                                         \
    X(S, c_part_program, "", P)                                                               \
    X(I, fg_tipo_part_program, 0, P)                                                          \
    X(B, c_part_program_impostato, false, P)                                                  \
    X(V, c_part_program1, rtl::Variant(), P)                                                  \
    X(V, c_part_program2, rtl::Variant(), P)                                                  \
    X(V, c_part_program3, rtl::Variant(), P)                                                  \
    X(V, c_part_program4, rtl::Variant(), P)                                                  \
    X(V, c_part_program5, rtl::Variant(), P)                                                  \
    X(V, c_part_program6, rtl::Variant(), P)                                                  \
    X(D, pp_parametro_1, 0.0, P)                                                              \
    X(D, pp_parametro_2, 0.0, P)

// Prices of the node: price-list price and surcharge, the current slot's, the graphic
// explosion's.
#define KL_NODO_CAMPI_PREZZI(X)                                                               \
    X(D, n_prezzo_listino, 0.0, P)                                                            \
    X(D, n_sovrapprezzo_listino, 0.0, P)                                                      \
    X(D, n_prezzo_listino_attuale, 0.0, P)                                                    \
    X(D, n_sovrapprezzo_listino_attuale, 0.0, P)                                              \
    X(C, fg_prezzo_listino_escluso_attuale, 0, P)                                             \
    X(C, fg_calcolo_in_sostituzione_attuale, 0, P)                                            \
    X(D, n_prezzo_totale_grafica, 0.0, P)                                                     \
    X(D, n_prezzo_listino_grafica, 0.0, P)                                                    \
    X(D, n_sovrapprezzo_listino_grafica, 0.0, P)

// Unit costs, cost amounts and times of the node.
#define KL_NODO_CAMPI_COSTI(X)                                                                \
    X(D, n_costo_std, 0.0, P)                                                                 \
    X(D, n_costo_med, 0.0, P)                                                                 \
    X(D, n_costo_ute, 0.0, P)                                                                 \
    X(D, n_costo_cor, 0.0, P)                                                                 \
    X(D, n_costo_mat_std, 0.0, P)                                                             \
    X(D, n_costo_mat_med1, 0.0, P)                                                            \
    X(D, n_costo_mat_med2, 0.0, P)                                                            \
    X(D, n_costo_mat_ultimo, 0.0, P)                                                          \
    X(D, tempo_tot_manodopera, 0.0, P)                                                        \
    X(D, tempo_tot_macchina, 0.0, P)                                                          \
    X(D, tempo_tot_attrezzaggio, 0.0, P)                                                      \
    X(D, tempo_tot_setup, 0.0, P)                                                             \
    X(D, tempo_liv_manodopera, 0.0, P)                                                        \
    X(D, tempo_liv_macchina, 0.0, P)                                                          \
    X(D, tempo_liv_attrezzaggio, 0.0, P)                                                      \
    X(D, tempo_liv_setup, 0.0, P)                                                             \
    /* Cost amounts: per basis (none, Corrente, Medio, Utente, Ultimo, Medio2) the five */    \
    /* totals, then the five amounts of the node's own level. */                              \
    X(D, imp_costo_tot_materiale, 0.0, P)                                                     \
    X(D, imp_costo_tot_lav_est, 0.0, P)                                                       \
    X(D, imp_costo_tot_attrezzaggio, 0.0, P)                                                  \
    X(D, imp_costo_tot_manodopera, 0.0, P)                                                    \
    X(D, imp_costo_tot_macchina, 0.0, P)                                                      \
    X(D, imp_costo_liv_materiale, 0.0, P)                                                     \
    X(D, imp_costo_liv_lav_est, 0.0, P)                                                       \
    X(D, imp_costo_liv_attrezzaggio, 0.0, P)                                                  \
    X(D, imp_costo_liv_manodopera, 0.0, P)                                                    \
    X(D, imp_costo_liv_macchina, 0.0, P)                                                      \
    X(D, imp_costo_tot_materiale_Corrente, 0.0, P)                                            \
    X(D, imp_costo_tot_lav_est_Corrente, 0.0, P)                                              \
    X(D, imp_costo_tot_attrezzaggio_Corrente, 0.0, P)                                         \
    X(D, imp_costo_tot_manodopera_Corrente, 0.0, P)                                           \
    X(D, imp_costo_tot_macchina_Corrente, 0.0, P)                                             \
    X(D, imp_costo_liv_materiale_Corrente, 0.0, P)                                            \
    X(D, imp_costo_liv_lav_est_Corrente, 0.0, P)                                              \
    X(D, imp_costo_liv_attrezzaggio_Corrente, 0.0, P)                                         \
    X(D, imp_costo_liv_manodopera_Corrente, 0.0, P)                                           \
    X(D, imp_costo_liv_macchina_Corrente, 0.0, P)                                             \
    X(D, imp_costo_tot_materiale_Medio, 0.0, P)                                               \
    X(D, imp_costo_tot_lav_est_Medio, 0.0, P)                                                 \
    X(D, imp_costo_tot_attrezzaggio_Medio, 0.0, P)                                            \
    X(D, imp_costo_tot_manodopera_Medio, 0.0, P)                                              \
    X(D, imp_costo_tot_macchina_Medio, 0.0, P)                                                \
    X(D, imp_costo_liv_materiale_Medio, 0.0, P)                                               \
    X(D, imp_costo_liv_lav_est_Medio, 0.0, P)                                                 \
    X(D, imp_costo_liv_attrezzaggio_Medio, 0.0, P)                                            \
    X(D, imp_costo_liv_manodopera_Medio, 0.0, P)                                              \
    X(D, imp_costo_liv_macchina_Medio, 0.0, P)                                                \
    X(D, imp_costo_tot_materiale_Utente, 0.0, P)                                              \
    X(D, imp_costo_tot_lav_est_Utente, 0.0, P)                                                \
    X(D, imp_costo_tot_attrezzaggio_Utente, 0.0, P)                                           \
    X(D, imp_costo_tot_manodopera_Utente, 0.0, P)                                             \
    X(D, imp_costo_tot_macchina_Utente, 0.0, P)                                               \
    X(D, imp_costo_liv_materiale_Utente, 0.0, P)                                              \
    X(D, imp_costo_liv_lav_est_Utente, 0.0, P)                                                \
    X(D, imp_costo_liv_attrezzaggio_Utente, 0.0, P)                                           \
    X(D, imp_costo_liv_manodopera_Utente, 0.0, P)                                             \
    X(D, imp_costo_liv_macchina_Utente, 0.0, P)                                               \
    X(D, imp_costo_tot_materiale_Ultimo, 0.0, P)                                              \
    X(D, imp_costo_tot_lav_est_Ultimo, 0.0, P)                                                \
    X(D, imp_costo_tot_attrezzaggio_Ultimo, 0.0, P)                                           \
    X(D, imp_costo_tot_manodopera_Ultimo, 0.0, P)                                             \
    X(D, imp_costo_tot_macchina_Ultimo, 0.0, P)                                               \
    X(D, imp_costo_liv_materiale_Ultimo, 0.0, P)                                              \
    X(D, imp_costo_liv_lav_est_Ultimo, 0.0, P)                                                \
    X(D, imp_costo_liv_attrezzaggio_Ultimo, 0.0, P)                                           \
    X(D, imp_costo_liv_manodopera_Ultimo, 0.0, P)                                             \
    X(D, imp_costo_liv_macchina_Ultimo, 0.0, P)                                               \
    X(D, imp_costo_tot_materiale_Medio2, 0.0, P)                                              \
    X(D, imp_costo_tot_lav_est_Medio2, 0.0, P)                                                \
    X(D, imp_costo_tot_attrezzaggio_Medio2, 0.0, P)                                           \
    X(D, imp_costo_tot_manodopera_Medio2, 0.0, P)                                             \
    X(D, imp_costo_tot_macchina_Medio2, 0.0, P)                                               \
    X(D, imp_costo_liv_materiale_Medio2, 0.0, P)                                              \
    X(D, imp_costo_liv_lav_est_Medio2, 0.0, P)                                                \
    X(D, imp_costo_liv_attrezzaggio_Medio2, 0.0, P)                                           \
    X(D, imp_costo_liv_manodopera_Medio2, 0.0, P)                                             \
    X(D, imp_costo_liv_macchina_Medio2, 0.0, P)                                               \
    /* Increased cost amounts per basis, totals then own level, and increased times. */       \
    X(D, imp_costo_tot_mater_std_magg, 0.0, P)                                                \
    X(D, imp_costo_tot_lav_std_magg, 0.0, P)                                                  \
    X(D, imp_costo_tot_attrez_std_magg, 0.0, P)                                               \
    X(D, imp_costo_tot_manod_std_magg, 0.0, P)                                                \
    X(D, imp_costo_tot_macch_std_magg, 0.0, P)                                                \
    X(D, imp_costo_liv_mater_std_magg, 0.0, P)                                                \
    X(D, imp_costo_liv_lav_std_magg, 0.0, P)                                                  \
    X(D, imp_costo_liv_attrez_std_magg, 0.0, P)                                               \
    X(D, imp_costo_liv_manod_std_magg, 0.0, P)                                                \
    X(D, imp_costo_liv_macch_std_magg, 0.0, P)                                                \
    X(D, imp_costo_tot_attrez_cor_magg, 0.0, P)                                               \
    X(D, imp_costo_tot_manod_cor_magg, 0.0, P)                                                \
    X(D, imp_costo_tot_macch_cor_magg, 0.0, P)                                                \
    X(D, imp_costo_liv_attrez_cor_magg, 0.0, P)                                               \
    X(D, imp_costo_liv_manod_cor_magg, 0.0, P)                                                \
    X(D, imp_costo_liv_macch_cor_magg, 0.0, P)                                                \
    X(D, imp_costo_tot_mater_med1_magg, 0.0, P)                                               \
    X(D, imp_costo_tot_lav_med1_magg, 0.0, P)                                                 \
    X(D, imp_costo_tot_attrez_med_magg, 0.0, P)                                               \
    X(D, imp_costo_tot_manod_med_magg, 0.0, P)                                                \
    X(D, imp_costo_tot_macch_med_magg, 0.0, P)                                                \
    X(D, imp_costo_liv_mater_med1_magg, 0.0, P)                                               \
    X(D, imp_costo_liv_lav_med1_magg, 0.0, P)                                                 \
    X(D, imp_costo_liv_attrez_med_magg, 0.0, P)                                               \
    X(D, imp_costo_liv_manod_med_magg, 0.0, P)                                                \
    X(D, imp_costo_liv_macch_med_magg, 0.0, P)                                                \
    X(D, imp_costo_tot_attrez_ute_magg, 0.0, P)                                               \
    X(D, imp_costo_tot_manod_ute_magg, 0.0, P)                                                \
    X(D, imp_costo_tot_macch_ute_magg, 0.0, P)                                                \
    X(D, imp_costo_liv_attrez_ute_magg, 0.0, P)                                               \
    X(D, imp_costo_liv_manod_ute_magg, 0.0, P)                                                \
    X(D, imp_costo_liv_macch_ute_magg, 0.0, P)                                                \
    X(D, imp_costo_tot_mater_med2_magg, 0.0, P)                                               \
    X(D, imp_costo_tot_lav_med2_magg, 0.0, P)                                                 \
    X(D, imp_costo_liv_mater_med2_magg, 0.0, P)                                               \
    X(D, imp_costo_liv_lav_med2_magg, 0.0, P)                                                 \
    X(D, imp_costo_tot_mater_ult_magg, 0.0, P)                                                \
    X(D, imp_costo_tot_lav_ult_magg, 0.0, P)                                                  \
    X(D, imp_costo_liv_mater_ult_magg, 0.0, P)                                                \
    X(D, imp_costo_liv_lav_ult_magg, 0.0, P)                                                  \
    X(D, tempo_tot_manod_magg, 0.0, P)                                                        \
    X(D, tempo_tot_macch_magg, 0.0, P)                                                        \
    X(D, tempo_tot_attrez_magg, 0.0, P)                                                       \
    X(D, tempo_tot_setup_magg, 0.0, P)                                                        \
    X(D, fg_imp_validi, 0.0, P)

// Graphic data of the node: the graphic explosion's attributes, indexes and sizes.
#define KL_NODO_CAMPI_GRAFICA(X)                                                              \
    X(I, nIDX_padre, 0, P)                                                                    \
    X(I, nIDX, 0, P)                                                                          \
    X(S, lista_idx, "", P)                                                                    \
    X(I, fg_invisibile_multilivello_padre, 0, P)                                              \
    X(I, fg_multilivello_padre, 0, P)                                                         \
    X(I, fg_invisibile_multilivello_figlio, 0, P)                                             \
    X(I, fg_multilivello_figlio, 0, P)                                                        \
    X(D, c_lung, 0.0, G)                                                                      \
    X(D, c_larg, 0.0, G)                                                                      \
    X(D, c_prof, 0.0, G)                                                                      \
    X(I, fg_coord_spaziale_grafica_1, 0, P)                                                   \
    X(I, fg_coord_spaziale_grafica_2, 0, P)                                                   \
    X(I, fg_coord_spaziale_grafica_3, 0, P)                                                   \
    X(S, strato, "", P)                                                                       \
    X(S, c_tipologia, "", P)                                                                  \
    X(S, oggettotipo, "", P)                                                                  \
    X(S, cod_alternativo, "", P)                                                              \
    X(S, cneutrodoppiolato, "", P)                                                            \
    X(S, oggettitipoaltern, "", P)                                                            \
    X(I, flag2, 0, P)                                                                         \
    X(I, articoloamisura, 0, P)                                                               \
    X(I, tipoarticologr, 0, P)                                                                \
    X(I, flaggrafica, 0, P)                                                                   \
    X(I, flagvisibile, 0, P)                                                                  \
    X(S, morfologia, "", P)                                                                   \
    X(D, divisoreqta, 0.0, P)                                                                 \
    X(D, lunghezzadente, 0.0, P)                                                              \
    X(I, grafismosupadre, 0, P)                                                               \
    X(I, blatovista2, 0, P)                                                                   \
    X(I, db_opzioni, 0, P)                                                                    \
    X(D, corrx, 0.0, P)                                                                       \
    X(D, corrz, 0.0, P)                                                                       \
    X(D, corry, 0.0, P)                                                                       \
    X(D, snapcorrx, 0.0, P)                                                                   \
    X(D, snapcorrz, 0.0, P)                                                                   \
    X(D, snapcorry, 0.0, P)                                                                   \
    X(I, fg_articolo_montato, 0, P)                                                           \
    X(I, fg_imposta_rif_riga, 0, P)

// The groups, each X(group, list): the node holds one pointer per group.
#define KL_NODO_GRUPPI(X)                                                                     \
    X(Formule, KL_NODO_CAMPI_FORMULE)                                                         \
    X(Descrizioni, KL_NODO_CAMPI_DESCRIZIONI)                                                 \
    X(Limiti, KL_NODO_CAMPI_LIMITI)                                                           \
    X(Ordine, KL_NODO_CAMPI_ORDINE)                                                           \
    X(PartProgram, KL_NODO_CAMPI_PART_PROGRAM)                                                \
    X(Prezzi, KL_NODO_CAMPI_PREZZI)                                                           \
    X(Costi, KL_NODO_CAMPI_COSTI)                                                             \
    X(Grafica, KL_NODO_CAMPI_GRAFICA)
// clang-format on
