-- Demo production cycle of the kitchen base BASE60 (family CUCINA, model ALBA), on its link key
-- for any sheet, family and model, in four phases of one operation each:
--   - cutting (TAGLIO) on the panel saw SEZ: the panels of the carcass and the door;
--   - edging (BORDATURA) on the edge bander BORD;
--   - drilling (FORATURA) on the drilling machine FOR;
--   - assembly (MONTAGGIO) at the bench BANCO: hinges, handle, screws and shelf supports.
-- Times are in seconds (company value "UNITA DI MISURA DEI TEMPI" 0) per cabinet. Cutting and
-- edging go by the metres of edge of the cabinet's front, a formula of its effective dimensions
-- (B3 width, B5 height, in millimetres): cutting 60 s of machine and 30 s of man time per metre of
-- the front's perimeter, 2 x (width + height), after 300 s of tooling; edging 20 s of machine and
-- 20 s of man time per metre of twice that perimeter. Drilling keeps the times of its operation row
-- (120 s of machine and 60 s of man time). Assembly takes 900 s of man time up to 600 mm of width and
-- 1200 s above, a range chosen by the width. The company manages cycles ("GESTIONE CICLI"), so an
-- element that stores its explosion after a completion stores this cycle too.

INSERT INTO tab_valori_aziendali (c_gruppo_utenti, c_programma, dato, valore, ds_valore) VALUES
    ('*', '*', 'GESTIONE CICLI', '1', 'Gestione cicli di produzione');
GO

INSERT INTO tab_centro_lavoro (c_centro_lavoro, ds_centro_lavoro) VALUES
    ('SEZ', 'Sezionatrice'),
    ('BORD', 'Bordatrice'),
    ('FOR', 'Foratrice'),
    ('BANCO', 'Banco di montaggio');
GO

INSERT INTO tab_lavorazioni (c_lavorazione, ds_lavorazione) VALUES
    ('TAGLIO', 'Taglio pannelli'),
    ('BORDATURA', 'Bordatura bordi'),
    ('FORATURA', 'Foratura ferramenta'),
    ('MONTAGGIO', 'Montaggio scocca e anta');
GO

INSERT INTO fase (c_fase, ds_fase) VALUES
    ('TAGLIO', 'Taglio'),
    ('BORDATURA', 'Bordatura'),
    ('FORATURA', 'Foratura'),
    ('MONTAGGIO', 'Montaggio');
GO

-- The operations, with the times their rows give when no time table applies.
INSERT INTO fase_lavorazione (c_fase, n_operazione, n_ordinamento, c_lavorazione, c_centro_lavoro, c_tempo,
                              tempo_attrezzaggio, tempo_macchina, tempo_uomo, n_addetti) VALUES
    ('TAGLIO', 10, 10, 'TAGLIO', 'SEZ', 'TAGLIO', 300, 0, 0, 1),
    ('BORDATURA', 10, 10, 'BORDATURA', 'BORD', 'BORDATURA', 0, 0, 0, 1),
    ('FORATURA', 10, 10, 'FORATURA', 'FOR', '*', 0, 120, 60, 1),
    ('MONTAGGIO', 10, 10, 'MONTAGGIO', 'BANCO', 'MONTAGGIO', 0, 0, 0, 2);
GO

INSERT INTO ciclo_fase (c_articolo_padre, c_scheda_padre, c_famiglia, c_modello, n_inc_esc_dim_padre, c_fase,
                        n_progressivo_fase, n_ordinamento) VALUES
    ('BASE60', '*', '*', '*', 0, 'TAGLIO', 1, 10),
    ('BASE60', '*', '*', '*', 0, 'BORDATURA', 1, 20),
    ('BASE60', '*', '*', '*', 0, 'FORATURA', 1, 30),
    ('BASE60', '*', '*', '*', 0, 'MONTAGGIO', 1, 40);
GO

-- What each operation consumes: cutting the panels, assembly the hardware (the screws and shelf
-- supports of the phantom kit sit under the cabinet itself); any node of the component below the
-- cabinet's first level.
INSERT INTO tab_part_program (c_part_program, ds_part_program) VALUES
    ('*', 'Nessun part program');
