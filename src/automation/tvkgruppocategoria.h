#pragma once
// The wrapper of a category group of the reference caches (ivkgruppocategoria), handed out by
// GetGruppoCategoria of the root object. The caches keep their groups as long as the root object's
// session, reloading them in place; the wrapper reaches the group through the hub, so it reports
// the group freed once the root object was released. The titles of the value tables are
// translated by the hub.
#include "automation/Interfaces.h"
#include "automation/WrapperTarget.h"

class TKLBFGruppoCategoria;
class TW9comGestore;

class tvkgruppocategoria : public com::AutomationObject<tvkgruppocategoria, ivkgruppocategoria> {
public:
    tvkgruppocategoria(automation::Target<TKLBFGruppoCategoria> PGruppoCategoria,
                       automation::Target<TW9comGestore> PGestore);

    static const com::HandlerTable<tvkgruppocategoria>& Handlers();

private:
    std::shared_ptr<TKLBFGruppoCategoria> Gruppo() const { return FOBJGruppoCategoria.Lock(); }
    // The title of value table N (1 to 9) in the user's language.
    std::string ds_tab_valori(int N) const;
    std::int32_t fg_tab_valori_visibile(int N) const;

    automation::Target<TKLBFGruppoCategoria> FOBJGruppoCategoria;
    automation::Target<TW9comGestore> FOBJGestore;
};
