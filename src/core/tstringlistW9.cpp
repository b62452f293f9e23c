#include "core/tstringlistW9.h"

#include <unordered_set>

void KLLiberaOggetti(rtl::StringList* PLista) {
    if (!PLista) return;
    std::unordered_set<const void*> liberati;
    for (int i = PLista->Count() - 1; i >= 0; --i) {
        void* oggetto = PLista->Objects(i);
        if (!oggetto) continue;
        if (liberati.insert(oggetto).second) {
            PLista->FreeObject(i);
        } else {
            PLista->SetObject(i, nullptr);
        }
    }
    PLista->Clear();
}

void KLLiberaLista(rtl::StringList* PLista) {
    if (!PLista) return;
    KLLiberaOggetti(PLista);
    delete PLista;
}
