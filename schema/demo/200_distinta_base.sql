-- Demo bill of materials of the kitchen base BASE60 (family CUCINA, model ALBA), for any sheet:
--   - two sides (FIANCO): as deep and as high as the cabinet;
--   - the bottom (FONDO): the width less both sides (2 x 18 mm), as deep as the cabinet;
--   - the back (SCHIENA): the width less 2 mm, the height less the bottom (18 mm);
--   - the shelf (RIPIANO): the width less both sides and 2 mm of play, the depth less 20 mm;
--   - the door (ANTA): the width and the height less 4 mm of joint;
--   - two hinges (CERNIERA);
--   - the handle the dressing chose: the 128 mm bar (MAN128) or the 160 mm one (MAN160), each by a
--     link rule on the handle category; the handle-less opening GOLA has none;
--   - the hardware kit (KITFERR), a phantom collapsed into the cabinet: sixteen screws (VITE) and
--     four shelf supports (REGGIRIP) appear under the cabinet itself.
-- The panels' dimensions are formulas of the cabinet's effective dimensions (B4 width, B5 depth,
-- B6 height): L is the panel's length, H its height, S its thickness (the article's own). Every
-- component is on the neutral sheet NEUTRA; a panel whose dimensions differ from its article's gets
-- the sheet of those dimensions when the cabinet is exploded.

INSERT INTO schede_tecniche (c_scheda, c_famiglia, c_modello, annullato, n_categorie) VALUES
    ('NEUTRA', '*', '*', 0, 0);
GO
INSERT INTO art_generali (c_articolo, c_griglia_varianti, ds_estesa, c_um_fatturazione, fg_prodotto_finito, annullato,
                          c_magazzino, c_categoria_preferenziale, c_categoria_preferenziale_1, c_tipologia_articolo,
                          c_tipo_collo, fg_apertura_magazzino, fg_articolo_phantom) VALUES
    ('FIANCO', '*', 'Fianco nobilitato sp. 18', 'PZ', 0, 0, 'MC01', '*', '*', '*', '*', 0, 0),
    ('FONDO', '*', 'Fondo nobilitato sp. 18', 'PZ', 0, 0, 'MC01', '*', '*', '*', '*', 0, 0),
    ('SCHIENA', '*', 'Schiena HDF sp. 4', 'PZ', 0, 0, 'MC01', '*', '*', '*', '*', 0, 0),
    ('RIPIANO', '*', 'Ripiano nobilitato sp. 18', 'PZ', 0, 0, 'MC01', '*', '*', '*', '*', 0, 0),
    ('ANTA', '*', 'Anta sp. 20', 'PZ', 0, 0, 'MC01', '*', '*', '*', '*', 0, 0),
    ('CERNIERA', '*', 'Cerniera a scatto 110 gradi', 'PZ', 0, 0, 'MC01', '*', '*', '*', '*', 0, 0),
    ('MAN128', '*', 'Maniglia a barra interasse 128 mm', 'PZ', 0, 0, 'MC01', '*', '*', '*', '*', 0, 0),
    ('MAN160', '*', 'Maniglia a barra interasse 160 mm', 'PZ', 0, 0, 'MC01', '*', '*', '*', '*', 0, 0),
    ('KITFERR', '*', 'Kit ferramenta base', 'PZ', 0, 0, 'MC01', '*', '*', '*', '*', 0, 1),
    ('VITE', '*', 'Vite 4 x 30', 'PZ', 0, 0, 'MC01', '*', '*', '*', '*', 0, 0),
    ('REGGIRIP', '*', 'Reggiripiano', 'PZ', 0, 0, 'MC01', '*', '*', '*', '*', 0, 0);
