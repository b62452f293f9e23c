// The set-up header: its defaults from the hub's dressing settings, the grid and its construction
// kind (an unknown grid changes neither and is recorded), a grid set after the first dressing
// read by the next one, the variables of the dressing manager, the price list passed on to its
// dressing, and the hub keeping headers until Reset.
#include "automation/TW9comAllestimento.h"
#include "automation/ConfiguratoreProva.h"
#include "automation/ErrorLogsProva.h"
#include "dressing/TKLVestizioneImpostazioni.h"
#include "dressing/TVskElementoVariabili.h"
#include "dressing/TW9comVestizione.h"
#include "fixtures/FaultSweep.h"
#include "platform/rtl/Clock.h"
#include "platform/rtl/DateTime.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

class Allestimento : public ::testing::Test, public configuratoreprova::Mondo {};

TEST_F(Allestimento, ANewHeaderIsASetUpOfNeutralCodesWithTheHubsFilters) {
    hub->VestizioneImpostazioni().fg_sconsigliati = 1;
    hub->VestizioneImpostazioni().fg_a_catalogo = 3;
    const rtl::ScopedClock orologio(rtl::EncodeDate(2026, 5, 4));
    std::shared_ptr<TW9comAllestimento> a = hub->NuovoAllestimento();
    EXPECT_TRUE(a->fg_allestimento());
    EXPECT_EQ(a->fg_costruzione_griglia(), 2);
    EXPECT_EQ(a->c_listino() + a->c_famiglia() + a->c_modello() + a->c_griglia_varianti() + a->c_marchio(),
              "*****");
    EXPECT_EQ(a->dt_listino(), rtl::EncodeDate(2026, 5, 4));
    EXPECT_EQ(a->fg_sconsigliati(), 1);
    EXPECT_EQ(a->fg_a_catalogo(), 3);
    EXPECT_FALSE(a->HaVestizione()) << "the dressing is made on first need";
}

TEST_F(Allestimento, TheGridTakesItsKindAndAnUnknownGridChangesNothing) {
    std::shared_ptr<TW9comAllestimento> a = hub->NuovoAllestimento();
    a->SetGriglia("G1");
    EXPECT_EQ(a->c_griglia_varianti(), "G1");
    EXPECT_EQ(a->fg_costruzione_griglia(), 0);
    EXPECT_THROW(a->SetGriglia("NESSUNA"), rtl::Exception);
    EXPECT_EQ(a->c_griglia_varianti(), "G1") << "the grid stays";
    EXPECT_EQ(a->fg_costruzione_griglia(), 0) << "and so does its kind";
    EXPECT_NE(automationtest::ErrorLogs().find("Errore in metodo SetGriglia"), std::string::npos);
    a->SetGriglia("G2");
    EXPECT_EQ(a->fg_costruzione_griglia(), 2);
}

// A header of the dressing catalogue's family and model, its dressing read before it has a grid
// (no category), then given grid G1.
struct SenzaGriglia : configuratoreprova::MondoVestito {
    SenzaGriglia() : header(hub->NuovoAllestimento()) {
        header->Setc_famiglia("F1");
        header->Setc_modello("M1");
        header->LeggiVestizione();
        header->SetGriglia("G1");
    }
    // "COL=BIA MAN=..." of the header's categories with their chosen values.
    std::string Categorie() {
        std::string testo;
        TW9comListaCategorie& lista = header->Vestizione().ListaCategorie();
        for (int i = 0; i < lista.Count(); ++i)
            testo += (i ? " " : "") + lista.GetCategoria(i)->c_categoria() + "=" +
                     lista.GetCategoria(i)->c_valore_impostato();
        return testo;
    }
    std::shared_ptr<TW9comAllestimento> header;
};

// The grid set after the first dressing gives the next one the grid's categories, as the grid set
// before it does.
TEST(AllestimentoGriglia, AGridSetAfterTheFirstDressingIsTheNextDressingsGrid) {
    SenzaGriglia dopo;
    EXPECT_EQ(dopo.Categorie(), "") << "no grid, no category";
    dopo.header->LeggiVestizione();
    configuratoreprova::MondoVestito prima;
    std::shared_ptr<TW9comAllestimento> header = prima.hub->NuovoAllestimento();
    header->Setc_famiglia("F1");
    header->Setc_modello("M1");
    header->SetGriglia("G1");
    header->LeggiVestizione();
    ASSERT_GT(header->Vestizione().ListaCategorie().Count(), 0);
    EXPECT_EQ(dopo.header->Vestizione().ListaCategorie().Count(),
              header->Vestizione().ListaCategorie().Count());
    EXPECT_EQ(dopo.Categorie().substr(0, 4), "COL=");
    const TW9comCategoria* letta = dopo.header->Vestizione().ListaCategorie().GetCategoria(0);
    dopo.header->LeggiVestizione();
    EXPECT_EQ(dopo.header->Vestizione().ListaCategorie().GetCategoria(0), letta)
        << "read again with the same grid, the dressing is kept";
}

// The dressing of the new grid, failing at any of its statements, is never taken for a computed
// one (the header keeps the dressing it had, or none): the next read computes it whole.
TEST(AllestimentoGriglia, AFailureAtAnyStatementOfTheNewGridsDressingLeavesItToBeReadAgain) {
    fixtures::FaultSweep<SenzaGriglia> sweep;
    sweep.database = [](SenzaGriglia& m) { return &m.db_; };
    sweep.afterFailure = [](SenzaGriglia& m, const fixtures::FaultPoint&) {
        const TW9comVestizione& vestizione = m.header->Vestizione();
        if (vestizione.fg_dati_caricati()) {
            EXPECT_EQ(vestizione.c_griglia_varianti(), "*") << "the dressing of before the grid";
            EXPECT_EQ(m.Categorie(), "");
        }
    };
    const fixtures::FaultSweepResult r = fixtures::SweepFaults(sweep, [](SenzaGriglia& m) {
        m.header->LeggiVestizione();
        return m.Categorie();
    });
    EXPECT_GT(r.statements, 0u);
}

TEST_F(Allestimento, ThePriceListReachesTheDressing) {
    std::shared_ptr<TW9comAllestimento> a = hub->NuovoAllestimento();
    a->Setc_listino("L1");
    EXPECT_EQ(a->Vestizione().c_listino(), "L1") << "made with the header's list";
    a->Setc_listino("L2");
    EXPECT_EQ(a->Vestizione().c_listino(), "L2") << "a later put reaches the dressing";
}

TEST_F(Allestimento, HeadersLiveUntilReset) {
    std::weak_ptr<TW9comAllestimento> a = hub->NuovoAllestimento();
    hub->NuovoAllestimento();
    EXPECT_EQ(hub->Allestimenti(), 2);
    hub->ResetOrdine();
    EXPECT_FALSE(a.expired()) << "the cheap reset keeps them";
    hub->Reset();
    EXPECT_TRUE(a.expired());
    EXPECT_EQ(hub->Allestimenti(), 0);
}

} // namespace
