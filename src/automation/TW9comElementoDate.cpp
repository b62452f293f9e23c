// The element's delivery-date front: the items of the lead-time rules it gives.
#include "automation/TW9comElemento.h"

#include "catalogue/TKLListaSchedaTecnicaCategorie.h"
#include "catalogue/TKLdmSchedaTecnica.h"
#include "dressing/TW9comVestizione.h"
#include "dressing/TW9comVestizioneBase.h"
#include "dressing/TW9comVestizioneCST.h"

std::vector<TW9comVoceConsegna> TW9comElemento::VociConsegna() {
    // An element whose dressing was never made has no category and no sheet: one neutral item
    // with its own model (nothing is made for the question). A child of an explosion whose
    // dressing waits for its node's values has one.
    TW9comVestizione* daVestizione = VestizioneSeEsiste();
    if (daVestizione == nullptr) return {{Fc_modello, "*", "*", "*", "*"}};
    TW9comVestizione& vestizione = *daVestizione;
    std::vector<TW9comVoceConsegna> voci;
    // An element that stands for a sheet's configuration (a child of an explosion, its node's; an
    // element of a warehouse code, the code's), or was given its values one by one
    // (AddVarianteScheda), has its sheet and its price from its values, not from what the dressing
    // shows: it is dated by them too.
    const bool rappresenta = FSchedaNodo != nullptr;
    if (!rappresenta && !vestizione.CalcolaSchedaDaVariantiInScheda()) {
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
    // The model of the sheet the values make, whatever was called before: the configuration's the
    // element stands for; the dressing's definition's, which a dressing computed for the element
    // makes its sheet with (the sheet has none until made); else the sheet's.
    TKLdmSchedaTecnica& scheda = vestizione.SchedaTecnica();
    const TW9comVestizioneCST* definizione = vestizione.OBJVestizioneCST();
    const std::string modello =
        rappresenta ? Fc_modello
        : definizione != nullptr && (vestizione.fg_dati_caricati() || scheda.GetModello().empty())
            ? definizione->c_modello()
            : scheda.GetModello();
    const TKLListaSchedaTecnicaCategorie& valori = scheda.SchedaTecnicaCategorie();
    for (int i = 0; i < valori.Count(); ++i) {
        const TKLSchedaTecnicaCategorie& valore = *valori.GetDaIdx(i);
        voci.push_back(
            {modello, valore.Categoria(), valore.GruppoCategoria(), valore.Valore(), valore.ValoreNS});
    }
    if (voci.empty()) voci.push_back({modello, "*", "*", "*", "*"});
    return voci;
}
