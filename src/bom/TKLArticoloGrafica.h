#pragma once
// The article data the graphic explosion reads for a whole list of articles at once: the
// general data, the managed data and the shipping data of every listed article are read by
// one query each (LoadListArticoli), then each lookup (CercaArticoloLista) only positions the
// rows read on the article of the lookup keys and copies them into the result fields.
//
// Article codes go into the statements as literals, each in apostrophes with its own
// apostrophes doubled, so no code can change what a statement does. (A list may hold more
// codes than a statement may take parameters.)
#include "core/TObjectW9.h"
#include "core/tstringlistW9.h"

#include <memory>
#include <string>

class TKLArticoliBase;
class TKLListaSchedaTecnicaCategorie;

// Result fields, X(kind, field, column): S text, I integer, D number.
#define KL_ARTICOLO_GRAFICA_GENERALI(X)                                                                      \
    X(S, c_griglia_varianti, "c_griglia_varianti")                                                           \
    X(I, fg_costruzione_griglia, "fg_costruzione_griglia")                                                   \
    X(S, ds_estesa, "ds_estesa")                                                                             \
    X(S, ds_aggiuntiva, "ds_aggiuntiva")                                                                     \
    X(S, c_magazzino, "c_magazzino")                                                                         \
    X(I, fg_calcolo_prezzo_vendita, "fg_calcolo_prezzo_vendita")                                             \
    X(I, fg_articolo_phantom, "fg_articolo_phantom")                                                         \
    X(I, annullato, "annullato")                                                                             \
    X(I, fg_multilivello, "fg_multilivello")                                                                 \
    X(I, fg_riga_ordine_in_esploso, "fg_riga_ordine_in_esploso")                                             \
    X(S, c_tipologia_articolo, "c_tipologia_articolo")                                                       \
    X(S, c_categoria_preferenziale, "c_categoria_preferenziale")                                             \
    X(S, c_categoria_preferenziale_1, "c_categoria_preferenziale_1")                                         \
    X(S, c_radice, "radice")
#define KL_ARTICOLO_GRAFICA_GESTIONALI(X)                                                                    \
    X(I, fg_flagvisibile, "fg_flagvisibile")                                                                 \
    X(I, fg_flaggrafica, "fg_flaggrafica")                                                                   \
    X(I, fg_tipoarticologr, "fg_tipoarticologr")                                                             \
    X(I, fg_articoloamisura, "fg_articoloamisura")                                                           \
    X(I, fg_flag2, "fg_flag2")                                                                               \
    X(S, c_cneutrodoppiolato, "c_cneutrodoppiolato")                                                         \
    X(S, cod_alternativo, "cod_alternativo")                                                                 \
    X(S, c_oggettotipo, "c_oggettotipo")                                                                     \
    X(S, c_tipologia, "c_tipologia")                                                                         \
    X(S, c_strato, "c_strato")                                                                               \
    X(S, oggettitipoaltern, "oggettitipoaltern")                                                             \
    X(S, ds_aggiuntiva_gestionale, "ds_aggiuntiva_gestionale")                                               \
    X(I, fg_primo_gestito_montaggio, "fg_primo_gestito_montaggio")                                           \
    X(S, c_um_tecnica, "c_um_tecnica")                                                                       \
    X(S, c_um_dimensioni, "c_um_dimensioni")                                                                 \
    X(S, c_fattore_conversione, "c_fattore_conversione")                                                     \
    X(S, c_sigla_dim1, "SDim1Gs")                                                                            \
    X(S, c_sigla_dim2, "SDim2Gs")                                                                            \
    X(S, c_sigla_dim3, "SDim3Gs")                                                                            \
    X(I, fg_dim_obbligatoria1, "fg_dim_obbligatoria1")                                                       \
    X(I, fg_dim_obbligatoria2, "fg_dim_obbligatoria2")                                                       \
    X(I, fg_dim_obbligatoria3, "fg_dim_obbligatoria3")                                                       \
    X(D, n_dim1, "n_dim1")                                                                                   \
    X(D, n_dim2, "n_dim2")                                                                                   \
    X(D, n_dim3, "n_dim3")                                                                                   \
    X(S, c_centro_lavoro, "c_centro_lavoro")                                                                 \
    X(I, fg_provenienza_preferenziale, "fg_provenienza_preferenziale")                                       \
    X(D, pc_sfrido, "pc_sfrido")                                                                             \
    X(I, fg_coord_spaziale_1, "fg_coord_spaziale_1")                                                         \
    X(I, fg_coord_spaziale_2, "fg_coord_spaziale_2")                                                         \
    X(I, fg_coord_spaziale_3, "fg_coord_spaziale_3")                                                         \
    X(S, c_distinta_riferimento, "c_distinta_riferimento")                                                   \
    X(I, fg_distinta_riferimento, "fg_distinta_riferimento")                                                 \
    X(S, c_scheda_distinta, "c_scheda_distinta")                                                             \
    X(D, n_dim1_min, "n_dim1_min")                                                                           \
    X(D, n_dim2_min, "n_dim2_min")                                                                           \
    X(D, n_dim3_min, "n_dim3_min")                                                                           \
    X(D, n_dim1_max, "n_dim1_max")                                                                           \
    X(D, n_dim2_max, "n_dim2_max")                                                                           \
    X(D, n_dim3_max, "n_dim3_max")                                                                           \
    X(D, n_passo_taglio, "n_passo_taglio")                                                                   \
    X(I, fg_db_opzioni, "fg_db_opzioni")                                                                     \
    X(I, fg_blatovista2, "fg_blatovista2")                                                                   \
    X(I, fg_grafismosupadre, "fg_grafismosupadre")                                                           \
    X(D, n_lunghezzadente, "n_lunghezzadente")                                                               \
    X(D, n_divisoreqta, "n_divisoreqta")                                                                     \
    X(S, c_morfologia, "c_morfologia")                                                                       \
    X(D, n_c_lung, "n_c_lung")                                                                               \
    X(D, n_c_larg, "n_c_larg")                                                                               \
    X(D, n_c_prof, "n_c_prof")                                                                               \
    X(D, n_corrx, "n_corrx")                                                                                 \
    X(D, n_corry, "n_corry")                                                                                 \
    X(D, n_corrz, "n_corrz")                                                                                 \
    X(D, n_snapcorrx, "n_snapcorrx")                                                                         \
    X(D, n_snapcorry, "n_snapcorry")                                                                         \
    X(D, n_snapcorrz, "n_snapcorrz")                                                                         \
    X(I, fg_coord_spaziale_grafica_1, "fg_coord_spaziale_grafica_1")                                         \
    X(I, fg_coord_spaziale_grafica_2, "fg_coord_spaziale_grafica_2")                                         \
    X(I, fg_coord_spaziale_grafica_3, "fg_coord_spaziale_grafica_3")                                         \
    X(I, fg_articolo_montato, "fg_articolo_montato")                                                         \
    X(I, fg_imposta_rif_riga, "fg_imposta_rif_riga")
