-- What the configurator reads of the catalogue besides the dressing: the articles of a
-- price list with the families and models they are open under, the print rules of
-- categories, values and articles on documents and report files, and the data of sinks,
-- handles and cooktops attached to a value.

-- The articles of a price list per family and model ("*" any), the time they are on sale,
-- and the number of the family/model rule that widens or narrows them (0 none).
CREATE TABLE delta_punti_testa (
    c_listino VARCHAR(20) NOT NULL COLLATE KLCODE,
    c_articolo VARCHAR(50) NOT NULL COLLATE KLCODE,
    c_famiglia VARCHAR(50) NOT NULL DEFAULT '*' COLLATE KLCODE,
    c_modello VARCHAR(50) NOT NULL DEFAULT '*' COLLATE KLCODE,
    fg_fuori_linea_commerciale SMALLINT NOT NULL DEFAULT 0,
    dt_fuori_linea DATETIME,
    dt_in_linea DATETIME,
    fg_in_catalogo SMALLINT NOT NULL DEFAULT 1,
    n_inc_esc_fam_mod INT NOT NULL DEFAULT 0,
    CONSTRAINT PK_delta_punti_testa PRIMARY KEY (c_listino, c_articolo, c_famiglia, c_modello)
);

-- The families and models of a family/model rule of the price lists.
CREATE TABLE delta_punti_fam_mod_riga (
    n_inc_esc_fam_mod INT NOT NULL,
    c_famiglia VARCHAR(50) NOT NULL COLLATE KLCODE,
    c_modello VARCHAR(50) NOT NULL COLLATE KLCODE,
    fg_fuori_linea_commerciale SMALLINT NOT NULL DEFAULT 0,
    dt_fuori_linea DATETIME,
    dt_in_linea DATETIME,
    fg_in_catalogo SMALLINT NOT NULL DEFAULT 1,
    CONSTRAINT PK_delta_punti_fam_mod_riga PRIMARY KEY (n_inc_esc_fam_mod, c_famiglia, c_modello)
);

-- ---- print rules
-- Document 99999 stands for every document; "*" for any article, model, category, group
-- or value.

-- The older rules: a row means the category (or the value) is printed on the document.
CREATE TABLE categorie_documenti (
    c_documento INT NOT NULL,
    c_categoria VARCHAR(20) NOT NULL COLLATE KLCODE,
    c_articolo VARCHAR(50) NOT NULL DEFAULT '*' COLLATE KLCODE,
    CONSTRAINT PK_categorie_documenti PRIMARY KEY (c_documento, c_categoria, c_articolo)
);

CREATE TABLE documenti_valori (
    c_documento INT NOT NULL,
    c_modello VARCHAR(50) NOT NULL DEFAULT '*' COLLATE KLCODE,
    c_categoria VARCHAR(20) NOT NULL DEFAULT '*' COLLATE KLCODE,
    c_gruppo_categoria VARCHAR(20) NOT NULL DEFAULT '*' COLLATE KLCODE,
    c_valore VARCHAR(20) NOT NULL DEFAULT '*' COLLATE KLCODE,
    c_articolo VARCHAR(50) NOT NULL DEFAULT '*' COLLATE KLCODE,
    CONSTRAINT PK_documenti_valori PRIMARY KEY (c_documento, c_modello, c_categoria, c_gruppo_categoria,
                                                c_valore, c_articolo)
);

-- The documents a report file prints.
CREATE TABLE tab_legame_doc_rpt (
    c_documento INT NOT NULL,
    nome_file_rpt VARCHAR(255) NOT NULL COLLATE KLCODE,
    CONSTRAINT PK_tab_legame_doc_rpt PRIMARY KEY (c_documento, nome_file_rpt)
);

