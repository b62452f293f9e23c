-- Manual changes of stored exploded trees of customer-order rows: one row per changed stored
-- row (copied from distinte_basi_esploso) with the order row's change number.

-- The change number is unique per order row.
CREATE TABLE ordini_clienti_righe_esp_mod (
    n_anno INT NOT NULL,
    c_numeratore VARCHAR(20) NOT NULL COLLATE KLCODE,
    n_ordine INT NOT NULL,
    n_riga INT NOT NULL,
    n_progressivo INT NOT NULL,
    n_progressivo_esploso INT NOT NULL,
    n_sequenza_esploso INT NOT NULL,
    fg_esploso_nuovo SMALLINT NOT NULL DEFAULT 0,
    fg_tipo_operazione SMALLINT NOT NULL DEFAULT 0,
    c_articolo_esploso VARCHAR(50) NOT NULL COLLATE KLCODE,
    c_scheda_esploso VARCHAR(50) NOT NULL DEFAULT '*' COLLATE KLCODE,
    n_coefficente_impiego FLOAT NOT NULL DEFAULT 1,
    n_qta_confezione FLOAT NOT NULL DEFAULT 1,
    n_dim1_esploso FLOAT NOT NULL DEFAULT 0,
    n_dim2_esploso FLOAT NOT NULL DEFAULT 0,
    n_dim3_esploso FLOAT NOT NULL DEFAULT 0,
    n_qta_ricavabile FLOAT NOT NULL DEFAULT 1,
    n_dim_1_sezionatura FLOAT NOT NULL DEFAULT 0,
    n_dim_2_sezionatura FLOAT NOT NULL DEFAULT 0,
    n_dim_3_sezionatura FLOAT NOT NULL DEFAULT 0,
    c_tipo_collo VARCHAR(20) NOT NULL DEFAULT '*' COLLATE KLCODE,
    part_number_proprio VARCHAR(50) COLLATE KLCODE,
    part_number_padre VARCHAR(50) COLLATE KLCODE,
    c_centro_lavoro VARCHAR(20) NOT NULL DEFAULT '*' COLLATE KLCODE,
    c_centro_montaggio VARCHAR(20) NOT NULL DEFAULT '*' COLLATE KLCODE,
    riferimento_disegno VARCHAR(100),
    utente_creazione VARCHAR(50),
    dt_creazione DATETIME,
    fg_tipo_riga SMALLINT NOT NULL DEFAULT 1,
    c_alias_origine VARCHAR(20) COLLATE KLCODE,
    c_alias_ciclo_origine VARCHAR(20) COLLATE KLCODE,
    CONSTRAINT PK_ordini_clienti_righe_esp_mod
        PRIMARY KEY (n_anno, c_numeratore, n_ordine, n_riga, n_progressivo, n_progressivo_esploso)
);
