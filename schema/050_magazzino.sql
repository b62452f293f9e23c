-- Warehouse articles and consumption: the warehouse codes of articles and sheets, families
-- and models, the dimension triples of an article's managed data, which categories a
-- variant grid leaves optional, the weekly history of orders and of warehouse receipts
-- and issues, primary balances and the weekly calendar of the consumption statistics;
-- and the coding-plan procedures of the demo installation.

-- The warehouse code of an article with a (secondary) technical sheet, as the company
-- assigned it; the automatic warehouse opening takes it before any coding plan.
CREATE TABLE codici_magazzino (
    c_articolo VARCHAR(50) NOT NULL COLLATE KLCODE,
    c_scheda_secondaria VARCHAR(50) NOT NULL COLLATE KLCODE,
    c_codice_magazzino VARCHAR(50) COLLATE KLCODE,
    ds_estesa_magazzino VARCHAR(255),
    ds_aggiuntiva_magazzino VARCHAR(255),
    CONSTRAINT PK_codici_magazzino PRIMARY KEY (c_articolo, c_scheda_secondaria)
);

CREATE TABLE famiglie (
    c_famiglia VARCHAR(50) NOT NULL COLLATE KLCODE,
    ds_famiglia VARCHAR(80),
    ds_abbr_famiglia VARCHAR(30),
    -- The model whose rules a family's explosion reads ("*": none).
    c_modello_riferimento VARCHAR(50) NOT NULL DEFAULT '*' COLLATE KLCODE,
    CONSTRAINT PK_famiglie PRIMARY KEY (c_famiglia)
);

CREATE TABLE modelli (
    c_modello VARCHAR(50) NOT NULL COLLATE KLCODE,
    ds_modello VARCHAR(80),
    ds_abbr_modello VARCHAR(30),
    c_famiglia VARCHAR(50) COLLATE KLCODE,
    annullato SMALLINT NOT NULL DEFAULT 0,
    n_ordinamento_mod INT NOT NULL DEFAULT 0,
    CONSTRAINT PK_modelli PRIMARY KEY (c_modello)
);

-- The dimension triples in which an article (one managed row) is made or stocked.
-- fg_stato_terna: 1 standard, 2 manual, higher values not in use.
CREATE TABLE art_gestionali_misure (
    n_id_interno INT NOT NULL,
    c_articolo VARCHAR(50) NOT NULL COLLATE KLCODE,
    n_progressivo_misura INT NOT NULL,
    n_dim1 FLOAT NOT NULL DEFAULT 0,
    n_dim2 FLOAT NOT NULL DEFAULT 0,
    n_dim3 FLOAT NOT NULL DEFAULT 0,
    fg_stato_terna INT NOT NULL DEFAULT 1,
    n_regola_misura INT,
    file_disegno_m VARCHAR(255),
    revisione_m VARCHAR(50),
    commento VARCHAR(255),
    CONSTRAINT PK_art_gestionali_misure PRIMARY KEY (n_id_interno, n_progressivo_misura)
);

-- Categories of a variant grid for a family and model, whether they are optional, and their order.
CREATE TABLE griglie_varianti_categoria (
    c_griglia_varianti VARCHAR(20) NOT NULL COLLATE KLCODE,
    c_famiglia VARCHAR(50) NOT NULL COLLATE KLCODE,
    c_modello VARCHAR(50) NOT NULL COLLATE KLCODE,
    c_categoria VARCHAR(20) NOT NULL COLLATE KLCODE,
    fg_non_obbligatorio SMALLINT NOT NULL DEFAULT 0,
    n_ordinamento_categoria INT NOT NULL DEFAULT 0,
    CONSTRAINT PK_griglie_varianti_categoria PRIMARY KEY (c_griglia_varianti, c_famiglia, c_modello, c_categoria)
);

-- Warehouse settings of a company: fg_gestione_saldi_primari 1 when it keeps balances by
-- primary sheet.
CREATE TABLE mag_master (
    c_ditta INT NOT NULL,
    fg_gestione_saldi_primari SMALLINT NOT NULL DEFAULT 0,
    CONSTRAINT PK_mag_master PRIMARY KEY (c_ditta)
);

