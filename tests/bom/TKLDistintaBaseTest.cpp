// The formula context of an explosion: every numbered input "B1" to "B102" by name for a
// node with a grandparent, a child of the root, a first child and the root; families and
// models; the category values of the node, the parent and the root, read again with their
// non-significant values only when a formula names them; script variables for the node, the
// parent and the root; "B53" that makes the explosion not valid for reuse; the package type a
// formula writes; every failure reported as 101092 carrying its cause; the debugging traces.
#include "bom/TKLDistintaBase.h"

#include "bom/TKLDistintaBaseNodo.h"
#include "bom/TKLGestoreRegoleDistinta.h"
#include "catalogue/RegoleSpecificaProva.h"
#include "catalogue/TKLFormula.h"
#include "catalogue/TKLdmSchedaTecnica.h"
#include "core/CacheProva.h"
#include "core/KLAPPENV.h"
#include "core/KLExcW9.h"
#include "fixtures/FaultSweep.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// Categories COL (group COLORI) and MAN (MANIGLIE) with their values; articles R, G, P, S, N
// (the script variable's procedure reads them); script variables V_ART (computed per node:
// its article) and V_FISSA (a number kept as stored).
void Catalogo(fixtures::TestDatabase& db) {
    db.Exec("INSERT INTO categorie (c_categoria, ds_categoria, ds_abbr_categoria, c_gruppo_categoria) VALUES "
            "('COL', 'Colore', 'CL', 'COLORI'), ('MAN', 'Maniglia', 'MN', 'MANIGLIE')");
    db.Exec("INSERT INTO tab_gruppi_categorie (c_gruppo_categoria) VALUES ('COLORI'), ('MANIGLIE')");
    db.Exec("INSERT INTO valori (c_gruppo_categoria, c_valore, ds_valore, ds_abbr_valore) VALUES "
            "('COLORI', 'BIA', 'Bianco', 'BI'), ('COLORI', 'NER', 'Nero', 'NE'), ('COLORI', 'ROS', 'Rosso', "
            "'RO'), "
            "('MANIGLIE', 'M01', 'Pomolo', 'PO')");
    for (const char* articolo : {"R", "G", "P", "S", "N"})
        regoleprova::Articolo(db, articolo);
    db.Exec("INSERT INTO tab_variabile (c_variabile, fg_tipo, valore_default) VALUES ('V_ART', 3, ''), "
            "('V_FISSA', 1, '42')");
    db.Exec(
        "INSERT INTO tab_variabile_contesto (c_variabile, fg_destinazione, fg_contesto, stored_variabili, "
        "formula) VALUES ('V_ART', 0, 2, 'kl_sp_variabili_articolo', 'ret = c_articolo'), "
        "('V_FISSA', 0, 0, '', '')");
}

// The values of a node of code k: per axis nominal k+1..3, effective k+4..6; per number
// nominal k+7..9, reduced k+10..12; units "U<k>a", "b", "c"; exploded coefficient k+13,
// link coefficient k+14, quantity k+15, waste k+16; warehouse per axis k+17..19, per number
// k+20..22.
void Riempi(TKLDistintaBaseNodo& n, int k) {
    n.Setn_dim_x_orig(k + 1);
    n.Setn_dim_y_orig(k + 2);
    n.Setn_dim_z_orig(k + 3);
    n.Setn_dim_x_eff(k + 4);
    n.Setn_dim_y_eff(k + 5);
    n.Setn_dim_z_eff(k + 6);
    n.Setn_dim_1_esp(k + 7);
    n.Setn_dim_2_esp(k + 8);
    n.Setn_dim_3_esp(k + 9);
    n.Setn_dim_1_esp_rid(k + 10);
    n.Setn_dim_2_esp_rid(k + 11);
    n.Setn_dim_3_esp_rid(k + 12);
    n.Setsg_um_dim1_esploso("U" + std::to_string(k) + "a");
    n.Setsg_um_dim2_esploso("U" + std::to_string(k) + "b");
    n.Setsg_um_dim3_esploso("U" + std::to_string(k) + "c");
    n.Setn_coefficente_esploso(k + 13);
    n.Setn_coefficente_impiego(k + 14);
    n.Setqta_esplosa(k + 15);
    n.Setpc_sfrido(k + 16);
    n.Setn_dim_x_magaz(k + 17);
    n.Setn_dim_y_magaz(k + 18);
    n.Setn_dim_z_magaz(k + 19);
    n.Setn_dim_1_magaz(k + 20);
    n.Setn_dim_2_magaz(k + 21);
    n.Setn_dim_3_magaz(k + 22);
}

