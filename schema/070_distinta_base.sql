-- Bill of materials: the links, the numbered link rules, the named and rule formulas, the
-- cycle scripts and the part-program assignments an explosion reads.

-- A link: a component (with its sheet, "*" = built by the explosion, and a sequence) under a
-- parent article for a group key (parent sheet, family, model, "*" = any, and a
-- dimension-rule number), with its coefficient, formulas, validity, package and rules.
CREATE TABLE distinte_basi (
    c_articolo_padre VARCHAR(50) NOT NULL COLLATE KLCODE,
    c_scheda_padre VARCHAR(50) NOT NULL DEFAULT '*' COLLATE KLCODE,
    c_famiglia VARCHAR(50) NOT NULL DEFAULT '*' COLLATE KLCODE,
    c_modello VARCHAR(50) NOT NULL DEFAULT '*' COLLATE KLCODE,
    n_inc_esc_dim_padre INT NOT NULL DEFAULT 0,
    c_articolo_componente VARCHAR(50) NOT NULL COLLATE KLCODE,
    c_scheda_componente VARCHAR(50) NOT NULL DEFAULT '*' COLLATE KLCODE,
    n_sequenza INT NOT NULL DEFAULT 0,
    c_formula_coeff_impiego VARCHAR(20) NOT NULL DEFAULT '*' COLLATE KLCODE,
    c_script_posizionamento VARCHAR(20) NOT NULL DEFAULT '*' COLLATE KLCODE,
    n_coefficente_impiego FLOAT NOT NULL DEFAULT 1,
    formula_coefficente VARCHAR(2000),
    dt_inizio_validita DATETIME,
    dt_fine_validita DATETIME,
    fg_legame_confermato SMALLINT NOT NULL DEFAULT 1,
    c_tipo_collo VARCHAR(20) NOT NULL DEFAULT '*' COLLATE KLCODE,
    n_qta_confezione FLOAT NOT NULL DEFAULT 0,
    n_qta_ricavabile FLOAT NOT NULL DEFAULT 0,
    n_ordinamento INT NOT NULL DEFAULT 0,
    utente_creazione VARCHAR(30),
    dt_creazione DATETIME,
    utente_modifica VARCHAR(30),
    dt_modifica DATETIME,
    fg_x_eredita SMALLINT NOT NULL DEFAULT 2,
    fg_y_eredita SMALLINT NOT NULL DEFAULT 2,
    fg_z_eredita SMALLINT NOT NULL DEFAULT 2,
    formula_dim_x VARCHAR(2000),
    formula_dim_y VARCHAR(2000),
    formula_dim_z VARCHAR(2000),
    fg_x_sez_eredita SMALLINT NOT NULL DEFAULT 2,
    fg_y_sez_eredita SMALLINT NOT NULL DEFAULT 2,
    fg_z_sez_eredita SMALLINT NOT NULL DEFAULT 2,
    c_formula_dim_sez_x VARCHAR(20) NOT NULL DEFAULT '*' COLLATE KLCODE,
    c_formula_dim_sez_y VARCHAR(20) NOT NULL DEFAULT '*' COLLATE KLCODE,
    c_formula_dim_sez_z VARCHAR(20) NOT NULL DEFAULT '*' COLLATE KLCODE,
    n_dim_sezionatura_x FLOAT NOT NULL DEFAULT 0,
    n_dim_sezionatura_y FLOAT NOT NULL DEFAULT 0,
    n_dim_sezionatura_z FLOAT NOT NULL DEFAULT 0,
    formula_qta_confezione VARCHAR(2000),
    formula_qta_ricavabile VARCHAR(2000),
    fg_qta_in_sottordine SMALLINT NOT NULL DEFAULT 0,
    pc_scarto FLOAT NOT NULL DEFAULT 0,
    formula_pc_scarto VARCHAR(2000),
    fg_collassa_phantom SMALLINT NOT NULL DEFAULT 0,
    c_morfologia VARCHAR(20) NOT NULL DEFAULT '*' COLLATE KLCODE,
    c_radice VARCHAR(50) NOT NULL DEFAULT '' COLLATE KLCODE,
    n_sostituzione INT NOT NULL DEFAULT 0,
    n_inc_esc INT NOT NULL DEFAULT 0,
    n_inc_esc_modelli INT NOT NULL DEFAULT 0,
    n_inc_esc_formula INT NOT NULL DEFAULT 0,
    n_vestizione_comp INT NOT NULL DEFAULT 0,
    n_inc_esc_dim INT NOT NULL DEFAULT 0,
    fg_partecipa_nei_materiali SMALLINT NOT NULL DEFAULT 1,
    fg_tipologia_legame SMALLINT NOT NULL DEFAULT 0,
    fg_esplodi_oltre_il_pgm SMALLINT NOT NULL DEFAULT 0,
    c_formula_dim1 VARCHAR(20) NOT NULL DEFAULT '*' COLLATE KLCODE,
    c_formula_dim2 VARCHAR(20) NOT NULL DEFAULT '*' COLLATE KLCODE,
    c_formula_dim3 VARCHAR(20) NOT NULL DEFAULT '*' COLLATE KLCODE,
    informazione_1 VARCHAR(255),
    c_gruppo_traslazione VARCHAR(20) NOT NULL DEFAULT '*' COLLATE KLCODE,
    fg_tipo_traslazione SMALLINT NOT NULL DEFAULT 0,
    fg_traslazione_tipo_collo SMALLINT NOT NULL DEFAULT 0,
    fg_eredita_informazione_1 SMALLINT NOT NULL DEFAULT 0,
    fg_tipo_nodo SMALLINT NOT NULL DEFAULT 0,
    fg_eredita_tipo_collo SMALLINT NOT NULL DEFAULT 0,
    CONSTRAINT PK_distinte_basi PRIMARY KEY (c_articolo_padre, c_scheda_padre, c_famiglia, c_modello,
        n_inc_esc_dim_padre, c_articolo_componente, c_scheda_componente, n_sequenza)
);

