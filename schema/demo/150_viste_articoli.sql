-- What the article lookups of the demo need: each article's default warehouse (the kitchen
-- articles in MC01, the worktop in MP01), the preferred category of the kitchen articles (the
-- door finish), the automatic opening of the kitchen bases' warehouse articles (with their
-- codes validated), and the
-- association rows already made:
--   - BASE90 with sheet 00000002 in MC01: a row of managed row 111, stored as it is;
--   - PENS60 with sheet 00000004 in MC01: a row flagged for re-validation (fg_ricalcola 1)
--     with stale ids, which its first lookup corrects.
-- BASE60 with sheet 00000001 has no row yet: its first lookup makes it (managed row 101, the
-- handle table's key), and opens its warehouse article with code "BASE60-1-ROVERE".
UPDATE art_generali SET c_magazzino = 'MC01', c_categoria_preferenziale = 'FIN_ANTA', c_categoria_preferenziale_1 = '*'
 WHERE c_articolo IN ('BASE60', 'BASE90', 'CASS60', 'PENS60', 'COLFORNO60');
UPDATE art_generali SET c_magazzino = 'MP01', c_categoria_preferenziale = '*', c_categoria_preferenziale_1 = '*'
 WHERE c_articolo = 'TOP240';
UPDATE art_generali SET fg_apertura_magazzino = 3 WHERE c_articolo IN ('BASE60', 'BASE90', 'CASS60');
UPDATE art_generali SET fg_apertura_magazzino = 0 WHERE fg_apertura_magazzino IS NULL;
GO
INSERT INTO articolo_scheda_tecnica (c_magazzino_ast, c_articolo, c_scheda, n_id_amministrativi, n_id_gestionali,
                                     n_id_spedizione, c_scheda_secondaria, n_fattore_conversione_stoc, fg_ricalcola,
                                     fg_ricalcola_id, c_gruppo_categoria_pref, c_valore_preferenziale) VALUES
    ('MC01', 'BASE90', '00000002', 211, 111, 311, '00000002', 1, 0, 0, 'FINITURA', 'NOCE'),
    ('MC01', 'PENS60', '00000004', 0, 0, 0, '00000004', 1, 1, 0, NULL, NULL);
GO
