-- Demo catalogue of a kitchen and furniture maker: brands, plant and warehouses, variant
-- category groups, categories and values, variant grids, articles and price lists.

INSERT INTO marchi (c_marchio, ds_marchio) VALUES
    ('MD', 'Mobilificio Dimostrativo'),
    ('CD', 'Cucine Dimostrative');
GO
INSERT INTO ditte_marchi (c_marchio, c_ditta) VALUES
    ('MD', 1),
    ('CD', 2);
GO
INSERT INTO tab_stabilimento (c_stabilimento, ds_stabilimento, c_ditta_appartenenza, fg_stabilimento_interno) VALUES
    ('ST01', 'Stabilimento mobili', 1, 1),
    ('ST02', 'Stabilimento cucine', 2, 1);
GO
INSERT INTO tab_magazzini (c_magazzino, ds_magazzino, c_stabilimento, fg_abilitato_logistica) VALUES
    ('MP01', 'Prodotti finiti mobili', 'ST01', 1),
    ('MC01', 'Prodotti finiti cucine', 'ST02', 1);
GO
INSERT INTO tab_gruppi_categorie (c_gruppo_categoria, ds_gruppo_categoria, fg_colore_visibile) VALUES
    ('FINITURA', 'Finiture legno e laccati', 1),
    ('MANIGLIA', 'Maniglie', 0),
    ('PIANO', 'Materiali dei piani di lavoro', 1);
GO
INSERT INTO categorie (c_categoria, ds_categoria, ds_abbr_categoria, c_gruppo_categoria) VALUES
    ('FIN_ANTA', 'Finitura anta', 'Anta', 'FINITURA'),
    ('FIN_CASSA', 'Finitura cassa', 'Cassa', 'FINITURA'),
    ('MANIGLIA', 'Maniglia', 'Man.', 'MANIGLIA'),
    ('TOP', 'Piano di lavoro', 'Top', 'PIANO');
GO
INSERT INTO valori (c_gruppo_categoria, c_valore, ds_valore, ds_abbr_valore, fg_significativo, n_R, n_G, n_B) VALUES
    ('FINITURA', 'ROVERE', 'Rovere naturale spazzolato', 'Rovere', 1, 196, 160, 110),
    ('FINITURA', 'NOCE', 'Noce canaletto', 'Noce', 1, 101, 67, 33),
    ('FINITURA', 'BIANCO', 'Laccato bianco opaco', 'Bianco', 1, 245, 245, 240),
    ('FINITURA', 'GRAFITE', 'Laccato grafite opaco', 'Grafite', 1, 65, 65, 68),
    ('MANIGLIA', 'B128', 'Maniglia a barra interasse 128 mm', 'Barra 128', 1, NULL, NULL, NULL),
    ('MANIGLIA', 'B160', 'Maniglia a barra interasse 160 mm', 'Barra 160', 1, NULL, NULL, NULL),
    ('MANIGLIA', 'GOLA', 'Apertura a gola, senza maniglia', 'Gola', 1, NULL, NULL, NULL),
    ('PIANO', 'QUARZO', 'Quarzo grigio sp. 20 mm', 'Quarzo', 1, 128, 128, 128),
    ('PIANO', 'LAMINATO', 'Laminato bianco sp. 40 mm', 'Laminato', 1, 250, 250, 250);
GO
INSERT INTO tab_griglia_varianti (c_griglia_variante, ds_griglia_variante) VALUES
    ('BASI', 'Mobili base: anta, cassa, maniglia'),
    ('PENSILI', 'Pensili e colonne: anta, cassa, maniglia'),
    ('PIANI', 'Piani di lavoro: materiale');
GO
INSERT INTO art_generali (c_articolo, c_griglia_varianti, ds_estesa, ds_aggiuntiva, c_um_fatturazione, fg_prodotto_finito,
                          annullato, n_peso_netto, n_volume, n_dim_1_spedizione, n_dim_2_spedizione, n_dim_3_spedizione) VALUES
    ('BASE60', 'BASI', 'Base 1 anta L 60 P 58 H 72', 'Ripiano interno regolabile', 'PZ', 1, 0, 21.5, 0.25, 620, 600, 780),
    ('BASE90', 'BASI', 'Base 2 ante L 90 P 58 H 72', 'Ripiano interno regolabile', 'PZ', 1, 0, 29.0, 0.37, 920, 600, 780),
    ('CASS60', 'BASI', 'Cassettiera 3 cassetti L 60 P 58 H 72', 'Guide a chiusura ammortizzata', 'PZ', 1, 0, 27.8, 0.25, 620, 600, 780),
    ('PENS60', 'PENSILI', 'Pensile 1 anta L 60 P 35 H 72', NULL, 'PZ', 1, 0, 14.2, 0.15, 620, 370, 740),
    ('COLFORNO60', 'PENSILI', 'Colonna forno L 60 P 58 H 216', 'Vano forno H 60', 'PZ', 1, 0, 58.4, 0.78, 620, 600, 2180),
    ('TOP240', 'PIANI', 'Piano di lavoro L 240 P 62', 'Bordo filo', 'PZ', 1, 0, 48.0, 0.03, 2420, 640, 60);
GO
INSERT INTO tab_listini (c_listino, ds_listino, c_valuta, c_listino_master) VALUES
    ('PUB2026', 'Listino al pubblico 2026', 'EUR', NULL),
    ('CH2026', 'Listino Svizzera 2026', 'CHF', 'PUB2026');
GO
