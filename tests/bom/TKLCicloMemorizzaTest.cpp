// Storing the cycles of an exploded tree under a cycle alias: the rows read back equal the
// tree (operations, materials, alternatives, numbering of cycles, phases and successors),
// texts are bound as they are, nothing is stored when a statement fails and the next store
// succeeds.
#include "bom/TKLCICTemGestore.h"
#include "bom/TKLCICTemRigaQuery.h"
#include "bom/TKLCiclo.h"
#include "bom/TKLCicloFaseNodo.h"

#include "bom/TKLDistintaBaseNodo.h"
#include "core/CacheProva.h"
#include "core/KLExcW9.h"
#include "fixtures/FaultSweep.h"
#include "platform/data/Query.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

const char* const Tabelle[] = {"ciclo_esploso", "ciclo_esploso_materiale", "ciclo_esploso_alternativo",
                               "ciclo_esploso_materiale_alternativo", "ciclo_esploso_alternativo_relazione"};

void Parametro(fixtures::TestDatabase& db, const char* dato, const char* valore) {
    db.Insert("tab_valori_aziendali",
              {{"c_gruppo_utenti", "*"}, {"c_programma", "*"}, {"dato", dato}, {"valore", valore}});
}

// The rows of a query, each as its values joined by "|" (NULL for a null).
std::vector<std::string> Righe(fixtures::TestDatabase& db, const std::string& sql) {
    data::Query q;
    q.SetConnection(&db.Connection());
    q.SQL.Add(sql);
    q.Open();
    std::vector<std::string> righe;
    for (q.First(); !q.Eof(); q.Next()) {
        std::string riga;
        for (int i = 0; i < q.FieldCount(); ++i) {
            if (i > 0) riga += "|";
            riga += q.Fields(i)->IsNull() ? "NULL" : q.Fields(i)->AsString();
        }
        righe.push_back(riga);
    }
    return righe;
}

// An exploded tree (positions in the depth-first walk in brackets, n_sequenza_esploso 100 more):
//   R MOBILE [0]    phases F10 (O1, O2), F20 (O3, O4)
//     A [1]         phase G10 (X1: materials A1, A2 cancelled)
//       A1 [2]
//       A2 [3]      cancelled
//     B [4]         phases E10 (no operation), E20 (V1)
//       B1 [5]      phase H10 (Y1)
//     C [6]         phases K10 (Z1), K20 (no operation), K30 (Z2)
// n_sequenza_lavorazione counts the operations of each cycle from 0.
struct MondoCicli : cachetest::CacheWorld {
    explicit MondoCicli(const char* alternativi = "0") {
        Parametro(db_, "GESTIONE CICLI ALTERNATIVI", alternativi);
        r->Setc_articolo_padre("MOBILE");
        r->Setc_articolo_componente("MOBILE");
        r->Setc_scheda_esplosa("S0");
        r->Setc_alias_distinta("D7");
        Numera(r, 100);
        a1->Setfg_annullato(0);
        a2->Setfg_annullato(1);

        TKLCiclo& cr = Ciclo(r);
        TKLCicloFaseNodo* f10 = Fase(cr, "F10");
        o1 = Lavorazione(cr, f10, "O1");
        Lavorazione(cr, f10, "O2");
        f20 = Fase(cr, "F20");
        o3 = Lavorazione(cr, f20, "O3");
        Lavorazione(cr, f20, "O4");

        TKLCiclo& ca = Ciclo(a);
        x1 = Lavorazione(ca, Fase(ca, "G10"), "X1");
        Materiale(ca, x1, a1);
        Materiale(ca, x1, a2);

        TKLCiclo& cb = Ciclo(b);
        Fase(cb, "E10");
        Lavorazione(cb, Fase(cb, "E20"), "V1");
        TKLCiclo& cb1 = Ciclo(b1);
        Lavorazione(cb1, Fase(cb1, "H10"), "Y1");
        TKLCiclo& cc = Ciclo(c);
        Lavorazione(cc, Fase(cc, "K10"), "Z1");
        Fase(cc, "K20");
        Lavorazione(cc, Fase(cc, "K30"), "Z2");
    }
    ~MondoCicli() { r->Delete(); }
    MondoCicli(const MondoCicli&) = delete;
    MondoCicli& operator=(const MondoCicli&) = delete;

