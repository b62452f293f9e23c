-- Articles: general data, managed data (one row per internal id), warehouse articles,
-- the association of article, sheet and warehouse, warehouse codes, technical sheets;
-- and the procedures that read them. Made from the readers' column tables
-- (tests/core/SchemaDatiArticoloProva.cpp): change the readers, then this file follows.

CREATE TABLE art_generali (
    c_articolo VARCHAR(50) NOT NULL COLLATE KLCODE,
    c_griglia_varianti VARCHAR(50) COLLATE KLCODE,
    c_categoria_preferenziale VARCHAR(50) COLLATE KLCODE,
    immagine VARCHAR(255),
    ds_estesa VARCHAR(255),
    ds_aggiuntiva VARCHAR(255),
    c_categoria_preferenziale_1 VARCHAR(50) COLLATE KLCODE,
    c_piano_codifica VARCHAR(50) COLLATE KLCODE,
    radice VARCHAR(255),
    utente_modifica_annullato VARCHAR(255),
    c_iva VARCHAR(50) COLLATE KLCODE,
    c_um_fatturazione VARCHAR(50) COLLATE KLCODE,
    c_conto_vendita VARCHAR(50) COLLATE KLCODE,
    c_conto_vendita_estero VARCHAR(50) COLLATE KLCODE,
    c_linea VARCHAR(50) COLLATE KLCODE,
    c_conto_vendita_extra_cee VARCHAR(50) COLLATE KLCODE,
    c_um_fatturazione_acquisti VARCHAR(50) COLLATE KLCODE,
    c_um_peso VARCHAR(50) COLLATE KLCODE,
    c_um_volume VARCHAR(50) COLLATE KLCODE,
    c_um_dimensioni_sp VARCHAR(50) COLLATE KLCODE,
    SDim1Sp VARCHAR(255),
    SDim2Sp VARCHAR(255),
    SDim3Sp VARCHAR(255),
    c_tipo_collo VARCHAR(50) COLLATE KLCODE,
    c_raggr_articolo VARCHAR(50) COLLATE KLCODE,
    c_centro_montaggio VARCHAR(50) COLLATE KLCODE,
    c_categoria_spedizione VARCHAR(50) COLLATE KLCODE,
    oggettitipoaltern VARCHAR(255),
    c_cneutrodoppiolato VARCHAR(50) COLLATE KLCODE,
    cod_alternativo VARCHAR(255),
    c_oggettotipo VARCHAR(50) COLLATE KLCODE,
    c_tipologia VARCHAR(50) COLLATE KLCODE,
    c_strato VARCHAR(50) COLLATE KLCODE,
    c_morfologia VARCHAR(50) COLLATE KLCODE,
    c_pianificatore VARCHAR(50) COLLATE KLCODE,
    c_compratore VARCHAR(50) COLLATE KLCODE,
    fg_calcolo_prezzo_vendita INT,
    fg_prodotto_finito INT,
    annullato INT,
    fg_articolo_phantom INT,
    fg_articolo_alias INT,
    fg_apertura_magazzino INT,
    fg_multilivello INT,
    fg_invisibile_multilivello INT,
    fg_elabora_costi INT,
    fg_non_scontato INT,
    fg_esente_fattura INT,
    fg_escludi_da_provvigioni INT,
    fg_e_collo INT,
    fg_esente_ddt INT,
    fg_collo_a_magazzino INT,
    fg_collificazione_unitaria INT,
    fg_flagvisibile INT,
    fg_flaggrafica INT,
    fg_tipoarticologr INT,
    fg_articoloamisura INT,
    fg_flag2 INT,
    fg_db_opzioni INT,
    fg_blatovista2 INT,
    fg_grafismosupadre INT,
    fg_articolo_montato INT,
    fg_imposta_rif_riga INT,
    n_qta_per_collo FLOAT,
    n_peso_netto FLOAT,
    n_peso_lordo FLOAT,
    n_volume FLOAT,
    n_dim_1_spedizione FLOAT,
    n_dim_2_spedizione FLOAT,
    n_dim_3_spedizione FLOAT,
    n_lunghezzadente FLOAT,
    n_divisoreqta FLOAT,
    n_c_lung FLOAT,
    n_c_larg FLOAT,
    n_c_prof FLOAT,
    n_corrx FLOAT,
    n_corry FLOAT,
    n_corrz FLOAT,
    n_snapcorrx FLOAT,
    n_snapcorry FLOAT,
    n_snapcorrz FLOAT,
    dt_modifica_annullato DATETIME,
    commento TEXT,
    c_sigla_dim1 VARCHAR(50) COLLATE KLCODE,
    c_sigla_dim2 VARCHAR(50) COLLATE KLCODE,
    c_sigla_dim3 VARCHAR(50) COLLATE KLCODE,
    radice_gestionale VARCHAR(255),
    c_tipologia_articolo VARCHAR(50) COLLATE KLCODE,
    fg_distinta_riferimento INT,
    fg_riga_ordine_in_esploso INT,
    c_verifica_prezzo VARCHAR(50) COLLATE KLCODE,
    c_fattore_correttivo VARCHAR(50) COLLATE KLCODE,
    c_gruppo_combinazione VARCHAR(50) COLLATE KLCODE,
    c_categoria_spedizione_1 VARCHAR(50) COLLATE KLCODE,
    c_categoria_spedizione_2 VARCHAR(50) COLLATE KLCODE,
    fg_scatola INT,
    fg_dim_effettive INT,
    fg_tipo_calcolo_dimx_interna INT,
    fg_tipo_calcolo_dimy_interna INT,
    fg_tipo_calcolo_dimz_interna INT,
    fg_coord_spaziale_x_rib INT,
    fg_coord_spaziale_y_rib INT,
    fg_coord_spaziale_z_rib INT,
    c_consumo_collo INT,
    fg_usa_dim_rettifica INT,
    fg_tipo_categoria_spedizione INT,
    fg_dim_x_categoria_spedizione INT,
    fg_dim_y_categoria_spedizione INT,
    fg_dim_z_categoria_spedizione INT,
    fg_tipo_categoria_spedizione_1 INT,
    fg_dim_x_categoria_spedizione_1 INT,
    fg_dim_y_categoria_spedizione_1 INT,
    fg_dim_z_categoria_spedizione_1 INT,
    fg_tipo_categoria_spedizione_2 INT,
    fg_dim_x_categoria_spedizione_2 INT,
    fg_dim_y_categoria_spedizione_2 INT,
    fg_dim_z_categoria_spedizione_2 INT,
    n_dim1_spedizione FLOAT,
    n_dim2_spedizione FLOAT,
    n_dim3_spedizione FLOAT,
    n_rettifica_dim1 FLOAT,
    n_rettifica_dim2 FLOAT,
    n_rettifica_dim3 FLOAT,
    pc_maggiorazione_confezione FLOAT,
    c_classe_merceologica VARCHAR(50) COLLATE KLCODE,
    c_articolo_vecchio VARCHAR(50) COLLATE KLCODE,
    c_tipo_materiale VARCHAR(50) COLLATE KLCODE,
    CONSTRAINT PK_art_generali PRIMARY KEY (c_articolo)
);

CREATE TABLE art_gestionali (
    n_id_interno INT NOT NULL,
    c_articolo VARCHAR(50) NOT NULL COLLATE KLCODE,
    annullato INT NOT NULL DEFAULT 0,
    ds_aggiuntiva_gestionale VARCHAR(255),
    c_um_tecnica VARCHAR(50) COLLATE KLCODE,
    c_um_stoccaggio VARCHAR(50) COLLATE KLCODE,
    c_um_dimensioni VARCHAR(50) COLLATE KLCODE,
    SDim1Gs VARCHAR(255),
    SDim2Gs VARCHAR(255),
    SDim3Gs VARCHAR(255),
    c_centro_lavoro VARCHAR(50) COLLATE KLCODE,
    c_griglia_magazzino VARCHAR(50) COLLATE KLCODE,
    c_distinta_riferimento VARCHAR(50) COLLATE KLCODE,
    c_scheda_distinta VARCHAR(50) COLLATE KLCODE,
    c_raggr_art_per_of VARCHAR(50) COLLATE KLCODE,
    c_fattore_conversione VARCHAR(50) COLLATE KLCODE,
    c_tipo_gestione VARCHAR(50) COLLATE KLCODE,
    c_zona_magazzino VARCHAR(50) COLLATE KLCODE,
    ubicazione VARCHAR(255),
    c_forma_periodo VARCHAR(50) COLLATE KLCODE,
    c_politica_pianificazione VARCHAR(50) COLLATE KLCODE,
    c_magazzino_rifornimento VARCHAR(50) COLLATE KLCODE,
    c_gruppo_acquisto VARCHAR(50) COLLATE KLCODE,
    formula_gg_anticipo VARCHAR(255),
    formula_gg_posticipo VARCHAR(255),
    formula_sollecito VARCHAR(255),
    c_raggr_pianificazione VARCHAR(50) COLLATE KLCODE,
    c_regola_app VARCHAR(50) COLLATE KLCODE,
    c_regola_atp VARCHAR(50) COLLATE KLCODE,
    c_aggrega_magazzino VARCHAR(50) COLLATE KLCODE,
    c_ubicazione_predefinita_entrata VARCHAR(50) COLLATE KLCODE,
    c_unita_carico_stoccaggio VARCHAR(50) COLLATE KLCODE,
    c_metodo_prelievo VARCHAR(50) COLLATE KLCODE,
    c_raggr_magazzino VARCHAR(50) COLLATE KLCODE,
    c_raggr_art_tempo VARCHAR(50) COLLATE KLCODE,
    c_info_acquisti_1 VARCHAR(50) COLLATE KLCODE,
    c_info_acquisti_2 VARCHAR(50) COLLATE KLCODE,
    fg_dim_obbligatoria1 INT,
    fg_dim_obbligatoria2 INT,
    fg_dim_obbligatoria3 INT,
    fg_coord_spaziale_1 INT,
    fg_coord_spaziale_2 INT,
    fg_coord_spaziale_3 INT,
    fg_coord_venatura_1 INT,
    fg_coord_venatura_2 INT,
    fg_coord_venatura_3 INT,
    fg_acquista INT,
    fg_raggr_import_grafica INT,
    fg_global_atp INT,
    fg_primo_gestito_montaggio INT,
    fg_provenienza_preferenziale INT,
    c_fornitore_abituale INT,
    gg_lead_time INT,
    fg_significativo INT,
    fg_movimenta_magazzino INT,
    gg_ciclo_inventario INT,
    gg_scorta_minima INT,
    gg_approvigionamento INT,
    gg_lead_time_sicurezza INT,
    fg_calcolo_livello_riordino INT,
    fg_calcolo_scorta_sicurezza INT,
    fg_politica_formazione_ordine INT,
    gg_orizzonte_pianificazione INT,
    gg_demand_time INT,
    gg_planning_time INT,
    fg_prelievo_logistica INT,
    gg_copertura INT,
    fg_allocabile INT,
    fg_calcolo_atp INT,
    fg_controllo_materiali INT,
    gg_rilascio_bis INT,
    gg_rilascio_ter INT,
    fg_tipo_gestione_anticipo INT,
    gg_anticipo INT,
    fg_tipo_gestione_posticipo INT,
    gg_posticipo INT,
    fg_tipo_gestione_sollecito INT,
    gg_sollecito INT,
    fg_gestione_previsioni INT,
    gg_orizzonte_previsioni INT,
    gg_rilascio INT,
    fg_tipo_gg_rilascio INT,
    fg_cadenza_gg_rilascio INT,
    fg_creazione_mto_in_chiusura INT,
    gg_min_anticipo_per_messaggio INT,
    gg_min_posticipo_per_messaggio INT,
    fg_partecipa_popolarita INT,
    fg_slitta_consegne INT,
    fg_tipo_calcolo_atp INT,
    fg_matricola INT,
    fg_gestito_da_logistica INT,
    fg_tipo_prelievo INT,
    fg_ordinamento_ubicazioni INT,
    fg_coord_spaziale_x_rib_log INT,
    fg_coord_spaziale_y_rib_log INT,
    fg_coord_spaziale_z_rib_log INT,
    fg_controllo_abbinamento INT,
    fg_usa_giac_logistica INT,
    fg_abbinabile INT,
    fg_invio_fornitore INT,
    n_dim1 FLOAT,
    n_dim2 FLOAT,
    n_dim3 FLOAT,
    n_dim1_min FLOAT,
    n_dim2_min FLOAT,
    n_dim3_min FLOAT,
    n_passo_taglio FLOAT,
    n_dim1_max FLOAT,
    n_dim2_max FLOAT,
    n_dim3_max FLOAT,
    n_lotto_economico FLOAT,
    n_qta_multiplo FLOAT,
    n_livello_minimo_riordino FLOAT,
    pc_sfrido FLOAT,
    gg_scorta_sicurezza FLOAT,
    n_qta_minima_ordine FLOAT,
    n_qta_massima_ordine FLOAT,
    n_scorta_sicurezza FLOAT,
    n_gg_lead_time_unitari FLOAT,
    n_info_acquisti_3 FLOAT,
    c_tipologia_art_ritiro VARCHAR(50) COLLATE KLCODE,
    gg_lead_time_pianificazione INT,
    gg_lead_time_controllo INT,
    c_classe_semaforo VARCHAR(50) COLLATE KLCODE,
    gg_min_sollecito_per_messaggio INT,
    fg_um_in_mrp INT,
    fg_tipo_calcolo_semaforo INT,
    c_raggr_listino_fornitori VARCHAR(50) COLLATE KLCODE,
    fg_calcolo_abc_volume INT,
    fg_classe_abc_volume INT,
    fg_calcolo_abc_frequenza INT,
    fg_classe_abc_frequenza INT,
    fg_calcolo_abc_contribuzione INT,
    fg_classe_abc_contribuzione INT,
    fg_classe_abc INT,
    c_sep_lista_prelievo VARCHAR(50) COLLATE KLCODE,
    c_ean VARCHAR(50) COLLATE KLCODE,
    fg_tipo_spunta INT,
    c_classe1 VARCHAR(50) COLLATE KLCODE,
    c_classe2 VARCHAR(50) COLLATE KLCODE,
    c_classe3 VARCHAR(50) COLLATE KLCODE,
    c_raggr_lista VARCHAR(50) COLLATE KLCODE,
    c_raggr_fabbrica VARCHAR(50) COLLATE KLCODE,
    fg_abbinabile_a_collo INT,
    c_raggr_costificazione VARCHAR(50) COLLATE KLCODE,
    c_raggr_conferme_of VARCHAR(50) COLLATE KLCODE,
    CONSTRAINT PK_art_gestionali PRIMARY KEY (n_id_interno)
);

CREATE TABLE art_gestionali_magazzino (
    c_articolo VARCHAR(50) NOT NULL COLLATE KLCODE,
    c_scheda VARCHAR(50) NOT NULL COLLATE KLCODE,
    c_magazzino VARCHAR(50) NOT NULL COLLATE KLCODE,
    annullato INT NOT NULL DEFAULT 0,
    ubicazione VARCHAR(255),
    fg_primo_gestito_montaggio INT,
    fg_provenienza_preferenziale INT,
    c_magazzino_rifornimento VARCHAR(50) COLLATE KLCODE,
    c_fornitore_abituale INT,
    c_tipo_gestione VARCHAR(50) COLLATE KLCODE,
    c_forma_periodo VARCHAR(50) COLLATE KLCODE,
    c_politica_pianificazione VARCHAR(50) COLLATE KLCODE,
    fg_significativo INT,
    fg_controllo_materiali INT,
    gg_ciclo_inventario INT,
    gg_orizzonte_pianificazione INT,
    gg_lead_time_sicurezza INT,
    gg_demand_time INT,
    gg_planning_time INT,
    gg_lead_time INT,
    gg_approvvigionamento INT,
    n_scorta_sicurezza FLOAT,
    fg_calcolo_scorta_sicurezza INT,
    gg_scorta_sicurezza FLOAT,
    n_livello_minimo_riordino FLOAT,
    fg_calcolo_livello_riordino INT,
    n_lotto_economico FLOAT,
    n_qta_minima_ordine FLOAT,
    n_qta_massima_ordine FLOAT,
    n_qta_multiplo FLOAT,
    gg_copertura INT,
    gg_scorta_minima INT,
    pc_sfrido FLOAT,
    fg_politica_formazione_ordine INT,
    fg_calcolo_abc_volume INT,
    fg_classe_abc_volume INT,
    fg_calcolo_abc_frequenza INT,
    fg_classe_abc_frequenza INT,
    fg_calcolo_abc_contribuzione INT,
    fg_classe_abc_contribuzione INT,
    fg_classe_abc INT,
    fg_calcolo_atp INT,
    fg_prelievo_logistica INT,
    c_sep_lista_prelievo VARCHAR(50) COLLATE KLCODE,
    fg_movimenta_magazzino INT,
    c_ean VARCHAR(50) COLLATE KLCODE,
    fg_allocabile INT,
    c_zona_magazzino VARCHAR(50) COLLATE KLCODE,
    c_gruppo_acquisto VARCHAR(50) COLLATE KLCODE,
    c_classe_merceologica VARCHAR(50) COLLATE KLCODE,
    c_pianificatore VARCHAR(50) COLLATE KLCODE,
    c_compratore VARCHAR(50) COLLATE KLCODE,
    c_articolo_vecchio VARCHAR(50) COLLATE KLCODE,
    utente_creazione VARCHAR(255),
    utente_modifica VARCHAR(255),
    dt_creazione DATETIME,
    dt_modifica DATETIME,
    fg_slitta_consegne INT,
    file_disegno_mag VARCHAR(255),
    revisione_mag VARCHAR(255),
    fg_tipo_spunta INT,
    n_gg_lead_time_unitari FLOAT,
    c_classe1 VARCHAR(50) COLLATE KLCODE,
    c_classe2 VARCHAR(50) COLLATE KLCODE,
    c_classe3 VARCHAR(50) COLLATE KLCODE,
    fg_tipo_calcolo_atp INT,
    c_regola_app VARCHAR(50) COLLATE KLCODE,
    fg_matricola INT,
    fg_gestito_da_logistica INT,
    c_unita_carico_stoccaggio VARCHAR(50) COLLATE KLCODE,
    fg_coord_spaziale_x_rib_log INT,
    fg_coord_spaziale_y_rib_log INT,
    fg_coord_spaziale_z_rib_log INT,
    c_ubicazione_predefinita_entrata VARCHAR(50) COLLATE KLCODE,
    fg_tipo_prelievo INT,
    c_metodo_prelievo VARCHAR(50) COLLATE KLCODE,
    fg_ordinamento_ubicazioni INT,
    gg_rilascio INT,
    gg_rilascio_bis INT,
    gg_rilascio_ter INT,
    fg_cadenza_gg_rilascio INT,
    fg_tipo_gg_rilascio INT,
    fg_creazione_mto_in_chiusura INT,
    fg_tipo_gestione_anticipo INT,
    gg_anticipo INT,
    formula_gg_anticipo VARCHAR(255),
    fg_tipo_gestione_posticipo INT,
    gg_posticipo INT,
    formula_gg_posticipo VARCHAR(255),
    fg_tipo_gestione_sollecito INT,
    gg_sollecito INT,
    formula_sollecito VARCHAR(255),
    fg_gestione_previsioni INT,
    gg_orizzonte_previsioni INT,
    gg_min_anticipo_per_messaggio INT,
    gg_min_posticipo_per_messaggio INT,
    fg_partecipa_popolarita INT,
    c_aggrega_magazzino VARCHAR(50) COLLATE KLCODE,
    c_raggr_lista VARCHAR(50) COLLATE KLCODE,
    fg_invio_fornitore INT,
    fg_controllo_abbinamento INT,
    fg_usa_giac_logistica INT,
    fg_abbinabile INT,
    c_raggr_fabbrica VARCHAR(50) COLLATE KLCODE,
    fg_abbinabile_a_collo INT,
    c_info_acquisti_1 VARCHAR(50) COLLATE KLCODE,
    c_info_acquisti_2 VARCHAR(50) COLLATE KLCODE,
    n_info_acquisti_3 FLOAT,
    gg_min_sollecito_per_messaggio INT,
    fg_coord_venatura_1 INT,
    fg_coord_venatura_2 INT,
    fg_coord_venatura_3 INT,
    c_raggr_listino_fornitori VARCHAR(50) COLLATE KLCODE,
    c_tipo_materiale VARCHAR(50) COLLATE KLCODE,
    fg_um_in_mrp INT,
    c_centro_lavoro VARCHAR(50) COLLATE KLCODE,
    gg_lead_time_pianificazione INT,
    gg_lead_time_controllo INT,
    c_raggr_costificazione VARCHAR(50) COLLATE KLCODE,
    c_raggr_conferme_of VARCHAR(50) COLLATE KLCODE,
    c_classe_semaforo VARCHAR(50) COLLATE KLCODE,
    fg_tipo_calcolo_semaforo INT,
    fg_tipo_creazione INT,
    c_tipologia_art_ritiro VARCHAR(50) COLLATE KLCODE,
    fg_stato_anagrafica_esterno INT,
    dt_stato_anagrafica_esterno DATETIME,
    CONSTRAINT PK_art_gestionali_magazzino PRIMARY KEY (c_articolo, c_scheda, c_magazzino)
);

CREATE TABLE articolo_scheda_tecnica (
    c_magazzino_ast VARCHAR(50) NOT NULL COLLATE KLCODE,
    c_articolo VARCHAR(50) NOT NULL COLLATE KLCODE,
    c_scheda VARCHAR(50) NOT NULL COLLATE KLCODE,
    n_id_amministrativi INT,
    n_id_gestionali INT,
    n_id_spedizione INT,
    c_scheda_secondaria VARCHAR(50) COLLATE KLCODE,
    n_fattore_conversione_stoc FLOAT NOT NULL DEFAULT 1,
    fg_ricalcola TINYINT NOT NULL DEFAULT 0,
    fg_ricalcola_id INT NOT NULL DEFAULT 0,
    fg_rotazione_misure INT,
    c_gruppo_categoria_pref VARCHAR(50) COLLATE KLCODE,
    c_valore_preferenziale VARCHAR(50) COLLATE KLCODE,
    c_gruppo_categoria_pref_1 VARCHAR(50) COLLATE KLCODE,
    c_valore_preferenziale_1 VARCHAR(50) COLLATE KLCODE,
    chiave_1 VARCHAR(50) COLLATE KLCODE,
    chiave_2 VARCHAR(50) COLLATE KLCODE,
    chiave_3 VARCHAR(50) COLLATE KLCODE,
    chiave_4 VARCHAR(50) COLLATE KLCODE,
    chiave_5 VARCHAR(50) COLLATE KLCODE,
    chiave_6 VARCHAR(50) COLLATE KLCODE,
    chiave_7 VARCHAR(50) COLLATE KLCODE,
    chiave_8 VARCHAR(50) COLLATE KLCODE,
    chiave_9 VARCHAR(50) COLLATE KLCODE,
    chiave_10 VARCHAR(50) COLLATE KLCODE,
    CONSTRAINT PK_articolo_scheda_tecnica PRIMARY KEY (c_magazzino_ast, c_articolo, c_scheda)
);

CREATE TABLE art_codici_magazzino_scheda (
    c_articolo VARCHAR(50) NOT NULL COLLATE KLCODE,
    c_scheda VARCHAR(50) NOT NULL COLLATE KLCODE,
    c_codice_magazzino VARCHAR(50) COLLATE KLCODE,
    ds_estesa VARCHAR(255),
    ds_aggiuntiva VARCHAR(255),
    fg_convalidato INT NOT NULL DEFAULT 0,
    CONSTRAINT PK_art_codici_magazzino_scheda PRIMARY KEY (c_articolo, c_scheda)
);

CREATE TABLE aux.schede_tecniche (
    c_scheda VARCHAR(50) NOT NULL COLLATE KLCODE,
    ds_abbr_scheda VARCHAR(255),
    ds_aggiuntiva_scheda VARCHAR(255),
    ds_estesa_scheda VARCHAR(255),
    c_famiglia VARCHAR(50) COLLATE KLCODE,
    c_modello VARCHAR(50) COLLATE KLCODE,
    utente_creazione VARCHAR(50),
    dt_creazione DATETIME,
    n_dim_1 FLOAT /* DECIMAL(18,4) on SQL Server */ NOT NULL DEFAULT 0,
    n_dim_2 FLOAT /* DECIMAL(18,4) on SQL Server */ NOT NULL DEFAULT 0,
    n_dim_3 FLOAT /* DECIMAL(18,4) on SQL Server */ NOT NULL DEFAULT 0,
    annullato INT NOT NULL DEFAULT 0,
    n_categorie INT NOT NULL DEFAULT 0,
    fg_tipo_costruzione INT NOT NULL DEFAULT 0,
    varianti VARCHAR(900) COLLATE KLCODE,
    CONSTRAINT PK_schede_tecniche PRIMARY KEY (c_scheda)
);

GO

