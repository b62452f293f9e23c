// The demo kitchen's dressing rules, read through the procedures from the demo catalogue,
// admit the handles they are documented to admit.
#include "core/CacheTestSupport.h"
#include "dressing/RegoleVestizioneProva.h"
#include "platform/data/sqlite/SchemaBuilder.h"

#include <gtest/gtest.h>

namespace {

class RegoleVestizioneDemo : public cachetest::CacheTest {
protected:
    RegoleVestizioneDemo() {
        data::sqlite::ApplyDataFolder(db_.Connection(), fixtures::SchemaFolder() + "/demo");
    }
};

TEST_F(RegoleVestizioneDemo, HandlesByDoorFinish) {
    TW9comGestoreRegoleRiga cache(Manager());
    TKLIncEscGriglieVestizione griglia(Manager());
    griglia.SetChiavi("*", "*", "BASI", "CUCINA", "ALBA", "*", "*", regoleprova::Oggi(), regoleprova::Oggi(),
                      0, &cache, 0, "", "", "", "", "", "", "", "");
    TKLIncEscElencoRegole articolo, neutre;
    griglia.SetRegoleINCESC(articolo, neutre, "MANIGLIA", "MANIGLIA");
    const TKLValoriSecondari secondari{"*", "*", "*", "*", "*", "*", "*", "*", "*"};
    struct {
        const char* finitura;
        const char* ammesse;
    } casi[] = {{"BIANCO", "B128 B160 GOLA "},
                {"GRAFITE", "B128 B160 GOLA "},
                {"NOCE", "B128 "},
                {"ROVERE", "B128 B160 "}};
    for (const auto& c : casi) {
        SCOPED_TRACE(c.finitura);
        TKLListaSchedaTecnicaCategorie scheda;
        scheda.AddValore("FIN_ANTA", "FINITURA", c.finitura);
        std::string ammesse;
        for (const char* maniglia : {"B128", "B160", "GOLA"}) {
            const TKLIncEscCategoria* debug = nullptr;
            const TKLIncEscCategoria* inclusione = nullptr;
            if (griglia.VarianteInclusaVestizione(articolo, neutre, &scheda, nullptr, nullptr, nullptr,
                                                  nullptr, "MANIGLIA", maniglia, maniglia, "MANIGLIA",
                                                  secondari, debug, inclusione, 0, 0, 0))
                ammesse += std::string(maniglia) + " ";
        }
        EXPECT_EQ(ammesse, c.ammesse);
    }
}

} // namespace
