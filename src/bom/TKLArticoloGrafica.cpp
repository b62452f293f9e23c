#include "bom/TKLArticoloGrafica.h"

#include "catalogue/TKLArticoli.h"
#include "catalogue/TKLListaSchedaTecnicaCategorie.h"
#include "core/KLAPPENV.h"
#include "core/KLMessaggio.h"
#include "core/KLUtilita.h"
#include "core/TKLGestoreConnessioni.h"
#include "core/TQueryW9.h"
#include "platform/data/SqlCatalog.h"

namespace {

const char* const SqlGenerali = KL_SQL_PART(
    "SELECT AGE.annullato, AGE.c_articolo, AGE.c_griglia_varianti, AGE.c_magazzino, AGE.ds_aggiuntiva, "
    "AGE.ds_estesa, AGE.fg_articolo_phantom, AGE.fg_calcolo_prezzo_vendita, TGV.fg_costruzione_griglia, "
    "AGE.fg_multilivello, AGE.radice, AGE.fg_riga_ordine_in_esploso, AGE.c_tipologia_articolo, "
    "AGE.c_categoria_preferenziale, AGE.c_categoria_preferenziale_1 FROM art_generali AGE, "
    "tab_griglia_varianti "
    "TGV WHERE TGV.c_griglia_variante = AGE.c_griglia_varianti   AND AGE.c_articolo IN (");
KL_SQL_SAMPLE(
    "SELECT AGE.annullato, AGE.c_articolo, AGE.c_griglia_varianti, AGE.c_magazzino, AGE.ds_aggiuntiva, "
    "AGE.ds_estesa, AGE.fg_articolo_phantom, AGE.fg_calcolo_prezzo_vendita, TGV.fg_costruzione_griglia, "
    "AGE.fg_multilivello, AGE.radice, AGE.fg_riga_ordine_in_esploso, AGE.c_tipologia_articolo, "
    "AGE.c_categoria_preferenziale, AGE.c_categoria_preferenziale_1 FROM art_generali AGE, "
    "tab_griglia_varianti "
    "TGV WHERE TGV.c_griglia_variante = AGE.c_griglia_varianti   AND AGE.c_articolo IN ('A1','L''ANTA')");

const char* const SelectGestionali = KL_SQL_PART(
    "A.c_centro_lavoro, A.c_cneutrodoppiolato, A.c_distinta_riferimento, A.fg_distinta_riferimento, "
    "A.c_fattore_conversione, A.c_morfologia, A.c_oggettotipo,  A.c_scheda_distinta, A.c_sigla_dim1 SDim1Gs, "
    "A.c_sigla_dim2 SDim2Gs, A.c_sigla_dim3 SDim3Gs, A.c_strato, A.c_tipologia, A.c_um_dimensioni, "
    "A.c_um_tecnica, A.cod_alternativo, A.ds_aggiuntiva ds_aggiuntiva_gestionale, A.fg_articoloamisura, "
    "A.fg_blatovista2, A.fg_coord_spaziale_1, A.fg_coord_spaziale_2, A.fg_coord_spaziale_3, A.fg_db_opzioni, "
    "A.fg_dim_obbligatoria1, A.fg_dim_obbligatoria2, A.fg_dim_obbligatoria3, A.fg_flag2, A.fg_flaggrafica, "
    "A.fg_flagvisibile, A.fg_grafismosupadre, A.fg_primo_gestito_montaggio, A.fg_provenienza_preferenziale, "
    "A.fg_tipoarticologr, A.n_c_larg, A.n_c_lung, A.n_c_prof, A.n_corrx, A.n_corry, A.n_corrz, A.n_dim1, "
    "A.fg_coord_spaziale_grafica_1, A.fg_coord_spaziale_grafica_2, A.fg_coord_spaziale_grafica_3, "
    "B.n_dim1_finoa, A.n_dim1_grafica, A.n_dim1_max, A.n_dim1_min, A.n_dim2, B.n_dim2_finoa, "
    "A.n_dim2_grafica, "
    "A.n_dim2_max, A.n_dim2_min, A.n_dim3, B.n_dim3_finoa, A.n_dim3_grafica, A.n_dim3_max, A.n_dim3_min, "
    "A.n_divisoreqta, A.n_lunghezzadente, A.n_passo_taglio, A.n_snapcorrx, A.n_snapcorry, A.n_snapcorrz, "
    "A.oggettitipoaltern, A.pc_sfrido, A.radice_gestionale, A.fg_articolo_montato, A.fg_imposta_rif_riga ");
const char* const SelectSpedizione = KL_SQL_PART("A.c_centro_montaggio, A.c_tipo_collo, A.fg_e_collo ");

template <class T> void Leggi(const TQueryW9& q, const char* PColonna, T& PValore) {
    const data::Field& campo = *q.FieldByName(PColonna);
    if constexpr (std::is_same_v<T, std::string>)
        PValore = campo.AsString();
    else if constexpr (std::is_same_v<T, int>)
        PValore = campo.AsInteger();
    else
        PValore = campo.AsFloat();
}

} // namespace