    // O1 gets the alternative work centre W1 (with a copy of the cancelled A2 as material); F20
    // gets the alternative phase F20B with O3B (material A1), which has the alternative centre W3.
    void AggiungiAlternative() {
        TKLCiclo& cr = *r->GetCiclo();
        w1 = Alternativa(cr, o1->ListaLavorazioniAlternative(), *o1, "CLW");
        w1->Setc_ciclo_alternativo("ALT1");
        Materiale(cr, w1, a2);
        TKLCicloFaseNodo* ap = f20->ListaCicliAlternativi().AddNodo();
        ap->c_fase = "F20B";
        ap->tipo_nodo = tyFase;
        TKLCicloFaseNodo* o3b = Lavorazione(cr, ap, "O3B");
        Alternativa(cr, o3b->ListaLavorazioniAlternative(), *o3b, "CLW3");
        Materiale(cr, o3b, a1);
    }

    void Memorizza(const std::string& alias) {
        r->GetCiclo()->MemorizzaAliasOrdine(2026, "OC'", 12, r, alias);
    }

    TKLDistintaBaseNodo* Nodo(TKLDistintaBaseNodo* padre, const char* articolo) {
        TKLDistintaBaseNodo* nodo = padre->AddFiglio(padre);
        nodo->Setc_articolo_componente(articolo);
        return nodo;
    }
    int Numera(TKLDistintaBaseNodo* nodo, int n) {
        nodo->Setn_sequenza_esploso(n++);
        for (TKLDistintaBaseNodo* f = nodo->GetNodoFiglio(); f != nullptr; f = f->GetNodoSuccessivo())
            n = Numera(f, n);
        return n;
    }
    TKLCiclo& Ciclo(TKLDistintaBaseNodo* nodo) {
        auto ciclo = std::make_unique<TKLCiclo>(Manager(), nullptr);
        ciclo->ArticoloPadre = nodo->c_articolo_componente();
        nodo->SetCiclo(std::move(ciclo));
        return *nodo->GetCiclo();
    }
    static TKLCicloFaseNodo* Fase(TKLCiclo& ciclo, const char* codice) {
        TKLCicloFaseNodo* fase = ciclo.AddFiglio(ciclo.Radice());
        fase->c_fase = codice;
        return fase;
    }
    static void Dati(TKLCiclo& ciclo, TKLCicloFaseNodo* lav, const std::string& codice) {
        lav->tipo_nodo = tyLavorazione;
        lav->c_lavorazione = codice;
        lav->c_articolo_padre = ciclo.ArticoloPadre;
        lav->n_sequenza_lavorazione = ciclo.n_sequenza_lavorazione++;
    }
    static TKLCicloFaseNodo* Lavorazione(TKLCiclo& ciclo, TKLCicloFaseNodo* fase, const char* codice) {
        TKLCicloFaseNodo* lav = ciclo.AddFiglio(fase);
        lav->c_fase = fase->c_fase;
        Dati(ciclo, lav, codice);
        return lav;
    }
    static TKLCicloFaseNodo* Alternativa(TKLCiclo& ciclo, TKLListaCicloFaseNodo& lista,
                                         const TKLCicloFaseNodo& o, const char* centro) {
        TKLCicloFaseNodo* w = lista.AddNodo();
        w->CopiaNodo(o);
        Dati(ciclo, w, o.c_lavorazione);
        w->c_centro_lavoro = centro;
        w->fg_lavorazione_alternativa = true;
        return w;
    }
    static TKLCicloFaseNodo* Materiale(TKLCiclo& ciclo, TKLCicloFaseNodo* lav, TKLDistintaBaseNodo* nodo) {
        TKLCicloFaseNodo* m = ciclo.AddFiglio(lav);
        m->tipo_nodo = tyMaterialeLavorazione;
        m->c_articolo_componente_materiale = nodo->c_articolo_componente();
        m->SetNodoDistinta(nodo);
        return m;
    }