-- Link rules by values (IEV). A rule number n_inc_esc groups atomic rules
-- (inc_esc_legami_riga, highest gruppo_inclus_esclus first); an atomic rule has a scope
-- (family and model, "*" = any), a kind (fg_inclus_esclus 1 includes, else excludes) and
-- atoms (category, group, value, "*" = any, possibly negated) that must all hold.
CREATE TABLE inc_esc_legami_riga (
    n_inc_esc INT NOT NULL,
    n_inc_esc_atomica INT NOT NULL,
    gruppo_inclus_esclus INT NOT NULL DEFAULT 0,
    CONSTRAINT PK_inc_esc_legami_riga PRIMARY KEY (n_inc_esc, n_inc_esc_atomica)
);

CREATE TABLE inc_esc_legami_atomi_testa (
    n_inc_esc_atomica INT NOT NULL,
    c_famiglia_inclusione VARCHAR(50) NOT NULL DEFAULT '*' COLLATE KLCODE,
    c_modello_inclusione VARCHAR(50) NOT NULL DEFAULT '*' COLLATE KLCODE,
    fg_inclus_esclus SMALLINT NOT NULL DEFAULT 1,
    fg_stesso_valore SMALLINT NOT NULL DEFAULT 0,
    fg_su_altri_modelli SMALLINT NOT NULL DEFAULT 0,
    fg_radice SMALLINT NOT NULL DEFAULT 0,
    c_articolo_radice VARCHAR(50) NOT NULL DEFAULT '*' COLLATE KLCODE,
    CONSTRAINT PK_inc_esc_legami_atomi_testa PRIMARY KEY (n_inc_esc_atomica)
);

CREATE TABLE inc_esc_legami_atomi_riga (
    n_inc_esc_atomica INT NOT NULL,
    c_categoria VARCHAR(20) NOT NULL COLLATE KLCODE,
    c_gruppo_categoria VARCHAR(20) NOT NULL COLLATE KLCODE,
    c_valore VARCHAR(20) NOT NULL COLLATE KLCODE,
    fg_operatore_not SMALLINT NOT NULL DEFAULT 0,
    CONSTRAINT PK_inc_esc_legami_atomi_riga PRIMARY KEY (n_inc_esc_atomica, c_categoria, c_gruppo_categoria,
        c_valore)
);