-- The article-data procedures: the article with its general data, the managed data
-- chosen by the association row of the sheet (warehouse "*" for the article readers),
-- the warehouse article and code, the sheet and the secondary sheet. No row when the
-- article, or its association row with the sheet in the warehouse, does not exist.
-- The warehouse article and its code are those of the row's secondary sheet (the sheet
-- the automatic opening makes them under), of the sheet itself when the row has none.
-- @procedure w9_sp_leggi_dati_articolo
-- @params @c_articolo varchar(50), @c_scheda varchar(50), @elemento_netro varchar(50)
-- @columns c_griglia_varianti varchar(255)
-- @columns c_categoria_preferenziale varchar(255)
-- @columns immagine varchar(255)
-- @columns c_magazzino varchar(255)
-- @columns c_categoria_preferenziale_1 varchar(255)
-- @columns c_piano_codifica varchar(255)
-- @columns radice varchar(255)
-- @columns utente_modifica_annullato varchar(255)
-- @columns c_iva varchar(255)
-- @columns c_um_fatturazione varchar(255)
-- @columns c_conto_vendita varchar(255)
-- @columns c_conto_vendita_estero varchar(255)
-- @columns c_linea varchar(255)
-- @columns c_conto_vendita_extra_cee varchar(255)
-- @columns c_um_fatturazione_acquisti varchar(255)
-- @columns c_um_peso varchar(255)
-- @columns c_um_volume varchar(255)
-- @columns c_um_dimensioni_sp varchar(255)
-- @columns SDim1Sp varchar(255)
-- @columns SDim2Sp varchar(255)
-- @columns SDim3Sp varchar(255)
-- @columns c_tipo_collo varchar(255)
-- @columns c_raggr_articolo varchar(255)
-- @columns c_centro_montaggio varchar(255)
-- @columns c_categoria_spedizione varchar(255)
-- @columns c_um_tecnica varchar(255)
-- @columns c_um_stoccaggio varchar(255)
-- @columns c_um_dimensioni varchar(255)
-- @columns SDim1Gs varchar(255)
-- @columns SDim2Gs varchar(255)
-- @columns SDim3Gs varchar(255)
-- @columns c_centro_lavoro varchar(255)
-- @columns c_griglia_magazzino varchar(255)
-- @columns c_distinta_riferimento varchar(255)
-- @columns c_scheda_distinta varchar(255)
-- @columns c_raggr_art_per_of varchar(255)
-- @columns c_fattore_conversione varchar(255)
-- @columns oggettitipoaltern varchar(255)
-- @columns c_cneutrodoppiolato varchar(255)
-- @columns cod_alternativo varchar(255)
-- @columns c_oggettotipo varchar(255)
-- @columns c_tipologia varchar(255)
-- @columns c_strato varchar(255)
-- @columns c_morfologia varchar(255)
-- @columns c_tipo_gestione varchar(255)
-- @columns c_zona_magazzino varchar(255)
-- @columns ubicazione varchar(255)
-- @columns c_forma_periodo varchar(255)
-- @columns c_politica_pianificazione varchar(255)
-- @columns c_magazzino_rifornimento varchar(255)
-- @columns c_gruppo_acquisto varchar(255)
-- @columns formula_gg_anticipo varchar(255)
-- @columns formula_gg_posticipo varchar(255)
-- @columns formula_sollecito varchar(255)
-- @columns c_raggr_pianificazione varchar(255)
-- @columns c_regola_app varchar(255)
-- @columns c_pianificatore varchar(255)
-- @columns c_compratore varchar(255)
-- @columns c_regola_atp varchar(255)
-- @columns c_aggrega_magazzino varchar(255)
-- @columns c_ubicazione_predefinita_entrata varchar(255)
-- @columns c_unita_carico_stoccaggio varchar(255)
-- @columns c_metodo_prelievo varchar(255)
-- @columns c_codice_magazzino varchar(255)
-- @columns ds_estesa_art_mag varchar(255)
-- @columns c_scheda_secondaria varchar(255)
-- @columns esiste_art_magazzino varchar(255)
-- @columns c_raggr_magazzino varchar(255)
-- @columns c_famiglia_scheda varchar(255)
-- @columns c_modello_scheda varchar(255)
-- @columns c_famiglia_scheda_sec varchar(255)
-- @columns c_modello_scheda_sec varchar(255)
-- @columns c_raggr_art_tempo varchar(255)
-- @columns c_info_acquisti_1 varchar(255)
-- @columns c_info_acquisti_2 varchar(255)
-- @columns fg_calcolo_prezzo_vendita int
-- @columns fg_prodotto_finito int
-- @columns annullato int
-- @columns fg_articolo_phantom int
-- @columns fg_articolo_alias int
-- @columns fg_apertura_magazzino int
-- @columns fg_multilivello int
-- @columns fg_invisibile_multilivello int
-- @columns fg_elabora_costi int
-- @columns fg_non_scontato int
-- @columns fg_esente_fattura int
-- @columns n_id_amministrativi int
-- @columns fg_escludi_da_provvigioni int
-- @columns fg_e_collo int
-- @columns fg_esente_ddt int
-- @columns n_id_spedizione int
-- @columns fg_collo_a_magazzino int
-- @columns fg_collificazione_unitaria int
-- @columns fg_dim_obbligatoria1 int
-- @columns fg_dim_obbligatoria2 int
-- @columns fg_dim_obbligatoria3 int
-- @columns fg_coord_spaziale_1 int
-- @columns fg_coord_spaziale_2 int
-- @columns fg_coord_spaziale_3 int
-- @columns fg_coord_venatura_1 int
-- @columns fg_coord_venatura_2 int
-- @columns fg_coord_venatura_3 int
-- @columns n_id_gestionali int
-- @columns fg_acquista int
-- @columns fg_raggr_import_grafica int
-- @columns fg_flagvisibile int
-- @columns fg_flaggrafica int
-- @columns fg_tipoarticologr int
-- @columns fg_articoloamisura int
-- @columns fg_flag2 int
-- @columns fg_db_opzioni int
-- @columns fg_blatovista2 int
-- @columns fg_grafismosupadre int
-- @columns fg_global_atp int
-- @columns fg_articolo_montato int
-- @columns fg_imposta_rif_riga int
-- @columns fg_primo_gestito_montaggio int
-- @columns fg_provenienza_preferenziale int
-- @columns c_fornitore_abituale int
-- @columns gg_lead_time int
-- @columns fg_significativo int
-- @columns fg_movimenta_magazzino int
-- @columns gg_ciclo_inventario int
-- @columns gg_scorta_minima int
-- @columns gg_approvigionamento int
-- @columns gg_lead_time_sicurezza int
-- @columns fg_calcolo_livello_riordino int
-- @columns fg_calcolo_scorta_sicurezza int
-- @columns fg_politica_formazione_ordine int
-- @columns gg_orizzonte_pianificazione int
-- @columns gg_demand_time int
-- @columns gg_planning_time int
-- @columns fg_prelievo_logistica int
-- @columns gg_copertura int
-- @columns fg_allocabile int
-- @columns fg_calcolo_atp int
-- @columns fg_controllo_materiali int
-- @columns gg_rilascio_bis int
-- @columns gg_rilascio_ter int
-- @columns fg_tipo_gestione_anticipo int
-- @columns gg_anticipo int
-- @columns fg_tipo_gestione_posticipo int
-- @columns gg_posticipo int
-- @columns fg_tipo_gestione_sollecito int
-- @columns gg_sollecito int
-- @columns fg_gestione_previsioni int
-- @columns gg_orizzonte_previsioni int
-- @columns gg_rilascio int
-- @columns fg_tipo_gg_rilascio int
-- @columns fg_cadenza_gg_rilascio int
-- @columns fg_creazione_mto_in_chiusura int
-- @columns gg_min_anticipo_per_messaggio int
-- @columns gg_min_posticipo_per_messaggio int
-- @columns fg_partecipa_popolarita int
-- @columns fg_slitta_consegne int
-- @columns fg_tipo_calcolo_atp int
-- @columns fg_matricola int
-- @columns fg_gestito_da_logistica int
-- @columns fg_tipo_prelievo int
-- @columns fg_ordinamento_ubicazioni int
-- @columns fg_coord_spaziale_x_rib_log int
-- @columns fg_coord_spaziale_y_rib_log int
-- @columns fg_coord_spaziale_z_rib_log int
-- @columns fg_controllo_abbinamento int
-- @columns fg_usa_giac_logistica int
-- @columns fg_abbinabile int
-- @columns fg_invio_fornitore int
-- @columns fg_convalidato int
-- @columns fg_rotazione_misure int
-- @columns n_qta_per_collo float
-- @columns n_peso_netto float
-- @columns n_peso_lordo float
-- @columns n_volume float
-- @columns n_dim_1_spedizione float
-- @columns n_dim_2_spedizione float
-- @columns n_dim_3_spedizione float
-- @columns n_dim1 float
-- @columns n_dim2 float
-- @columns n_dim3 float
-- @columns n_dim1_min float
-- @columns n_dim2_min float
-- @columns n_dim3_min float
-- @columns n_passo_taglio float
-- @columns n_dim1_max float
-- @columns n_dim2_max float
-- @columns n_dim3_max float
-- @columns n_lunghezzadente float
-- @columns n_divisoreqta float
-- @columns n_c_lung float
-- @columns n_c_larg float
-- @columns n_c_prof float
-- @columns n_corrx float
-- @columns n_corry float
-- @columns n_corrz float
-- @columns n_snapcorrx float
-- @columns n_snapcorry float
-- @columns n_snapcorrz float
-- @columns n_lotto_economico float
-- @columns n_qta_multiplo float
-- @columns n_livello_minimo_riordino float
-- @columns pc_sfrido float
-- @columns gg_scorta_sicurezza float
-- @columns n_qta_minima_ordine float
-- @columns n_qta_massima_ordine float
-- @columns n_scorta_sicurezza float
-- @columns n_gg_lead_time_unitari float
-- @columns n_dim1_scheda float
-- @columns n_dim2_scheda float
-- @columns n_dim3_scheda float
-- @columns n_dim1_scheda_sec float
-- @columns n_dim2_scheda_sec float
-- @columns n_dim3_scheda_sec float
-- @columns n_info_acquisti_3 float
-- @columns fg_ricalcola tinyint
-- @columns dt_modifica_annullato datetime
-- @columns commento text
SELECT
       g.c_griglia_varianti AS c_griglia_varianti,
       g.c_categoria_preferenziale AS c_categoria_preferenziale,
       g.immagine AS immagine,
       g.ds_estesa AS ds_estesa,
       g.ds_aggiuntiva AS ds_aggiuntiva,
       ges.ds_aggiuntiva_gestionale AS ds_aggiuntiva_gestionale,
       '*' AS c_magazzino,
       g.c_categoria_preferenziale_1 AS c_categoria_preferenziale_1,
       g.c_piano_codifica AS c_piano_codifica,
       g.radice AS radice,
       g.utente_modifica_annullato AS utente_modifica_annullato,
       g.c_iva AS c_iva,
       g.c_um_fatturazione AS c_um_fatturazione,
       g.c_conto_vendita AS c_conto_vendita,
       g.c_conto_vendita_estero AS c_conto_vendita_estero,
       g.c_linea AS c_linea,
       g.c_conto_vendita_extra_cee AS c_conto_vendita_extra_cee,
       g.c_um_fatturazione_acquisti AS c_um_fatturazione_acquisti,
       g.c_um_peso AS c_um_peso,
       g.c_um_volume AS c_um_volume,
       g.c_um_dimensioni_sp AS c_um_dimensioni_sp,
       g.SDim1Sp AS SDim1Sp,
       g.SDim2Sp AS SDim2Sp,
       g.SDim3Sp AS SDim3Sp,
       g.c_tipo_collo AS c_tipo_collo,
       g.c_raggr_articolo AS c_raggr_articolo,
       g.c_centro_montaggio AS c_centro_montaggio,
       g.c_categoria_spedizione AS c_categoria_spedizione,
       ges.c_um_tecnica AS c_um_tecnica,
       ges.c_um_stoccaggio AS c_um_stoccaggio,
       ges.c_um_dimensioni AS c_um_dimensioni,
       ges.SDim1Gs AS SDim1Gs,
       ges.SDim2Gs AS SDim2Gs,
       ges.SDim3Gs AS SDim3Gs,
       ges.c_centro_lavoro AS c_centro_lavoro,
       ges.c_griglia_magazzino AS c_griglia_magazzino,
       ges.c_distinta_riferimento AS c_distinta_riferimento,
       ges.c_scheda_distinta AS c_scheda_distinta,
       ges.c_raggr_art_per_of AS c_raggr_art_per_of,
       ges.c_fattore_conversione AS c_fattore_conversione,
       g.oggettitipoaltern AS oggettitipoaltern,
       g.c_cneutrodoppiolato AS c_cneutrodoppiolato,
       g.cod_alternativo AS cod_alternativo,
       g.c_oggettotipo AS c_oggettotipo,
       g.c_tipologia AS c_tipologia,
       g.c_strato AS c_strato,
       g.c_morfologia AS c_morfologia,
       ges.c_tipo_gestione AS c_tipo_gestione,
       ges.c_zona_magazzino AS c_zona_magazzino,
       ges.ubicazione AS ubicazione,
       ges.c_forma_periodo AS c_forma_periodo,
       ges.c_politica_pianificazione AS c_politica_pianificazione,
       ges.c_magazzino_rifornimento AS c_magazzino_rifornimento,
       ges.c_gruppo_acquisto AS c_gruppo_acquisto,
       ges.formula_gg_anticipo AS formula_gg_anticipo,
       ges.formula_gg_posticipo AS formula_gg_posticipo,
       ges.formula_sollecito AS formula_sollecito,
       ges.c_raggr_pianificazione AS c_raggr_pianificazione,
       ges.c_regola_app AS c_regola_app,
       g.c_pianificatore AS c_pianificatore,
       g.c_compratore AS c_compratore,
       ges.c_regola_atp AS c_regola_atp,
       ges.c_aggrega_magazzino AS c_aggrega_magazzino,
       ges.c_ubicazione_predefinita_entrata AS c_ubicazione_predefinita_entrata,
       ges.c_unita_carico_stoccaggio AS c_unita_carico_stoccaggio,
       ges.c_metodo_prelievo AS c_metodo_prelievo,
       acm.c_codice_magazzino AS c_codice_magazzino,
       acm.ds_estesa AS ds_estesa_art_mag,
       ast.c_scheda_secondaria AS c_scheda_secondaria,
       agm.c_articolo AS esiste_art_magazzino,
       ges.c_raggr_magazzino AS c_raggr_magazzino,
       st.c_famiglia AS c_famiglia_scheda,
       st.c_modello AS c_modello_scheda,
       st2.c_famiglia AS c_famiglia_scheda_sec,
       st2.c_modello AS c_modello_scheda_sec,
       ges.c_raggr_art_tempo AS c_raggr_art_tempo,
       ges.c_info_acquisti_1 AS c_info_acquisti_1,
       ges.c_info_acquisti_2 AS c_info_acquisti_2,
       g.fg_calcolo_prezzo_vendita AS fg_calcolo_prezzo_vendita,
       g.fg_prodotto_finito AS fg_prodotto_finito,
       g.annullato AS annullato,
       g.fg_articolo_phantom AS fg_articolo_phantom,
       g.fg_articolo_alias AS fg_articolo_alias,
       g.fg_apertura_magazzino AS fg_apertura_magazzino,
       g.fg_multilivello AS fg_multilivello,
       g.fg_invisibile_multilivello AS fg_invisibile_multilivello,
       g.fg_elabora_costi AS fg_elabora_costi,
       g.fg_non_scontato AS fg_non_scontato,
       g.fg_esente_fattura AS fg_esente_fattura,
       ast.n_id_amministrativi AS n_id_amministrativi,
       g.fg_escludi_da_provvigioni AS fg_escludi_da_provvigioni,
       g.fg_e_collo AS fg_e_collo,
       g.fg_esente_ddt AS fg_esente_ddt,
       ast.n_id_spedizione AS n_id_spedizione,
       g.fg_collo_a_magazzino AS fg_collo_a_magazzino,
       g.fg_collificazione_unitaria AS fg_collificazione_unitaria,
       ges.fg_dim_obbligatoria1 AS fg_dim_obbligatoria1,
       ges.fg_dim_obbligatoria2 AS fg_dim_obbligatoria2,
       ges.fg_dim_obbligatoria3 AS fg_dim_obbligatoria3,
       ges.fg_coord_spaziale_1 AS fg_coord_spaziale_1,
       ges.fg_coord_spaziale_2 AS fg_coord_spaziale_2,
       ges.fg_coord_spaziale_3 AS fg_coord_spaziale_3,
       ges.fg_coord_venatura_1 AS fg_coord_venatura_1,
       ges.fg_coord_venatura_2 AS fg_coord_venatura_2,
       ges.fg_coord_venatura_3 AS fg_coord_venatura_3,
       ast.n_id_gestionali AS n_id_gestionali,
       ges.fg_acquista AS fg_acquista,
       ges.fg_raggr_import_grafica AS fg_raggr_import_grafica,
       g.fg_flagvisibile AS fg_flagvisibile,
       g.fg_flaggrafica AS fg_flaggrafica,
       g.fg_tipoarticologr AS fg_tipoarticologr,
       g.fg_articoloamisura AS fg_articoloamisura,
       g.fg_flag2 AS fg_flag2,
       g.fg_db_opzioni AS fg_db_opzioni,
       g.fg_blatovista2 AS fg_blatovista2,
       g.fg_grafismosupadre AS fg_grafismosupadre,
       ges.fg_global_atp AS fg_global_atp,
       g.fg_articolo_montato AS fg_articolo_montato,
       g.fg_imposta_rif_riga AS fg_imposta_rif_riga,
       ges.fg_primo_gestito_montaggio AS fg_primo_gestito_montaggio,
       ges.fg_provenienza_preferenziale AS fg_provenienza_preferenziale,
       ges.c_fornitore_abituale AS c_fornitore_abituale,
       ges.gg_lead_time AS gg_lead_time,
       ges.fg_significativo AS fg_significativo,
       ges.fg_movimenta_magazzino AS fg_movimenta_magazzino,
       ges.gg_ciclo_inventario AS gg_ciclo_inventario,
       ges.gg_scorta_minima AS gg_scorta_minima,
       ges.gg_approvigionamento AS gg_approvigionamento,
       ges.gg_lead_time_sicurezza AS gg_lead_time_sicurezza,
       ges.fg_calcolo_livello_riordino AS fg_calcolo_livello_riordino,
       ges.fg_calcolo_scorta_sicurezza AS fg_calcolo_scorta_sicurezza,
       ges.fg_politica_formazione_ordine AS fg_politica_formazione_ordine,
       ges.gg_orizzonte_pianificazione AS gg_orizzonte_pianificazione,
       ges.gg_demand_time AS gg_demand_time,
       ges.gg_planning_time AS gg_planning_time,
       ges.fg_prelievo_logistica AS fg_prelievo_logistica,
       ges.gg_copertura AS gg_copertura,
       ges.fg_allocabile AS fg_allocabile,
       ges.fg_calcolo_atp AS fg_calcolo_atp,
       ges.fg_controllo_materiali AS fg_controllo_materiali,
       ges.gg_rilascio_bis AS gg_rilascio_bis,
       ges.gg_rilascio_ter AS gg_rilascio_ter,
       ges.fg_tipo_gestione_anticipo AS fg_tipo_gestione_anticipo,
       ges.gg_anticipo AS gg_anticipo,
       ges.fg_tipo_gestione_posticipo AS fg_tipo_gestione_posticipo,
       ges.gg_posticipo AS gg_posticipo,
       ges.fg_tipo_gestione_sollecito AS fg_tipo_gestione_sollecito,
       ges.gg_sollecito AS gg_sollecito,
       ges.fg_gestione_previsioni AS fg_gestione_previsioni,
       ges.gg_orizzonte_previsioni AS gg_orizzonte_previsioni,
       ges.gg_rilascio AS gg_rilascio,
       ges.fg_tipo_gg_rilascio AS fg_tipo_gg_rilascio,
       ges.fg_cadenza_gg_rilascio AS fg_cadenza_gg_rilascio,
       ges.fg_creazione_mto_in_chiusura AS fg_creazione_mto_in_chiusura,
       ges.gg_min_anticipo_per_messaggio AS gg_min_anticipo_per_messaggio,
       ges.gg_min_posticipo_per_messaggio AS gg_min_posticipo_per_messaggio,
       ges.fg_partecipa_popolarita AS fg_partecipa_popolarita,
       ges.fg_slitta_consegne AS fg_slitta_consegne,
       ges.fg_tipo_calcolo_atp AS fg_tipo_calcolo_atp,
       ges.fg_matricola AS fg_matricola,
       ges.fg_gestito_da_logistica AS fg_gestito_da_logistica,
       ges.fg_tipo_prelievo AS fg_tipo_prelievo,
       ges.fg_ordinamento_ubicazioni AS fg_ordinamento_ubicazioni,
       ges.fg_coord_spaziale_x_rib_log AS fg_coord_spaziale_x_rib_log,
       ges.fg_coord_spaziale_y_rib_log AS fg_coord_spaziale_y_rib_log,
       ges.fg_coord_spaziale_z_rib_log AS fg_coord_spaziale_z_rib_log,
       ges.fg_controllo_abbinamento AS fg_controllo_abbinamento,
       ges.fg_usa_giac_logistica AS fg_usa_giac_logistica,
       ges.fg_abbinabile AS fg_abbinabile,
       ges.fg_invio_fornitore AS fg_invio_fornitore,
       acm.fg_convalidato AS fg_convalidato,
       ast.fg_rotazione_misure AS fg_rotazione_misure,
       g.n_qta_per_collo AS n_qta_per_collo,
       g.n_peso_netto AS n_peso_netto,
       g.n_peso_lordo AS n_peso_lordo,
       g.n_volume AS n_volume,
       g.n_dim_1_spedizione AS n_dim_1_spedizione,
       g.n_dim_2_spedizione AS n_dim_2_spedizione,
       g.n_dim_3_spedizione AS n_dim_3_spedizione,
       ges.n_dim1 AS n_dim1,
       ges.n_dim2 AS n_dim2,
       ges.n_dim3 AS n_dim3,
       ges.n_dim1_min AS n_dim1_min,
       ges.n_dim2_min AS n_dim2_min,
       ges.n_dim3_min AS n_dim3_min,
       ges.n_passo_taglio AS n_passo_taglio,
       ges.n_dim1_max AS n_dim1_max,
       ges.n_dim2_max AS n_dim2_max,
       ges.n_dim3_max AS n_dim3_max,
       g.n_lunghezzadente AS n_lunghezzadente,
       g.n_divisoreqta AS n_divisoreqta,
       g.n_c_lung AS n_c_lung,
       g.n_c_larg AS n_c_larg,
       g.n_c_prof AS n_c_prof,
       g.n_corrx AS n_corrx,
       g.n_corry AS n_corry,
       g.n_corrz AS n_corrz,
       g.n_snapcorrx AS n_snapcorrx,
       g.n_snapcorry AS n_snapcorry,
       g.n_snapcorrz AS n_snapcorrz,
       ges.n_lotto_economico AS n_lotto_economico,
       ges.n_qta_multiplo AS n_qta_multiplo,
       ges.n_livello_minimo_riordino AS n_livello_minimo_riordino,
       ges.pc_sfrido AS pc_sfrido,
       ges.gg_scorta_sicurezza AS gg_scorta_sicurezza,
       ges.n_qta_minima_ordine AS n_qta_minima_ordine,
       ges.n_qta_massima_ordine AS n_qta_massima_ordine,
       ges.n_scorta_sicurezza AS n_scorta_sicurezza,
       ges.n_gg_lead_time_unitari AS n_gg_lead_time_unitari,
       st.n_dim_1 AS n_dim1_scheda,
       st.n_dim_2 AS n_dim2_scheda,
       st.n_dim_3 AS n_dim3_scheda,
       st2.n_dim_1 AS n_dim1_scheda_sec,
       st2.n_dim_2 AS n_dim2_scheda_sec,
       st2.n_dim_3 AS n_dim3_scheda_sec,
       ges.n_info_acquisti_3 AS n_info_acquisti_3,
       ast.fg_ricalcola AS fg_ricalcola,
       g.dt_modifica_annullato AS dt_modifica_annullato,
       g.commento AS commento
  FROM art_generali g
  INNER JOIN articolo_scheda_tecnica ast
         ON ast.c_magazzino_ast = '*' AND ast.c_articolo = g.c_articolo AND ast.c_scheda = :c_scheda
  LEFT JOIN art_gestionali ges ON ges.n_id_interno = ast.n_id_gestionali
  LEFT JOIN art_gestionali_magazzino agm
         ON agm.c_articolo = g.c_articolo AND agm.c_scheda = COALESCE(NULLIF(ast.c_scheda_secondaria, ''), :c_scheda) AND agm.c_magazzino = '*'
  LEFT JOIN art_codici_magazzino_scheda acm ON acm.c_articolo = g.c_articolo AND acm.c_scheda = COALESCE(NULLIF(ast.c_scheda_secondaria, ''), :c_scheda)
  LEFT JOIN schede_tecniche st ON st.c_scheda = :c_scheda
  LEFT JOIN schede_tecniche st2 ON st2.c_scheda = ast.c_scheda_secondaria
 WHERE g.c_articolo = :c_articolo
GO

