#pragma once
// What the cycle-time tables of an operation (TKLCICTemGestore) read of their cycle (TKLCiclo
// implements it): the rule manager that gives the cycle-time formulas and the technical
// variants, the formula context the time formulas are evaluated in, and the exploded sheet of
// the tree's root.
#include "core/TObjectW9.h"

class TKLFormula;
class TKLGestoreRegoleDistinta;
class TKLdmSchedaTecnica;

class TKLCicloBase : public TObjectW9MTest {
public:
    using TObjectW9MTest::TObjectW9MTest;

    virtual TKLGestoreRegoleDistinta* GestoreRegoleDistinta() const = 0;
    // The formula context of the cycle-time formulas.
    virtual TKLFormula& Formula() = 0;
    // The exploded sheet of the root of the tree being exploded, null when none is set.
    virtual const TKLdmSchedaTecnica* ExplodedRootSheet() const = 0;
};