-- Link rules by dimensions (IED): the same shape; an atomic rule tests the component's
-- dimensions (fg_tipo_articolo 1) or the parent's, an atom one axis (fg_tipo_dimensione 0 x,
-- 1 y, 2 z) against n_dim by fg_tipo_operatore (0 <=, 1 <, 2 >, 3 >=, 4 =, 5 <>).
CREATE TABLE inc_esc_dim_riga (
    n_inc_esc INT NOT NULL,
    n_inc_esc_atomica INT NOT NULL,
    CONSTRAINT PK_inc_esc_dim_riga PRIMARY KEY (n_inc_esc, n_inc_esc_atomica)
);

CREATE TABLE inc_esc_dim_atomi_testa (
    n_inc_esc_atomica INT NOT NULL,
    c_famiglia VARCHAR(50) NOT NULL DEFAULT '*' COLLATE KLCODE,
    c_modello VARCHAR(50) NOT NULL DEFAULT '*' COLLATE KLCODE,
    fg_inclus_esclus SMALLINT NOT NULL DEFAULT 1,
    fg_tipo_articolo SMALLINT NOT NULL DEFAULT 1,
    fg_su_altri_modelli SMALLINT NOT NULL DEFAULT 0,
    CONSTRAINT PK_inc_esc_dim_atomi_testa PRIMARY KEY (n_inc_esc_atomica)
);

CREATE TABLE inc_esc_dim_atomi_riga (
    n_inc_esc_atomica INT NOT NULL,
    n_progressivo INT NOT NULL,
    fg_tipo_dimensione SMALLINT NOT NULL DEFAULT 0,
    n_dim FLOAT NOT NULL DEFAULT 0,
    fg_tipo_operatore SMALLINT NOT NULL DEFAULT 4,
    CONSTRAINT PK_inc_esc_dim_atomi_riga PRIMARY KEY (n_inc_esc_atomica, n_progressivo)
);

-- Link rules by model (IEM): one list of models that a rule includes (fg_inclus_esclus 1)
-- or excludes (0).
CREATE TABLE inc_esc_modelli_testa (
    n_inc_esc INT NOT NULL,
    ds_inc_esc VARCHAR(80),
    fg_inclus_esclus SMALLINT NOT NULL DEFAULT 1,
    CONSTRAINT PK_inc_esc_modelli_testa PRIMARY KEY (n_inc_esc)
);

CREATE TABLE inc_esc_modelli_riga (
    n_inc_esc INT NOT NULL,
    c_modello VARCHAR(50) NOT NULL COLLATE KLCODE,
    CONSTRAINT PK_inc_esc_modelli_riga PRIMARY KEY (n_inc_esc, c_modello)
);

-- Component dressing rules (VC): atomic rules with a scope (family and model) and the
-- categories they keep out of a component's dressing.
CREATE TABLE vestizione_comp_riga (
    n_vestizione INT NOT NULL,
    n_vestizione_atomica INT NOT NULL,
    CONSTRAINT PK_vestizione_comp_riga PRIMARY KEY (n_vestizione, n_vestizione_atomica)
);

CREATE TABLE vestizione_comp_atomi_testa (
    n_vestizione_atomica INT NOT NULL,
    c_famiglia_vestizione VARCHAR(50) NOT NULL DEFAULT '*' COLLATE KLCODE,
    c_modello_vestizione VARCHAR(50) NOT NULL DEFAULT '*' COLLATE KLCODE,
    CONSTRAINT PK_vestizione_comp_atomi_testa PRIMARY KEY (n_vestizione_atomica)
);

CREATE TABLE vestizione_comp_atomi_riga (
    n_vestizione_atomica INT NOT NULL,
    c_categoria VARCHAR(20) NOT NULL COLLATE KLCODE,
    CONSTRAINT PK_vestizione_comp_atomi_riga PRIMARY KEY (n_vestizione_atomica, c_categoria)
);

-- Value substitution rules (RS): atomic rules (in the order of gruppo) giving a child
-- category and group a value: fixed (fg_tipo_regola 1 with conditions on the parent's values,
-- other kinds unconditionally) or by formula (fg_tipo_regola 3).
CREATE TABLE sostituzione_valori_riga (
    n_sostituzione INT NOT NULL,
    n_sostituzione_atomica INT NOT NULL,
    gruppo INT NOT NULL DEFAULT 0,
    CONSTRAINT PK_sostituzione_valori_riga PRIMARY KEY (n_sostituzione, n_sostituzione_atomica)
);

