-- Reference tables kept in memory by the cache holder (categories, category
-- groups and values, variant states and grids, unit-conversion factors, brands,
-- warehouses and plants, price lists, coding plans, shipping zones, graphic
-- configurations, price-detail kinds, planning policies) and the translation
-- tables of descriptions (des_lingua_*).
-- Tables that other parts of the system read as well are created only when absent.

CREATE TABLE IF NOT EXISTS tab_gruppi_categorie (
    c_gruppo_categoria VARCHAR(20) NOT NULL COLLATE KLCODE,
    ds_gruppo_categoria VARCHAR(80),
    annullato SMALLINT NOT NULL DEFAULT 0,
    fg_tipo_ricerca SMALLINT NOT NULL DEFAULT 0,
    fg_non_significativo_visibile SMALLINT NOT NULL DEFAULT 0,
    fg_fornitore_acquisto_visibile SMALLINT NOT NULL DEFAULT 0,
    fg_articolo_produttore_visibile SMALLINT NOT NULL DEFAULT 0,
    fg_tab_valori_1_visibile SMALLINT NOT NULL DEFAULT 0,
    fg_tab_valori_2_visibile SMALLINT NOT NULL DEFAULT 0,
    fg_tab_valori_3_visibile SMALLINT NOT NULL DEFAULT 0,
    fg_tab_valori_4_visibile SMALLINT NOT NULL DEFAULT 0,
    fg_tab_valori_5_visibile SMALLINT NOT NULL DEFAULT 0,
    fg_tab_valori_6_visibile SMALLINT NOT NULL DEFAULT 0,
    fg_tab_valori_7_visibile SMALLINT NOT NULL DEFAULT 0,
    fg_tab_valori_8_visibile SMALLINT NOT NULL DEFAULT 0,
    fg_tab_valori_9_visibile SMALLINT NOT NULL DEFAULT 0,
    ds_tab_valori_1 VARCHAR(50),
    ds_tab_valori_2 VARCHAR(50),
    ds_tab_valori_3 VARCHAR(50),
    ds_tab_valori_4 VARCHAR(50),
    ds_tab_valori_5 VARCHAR(50),
    ds_tab_valori_6 VARCHAR(50),
    ds_tab_valori_7 VARCHAR(50),
    ds_tab_valori_8 VARCHAR(50),
    ds_tab_valori_9 VARCHAR(50),
    fg_tipo_gruppo SMALLINT NOT NULL DEFAULT 0,
    n_ultimo_valore INT NOT NULL DEFAULT 0,
    fg_articolo_commerciale_visibile SMALLINT NOT NULL DEFAULT 0,
    fg_colore_visibile SMALLINT NOT NULL DEFAULT 0,
    fg_immagine_visibile SMALLINT NOT NULL DEFAULT 0,
    fg_valore_visibile SMALLINT NOT NULL DEFAULT 0,
    fg_ditta_obbligatoria SMALLINT NOT NULL DEFAULT 0,
    fg_tipo_gestione SMALLINT NOT NULL DEFAULT 0,
    CONSTRAINT PK_tab_gruppi_categorie PRIMARY KEY (c_gruppo_categoria)
);

CREATE TABLE IF NOT EXISTS categorie (
    c_categoria VARCHAR(20) NOT NULL COLLATE KLCODE,
    ds_categoria VARCHAR(80),
    ds_abbr_categoria VARCHAR(30),
    c_gruppo_categoria VARCHAR(20) COLLATE KLCODE,
    file_disegno VARCHAR(255),
    fg_accetta_categorie_doppie SMALLINT NOT NULL DEFAULT 0,
    n_ordinamento INT NOT NULL DEFAULT 0,
    sg_dim_riduzione VARCHAR(10) NOT NULL DEFAULT '*' COLLATE KLCODE,
    sg_dim_riduzione1 VARCHAR(10) NOT NULL DEFAULT '*' COLLATE KLCODE,
    sg_dim_riduzione2 VARCHAR(10) NOT NULL DEFAULT '*' COLLATE KLCODE,
    fg_coordinata INT NOT NULL DEFAULT 0,
    fg_coordinata1 INT NOT NULL DEFAULT 0,
    fg_coordinata2 INT NOT NULL DEFAULT 0,
    -- Description of a new value of a numeric category: "@n_valore" stands for the number.
    formato_ds_valore VARCHAR(255),
    CONSTRAINT PK_categorie PRIMARY KEY (c_categoria)
);

