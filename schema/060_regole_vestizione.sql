-- Dressing rules: the rule rows and their condition rows (tables of ours, read only through
-- the three rule procedures below), the table types of the procedures' table-valued
-- arguments, and the dressing groups of articles.

-- One dressing rule row per line. The selection keys (family, model, variant grid, price
-- list, channel; "*" = any) choose the rows a dressing key receives; every other column is
-- returned to the caller as it stands. n_riga is the row's place: the procedures return
-- rows in n_riga order, and the order matters (the first row that applies wins).
-- n_id is the rule id: the key of the row's conditions (regole_vestizione_condizioni) and of
-- switch-off rows (fg_not = 1), which repeat the id of the row they switch off.
CREATE TABLE regole_vestizione (
    n_riga INT NOT NULL,
    c_famiglia VARCHAR(50) NOT NULL DEFAULT '*' COLLATE KLCODE,
    c_modello VARCHAR(50) NOT NULL DEFAULT '*' COLLATE KLCODE,
    c_griglia_varianti VARCHAR(50) NOT NULL DEFAULT '*' COLLATE KLCODE,
    c_listino VARCHAR(50) NOT NULL DEFAULT '*' COLLATE KLCODE,
    c_canale VARCHAR(50) NOT NULL DEFAULT '*' COLLATE KLCODE,
    n_id INT NOT NULL,
    fg_not INT NOT NULL DEFAULT 0,
    c_articolo VARCHAR(50) NOT NULL DEFAULT '*' COLLATE KLCODE,
    c_categoria VARCHAR(20) NOT NULL DEFAULT '*' COLLATE KLCODE,
    c_gruppo_categoria VARCHAR(20) NOT NULL DEFAULT '*' COLLATE KLCODE,
    c_valore VARCHAR(20) NOT NULL DEFAULT '*' COLLATE KLCODE,
    c_valore_1 VARCHAR(20) NOT NULL DEFAULT '*' COLLATE KLCODE,
    c_valore_2 VARCHAR(20) NOT NULL DEFAULT '*' COLLATE KLCODE,
    c_valore_3 VARCHAR(20) NOT NULL DEFAULT '*' COLLATE KLCODE,
    c_valore_4 VARCHAR(20) NOT NULL DEFAULT '*' COLLATE KLCODE,
    c_valore_5 VARCHAR(20) NOT NULL DEFAULT '*' COLLATE KLCODE,
    c_valore_6 VARCHAR(20) NOT NULL DEFAULT '*' COLLATE KLCODE,
    c_valore_7 VARCHAR(20) NOT NULL DEFAULT '*' COLLATE KLCODE,
    c_valore_8 VARCHAR(20) NOT NULL DEFAULT '*' COLLATE KLCODE,
    c_valore_9 VARCHAR(20) NOT NULL DEFAULT '*' COLLATE KLCODE,
    fg_su_stato_variante SMALLINT NOT NULL DEFAULT 0,
    fg_stato_variante INT NOT NULL DEFAULT 0,
    fg_su_inclus_esclus SMALLINT NOT NULL DEFAULT 0,
    fg_inclus_esclus INT NOT NULL DEFAULT 1,
    fg_su_opzione_standard SMALLINT NOT NULL DEFAULT 0,
    fg_opzione_standard INT NOT NULL DEFAULT 0,
    fg_su_fuori_linea_commerciale SMALLINT NOT NULL DEFAULT 0,
    fg_fuori_linea_commerciale SMALLINT NOT NULL DEFAULT 0,
    dt_fuori_linea DATETIME,
    dt_in_linea DATETIME,
    fg_su_ord_valore SMALLINT NOT NULL DEFAULT 0,
    n_ord_valore INT NOT NULL DEFAULT 0,
    fg_su_ord_categoria SMALLINT NOT NULL DEFAULT 0,
    n_ord_categoria INT NOT NULL DEFAULT 0,
    fg_su_non_obbligatorio SMALLINT NOT NULL DEFAULT 0,
    fg_non_obbligatorio SMALLINT NOT NULL DEFAULT 0,
    dt_inizio_validita DATETIME,
    dt_fine_validita DATETIME,
    c_gruppo_vestizione VARCHAR(50) NOT NULL DEFAULT '*' COLLATE KLCODE,
    fg_proprieta_contesto INT NOT NULL DEFAULT 0,
    c_famiglia_contenitore VARCHAR(50) NOT NULL DEFAULT '*' COLLATE KLCODE,
    c_modello_contenitore VARCHAR(50) NOT NULL DEFAULT '*' COLLATE KLCODE,
    c_griglia_varianti_contenitore VARCHAR(50) NOT NULL DEFAULT '*' COLLATE KLCODE,
    c_articolo_contenitore VARCHAR(50) NOT NULL DEFAULT '*' COLLATE KLCODE,
    c_gruppo_vestizione_contenitore VARCHAR(50) NOT NULL DEFAULT '*' COLLATE KLCODE,
    c_categoria_contenitore VARCHAR(20) NOT NULL DEFAULT '*' COLLATE KLCODE,
    fg_su_altri_valori INT NOT NULL DEFAULT 0,
    fg_elenco_valori_incluso SMALLINT NOT NULL DEFAULT 1,
    elenco_valori VARCHAR(4000),
    c_tipo_regola VARCHAR(20) NOT NULL DEFAULT '*' COLLATE KLCODE,
    fg_articolo INT NOT NULL DEFAULT 0,
    fg_articolo_contenitore INT NOT NULL DEFAULT 0,
    fg_gruppo INT NOT NULL DEFAULT 0,
    fg_gruppo_contenitore INT NOT NULL DEFAULT 0,
    CONSTRAINT PK_regole_vestizione PRIMARY KEY (n_riga)
);
CREATE INDEX IX_regole_vestizione_n_id ON regole_vestizione (n_id);

