#pragma once
// The columns of a warehouse article (art_gestionali_magazzino), in the order the
// automatic warehouse opening writes them, each with where the opening takes its value:
//   GES(kind, column, source)  the column `source` of the article's managed row
//                              (art_gestionali; the spelling may differ)
//   GEN(kind, column, source)  the column `source` of the article's general row (art_generali)
//   PAR(kind, column)          a value the opening gives, sent as parameter :column
// Kinds as in KLColonneDatiArticolo.h (S text, I integer, F float, D date-time).
//
// This is the one place where the warehouse article's columns are named: the opening's
// INSERT ... SELECT is made from it, and so are the table in schema/ and the columns of
// the managed and general tables it reads (the tests keep the schema file equal to what
// this list and the readers' lists make).
#define KL_COLONNE_ARTICOLO_MAGAZZINO(GES, GEN, PAR)                                                         \
    PAR(S, c_articolo)                                                                                       \
    PAR(S, c_scheda)                                                                                         \
    PAR(S, c_magazzino)                                                                                      \
    GES(S, ubicazione, ubicazione)                                                                           \
    GES(I, fg_primo_gestito_montaggio, fg_primo_gestito_montaggio)                                           \
    GES(I, fg_provenienza_preferenziale, fg_provenienza_preferenziale)                                       \
    GES(S, c_magazzino_rifornimento, c_magazzino_rifornimento)                                               \
    GES(I, c_fornitore_abituale, c_fornitore_abituale)                                                       \
    GES(S, c_tipo_gestione, c_tipo_gestione)                                                                 \
    GES(S, c_forma_periodo, c_forma_periodo)                                                                 \
    GES(S, c_politica_pianificazione, c_politica_pianificazione)                                             \
    GES(I, fg_significativo, fg_significativo)                                                               \
    GES(I, fg_controllo_materiali, fg_controllo_materiali)                                                   \
    GES(I, gg_ciclo_inventario, gg_ciclo_inventario)                                                         \
    GES(I, gg_orizzonte_pianificazione, gg_orizzonte_pianificazione)                                         \
    GES(I, gg_lead_time_sicurezza, gg_lead_time_sicurezza)                                                   \
    GES(I, gg_demand_time, gg_demand_time)                                                                   \
    GES(I, gg_planning_time, gg_planning_time)                                                               \
    GES(I, gg_lead_time, gg_lead_time)                                                                       \
    GES(I, gg_approvvigionamento, gg_approvigionamento)                                                      \
    GES(F, n_scorta_sicurezza, n_scorta_sicurezza)                                                           \
    GES(I, fg_calcolo_scorta_sicurezza, fg_calcolo_scorta_sicurezza)                                         \
    GES(F, gg_scorta_sicurezza, gg_scorta_sicurezza)                                                         \
    GES(F, n_livello_minimo_riordino, n_livello_minimo_riordino)                                             \
    GES(I, fg_calcolo_livello_riordino, fg_calcolo_livello_riordino)                                         \
    GES(F, n_lotto_economico, n_lotto_economico)                                                             \
    GES(F, n_qta_minima_ordine, n_qta_minima_ordine)                                                         \
    GES(F, n_qta_massima_ordine, n_qta_massima_ordine)                                                       \
    GES(F, n_qta_multiplo, n_qta_multiplo)                                                                   \
    GES(I, gg_copertura, gg_copertura)                                                                       \
    GES(I, gg_scorta_minima, gg_scorta_minima)                                                               \
    GES(F, pc_sfrido, pc_sfrido)                                                                             \
    GES(I, fg_politica_formazione_ordine, fg_politica_formazione_ordine)                                     \
    GES(I, fg_calcolo_abc_volume, fg_calcolo_abc_volume)                                                     \
    GES(I, fg_classe_abc_volume, fg_classe_abc_volume)                                                       \
    GES(I, fg_calcolo_abc_frequenza, fg_calcolo_abc_frequenza)                                               \
    GES(I, fg_classe_abc_frequenza, fg_classe_abc_frequenza)                                                 \
    GES(I, fg_calcolo_abc_contribuzione, fg_calcolo_abc_contribuzione)                                       \
    GES(I, fg_classe_abc_contribuzione, fg_classe_abc_contribuzione)                                         \
    GES(I, fg_classe_abc, fg_classe_abc)                                                                     \
    GES(I, fg_calcolo_atp, fg_calcolo_atp)                                                                   \
    GES(I, fg_prelievo_logistica, fg_prelievo_logistica)                                                     \
    GES(S, c_sep_lista_prelievo, c_sep_lista_prelievo)                                                       \
    GES(I, fg_movimenta_magazzino, fg_movimenta_magazzino)                                                   \
    GES(S, c_ean, c_ean)                                                                                     \
    GES(I, annullato, annullato)                                                                             \
    GES(I, fg_allocabile, fg_allocabile)                                                                     \
    GES(S, c_zona_magazzino, c_zona_magazzino)                                                               \
    GES(S, c_gruppo_acquisto, c_gruppo_acquisto)                                                             \
    GEN(S, c_classe_merceologica, c_classe_merceologica)                                                     \
    GEN(S, c_pianificatore, c_pianificatore)                                                                 \
    GEN(S, c_compratore, c_compratore)                                                                       \
    GEN(S, c_articolo_vecchio, c_articolo_vecchio)                                                           \
    PAR(S, utente_creazione)                                                                                 \
    PAR(S, utente_modifica)                                                                                  \
    PAR(D, dt_creazione)                                                                                     \
    PAR(D, dt_modifica)                                                                                      \
    GES(I, fg_slitta_consegne, fg_slitta_consegne)                                                           \
    PAR(S, file_disegno_mag)                                                                                 \
    PAR(S, revisione_mag)                                                                                    \
    GES(I, fg_tipo_spunta, fg_tipo_spunta)                                                                   \
    GES(F, n_gg_lead_time_unitari, n_gg_lead_time_unitari)                                                   \
    GES(S, c_classe1, c_classe1)                                                                             \
    GES(S, c_classe2, c_classe2)                                                                             \
    GES(S, c_classe3, c_classe3)                                                                             \
    GES(I, fg_tipo_calcolo_atp, fg_tipo_calcolo_atp)                                                         \
    GES(S, c_regola_app, c_regola_app)                                                                       \
    GES(I, fg_matricola, fg_matricola)                                                                       \
    GES(I, fg_gestito_da_logistica, fg_gestito_da_logistica)                                                 \
    GES(S, c_unita_carico_stoccaggio, c_unita_carico_stoccaggio)                                             \
    GES(I, fg_coord_spaziale_x_rib_log, fg_coord_spaziale_x_rib_log)                                         \
    GES(I, fg_coord_spaziale_y_rib_log, fg_coord_spaziale_y_rib_log)                                         \
    GES(I, fg_coord_spaziale_z_rib_log, fg_coord_spaziale_z_rib_log)                                         \
    GES(S, c_ubicazione_predefinita_entrata, c_ubicazione_predefinita_entrata)                               \
    GES(I, fg_tipo_prelievo, fg_tipo_prelievo)                                                               \
    GES(S, c_metodo_prelievo, c_metodo_prelievo)                                                             \
    GES(I, fg_ordinamento_ubicazioni, fg_ordinamento_ubicazioni)                                             \
    GES(I, gg_rilascio, gg_rilascio)                                                                         \
    GES(I, gg_rilascio_bis, gg_rilascio_bis)                                                                 \
    GES(I, gg_rilascio_ter, gg_rilascio_ter)                                                                 \
    GES(I, fg_cadenza_gg_rilascio, fg_cadenza_gg_rilascio)                                                   \
    GES(I, fg_tipo_gg_rilascio, fg_tipo_gg_rilascio)                                                         \
    GES(I, fg_creazione_mto_in_chiusura, fg_creazione_mto_in_chiusura)                                       \
    GES(I, fg_tipo_gestione_anticipo, fg_tipo_gestione_anticipo)                                             \
    GES(I, gg_anticipo, gg_anticipo)                                                                         \
    GES(S, formula_gg_anticipo, formula_gg_anticipo)                                                         \
    GES(I, fg_tipo_gestione_posticipo, fg_tipo_gestione_posticipo)                                           \
    GES(I, gg_posticipo, gg_posticipo)                                                                       \
    GES(S, formula_gg_posticipo, formula_gg_posticipo)                                                       \
    GES(I, fg_tipo_gestione_sollecito, fg_tipo_gestione_sollecito)                                           \
    GES(I, gg_sollecito, gg_sollecito)                                                                       \
    GES(S, formula_sollecito, formula_sollecito)                                                             \
    GES(I, fg_gestione_previsioni, fg_gestione_previsioni)                                                   \
    GES(I, gg_orizzonte_previsioni, gg_orizzonte_previsioni)                                                 \
    GES(I, gg_min_anticipo_per_messaggio, gg_min_anticipo_per_messaggio)                                     \
    GES(I, gg_min_posticipo_per_messaggio, gg_min_posticipo_per_messaggio)                                   \
    GES(I, fg_partecipa_popolarita, fg_partecipa_popolarita)                                                 \
    GES(S, c_aggrega_magazzino, c_aggrega_magazzino)                                                         \
    GES(S, c_raggr_lista, c_raggr_lista)                                                                     \
    GES(I, fg_invio_fornitore, fg_invio_fornitore)                                                           \
    GES(I, fg_controllo_abbinamento, fg_controllo_abbinamento)                                               \
    GES(I, fg_usa_giac_logistica, fg_usa_giac_logistica)                                                     \
    GES(I, fg_abbinabile, fg_abbinabile)                                                                     \
    GES(S, c_raggr_fabbrica, c_raggr_fabbrica)                                                               \
    GES(I, fg_abbinabile_a_collo, fg_abbinabile_a_collo)                                                     \
    GES(S, c_info_acquisti_1, c_info_acquisti_1)                                                             \
    GES(S, c_info_acquisti_2, c_info_acquisti_2)                                                             \
    GES(F, n_info_acquisti_3, n_info_acquisti_3)                                                             \
    GES(I, gg_min_sollecito_per_messaggio, gg_min_sollecito_per_messaggio)                                   \
    GES(I, fg_coord_venatura_1, fg_coord_venatura_1)                                                         \
    GES(I, fg_coord_venatura_2, fg_coord_venatura_2)                                                         \
    GES(I, fg_coord_venatura_3, fg_coord_venatura_3)                                                         \
    GES(S, c_raggr_listino_fornitori, c_raggr_listino_fornitori)                                             \
    GEN(S, c_tipo_materiale, c_tipo_materiale)                                                               \
    GES(I, fg_um_in_mrp, fg_um_in_mrp)                                                                       \
    GES(S, c_centro_lavoro, c_centro_lavoro)                                                                 \
    GES(I, gg_lead_time_pianificazione, gg_lead_time_pianificazione)                                         \
    GES(I, gg_lead_time_controllo, gg_lead_time_controllo)                                                   \
    GES(S, c_raggr_costificazione, c_raggr_costificazione)                                                   \
    GES(S, c_raggr_conferme_of, c_raggr_conferme_of)                                                         \
    GES(S, c_classe_semaforo, c_classe_semaforo)                                                             \
    GES(I, fg_tipo_calcolo_semaforo, fg_tipo_calcolo_semaforo)                                               \
    PAR(I, fg_tipo_creazione)                                                                                \
    GES(S, c_tipologia_art_ritiro, c_tipologia_art_ritiro)                                                   \
    PAR(I, fg_stato_anagrafica_esterno)                                                                      \
    PAR(D, dt_stato_anagrafica_esterno)