-- @procedure w9_sp_leggi_dati_mag_art
-- @params @c_articolo varchar(50), @c_scheda varchar(50), @c_magazzino varchar(50), @elemento_netro varchar(50)
-- @columns c_griglia_varianti varchar(255)
-- @columns c_categoria_preferenziale varchar(255)
-- @columns immagine varchar(255)
-- @columns c_magazzino varchar(255)
-- @columns c_categoria_preferenziale_1 varchar(255)
-- @columns c_piano_codifica varchar(255)
-- @columns radice varchar(255)
-- @columns utente_modifica_annullato varchar(255)
-- @columns c_iva varchar(255)
-- @columns c_um_fatturazione varchar(255)
-- @columns c_conto_vendita varchar(255)
-- @columns c_conto_vendita_estero varchar(255)
-- @columns c_linea varchar(255)
-- @columns c_conto_vendita_extra_cee varchar(255)
-- @columns c_um_fatturazione_acquisti varchar(255)
-- @columns c_um_peso varchar(255)
-- @columns c_um_volume varchar(255)
-- @columns c_um_dimensioni_sp varchar(255)
-- @columns SDim1Sp varchar(255)
-- @columns SDim2Sp varchar(255)
-- @columns SDim3Sp varchar(255)
-- @columns c_tipo_collo varchar(255)
-- @columns c_raggr_articolo varchar(255)
-- @columns c_centro_montaggio varchar(255)
-- @columns c_categoria_spedizione varchar(255)
-- @columns c_um_tecnica varchar(255)
-- @columns c_um_stoccaggio varchar(255)
-- @columns c_um_dimensioni varchar(255)
-- @columns SDim1Gs varchar(255)
-- @columns SDim2Gs varchar(255)
-- @columns SDim3Gs varchar(255)
-- @columns c_centro_lavoro varchar(255)
-- @columns c_griglia_magazzino varchar(255)
-- @columns c_distinta_riferimento varchar(255)
-- @columns c_scheda_distinta varchar(255)
-- @columns c_raggr_art_per_of varchar(255)
-- @columns c_fattore_conversione varchar(255)
-- @columns oggettitipoaltern varchar(255)
-- @columns c_cneutrodoppiolato varchar(255)
-- @columns cod_alternativo varchar(255)
-- @columns c_oggettotipo varchar(255)
-- @columns c_tipologia varchar(255)
-- @columns c_strato varchar(255)
-- @columns c_morfologia varchar(255)
-- @columns c_tipo_gestione varchar(255)
-- @columns c_zona_magazzino varchar(255)
-- @columns ubicazione varchar(255)
-- @columns c_forma_periodo varchar(255)
-- @columns c_politica_pianificazione varchar(255)
-- @columns c_magazzino_rifornimento varchar(255)
-- @columns c_gruppo_acquisto varchar(255)
-- @columns formula_gg_anticipo varchar(255)
-- @columns formula_gg_posticipo varchar(255)
-- @columns formula_sollecito varchar(255)
-- @columns c_raggr_pianificazione varchar(255)
-- @columns c_regola_app varchar(255)
-- @columns c_pianificatore varchar(255)
-- @columns c_compratore varchar(255)
-- @columns c_regola_atp varchar(255)
-- @columns c_aggrega_magazzino varchar(255)
-- @columns c_ubicazione_predefinita_entrata varchar(255)
-- @columns c_unita_carico_stoccaggio varchar(255)
-- @columns c_metodo_prelievo varchar(255)
-- @columns c_codice_magazzino varchar(255)
-- @columns ds_estesa_art_mag varchar(255)
-- @columns c_scheda_secondaria varchar(255)
-- @columns esiste_art_magazzino varchar(255)
-- @columns c_raggr_magazzino varchar(255)
-- @columns c_famiglia_scheda varchar(255)
-- @columns c_modello_scheda varchar(255)
-- @columns c_famiglia_scheda_sec varchar(255)
-- @columns c_modello_scheda_sec varchar(255)
-- @columns c_raggr_art_tempo varchar(255)
-- @columns c_info_acquisti_1 varchar(255)
-- @columns c_info_acquisti_2 varchar(255)
-- @columns fg_calcolo_prezzo_vendita int
-- @columns fg_prodotto_finito int
-- @columns annullato int
-- @columns fg_articolo_phantom int
-- @columns fg_articolo_alias int
-- @columns fg_apertura_magazzino int
-- @columns fg_multilivello int
-- @columns fg_invisibile_multilivello int
-- @columns fg_elabora_costi int
-- @columns fg_non_scontato int
-- @columns fg_esente_fattura int
-- @columns n_id_amministrativi int
-- @columns fg_escludi_da_provvigioni int
-- @columns fg_e_collo int
-- @columns fg_esente_ddt int
-- @columns n_id_spedizione int
-- @columns fg_collo_a_magazzino int
-- @columns fg_collificazione_unitaria int
-- @columns fg_dim_obbligatoria1 int
-- @columns fg_dim_obbligatoria2 int
-- @columns fg_dim_obbligatoria3 int
-- @columns fg_coord_spaziale_1 int
-- @columns fg_coord_spaziale_2 int
-- @columns fg_coord_spaziale_3 int
-- @columns fg_coord_venatura_1 int
-- @columns fg_coord_venatura_2 int
-- @columns fg_coord_venatura_3 int
-- @columns n_id_gestionali int
-- @columns fg_acquista int
-- @columns fg_raggr_import_grafica int
-- @columns fg_flagvisibile int
-- @columns fg_flaggrafica int
-- @columns fg_tipoarticologr int
-- @columns fg_articoloamisura int
-- @columns fg_flag2 int
-- @columns fg_db_opzioni int
-- @columns fg_blatovista2 int
-- @columns fg_grafismosupadre int
-- @columns fg_global_atp int
-- @columns fg_articolo_montato int
-- @columns fg_imposta_rif_riga int
-- @columns fg_primo_gestito_montaggio int
-- @columns fg_provenienza_preferenziale int
-- @columns c_fornitore_abituale int
-- @columns gg_lead_time int
-- @columns fg_significativo int
-- @columns fg_movimenta_magazzino int
-- @columns gg_ciclo_inventario int
-- @columns gg_scorta_minima int
-- @columns gg_approvigionamento int
-- @columns gg_lead_time_sicurezza int
-- @columns fg_calcolo_livello_riordino int
-- @columns fg_calcolo_scorta_sicurezza int
-- @columns fg_politica_formazione_ordine int
-- @columns gg_orizzonte_pianificazione int
-- @columns gg_demand_time int
-- @columns gg_planning_time int
-- @columns fg_prelievo_logistica int
-- @columns gg_copertura int
-- @columns fg_allocabile int
-- @columns fg_calcolo_atp int
-- @columns fg_controllo_materiali int
-- @columns gg_rilascio_bis int
-- @columns gg_rilascio_ter int
-- @columns fg_tipo_gestione_anticipo int
-- @columns gg_anticipo int
-- @columns fg_tipo_gestione_posticipo int
-- @columns gg_posticipo int
-- @columns fg_tipo_gestione_sollecito int
-- @columns gg_sollecito int
-- @columns fg_gestione_previsioni int
-- @columns gg_orizzonte_previsioni int
-- @columns gg_rilascio int
-- @columns fg_tipo_gg_rilascio int
-- @columns fg_cadenza_gg_rilascio int
-- @columns fg_creazione_mto_in_chiusura int
-- @columns gg_min_anticipo_per_messaggio int
-- @columns gg_min_posticipo_per_messaggio int
-- @columns fg_partecipa_popolarita int
-- @columns fg_slitta_consegne int
-- @columns fg_tipo_calcolo_atp int
-- @columns fg_matricola int
-- @columns fg_gestito_da_logistica int
-- @columns fg_tipo_prelievo int
-- @columns fg_ordinamento_ubicazioni int
-- @columns fg_coord_spaziale_x_rib_log int
-- @columns fg_coord_spaziale_y_rib_log int
-- @columns fg_coord_spaziale_z_rib_log int
-- @columns fg_controllo_abbinamento int
-- @columns fg_usa_giac_logistica int
-- @columns fg_abbinabile int
-- @columns fg_invio_fornitore int
-- @columns fg_convalidato int
-- @columns fg_rotazione_misure int
-- @columns n_qta_per_collo float
-- @columns n_peso_netto float
-- @columns n_peso_lordo float
-- @columns n_volume float
-- @columns n_dim_1_spedizione float
-- @columns n_dim_2_spedizione float
-- @columns n_dim_3_spedizione float
-- @columns n_dim1 float
-- @columns n_dim2 float
-- @columns n_dim3 float
-- @columns n_dim1_min float
-- @columns n_dim2_min float
-- @columns n_dim3_min float
-- @columns n_passo_taglio float
-- @columns n_dim1_max float
-- @columns n_dim2_max float
-- @columns n_dim3_max float
-- @columns n_lunghezzadente float
-- @columns n_divisoreqta float
-- @columns n_c_lung float
-- @columns n_c_larg float
-- @columns n_c_prof float
-- @columns n_corrx float
-- @columns n_corry float
-- @columns n_corrz float
-- @columns n_snapcorrx float
-- @columns n_snapcorry float
-- @columns n_snapcorrz float
-- @columns n_lotto_economico float
-- @columns n_qta_multiplo float
-- @columns n_livello_minimo_riordino float
-- @columns pc_sfrido float
-- @columns gg_scorta_sicurezza float
-- @columns n_qta_minima_ordine float
-- @columns n_qta_massima_ordine float
-- @columns n_scorta_sicurezza float
-- @columns n_gg_lead_time_unitari float
-- @columns n_dim1_scheda float
-- @columns n_dim2_scheda float
-- @columns n_dim3_scheda float
-- @columns n_dim1_scheda_sec float
-- @columns n_dim2_scheda_sec float
-- @columns n_dim3_scheda_sec float
-- @columns n_info_acquisti_3 float
-- @columns fg_ricalcola tinyint
-- @columns dt_modifica_annullato datetime
-- @columns commento text
-- @columns fg_tipo_spunta int
SELECT
       g.c_griglia_varianti AS c_griglia_varianti,
       g.c_categoria_preferenziale AS c_categoria_preferenziale,
       g.immagine AS immagine,
       g.ds_estesa AS ds_estesa,
       g.ds_aggiuntiva AS ds_aggiuntiva,
       ges.ds_aggiuntiva_gestionale AS ds_aggiuntiva_gestionale,
       :c_magazzino AS c_magazzino,
       g.c_categoria_preferenziale_1 AS c_categoria_preferenziale_1,
       g.c_piano_codifica AS c_piano_codifica,
       g.radice AS radice,
       g.utente_modifica_annullato AS utente_modifica_annullato,
       g.c_iva AS c_iva,
       g.c_um_fatturazione AS c_um_fatturazione,
       g.c_conto_vendita AS c_conto_vendita,
       g.c_conto_vendita_estero AS c_conto_vendita_estero,
       g.c_linea AS c_linea,
       g.c_conto_vendita_extra_cee AS c_conto_vendita_extra_cee,
       g.c_um_fatturazione_acquisti AS c_um_fatturazione_acquisti,
       g.c_um_peso AS c_um_peso,
       g.c_um_volume AS c_um_volume,
       g.c_um_dimensioni_sp AS c_um_dimensioni_sp,
       g.SDim1Sp AS SDim1Sp,
       g.SDim2Sp AS SDim2Sp,
       g.SDim3Sp AS SDim3Sp,
       g.c_tipo_collo AS c_tipo_collo,
       g.c_raggr_articolo AS c_raggr_articolo,
       g.c_centro_montaggio AS c_centro_montaggio,
       g.c_categoria_spedizione AS c_categoria_spedizione,
       ges.c_um_tecnica AS c_um_tecnica,
       ges.c_um_stoccaggio AS c_um_stoccaggio,
       ges.c_um_dimensioni AS c_um_dimensioni,
       ges.SDim1Gs AS SDim1Gs,
       ges.SDim2Gs AS SDim2Gs,
       ges.SDim3Gs AS SDim3Gs,
       COALESCE(agm.c_centro_lavoro, ges.c_centro_lavoro) AS c_centro_lavoro,
       ges.c_griglia_magazzino AS c_griglia_magazzino,
       ges.c_distinta_riferimento AS c_distinta_riferimento,
       ges.c_scheda_distinta AS c_scheda_distinta,
       ges.c_raggr_art_per_of AS c_raggr_art_per_of,
       ges.c_fattore_conversione AS c_fattore_conversione,
       g.oggettitipoaltern AS oggettitipoaltern,
       g.c_cneutrodoppiolato AS c_cneutrodoppiolato,
       g.cod_alternativo AS cod_alternativo,
       g.c_oggettotipo AS c_oggettotipo,
       g.c_tipologia AS c_tipologia,
       g.c_strato AS c_strato,
       g.c_morfologia AS c_morfologia,
       COALESCE(agm.c_tipo_gestione, ges.c_tipo_gestione) AS c_tipo_gestione,
       COALESCE(agm.c_zona_magazzino, ges.c_zona_magazzino) AS c_zona_magazzino,
       COALESCE(agm.ubicazione, ges.ubicazione) AS ubicazione,
       COALESCE(agm.c_forma_periodo, ges.c_forma_periodo) AS c_forma_periodo,
       COALESCE(agm.c_politica_pianificazione, ges.c_politica_pianificazione) AS c_politica_pianificazione,
       COALESCE(agm.c_magazzino_rifornimento, ges.c_magazzino_rifornimento) AS c_magazzino_rifornimento,
       COALESCE(agm.c_gruppo_acquisto, ges.c_gruppo_acquisto) AS c_gruppo_acquisto,
       COALESCE(agm.formula_gg_anticipo, ges.formula_gg_anticipo) AS formula_gg_anticipo,
       COALESCE(agm.formula_gg_posticipo, ges.formula_gg_posticipo) AS formula_gg_posticipo,
       COALESCE(agm.formula_sollecito, ges.formula_sollecito) AS formula_sollecito,
       ges.c_raggr_pianificazione AS c_raggr_pianificazione,
       COALESCE(agm.c_regola_app, ges.c_regola_app) AS c_regola_app,
       COALESCE(agm.c_pianificatore, g.c_pianificatore) AS c_pianificatore,
       COALESCE(agm.c_compratore, g.c_compratore) AS c_compratore,
       ges.c_regola_atp AS c_regola_atp,
       COALESCE(agm.c_aggrega_magazzino, ges.c_aggrega_magazzino) AS c_aggrega_magazzino,
       COALESCE(agm.c_ubicazione_predefinita_entrata, ges.c_ubicazione_predefinita_entrata) AS c_ubicazione_predefinita_entrata,
       COALESCE(agm.c_unita_carico_stoccaggio, ges.c_unita_carico_stoccaggio) AS c_unita_carico_stoccaggio,
       COALESCE(agm.c_metodo_prelievo, ges.c_metodo_prelievo) AS c_metodo_prelievo,
       acm.c_codice_magazzino AS c_codice_magazzino,
       acm.ds_estesa AS ds_estesa_art_mag,
       ast.c_scheda_secondaria AS c_scheda_secondaria,
       agm.c_articolo AS esiste_art_magazzino,
       ges.c_raggr_magazzino AS c_raggr_magazzino,
       st.c_famiglia AS c_famiglia_scheda,
       st.c_modello AS c_modello_scheda,
       st2.c_famiglia AS c_famiglia_scheda_sec,
       st2.c_modello AS c_modello_scheda_sec,
       ges.c_raggr_art_tempo AS c_raggr_art_tempo,
       COALESCE(agm.c_info_acquisti_1, ges.c_info_acquisti_1) AS c_info_acquisti_1,
       COALESCE(agm.c_info_acquisti_2, ges.c_info_acquisti_2) AS c_info_acquisti_2,
       g.fg_calcolo_prezzo_vendita AS fg_calcolo_prezzo_vendita,
       g.fg_prodotto_finito AS fg_prodotto_finito,
       g.annullato AS annullato,
       g.fg_articolo_phantom AS fg_articolo_phantom,
       g.fg_articolo_alias AS fg_articolo_alias,
       g.fg_apertura_magazzino AS fg_apertura_magazzino,
       g.fg_multilivello AS fg_multilivello,
       g.fg_invisibile_multilivello AS fg_invisibile_multilivello,
       g.fg_elabora_costi AS fg_elabora_costi,
       g.fg_non_scontato AS fg_non_scontato,
       g.fg_esente_fattura AS fg_esente_fattura,
       ast.n_id_amministrativi AS n_id_amministrativi,
       g.fg_escludi_da_provvigioni AS fg_escludi_da_provvigioni,
       g.fg_e_collo AS fg_e_collo,
       g.fg_esente_ddt AS fg_esente_ddt,
       ast.n_id_spedizione AS n_id_spedizione,
       g.fg_collo_a_magazzino AS fg_collo_a_magazzino,
       g.fg_collificazione_unitaria AS fg_collificazione_unitaria,
       ges.fg_dim_obbligatoria1 AS fg_dim_obbligatoria1,
       ges.fg_dim_obbligatoria2 AS fg_dim_obbligatoria2,
       ges.fg_dim_obbligatoria3 AS fg_dim_obbligatoria3,
       ges.fg_coord_spaziale_1 AS fg_coord_spaziale_1,
       ges.fg_coord_spaziale_2 AS fg_coord_spaziale_2,
       ges.fg_coord_spaziale_3 AS fg_coord_spaziale_3,
       COALESCE(agm.fg_coord_venatura_1, ges.fg_coord_venatura_1) AS fg_coord_venatura_1,
       COALESCE(agm.fg_coord_venatura_2, ges.fg_coord_venatura_2) AS fg_coord_venatura_2,
       COALESCE(agm.fg_coord_venatura_3, ges.fg_coord_venatura_3) AS fg_coord_venatura_3,
       ast.n_id_gestionali AS n_id_gestionali,
       ges.fg_acquista AS fg_acquista,
       ges.fg_raggr_import_grafica AS fg_raggr_import_grafica,
       g.fg_flagvisibile AS fg_flagvisibile,
       g.fg_flaggrafica AS fg_flaggrafica,
       g.fg_tipoarticologr AS fg_tipoarticologr,
       g.fg_articoloamisura AS fg_articoloamisura,
       g.fg_flag2 AS fg_flag2,
       g.fg_db_opzioni AS fg_db_opzioni,
       g.fg_blatovista2 AS fg_blatovista2,
       g.fg_grafismosupadre AS fg_grafismosupadre,
       ges.fg_global_atp AS fg_global_atp,
       g.fg_articolo_montato AS fg_articolo_montato,
       g.fg_imposta_rif_riga AS fg_imposta_rif_riga,
       COALESCE(agm.fg_primo_gestito_montaggio, ges.fg_primo_gestito_montaggio) AS fg_primo_gestito_montaggio,
       COALESCE(agm.fg_provenienza_preferenziale, ges.fg_provenienza_preferenziale) AS fg_provenienza_preferenziale,
       COALESCE(agm.c_fornitore_abituale, ges.c_fornitore_abituale) AS c_fornitore_abituale,
       COALESCE(agm.gg_lead_time, ges.gg_lead_time) AS gg_lead_time,
       COALESCE(agm.fg_significativo, ges.fg_significativo) AS fg_significativo,
       COALESCE(agm.fg_movimenta_magazzino, ges.fg_movimenta_magazzino) AS fg_movimenta_magazzino,
       COALESCE(agm.gg_ciclo_inventario, ges.gg_ciclo_inventario) AS gg_ciclo_inventario,
       COALESCE(agm.gg_scorta_minima, ges.gg_scorta_minima) AS gg_scorta_minima,
       COALESCE(agm.gg_approvvigionamento, ges.gg_approvigionamento) AS gg_approvigionamento,
       COALESCE(agm.gg_lead_time_sicurezza, ges.gg_lead_time_sicurezza) AS gg_lead_time_sicurezza,
       COALESCE(agm.fg_calcolo_livello_riordino, ges.fg_calcolo_livello_riordino) AS fg_calcolo_livello_riordino,
       COALESCE(agm.fg_calcolo_scorta_sicurezza, ges.fg_calcolo_scorta_sicurezza) AS fg_calcolo_scorta_sicurezza,
       COALESCE(agm.fg_politica_formazione_ordine, ges.fg_politica_formazione_ordine) AS fg_politica_formazione_ordine,
       COALESCE(agm.gg_orizzonte_pianificazione, ges.gg_orizzonte_pianificazione) AS gg_orizzonte_pianificazione,
       COALESCE(agm.gg_demand_time, ges.gg_demand_time) AS gg_demand_time,
       COALESCE(agm.gg_planning_time, ges.gg_planning_time) AS gg_planning_time,
       COALESCE(agm.fg_prelievo_logistica, ges.fg_prelievo_logistica) AS fg_prelievo_logistica,
       COALESCE(agm.gg_copertura, ges.gg_copertura) AS gg_copertura,
       COALESCE(agm.fg_allocabile, ges.fg_allocabile) AS fg_allocabile,
       COALESCE(agm.fg_calcolo_atp, ges.fg_calcolo_atp) AS fg_calcolo_atp,
       COALESCE(agm.fg_controllo_materiali, ges.fg_controllo_materiali) AS fg_controllo_materiali,
       COALESCE(agm.gg_rilascio_bis, ges.gg_rilascio_bis) AS gg_rilascio_bis,
       COALESCE(agm.gg_rilascio_ter, ges.gg_rilascio_ter) AS gg_rilascio_ter,
       COALESCE(agm.fg_tipo_gestione_anticipo, ges.fg_tipo_gestione_anticipo) AS fg_tipo_gestione_anticipo,
       COALESCE(agm.gg_anticipo, ges.gg_anticipo) AS gg_anticipo,
       COALESCE(agm.fg_tipo_gestione_posticipo, ges.fg_tipo_gestione_posticipo) AS fg_tipo_gestione_posticipo,
       COALESCE(agm.gg_posticipo, ges.gg_posticipo) AS gg_posticipo,
       COALESCE(agm.fg_tipo_gestione_sollecito, ges.fg_tipo_gestione_sollecito) AS fg_tipo_gestione_sollecito,
       COALESCE(agm.gg_sollecito, ges.gg_sollecito) AS gg_sollecito,
       COALESCE(agm.fg_gestione_previsioni, ges.fg_gestione_previsioni) AS fg_gestione_previsioni,
       COALESCE(agm.gg_orizzonte_previsioni, ges.gg_orizzonte_previsioni) AS gg_orizzonte_previsioni,
       COALESCE(agm.gg_rilascio, ges.gg_rilascio) AS gg_rilascio,
       COALESCE(agm.fg_tipo_gg_rilascio, ges.fg_tipo_gg_rilascio) AS fg_tipo_gg_rilascio,
       COALESCE(agm.fg_cadenza_gg_rilascio, ges.fg_cadenza_gg_rilascio) AS fg_cadenza_gg_rilascio,
       COALESCE(agm.fg_creazione_mto_in_chiusura, ges.fg_creazione_mto_in_chiusura) AS fg_creazione_mto_in_chiusura,
       COALESCE(agm.gg_min_anticipo_per_messaggio, ges.gg_min_anticipo_per_messaggio) AS gg_min_anticipo_per_messaggio,
       COALESCE(agm.gg_min_posticipo_per_messaggio, ges.gg_min_posticipo_per_messaggio) AS gg_min_posticipo_per_messaggio,
       COALESCE(agm.fg_partecipa_popolarita, ges.fg_partecipa_popolarita) AS fg_partecipa_popolarita,
       COALESCE(agm.fg_slitta_consegne, ges.fg_slitta_consegne) AS fg_slitta_consegne,
       COALESCE(agm.fg_tipo_calcolo_atp, ges.fg_tipo_calcolo_atp) AS fg_tipo_calcolo_atp,
       COALESCE(agm.fg_matricola, ges.fg_matricola) AS fg_matricola,
       COALESCE(agm.fg_gestito_da_logistica, ges.fg_gestito_da_logistica) AS fg_gestito_da_logistica,
       COALESCE(agm.fg_tipo_prelievo, ges.fg_tipo_prelievo) AS fg_tipo_prelievo,
       COALESCE(agm.fg_ordinamento_ubicazioni, ges.fg_ordinamento_ubicazioni) AS fg_ordinamento_ubicazioni,
       COALESCE(agm.fg_coord_spaziale_x_rib_log, ges.fg_coord_spaziale_x_rib_log) AS fg_coord_spaziale_x_rib_log,
       COALESCE(agm.fg_coord_spaziale_y_rib_log, ges.fg_coord_spaziale_y_rib_log) AS fg_coord_spaziale_y_rib_log,
       COALESCE(agm.fg_coord_spaziale_z_rib_log, ges.fg_coord_spaziale_z_rib_log) AS fg_coord_spaziale_z_rib_log,
       COALESCE(agm.fg_controllo_abbinamento, ges.fg_controllo_abbinamento) AS fg_controllo_abbinamento,
       COALESCE(agm.fg_usa_giac_logistica, ges.fg_usa_giac_logistica) AS fg_usa_giac_logistica,
       COALESCE(agm.fg_abbinabile, ges.fg_abbinabile) AS fg_abbinabile,
       COALESCE(agm.fg_invio_fornitore, ges.fg_invio_fornitore) AS fg_invio_fornitore,
       acm.fg_convalidato AS fg_convalidato,
       ast.fg_rotazione_misure AS fg_rotazione_misure,
       g.n_qta_per_collo AS n_qta_per_collo,
       g.n_peso_netto AS n_peso_netto,
       g.n_peso_lordo AS n_peso_lordo,
       g.n_volume AS n_volume,
       g.n_dim_1_spedizione AS n_dim_1_spedizione,
       g.n_dim_2_spedizione AS n_dim_2_spedizione,
       g.n_dim_3_spedizione AS n_dim_3_spedizione,
       ges.n_dim1 AS n_dim1,
       ges.n_dim2 AS n_dim2,
       ges.n_dim3 AS n_dim3,
       ges.n_dim1_min AS n_dim1_min,
       ges.n_dim2_min AS n_dim2_min,
       ges.n_dim3_min AS n_dim3_min,
       ges.n_passo_taglio AS n_passo_taglio,
       ges.n_dim1_max AS n_dim1_max,
       ges.n_dim2_max AS n_dim2_max,
       ges.n_dim3_max AS n_dim3_max,
       g.n_lunghezzadente AS n_lunghezzadente,
       g.n_divisoreqta AS n_divisoreqta,
       g.n_c_lung AS n_c_lung,
       g.n_c_larg AS n_c_larg,
       g.n_c_prof AS n_c_prof,
       g.n_corrx AS n_corrx,
       g.n_corry AS n_corry,
       g.n_corrz AS n_corrz,
       g.n_snapcorrx AS n_snapcorrx,
       g.n_snapcorry AS n_snapcorry,
       g.n_snapcorrz AS n_snapcorrz,
       COALESCE(agm.n_lotto_economico, ges.n_lotto_economico) AS n_lotto_economico,
       COALESCE(agm.n_qta_multiplo, ges.n_qta_multiplo) AS n_qta_multiplo,
       COALESCE(agm.n_livello_minimo_riordino, ges.n_livello_minimo_riordino) AS n_livello_minimo_riordino,
       COALESCE(agm.pc_sfrido, ges.pc_sfrido) AS pc_sfrido,
       COALESCE(agm.gg_scorta_sicurezza, ges.gg_scorta_sicurezza) AS gg_scorta_sicurezza,
       COALESCE(agm.n_qta_minima_ordine, ges.n_qta_minima_ordine) AS n_qta_minima_ordine,
       COALESCE(agm.n_qta_massima_ordine, ges.n_qta_massima_ordine) AS n_qta_massima_ordine,
       COALESCE(agm.n_scorta_sicurezza, ges.n_scorta_sicurezza) AS n_scorta_sicurezza,
       COALESCE(agm.n_gg_lead_time_unitari, ges.n_gg_lead_time_unitari) AS n_gg_lead_time_unitari,
       st.n_dim_1 AS n_dim1_scheda,
       st.n_dim_2 AS n_dim2_scheda,
       st.n_dim_3 AS n_dim3_scheda,
       st2.n_dim_1 AS n_dim1_scheda_sec,
       st2.n_dim_2 AS n_dim2_scheda_sec,
       st2.n_dim_3 AS n_dim3_scheda_sec,
       COALESCE(agm.n_info_acquisti_3, ges.n_info_acquisti_3) AS n_info_acquisti_3,
       ast.fg_ricalcola AS fg_ricalcola,
       g.dt_modifica_annullato AS dt_modifica_annullato,
       g.commento AS commento,
       agm.fg_tipo_spunta AS fg_tipo_spunta
  FROM art_generali g
  INNER JOIN articolo_scheda_tecnica ast
         ON ast.c_magazzino_ast = :c_magazzino AND ast.c_articolo = g.c_articolo AND ast.c_scheda = :c_scheda
  LEFT JOIN art_gestionali ges ON ges.n_id_interno = ast.n_id_gestionali
  LEFT JOIN art_gestionali_magazzino agm
         ON agm.c_articolo = g.c_articolo AND agm.c_scheda = COALESCE(NULLIF(ast.c_scheda_secondaria, ''), :c_scheda) AND agm.c_magazzino = :c_magazzino
  LEFT JOIN art_codici_magazzino_scheda acm ON acm.c_articolo = g.c_articolo AND acm.c_scheda = COALESCE(NULLIF(ast.c_scheda_secondaria, ''), :c_scheda)
  LEFT JOIN schede_tecniche st ON st.c_scheda = :c_scheda
  LEFT JOIN schede_tecniche st2 ON st2.c_scheda = ast.c_scheda_secondaria
 WHERE g.c_articolo = :c_articolo
GO

-- @procedure w9_sp_leggi_dati_articolo_base
-- @params @c_articolo varchar(50), @c_scheda varchar(50), @elemento_netro varchar(50)
-- @columns c_magazzino varchar(255)
-- @columns c_scheda_secondaria varchar(255)
-- @columns c_griglia_magazzino varchar(255)
-- @columns esiste_art_magazzino varchar(255)
-- @columns c_raggr_magazzino varchar(255)
-- @columns c_um_tecnica varchar(255)
-- @columns c_um_stoccaggio varchar(255)
-- @columns c_fattore_conversione varchar(255)
-- @columns c_codice_magazzino varchar(255)
-- @columns ds_estesa_art_mag varchar(255)
-- @columns c_famiglia_scheda_sec varchar(255)
-- @columns c_modello_scheda_sec varchar(255)
-- @columns fg_apertura_magazzino int
-- @columns fg_coord_spaziale_1 int
-- @columns fg_coord_spaziale_2 int
-- @columns fg_coord_spaziale_3 int
-- @columns fg_convalidato int
-- @columns n_id_gestionali int
-- @columns fg_rotazione_misure int
-- @columns n_dim1 float
-- @columns n_dim2 float
-- @columns n_dim3 float
-- @columns n_dim1_scheda float
-- @columns n_dim2_scheda float
-- @columns n_dim3_scheda float
-- @columns n_dim1_scheda_sec float
-- @columns n_dim2_scheda_sec float
-- @columns n_dim3_scheda_sec float
-- @columns fg_ricalcola tinyint
SELECT
       '*' AS c_magazzino,
       ast.c_scheda_secondaria AS c_scheda_secondaria,
       ges.c_griglia_magazzino AS c_griglia_magazzino,
       agm.c_articolo AS esiste_art_magazzino,
       ges.c_raggr_magazzino AS c_raggr_magazzino,
       ges.c_um_tecnica AS c_um_tecnica,
       ges.c_um_stoccaggio AS c_um_stoccaggio,
       ges.c_fattore_conversione AS c_fattore_conversione,
       acm.c_codice_magazzino AS c_codice_magazzino,
       acm.ds_estesa AS ds_estesa_art_mag,
       st2.c_famiglia AS c_famiglia_scheda_sec,
       st2.c_modello AS c_modello_scheda_sec,
       g.fg_apertura_magazzino AS fg_apertura_magazzino,
       ges.fg_coord_spaziale_1 AS fg_coord_spaziale_1,
       ges.fg_coord_spaziale_2 AS fg_coord_spaziale_2,
       ges.fg_coord_spaziale_3 AS fg_coord_spaziale_3,
       acm.fg_convalidato AS fg_convalidato,
       ast.n_id_gestionali AS n_id_gestionali,
       ast.fg_rotazione_misure AS fg_rotazione_misure,
       ges.n_dim1 AS n_dim1,
       ges.n_dim2 AS n_dim2,
       ges.n_dim3 AS n_dim3,
       st.n_dim_1 AS n_dim1_scheda,
       st.n_dim_2 AS n_dim2_scheda,
       st.n_dim_3 AS n_dim3_scheda,
       st2.n_dim_1 AS n_dim1_scheda_sec,
       st2.n_dim_2 AS n_dim2_scheda_sec,
       st2.n_dim_3 AS n_dim3_scheda_sec,
       ast.fg_ricalcola AS fg_ricalcola
  FROM art_generali g
  INNER JOIN articolo_scheda_tecnica ast
         ON ast.c_magazzino_ast = '*' AND ast.c_articolo = g.c_articolo AND ast.c_scheda = :c_scheda
  LEFT JOIN art_gestionali ges ON ges.n_id_interno = ast.n_id_gestionali
  LEFT JOIN art_gestionali_magazzino agm
         ON agm.c_articolo = g.c_articolo AND agm.c_scheda = COALESCE(NULLIF(ast.c_scheda_secondaria, ''), :c_scheda) AND agm.c_magazzino = '*'
  LEFT JOIN art_codici_magazzino_scheda acm ON acm.c_articolo = g.c_articolo AND acm.c_scheda = COALESCE(NULLIF(ast.c_scheda_secondaria, ''), :c_scheda)
  LEFT JOIN schede_tecniche st ON st.c_scheda = :c_scheda
  LEFT JOIN schede_tecniche st2 ON st2.c_scheda = ast.c_scheda_secondaria
 WHERE g.c_articolo = :c_articolo
GO

