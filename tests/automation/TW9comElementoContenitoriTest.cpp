// The element's containers on the embedded database (the dressing catalogue of family F1, model
// M1, grid G1, with a container rule: M02 admitted in a container of article ARTB): the containers
// handed to the dressing and changing its admissible values, the potential containers the chosen
// values admit, the internal ids the article's rules give, the positioning script,
// the drawing paths; failures at every statement; the new members through the interface.
#include "automation/ConfiguratoreProva.h"
#include "automation/ErrorLogsProva.h"
#include "automation/ObjectLifetime.h"
#include "automation/TvkKelo.h"
#include "automation/WrapperProva.h"
#include "catalogue/TKLdmSchedaTecnica.h"
#include "dressing/TW9comVestizione.h"
#include "dressing/TW9comVestizioneBase.h"
#include "dressing/VestizioneProva.h"
#include "fixtures/FaultSweep.h"
#include "platform/com/Bstr.h"
#include "platform/rtl/Clock.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

using wrappertest::Item;
using wrappertest::Number;
using wrappertest::Property;
using wrappertest::TakeError;
using wrappertest::Text;

// Rule 3: the handle M02 is admitted in a container of article ARTB (only there: a container
// rule).
void RegolaContenitore(fixtures::TestDatabase& db) {
    db.Insert("regole_vestizione", {{"n_riga", 3},
                                    {"c_famiglia", "*"},
                                    {"n_id", 3},
                                    {"c_categoria", "MAN"},
                                    {"c_gruppo_categoria", "GMAN"},
                                    {"c_valore", "M02"},
                                    {"fg_su_inclus_esclus", 1},
                                    {"fg_inclus_esclus", 1},
                                    {"fg_proprieta_contesto", 1},
                                    {"c_articolo_contenitore", "ARTB"}});
}

std::string Scelto(TW9comElemento& PElemento, const std::string& PCategoria) {
    TW9comCategoria* c = PElemento.Vestizione().ListaCategorie().GetDaCategoria(PCategoria);
    return c == nullptr ? "(none)" : c->c_valore_impostato();
}

struct MondoContenitori : configuratoreprova::MondoVestito {
    MondoContenitori() {
        RegolaContenitore(db_);
        e = Nuovo("ART");
    }
    std::shared_ptr<TW9comElemento> Nuovo(const std::string& PArticolo) {
        auto elemento = hub->NuovoElemento();
        elemento->SetDatiArticolo(PArticolo);
        elemento->Setc_famiglia("F1");
        elemento->Setc_modello("M1");
        return elemento;
    }
    // "BIA(BIA NER ROS) M01(M01)": per category the chosen value and the admissible ones.
    std::string Vestizione() {
        std::string testo;
        TW9comListaCategorie& categorie = e->Vestizione().ListaCategorie();
        for (int i = 0; i < categorie.Count(); ++i) {
            TW9comCategoria* c = categorie.GetCategoria(i);
            testo += (i ? " " : "") + c->c_valore_impostato() + "(";
            for (int v = 0; v < c->ListaValori().Count(); ++v)
                testo += (v ? " " : "") + c->ListaValori().GetValore(v)->c_valore();
            testo += ")";
        }
        return testo;
    }
    void Scegli(const std::string& PCategoria, const std::string& PValore) {
        e->Vestizione().ListaCategorie().GetDaCategoria(PCategoria)->SetValoreImpostato(PValore);
    }
    // The articles of the potential containers, in order.
    std::string Potenziali() {
        std::string testo;
        TKLListaElemento& lista = e->ListaContenitoriPotenziali();
        for (int i = 0; i < lista.Count(); ++i)
            testo += (i ? " " : "") + lista.GetElemento(i)->c_articolo();
        return testo;
    }
    rtl::ScopedClock orologio{vestizioneprova::Oggi()};
    std::shared_ptr<TW9comElemento> e;
};