-- The rules by report file: a head says whether a category (n_tipo 0) or a value is printed
-- and with which text style; its rows say for which documents, articles, families, models
-- and grids. The head of the highest kind and then priority decides.
CREATE TABLE varianti_documenti_regola_testa (
    n_id INT NOT NULL,
    c_categoria VARCHAR(20) NOT NULL DEFAULT '*' COLLATE KLCODE,
    c_gruppo_categoria VARCHAR(20) NOT NULL DEFAULT '*' COLLATE KLCODE,
    c_valore VARCHAR(20) NOT NULL DEFAULT '*' COLLATE KLCODE,
    n_tipo INT NOT NULL DEFAULT 0,
    n_priorita INT NOT NULL DEFAULT 0,
    fg_includi SMALLINT NOT NULL DEFAULT 1,
    fg_includi_allestimento SMALLINT NOT NULL DEFAULT 1,
    fg_grassetto SMALLINT NOT NULL DEFAULT 0,
    fg_corsivo SMALLINT NOT NULL DEFAULT 0,
    fg_sottolineato SMALLINT NOT NULL DEFAULT 0,
    fg_ombreggiatura SMALLINT NOT NULL DEFAULT 0,
    fg_riquadro SMALLINT NOT NULL DEFAULT 0,
    n_pti_testo INT NOT NULL DEFAULT 0,
    fg_oggetto_grafico SMALLINT NOT NULL DEFAULT 0,
    colore_sfondo_r INT NOT NULL DEFAULT 255,
    colore_sfondo_g INT NOT NULL DEFAULT 255,
    colore_sfondo_b INT NOT NULL DEFAULT 255,
    colore_testo_r INT NOT NULL DEFAULT 0,
    colore_testo_g INT NOT NULL DEFAULT 0,
    colore_testo_b INT NOT NULL DEFAULT 0,
    fg_includi_riga_se_allest SMALLINT NOT NULL DEFAULT 0,
    c_categoria_allestimento VARCHAR(20) NOT NULL DEFAULT '*' COLLATE KLCODE,
    fg_testo_valore SMALLINT NOT NULL DEFAULT 0,
    fg_tipo_validita_riga SMALLINT NOT NULL DEFAULT 0,
    fg_includi_riga_se_padre SMALLINT NOT NULL DEFAULT 0,
    CONSTRAINT PK_varianti_documenti_regola_testa PRIMARY KEY (n_id)
);

CREATE TABLE varianti_documenti_regola_riga (
    n_id INT NOT NULL,
    c_documento INT NOT NULL,
    c_famiglia VARCHAR(50) NOT NULL DEFAULT '*' COLLATE KLCODE,
    c_modello VARCHAR(50) NOT NULL DEFAULT '*' COLLATE KLCODE,
    c_articolo VARCHAR(50) NOT NULL DEFAULT '*' COLLATE KLCODE,
    c_griglia_varianti VARCHAR(20) NOT NULL DEFAULT '*' COLLATE KLCODE,
    CONSTRAINT PK_varianti_documenti_regola_riga PRIMARY KEY (n_id, c_documento, c_famiglia, c_modello,
                                                              c_articolo, c_griglia_varianti)
);

CREATE TABLE articoli_documenti_regola_testa (
    n_id INT NOT NULL,
    c_articolo VARCHAR(50) NOT NULL DEFAULT '*' COLLATE KLCODE,
    n_priorita INT NOT NULL DEFAULT 0,
    fg_includi SMALLINT NOT NULL DEFAULT 1,
    fg_tipo_validita_riga SMALLINT NOT NULL DEFAULT 0,
    CONSTRAINT PK_articoli_documenti_regola_testa PRIMARY KEY (n_id)
);

CREATE TABLE articoli_documenti_regola_riga (
    n_id INT NOT NULL,
    c_documento INT NOT NULL,
    c_famiglia VARCHAR(50) NOT NULL DEFAULT '*' COLLATE KLCODE,
    c_modello VARCHAR(50) NOT NULL DEFAULT '*' COLLATE KLCODE,
    c_griglia_varianti VARCHAR(20) NOT NULL DEFAULT '*' COLLATE KLCODE,
    CONSTRAINT PK_articoli_documenti_regola_riga PRIMARY KEY (n_id, c_documento, c_famiglia, c_modello,
                                                              c_griglia_varianti)
);

