-- The demo kitchen dresses: base cabinets of family CUCINA, model ALBA (grid BASI) have the
-- door finish (FIN_ANTA, lacquered white by default), the carcass finish (FIN_CASSA) and the
-- handle (MANIGLIA, the 128 mm bar by default), in that order. The rules of
-- 160_regole_vestizione.sql tie the handle to the door finish, so choosing a door finish
-- changes the handles the cabinet admits: walnut admits the 128 mm bar only, oak the two
-- bars, a lacquer every handle including the handle-less opening GOLA.
INSERT INTO griglie_varianti_categoria (c_griglia_varianti, c_famiglia, c_modello, c_categoria, fg_non_obbligatorio,
                                        n_ordinamento_categoria) VALUES
    ('BASI', 'CUCINA', 'ALBA', 'FIN_ANTA', 0, 10),
    ('BASI', 'CUCINA', 'ALBA', 'FIN_CASSA', 0, 20),
    ('BASI', 'CUCINA', 'ALBA', 'MANIGLIA', 0, 30);
GO
UPDATE griglie_varianti SET fg_opzione_standard = 1
WHERE c_griglia_varianti = 'BASI' AND c_famiglia = 'CUCINA' AND c_modello = 'ALBA' AND c_valore = 'LACCATO';
GO
INSERT INTO griglie_varianti (c_griglia_varianti, c_famiglia, c_modello, c_categoria, c_valore, c_elenco_varianti,
                              fg_opzione_standard, n_ordinamento_valore) VALUES
    ('BASI', 'CUCINA', 'ALBA', 'MANIGLIA', 'B128', 0, 1, 1),
    ('BASI', 'CUCINA', 'ALBA', 'MANIGLIA', 'B160', 0, 0, 2),
    ('BASI', 'CUCINA', 'ALBA', 'MANIGLIA', 'GOLA', 0, 0, 3);
GO