-- @procedure w9_sp_leggi_dati_mag_art_base
-- @params @c_articolo varchar(50), @c_scheda varchar(50), @c_magazzino varchar(50), @elemento_netro varchar(50)
-- @columns c_magazzino varchar(255)
-- @columns c_scheda_secondaria varchar(255)
-- @columns c_griglia_magazzino varchar(255)
-- @columns esiste_art_magazzino varchar(255)
-- @columns c_raggr_magazzino varchar(255)
-- @columns c_um_tecnica varchar(255)
-- @columns c_um_stoccaggio varchar(255)
-- @columns c_fattore_conversione varchar(255)
-- @columns c_codice_magazzino varchar(255)
-- @columns ds_estesa_art_mag varchar(255)
-- @columns c_famiglia_scheda_sec varchar(255)
-- @columns c_modello_scheda_sec varchar(255)
-- @columns fg_apertura_magazzino int
-- @columns fg_coord_spaziale_1 int
-- @columns fg_coord_spaziale_2 int
-- @columns fg_coord_spaziale_3 int
-- @columns fg_convalidato int
-- @columns n_id_gestionali int
-- @columns fg_rotazione_misure int
-- @columns n_dim1 float
-- @columns n_dim2 float
-- @columns n_dim3 float
-- @columns n_dim1_scheda float
-- @columns n_dim2_scheda float
-- @columns n_dim3_scheda float
-- @columns n_dim1_scheda_sec float
-- @columns n_dim2_scheda_sec float
-- @columns n_dim3_scheda_sec float
-- @columns fg_ricalcola tinyint
SELECT
       :c_magazzino AS c_magazzino,
       ast.c_scheda_secondaria AS c_scheda_secondaria,
       ges.c_griglia_magazzino AS c_griglia_magazzino,
       agm.c_articolo AS esiste_art_magazzino,
       ges.c_raggr_magazzino AS c_raggr_magazzino,
       ges.c_um_tecnica AS c_um_tecnica,
       ges.c_um_stoccaggio AS c_um_stoccaggio,
       ges.c_fattore_conversione AS c_fattore_conversione,
       acm.c_codice_magazzino AS c_codice_magazzino,
       acm.ds_estesa AS ds_estesa_art_mag,
       st2.c_famiglia AS c_famiglia_scheda_sec,
       st2.c_modello AS c_modello_scheda_sec,
       g.fg_apertura_magazzino AS fg_apertura_magazzino,
       ges.fg_coord_spaziale_1 AS fg_coord_spaziale_1,
       ges.fg_coord_spaziale_2 AS fg_coord_spaziale_2,
       ges.fg_coord_spaziale_3 AS fg_coord_spaziale_3,
       acm.fg_convalidato AS fg_convalidato,
       ast.n_id_gestionali AS n_id_gestionali,
       ast.fg_rotazione_misure AS fg_rotazione_misure,
       ges.n_dim1 AS n_dim1,
       ges.n_dim2 AS n_dim2,
       ges.n_dim3 AS n_dim3,
       st.n_dim_1 AS n_dim1_scheda,
       st.n_dim_2 AS n_dim2_scheda,
       st.n_dim_3 AS n_dim3_scheda,
       st2.n_dim_1 AS n_dim1_scheda_sec,
       st2.n_dim_2 AS n_dim2_scheda_sec,
       st2.n_dim_3 AS n_dim3_scheda_sec,
       ast.fg_ricalcola AS fg_ricalcola
  FROM art_generali g
  INNER JOIN articolo_scheda_tecnica ast
         ON ast.c_magazzino_ast = :c_magazzino AND ast.c_articolo = g.c_articolo AND ast.c_scheda = :c_scheda
  LEFT JOIN art_gestionali ges ON ges.n_id_interno = ast.n_id_gestionali
  LEFT JOIN art_gestionali_magazzino agm
         ON agm.c_articolo = g.c_articolo AND agm.c_scheda = COALESCE(NULLIF(ast.c_scheda_secondaria, ''), :c_scheda) AND agm.c_magazzino = :c_magazzino
  LEFT JOIN art_codici_magazzino_scheda acm ON acm.c_articolo = g.c_articolo AND acm.c_scheda = COALESCE(NULLIF(ast.c_scheda_secondaria, ''), :c_scheda)
  LEFT JOIN schede_tecniche st ON st.c_scheda = :c_scheda
  LEFT JOIN schede_tecniche st2 ON st2.c_scheda = ast.c_scheda_secondaria
 WHERE g.c_articolo = :c_articolo
GO

-- @procedure w9_sp_leggi_dati_articolo_atp
-- @params @c_articolo varchar(50), @c_scheda varchar(50), @elemento_netro varchar(50)
-- @columns c_magazzino varchar(255)
-- @columns c_scheda_secondaria varchar(255)
-- @columns c_griglia_magazzino varchar(255)
-- @columns esiste_art_magazzino varchar(255)
-- @columns c_raggr_magazzino varchar(255)
-- @columns c_um_tecnica varchar(255)
-- @columns c_um_stoccaggio varchar(255)
-- @columns c_fattore_conversione varchar(255)
-- @columns c_codice_magazzino varchar(255)
-- @columns ds_estesa_art_mag varchar(255)
-- @columns c_famiglia_scheda_sec varchar(255)
-- @columns c_modello_scheda_sec varchar(255)
-- @columns fg_apertura_magazzino int
-- @columns fg_coord_spaziale_1 int
-- @columns fg_coord_spaziale_2 int
-- @columns fg_coord_spaziale_3 int
-- @columns fg_convalidato int
-- @columns n_id_gestionali int
-- @columns fg_rotazione_misure int
-- @columns n_dim1 float
-- @columns n_dim2 float
-- @columns n_dim3 float
-- @columns n_dim1_scheda float
-- @columns n_dim2_scheda float
-- @columns n_dim3_scheda float
-- @columns n_dim1_scheda_sec float
-- @columns n_dim2_scheda_sec float
-- @columns n_dim3_scheda_sec float
-- @columns fg_ricalcola tinyint
-- @columns c_forma_periodo varchar(255)
-- @columns c_regola_app varchar(255)
-- @columns c_tipo_gestione varchar(255)
-- @columns c_regola_atp varchar(255)
-- @columns c_aggrega_magazzino varchar(255)
-- @columns fg_prodotto_finito int
-- @columns fg_tipo_calcolo_atp int
-- @columns fg_calcolo_atp int
-- @columns gg_lead_time int
-- @columns c_fornitore_abituale int
-- @columns gg_rilascio int
-- @columns gg_rilascio_bis int
-- @columns gg_rilascio_ter int
-- @columns fg_tipo_gg_rilascio int
-- @columns fg_cadenza_gg_rilascio int
-- @columns fg_provenienza_preferenziale int
-- @columns fg_usa_giac_logistica int
-- @columns fg_primo_gestito_montaggio int
-- @columns n_gg_lead_time_unitari float
-- @columns pc_sfrido float
-- @columns c_tipologia_art_ritiro varchar(255)
-- @columns gg_lead_time_pianificazione int
-- @columns gg_lead_time_controllo int
SELECT
       '*' AS c_magazzino,
       ast.c_scheda_secondaria AS c_scheda_secondaria,
       ges.c_griglia_magazzino AS c_griglia_magazzino,
       agm.c_articolo AS esiste_art_magazzino,
       ges.c_raggr_magazzino AS c_raggr_magazzino,
       ges.c_um_tecnica AS c_um_tecnica,
       ges.c_um_stoccaggio AS c_um_stoccaggio,
       ges.c_fattore_conversione AS c_fattore_conversione,
       acm.c_codice_magazzino AS c_codice_magazzino,
       acm.ds_estesa AS ds_estesa_art_mag,
       st2.c_famiglia AS c_famiglia_scheda_sec,
       st2.c_modello AS c_modello_scheda_sec,
       g.fg_apertura_magazzino AS fg_apertura_magazzino,
       ges.fg_coord_spaziale_1 AS fg_coord_spaziale_1,
       ges.fg_coord_spaziale_2 AS fg_coord_spaziale_2,
       ges.fg_coord_spaziale_3 AS fg_coord_spaziale_3,
       acm.fg_convalidato AS fg_convalidato,
       ast.n_id_gestionali AS n_id_gestionali,
       ast.fg_rotazione_misure AS fg_rotazione_misure,
       ges.n_dim1 AS n_dim1,
       ges.n_dim2 AS n_dim2,
       ges.n_dim3 AS n_dim3,
       st.n_dim_1 AS n_dim1_scheda,
       st.n_dim_2 AS n_dim2_scheda,
       st.n_dim_3 AS n_dim3_scheda,
       st2.n_dim_1 AS n_dim1_scheda_sec,
       st2.n_dim_2 AS n_dim2_scheda_sec,
       st2.n_dim_3 AS n_dim3_scheda_sec,
       ast.fg_ricalcola AS fg_ricalcola,
       ges.c_forma_periodo AS c_forma_periodo,
       ges.c_regola_app AS c_regola_app,
       ges.c_tipo_gestione AS c_tipo_gestione,
       ges.c_regola_atp AS c_regola_atp,
       ges.c_aggrega_magazzino AS c_aggrega_magazzino,
       g.fg_prodotto_finito AS fg_prodotto_finito,
       ges.fg_tipo_calcolo_atp AS fg_tipo_calcolo_atp,
       ges.fg_calcolo_atp AS fg_calcolo_atp,
       ges.gg_lead_time AS gg_lead_time,
       ges.c_fornitore_abituale AS c_fornitore_abituale,
       ges.gg_rilascio AS gg_rilascio,
       ges.gg_rilascio_bis AS gg_rilascio_bis,
       ges.gg_rilascio_ter AS gg_rilascio_ter,
       ges.fg_tipo_gg_rilascio AS fg_tipo_gg_rilascio,
       ges.fg_cadenza_gg_rilascio AS fg_cadenza_gg_rilascio,
       ges.fg_provenienza_preferenziale AS fg_provenienza_preferenziale,
       ges.fg_usa_giac_logistica AS fg_usa_giac_logistica,
       ges.fg_primo_gestito_montaggio AS fg_primo_gestito_montaggio,
       ges.n_gg_lead_time_unitari AS n_gg_lead_time_unitari,
       ges.pc_sfrido AS pc_sfrido,
       ges.c_tipologia_art_ritiro AS c_tipologia_art_ritiro,
       ges.gg_lead_time_pianificazione AS gg_lead_time_pianificazione,
       ges.gg_lead_time_controllo AS gg_lead_time_controllo
  FROM art_generali g
  INNER JOIN articolo_scheda_tecnica ast
         ON ast.c_magazzino_ast = '*' AND ast.c_articolo = g.c_articolo AND ast.c_scheda = :c_scheda
  LEFT JOIN art_gestionali ges ON ges.n_id_interno = ast.n_id_gestionali
  LEFT JOIN art_gestionali_magazzino agm
         ON agm.c_articolo = g.c_articolo AND agm.c_scheda = COALESCE(NULLIF(ast.c_scheda_secondaria, ''), :c_scheda) AND agm.c_magazzino = '*'
  LEFT JOIN art_codici_magazzino_scheda acm ON acm.c_articolo = g.c_articolo AND acm.c_scheda = COALESCE(NULLIF(ast.c_scheda_secondaria, ''), :c_scheda)
  LEFT JOIN schede_tecniche st ON st.c_scheda = :c_scheda
  LEFT JOIN schede_tecniche st2 ON st2.c_scheda = ast.c_scheda_secondaria
 WHERE g.c_articolo = :c_articolo
GO

-- @procedure w9_sp_leggi_dati_mag_art_atp
-- @params @c_articolo varchar(50), @c_scheda varchar(50), @c_magazzino varchar(50), @elemento_netro varchar(50)
-- @columns c_magazzino varchar(255)
-- @columns c_scheda_secondaria varchar(255)
-- @columns c_griglia_magazzino varchar(255)
-- @columns esiste_art_magazzino varchar(255)
-- @columns c_raggr_magazzino varchar(255)
-- @columns c_um_tecnica varchar(255)
-- @columns c_um_stoccaggio varchar(255)
-- @columns c_fattore_conversione varchar(255)
-- @columns c_codice_magazzino varchar(255)
-- @columns ds_estesa_art_mag varchar(255)
-- @columns c_famiglia_scheda_sec varchar(255)
-- @columns c_modello_scheda_sec varchar(255)
-- @columns fg_apertura_magazzino int
-- @columns fg_coord_spaziale_1 int
-- @columns fg_coord_spaziale_2 int
-- @columns fg_coord_spaziale_3 int
-- @columns fg_convalidato int
-- @columns n_id_gestionali int
-- @columns fg_rotazione_misure int
-- @columns n_dim1 float
-- @columns n_dim2 float
-- @columns n_dim3 float
-- @columns n_dim1_scheda float
-- @columns n_dim2_scheda float
-- @columns n_dim3_scheda float
-- @columns n_dim1_scheda_sec float
-- @columns n_dim2_scheda_sec float
-- @columns n_dim3_scheda_sec float
-- @columns fg_ricalcola tinyint
-- @columns c_forma_periodo varchar(255)
-- @columns c_regola_app varchar(255)
-- @columns c_tipo_gestione varchar(255)
-- @columns c_regola_atp varchar(255)
-- @columns c_aggrega_magazzino varchar(255)
-- @columns fg_prodotto_finito int
-- @columns fg_tipo_calcolo_atp int
-- @columns fg_calcolo_atp int
-- @columns gg_lead_time int
-- @columns c_fornitore_abituale int
-- @columns gg_rilascio int
-- @columns gg_rilascio_bis int
-- @columns gg_rilascio_ter int
-- @columns fg_tipo_gg_rilascio int
-- @columns fg_cadenza_gg_rilascio int
-- @columns fg_provenienza_preferenziale int
-- @columns fg_usa_giac_logistica int
-- @columns fg_primo_gestito_montaggio int
-- @columns n_gg_lead_time_unitari float
-- @columns pc_sfrido float
-- @columns c_tipologia_art_ritiro varchar(255)
-- @columns gg_lead_time_pianificazione int
-- @columns gg_lead_time_controllo int
SELECT
       :c_magazzino AS c_magazzino,
       ast.c_scheda_secondaria AS c_scheda_secondaria,
       ges.c_griglia_magazzino AS c_griglia_magazzino,
       agm.c_articolo AS esiste_art_magazzino,
       ges.c_raggr_magazzino AS c_raggr_magazzino,
       ges.c_um_tecnica AS c_um_tecnica,
       ges.c_um_stoccaggio AS c_um_stoccaggio,
       ges.c_fattore_conversione AS c_fattore_conversione,
       acm.c_codice_magazzino AS c_codice_magazzino,
       acm.ds_estesa AS ds_estesa_art_mag,
       st2.c_famiglia AS c_famiglia_scheda_sec,
       st2.c_modello AS c_modello_scheda_sec,
       g.fg_apertura_magazzino AS fg_apertura_magazzino,
       ges.fg_coord_spaziale_1 AS fg_coord_spaziale_1,
       ges.fg_coord_spaziale_2 AS fg_coord_spaziale_2,
       ges.fg_coord_spaziale_3 AS fg_coord_spaziale_3,
       acm.fg_convalidato AS fg_convalidato,
       ast.n_id_gestionali AS n_id_gestionali,
       ast.fg_rotazione_misure AS fg_rotazione_misure,
       ges.n_dim1 AS n_dim1,
       ges.n_dim2 AS n_dim2,
       ges.n_dim3 AS n_dim3,
       st.n_dim_1 AS n_dim1_scheda,
       st.n_dim_2 AS n_dim2_scheda,
       st.n_dim_3 AS n_dim3_scheda,
       st2.n_dim_1 AS n_dim1_scheda_sec,
       st2.n_dim_2 AS n_dim2_scheda_sec,
       st2.n_dim_3 AS n_dim3_scheda_sec,
       ast.fg_ricalcola AS fg_ricalcola,
       COALESCE(agm.c_forma_periodo, ges.c_forma_periodo) AS c_forma_periodo,
       COALESCE(agm.c_regola_app, ges.c_regola_app) AS c_regola_app,
       COALESCE(agm.c_tipo_gestione, ges.c_tipo_gestione) AS c_tipo_gestione,
       ges.c_regola_atp AS c_regola_atp,
       COALESCE(agm.c_aggrega_magazzino, ges.c_aggrega_magazzino) AS c_aggrega_magazzino,
       g.fg_prodotto_finito AS fg_prodotto_finito,
       COALESCE(agm.fg_tipo_calcolo_atp, ges.fg_tipo_calcolo_atp) AS fg_tipo_calcolo_atp,
       COALESCE(agm.fg_calcolo_atp, ges.fg_calcolo_atp) AS fg_calcolo_atp,
       COALESCE(agm.gg_lead_time, ges.gg_lead_time) AS gg_lead_time,
       COALESCE(agm.c_fornitore_abituale, ges.c_fornitore_abituale) AS c_fornitore_abituale,
       COALESCE(agm.gg_rilascio, ges.gg_rilascio) AS gg_rilascio,
       COALESCE(agm.gg_rilascio_bis, ges.gg_rilascio_bis) AS gg_rilascio_bis,
       COALESCE(agm.gg_rilascio_ter, ges.gg_rilascio_ter) AS gg_rilascio_ter,
       COALESCE(agm.fg_tipo_gg_rilascio, ges.fg_tipo_gg_rilascio) AS fg_tipo_gg_rilascio,
       COALESCE(agm.fg_cadenza_gg_rilascio, ges.fg_cadenza_gg_rilascio) AS fg_cadenza_gg_rilascio,
       COALESCE(agm.fg_provenienza_preferenziale, ges.fg_provenienza_preferenziale) AS fg_provenienza_preferenziale,
       COALESCE(agm.fg_usa_giac_logistica, ges.fg_usa_giac_logistica) AS fg_usa_giac_logistica,
       COALESCE(agm.fg_primo_gestito_montaggio, ges.fg_primo_gestito_montaggio) AS fg_primo_gestito_montaggio,
       COALESCE(agm.n_gg_lead_time_unitari, ges.n_gg_lead_time_unitari) AS n_gg_lead_time_unitari,
       COALESCE(agm.pc_sfrido, ges.pc_sfrido) AS pc_sfrido,
       COALESCE(agm.c_tipologia_art_ritiro, ges.c_tipologia_art_ritiro) AS c_tipologia_art_ritiro,
       COALESCE(agm.gg_lead_time_pianificazione, ges.gg_lead_time_pianificazione) AS gg_lead_time_pianificazione,
       COALESCE(agm.gg_lead_time_controllo, ges.gg_lead_time_controllo) AS gg_lead_time_controllo
  FROM art_generali g
  INNER JOIN articolo_scheda_tecnica ast
         ON ast.c_magazzino_ast = :c_magazzino AND ast.c_articolo = g.c_articolo AND ast.c_scheda = :c_scheda
  LEFT JOIN art_gestionali ges ON ges.n_id_interno = ast.n_id_gestionali
  LEFT JOIN art_gestionali_magazzino agm
         ON agm.c_articolo = g.c_articolo AND agm.c_scheda = COALESCE(NULLIF(ast.c_scheda_secondaria, ''), :c_scheda) AND agm.c_magazzino = :c_magazzino
  LEFT JOIN art_codici_magazzino_scheda acm ON acm.c_articolo = g.c_articolo AND acm.c_scheda = COALESCE(NULLIF(ast.c_scheda_secondaria, ''), :c_scheda)
  LEFT JOIN schede_tecniche st ON st.c_scheda = :c_scheda
  LEFT JOIN schede_tecniche st2 ON st2.c_scheda = ast.c_scheda_secondaria
 WHERE g.c_articolo = :c_articolo
GO

-- @procedure w9_sp_leggi_dati_articolo_mrp
-- @params @c_articolo varchar(50), @c_scheda varchar(50), @elemento_netro varchar(50)
-- @columns c_magazzino varchar(255)
-- @columns c_scheda_secondaria varchar(255)
-- @columns c_griglia_magazzino varchar(255)
-- @columns esiste_art_magazzino varchar(255)
-- @columns c_raggr_magazzino varchar(255)
-- @columns c_um_tecnica varchar(255)
-- @columns c_um_stoccaggio varchar(255)
-- @columns c_fattore_conversione varchar(255)
-- @columns c_codice_magazzino varchar(255)
-- @columns ds_estesa_art_mag varchar(255)
-- @columns c_famiglia_scheda_sec varchar(255)
-- @columns c_modello_scheda_sec varchar(255)
-- @columns fg_apertura_magazzino int
-- @columns fg_coord_spaziale_1 int
-- @columns fg_coord_spaziale_2 int
-- @columns fg_coord_spaziale_3 int
-- @columns fg_convalidato int
-- @columns n_id_gestionali int
-- @columns fg_rotazione_misure int
-- @columns n_dim1 float
-- @columns n_dim2 float
-- @columns n_dim3 float
-- @columns n_dim1_scheda float
-- @columns n_dim2_scheda float
-- @columns n_dim3_scheda float
-- @columns n_dim1_scheda_sec float
-- @columns n_dim2_scheda_sec float
-- @columns n_dim3_scheda_sec float
-- @columns fg_ricalcola tinyint
-- @columns c_um_fatturazione_acquisti varchar(255)
-- @columns c_forma_periodo varchar(255)
-- @columns c_regola_app varchar(255)
-- @columns c_tipo_gestione varchar(255)
-- @columns c_politica_pianificazione varchar(255)
-- @columns c_raggr_pianificazione varchar(255)
-- @columns c_pianificatore varchar(255)
-- @columns c_compratore varchar(255)
-- @columns ubicazione varchar(255)
-- @columns formula_gg_anticipo varchar(255)
-- @columns formula_gg_posticipo varchar(255)
-- @columns formula_sollecito varchar(255)
-- @columns c_aggrega_magazzino varchar(255)
-- @columns c_um_dimensioni varchar(255)
-- @columns c_centro_lavoro varchar(255)
-- @columns c_raggr_art_per_of varchar(255)
-- @columns fg_prodotto_finito int
-- @columns gg_lead_time int
-- @columns c_fornitore_abituale int
-- @columns gg_rilascio int
-- @columns gg_rilascio_bis int
-- @columns gg_rilascio_ter int
-- @columns fg_tipo_gg_rilascio int
-- @columns fg_cadenza_gg_rilascio int
-- @columns fg_provenienza_preferenziale int
-- @columns gg_orizzonte_pianificazione int
-- @columns gg_copertura int
-- @columns fg_politica_formazione_ordine int
-- @columns fg_calcolo_livello_riordino int
-- @columns fg_calcolo_scorta_sicurezza int
-- @columns gg_lead_time_sicurezza int
-- @columns gg_approvigionamento int
-- @columns fg_controllo_materiali int
-- @columns fg_gestione_previsioni int
-- @columns gg_orizzonte_previsioni int
-- @columns fg_partecipa_popolarita int
-- @columns fg_tipo_gestione_anticipo int
-- @columns gg_anticipo int
-- @columns fg_tipo_gestione_posticipo int
-- @columns gg_posticipo int
-- @columns fg_tipo_gestione_sollecito int
-- @columns gg_sollecito int
-- @columns gg_min_anticipo_per_messaggio int
-- @columns gg_min_posticipo_per_messaggio int
-- @columns fg_controllo_abbinamento int
-- @columns fg_usa_giac_logistica int
-- @columns fg_abbinabile int
-- @columns fg_acquista int
-- @columns n_gg_lead_time_unitari float
-- @columns pc_sfrido float
-- @columns n_lotto_economico float
-- @columns n_qta_multiplo float
-- @columns n_livello_minimo_riordino float
-- @columns gg_scorta_sicurezza float
-- @columns n_qta_minima_ordine float
-- @columns n_qta_massima_ordine float
-- @columns n_scorta_sicurezza float
-- @columns c_sigla_dim1 varchar(255)
-- @columns c_sigla_dim2 varchar(255)
-- @columns c_sigla_dim3 varchar(255)
-- @columns c_classe_semaforo varchar(255)
-- @columns c_tipologia_art_ritiro varchar(255)
-- @columns n_id_interno int
-- @columns gg_min_sollecito_per_messaggio int
-- @columns fg_um_in_mrp int
-- @columns gg_lead_time_pianificazione int
-- @columns gg_lead_time_controllo int
-- @columns fg_tipo_calcolo_semaforo int
SELECT
       '*' AS c_magazzino,
       ast.c_scheda_secondaria AS c_scheda_secondaria,
       ges.c_griglia_magazzino AS c_griglia_magazzino,
       agm.c_articolo AS esiste_art_magazzino,
       ges.c_raggr_magazzino AS c_raggr_magazzino,
       ges.c_um_tecnica AS c_um_tecnica,
       ges.c_um_stoccaggio AS c_um_stoccaggio,
       ges.c_fattore_conversione AS c_fattore_conversione,
       acm.c_codice_magazzino AS c_codice_magazzino,
       acm.ds_estesa AS ds_estesa_art_mag,
       st2.c_famiglia AS c_famiglia_scheda_sec,
       st2.c_modello AS c_modello_scheda_sec,
       g.fg_apertura_magazzino AS fg_apertura_magazzino,
       ges.fg_coord_spaziale_1 AS fg_coord_spaziale_1,
       ges.fg_coord_spaziale_2 AS fg_coord_spaziale_2,
       ges.fg_coord_spaziale_3 AS fg_coord_spaziale_3,
       acm.fg_convalidato AS fg_convalidato,
       ast.n_id_gestionali AS n_id_gestionali,
       ast.fg_rotazione_misure AS fg_rotazione_misure,
       ges.n_dim1 AS n_dim1,
       ges.n_dim2 AS n_dim2,
       ges.n_dim3 AS n_dim3,
       st.n_dim_1 AS n_dim1_scheda,
       st.n_dim_2 AS n_dim2_scheda,
       st.n_dim_3 AS n_dim3_scheda,
       st2.n_dim_1 AS n_dim1_scheda_sec,
       st2.n_dim_2 AS n_dim2_scheda_sec,
       st2.n_dim_3 AS n_dim3_scheda_sec,
       ast.fg_ricalcola AS fg_ricalcola,
       g.c_um_fatturazione_acquisti AS c_um_fatturazione_acquisti,
       ges.c_forma_periodo AS c_forma_periodo,
       ges.c_regola_app AS c_regola_app,
       ges.c_tipo_gestione AS c_tipo_gestione,
       ges.c_politica_pianificazione AS c_politica_pianificazione,
       ges.c_raggr_pianificazione AS c_raggr_pianificazione,
       g.c_pianificatore AS c_pianificatore,
       g.c_compratore AS c_compratore,
       ges.ubicazione AS ubicazione,
       ges.formula_gg_anticipo AS formula_gg_anticipo,
       ges.formula_gg_posticipo AS formula_gg_posticipo,
       ges.formula_sollecito AS formula_sollecito,
       ges.c_aggrega_magazzino AS c_aggrega_magazzino,
       ges.c_um_dimensioni AS c_um_dimensioni,
       ges.c_centro_lavoro AS c_centro_lavoro,
       ges.c_raggr_art_per_of AS c_raggr_art_per_of,
       g.fg_prodotto_finito AS fg_prodotto_finito,
       ges.gg_lead_time AS gg_lead_time,
       ges.c_fornitore_abituale AS c_fornitore_abituale,
       ges.gg_rilascio AS gg_rilascio,
       ges.gg_rilascio_bis AS gg_rilascio_bis,
       ges.gg_rilascio_ter AS gg_rilascio_ter,
       ges.fg_tipo_gg_rilascio AS fg_tipo_gg_rilascio,
       ges.fg_cadenza_gg_rilascio AS fg_cadenza_gg_rilascio,
       ges.fg_provenienza_preferenziale AS fg_provenienza_preferenziale,
       ges.gg_orizzonte_pianificazione AS gg_orizzonte_pianificazione,
       ges.gg_copertura AS gg_copertura,
       ges.fg_politica_formazione_ordine AS fg_politica_formazione_ordine,
       ges.fg_calcolo_livello_riordino AS fg_calcolo_livello_riordino,
       ges.fg_calcolo_scorta_sicurezza AS fg_calcolo_scorta_sicurezza,
       ges.gg_lead_time_sicurezza AS gg_lead_time_sicurezza,
       ges.gg_approvigionamento AS gg_approvigionamento,
       ges.fg_controllo_materiali AS fg_controllo_materiali,
       ges.fg_gestione_previsioni AS fg_gestione_previsioni,
       ges.gg_orizzonte_previsioni AS gg_orizzonte_previsioni,
       ges.fg_partecipa_popolarita AS fg_partecipa_popolarita,
       ges.fg_tipo_gestione_anticipo AS fg_tipo_gestione_anticipo,
       ges.gg_anticipo AS gg_anticipo,
       ges.fg_tipo_gestione_posticipo AS fg_tipo_gestione_posticipo,
       ges.gg_posticipo AS gg_posticipo,
       ges.fg_tipo_gestione_sollecito AS fg_tipo_gestione_sollecito,
       ges.gg_sollecito AS gg_sollecito,
       ges.gg_min_anticipo_per_messaggio AS gg_min_anticipo_per_messaggio,
       ges.gg_min_posticipo_per_messaggio AS gg_min_posticipo_per_messaggio,
       ges.fg_controllo_abbinamento AS fg_controllo_abbinamento,
       ges.fg_usa_giac_logistica AS fg_usa_giac_logistica,
       ges.fg_abbinabile AS fg_abbinabile,
       ges.fg_acquista AS fg_acquista,
       ges.n_gg_lead_time_unitari AS n_gg_lead_time_unitari,
       ges.pc_sfrido AS pc_sfrido,
       ges.n_lotto_economico AS n_lotto_economico,
       ges.n_qta_multiplo AS n_qta_multiplo,
       ges.n_livello_minimo_riordino AS n_livello_minimo_riordino,
       ges.gg_scorta_sicurezza AS gg_scorta_sicurezza,
       ges.n_qta_minima_ordine AS n_qta_minima_ordine,
       ges.n_qta_massima_ordine AS n_qta_massima_ordine,
       ges.n_scorta_sicurezza AS n_scorta_sicurezza,
       g.c_sigla_dim1 AS c_sigla_dim1,
       g.c_sigla_dim2 AS c_sigla_dim2,
       g.c_sigla_dim3 AS c_sigla_dim3,
       ges.c_classe_semaforo AS c_classe_semaforo,
       ges.c_tipologia_art_ritiro AS c_tipologia_art_ritiro,
       ges.n_id_interno AS n_id_interno,
       ges.gg_min_sollecito_per_messaggio AS gg_min_sollecito_per_messaggio,
       ges.fg_um_in_mrp AS fg_um_in_mrp,
       ges.gg_lead_time_pianificazione AS gg_lead_time_pianificazione,
       ges.gg_lead_time_controllo AS gg_lead_time_controllo,
       ges.fg_tipo_calcolo_semaforo AS fg_tipo_calcolo_semaforo
  FROM art_generali g
  INNER JOIN articolo_scheda_tecnica ast
         ON ast.c_magazzino_ast = '*' AND ast.c_articolo = g.c_articolo AND ast.c_scheda = :c_scheda
  LEFT JOIN art_gestionali ges ON ges.n_id_interno = ast.n_id_gestionali
  LEFT JOIN art_gestionali_magazzino agm
         ON agm.c_articolo = g.c_articolo AND agm.c_scheda = COALESCE(NULLIF(ast.c_scheda_secondaria, ''), :c_scheda) AND agm.c_magazzino = '*'
  LEFT JOIN art_codici_magazzino_scheda acm ON acm.c_articolo = g.c_articolo AND acm.c_scheda = COALESCE(NULLIF(ast.c_scheda_secondaria, ''), :c_scheda)
  LEFT JOIN schede_tecniche st ON st.c_scheda = :c_scheda
  LEFT JOIN schede_tecniche st2 ON st2.c_scheda = ast.c_scheda_secondaria
 WHERE g.c_articolo = :c_articolo
