-- Article rules of the demo articles: each article has one row of managed,
-- administrative and shipping data for every configuration (rule 0), and two have a
-- second managed row for some configurations:
--   - BASE60 with a wooden door finish (reduced value LEGNO) in the kitchen warehouse MC01
--     takes managed row 101 (rule 1), any other configuration row 102;
--   - BASE90 wider than 600 mm takes managed row 111 (rule 2), else row 112.
-- The worktop TOP240 is made by the piece and stocked by the square metre: its conversion
-- factor SUPERFICIE is the area of its sheet (x by y, in millimetres).
-- Custom table MANIGLIE keeps one row per warehouse and handle of the kitchen bases.

INSERT INTO art_regola_testa (n_regola, ds_regola, n_priorita_regola) VALUES
    (0, 'Ogni configurazione', 0),
    (1, 'Ante in legno nel magazzino cucine', 10),
    (2, 'Basi oltre 600 mm', 5);
GO
INSERT INTO art_regola_atomi_testa (n_regola, n_regola_atomica, ds_regola_atomica, c_magazzino_chiave, c_valore_1,
                                    n_dim1_finoa, fg_confronto_dim1_finoa) VALUES
    (0, 1, 'Sempre', '*', '*', 0, 0),
    (1, 1, 'Finitura legno in MC01', 'MC01', 'LEGNO', 0, 0),
    (2, 1, 'Larghezza oltre 600', '*', '*', 600, 2);
GO
INSERT INTO art_gestionali (n_id_interno, c_articolo, n_regola, c_um_tecnica, c_um_stoccaggio, c_fattore_conversione,
                            c_griglia_magazzino, n_dim1, n_dim2, n_dim3, fg_coord_spaziale_1, fg_coord_spaziale_2,
                            fg_coord_spaziale_3) VALUES
    (101, 'BASE60', 1, 'PZ', 'PZ', NULL, '*', 600, 580, 720, 0, 1, 2),
    (102, 'BASE60', 0, 'PZ', 'PZ', NULL, '*', 600, 580, 720, 0, 1, 2),
    (111, 'BASE90', 2, 'PZ', 'PZ', NULL, '*', 900, 580, 720, 0, 1, 2),
    (112, 'BASE90', 0, 'PZ', 'PZ', NULL, '*', 900, 580, 720, 0, 1, 2),
    (121, 'CASS60', 0, 'PZ', 'PZ', NULL, '*', 600, 580, 720, 0, 1, 2),
    (131, 'PENS60', 0, 'PZ', 'PZ', NULL, '*', 600, 350, 720, 0, 1, 2),
    (141, 'COLFORNO60', 0, 'PZ', 'PZ', NULL, '*', 600, 580, 2160, 0, 1, 2),
    (151, 'TOP240', 0, 'PZ', 'M2', 'SUPERFICIE', '*', 2400, 620, 40, 0, 1, 2);
GO
INSERT INTO art_amministrativi (n_id_interno, c_articolo, n_regola) VALUES
    (201, 'BASE60', 0), (211, 'BASE90', 0), (221, 'CASS60', 0), (231, 'PENS60', 0), (241, 'COLFORNO60', 0),
    (251, 'TOP240', 0);
GO
INSERT INTO art_spedizione (n_id_interno, c_articolo, n_regola) VALUES
    (301, 'BASE60', 0), (311, 'BASE90', 0), (321, 'CASS60', 0), (331, 'PENS60', 0), (341, 'COLFORNO60', 0),
    (351, 'TOP240', 0);
GO
INSERT INTO tab_fattori_conversione (c_fattore_conversione, c_um_1, c_um_2, n_fattore, formula, n_fattore_numeratore,
                                     n_fattore_denominatore) VALUES
    ('SUPERFICIE', 'PZ', 'M2', 0, 'B1 * B2 / 1000000', 0, 0);
GO
INSERT INTO tab_personalizzate_testa (c_tabella, ds_tabella, nome_fisico_tabella, fg_con_magazzino, fg_con_categoria_1,
                                      c_categoria_1) VALUES
    ('MANIGLIE', 'Maniglie per magazzino', 'tp_maniglie', 1, 1, 'MANIGLIA');
GO
INSERT INTO tab_tipologia_articolo_personalizzata (c_tipologia_articolo, c_tabella, n_campo_chiave) VALUES
    ('BASI_CUCINA', 'MANIGLIE', 1);
GO
UPDATE art_generali SET c_tipologia_articolo = 'BASI_CUCINA' WHERE c_articolo IN ('BASE60', 'BASE90', 'CASS60');
UPDATE art_generali SET c_tipologia_articolo = '*' WHERE c_tipologia_articolo IS NULL;
GO
