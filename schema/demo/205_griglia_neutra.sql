-- The neutral variant grid of the components, which have no variants of their own: a caller that
-- builds the tree of a cabinet itself makes elements of its components (a door, the hardware kit),
-- and the graphic explosion reads the components' data through their grid.
INSERT INTO tab_griglia_varianti (c_griglia_variante, ds_griglia_variante, fg_costruzione_griglia,
                                  fg_griglia_neutra) VALUES
    ('*', 'Neutra: articoli senza varianti', 0, 1);
GO