CREATE TABLE IF NOT EXISTS valori (
    c_gruppo_categoria VARCHAR(20) NOT NULL COLLATE KLCODE,
    c_valore VARCHAR(20) NOT NULL COLLATE KLCODE,
    ds_valore VARCHAR(250),
    ds_abbr_valore VARCHAR(30),
    fg_significativo SMALLINT NOT NULL DEFAULT 1,
    fg_tecnico SMALLINT NOT NULL DEFAULT 0,
    n_R INT,
    n_G INT,
    n_B INT,
    n_valore FLOAT,
    annullato SMALLINT NOT NULL DEFAULT 0,
    utente_creazione_v VARCHAR(50),
    dt_creazione_v DATETIME,
    utente_modifica_v VARCHAR(50),
    dt_modifica_v DATETIME,
    c_raggr_lista_1 VARCHAR(20) NOT NULL DEFAULT '*' COLLATE KLCODE,
    c_raggr_lista_2 VARCHAR(20) NOT NULL DEFAULT '*' COLLATE KLCODE,
    c_raggr_lista_3 VARCHAR(20) NOT NULL DEFAULT '*' COLLATE KLCODE,
    CONSTRAINT PK_valori PRIMARY KEY (c_gruppo_categoria, c_valore)
);

CREATE TABLE IF NOT EXISTS tab_stato_variante (
    fg_stato_variante INT NOT NULL,
    ds_stato_variante VARCHAR(80),
    ds_abbr_stato_variante VARCHAR(30),
    colore INT NOT NULL DEFAULT 0,
    fg_fuori_produzione SMALLINT NOT NULL DEFAULT 0,
    n_ordinamento INT NOT NULL DEFAULT 0,
    CONSTRAINT PK_tab_stato_variante PRIMARY KEY (fg_stato_variante)
);

CREATE TABLE IF NOT EXISTS tab_griglia_varianti (
    c_griglia_variante VARCHAR(20) NOT NULL COLLATE KLCODE,
    ds_griglia_variante VARCHAR(80),
    fg_costruzione_griglia SMALLINT NOT NULL DEFAULT 0,
    fg_griglia_neutra SMALLINT NOT NULL DEFAULT 0,
    CONSTRAINT PK_tab_griglia_varianti PRIMARY KEY (c_griglia_variante)
);

CREATE TABLE IF NOT EXISTS tab_fattori_conversione (
    c_fattore_conversione VARCHAR(20) NOT NULL COLLATE KLCODE,
    c_um_1 VARCHAR(5) NOT NULL COLLATE KLCODE,
    c_um_2 VARCHAR(5) NOT NULL COLLATE KLCODE,
    n_fattore FLOAT NOT NULL DEFAULT 0,
    formula VARCHAR(1000),
    n_fattore_numeratore FLOAT NOT NULL DEFAULT 0,
    n_fattore_denominatore FLOAT NOT NULL DEFAULT 0,
    CONSTRAINT PK_tab_fattori_conversione PRIMARY KEY (c_fattore_conversione, c_um_1, c_um_2)
);

CREATE TABLE IF NOT EXISTS marchi (
    c_marchio VARCHAR(20) NOT NULL COLLATE KLCODE,
    ds_marchio VARCHAR(80),
    c_marchio_acquisti VARCHAR(20) COLLATE KLCODE,
    CONSTRAINT PK_marchi PRIMARY KEY (c_marchio)
);

