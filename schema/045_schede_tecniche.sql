-- Technical sheets: the category values of a sheet (written with the sheet header, in
-- auxiliary transactions on the secondary connection, so in the attached file "aux"),
-- the index that finds a sheet by its content, the further data of values, the
-- value lists of the variant grids, and the procedures that read a sheet as an
-- article sees it.

CREATE TABLE aux.schede_tecniche_categorie (
    c_scheda VARCHAR(50) NOT NULL COLLATE KLCODE,
    c_categoria VARCHAR(20) NOT NULL COLLATE KLCODE,
    c_valore VARCHAR(20) NOT NULL COLLATE KLCODE,
    c_gruppo_categoria VARCHAR(20) COLLATE KLCODE,
    fg_in_descrizione INT NOT NULL DEFAULT 0
);

CREATE INDEX aux.IX_schede_tecniche_categorie_scheda ON schede_tecniche_categorie (c_scheda, c_categoria);

-- A sheet is looked up by family, model, dimensions, number of values and content key: the
-- sheets of no family or model ("*") that explosions add for their children are told apart by
-- their dimensions. (A database made before this index existed gets it at a session's connect,
-- data::sqlite::SqliteEngine, which writes it as it stands here.)
CREATE INDEX aux.IX_schede_tecniche_ricerca ON schede_tecniche (c_famiglia, c_modello, n_dim_1, n_dim_2, n_dim_3, n_categorie, varianti);

-- Further data of a value (the reduced values c_valore_1 .. c_valore_9, the data of a sink).
CREATE TABLE IF NOT EXISTS valori_dati_ulteriori (
    c_gruppo_categoria VARCHAR(20) NOT NULL COLLATE KLCODE,
    c_valore VARCHAR(20) NOT NULL COLLATE KLCODE,
    c_valore_1 VARCHAR(20) NOT NULL DEFAULT '*' COLLATE KLCODE,
    c_valore_2 VARCHAR(20) NOT NULL DEFAULT '*' COLLATE KLCODE,
    c_valore_3 VARCHAR(20) NOT NULL DEFAULT '*' COLLATE KLCODE,
    c_valore_4 VARCHAR(20) NOT NULL DEFAULT '*' COLLATE KLCODE,
    c_valore_5 VARCHAR(20) NOT NULL DEFAULT '*' COLLATE KLCODE,
    c_valore_6 VARCHAR(20) NOT NULL DEFAULT '*' COLLATE KLCODE,
    c_valore_7 VARCHAR(20) NOT NULL DEFAULT '*' COLLATE KLCODE,
    c_valore_8 VARCHAR(20) NOT NULL DEFAULT '*' COLLATE KLCODE,
    c_valore_9 VARCHAR(20) NOT NULL DEFAULT '*' COLLATE KLCODE,
    -- A sink: its cut-out shape (vdu_lavabo_forma_scasso), maker's data, real and nominal
    -- sizes, drawings, the commercial article and the recesses of basin and fitting.
    forma_scasso VARCHAR(20) COLLATE KLCODE,
    tipo VARCHAR(50),
    marca VARCHAR(50),
    descrizione_breve VARCHAR(80),
    descrizione_estesa VARCHAR(255),
    x_reale FLOAT, y_reale FLOAT, z_reale FLOAT,
    x_nominale FLOAT, y_nomminale FLOAT, z_nominale FLOAT,
    codice_lavorazione VARCHAR(50),
    file_disegno VARCHAR(255),
    file_disegno_sat VARCHAR(255),
    file_disegno_sat_stil VARCHAR(255),
    c_articolo_commerciale VARCHAR(50) COLLATE KLCODE,
    ds_articolo_commerciale_1 VARCHAR(255),
    ds_articolo_commerciale_2 VARCHAR(255),
    ALTINCVAS FLOAT, PROFINCVA FLOAT, LARGHIN FLOAT, RIENTLATVAS FLOAT, RIENINCVAS FLOAT,
    LARGHATT FLOAT, RIENTLATATT FLOAT, RIENTATT FLOAT, ALTINCATT FLOAT, DMFOROASP FLOAT,
    CONSTRAINT PK_valori_dati_ulteriori PRIMARY KEY (c_gruppo_categoria, c_valore)
);

-- The values a variant grid admits per family, model and category. A row whose
-- c_elenco_varianti is not 0 stands for the value list of that number in
-- varianti_generali: the row's value is then the non-significant value of every
-- member of the list.
CREATE TABLE IF NOT EXISTS griglie_varianti (
    c_griglia_varianti VARCHAR(20) NOT NULL COLLATE KLCODE,
    c_famiglia VARCHAR(50) NOT NULL COLLATE KLCODE,
    c_modello VARCHAR(50) NOT NULL COLLATE KLCODE,
    c_categoria VARCHAR(20) NOT NULL COLLATE KLCODE,
    c_valore VARCHAR(20) NOT NULL COLLATE KLCODE,
    c_elenco_varianti INT NOT NULL DEFAULT 0,
    CONSTRAINT PK_griglie_varianti PRIMARY KEY (c_griglia_varianti, c_famiglia, c_modello, c_categoria, c_valore)
);

