-- Delivery dates: the working-day calendars of plants and shipping, and the dealers' lead-time
-- rules.

-- The days of a calendar code: working or not, with their standard and overtime hours.
CREATE TABLE calendari (
    c_calendario VARCHAR(20) NOT NULL COLLATE KLCODE,
    dt_calendario DATETIME NOT NULL,
    fg_lavorativo SMALLINT NOT NULL DEFAULT 0,
    n_ore_standard FLOAT NOT NULL DEFAULT 0,
    n_ore_straordinario FLOAT NOT NULL DEFAULT 0,
    CONSTRAINT PK_calendari PRIMARY KEY (c_calendario, dt_calendario)
);

-- Lead-time rules of the dealers' orders: an item of an order (article or alias, search group,
-- model, category, category group, value; "*" any) gets gg_lead_time working days of production;
-- the base rule (fg_tipo 1) with the highest n_ordinamento also gives the delivery weekday
-- gg_consegna (1 Monday .. 7 Sunday, 0 none), on or before the date when fg_anticipa is 1. Rows
-- with annullato set, or starting (dt_inizio) later, do not apply.
CREATE TABLE tab_lead_time_rivenditori (
    n_pk INT NOT NULL,
    dt_inizio DATETIME,
    n_ordinamento INT NOT NULL DEFAULT 0,
    c_articolo VARCHAR(50) NOT NULL DEFAULT '*' COLLATE KLCODE,
    c_modello VARCHAR(50) NOT NULL DEFAULT '*' COLLATE KLCODE,
    c_categoria VARCHAR(50) NOT NULL DEFAULT '*' COLLATE KLCODE,
    c_gruppo_categoria VARCHAR(50) NOT NULL DEFAULT '*' COLLATE KLCODE,
    c_valore VARCHAR(50) NOT NULL DEFAULT '*' COLLATE KLCODE,
    gg_lead_time INT NOT NULL DEFAULT 0,
    annullato SMALLINT NOT NULL DEFAULT 0,
    fg_tipo SMALLINT NOT NULL DEFAULT 0,
    fg_anticipa SMALLINT NOT NULL DEFAULT 0,
    c_gruppo_ricerca VARCHAR(50) NOT NULL DEFAULT '*' COLLATE KLCODE,
    gg_consegna SMALLINT NOT NULL DEFAULT 0,
    fg_da_definire SMALLINT NOT NULL DEFAULT 0,
    CONSTRAINT PK_tab_lead_time_rivenditori PRIMARY KEY (n_pk)
);