CREATE TABLE IF NOT EXISTS ditte_marchi (
    c_marchio VARCHAR(20) NOT NULL COLLATE KLCODE,
    c_ditta INT NOT NULL,
    CONSTRAINT PK_ditte_marchi PRIMARY KEY (c_marchio, c_ditta)
);

CREATE TABLE IF NOT EXISTS tab_stabilimento (
    c_stabilimento VARCHAR(20) NOT NULL COLLATE KLCODE,
    ds_stabilimento VARCHAR(80),
    c_calendario VARCHAR(20) COLLATE KLCODE,
    c_calendario_spedizione VARCHAR(20) COLLATE KLCODE,
    c_ditta_appartenenza INT NOT NULL DEFAULT 0,
    fg_stabilimento_interno SMALLINT NOT NULL DEFAULT 1,
    c_marchio_acquisto VARCHAR(20) COLLATE KLCODE,
    CONSTRAINT PK_tab_stabilimento PRIMARY KEY (c_stabilimento)
);

CREATE TABLE IF NOT EXISTS tab_magazzini (
    c_magazzino VARCHAR(20) NOT NULL COLLATE KLCODE,
    ds_magazzino VARCHAR(80),
    c_stabilimento VARCHAR(20) NOT NULL COLLATE KLCODE,
    fg_abilitato_logistica SMALLINT NOT NULL DEFAULT 0,
    c_magazzino_wip VARCHAR(20) COLLATE KLCODE,
    -- The warehouse grouping whose rows of the warehouse grids apply to this warehouse.
    c_raggr_magazzino VARCHAR(50) COLLATE KLCODE,
    CONSTRAINT PK_tab_magazzini PRIMARY KEY (c_magazzino)
);

CREATE TABLE IF NOT EXISTS tab_listini (
    c_listino VARCHAR(20) NOT NULL COLLATE KLCODE,
    ds_listino VARCHAR(80),
    c_valuta VARCHAR(5) COLLATE KLCODE,
    c_listino_master VARCHAR(20) COLLATE KLCODE,
    CONSTRAINT PK_tab_listini PRIMARY KEY (c_listino)
);

CREATE TABLE IF NOT EXISTS tab_piano_codifica (
    c_piano_codifica VARCHAR(20) NOT NULL COLLATE KLCODE,
    ds_piano_codifica VARCHAR(80),
    fg_modalita_generazione_auto SMALLINT NOT NULL DEFAULT 0,
    fg_genera_solo_obbligatorie SMALLINT NOT NULL DEFAULT 0,
    fg_genera_solo_terne_std SMALLINT NOT NULL DEFAULT 0,
    causali_ord_cli_escluse VARCHAR(255),
    -- The warehouse code and its descriptions: formulas over the coding-plan variables,
    -- and procedures (name, optionally with its schema) of (c_articolo, c_scheda) whose
    -- result a formula reads as B42; either may be empty.
    formula_codice VARCHAR(4000),
    formula_ds_estesa VARCHAR(4000),
    formula_ds_aggiuntiva VARCHAR(4000),
    stored_codice VARCHAR(128),
    stored_ds_estesa VARCHAR(128),
    stored_ds_aggiuntiva VARCHAR(128),
    CONSTRAINT PK_tab_piano_codifica PRIMARY KEY (c_piano_codifica)
);

-- Shipping: a zone is served, over validity periods, by routes; a route belongs to
-- a shipping area. A route's warehouse "*" means "the area's warehouse".
CREATE TABLE IF NOT EXISTS tab_aree_spedizioni (
    c_area_spedizione VARCHAR(20) NOT NULL COLLATE KLCODE,
    ds_area_spedizione VARCHAR(80),
    c_magazzino_spedizione VARCHAR(20) COLLATE KLCODE,
    CONSTRAINT PK_tab_aree_spedizioni PRIMARY KEY (c_area_spedizione)
);

