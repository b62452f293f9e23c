-- The dressing of an element: what a variant grid says of its categories and values
-- (order, standard values, state, validity), the company data of values, the display
-- settings, the channel defaults, the price-band values and the variant values of the rows
-- of customer orders; the procedure that reads the categories and values of a grid.

-- A category's limits and value format (numeric categories).
ALTER TABLE categorie ADD COLUMN n_valore_minimo VARCHAR(20);
ALTER TABLE categorie ADD COLUMN n_valore_massimo VARCHAR(20);
ALTER TABLE categorie ADD COLUMN formato_valore VARCHAR(255);

-- What a grid says of its categories: in catalogue, how a chosen value is copied into later
-- categories of its group (article and set-up dressing: 0 never, 1 always, 2 only into a
-- category without a value), ordering of values by state, grouping by non-significant
-- value, at least one value required.
ALTER TABLE griglie_varianti_categoria ADD COLUMN fg_categoria_a_catalogo SMALLINT NOT NULL DEFAULT 1;
ALTER TABLE griglie_varianti_categoria ADD COLUMN fg_copia_valori_da_gruppi SMALLINT NOT NULL DEFAULT 0;
ALTER TABLE griglie_varianti_categoria ADD COLUMN fg_copia_valori_da_gruppi_all SMALLINT NOT NULL DEFAULT 0;
ALTER TABLE griglie_varianti_categoria ADD COLUMN fg_ordina_valori_per_stato_variante SMALLINT NOT NULL DEFAULT 0;
ALTER TABLE griglie_varianti_categoria ADD COLUMN fg_raggruppa_valori_per_non_significativo SMALLINT NOT NULL DEFAULT 0;
ALTER TABLE griglie_varianti_categoria ADD COLUMN fg_almeno_un_valore SMALLINT NOT NULL DEFAULT 0;

-- What a grid says of a value: standard option (1, 2), variant state, in catalogue, order,
-- the dates of its validity in the grid, alternative code and the date from which it is sold.
ALTER TABLE griglie_varianti ADD COLUMN fg_opzione_standard SMALLINT NOT NULL DEFAULT 0;
ALTER TABLE griglie_varianti ADD COLUMN fg_stato_variante INT NOT NULL DEFAULT 0;
ALTER TABLE griglie_varianti ADD COLUMN fg_a_catalogo SMALLINT NOT NULL DEFAULT 1;
ALTER TABLE griglie_varianti ADD COLUMN n_ordinamento_valore INT NOT NULL DEFAULT 0;
ALTER TABLE griglie_varianti ADD COLUMN n_ordinamento_sns INT NOT NULL DEFAULT 0;
ALTER TABLE griglie_varianti ADD COLUMN dt_entrata_vigore_da DATETIME;
ALTER TABLE griglie_varianti ADD COLUMN dt_entrata_vigore_a DATETIME;
ALTER TABLE griglie_varianti ADD COLUMN dt_da_entrata_vigore DATETIME;
ALTER TABLE griglie_varianti ADD COLUMN dt_a_entrata_vigore DATETIME;
ALTER TABLE griglie_varianti ADD COLUMN c_valore_alt VARCHAR(20) COLLATE KLCODE;
ALTER TABLE griglie_varianti ADD COLUMN dt_a_partire_da_sv DATETIME;

-- A value's supplier, producer's article, commercial article and texture.
ALTER TABLE valori ADD COLUMN c_fornitore INT NOT NULL DEFAULT 0;
ALTER TABLE valori ADD COLUMN c_articolo_produttore VARCHAR(50) COLLATE KLCODE;
ALTER TABLE valori ADD COLUMN ds_articolo_produttore_1 VARCHAR(40);
ALTER TABLE valori ADD COLUMN ds_articolo_produttore_2 VARCHAR(40);
ALTER TABLE valori ADD COLUMN c_articolo_commerciale VARCHAR(50) COLLATE KLCODE;
ALTER TABLE valori ADD COLUMN ds_articolo_commerciale_1 VARCHAR(40);
ALTER TABLE valori ADD COLUMN ds_articolo_commerciale_2 VARCHAR(40);
ALTER TABLE valori ADD COLUMN texture VARCHAR(255);

-- The numbered value and dimension rules of a value's price band.
ALTER TABLE valori ADD COLUMN n_inc_esc_dim INT NOT NULL DEFAULT 0;
ALTER TABLE valori ADD COLUMN n_inc_esc_var INT NOT NULL DEFAULT 0;