GO

-- @procedure w9_sp_leggi_dati_mag_art_mrp
-- @params @c_articolo varchar(50), @c_scheda varchar(50), @c_magazzino varchar(50), @elemento_netro varchar(50)
-- @columns c_magazzino varchar(255)
-- @columns c_scheda_secondaria varchar(255)
-- @columns c_griglia_magazzino varchar(255)
-- @columns esiste_art_magazzino varchar(255)
-- @columns c_raggr_magazzino varchar(255)
-- @columns c_um_tecnica varchar(255)
-- @columns c_um_stoccaggio varchar(255)
-- @columns c_fattore_conversione varchar(255)
-- @columns c_codice_magazzino varchar(255)
-- @columns ds_estesa_art_mag varchar(255)
-- @columns c_famiglia_scheda_sec varchar(255)
-- @columns c_modello_scheda_sec varchar(255)
-- @columns fg_apertura_magazzino int
-- @columns fg_coord_spaziale_1 int
-- @columns fg_coord_spaziale_2 int
-- @columns fg_coord_spaziale_3 int
-- @columns fg_convalidato int
-- @columns n_id_gestionali int
-- @columns fg_rotazione_misure int
-- @columns n_dim1 float
-- @columns n_dim2 float
-- @columns n_dim3 float
-- @columns n_dim1_scheda float
-- @columns n_dim2_scheda float
-- @columns n_dim3_scheda float
-- @columns n_dim1_scheda_sec float
-- @columns n_dim2_scheda_sec float
-- @columns n_dim3_scheda_sec float
-- @columns fg_ricalcola tinyint
-- @columns c_um_fatturazione_acquisti varchar(255)
-- @columns c_forma_periodo varchar(255)
-- @columns c_regola_app varchar(255)
-- @columns c_tipo_gestione varchar(255)
-- @columns c_politica_pianificazione varchar(255)
-- @columns c_raggr_pianificazione varchar(255)
-- @columns c_pianificatore varchar(255)
-- @columns c_compratore varchar(255)
-- @columns ubicazione varchar(255)
-- @columns formula_gg_anticipo varchar(255)
-- @columns formula_gg_posticipo varchar(255)
-- @columns formula_sollecito varchar(255)
-- @columns c_aggrega_magazzino varchar(255)
-- @columns c_um_dimensioni varchar(255)
-- @columns c_centro_lavoro varchar(255)
-- @columns c_raggr_art_per_of varchar(255)
-- @columns fg_prodotto_finito int
-- @columns gg_lead_time int
-- @columns c_fornitore_abituale int
-- @columns gg_rilascio int
-- @columns gg_rilascio_bis int
-- @columns gg_rilascio_ter int
-- @columns fg_tipo_gg_rilascio int
-- @columns fg_cadenza_gg_rilascio int
-- @columns fg_provenienza_preferenziale int
-- @columns gg_orizzonte_pianificazione int
-- @columns gg_copertura int
-- @columns fg_politica_formazione_ordine int
-- @columns fg_calcolo_livello_riordino int
-- @columns fg_calcolo_scorta_sicurezza int
-- @columns gg_lead_time_sicurezza int
-- @columns gg_approvigionamento int
-- @columns fg_controllo_materiali int
-- @columns fg_gestione_previsioni int
-- @columns gg_orizzonte_previsioni int
-- @columns fg_partecipa_popolarita int
-- @columns fg_tipo_gestione_anticipo int
-- @columns gg_anticipo int
-- @columns fg_tipo_gestione_posticipo int
-- @columns gg_posticipo int
-- @columns fg_tipo_gestione_sollecito int
-- @columns gg_sollecito int
-- @columns gg_min_anticipo_per_messaggio int
-- @columns gg_min_posticipo_per_messaggio int
-- @columns fg_controllo_abbinamento int
-- @columns fg_usa_giac_logistica int
-- @columns fg_abbinabile int
-- @columns fg_acquista int
-- @columns n_gg_lead_time_unitari float
-- @columns pc_sfrido float
-- @columns n_lotto_economico float
-- @columns n_qta_multiplo float
-- @columns n_livello_minimo_riordino float
-- @columns gg_scorta_sicurezza float
-- @columns n_qta_minima_ordine float
-- @columns n_qta_massima_ordine float
-- @columns n_scorta_sicurezza float
-- @columns c_sigla_dim1 varchar(255)
-- @columns c_sigla_dim2 varchar(255)
-- @columns c_sigla_dim3 varchar(255)
-- @columns c_classe_semaforo varchar(255)
-- @columns c_tipologia_art_ritiro varchar(255)
-- @columns n_id_interno int
-- @columns gg_min_sollecito_per_messaggio int
-- @columns fg_um_in_mrp int
-- @columns gg_lead_time_pianificazione int
-- @columns gg_lead_time_controllo int
-- @columns fg_tipo_calcolo_semaforo int
SELECT
       :c_magazzino AS c_magazzino,
       ast.c_scheda_secondaria AS c_scheda_secondaria,
       ges.c_griglia_magazzino AS c_griglia_magazzino,
       agm.c_articolo AS esiste_art_magazzino,
       ges.c_raggr_magazzino AS c_raggr_magazzino,
       ges.c_um_tecnica AS c_um_tecnica,
       ges.c_um_stoccaggio AS c_um_stoccaggio,
       ges.c_fattore_conversione AS c_fattore_conversione,
       acm.c_codice_magazzino AS c_codice_magazzino,
       acm.ds_estesa AS ds_estesa_art_mag,
       st2.c_famiglia AS c_famiglia_scheda_sec,
       st2.c_modello AS c_modello_scheda_sec,
       g.fg_apertura_magazzino AS fg_apertura_magazzino,
       ges.fg_coord_spaziale_1 AS fg_coord_spaziale_1,
       ges.fg_coord_spaziale_2 AS fg_coord_spaziale_2,
       ges.fg_coord_spaziale_3 AS fg_coord_spaziale_3,
       acm.fg_convalidato AS fg_convalidato,
       ast.n_id_gestionali AS n_id_gestionali,
       ast.fg_rotazione_misure AS fg_rotazione_misure,
       ges.n_dim1 AS n_dim1,
       ges.n_dim2 AS n_dim2,
       ges.n_dim3 AS n_dim3,
       st.n_dim_1 AS n_dim1_scheda,
       st.n_dim_2 AS n_dim2_scheda,
       st.n_dim_3 AS n_dim3_scheda,
       st2.n_dim_1 AS n_dim1_scheda_sec,
       st2.n_dim_2 AS n_dim2_scheda_sec,
       st2.n_dim_3 AS n_dim3_scheda_sec,
       ast.fg_ricalcola AS fg_ricalcola,
       g.c_um_fatturazione_acquisti AS c_um_fatturazione_acquisti,
       COALESCE(agm.c_forma_periodo, ges.c_forma_periodo) AS c_forma_periodo,
       COALESCE(agm.c_regola_app, ges.c_regola_app) AS c_regola_app,
       COALESCE(agm.c_tipo_gestione, ges.c_tipo_gestione) AS c_tipo_gestione,
       COALESCE(agm.c_politica_pianificazione, ges.c_politica_pianificazione) AS c_politica_pianificazione,
       ges.c_raggr_pianificazione AS c_raggr_pianificazione,
       COALESCE(agm.c_pianificatore, g.c_pianificatore) AS c_pianificatore,
       COALESCE(agm.c_compratore, g.c_compratore) AS c_compratore,
       COALESCE(agm.ubicazione, ges.ubicazione) AS ubicazione,
       COALESCE(agm.formula_gg_anticipo, ges.formula_gg_anticipo) AS formula_gg_anticipo,
       COALESCE(agm.formula_gg_posticipo, ges.formula_gg_posticipo) AS formula_gg_posticipo,
       COALESCE(agm.formula_sollecito, ges.formula_sollecito) AS formula_sollecito,
       COALESCE(agm.c_aggrega_magazzino, ges.c_aggrega_magazzino) AS c_aggrega_magazzino,
       ges.c_um_dimensioni AS c_um_dimensioni,
       COALESCE(agm.c_centro_lavoro, ges.c_centro_lavoro) AS c_centro_lavoro,
       ges.c_raggr_art_per_of AS c_raggr_art_per_of,
       g.fg_prodotto_finito AS fg_prodotto_finito,
       COALESCE(agm.gg_lead_time, ges.gg_lead_time) AS gg_lead_time,
       COALESCE(agm.c_fornitore_abituale, ges.c_fornitore_abituale) AS c_fornitore_abituale,
       COALESCE(agm.gg_rilascio, ges.gg_rilascio) AS gg_rilascio,
       COALESCE(agm.gg_rilascio_bis, ges.gg_rilascio_bis) AS gg_rilascio_bis,
       COALESCE(agm.gg_rilascio_ter, ges.gg_rilascio_ter) AS gg_rilascio_ter,
       COALESCE(agm.fg_tipo_gg_rilascio, ges.fg_tipo_gg_rilascio) AS fg_tipo_gg_rilascio,
       COALESCE(agm.fg_cadenza_gg_rilascio, ges.fg_cadenza_gg_rilascio) AS fg_cadenza_gg_rilascio,
       COALESCE(agm.fg_provenienza_preferenziale, ges.fg_provenienza_preferenziale) AS fg_provenienza_preferenziale,
       COALESCE(agm.gg_orizzonte_pianificazione, ges.gg_orizzonte_pianificazione) AS gg_orizzonte_pianificazione,
       COALESCE(agm.gg_copertura, ges.gg_copertura) AS gg_copertura,
       COALESCE(agm.fg_politica_formazione_ordine, ges.fg_politica_formazione_ordine) AS fg_politica_formazione_ordine,
       COALESCE(agm.fg_calcolo_livello_riordino, ges.fg_calcolo_livello_riordino) AS fg_calcolo_livello_riordino,
       COALESCE(agm.fg_calcolo_scorta_sicurezza, ges.fg_calcolo_scorta_sicurezza) AS fg_calcolo_scorta_sicurezza,
       COALESCE(agm.gg_lead_time_sicurezza, ges.gg_lead_time_sicurezza) AS gg_lead_time_sicurezza,
       COALESCE(agm.gg_approvvigionamento, ges.gg_approvigionamento) AS gg_approvigionamento,
       COALESCE(agm.fg_controllo_materiali, ges.fg_controllo_materiali) AS fg_controllo_materiali,
       COALESCE(agm.fg_gestione_previsioni, ges.fg_gestione_previsioni) AS fg_gestione_previsioni,
       COALESCE(agm.gg_orizzonte_previsioni, ges.gg_orizzonte_previsioni) AS gg_orizzonte_previsioni,
       COALESCE(agm.fg_partecipa_popolarita, ges.fg_partecipa_popolarita) AS fg_partecipa_popolarita,
       COALESCE(agm.fg_tipo_gestione_anticipo, ges.fg_tipo_gestione_anticipo) AS fg_tipo_gestione_anticipo,
       COALESCE(agm.gg_anticipo, ges.gg_anticipo) AS gg_anticipo,
       COALESCE(agm.fg_tipo_gestione_posticipo, ges.fg_tipo_gestione_posticipo) AS fg_tipo_gestione_posticipo,
       COALESCE(agm.gg_posticipo, ges.gg_posticipo) AS gg_posticipo,
       COALESCE(agm.fg_tipo_gestione_sollecito, ges.fg_tipo_gestione_sollecito) AS fg_tipo_gestione_sollecito,
       COALESCE(agm.gg_sollecito, ges.gg_sollecito) AS gg_sollecito,
       COALESCE(agm.gg_min_anticipo_per_messaggio, ges.gg_min_anticipo_per_messaggio) AS gg_min_anticipo_per_messaggio,
       COALESCE(agm.gg_min_posticipo_per_messaggio, ges.gg_min_posticipo_per_messaggio) AS gg_min_posticipo_per_messaggio,
       COALESCE(agm.fg_controllo_abbinamento, ges.fg_controllo_abbinamento) AS fg_controllo_abbinamento,
       COALESCE(agm.fg_usa_giac_logistica, ges.fg_usa_giac_logistica) AS fg_usa_giac_logistica,
       COALESCE(agm.fg_abbinabile, ges.fg_abbinabile) AS fg_abbinabile,
       ges.fg_acquista AS fg_acquista,
       COALESCE(agm.n_gg_lead_time_unitari, ges.n_gg_lead_time_unitari) AS n_gg_lead_time_unitari,
       COALESCE(agm.pc_sfrido, ges.pc_sfrido) AS pc_sfrido,
       COALESCE(agm.n_lotto_economico, ges.n_lotto_economico) AS n_lotto_economico,
       COALESCE(agm.n_qta_multiplo, ges.n_qta_multiplo) AS n_qta_multiplo,
       COALESCE(agm.n_livello_minimo_riordino, ges.n_livello_minimo_riordino) AS n_livello_minimo_riordino,
       COALESCE(agm.gg_scorta_sicurezza, ges.gg_scorta_sicurezza) AS gg_scorta_sicurezza,
       COALESCE(agm.n_qta_minima_ordine, ges.n_qta_minima_ordine) AS n_qta_minima_ordine,
       COALESCE(agm.n_qta_massima_ordine, ges.n_qta_massima_ordine) AS n_qta_massima_ordine,
       COALESCE(agm.n_scorta_sicurezza, ges.n_scorta_sicurezza) AS n_scorta_sicurezza,
       g.c_sigla_dim1 AS c_sigla_dim1,
       g.c_sigla_dim2 AS c_sigla_dim2,
       g.c_sigla_dim3 AS c_sigla_dim3,
       COALESCE(agm.c_classe_semaforo, ges.c_classe_semaforo) AS c_classe_semaforo,
       COALESCE(agm.c_tipologia_art_ritiro, ges.c_tipologia_art_ritiro) AS c_tipologia_art_ritiro,
       ges.n_id_interno AS n_id_interno,
       COALESCE(agm.gg_min_sollecito_per_messaggio, ges.gg_min_sollecito_per_messaggio) AS gg_min_sollecito_per_messaggio,
       COALESCE(agm.fg_um_in_mrp, ges.fg_um_in_mrp) AS fg_um_in_mrp,
       COALESCE(agm.gg_lead_time_pianificazione, ges.gg_lead_time_pianificazione) AS gg_lead_time_pianificazione,
       COALESCE(agm.gg_lead_time_controllo, ges.gg_lead_time_controllo) AS gg_lead_time_controllo,
       COALESCE(agm.fg_tipo_calcolo_semaforo, ges.fg_tipo_calcolo_semaforo) AS fg_tipo_calcolo_semaforo
  FROM art_generali g
  INNER JOIN articolo_scheda_tecnica ast
         ON ast.c_magazzino_ast = :c_magazzino AND ast.c_articolo = g.c_articolo AND ast.c_scheda = :c_scheda
  LEFT JOIN art_gestionali ges ON ges.n_id_interno = ast.n_id_gestionali
  LEFT JOIN art_gestionali_magazzino agm
         ON agm.c_articolo = g.c_articolo AND agm.c_scheda = COALESCE(NULLIF(ast.c_scheda_secondaria, ''), :c_scheda) AND agm.c_magazzino = :c_magazzino
  LEFT JOIN art_codici_magazzino_scheda acm ON acm.c_articolo = g.c_articolo AND acm.c_scheda = COALESCE(NULLIF(ast.c_scheda_secondaria, ''), :c_scheda)
  LEFT JOIN schede_tecniche st ON st.c_scheda = :c_scheda
  LEFT JOIN schede_tecniche st2 ON st2.c_scheda = ast.c_scheda_secondaria
 WHERE g.c_articolo = :c_articolo
GO

-- @procedure w9_sp_leggi_dati_articolo_esp
-- @params @c_articolo varchar(50), @c_scheda varchar(50), @elemento_netro varchar(50)
-- @columns c_magazzino varchar(255)
-- @columns c_scheda_secondaria varchar(255)
-- @columns c_griglia_magazzino varchar(255)
-- @columns esiste_art_magazzino varchar(255)
-- @columns c_raggr_magazzino varchar(255)
-- @columns c_um_tecnica varchar(255)
-- @columns c_um_stoccaggio varchar(255)
-- @columns c_fattore_conversione varchar(255)
-- @columns c_codice_magazzino varchar(255)
-- @columns ds_estesa_art_mag varchar(255)
-- @columns c_famiglia_scheda_sec varchar(255)
-- @columns c_modello_scheda_sec varchar(255)
-- @columns fg_apertura_magazzino int
-- @columns fg_coord_spaziale_1 int
-- @columns fg_coord_spaziale_2 int
-- @columns fg_coord_spaziale_3 int
-- @columns fg_convalidato int
-- @columns n_id_gestionali int
-- @columns fg_rotazione_misure int
-- @columns n_dim1 float
-- @columns n_dim2 float
-- @columns n_dim3 float
-- @columns n_dim1_scheda float
-- @columns n_dim2_scheda float
-- @columns n_dim3_scheda float
-- @columns n_dim1_scheda_sec float
-- @columns n_dim2_scheda_sec float
-- @columns n_dim3_scheda_sec float
-- @columns fg_ricalcola tinyint
-- @columns c_griglia_varianti varchar(255)
-- @columns c_tipo_collo varchar(255)
-- @columns c_centro_montaggio varchar(255)
-- @columns c_distinta_riferimento varchar(255)
-- @columns c_scheda_distinta varchar(255)
-- @columns c_um_dimensioni varchar(255)
-- @columns SDim1Gs varchar(255)
-- @columns SDim2Gs varchar(255)
-- @columns SDim3Gs varchar(255)
-- @columns c_centro_lavoro varchar(255)
-- @columns c_raggr_art_tempo varchar(255)
-- @columns radice varchar(255)
-- @columns c_categoria_preferenziale varchar(255)
-- @columns c_categoria_preferenziale_1 varchar(255)
-- @columns annullato int
-- @columns fg_articolo_phantom int
-- @columns fg_multilivello int
-- @columns fg_calcolo_prezzo_vendita int
-- @columns fg_articolo_alias int
-- @columns fg_e_collo int
-- @columns fg_global_atp int
-- @columns fg_provenienza_preferenziale int
-- @columns fg_primo_gestito_montaggio int
-- @columns fg_coord_venatura_1 int
-- @columns fg_coord_venatura_2 int
-- @columns fg_coord_venatura_3 int
-- @columns n_dim1_min float
-- @columns n_dim2_min float
-- @columns n_dim3_min float
-- @columns n_passo_taglio float
-- @columns n_dim1_max float
-- @columns n_dim2_max float
-- @columns n_dim3_max float
-- @columns pc_sfrido float
-- @columns radice_gestionale varchar(255)
-- @columns c_tipologia_articolo varchar(255)
-- @columns fg_distinta_riferimento int
-- @columns fg_riga_ordine_in_esploso int
SELECT
       '*' AS c_magazzino,
       ast.c_scheda_secondaria AS c_scheda_secondaria,
       ges.c_griglia_magazzino AS c_griglia_magazzino,
       agm.c_articolo AS esiste_art_magazzino,
       ges.c_raggr_magazzino AS c_raggr_magazzino,
       ges.c_um_tecnica AS c_um_tecnica,
       ges.c_um_stoccaggio AS c_um_stoccaggio,
       ges.c_fattore_conversione AS c_fattore_conversione,
       acm.c_codice_magazzino AS c_codice_magazzino,
       acm.ds_estesa AS ds_estesa_art_mag,
       st2.c_famiglia AS c_famiglia_scheda_sec,
       st2.c_modello AS c_modello_scheda_sec,
       g.fg_apertura_magazzino AS fg_apertura_magazzino,
       ges.fg_coord_spaziale_1 AS fg_coord_spaziale_1,
       ges.fg_coord_spaziale_2 AS fg_coord_spaziale_2,
       ges.fg_coord_spaziale_3 AS fg_coord_spaziale_3,
       acm.fg_convalidato AS fg_convalidato,
       ast.n_id_gestionali AS n_id_gestionali,
       ast.fg_rotazione_misure AS fg_rotazione_misure,
       ges.n_dim1 AS n_dim1,
       ges.n_dim2 AS n_dim2,
       ges.n_dim3 AS n_dim3,
       st.n_dim_1 AS n_dim1_scheda,
       st.n_dim_2 AS n_dim2_scheda,
       st.n_dim_3 AS n_dim3_scheda,
       st2.n_dim_1 AS n_dim1_scheda_sec,
       st2.n_dim_2 AS n_dim2_scheda_sec,
       st2.n_dim_3 AS n_dim3_scheda_sec,
       ast.fg_ricalcola AS fg_ricalcola,
       g.ds_estesa AS ds_estesa,
       g.ds_aggiuntiva AS ds_aggiuntiva,
       g.c_griglia_varianti AS c_griglia_varianti,
       g.c_tipo_collo AS c_tipo_collo,
       g.c_centro_montaggio AS c_centro_montaggio,
       ges.c_distinta_riferimento AS c_distinta_riferimento,
       ges.c_scheda_distinta AS c_scheda_distinta,
       ges.c_um_dimensioni AS c_um_dimensioni,
       ges.SDim1Gs AS SDim1Gs,
       ges.SDim2Gs AS SDim2Gs,
       ges.SDim3Gs AS SDim3Gs,
       ges.c_centro_lavoro AS c_centro_lavoro,
       ges.c_raggr_art_tempo AS c_raggr_art_tempo,
       g.radice AS radice,
       g.c_categoria_preferenziale AS c_categoria_preferenziale,
       g.c_categoria_preferenziale_1 AS c_categoria_preferenziale_1,
       g.annullato AS annullato,
       g.fg_articolo_phantom AS fg_articolo_phantom,
       g.fg_multilivello AS fg_multilivello,
       g.fg_calcolo_prezzo_vendita AS fg_calcolo_prezzo_vendita,
       g.fg_articolo_alias AS fg_articolo_alias,
       g.fg_e_collo AS fg_e_collo,
       ges.fg_global_atp AS fg_global_atp,
       ges.fg_provenienza_preferenziale AS fg_provenienza_preferenziale,
       ges.fg_primo_gestito_montaggio AS fg_primo_gestito_montaggio,
       ges.fg_coord_venatura_1 AS fg_coord_venatura_1,
       ges.fg_coord_venatura_2 AS fg_coord_venatura_2,
       ges.fg_coord_venatura_3 AS fg_coord_venatura_3,
       ges.n_dim1_min AS n_dim1_min,
       ges.n_dim2_min AS n_dim2_min,
       ges.n_dim3_min AS n_dim3_min,
       ges.n_passo_taglio AS n_passo_taglio,
       ges.n_dim1_max AS n_dim1_max,
       ges.n_dim2_max AS n_dim2_max,
       ges.n_dim3_max AS n_dim3_max,
       ges.pc_sfrido AS pc_sfrido,
       g.radice_gestionale AS radice_gestionale,
       g.c_tipologia_articolo AS c_tipologia_articolo,
       g.fg_distinta_riferimento AS fg_distinta_riferimento,
       g.fg_riga_ordine_in_esploso AS fg_riga_ordine_in_esploso
  FROM art_generali g
  INNER JOIN articolo_scheda_tecnica ast
         ON ast.c_magazzino_ast = '*' AND ast.c_articolo = g.c_articolo AND ast.c_scheda = :c_scheda
  LEFT JOIN art_gestionali ges ON ges.n_id_interno = ast.n_id_gestionali
  LEFT JOIN art_gestionali_magazzino agm
         ON agm.c_articolo = g.c_articolo AND agm.c_scheda = COALESCE(NULLIF(ast.c_scheda_secondaria, ''), :c_scheda) AND agm.c_magazzino = '*'
  LEFT JOIN art_codici_magazzino_scheda acm ON acm.c_articolo = g.c_articolo AND acm.c_scheda = COALESCE(NULLIF(ast.c_scheda_secondaria, ''), :c_scheda)
  LEFT JOIN schede_tecniche st ON st.c_scheda = :c_scheda
  LEFT JOIN schede_tecniche st2 ON st2.c_scheda = ast.c_scheda_secondaria
 WHERE g.c_articolo = :c_articolo
GO

