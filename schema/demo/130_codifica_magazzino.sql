-- Warehouse codes of the demo: families and models of the demo sheets, the coding plan of
-- the kitchen articles and the code the company assigned to the worktop.
--
-- Coding plan CUCINE: the code is the one the procedure vk_sp_codifica_codice gives (article
-- "-" sheet without leading zeros, read by the formula as B42) followed by "-" and the door
-- finish; the extended description is the article's followed by the door finish's; the
-- additional description is the family and model descriptions of vk_sp_codifica_ds_aggiuntiva.
-- So BASE60 with sheet 00000001 (door ROVERE) gets "BASE60-1-ROVERE"; on the neutral sheet,
-- which has no door finish (a new element reads its article there), it gets "BASE60-*".

INSERT INTO famiglie (c_famiglia, ds_famiglia, ds_abbr_famiglia) VALUES
    ('CUCINA', 'Cucine componibili', 'Cucine'),
    ('PIANI', 'Piani di lavoro', 'Piani');
GO
INSERT INTO modelli (c_modello, ds_modello, ds_abbr_modello) VALUES
    ('ALBA', 'Alba', 'Alba'),
    ('STD', 'Standard', 'Std');
GO
INSERT INTO tab_piano_codifica (c_piano_codifica, ds_piano_codifica, fg_modalita_generazione_auto,
                                formula_codice, formula_ds_estesa, formula_ds_aggiuntiva,
                                stored_codice, stored_ds_estesa, stored_ds_aggiuntiva) VALUES
    ('CUCINE', 'Codifica articoli cucina', 0,
     'B42 .. (GEST_FIN_ANTA and "-" .. GEST_FIN_ANTA or "")',
     'B2 .. (GEST_DS_FIN_ANTA and " " .. GEST_DS_FIN_ANTA or "")', NULL,
     'vk_sp_codifica_codice', NULL, 'vk_sp_codifica_ds_aggiuntiva');
GO
UPDATE art_generali SET c_piano_codifica = 'CUCINE' WHERE c_griglia_varianti IN ('BASI', 'PENSILI');
UPDATE art_generali SET c_piano_codifica = '*' WHERE c_piano_codifica IS NULL;
GO
INSERT INTO codici_magazzino (c_articolo, c_scheda_secondaria, c_codice_magazzino, ds_estesa_magazzino,
                              ds_aggiuntiva_magazzino) VALUES
    ('TOP240', '00000006', 'TOP-QZ-240', 'Piano quarzo grigio L 240', 'Bordo filo');
GO
