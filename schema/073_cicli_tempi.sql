-- Cycle times. tempo_lavorazione: the generic times of a time code for an operation, work
-- centre and resource ("*" for any); tempo_lavorazione_articolo: the article-specific times
-- by article, time grouping, sheet, family and model ("*" for any), dated versions (the
-- latest version valid at the explosion date counts), optionally restricted by a variant
-- rule and split into ranges [n_da, n_a] of the result of c_formula (-1, -1: any value).
CREATE TABLE tempo_lavorazione (
    c_tempo VARCHAR(20) NOT NULL COLLATE KLCODE,
    c_lavorazione VARCHAR(20) NOT NULL DEFAULT '*' COLLATE KLCODE,
    c_centro_lavoro VARCHAR(20) NOT NULL DEFAULT '*' COLLATE KLCODE,
    c_risorsa VARCHAR(20) NOT NULL DEFAULT '*' COLLATE KLCODE,
    ds_tempo VARCHAR(80),
    tempo_attrezzaggio FLOAT NOT NULL DEFAULT 0,
    tempo_setup FLOAT NOT NULL DEFAULT 0,
    tempo_macchina FLOAT NOT NULL DEFAULT 0,
    tempo_uomo FLOAT NOT NULL DEFAULT 0,
    n_addetti INT NOT NULL DEFAULT 0,
    n_qta_pezzi_per_tempo FLOAT NOT NULL DEFAULT 0,
    n_prezzo_lav_esterna FLOAT NOT NULL DEFAULT 0,
    fg_calcolo_tempi SMALLINT NOT NULL DEFAULT 0,
    CONSTRAINT PK_tempo_lavorazione PRIMARY KEY (c_tempo, c_lavorazione, c_centro_lavoro, c_risorsa)
);

CREATE TABLE tempo_lavorazione_articolo (
    c_tempo VARCHAR(20) NOT NULL COLLATE KLCODE,
    c_lavorazione VARCHAR(20) NOT NULL DEFAULT '*' COLLATE KLCODE,
    c_centro_lavoro VARCHAR(20) NOT NULL DEFAULT '*' COLLATE KLCODE,
    c_risorsa VARCHAR(20) NOT NULL DEFAULT '*' COLLATE KLCODE,
    c_raggr_art_tempo VARCHAR(20) NOT NULL DEFAULT '*' COLLATE KLCODE,
    c_articolo VARCHAR(50) NOT NULL DEFAULT '*' COLLATE KLCODE,
    c_scheda VARCHAR(50) NOT NULL DEFAULT '*' COLLATE KLCODE,
    c_famiglia VARCHAR(50) NOT NULL DEFAULT '*' COLLATE KLCODE,
    c_modello VARCHAR(50) NOT NULL DEFAULT '*' COLLATE KLCODE,
    fg_tipo_costruzione SMALLINT NOT NULL DEFAULT 0,
    n_inc_var_lav INT NOT NULL DEFAULT 0,
    dt_inizio_validita DATETIME NOT NULL,
    n_da FLOAT NOT NULL DEFAULT -1,
    n_a FLOAT NOT NULL DEFAULT -1,
    c_formula VARCHAR(20) NOT NULL DEFAULT '*' COLLATE KLCODE,
    tempo_attrezzaggio FLOAT NOT NULL DEFAULT 0,
    tempo_setup FLOAT NOT NULL DEFAULT 0,
    tempo_macchina FLOAT NOT NULL DEFAULT 0,
    tempo_uomo FLOAT NOT NULL DEFAULT 0,
    n_addetti INT NOT NULL DEFAULT 0,
    n_qta_pezzi_per_tempo FLOAT NOT NULL DEFAULT 0,
    n_prezzo_lav_esterna FLOAT NOT NULL DEFAULT 0,
    c_formula_att VARCHAR(20) NOT NULL DEFAULT '*' COLLATE KLCODE,
    c_formula_setup VARCHAR(20) NOT NULL DEFAULT '*' COLLATE KLCODE,
    c_formula_uomo VARCHAR(20) NOT NULL DEFAULT '*' COLLATE KLCODE,
    c_formula_macchina VARCHAR(20) NOT NULL DEFAULT '*' COLLATE KLCODE,
    c_raggr_lavorazione VARCHAR(20) NOT NULL DEFAULT '*' COLLATE KLCODE,
    CONSTRAINT PK_tempo_lavorazione_articolo PRIMARY KEY (c_tempo, c_lavorazione, c_centro_lavoro, c_risorsa,
        c_raggr_art_tempo, c_articolo, c_scheda, c_famiglia, c_modello, fg_tipo_costruzione, n_inc_var_lav,
        dt_inizio_validita, n_da, n_a)
);

-- Variant rules of article times: the atomic rows of a rule (any one may hold) and the
-- atoms of an atomic row (category, value of a category group, negation).
CREATE TABLE inc_varianti_lav_riga (
    n_inc INT NOT NULL,
    n_inc_atomica INT NOT NULL,
    CONSTRAINT PK_inc_varianti_lav_riga PRIMARY KEY (n_inc, n_inc_atomica)
);

CREATE TABLE inc_varianti_lav_atomi_riga (
    n_inc_atomica INT NOT NULL,
    c_categoria VARCHAR(20) NOT NULL COLLATE KLCODE,
    c_gruppo_categoria VARCHAR(20) NOT NULL DEFAULT '*' COLLATE KLCODE,
    c_valore VARCHAR(20) NOT NULL COLLATE KLCODE,
    fg_operatore_not SMALLINT NOT NULL DEFAULT 0,
    CONSTRAINT PK_inc_varianti_lav_atomi_riga PRIMARY KEY (n_inc_atomica, c_categoria, c_valore)
);
