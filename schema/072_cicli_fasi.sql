-- Production cycles. fase: the phases; tab_lavorazioni: the operation codes with their
-- part-program requirement; tab_centro_lavoro: the work centres; fase_lavorazione: the
-- operations of a phase (work centre, resources, times, validity, management data);
-- fase_lavorazione_centri_alternativi: the alternative work centres of an operation.
-- ciclo_fase links phases to a bill-of-materials link key (parent article, parent sheet,
-- family, model, dimension rule; "*" for any) under link rules and validity dates;
-- ciclo_fase_lavorazione overrides, per link and operation, the rules, the comment and the
-- script, and may switch the operation off; ciclo_lavorazione_materiale names the
-- bill-of-materials links (or components) an operation of a link consumes.
CREATE TABLE fase (
    c_fase VARCHAR(20) NOT NULL COLLATE KLCODE,
    ds_fase VARCHAR(80),
    fg_calcolo_lead_time SMALLINT NOT NULL DEFAULT 0,
    c_script_ciclo VARCHAR(20) NOT NULL DEFAULT '*' COLLATE KLCODE,
    CONSTRAINT PK_fase PRIMARY KEY (c_fase)
);

CREATE TABLE tab_lavorazioni (
    c_lavorazione VARCHAR(20) NOT NULL COLLATE KLCODE,
    ds_lavorazione VARCHAR(80),
    fg_part_program_obbligatorio SMALLINT NOT NULL DEFAULT 0,
    fg_part_program_in_lavorazione SMALLINT NOT NULL DEFAULT 0,
    CONSTRAINT PK_tab_lavorazioni PRIMARY KEY (c_lavorazione)
);

CREATE TABLE tab_centro_lavoro (
    c_centro_lavoro VARCHAR(20) NOT NULL COLLATE KLCODE,
    ds_centro_lavoro VARCHAR(80),
    CONSTRAINT PK_tab_centro_lavoro PRIMARY KEY (c_centro_lavoro)
);

CREATE TABLE fase_lavorazione (
    c_fase VARCHAR(20) NOT NULL COLLATE KLCODE,
    n_operazione INT NOT NULL,
    n_ordinamento INT NOT NULL DEFAULT 0,
    c_lavorazione VARCHAR(20) NOT NULL COLLATE KLCODE,
    c_centro_lavoro VARCHAR(20) NOT NULL COLLATE KLCODE,
    fg_tipo_lavorazione SMALLINT NOT NULL DEFAULT 0,
    fg_ritorno_materiale SMALLINT NOT NULL DEFAULT 0,
    fg_utilizzo_materiale SMALLINT NOT NULL DEFAULT 0,
    c_risorsa_macchina VARCHAR(20) NOT NULL DEFAULT '*' COLLATE KLCODE,
    c_risorsa_uomo VARCHAR(20) NOT NULL DEFAULT '*' COLLATE KLCODE,
    c_tempo VARCHAR(20) NOT NULL DEFAULT '*' COLLATE KLCODE,
    tempo_attrezzaggio FLOAT NOT NULL DEFAULT 0,
    tempo_setup FLOAT NOT NULL DEFAULT 0,
    tempo_macchina FLOAT NOT NULL DEFAULT 0,
    tempo_uomo FLOAT NOT NULL DEFAULT 0,
    n_addetti INT NOT NULL DEFAULT 0,
    n_qta_pezzi_per_tempo FLOAT NOT NULL DEFAULT 0,
    n_prezzo_lav_esterna FLOAT NOT NULL DEFAULT 0,
    dt_inizio_validita DATETIME,
    dt_fine_validita DATETIME,
    fg_attiva_centri_lavoro_alternativi SMALLINT NOT NULL DEFAULT 0,
    fg_provenienza_preferenziale SMALLINT,
    c_fornitore INT,
    gg_lead_time INT,
    c_tipo_gestione VARCHAR(20) COLLATE KLCODE,
    gg_rilascio INT,
    gg_lead_time_pianificazione INT,
    gg_lead_time_controllo INT,
    fg_tipo_gg_rilascio SMALLINT,
    c_script_ciclo VARCHAR(20) NOT NULL DEFAULT '*' COLLATE KLCODE,
    fg_riporta_centro_su_articolo SMALLINT NOT NULL DEFAULT 0,
    fg_chiudi_opn SMALLINT NOT NULL DEFAULT 0,
    c_raggr_lavorazione VARCHAR(20) NOT NULL DEFAULT '*' COLLATE KLCODE,
    CONSTRAINT PK_fase_lavorazione PRIMARY KEY (c_fase, n_operazione)
);

