#pragma once
// The wrappers of family and model pairs: TvkFamigliaModello over one pair (ivkfamigliamodello)
// and TvkListaFamigliaModello over a list of them (ivklistafamigliamodello).
#include "automation/Interfaces.h"
#include "automation/WrapperTarget.h"

class TW9comFamigliaModello;
class TW9comListaFamiglieModelli;

class TvkFamigliaModello : public com::AutomationObject<TvkFamigliaModello, ivkfamigliamodello> {
public:
    explicit TvkFamigliaModello(automation::Target<TW9comFamigliaModello> PFamigliaModello);

    static const com::HandlerTable<TvkFamigliaModello>& Handlers();

private:
    std::shared_ptr<TW9comFamigliaModello> Pair() const { return FOBJFamigliaModello.Lock(); }

    automation::Target<TW9comFamigliaModello> FOBJFamigliaModello;
};

class TvkListaFamigliaModello
    : public com::AutomationObject<TvkListaFamigliaModello, ivklistafamigliamodello> {
public:
    explicit TvkListaFamigliaModello(automation::Target<TW9comListaFamiglieModelli> PFamiglieModelli);

    static const com::HandlerTable<TvkListaFamigliaModello>& Handlers();

private:
    // The pair at a 0-based position in a new wrapper; the list's index error outside the list.
    com::ComPtr<ivkfamigliamodello> ItemAt(std::int32_t Pn_idx) const;

    automation::Target<TW9comListaFamiglieModelli> FOBJFamiglieModelli;
};