-- The condition rows of a rule id: a tree of tests, one node per row (n_gruppo, its parent
-- n_gruppo_padre; equal for a top-level node). n_riga orders the rows of one id.
CREATE TABLE regole_vestizione_condizioni (
    n_id INT NOT NULL,
    n_riga INT NOT NULL,
    n_gruppo INT NOT NULL,
    n_gruppo_padre INT NOT NULL,
    c_categoria VARCHAR(20) NOT NULL DEFAULT '*' COLLATE KLCODE,
    c_gruppo_categoria VARCHAR(20) NOT NULL DEFAULT '*' COLLATE KLCODE,
    c_valore VARCHAR(20) NOT NULL DEFAULT '*' COLLATE KLCODE,
    c_valore_1 VARCHAR(20) NOT NULL DEFAULT '*' COLLATE KLCODE,
    c_valore_2 VARCHAR(20) NOT NULL DEFAULT '*' COLLATE KLCODE,
    c_valore_3 VARCHAR(20) NOT NULL DEFAULT '*' COLLATE KLCODE,
    c_valore_4 VARCHAR(20) NOT NULL DEFAULT '*' COLLATE KLCODE,
    c_valore_5 VARCHAR(20) NOT NULL DEFAULT '*' COLLATE KLCODE,
    c_valore_6 VARCHAR(20) NOT NULL DEFAULT '*' COLLATE KLCODE,
    c_valore_7 VARCHAR(20) NOT NULL DEFAULT '*' COLLATE KLCODE,
    c_valore_8 VARCHAR(20) NOT NULL DEFAULT '*' COLLATE KLCODE,
    c_valore_9 VARCHAR(20) NOT NULL DEFAULT '*' COLLATE KLCODE,
    fg_operatore_not SMALLINT NOT NULL DEFAULT 0,
    fg_tipo_dimensione INT NOT NULL DEFAULT 0,
    n_dim FLOAT NOT NULL DEFAULT 0,
    fg_tipo_operatore INT NOT NULL DEFAULT 0,
    fg_operatore INT NOT NULL DEFAULT 0,
    fg_proprieta_regola INT NOT NULL DEFAULT 0,
    c_variabile VARCHAR(50),
    n_valore VARCHAR(255),
    CONSTRAINT PK_regole_vestizione_condizioni PRIMARY KEY (n_id, n_riga)
);

-- The dressing groups of an article.
CREATE TABLE IF NOT EXISTS art_gruppo_vestizione (
    c_articolo VARCHAR(50) NOT NULL COLLATE KLCODE,
    c_gruppo_vestizione VARCHAR(50) NOT NULL COLLATE KLCODE,
    CONSTRAINT PK_art_gruppo_vestizione PRIMARY KEY (c_articolo, c_gruppo_vestizione)
);
CREATE INDEX IF NOT EXISTS IX_art_gruppo_vestizione_gruppo ON art_gruppo_vestizione (c_gruppo_vestizione);

GO

-- @type ContenitoreTableType
-- @columns contenitore varchar(50) COLLATE KLCODE
GO

-- @type RegolaRigaTableType
-- @columns n_id int
GO

