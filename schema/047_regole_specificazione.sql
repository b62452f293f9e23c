-- Article rules (regole di specificazione): which managed (art_gestionali), administrative (art_amministrativi)
-- and shipping (art_spedizione) row of an article applies to a technical sheet in a
-- warehouse. Each row names a rule (n_regola); a rule is made of atoms, each restricting
-- sheet, family, model, warehouse, company, dimensions and reduced category values, with
-- optional conditions on one category value each; "*" in a key column means any. Rule 0
-- needs no test: a row of rule 0 applies whatever the sheet (the rule and one atom of it
-- must still exist, since the rules are joined to the rows).
--
-- Also: the measure rules and ordering formulas of an article's dimension triples, the
-- warehouse grids that map a primary sheet onto its secondary (warehouse) sheet, and the
-- custom tables keyed by parts of an article's configuration.

-- The managed rows are made from the article readers' column lists (040): the columns
-- only the rules and the dimension triples read are added here.
ALTER TABLE art_gestionali ADD COLUMN n_regola INT NOT NULL DEFAULT 0;
ALTER TABLE art_gestionali ADD COLUMN c_formula_ordinamento VARCHAR(50) COLLATE KLCODE;

CREATE INDEX IX_art_gestionali_articolo ON art_gestionali (c_articolo, n_regola);

CREATE TABLE art_amministrativi (
    n_id_interno INT NOT NULL,
    c_articolo VARCHAR(50) NOT NULL COLLATE KLCODE,
    n_regola INT NOT NULL DEFAULT 0,
    annullato INT NOT NULL DEFAULT 0,
    ds_amministrativi VARCHAR(255),
    CONSTRAINT PK_art_amministrativi PRIMARY KEY (n_id_interno)
);

CREATE INDEX IX_art_amministrativi_articolo ON art_amministrativi (c_articolo, n_regola);

CREATE TABLE art_spedizione (
    n_id_interno INT NOT NULL,
    c_articolo VARCHAR(50) NOT NULL COLLATE KLCODE,
    n_regola INT NOT NULL DEFAULT 0,
    annullato INT NOT NULL DEFAULT 0,
    ds_spedizione VARCHAR(255),
    CONSTRAINT PK_art_spedizione PRIMARY KEY (n_id_interno)
);

CREATE INDEX IX_art_spedizione_articolo ON art_spedizione (c_articolo, n_regola);

-- A rule; among the atoms that tie on their key columns, the rule of higher priority is
-- tried first.
CREATE TABLE art_regola_testa (
    n_regola INT NOT NULL,
    ds_regola VARCHAR(255),
    n_priorita_regola INT NOT NULL DEFAULT 0,
    CONSTRAINT PK_art_regola_testa PRIMARY KEY (n_regola)
);

-- An atom of a rule. c_ditta_regola 0: any company. The dimension limits n_dimN_finoa are
-- compared with the effective dimensions as fg_confronto_dimN_finoa says: 0 limit 0 or
-- d <= limit, 1 d < limit, 2 d > limit, 3 d >= limit, 4 d = limit, 5 d <> limit, any other
-- never. c_valore_N: the N-th reduced value (valori_dati_ulteriori) some category value of
-- the sheet must have.
CREATE TABLE art_regola_atomi_testa (
    n_regola INT NOT NULL,
    n_regola_atomica INT NOT NULL,
    ds_regola_atomica VARCHAR(255),
    c_scheda VARCHAR(50) NOT NULL DEFAULT '*' COLLATE KLCODE,
    c_famiglia VARCHAR(50) NOT NULL DEFAULT '*' COLLATE KLCODE,
    c_modello VARCHAR(50) NOT NULL DEFAULT '*' COLLATE KLCODE,
    c_magazzino_chiave VARCHAR(50) NOT NULL DEFAULT '*' COLLATE KLCODE,
    c_ditta_regola INT NOT NULL DEFAULT 0,
    c_valore_1 VARCHAR(20) NOT NULL DEFAULT '*' COLLATE KLCODE,
    c_valore_2 VARCHAR(20) NOT NULL DEFAULT '*' COLLATE KLCODE,
    c_valore_3 VARCHAR(20) NOT NULL DEFAULT '*' COLLATE KLCODE,
    c_valore_4 VARCHAR(20) NOT NULL DEFAULT '*' COLLATE KLCODE,
    c_valore_5 VARCHAR(20) NOT NULL DEFAULT '*' COLLATE KLCODE,
    c_valore_6 VARCHAR(20) NOT NULL DEFAULT '*' COLLATE KLCODE,
    c_valore_7 VARCHAR(20) NOT NULL DEFAULT '*' COLLATE KLCODE,
    c_valore_8 VARCHAR(20) NOT NULL DEFAULT '*' COLLATE KLCODE,
    c_valore_9 VARCHAR(20) NOT NULL DEFAULT '*' COLLATE KLCODE,
    n_dim1_finoa FLOAT NOT NULL DEFAULT 0,
    n_dim2_finoa FLOAT NOT NULL DEFAULT 0,
    n_dim3_finoa FLOAT NOT NULL DEFAULT 0,
    fg_confronto_dim1_finoa SMALLINT NOT NULL DEFAULT 0,
    fg_confronto_dim2_finoa SMALLINT NOT NULL DEFAULT 0,
    fg_confronto_dim3_finoa SMALLINT NOT NULL DEFAULT 0,
    CONSTRAINT PK_art_regola_atomi_testa PRIMARY KEY (n_regola, n_regola_atomica)
);

