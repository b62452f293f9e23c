// The price object of an element: owned by its element, made for the element's hub and the
// element itself, and replaced by a new one when the element is reset.
#include "automation/TW9comPrezzi.h"
#include "automation/ConfiguratoreProva.h"

#include <gtest/gtest.h>

namespace {

class Prezzi : public ::testing::Test, public configuratoreprova::Mondo {};

TEST_F(Prezzi, EachElementOwnsAPriceObjectOfItsHubAndItself) {
    auto a = hub->NuovoElemento();
    auto b = hub->NuovoElemento();
    for (const auto& e : {a, b}) {
        EXPECT_EQ(e->OBJPrezzi().Elemento(), e.get());
        EXPECT_EQ(e->OBJPrezzi().Gestore(), static_cast<TW9comGestoreBase*>(hub.get()));
    }
    EXPECT_NE(&a->OBJPrezzi(), &b->OBJPrezzi());

    const TW9comPrezzi* prima = &a->OBJPrezzi();
    a->Reset();
    EXPECT_NE(&a->OBJPrezzi(), prima) << "Reset makes a new price object";
    EXPECT_EQ(a->OBJPrezzi().Elemento(), a.get());
    EXPECT_EQ(a->OBJPrezzi().Gestore(), static_cast<TW9comGestoreBase*>(hub.get()));
}

} // namespace
