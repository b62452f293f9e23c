-- Demo data: a small furniture maker's installation, users, company and currencies.
-- Applied after the schema by the demo-database command (kelo-makedb with this folder); the test
-- databases made from schema/ do not contain these rows.

INSERT INTO versioni (c_main, c_minor, c_maint, c_build, cliente, fg_tipo_db, dt_aggiornamento)
VALUES (9, 1, 1, 1, 'DEMO', 0, '2026-01-15 09:30:00.000');
GO

-- "*" is the generic user every connect applies unless the caller names another.
INSERT INTO tab_utenti (c_utente, ds_utente, c_lingua, c_gruppo_utenti) VALUES
    ('*', 'Utente generico', '*', '*'),
    ('progettista', 'Progettista d''arredo', '*', 'PROGETTAZIONE'),
    ('vendite', 'Ufficio vendite', '*', 'COMMERCIALE');
GO

INSERT INTO tab_utenti_abilitazioni (c_utente, c_gruppo_utenti) VALUES
    ('progettista', 'PROGETTAZIONE'),
    ('vendite', 'COMMERCIALE');
GO

INSERT INTO ditte (c_ditta, ds_ditta, annullato, colore_ditta_rgb, sigla_sped_ditta, c_magazzino_principale) VALUES
    (1, 'Mobilificio Dimostrativo S.r.l.', 0, 12632256, 'MD', 'MP01'),
    (2, 'Cucine Dimostrative S.p.A.', 0, 8421504, 'CD', 'MC01');
GO

INSERT INTO tab_utenti_ditte (c_utente, c_ditta) VALUES
    ('progettista', 1),
    ('vendite', 1),
    ('vendite', 2);
GO

INSERT INTO tab_valute (c_valuta, ds_valuta, fg_tipo_valuta, fg_divisa_gestita_con_decimali) VALUES
    ('EUR', 'Euro', 1, 2),
    ('CHF', 'Franco svizzero', 1, 2),
    ('GBP', 'Sterlina britannica', 1, 2);
GO

INSERT INTO tab_cambi_tra_valute (c_valuta1, c_valuta2) VALUES
    ('EUR', 'CHF'),
    ('EUR', 'GBP');
GO

INSERT INTO tab_cambi_giornalieri (c_valuta, c_valuta_riferimento, dt_cambio, im_cambio_del_giorno) VALUES
    ('CHF', 'EUR', '2026-01-15 00:00:00.000', 0.9412),
    ('GBP', 'EUR', '2026-01-15 00:00:00.000', 0.8391);
GO
