/*
 * Two lists of technical sheets that load each sheet on first request and return the same object
 * afterwards. Both AddScheda methods delegate to Cerca, differing only in the key and in the load
 * they pass: one keys by sheet, the other by article and sheet together.
 */
#include "catalogue/TKLListaSchedaTecnica.h"

#include "core/KLExcW9.h"
#include "core/TKLGestoreConnessioni.h"
#include "platform/rtl/Format.h"

#include <functional>
#include <memory>

namespace {

// The cached sheet of key PChiave, or a new one loaded by PCarica and then added under the key.
// A sheet that does not load is freed and reported with 106330 (Pc_scheda); nothing is added.
TKLdmSchedaTecnica* Cerca(TKLObjectListW9MTEst& PLista, const char* PClasse, const std::string& PChiave,
                          const std::string& Pc_scheda,
                          const std::function<bool(TKLdmSchedaTecnica&)>& PCarica) {
    const int indice = PLista.IndexOf(PChiave);
    // The cast is unchecked, so a list passed here must hold nothing but TKLdmSchedaTecnica
    // objects.
    if (indice >= 0) return static_cast<TKLdmSchedaTecnica*>(PLista.Objects(indice));
    TKLGestoreConnessioni* gestore = PLista.GestoreConnessioni();
    auto scheda = std::make_unique<TKLdmSchedaTecnica>(gestore);
    scheda->SetScheda(Pc_scheda);
    if (!PCarica(*scheda))
        throw KLExcW9(gestore->ConnessionePrimaria(), gestore->KLGesAPPENV(), PClasse, 106330, {Pc_scheda});
    // The unique_ptr lets go only after AddObject has returned; if adding throws, the sheet is
    // still freed here.
    PLista.AddObject(PChiave, scheda.get());
    return scheda.release();
}

} // namespace

TKLListaSchedaTecnica::TKLListaSchedaTecnica(TKLGestoreConnessioni* PGestoreConnessioni)
    : TKLObjectListW9MTEst(PGestoreConnessioni) {}

TKLListaSchedaTecnica::~TKLListaSchedaTecnica() {
    // Cerca released the sheets from their smart pointers, so the list is handed over here, before
    // the base destructor takes it apart.
    KLLiberaOggetti(this);
}

TKLdmSchedaTecnica* TKLListaSchedaTecnica::AddScheda(const std::string& Pc_scheda) {
    return Cerca(*this, ClassName, Pc_scheda, Pc_scheda,
                 [](TKLdmSchedaTecnica& s) { return s.CercaSchedaTecnica(); });
}

TKLListaSchedaTecnicaConNonSignificativi::TKLListaSchedaTecnicaConNonSignificativi(
    TKLGestoreConnessioni* PGestoreConnessioni)
    : TKLObjectListW9MTEst(PGestoreConnessioni) {}

TKLListaSchedaTecnicaConNonSignificativi::~TKLListaSchedaTecnicaConNonSignificativi() {
    KLLiberaOggetti(this);
}

TKLdmSchedaTecnica* TKLListaSchedaTecnicaConNonSignificativi::AddScheda(const std::string& Pc_articolo,
                                                                        const std::string& Pc_scheda) {
    // Article "A1" with sheet "S2" is kept under "A1-S2", so one sheet is loaded separately for
    // each article. A failed load still reports the sheet code alone.
    return Cerca(*this, ClassName, rtl::Format("%s-%s", {Pc_articolo, Pc_scheda}), Pc_scheda,
                 [&Pc_articolo](TKLdmSchedaTecnica& s) {
                     return s.CercaSchedaTecnicaConNonSignificativi(Pc_articolo);
                 });
}