CREATE TABLE IF NOT EXISTS tab_percorsi (
    c_percorso VARCHAR(20) NOT NULL COLLATE KLCODE,
    ds_percorso VARCHAR(80),
    c_area_spedizione VARCHAR(20) NOT NULL COLLATE KLCODE,
    c_magazzino_spedizione VARCHAR(20) COLLATE KLCODE,
    CONSTRAINT PK_tab_percorsi PRIMARY KEY (c_percorso)
);

CREATE TABLE IF NOT EXISTS zone_percorsi (
    c_zona_spedizione VARCHAR(20) NOT NULL COLLATE KLCODE,
    c_percorso VARCHAR(20) NOT NULL COLLATE KLCODE,
    dt_inizio_validita DATETIME NOT NULL,
    dt_fine_validita DATETIME,
    CONSTRAINT PK_zone_percorsi PRIMARY KEY (c_zona_spedizione, c_percorso, dt_inizio_validita)
);

CREATE TABLE IF NOT EXISTS tab_grafica_attiva (
    c_grafica INT NOT NULL,
    ds_grafica VARCHAR(80),
    ds_abbr_grafica VARCHAR(30),
    annullato SMALLINT NOT NULL DEFAULT 0,
    fg_tipo_grafica SMALLINT NOT NULL DEFAULT 0,
    fg_tipo_importazione SMALLINT NOT NULL DEFAULT 0,
    fg_transazione_riga SMALLINT NOT NULL DEFAULT 0,
    fg_usa_tabella_sincronizzazione SMALLINT NOT NULL DEFAULT 0,
    fg_pulizia_tabelle SMALLINT NOT NULL DEFAULT 0,
    programma_grafica VARCHAR(255),
    fg_importa_subagente SMALLINT NOT NULL DEFAULT 0,
    fg_gestione_prezzi_righe SMALLINT NOT NULL DEFAULT 0,
    fg_reperimento_disegno_collo SMALLINT NOT NULL DEFAULT 0,
    c_gestione_disegni_colli VARCHAR(20) COLLATE KLCODE,
    fg_tipo_generazione_disegni_colli SMALLINT NOT NULL DEFAULT 0,
    fg_esecuzione_stampe SMALLINT NOT NULL DEFAULT 0,
    fg_tipo_gestione_collo SMALLINT NOT NULL DEFAULT 0,
    fg_controlla_vestizione SMALLINT NOT NULL DEFAULT 0,
    stati_grafici_ammessi VARCHAR(255),
    tipi_ordine_ammessi VARCHAR(255),
    causali_ordine_escluse VARCHAR(255),
    fg_in_costruzione SMALLINT NOT NULL DEFAULT 0,
    fg_scheda_da_esploso SMALLINT NOT NULL DEFAULT 0,
    fg_importazione_colli SMALLINT NOT NULL DEFAULT 0,
    fg_calcolo_provvigioni SMALLINT NOT NULL DEFAULT 0,
    fg_importazione_righe_completa SMALLINT NOT NULL DEFAULT 0,
    fg_imp_disegni_prt_flusso SMALLINT NOT NULL DEFAULT 0,
    fg_tipo_importazione_righe SMALLINT NOT NULL DEFAULT 0,
    fg_importa_righe_annullate SMALLINT NOT NULL DEFAULT 0,
    fg_inserimento_oct SMALLINT NOT NULL DEFAULT 0,
    fg_stato_massimo_imp SMALLINT NOT NULL DEFAULT 0,
    fg_controllo_articoli_listino SMALLINT NOT NULL DEFAULT 0,
    fg_disegni_usa_dll_grafica SMALLINT NOT NULL DEFAULT 0,
    fg_stato_iniziale_imp SMALLINT,
    numeratori_ordine_esclusi VARCHAR(255),
    fg_stato_iniziale_imp_sosp SMALLINT NOT NULL DEFAULT 0,
    fg_selezionabile_man_edi SMALLINT NOT NULL DEFAULT 0,
    fg_stato_iniziale_imp_bloccato SMALLINT NOT NULL DEFAULT 0,
    CONSTRAINT PK_tab_grafica_attiva PRIMARY KEY (c_grafica)
);

