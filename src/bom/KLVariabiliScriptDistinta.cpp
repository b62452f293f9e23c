#include "bom/KLVariabiliScriptDistinta.h"

#include "bom/TKLDistintaBaseNodo.h"
#include "dressing/TKLGestoreVariabiliScript.h"

void SetGraphicVariables(TKLGestoreVariabiliScript& PGestore, const TKLDistintaBaseNodo& PNodo) {
    TKLListaVariabileScript& variabili = PGestore.ListaVariabileScript();
    const auto& righe = PGestore.ListaRigheGrafica().ListaRighe;
    for (int i = 0; i < variabili.Count(); ++i) {
        TKLVariabileScript& variabile = *variabili.GetVariabile(i);
        if (variabile.fg_contesto() != KLContestoVariabileGrafica) continue;
        variabile.Setvalore(rtl::Variant(variabile.valore_default()));
        for (const TKLDistintaBaseNodo* nodo = &PNodo; nodo != nullptr; nodo = nodo->GetNodoPadre()) {
            if (nodo->TipoNodo() != tnGrafico) continue;
            TKLRigaVariabileGrafica* riga = nullptr;
            const std::string chiave = TKLGestoreVariabiliScript::GetChiaveRigaGrafica(
                nodo->n_riga(), nodo->n_progressivo(), nodo->n_riga_grafica(), nodo->n_progressivo_grafica());
            if (!righe.TryGetValue(chiave, riga)) continue;
            TKLVariabileGrafica* valore = nullptr;
            if (!riga->ListaVariabili.TryGetValue(variabile.c_variabile(), valore)) continue;
            variabile.Setvalore(rtl::Variant(valore->valore));
            break;
        }
    }
}

void EvaluateNodeVariable(TKLVariabileScript& PVariabile, TKLDistintaBaseNodo& PNodo) {
    PVariabile.ValutaFormulaDaContesto(
        PNodo.c_magazzino(), PNodo.c_articolo_componente(), PNodo.c_scheda_esplosa(), PNodo.n_dim_1_esp_rid(),
        PNodo.n_dim_2_esp_rid(), PNodo.n_dim_3_esp_rid(), &PNodo.SchedaEsplosa());
}
