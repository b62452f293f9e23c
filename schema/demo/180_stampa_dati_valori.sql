-- What the demo kitchen prints and draws. The order confirmation (document 1, report file
-- conferma_ordine.rpt) prints the door finish and the handle of a cabinet and leaves out the
-- carcass finish and the handle-less opening; walnut doors are printed in bold brown. Every
-- article is printed. The accessories group holds a stainless-steel sink with its recesses for a
-- 40 mm and a 60 mm worktop and an induction cooktop; the two bar handles have their shapes
-- and their position on the doors of model ALBA.

INSERT INTO tab_legame_doc_rpt (c_documento, nome_file_rpt) VALUES
    (1, 'conferma_ordine.rpt');
GO
INSERT INTO varianti_documenti_regola_testa (n_id, c_categoria, c_gruppo_categoria, c_valore, n_tipo, n_priorita,
                                             fg_includi, fg_includi_allestimento, fg_grassetto, n_pti_testo,
                                             colore_testo_r, colore_testo_g, colore_testo_b,
                                             fg_includi_riga_se_allest, fg_includi_riga_se_padre) VALUES
    (1, 'FIN_ANTA', '*', '*', 0, 1, 1, 1, 0, 9, 0, 0, 0, 1, 1),
    (2, 'FIN_CASSA', '*', '*', 0, 1, 0, 0, 0, 9, 0, 0, 0, 1, 1),
    (3, 'MANIGLIA', '*', '*', 0, 1, 1, 1, 0, 9, 0, 0, 0, 1, 1),
    (4, 'MANIGLIA', 'MANIGLIA', 'GOLA', 2, 1, 0, 0, 0, 9, 0, 0, 0, 1, 1),
    (5, 'FIN_ANTA', 'FINITURA', 'NOCE', 2, 1, 1, 1, 1, 11, 101, 67, 33, 1, 1);
GO
INSERT INTO varianti_documenti_regola_riga (n_id, c_documento, c_famiglia, c_modello, c_articolo, c_griglia_varianti) VALUES
    (1, 1, '*', '*', '*', '*'),
    (2, 1, '*', '*', '*', '*'),
    (3, 1, '*', '*', '*', '*'),
    (4, 1, '*', '*', '*', '*'),
    (5, 1, '*', '*', '*', '*');
GO
INSERT INTO articoli_documenti_regola_testa (n_id, c_articolo, n_priorita, fg_includi, fg_tipo_validita_riga) VALUES
    (10, '*', 1, 1, 0);
GO
INSERT INTO articoli_documenti_regola_riga (n_id, c_documento, c_famiglia, c_modello, c_griglia_varianti) VALUES
    (10, 99999, '*', '*', '*');
GO

INSERT INTO tab_gruppi_categorie (c_gruppo_categoria, ds_gruppo_categoria, fg_colore_visibile) VALUES
    ('ACCESSORI', 'Lavelli e piani di cottura', 0);
GO
INSERT INTO valori (c_gruppo_categoria, c_valore, ds_valore, ds_abbr_valore, fg_significativo) VALUES
    ('ACCESSORI', 'LAV86', 'Lavello inox una vasca 86 x 50', 'Lavello 86', 1),
    ('ACCESSORI', 'IND60', 'Piano a induzione 4 zone 60 cm', 'Induzione 60', 1);
GO
INSERT INTO vdu_lavabo_forma_scasso (c_forma_scasso, ANGOLORUB, FORORUBTIPO, LARGFORO, PROFFORO, RIENINCFORO,
                                     RIENTLATFOR, TPFOROINC, QUOTACENTRALE, VASCA, FileImmagineStampa, RAGGIOINT,
                                     RAGGIOEST) VALUES
    ('SC86', 0, 1, 840, 480, 10, 10, 1, 430, 1, 'scasso_sc86.png', 15, 20);
GO
INSERT INTO valori_dati_ulteriori (c_gruppo_categoria, c_valore, forma_scasso, tipo, marca, descrizione_breve,
                                   descrizione_estesa, x_reale, y_reale, z_reale, x_nominale, y_nomminale,
                                   z_nominale, codice_lavorazione, file_disegno, c_articolo_commerciale,
                                   ds_articolo_commerciale_1, DMFOROASP) VALUES
    ('ACCESSORI', 'LAV86', 'SC86', 'SOPRATOP', 'Inox Demo', 'Lavello 86 x 50',
     'Lavello in acciaio inox, una vasca con gocciolatoio', 860, 500, 180, 86, 50, 18, 'LAV-SC86',
     'lavello_86.dwg', 'LAV86INOX', 'Lavello inox 86', 35);
GO
INSERT INTO vdu_lavabo_posizione (c_gruppo_categoria, c_valore, CHIAVE, REGOLA, Z_MIN_TOP, Z_MAX_TOP, FORORUBRET1,
                                  RIENLAVAB, POSLAV, ANGOLORUB, FORORUBTIPO, POSRUB) VALUES
    ('ACCESSORI', 'LAV86', 'STD', 'TOP40', 0, 40, 60, 45, 1, 0, 1, 1),
    ('ACCESSORI', 'LAV86', 'STD60', 'TOP60', 40, 60, 70, 55, 1, 0, 1, 1);
GO
INSERT INTO vdu_predisposizione_cappa (c_predisposizione_cappa, ds_predisposizione_cappa) VALUES
    ('ASP', 'Cappa aspirante a parete');
GO
INSERT INTO vdu_piano_cottura (c_gruppo_categoria, c_valore, n_larghezza, n_profondita, n_altezza_bordo,
                               n_larghezza_foro, n_profondita_foro, n_raggio_foro, n_larghezza_scatola,
                               n_profondita_scatola, n_altezza_scatola, n_posizione_cavo_elettrico_x,
                               tipologia_foro, codice_cam, fg_attivo, c_predisposizione_cappa) VALUES
    ('ACCESSORI', 'IND60', 590, 520, 6, 560, 490, 5, 540, 470, 56, 450, 'FILO', 'CAM-IND60', 1, 'ASP');
GO
INSERT INTO vdu_maniglia_forma (c_gruppo_categoria, c_valore, c_gruppo_categoria_passo, c_valore_passo, chiave,
                                X, Y, Z, SAT1, n_R1, n_G1, n_B1, materiale1) VALUES
    ('MANIGLIA', 'B128', '*', '*', '', 148, 12, 30, 'barra_128.sat', 180, 180, 185, 'ACCIAIO'),
    ('MANIGLIA', 'B160', '*', '*', '', 180, 12, 30, 'barra_160.sat', 180, 180, 185, 'ACCIAIO');
GO
INSERT INTO vdu_maniglia_posizione (c_gruppo_categoria, c_valore, c_gruppo_modelli, c_famiglia, c_modello, chiave,
                                    DX_Man, DY_Man, orientamento, posizione, n_ordinamento) VALUES
    ('MANIGLIA', 'B128', '*', 'CUCINA', 'ALBA', '', 40, 60, 1, 1, 1),
    ('MANIGLIA', 'B160', '*', 'CUCINA', 'ALBA', '', 40, 60, 1, 1, 1);
GO