-- Company data of values: validity dates, alternative code, catalogue flag, the date from
-- which it is sold and the variant state of a value for one company.
CREATE TABLE valori_ditte (
    c_gruppo_categoria VARCHAR(20) NOT NULL COLLATE KLCODE,
    c_valore VARCHAR(20) NOT NULL COLLATE KLCODE,
    c_ditta INT NOT NULL,
    dt_entrata_vigore_da DATETIME,
    dt_entrata_vigore_a DATETIME,
    c_valore_alt VARCHAR(20) COLLATE KLCODE,
    fg_a_catalogo SMALLINT NOT NULL DEFAULT 1,
    dt_a_partire_da_sv DATETIME,
    fg_stato_variante INT,
    CONSTRAINT PK_valori_ditte PRIMARY KEY (c_gruppo_categoria, c_valore, c_ditta)
);

-- Display settings of the dressing (variant states to hide, catalogue filter) and who they
-- apply to ("*" = anyone), by priority.
CREATE TABLE tab_impostazione_vestizione (
    c_impostazione VARCHAR(20) NOT NULL COLLATE KLCODE,
    ds_impostazione VARCHAR(80),
    fg_sconsigliati INT NOT NULL DEFAULT 0,
    fg_non_producibili INT NOT NULL DEFAULT 0,
    fg_fuori_produzione INT NOT NULL DEFAULT 0,
    fg_a_catalogo INT NOT NULL DEFAULT 2,
    annullato SMALLINT NOT NULL DEFAULT 0,
    CONSTRAINT PK_tab_impostazione_vestizione PRIMARY KEY (c_impostazione)
);

CREATE TABLE tab_impostazione_vestizione_catalogo (
    c_utente VARCHAR(20) NOT NULL DEFAULT '*' COLLATE KLCODE,
    c_gruppo_utenti VARCHAR(20) NOT NULL DEFAULT '*' COLLATE KLCODE,
    c_canale VARCHAR(20) NOT NULL DEFAULT '*' COLLATE KLCODE,
    c_impostazione VARCHAR(20) NOT NULL COLLATE KLCODE,
    n_priorita INT NOT NULL DEFAULT 0,
    CONSTRAINT PK_tab_impostazione_vestizione_catalogo PRIMARY KEY (c_utente, c_gruppo_utenti, c_canale)
);

-- Sales channels and their default settings per table (name and value pairs).
CREATE TABLE IF NOT EXISTS tab_canale (
    c_canale VARCHAR(20) NOT NULL COLLATE KLCODE,
    ds_canale VARCHAR(80),
    CONSTRAINT PK_tab_canale PRIMARY KEY (c_canale)
);

CREATE TABLE impostazioni_default_canale (
    c_canale VARCHAR(20) NOT NULL COLLATE KLCODE,
    tabella VARCHAR(50) NOT NULL COLLATE KLCODE,
    n_progressivo INT NOT NULL,
    n_ordinamento INT NOT NULL DEFAULT 0,
    field_name VARCHAR(50) NOT NULL,
    field_value VARCHAR(255),
    fg_annullato SMALLINT NOT NULL DEFAULT 0,
    CONSTRAINT PK_impostazioni_default_canale PRIMARY KEY (c_canale, tabella, n_progressivo)
);

-- Values of a price list that carry price bands (plain and combination rows).
CREATE TABLE IF NOT EXISTS delta_punti (
    c_listino VARCHAR(20) NOT NULL COLLATE KLCODE,
    c_articolo VARCHAR(50) NOT NULL COLLATE KLCODE,
    c_categoria VARCHAR(20) NOT NULL COLLATE KLCODE,
    c_gruppo_categoria VARCHAR(20) NOT NULL COLLATE KLCODE,
    c_valore VARCHAR(20) NOT NULL COLLATE KLCODE,
    CONSTRAINT PK_delta_punti PRIMARY KEY (c_listino, c_articolo, c_categoria, c_gruppo_categoria, c_valore)
);

CREATE TABLE IF NOT EXISTS delta_punti_comb_righe (
    c_listino VARCHAR(20) NOT NULL COLLATE KLCODE,
    c_articolo VARCHAR(50) NOT NULL COLLATE KLCODE,
    n_combinazione INT NOT NULL DEFAULT 0,
    c_categoria VARCHAR(20) NOT NULL COLLATE KLCODE,
    c_gruppo_categoria VARCHAR(20) NOT NULL COLLATE KLCODE,
    c_valore VARCHAR(20) NOT NULL COLLATE KLCODE,
    CONSTRAINT PK_delta_punti_comb_righe PRIMARY KEY (c_listino, c_articolo, n_combinazione, c_categoria,
                                                       c_gruppo_categoria, c_valore)
);

-- Rows of customer orders and their variant values (what earlier rows of an order chose).
CREATE TABLE IF NOT EXISTS ordini_clienti_righe (
    n_anno INT NOT NULL,
    c_numeratore VARCHAR(10) NOT NULL COLLATE KLCODE,
    n_ordine INT NOT NULL,
    n_riga INT NOT NULL,
    n_progressivo INT NOT NULL DEFAULT 0,
    n_ordinamento INT NOT NULL DEFAULT 0,
    fg_annullato SMALLINT NOT NULL DEFAULT 0,
    CONSTRAINT PK_ordini_clienti_righe PRIMARY KEY (n_anno, c_numeratore, n_ordine, n_riga, n_progressivo)
);

