-- Demo prices of the kitchen's base cabinet BASE60 (family CUCINA, model ALBA).
--
-- Price list PUB2026 (euro), in delta points: 400 points for the cabinet (380 before the 2026
-- release); the door finish adds 30 points for graphite and 60 for oak, walnut 15 % of the points
-- before it; a graphite carcass adds 20 points; the 128 mm bar handle 12, the 160 mm one 18; a
-- width above 600 up to 1200 mm adds 0.2 points per millimetre. Points become euro through the
-- coefficient 1.13, whose rounding formula keeps one decimal. Price list CH2026 (Swiss francs):
-- 450 points for the cabinet, the handles as in PUB2026, no coefficient.
--
-- Customer 1001 of brand CD has its gross prices rounded up to the euro.

INSERT INTO tab_valori_aziendali (c_gruppo_utenti, c_programma, dato, valore, ds_valore) VALUES
    ('*', '*', 'VALUTA EURO', 'EUR', 'Valuta euro'),
    ('*', '*', 'VALUTA RIFERIMENTO', 'EUR', 'Valuta di riferimento');
GO

-- The euro's own rate against the euro, the pivot of every conversion.
INSERT INTO tab_cambi_giornalieri (c_valuta, c_valuta_riferimento, dt_cambio, im_cambio_del_giorno) VALUES
    ('EUR', 'EUR', '2026-01-15 00:00:00.000', 1);
GO

-- The 2026 release of PUB2026 applies from the first of January; the 2025 one before it.
INSERT INTO rilasci_listino (c_listino, fg_tipo_rilascio, c_famiglia, c_modello, fg_rilascio_completo,
                             dt_rilascio_editoriale, dt_rilascio_listino, dt_rilascio_edt_passato_1,
                             dt_rilascio_lst_passato_1, ds_rilascio, ds_rilascio_passato_1) VALUES
    ('PUB2026', 1, '*', '*', 1, '2026-01-01 00:00:00.000', '2026-01-01 00:00:00.000',
     '2025-01-01 00:00:00.000', '2025-01-01 00:00:00.000', 'Listino 2026', 'Listino 2025');
GO

INSERT INTO delta_punti_testa (c_listino, c_articolo, c_famiglia, c_modello, n_delta_punti_attuale,
                               n_delta_punti_passato_1, fg_tipo_calcolo_prezzo) VALUES
    ('PUB2026', 'BASE60', 'CUCINA', 'ALBA', 400, 380, 1),
    ('CH2026', 'BASE60', 'CUCINA', 'ALBA', 450, 450, 1);
GO

INSERT INTO delta_punti (c_listino, c_articolo, c_famiglia, c_modello, c_categoria, c_gruppo_categoria, c_valore,
                         fg_delta_punti_percentuale, n_delta_punti_attuale, n_delta_punti_passato_1) VALUES
    ('PUB2026', 'BASE60', 'CUCINA', 'ALBA', 'FIN_ANTA', 'FINITURA', 'GRAFITE', 0, 30, 30),
    ('PUB2026', 'BASE60', 'CUCINA', 'ALBA', 'FIN_ANTA', 'FINITURA', 'ROVERE', 0, 60, 60),
    ('PUB2026', 'BASE60', 'CUCINA', 'ALBA', 'FIN_ANTA', 'FINITURA', 'NOCE', 1, 15, 15),
    ('PUB2026', 'BASE60', 'CUCINA', 'ALBA', 'FIN_CASSA', 'FINITURA', 'GRAFITE', 0, 20, 20),
    ('PUB2026', 'BASE60', 'CUCINA', 'ALBA', 'MANIGLIA', 'MANIGLIA', 'B128', 0, 12, 12),
    ('PUB2026', 'BASE60', 'CUCINA', 'ALBA', 'MANIGLIA', 'MANIGLIA', 'B160', 0, 18, 18),
    ('CH2026', 'BASE60', 'CUCINA', 'ALBA', 'MANIGLIA', 'MANIGLIA', 'B128', 0, 12, 12),
    ('CH2026', 'BASE60', 'CUCINA', 'ALBA', 'MANIGLIA', 'MANIGLIA', 'B160', 0, 18, 18);
GO

-- Width (axis x) above 600 mm, up to 1200 mm: 0.2 points per millimetre above 600.
INSERT INTO delta_punti_dimensioni (c_listino, c_articolo, c_famiglia, c_modello, n_progressivo, fg_dimensione,
                                    n_dim_min, n_dim_max, fg_estremi, fg_proporzionale, n_delta_punti_attuale,
                                    n_delta_punti_passato_1) VALUES
    ('PUB2026', 'BASE60', 'CUCINA', 'ALBA', 1, 0, 600, 1200, 3, 1, 0.2, 0.2);
GO

INSERT INTO tab_formule_arrotondamenti (c_formula, ds_formula, formula) VALUES
    ('*', 'Nessun arrotondamento', ''),
    ('DECIMO', 'Al decimo di euro', 'math.floor(B1 * 10 + 0.5) / 10');
GO
INSERT INTO listino_coefficenti (n_progressivo, c_listino, c_formula, n_coefficente_presente, n_coefficente_futuro,
                                 n_coefficente_passato_1, n_coefficente_passato_2) VALUES
    (1, 'PUB2026', 'DECIMO', 1.13, 1.13, 1.13, 1.13);
GO

UPDATE clienti SET fg_arrotonda_prezzo_lordo = 2, n_cifre_prezzo_lordo = 0 WHERE c_nome = 1001 AND c_marchio = 'CD';
GO