GO
INSERT INTO ciclo_lavorazione_materiale (c_articolo_padre, c_fase, n_progressivo_fase, n_operazione, n_riga,
                                         c_articolo_componente_material, n_quantita, fg_tipo_materiale,
                                         fg_verifica_primo_livello) VALUES
    ('BASE60', 'TAGLIO', 1, 10, 1, 'FIANCO', 2, 1, 1),
    ('BASE60', 'TAGLIO', 1, 10, 2, 'FONDO', 1, 1, 1),
    ('BASE60', 'TAGLIO', 1, 10, 3, 'SCHIENA', 1, 1, 1),
    ('BASE60', 'TAGLIO', 1, 10, 4, 'RIPIANO', 1, 1, 1),
    ('BASE60', 'TAGLIO', 1, 10, 5, 'ANTA', 1, 1, 1),
    ('BASE60', 'MONTAGGIO', 1, 10, 1, 'CERNIERA', 2, 1, 1),
    ('BASE60', 'MONTAGGIO', 1, 10, 2, 'MAN128', 1, 1, 1),
    ('BASE60', 'MONTAGGIO', 1, 10, 3, 'MAN160', 1, 1, 1),
    ('BASE60', 'MONTAGGIO', 1, 10, 4, 'VITE', 16, 1, 1),
    ('BASE60', 'MONTAGGIO', 1, 10, 5, 'REGGIRIP', 4, 1, 1);
GO

-- The time formulas: metres of the front's perimeter, and the width for the assembly's range.
INSERT INTO tab_formula_tempo_lav (c_formula, ds_formula, formula) VALUES
    ('PERIMETRO_M', 'Perimetro del fronte in metri', 'ret = 2 * (B3 + B5) / 1000'),
    ('BORDO_M', 'Metri di bordo', 'ret = 4 * (B3 + B5) / 1000'),
    ('LARGHEZZA', 'Larghezza in millimetri', 'ret = B3');
GO

-- Generic rows of the time codes, and the cabinet's own rows: each table time times its formula,
-- or the range the width falls in.
INSERT INTO tempo_lavorazione (c_tempo, c_lavorazione, c_centro_lavoro, c_risorsa, ds_tempo, tempo_attrezzaggio,
                               tempo_macchina, tempo_uomo, n_addetti) VALUES
    ('TAGLIO', 'TAGLIO', 'SEZ', '*', 'Taglio a metro', 300, 0, 0, 1),
    ('BORDATURA', 'BORDATURA', 'BORD', '*', 'Bordatura a metro', 0, 0, 0, 1),
    ('MONTAGGIO', 'MONTAGGIO', 'BANCO', '*', 'Montaggio base', 0, 0, 900, 2);
GO
INSERT INTO tempo_lavorazione_articolo (c_tempo, c_lavorazione, c_centro_lavoro, c_risorsa, c_articolo,
                                        dt_inizio_validita, n_da, n_a, c_formula, tempo_attrezzaggio,
                                        tempo_macchina, tempo_uomo, n_addetti, c_formula_macchina,
                                        c_formula_uomo) VALUES
    ('TAGLIO', 'TAGLIO', 'SEZ', '*', 'BASE60', '2020-01-01 00:00:00.000', -1, -1, '*', 300, 60, 30, 1,
     'PERIMETRO_M', 'PERIMETRO_M'),
    ('BORDATURA', 'BORDATURA', 'BORD', '*', 'BASE60', '2020-01-01 00:00:00.000', -1, -1, '*', 0, 20, 20, 1,
     'BORDO_M', 'BORDO_M'),
    ('MONTAGGIO', 'MONTAGGIO', 'BANCO', '*', 'BASE60', '2020-01-01 00:00:00.000', 0, 600, 'LARGHEZZA', 0, 0, 900,
     2, '*', '*'),
    ('MONTAGGIO', 'MONTAGGIO', 'BANCO', '*', 'BASE60', '2020-01-01 00:00:00.000', 600.001, 100000, 'LARGHEZZA', 0,
     0, 1200, 2, '*', '*');
GO