    int Righe(const char* tabella) { return static_cast<int>(db_.Count(tabella)); }

    TKLDistintaBaseNodo* r = new TKLDistintaBaseNodo(Manager());
    TKLDistintaBaseNodo* a = Nodo(r, "A");
    TKLDistintaBaseNodo* a1 = Nodo(a, "A1");
    TKLDistintaBaseNodo* a2 = Nodo(a, "A2");
    TKLDistintaBaseNodo* b = Nodo(r, "B");
    TKLDistintaBaseNodo* b1 = Nodo(b, "B1");
    TKLDistintaBaseNodo* c = Nodo(r, "C");
    TKLCicloFaseNodo* o1 = nullptr;
    TKLCicloFaseNodo* o3 = nullptr;
    TKLCicloFaseNodo* f20 = nullptr;
    TKLCicloFaseNodo* x1 = nullptr;
    TKLCicloFaseNodo* w1 = nullptr;
};

class MemorizzaCicliTest : public ::testing::Test, public MondoCicli {};

// Cycle position, operation, parent cycle, phase number, successor: the root's four operations
// are cycle 0 and phases 1 and 2, A's operation cycle 1 whose successor is the root's first; B's
// first phase has no operation, so B1 (parent cycle B) goes on with the root's; a phase followed
// by an empty one goes on in the ancestors, never in a later phase.
TEST_F(MemorizzaCicliTest, OperationsAreNumberedByNodePhaseAndSuccessor) {
    Memorizza("41");
    EXPECT_EQ(
        ::Righe(db_,
                "SELECT c_alias_ciclo, n_sequenza_fase, n_sequenza_lavorazione, n_sequenza_fase_padre, "
                "n_sottofase, n_sequenza_fase_succ, n_sequenza_lavorazione_succ, c_fase, c_lavorazione, "
                "n_sequenza_distinta FROM ciclo_esploso ORDER BY n_sequenza_fase, n_sequenza_lavorazione"),
        (std::vector<std::string>{
            "41|0|0|0|1|0|1|F10|O1|100",
            "41|0|1|0|1|0|2|F10|O2|100",
            "41|0|2|0|2|0|3|F20|O3|100",
            "41|0|3|0|2|-1|-1|F20|O4|100",
            "41|1|0|0|3|0|0|G10|X1|101",
            "41|4|0|0|5|0|0|E20|V1|104",
            "41|5|0|4|6|0|0|H10|Y1|105",
            "41|6|0|0|7|0|0|K10|Z1|106",
            "41|6|1|0|9|0|0|K30|Z2|106",
        }));
    // The numbers are left on the tree too.
    EXPECT_EQ(c->GetCiclo()->n_sequenza_ciclo, 6);
    EXPECT_EQ(b1->GetCiclo()->F_n_sequenza_ciclo_padre, 4);
    EXPECT_EQ(o3->n_sottofase, 2);
    EXPECT_EQ(o3->Fn_sequenza_lavorazione_succ, 3);
    // Without alternative cycles the alternative tables stay empty.
    EXPECT_EQ(Righe("ciclo_esploso_alternativo") + Righe("ciclo_esploso_materiale_alternativo") +
                  Righe("ciclo_esploso_alternativo_relazione"),
              0);
}