CREATE TABLE IF NOT EXISTS ordini_clienti_righe_varianti (
    n_anno INT NOT NULL,
    c_numeratore VARCHAR(10) NOT NULL COLLATE KLCODE,
    n_ordine INT NOT NULL,
    n_riga INT NOT NULL,
    n_progressivo INT NOT NULL DEFAULT 0,
    c_categoria VARCHAR(20) NOT NULL COLLATE KLCODE,
    c_gruppo_categoria VARCHAR(20) NOT NULL COLLATE KLCODE,
    c_valore VARCHAR(20) NOT NULL COLLATE KLCODE,
    CONSTRAINT PK_ordini_clienti_righe_varianti PRIMARY KEY (n_anno, c_numeratore, n_ordine, n_riga,
                                                             n_progressivo, c_categoria)
);
GO

-- @procedure w9_sp_leggi_vestizione_new
-- @params @c_famiglia varchar(50), @c_modello varchar(50), @c_griglia varchar(20)
-- @columns c_categoria varchar(20), c_valore_significativo varchar(20), c_valore_non_significativo varchar(20)
-- @columns ds_categoria varchar(80), ds_valore varchar(250), ds_articolo_produttore_1 varchar(40), ds_articolo_produttore_2 varchar(40), ds_articolo_commerciale_1 varchar(40), ds_articolo_commerciale_2 varchar(40)
-- @columns c_gruppo_categoria varchar(20), sg_dim_riduzione varchar(10), sg_dim_riduzione1 varchar(10), sg_dim_riduzione2 varchar(10)
-- @columns n_ordinamento_categoria int, fg_accetta_categorie_doppie int, fg_non_obbligatorio int, fg_categoria_a_catalogo int, fg_coordinata int, fg_coordinata1 int, fg_coordinata2 int
-- @columns n_valore_minimo varchar(20), n_valore_massimo varchar(20), formato_valore varchar(255), formato_ds_valore varchar(255)
-- @columns fg_tipo_gruppo int, fg_opzione_standard int, fg_significativo int, fg_stato_variante int, n_R int, n_G int, n_B int, fg_a_catalogo int, n_ordinamento_valore int, n_ordinamento_sns int, c_fornitore int
-- @columns c_valore_1 varchar(20), c_valore_2 varchar(20), c_valore_3 varchar(20), c_valore_4 varchar(20), c_valore_5 varchar(20), c_valore_6 varchar(20), c_valore_7 varchar(20), c_valore_8 varchar(20), c_valore_9 varchar(20)
-- @columns c_articolo_produttore varchar(50), c_articolo_commerciale varchar(50), c_griglia_varianti varchar(20), texture varchar(255)
-- @columns dt_entrata_vigore_da datetime, dt_entrata_vigore_a datetime, dt_da_entrata_vigore datetime, dt_a_entrata_vigore datetime
-- @columns fg_copia_valori_da_gruppi int, fg_copia_valori_da_gruppi_all int, fg_ordina_valori_per_stato_variante int, fg_raggruppa_valori_per_non_significativo int, fg_almeno_un_valore int
-- @columns c_valore_alt varchar(20), dt_a_partire_da_sv datetime, fg_ditta_obbligatoria int
-- Selection rule: the categories of the grid for the family and model
-- (griglie_varianti_categoria) with every value the grid admits in each (griglie_varianti):
-- a grid row with c_elenco_varianti 0 is the value itself (its own non-significant value);
-- a row with a value list stands for every member of the list in the category's group, each
-- with the row's value as its non-significant value. Rows of one category are together:
-- categories by n_ordinamento_categoria, then code; values by n_ordinamento_valore,
-- n_ordinamento_sns, then code. dt_entrata_vigore_da/_a are the grid row's validity,
-- dt_da_entrata_vigore/dt_a_entrata_vigore those of the category in the grid (none here).
SELECT gvc.c_categoria AS c_categoria,
       v.c_valore AS c_valore_significativo,
       g.c_valore AS c_valore_non_significativo,
       c.ds_categoria AS ds_categoria,
       v.ds_valore AS ds_valore,
       v.ds_articolo_produttore_1 AS ds_articolo_produttore_1,
       v.ds_articolo_produttore_2 AS ds_articolo_produttore_2,
       v.ds_articolo_commerciale_1 AS ds_articolo_commerciale_1,
       v.ds_articolo_commerciale_2 AS ds_articolo_commerciale_2,
       c.c_gruppo_categoria AS c_gruppo_categoria,
       c.sg_dim_riduzione AS sg_dim_riduzione,
       c.sg_dim_riduzione1 AS sg_dim_riduzione1,
       c.sg_dim_riduzione2 AS sg_dim_riduzione2,
       gvc.n_ordinamento_categoria AS n_ordinamento_categoria,
       c.fg_accetta_categorie_doppie AS fg_accetta_categorie_doppie,
       gvc.fg_non_obbligatorio AS fg_non_obbligatorio,
       gvc.fg_categoria_a_catalogo AS fg_categoria_a_catalogo,
       c.fg_coordinata AS fg_coordinata,
       c.fg_coordinata1 AS fg_coordinata1,
       c.fg_coordinata2 AS fg_coordinata2,
       c.n_valore_minimo AS n_valore_minimo,
       c.n_valore_massimo AS n_valore_massimo,
       c.formato_valore AS formato_valore,
       c.formato_ds_valore AS formato_ds_valore,
       tg.fg_tipo_gruppo AS fg_tipo_gruppo,
       g.fg_opzione_standard AS fg_opzione_standard,
       v.fg_significativo AS fg_significativo,
       g.fg_stato_variante AS fg_stato_variante,
       v.n_R AS n_R, v.n_G AS n_G, v.n_B AS n_B,
       g.fg_a_catalogo AS fg_a_catalogo,
       g.n_ordinamento_valore AS n_ordinamento_valore,
       g.n_ordinamento_sns AS n_ordinamento_sns,
       v.c_fornitore AS c_fornitore,
       COALESCE(u.c_valore_1, '*') AS c_valore_1, COALESCE(u.c_valore_2, '*') AS c_valore_2,
       COALESCE(u.c_valore_3, '*') AS c_valore_3, COALESCE(u.c_valore_4, '*') AS c_valore_4,
       COALESCE(u.c_valore_5, '*') AS c_valore_5, COALESCE(u.c_valore_6, '*') AS c_valore_6,
       COALESCE(u.c_valore_7, '*') AS c_valore_7, COALESCE(u.c_valore_8, '*') AS c_valore_8,
       COALESCE(u.c_valore_9, '*') AS c_valore_9,
       v.c_articolo_produttore AS c_articolo_produttore,
       v.c_articolo_commerciale AS c_articolo_commerciale,
       gvc.c_griglia_varianti AS c_griglia_varianti,
       v.texture AS texture,
       g.dt_entrata_vigore_da AS dt_entrata_vigore_da,
       g.dt_entrata_vigore_a AS dt_entrata_vigore_a,
       NULL AS dt_da_entrata_vigore,
       NULL AS dt_a_entrata_vigore,
       gvc.fg_copia_valori_da_gruppi AS fg_copia_valori_da_gruppi,
       gvc.fg_copia_valori_da_gruppi_all AS fg_copia_valori_da_gruppi_all,
       gvc.fg_ordina_valori_per_stato_variante AS fg_ordina_valori_per_stato_variante,
       gvc.fg_raggruppa_valori_per_non_significativo AS fg_raggruppa_valori_per_non_significativo,
       gvc.fg_almeno_un_valore AS fg_almeno_un_valore,
       g.c_valore_alt AS c_valore_alt,
       g.dt_a_partire_da_sv AS dt_a_partire_da_sv,
       tg.fg_ditta_obbligatoria AS fg_ditta_obbligatoria
