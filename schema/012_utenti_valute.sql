-- Per-user settings, companies, customised columns, currencies and exchange rates.

ALTER TABLE tab_utenti ADD COLUMN path_pdf_temporanei VARCHAR(255);
ALTER TABLE tab_utenti ADD COLUMN riga_comando_stampa_pdf VARCHAR(255);
ALTER TABLE tab_utenti ADD COLUMN riga_comando_stampa_pdf_batch VARCHAR(255);
ALTER TABLE tab_utenti ADD COLUMN fg_import_automatico_ord_gra SMALLINT NOT NULL DEFAULT 0;
ALTER TABLE tab_utenti ADD COLUMN c_agente_ut VARCHAR(20) COLLATE KLCODE;
ALTER TABLE tab_utenti ADD COLUMN fg_controllo_attivita SMALLINT NOT NULL DEFAULT 0;
ALTER TABLE tab_utenti ADD COLUMN n_timer_controllo_attivita INT NOT NULL DEFAULT 0;
ALTER TABLE tab_utenti ADD COLUMN fg_layout_righe_oc SMALLINT NOT NULL DEFAULT 0;
ALTER TABLE tab_utenti ADD COLUMN fg_stato_minimo_dettaglio_righe SMALLINT;
ALTER TABLE tab_utenti ADD COLUMN fg_layout_modificabile_righe SMALLINT NOT NULL DEFAULT 0;
ALTER TABLE tab_utenti ADD COLUMN c_agente_vecchio VARCHAR(20) COLLATE KLCODE;
ALTER TABLE tab_utenti ADD COLUMN fg_solo_ditta_login SMALLINT NOT NULL DEFAULT 0;

CREATE TABLE ditte (
    c_ditta INT NOT NULL,
    ds_ditta VARCHAR(100),
    annullato SMALLINT NOT NULL DEFAULT 0,
    colore_ditta_rgb INT,
    sigla_sped_ditta VARCHAR(10),
    c_magazzino_principale VARCHAR(20) COLLATE KLCODE,
    CONSTRAINT PK_ditte PRIMARY KEY (c_ditta)
);

CREATE TABLE tab_utenti_ditte (
    c_utente VARCHAR(20) NOT NULL COLLATE KLCODE,
    c_ditta INT NOT NULL,
    CONSTRAINT PK_tab_utenti_ditte PRIMARY KEY (c_utente, c_ditta),
    CONSTRAINT FK_tab_utenti_ditte_tab_utenti FOREIGN KEY (c_utente) REFERENCES tab_utenti (c_utente),
    CONSTRAINT FK_tab_utenti_ditte_ditte FOREIGN KEY (c_ditta) REFERENCES ditte (c_ditta)
);

CREATE TABLE customize_form_array (
    nome_campo_db VARCHAR(100) NOT NULL COLLATE KLCODE,
    c_form VARCHAR(100) NOT NULL COLLATE KLCODE,
    elenco_utenti VARCHAR(1000),
    elenco_valori_esclusi VARCHAR(1000),
    CONSTRAINT PK_customize_form_array PRIMARY KEY (c_form, nome_campo_db)
);

-- fg_tipo_valuta: 1 quoted against the euro, 2 and 3 quoted directly.
CREATE TABLE tab_valute (
    c_valuta VARCHAR(5) NOT NULL COLLATE KLCODE,
    ds_valuta VARCHAR(50),
    fg_tipo_valuta SMALLINT NOT NULL DEFAULT 1,
    fg_divisa_gestita_con_decimali SMALLINT NOT NULL DEFAULT 2,
    CONSTRAINT PK_tab_valute PRIMARY KEY (c_valuta)
);

-- Rate of c_valuta against c_valuta_riferimento on a day.
CREATE TABLE tab_cambi_giornalieri (
    c_valuta VARCHAR(5) NOT NULL COLLATE KLCODE,
    c_valuta_riferimento VARCHAR(5) NOT NULL COLLATE KLCODE,
    dt_cambio DATETIME NOT NULL,
    im_cambio_del_giorno FLOAT NOT NULL DEFAULT 0,
    CONSTRAINT PK_tab_cambi_giornalieri PRIMARY KEY (c_valuta, c_valuta_riferimento, dt_cambio),
    CONSTRAINT FK_tab_cambi_giornalieri_tab_valute FOREIGN KEY (c_valuta) REFERENCES tab_valute (c_valuta)
);

-- Pairs of currencies with a daily rate, c_valuta1 as reference.
CREATE TABLE tab_cambi_tra_valute (
    c_valuta1 VARCHAR(5) NOT NULL COLLATE KLCODE,
    c_valuta2 VARCHAR(5) NOT NULL COLLATE KLCODE,
    CONSTRAINT PK_tab_cambi_tra_valute PRIMARY KEY (c_valuta1, c_valuta2)
);
GO
