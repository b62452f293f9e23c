// The mandatory fields of a form: each row goes to the list of its kind and to the total list,
// in the rows' order; a form without rows empties the lists; a failed read keeps the lists of
// the form loaded before.
#include "core/TKLCampiGestioneListe.h"
#include "core/CacheProva.h"
#include "fixtures/FaultSweep.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::string Nomi(const TKLListaCampiDB& lista) {
    std::string nomi;
    for (int i = 0; i < lista.Count(); ++i)
        nomi += (i > 0 ? "," : "") + lista.Campo(i)->c_campo();
    return nomi;
}

struct MondoCampi : cachetest::CacheWorld {
    MondoCampi() {
        db_.Exec("INSERT INTO campi_obbligatori (c_form, c_campo, fg_tipo_campo, n_ordinamento) VALUES "
                 "('FRMCLIENTI', 'ragione_sociale', 1, 1), ('FRMCLIENTI', 'cp_sconto', 3, 4), "
                 "('FRMCLIENTI', 'c_agente', 2, 3), ('FRMCLIENTI', 'c_zona', 0, 2), "
                 "('FRMCLIENTI', 'c_nazione', 4, 5), ('FRMCLIENTI', 'partita_iva', 1, 6), "
                 "('FRMARTICOLI', 'c_articolo', 1, 1)");
    }
    std::string Stato() {
        return campi.c_form() + "|" + Nomi(campi.ListaCampi()) + "|" + Nomi(campi.ListaCampiTabPers()) + "|" +
               Nomi(campi.ListaCampiCampoPers()) + "|" + Nomi(campi.ListaCampiTotali());
    }

    TKLCampiObbligatori campi{Manager()};
};

TEST(CampiObbligatori, EachRowGoesToTheListOfItsKindAndAllToTheTotalInTheirOrder) {
    MondoCampi m;
    m.campi.LoadCampi("frmclienti");
    EXPECT_EQ(m.Stato(), "frmclienti|ragione_sociale,partita_iva|c_agente|cp_sconto|"
                         "ragione_sociale,c_zona,c_agente,cp_sconto,c_nazione,partita_iva");
    EXPECT_TRUE(m.campi.ListaCampiTotali().Campo(0)->Valore().IsNull());
    // Another form replaces the lists; a form without rows empties them.
    m.campi.LoadCampi("FRMARTICOLI");
    EXPECT_EQ(m.Stato(), "FRMARTICOLI|c_articolo|||c_articolo");
    m.campi.LoadCampi("FRMVUOTA");
    EXPECT_EQ(m.Stato(), "FRMVUOTA||||");
}

TEST(CampiObbligatori, TheBaseLoadKeepsTheFormAndEmptiesTheListsWithoutReading) {
    MondoCampi m;
    m.campi.LoadCampi("FRMCLIENTI");
    m.primary_.ResetStatementCount();
    TKLCampiGestioneListe& base = m.campi;
    base.TKLCampiGestioneListe::LoadCampi("ALTRA");
    EXPECT_EQ(m.Stato(), "ALTRA||||");
    EXPECT_EQ(m.primary_.StatementCount(), 0u);
}

TEST(CampiObbligatoriGuasti, AFailedReadKeepsTheListsOfTheFormLoadedBefore) {
    fixtures::FaultSweep<MondoCampi> sweep;
    sweep.make = [] {
        auto m = std::make_unique<MondoCampi>();
        m->campi.LoadCampi("FRMARTICOLI");
        return m;
    };
    sweep.database = [](MondoCampi& m) { return &m.db_; };
    sweep.afterFailure = [](MondoCampi& m, const fixtures::FaultPoint&) {
        EXPECT_EQ(m.Stato(), "FRMARTICOLI|c_articolo|||c_articolo");
    };
    const fixtures::FaultSweepResult r = fixtures::SweepFaults(sweep, [](MondoCampi& m) {
        m.campi.LoadCampi("FRMCLIENTI");
        return m.Stato();
    });
    EXPECT_EQ(r.statements, 1u);
}

} // namespace
