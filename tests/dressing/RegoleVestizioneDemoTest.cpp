// The demo kitchen's dressing rules, read through the procedures from the demo catalogue,
// admit the handles they are documented to admit, and a demo base cabinet dresses with a
// cascade from its door finish to its handle.
#include "catalogue/TKLArticoli.h"
#include "core/CacheProva.h"
#include "dressing/RegoleVestizioneProva.h"
#include "dressing/TW9comVestizione.h"
#include "dressing/TW9comVestizioneBase.h"
#include "platform/data/sqlite/SchemaBuilder.h"

#include <gtest/gtest.h>

namespace {

// googletest builds a new fixture for each test, so the demo rows are applied again before each
// one and a test can store sheets without disturbing the other.
class RegoleVestizioneDemo : public cachetest::CacheTest {
protected:
    RegoleVestizioneDemo() {
        data::sqlite::ApplyDataFolder(db_.Connection(), fixtures::SchemaFolder() + "/demo");
    }
};

// The door finish is the one thing that changes between the cases: the same three handles are
// offered to the same two rule lists each time. The cache is declared before the grid that holds
// its address, so it is destroyed after it.
TEST_F(RegoleVestizioneDemo, HandlesByDoorFinish) {
    TW9comGestoreRegoleRiga cache(Manager());
    TKLIncEscGriglieVestizione griglia(Manager());
    // The first keys are channel, price list, variant grid, family, model, article and alias, in
    // that order.
    griglia.SetChiavi("*", "*", "BASI", "CUCINA", "ALBA", "*", "*", regoleprova::Oggi(), 0, &cache, 0, "", "",
                      "", "", "", "", "", "");
    TKLIncEscElencoRegole articolo, neutre;
    // Filled once, outside the loop: the lists depend on the category, not on the finish written
    // on the sheet.
    griglia.SetRegoleINCESC(articolo, neutre, "MANIGLIA", "MANIGLIA");
    const TKLValoriSecondari secondari{"*", "*", "*", "*", "*", "*", "*", "*", "*"};
    struct {
        const char* finitura;
        // The admitted codes in the order they are offered, each followed by a blank, hence the
        // blank at the end: for NOCE only B128 passes and the text is "B128 ".
        const char* ammesse;
    } casi[] = {{"BIANCO", "B128 B160 GOLA "},
                {"GRAFITE", "B128 B160 GOLA "},
                {"NOCE", "B128 "},
                {"ROVERE", "B128 B160 "}};
    for (const auto& c : casi) {
        SCOPED_TRACE(c.finitura);
        // A new sheet for each case, so that it holds a single finish.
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

// "code,code,..." of the admissible values and the chosen one of a category: "A,B>A".
std::string Stato(TW9comVestizione& v, const std::string& categoria) {
    TW9comCategoria* c = v.ListaCategorie().GetDaCategoria(categoria);
    // A missing category becomes a readable text, so the comparison fails with a message instead
    // of using a null pointer.
    if (c == nullptr) return "(none)";
    std::string testo;
    for (int i = 0; i < c->ListaValori().Count(); ++i)
        testo += (i ? "," : "") + c->ListaValori().GetValore(i)->c_valore();
    return testo + ">" + c->c_valore_impostato();
}

// The steps build on one another: the handle left by one choice is the starting point of the next,
// and the sheets are calculated from the final state.
TEST_F(RegoleVestizioneDemo, ABaseCabinetDressesAndItsHandleFollowsTheDoorFinish) {
    TKLArticoliBase viste(Manager()); // new sheets are associated with their article
    TW9comVestizione v(Manager(), nullptr, 0, "", 0, "*", "PUB2026", regoleprova::Oggi());
    int eventi = 0;
    v.OnChangeValoreInCategoria = [&] { ++eventi; };
    v.Setdt_oggi(regoleprova::Oggi());
    v.SetVestizione("BASE60", "BASE60", "BASI", "CUCINA", "ALBA", false, true, opSchedaNuova, nullptr,
                    nullptr, 0, 0, false);
    ASSERT_EQ(v.ListaCategorie().Count(), 3);
    EXPECT_EQ(Stato(v, "FIN_ANTA"), "BIANCO,GRAFITE,NOCE,ROVERE>BIANCO") << "a lacquer is the standard";
    EXPECT_EQ(Stato(v, "FIN_CASSA"), "BIANCO,GRAFITE>BIANCO");
    EXPECT_EQ(Stato(v, "MANIGLIA"), "B128,B160,GOLA>B128");

    // GOLA has to be chosen while the white door still admits it; the walnut chosen next then
    // takes it away.
    v.ListaCategorie().GetDaCategoria("MANIGLIA")->SetValoreImpostato("GOLA");
    v.ListaCategorie().GetDaCategoria("FIN_ANTA")->SetValoreImpostato("NOCE");
    // B128 was not chosen by the test: it takes the place of GOLA once it is the one value left.
    EXPECT_EQ(Stato(v, "MANIGLIA"), "B128>B128") << "walnut excludes GOLA and the 160 mm bar";
    EXPECT_EQ(eventi, 3) << "two choices and GOLA cleared";
    // Oak gives B160 back but not GOLA, and B128 stays chosen because it is still admissible.
    v.ListaCategorie().GetDaCategoria("FIN_ANTA")->SetValoreImpostato("ROVERE");
    EXPECT_EQ(Stato(v, "MANIGLIA"), "B128,B160>B128");

    v.CalcolaScheda(600, 580, 720, true);
    EXPECT_EQ(v.c_scheda(), "00000001") << "the demo's stored sheet of oak, white carcass, 128 mm bar";
    // The dimensions stay the same and the handle alone changes, so the new number shows that the
    // handle is part of what tells two sheets apart.
    v.ListaCategorie().GetDaCategoria("MANIGLIA")->SetValoreImpostato("B160");
    v.CalcolaScheda(600, 580, 720, true);
    EXPECT_EQ(v.c_scheda(), "00000007") << "a new sheet numbered after the demo's last";
}

} // namespace
