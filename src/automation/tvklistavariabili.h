#pragma once
// The wrappers of a variable set (tvklistavariabili, ivklistavariabili) and of one of its variables
// (tvkvariabile, ivkvariabile). The set belongs to its owner (a set-up header, an element, the
// hub of the root object) and keeps its variables as long as it lives: a wrapper kept after the
// owner was freed reports it, as one kept after an element's Reset let go of its set.
#include "automation/Interfaces.h"
#include "automation/WrapperTarget.h"

class TVskElementoVariabili;
class TVskVariabile;

class tvklistavariabili : public com::AutomationObject<tvklistavariabili, ivklistavariabili> {
public:
    explicit tvklistavariabili(automation::Target<TVskElementoVariabili> PVariabili);

    static const com::HandlerTable<tvklistavariabili>& Handlers();

private:
    std::int32_t ItemCount() const;
    // The variable at a 0-based position (whatever its id); the list's range error outside it.
    com::ComPtr<ivkvariabile> ItemAt(std::int32_t Pn_id) const;

    automation::Target<TVskElementoVariabili> FVariabili;
};

class tvkvariabile : public com::AutomationObject<tvkvariabile, ivkvariabile> {
public:
    explicit tvkvariabile(automation::Target<TVskVariabile> PVariabile);

    static const com::HandlerTable<tvkvariabile>& Handlers();

private:
    std::shared_ptr<TVskVariabile> Variabile() const { return FVariabile.Lock(); }

    automation::Target<TVskVariabile> FVariabile;
};
