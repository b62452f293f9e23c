-- What the configurator hub and its elements read besides the catalogue: alias codes of
-- articles, the positioning scripts of the graphic explosion, the customers of a brand
-- with their own warehouse, and the drawings an element saves.

-- An alias code stands for an article, optionally with a default family and model ("*" none).
CREATE TABLE alias_articolo (
    c_articolo_alias VARCHAR(50) NOT NULL COLLATE KLCODE,
    c_articolo VARCHAR(50) NOT NULL COLLATE KLCODE,
    c_famiglia VARCHAR(50) NOT NULL DEFAULT '*' COLLATE KLCODE,
    c_modello VARCHAR(50) NOT NULL DEFAULT '*' COLLATE KLCODE,
    CONSTRAINT PK_alias_articolo PRIMARY KEY (c_articolo_alias)
);

-- Positioning scripts by code, with the element code each positions.
CREATE TABLE tab_scripting (
    c_script VARCHAR(50) NOT NULL COLLATE KLCODE,
    script TEXT,
    c_elemento VARCHAR(50) COLLATE KLCODE,
    CONSTRAINT PK_tab_scripting PRIMARY KEY (c_script)
);

-- The drawing files of an article in a family and model (SalvaDisegno of an element).
CREATE TABLE articoli_disegni (
    c_articolo VARCHAR(50) NOT NULL COLLATE KLCODE,
    c_famiglia VARCHAR(50) NOT NULL DEFAULT '*' COLLATE KLCODE,
    c_modello VARCHAR(50) NOT NULL DEFAULT '*' COLLATE KLCODE,
    path_hsf VARCHAR(255),
    path_json VARCHAR(255),
    CONSTRAINT PK_articoli_disegni PRIMARY KEY (c_articolo, c_famiglia, c_modello)
);

-- Customers per brand: their shipping zone, own warehouse ("*" none) and the rounding of their
-- gross prices (kind 0 none, 1 half away from zero, 2 up, 3 truncate; at n_cifre_prezzo_lordo decimals).
CREATE TABLE clienti (
    c_nome INT NOT NULL,
    c_marchio VARCHAR(20) NOT NULL COLLATE KLCODE,
    c_zona_spedizione VARCHAR(20) NOT NULL DEFAULT '*' COLLATE KLCODE,
    c_magazzino_cliente VARCHAR(20) NOT NULL DEFAULT '*' COLLATE KLCODE,
    fg_arrotonda_prezzo_lordo INT NOT NULL DEFAULT 0,
    n_cifre_prezzo_lordo INT NOT NULL DEFAULT 0,
    CONSTRAINT PK_clienti PRIMARY KEY (c_nome, c_marchio)
);
