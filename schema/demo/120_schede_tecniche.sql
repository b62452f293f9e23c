-- Demo technical sheets: one configuration of each demo article (family, model, the three
-- dimensions in millimetres and a value for each category of the article's grid), stored
-- as the library stores a sheet it creates: the content key in varianti, the descriptions
-- of the default templates, numerator SCT at the last code used. The category order, the
-- grids' value lists (which give the non-significant values) and the further data of the
-- finishes complete them.

UPDATE categorie SET n_ordinamento = 10 WHERE c_categoria = 'FIN_ANTA';
UPDATE categorie SET n_ordinamento = 20 WHERE c_categoria = 'FIN_CASSA';
UPDATE categorie SET n_ordinamento = 30 WHERE c_categoria = 'MANIGLIA';
UPDATE categorie SET n_ordinamento = 40 WHERE c_categoria = 'TOP';
GO
UPDATE valori SET n_valore = 128 WHERE c_gruppo_categoria = 'MANIGLIA' AND c_valore = 'B128';
UPDATE valori SET n_valore = 160 WHERE c_gruppo_categoria = 'MANIGLIA' AND c_valore = 'B160';
GO
-- The non-significant finishes: a wood and a lacquer, each standing for its value list.
INSERT INTO valori (c_gruppo_categoria, c_valore, ds_valore, ds_abbr_valore, fg_significativo) VALUES
    ('FINITURA', 'LEGNO', 'Finiture legno', 'Legno', 0),
    ('FINITURA', 'LACCATO', 'Finiture laccate', 'Laccato', 0);
GO
INSERT INTO varianti_generali (c_elenco_varianti, c_gruppo_categoria, c_valore) VALUES
    (1, 'FINITURA', 'ROVERE'),
    (1, 'FINITURA', 'NOCE'),
    (2, 'FINITURA', 'BIANCO'),
    (2, 'FINITURA', 'GRAFITE');
GO
INSERT INTO griglie_varianti (c_griglia_varianti, c_famiglia, c_modello, c_categoria, c_valore, c_elenco_varianti) VALUES
    ('BASI', 'CUCINA', 'ALBA', 'FIN_ANTA', 'LEGNO', 1),
    ('BASI', 'CUCINA', 'ALBA', 'FIN_ANTA', 'LACCATO', 2),
    ('BASI', 'CUCINA', 'ALBA', 'FIN_CASSA', 'LACCATO', 2),
    ('PENSILI', '*', '*', 'FIN_ANTA', 'LEGNO', 1),
    ('PENSILI', '*', '*', 'FIN_ANTA', 'LACCATO', 2),
    ('PENSILI', '*', '*', 'FIN_CASSA', 'LACCATO', 2);
GO
INSERT INTO valori_dati_ulteriori (c_gruppo_categoria, c_valore, c_valore_1) VALUES
    ('FINITURA', 'ROVERE', 'LEGNO'),
    ('FINITURA', 'NOCE', 'LEGNO'),
    ('FINITURA', 'BIANCO', 'LACCATO'),
    ('FINITURA', 'GRAFITE', 'LACCATO');
GO
-- The neutral sheet "*": the sheet of an article before any dressing computed one (a new
-- element reads its article on it).
INSERT INTO schede_tecniche (c_scheda, c_famiglia, c_modello, annullato, n_categorie) VALUES ('*', '*', '*', 0, 0);
GO
INSERT INTO schede_tecniche (c_scheda, ds_abbr_scheda, ds_aggiuntiva_scheda, ds_estesa_scheda, c_famiglia, c_modello,
                             utente_creazione, dt_creazione, n_dim_1, n_dim_2, n_dim_3, annullato, n_categorie,
                             fg_tipo_costruzione, varianti) VALUES
    ('00000001', 'CUCINA ALBA 600', 'Cassa Bianco Man. Barra 128', 'CUCINA ALBA 600 580 720 Anta Rovere',
     'CUCINA', 'ALBA', '*', '2026-01-15 09:30:00.000', 600, 580, 720, 0, 3, 2,
     'FIN_ANTA  ROVERE    FIN_CASSA BIANCO    MANIGLIA  B128'),
    ('00000002', 'CUCINA ALBA 900', 'Cassa Bianco Man. Gola', 'CUCINA ALBA 900 580 720 Anta Noce',
     'CUCINA', 'ALBA', '*', '2026-01-15 09:30:00.000', 900, 580, 720, 0, 3, 2,
     'FIN_ANTA  NOCE      FIN_CASSA BIANCO    MANIGLIA  GOLA'),
    ('00000003', 'CUCINA ALBA 600', 'Cassa Grafite Man. Barra 160', 'CUCINA ALBA 600 580 720 Anta Grafite',
     'CUCINA', 'ALBA', '*', '2026-01-15 09:30:00.000', 600, 580, 720, 0, 3, 2,
     'FIN_ANTA  GRAFITE   FIN_CASSA GRAFITE   MANIGLIA  B160'),
    ('00000004', 'CUCINA ALBA 600', 'Cassa Bianco Man. Gola', 'CUCINA ALBA 600 350 720 Anta Bianco',
     'CUCINA', 'ALBA', '*', '2026-01-15 09:30:00.000', 600, 350, 720, 0, 3, 2,
     'FIN_ANTA  BIANCO    FIN_CASSA BIANCO    MANIGLIA  GOLA'),
    ('00000005', 'CUCINA ALBA 600', 'Cassa Bianco Man. Barra 128', 'CUCINA ALBA 600 580 2160 Anta Rovere',
     'CUCINA', 'ALBA', '*', '2026-01-15 09:30:00.000', 600, 580, 2160, 0, 3, 2,
     'FIN_ANTA  ROVERE    FIN_CASSA BIANCO    MANIGLIA  B128'),
    ('00000006', 'PIANI STD 2400', '', 'PIANI STD 2400 620 40 Top Quarzo',
     'PIANI', 'STD', '*', '2026-01-15 09:30:00.000', 2400, 620, 40, 0, 1, 2,
     'TOP       QUARZO');
GO
INSERT INTO schede_tecniche_categorie (c_scheda, c_categoria, c_valore, c_gruppo_categoria, fg_in_descrizione) VALUES
    ('00000001', 'FIN_ANTA', 'ROVERE', 'FINITURA', 1),
    ('00000001', 'FIN_CASSA', 'BIANCO', 'FINITURA', 1),
    ('00000001', 'MANIGLIA', 'B128', 'MANIGLIA', 1),
    ('00000002', 'FIN_ANTA', 'NOCE', 'FINITURA', 1),
    ('00000002', 'FIN_CASSA', 'BIANCO', 'FINITURA', 1),
    ('00000002', 'MANIGLIA', 'GOLA', 'MANIGLIA', 1),
    ('00000003', 'FIN_ANTA', 'GRAFITE', 'FINITURA', 1),
    ('00000003', 'FIN_CASSA', 'GRAFITE', 'FINITURA', 1),
    ('00000003', 'MANIGLIA', 'B160', 'MANIGLIA', 1),
    ('00000004', 'FIN_ANTA', 'BIANCO', 'FINITURA', 1),
    ('00000004', 'FIN_CASSA', 'BIANCO', 'FINITURA', 1),
    ('00000004', 'MANIGLIA', 'GOLA', 'MANIGLIA', 1),
    ('00000005', 'FIN_ANTA', 'ROVERE', 'FINITURA', 1),
    ('00000005', 'FIN_CASSA', 'BIANCO', 'FINITURA', 1),
    ('00000005', 'MANIGLIA', 'B128', 'MANIGLIA', 1),
    ('00000006', 'TOP', 'QUARZO', 'PIANO', 1);
GO
INSERT INTO tab_numeratori (c_numeratore, annullato, ds_numeratore, ds_abbr_numeratore, fg_tipo_numeratore,
                            fg_partenza_numeratore, fg_controllo_sequenza, c_documento, fg_default) VALUES
    ('SCT', 0, 'Numeratore Scheda Tecnica', 'Num. Sch. Tec.', 1, 3, 1, 0, 1);
INSERT INTO tab_numeratori_anni (c_numeratore, n_anno, dt_ultimo_protocollo, n_ultimo_protocollo, fg_anno_bloccato)
VALUES ('SCT', 0, '2026-01-15 00:00:00.000', 6, 0);
GO