CREATE TABLE sost_valori_atomi_testa (
    n_sostituzione_atomica INT NOT NULL,
    c_famiglia_sostituzione VARCHAR(50) NOT NULL DEFAULT '*' COLLATE KLCODE,
    c_modello_sostituzione VARCHAR(50) NOT NULL DEFAULT '*' COLLATE KLCODE,
    c_categoria_figlio VARCHAR(20) NOT NULL COLLATE KLCODE,
    c_gruppo_categoria_figlio VARCHAR(20) NOT NULL COLLATE KLCODE,
    c_valore_figlio VARCHAR(20) NOT NULL DEFAULT '*' COLLATE KLCODE,
    fg_tipo_regola SMALLINT NOT NULL DEFAULT 0,
    formula VARCHAR(2000),
    CONSTRAINT PK_sost_valori_atomi_testa PRIMARY KEY (n_sostituzione_atomica)
);

CREATE TABLE sost_valori_atomi_riga (
    n_sostituzione_atomica INT NOT NULL,
    c_categoria_padre VARCHAR(20) NOT NULL COLLATE KLCODE,
    c_gruppo_categoria_padre VARCHAR(20) NOT NULL COLLATE KLCODE,
    c_valore_padre VARCHAR(20) NOT NULL COLLATE KLCODE,
    fg_operatore_not SMALLINT NOT NULL DEFAULT 0,
    CONSTRAINT PK_sost_valori_atomi_riga PRIMARY KEY (n_sostituzione_atomica, c_categoria_padre,
        c_gruppo_categoria_padre, c_valore_padre)
);

-- Named formulas: cycle times (with their kind), usage coefficients (with a description),
-- dimensions, sectioning.
CREATE TABLE tab_formula_tempo_lav (
    c_formula VARCHAR(20) NOT NULL COLLATE KLCODE,
    ds_formula VARCHAR(80),
    formula VARCHAR(2000),
    fg_tipo_formula SMALLINT NOT NULL DEFAULT 0,
    CONSTRAINT PK_tab_formula_tempo_lav PRIMARY KEY (c_formula)
);

CREATE TABLE tab_formule_coeff_impiego (
    c_formula VARCHAR(20) NOT NULL COLLATE KLCODE,
    ds_formula VARCHAR(80),
    formula VARCHAR(2000),
    CONSTRAINT PK_tab_formule_coeff_impiego PRIMARY KEY (c_formula)
);

CREATE TABLE tab_formule_dimensioni (
    c_formula VARCHAR(20) NOT NULL COLLATE KLCODE,
    ds_formula VARCHAR(80),
    formula VARCHAR(2000),
    CONSTRAINT PK_tab_formule_dimensioni PRIMARY KEY (c_formula)
);

CREATE TABLE tab_formule_sezionatura (
    c_formula VARCHAR(20) NOT NULL COLLATE KLCODE,
    ds_formula VARCHAR(80),
    formula VARCHAR(2000),
    CONSTRAINT PK_tab_formule_sezionatura PRIMARY KEY (c_formula)
);

-- Formula rules of links, part programs and phases: they accept when the formula gives 1.
CREATE TABLE inc_esc_formula (
    n_inc_esc_formula INT NOT NULL,
    formula VARCHAR(2000),
    fg_alternativa SMALLINT NOT NULL DEFAULT 0,
    c_distinta_alternativa VARCHAR(50) NOT NULL DEFAULT '*' COLLATE KLCODE,
    formula_padri VARCHAR(2000),
    c_ditta_regola INT NOT NULL DEFAULT 0,
    CONSTRAINT PK_inc_esc_formula PRIMARY KEY (n_inc_esc_formula)
);

-- Cycle scripts and the sub-scripts a script runs in priority order (fg_stato 0, 2, 3 say
-- how the chain stops).
CREATE TABLE tab_script_ciclo (
    c_script_ciclo VARCHAR(20) NOT NULL COLLATE KLCODE,
    ds_script_ciclo VARCHAR(80),
    script TEXT,
    CONSTRAINT PK_tab_script_ciclo PRIMARY KEY (c_script_ciclo)
);