CREATE TABLE IF NOT EXISTS tab_dettaglio_prezzi (
    c_dettaglio_prezzi VARCHAR(20) NOT NULL COLLATE KLCODE,
    ds_dettaglio_prezzi VARCHAR(80),
    fg_tipo INT NOT NULL DEFAULT 0,
    n_ordinamento INT NOT NULL DEFAULT 0,
    fg_visibile SMALLINT NOT NULL DEFAULT 0,
    fg_tipo_posizione SMALLINT NOT NULL DEFAULT 0,
    store VARCHAR(128),
    fg_scorpora SMALLINT NOT NULL DEFAULT 0,
    fg_iva SMALLINT NOT NULL DEFAULT 0,
    fg_sconto_finanziario SMALLINT NOT NULL DEFAULT 0,
    CONSTRAINT PK_tab_dettaglio_prezzi PRIMARY KEY (c_dettaglio_prezzi)
);

CREATE TABLE IF NOT EXISTS master_dettaglio_prezzi (
    fg_tipo INT NOT NULL,
    c_dettaglio_prezzi VARCHAR(20) NOT NULL COLLATE KLCODE,
    fg_attivo SMALLINT NOT NULL DEFAULT 0,
    CONSTRAINT PK_master_dettaglio_prezzi PRIMARY KEY (fg_tipo)
);

CREATE TABLE IF NOT EXISTS tab_politica_pianificazione (
    c_politica_pianificazione VARCHAR(20) NOT NULL COLLATE KLCODE,
    ds_politica_pianificazione VARCHAR(80),
    gg_rilascio_prima_dt_inizio INT NOT NULL DEFAULT 0,
    fg_aggiungi_sfrido SMALLINT NOT NULL DEFAULT 0,
    fg_tipo_cmg_per_rop SMALLINT NOT NULL DEFAULT 0,
    formula_1 VARCHAR(1000),
    formula_2 VARCHAR(1000),
    formula_3 VARCHAR(1000),
    fg_stato_oc_min_imp_mag SMALLINT NOT NULL DEFAULT 0,
    fg_stato_default_op SMALLINT NOT NULL DEFAULT 0,
    fg_tipo_politica SMALLINT NOT NULL DEFAULT 0,
    fg_stato_default_ppp SMALLINT NOT NULL DEFAULT 0,
    fg_stato_oc_min_rilascio SMALLINT NOT NULL DEFAULT 0,
    fg_crea_auto_op_proposte SMALLINT NOT NULL DEFAULT 0,
    fg_congela_ppp_oltre_orizzonte SMALLINT NOT NULL DEFAULT 0,
    fg_genera_op_per_giac_neg SMALLINT NOT NULL DEFAULT 0,
    gg_rilascio_prima_ptf INT NOT NULL DEFAULT 0,
    fg_includi_giacenza SMALLINT NOT NULL DEFAULT 0,
    fg_includi_ordini_vendita SMALLINT NOT NULL DEFAULT 0,
    fg_includi_ordini_prod_mont SMALLINT NOT NULL DEFAULT 0,
    fg_includi_ordini_fornitori SMALLINT NOT NULL DEFAULT 0,
    fg_includi_proposte_ordini SMALLINT NOT NULL DEFAULT 0,
    fg_tipo_scheda SMALLINT NOT NULL DEFAULT 0,
    fg_stato_of_min_rilascio SMALLINT NOT NULL DEFAULT 0,
    fg_adegua_con_gg_rilascio SMALLINT NOT NULL DEFAULT 0,
    fg_includi_impegni_mrp SMALLINT NOT NULL DEFAULT 0,
    CONSTRAINT PK_tab_politica_pianificazione PRIMARY KEY (c_politica_pianificazione)
);

