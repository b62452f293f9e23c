// Company parameters read on first use after Init, the positional flags of
// "TIPO ABBINAMENTO CICLO PASSIVO", the snapshot switch and the verbose record
// of every parameter read.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "core/KLAPPENV.h"
#include "core/KLDatabase.h"
#include "core/KLExcW9.h"
#include "core/KLQueryTimeOut.h"
#include "core/TKLGesDatiAziendali.h"
#include "core/TKLVaskLogger.h"
#include "fixtures/TestDatabase.h"
#include "fixtures/TextFiles.h"
#include "platform/data/Query.h"
#include "platform/rtl/Exception.h"

namespace {

// Each test works on its own database, reached in two ways: directly through db_, to prepare and
// inspect the table, and through kl_, which the company parameters use and whose statements are
// counted. The objects made by a test hold pointers to kl_ and env_ and must not outlive the
// fixture.
class DatiPigriTest : public ::testing::Test {
protected:
    void SetUp() override {
        db_.Open(kl_);
        env_.set_fg_esecuzione(KLtyModalitaAPPENV::tymodBatch);
    }
    // The log instances and the query timeout are shared by the whole program, so they are put
    // back here; otherwise a test that traces or changes the timeout would affect the next one.
    // Tracing is switched off before the log instances are freed.
    void TearDown() override {
        env_.AssegnaDebugging(false);
        TKLVaskLogger::FreeInstances();
        KLQueryTimeOut = 300;
    }

    // Connecting may insert parameters of its own and loads values into memory, so a test that
    // wants a stored value to be found calls Parametro first.
    std::unique_ptr<TKLGesDatiAziendali> Connetti() {
        auto da = std::make_unique<TKLGesDatiAziendali>(&kl_, &env_);
        da->InizializzaOggetti(false, false, false, false, "");
        return da;
    }

    // Writes straight to the table, under "*" for both user group and program, the same key the
    // tests read with. An object that is already connected does not learn of the row by this.
    void Parametro(const std::string& dato, const std::string& valore) {
        db_.Insert("tab_valori_aziendali", {{"c_gruppo_utenti", "*"},
                                            {"c_programma", "*"},
                                            {"dato", dato},
                                            {"valore", valore},
                                            {"ds_valore", "test"}});
    }
    // Changes the table only; a value that an object has already read stays as it was until Init.
    // Without a row of that name nothing is changed, so the parameter must have been stored
    // before.
    void Cambia(const std::string& dato, const std::string& valore) {
        db_.Exec("UPDATE tab_valori_aziendali SET valore = '" + valore + "' WHERE dato = '" + dato + "'");
    }

    // Stored parameters (name, value, description) in the order they were inserted.
    struct Riga {
        std::string dato, valore, ds;
    };
    // Goes through the connection of db_ and not through kl_, so looking at the table does not add
    // to the statements counted by Istruzioni. The order by rowid is what lets a test check the
    // order of the inserts.
    std::vector<Riga> Righe() {
        data::Query q;
        q.SetConnection(&db_.Connection());
        q.SQL.Add("SELECT dato, valore, ds_valore FROM tab_valori_aziendali ORDER BY rowid");
        q.Open();
        std::vector<Riga> out;
        for (q.First(); !q.Eof(); q.Next())
            out.push_back({q.Fields(0)->AsString(), q.Fields(1)->AsString(), q.Fields(2)->AsString()});
        return out;
    }

    // Statements the company parameters send for f.
    template <typename F> uint64_t Istruzioni(F f) {
        // Takes the difference of two counts and leaves the counter running, so what was sent
        // before f does not matter.
        const uint64_t prima = kl_.StatementCount();
        f();
        return kl_.StatementCount() - prima;
    }

