#pragma once
// What the translation caches read of their manager (TKLGestoreTraduzioni implements it): the
// language they read their rows in. The manager owns the caches and empties them when its
// language changes; the caches reach it only through this interface, so they need not know it.
#include "core/TObjectW9.h"

#include <string>

class TKLGestoreTraduzioniBase : public TObjectW9MTest {
public:
    using TObjectW9MTest::TObjectW9MTest;

    // The code of the language the caches read ("*" until one is set).
    virtual const std::string& c_lingua() const = 0;
};