CREATE TABLE tab_script_ciclo_riga (
    c_script_ciclo VARCHAR(20) NOT NULL COLLATE KLCODE,
    c_script_ciclo_sub VARCHAR(20) NOT NULL COLLATE KLCODE,
    n_priorita INT NOT NULL DEFAULT 0,
    fg_stato SMALLINT NOT NULL DEFAULT 0,
    CONSTRAINT PK_tab_script_ciclo_riga PRIMARY KEY (c_script_ciclo, c_script_ciclo_sub)
);

-- Part programs and their assignments to articles (by secondary sheet, parent article,
-- operation, work centre, resource and root code, under link rules, a formula rule and a
-- cycle script).
CREATE TABLE tab_part_program (
    c_part_program VARCHAR(50) NOT NULL COLLATE KLCODE,
    ds_part_program VARCHAR(255),
    dt_fine_validita DATETIME,
    annullato SMALLINT NOT NULL DEFAULT 0,
    CONSTRAINT PK_tab_part_program PRIMARY KEY (c_part_program)
);

CREATE TABLE tab_part_program_testa (
    n_id INTEGER NOT NULL,
    c_articolo VARCHAR(50) NOT NULL COLLATE KLCODE,
    c_scheda_secondaria VARCHAR(50) NOT NULL DEFAULT '*' COLLATE KLCODE,
    c_articolo_padre VARCHAR(50) NOT NULL DEFAULT '*' COLLATE KLCODE,
    fg_tipo_part_program SMALLINT NOT NULL DEFAULT 0,
    c_lavorazione VARCHAR(20) NOT NULL DEFAULT '*' COLLATE KLCODE,
    c_centro_lavoro VARCHAR(20) NOT NULL DEFAULT '*' COLLATE KLCODE,
    c_risorsa VARCHAR(20) NOT NULL DEFAULT '*' COLLATE KLCODE,
    c_radice VARCHAR(50) NOT NULL DEFAULT '' COLLATE KLCODE,
    n_ordinamento INT NOT NULL DEFAULT 0,
    dt_fine_validita DATETIME,
    n_qta_padre FLOAT NOT NULL DEFAULT 0,
    c_part_program VARCHAR(50) NOT NULL COLLATE KLCODE,
    n_inc_esc INT NOT NULL DEFAULT 0,
    n_inc_esc_modelli INT NOT NULL DEFAULT 0,
    n_ic_esc_dimensioni INT NOT NULL DEFAULT 0,
    n_inc_esc_formula INT NOT NULL DEFAULT 0,
    fg_usa_scheda SMALLINT NOT NULL DEFAULT 0,
    c_part_program1 VARCHAR(50) COLLATE KLCODE,
    c_part_program2 VARCHAR(50) COLLATE KLCODE,
    c_part_program3 VARCHAR(50) COLLATE KLCODE,
    c_part_program4 VARCHAR(50) COLLATE KLCODE,
    c_part_program5 VARCHAR(50) COLLATE KLCODE,
    c_part_program6 VARCHAR(50) COLLATE KLCODE,
    c_script_ciclo VARCHAR(20) NOT NULL DEFAULT '*' COLLATE KLCODE,
    CONSTRAINT PK_tab_part_program_testa PRIMARY KEY (n_id)
);
CREATE INDEX IX_tab_part_program_testa_articolo ON tab_part_program_testa (c_articolo);

-- Whether stored explosions may be reused, and from when they may not (one row).
CREATE TABLE master_esplosi_validi (
    fg_esplosi_validi SMALLINT NOT NULL DEFAULT 1,
    dt_invalidazione DATETIME
);