-- Translations: one table per entity, keyed by language and the entity's key.
CREATE TABLE IF NOT EXISTS des_lingua_valori (
    c_lingua VARCHAR(5) NOT NULL COLLATE KLCODE,
    c_gruppo_categoria VARCHAR(20) NOT NULL COLLATE KLCODE,
    c_valore VARCHAR(20) NOT NULL COLLATE KLCODE,
    ds_valore_lingua NVARCHAR(250),
    ds_abbr_valore_lingua NVARCHAR(30),
    CONSTRAINT PK_des_lingua_valori PRIMARY KEY (c_lingua, c_gruppo_categoria, c_valore)
);

CREATE TABLE IF NOT EXISTS des_lingua_categorie (
    c_lingua VARCHAR(5) NOT NULL COLLATE KLCODE,
    c_categoria VARCHAR(20) NOT NULL COLLATE KLCODE,
    ds_categoria_lingua NVARCHAR(80),
    CONSTRAINT PK_des_lingua_categorie PRIMARY KEY (c_lingua, c_categoria)
);

CREATE TABLE IF NOT EXISTS des_lingua_art_generali (
    c_lingua VARCHAR(5) NOT NULL COLLATE KLCODE,
    c_articolo VARCHAR(20) NOT NULL COLLATE KLCODE,
    ds_estesa_lingua NVARCHAR(200),
    ds_aggiuntiva_lingua NVARCHAR(80),
    CONSTRAINT PK_des_lingua_art_generali PRIMARY KEY (c_lingua, c_articolo)
);

CREATE TABLE IF NOT EXISTS des_lingua_causale_ordine (
    c_lingua VARCHAR(5) NOT NULL COLLATE KLCODE,
    c_causale_ordine VARCHAR(20) NOT NULL COLLATE KLCODE,
    ds_cau_ord_lingua NVARCHAR(200),
    CONSTRAINT PK_des_lingua_causale_ordine PRIMARY KEY (c_lingua, c_causale_ordine)
);

CREATE TABLE IF NOT EXISTS des_lingua_sconti (
    c_lingua VARCHAR(5) NOT NULL COLLATE KLCODE,
    c_sconto VARCHAR(20) NOT NULL COLLATE KLCODE,
    ds_sconto_lingua NVARCHAR(200),
    CONSTRAINT PK_des_lingua_sconti PRIMARY KEY (c_lingua, c_sconto)
);

CREATE TABLE IF NOT EXISTS des_lingua_allestimenti (
    c_lingua VARCHAR(5) NOT NULL COLLATE KLCODE,
    c_allestimento VARCHAR(20) NOT NULL COLLATE KLCODE,
    ds_allestimento_lingua NVARCHAR(200),
    CONSTRAINT PK_des_lingua_allestimenti PRIMARY KEY (c_lingua, c_allestimento)
);

CREATE TABLE IF NOT EXISTS des_lingua_consegne (
    c_lingua VARCHAR(5) NOT NULL COLLATE KLCODE,
    c_consegna VARCHAR(20) NOT NULL COLLATE KLCODE,
    ds_consegna_lingua NVARCHAR(200),
    CONSTRAINT PK_des_lingua_consegne PRIMARY KEY (c_lingua, c_consegna)
);

CREATE TABLE IF NOT EXISTS des_lingua_linea (
    c_lingua VARCHAR(5) NOT NULL COLLATE KLCODE,
    c_linea VARCHAR(20) NOT NULL COLLATE KLCODE,
    ds_linea_lingua VARCHAR(200),
    CONSTRAINT PK_des_lingua_linea PRIMARY KEY (c_lingua, c_linea)
);

CREATE TABLE IF NOT EXISTS des_lingua_modotrasporto (
    c_lingua VARCHAR(5) NOT NULL COLLATE KLCODE,
    c_modotrasporto VARCHAR(20) NOT NULL COLLATE KLCODE,
    ds_modotrasporto_lingua NVARCHAR(200),
    CONSTRAINT PK_des_lingua_modotrasporto PRIMARY KEY (c_lingua, c_modotrasporto)
);

