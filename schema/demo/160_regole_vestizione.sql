-- Dressing rules of the demo kitchen (family CUCINA, grid BASI): the handle-less opening
-- GOLA only with a lacquered door (BIANCO or GRAFITE), no 160 mm bar handle on a walnut
-- door, and none under the worktop TOP240 either (a container rule: it holds only for a base
-- placed in an element of TOP240).
INSERT INTO regole_vestizione (n_riga, c_famiglia, c_griglia_varianti, n_id, c_categoria, c_gruppo_categoria,
                               c_valore, fg_su_inclus_esclus, fg_inclus_esclus) VALUES
    (1, 'CUCINA', 'BASI', 1, 'MANIGLIA', 'MANIGLIA', 'GOLA', 1, 1),
    (2, 'CUCINA', 'BASI', 2, 'MANIGLIA', 'MANIGLIA', 'B160', 1, 0);
GO
INSERT INTO regole_vestizione (n_riga, c_famiglia, c_griglia_varianti, n_id, c_categoria, c_gruppo_categoria,
                               c_valore, fg_su_inclus_esclus, fg_inclus_esclus, fg_proprieta_contesto,
                               c_articolo_contenitore) VALUES
    (3, 'CUCINA', 'BASI', 3, 'MANIGLIA', 'MANIGLIA', 'B160', 1, 0, 1, 'TOP240');
GO
-- Rule 1: one of its two children must hold (fg_operatore 3); rule 2: a single test.
INSERT INTO regole_vestizione_condizioni (n_id, n_riga, n_gruppo, n_gruppo_padre, fg_operatore, c_categoria,
                                          c_gruppo_categoria, c_valore, n_dim, fg_tipo_operatore) VALUES
    (1, 1, 1, 1, 3, '*', '*', '*', 0, 9),
    (1, 2, 2, 1, 0, 'FIN_ANTA', 'FINITURA', 'BIANCO', 0, 0),
    (1, 3, 3, 1, 0, 'FIN_ANTA', 'FINITURA', 'GRAFITE', 0, 0),
    (2, 1, 1, 1, 0, 'FIN_ANTA', 'FINITURA', 'NOCE', 0, 0);
GO