-- @procedure w9_sp_leggi_dati_mag_art_esp
-- @params @c_articolo varchar(50), @c_scheda varchar(50), @c_magazzino varchar(50), @elemento_netro varchar(50)
-- @columns c_magazzino varchar(255)
-- @columns c_scheda_secondaria varchar(255)
-- @columns c_griglia_magazzino varchar(255)
-- @columns esiste_art_magazzino varchar(255)
-- @columns c_raggr_magazzino varchar(255)
-- @columns c_um_tecnica varchar(255)
-- @columns c_um_stoccaggio varchar(255)
-- @columns c_fattore_conversione varchar(255)
-- @columns c_codice_magazzino varchar(255)
-- @columns ds_estesa_art_mag varchar(255)
-- @columns c_famiglia_scheda_sec varchar(255)
-- @columns c_modello_scheda_sec varchar(255)
-- @columns fg_apertura_magazzino int
-- @columns fg_coord_spaziale_1 int
-- @columns fg_coord_spaziale_2 int
-- @columns fg_coord_spaziale_3 int
-- @columns fg_convalidato int
-- @columns n_id_gestionali int
-- @columns fg_rotazione_misure int
-- @columns n_dim1 float
-- @columns n_dim2 float
-- @columns n_dim3 float
-- @columns n_dim1_scheda float
-- @columns n_dim2_scheda float
-- @columns n_dim3_scheda float
-- @columns n_dim1_scheda_sec float
-- @columns n_dim2_scheda_sec float
-- @columns n_dim3_scheda_sec float
-- @columns fg_ricalcola tinyint
-- @columns c_griglia_varianti varchar(255)
-- @columns c_tipo_collo varchar(255)
-- @columns c_centro_montaggio varchar(255)
-- @columns c_distinta_riferimento varchar(255)
-- @columns c_scheda_distinta varchar(255)
-- @columns c_um_dimensioni varchar(255)
-- @columns SDim1Gs varchar(255)
-- @columns SDim2Gs varchar(255)
-- @columns SDim3Gs varchar(255)
-- @columns c_centro_lavoro varchar(255)
-- @columns c_raggr_art_tempo varchar(255)
-- @columns radice varchar(255)
-- @columns c_categoria_preferenziale varchar(255)
-- @columns c_categoria_preferenziale_1 varchar(255)
-- @columns annullato int
-- @columns fg_articolo_phantom int
-- @columns fg_multilivello int
-- @columns fg_calcolo_prezzo_vendita int
-- @columns fg_articolo_alias int
-- @columns fg_e_collo int
-- @columns fg_global_atp int
-- @columns fg_provenienza_preferenziale int
-- @columns fg_primo_gestito_montaggio int
-- @columns fg_coord_venatura_1 int
-- @columns fg_coord_venatura_2 int
-- @columns fg_coord_venatura_3 int
-- @columns n_dim1_min float
-- @columns n_dim2_min float
-- @columns n_dim3_min float
-- @columns n_passo_taglio float
-- @columns n_dim1_max float
-- @columns n_dim2_max float
-- @columns n_dim3_max float
-- @columns pc_sfrido float
-- @columns radice_gestionale varchar(255)
-- @columns c_tipologia_articolo varchar(255)
-- @columns fg_distinta_riferimento int
-- @columns fg_riga_ordine_in_esploso int
SELECT
       :c_magazzino AS c_magazzino,
       ast.c_scheda_secondaria AS c_scheda_secondaria,
       ges.c_griglia_magazzino AS c_griglia_magazzino,
       agm.c_articolo AS esiste_art_magazzino,
       ges.c_raggr_magazzino AS c_raggr_magazzino,
       ges.c_um_tecnica AS c_um_tecnica,
       ges.c_um_stoccaggio AS c_um_stoccaggio,
       ges.c_fattore_conversione AS c_fattore_conversione,
       acm.c_codice_magazzino AS c_codice_magazzino,
       acm.ds_estesa AS ds_estesa_art_mag,
       st2.c_famiglia AS c_famiglia_scheda_sec,
       st2.c_modello AS c_modello_scheda_sec,
       g.fg_apertura_magazzino AS fg_apertura_magazzino,
       ges.fg_coord_spaziale_1 AS fg_coord_spaziale_1,
       ges.fg_coord_spaziale_2 AS fg_coord_spaziale_2,
       ges.fg_coord_spaziale_3 AS fg_coord_spaziale_3,
       acm.fg_convalidato AS fg_convalidato,
       ast.n_id_gestionali AS n_id_gestionali,
       ast.fg_rotazione_misure AS fg_rotazione_misure,
       ges.n_dim1 AS n_dim1,
       ges.n_dim2 AS n_dim2,
       ges.n_dim3 AS n_dim3,
       st.n_dim_1 AS n_dim1_scheda,
       st.n_dim_2 AS n_dim2_scheda,
       st.n_dim_3 AS n_dim3_scheda,
       st2.n_dim_1 AS n_dim1_scheda_sec,
       st2.n_dim_2 AS n_dim2_scheda_sec,
       st2.n_dim_3 AS n_dim3_scheda_sec,
       ast.fg_ricalcola AS fg_ricalcola,
       g.ds_estesa AS ds_estesa,
       g.ds_aggiuntiva AS ds_aggiuntiva,
       g.c_griglia_varianti AS c_griglia_varianti,
       g.c_tipo_collo AS c_tipo_collo,
       g.c_centro_montaggio AS c_centro_montaggio,
       ges.c_distinta_riferimento AS c_distinta_riferimento,
       ges.c_scheda_distinta AS c_scheda_distinta,
       ges.c_um_dimensioni AS c_um_dimensioni,
       ges.SDim1Gs AS SDim1Gs,
       ges.SDim2Gs AS SDim2Gs,
       ges.SDim3Gs AS SDim3Gs,
       COALESCE(agm.c_centro_lavoro, ges.c_centro_lavoro) AS c_centro_lavoro,
       ges.c_raggr_art_tempo AS c_raggr_art_tempo,
       g.radice AS radice,
       g.c_categoria_preferenziale AS c_categoria_preferenziale,
       g.c_categoria_preferenziale_1 AS c_categoria_preferenziale_1,
       g.annullato AS annullato,
       g.fg_articolo_phantom AS fg_articolo_phantom,
       g.fg_multilivello AS fg_multilivello,
       g.fg_calcolo_prezzo_vendita AS fg_calcolo_prezzo_vendita,
       g.fg_articolo_alias AS fg_articolo_alias,
       g.fg_e_collo AS fg_e_collo,
       ges.fg_global_atp AS fg_global_atp,
       COALESCE(agm.fg_provenienza_preferenziale, ges.fg_provenienza_preferenziale) AS fg_provenienza_preferenziale,
       COALESCE(agm.fg_primo_gestito_montaggio, ges.fg_primo_gestito_montaggio) AS fg_primo_gestito_montaggio,
       COALESCE(agm.fg_coord_venatura_1, ges.fg_coord_venatura_1) AS fg_coord_venatura_1,
       COALESCE(agm.fg_coord_venatura_2, ges.fg_coord_venatura_2) AS fg_coord_venatura_2,
       COALESCE(agm.fg_coord_venatura_3, ges.fg_coord_venatura_3) AS fg_coord_venatura_3,
       ges.n_dim1_min AS n_dim1_min,
       ges.n_dim2_min AS n_dim2_min,
       ges.n_dim3_min AS n_dim3_min,
       ges.n_passo_taglio AS n_passo_taglio,
       ges.n_dim1_max AS n_dim1_max,
       ges.n_dim2_max AS n_dim2_max,
       ges.n_dim3_max AS n_dim3_max,
       COALESCE(agm.pc_sfrido, ges.pc_sfrido) AS pc_sfrido,
       g.radice_gestionale AS radice_gestionale,
       g.c_tipologia_articolo AS c_tipologia_articolo,
       g.fg_distinta_riferimento AS fg_distinta_riferimento,
       g.fg_riga_ordine_in_esploso AS fg_riga_ordine_in_esploso
  FROM art_generali g
  INNER JOIN articolo_scheda_tecnica ast
         ON ast.c_magazzino_ast = :c_magazzino AND ast.c_articolo = g.c_articolo AND ast.c_scheda = :c_scheda
  LEFT JOIN art_gestionali ges ON ges.n_id_interno = ast.n_id_gestionali
  LEFT JOIN art_gestionali_magazzino agm
         ON agm.c_articolo = g.c_articolo AND agm.c_scheda = COALESCE(NULLIF(ast.c_scheda_secondaria, ''), :c_scheda) AND agm.c_magazzino = :c_magazzino
  LEFT JOIN art_codici_magazzino_scheda acm ON acm.c_articolo = g.c_articolo AND acm.c_scheda = COALESCE(NULLIF(ast.c_scheda_secondaria, ''), :c_scheda)
  LEFT JOIN schede_tecniche st ON st.c_scheda = :c_scheda
  LEFT JOIN schede_tecniche st2 ON st2.c_scheda = ast.c_scheda_secondaria
 WHERE g.c_articolo = :c_articolo
GO

-- @procedure w9_sp_leggi_dati_articolo_mag
-- @params @c_articolo varchar(50), @c_scheda varchar(50), @elemento_netro varchar(50)
-- @columns c_magazzino varchar(255)
-- @columns c_scheda_secondaria varchar(255)
-- @columns c_griglia_magazzino varchar(255)
-- @columns esiste_art_magazzino varchar(255)
-- @columns c_raggr_magazzino varchar(255)
-- @columns c_um_tecnica varchar(255)
-- @columns c_um_stoccaggio varchar(255)
-- @columns c_fattore_conversione varchar(255)
-- @columns c_codice_magazzino varchar(255)
-- @columns ds_estesa_art_mag varchar(255)
-- @columns c_famiglia_scheda_sec varchar(255)
-- @columns c_modello_scheda_sec varchar(255)
-- @columns fg_apertura_magazzino int
-- @columns fg_coord_spaziale_1 int
-- @columns fg_coord_spaziale_2 int
-- @columns fg_coord_spaziale_3 int
-- @columns fg_convalidato int
-- @columns n_id_gestionali int
-- @columns fg_rotazione_misure int
-- @columns n_dim1 float
-- @columns n_dim2 float
-- @columns n_dim3 float
-- @columns n_dim1_scheda float
-- @columns n_dim2_scheda float
-- @columns n_dim3_scheda float
-- @columns n_dim1_scheda_sec float
-- @columns n_dim2_scheda_sec float
-- @columns n_dim3_scheda_sec float
-- @columns fg_ricalcola tinyint
-- @columns c_tipo_gestione varchar(255)
-- @columns fg_prodotto_finito int
-- @columns fg_articolo_phantom int
-- @columns fg_movimenta_magazzino int
-- @columns fg_gestito_da_logistica int
-- @columns fg_prelievo_logistica int
-- @columns fg_provenienza_preferenziale int
-- @columns fg_primo_gestito_montaggio int
-- @columns fg_creazione_mto_in_chiusura int
SELECT
       '*' AS c_magazzino,
       ast.c_scheda_secondaria AS c_scheda_secondaria,
       ges.c_griglia_magazzino AS c_griglia_magazzino,
       agm.c_articolo AS esiste_art_magazzino,
       ges.c_raggr_magazzino AS c_raggr_magazzino,
       ges.c_um_tecnica AS c_um_tecnica,
       ges.c_um_stoccaggio AS c_um_stoccaggio,
       ges.c_fattore_conversione AS c_fattore_conversione,
       acm.c_codice_magazzino AS c_codice_magazzino,
       acm.ds_estesa AS ds_estesa_art_mag,
       st2.c_famiglia AS c_famiglia_scheda_sec,
       st2.c_modello AS c_modello_scheda_sec,
       g.fg_apertura_magazzino AS fg_apertura_magazzino,
       ges.fg_coord_spaziale_1 AS fg_coord_spaziale_1,
       ges.fg_coord_spaziale_2 AS fg_coord_spaziale_2,
       ges.fg_coord_spaziale_3 AS fg_coord_spaziale_3,
       acm.fg_convalidato AS fg_convalidato,
       ast.n_id_gestionali AS n_id_gestionali,
       ast.fg_rotazione_misure AS fg_rotazione_misure,
       ges.n_dim1 AS n_dim1,
       ges.n_dim2 AS n_dim2,
       ges.n_dim3 AS n_dim3,
       st.n_dim_1 AS n_dim1_scheda,
       st.n_dim_2 AS n_dim2_scheda,
       st.n_dim_3 AS n_dim3_scheda,
       st2.n_dim_1 AS n_dim1_scheda_sec,
       st2.n_dim_2 AS n_dim2_scheda_sec,
       st2.n_dim_3 AS n_dim3_scheda_sec,
       ast.fg_ricalcola AS fg_ricalcola,
       ges.c_tipo_gestione AS c_tipo_gestione,
       g.fg_prodotto_finito AS fg_prodotto_finito,
       g.fg_articolo_phantom AS fg_articolo_phantom,
       ges.fg_movimenta_magazzino AS fg_movimenta_magazzino,
       ges.fg_gestito_da_logistica AS fg_gestito_da_logistica,
       ges.fg_prelievo_logistica AS fg_prelievo_logistica,
       ges.fg_provenienza_preferenziale AS fg_provenienza_preferenziale,
       ges.fg_primo_gestito_montaggio AS fg_primo_gestito_montaggio,
       ges.fg_creazione_mto_in_chiusura AS fg_creazione_mto_in_chiusura
  FROM art_generali g
  INNER JOIN articolo_scheda_tecnica ast
         ON ast.c_magazzino_ast = '*' AND ast.c_articolo = g.c_articolo AND ast.c_scheda = :c_scheda
  LEFT JOIN art_gestionali ges ON ges.n_id_interno = ast.n_id_gestionali
  LEFT JOIN art_gestionali_magazzino agm
         ON agm.c_articolo = g.c_articolo AND agm.c_scheda = COALESCE(NULLIF(ast.c_scheda_secondaria, ''), :c_scheda) AND agm.c_magazzino = '*'
  LEFT JOIN art_codici_magazzino_scheda acm ON acm.c_articolo = g.c_articolo AND acm.c_scheda = COALESCE(NULLIF(ast.c_scheda_secondaria, ''), :c_scheda)
  LEFT JOIN schede_tecniche st ON st.c_scheda = :c_scheda
  LEFT JOIN schede_tecniche st2 ON st2.c_scheda = ast.c_scheda_secondaria
 WHERE g.c_articolo = :c_articolo
GO

-- @procedure w9_sp_leggi_dati_mag_art_mag
-- @params @c_articolo varchar(50), @c_scheda varchar(50), @c_magazzino varchar(50), @elemento_netro varchar(50)
-- @columns c_magazzino varchar(255)
-- @columns c_scheda_secondaria varchar(255)
-- @columns c_griglia_magazzino varchar(255)
-- @columns esiste_art_magazzino varchar(255)
-- @columns c_raggr_magazzino varchar(255)
-- @columns c_um_tecnica varchar(255)
-- @columns c_um_stoccaggio varchar(255)
-- @columns c_fattore_conversione varchar(255)
-- @columns c_codice_magazzino varchar(255)
-- @columns ds_estesa_art_mag varchar(255)
-- @columns c_famiglia_scheda_sec varchar(255)
-- @columns c_modello_scheda_sec varchar(255)
-- @columns fg_apertura_magazzino int
-- @columns fg_coord_spaziale_1 int
-- @columns fg_coord_spaziale_2 int
-- @columns fg_coord_spaziale_3 int
-- @columns fg_convalidato int
-- @columns n_id_gestionali int
-- @columns fg_rotazione_misure int
-- @columns n_dim1 float
-- @columns n_dim2 float
-- @columns n_dim3 float
-- @columns n_dim1_scheda float
-- @columns n_dim2_scheda float
-- @columns n_dim3_scheda float
-- @columns n_dim1_scheda_sec float
-- @columns n_dim2_scheda_sec float
-- @columns n_dim3_scheda_sec float
-- @columns fg_ricalcola tinyint
-- @columns c_tipo_gestione varchar(255)
-- @columns fg_prodotto_finito int
-- @columns fg_articolo_phantom int
-- @columns fg_movimenta_magazzino int
-- @columns fg_gestito_da_logistica int
-- @columns fg_prelievo_logistica int
-- @columns fg_provenienza_preferenziale int
-- @columns fg_primo_gestito_montaggio int
-- @columns fg_creazione_mto_in_chiusura int
SELECT
       :c_magazzino AS c_magazzino,
       ast.c_scheda_secondaria AS c_scheda_secondaria,
       ges.c_griglia_magazzino AS c_griglia_magazzino,
       agm.c_articolo AS esiste_art_magazzino,
       ges.c_raggr_magazzino AS c_raggr_magazzino,
       ges.c_um_tecnica AS c_um_tecnica,
       ges.c_um_stoccaggio AS c_um_stoccaggio,
       ges.c_fattore_conversione AS c_fattore_conversione,
       acm.c_codice_magazzino AS c_codice_magazzino,
       acm.ds_estesa AS ds_estesa_art_mag,
       st2.c_famiglia AS c_famiglia_scheda_sec,
       st2.c_modello AS c_modello_scheda_sec,
       g.fg_apertura_magazzino AS fg_apertura_magazzino,
       ges.fg_coord_spaziale_1 AS fg_coord_spaziale_1,
       ges.fg_coord_spaziale_2 AS fg_coord_spaziale_2,
       ges.fg_coord_spaziale_3 AS fg_coord_spaziale_3,
       acm.fg_convalidato AS fg_convalidato,
       ast.n_id_gestionali AS n_id_gestionali,
       ast.fg_rotazione_misure AS fg_rotazione_misure,
       ges.n_dim1 AS n_dim1,
       ges.n_dim2 AS n_dim2,
       ges.n_dim3 AS n_dim3,
       st.n_dim_1 AS n_dim1_scheda,
       st.n_dim_2 AS n_dim2_scheda,
       st.n_dim_3 AS n_dim3_scheda,
       st2.n_dim_1 AS n_dim1_scheda_sec,
       st2.n_dim_2 AS n_dim2_scheda_sec,
       st2.n_dim_3 AS n_dim3_scheda_sec,
       ast.fg_ricalcola AS fg_ricalcola,
       COALESCE(agm.c_tipo_gestione, ges.c_tipo_gestione) AS c_tipo_gestione,
       g.fg_prodotto_finito AS fg_prodotto_finito,
       g.fg_articolo_phantom AS fg_articolo_phantom,
       COALESCE(agm.fg_movimenta_magazzino, ges.fg_movimenta_magazzino) AS fg_movimenta_magazzino,
       COALESCE(agm.fg_gestito_da_logistica, ges.fg_gestito_da_logistica) AS fg_gestito_da_logistica,
       COALESCE(agm.fg_prelievo_logistica, ges.fg_prelievo_logistica) AS fg_prelievo_logistica,
       COALESCE(agm.fg_provenienza_preferenziale, ges.fg_provenienza_preferenziale) AS fg_provenienza_preferenziale,
       COALESCE(agm.fg_primo_gestito_montaggio, ges.fg_primo_gestito_montaggio) AS fg_primo_gestito_montaggio,
       COALESCE(agm.fg_creazione_mto_in_chiusura, ges.fg_creazione_mto_in_chiusura) AS fg_creazione_mto_in_chiusura
  FROM art_generali g
  INNER JOIN articolo_scheda_tecnica ast
         ON ast.c_magazzino_ast = :c_magazzino AND ast.c_articolo = g.c_articolo AND ast.c_scheda = :c_scheda
  LEFT JOIN art_gestionali ges ON ges.n_id_interno = ast.n_id_gestionali
  LEFT JOIN art_gestionali_magazzino agm
         ON agm.c_articolo = g.c_articolo AND agm.c_scheda = COALESCE(NULLIF(ast.c_scheda_secondaria, ''), :c_scheda) AND agm.c_magazzino = :c_magazzino
  LEFT JOIN art_codici_magazzino_scheda acm ON acm.c_articolo = g.c_articolo AND acm.c_scheda = COALESCE(NULLIF(ast.c_scheda_secondaria, ''), :c_scheda)
  LEFT JOIN schede_tecniche st ON st.c_scheda = :c_scheda
  LEFT JOIN schede_tecniche st2 ON st2.c_scheda = ast.c_scheda_secondaria
 WHERE g.c_articolo = :c_articolo
GO

-- @procedure w9_sp_leggi_dati_articolo_ord
-- @params @c_articolo varchar(50), @c_scheda varchar(50), @elemento_netro varchar(50)
-- @columns c_magazzino varchar(255)
-- @columns c_scheda_secondaria varchar(255)
-- @columns c_griglia_magazzino varchar(255)
-- @columns esiste_art_magazzino varchar(255)
-- @columns c_raggr_magazzino varchar(255)
-- @columns c_um_tecnica varchar(255)
-- @columns c_um_stoccaggio varchar(255)
-- @columns c_fattore_conversione varchar(255)
-- @columns c_codice_magazzino varchar(255)
-- @columns ds_estesa_art_mag varchar(255)
-- @columns c_famiglia_scheda_sec varchar(255)
-- @columns c_modello_scheda_sec varchar(255)
-- @columns fg_apertura_magazzino int
-- @columns fg_coord_spaziale_1 int
-- @columns fg_coord_spaziale_2 int
-- @columns fg_coord_spaziale_3 int
-- @columns fg_convalidato int
-- @columns n_id_gestionali int
-- @columns fg_rotazione_misure int
-- @columns n_dim1 float
-- @columns n_dim2 float
-- @columns n_dim3 float
-- @columns n_dim1_scheda float
-- @columns n_dim2_scheda float
-- @columns n_dim3_scheda float
-- @columns n_dim1_scheda_sec float
-- @columns n_dim2_scheda_sec float
-- @columns n_dim3_scheda_sec float
-- @columns fg_ricalcola tinyint
-- @columns c_griglia_varianti varchar(255)
-- @columns ds_estesa varchar(255)
-- @columns ds_aggiuntiva varchar(255)
-- @columns c_iva varchar(255)
-- @columns c_um_fatturazione varchar(255)
-- @columns c_um_fatturazione_acquisti varchar(255)
-- @columns c_um_peso varchar(255)
-- @columns c_um_volume varchar(255)
-- @columns c_um_dimensioni varchar(255)
-- @columns SDim1Gs varchar(255)
-- @columns SDim2Gs varchar(255)
-- @columns SDim3Gs varchar(255)
-- @columns ds_aggiuntiva_gestionale varchar(255)
-- @columns c_centro_lavoro varchar(255)
-- @columns c_ubicazione_predefinita_entrata varchar(255)
-- @columns c_politica_pianificazione varchar(255)
-- @columns c_tipo_gestione varchar(255)
-- @columns c_famiglia_scheda varchar(255)
-- @columns c_modello_scheda varchar(255)
-- @columns c_centro_montaggio varchar(255)
-- @columns c_tipo_collo varchar(255)
-- @columns c_raggr_articolo varchar(255)
-- @columns c_linea varchar(255)
-- @columns c_categoria_spedizione varchar(255)
-- @columns c_info_acquisti_1 varchar(255)
-- @columns c_info_acquisti_2 varchar(255)
-- @columns fg_dim_obbligatoria1 int
-- @columns fg_dim_obbligatoria2 int
-- @columns fg_dim_obbligatoria3 int
-- @columns fg_acquista int
-- @columns c_fornitore_abituale int
-- @columns fg_matricola int
-- @columns fg_provenienza_preferenziale int
-- @columns fg_gestito_da_logistica int
-- @columns gg_orizzonte_pianificazione int
-- @columns fg_raggr_import_grafica int
-- @columns fg_e_collo int
-- @columns fg_calcolo_prezzo_vendita int
-- @columns fg_non_scontato int
-- @columns fg_esente_ddt int
-- @columns fg_esente_fattura int
-- @columns fg_escludi_da_provvigioni int
-- @columns fg_multilivello int
-- @columns fg_collificazione_unitaria int
-- @columns fg_invio_fornitore int
-- @columns n_peso_netto float
-- @columns n_peso_lordo float
-- @columns n_volume float
-- @columns n_dim1_min float
-- @columns n_dim2_min float
-- @columns n_dim3_min float
-- @columns n_dim1_max float
-- @columns n_dim2_max float
-- @columns n_dim3_max float
-- @columns n_qta_per_collo float
-- @columns n_passo_taglio float
-- @columns n_info_acquisti_3 float
-- @columns c_raggr_listino_fornitori varchar(255)
-- @columns c_verifica_prezzo varchar(255)
SELECT
       '*' AS c_magazzino,
       ast.c_scheda_secondaria AS c_scheda_secondaria,
       ges.c_griglia_magazzino AS c_griglia_magazzino,
       agm.c_articolo AS esiste_art_magazzino,
       ges.c_raggr_magazzino AS c_raggr_magazzino,
       ges.c_um_tecnica AS c_um_tecnica,
       ges.c_um_stoccaggio AS c_um_stoccaggio,
       ges.c_fattore_conversione AS c_fattore_conversione,
       acm.c_codice_magazzino AS c_codice_magazzino,
       acm.ds_estesa AS ds_estesa_art_mag,
       st2.c_famiglia AS c_famiglia_scheda_sec,
       st2.c_modello AS c_modello_scheda_sec,
       g.fg_apertura_magazzino AS fg_apertura_magazzino,
       ges.fg_coord_spaziale_1 AS fg_coord_spaziale_1,
       ges.fg_coord_spaziale_2 AS fg_coord_spaziale_2,
       ges.fg_coord_spaziale_3 AS fg_coord_spaziale_3,
       acm.fg_convalidato AS fg_convalidato,
       ast.n_id_gestionali AS n_id_gestionali,
       ast.fg_rotazione_misure AS fg_rotazione_misure,
       ges.n_dim1 AS n_dim1,
       ges.n_dim2 AS n_dim2,
       ges.n_dim3 AS n_dim3,
       st.n_dim_1 AS n_dim1_scheda,
       st.n_dim_2 AS n_dim2_scheda,
       st.n_dim_3 AS n_dim3_scheda,
       st2.n_dim_1 AS n_dim1_scheda_sec,
       st2.n_dim_2 AS n_dim2_scheda_sec,
       st2.n_dim_3 AS n_dim3_scheda_sec,
       ast.fg_ricalcola AS fg_ricalcola,
       g.c_griglia_varianti AS c_griglia_varianti,
       g.ds_estesa AS ds_estesa,
       g.ds_aggiuntiva AS ds_aggiuntiva,
       g.c_iva AS c_iva,
       g.c_um_fatturazione AS c_um_fatturazione,
       g.c_um_fatturazione_acquisti AS c_um_fatturazione_acquisti,
       g.c_um_peso AS c_um_peso,
       g.c_um_volume AS c_um_volume,
       ges.c_um_dimensioni AS c_um_dimensioni,
       ges.SDim1Gs AS SDim1Gs,
       ges.SDim2Gs AS SDim2Gs,
       ges.SDim3Gs AS SDim3Gs,
       ges.ds_aggiuntiva_gestionale AS ds_aggiuntiva_gestionale,
       ges.c_centro_lavoro AS c_centro_lavoro,
       ges.c_ubicazione_predefinita_entrata AS c_ubicazione_predefinita_entrata,
       ges.c_politica_pianificazione AS c_politica_pianificazione,
       ges.c_tipo_gestione AS c_tipo_gestione,
       st.c_famiglia AS c_famiglia_scheda,
       st.c_modello AS c_modello_scheda,
       g.c_centro_montaggio AS c_centro_montaggio,
       g.c_tipo_collo AS c_tipo_collo,
       g.c_raggr_articolo AS c_raggr_articolo,
       g.c_linea AS c_linea,
       g.c_categoria_spedizione AS c_categoria_spedizione,
       ges.c_info_acquisti_1 AS c_info_acquisti_1,
       ges.c_info_acquisti_2 AS c_info_acquisti_2,
       ges.fg_dim_obbligatoria1 AS fg_dim_obbligatoria1,
       ges.fg_dim_obbligatoria2 AS fg_dim_obbligatoria2,
       ges.fg_dim_obbligatoria3 AS fg_dim_obbligatoria3,
       ges.fg_acquista AS fg_acquista,
       ges.c_fornitore_abituale AS c_fornitore_abituale,
       ges.fg_matricola AS fg_matricola,
       ges.fg_provenienza_preferenziale AS fg_provenienza_preferenziale,
       ges.fg_gestito_da_logistica AS fg_gestito_da_logistica,
       ges.gg_orizzonte_pianificazione AS gg_orizzonte_pianificazione,
       ges.fg_raggr_import_grafica AS fg_raggr_import_grafica,
       g.fg_e_collo AS fg_e_collo,
       g.fg_calcolo_prezzo_vendita AS fg_calcolo_prezzo_vendita,
       g.fg_non_scontato AS fg_non_scontato,
       g.fg_esente_ddt AS fg_esente_ddt,
       g.fg_esente_fattura AS fg_esente_fattura,
       g.fg_escludi_da_provvigioni AS fg_escludi_da_provvigioni,
       g.fg_multilivello AS fg_multilivello,
       g.fg_collificazione_unitaria AS fg_collificazione_unitaria,
       ges.fg_invio_fornitore AS fg_invio_fornitore,
       g.n_peso_netto AS n_peso_netto,
       g.n_peso_lordo AS n_peso_lordo,
       g.n_volume AS n_volume,
       ges.n_dim1_min AS n_dim1_min,
       ges.n_dim2_min AS n_dim2_min,
       ges.n_dim3_min AS n_dim3_min,
       ges.n_dim1_max AS n_dim1_max,
       ges.n_dim2_max AS n_dim2_max,
       ges.n_dim3_max AS n_dim3_max,
       g.n_qta_per_collo AS n_qta_per_collo,
       ges.n_passo_taglio AS n_passo_taglio,
       ges.n_info_acquisti_3 AS n_info_acquisti_3,
       ges.c_raggr_listino_fornitori AS c_raggr_listino_fornitori,
       g.c_verifica_prezzo AS c_verifica_prezzo
  FROM art_generali g
  INNER JOIN articolo_scheda_tecnica ast
         ON ast.c_magazzino_ast = '*' AND ast.c_articolo = g.c_articolo AND ast.c_scheda = :c_scheda
  LEFT JOIN art_gestionali ges ON ges.n_id_interno = ast.n_id_gestionali
  LEFT JOIN art_gestionali_magazzino agm
         ON agm.c_articolo = g.c_articolo AND agm.c_scheda = COALESCE(NULLIF(ast.c_scheda_secondaria, ''), :c_scheda) AND agm.c_magazzino = '*'
  LEFT JOIN art_codici_magazzino_scheda acm ON acm.c_articolo = g.c_articolo AND acm.c_scheda = COALESCE(NULLIF(ast.c_scheda_secondaria, ''), :c_scheda)
  LEFT JOIN schede_tecniche st ON st.c_scheda = :c_scheda
  LEFT JOIN schede_tecniche st2 ON st2.c_scheda = ast.c_scheda_secondaria
 WHERE g.c_articolo = :c_articolo