CREATE TABLE fase_lavorazione_centri_alternativi (
    c_fase VARCHAR(20) NOT NULL COLLATE KLCODE,
    n_operazione INT NOT NULL,
    n_progressivo INT NOT NULL,
    n_ordinamento INT NOT NULL DEFAULT 0,
    annullato SMALLINT NOT NULL DEFAULT 0,
    c_centro_lavoro VARCHAR(20) NOT NULL COLLATE KLCODE,
    c_risorsa_uomo VARCHAR(20) NOT NULL DEFAULT '*' COLLATE KLCODE,
    c_risorsa_macchina VARCHAR(20) NOT NULL DEFAULT '*' COLLATE KLCODE,
    c_lavorazione VARCHAR(20) NOT NULL COLLATE KLCODE,
    fg_provenienza_preferenziale SMALLINT,
    c_fornitore INT,
    gg_lead_time INT,
    c_tipo_gestione VARCHAR(20) COLLATE KLCODE,
    gg_rilascio INT,
    c_fase_materiale VARCHAR(20) COLLATE KLCODE,
    n_operazione_materiale INT,
    gg_lead_time_pianificazione INT,
    gg_lead_time_controllo INT,
    c_ciclo_alternativo VARCHAR(20) NOT NULL DEFAULT '*' COLLATE KLCODE,
    fg_tipo_gg_rilascio SMALLINT,
    CONSTRAINT PK_fase_lavorazione_centri_alternativi PRIMARY KEY (c_fase, n_operazione, n_progressivo)
);

CREATE TABLE ciclo_fase (
    c_articolo_padre VARCHAR(50) NOT NULL COLLATE KLCODE,
    c_scheda_padre VARCHAR(50) NOT NULL DEFAULT '*' COLLATE KLCODE,
    c_famiglia VARCHAR(50) NOT NULL DEFAULT '*' COLLATE KLCODE,
    c_modello VARCHAR(50) NOT NULL DEFAULT '*' COLLATE KLCODE,
    n_inc_esc_dim_padre INT NOT NULL DEFAULT 0,
    c_fase VARCHAR(20) NOT NULL COLLATE KLCODE,
    n_progressivo_fase INT NOT NULL DEFAULT 1,
    n_ordinamento INT NOT NULL DEFAULT 0,
    ds_aggiuntiva VARCHAR(255),
    c_fase_alternativa_a VARCHAR(20) NOT NULL DEFAULT '*' COLLATE KLCODE,
    n_inc_esc INT NOT NULL DEFAULT 0,
    n_inc_esc_modelli INT NOT NULL DEFAULT 0,
    n_inc_esc_formula INT NOT NULL DEFAULT 0,
    n_inc_esc_dim INT NOT NULL DEFAULT 0,
    commento_fase VARCHAR(255),
    fg_legame_confermato_cf SMALLINT NOT NULL DEFAULT 1,
    dt_inizio_validita_cf DATETIME,
    dt_fine_validita_cf DATETIME,
    c_ciclo_alternativo VARCHAR(20) NOT NULL DEFAULT '*' COLLATE KLCODE,
    c_script_ciclo VARCHAR(20) NOT NULL DEFAULT '*' COLLATE KLCODE,
    CONSTRAINT PK_ciclo_fase PRIMARY KEY (c_articolo_padre, c_scheda_padre, c_famiglia, c_modello,
        n_inc_esc_dim_padre, c_fase, n_progressivo_fase)
);