-- @procedure w9_sp_leggi_regole_vestizione_new
-- @params @c_famiglia varchar(50), @c_modello varchar(50), @c_griglia varchar(50), @c_listino varchar(50), @c_articolo varchar(50), @c_articolo_alias varchar(50), @c_neutra varchar(50), @fg_tipo_reperimento int, @c_canale varchar(50)
-- @columns n_id int, fg_not int, c_articolo varchar(50), c_categoria varchar(20), c_gruppo_categoria varchar(20), c_valore varchar(20)
-- @columns c_valore_1 varchar(20), c_valore_2 varchar(20), c_valore_3 varchar(20), c_valore_4 varchar(20), c_valore_5 varchar(20), c_valore_6 varchar(20), c_valore_7 varchar(20), c_valore_8 varchar(20), c_valore_9 varchar(20)
-- @columns fg_su_stato_variante smallint, fg_stato_variante int, fg_su_inclus_esclus smallint, fg_inclus_esclus int, fg_su_opzione_standard smallint, fg_opzione_standard int
-- @columns fg_su_fuori_linea_commerciale smallint, fg_fuori_linea_commerciale smallint, dt_fuori_linea datetime, dt_in_linea datetime
-- @columns fg_su_ord_valore smallint, n_ord_valore int, fg_su_ord_categoria smallint, n_ord_categoria int, fg_su_non_obbligatorio smallint, fg_non_obbligatorio smallint
-- @columns dt_inizio_validita datetime, dt_fine_validita datetime, c_gruppo_vestizione varchar(50), fg_proprieta_contesto int
-- @columns c_famiglia_contenitore varchar(50), c_modello_contenitore varchar(50), c_griglia_varianti_contenitore varchar(50), c_articolo_contenitore varchar(50), c_gruppo_vestizione_contenitore varchar(50), c_categoria_contenitore varchar(20)
-- @columns fg_su_altri_valori int, fg_elenco_valori_incluso smallint, elenco_valori varchar(4000), c_tipo_regola varchar(20)
-- @columns fg_articolo int, fg_articolo_contenitore int, fg_gruppo int, fg_gruppo_contenitore int, n_vars int
/* Selection. The rule rows of regole_vestizione whose price list and channel are the
   given ones or the neutral code, and whose family, model and variant grid are each the
   given one or the neutral code, together with the rows written for the article or its
   alias whatever their family, model and grid. Rows of other articles in those scopes are
   returned too, because the caller judges the article scope of every row itself (the scope
   flags fg_articolo 1 and 2 speak of articles other than the row's). Switch-off rows
   (fg_not 1) come with the rest. fg_tipo_reperimento selects nothing, so the dressing and
   the explosion receive the same rows. n_vars is the number of condition rows of the
   row's id. Order n_riga. */
SELECT R.n_id, R.fg_not, R.c_articolo, R.c_categoria, R.c_gruppo_categoria, R.c_valore,
       R.c_valore_1, R.c_valore_2, R.c_valore_3, R.c_valore_4, R.c_valore_5, R.c_valore_6, R.c_valore_7,
       R.c_valore_8, R.c_valore_9, R.fg_su_stato_variante, R.fg_stato_variante, R.fg_su_inclus_esclus,
       R.fg_inclus_esclus, R.fg_su_opzione_standard, R.fg_opzione_standard, R.fg_su_fuori_linea_commerciale,
       R.fg_fuori_linea_commerciale, R.dt_fuori_linea, R.dt_in_linea, R.fg_su_ord_valore, R.n_ord_valore,
       R.fg_su_ord_categoria, R.n_ord_categoria, R.fg_su_non_obbligatorio, R.fg_non_obbligatorio,
       R.dt_inizio_validita, R.dt_fine_validita, R.c_gruppo_vestizione, R.fg_proprieta_contesto,
       R.c_famiglia_contenitore, R.c_modello_contenitore, R.c_griglia_varianti_contenitore,
       R.c_articolo_contenitore, R.c_gruppo_vestizione_contenitore, R.c_categoria_contenitore,
       R.fg_su_altri_valori, R.fg_elenco_valori_incluso, R.elenco_valori, R.c_tipo_regola, R.fg_articolo,
       R.fg_articolo_contenitore, R.fg_gruppo, R.fg_gruppo_contenitore,
       (SELECT COUNT(*) FROM regole_vestizione_condizioni C WHERE C.n_id = R.n_id) AS n_vars
FROM regole_vestizione R
WHERE R.c_listino IN (@c_listino, @c_neutra)
  AND R.c_canale IN (@c_canale, @c_neutra)
  AND ((R.c_famiglia IN (@c_famiglia, @c_neutra) AND R.c_modello IN (@c_modello, @c_neutra)
        AND R.c_griglia_varianti IN (@c_griglia, @c_neutra))
       OR R.c_articolo IN (@c_articolo, @c_articolo_alias))