-- A condition of an atom on one category value of the sheet: its category ("*" any) has
-- the value c_valore ("*" any) as value or as non-significant value; with
-- fg_operatore_not 1 no category value of the sheet may.
CREATE TABLE art_regola_atomi_riga (
    n_regola INT NOT NULL,
    n_regola_atomica INT NOT NULL,
    c_categoria VARCHAR(20) NOT NULL COLLATE KLCODE,
    c_gruppo_categoria VARCHAR(20) COLLATE KLCODE,
    c_valore VARCHAR(20) NOT NULL COLLATE KLCODE,
    fg_operatore_not SMALLINT NOT NULL DEFAULT 0,
    CONSTRAINT PK_art_regola_atomi_riga PRIMARY KEY (n_regola, n_regola_atomica, c_categoria, c_valore)
);

-- The limits a dimension triple of an article (art_gestionali_misure.n_regola_misura) puts
-- on the dimensions it serves: fg_estremi_n_dimN 0 x <= max, 1 min < x < max,
-- 2 min <= x < max, 3 min < x <= max, 4 min <= x <= max, any other never. Rules in use
-- have fg_stato 10.
CREATE TABLE art_misure_regola (
    n_regola_misura INT NOT NULL,
    ds_regola_misura VARCHAR(255),
    fg_stato INT NOT NULL DEFAULT 10,
    fg_estremi_n_dim1 SMALLINT NOT NULL DEFAULT 0,
    n_dim1_min FLOAT NOT NULL DEFAULT 0,
    n_dim1_max FLOAT NOT NULL DEFAULT 0,
    fg_estremi_n_dim2 SMALLINT NOT NULL DEFAULT 0,
    n_dim2_min FLOAT NOT NULL DEFAULT 0,
    n_dim2_max FLOAT NOT NULL DEFAULT 0,
    fg_estremi_n_dim3 SMALLINT NOT NULL DEFAULT 0,
    n_dim3_min FLOAT NOT NULL DEFAULT 0,
    n_dim3_max FLOAT NOT NULL DEFAULT 0,
    CONSTRAINT PK_art_misure_regola PRIMARY KEY (n_regola_misura)
);

-- How the dimension triples of an article (art_gestionali.c_formula_ordinamento) are
-- ordered: fg_tipo 0, a template in which n_dim1, n_dim2 and n_dim3 stand for the
-- triple's dimensions; 1, a formula over the reference dimensions (B4-B6) and the triple
-- (B7-B9). fg_ruota_misure 1 tries the triples turned as well, by fg_metodo_rotazione:
-- 1 dimensions 1 and 2 swapped, 2 dimensions 1 and 3, 3 dimensions 2 and 3, 4 every turn.
CREATE TABLE tab_formula_ordinamento_misure (
    c_formula VARCHAR(50) NOT NULL COLLATE KLCODE,
    ds_formula VARCHAR(255),
    formula VARCHAR(4000),
    fg_tipo SMALLINT NOT NULL DEFAULT 0,
    fg_ruota_misure SMALLINT NOT NULL DEFAULT 0,
    fg_metodo_rotazione SMALLINT NOT NULL DEFAULT 0,
    CONSTRAINT PK_tab_formula_ordinamento_misure PRIMARY KEY (c_formula)
);