// The inputs of one role, in the columns of Riempi: per axis nominal and effective, per
// number nominal and reduced, units, coefficient, quantity, waste, warehouse per axis and per
// number (0: none).
struct Colonne {
    int originale[3], effettiva[3], dimOriginale[3], dimEffettiva[3], unita[3];
    int coefficiente, quantita, sfrido, magazzino[3], dimMagazzino[3];
};
const Colonne PadreB{{1, 2, 3}, {4, 5, 6}, {26, 27, 28}, {29, 30, 31}, {32, 33, 34},
                     19,        53,        72,           {77, 78, 79}, {89, 90, 91}};
const Colonne ComponenteB{{7, 8, 9}, {10, 11, 12}, {44, 45, 46}, {47, 48, 49}, {50, 51, 52}, 20,
                          0,         74,           {80, 81, 82}, {92, 93, 94}};
const Colonne FratelloB{{13, 14, 15}, {16, 17, 18}, {35, 36, 37}, {38, 39, 40}, {41, 42, 43}, 21, 0,
                        73,           {83, 84, 85}, {95, 96, 97}};
const Colonne NonnoB{{63, 64, 65}, {66, 67, 68}, {54, 55, 56}, {57, 58, 59}, {60, 61, 62},
                     69,           70,           71,           {86, 87, 88}, {98, 99, 100}};

// What each "B" variable of a role holds for a node of code k (k < 0: no node).
void Atteso(std::map<int, std::string>& b, const Colonne& c, int k, bool componente = false) {
    const auto numero = [&](int n, double v) {
        if (n) b[n] = rtl::Variant(k < 0 ? 0.0 : v).AsString();
    };
    for (int i = 0; i < 3; ++i) {
        numero(c.originale[i], k + 1 + i);
        numero(c.effettiva[i], k + 4 + i);
        numero(c.dimOriginale[i], k + 7 + i);
        numero(c.dimEffettiva[i], k + 10 + i);
        b[c.unita[i]] = k < 0 ? "*" : "U" + std::to_string(k) + std::string(1, static_cast<char>('a' + i));
        numero(c.magazzino[i], k + 17 + i);
        numero(c.dimMagazzino[i], k + 20 + i);
    }
    numero(c.coefficiente, componente ? k + 14 : k + 13);
    numero(c.quantita, k + 15);
    numero(c.sfrido, k + 16);
}

// The KLExcW9 a call raises.
template <class F> KLExcW9 Sollevata(F PChiamata) {
    try {
        PChiamata();
    } catch (const KLExcW9& e) {
        return e;
    }
    throw std::logic_error("no KLExcW9 was raised");
}

struct MondoDistinta : cachetest::CacheWorld {
    struct ConCatalogo {
        explicit ConCatalogo(fixtures::TestDatabase& db) { Catalogo(db); }
    } catalogo{db_};
    TKLDistintaBase distinta{Manager(), nullptr, nullptr};
    // R -> G -> P -> S, N and R -> P2 (a child of the root).
    TKLDistintaBaseNodo* r = distinta.Radice();
    TKLDistintaBaseNodo* g = Nodo(r, "G", 100);
    TKLDistintaBaseNodo* p = Nodo(g, "P", 200);
    TKLDistintaBaseNodo* s = Nodo(p, "S", 300);
    TKLDistintaBaseNodo* n = Nodo(p, "N", 400);
    TKLDistintaBaseNodo* p2 = Nodo(r, "P2", 500);

    MondoDistinta() {
        r->Setc_articolo_componente("R");
        Riempi(*r, 0);
        Scheda(r, "FR", "MR", {{"COL", "COLORI", "BIA"}});
        Scheda(g, "FG", "*", {});
        Scheda(p, "*", "MP", {{"COL", "COLORI", "NER"}});
        Scheda(s, "FS", "MS", {});
        Scheda(n, "*", "*", {{"COL", "COLORI", "ROS"}, {"MAN", "MANIGLIE", "M01"}});
        Scheda(p2, "F2", "M2", {});
    }
    static void Scheda(TKLDistintaBaseNodo* nodo, const char* famiglia, const char* modello,
                       const std::vector<std::vector<const char*>>& valori) {
        TKLdmSchedaTecnica& scheda = nodo->SchedaEsplosa();
        scheda.SetFamiglia(famiglia);
        scheda.SetModello(modello);
        for (const auto& v : valori)
            scheda.SchedaTecnicaCategorie().AddValore(v[0], v[1], v[2]);
    }