ORDER BY R.n_riga
GO

-- @procedure w9_sp_leggi_regole_vestizione_contentitore
-- @params @c_famiglia varchar(50), @c_modello varchar(50), @c_griglia varchar(50), @c_listino varchar(50), @c_articolo varchar(50), @c_articolo_alias varchar(50), @c_neutra varchar(50), @fg_tipo_reperimento int, @c_canale varchar(50), @fg_proprieta_contesto int
-- @params @gruppo_vestizione ContenitoreTableType READONLY, @articolo_contenitore ContenitoreTableType READONLY, @famiglia_contenitore ContenitoreTableType READONLY, @modello_contenitore ContenitoreTableType READONLY
-- @params @griglia_contenitore ContenitoreTableType READONLY, @gruppo_contenitore ContenitoreTableType READONLY, @categorie ContenitoreTableType READONLY, @gruppi_categorie ContenitoreTableType READONLY
-- @columns n_id int, fg_not int, c_articolo varchar(50), c_categoria varchar(20), c_gruppo_categoria varchar(20), c_valore varchar(20)
-- @columns c_valore_1 varchar(20), c_valore_2 varchar(20), c_valore_3 varchar(20), c_valore_4 varchar(20), c_valore_5 varchar(20), c_valore_6 varchar(20), c_valore_7 varchar(20), c_valore_8 varchar(20), c_valore_9 varchar(20)
-- @columns fg_su_stato_variante smallint, fg_stato_variante int, fg_su_inclus_esclus smallint, fg_inclus_esclus int, fg_su_opzione_standard smallint, fg_opzione_standard int
-- @columns fg_su_fuori_linea_commerciale smallint, fg_fuori_linea_commerciale smallint, dt_fuori_linea datetime, dt_in_linea datetime
-- @columns fg_su_ord_valore smallint, n_ord_valore int, fg_su_ord_categoria smallint, n_ord_categoria int, fg_su_non_obbligatorio smallint, fg_non_obbligatorio smallint
-- @columns dt_inizio_validita datetime, dt_fine_validita datetime, c_gruppo_vestizione varchar(50), fg_proprieta_contesto int
-- @columns c_famiglia_contenitore varchar(50), c_modello_contenitore varchar(50), c_griglia_varianti_contenitore varchar(50), c_articolo_contenitore varchar(50), c_gruppo_vestizione_contenitore varchar(50), c_categoria_contenitore varchar(20)
-- @columns fg_su_altri_valori int, fg_elenco_valori_incluso smallint, elenco_valori varchar(4000), c_tipo_regola varchar(20)
-- @columns fg_articolo int, fg_articolo_contenitore int, fg_gruppo int, fg_gruppo_contenitore int, n_vars int
/* Selection. The rows of w9_sp_leggi_regole_vestizione_new for the same arguments, less
   two kinds of rows that cannot take part in the dressing of an element with these
   containers and categories.
   1. Rows on a category outside the element's grid. A row whose c_categoria is a code is
      kept when the table categorie holds it or the neutral code. A row whose c_categoria
      is the neutral code is kept when its c_gruppo_categoria is the neutral code too, or
      when the table gruppi_categorie holds it or the neutral code.
   2. Rows that apply only inside a container (fg_proprieta_contesto 1) and can give no
      opposite outcome outside it (none of fg_articolo_contenitore, fg_gruppo_contenitore,
      fg_gruppo is 2), when no listed container can match them, that is when their
      container family, model or grid is not in its table, or their container article (with
      fg_articolo_contenitore 0) or container dressing group (with fg_gruppo_contenitore 0)
      is not in its table. Each container table holds the neutral code besides the codes of
      the containers.
   The element's dressing groups (gruppo_vestizione) select nothing, as in the plain form,
   and neither does fg_proprieta_contesto beyond choosing this form. Order n_riga. */
