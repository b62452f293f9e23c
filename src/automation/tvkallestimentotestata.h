#pragma once
// The wrapper of a set-up header (ivkallestimentotestata), handed out by NuovoAllestimento of the
// root object. The header belongs to the hub until Reset: a wrapper kept after it reports the
// header freed, and so do the category lists it handed out.
#include "automation/Interfaces.h"
#include "automation/WrapperTarget.h"

class TW9comAllestimento;

class tvkallestimentotestata : public com::AutomationObject<tvkallestimentotestata, ivkallestimentotestata> {
public:
    explicit tvkallestimentotestata(automation::Target<TW9comAllestimento> PAllestimento);

    static const com::HandlerTable<tvkallestimentotestata>& Handlers();

private:
    std::shared_ptr<TW9comAllestimento> Allestimento() const { return FOBJAllestimento.Lock(); }
    // The categories of the header's dressing (made on first read) in a new list wrapper.
    com::ComPtr<ivklistacategoria> ListaCategorieVestizione() const;

    automation::Target<TW9comAllestimento> FOBJAllestimento;
};