-- Stored exploded trees, one row per node under an alias: the key of the explosion it stores
-- (article, alias, sheet, warehouse, order row, tree kind, package), whether it is valid, the
-- node's link, its parent's sequence (0 for the root) and what the node carried when stored.
-- c_scheda_secondaria_esp is filled by other programs only.
CREATE TABLE distinte_basi_esploso (
    c_alias VARCHAR(20) NOT NULL COLLATE KLCODE,
    n_sequenza_esploso INT NOT NULL DEFAULT 0,
    c_articolo_esploso VARCHAR(50) NOT NULL COLLATE KLCODE,
    c_articolo_esploso_alias VARCHAR(50) NOT NULL DEFAULT '' COLLATE KLCODE,
    c_scheda_esploso VARCHAR(50) NOT NULL DEFAULT '*' COLLATE KLCODE,
    c_magazzino_esp VARCHAR(20) NOT NULL DEFAULT '*' COLLATE KLCODE,
    n_anno INT NOT NULL DEFAULT 0,
    c_numeratore VARCHAR(20) NOT NULL DEFAULT '*' COLLATE KLCODE,
    n_ordine INT NOT NULL DEFAULT 0,
    fg_tipo_esploso SMALLINT NOT NULL DEFAULT 0,
    c_tipo_collo VARCHAR(20) NOT NULL DEFAULT '*' COLLATE KLCODE,
    fg_e_collo SMALLINT NOT NULL DEFAULT 0,
    fg_valido SMALLINT NOT NULL DEFAULT 1,
    c_articolo_padre VARCHAR(50) NOT NULL DEFAULT '' COLLATE KLCODE,
    c_scheda_padre VARCHAR(50) NOT NULL DEFAULT '' COLLATE KLCODE,
    c_famiglia VARCHAR(50) NOT NULL DEFAULT '' COLLATE KLCODE,
    c_modello VARCHAR(50) NOT NULL DEFAULT '' COLLATE KLCODE,
    n_inc_esc_dim_padre INT NOT NULL DEFAULT 0,
    c_articolo_componente VARCHAR(50) NOT NULL DEFAULT '' COLLATE KLCODE,
    c_scheda_componente VARCHAR(50) NOT NULL DEFAULT '' COLLATE KLCODE,
    n_sequenza INT NOT NULL DEFAULT 0,
    n_livello INT NOT NULL DEFAULT 0,
    n_sequenza_esploso_padre INT NOT NULL DEFAULT 0,
    n_coefficente_impiego FLOAT NOT NULL DEFAULT 0,
    n_qta_confezione FLOAT NOT NULL DEFAULT 0,
    n_qta_ricavabile FLOAT NOT NULL DEFAULT 0,
    c_um_dim_esploso VARCHAR(20) NOT NULL DEFAULT '' COLLATE KLCODE,
    sg_um_dim1_esploso VARCHAR(20) NOT NULL DEFAULT '' COLLATE KLCODE,
    sg_um_dim2_esploso VARCHAR(20) NOT NULL DEFAULT '' COLLATE KLCODE,
    sg_um_dim3_esploso VARCHAR(20) NOT NULL DEFAULT '' COLLATE KLCODE,
    n_dim1_esploso FLOAT NOT NULL DEFAULT 0,
    n_dim2_esploso FLOAT NOT NULL DEFAULT 0,
    n_dim3_esploso FLOAT NOT NULL DEFAULT 0,
    n_dim1_originale FLOAT NOT NULL DEFAULT 0,
    n_dim2_originale FLOAT NOT NULL DEFAULT 0,
    n_dim3_originale FLOAT NOT NULL DEFAULT 0,
    n_dim_1_sezionatura FLOAT NOT NULL DEFAULT 0,
    n_dim_2_sezionatura FLOAT NOT NULL DEFAULT 0,
    n_dim_3_sezionatura FLOAT NOT NULL DEFAULT 0,
    n_coeff_impiego_scarto FLOAT NOT NULL DEFAULT 0,
    fg_tipo_creazione INT NOT NULL DEFAULT 0,
    n_riga INT NOT NULL DEFAULT 0,
    n_progressivo INT NOT NULL DEFAULT 0,
    utente_creazione VARCHAR(50),
    dt_creazione DATETIME,
    utente_modifica VARCHAR(50),
    dt_modifica DATETIME,
    part_number_proprio VARCHAR(50) NOT NULL DEFAULT '' COLLATE KLCODE,
    part_number_padre VARCHAR(50) NOT NULL DEFAULT '' COLLATE KLCODE,
    fg_padre_collo INT NOT NULL DEFAULT 0,
    c_centro_lavoro VARCHAR(20) NOT NULL DEFAULT '' COLLATE KLCODE,
    c_centro_montaggio VARCHAR(20) NOT NULL DEFAULT '' COLLATE KLCODE,
    fg_x_dim_non_definite INT NOT NULL DEFAULT 0,
    fg_y_dim_non_definite INT NOT NULL DEFAULT 0,
    fg_z_dim_non_definite INT NOT NULL DEFAULT 0,
    riferimento_disegno VARCHAR(255) NOT NULL DEFAULT '',
    fg_qta_in_sottordine INT NOT NULL DEFAULT 0,
    fg_collassa_phantom INT NOT NULL DEFAULT 0,
    n_IDX INT NOT NULL DEFAULT 0,
    n_IDX_padre INT NOT NULL DEFAULT 0,
    fg_speciale INT NOT NULL DEFAULT 0,
    fg_tipologia_legame INT NOT NULL DEFAULT 0,
    fg_modificato INT NOT NULL DEFAULT 0,
    c_part_program VARCHAR(50) COLLATE KLCODE,
    fg_tipo_part_program INT,
    n_progressivo_sequenza INT NOT NULL DEFAULT 0,
    n_progressivo_modulo INT NOT NULL DEFAULT 0,
    fg_da_definire INT NOT NULL DEFAULT 0,
    informazione_1 VARCHAR(255),
    c_part_program1 VARCHAR(50) COLLATE KLCODE,
    c_part_program2 VARCHAR(50) COLLATE KLCODE,
    c_part_program3 VARCHAR(50) COLLATE KLCODE,
    c_part_program4 VARCHAR(50) COLLATE KLCODE,
    c_part_program5 VARCHAR(50) COLLATE KLCODE,
    c_part_program6 VARCHAR(50) COLLATE KLCODE,
    c_combinazione_mista VARCHAR(255) COLLATE KLCODE,
    fg_tipo_nodo INT,
    fg_provenienza_preferenziale INT,
    c_fornitore INT,
    gg_lead_time INT,
    c_tipo_gestione VARCHAR(20) COLLATE KLCODE,
    gg_rilascio INT,
    fg_calcolo_atp INT,
    fg_tipo_calcolo_atp INT,
    dt_fabbisogno DATETIME,
    gg_lead_time_pianificazione INT,
    gg_lead_time_controllo INT,
    pp_parametro_1 FLOAT,
    pp_parametro_2 FLOAT,
    fg_tipo_gg_rilascio INT,
    c_scheda_secondaria_esp VARCHAR(50) COLLATE KLCODE,
    CONSTRAINT PK_distinte_basi_esploso PRIMARY KEY (c_alias, n_sequenza_esploso)
);