GO

-- @procedure w9_sp_leggi_dati_mag_art_ord
-- @params @c_articolo varchar(50), @c_scheda varchar(50), @c_magazzino varchar(50), @elemento_netro varchar(50)
-- @columns c_magazzino varchar(255)
-- @columns c_scheda_secondaria varchar(255)
-- @columns c_griglia_magazzino varchar(255)
-- @columns esiste_art_magazzino varchar(255)
-- @columns c_raggr_magazzino varchar(255)
-- @columns c_um_tecnica varchar(255)
-- @columns c_um_stoccaggio varchar(255)
-- @columns c_fattore_conversione varchar(255)
-- @columns c_codice_magazzino varchar(255)
-- @columns ds_estesa_art_mag varchar(255)
-- @columns c_famiglia_scheda_sec varchar(255)
-- @columns c_modello_scheda_sec varchar(255)
-- @columns fg_apertura_magazzino int
-- @columns fg_coord_spaziale_1 int
-- @columns fg_coord_spaziale_2 int
-- @columns fg_coord_spaziale_3 int
-- @columns fg_convalidato int
-- @columns n_id_gestionali int
-- @columns fg_rotazione_misure int
-- @columns n_dim1 float
-- @columns n_dim2 float
-- @columns n_dim3 float
-- @columns n_dim1_scheda float
-- @columns n_dim2_scheda float
-- @columns n_dim3_scheda float
-- @columns n_dim1_scheda_sec float
-- @columns n_dim2_scheda_sec float
-- @columns n_dim3_scheda_sec float
-- @columns fg_ricalcola tinyint
-- @columns c_griglia_varianti varchar(255)
-- @columns ds_estesa varchar(255)
-- @columns ds_aggiuntiva varchar(255)
-- @columns c_iva varchar(255)
-- @columns c_um_fatturazione varchar(255)
-- @columns c_um_fatturazione_acquisti varchar(255)
-- @columns c_um_peso varchar(255)
-- @columns c_um_volume varchar(255)
-- @columns c_um_dimensioni varchar(255)
-- @columns SDim1Gs varchar(255)
-- @columns SDim2Gs varchar(255)
-- @columns SDim3Gs varchar(255)
-- @columns ds_aggiuntiva_gestionale varchar(255)
-- @columns c_centro_lavoro varchar(255)
-- @columns c_ubicazione_predefinita_entrata varchar(255)
-- @columns c_politica_pianificazione varchar(255)
-- @columns c_tipo_gestione varchar(255)
-- @columns c_famiglia_scheda varchar(255)
-- @columns c_modello_scheda varchar(255)
-- @columns c_centro_montaggio varchar(255)
-- @columns c_tipo_collo varchar(255)
-- @columns c_raggr_articolo varchar(255)
-- @columns c_linea varchar(255)
-- @columns c_categoria_spedizione varchar(255)
-- @columns c_info_acquisti_1 varchar(255)
-- @columns c_info_acquisti_2 varchar(255)
-- @columns fg_dim_obbligatoria1 int
-- @columns fg_dim_obbligatoria2 int
-- @columns fg_dim_obbligatoria3 int
-- @columns fg_acquista int
-- @columns c_fornitore_abituale int
-- @columns fg_matricola int
-- @columns fg_provenienza_preferenziale int
-- @columns fg_gestito_da_logistica int
-- @columns gg_orizzonte_pianificazione int
-- @columns fg_raggr_import_grafica int
-- @columns fg_e_collo int
-- @columns fg_calcolo_prezzo_vendita int
-- @columns fg_non_scontato int
-- @columns fg_esente_ddt int
-- @columns fg_esente_fattura int
-- @columns fg_escludi_da_provvigioni int
-- @columns fg_multilivello int
-- @columns fg_collificazione_unitaria int
-- @columns fg_invio_fornitore int
-- @columns n_peso_netto float
-- @columns n_peso_lordo float
-- @columns n_volume float
-- @columns n_dim1_min float
-- @columns n_dim2_min float
-- @columns n_dim3_min float
-- @columns n_dim1_max float
-- @columns n_dim2_max float
-- @columns n_dim3_max float
-- @columns n_qta_per_collo float
-- @columns n_passo_taglio float
-- @columns n_info_acquisti_3 float
-- @columns c_raggr_listino_fornitori varchar(255)
-- @columns c_verifica_prezzo varchar(255)
SELECT
       :c_magazzino AS c_magazzino,
       ast.c_scheda_secondaria AS c_scheda_secondaria,
       ges.c_griglia_magazzino AS c_griglia_magazzino,
       agm.c_articolo AS esiste_art_magazzino,
       ges.c_raggr_magazzino AS c_raggr_magazzino,
       ges.c_um_tecnica AS c_um_tecnica,
       ges.c_um_stoccaggio AS c_um_stoccaggio,
       ges.c_fattore_conversione AS c_fattore_conversione,
       acm.c_codice_magazzino AS c_codice_magazzino,
       acm.ds_estesa AS ds_estesa_art_mag,
       st2.c_famiglia AS c_famiglia_scheda_sec,
       st2.c_modello AS c_modello_scheda_sec,
       g.fg_apertura_magazzino AS fg_apertura_magazzino,
       ges.fg_coord_spaziale_1 AS fg_coord_spaziale_1,
       ges.fg_coord_spaziale_2 AS fg_coord_spaziale_2,
       ges.fg_coord_spaziale_3 AS fg_coord_spaziale_3,
       acm.fg_convalidato AS fg_convalidato,
       ast.n_id_gestionali AS n_id_gestionali,
       ast.fg_rotazione_misure AS fg_rotazione_misure,
       ges.n_dim1 AS n_dim1,
       ges.n_dim2 AS n_dim2,
       ges.n_dim3 AS n_dim3,
       st.n_dim_1 AS n_dim1_scheda,
       st.n_dim_2 AS n_dim2_scheda,
       st.n_dim_3 AS n_dim3_scheda,
       st2.n_dim_1 AS n_dim1_scheda_sec,
       st2.n_dim_2 AS n_dim2_scheda_sec,
       st2.n_dim_3 AS n_dim3_scheda_sec,
       ast.fg_ricalcola AS fg_ricalcola,
       g.c_griglia_varianti AS c_griglia_varianti,
       g.ds_estesa AS ds_estesa,
       g.ds_aggiuntiva AS ds_aggiuntiva,
       g.c_iva AS c_iva,
       g.c_um_fatturazione AS c_um_fatturazione,
       g.c_um_fatturazione_acquisti AS c_um_fatturazione_acquisti,
       g.c_um_peso AS c_um_peso,
       g.c_um_volume AS c_um_volume,
       ges.c_um_dimensioni AS c_um_dimensioni,
       ges.SDim1Gs AS SDim1Gs,
       ges.SDim2Gs AS SDim2Gs,
       ges.SDim3Gs AS SDim3Gs,
       ges.ds_aggiuntiva_gestionale AS ds_aggiuntiva_gestionale,
       COALESCE(agm.c_centro_lavoro, ges.c_centro_lavoro) AS c_centro_lavoro,
       COALESCE(agm.c_ubicazione_predefinita_entrata, ges.c_ubicazione_predefinita_entrata) AS c_ubicazione_predefinita_entrata,
       COALESCE(agm.c_politica_pianificazione, ges.c_politica_pianificazione) AS c_politica_pianificazione,
       COALESCE(agm.c_tipo_gestione, ges.c_tipo_gestione) AS c_tipo_gestione,
       st.c_famiglia AS c_famiglia_scheda,
       st.c_modello AS c_modello_scheda,
       g.c_centro_montaggio AS c_centro_montaggio,
       g.c_tipo_collo AS c_tipo_collo,
       g.c_raggr_articolo AS c_raggr_articolo,
       g.c_linea AS c_linea,
       g.c_categoria_spedizione AS c_categoria_spedizione,
       COALESCE(agm.c_info_acquisti_1, ges.c_info_acquisti_1) AS c_info_acquisti_1,
       COALESCE(agm.c_info_acquisti_2, ges.c_info_acquisti_2) AS c_info_acquisti_2,
       ges.fg_dim_obbligatoria1 AS fg_dim_obbligatoria1,
       ges.fg_dim_obbligatoria2 AS fg_dim_obbligatoria2,
       ges.fg_dim_obbligatoria3 AS fg_dim_obbligatoria3,
       ges.fg_acquista AS fg_acquista,
       COALESCE(agm.c_fornitore_abituale, ges.c_fornitore_abituale) AS c_fornitore_abituale,
       COALESCE(agm.fg_matricola, ges.fg_matricola) AS fg_matricola,
       COALESCE(agm.fg_provenienza_preferenziale, ges.fg_provenienza_preferenziale) AS fg_provenienza_preferenziale,
       COALESCE(agm.fg_gestito_da_logistica, ges.fg_gestito_da_logistica) AS fg_gestito_da_logistica,
       COALESCE(agm.gg_orizzonte_pianificazione, ges.gg_orizzonte_pianificazione) AS gg_orizzonte_pianificazione,
       ges.fg_raggr_import_grafica AS fg_raggr_import_grafica,
       g.fg_e_collo AS fg_e_collo,
       g.fg_calcolo_prezzo_vendita AS fg_calcolo_prezzo_vendita,
       g.fg_non_scontato AS fg_non_scontato,
       g.fg_esente_ddt AS fg_esente_ddt,
       g.fg_esente_fattura AS fg_esente_fattura,
       g.fg_escludi_da_provvigioni AS fg_escludi_da_provvigioni,
       g.fg_multilivello AS fg_multilivello,
       g.fg_collificazione_unitaria AS fg_collificazione_unitaria,
       COALESCE(agm.fg_invio_fornitore, ges.fg_invio_fornitore) AS fg_invio_fornitore,
       g.n_peso_netto AS n_peso_netto,
       g.n_peso_lordo AS n_peso_lordo,
       g.n_volume AS n_volume,
       ges.n_dim1_min AS n_dim1_min,
       ges.n_dim2_min AS n_dim2_min,
       ges.n_dim3_min AS n_dim3_min,
       ges.n_dim1_max AS n_dim1_max,
       ges.n_dim2_max AS n_dim2_max,
       ges.n_dim3_max AS n_dim3_max,
       g.n_qta_per_collo AS n_qta_per_collo,
       ges.n_passo_taglio AS n_passo_taglio,
       COALESCE(agm.n_info_acquisti_3, ges.n_info_acquisti_3) AS n_info_acquisti_3,
       COALESCE(agm.c_raggr_listino_fornitori, ges.c_raggr_listino_fornitori) AS c_raggr_listino_fornitori,
       g.c_verifica_prezzo AS c_verifica_prezzo
  FROM art_generali g
  INNER JOIN articolo_scheda_tecnica ast
         ON ast.c_magazzino_ast = :c_magazzino AND ast.c_articolo = g.c_articolo AND ast.c_scheda = :c_scheda
  LEFT JOIN art_gestionali ges ON ges.n_id_interno = ast.n_id_gestionali
  LEFT JOIN art_gestionali_magazzino agm
         ON agm.c_articolo = g.c_articolo AND agm.c_scheda = COALESCE(NULLIF(ast.c_scheda_secondaria, ''), :c_scheda) AND agm.c_magazzino = :c_magazzino
  LEFT JOIN art_codici_magazzino_scheda acm ON acm.c_articolo = g.c_articolo AND acm.c_scheda = COALESCE(NULLIF(ast.c_scheda_secondaria, ''), :c_scheda)
  LEFT JOIN schede_tecniche st ON st.c_scheda = :c_scheda
  LEFT JOIN schede_tecniche st2 ON st2.c_scheda = ast.c_scheda_secondaria
 WHERE g.c_articolo = :c_articolo
GO

-- @procedure w9_sp_leggi_dati_articolo_col
-- @params @c_articolo varchar(50), @c_scheda varchar(50), @elemento_netro varchar(50)
-- @columns c_magazzino varchar(255)
-- @columns c_scheda_secondaria varchar(255)
-- @columns c_griglia_magazzino varchar(255)
-- @columns esiste_art_magazzino varchar(255)
-- @columns c_raggr_magazzino varchar(255)
-- @columns c_um_tecnica varchar(255)
-- @columns c_um_stoccaggio varchar(255)
-- @columns c_fattore_conversione varchar(255)
-- @columns c_codice_magazzino varchar(255)
-- @columns ds_estesa_art_mag varchar(255)
-- @columns c_famiglia_scheda_sec varchar(255)
-- @columns c_modello_scheda_sec varchar(255)
-- @columns fg_apertura_magazzino int
-- @columns fg_coord_spaziale_1 int
-- @columns fg_coord_spaziale_2 int
-- @columns fg_coord_spaziale_3 int
-- @columns fg_convalidato int
-- @columns n_id_gestionali int
-- @columns fg_rotazione_misure int
-- @columns n_dim1 float
-- @columns n_dim2 float
-- @columns n_dim3 float
-- @columns n_dim1_scheda float
-- @columns n_dim2_scheda float
-- @columns n_dim3_scheda float
-- @columns n_dim1_scheda_sec float
-- @columns n_dim2_scheda_sec float
-- @columns n_dim3_scheda_sec float
-- @columns fg_ricalcola tinyint
-- @columns c_tipo_collo varchar(255)
-- @columns c_um_peso varchar(255)
-- @columns c_um_volume varchar(255)
-- @columns c_um_dimensioni_sp varchar(255)
-- @columns c_um_dimensioni varchar(255)
-- @columns c_categoria_spedizione varchar(255)
-- @columns ds_estesa varchar(255)
-- @columns fg_collo_a_magazzino int
-- @columns n_qta_per_collo float
-- @columns n_peso_netto float
-- @columns n_peso_lordo float
-- @columns n_volume float
-- @columns c_fattore_correttivo varchar(255)
-- @columns c_gruppo_combinazione varchar(255)
-- @columns c_categoria_spedizione_1 varchar(255)
-- @columns c_categoria_spedizione_2 varchar(255)
-- @columns fg_scatola int
-- @columns fg_dim_effettive int
-- @columns fg_tipo_calcolo_dimx_interna int
-- @columns fg_tipo_calcolo_dimy_interna int
-- @columns fg_tipo_calcolo_dimz_interna int
-- @columns fg_coord_spaziale_x_rib int
-- @columns fg_coord_spaziale_y_rib int
-- @columns fg_coord_spaziale_z_rib int
-- @columns c_consumo_collo int
-- @columns fg_usa_dim_rettifica int
-- @columns fg_tipo_categoria_spedizione int
-- @columns fg_dim_x_categoria_spedizione int
-- @columns fg_dim_y_categoria_spedizione int
-- @columns fg_dim_z_categoria_spedizione int
-- @columns fg_tipo_categoria_spedizione_1 int
-- @columns fg_dim_x_categoria_spedizione_1 int
-- @columns fg_dim_y_categoria_spedizione_1 int
-- @columns fg_dim_z_categoria_spedizione_1 int
-- @columns fg_tipo_categoria_spedizione_2 int
-- @columns fg_dim_x_categoria_spedizione_2 int
-- @columns fg_dim_y_categoria_spedizione_2 int
-- @columns fg_dim_z_categoria_spedizione_2 int
-- @columns n_dim1_spedizione float
-- @columns n_dim2_spedizione float
-- @columns n_dim3_spedizione float
-- @columns n_rettifica_dim1 float
-- @columns n_rettifica_dim2 float
-- @columns n_rettifica_dim3 float
-- @columns pc_maggiorazione_confezione float
SELECT
       '*' AS c_magazzino,
       ast.c_scheda_secondaria AS c_scheda_secondaria,
       ges.c_griglia_magazzino AS c_griglia_magazzino,
       agm.c_articolo AS esiste_art_magazzino,
       ges.c_raggr_magazzino AS c_raggr_magazzino,
       ges.c_um_tecnica AS c_um_tecnica,
       ges.c_um_stoccaggio AS c_um_stoccaggio,
       ges.c_fattore_conversione AS c_fattore_conversione,
       acm.c_codice_magazzino AS c_codice_magazzino,
       acm.ds_estesa AS ds_estesa_art_mag,
       st2.c_famiglia AS c_famiglia_scheda_sec,
       st2.c_modello AS c_modello_scheda_sec,
       g.fg_apertura_magazzino AS fg_apertura_magazzino,
       ges.fg_coord_spaziale_1 AS fg_coord_spaziale_1,
       ges.fg_coord_spaziale_2 AS fg_coord_spaziale_2,
       ges.fg_coord_spaziale_3 AS fg_coord_spaziale_3,
       acm.fg_convalidato AS fg_convalidato,
       ast.n_id_gestionali AS n_id_gestionali,
       ast.fg_rotazione_misure AS fg_rotazione_misure,
       ges.n_dim1 AS n_dim1,
       ges.n_dim2 AS n_dim2,
       ges.n_dim3 AS n_dim3,
       st.n_dim_1 AS n_dim1_scheda,
       st.n_dim_2 AS n_dim2_scheda,
       st.n_dim_3 AS n_dim3_scheda,
       st2.n_dim_1 AS n_dim1_scheda_sec,
       st2.n_dim_2 AS n_dim2_scheda_sec,
       st2.n_dim_3 AS n_dim3_scheda_sec,
       ast.fg_ricalcola AS fg_ricalcola,
       g.c_tipo_collo AS c_tipo_collo,
       g.c_um_peso AS c_um_peso,
       g.c_um_volume AS c_um_volume,
       g.c_um_dimensioni_sp AS c_um_dimensioni_sp,
       ges.c_um_dimensioni AS c_um_dimensioni,
       g.c_categoria_spedizione AS c_categoria_spedizione,
       g.ds_estesa AS ds_estesa,
       g.fg_collo_a_magazzino AS fg_collo_a_magazzino,
       g.n_qta_per_collo AS n_qta_per_collo,
       g.n_peso_netto AS n_peso_netto,
       g.n_peso_lordo AS n_peso_lordo,
       g.n_volume AS n_volume,
       g.c_fattore_correttivo AS c_fattore_correttivo,
       g.c_gruppo_combinazione AS c_gruppo_combinazione,
       g.c_categoria_spedizione_1 AS c_categoria_spedizione_1,
       g.c_categoria_spedizione_2 AS c_categoria_spedizione_2,
       g.fg_scatola AS fg_scatola,
       g.fg_dim_effettive AS fg_dim_effettive,
       g.fg_tipo_calcolo_dimx_interna AS fg_tipo_calcolo_dimx_interna,
       g.fg_tipo_calcolo_dimy_interna AS fg_tipo_calcolo_dimy_interna,
       g.fg_tipo_calcolo_dimz_interna AS fg_tipo_calcolo_dimz_interna,
       g.fg_coord_spaziale_x_rib AS fg_coord_spaziale_x_rib,
       g.fg_coord_spaziale_y_rib AS fg_coord_spaziale_y_rib,
       g.fg_coord_spaziale_z_rib AS fg_coord_spaziale_z_rib,
       g.c_consumo_collo AS c_consumo_collo,
       g.fg_usa_dim_rettifica AS fg_usa_dim_rettifica,
       g.fg_tipo_categoria_spedizione AS fg_tipo_categoria_spedizione,
       g.fg_dim_x_categoria_spedizione AS fg_dim_x_categoria_spedizione,
       g.fg_dim_y_categoria_spedizione AS fg_dim_y_categoria_spedizione,
       g.fg_dim_z_categoria_spedizione AS fg_dim_z_categoria_spedizione,
       g.fg_tipo_categoria_spedizione_1 AS fg_tipo_categoria_spedizione_1,
       g.fg_dim_x_categoria_spedizione_1 AS fg_dim_x_categoria_spedizione_1,
       g.fg_dim_y_categoria_spedizione_1 AS fg_dim_y_categoria_spedizione_1,
       g.fg_dim_z_categoria_spedizione_1 AS fg_dim_z_categoria_spedizione_1,
       g.fg_tipo_categoria_spedizione_2 AS fg_tipo_categoria_spedizione_2,
       g.fg_dim_x_categoria_spedizione_2 AS fg_dim_x_categoria_spedizione_2,
       g.fg_dim_y_categoria_spedizione_2 AS fg_dim_y_categoria_spedizione_2,
       g.fg_dim_z_categoria_spedizione_2 AS fg_dim_z_categoria_spedizione_2,
       g.n_dim1_spedizione AS n_dim1_spedizione,
       g.n_dim2_spedizione AS n_dim2_spedizione,
       g.n_dim3_spedizione AS n_dim3_spedizione,
       g.n_rettifica_dim1 AS n_rettifica_dim1,
       g.n_rettifica_dim2 AS n_rettifica_dim2,
       g.n_rettifica_dim3 AS n_rettifica_dim3,
       g.pc_maggiorazione_confezione AS pc_maggiorazione_confezione
  FROM art_generali g
  INNER JOIN articolo_scheda_tecnica ast
         ON ast.c_magazzino_ast = '*' AND ast.c_articolo = g.c_articolo AND ast.c_scheda = :c_scheda
  LEFT JOIN art_gestionali ges ON ges.n_id_interno = ast.n_id_gestionali
  LEFT JOIN art_gestionali_magazzino agm
         ON agm.c_articolo = g.c_articolo AND agm.c_scheda = COALESCE(NULLIF(ast.c_scheda_secondaria, ''), :c_scheda) AND agm.c_magazzino = '*'
  LEFT JOIN art_codici_magazzino_scheda acm ON acm.c_articolo = g.c_articolo AND acm.c_scheda = COALESCE(NULLIF(ast.c_scheda_secondaria, ''), :c_scheda)
  LEFT JOIN schede_tecniche st ON st.c_scheda = :c_scheda
  LEFT JOIN schede_tecniche st2 ON st2.c_scheda = ast.c_scheda_secondaria
 WHERE g.c_articolo = :c_articolo
GO

-- @procedure w9_sp_leggi_dati_mag_art_col
-- @params @c_articolo varchar(50), @c_scheda varchar(50), @c_magazzino varchar(50), @elemento_netro varchar(50)
-- @columns c_magazzino varchar(255)
-- @columns c_scheda_secondaria varchar(255)
-- @columns c_griglia_magazzino varchar(255)
-- @columns esiste_art_magazzino varchar(255)
-- @columns c_raggr_magazzino varchar(255)
-- @columns c_um_tecnica varchar(255)
-- @columns c_um_stoccaggio varchar(255)
-- @columns c_fattore_conversione varchar(255)
-- @columns c_codice_magazzino varchar(255)
-- @columns ds_estesa_art_mag varchar(255)
-- @columns c_famiglia_scheda_sec varchar(255)
-- @columns c_modello_scheda_sec varchar(255)
-- @columns fg_apertura_magazzino int
-- @columns fg_coord_spaziale_1 int
-- @columns fg_coord_spaziale_2 int
-- @columns fg_coord_spaziale_3 int
-- @columns fg_convalidato int
-- @columns n_id_gestionali int
-- @columns fg_rotazione_misure int
-- @columns n_dim1 float
-- @columns n_dim2 float
-- @columns n_dim3 float
-- @columns n_dim1_scheda float
-- @columns n_dim2_scheda float
-- @columns n_dim3_scheda float
-- @columns n_dim1_scheda_sec float
-- @columns n_dim2_scheda_sec float
-- @columns n_dim3_scheda_sec float
-- @columns fg_ricalcola tinyint
-- @columns c_tipo_collo varchar(255)
-- @columns c_um_peso varchar(255)
-- @columns c_um_volume varchar(255)
-- @columns c_um_dimensioni_sp varchar(255)
-- @columns c_um_dimensioni varchar(255)
-- @columns c_categoria_spedizione varchar(255)
-- @columns ds_estesa varchar(255)
-- @columns fg_collo_a_magazzino int
-- @columns n_qta_per_collo float
-- @columns n_peso_netto float
-- @columns n_peso_lordo float
-- @columns n_volume float
-- @columns c_fattore_correttivo varchar(255)
-- @columns c_gruppo_combinazione varchar(255)
-- @columns c_categoria_spedizione_1 varchar(255)
-- @columns c_categoria_spedizione_2 varchar(255)
-- @columns fg_scatola int
-- @columns fg_dim_effettive int
-- @columns fg_tipo_calcolo_dimx_interna int
-- @columns fg_tipo_calcolo_dimy_interna int
-- @columns fg_tipo_calcolo_dimz_interna int
-- @columns fg_coord_spaziale_x_rib int
-- @columns fg_coord_spaziale_y_rib int
-- @columns fg_coord_spaziale_z_rib int
-- @columns c_consumo_collo int
-- @columns fg_usa_dim_rettifica int
-- @columns fg_tipo_categoria_spedizione int
-- @columns fg_dim_x_categoria_spedizione int
-- @columns fg_dim_y_categoria_spedizione int
-- @columns fg_dim_z_categoria_spedizione int
-- @columns fg_tipo_categoria_spedizione_1 int
-- @columns fg_dim_x_categoria_spedizione_1 int
-- @columns fg_dim_y_categoria_spedizione_1 int
-- @columns fg_dim_z_categoria_spedizione_1 int
-- @columns fg_tipo_categoria_spedizione_2 int
-- @columns fg_dim_x_categoria_spedizione_2 int
-- @columns fg_dim_y_categoria_spedizione_2 int
-- @columns fg_dim_z_categoria_spedizione_2 int
-- @columns n_dim1_spedizione float
-- @columns n_dim2_spedizione float
-- @columns n_dim3_spedizione float
-- @columns n_rettifica_dim1 float
-- @columns n_rettifica_dim2 float
-- @columns n_rettifica_dim3 float
-- @columns pc_maggiorazione_confezione float
SELECT
       :c_magazzino AS c_magazzino,
       ast.c_scheda_secondaria AS c_scheda_secondaria,
       ges.c_griglia_magazzino AS c_griglia_magazzino,
       agm.c_articolo AS esiste_art_magazzino,
       ges.c_raggr_magazzino AS c_raggr_magazzino,
       ges.c_um_tecnica AS c_um_tecnica,
       ges.c_um_stoccaggio AS c_um_stoccaggio,
       ges.c_fattore_conversione AS c_fattore_conversione,
       acm.c_codice_magazzino AS c_codice_magazzino,
       acm.ds_estesa AS ds_estesa_art_mag,
       st2.c_famiglia AS c_famiglia_scheda_sec,
       st2.c_modello AS c_modello_scheda_sec,
       g.fg_apertura_magazzino AS fg_apertura_magazzino,
       ges.fg_coord_spaziale_1 AS fg_coord_spaziale_1,
       ges.fg_coord_spaziale_2 AS fg_coord_spaziale_2,
       ges.fg_coord_spaziale_3 AS fg_coord_spaziale_3,
       acm.fg_convalidato AS fg_convalidato,
       ast.n_id_gestionali AS n_id_gestionali,
       ast.fg_rotazione_misure AS fg_rotazione_misure,
       ges.n_dim1 AS n_dim1,
       ges.n_dim2 AS n_dim2,
       ges.n_dim3 AS n_dim3,
       st.n_dim_1 AS n_dim1_scheda,
       st.n_dim_2 AS n_dim2_scheda,
       st.n_dim_3 AS n_dim3_scheda,
       st2.n_dim_1 AS n_dim1_scheda_sec,
       st2.n_dim_2 AS n_dim2_scheda_sec,
       st2.n_dim_3 AS n_dim3_scheda_sec,
       ast.fg_ricalcola AS fg_ricalcola,
       g.c_tipo_collo AS c_tipo_collo,
       g.c_um_peso AS c_um_peso,
       g.c_um_volume AS c_um_volume,
       g.c_um_dimensioni_sp AS c_um_dimensioni_sp,
       ges.c_um_dimensioni AS c_um_dimensioni,
       g.c_categoria_spedizione AS c_categoria_spedizione,
       g.ds_estesa AS ds_estesa,
       g.fg_collo_a_magazzino AS fg_collo_a_magazzino,
       g.n_qta_per_collo AS n_qta_per_collo,
       g.n_peso_netto AS n_peso_netto,
       g.n_peso_lordo AS n_peso_lordo,
       g.n_volume AS n_volume,
       g.c_fattore_correttivo AS c_fattore_correttivo,
       g.c_gruppo_combinazione AS c_gruppo_combinazione,
       g.c_categoria_spedizione_1 AS c_categoria_spedizione_1,
       g.c_categoria_spedizione_2 AS c_categoria_spedizione_2,
       g.fg_scatola AS fg_scatola,
       g.fg_dim_effettive AS fg_dim_effettive,
       g.fg_tipo_calcolo_dimx_interna AS fg_tipo_calcolo_dimx_interna,
       g.fg_tipo_calcolo_dimy_interna AS fg_tipo_calcolo_dimy_interna,
       g.fg_tipo_calcolo_dimz_interna AS fg_tipo_calcolo_dimz_interna,
       g.fg_coord_spaziale_x_rib AS fg_coord_spaziale_x_rib,
       g.fg_coord_spaziale_y_rib AS fg_coord_spaziale_y_rib,
       g.fg_coord_spaziale_z_rib AS fg_coord_spaziale_z_rib,
       g.c_consumo_collo AS c_consumo_collo,
       g.fg_usa_dim_rettifica AS fg_usa_dim_rettifica,
       g.fg_tipo_categoria_spedizione AS fg_tipo_categoria_spedizione,
       g.fg_dim_x_categoria_spedizione AS fg_dim_x_categoria_spedizione,
       g.fg_dim_y_categoria_spedizione AS fg_dim_y_categoria_spedizione,
       g.fg_dim_z_categoria_spedizione AS fg_dim_z_categoria_spedizione,
       g.fg_tipo_categoria_spedizione_1 AS fg_tipo_categoria_spedizione_1,
       g.fg_dim_x_categoria_spedizione_1 AS fg_dim_x_categoria_spedizione_1,
       g.fg_dim_y_categoria_spedizione_1 AS fg_dim_y_categoria_spedizione_1,
       g.fg_dim_z_categoria_spedizione_1 AS fg_dim_z_categoria_spedizione_1,
       g.fg_tipo_categoria_spedizione_2 AS fg_tipo_categoria_spedizione_2,
       g.fg_dim_x_categoria_spedizione_2 AS fg_dim_x_categoria_spedizione_2,
       g.fg_dim_y_categoria_spedizione_2 AS fg_dim_y_categoria_spedizione_2,
       g.fg_dim_z_categoria_spedizione_2 AS fg_dim_z_categoria_spedizione_2,
       g.n_dim1_spedizione AS n_dim1_spedizione,
       g.n_dim2_spedizione AS n_dim2_spedizione,
       g.n_dim3_spedizione AS n_dim3_spedizione,
       g.n_rettifica_dim1 AS n_rettifica_dim1,
       g.n_rettifica_dim2 AS n_rettifica_dim2,
       g.n_rettifica_dim3 AS n_rettifica_dim3,
       g.pc_maggiorazione_confezione AS pc_maggiorazione_confezione
  FROM art_generali g
  INNER JOIN articolo_scheda_tecnica ast
         ON ast.c_magazzino_ast = :c_magazzino AND ast.c_articolo = g.c_articolo AND ast.c_scheda = :c_scheda
  LEFT JOIN art_gestionali ges ON ges.n_id_interno = ast.n_id_gestionali
  LEFT JOIN art_gestionali_magazzino agm
         ON agm.c_articolo = g.c_articolo AND agm.c_scheda = COALESCE(NULLIF(ast.c_scheda_secondaria, ''), :c_scheda) AND agm.c_magazzino = :c_magazzino
  LEFT JOIN art_codici_magazzino_scheda acm ON acm.c_articolo = g.c_articolo AND acm.c_scheda = COALESCE(NULLIF(ast.c_scheda_secondaria, ''), :c_scheda)
  LEFT JOIN schede_tecniche st ON st.c_scheda = :c_scheda
  LEFT JOIN schede_tecniche st2 ON st2.c_scheda = ast.c_scheda_secondaria
 WHERE g.c_articolo = :c_articolo