#define KL_ARTICOLO_GRAFICA_SPEDIZIONE(X)                                                                    \
    X(I, fg_e_collo, "fg_e_collo")                                                                           \
    X(S, c_tipo_collo, "c_tipo_collo")                                                                       \
    X(S, c_centro_montaggio, "c_centro_montaggio")

class TKLArticoloGrafica : public TObjectW9MTest {
public:
    static constexpr const char* ClassName = "TKLArticoloGrafica";

    explicit TKLArticoloGrafica(TKLGestoreConnessioni* PGestoreConnessioni);
    ~TKLArticoloGrafica() override;
    TKLArticoloGrafica(const TKLArticoloGrafica&) = delete;
    TKLArticoloGrafica& operator=(const TKLArticoloGrafica&) = delete;

    // Reads the general, managed and shipping data of every listed article (three statements).
    void LoadListArticoli(const tstringlistW9& PListaArticoli);
    // The category values of the lookup: a copy of PListaVarianti.
    void SetVarianti(const TKLListaSchedaTecnicaCategorie& PListaVarianti);
    // Looks the keys up in what LoadListArticoli read and fills the result fields: false with
    // message 100651 in GetMessaggio when the article, or a managed or shipping row of it for
    // the warehouse, family, model, values and dimensions, is not there. An empty Magazzino
    // becomes the article's own warehouse. The managed root code (when not empty nor "*")
    // replaces the general one.
    bool CercaArticoloLista();
    const std::string& GetMessaggio() const { return FMessaggio; }

    // ---- lookup keys
    std::string Articolo;
    std::string Magazzino;
    std::string Famiglia;
    std::string Modello;
    double NDim1 = 0;
    double NDim2 = 0;
    double NDim3 = 0;

    // ---- results
#define KL_ARTICOLO_GRAFICA_TIPO_S std::string
#define KL_ARTICOLO_GRAFICA_TIPO_I int
#define KL_ARTICOLO_GRAFICA_TIPO_D double
#define KL_ARTICOLO_GRAFICA_CAMPO(k, n, c) KL_ARTICOLO_GRAFICA_TIPO_##k n{};
    KL_ARTICOLO_GRAFICA_GENERALI(KL_ARTICOLO_GRAFICA_CAMPO)
    KL_ARTICOLO_GRAFICA_GESTIONALI(KL_ARTICOLO_GRAFICA_CAMPO)
    KL_ARTICOLO_GRAFICA_SPEDIZIONE(KL_ARTICOLO_GRAFICA_CAMPO)
#undef KL_ARTICOLO_GRAFICA_CAMPO

private:
    std::unique_ptr<TKLArticoliBase> FArticoli;
    std::unique_ptr<TKLListaSchedaTecnicaCategorie> FListaVarianti;
    std::string FMessaggio;
};
