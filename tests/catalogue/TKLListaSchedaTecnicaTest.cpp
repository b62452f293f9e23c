// Loading a technical sheet by its code (stored rows; the procedures that give the
// article's non-significant values) and the two sheet caches.
#include "catalogue/TKLListaSchedaTecnica.h"
#include "catalogue/SchedeTecnicheProva.h"
#include "catalogue/TKLdmSchedaTecnica.h"
#include "core/CacheProva.h"
#include "core/KLExcW9.h"
#include "fixtures/FaultSweep.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

using schedeprova::Inserisci;
using schedeprova::Scheda;

// Every field of every entry, one line each.
std::string Voci(const TKLdmSchedaTecnica& s) {
    std::string out = s.GetFamiglia() + "/" + s.GetModello() + " " + std::to_string(s.GetDim1()) + " " +
                      std::to_string(s.GetDim2()) + " " + std::to_string(s.GetDim3()) + "\n";
    const TKLListaSchedaTecnicaCategorie& l = s.SchedaTecnicaCategorie();
    for (int i = 0; i < l.Count(); ++i) {
        const TKLSchedaTecnicaCategorie* v = l.GetDaIdx(i);
        out += v->Categoria() + "|" + v->GruppoCategoria() + "|" + v->Valore() + "|ns=" + v->ValoreNS + "|" +
               v->DimRiduzione + v->DimRiduzione1 + v->DimRiduzione2 + "|" + std::to_string(v->Coord) +
               std::to_string(v->Coord1) + std::to_string(v->Coord2) + "|";
        for (const std::string& c : v->c_valore)
            out += c + ",";
        out += "|n=" + v->n_valore + "|";
        for (int k = 0; k < v->ListaNS().Count(); ++k)
            out += v->ListaNS().Strings(k) + ";";
        out += "\n";
    }
    return out;
}

// The request raises 106330 naming the missing sheet NESSUNA.
void AttendeSchedaInesistente(const std::function<void()>& PRichiesta) {
    try {
        PRichiesta();
        ADD_FAILURE() << "no error";
    } catch (const KLExcW9& e) {
        EXPECT_EQ(e.Messaggio(), 106330);
        EXPECT_NE(std::string(e.what()).find("NESSUNA"), std::string::npos) << e.what();
    }
}

class CaricamentoScheda : public cachetest::CacheTest {
protected:
    CaricamentoScheda() {
        schedeprova::RigheCatalogo(db_);
        // Non-significant values of article ART (grid G1): BIANCO stands in lists 1 and 2,
        // whose grid values are CHIARI (family F, model M) and BASE (any family and model).
        db_.Exec("INSERT INTO art_generali (c_articolo, c_griglia_varianti) VALUES ('ART', 'G1'), ('ALTRO', "
                 "'G2')");
        db_.Exec(
            "INSERT INTO varianti_generali (c_elenco_varianti, c_gruppo_categoria, c_valore) VALUES "
            "(1, 'COLORI', 'BIANCO'), (1, 'COLORI', 'NERO'), (2, 'COLORI', 'BIANCO'), (3, 'VETRI', 'VETRO')");
        db_.Exec(
            "INSERT INTO griglie_varianti (c_griglia_varianti, c_famiglia, c_modello, c_categoria, c_valore, "
            "c_elenco_varianti) VALUES ('G1', 'F', 'M', 'COL', 'CHIARI', 1), ('G1', '*', '*', 'COL', 'BASE', "
            "2), "
            "('G1', 'F', 'ALTRO', 'COL', 'AAA', 2), ('G1', 'F', 'M', 'ANTA', 'VETRI', 0), "
            "('G2', 'F', 'M', 'COL', 'ZZZ', 1)");
        auto s = Scheda(Manager(), {{"COL", "COLORI", "BIANCO"}, {"ANTA", "VETRI", "VETRO"}});
        codice = Inserisci(*s);
    }

    std::unique_ptr<TKLdmSchedaTecnica> Vuota(const std::string& c) {
        auto s = std::make_unique<TKLdmSchedaTecnica>(Manager());
        s->SetScheda(c);
        // Whatever a load replaces.
        s->SchedaTecnicaCategorie().AddValore("VECCHIA", "G", "V");
        return s;
    }

    std::string codice;
};

TEST_F(CaricamentoScheda, StoredRowsComeBackInCategoryOrderWithTheCatalogueData) {
    auto s = Vuota(codice);
    s->Set_ds_estesa_scheda("INVARIATA");
    ASSERT_TRUE(s->CercaSchedaTecnica());
    EXPECT_EQ(Voci(*s), "F/M 455000 0 7200000\n"
                        "ANTA|VETRI|VETRO|ns=|***|000|,,,,,,,,,|n=|\n"
                        "COL|COLORI|BIANCO|ns=|LAP|123|CHIARO,*,*,*,*,*,*,*,Z,|n=12.5|\n");
    EXPECT_EQ(s->ds_estesa_scheda(), "INVARIATA");
}