-- ---- data attached to a value (the sink's own data are in valori_dati_ulteriori)

-- Cut-out shapes of sinks.
CREATE TABLE vdu_lavabo_forma_scasso (
    c_forma_scasso VARCHAR(20) NOT NULL COLLATE KLCODE,
    ANGOLORUB FLOAT, FORORUBTIPO INT, LARGFORO FLOAT, PROFFORO FLOAT, RIENINCFORO FLOAT,
    RIENTLATFOR FLOAT, TPFOROINC INT, QUOTACENTRALE FLOAT, VASCA INT,
    FileImmagineStampa VARCHAR(255),
    RAGGIOINT FLOAT, RAGGIOEST FLOAT,
    CONSTRAINT PK_vdu_lavabo_forma_scasso PRIMARY KEY (c_forma_scasso)
);

-- Positions of a sink on the worktop and of its tap, per rule and key.
CREATE TABLE vdu_lavabo_posizione (
    c_gruppo_categoria VARCHAR(20) NOT NULL COLLATE KLCODE,
    c_valore VARCHAR(20) NOT NULL COLLATE KLCODE,
    CHIAVE VARCHAR(50) NOT NULL DEFAULT '*' COLLATE KLCODE,
    REGOLA VARCHAR(255),
    Z_MIN_TOP FLOAT, Z_MAX_TOP FLOAT,
    FORORUBLAT1 FLOAT, FORORUBLAT2 FLOAT, FORORUBLAT3 FLOAT, FORORUBRET1 FLOAT, FORORUBRET2 FLOAT,
    RIENLAVAB FLOAT, POSLAV INT, POS3STAFPFS INT, ANGOLORUB FLOAT, FORORUBTIPO INT, POSRUB INT,
    POS_X_RUBLAT FLOAT, POS_Y_RUBLAT FLOAT, POS_Z_RUBLAT FLOAT,
    CONSTRAINT PK_vdu_lavabo_posizione PRIMARY KEY (c_gruppo_categoria, c_valore, CHIAVE)
);

-- The shape of a handle for each value of a step category, with up to three materials.
CREATE TABLE vdu_maniglia_forma (
    c_gruppo_categoria VARCHAR(20) NOT NULL COLLATE KLCODE,
    c_valore VARCHAR(20) NOT NULL COLLATE KLCODE,
    c_gruppo_categoria_passo VARCHAR(20) NOT NULL DEFAULT '*' COLLATE KLCODE,
    c_valore_passo VARCHAR(20) NOT NULL DEFAULT '*' COLLATE KLCODE,
    chiave VARCHAR(50) NOT NULL DEFAULT '*' COLLATE KLCODE,
    X FLOAT, Y FLOAT, Z FLOAT,
    SAT1 VARCHAR(255), n_R1 INT, n_G1 INT, n_B1 INT, texture1 VARCHAR(255), materiale1 VARCHAR(50),
    SAT2 VARCHAR(255), n_R2 INT, n_G2 INT, n_B2 INT, texture2 VARCHAR(255), materiale2 VARCHAR(50),
    SAT3 VARCHAR(255), n_R3 INT, n_G3 INT, n_B3 INT, texture3 VARCHAR(255), materiale3 VARCHAR(50),
    pers VARCHAR(255),
    CONSTRAINT PK_vdu_maniglia_forma PRIMARY KEY (c_gruppo_categoria, c_valore, c_gruppo_categoria_passo,
                                                  c_valore_passo, chiave)
);

-- Groups of models.
CREATE TABLE raggruppamenti_modelli (
    c_gruppo_modelli VARCHAR(20) NOT NULL COLLATE KLCODE,
    c_modello VARCHAR(50) NOT NULL COLLATE KLCODE,
    CONSTRAINT PK_raggruppamenti_modelli PRIMARY KEY (c_gruppo_modelli, c_modello)
);

-- Positions of a handle: a row of model group "*" holds for its own family and model, a row
-- of a model group for every model of the group.
CREATE TABLE vdu_maniglia_posizione (
    c_gruppo_categoria VARCHAR(20) NOT NULL COLLATE KLCODE,
    c_valore VARCHAR(20) NOT NULL COLLATE KLCODE,
    c_gruppo_modelli VARCHAR(20) NOT NULL DEFAULT '*' COLLATE KLCODE,
    c_famiglia VARCHAR(50) NOT NULL DEFAULT '*' COLLATE KLCODE,
    c_modello VARCHAR(50) NOT NULL DEFAULT '*' COLLATE KLCODE,
    c_gruppo_categoria_orientamento VARCHAR(20) NOT NULL DEFAULT '*' COLLATE KLCODE,
    c_valore_orientamento VARCHAR(20) NOT NULL DEFAULT '*' COLLATE KLCODE,
    c_gruppo_categoria_posizione VARCHAR(20) NOT NULL DEFAULT '*' COLLATE KLCODE,
    c_valore_posizione VARCHAR(20) NOT NULL DEFAULT '*' COLLATE KLCODE,
    c_radice VARCHAR(50) NOT NULL DEFAULT '*' COLLATE KLCODE,
    chiave VARCHAR(50) NOT NULL DEFAULT '*' COLLATE KLCODE,
    DX_Man FLOAT, DY_Man FLOAT,
    pers VARCHAR(255),
    orientamento INT,
    n_ordinamento INT NOT NULL DEFAULT 0,
    posizione INT,
    CONSTRAINT PK_vdu_maniglia_posizione PRIMARY KEY (c_gruppo_categoria, c_valore, c_gruppo_modelli,
                                                      c_famiglia, c_modello, c_gruppo_categoria_orientamento,
                                                      c_valore_orientamento, c_gruppo_categoria_posizione,
                                                      c_valore_posizione, c_radice, chiave)
);

-- Hood preparations of cooktops.
CREATE TABLE vdu_predisposizione_cappa (
    c_predisposizione_cappa VARCHAR(20) NOT NULL COLLATE KLCODE,
    ds_predisposizione_cappa VARCHAR(80),
    CONSTRAINT PK_vdu_predisposizione_cappa PRIMARY KEY (c_predisposizione_cappa)
);

-- A cooktop: sizes of top, cut-out, basin and box, hooks, gas and power connections.
CREATE TABLE vdu_piano_cottura (
    c_gruppo_categoria VARCHAR(20) NOT NULL COLLATE KLCODE,
    c_valore VARCHAR(20) NOT NULL COLLATE KLCODE,
    n_larghezza FLOAT, n_profondita FLOAT, n_altezza_bordo FLOAT,
    n_larghezza_foro FLOAT, n_profondita_foro FLOAT, n_raggio_foro FLOAT,
    n_larghezza_invaso FLOAT, n_profondita_invaso FLOAT, n_altezza_invaso FLOAT,
    n_rientro_laterale_invaso FLOAT, n_y_fronte_invaso FLOAT,
    n_larghezza_scatola FLOAT, n_profondita_scatola FLOAT, n_altezza_scatola FLOAT,
    n_rientro_laterale_scatola FLOAT, n_y_fronte_scatola FLOAT,
    fg_ganci_laterali SMALLINT NOT NULL DEFAULT 0,
    fg_ganci_frontali SMALLINT NOT NULL DEFAULT 0,
    posizione_pipetta_gas VARCHAR(20),
    n_posizione_pipetta_gas_x FLOAT, n_posizione_pipetta_gas_y FLOAT, n_posizione_pipetta_gas_z FLOAT,
    n_posizione_cavo_elettrico_x FLOAT,
    tipologia_foro VARCHAR(20),
    codice_cam VARCHAR(50),
    n_altezza_areazione FLOAT,
    coperchio SMALLINT NOT NULL DEFAULT 0,
    fg_attivo SMALLINT NOT NULL DEFAULT 1,
    c_predisposizione_cappa VARCHAR(20) COLLATE KLCODE,
    CONSTRAINT PK_vdu_piano_cottura PRIMARY KEY (c_gruppo_categoria, c_valore)
);
