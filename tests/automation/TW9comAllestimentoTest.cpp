// The set-up header: its defaults from the hub's dressing settings, the grid and its construction
// kind (an unknown grid changes neither and is recorded), the variables of the dressing manager,
// the price list passed on to its dressing, and the hub keeping headers until Reset.
#include "automation/TW9comAllestimento.h"
#include "automation/ConfiguratoreProva.h"
#include "automation/ErrorLogsProva.h"
#include "dressing/TKLVestizioneImpostazioni.h"
#include "dressing/TVskElementoVariabili.h"
#include "dressing/TW9comVestizione.h"
#include "platform/rtl/Clock.h"
#include "platform/rtl/DateTime.h"

#include <gtest/gtest.h>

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
