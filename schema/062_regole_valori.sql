-- Numbered value and dimension rules, technical values, and script variables with their
-- contexts. (The value lists of variant grids are in 045_schede_tecniche.sql.)

-- Value rules. A rule number n_inc_esc groups atomic heads (inc_esc_varianti_riga_val);
-- a head (inc_esc_varianti_atomi_testa_val) carries its scope (family, model, article,
-- grid, price list; "*" = any), its validity dates (NULL = open) and whether it
-- includes (fg_inclus_esclus = 1) or excludes; its atoms (inc_esc_varianti_atomi_riga_val)
-- name a category, group and value ("*" = any), possibly negated. A head may serve
-- several rules; gruppo_inclus_esclus orders the heads of one rule (highest first).
CREATE TABLE inc_esc_varianti_riga_val (
    n_inc_esc INT NOT NULL,
    n_inc_esc_atomica INT NOT NULL,
    gruppo_inclus_esclus INT NOT NULL DEFAULT 0,
    CONSTRAINT PK_inc_esc_varianti_riga_val PRIMARY KEY (n_inc_esc, n_inc_esc_atomica)
);

CREATE TABLE inc_esc_varianti_atomi_testa_val (
    n_inc_esc_atomica INT NOT NULL,
    c_famiglia_inclusione VARCHAR(50) NOT NULL DEFAULT '*' COLLATE KLCODE,
    c_modello_inclusione VARCHAR(50) NOT NULL DEFAULT '*' COLLATE KLCODE,
    fg_inclus_esclus SMALLINT NOT NULL DEFAULT 1,
    c_listino VARCHAR(20) NOT NULL DEFAULT '*' COLLATE KLCODE,
    c_articolo VARCHAR(50) NOT NULL DEFAULT '*' COLLATE KLCODE,
    c_griglia_varianti VARCHAR(50) NOT NULL DEFAULT '*' COLLATE KLCODE,
    dt_inizio_validita DATETIME,
    dt_fine_validita DATETIME,
    CONSTRAINT PK_inc_esc_varianti_atomi_testa_val PRIMARY KEY (n_inc_esc_atomica)
);

CREATE TABLE inc_esc_varianti_atomi_riga_val (
    n_inc_esc_atomica INT NOT NULL,
    c_categoria VARCHAR(20) NOT NULL DEFAULT '*' COLLATE KLCODE,
    c_gruppo_categoria VARCHAR(20) NOT NULL DEFAULT '*' COLLATE KLCODE,
    c_valore VARCHAR(20) NOT NULL DEFAULT '*' COLLATE KLCODE,
    fg_operatore_not SMALLINT NOT NULL DEFAULT 0,
    CONSTRAINT PK_inc_esc_varianti_atomi_riga_val PRIMARY KEY (n_inc_esc_atomica, c_categoria, c_gruppo_categoria,
                                                              c_valore)
);

