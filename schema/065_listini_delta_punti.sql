-- Price lists in delta points: the head row of an article per list, family and model (its base
-- points and how its price is computed), the points per category value, per combination of
-- values and per dimension range, each with one column family per time slot: the current
-- release, the future one and six past ones.
--
-- The price-list queries name fg_sovrapprezzo, fg_delta_punti_percentuale, c_scheda and
-- fg_fuori_linea_commerciale without a table: each lives in one of the joined tables only
-- (the first three in delta_punti, the last in delta_punti_testa).
--
-- The dressing reads delta_punti and delta_punti_comb_righe for the price bands of a list
-- (066_vestizione.sql declares the columns it reads, only when these tables are absent).

-- The head row: base points and formula, the percentage-base exclusion, and for the order rows
-- whether the list price stays out of a substitution (fg_escluso_in_sostituzione), the price is
-- computed in a substitution (fg_calcolo_in_sostituzione), the net price comes from the
-- children (fg_prezzo_netto 2 yes, 3 no, else the list's) and how the net price is computed
-- (fg_calcolo_prezzo_netto, 0 the list's). fg_tipo_calcolo_prezzo: 1 and 2 the first matching
-- combination group prices, 3 every candidate is priced, any other kind keeps the most specific
-- candidates only (2, 3 and 4 try the groups with more conditions first).
-- Columns ending _f are the future release's, _1 .. _6 the past releases'.
ALTER TABLE delta_punti_testa ADD COLUMN fg_non_partecipa_univocita SMALLINT NOT NULL DEFAULT 0;
ALTER TABLE delta_punti_testa ADD COLUMN n_delta_punti_attuale FLOAT NOT NULL DEFAULT 0;
ALTER TABLE delta_punti_testa ADD COLUMN n_delta_punti_futuro FLOAT NOT NULL DEFAULT 0;
ALTER TABLE delta_punti_testa ADD COLUMN n_delta_punti_passato_1 FLOAT NOT NULL DEFAULT 0;
ALTER TABLE delta_punti_testa ADD COLUMN n_delta_punti_passato_2 FLOAT NOT NULL DEFAULT 0;
ALTER TABLE delta_punti_testa ADD COLUMN n_delta_punti_passato_3 FLOAT NOT NULL DEFAULT 0;
ALTER TABLE delta_punti_testa ADD COLUMN n_delta_punti_passato_4 FLOAT NOT NULL DEFAULT 0;
ALTER TABLE delta_punti_testa ADD COLUMN n_delta_punti_passato_5 FLOAT NOT NULL DEFAULT 0;
ALTER TABLE delta_punti_testa ADD COLUMN n_delta_punti_passato_6 FLOAT NOT NULL DEFAULT 0;
ALTER TABLE delta_punti_testa ADD COLUMN formula VARCHAR(4000);
ALTER TABLE delta_punti_testa ADD COLUMN formula_futura VARCHAR(4000);
ALTER TABLE delta_punti_testa ADD COLUMN formula_passato_1 VARCHAR(4000);
ALTER TABLE delta_punti_testa ADD COLUMN formula_passato_2 VARCHAR(4000);
ALTER TABLE delta_punti_testa ADD COLUMN formula_passato_3 VARCHAR(4000);
ALTER TABLE delta_punti_testa ADD COLUMN formula_passato_4 VARCHAR(4000);
ALTER TABLE delta_punti_testa ADD COLUMN formula_passato_5 VARCHAR(4000);
ALTER TABLE delta_punti_testa ADD COLUMN formula_passato_6 VARCHAR(4000);
ALTER TABLE delta_punti_testa ADD COLUMN fg_escludi_calcolo_perc SMALLINT NOT NULL DEFAULT 0;
ALTER TABLE delta_punti_testa ADD COLUMN fg_escludi_calcolo_perc_futuro SMALLINT NOT NULL DEFAULT 0;
ALTER TABLE delta_punti_testa ADD COLUMN fg_escludi_calcolo_perc_p1 SMALLINT NOT NULL DEFAULT 0;
ALTER TABLE delta_punti_testa ADD COLUMN fg_escludi_calcolo_perc_p2 SMALLINT NOT NULL DEFAULT 0;
ALTER TABLE delta_punti_testa ADD COLUMN fg_escludi_calcolo_perc_p3 SMALLINT NOT NULL DEFAULT 0;
ALTER TABLE delta_punti_testa ADD COLUMN fg_escludi_calcolo_perc_p4 SMALLINT NOT NULL DEFAULT 0;
ALTER TABLE delta_punti_testa ADD COLUMN fg_escludi_calcolo_perc_p5 SMALLINT NOT NULL DEFAULT 0;
ALTER TABLE delta_punti_testa ADD COLUMN fg_escludi_calcolo_perc_p6 SMALLINT NOT NULL DEFAULT 0;
ALTER TABLE delta_punti_testa ADD COLUMN fg_escluso_in_sostituzione SMALLINT NOT NULL DEFAULT 0;
ALTER TABLE delta_punti_testa ADD COLUMN fg_escluso_in_sostituzione_f SMALLINT NOT NULL DEFAULT 0;
ALTER TABLE delta_punti_testa ADD COLUMN fg_escluso_in_sostituzione_1 SMALLINT NOT NULL DEFAULT 0;
ALTER TABLE delta_punti_testa ADD COLUMN fg_escluso_in_sostituzione_2 SMALLINT NOT NULL DEFAULT 0;
ALTER TABLE delta_punti_testa ADD COLUMN fg_escluso_in_sostituzione_3 SMALLINT NOT NULL DEFAULT 0;
ALTER TABLE delta_punti_testa ADD COLUMN fg_escluso_in_sostituzione_4 SMALLINT NOT NULL DEFAULT 0;
ALTER TABLE delta_punti_testa ADD COLUMN fg_escluso_in_sostituzione_5 SMALLINT NOT NULL DEFAULT 0;
ALTER TABLE delta_punti_testa ADD COLUMN fg_escluso_in_sostituzione_6 SMALLINT NOT NULL DEFAULT 0;
ALTER TABLE delta_punti_testa ADD COLUMN fg_calcolo_in_sostituzione SMALLINT NOT NULL DEFAULT 0;
ALTER TABLE delta_punti_testa ADD COLUMN fg_calcolo_in_sostituzione_f SMALLINT NOT NULL DEFAULT 0;
ALTER TABLE delta_punti_testa ADD COLUMN fg_calcolo_in_sostituzione_1 SMALLINT NOT NULL DEFAULT 0;
ALTER TABLE delta_punti_testa ADD COLUMN fg_calcolo_in_sostituzione_2 SMALLINT NOT NULL DEFAULT 0;
ALTER TABLE delta_punti_testa ADD COLUMN fg_calcolo_in_sostituzione_3 SMALLINT NOT NULL DEFAULT 0;
ALTER TABLE delta_punti_testa ADD COLUMN fg_calcolo_in_sostituzione_4 SMALLINT NOT NULL DEFAULT 0;
ALTER TABLE delta_punti_testa ADD COLUMN fg_calcolo_in_sostituzione_5 SMALLINT NOT NULL DEFAULT 0;
ALTER TABLE delta_punti_testa ADD COLUMN fg_calcolo_in_sostituzione_6 SMALLINT NOT NULL DEFAULT 0;
ALTER TABLE delta_punti_testa ADD COLUMN fg_prezzo_netto SMALLINT NOT NULL DEFAULT 0;
ALTER TABLE delta_punti_testa ADD COLUMN fg_prezzo_netto_f SMALLINT NOT NULL DEFAULT 0;
ALTER TABLE delta_punti_testa ADD COLUMN fg_prezzo_netto_1 SMALLINT NOT NULL DEFAULT 0;
ALTER TABLE delta_punti_testa ADD COLUMN fg_prezzo_netto_2 SMALLINT NOT NULL DEFAULT 0;
ALTER TABLE delta_punti_testa ADD COLUMN fg_prezzo_netto_3 SMALLINT NOT NULL DEFAULT 0;
ALTER TABLE delta_punti_testa ADD COLUMN fg_prezzo_netto_4 SMALLINT NOT NULL DEFAULT 0;
ALTER TABLE delta_punti_testa ADD COLUMN fg_prezzo_netto_5 SMALLINT NOT NULL DEFAULT 0;
ALTER TABLE delta_punti_testa ADD COLUMN fg_prezzo_netto_6 SMALLINT NOT NULL DEFAULT 0;
ALTER TABLE delta_punti_testa ADD COLUMN fg_calcolo_prezzo_netto SMALLINT NOT NULL DEFAULT 0;
ALTER TABLE delta_punti_testa ADD COLUMN fg_calcolo_prezzo_netto_f SMALLINT NOT NULL DEFAULT 0;
ALTER TABLE delta_punti_testa ADD COLUMN fg_calcolo_prezzo_netto_1 SMALLINT NOT NULL DEFAULT 0;
ALTER TABLE delta_punti_testa ADD COLUMN fg_calcolo_prezzo_netto_2 SMALLINT NOT NULL DEFAULT 0;
ALTER TABLE delta_punti_testa ADD COLUMN fg_calcolo_prezzo_netto_3 SMALLINT NOT NULL DEFAULT 0;
ALTER TABLE delta_punti_testa ADD COLUMN fg_calcolo_prezzo_netto_4 SMALLINT NOT NULL DEFAULT 0;
ALTER TABLE delta_punti_testa ADD COLUMN fg_calcolo_prezzo_netto_5 SMALLINT NOT NULL DEFAULT 0;
ALTER TABLE delta_punti_testa ADD COLUMN fg_calcolo_prezzo_netto_6 SMALLINT NOT NULL DEFAULT 0;
ALTER TABLE delta_punti_testa ADD COLUMN fg_tipo_calcolo_prezzo SMALLINT NOT NULL DEFAULT 1;
ALTER TABLE delta_punti_testa ADD COLUMN fg_tipo_calcolo_prezzo_f SMALLINT NOT NULL DEFAULT 1;
ALTER TABLE delta_punti_testa ADD COLUMN fg_tipo_calcolo_prezzo_1 SMALLINT NOT NULL DEFAULT 1;
ALTER TABLE delta_punti_testa ADD COLUMN fg_tipo_calcolo_prezzo_2 SMALLINT NOT NULL DEFAULT 1;
ALTER TABLE delta_punti_testa ADD COLUMN fg_tipo_calcolo_prezzo_3 SMALLINT NOT NULL DEFAULT 1;
ALTER TABLE delta_punti_testa ADD COLUMN fg_tipo_calcolo_prezzo_4 SMALLINT NOT NULL DEFAULT 1;
ALTER TABLE delta_punti_testa ADD COLUMN fg_tipo_calcolo_prezzo_5 SMALLINT NOT NULL DEFAULT 1;
ALTER TABLE delta_punti_testa ADD COLUMN fg_tipo_calcolo_prezzo_6 SMALLINT NOT NULL DEFAULT 1;

-- How a list's order rows take their net price: from the children (1) or not (0), and the
-- computation of the net price; a head row may say otherwise.
ALTER TABLE tab_listini ADD COLUMN fg_prezzo_netto_da_figli SMALLINT NOT NULL DEFAULT 0;
ALTER TABLE tab_listini ADD COLUMN fg_calcolo_prezzo_netto SMALLINT NOT NULL DEFAULT 1;

-- Price bands: whether a band category chooses among several admitted values by priority, and
-- a value's priority.
ALTER TABLE tab_gruppi_categorie ADD COLUMN fg_usa_priorita_fp SMALLINT NOT NULL DEFAULT 0;
ALTER TABLE valori ADD COLUMN n_priorita_fp INT NOT NULL DEFAULT 0;

-- How an article's customer price module prices it (read by vk_is_articolo_prezzo_fisso):
-- 0 delta points, 1 fixed price, 2 price matrix, 3 price band.
ALTER TABLE art_generali ADD COLUMN fg_tipo_prezzo_cliente SMALLINT NOT NULL DEFAULT 0;

-- Points per category value of an article (c_articolo "*": the article-neutral rows of a
-- family and model, or of every family and model), or of a whole sheet (c_scheda a sheet,
-- category and value "*"). fg_non_partecipa_univocita 1: a surcharge that counts as a price
-- when no price survives.
CREATE TABLE IF NOT EXISTS delta_punti (
    c_listino VARCHAR(20) NOT NULL COLLATE KLCODE,
    c_articolo VARCHAR(50) NOT NULL COLLATE KLCODE,
    c_famiglia VARCHAR(50) NOT NULL DEFAULT '*' COLLATE KLCODE,
    c_modello VARCHAR(50) NOT NULL DEFAULT '*' COLLATE KLCODE,
    c_scheda VARCHAR(50) NOT NULL DEFAULT '*' COLLATE KLCODE,
    c_categoria VARCHAR(20) NOT NULL COLLATE KLCODE,
    c_gruppo_categoria VARCHAR(20) NOT NULL DEFAULT '*' COLLATE KLCODE,
    c_valore VARCHAR(20) NOT NULL COLLATE KLCODE,
    fg_sovrapprezzo SMALLINT NOT NULL DEFAULT 0,
    fg_delta_punti_percentuale SMALLINT NOT NULL DEFAULT 0,
    fg_non_partecipa_univocita SMALLINT NOT NULL DEFAULT 0,
    n_delta_punti_attuale FLOAT NOT NULL DEFAULT 0,
    n_delta_punti_futuro FLOAT NOT NULL DEFAULT 0,
    n_delta_punti_passato_1 FLOAT NOT NULL DEFAULT 0,
    n_delta_punti_passato_2 FLOAT NOT NULL DEFAULT 0,
    n_delta_punti_passato_3 FLOAT NOT NULL DEFAULT 0,
    n_delta_punti_passato_4 FLOAT NOT NULL DEFAULT 0,
    n_delta_punti_passato_5 FLOAT NOT NULL DEFAULT 0,
    n_delta_punti_passato_6 FLOAT NOT NULL DEFAULT 0,
    formula VARCHAR(4000),
    formula_futura VARCHAR(4000),
    formula_passato_1 VARCHAR(4000),
    formula_passato_2 VARCHAR(4000),
    formula_passato_3 VARCHAR(4000),
    formula_passato_4 VARCHAR(4000),
    formula_passato_5 VARCHAR(4000),
    formula_passato_6 VARCHAR(4000),
    fg_escludi_calcolo_perc SMALLINT NOT NULL DEFAULT 0,
    fg_escludi_calcolo_perc_futuro SMALLINT NOT NULL DEFAULT 0,
    fg_escludi_calcolo_perc_p1 SMALLINT NOT NULL DEFAULT 0,
    fg_escludi_calcolo_perc_p2 SMALLINT NOT NULL DEFAULT 0,
    fg_escludi_calcolo_perc_p3 SMALLINT NOT NULL DEFAULT 0,
    fg_escludi_calcolo_perc_p4 SMALLINT NOT NULL DEFAULT 0,
    fg_escludi_calcolo_perc_p5 SMALLINT NOT NULL DEFAULT 0,
    fg_escludi_calcolo_perc_p6 SMALLINT NOT NULL DEFAULT 0,
    CONSTRAINT PK_delta_punti PRIMARY KEY (c_listino, c_articolo, c_famiglia, c_modello, c_scheda, c_categoria,
                                           c_gruppo_categoria, c_valore)
);

-- Points per dimension range of an article: fg_dimensione the axis (0 x, 1 y, 2 z); the value
-- lies in [n_dim_min, n_dim_max] by fg_estremi (1 both bounds open, 2 lower closed, 3 upper
-- closed, 4 both closed); with fg_proporzionale the points count per unit above n_dim_min.
CREATE TABLE delta_punti_dimensioni (
    c_listino VARCHAR(20) NOT NULL COLLATE KLCODE,
    c_articolo VARCHAR(50) NOT NULL COLLATE KLCODE,
    c_famiglia VARCHAR(50) NOT NULL DEFAULT '*' COLLATE KLCODE,
    c_modello VARCHAR(50) NOT NULL DEFAULT '*' COLLATE KLCODE,
    n_progressivo INT NOT NULL,
    fg_dimensione SMALLINT NOT NULL DEFAULT 0,
    n_dim_min FLOAT NOT NULL DEFAULT 0,
    n_dim_max FLOAT NOT NULL DEFAULT 0,
    fg_estremi SMALLINT NOT NULL DEFAULT 4,
    fg_proporzionale SMALLINT NOT NULL DEFAULT 0,
    fg_sovrapprezzo SMALLINT NOT NULL DEFAULT 0,
    fg_delta_punti_percentuale SMALLINT NOT NULL DEFAULT 0,
    fg_escludi_calcolo_perc SMALLINT NOT NULL DEFAULT 0,
    formula VARCHAR(4000),
    n_delta_punti_attuale FLOAT NOT NULL DEFAULT 0,
    n_delta_punti_futuro FLOAT NOT NULL DEFAULT 0,
    n_delta_punti_passato_1 FLOAT NOT NULL DEFAULT 0,
    n_delta_punti_passato_2 FLOAT NOT NULL DEFAULT 0,
    n_delta_punti_passato_3 FLOAT NOT NULL DEFAULT 0,
    n_delta_punti_passato_4 FLOAT NOT NULL DEFAULT 0,
    n_delta_punti_passato_5 FLOAT NOT NULL DEFAULT 0,
    n_delta_punti_passato_6 FLOAT NOT NULL DEFAULT 0,
    CONSTRAINT PK_delta_punti_dimensioni PRIMARY KEY (c_listino, c_articolo, c_famiglia, c_modello, n_progressivo)
);

-- Combination groups: a head row per group (points per slot, formula, flags, priority,
-- description) and one row per condition (category, group, value; fg_in_or 1: one of several
-- alternative values of the category, any of which satisfies it).
CREATE TABLE delta_punti_comb_testa (
    c_listino VARCHAR(20) NOT NULL COLLATE KLCODE,
    c_articolo VARCHAR(50) NOT NULL COLLATE KLCODE,
    c_famiglia VARCHAR(50) NOT NULL DEFAULT '*' COLLATE KLCODE,
    c_modello VARCHAR(50) NOT NULL DEFAULT '*' COLLATE KLCODE,
    n_gruppo INT NOT NULL,
    n_priorita INT NOT NULL DEFAULT 0,
    ds_delta_punti VARCHAR(255),
    formula VARCHAR(4000),
    fg_sovrapprezzo SMALLINT NOT NULL DEFAULT 0,
    fg_delta_punti_percentuale SMALLINT NOT NULL DEFAULT 0,
    fg_escludi_calcolo_perc SMALLINT NOT NULL DEFAULT 0,
    fg_non_partecipa_univocita SMALLINT NOT NULL DEFAULT 0,
    n_delta_punti_attuale FLOAT NOT NULL DEFAULT 0,
    n_delta_punti_futuro FLOAT NOT NULL DEFAULT 0,
    n_delta_punti_passato_1 FLOAT NOT NULL DEFAULT 0,
    n_delta_punti_passato_2 FLOAT NOT NULL DEFAULT 0,
    n_delta_punti_passato_3 FLOAT NOT NULL DEFAULT 0,
    n_delta_punti_passato_4 FLOAT NOT NULL DEFAULT 0,
    n_delta_punti_passato_5 FLOAT NOT NULL DEFAULT 0,
    n_delta_punti_passato_6 FLOAT NOT NULL DEFAULT 0,
    CONSTRAINT PK_delta_punti_comb_testa PRIMARY KEY (c_listino, c_articolo, c_famiglia, c_modello, n_gruppo)
);

CREATE TABLE IF NOT EXISTS delta_punti_comb_righe (
    c_listino VARCHAR(20) NOT NULL COLLATE KLCODE,
    c_articolo VARCHAR(50) NOT NULL COLLATE KLCODE,
    c_famiglia VARCHAR(50) NOT NULL DEFAULT '*' COLLATE KLCODE,
    c_modello VARCHAR(50) NOT NULL DEFAULT '*' COLLATE KLCODE,
    n_gruppo INT NOT NULL DEFAULT 0,
    c_categoria VARCHAR(20) NOT NULL COLLATE KLCODE,
    c_gruppo_categoria VARCHAR(20) NOT NULL COLLATE KLCODE,
    c_valore VARCHAR(20) NOT NULL COLLATE KLCODE,
    fg_in_or SMALLINT NOT NULL DEFAULT 0,
    CONSTRAINT PK_delta_punti_comb_righe PRIMARY KEY (c_listino, c_articolo, c_famiglia, c_modello, n_gruppo,
                                                       c_categoria, c_gruppo_categoria, c_valore)
);
GO

-- @function vk_is_articolo_prezzo_fisso
-- @params @c_articolo varchar(50)
-- Selection rule: the price kind of the article's own row of art_generali
-- (fg_tipo_prezzo_cliente: 1 fixed price, 2 price matrix, 3 price band); 0 (priced by delta
-- points) for an article without a row or with any other kind.
SELECT COALESCE((SELECT CASE WHEN A.fg_tipo_prezzo_cliente IN (1, 2, 3) THEN A.fg_tipo_prezzo_cliente ELSE 0 END
                 FROM art_generali A WHERE A.c_articolo = :c_articolo), 0)
GO