// Every column of an operation row and of a material row is the tree's value; texts are bound
// as they are (apostrophes included), null records and part programs are NULL, an empty time
// description is NULL and a built one is stored whole.
TEST_F(MemorizzaCicliTest, EveryColumnOfAnOperationAndOfAMaterialIsTheTreesValue) {
    r->Setc_articolo_padre("MOB'ILE");
    r->Setc_alias_distinta("D'7");
    TKLCicloFaseNodo& o = *o1;
    o.c_scheda_padre = "SP'";
    o.c_famiglia = "FAM";
    o.c_modello = "MOD";
    o.n_inc_esc_dim_padre = 3;
    o.n_operazione = 20;
    o.c_centro_lavoro = "CL'1";
    o.c_risorsa_uomo = "U1";
    o.c_risorsa_macchina = "M1";
    o.c_tempo = "T1";
    o.fg_tipo_lavorazione = 2;
    o.fg_ritorno_materiale = 1;
    o.tempo_attrezzaggio = 1.5;
    o.tempo_setup = 2.25;
    o.tempo_macchina = 3;
    o.tempo_uomo = 4.75;
    o.n_addetti = 2;
    o.n_qta_pezzi_per_tempo = 6;
    o.n_prezzo_lav_esterna = 7.5;
    o.fg_utilizzo_materiale = 1;
    o.Setn_progressivo_fase(8);
    o.fg_provenienza_preferenziale.IsNull = false;
    o.fg_provenienza_preferenziale.Value = 2;
    o.gg_lead_time.IsNull = false;
    o.gg_lead_time.Value = 9;
    o.c_tipo_gestione.IsNull = false;
    o.c_tipo_gestione.Value = "G'";
    o.fg_riporta_centro_su_articolo = 1;
    o.fg_chiudi_opn = 1;
    o.c_raggr_lavorazione = "RL";
    o.c_part_program = "PP'";
    o.fg_tipo_part_program = 1;
    o.c_part_program_n[0] = rtl::Variant(std::string("P'1"));
    o.c_part_program_n[5] = rtl::Variant(std::string("P6"));
    o3->ds_tempi = "<A><C>1</C></A>";
    // The materials of X1: A1 is stored, the cancelled A2 is not.
    TKLCicloFaseNodo& m = *x1->GetNodoFiglio();
    m.n_quantita = 2.5;
    m.c_tempo = "T'M";
    m.c_raggr_lavorazione = "RM";
    m.c_part_program = "PPM";
    m.c_nota = "N'1";
    m.fg_ritorno_materiale = 1;
    m.fg_tipo_part_program = 1;
    m.c_part_program_n[2] = rtl::Variant(std::string("P'3"));
    m.pp_parametro_1 = 3.5;
    m.pp_parametro_2 = 4.5;
    Memorizza("1' OR '1'='1");
    EXPECT_EQ(
        ::Righe(
            db_,
            "SELECT c_alias_ciclo, n_sequenza_fase, n_sequenza_lavorazione, n_sequenza_fase_padre, "
            "c_articolo_esploso, c_scheda_esplosa, c_articolo_padre, c_scheda_padre, c_famiglia, c_modello, "
            "n_inc_esc_dim_padre, c_fase, n_operazione, c_lavorazione, c_centro_lavoro, c_risorsa_uomo, "
            "c_risorsa_macchina, c_tempo, fg_tipo_lavorazione, fg_rientro_materiale, tempo_attrezzaggio, "
            "tempo_setup, tempo_macchina, tempo_uomo, n_addetti, n_qta_pezzi_per_tempo, "
            "n_prezzo_lav_esterna, "
            "fg_valido, n_sequenza_distinta, fg_utilizzo_materiale, n_sequenza_fase_succ, "
            "n_sequenza_lavorazione_succ, ds_tempi, n_progressivo_fase, n_sottofase, n_anno, c_numeratore, "
            "n_ordine, fg_provenienza_preferenziale, c_fornitore, gg_lead_time, c_tipo_gestione, "
            "gg_rilascio, "
            "fg_riporta_centro_su_articolo, gg_lead_time_pianificazione, gg_lead_time_controllo, "
            "fg_chiudi_opn, "
            "c_raggr_lavorazione, c_part_program, fg_tipo_part_program, c_part_program1, c_part_program2, "
            "c_part_program3, c_part_program4, c_part_program5, c_part_program6, fg_tipo_gg_rilascio "
            "FROM ciclo_esploso WHERE c_lavorazione IN ('O1', 'O3') ORDER BY n_sequenza_lavorazione"),
        (std::vector<std::string>{
            "1' OR "
            "'1'='1|0|0|0|MOB'ILE|S0|MOBILE|SP'|FAM|MOD|3|F10|20|O1|CL'1|U1|M1|T1|2|1|1.5|2.25|3|4.75|2|6|7."
            "5|"
            "1|100|1|0|1|NULL|8|1|2026|OC'|12|2|NULL|9|G'|NULL|1|NULL|NULL|1|RL|PP'|1|P'1|NULL|NULL|NULL|"
            "NULL|P6|"
            "NULL",
            "1' OR "
            "'1'='1|0|2|0|MOB'ILE|S0|MOBILE||||0|F20|0|O3|||||0|0|0|0|0|0|0|0|0|1|100|0|0|3|<A><C>1</C></A>|"
            "0|2|2026|OC'|12|NULL|NULL|NULL|NULL|NULL|0|NULL|NULL|0||*|0|NULL|NULL|NULL|NULL|NULL|NULL|NULL",
        }));

    MondoCicli senzaPartProgram;
    senzaPartProgram.x1->GetNodoFiglio()->pp_parametro_1 = 7; // null while fg_tipo_part_program is 0
    senzaPartProgram.Memorizza("M2");
    const char* const sqlMateriali =
        "SELECT c_alias_ciclo, n_sequenza_fase, n_sequenza_lavorazione, c_alias_distinta, "
        "n_sequenza_esploso, "
        "n_quantita, c_tempo, c_raggr_lavorazione, c_part_program, c_nota, fg_ritorno_materiale, "
        "fg_tipo_part_program, c_part_program1, c_part_program2, c_part_program3, c_part_program4, "
        "c_part_program5, c_part_program6, pp_parametro_1, pp_parametro_2 FROM ciclo_esploso_materiale";
    EXPECT_EQ(::Righe(db_, sqlMateriali),
              std::vector<std::string>{
                  "1' OR '1'='1|1|0|D'7|102|2.5|T'M|RM|PPM|N'1|1|1|NULL|NULL|P'3|NULL|NULL|NULL|3.5|4.5"});
    EXPECT_EQ(::Righe(senzaPartProgram.db_, sqlMateriali),
              std::vector<std::string>{"M2|1|0|D7|102|0|||*||0|0|NULL|NULL|NULL|NULL|NULL|NULL|NULL|NULL"});
}