GO

-- The managed data of an article by internal id.
-- @procedure w9_sp_leggi_art_gest
-- @params @c_articolo varchar(50), @n_id_interno int
-- @columns c_griglia_varianti varchar(255)
-- @columns c_categoria_preferenziale varchar(255)
-- @columns immagine varchar(255)
-- @columns c_magazzino varchar(255)
-- @columns c_categoria_preferenziale_1 varchar(255)
-- @columns c_piano_codifica varchar(255)
-- @columns radice varchar(255)
-- @columns utente_modifica_annullato varchar(255)
-- @columns c_iva varchar(255)
-- @columns c_um_fatturazione varchar(255)
-- @columns c_conto_vendita varchar(255)
-- @columns c_conto_vendita_estero varchar(255)
-- @columns c_linea varchar(255)
-- @columns c_conto_vendita_extra_cee varchar(255)
-- @columns c_um_fatturazione_acquisti varchar(255)
-- @columns c_um_peso varchar(255)
-- @columns c_um_volume varchar(255)
-- @columns c_um_dimensioni_sp varchar(255)
-- @columns SDim1Sp varchar(255)
-- @columns SDim2Sp varchar(255)
-- @columns SDim3Sp varchar(255)
-- @columns c_tipo_collo varchar(255)
-- @columns c_raggr_articolo varchar(255)
-- @columns c_centro_montaggio varchar(255)
-- @columns c_categoria_spedizione varchar(255)
-- @columns c_um_tecnica varchar(255)
-- @columns c_um_stoccaggio varchar(255)
-- @columns c_um_dimensioni varchar(255)
-- @columns SDim1Gs varchar(255)
-- @columns SDim2Gs varchar(255)
-- @columns SDim3Gs varchar(255)
-- @columns c_centro_lavoro varchar(255)
-- @columns c_griglia_magazzino varchar(255)
-- @columns c_distinta_riferimento varchar(255)
-- @columns c_scheda_distinta varchar(255)
-- @columns c_raggr_art_per_of varchar(255)
-- @columns c_fattore_conversione varchar(255)
-- @columns oggettitipoaltern varchar(255)
-- @columns c_cneutrodoppiolato varchar(255)
-- @columns cod_alternativo varchar(255)
-- @columns c_oggettotipo varchar(255)
-- @columns c_tipologia varchar(255)
-- @columns c_strato varchar(255)
-- @columns c_morfologia varchar(255)
-- @columns c_tipo_gestione varchar(255)
-- @columns c_zona_magazzino varchar(255)
-- @columns ubicazione varchar(255)
-- @columns c_forma_periodo varchar(255)
-- @columns c_politica_pianificazione varchar(255)
-- @columns c_magazzino_rifornimento varchar(255)
-- @columns c_gruppo_acquisto varchar(255)
-- @columns formula_gg_anticipo varchar(255)
-- @columns formula_gg_posticipo varchar(255)
-- @columns formula_sollecito varchar(255)
-- @columns c_raggr_pianificazione varchar(255)
-- @columns c_regola_app varchar(255)
-- @columns c_pianificatore varchar(255)
-- @columns c_compratore varchar(255)
-- @columns c_regola_atp varchar(255)
-- @columns c_aggrega_magazzino varchar(255)
-- @columns c_ubicazione_predefinita_entrata varchar(255)
-- @columns c_unita_carico_stoccaggio varchar(255)
-- @columns c_metodo_prelievo varchar(255)
-- @columns c_codice_magazzino varchar(255)
-- @columns ds_estesa_art_mag varchar(255)
-- @columns c_scheda_secondaria varchar(255)
-- @columns esiste_art_magazzino varchar(255)
-- @columns c_raggr_magazzino varchar(255)
-- @columns c_famiglia_scheda varchar(255)
-- @columns c_modello_scheda varchar(255)
-- @columns c_famiglia_scheda_sec varchar(255)
-- @columns c_modello_scheda_sec varchar(255)
-- @columns c_raggr_art_tempo varchar(255)
-- @columns c_info_acquisti_1 varchar(255)
-- @columns c_info_acquisti_2 varchar(255)
-- @columns fg_calcolo_prezzo_vendita int
-- @columns fg_prodotto_finito int
-- @columns annullato int
-- @columns fg_articolo_phantom int
-- @columns fg_articolo_alias int
-- @columns fg_apertura_magazzino int
-- @columns fg_multilivello int
-- @columns fg_invisibile_multilivello int
-- @columns fg_elabora_costi int
-- @columns fg_non_scontato int
-- @columns fg_esente_fattura int
-- @columns n_id_amministrativi int
-- @columns fg_escludi_da_provvigioni int
-- @columns fg_e_collo int
-- @columns fg_esente_ddt int
-- @columns n_id_spedizione int
-- @columns fg_collo_a_magazzino int
-- @columns fg_collificazione_unitaria int
-- @columns fg_dim_obbligatoria1 int
-- @columns fg_dim_obbligatoria2 int
-- @columns fg_dim_obbligatoria3 int
-- @columns fg_coord_spaziale_1 int
-- @columns fg_coord_spaziale_2 int
-- @columns fg_coord_spaziale_3 int
-- @columns fg_coord_venatura_1 int
-- @columns fg_coord_venatura_2 int
-- @columns fg_coord_venatura_3 int
-- @columns n_id_gestionali int
-- @columns fg_acquista int
-- @columns fg_raggr_import_grafica int
-- @columns fg_flagvisibile int
-- @columns fg_flaggrafica int
-- @columns fg_tipoarticologr int
-- @columns fg_articoloamisura int
-- @columns fg_flag2 int
-- @columns fg_db_opzioni int
-- @columns fg_blatovista2 int
-- @columns fg_grafismosupadre int
-- @columns fg_global_atp int
-- @columns fg_articolo_montato int
-- @columns fg_imposta_rif_riga int
-- @columns fg_primo_gestito_montaggio int
-- @columns fg_provenienza_preferenziale int
-- @columns c_fornitore_abituale int
-- @columns gg_lead_time int
-- @columns fg_significativo int
-- @columns fg_movimenta_magazzino int
-- @columns gg_ciclo_inventario int
-- @columns gg_scorta_minima int
-- @columns gg_approvigionamento int
-- @columns gg_lead_time_sicurezza int
-- @columns fg_calcolo_livello_riordino int
-- @columns fg_calcolo_scorta_sicurezza int
-- @columns fg_politica_formazione_ordine int
-- @columns gg_orizzonte_pianificazione int
-- @columns gg_demand_time int
-- @columns gg_planning_time int
-- @columns fg_prelievo_logistica int
-- @columns gg_copertura int
-- @columns fg_allocabile int
-- @columns fg_calcolo_atp int
-- @columns fg_controllo_materiali int
-- @columns gg_rilascio_bis int
-- @columns gg_rilascio_ter int
-- @columns fg_tipo_gestione_anticipo int
-- @columns gg_anticipo int
-- @columns fg_tipo_gestione_posticipo int
-- @columns gg_posticipo int
-- @columns fg_tipo_gestione_sollecito int
-- @columns gg_sollecito int
-- @columns fg_gestione_previsioni int
-- @columns gg_orizzonte_previsioni int
-- @columns gg_rilascio int
-- @columns fg_tipo_gg_rilascio int
-- @columns fg_cadenza_gg_rilascio int
-- @columns fg_creazione_mto_in_chiusura int
-- @columns gg_min_anticipo_per_messaggio int
-- @columns gg_min_posticipo_per_messaggio int
-- @columns fg_partecipa_popolarita int
-- @columns fg_slitta_consegne int
-- @columns fg_tipo_calcolo_atp int
-- @columns fg_matricola int
-- @columns fg_gestito_da_logistica int
-- @columns fg_tipo_prelievo int
-- @columns fg_ordinamento_ubicazioni int
-- @columns fg_coord_spaziale_x_rib_log int
-- @columns fg_coord_spaziale_y_rib_log int
-- @columns fg_coord_spaziale_z_rib_log int
-- @columns fg_controllo_abbinamento int
-- @columns fg_usa_giac_logistica int
-- @columns fg_abbinabile int
-- @columns fg_invio_fornitore int
-- @columns fg_convalidato int
-- @columns fg_rotazione_misure int
-- @columns n_qta_per_collo float
-- @columns n_peso_netto float
-- @columns n_peso_lordo float
-- @columns n_volume float
-- @columns n_dim_1_spedizione float
-- @columns n_dim_2_spedizione float
-- @columns n_dim_3_spedizione float
-- @columns n_dim1 float
-- @columns n_dim2 float
-- @columns n_dim3 float
-- @columns n_dim1_min float
-- @columns n_dim2_min float
-- @columns n_dim3_min float
-- @columns n_passo_taglio float
-- @columns n_dim1_max float
-- @columns n_dim2_max float
-- @columns n_dim3_max float
-- @columns n_lunghezzadente float
-- @columns n_divisoreqta float
-- @columns n_c_lung float
-- @columns n_c_larg float
-- @columns n_c_prof float
-- @columns n_corrx float
-- @columns n_corry float
-- @columns n_corrz float
-- @columns n_snapcorrx float
-- @columns n_snapcorry float
-- @columns n_snapcorrz float
-- @columns n_lotto_economico float
-- @columns n_qta_multiplo float
-- @columns n_livello_minimo_riordino float
-- @columns pc_sfrido float
-- @columns gg_scorta_sicurezza float
-- @columns n_qta_minima_ordine float
-- @columns n_qta_massima_ordine float
-- @columns n_scorta_sicurezza float
-- @columns n_gg_lead_time_unitari float
-- @columns n_dim1_scheda float
-- @columns n_dim2_scheda float
-- @columns n_dim3_scheda float
-- @columns n_dim1_scheda_sec float
-- @columns n_dim2_scheda_sec float
-- @columns n_dim3_scheda_sec float
-- @columns n_info_acquisti_3 float
-- @columns fg_ricalcola tinyint
-- @columns dt_modifica_annullato datetime
-- @columns commento text
SELECT
       g.c_griglia_varianti AS c_griglia_varianti,
       g.c_categoria_preferenziale AS c_categoria_preferenziale,
       g.immagine AS immagine,
       g.ds_estesa AS ds_estesa,
       g.ds_aggiuntiva AS ds_aggiuntiva,
       ges.ds_aggiuntiva_gestionale AS ds_aggiuntiva_gestionale,
       '*' AS c_magazzino,
       g.c_categoria_preferenziale_1 AS c_categoria_preferenziale_1,
       g.c_piano_codifica AS c_piano_codifica,
       g.radice AS radice,
       g.utente_modifica_annullato AS utente_modifica_annullato,
       g.c_iva AS c_iva,
       g.c_um_fatturazione AS c_um_fatturazione,
       g.c_conto_vendita AS c_conto_vendita,
       g.c_conto_vendita_estero AS c_conto_vendita_estero,
       g.c_linea AS c_linea,
       g.c_conto_vendita_extra_cee AS c_conto_vendita_extra_cee,
       g.c_um_fatturazione_acquisti AS c_um_fatturazione_acquisti,
       g.c_um_peso AS c_um_peso,
       g.c_um_volume AS c_um_volume,
       g.c_um_dimensioni_sp AS c_um_dimensioni_sp,
       g.SDim1Sp AS SDim1Sp,
       g.SDim2Sp AS SDim2Sp,
       g.SDim3Sp AS SDim3Sp,
       g.c_tipo_collo AS c_tipo_collo,
       g.c_raggr_articolo AS c_raggr_articolo,
       g.c_centro_montaggio AS c_centro_montaggio,
       g.c_categoria_spedizione AS c_categoria_spedizione,
       ges.c_um_tecnica AS c_um_tecnica,
       ges.c_um_stoccaggio AS c_um_stoccaggio,
       ges.c_um_dimensioni AS c_um_dimensioni,
       ges.SDim1Gs AS SDim1Gs,
       ges.SDim2Gs AS SDim2Gs,
       ges.SDim3Gs AS SDim3Gs,
       ges.c_centro_lavoro AS c_centro_lavoro,
       ges.c_griglia_magazzino AS c_griglia_magazzino,
       ges.c_distinta_riferimento AS c_distinta_riferimento,
       ges.c_scheda_distinta AS c_scheda_distinta,
       ges.c_raggr_art_per_of AS c_raggr_art_per_of,
       ges.c_fattore_conversione AS c_fattore_conversione,
       g.oggettitipoaltern AS oggettitipoaltern,
       g.c_cneutrodoppiolato AS c_cneutrodoppiolato,
       g.cod_alternativo AS cod_alternativo,
       g.c_oggettotipo AS c_oggettotipo,
       g.c_tipologia AS c_tipologia,
       g.c_strato AS c_strato,
       g.c_morfologia AS c_morfologia,
       ges.c_tipo_gestione AS c_tipo_gestione,
       ges.c_zona_magazzino AS c_zona_magazzino,
       ges.ubicazione AS ubicazione,
       ges.c_forma_periodo AS c_forma_periodo,
       ges.c_politica_pianificazione AS c_politica_pianificazione,
       ges.c_magazzino_rifornimento AS c_magazzino_rifornimento,
       ges.c_gruppo_acquisto AS c_gruppo_acquisto,
       ges.formula_gg_anticipo AS formula_gg_anticipo,
       ges.formula_gg_posticipo AS formula_gg_posticipo,
       ges.formula_sollecito AS formula_sollecito,
       ges.c_raggr_pianificazione AS c_raggr_pianificazione,
       ges.c_regola_app AS c_regola_app,
       g.c_pianificatore AS c_pianificatore,
       g.c_compratore AS c_compratore,
       ges.c_regola_atp AS c_regola_atp,
       ges.c_aggrega_magazzino AS c_aggrega_magazzino,
       ges.c_ubicazione_predefinita_entrata AS c_ubicazione_predefinita_entrata,
       ges.c_unita_carico_stoccaggio AS c_unita_carico_stoccaggio,
       ges.c_metodo_prelievo AS c_metodo_prelievo,
       NULL AS c_codice_magazzino,
       NULL AS ds_estesa_art_mag,
       NULL AS c_scheda_secondaria,
       NULL AS esiste_art_magazzino,
       ges.c_raggr_magazzino AS c_raggr_magazzino,
       NULL AS c_famiglia_scheda,
       NULL AS c_modello_scheda,
       NULL AS c_famiglia_scheda_sec,
       NULL AS c_modello_scheda_sec,
       ges.c_raggr_art_tempo AS c_raggr_art_tempo,
       ges.c_info_acquisti_1 AS c_info_acquisti_1,
       ges.c_info_acquisti_2 AS c_info_acquisti_2,
       g.fg_calcolo_prezzo_vendita AS fg_calcolo_prezzo_vendita,
       g.fg_prodotto_finito AS fg_prodotto_finito,
       g.annullato AS annullato,
       g.fg_articolo_phantom AS fg_articolo_phantom,
       g.fg_articolo_alias AS fg_articolo_alias,
       g.fg_apertura_magazzino AS fg_apertura_magazzino,
       g.fg_multilivello AS fg_multilivello,
       g.fg_invisibile_multilivello AS fg_invisibile_multilivello,
       g.fg_elabora_costi AS fg_elabora_costi,
       g.fg_non_scontato AS fg_non_scontato,
       g.fg_esente_fattura AS fg_esente_fattura,
       NULL AS n_id_amministrativi,
       g.fg_escludi_da_provvigioni AS fg_escludi_da_provvigioni,
       g.fg_e_collo AS fg_e_collo,
       g.fg_esente_ddt AS fg_esente_ddt,
       NULL AS n_id_spedizione,
       g.fg_collo_a_magazzino AS fg_collo_a_magazzino,
       g.fg_collificazione_unitaria AS fg_collificazione_unitaria,
       ges.fg_dim_obbligatoria1 AS fg_dim_obbligatoria1,
       ges.fg_dim_obbligatoria2 AS fg_dim_obbligatoria2,
       ges.fg_dim_obbligatoria3 AS fg_dim_obbligatoria3,
       ges.fg_coord_spaziale_1 AS fg_coord_spaziale_1,
       ges.fg_coord_spaziale_2 AS fg_coord_spaziale_2,
       ges.fg_coord_spaziale_3 AS fg_coord_spaziale_3,
       ges.fg_coord_venatura_1 AS fg_coord_venatura_1,
       ges.fg_coord_venatura_2 AS fg_coord_venatura_2,
       ges.fg_coord_venatura_3 AS fg_coord_venatura_3,
       ges.n_id_interno AS n_id_gestionali,
       ges.fg_acquista AS fg_acquista,
       ges.fg_raggr_import_grafica AS fg_raggr_import_grafica,
       g.fg_flagvisibile AS fg_flagvisibile,
       g.fg_flaggrafica AS fg_flaggrafica,
       g.fg_tipoarticologr AS fg_tipoarticologr,
       g.fg_articoloamisura AS fg_articoloamisura,
       g.fg_flag2 AS fg_flag2,
       g.fg_db_opzioni AS fg_db_opzioni,
       g.fg_blatovista2 AS fg_blatovista2,
       g.fg_grafismosupadre AS fg_grafismosupadre,
       ges.fg_global_atp AS fg_global_atp,
       g.fg_articolo_montato AS fg_articolo_montato,
       g.fg_imposta_rif_riga AS fg_imposta_rif_riga,
       ges.fg_primo_gestito_montaggio AS fg_primo_gestito_montaggio,
       ges.fg_provenienza_preferenziale AS fg_provenienza_preferenziale,
       ges.c_fornitore_abituale AS c_fornitore_abituale,
       ges.gg_lead_time AS gg_lead_time,
       ges.fg_significativo AS fg_significativo,
       ges.fg_movimenta_magazzino AS fg_movimenta_magazzino,
       ges.gg_ciclo_inventario AS gg_ciclo_inventario,
       ges.gg_scorta_minima AS gg_scorta_minima,
       ges.gg_approvigionamento AS gg_approvigionamento,
       ges.gg_lead_time_sicurezza AS gg_lead_time_sicurezza,
       ges.fg_calcolo_livello_riordino AS fg_calcolo_livello_riordino,
       ges.fg_calcolo_scorta_sicurezza AS fg_calcolo_scorta_sicurezza,
       ges.fg_politica_formazione_ordine AS fg_politica_formazione_ordine,
       ges.gg_orizzonte_pianificazione AS gg_orizzonte_pianificazione,
       ges.gg_demand_time AS gg_demand_time,
       ges.gg_planning_time AS gg_planning_time,
       ges.fg_prelievo_logistica AS fg_prelievo_logistica,
       ges.gg_copertura AS gg_copertura,
       ges.fg_allocabile AS fg_allocabile,
       ges.fg_calcolo_atp AS fg_calcolo_atp,
       ges.fg_controllo_materiali AS fg_controllo_materiali,
       ges.gg_rilascio_bis AS gg_rilascio_bis,
       ges.gg_rilascio_ter AS gg_rilascio_ter,
       ges.fg_tipo_gestione_anticipo AS fg_tipo_gestione_anticipo,
       ges.gg_anticipo AS gg_anticipo,
       ges.fg_tipo_gestione_posticipo AS fg_tipo_gestione_posticipo,
       ges.gg_posticipo AS gg_posticipo,
       ges.fg_tipo_gestione_sollecito AS fg_tipo_gestione_sollecito,
       ges.gg_sollecito AS gg_sollecito,
       ges.fg_gestione_previsioni AS fg_gestione_previsioni,
       ges.gg_orizzonte_previsioni AS gg_orizzonte_previsioni,
       ges.gg_rilascio AS gg_rilascio,
       ges.fg_tipo_gg_rilascio AS fg_tipo_gg_rilascio,
       ges.fg_cadenza_gg_rilascio AS fg_cadenza_gg_rilascio,
       ges.fg_creazione_mto_in_chiusura AS fg_creazione_mto_in_chiusura,
       ges.gg_min_anticipo_per_messaggio AS gg_min_anticipo_per_messaggio,
       ges.gg_min_posticipo_per_messaggio AS gg_min_posticipo_per_messaggio,
       ges.fg_partecipa_popolarita AS fg_partecipa_popolarita,
       ges.fg_slitta_consegne AS fg_slitta_consegne,
       ges.fg_tipo_calcolo_atp AS fg_tipo_calcolo_atp,
       ges.fg_matricola AS fg_matricola,
       ges.fg_gestito_da_logistica AS fg_gestito_da_logistica,
       ges.fg_tipo_prelievo AS fg_tipo_prelievo,
       ges.fg_ordinamento_ubicazioni AS fg_ordinamento_ubicazioni,
       ges.fg_coord_spaziale_x_rib_log AS fg_coord_spaziale_x_rib_log,
       ges.fg_coord_spaziale_y_rib_log AS fg_coord_spaziale_y_rib_log,
       ges.fg_coord_spaziale_z_rib_log AS fg_coord_spaziale_z_rib_log,
       ges.fg_controllo_abbinamento AS fg_controllo_abbinamento,
       ges.fg_usa_giac_logistica AS fg_usa_giac_logistica,
       ges.fg_abbinabile AS fg_abbinabile,
       ges.fg_invio_fornitore AS fg_invio_fornitore,
       NULL AS fg_convalidato,
       NULL AS fg_rotazione_misure,
       g.n_qta_per_collo AS n_qta_per_collo,
       g.n_peso_netto AS n_peso_netto,
       g.n_peso_lordo AS n_peso_lordo,
       g.n_volume AS n_volume,
       g.n_dim_1_spedizione AS n_dim_1_spedizione,
       g.n_dim_2_spedizione AS n_dim_2_spedizione,
       g.n_dim_3_spedizione AS n_dim_3_spedizione,
       ges.n_dim1 AS n_dim1,
       ges.n_dim2 AS n_dim2,
       ges.n_dim3 AS n_dim3,
       ges.n_dim1_min AS n_dim1_min,
       ges.n_dim2_min AS n_dim2_min,
       ges.n_dim3_min AS n_dim3_min,
       ges.n_passo_taglio AS n_passo_taglio,
       ges.n_dim1_max AS n_dim1_max,
       ges.n_dim2_max AS n_dim2_max,
       ges.n_dim3_max AS n_dim3_max,
       g.n_lunghezzadente AS n_lunghezzadente,
       g.n_divisoreqta AS n_divisoreqta,
       g.n_c_lung AS n_c_lung,
       g.n_c_larg AS n_c_larg,
       g.n_c_prof AS n_c_prof,
       g.n_corrx AS n_corrx,
       g.n_corry AS n_corry,
       g.n_corrz AS n_corrz,
       g.n_snapcorrx AS n_snapcorrx,
       g.n_snapcorry AS n_snapcorry,
       g.n_snapcorrz AS n_snapcorrz,
       ges.n_lotto_economico AS n_lotto_economico,
       ges.n_qta_multiplo AS n_qta_multiplo,
       ges.n_livello_minimo_riordino AS n_livello_minimo_riordino,
       ges.pc_sfrido AS pc_sfrido,
       ges.gg_scorta_sicurezza AS gg_scorta_sicurezza,
       ges.n_qta_minima_ordine AS n_qta_minima_ordine,
       ges.n_qta_massima_ordine AS n_qta_massima_ordine,
       ges.n_scorta_sicurezza AS n_scorta_sicurezza,
       ges.n_gg_lead_time_unitari AS n_gg_lead_time_unitari,
       NULL AS n_dim1_scheda,
       NULL AS n_dim2_scheda,
       NULL AS n_dim3_scheda,
       NULL AS n_dim1_scheda_sec,
       NULL AS n_dim2_scheda_sec,
       NULL AS n_dim3_scheda_sec,
       ges.n_info_acquisti_3 AS n_info_acquisti_3,
       NULL AS fg_ricalcola,
       g.dt_modifica_annullato AS dt_modifica_annullato,
       g.commento AS commento
  FROM art_generali g
  INNER JOIN art_gestionali ges ON ges.c_articolo = g.c_articolo AND ges.n_id_interno = :n_id_interno
 WHERE g.c_articolo = :c_articolo
GO

-- The administrative data of an article (its general row).
-- @procedure w9_sp_leggi_art_amm
-- @params @c_articolo varchar(50), @n_id_interno int
SELECT g.* FROM art_generali g WHERE g.c_articolo = :c_articolo
GO

-- The shipping data of an article (its general row).
-- @procedure w9_sp_leggi_art_sped
-- @params @c_articolo varchar(50), @n_id_interno int
SELECT g.* FROM art_generali g WHERE g.c_articolo = :c_articolo
GO