-- The day the balance of an article and primary sheet in a warehouse started.
CREATE TABLE mag_saldi_primari (
    c_ditta INT NOT NULL,
    c_magazzino VARCHAR(50) NOT NULL COLLATE KLCODE,
    c_articolo VARCHAR(50) NOT NULL COLLATE KLCODE,
    c_scheda_tecnica VARCHAR(50) NOT NULL COLLATE KLCODE,
    dt_inizio_gestione DATETIME,
    CONSTRAINT PK_mag_saldi_primari PRIMARY KEY (c_ditta, c_magazzino, c_articolo, c_scheda_tecnica)
);

-- Weekly history (n_anno_progressivo: year × 100 + week) of the quantities ordered, and
-- of the warehouse receipts and issues, of an article and primary sheet in a warehouse.
CREATE TABLE ord_storico (
    c_ditta INT NOT NULL,
    c_magazzino VARCHAR(50) NOT NULL COLLATE KLCODE,
    c_articolo VARCHAR(50) NOT NULL COLLATE KLCODE,
    c_scheda_tecnica VARCHAR(50) NOT NULL COLLATE KLCODE,
    n_anno_progressivo INT NOT NULL,
    n_qta_scarico_normale FLOAT NOT NULL DEFAULT 0,
    n_qta_scarico_occasionale FLOAT NOT NULL DEFAULT 0,
    CONSTRAINT PK_ord_storico PRIMARY KEY (c_ditta, c_magazzino, c_articolo, c_scheda_tecnica, n_anno_progressivo)
);

CREATE TABLE mag_car_sca_storico (
    c_ditta INT NOT NULL,
    c_magazzino VARCHAR(50) NOT NULL COLLATE KLCODE,
    c_articolo VARCHAR(50) NOT NULL COLLATE KLCODE,
    c_scheda_tecnica VARCHAR(50) NOT NULL COLLATE KLCODE,
    n_anno_progressivo INT NOT NULL,
    n_qta_scarico_normale FLOAT NOT NULL DEFAULT 0,
    n_qta_scarico_occasionale FLOAT NOT NULL DEFAULT 0,
    CONSTRAINT PK_mag_car_sca_storico PRIMARY KEY (c_ditta, c_magazzino, c_articolo, c_scheda_tecnica, n_anno_progressivo)
);

-- The weeks of the history (year × 100 + week) and the days each counts for the average
-- daily consumption.
CREATE TABLE calendario_settimana_storico (
    n_anno_progressivo INT NOT NULL,
    gg_per_cmg FLOAT NOT NULL DEFAULT 0,
    CONSTRAINT PK_calendario_settimana_storico PRIMARY KEY (n_anno_progressivo)
);
GO

-- The coding-plan procedures of the demo installation (named by tab_piano_codifica): each
-- takes an article and a technical sheet and gives its text in the first column of its
-- one row.

-- Selection rule: the article's code, "-" and the sheet's code without its leading zeros,
-- for an article of art_generali that is not cancelled; no row otherwise.
-- @procedure vk_sp_codifica_codice
-- @params @c_articolo varchar(50), @c_scheda varchar(50)
-- @columns c_codice_magazzino varchar(50)
SELECT g.c_articolo || '-' || ltrim(:c_scheda, '0') AS c_codice_magazzino
  FROM art_generali g
 WHERE g.c_articolo = :c_articolo AND COALESCE(g.annullato, 0) = 0
GO

-- Selection rule: the descriptions of the sheet's family and model, separated by a blank
-- (either may be missing), for a sheet of schede_tecniche; no row otherwise.
-- @procedure vk_sp_codifica_ds_aggiuntiva
-- @params @c_articolo varchar(50), @c_scheda varchar(50)
-- @columns ds_aggiuntiva varchar(255)
SELECT trim(COALESCE(f.ds_famiglia, '') || ' ' || COALESCE(m.ds_modello, '')) AS ds_aggiuntiva
  FROM schede_tecniche st
  LEFT JOIN famiglie f ON f.c_famiglia = st.c_famiglia
  LEFT JOIN modelli m ON m.c_modello = st.c_modello
 WHERE st.c_scheda = :c_scheda
GO