-- A warehouse grid: how the primary sheet of an article maps onto the secondary sheet its
-- stock is kept by. fg_filtra_dimN 1 drops dimension N (x, y, z); fg_filtra_dim_superiori
-- 1 replaces the dimensions by the first standard triple of the article that holds them,
-- 2 by the first when it equals them, else by the last; fg_utilizzo_fam_mod_sost 1 takes
-- family and model from the substitution of the primary ones, 2 also from the "*"/"*"
-- substitution.
CREATE TABLE griglia_magazzino (
    c_griglia_magazzino VARCHAR(50) NOT NULL COLLATE KLCODE,
    ds_griglia_magazzino VARCHAR(255),
    fg_filtra_dim1 SMALLINT NOT NULL DEFAULT 0,
    fg_filtra_dim2 SMALLINT NOT NULL DEFAULT 0,
    fg_filtra_dim3 SMALLINT NOT NULL DEFAULT 0,
    fg_filtra_dim_superiori SMALLINT NOT NULL DEFAULT 0,
    fg_utilizzo_fam_mod_sost SMALLINT NOT NULL DEFAULT 1,
    CONSTRAINT PK_griglia_magazzino PRIMARY KEY (c_griglia_magazzino)
);

-- The category values a grid keeps in the secondary sheet of a warehouse grouping, and the
-- value each becomes (c_valore_sostituito; blank: the value itself; "*" of a value "*":
-- the primary value). fg_stato 10 in use, 0 entered.
CREATE TABLE griglia_magazzino_categorie (
    c_griglia_magazzino VARCHAR(50) NOT NULL COLLATE KLCODE,
    c_raggr_magazzino VARCHAR(50) NOT NULL COLLATE KLCODE,
    c_categoria VARCHAR(20) NOT NULL COLLATE KLCODE,
    c_valore VARCHAR(20) NOT NULL COLLATE KLCODE,
    c_valore_sostituito VARCHAR(20) COLLATE KLCODE,
    fg_stato INT NOT NULL DEFAULT 10,
    CONSTRAINT PK_griglia_magazzino_categorie PRIMARY KEY (c_griglia_magazzino, c_raggr_magazzino, c_categoria,
                                                            c_valore)
);

-- The family and model of the secondary sheet for a primary family and model ("*" any).
CREATE TABLE griglia_mag_famiglie_modelli (
    c_griglia_magazzino VARCHAR(50) NOT NULL COLLATE KLCODE,
    c_raggr_magazzino VARCHAR(50) NOT NULL COLLATE KLCODE,
    c_famiglia VARCHAR(50) NOT NULL COLLATE KLCODE,
    c_modello VARCHAR(50) NOT NULL COLLATE KLCODE,
    c_famiglia_sostituito VARCHAR(50) NOT NULL COLLATE KLCODE,
    c_modello_sostituito VARCHAR(50) NOT NULL COLLATE KLCODE,
    fg_stato INT NOT NULL DEFAULT 10,
    CONSTRAINT PK_griglia_mag_famiglie_modelli PRIMARY KEY (c_griglia_magazzino, c_raggr_magazzino, c_famiglia,
                                                             c_modello)
);

