-- Numbering procedures, run on the secondary connection.
-- The year row of the numerator is incremented unless it is blocked; the
-- in-out parameters take the row's values. Without a row for the year they keep
-- what the caller sent (esiste_anno -1: the caller creates the year).

-- @procedure w9_sp_get_ultimo_numero
-- @params @c_numeratore varchar(20), @n_anno int, @n_ultimo_protocollo int OUTPUT, @esiste_anno int OUTPUT, @fg_anno_bloccato int OUTPUT
UPDATE tab_numeratori_anni
   SET n_ultimo_protocollo = n_ultimo_protocollo + 1,
       dt_ultimo_protocollo = substr(getdate(), 1, 10) || ' 00:00:00.000'
 WHERE c_numeratore = :c_numeratore AND n_anno = :n_anno AND fg_anno_bloccato <> 1;
SELECT n_ultimo_protocollo, 1 AS esiste_anno, fg_anno_bloccato
  FROM tab_numeratori_anni
 WHERE c_numeratore = :c_numeratore AND n_anno = :n_anno
GO

-- The custom numbering procedure of an installation; the standard numbering
-- until an installation replaces it.
-- @procedure vk_sp_get_ultimo_numero_pers
-- @params @c_numeratore varchar(20), @n_anno int, @n_ultimo_protocollo int OUTPUT, @esiste_anno int OUTPUT, @fg_anno_bloccato int OUTPUT
UPDATE tab_numeratori_anni
   SET n_ultimo_protocollo = n_ultimo_protocollo + 1,
       dt_ultimo_protocollo = substr(getdate(), 1, 10) || ' 00:00:00.000'
 WHERE c_numeratore = :c_numeratore AND n_anno = :n_anno AND fg_anno_bloccato <> 1;
SELECT n_ultimo_protocollo, 1 AS esiste_anno, fg_anno_bloccato
  FROM tab_numeratori_anni
 WHERE c_numeratore = :c_numeratore AND n_anno = :n_anno
GO
