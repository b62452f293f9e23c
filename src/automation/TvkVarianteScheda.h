#pragma once
// The wrappers of a technical sheet's category values: TvkVarianteScheda over one entry
// (ivkvariantescheda) and TvkListaVarianteScheda over the list (ivklistavariantescheda).
#include "automation/Interfaces.h"
#include "automation/WrapperTarget.h"

class TKLListaSchedaTecnicaCategorie;
class TKLSchedaTecnicaCategorie;

class TvkVarianteScheda : public com::AutomationObject<TvkVarianteScheda, ivkvariantescheda> {
public:
    explicit TvkVarianteScheda(automation::Target<TKLSchedaTecnicaCategorie> PVariante);

    static const com::HandlerTable<TvkVarianteScheda>& Handlers();

private:
    std::shared_ptr<TKLSchedaTecnicaCategorie> Entry() const { return FVariante.Lock(); }

    automation::Target<TKLSchedaTecnicaCategorie> FVariante;
};

class TvkListaVarianteScheda : public com::AutomationObject<TvkListaVarianteScheda, ivklistavariantescheda> {
public:
    explicit TvkListaVarianteScheda(automation::Target<TKLListaSchedaTecnicaCategorie> PListaVarianti);

    static const com::HandlerTable<TvkListaVarianteScheda>& Handlers();

private:
    // The entry at a 0-based position in a new wrapper; the list's index error outside the list.
    com::ComPtr<ivkvariantescheda> ItemAt(std::int32_t Pn_idx) const;

    automation::Target<TKLListaSchedaTecnicaCategorie> FOBJListaVarianti;
};