    TKLDistintaBaseNodo* Nodo(TKLDistintaBaseNodo* padre, const char* articolo, int k) {
        TKLDistintaBaseNodo* nodo = padre->AddFiglio(padre);
        nodo->Setc_articolo_componente(articolo);
        nodo->Setc_articolo_padre(padre->c_articolo_componente());
        Riempi(*nodo, k);
        return nodo;
    }
};

class ContestoFormulaTest : public ::testing::Test, public MondoDistinta {
protected:
    // A variable of the loaded context, as text.
    std::string Variabile(const std::string& nome) {
        return distinta.Formula().ValutaFormulaStringa("V[\"" + nome + "\"] or \"(none)\"");
    }
    // Every "B" variable of the context of a node against the expected ones.
    void ControllaB(TKLDistintaBaseNodo* nodo, const std::map<int, std::string>& attesi) {
        distinta.ImpostaContestoFormula("", nodo, false, false);
        for (int i = 1; i <= 102; ++i) {
            const auto atteso = attesi.find(i);
            if (atteso == attesi.end()) continue;
            EXPECT_EQ(Variabile("B" + std::to_string(i)), atteso->second) << "B" << i;
        }
    }
};

TEST_F(ContestoFormulaTest, EveryNumberedInputOfANodeWithAGrandparent) {
    std::map<int, std::string> b;
    Atteso(b, PadreB, 200);
    Atteso(b, ComponenteB, 400, true);
    Atteso(b, FratelloB, 300);
    Atteso(b, NonnoB, 100);
    b[22] = "*"; // the node's sheet
    b[23] = "*";
    b[24] = "FR"; // the root's
    b[25] = "MR";
    b[75] = "FG"; // the nearest ancestor with a family, and with a model
    b[76] = "MP";
    b[101] = "1";
    b[102] = "0";
    ASSERT_EQ(b.size(), 102u);
    ControllaB(n, b);
}

TEST_F(ContestoFormulaTest, AChildOfTheRootAFirstChildAndTheRoot) {
    {
        SCOPED_TRACE("a child of the root: the grandparent is the parent");
        std::map<int, std::string> b;
        Atteso(b, PadreB, 0);
        Atteso(b, NonnoB, 0);
        Atteso(b, FratelloB, 100); // G comes before P2
        b[101] = "0";
        b[102] = "0";
        b[75] = "F2";
        ControllaB(p2, b);
    }
    {
        SCOPED_TRACE("a first child: no sibling");
        std::map<int, std::string> b;
        Atteso(b, FratelloB, -1);
        Atteso(b, ComponenteB, 300, true);
        ControllaB(s, b);
    }
    {
        SCOPED_TRACE("the root");
        std::map<int, std::string> b;
        Atteso(b, PadreB, -1);
        Atteso(b, NonnoB, -1);
        Atteso(b, FratelloB, -1);
        Atteso(b, ComponenteB, 0, true);
        b[22] = "FR";
        b[24] = "FR";
        b[101] = "0";
        b[102] = "1";
        ControllaB(r, b);
    }
}

TEST_F(ContestoFormulaTest, CategoryValuesAndScriptVariablesOfNodeParentAndRoot) {
    distinta.ImpostaContestoFormula("", n, false, false);
    const std::map<std::string, std::string> attesi = {
        {"GEST_COL", "ROS"},
        {"GEST_MAN", "M01"},
        {"GEST_DS_COL", "Rosso"},
        {"GEST_PADRE_COL", "NER"},
        {"GEST_RADICE_COL", "BIA"},
        {"GEST_SCHEDA", "V=<COL><ROS>V=<MAN><M01>"},
        {"V_ART", "N"},
        {"GEST_PADRE_VAR_V_ART", "P"},
        {"GEST_RADICE_VAR_V_ART", "R"},
        {"V_FISSA", "42"},
        {"GEST_PADRE_VAR_V_FISSA", "42"},
        {"GEST_RADICE_VAR_V_FISSA", "42"},
        {"GEST_NS_COL", "(none)"},
    };
    for (const auto& [nome, valore] : attesi)
        EXPECT_EQ(Variabile(nome), valore) << nome;
    // The root has no parent variables.
    distinta.ImpostaContestoFormula("", r, false, false);
    EXPECT_EQ(Variabile("GEST_PADRE_COL"), "(none)");
    EXPECT_EQ(Variabile("GEST_RADICE_COL"), "BIA");
    EXPECT_EQ(Variabile("V_ART"), "R");
}

