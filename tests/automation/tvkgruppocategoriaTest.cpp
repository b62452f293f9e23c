// Category groups through the interface by name on the demo: a group's flags and titles, null for
// an unknown code, the titles translated once the language is not neutral, and the wrapper after
// the root object's release.
#include "automation/DemoProva.h"
#include "automation/ObjectLifetime.h"

#include <gtest/gtest.h>

namespace {

using demoprova::V;

class GruppoByName : public demoprova::RadiceDemo {};

TEST_F(GruppoByName, AGroupOfTheReferenceCaches) {
    db_.Exec("UPDATE tab_gruppi_categorie SET ds_tab_valori_3 = 'Spessore', fg_tab_valori_3_visibile = 1, "
             "fg_tab_valori_9_visibile = 1, ds_tab_valori_9 = 'Nota' WHERE c_gruppo_categoria = 'FINITURA'");
    com::ComPtr<IDispatch> g = Oggetto(kelo_, "GetGruppoCategoria", DISPATCH_METHOD, {V::Text("FINITURA")});
    EXPECT_EQ(Testo(g.get(), "c_gruppo_categoria") + "/" + Testo(g.get(), "ds_gruppo_categoria"),
              "FINITURA/Finiture legno e laccati");
    EXPECT_EQ(Numero(g.get(), "fg_colore_visibile"), 1);
    EXPECT_EQ(Numero(g.get(), "fg_tab_valori_3_visibile"), 1);
    EXPECT_EQ(Numero(g.get(), "fg_tab_valori_2_visibile"), 0);
    EXPECT_EQ(Testo(g.get(), "ds_tab_valori_3") + "/" + Testo(g.get(), "ds_tab_valori_9"), "Spessore/Nota")
        << "the neutral language shows the stored titles";
    EXPECT_EQ(Numero(g.get(), "fg_tab_valori_9_visibile"), 1);
    const dispatchcall::Outcome nessuno =
        Ok(kelo_, "GetGruppoCategoria", DISPATCH_METHOD, {V::Text("NESSUNO")});
    EXPECT_EQ(nessuno.result.vt, VT_DISPATCH);
    EXPECT_EQ(nessuno.result.pdispVal, nullptr);

    kelo_->Release();
    kelo_ = nullptr;
    EXPECT_EQ(dispatchcall::Get(g.get(), "ds_gruppo_categoria").description,
              std::string(automation::kOggettoLiberato) + "\r\n");
}

} // namespace
