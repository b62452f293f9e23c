-- The mandatory fields of the ERP's data-entry forms: per form, the fields in their order, each
-- with its kind (1 a field of the form's table, 2 a field of a custom table, 3 a custom field).

CREATE TABLE campi_obbligatori (
    c_form VARCHAR(50) NOT NULL COLLATE KLCODE,
    c_campo VARCHAR(128) NOT NULL COLLATE KLCODE,
    fg_tipo_campo INT NOT NULL DEFAULT 1,
    n_ordinamento INT NOT NULL DEFAULT 0,
    CONSTRAINT PK_campi_obbligatori PRIMARY KEY (c_form, c_campo, fg_tipo_campo)
);
GO