TEST_F(ContestoFormulaTest, NonSignificantValuesAreReadOnlyWhenAFormulaNamesThem) {
    // Sheet S1 as stored: COL BIA, whose non-significant value in grid G1 is CHIARO.
    db_.Insert("schede_tecniche",
               {{"c_scheda", "S1"}, {"c_famiglia", "*"}, {"c_modello", "*"}, {"n_categorie", 1}});
    db_.Insert(
        "schede_tecniche_categorie",
        {{"c_scheda", "S1"}, {"c_categoria", "COL"}, {"c_valore", "BIA"}, {"c_gruppo_categoria", "COLORI"}});
    db_.Exec(
        "INSERT INTO griglie_varianti (c_griglia_varianti, c_famiglia, c_modello, c_categoria, c_valore, "
        "c_elenco_varianti) VALUES ('G1', '*', '*', 'COL', 'CHIARO', 7)");
    db_.Exec("INSERT INTO varianti_generali (c_elenco_varianti, c_gruppo_categoria, c_valore) VALUES "
             "(7, 'COLORI', 'BIA')");
    p->Setc_scheda_esplosa("S1");
    distinta.EvalFormula("1", n, false, false);
    Statements();
    distinta.EvalFormula("1", n, false, false);
    const uint64_t senza = Statements(); // the sheets in memory
    EXPECT_EQ(
        distinta.EvalFormulaSostituzione("GEST_PADRE_COL .. \"/\" .. (GEST_PADRE_NS_COL or \"-\")", n, false),
        "BIA/CHIARO");
    EXPECT_GT(Statements(), senza);
}

TEST_F(ContestoFormulaTest, AFormulaNamingTheParentsQuantityMakesTheExplosionNotValidForReuse) {
    EXPECT_TRUE(distinta.esplosi_validi());
    EXPECT_EQ(distinta.EvalFormula("B20 * 2", n, false, false), 828);
    EXPECT_TRUE(distinta.esplosi_validi());
    EXPECT_EQ(distinta.EvalFormula("B53 + 1", n, false, false), 216);
    EXPECT_FALSE(distinta.esplosi_validi());
}

// A formula reads its node's context (what changes when a part comes back deeper in a branch)
// when it names an input of the parent, the sibling or the grandparent, the ancestor's family or
// model (B75, B76), the grandparent and root flags (B101, B102), the parent's category values or
// script variables; not when it names only the node's own inputs or the root's family and model.
TEST_F(ContestoFormulaTest, AFormulaReadsTheContextWhenItNamesAnythingButTheNodeAndTheRoot) {
    std::set<int> propri{22, 23, 24, 25};
    const Colonne& c = ComponenteB;
    for (int i = 0; i < 3; ++i)
        for (int v : {c.originale[i], c.effettiva[i], c.dimOriginale[i], c.dimEffettiva[i], c.unita[i],
                      c.magazzino[i], c.dimMagazzino[i]})
            propri.insert(v);
    propri.insert(c.coefficiente);
    propri.insert(c.sfrido);
    const auto legge = [&](const std::string& PFormula) {
        n->SetReadsContext(false);
        distinta.ImpostaContestoFormula(PFormula, n, false, false);
        return n->ReadsContext();
    };
    for (int i = 1; i <= 102; ++i)
        EXPECT_EQ(legge("ret = B" + std::to_string(i) + " + 0"), propri.count(i) == 0) << "B" << i;
    const struct {
        const char* formula;
        bool legge;
    } casi[] = {
        {"ret = GEST_PADRE_COL == 'NER'", true},
        {"ret = GEST_PADRE_VAR_V_FISSA", true},
        {"ret = V[\"B53\"] * 2", true},
        {"ret = GEST_COL .. GEST_RADICE_COL .. V_FISSA", false},
        {"ret = B530 + B04 + XB53 + B53X", false},
        {"ret = B7*B20", false},
        {"ret = B7*B19", true},
    };
    for (const auto& k : casi)
        EXPECT_EQ(legge(k.formula), k.legge) << k.formula;
}