class Contenitori : public ::testing::Test, public MondoContenitori {};

TEST_F(Contenitori, AContainerReachesTheDressingAndChangesWhatItAdmits) {
    e->LeggiVestizione();
    EXPECT_EQ(Vestizione(), "BIA(BIA NER ROS) M01(M01)") << "M02 only in a container ARTB";
    EXPECT_EQ(e->ListaContenitore(), nullptr);

    auto contenitore = Nuovo("ARTB");
    contenitore->Setn_dim_1(900);
    e->Setn_id_contenitore(contenitore->n_id());
    EXPECT_EQ(e->n_id_contenitore(), contenitore->n_id());
    ASSERT_NE(e->ListaContenitore(), nullptr);
    ASSERT_EQ(e->ListaContenitore()->size(), 1u);
    const TW9ComContenitore& c = *e->ListaContenitore()->front();
    EXPECT_EQ(c.c_articolo() + "|" + c.c_articolo_alias() + "|" + c.c_griglia_varianti, "ARTB|ARTB|G2");
    EXPECT_EQ(c.c_famiglia() + "|" + c.c_modello(), "F1|M1");
    EXPECT_EQ(c.n_dim_x, 900) << "the container element's X (dimension 1 on axis 0)";
    EXPECT_EQ(c.n_dim_y, 560);
    EXPECT_EQ(c.n_dim_z, 720);
    e->LeggiVestizione();
    EXPECT_EQ(Vestizione(), "BIA(BIA NER ROS) (M01 M02)") << "two handles, no standard one";

    // Set again: the same container, updated from the container element.
    contenitore->Setn_dim_1(1200);
    e->Setn_id_contenitore(contenitore->n_id());
    ASSERT_EQ(e->ListaContenitore()->size(), 1u);
    EXPECT_EQ(e->ListaContenitore()->front()->n_dim_x, 1200);

    // The element's container as an extra one does nothing; another element is added after it.
    e->AddContenitoreExtra(contenitore->n_id());
    EXPECT_EQ(e->ListaContenitore()->size(), 1u);
    auto altro = Nuovo("ART");
    altro->LeggiVestizione();
    e->AddContenitoreExtra(altro->n_id());
    ASSERT_EQ(e->ListaContenitore()->size(), 2u);
    const TW9ComContenitore& secondo = *(*e->ListaContenitore())[1];
    EXPECT_EQ(secondo.c_articolo(), "ART");
    EXPECT_EQ(secondo.ValoriScheda().Count(), 2) << "the container element's chosen values";
    // A rule on containers holds for each of them: ART is no ARTB.
    e->LeggiVestizione();
    EXPECT_EQ(Vestizione(), "BIA(BIA NER ROS) M01(M01)");

    // An id the hub does not know is stored and does nothing else.
    e->Setn_id_contenitore(999);
    EXPECT_EQ(e->n_id_contenitore(), 999);
    e->AddContenitoreExtra(998);
    EXPECT_EQ(e->ListaContenitore()->size(), 2u);

    e->Reset();
    EXPECT_EQ(e->ListaContenitore(), nullptr) << "Reset frees the containers";
    EXPECT_EQ(e->n_id_contenitore(), -1);
}

TEST_F(Contenitori, AnElementCannotBeItsOwnContainer) {
    e->Setn_id_contenitore(-1);
    for (const auto& prova : {std::function<void()>([&] { e->Setn_id_contenitore(e->n_id()); }),
                              std::function<void()>([&] { e->AddContenitoreExtra(e->n_id()); })}) {
        try {
            prova();
            ADD_FAILURE() << "accepted";
        } catch (const rtl::Exception& x) {
            EXPECT_NE(std::string(x.what()).find("contenitore di se stesso"), std::string::npos) << x.what();
        }
        EXPECT_EQ(e->n_id_contenitore(), -1);
        EXPECT_EQ(e->ListaContenitore(), nullptr);
    }
}

