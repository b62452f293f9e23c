-- Numerators: written by auxiliary transactions on the secondary connection,
-- so they live in the attached file "aux".

CREATE TABLE aux.tab_numeratori (
    c_numeratore VARCHAR(20) NOT NULL COLLATE KLCODE,
    annullato INT NOT NULL DEFAULT 0,
    ds_numeratore VARCHAR(100),
    ds_abbr_numeratore VARCHAR(20),
    fg_tipo_numeratore INT NOT NULL DEFAULT 1,
    fg_partenza_numeratore INT NOT NULL DEFAULT 1,
    fg_controllo_sequenza INT NOT NULL DEFAULT 0,
    c_documento INT NOT NULL DEFAULT 0,
    fg_default INT NOT NULL DEFAULT 1,
    CONSTRAINT PK_tab_numeratori PRIMARY KEY (c_numeratore)
);

CREATE TABLE aux.tab_numeratori_anni (
    c_numeratore VARCHAR(20) NOT NULL COLLATE KLCODE,
    n_anno INT NOT NULL,
    dt_ultimo_protocollo DATETIME,
    n_ultimo_protocollo INT NOT NULL DEFAULT 0,
    fg_anno_bloccato INT NOT NULL DEFAULT 0,
    CONSTRAINT PK_tab_numeratori_anni PRIMARY KEY (c_numeratore, n_anno),
    CONSTRAINT FK_tab_numeratori_anni_tab_numeratori FOREIGN KEY (c_numeratore) REFERENCES tab_numeratori (c_numeratore)
);
GO