GO
-- Panels measured L x H x S in millimetres (L on x, H on y, S on z); hardware by the piece.
INSERT INTO art_gestionali (n_id_interno, c_articolo, n_regola, c_um_tecnica, c_um_stoccaggio, c_griglia_magazzino,
                            c_um_dimensioni, SDim1Gs, SDim2Gs, SDim3Gs, n_dim1, n_dim2, n_dim3, fg_coord_spaziale_1,
                            fg_coord_spaziale_2, fg_coord_spaziale_3, fg_primo_gestito_montaggio,
                            fg_provenienza_preferenziale) VALUES
    (401, 'FIANCO', 0, 'PZ', 'PZ', '*', 'MM', 'L', 'H', 'S', 580, 720, 18, 0, 1, 2, 0, 0),
    (402, 'FONDO', 0, 'PZ', 'PZ', '*', 'MM', 'L', 'H', 'S', 564, 580, 18, 0, 1, 2, 0, 0),
    (403, 'SCHIENA', 0, 'PZ', 'PZ', '*', 'MM', 'L', 'H', 'S', 598, 702, 4, 0, 1, 2, 0, 0),
    (404, 'RIPIANO', 0, 'PZ', 'PZ', '*', 'MM', 'L', 'H', 'S', 562, 560, 18, 0, 1, 2, 0, 0),
    (405, 'ANTA', 0, 'PZ', 'PZ', '*', 'MM', 'L', 'H', 'S', 596, 716, 20, 0, 1, 2, 0, 0),
    (406, 'CERNIERA', 0, 'PZ', 'PZ', '*', '*', '*', '*', '*', 0, 0, 0, 0, 1, 2, 0, 1),
    (407, 'MAN128', 0, 'PZ', 'PZ', '*', '*', '*', '*', '*', 0, 0, 0, 0, 1, 2, 0, 1),
    (408, 'MAN160', 0, 'PZ', 'PZ', '*', '*', '*', '*', '*', 0, 0, 0, 0, 1, 2, 0, 1),
    (409, 'KITFERR', 0, 'PZ', 'PZ', '*', '*', '*', '*', '*', 0, 0, 0, 0, 1, 2, 0, 0),
    (410, 'VITE', 0, 'PZ', 'PZ', '*', '*', '*', '*', '*', 0, 0, 0, 0, 1, 2, 0, 1),
    (411, 'REGGIRIP', 0, 'PZ', 'PZ', '*', '*', '*', '*', '*', 0, 0, 0, 0, 1, 2, 0, 1);
GO
INSERT INTO art_amministrativi (n_id_interno, c_articolo, n_regola) VALUES
    (501, 'FIANCO', 0), (502, 'FONDO', 0), (503, 'SCHIENA', 0), (504, 'RIPIANO', 0), (505, 'ANTA', 0),
    (506, 'CERNIERA', 0), (507, 'MAN128', 0), (508, 'MAN160', 0), (509, 'KITFERR', 0), (510, 'VITE', 0),
    (511, 'REGGIRIP', 0);
GO
INSERT INTO art_spedizione (n_id_interno, c_articolo, n_regola) VALUES
    (601, 'FIANCO', 0), (602, 'FONDO', 0), (603, 'SCHIENA', 0), (604, 'RIPIANO', 0), (605, 'ANTA', 0),
    (606, 'CERNIERA', 0), (607, 'MAN128', 0), (608, 'MAN160', 0), (609, 'KITFERR', 0), (610, 'VITE', 0),
    (611, 'REGGIRIP', 0);
GO
INSERT INTO articolo_scheda_tecnica (c_magazzino_ast, c_articolo, c_scheda, n_id_gestionali, n_id_amministrativi,
                                     n_id_spedizione) VALUES
    ('*', 'FIANCO', 'NEUTRA', 401, 501, 601), ('*', 'FONDO', 'NEUTRA', 402, 502, 602),
    ('*', 'SCHIENA', 'NEUTRA', 403, 503, 603), ('*', 'RIPIANO', 'NEUTRA', 404, 504, 604),
    ('*', 'ANTA', 'NEUTRA', 405, 505, 605), ('*', 'CERNIERA', 'NEUTRA', 406, 506, 606),
    ('*', 'MAN128', 'NEUTRA', 407, 507, 607), ('*', 'MAN160', 'NEUTRA', 408, 508, 608),
    ('*', 'KITFERR', 'NEUTRA', 409, 509, 609), ('*', 'VITE', 'NEUTRA', 410, 510, 610),
    ('*', 'REGGIRIP', 'NEUTRA', 411, 511, 611);