// The element placed in a container ARTB whose element then becomes an ART: setting the container
// again updates it (article, alias, groups, grid) from the container element.
struct MondoContenitoreCambiato : MondoContenitori {
    MondoContenitoreCambiato() {
        contenitore = Nuovo("ARTB");
        e->Setn_id_contenitore(contenitore->n_id());
        contenitore->SetDatiArticolo("ART");
        nuovo = Nuovo("ART");
    }
    // "<element's container id>:<article>|<alias>|<grid>" of each container.
    std::string Contenitori() {
        std::string testo = std::to_string(e->n_id_contenitore()) + ":";
        if (e->ListaContenitore() != nullptr)
            for (const TW9ComContenitore* c : *e->ListaContenitore())
                testo += c->c_articolo() + "|" + c->c_articolo_alias() + "|" + c->c_griglia_varianti + " ";
        return testo;
    }
    std::shared_ptr<TW9comElemento> contenitore;
    std::shared_ptr<TW9comElemento> nuovo;
};

TEST(ContenitoriGuasti, AFailedUpdateLeavesTheContainerAndItsIdAsTheyWere) {
    for (const bool stesso : {true, false}) {
        SCOPED_TRACE(stesso ? "the same container, changed" : "another container");
        fixtures::FaultSweep<MondoContenitoreCambiato> sweep;
        sweep.database = [](MondoContenitoreCambiato& m) { return &m.db_; };
        sweep.afterFailure = [](MondoContenitoreCambiato& m, const fixtures::FaultPoint&) {
            EXPECT_EQ(m.Contenitori(), std::to_string(m.contenitore->n_id()) + ":ARTB|ARTB|G2 ")
                << "article and alias change together, the id with them";
        };
        fixtures::SweepFaults(sweep, [stesso](MondoContenitoreCambiato& m) {
            m.e->Setn_id_contenitore((stesso ? m.contenitore : m.nuovo)->n_id());
            return m.Contenitori();
        });
    }
}

TEST_F(Contenitori, PotentialContainersAreTheArticlesTheChosenValuesAdmitMadeOncePerChange) {
    EXPECT_EQ(hub->NuovoElemento()->ListaContenitoriPotenziali().Count(), 0) << "no dressing: none";
    e->LeggiVestizione();
    EXPECT_EQ(Potenziali(), "") << "M01 is admitted anywhere: no container rule chooses it";

    // Red admits M02 anywhere; chosen, it points at the container rule of ARTB.
    Scegli("COL", "ROS");
    Scegli("MAN", "M02");
    EXPECT_TRUE(e->fg_lista_contenitori_da_ricalcolare()) << "a choice invalidates the list";
    EXPECT_EQ(Potenziali(), "ARTB");
    const std::shared_ptr<TW9comElemento> potenziale = e->ListaContenitoriPotenziali().GetElemento(0);
    EXPECT_EQ(hub->GetElementoDaId(potenziale->n_id()), potenziale) << "registered in the hub";
    EXPECT_FALSE(potenziale->HaPadre());
    Statements();
    EXPECT_EQ(e->ListaContenitoriPotenziali().GetElemento(0), potenziale) << "made once";
    EXPECT_EQ(Statements(), 0u);
    EXPECT_EQ(Scelto(*e, "MAN"), "M02") << "the element's own dressing is untouched";

    Scegli("MAN", "M01");
    EXPECT_EQ(Potenziali(), "");
    EXPECT_EQ(hub->GetElementoDaId(potenziale->n_id()), potenziale) << "it stays in the hub";
}

// With COL red and M02 chosen: the potential containers of the element.
struct MondoPotenziali : MondoContenitori {
    MondoPotenziali() {
        e->LeggiVestizione();
        Scegli("COL", "ROS");
        Scegli("MAN", "M02");
    }
};

