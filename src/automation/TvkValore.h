#pragma once
// The wrappers of variant values: TvkValore over one value (ivkvalore), TvkListaValore over a
// list of values (ivklistavalore). A value wrapper carries the element category it was reached
// through, if any: the state of the value and its price band are that category's. Values of the
// lists the root object makes from technical values carry none.
#include "automation/Interfaces.h"
#include "automation/WrapperTarget.h"

class TKLFascePrezzoVariante;
class TW9comCategoria;
class TW9comListaValori;
class TW9comvalore;

class TvkValore : public com::AutomationObject<TvkValore, ivkvalore> {
public:
    TvkValore(automation::Target<TW9comvalore> PValore, automation::Target<TW9comCategoria> PCategoria);

    static const com::HandlerTable<TvkValore>& Handlers();

    // The value for one call (a failure when it was freed).
    std::shared_ptr<TW9comvalore> Value() const { return FOBJValore.Lock(); }
    // The category carried, or null when none; a failure when it was freed.
    std::shared_ptr<TW9comCategoria> Category() const;

private:
    com::ComPtr<ivkvalore> NonSignificantValue() const;
    // A field of the value's price band in the carried category; empty without a band.
    std::string PriceBandField(std::string TKLFascePrezzoVariante::*field) const;

    automation::Target<TW9comvalore> FOBJValore;
    automation::Target<TW9comCategoria> FOBJCategoria;
};

class TvkListaValore : public com::AutomationObject<TvkListaValore, ivklistavalore> {
public:
    TvkListaValore(automation::Target<TW9comListaValori> PListaValori,
                   automation::Target<TW9comCategoria> PCategoria);

    static const com::HandlerTable<TvkListaValore>& Handlers();

    // A new wrapper over a copy of a list of values without category, the copy owned by the
    // wrapper: the root object's technical-value lists, cached data the hub frees at its Reset,
    // stay readable in the hands of a caller that kept them.
    static com::ComPtr<ivklistavalore> CopiaSenzaCategoria(const TW9comListaValori& PListaValori);

private:
    std::int32_t ItemCount() const;
    // The value at a 0-based position in a new wrapper carrying this list's category; the
    // list's index error outside the list.
    com::ComPtr<ivkvalore> ItemAt(std::int32_t Pn_idx) const;

    automation::Target<TW9comListaValori> FOBJListaValori;
    automation::Target<TW9comCategoria> FOBJCategoria;
    // The copy this wrapper owns (CopiaSenzaCategoria), else null.
    std::shared_ptr<TW9comListaValori> FCopia;
};
