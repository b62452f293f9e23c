-- The physical table of custom table MANIGLIE: one row per warehouse and handle of the kitchen
-- bases (the key of the table's definition: "MA=" warehouse, "GC1=" group, "V1=" value), with
-- the handle's finish, centre distance, weight and the date of its catalogue entry. An element
-- of BASE60 with its handle chosen reads the row of its warehouse MC01 as custom data.
CREATE TABLE tp_maniglie (
    chiave VARCHAR(100) NOT NULL COLLATE KLCODE,
    ds_finitura VARCHAR(50),
    n_interasse INT,
    n_peso FLOAT,
    dt_catalogo DATETIME,
    CONSTRAINT PK_tp_maniglie PRIMARY KEY (chiave)
);
GO
INSERT INTO tp_maniglie (chiave, ds_finitura, n_interasse, n_peso, dt_catalogo) VALUES
    ('MA=MC01GC1=MANIGLIAV1=B128', 'Acciaio satinato', 128, 0.12, '2025-09-01 00:00:00.000'),
    ('MA=MC01GC1=MANIGLIAV1=B160', 'Acciaio satinato', 160, 0.15, '2025-09-01 00:00:00.000'),
    ('MA=MC01GC1=MANIGLIAV1=GOLA', 'Profilo alluminio', 0, 0.4, '2026-01-15 00:00:00.000');
GO