TEST(ContenitoriGuasti, AFailedComputationLeavesTheListToBeComputedAgain) {
    fixtures::FaultSweep<MondoPotenziali> sweep;
    sweep.database = [](MondoPotenziali& m) { return &m.db_; };
    // The article view of a potential container records its association row when it first reads
    // the article, as every lookup of the view does: a row of the catalogue's own, not of the list.
    sweep.ignoreTables = {"articolo_scheda_tecnica"};
    sweep.afterFailure = [](MondoPotenziali& m, const fixtures::FaultPoint&) {
        EXPECT_TRUE(m.e->fg_lista_contenitori_da_ricalcolare());
        EXPECT_EQ(Scelto(*m.e, "MAN"), "M02");
    };
    fixtures::SweepFaults(sweep, [](MondoPotenziali& m) { return m.Potenziali(); });
}

TEST_F(Contenitori, InternalIdsAreComputedPerKindOnceUntilInvalidated) {
    Statements();
    EXPECT_EQ(e->n_id_gestionali(), 7);
    EXPECT_TRUE(e->n_id_gestionali_calcolato());
    EXPECT_FALSE(e->n_id_amministrativi_calcolato()) << "only the kind asked for";
    EXPECT_FALSE(e->n_id_spedizione_calcolato());
    EXPECT_GT(Statements(), 0u);
    EXPECT_EQ(e->n_id_gestionali(), 7);
    EXPECT_EQ(Statements(), 0u) << "computed once";
    EXPECT_EQ(e->n_id_amministrativi(), 8);
    EXPECT_EQ(e->n_id_spedizione(), 9);

    e->SetDatiArticolo("ARTB");
    EXPECT_FALSE(e->n_id_gestionali_calcolato()) << "a new article invalidates them";
    EXPECT_EQ(e->n_id_gestionali(), 17);
    EXPECT_EQ(e->n_id_amministrativi(), 18);
    // No rule for the article: no id, not the earlier article's.
    db_.Exec("DELETE FROM art_spedizione WHERE c_articolo = 'ARTB'");
    EXPECT_EQ(e->n_id_spedizione(), 0);
    // A connect to another database (DimenticaDatiLetti) invalidates them, and the containers.
    e->DimenticaDatiLetti();
    EXPECT_FALSE(e->n_id_gestionali_calcolato());
    EXPECT_FALSE(e->n_id_spedizione_calcolato());
    EXPECT_TRUE(e->fg_lista_contenitori_da_ricalcolare());
}

struct MondoId : MondoContenitori {};

TEST(ContenitoriGuasti, AFailedInternalIdIsComputedAgain) {
    fixtures::FaultSweep<MondoId> sweep;
    sweep.database = [](MondoId& m) { return &m.db_; };
    sweep.afterFailure = [](MondoId& m, const fixtures::FaultPoint&) {
        EXPECT_FALSE(m.e->n_id_gestionali_calcolato());
    };
    fixtures::SweepFaults(sweep, [](MondoId& m) { return m.e->n_id_gestionali(); });
}

TEST_F(Contenitori, ThePositioningScriptIsTheHubsEntryOfTheCode) {
    Statements();
    EXPECT_EQ(e->c_elemento_bdm() + "|" + e->script_bdm(), "|");
    EXPECT_EQ(Statements(), 0u) << "the code \"*\" reads no script";
    e->Setc_script_posizionamento("P1");
    EXPECT_EQ(e->c_elemento_bdm() + "|" + e->script_bdm(), "E1|x = 1");
    e->Setc_script_posizionamento("P2");
    EXPECT_EQ(e->c_elemento_bdm(), "E2") << "a new code takes its own entry";
    // The hub empties its cache: the element takes the entry anew, never the freed one.
    hub->SvuotaScriptBDM();
    db_.Exec("UPDATE tab_scripting SET script = 'y = 3' WHERE c_script = 'P2'");
    EXPECT_EQ(e->script_bdm(), "y = 3");
    e->Setc_script_posizionamento("PX");
    EXPECT_EQ(e->c_elemento_bdm() + "|" + e->script_bdm(), "|") << "an unknown code";
}

