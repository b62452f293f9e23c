-- Demo delivery dates: the plants' production and shipping calendars, the kitchen customer 1001
-- of brand CD in shipping zone NORD, served by the kitchen warehouse MC01, and the dealers'
-- lead-time rules of the base cabinets.
--
-- The calendars run from 60 days before the day the demo database is built to two years after
-- it, so that the main job dates an order leaving today: Monday to Friday, except the national
-- holidays; production also closes for two weeks in August.

UPDATE tab_stabilimento SET c_calendario = 'PRODUZIONE', c_calendario_spedizione = 'SPEDIZIONE';
GO

WITH RECURSIVE giorni(g) AS (
    SELECT date('now', '-60 days')
    UNION ALL
    SELECT date(g, '+1 day') FROM giorni WHERE g < date('now', '+730 days')
),
tipi(g, festivo, chiusura) AS (
    SELECT g,
           strftime('%w', g) IN ('0', '6')
               OR strftime('%m-%d', g) IN ('01-01', '01-06', '04-25', '05-01', '06-02', '08-15', '11-01',
                                           '12-08', '12-25', '12-26'),
           strftime('%m-%d', g) BETWEEN '08-08' AND '08-21'
    FROM giorni
)
INSERT INTO calendari (c_calendario, dt_calendario, fg_lavorativo, n_ore_standard, n_ore_straordinario)
SELECT 'PRODUZIONE', g || ' 00:00:00.000', CASE WHEN festivo OR chiusura THEN 0 ELSE 1 END,
       CASE WHEN festivo OR chiusura THEN 0 ELSE 8 END, CASE WHEN festivo OR chiusura THEN 0 ELSE 2 END
FROM tipi
UNION ALL
SELECT 'SPEDIZIONE', g || ' 00:00:00.000', CASE WHEN festivo THEN 0 ELSE 1 END,
       CASE WHEN festivo THEN 0 ELSE 8 END, 0
FROM tipi;
GO

INSERT INTO tab_aree_spedizioni (c_area_spedizione, ds_area_spedizione, c_magazzino_spedizione) VALUES
    ('AREA_NORD', 'Italia settentrionale', 'MC01');
GO
INSERT INTO tab_percorsi (c_percorso, ds_percorso, c_area_spedizione, c_magazzino_spedizione) VALUES
    ('NORD_1', 'Giro Lombardia e Piemonte', 'AREA_NORD', '*');
GO
INSERT INTO zone_percorsi (c_zona_spedizione, c_percorso, dt_inizio_validita) VALUES
    ('NORD', 'NORD_1', '2020-01-01 00:00:00.000');
GO

INSERT INTO clienti (c_nome, c_marchio, c_zona_spedizione, c_magazzino_cliente) VALUES
    (1001, 'CD', 'NORD', '*');
GO

-- Every cabinet is made in 10 working days and delivered on Thursday; a walnut door takes 15
-- (the higher n_ordinamento wins); the 128 mm bar handle adds 2 days, a graphite carcass 3.
INSERT INTO tab_lead_time_rivenditori (n_pk, n_ordinamento, c_articolo, c_categoria, c_gruppo_categoria,
                                       c_valore, gg_lead_time, fg_tipo, gg_consegna) VALUES
    (1, 1, '*', '*', '*', '*', 10, 1, 4),
    (2, 5, '*', 'FIN_ANTA', '*', 'NOCE', 15, 1, 4),
    (3, 0, '*', 'MANIGLIA', '*', 'B128', 2, 2, 0),
    (4, 0, '*', 'FIN_CASSA', '*', 'GRAFITE', 3, 2, 0);
GO