CREATE TABLE IF NOT EXISTS varianti_generali (
    c_elenco_varianti INT NOT NULL,
    c_gruppo_categoria VARCHAR(20) NOT NULL COLLATE KLCODE,
    c_valore VARCHAR(20) NOT NULL COLLATE KLCODE,
    CONSTRAINT PK_varianti_generali PRIMARY KEY (c_elenco_varianti, c_gruppo_categoria, c_valore)
);
GO

-- A sheet as the article c_articolo sees it: family, model, dimensions and one row per
-- category value, with the value's non-significant value for that article.
-- Selection rule:
--   - the rows of schede_tecniche_categorie of sheet c_scheda whose category is in
--     categorie, ordered by the category's n_ordinamento, then category and value code;
--     a sheet stored without category values (n_categorie <= 0) gives one row with a
--     NULL category; a code with no sheet gives no row;
--   - the non-significant value of a category value is the lowest value of a row of the
--     article's variant grid (art_generali.c_griglia_varianti) for the sheet's family
--     (or the neutral code c_neutra), the sheet's model (or c_neutra) and the category,
--     whose value list (c_elenco_varianti not 0) holds the value in varianti_generali;
--     the value itself when there is no such row (or no such article);
--   - c_valore_1 .. c_valore_9 come from valori_dati_ulteriori and n_valore from valori
--     (NULL when the value has no row there).
-- @procedure w9_sp_leggi_scheda_con_var
-- @params @c_articolo varchar(50), @c_scheda varchar(50), @c_neutra varchar(50)
-- @columns c_famiglia varchar(50), c_modello varchar(50), n_dim_1 float, n_dim_2 float, n_dim_3 float, c_categoria varchar(20), c_valore varchar(20), c_gruppo_categoria varchar(20), c_valore_non_significativo varchar(20), c_valore_1 varchar(20), c_valore_2 varchar(20), c_valore_3 varchar(20), c_valore_4 varchar(20), c_valore_5 varchar(20), c_valore_6 varchar(20), c_valore_7 varchar(20), c_valore_8 varchar(20), c_valore_9 varchar(20), n_valore float
SELECT c_famiglia, c_modello, n_dim_1, n_dim_2, n_dim_3, c_categoria, c_valore, c_gruppo_categoria,
       c_valore_non_significativo, c_valore_1, c_valore_2, c_valore_3, c_valore_4, c_valore_5, c_valore_6,
       c_valore_7, c_valore_8, c_valore_9, n_valore
  FROM (SELECT B.c_famiglia, B.c_modello, B.n_dim_1, B.n_dim_2, B.n_dim_3, C.c_categoria, C.c_valore,
               C.c_gruppo_categoria,
               COALESCE((SELECT MIN(GV.c_valore)
                           FROM griglie_varianti GV, varianti_generali VG
                          WHERE GV.c_griglia_varianti = AG.c_griglia_varianti
                            AND GV.c_famiglia IN (B.c_famiglia, :c_neutra)
                            AND GV.c_modello IN (B.c_modello, :c_neutra)
                            AND GV.c_categoria = C.c_categoria
                            AND GV.c_elenco_varianti <> 0
                            AND VG.c_elenco_varianti = GV.c_elenco_varianti
                            AND VG.c_valore = C.c_valore), C.c_valore) AS c_valore_non_significativo,
               D.c_valore_1, D.c_valore_2, D.c_valore_3, D.c_valore_4, D.c_valore_5, D.c_valore_6,
               D.c_valore_7, D.c_valore_8, D.c_valore_9, V.n_valore,
               A.n_ordinamento AS ordine
          FROM schede_tecniche B
          JOIN schede_tecniche_categorie C ON C.c_scheda = B.c_scheda
          JOIN categorie A ON A.c_categoria = C.c_categoria
          LEFT JOIN art_generali AG ON AG.c_articolo = :c_articolo
          LEFT JOIN valori V ON V.c_gruppo_categoria = C.c_gruppo_categoria AND V.c_valore = C.c_valore
          LEFT JOIN valori_dati_ulteriori D ON D.c_gruppo_categoria = C.c_gruppo_categoria
                                           AND D.c_valore = C.c_valore
         WHERE B.c_scheda = :c_scheda AND B.n_categorie > 0
        UNION ALL
        SELECT B.c_famiglia, B.c_modello, B.n_dim_1, B.n_dim_2, B.n_dim_3, NULL, NULL, NULL, NULL,
               NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, 0
          FROM schede_tecniche B
         WHERE B.c_scheda = :c_scheda AND B.n_categorie <= 0)
 ORDER BY ordine, c_categoria, c_valore