// The description of the times an operation's time manager used is made when storing and
// stored whole.
TEST_F(MemorizzaCicliTest, TheDescriptionOfTheTimesUsedIsStored) {
    TKLCICTemRigaQuery riga;
    riga.c_tempo = "T1";
    riga.c_lavorazione = "X1";
    riga.c_centro_lavoro = "CL1";
    riga.c_risorsa = "M1";
    riga.c_articolo = "L'ANTA & <C>";
    riga.n_da_nullo = false;
    riga.n_da = riga.n_a = -1;
    riga.tempo_uomo_articolo = 4;
    auto gestore = std::make_unique<TKLCICTemGestore>(Manager());
    gestore->CaricaTempi({riga}, "T1", a, a->GetCiclo());
    gestore->CalcolaTempi();
    const std::string descrizione = gestore->DescrizioneXML();
    ASSERT_NE(descrizione.find("L'ANTA &amp; &lt;C&gt;"), std::string::npos) << descrizione;
    x1->SetGestoreTempi(std::move(gestore));
    Memorizza("9");
    EXPECT_EQ(db_.Scalar("SELECT ds_tempi FROM ciclo_esploso WHERE c_lavorazione = 'X1'").AsString(),
              descrizione);
    EXPECT_EQ(x1->ds_tempi, descrizione);
}