-- Custom tables: rows keyed by parts of an article's configuration. A flag takes part in
-- the key when it is 1: warehouse, family, model, up to three category values (found by
-- the category's group with fg_con_gruppo_categoria_N, else by the category), and a
-- satellite value computed by script_chiave. fg_con_articolo is read by the callers, which
-- restrict the rows to the article themselves (2: by the article's secondary sheet too).
CREATE TABLE tab_personalizzate_testa (
    c_tabella VARCHAR(50) NOT NULL COLLATE KLCODE,
    ds_tabella VARCHAR(255),
    nome_fisico_tabella VARCHAR(128),
    fg_esterna SMALLINT NOT NULL DEFAULT 0,
    fg_attiva SMALLINT NOT NULL DEFAULT 1,
    fg_db_allineato SMALLINT NOT NULL DEFAULT 1,
    fg_modalita_utilizzo SMALLINT NOT NULL DEFAULT 1,
    fg_con_magazzino SMALLINT NOT NULL DEFAULT 0,
    fg_con_articolo SMALLINT NOT NULL DEFAULT 0,
    fg_con_famiglia SMALLINT NOT NULL DEFAULT 0,
    fg_con_modello SMALLINT NOT NULL DEFAULT 0,
    fg_con_gruppo_categoria_1 SMALLINT NOT NULL DEFAULT 0,
    c_gruppo_categoria_1 VARCHAR(20) COLLATE KLCODE,
    fg_con_categoria_1 SMALLINT NOT NULL DEFAULT 0,
    c_categoria_1 VARCHAR(20) COLLATE KLCODE,
    fg_con_gruppo_categoria_2 SMALLINT NOT NULL DEFAULT 0,
    c_gruppo_categoria_2 VARCHAR(20) COLLATE KLCODE,
    fg_con_categoria_2 SMALLINT NOT NULL DEFAULT 0,
    c_categoria_2 VARCHAR(20) COLLATE KLCODE,
    fg_con_gruppo_categoria_3 SMALLINT NOT NULL DEFAULT 0,
    c_gruppo_categoria_3 VARCHAR(20) COLLATE KLCODE,
    fg_con_categoria_3 SMALLINT NOT NULL DEFAULT 0,
    c_categoria_3 VARCHAR(20) COLLATE KLCODE,
    fg_con_tabella_satellite SMALLINT NOT NULL DEFAULT 0,
    script_chiave VARCHAR(4000),
    CONSTRAINT PK_tab_personalizzate_testa PRIMARY KEY (c_tabella)
);

-- The custom tables of an article type, each filling key column n_campo_chiave (1 to 10)
-- of the article's association rows.
CREATE TABLE tab_tipologia_articolo_personalizzata (
    c_tipologia_articolo VARCHAR(50) NOT NULL COLLATE KLCODE,
    c_tabella VARCHAR(50) NOT NULL COLLATE KLCODE,
    n_campo_chiave INT NOT NULL,
    CONSTRAINT PK_tab_tipologia_articolo_personalizzata PRIMARY KEY (c_tipologia_articolo, c_tabella)
);
GO

-- The dimension triples that may replace the dimensions of a secondary sheet: those of the
-- managed row that the association row of the article and primary sheet in the warehouse
-- chose, with the article's managed dimensions and axes, the ordering formula of the
-- managed row and each triple's measure rule in use.
-- @procedure w9_sp_scheda_sec_dim
-- @params @c_magazzino varchar(50), @c_articolo varchar(50), @c_scheda varchar(50), @fg_stato_terna int
-- @columns n_dim1_ges float, n_dim2_ges float, n_dim3_ges float, fg_coord_spaziale_1 int, fg_coord_spaziale_2 int, fg_coord_spaziale_3 int, formula varchar(4000), fg_tipo smallint, fg_ruota_misure smallint, fg_metodo_rotazione smallint, n_dim1 float, n_dim2 float, n_dim3 float, n_regola_misura int, fg_estremi_n_dim1 smallint, n_dim1_min float, n_dim1_max float, fg_estremi_n_dim2 smallint, n_dim2_min float, n_dim2_max float, fg_estremi_n_dim3 smallint, n_dim3_min float, n_dim3_max float
-- Selection: the association row (c_magazzino_ast, c_articolo, c_scheda) gives the managed
-- row (n_id_gestionali); its triples of art_gestionali_misure whose fg_stato_terna is at
-- most :fg_stato_terna (1 standard only, 2 manual too), ordered by their dimensions; each
-- with its measure rule when the rule is in use (fg_stato 10), else with no rule
-- (n_regola_misura NULL). The ordering formula is the managed row's c_formula_ordinamento;
-- without one the triples are ordered by their dimensions (the template
-- "n_dim1 n_dim2 n_dim3", no turns). No association row, or no triple: no row.
SELECT B.n_dim1 AS n_dim1_ges, B.n_dim2 AS n_dim2_ges, B.n_dim3 AS n_dim3_ges,
       B.fg_coord_spaziale_1, B.fg_coord_spaziale_2, B.fg_coord_spaziale_3,
       CASE WHEN D.c_formula IS NULL THEN 'n_dim1 n_dim2 n_dim3' ELSE D.formula END AS formula,
       COALESCE(D.fg_tipo, 0) AS fg_tipo, COALESCE(D.fg_ruota_misure, 0) AS fg_ruota_misure,
       COALESCE(D.fg_metodo_rotazione, 0) AS fg_metodo_rotazione,
       A.n_dim1, A.n_dim2, A.n_dim3, MR.n_regola_misura,
       MR.fg_estremi_n_dim1, MR.n_dim1_min, MR.n_dim1_max,
       MR.fg_estremi_n_dim2, MR.n_dim2_min, MR.n_dim2_max,
       MR.fg_estremi_n_dim3, MR.n_dim3_min, MR.n_dim3_max
  FROM articolo_scheda_tecnica C
 INNER JOIN art_gestionali B ON B.n_id_interno = C.n_id_gestionali
 INNER JOIN art_gestionali_misure A ON A.n_id_interno = B.n_id_interno AND A.c_articolo = B.c_articolo
  LEFT JOIN art_misure_regola MR ON MR.n_regola_misura = A.n_regola_misura AND MR.fg_stato = 10
  LEFT JOIN tab_formula_ordinamento_misure D ON D.c_formula = B.c_formula_ordinamento
 WHERE C.c_magazzino_ast = :c_magazzino AND C.c_articolo = :c_articolo AND C.c_scheda = :c_scheda
   AND A.fg_stato_terna <= :fg_stato_terna
 ORDER BY A.n_dim1, A.n_dim2, A.n_dim3, A.n_progressivo_misura
GO