TEST_F(CaricamentoScheda, BothLoadersGiveTheSameSheetTheArticleAlsoGetsItsNonSignificativeValues) {
    auto memorizzata = Vuota(codice);
    ASSERT_TRUE(memorizzata->CercaSchedaTecnica());
    auto perArticolo = Vuota(codice);
    ASSERT_TRUE(perArticolo->CercaSchedaTecnicaConNonSignificativi("ART"));
    EXPECT_TRUE(perArticolo->SonoSchedeUguali(*memorizzata));
    EXPECT_EQ(Voci(*perArticolo), "F/M 455000 0 7200000\n"
                                  "ANTA|VETRI|VETRO|ns=VETRO|***|000|,,,,,,,,,|n=|\n"
                                  "COL|COLORI|BIANCO|ns=BASE|***|000|CHIARO,*,*,*,*,*,*,*,Z,|n=12.5|\n");
    auto multipli = Vuota(codice);
    ASSERT_TRUE(multipli->CercaSchedaTecnicaConNonSignificativiMultipli("ART"));
    EXPECT_TRUE(multipli->SonoSchedeUguali(*memorizzata));
    EXPECT_EQ(Voci(*multipli), "F/M 455000 0 7200000\n"
                               "ANTA|VETRI|VETRO|ns=VETRO|***|000|,,,,,,,,,|n=|\n"
                               "COL|COLORI|BIANCO|ns=BASE|***|000|CHIARO,*,*,*,*,*,*,*,Z,|n=12.5|CHIARI;\n");
    // Another article sees other grids; an article that does not exist sees the values themselves.
    auto altro = Vuota(codice);
    ASSERT_TRUE(altro->CercaSchedaTecnicaConNonSignificativiMultipli("ALTRO"));
    EXPECT_EQ(altro->SchedaTecnicaCategorie().GetDaIdx(1)->ValoreNS, "ZZZ");
    auto nessuno = Vuota(codice);
    ASSERT_TRUE(nessuno->CercaSchedaTecnicaConNonSignificativiMultipli("NESSUNO"));
    EXPECT_EQ(nessuno->SchedaTecnicaCategorie().GetDaIdx(1)->ValoreNS, "BIANCO");
    EXPECT_EQ(nessuno->SchedaTecnicaCategorie().GetDaIdx(1)->ListaNS().Count(), 0);
}

TEST_F(CaricamentoScheda, ASheetWithoutValuesLoadsItsHeaderAndAnEmptyList) {
    auto vuota = Scheda(Manager(), {}, 10000, 20000, 30000, "FV", "MV");
    const std::string c = Inserisci(*vuota);
    for (int loader = 0; loader < 3; ++loader) {
        SCOPED_TRACE(loader);
        auto s = Vuota(c);
        const bool trovata = loader == 0   ? s->CercaSchedaTecnica()
                             : loader == 1 ? s->CercaSchedaTecnicaConNonSignificativi("ART")
                                           : s->CercaSchedaTecnicaConNonSignificativiMultipli("ART");
        ASSERT_TRUE(trovata);
        EXPECT_EQ(Voci(*s), "FV/MV 10000 20000 30000\n");
    }
}

TEST_F(CaricamentoScheda, ACodeWithoutSheetLoadsNothing) {
    for (const std::string& c :
         {std::string("NESSUNA"), std::string(), std::string(200, 'X'), std::string("' OR 1=1 --")}) {
        auto s = Vuota(c);
        EXPECT_FALSE(s->CercaSchedaTecnica());
        EXPECT_EQ(s->SchedaTecnicaCategorie().Count(), 0);
        EXPECT_FALSE(s->CercaSchedaTecnicaConNonSignificativi("ART"));
        EXPECT_FALSE(s->CercaSchedaTecnicaConNonSignificativiMultipli("ART"));
    }
}

TEST_F(CaricamentoScheda, ACategoryMissingFromTheCatalogueIsNotLoadedAndDimensionsRoundToEven) {
    db_.Exec("INSERT INTO schede_tecniche (c_scheda, c_famiglia, c_modello, n_dim_1, n_dim_2, n_dim_3, "
             "n_categorie, varianti) VALUES ('S2', 'F', 'M', 1.03125, 1.09375, 45.5, 2, 'x')");
    db_.Exec(
        "INSERT INTO schede_tecniche_categorie (c_scheda, c_categoria, c_valore, c_gruppo_categoria) VALUES "
        "('S2', 'COL', 'NERO', 'COLORI'), ('S2', 'IGNOTA', 'X', 'G')");
    auto s = Vuota("S2");
    ASSERT_TRUE(s->CercaSchedaTecnica());
    EXPECT_EQ(Voci(*s), "F/M 10312 10938 455000\nCOL|COLORI|NERO|ns=|LAP|123|,,,,,,,,,|n=|\n");
    auto p = Vuota("S2");
    ASSERT_TRUE(p->CercaSchedaTecnicaConNonSignificativi("ART"));
    EXPECT_TRUE(p->SonoSchedeUguali(*s));
}

