// Element variables: names kept exactly and in order, a name added twice refused without
// changing the set, setting a value keeps type and context, the signature.
#include "dressing/TVskElementoVariabili.h"

#include "platform/rtl/Exception.h"

#include <gtest/gtest.h>

namespace {

TEST(ElementoVariabili, AddSetClearAndSignature) {
    TVskElementoVariabili v;
    TVskVariabile* a = v.AddVariabile("LARGH", "600", 1, 3);
    EXPECT_EQ(a->fg_tipo(), 1);
    EXPECT_EQ(a->fg_contesto(), 3);
    EXPECT_FALSE(a->fg_modificata());
    v.AddVariabile("largh", "x", 0, 0); // names are case-sensitive
    EXPECT_THROW(v.AddVariabile("LARGH", "700", 2, 2), rtl::EListError);
    ASSERT_EQ(v.ListavariabiliOBJ().Count(), 2);
    EXPECT_EQ(v.Variabile("LARGH")->n_valore(), "600");
    EXPECT_THROW(v.ListavariabiliOBJ().Items(2), rtl::EListError);
    EXPECT_EQ(v.Firma(), "Var:LARGH Val:600Var:largh Val:x");

    // Setting keeps the type and context of an existing variable, or adds one.
    EXPECT_EQ(v.SetVariabile("LARGH", "650", 4, 9), a);
    EXPECT_EQ(a->n_valore(), "650");
    EXPECT_EQ(a->fg_tipo(), 1);
    EXPECT_EQ(a->fg_contesto(), 3);
    TVskVariabile* b = v.SetVariabile("ALT", "2024-05-15", 4, 1);
    EXPECT_EQ(b->fg_tipo(), 4);
    EXPECT_EQ(v.ListavariabiliOBJ().Items(2), b);
    EXPECT_EQ(v.Firma(), "Var:LARGH Val:650Var:largh Val:xVar:ALT Val:2024-05-15");

    v.Clear();
    EXPECT_EQ(v.ListavariabiliOBJ().Count(), 0);
    EXPECT_EQ(v.Variabile("LARGH"), nullptr);
    EXPECT_EQ(v.Firma(), "");
    v.AddVariabile("LARGH", "1", 1, 0);
    EXPECT_EQ(v.ListavariabiliOBJ().Count(), 1);
}

} // namespace