// With alternative cycles managed: the alternative centre W1 of O1, the alternative phase F20B
// (its operation O3B and that operation's centre W3) are stored with their materials (the
// cancelled A2 too, as W1 copied it) and what each replaces; alternative phases take phase
// numbers of their own.
TEST(MemorizzaCicliAlternativi, AlternativesAreStoredWithTheirMaterialsAndWhatTheyReplace) {
    MondoCicli m("1");
    m.AggiungiAlternative();
    m.Memorizza("5");
    EXPECT_EQ(::Righe(m.db_,
                      "SELECT n_sequenza_fase, n_sequenza_lavorazione, n_sottofase, c_fase, c_lavorazione, "
                      "c_centro_lavoro, c_ciclo_alternativo, ds_tempi FROM ciclo_esploso_alternativo "
                      "ORDER BY n_sequenza_lavorazione"),
              (std::vector<std::string>{"0|4|1|F10|O1|CLW|ALT1|NULL", "0|5|3|F20B|O3B||*|NULL",
                                        "0|6|3|F20B|O3B|CLW3|*|NULL"}));
    EXPECT_EQ(::Righe(m.db_,
                      "SELECT n_sequenza_fase, n_sequenza_lavorazione, c_alias_distinta, n_sequenza_esploso "
                      "FROM ciclo_esploso_materiale_alternativo ORDER BY n_sequenza_lavorazione"),
              (std::vector<std::string>{"0|4|D7|103", "0|5|D7|102"}));
    EXPECT_EQ(::Righe(m.db_, "SELECT n_sequenza_fase, n_sequenza_lavorazione, n_sequenza_fase_da_sostituire, "
                             "n_sequenza_lavorazione_da_sostituire, n_sottofase, n_sottofase_da_sostituire, "
                             "fg_tipo_sostituzione FROM ciclo_esploso_alternativo_relazione "
                             "ORDER BY n_sequenza_lavorazione"),
              (std::vector<std::string>{"0|0|0|0|3|2|1", "0|4|0|0|1|1|0", "0|6|0|5|3|3|0"}));
    // The main phases after F20B count on from it.
    EXPECT_EQ(::Righe(m.db_, "SELECT n_sottofase FROM ciclo_esploso WHERE n_sequenza_fase = 1"),
              std::vector<std::string>{"4"});
    EXPECT_EQ(m.Righe("ciclo_esploso"), 9);

    MondoCicli senza("0");
    senza.AggiungiAlternative();
    senza.Memorizza("5");
    EXPECT_EQ(senza.Righe("ciclo_esploso_alternativo") + senza.Righe("ciclo_esploso_materiale_alternativo") +
                  senza.Righe("ciclo_esploso_alternativo_relazione"),
              0);
    EXPECT_EQ(senza.Righe("ciclo_esploso"), 9);
}

// A cycle whose only operations are in an alternative phase stores them under its own node's
// position, not under the number 0 of the root's cycle.
TEST(MemorizzaCicliAlternativi, OperationsOfAnAlternativePhaseOnlyAreStoredUnderTheirOwnCycle) {
    MondoCicli m("1");
    TKLCiclo& cc = *m.c->GetCiclo();
    TKLCicloFaseNodo* k20 = cc.Radice()->GetNodoFiglio()->GetNodoSuccessivo();
    m.c->GetCiclo()->Radice()->GetNodoFiglio()->Delete(); // K10 with Z1
    k20->GetNodoSuccessivo()->Delete();                   // K30 with Z2
    TKLCicloFaseNodo* alternativa = k20->ListaCicliAlternativi().AddNodo();
    alternativa->c_fase = "K20B";
    MondoCicli::Lavorazione(cc, alternativa, "ZB");
    m.Memorizza("6");
    EXPECT_EQ(::Righe(m.db_, "SELECT n_sequenza_fase, c_lavorazione FROM ciclo_esploso_alternativo"),
              std::vector<std::string>{"6|ZB"});
    EXPECT_EQ(::Righe(m.db_, "SELECT n_sequenza_fase, n_sequenza_fase_da_sostituire, n_sottofase, "
                             "n_sottofase_da_sostituire FROM ciclo_esploso_alternativo_relazione"),
              std::vector<std::string>{"6|6|8|7"});
}