-- Dimension rules: the same shape; an atom compares one dimension of the element
-- (fg_tipo_dimensione 0 x, 1 y, 2 z) with n_dim by fg_tipo_operatore (0 <=, 1 <, 2 >,
-- 3 >=, 4 =, 5 <>, the element's dimension on the left).
CREATE TABLE inc_esc_dim_riga_val (
    n_inc_esc INT NOT NULL,
    n_inc_esc_atomica INT NOT NULL,
    CONSTRAINT PK_inc_esc_dim_riga_val PRIMARY KEY (n_inc_esc, n_inc_esc_atomica)
);

CREATE TABLE inc_esc_dim_atomi_testa_val (
    n_inc_esc_atomica INT NOT NULL,
    c_famiglia VARCHAR(50) NOT NULL DEFAULT '*' COLLATE KLCODE,
    c_modello VARCHAR(50) NOT NULL DEFAULT '*' COLLATE KLCODE,
    fg_inclus_esclus SMALLINT NOT NULL DEFAULT 1,
    c_articolo VARCHAR(50) NOT NULL DEFAULT '*' COLLATE KLCODE,
    c_griglia_varianti VARCHAR(50) NOT NULL DEFAULT '*' COLLATE KLCODE,
    dt_inizio_validita DATETIME,
    dt_fine_validita DATETIME,
    CONSTRAINT PK_inc_esc_dim_atomi_testa_val PRIMARY KEY (n_inc_esc_atomica)
);

CREATE TABLE inc_esc_dim_atomi_riga_val (
    n_inc_esc_atomica INT NOT NULL,
    n_progressivo INT NOT NULL,
    fg_tipo_dimensione SMALLINT NOT NULL DEFAULT 0,
    n_dim FLOAT NOT NULL DEFAULT 0,
    fg_tipo_operatore SMALLINT NOT NULL DEFAULT 4,
    CONSTRAINT PK_inc_esc_dim_atomi_riga_val PRIMARY KEY (n_inc_esc_atomica, n_progressivo)
);

-- A technical value (group and value) and the values it stands for.
CREATE TABLE varianti_generali_tecniche (
    c_gruppo_categoria_tecnico VARCHAR(20) NOT NULL COLLATE KLCODE,
    c_valore_tecnico VARCHAR(20) NOT NULL COLLATE KLCODE,
    c_gruppo_categoria VARCHAR(20) NOT NULL COLLATE KLCODE,
    c_valore VARCHAR(20) NOT NULL COLLATE KLCODE,
    CONSTRAINT PK_varianti_generali_tecniche PRIMARY KEY (c_gruppo_categoria_tecnico, c_valore_tecnico,
                                                          c_gruppo_categoria, c_valore)
);

-- Script variables (tab_variabile) and their contexts (tab_variabile_contesto): per
-- destination (0 bill of materials, 1 dressing) and context kind (2 and 4 take
-- precedence, 4 is the graphic context; the other kinds are the installation's), an
-- optional formula and an optional context procedure (stored_variabili, empty = none)
-- whose first row's columns the formula reads; with a custom table (c_tabella) the
-- procedure is called with the article and the row key of that table.
CREATE TABLE tab_variabile (
    c_variabile VARCHAR(50) NOT NULL COLLATE KLCODE,
    ds_variabile VARCHAR(255),
    fg_tipo INT NOT NULL DEFAULT 0,
    valore_default VARCHAR(255),
    annullato SMALLINT NOT NULL DEFAULT 0,
    CONSTRAINT PK_tab_variabile PRIMARY KEY (c_variabile)
);

CREATE TABLE tab_variabile_contesto (
    c_variabile VARCHAR(50) NOT NULL COLLATE KLCODE,
    fg_destinazione INT NOT NULL DEFAULT 0,
    fg_contesto INT NOT NULL DEFAULT 0,
    stored_variabili VARCHAR(128) NOT NULL DEFAULT '' COLLATE KLCODE,
    c_tabella VARCHAR(50) NOT NULL DEFAULT '' COLLATE KLCODE,
    formula VARCHAR(4000),
    CONSTRAINT PK_tab_variabile_contesto PRIMARY KEY (c_variabile, fg_destinazione, fg_contesto, stored_variabili,
                                                      c_tabella),
    CONSTRAINT FK_tab_variabile_contesto_tab_variabile FOREIGN KEY (c_variabile) REFERENCES tab_variabile (c_variabile)
);
GO

-- A context procedure of script variables (named by the installation in
-- tab_variabile_contesto.stored_variabili): the general data of an article that its
-- formulas read.
-- Selection rule:
--   - the row of art_generali of c_articolo (none for an unknown article); warehouse and
--     sheet do not take part in the choice and come back as given;
--   - its columns: c_magazzino, c_articolo, c_scheda as given, the article's grid, net
--     weight and volume (NULL read as 0), the three shipping dimensions (NULL read as 0)
--     and the date of its last change or cancellation.
-- @procedure kl_sp_variabili_articolo
-- @params @c_magazzino varchar(50), @c_articolo varchar(50), @c_scheda varchar(50)
-- @columns c_magazzino varchar(50), c_articolo varchar(50), c_scheda varchar(50), c_griglia_varianti varchar(50), n_peso_netto float, n_volume float, n_dim_1_spedizione float, n_dim_2_spedizione float, n_dim_3_spedizione float, dt_modifica_annullato datetime
SELECT :c_magazzino AS c_magazzino, A.c_articolo AS c_articolo, :c_scheda AS c_scheda,
       A.c_griglia_varianti AS c_griglia_varianti, COALESCE(A.n_peso_netto, 0) AS n_peso_netto,
       COALESCE(A.n_volume, 0) AS n_volume, COALESCE(A.n_dim_1_spedizione, 0) AS n_dim_1_spedizione,
       COALESCE(A.n_dim_2_spedizione, 0) AS n_dim_2_spedizione,
       COALESCE(A.n_dim_3_spedizione, 0) AS n_dim_3_spedizione, A.dt_modifica_annullato AS dt_modifica_annullato
FROM art_generali A
WHERE A.c_articolo = :c_articolo
GO