// Every stored drawing: "article/family/model=hsf,json", in key order.
std::string Disegni(fixtures::TestDatabase& db) {
    return db
        .Scalar("SELECT group_concat(c_articolo || '/' || c_famiglia || '/' || c_modello || '=' || "
                "path_hsf || ',' || path_json, ' ') FROM (SELECT * FROM articoli_disegni ORDER BY "
                "c_articolo, c_famiglia, c_modello)")
        .AsString();
}

TEST_F(Contenitori, TheDrawingIsAddedOnceAndThenUpdatedPerArticleFamilyAndModel) {
    const auto disegni = [&] { return Disegni(db_); };
    e->SalvaDisegno("/d/art.hsf", "/d/art.json");
    EXPECT_EQ(disegni(), "ART/F1/M1=/d/art.hsf,/d/art.json");
    e->SalvaDisegno("/d/art2.hsf", "");
    EXPECT_EQ(disegni(), "ART/F1/M1=/d/art2.hsf,") << "updated";
    e->Setc_modello("M2");
    e->SalvaDisegno("/d/m2.hsf", "/d/m2.json");
    EXPECT_EQ(disegni(), "ART/F1/M1=/d/art2.hsf, ART/F1/M2=/d/m2.hsf,/d/m2.json");

    // An element without an article stores nothing.
    auto vuoto = hub->NuovoElemento();
    EXPECT_THROW(vuoto->SalvaDisegno("/d/x.hsf", "/d/x.json"), rtl::Exception);
    EXPECT_EQ(disegni(), "ART/F1/M1=/d/art2.hsf, ART/F1/M2=/d/m2.hsf,/d/m2.json");
}

TEST_F(Contenitori, APathLongerThanItsColumnIsRefusedAndNothingChanges) {
    e->SalvaDisegno("/d/m1.hsf", "/d/m1.json");
    const std::string prima = Disegni(db_);
    ASSERT_EQ(prima, "ART/F1/M1=/d/m1.hsf,/d/m1.json");
    std::string e256; // 256 characters of two bytes each
    for (int i = 0; i < 256; ++i)
        e256 += "\xC3\xA8";
    struct Caso {
        std::string hsf, json, errore;
    };
    const std::vector<Caso> casi = {
        {std::string(256, 'h'), "/d/j", "il percorso path_hsf supera i 255 caratteri (ne ha 256)"},
        {"/d/h", std::string(300, 'j'), "il percorso path_json supera i 255 caratteri (ne ha 300)"},
        {"/d/h", e256, "il percorso path_json supera i 255 caratteri (ne ha 256)"},
    };
    for (const char* modello : {"M1", "M2"}) { // a row to update, a row to add
        e->Setc_modello(modello);
        for (const Caso& c : casi) {
            SCOPED_TRACE(std::string(modello) + " " + c.errore);
            try {
                e->SalvaDisegno(c.hsf, c.json);
                ADD_FAILURE() << "stored";
            } catch (const std::exception& errore) {
                EXPECT_NE(std::string(errore.what()).find("Disegno non salvato: " + c.errore),
                          std::string::npos)
                    << errore.what();
            }
            EXPECT_EQ(Disegni(db_), prima);
        }
    }
    // The column's width itself is stored, counted in characters.
    e->SalvaDisegno(std::string(255, 'h'), e256.substr(2));
    EXPECT_EQ(db_.Scalar("SELECT path_hsf || ',' || path_json FROM articoli_disegni WHERE c_modello = 'M2'")
                  .AsString(),
              std::string(255, 'h') + "," + e256.substr(2));
}

struct MondoDisegno : MondoContenitori {
    MondoDisegno() {
        db_.Exec(
            "INSERT INTO articoli_disegni (c_articolo, c_famiglia, c_modello, path_hsf, path_json) VALUES "
            "('ART', 'F1', 'M2', 'a', 'b')");
    }
};

