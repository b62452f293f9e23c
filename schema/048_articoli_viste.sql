-- Columns of the general data that only the article views read: the article's default
-- warehouse (where a lookup without a row of warehouse "*" looks), whether the article's
-- data are computed from its explosion (the general-data lookup) and its search group
-- (the article cache).
ALTER TABLE art_generali ADD COLUMN c_magazzino VARCHAR(50) COLLATE KLCODE;
ALTER TABLE art_generali ADD COLUMN fg_calcolo_da_esploso INT NOT NULL DEFAULT 0;
ALTER TABLE art_generali ADD COLUMN c_gruppo_ricerca VARCHAR(50) COLLATE KLCODE;