TEST_F(ContestoFormulaTest, APackageQuantityFormulaMayChangeThePackageType) {
    n->Setc_tipo_collo("SCATOLA");
    n->SetModificato(false);
    EXPECT_EQ(distinta.EvalFormula("ret_c_tipo_collo = 'BANCALE'; return 6", n, false, true), 6);
    EXPECT_EQ(n->c_tipo_collo(), "BANCALE");
    EXPECT_TRUE(n->Modificato());
    EXPECT_EQ(distinta.EvalFormula("ret_c_tipo_collo = 'CASSA'; return 6", n, false, false), 6);
    EXPECT_EQ(n->c_tipo_collo(), "BANCALE"); // not a package-quantity formula
}

TEST_F(ContestoFormulaTest, EveryFailureIsReportedAs101092CarryingItsCause) {
    const struct {
        const char* nome;
        const char* formula;
        const char* causa;
    } casi[] = {
        {"an interpreter error", "B1 +", "ERRORE DI CALCOLO NELLA FORMULA B1 +"},
        {"a sheet with non-significant values that does not exist", "GEST_NS_COL",
         "SCHEDA NESSUNA INESISTENTE"},
    };
    n->Setc_scheda_esplosa("NESSUNA");
    for (const auto& c : casi) {
        KLExcW9 e = Sollevata([&] { distinta.EvalFormula(c.formula, n, false, false); });
        EXPECT_EQ(e.Messaggio(), 101092) << c.nome;
        EXPECT_NE(e.MessaggioProg().find("N"), std::string::npos) << e.MessaggioProg();
        EXPECT_NE(e.MessaggioProg().find(c.formula), std::string::npos) << e.MessaggioProg();
        EXPECT_NE(e.MessaggioExc().find(c.causa), std::string::npos) << c.nome << ": " << e.MessaggioExc();
        KLExcW9 s = Sollevata([&] { distinta.EvalFormulaSostituzione(c.formula, n, false); });
        EXPECT_EQ(s.Messaggio(), 101092) << c.nome;
    }
}

TEST_F(ContestoFormulaTest, TheDebuggingTracesGoToTheMessageStack) {
    distinta.SetAttivaDebug(true);
    distinta.SetFiltroFormule("B20");
    n->Setc_scheda_padre("SP");
    n->Setn_sequenza(5);
    KLAPPENV& ambiente = *Manager()->KLGesAPPENV();
    const int prima = ambiente.StackCount();
    distinta.EvalFormula("B20 + 1", n, false, false);
    ASSERT_EQ(ambiente.StackCount(), prima + 4);
    EXPECT_EQ(ambiente.StackItem(prima).Messaggio(),
              "Legame: Art. Padre P-Sch. Padre SP-Fam. -Mod. -Art. Comp. N-Sch. Comp. -Sequenza 5");
    EXPECT_EQ(ambiente.StackItem(prima + 1).Messaggio(), "Formula: B20 + 1");
    EXPECT_EQ(ambiente.StackItem(prima + 2).Messaggio(), "Variabili:");
    EXPECT_EQ(ambiente.StackItem(prima + 3).Messaggio(), "B20:414\r\n");
}

// The first evaluation reads the script variables and their context rows (and the caches of
// categories and values): a failure at each of its statements is reported as 101092, keeps
// nothing half read, and the next evaluation gives what an undisturbed one gives.
TEST(ContestoFormulaGuasti, AFailureWhileTheFirstContextIsReadKeepsNothing) {
    fixtures::FaultSweep<MondoDistinta> sweep;
    sweep.afterFailure = [](MondoDistinta&, const fixtures::FaultPoint& p) {
        EXPECT_NE(p.error.find("ERRORE NEL CALCOLO FORMULA"), std::string::npos) << p.error;
    };
    fixtures::SweepFaults(sweep, [](MondoDistinta& m) {
        return m.distinta.EvalFormulaSostituzione(
            "V_ART .. '/' .. GEST_PADRE_VAR_V_ART .. '/' .. GEST_RADICE_VAR_V_ART .. '/' .. GEST_DS_COL", m.n,
            false);
    });
}

} // namespace