// ---------------------------------------------------------------- caches

TEST_F(CaricamentoScheda, TheCacheLoadsASheetOnceAndAMissingCodeRaisesEveryTime) {
    TKLListaSchedaTecnica cache(Manager());
    secondary_.ResetStatementCount();
    TKLdmSchedaTecnica* s = cache.AddScheda(codice);
    EXPECT_EQ(secondary_.StatementCount(), 1u);
    EXPECT_EQ(s->GetScheda(), codice);
    EXPECT_EQ(s->SchedaTecnicaCategorie().Count(), 2);
    EXPECT_EQ(cache.AddScheda(codice), s);
    EXPECT_EQ(secondary_.StatementCount(), 1u);
    for (int volta = 0; volta < 2; ++volta)
        AttendeSchedaInesistente([&] { cache.AddScheda("NESSUNA"); });
    EXPECT_EQ(cache.Count(), 1);
    // Keys are case-sensitive: the same sheet under two keys.
    std::string minuscolo = codice;
    minuscolo[0] = 'x';
    db_.Exec("UPDATE schede_tecniche SET c_scheda = 'X" + codice.substr(1) + "' WHERE c_scheda = '" + codice +
             "'");
    db_.Exec("UPDATE schede_tecniche_categorie SET c_scheda = 'X" + codice.substr(1) + "'");
    TKLdmSchedaTecnica* maiuscola = cache.AddScheda("X" + codice.substr(1));
    TKLdmSchedaTecnica* minuscola = cache.AddScheda(minuscolo);
    EXPECT_NE(maiuscola, minuscola);
    EXPECT_EQ(cache.Count(), 3);
    cache.LiberaOggetti();
    EXPECT_EQ(cache.Count(), 0);
}

TEST_F(CaricamentoScheda, TheCacheOfTheArticleKeysByArticleAndSheet) {
    TKLListaSchedaTecnicaConNonSignificativi cache(Manager());
    Statements();
    TKLdmSchedaTecnica* perArt = cache.AddScheda("ART", codice);
    EXPECT_EQ(Statements(), 1u);
    EXPECT_EQ(perArt->SchedaTecnicaCategorie().GetDaIdx(1)->ValoreNS, "BASE");
    TKLdmSchedaTecnica* perAltro = cache.AddScheda("ALTRO", codice);
    EXPECT_EQ(perAltro->SchedaTecnicaCategorie().GetDaIdx(1)->ValoreNS, "ZZZ");
    EXPECT_EQ(cache.AddScheda("ART", codice), perArt);
    EXPECT_EQ(Statements(), 1u);
    EXPECT_EQ(cache.IndexOf("ART-" + codice), 0);
    EXPECT_EQ(cache.IndexOf("ALTRO-" + codice), 1);
    for (int volta = 0; volta < 2; ++volta)
        AttendeSchedaInesistente([&] { cache.AddScheda("ART", "NESSUNA"); });
    EXPECT_EQ(cache.Count(), 2);
}

struct MondoCache : cachetest::CacheWorld {
    MondoCache() {
        schedeprova::RigheCatalogo(db_);
        auto s = Scheda(Manager(), {{"COL", "COLORI", "BIANCO"}, {"ANTA", "VETRI", "VETRO"}});
        codice = Inserisci(*s);
    }
    std::string codice;
    TKLListaSchedaTecnica cache{Manager()};
    TKLListaSchedaTecnicaConNonSignificativi cacheArticolo{Manager()};
};

TEST(CacheSchedeGuasti, ALoadThatFailsCachesNothingAndTheNextRequestLoads) {
    fixtures::FaultSweep<MondoCache> sweep;
    sweep.database = [](MondoCache& m) { return &m.db_; };
    // Only the sheets loaded before the failing statement are in the caches.
    sweep.afterFailure = [](MondoCache& m, const fixtures::FaultPoint& p) {
        EXPECT_EQ(static_cast<uint64_t>(m.cache.Count() + m.cacheArticolo.Count()), p.statement - 1);
    };
    fixtures::SweepFaults(sweep, [](MondoCache& m) {
        return Voci(*m.cache.AddScheda(m.codice)) + Voci(*m.cacheArticolo.AddScheda("ART", m.codice));
    });
}

} // namespace