TEST(ContenitoriGuasti, AFailedSaveChangesNothingAndIsRecorded) {
    for (const char* modello : {"M1", "M2"}) { // added, updated
        SCOPED_TRACE(modello);
        fixtures::FaultSweep<MondoDisegno> sweep;
        sweep.database = [](MondoDisegno& m) { return &m.db_; };
        fixtures::SweepFaults(sweep, [modello](MondoDisegno& m) {
            m.e->Setc_modello(modello);
            m.e->SalvaDisegno("h", "j");
            return 0;
        });
    }
    EXPECT_NE(automationtest::ErrorLogs().find("Errore in metodo SalvaDisegno"), std::string::npos);
}

// ---------------------------------------------------------------- through the interface

class ContenitoriWrapper : public ::testing::Test, public MondoContenitori {
protected:
    void SetUp() override {
        db_.Insert("tab_utenti", {{"c_utente", "*"}, {"c_lingua", "*"}, {"c_gruppo_utenti", "*"}});
        kelo_ = TvkKelo::Create();
        com::Bstr none, file(db_.Path());
        ASSERT_EQ(kelo_->ConnettiLocalDB(none.get(), file.get()), S_OK) << TakeError().description;
        elemento_ = Elemento("ART");
    }
    void TearDown() override {
        elemento_ = {};
        if (kelo_) kelo_->Release();
    }
    com::ComPtr<ivkelemento> Elemento(const char* PArticolo) {
        ivkelemento* raw = nullptr;
        EXPECT_EQ(kelo_->NuovoElemento(&raw), S_OK) << TakeError().description;
        auto elemento = com::ComPtr<ivkelemento>::Attach(raw);
        com::Bstr articolo(PArticolo), famiglia("F1"), modello("M1");
        EXPECT_EQ(elemento->SetArticolo(articolo.get()), S_OK) << TakeError().description;
        EXPECT_EQ(elemento->put_c_famiglia(famiglia.get()), S_OK);
        EXPECT_EQ(elemento->put_c_modello(modello.get()), S_OK);
        EXPECT_EQ(elemento->LeggiVestizione(), S_OK) << TakeError().description;
        return elemento;
    }
    static std::string Valori(ivkelemento* e, LONG categoria) {
        auto lista = Property(e, &ivkelemento::get_ListaCategorieVestizione);
        auto c = Item(lista.get(), &ivklistacategoria::GetCategoria, categoria);
        return wrappertest::Codes(Property(c.get(), &ivkcategoria::get_ListaValori).get());
    }
    TvkKelo* kelo_ = nullptr;
    com::ComPtr<ivkelemento> elemento_;
};

TEST_F(ContenitoriWrapper, ContainersIdsScriptAndDrawingThroughTheInterface) {
    EXPECT_EQ(Valori(elemento_.get(), 1), "M01");
    auto contenitore = Elemento("ARTB");
    const LONG id = Number(contenitore.get(), &ivkelemento::get_n_id);
    ASSERT_EQ(elemento_->put_n_id_contenitore(id), S_OK) << TakeError().description;
    EXPECT_EQ(Number(elemento_.get(), &ivkelemento::get_n_id_contenitore), id);
    ASSERT_EQ(elemento_->LeggiVestizione(), S_OK);
    EXPECT_EQ(Valori(elemento_.get(), 1), "M01,M02");
    EXPECT_EQ(elemento_->AddContenitoreExtra(Number(elemento_.get(), &ivkelemento::get_n_id)), E_UNEXPECTED);
    EXPECT_NE(TakeError().description.find("contenitore di se stesso"), std::string::npos);

    EXPECT_EQ(Number(elemento_.get(), &ivkelemento::get_n_id_gestionali), 7);
    EXPECT_EQ(Number(elemento_.get(), &ivkelemento::get_n_id_amministrativi), 8);
    EXPECT_EQ(Number(elemento_.get(), &ivkelemento::get_n_id_spedizione), 9);
    EXPECT_EQ(Text(elemento_.get(), &ivkelemento::get_c_elemento_bdm), "");
    EXPECT_EQ(Text(elemento_.get(), &ivkelemento::get_script_bdm), "");

    com::Bstr hsf("/d/a.hsf"), json("/d/a.json");
    ASSERT_EQ(elemento_->SalvaDisegno(hsf.get(), json.get()), S_OK) << TakeError().description;
    EXPECT_EQ(db_.Scalar("SELECT path_hsf || ',' || path_json FROM articoli_disegni WHERE c_articolo = 'ART' "
                         "AND c_famiglia = 'F1' AND c_modello = 'M1'")
                  .AsString(),
              "/d/a.hsf,/d/a.json");
}