TEST_F(MemorizzaCicliTest, AliasesAreTheNextNumbersOfTheirNumerator) {
    std::string primo, secondo;
    r->GetCiclo()->NuovoAlias(primo);
    c->GetCiclo()->NuovoAlias(secondo);
    EXPECT_EQ(primo, "1");
    EXPECT_EQ(secondo, "2");
}

// A material without its bill-of-materials node cannot be stored: the store fails with 100948
// and stores nothing; the same store without it then succeeds.
TEST_F(MemorizzaCicliTest, AFailedStoreStoresNothingAndReportsTheCause) {
    TKLDistintaBaseNodo* d = Nodo(c, "D");
    TKLCiclo& cd = Ciclo(d);
    TKLCicloFaseNodo* lav = Lavorazione(cd, Fase(cd, "L10"), "DL");
    cd.AddFiglio(lav)->tipo_nodo = tyMaterialeLavorazione;
    try {
        Memorizza("3");
        FAIL() << "stored a material without its node";
    } catch (const KLExcW9& e) {
        EXPECT_EQ(e.Messaggio(), 100948);
        EXPECT_NE(std::string(e.what()).find("BILL-OF-MATERIALS NODE"), std::string::npos) << e.what();
    }
    for (const char* tabella : Tabelle)
        EXPECT_EQ(Righe(tabella), 0) << tabella;
    EXPECT_FALSE(primary_.InTransaction());
    d->Delete();
    Memorizza("3");
    EXPECT_EQ(Righe("ciclo_esploso"), 9);
    EXPECT_THROW(r->GetCiclo()->MemorizzaAliasOrdine(0, "*", 0, nullptr, "4"), std::invalid_argument);
}

// Inside the caller's transaction the store neither commits nor rolls back: the caller does.
TEST_F(MemorizzaCicliTest, InsideTheCallersTransactionTheCallerDecides) {
    KLDBTipoTransazione t = Manager()->KLDB_ApriTransazione();
    Memorizza("7");
    EXPECT_TRUE(primary_.InTransaction());
    Manager()->KLDB_RollbackTransazione(t);
    EXPECT_EQ(Righe("ciclo_esploso"), 0);
    t = Manager()->KLDB_ApriTransazione();
    Memorizza("7");
    Manager()->KLDB_CommitTransazione(t);
    EXPECT_EQ(Righe("ciclo_esploso"), 9);
}

// ---- failures

// The alias is drawn before the store, as the saving of an exploded tree does.
struct MondoGuasti : MondoCicli {
    MondoGuasti() : MondoCicli("1") {
        AggiungiAlternative();
        r->GetCiclo()->NuovoAlias(alias);
    }
    std::string alias;
};

// A failure at each statement of the store leaves the five tables (and everything else) as
// they were, only the alias drawn; the next store with that alias stores the whole tree.
TEST(MemorizzaCicliGuasti, AFailureAtAnyStatementStoresNothingAndTheNextStoreSucceeds) {
    fixtures::FaultSweep<MondoGuasti> sweep;
    sweep.database = [](MondoGuasti& m) { return &m.db_; };
    sweep.afterFailure = [](MondoGuasti& m, const fixtures::FaultPoint&) {
        EXPECT_FALSE(m.primary_.InTransaction());
    };
    const fixtures::FaultSweepResult esito =
        fixtures::SweepFaults(sweep, [](MondoGuasti& m) { m.Memorizza(m.alias); });
    EXPECT_EQ(esito.failed, esito.runs);
    // Every table took part: 9 operations, 1 material, 3 alternatives, 2 alternative materials,
    // 3 replacements.
    EXPECT_EQ(esito.statements, 18u);
}

} // namespace
