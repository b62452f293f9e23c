-- Procedures of the order-history and planning (MRP) side that the stored-procedure
-- holder declares with their parameters. The order and planning tables they update
-- are not part of this schema yet: until they are, each runs and changes nothing.

-- @procedure w9_sp_agg_storico_ordcli
-- @params @n_anno int, @c_numeratore varchar(20), @n_ordine int, @fg_solo_canc int
SELECT 0 AS RETURN_VALUE
GO

-- @procedure w9_sp_upd_piano_qta_collo
-- @params @fg_tipo int, @n_anno int, @c_numeratore varchar(20), @n_ordine int, @n_riga int, @n_progressivo int, @n_progressivo_materia int, @c_collo varchar(50), @c_alias_distinta varchar(50), @n_sequenza_esploso int, @n_qta float
SELECT 0 AS RETURN_VALUE
GO

-- @procedure w9_sp_impegni_per_data_fb
-- @params @c_articolo varchar(50), @c_scheda varchar(50), @c_magazzino varchar(50), @c_ditta int, @fg_secondaria int
SELECT 0 AS RETURN_VALUE
GO

-- @procedure w9_sp_upd_piano_data
-- @params @n_anno int, @c_numeratore varchar(20), @n_ordine int, @n_riga int, @n_progressivo int, @n_progressivo_materia int, @n_progressivo_mrp int, @dt_fabbisogno datetime, @dt_inizio_fabbisogno datetime
SELECT 0 AS RETURN_VALUE
GO

-- @procedure w9_sp_upd_piano_qta_allocata
-- @params @n_anno int, @c_numeratore varchar(20), @n_ordine int, @n_riga int, @n_progressivo int, @n_progressivo_materia int, @n_progressivo_mrp int, @n_qta_allocata float, @fg_stato_proposta int
SELECT 0 AS RETURN_VALUE
GO