TEST_F(ContenitoriWrapper, PotentialContainersAndVariablesReportTheirObjectFreed) {
    auto categorie = Property(elemento_.get(), &ivkelemento::get_ListaCategorieVestizione);
    com::Bstr ros("ROS"), m02("M02");
    ASSERT_EQ(Item(categorie.get(), &ivklistacategoria::GetCategoria, 0)->put_c_valore_impostato(ros.get()),
              S_OK);
    ASSERT_EQ(Item(categorie.get(), &ivklistacategoria::GetCategoria, 1)->put_c_valore_impostato(m02.get()),
              S_OK);
    auto potenziali = Property(elemento_.get(), &ivkelemento::get_ListaContenitoriPotenziali);
    ASSERT_EQ(Number(potenziali.get(), &ivklistaelemento::get_Count), 1);
    auto potenziale = Item(potenziali.get(), &ivklistaelemento::GetElemento, 0);
    EXPECT_EQ(Text(potenziale.get(), &ivkelemento::get_c_articolo), "ARTB");

    auto variabili = Property(elemento_.get(), &ivkelemento::get_ListaVariabili);
    ASSERT_TRUE(variabili);
    const LONG quante = Number(variabili.get(), &ivklistavariabili::get_Count);
    auto radice = Property(static_cast<ivkkelo*>(kelo_), &ivkkelo::get_ListaVariabili);
    ASSERT_TRUE(radice);
    EXPECT_EQ(Number(radice.get(), &ivklistavariabili::get_Count), quante) << "one per script variable";

    // The element's Reset lets go of its variables; the release of the order frees the element
    // and its potential containers.
    ASSERT_EQ(elemento_->Reset(), S_OK);
    LONG n = -1;
    EXPECT_EQ(variabili->get_Count(&n), E_UNEXPECTED);
    EXPECT_EQ(TakeError().description, std::string(automation::kOggettoLiberato) + "\r\n");
    EXPECT_EQ(potenziali->get_Count(&n), S_OK) << "the list is the element's own: emptied, not freed";
    EXPECT_EQ(n, 0);
    ASSERT_EQ(kelo_->ResetOrdine(), S_OK);
    for (auto chiama :
         {std::function<HRESULT()>([&] { return potenziali->get_Count(&n); }), std::function<HRESULT()>([&] {
              BSTR testo = nullptr;
              return potenziale->get_c_articolo(&testo);
          })}) {
        EXPECT_EQ(chiama(), E_UNEXPECTED);
        EXPECT_EQ(TakeError().description, std::string(automation::kOggettoLiberato) + "\r\n");
    }
    EXPECT_EQ(radice->get_Count(&n), S_OK) << "the hub's variables live as long as the hub";
    kelo_->Release();
    kelo_ = nullptr;
    EXPECT_EQ(radice->get_Count(&n), E_UNEXPECTED);
    EXPECT_EQ(TakeError().description, std::string(automation::kOggettoLiberato) + "\r\n");
}

} // namespace