CREATE TABLE ciclo_fase_lavorazione (
    c_articolo_padre VARCHAR(50) NOT NULL COLLATE KLCODE,
    c_scheda_padre VARCHAR(50) NOT NULL DEFAULT '*' COLLATE KLCODE,
    c_famiglia VARCHAR(50) NOT NULL DEFAULT '*' COLLATE KLCODE,
    c_modello VARCHAR(50) NOT NULL DEFAULT '*' COLLATE KLCODE,
    n_inc_esc_dim_padre INT NOT NULL DEFAULT 0,
    c_fase VARCHAR(20) NOT NULL COLLATE KLCODE,
    n_progressivo_fase INT NOT NULL DEFAULT 1,
    n_operazione INT NOT NULL,
    n_inc_esc INT NOT NULL DEFAULT 0,
    n_inc_esc_modelli INT NOT NULL DEFAULT 0,
    n_inc_esc_formula INT NOT NULL DEFAULT 0,
    n_inc_esc_dim INT NOT NULL DEFAULT 0,
    commento_lav VARCHAR(255),
    c_script_ciclo VARCHAR(20) NOT NULL DEFAULT '*' COLLATE KLCODE,
    fg_legame_confermato_lav SMALLINT NOT NULL DEFAULT 1,
    CONSTRAINT PK_ciclo_fase_lavorazione PRIMARY KEY (c_articolo_padre, c_scheda_padre, c_famiglia,
        c_modello, n_inc_esc_dim_padre, c_fase, n_progressivo_fase, n_operazione)
);

CREATE TABLE ciclo_lavorazione_materiale (
    c_articolo_padre VARCHAR(50) NOT NULL COLLATE KLCODE,
    c_scheda_padre VARCHAR(50) NOT NULL DEFAULT '*' COLLATE KLCODE,
    c_famiglia VARCHAR(50) NOT NULL DEFAULT '*' COLLATE KLCODE,
    c_modello VARCHAR(50) NOT NULL DEFAULT '*' COLLATE KLCODE,
    n_inc_esc_dim_padre INT NOT NULL DEFAULT 0,
    c_fase VARCHAR(20) NOT NULL COLLATE KLCODE,
    n_progressivo_fase INT NOT NULL DEFAULT 1,
    n_operazione INT NOT NULL,
    n_riga INT NOT NULL DEFAULT 0,
    c_articolo_padre_materiale VARCHAR(50) NOT NULL DEFAULT '*' COLLATE KLCODE,
    c_scheda_padre_materiale VARCHAR(50) NOT NULL DEFAULT '*' COLLATE KLCODE,
    c_famiglia_materiale VARCHAR(50) NOT NULL DEFAULT '*' COLLATE KLCODE,
    c_modello_materiale VARCHAR(50) NOT NULL DEFAULT '*' COLLATE KLCODE,
    n_inc_esc_dim_padre_materiale INT NOT NULL DEFAULT 0,
    c_articolo_componente_material VARCHAR(50) NOT NULL COLLATE KLCODE,
    c_scheda_componente_materiale VARCHAR(50) NOT NULL DEFAULT '*' COLLATE KLCODE,
    n_sequenza_materiale INT NOT NULL DEFAULT 0,
    c_tempo VARCHAR(20) NOT NULL DEFAULT '*' COLLATE KLCODE,
    c_part_program VARCHAR(50) NOT NULL DEFAULT '*' COLLATE KLCODE,
    n_quantita FLOAT NOT NULL DEFAULT 0,
    c_nota VARCHAR(20) NOT NULL DEFAULT '*' COLLATE KLCODE,
    c_raggr_lavorazione VARCHAR(20) NOT NULL DEFAULT '*' COLLATE KLCODE,
    fg_ritorno_materiale SMALLINT NOT NULL DEFAULT 0,
    fg_tipo_materiale SMALLINT NOT NULL DEFAULT 0,
    fg_verifica_primo_livello SMALLINT NOT NULL DEFAULT 0,
    c_part_program1 VARCHAR(50) COLLATE KLCODE,
    c_part_program2 VARCHAR(50) COLLATE KLCODE,
    c_part_program3 VARCHAR(50) COLLATE KLCODE,
    c_part_program4 VARCHAR(50) COLLATE KLCODE,
    c_part_program5 VARCHAR(50) COLLATE KLCODE,
    c_part_program6 VARCHAR(50) COLLATE KLCODE,
    CONSTRAINT PK_ciclo_lavorazione_materiale PRIMARY KEY (c_articolo_padre, c_scheda_padre, c_famiglia,
        c_modello, n_inc_esc_dim_padre, c_fase, n_progressivo_fase, n_operazione, n_riga)
);