TKLArticoloGrafica::TKLArticoloGrafica(TKLGestoreConnessioni* PGestoreConnessioni)
    : TObjectW9MTest(PGestoreConnessioni), FArticoli(std::make_unique<TKLArticoliBase>(PGestoreConnessioni)),
      FListaVarianti(std::make_unique<TKLListaSchedaTecnicaCategorie>()) {}

TKLArticoloGrafica::~TKLArticoloGrafica() = default;

void TKLArticoloGrafica::LoadListArticoli(const tstringlistW9& PListaArticoli) {
    // An empty list matches no article (and "IN ()" is not SQL).
    const std::string lista =
        PListaArticoli.Empty() ? KLQuotedSQL("", true) : KLUnisciLista(PListaArticoli, true, ",");
    FArticoli->LoadListaArticoli(SqlGenerali + lista + ")", SelectGestionali, "", SelectSpedizione,
                                 PListaArticoli);
}

void TKLArticoloGrafica::SetVarianti(const TKLListaSchedaTecnicaCategorie& PListaVarianti) {
    FListaVarianti->CopiaDa(PListaVarianti);
}

bool TKLArticoloGrafica::CercaArticoloLista() {
    if (!FArticoli->GetDaListaArticoli(Articolo, Magazzino, Famiglia, Modello, FListaVarianti.get(), NDim1,
                                       NDim2, NDim3)) {
        FMessaggio = KLMessaggio(FGestoreConnessioni->KLGesAPPENV()->LinguaMessaggi(), 100651, {Articolo});
        return false;
    }
    const TQueryW9& generali = *FArticoli->qryAGE();
    const TQueryW9& gestionali = *FArticoli->qryAG();
    const TQueryW9& spedizione = *FArticoli->qryAS();
#define KL_LEGGI_GENERALI(k, n, c) Leggi(generali, c, n);
#define KL_LEGGI_GESTIONALI(k, n, c) Leggi(gestionali, c, n);
#define KL_LEGGI_SPEDIZIONE(k, n, c) Leggi(spedizione, c, n);
    KL_ARTICOLO_GRAFICA_GENERALI(KL_LEGGI_GENERALI)
    KL_ARTICOLO_GRAFICA_GESTIONALI(KL_LEGGI_GESTIONALI)
    KL_ARTICOLO_GRAFICA_SPEDIZIONE(KL_LEGGI_SPEDIZIONE)
#undef KL_LEGGI_GENERALI
#undef KL_LEGGI_GESTIONALI
#undef KL_LEGGI_SPEDIZIONE
    if (Magazzino.empty()) Magazzino = c_magazzino;
    const std::string radice = gestionali.FieldByName("radice_gestionale")->AsString();
    if (!radice.empty() && radice != "*") c_radice = radice;
    return true;
}