GO
-- The handle rules: rule 1 holds when the cabinet's handle is the 128 mm bar, rule 2 the 160 mm one.
INSERT INTO inc_esc_legami_riga (n_inc_esc, n_inc_esc_atomica, gruppo_inclus_esclus) VALUES
    (1, 1, 0),
    (2, 2, 0);
GO
INSERT INTO inc_esc_legami_atomi_testa (n_inc_esc_atomica, c_famiglia_inclusione, c_modello_inclusione,
                                        fg_inclus_esclus) VALUES
    (1, '*', '*', 1),
    (2, '*', '*', 1);
GO
INSERT INTO inc_esc_legami_atomi_riga (n_inc_esc_atomica, c_categoria, c_gruppo_categoria, c_valore) VALUES
    (1, 'MANIGLIA', 'MANIGLIA', 'B128'),
    (2, 'MANIGLIA', 'MANIGLIA', 'B160');
GO
-- Inheritance 3 on an axis: the dimension is the link's formula; 2 keeps the article's own.
INSERT INTO distinte_basi (c_articolo_padre, c_articolo_componente, c_scheda_componente, n_ordinamento,
                           n_coefficente_impiego, dt_inizio_validita, fg_x_eredita, formula_dim_x, fg_y_eredita,
                           formula_dim_y, n_inc_esc, fg_collassa_phantom) VALUES
    ('BASE60', 'FIANCO', 'NEUTRA', 10, 2, '2020-01-01 00:00:00.000', 3, 'ret = B5', 3, 'ret = B6', 0, 0),
    ('BASE60', 'FONDO', 'NEUTRA', 20, 1, '2020-01-01 00:00:00.000', 3, 'ret = B4 - 36', 3, 'ret = B5', 0, 0),
    ('BASE60', 'SCHIENA', 'NEUTRA', 30, 1, '2020-01-01 00:00:00.000', 3, 'ret = B4 - 2', 3, 'ret = B6 - 18', 0, 0),
    ('BASE60', 'RIPIANO', 'NEUTRA', 40, 1, '2020-01-01 00:00:00.000', 3, 'ret = B4 - 38', 3, 'ret = B5 - 20', 0, 0),
    ('BASE60', 'ANTA', 'NEUTRA', 50, 1, '2020-01-01 00:00:00.000', 3, 'ret = B4 - 4', 3, 'ret = B6 - 4', 0, 0),
    ('BASE60', 'CERNIERA', 'NEUTRA', 60, 2, '2020-01-01 00:00:00.000', 2, NULL, 2, NULL, 0, 0),
    ('BASE60', 'MAN128', 'NEUTRA', 70, 1, '2020-01-01 00:00:00.000', 2, NULL, 2, NULL, 1, 0),
    ('BASE60', 'MAN160', 'NEUTRA', 71, 1, '2020-01-01 00:00:00.000', 2, NULL, 2, NULL, 2, 0),
    ('BASE60', 'KITFERR', 'NEUTRA', 80, 1, '2020-01-01 00:00:00.000', 2, NULL, 2, NULL, 0, 2),
    ('KITFERR', 'VITE', 'NEUTRA', 10, 16, '2020-01-01 00:00:00.000', 2, NULL, 2, NULL, 0, 0),
    ('KITFERR', 'REGGIRIP', 'NEUTRA', 20, 4, '2020-01-01 00:00:00.000', 2, NULL, 2, NULL, 0, 0);
GO
