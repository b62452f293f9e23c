-- Plug-ins an installation registers for the named events of the system: a shared library
-- (its entry point named by nome_metodo) or a program (path ending in ".exe") run with the
-- parameter document, in n_ordinamento order within the event; only rows with fg_attivo = 1 run.

CREATE TABLE tab_gestione_plug_in (
    n_id INTEGER NOT NULL,
    n_ordinamento INTEGER NOT NULL DEFAULT 0,
    c_evento_plug_in VARCHAR(80) NOT NULL COLLATE KLCODE,
    path_file VARCHAR(255) NOT NULL,
    nome_metodo VARCHAR(80),
    fg_attivo SMALLINT NOT NULL DEFAULT 1,
    ds_plug_in VARCHAR(255),
    fg_unload_dll SMALLINT NOT NULL DEFAULT 0,
    fg_con_connessione SMALLINT NOT NULL DEFAULT 0,
    fg_tipo_operazione INTEGER NOT NULL DEFAULT 0,
    CONSTRAINT PK_tab_gestione_plug_in PRIMARY KEY (n_id)
);
CREATE INDEX IX_tab_gestione_plug_in_evento ON tab_gestione_plug_in (c_evento_plug_in, n_ordinamento);
