// The element's delivery-date front: the items of the lead-time rules it gives.
#include "automation/TW9comElemento.h"

#include "catalogue/TKLListaSchedaTecnicaCategorie.h"
#include "catalogue/TKLdmSchedaTecnica.h"
#include "dressing/TW9comVestizione.h"
#include "dressing/TW9comVestizioneBase.h"

std::vector<TW9comVoceConsegna> TW9comElemento::VociConsegna() {
    // An element whose dressing was never made has no category and no sheet: one neutral item
    // with its own model (nothing is made for the question). A child of an explosion whose
    // dressing waits for its node's values has one.
    TW9comVestizione* daVestizione = VestizioneSeEsiste();
    if (daVestizione == nullptr) return {{Fc_modello, "*", "*", "*", "*"}};
    TW9comVestizione& vestizione = *daVestizione;
    std::vector<TW9comVoceConsegna> voci;
    // An element given its values one by one (AddVarianteScheda) has its sheet and its price from
    // them, not from what the dressing shows: it is dated by them too.
    if (!vestizione.CalcolaSchedaDaVariantiInScheda()) {
        TW9comListaCategorie& categorie = vestizione.ListaCategorie();
        for (int i = 0; i < categorie.Count(); ++i) {
            const TW9comCategoria& categoria = *categorie.GetCategoria(i);
            if (categoria.c_valore_impostato_obj() == nullptr) continue;
            voci.push_back({vestizione.c_modello(), categoria.c_categoria(), categoria.c_gruppo_categoria(),
                            categoria.c_valore_impostato(),
                            categoria.c_valore_impostato_non_significativo()});
        }
        if (!voci.empty()) return voci;
    }
    TKLdmSchedaTecnica& scheda = vestizione.SchedaTecnica();
    const TKLListaSchedaTecnicaCategorie& valori = scheda.SchedaTecnicaCategorie();
    for (int i = 0; i < valori.Count(); ++i) {
        const TKLSchedaTecnicaCategorie& valore = *valori.GetDaIdx(i);
        voci.push_back({scheda.GetModello(), valore.Categoria(), valore.GruppoCategoria(), valore.Valore(),
                        valore.ValoreNS});
    }
    if (voci.empty()) voci.push_back({scheda.GetModello(), "*", "*", "*", "*"});
    return voci;
}