-- The notes of the stored nodes (n_progressivo_nota: the note's place in its node, from 0).
CREATE TABLE distinte_basi_esploso_note (
    c_alias VARCHAR(20) NOT NULL COLLATE KLCODE,
    n_sequenza_esploso INT NOT NULL,
    n_progressivo_nota INT NOT NULL,
    c_nota VARCHAR(50) COLLATE KLCODE,
    c_raggr_documento1 VARCHAR(50) COLLATE KLCODE,
    c_raggr_documento2 VARCHAR(50) COLLATE KLCODE,
    c_raggr_documento3 VARCHAR(50) COLLATE KLCODE,
    c_raggr_documento4 VARCHAR(50) COLLATE KLCODE,
    c_raggr_documento5 VARCHAR(50) COLLATE KLCODE,
    testo TEXT,
    CONSTRAINT PK_distinte_basi_esploso_note PRIMARY KEY (c_alias, n_sequenza_esploso, n_progressivo_nota)
);

-- The alternative bills offered for the stored nodes (n_progressivo: 1, 2, ... per node).
CREATE TABLE distinte_basi_esploso_alternativo (
    c_alias VARCHAR(20) NOT NULL COLLATE KLCODE,
    n_sequenza_esploso INT NOT NULL,
    n_progressivo INT NOT NULL,
    c_distinta_alternativa VARCHAR(50) COLLATE KLCODE,
    c_articolo_padre VARCHAR(50) COLLATE KLCODE,
    c_modello VARCHAR(50) COLLATE KLCODE,
    c_famiglia VARCHAR(50) COLLATE KLCODE,
    c_scheda_padre VARCHAR(50) COLLATE KLCODE,
    n_inc_esc_dim_padre INT NOT NULL DEFAULT 0,
    fg_in_uso INT NOT NULL DEFAULT 0,
    CONSTRAINT PK_distinte_basi_esploso_alternativo PRIMARY KEY (c_alias, n_sequenza_esploso, n_progressivo)
);
