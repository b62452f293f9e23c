-- Installation data, company parameters, users, message texts, trace switches.

CREATE TABLE versioni (
    c_main INT NOT NULL,
    c_minor INT NOT NULL,
    c_maint INT NOT NULL,
    c_build INT NOT NULL,
    cliente VARCHAR(20) COLLATE KLCODE,
    fg_tipo_db INT NOT NULL DEFAULT 0,
    server_db_prova_rif VARCHAR(128),
    db_prova_rif VARCHAR(128),
    server_db_archiviazione_rif VARCHAR(128),
    db_archiviazione_rif VARCHAR(128),
    server_db_ufficiale_rif VARCHAR(128),
    db_ufficiale_rif VARCHAR(128),
    dt_aggiornamento DATETIME DEFAULT (getdate()),
    CONSTRAINT PK_versioni PRIMARY KEY (c_main, c_minor, c_maint, c_build)
);

CREATE TABLE tab_valori_aziendali (
    c_gruppo_utenti VARCHAR(20) NOT NULL COLLATE KLCODE,
    c_programma VARCHAR(50) NOT NULL COLLATE KLCODE,
    dato VARCHAR(100) NOT NULL COLLATE KLCODE,
    valore VARCHAR(255),
    ds_valore VARCHAR(255),
    CONSTRAINT PK_tab_valori_aziendali PRIMARY KEY (c_gruppo_utenti, c_programma, dato)
);

CREATE TABLE tab_utenti (
    c_utente VARCHAR(20) NOT NULL COLLATE KLCODE,
    ds_utente VARCHAR(100),
    c_lingua VARCHAR(5) COLLATE KLCODE,
    c_gruppo_utenti VARCHAR(20) COLLATE KLCODE,
    CONSTRAINT PK_tab_utenti PRIMARY KEY (c_utente)
);

CREATE TABLE tab_utenti_abilitazioni (
    c_utente VARCHAR(20) NOT NULL COLLATE KLCODE,
    c_gruppo_utenti VARCHAR(20) NOT NULL COLLATE KLCODE,
    CONSTRAINT PK_tab_utenti_abilitazioni PRIMARY KEY (c_utente, c_gruppo_utenti),
    CONSTRAINT FK_tab_utenti_abilitazioni_tab_utenti FOREIGN KEY (c_utente) REFERENCES tab_utenti (c_utente)
);

CREATE TABLE tab_messaggi (
    c_lingua VARCHAR(5) NOT NULL COLLATE KLCODE,
    c_messaggio INT NOT NULL,
    ds_messaggio TEXT,
    CONSTRAINT PK_tab_messaggi PRIMARY KEY (c_lingua, c_messaggio)
);

CREATE TABLE settaggio_log (
    utente_log VARCHAR(20) NOT NULL COLLATE KLCODE,
    argomento VARCHAR(50) NOT NULL COLLATE KLCODE,
    classe VARCHAR(50) NOT NULL COLLATE KLCODE,
    CONSTRAINT PK_settaggio_log PRIMARY KEY (utente_log, argomento, classe)
);
GO