SELECT R.n_id, R.fg_not, R.c_articolo, R.c_categoria, R.c_gruppo_categoria, R.c_valore,
       R.c_valore_1, R.c_valore_2, R.c_valore_3, R.c_valore_4, R.c_valore_5, R.c_valore_6, R.c_valore_7,
       R.c_valore_8, R.c_valore_9, R.fg_su_stato_variante, R.fg_stato_variante, R.fg_su_inclus_esclus,
       R.fg_inclus_esclus, R.fg_su_opzione_standard, R.fg_opzione_standard, R.fg_su_fuori_linea_commerciale,
       R.fg_fuori_linea_commerciale, R.dt_fuori_linea, R.dt_in_linea, R.fg_su_ord_valore, R.n_ord_valore,
       R.fg_su_ord_categoria, R.n_ord_categoria, R.fg_su_non_obbligatorio, R.fg_non_obbligatorio,
       R.dt_inizio_validita, R.dt_fine_validita, R.c_gruppo_vestizione, R.fg_proprieta_contesto,
       R.c_famiglia_contenitore, R.c_modello_contenitore, R.c_griglia_varianti_contenitore,
       R.c_articolo_contenitore, R.c_gruppo_vestizione_contenitore, R.c_categoria_contenitore,
       R.fg_su_altri_valori, R.fg_elenco_valori_incluso, R.elenco_valori, R.c_tipo_regola, R.fg_articolo,
       R.fg_articolo_contenitore, R.fg_gruppo, R.fg_gruppo_contenitore,
       (SELECT COUNT(*) FROM regole_vestizione_condizioni C WHERE C.n_id = R.n_id) AS n_vars
FROM regole_vestizione R
WHERE R.c_listino IN (@c_listino, @c_neutra)
  AND R.c_canale IN (@c_canale, @c_neutra)
  AND ((R.c_famiglia IN (@c_famiglia, @c_neutra) AND R.c_modello IN (@c_modello, @c_neutra)
        AND R.c_griglia_varianti IN (@c_griglia, @c_neutra))
       OR R.c_articolo IN (@c_articolo, @c_articolo_alias))
  AND (EXISTS (SELECT 1 FROM "@categorie" T WHERE T.contenitore = @c_neutra)
       OR R.c_categoria IN (SELECT T.contenitore FROM "@categorie" T)
       OR (R.c_categoria = @c_neutra
           AND (R.c_gruppo_categoria = @c_neutra
                OR EXISTS (SELECT 1 FROM "@gruppi_categorie" T WHERE T.contenitore = @c_neutra)
                OR R.c_gruppo_categoria IN (SELECT T.contenitore FROM "@gruppi_categorie" T))))
  AND (R.fg_proprieta_contesto <> 1
       OR R.fg_articolo_contenitore = 2 OR R.fg_gruppo_contenitore = 2 OR R.fg_gruppo = 2
       OR (R.c_famiglia_contenitore IN (SELECT T.contenitore FROM "@famiglia_contenitore" T)
           AND R.c_modello_contenitore IN (SELECT T.contenitore FROM "@modello_contenitore" T)
           AND R.c_griglia_varianti_contenitore IN (SELECT T.contenitore FROM "@griglia_contenitore" T)
           AND (R.fg_articolo_contenitore <> 0
                OR R.c_articolo_contenitore IN (SELECT T.contenitore FROM "@articolo_contenitore" T))
           AND (R.fg_gruppo_contenitore <> 0
                OR R.c_gruppo_vestizione_contenitore IN (SELECT T.contenitore FROM "@gruppo_contenitore" T))))
ORDER BY R.n_riga
GO

-- @procedure w9_sp_leggi_regole_vestizione_contentitore_riga
-- @params @n_id RegolaRigaTableType READONLY
-- @columns n_id int, n_gruppo int, n_gruppo_padre int, c_categoria varchar(20), c_gruppo_categoria varchar(20), c_valore varchar(20)
-- @columns c_valore_1 varchar(20), c_valore_2 varchar(20), c_valore_3 varchar(20), c_valore_4 varchar(20), c_valore_5 varchar(20), c_valore_6 varchar(20), c_valore_7 varchar(20), c_valore_8 varchar(20), c_valore_9 varchar(20)
-- @columns fg_operatore_not smallint, fg_tipo_dimensione int, n_dim float, fg_tipo_operatore int, fg_operatore int, fg_proprieta_regola int, c_variabile varchar(50), n_valore varchar(255)
/* Selection. The condition rows of regole_vestizione_condizioni whose n_id is in the
   table n_id (an id listed twice counts once). Order n_id, then n_riga, so the rows of
   one id come together. */
SELECT C.n_id, C.n_gruppo, C.n_gruppo_padre, C.c_categoria, C.c_gruppo_categoria, C.c_valore,
       C.c_valore_1, C.c_valore_2, C.c_valore_3, C.c_valore_4, C.c_valore_5, C.c_valore_6, C.c_valore_7,
       C.c_valore_8, C.c_valore_9, C.fg_operatore_not, C.fg_tipo_dimensione, C.n_dim, C.fg_tipo_operatore,
       C.fg_operatore, C.fg_proprieta_regola, C.c_variabile, C.n_valore
FROM regole_vestizione_condizioni C
WHERE C.n_id IN (SELECT T.n_id FROM "@n_id" T)
ORDER BY C.n_id, C.n_riga
GO
