-- Demo script variables: the weight and the shipping volume of an article, read by the
-- dressing and by the bill of materials through the context procedure of the schema.

INSERT INTO tab_variabile (c_variabile, ds_variabile, fg_tipo, valore_default) VALUES
    ('PESO_NETTO', 'Peso netto dell''articolo (kg)', 2, '0'),
    ('VOLUME_SPEDIZIONE', 'Volume di spedizione (m3)', 2, '0');
GO
INSERT INTO tab_variabile_contesto (c_variabile, fg_destinazione, fg_contesto, stored_variabili, formula) VALUES
    ('PESO_NETTO', 1, 0, 'kl_sp_variabili_articolo', 'ret = n_peso_netto'),
    ('PESO_NETTO', 0, 0, 'kl_sp_variabili_articolo', 'ret = n_peso_netto'),
    ('VOLUME_SPEDIZIONE', 1, 0, 'kl_sp_variabili_articolo',
     'ret = n_dim_1_spedizione * n_dim_2_spedizione * n_dim_3_spedizione / 1000000000');
GO