CREATE TABLE IF NOT EXISTS des_lingua_pagamenti (
    c_lingua VARCHAR(5) NOT NULL COLLATE KLCODE,
    c_pagamento VARCHAR(20) NOT NULL COLLATE KLCODE,
    ds_pagamento_lingua NVARCHAR(200),
    CONSTRAINT PK_des_lingua_pagamenti PRIMARY KEY (c_lingua, c_pagamento)
);

CREATE TABLE IF NOT EXISTS des_lingua_spedizioni (
    c_lingua VARCHAR(5) NOT NULL COLLATE KLCODE,
    c_spedizione VARCHAR(20) NOT NULL COLLATE KLCODE,
    ds_spedizione_lingua NVARCHAR(200),
    CONSTRAINT PK_des_lingua_spedizioni PRIMARY KEY (c_lingua, c_spedizione)
);

CREATE TABLE IF NOT EXISTS des_lingua_spese (
    c_lingua VARCHAR(5) NOT NULL COLLATE KLCODE,
    c_spesa VARCHAR(20) NOT NULL COLLATE KLCODE,
    ds_spesa_lingua NVARCHAR(200),
    CONSTRAINT PK_des_lingua_spese PRIMARY KEY (c_lingua, c_spesa)
);

CREATE TABLE IF NOT EXISTS des_lingua_tipo_collo (
    c_lingua VARCHAR(5) NOT NULL COLLATE KLCODE,
    c_tipo_collo VARCHAR(20) NOT NULL COLLATE KLCODE,
    ds_tipo_collo_lingua NVARCHAR(200),
    CONSTRAINT PK_des_lingua_tipo_collo PRIMARY KEY (c_lingua, c_tipo_collo)
);

CREATE TABLE IF NOT EXISTS des_lingua_art_gestionali (
    c_lingua VARCHAR(5) NOT NULL COLLATE KLCODE,
    c_articolo VARCHAR(20) NOT NULL COLLATE KLCODE,
    n_id_interno INT NOT NULL,
    ds_aggiuntiva_lingua NVARCHAR(200),
    CONSTRAINT PK_des_lingua_art_gestionali PRIMARY KEY (c_lingua, c_articolo, n_id_interno)
);

-- Translations of rows of any table named in tab_catalogo_des_lingua ("contesto").
CREATE TABLE IF NOT EXISTS des_lingua_generica (
    c_lingua VARCHAR(5) NOT NULL COLLATE KLCODE,
    contesto VARCHAR(128) NOT NULL COLLATE KLCODE,
    c_chiave VARCHAR(100) NOT NULL COLLATE KLCODE,
    fg_stato_traduzione SMALLINT NOT NULL DEFAULT 0,
    ds_chiave_lingua NVARCHAR(200),
    ds_abbr_chiave_lingua NVARCHAR(200),
    campo_ds_1 NVARCHAR(1000),
    campo_ds_2 NVARCHAR(1000),
    campo_ds_3 NVARCHAR(1000),
    campo_ds_4 NVARCHAR(1000),
    CONSTRAINT PK_des_lingua_generica PRIMARY KEY (c_lingua, contesto, c_chiave)
);

-- For each translatable table, the names of its key and description columns.
CREATE TABLE IF NOT EXISTS tab_catalogo_des_lingua (
    tabella VARCHAR(128) NOT NULL COLLATE KLCODE,
    campo_c_chiave VARCHAR(128),
    campo_ds_chiave_lingua VARCHAR(128),
    campo_ds_abbr_chiave_lingua VARCHAR(128),
    campo_ds_1 VARCHAR(128),
    campo_ds_2 VARCHAR(128),
    campo_ds_3 VARCHAR(128),
    campo_ds_4 VARCHAR(128),
    CONSTRAINT PK_tab_catalogo_des_lingua PRIMARY KEY (tabella)
);