    fixtures::TestDatabase db_;
    KLDatabase kl_;
    KLAPPENV env_;
};

// Numero stands after the last parameter and serves as their count. The loops below cast 0 to
// NumeroPigri - 1 to the enumeration, so its values must run from 0 without gaps.
constexpr int NumeroPigri = static_cast<int>(KLDatoPigro::Numero);

// ------------------------------------------------------------ lazily read parameters

TEST_F(DatiPigriTest, FirstReadInsertsEachParameterOnceInTableOrder) {
    auto da = Connetti();
    // Rows inserted by the connect itself are not part of the comparison, which starts at this
    // index.
    const std::size_t dopoConnect = Righe().size();

    // Reading in the order of the enumeration makes the order of the new rows follow it; moving an
    // inserting enumerator means moving its name in the list below as well.
    for (int i = 0; i < NumeroPigri; ++i)
        da->ValorePigro(static_cast<KLDatoPigro>(i));

    // "GESTIONE CICLI", "DP ARTICOLO NEUTRO SOLO SE ASSENTE" and "ESP DB USA
    // MODELLO RADICE" are only read.
    const std::vector<std::string> attesi = {
        "GESTIONE CICLI ALTERNATIVI",
        "VESTIZIONE_CON_CONTENITORI",
        "ESP DB RADICE PRIMO LIV",
        "ESP DB FERMA SE ACQUISTO",
        "UNITA DI MISURA DEI TEMPI",
        "ARROTONDAMENTO DECIMALE",
        "VALORI NON SIGNIFICATIVI IN PREZZI OV",
        "N. CIFRE CODICE COLLO",
        "ZOOM DEFAULT ANTEPRIMA",
        "PROACTIVE - DIFF. GIORNI PROT.SPED.",
        "LEAD TIME ORDINE DT MAX CONFERMA",
        "MARCHIO PREFERENZIALE PER GEN OF",
        "GESTIONE LAVORAZIONE CONTO LAVORO",
        "IMPORTA MATERIALI IN CONTO LAVORO",
        "DATE ORDINE FORNITORE DA PROPOSTE",
        "DATE ORDINE PRODUZIONE DA PPP",
        "ELIMINAZIONE PROPOSTE PRODUZIONE",
        "STATO ORDINE IN ANNULLAMENTO RILASCI",
        "GESTIONE REVOCHE COLLI ORDINI ANNULLATI",
        "GESTIONE REVOCHE COLLI TRASVERSALE",
        "CONTROLLO OF ST 0 IN ELIMINA PPP",
        "COSTRUZIONE DATA PREVISTA PRODUZIONE OV",
        "TIPO ABBINAMENTO CICLO PASSIVO",
        "TIPOLOGIA LEGAME IMP ORDINE GRAF",
        "TIPO VAR CRI LT PEGGIORE",
        "CATEGORIA VAR CRI LT PEGGIORE",
        "VALORE VAR CRI LT PEGGIORE",
        "RIGHE 2 LAYOUT MODIFICABILE",
        "ASSEGNAZIONE AREA PARCHEGGIO",
        "PATH JSON DISTINTA",
        "CALENDARIO PER STORICO",
        "CONTROLLO PRODUZIONE ACQUISTI",
        "NUMERO CIFRE PER ARROTONDAMENTI",
        "STORE DATA PREVISTA PRODUZIONE OV",
        "CALCOLO VOLUME COLLO",
        "PESO VOLUME COLLO DA ARTICOLO MAGAZZINO",
        "PREZZO SOST.1°LIV. IN PREZZO PER COMPON.",
        "BLOCCA ESPLOSIONE RIGHE GRAFICHE",
        "STATO ESTESO COLLO MINIMO PER REVOCHE",
        "STATO ORDINE PER ABBINAMENTO TRASVERSALE",
        "SPACCA DDT/FATT CON PROG CONSEGNA",
        "CIFRE DOPO VIRGOLA",
        "FORMAT DOPO VIRGOLA",
        "SIMBOLO MIGLIAIA",
        "SIMBOLO MIGLIAIA IMPORTI",
        "UTILIZZO SNAPSHOT",
        "STATO MAX OF PER AUTO UPD DATA",
        "STATO MAX OP PER AUTO UPD DATA",
        "STATO OF PER OV IMPEGNATO",
        "STATO OP PER OV IMPEGNATO",
    };
    const auto righe = Righe();
    std::vector<std::string> inseriti;
    for (std::size_t i = dopoConnect; i < righe.size(); ++i)
        inseriti.push_back(righe[i].dato);
    // Comparing the whole lists also catches a parameter that is inserted twice, is missing, or
    // should only have been read.
    EXPECT_EQ(inseriti, attesi);

    // Defaults and descriptions as stored (a parameter without a description
    // of its own is stored with its name).
    struct Caso {
        const char* dato;
        const char* valore;
        const char* ds;
    } casi[] = {
        {"GESTIONE CICLI ALTERNATIVI", "0", "SE VALE 1 ATTIVA LA GESTIONE DEI CICLI ALTERNATIVI"},
        {"VESTIZIONE_CON_CONTENITORI", "", "UTILIZZA I CONTENITORI NELLE STORE DI VESTIZIONE"},
        {"N. CIFRE CODICE COLLO", "6", "Per n=6 se > 1000000 inizia la numerazione con le lettere"},
        {"ZOOM DEFAULT ANTEPRIMA", "100", "ZOOM DI DEFAULT IN ANTEPRIMA"},
        {"UNITA DI MISURA DEI TEMPI", "0", "0: secondi; 1:minuti,secondi"},
        {"MARCHIO PREFERENZIALE PER GEN OF", "*", "MARCHIO PREFERENZIALE PER GEN OF"},
        {"DATE ORDINE FORNITORE DA PROPOSTE", "1", "DATE ORDINE FORNITORE DA PROPOSTE"},
        {"COSTRUZIONE DATA PREVISTA PRODUZIONE OV", "DTATP;DTCONCONF;DTCONCONC;DTCONPREV;DTCONRIC;DTAPP",
         "COSTRUZIONE DATA PREVISTA PRODUZIONE OV"},
        {"NUMERO CIFRE PER ARROTONDAMENTI", "4", "NUMERO CIFRE PER ARROTONDAMENTI"},
        {"PREZZO SOST.1°LIV. IN PREZZO PER COMPON.", "0", "PREZZO SOST.1°LIV. IN PREZZO PER COMPON."},
        {"UTILIZZO SNAPSHOT", "0", "UTILIZZO SNAPSHOT"},
    };
    // Rows are looked up by name. The flag is needed because a name that is not in the table would
    // otherwise pass without a single comparison.
    for (const auto& c : casi) {
        bool trovato = false;
        for (const auto& r : righe)
            if (r.dato == c.dato) {
                trovato = true;
                EXPECT_EQ(r.valore, c.valore) << c.dato;
                EXPECT_EQ(r.ds, c.ds) << c.dato;
            }
        EXPECT_TRUE(trovato) << c.dato;
    }
    // The last row belongs to the last parameter of the list above, which has no entry in the
    // cases; it must at least have a description.
    EXPECT_FALSE(righe.back().ds.empty());

    // Answered from memory from now on.
    EXPECT_EQ(Istruzioni([&] {
                  // The loop includes the parameters that are only read, so their results have to
                  // be kept too, not just those that were inserted.
                  for (int i = 0; i < NumeroPigri; ++i)
                      da->ValorePigro(static_cast<KLDatoPigro>(i));
              }),
              0u);
    // A new connect finds them all and inserts nothing.
    auto altro = Connetti();
    for (int i = 0; i < NumeroPigri; ++i)
        altro->ValorePigro(static_cast<KLDatoPigro>(i));
    // The second object finds the rows of the first: neither its connect nor its reads may add
    // any.
    EXPECT_EQ(Righe().size(), righe.size());
}

TEST_F(DatiPigriTest, ValueIsKeptUntilTheNextInit) {
    // The stored values differ from the defaults, for example 150 where the default zoom is 100,
    // so a value that was not read from the table would show.
    Parametro("ZOOM DEFAULT ANTEPRIMA", "150");
    Parametro("ESP DB RADICE PRIMO LIV", "A");
    Parametro("GESTIONE CICLI ALTERNATIVI", "1");
    Parametro("GESTIONE CICLI", "1");
    auto da = Connetti();

    // These first reads are what fixes the values; without them the changes below would simply be
    // picked up.
    EXPECT_EQ(da->ZoomDefaultAnteprima(), 150);
    EXPECT_EQ(da->PAESPDBRADICEPRIMOLIV(), "A");
    EXPECT_TRUE(da->GestioneCicliAlternativi());
    EXPECT_TRUE(da->GestioneCicli());

    // A value changed in the cache, or in the table, is not seen by a value
    // already read ...
    da->SetValoreAziendale("*", "*", "ZOOM DEFAULT ANTEPRIMA", "80", "");
    // Two ways of changing a value are tried, through the object's own setter and directly in the
    // table. Neither may reach a value that was already read.
    da->SetValoreAziendale("*", "*", "GESTIONE CICLI", "0", "");
    Cambia("ESP DB RADICE PRIMO LIV", "B");
    Cambia("GESTIONE CICLI ALTERNATIVI", "0");
    // Checking the count as well shows that the old values come from memory and not from a new
    // read.
    uint64_t n = Istruzioni([&] {
        EXPECT_EQ(da->ZoomDefaultAnteprima(), 150);
        EXPECT_EQ(da->PAESPDBRADICEPRIMOLIV(), "A");
        EXPECT_TRUE(da->GestioneCicliAlternativi());
        EXPECT_TRUE(da->GestioneCicli());
    });
    EXPECT_EQ(n, 0u);
    // ... but is read again after Init.
    Cambia("ZOOM DEFAULT ANTEPRIMA", "120");
    Cambia("GESTIONE CICLI", "0");
    // The zoom is now 120 in the table, neither the 150 read first nor the 80 set through the
    // object, so getting 120 afterwards proves that Init dropped both and that the table was read
    // again.
    da->Init();
    EXPECT_EQ(da->ZoomDefaultAnteprima(), 120);
    EXPECT_EQ(da->PAESPDBRADICEPRIMOLIV(), "B");
    EXPECT_FALSE(da->GestioneCicliAlternativi());
    EXPECT_FALSE(da->GestioneCicli());
}

TEST_F(DatiPigriTest, Conversions) {
    // The same text is stored in three parameters, and each turns it into a flag by its own rule:
    // the volume getters are true at "1" and at "2" respectively, the cancellation state at "0"
    // and the editable layout at "1". An empty value gives false for all of them, so for the
    // cancellation state empty is not the same as "0".
    struct Caso {
        const char* valore;
        bool volume1, volume2, annullamento, righe2;
    } casi[] = {
        {"0", false, false, true, false},
        {"1", true, false, false, true},
        {"2", false, true, false, false},
        {"", false, false, false, false},
    };
    for (const auto& c : casi) {
        // A new database and object for each case, since an object keeps the values it has read.
        fixtures::TestDatabase db;
        KLDatabase kl;
        db.Open(kl);
        for (const char* dato :
             {"CALCOLO VOLUME COLLO", "STATO ORDINE IN ANNULLAMENTO RILASCI", "RIGHE 2 LAYOUT MODIFICABILE"})
            db.Insert("tab_valori_aziendali",
                      {{"c_gruppo_utenti", "*"}, {"c_programma", "*"}, {"dato", dato}, {"valore", c.valore}});
        // Init alone is enough to read parameters here; the full connect is not needed.
        TKLGesDatiAziendali da(&kl, &env_);
        da.Init();
        EXPECT_EQ(da.CalcoloVolumeCollo1(), c.volume1) << c.valore;
        EXPECT_EQ(da.CalcoloVolumeCollo2(), c.volume2) << c.valore;
        EXPECT_EQ(da.ValorePigro(KLDatoPigro::StatoOrdineInAnnullamentoRilasci).AsBoolean(), c.annullamento)
            << c.valore;
        EXPECT_EQ(da.LayoutRigheModificabile(), c.righe2) << c.valore; // user flag 0: the parameter
    }
}

TEST_F(DatiPigriTest, NonNumericCodeDigitsGiveSixOtherIntegersFail) {
    // Neither text is a number. The code digits fall back to 6, which is also the default stored
    // for that parameter, while the zoom passes the conversion error on to the caller.
    Parametro("N. CIFRE CODICE COLLO", "sei");
    Parametro("ZOOM DEFAULT ANTEPRIMA", "grande");
    auto da = Connetti();
    EXPECT_EQ(da->NCifreCodiceCollo(), 6);
    EXPECT_THROW(da->ZoomDefaultAnteprima(), rtl::EConvertError);
    EXPECT_THROW(da->ZoomDefaultAnteprima(), rtl::EConvertError); // no value is kept
}

TEST_F(DatiPigriTest, FailedInsertIsReportedAs101071) {
    auto da = Connetti();
    // Dropped after the connect, so that connecting succeeds and only later reads fail. The last
    // check of this test offers "5" as default and gets "2", a value that can then only come from
    // memory.
    db_.Exec("DROP TABLE tab_valori_aziendali");
    // Reading fails: the number of code digits falls back to 6 ...
    EXPECT_EQ(da->NCifreCodiceCollo(), 6);
    // ... any other parameter raises the wrapped error.
    try {
        // If no exception comes, FAIL on the next line records the failure and leaves the test; it
        // does not throw, so the handler below cannot swallow it.
        da->ZoomDefaultAnteprima();
        FAIL() << "missing table accepted";
    } catch (const KLExcW9& e) {
        // The caller sees the program's own message number, not the bare error of the database.
        EXPECT_EQ(e.Messaggio(), 101071);
        EXPECT_NE(std::string(e.what()).find("ERRORE IN INSERIMENTO DATO AZIENDALE"), std::string::npos)
            << e.what();
    }
    // Values in the cache are still answered.
    EXPECT_EQ(da->GetSetValoreAziendale("*", "*", "PRIMO GIORNO SETTIMANA", "5", ""), "2");
}

// ------------------------------------------------------------ TIPO ABBINAMENTO CICLO PASSIVO

using FlagTACP = bool (TKLGesDatiAziendali::*)();
// Positions 3 to 21, in order.
const FlagTACP FlagsTACP[] = {
    &TKLGesDatiAziendali::TACPControlloDatiAnagraficiOp,
    &TKLGesDatiAziendali::TACPControlloCentroLavoroOp,
    &TKLGesDatiAziendali::TACPControlloDimSezionaturaOp,
    &TKLGesDatiAziendali::TACPControlloPartProgramOp,
    &TKLGesDatiAziendali::TACPControlloDatiAnagraficiSovrascrittiOp,
    &TKLGesDatiAziendali::TACPControlloDatiSpecificiOp,
    &TKLGesDatiAziendali::TACPControlloDatiAnagraficiCl,
    &TKLGesDatiAziendali::TACPControlloDimSezionaturaCl,
    &TKLGesDatiAziendali::TACPControlloPartProgramCl,
    &TKLGesDatiAziendali::TACPControlloDatiAnagraficiSovrascrittiCl,
    &TKLGesDatiAziendali::TACPControlloDatiSpecificiCl,
    &TKLGesDatiAziendali::TACPControlloDatiAnagraficiAc,
    &TKLGesDatiAziendali::TACPControlloDimSezionaturaAc,
    &TKLGesDatiAziendali::TACPControlloPartProgramAc,
    &TKLGesDatiAziendali::TACPControlloDatiAnagraficiSovrascrittiAc,
    &TKLGesDatiAziendali::TACPControlloDatiSpecificiAc,
    &TKLGesDatiAziendali::TACPControlloDatiRisorseTempiOp,
    &TKLGesDatiAziendali::TACPControlloDatiAnagraficiCicloOp,
    &TKLGesDatiAziendali::TACPControlloDatiAnagraficiCicloCl,
};
// Positions 3 to 21 make 21 - 3 + 1 = 19 flags. The loops below use the literal 19, so a longer
// list needs them changed too.
static_assert(std::size(FlagsTACP) == 19);

TEST_F(DatiPigriTest, EachPositionOfTheCyclePairingFlags) {
    // The value does not matter here; the row must exist because Cambia only updates.
    Parametro("TIPO ABBINAMENTO CICLO PASSIVO", "0");
    auto da = Connetti();
    for (int posizione = 3; posizione <= 21; ++posizione) {
        // Positions count from 1 and string indexes from 0, hence the - 1 below. For position 3
        // the value is "ES1" followed by eighteen zeros and "L": index 2 is set and only the first
        // flag of the list may be true.
        std::string valore(22, '0');
        valore[0] = 'E';
        valore[1] = 'S';
        valore[21] = 'L';
        valore[static_cast<std::size_t>(posizione - 1)] = '1';
        Cambia("TIPO ABBINAMENTO CICLO PASSIVO", valore);
        // Needed in each round, since the flags of the round before would otherwise still be
        // answered from memory.
        da->Init();
        EXPECT_EQ(da->TIPOABBINAMENTOCICLOPASSIVOAE(), "E");
        EXPECT_EQ(da->TIPOABBINAMENTOCICLOPASSIVOAS(), "S");
        EXPECT_EQ(da->TIPOABBINAMENTOCICLOPASSIVOAL(), "L");
        // Exactly one flag is on in each round, so a getter that reads a neighbouring position
        // fails in two rounds: its own and the neighbour's.
        for (int i = 0; i < 19; ++i)
            EXPECT_EQ((da.get()->*FlagsTACP[i])(), i + 3 == posizione) << valore << " flag " << i + 3;
    }
}

TEST_F(DatiPigriTest, PositionsBeyondAShortValueCountAsZero) {
    // The first two characters are letters of their own and give "0" when missing; `uni` counts
    // the flags from position 3. "AB11" has four characters, so the flags at 3 and 4 are on and
    // those from 5 to 21 are off. "1x1" gives "1", "x" and one flag. The longest value ends at
    // position 21, so even there the letter at position 22 is missing.
    struct Caso {
        const char* valore;
        const char* ae;
        const char* as;
        int uni; // flags at "1" from position 3 on
    } casi[] = {
        {"", "0", "0", 0},     {"0", "0", "0", 0},
        {"2", "2", "0", 0},    {"12", "1", "2", 0},
        {"AB11", "A", "B", 2}, {"AB1111111111", "A", "B", 10},
        {"1x1", "1", "x", 1},  {"AB1111111111111111111", "A", "B", 19},
    };
    for (const auto& c : casi) {
        fixtures::TestDatabase db;
        KLDatabase kl;
        db.Open(kl);
        db.Insert("tab_valori_aziendali", {{"c_gruppo_utenti", "*"},
                                           {"c_programma", "*"},
                                           {"dato", "TIPO ABBINAMENTO CICLO PASSIVO"},
                                           {"valore", c.valore}});
        // The parameter is already stored before Init, so its short value is what gets read and no
        // default takes its place.
        TKLGesDatiAziendali da(&kl, &env_);
        da.Init();
        EXPECT_EQ(da.TIPOABBINAMENTOCICLOPASSIVOAE(), c.ae) << c.valore;
        EXPECT_EQ(da.TIPOABBINAMENTOCICLOPASSIVOAS(), c.as) << c.valore;
        // None of the values reaches position 22.
        EXPECT_EQ(da.TIPOABBINAMENTOCICLOPASSIVOAL(), "0") << c.valore;
        // i < uni is a valid expectation only because the ones in every case follow each other
        // from position 3 without a gap.
        for (int i = 0; i < 19; ++i)
            EXPECT_EQ((da.*FlagsTACP[i])(), i < c.uni) << c.valore << " flag " << i + 3;
    }
}

// ------------------------------------------------------------ snapshot

TEST_F(DatiPigriTest, SnapshotIsOffOnTheEmbeddedEngine) {
    auto da = Connetti();
    // "UTILIZZO SNAPSHOT" at its default "0": the database is not asked.
    EXPECT_EQ(Istruzioni([&] { EXPECT_FALSE(da->snapshot_isolation_on()); }), 2u); // read + insert
    // The read has stored the default, which also gives the update below a row to change.
    EXPECT_EQ(
        db_.Scalar("SELECT valore FROM tab_valori_aziendali WHERE dato = 'UTILIZZO SNAPSHOT'").AsString(),
        "0");

    // At "1" the catalogue view of SQL Server is asked; the embedded engine has
    // none, which means off, without an error.
    Cambia("UTILIZZO SNAPSHOT", "1");
    // Drops both the parameter and the answer about the snapshot; without it the "0" read above
    // would still hold.
    da->Init();
    // Makes sure the parameter really is on, so that the "off" checked below comes from asking the
    // database and not from the parameter.
    EXPECT_TRUE(da->ValorePigro(KLDatoPigro::UtilizzoSnapshot).AsBoolean());
    // Taken before the question, to show that the failed query leaves no message on the stack of
    // the environment.
    const int stack = env_.StackCount();
    EXPECT_NO_THROW(EXPECT_FALSE(da->snapshot_isolation_on()));
    EXPECT_EQ(env_.StackCount(), stack);
    // Read once until the next Init.
    EXPECT_EQ(Istruzioni([&] { EXPECT_FALSE(da->snapshot_isolation_on()); }), 0u);
    // The connection still works.
    EXPECT_EQ(da->GetSetValoreAziendale("*", "*", "NUOVO DATO", "x", "y"), "x");
}

// ------------------------------------------------------------ verbose record 101072

class RegistrazioneLetturaTest : public DatiPigriTest {
protected:
    // Switches tracing on for the given class filter and returns the trace file.
    std::string Traccia(const std::string& classe) {
        // The filters are set before tracing is switched on. The class filter is given in small
        // letters although the records carry the class name in capitals.
        env_.argomenti() = {"*"};
        env_.classe() = {classe};
        env_.AssegnaDebugging(true);
        return TKLVaskLogger::GetInstance().FileName();
    }
};

TEST_F(RegistrazioneLetturaTest, EveryReadIsTracedNeverKept) {
    Parametro("DATO PROVA", "EUR");
    auto da = Connetti();
    // Tracing starts only after the connect, so the parameters read while connecting do not appear
    // in the file and the count of four records below holds.
    const std::string file = Traccia("kldatiaziendali");
    ASSERT_FALSE(file.empty());
    const int stack = env_.StackCount();

    // Four kinds of read follow: a stored value, a missing one, one that is inserted with its
    // default, and a parameter read on first use.
    EXPECT_EQ(da->GetValoreAziendale("*", "*", "DATO PROVA"), "EUR");
    EXPECT_EQ(da->GetValoreAziendale("*", "*", "ASSENTE"), "");
    EXPECT_EQ(da->GetSetValoreAziendale("*", "*", "NUOVO DATO", "def", "descrizione"), "def");
    da->ZoomDefaultAnteprima();
    da->ZoomDefaultAnteprima(); // answered from memory: not traced again

    const std::string testo = fixtures::ReadFile(file);
    EXPECT_EQ(
        fixtures::Occurrences(testo, " | KLDATIAZIENDALI.* | LETTO DATO AZIENDALE DATO PROVA VALORE EUR\r\n"),
        1u)
        << testo;
    // A missing parameter is traced as well, with nothing after VALORE; the record tells that it
    // was asked for.
    EXPECT_EQ(fixtures::Occurrences(testo, " | KLDATIAZIENDALI.* | LETTO DATO AZIENDALE ASSENTE VALORE \r\n"),
              1u)
        << testo;
    EXPECT_EQ(
        fixtures::Occurrences(testo, " | KLDATIAZIENDALI.* | LETTO DATO AZIENDALE NUOVO DATO VALORE def\r\n"),
        1u)
        << testo;
    EXPECT_EQ(fixtures::Occurrences(testo, "LETTO DATO AZIENDALE ZOOM DEFAULT ANTEPRIMA VALORE 100\r\n"), 1u)
        << testo;
    // One line end for each record: five calls were made, but the second zoom read adds none.
    EXPECT_EQ(fixtures::Occurrences(testo, "\r\n"), 4u) << testo;
    // Verbose records are traced only, never kept on the stack.
    EXPECT_EQ(env_.StackCount(), stack);
}

TEST_F(RegistrazioneLetturaTest, OtherClassOrNoTracingWritesNothing) {
    Parametro("DATO PROVA", "EUR");
    auto da = Connetti();
    // Tracing is on here but for another class, so the filter alone must keep the records out.
    const std::string file = Traccia("tkldistinta");
    da->GetValoreAziendale("*", "*", "DATO PROVA");
    da->GetSetValoreAziendale("*", "*", "NUOVO DATO", "def", "descrizione");
    EXPECT_EQ(fixtures::ReadFile(file).find("LETTO DATO AZIENDALE"), std::string::npos);

    // The reverse case: the class now matches but tracing is off. Together the two halves show
    // that both conditions are needed.
    env_.classe() = {"kldatiaziendali"};
    env_.AssegnaDebugging(false);
    // With tracing off the record must not end up on the stack instead.
    const int stack = env_.StackCount();
    da->GetValoreAziendale("*", "*", "DATO PROVA");
    EXPECT_EQ(fixtures::ReadFile(file).find("LETTO DATO AZIENDALE"), std::string::npos);
    EXPECT_EQ(env_.StackCount(), stack);
}

// ------------------------------------------------------------ other members

TEST_F(DatiPigriTest, LogEventNumberAndSingleDialogRequest) {
    auto da = Connetti();
    // Asked twice to show that the first call does not change the number.
    EXPECT_EQ(da->IDLogEventiAutomatici(), 0);
    EXPECT_EQ(da->IDLogEventiAutomatici(), 0);

    EXPECT_FALSE(da->UnicaRichiestaSuDialog());
    // Set to true first, so that finding it false at the end proves that switching the single
    // request on clears the mark of a request already made.
    da->RichiestaSuDialogFatta = true;
    da->SetUnicaRichiestaSuDialog(true);
    EXPECT_TRUE(da->UnicaRichiestaSuDialog());
    EXPECT_FALSE(da->RichiestaSuDialogFatta);
}

} // namespace