FROM griglie_varianti_categoria gvc
JOIN categorie c ON c.c_categoria = gvc.c_categoria
JOIN tab_gruppi_categorie tg ON tg.c_gruppo_categoria = c.c_gruppo_categoria
JOIN griglie_varianti g ON g.c_griglia_varianti = gvc.c_griglia_varianti AND g.c_famiglia = gvc.c_famiglia
     AND g.c_modello = gvc.c_modello AND g.c_categoria = gvc.c_categoria
LEFT JOIN varianti_generali l ON g.c_elenco_varianti <> 0 AND l.c_elenco_varianti = g.c_elenco_varianti
     AND l.c_gruppo_categoria = c.c_gruppo_categoria
JOIN valori v ON v.c_gruppo_categoria = c.c_gruppo_categoria
     AND v.c_valore = CASE WHEN g.c_elenco_varianti = 0 THEN g.c_valore ELSE l.c_valore END
LEFT JOIN valori_dati_ulteriori u ON u.c_gruppo_categoria = v.c_gruppo_categoria AND u.c_valore = v.c_valore
WHERE gvc.c_griglia_varianti = :c_griglia AND gvc.c_famiglia = :c_famiglia AND gvc.c_modello = :c_modello
ORDER BY gvc.n_ordinamento_categoria, gvc.c_categoria, g.n_ordinamento_valore, g.n_ordinamento_sns, v.c_valore
GO