GO

-- The same rows as w9_sp_leggi_scheda_con_var, with a 20th column: every
-- non-significant value of the category value for the article (the values of all the
-- grid rows the selection rule above admits, ascending, without repeats), each padded
-- with blanks to 10 characters and joined; NULL when there is none.
-- @procedure w9_sp_leggi_scheda_con_var_est
-- @params @c_articolo varchar(50), @c_scheda varchar(50), @c_neutra varchar(50)
-- @columns c_famiglia varchar(50), c_modello varchar(50), n_dim_1 float, n_dim_2 float, n_dim_3 float, c_categoria varchar(20), c_valore varchar(20), c_gruppo_categoria varchar(20), c_valore_non_significativo varchar(20), c_valore_1 varchar(20), c_valore_2 varchar(20), c_valore_3 varchar(20), c_valore_4 varchar(20), c_valore_5 varchar(20), c_valore_6 varchar(20), c_valore_7 varchar(20), c_valore_8 varchar(20), c_valore_9 varchar(20), n_valore float, c_valori_non_significativi varchar(1000)
SELECT c_famiglia, c_modello, n_dim_1, n_dim_2, n_dim_3, c_categoria, c_valore, c_gruppo_categoria,
       COALESCE(c_valore_non_significativo, c_valore) AS c_valore_non_significativo, c_valore_1, c_valore_2,
       c_valore_3, c_valore_4, c_valore_5, c_valore_6, c_valore_7, c_valore_8, c_valore_9, n_valore,
       c_valori_non_significativi
  FROM (SELECT B.c_famiglia, B.c_modello, B.n_dim_1, B.n_dim_2, B.n_dim_3, C.c_categoria, C.c_valore,
               C.c_gruppo_categoria,
               (SELECT MIN(GV.c_valore)
                  FROM griglie_varianti GV, varianti_generali VG
                 WHERE GV.c_griglia_varianti = AG.c_griglia_varianti
                   AND GV.c_famiglia IN (B.c_famiglia, :c_neutra)
                   AND GV.c_modello IN (B.c_modello, :c_neutra)
                   AND GV.c_categoria = C.c_categoria
                   AND GV.c_elenco_varianti <> 0
                   AND VG.c_elenco_varianti = GV.c_elenco_varianti
                   AND VG.c_valore = C.c_valore) AS c_valore_non_significativo,
               (SELECT group_concat(substr(NS.c_valore || '          ', 1, 10), '')
                  FROM (SELECT DISTINCT GV.c_valore
                          FROM griglie_varianti GV, varianti_generali VG
                         WHERE GV.c_griglia_varianti = AG.c_griglia_varianti
                           AND GV.c_famiglia IN (B.c_famiglia, :c_neutra)
                           AND GV.c_modello IN (B.c_modello, :c_neutra)
                           AND GV.c_categoria = C.c_categoria
                           AND GV.c_elenco_varianti <> 0
                           AND VG.c_elenco_varianti = GV.c_elenco_varianti
                           AND VG.c_valore = C.c_valore
                         ORDER BY GV.c_valore) NS) AS c_valori_non_significativi,
               D.c_valore_1, D.c_valore_2, D.c_valore_3, D.c_valore_4, D.c_valore_5, D.c_valore_6,
               D.c_valore_7, D.c_valore_8, D.c_valore_9, V.n_valore,
               A.n_ordinamento AS ordine
          FROM schede_tecniche B
          JOIN schede_tecniche_categorie C ON C.c_scheda = B.c_scheda
          JOIN categorie A ON A.c_categoria = C.c_categoria
          LEFT JOIN art_generali AG ON AG.c_articolo = :c_articolo
          LEFT JOIN valori V ON V.c_gruppo_categoria = C.c_gruppo_categoria AND V.c_valore = C.c_valore
          LEFT JOIN valori_dati_ulteriori D ON D.c_gruppo_categoria = C.c_gruppo_categoria
                                           AND D.c_valore = C.c_valore
         WHERE B.c_scheda = :c_scheda AND B.n_categorie > 0
        UNION ALL
        SELECT B.c_famiglia, B.c_modello, B.n_dim_1, B.n_dim_2, B.n_dim_3, NULL, NULL, NULL, NULL, NULL,
               NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, 0
          FROM schede_tecniche B
         WHERE B.c_scheda = :c_scheda AND B.n_categorie <= 0)
 ORDER BY ordine, c_categoria, c_valore
GO
