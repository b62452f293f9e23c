// The price groups and item lines of a search: an item worth something only through its
// formula has neither group nor line; numbers in the lines follow the regional settings.
#include "platform/rtl/NumberText.h"
#include "platform/rtl/RegionalSettings.h"
#include "pricing/ReperimentoProva.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using reperimentoprova::Parametro;

class GruppiPrezzo : public ::testing::Test, public reperimentoprova::MondoListino {
protected:
    GruppiPrezzo() {
        // H1 has no points of its own: its formula makes it worth 50.
        db_.Exec(
            "UPDATE delta_punti SET n_delta_punti_attuale = 0, fg_delta_punti_percentuale = 0, formula = "
            "'B6 + 50' WHERE c_valore = 'H1'");
    }
    ~GruppiPrezzo() override { rtl::Settings() = impostazioni_; }

    rtl::RegionalSettings impostazioni_ = rtl::Settings();
};

TEST_F(GruppiPrezzo, AnItemWorthOnlyItsFormulaAddsToThePriceWithoutGroupOrLine) {
    Cerca();
    // 1000 + 200 + 50 + 40; the surcharge 5 % of it, 64.5 rounded to the even 64.
    EXPECT_DOUBLE_EQ(prezzo.Prezzo(), 1290);
    EXPECT_DOUBLE_EQ(prezzo.SovraPrezzo(), 64);
    EXPECT_EQ(Gruppi(), "1/1:1000+0;2/2:200+0 RED;5/4:40+0;4/2:0+64 OAK;");
    std::string sovrapprezzi;
    EXPECT_EQ(prezzo.GetPrezzoVarianti(sovrapprezzi), "RED\r\n=200\n\n");
    EXPECT_EQ(sovrapprezzi, "OAK\r\n=64\n");
}

TEST_F(GruppiPrezzo, TheLinesWriteNumbersWithTheRegionalDecimalSeparator) {
    Parametro(db_, "DATI PREZZO VARIANTI RIGA ORDINE",
              "@C_CATEGORIA@@DS_VALORE@@PUNTI@|@PREZZONETTO@|@FORMULA@");
    Parametro(db_, "CALCOLO DELTA PUNTI %", "1"); // percentages not rounded
    company_.Init();
    rtl::Settings().DecimalSeparator = ',';
    rtl::Settings().ThousandSeparator = '.';
    Cerca();
    std::string sovrapprezzi;
    EXPECT_EQ(prezzo.GetPrezzoVarianti(sovrapprezzi), "COL\r\nRosso\r\n200|0|@FORMULA@\n\n");
    EXPECT_EQ(sovrapprezzi, "TOP\r\nRovere\r\n5|0|@FORMULA@\n");
    // The surcharge's gross price with a decimal comma.
    Parametro(db_, "DATI PREZZO VARIANTI RIGA ORDINE", "@C_VALORE@=@PREZZOLORDO@");
    company_.Init();
    sovrapprezzi.clear();
    prezzo.GetPrezzoVarianti(sovrapprezzi);
    EXPECT_EQ(sovrapprezzi, "OAK\r\n=64,5\n");
}

} // namespace
