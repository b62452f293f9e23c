// A root object connected again, to another database, as a scripting host does it: the library
// loaded with dlopen and every member called by name. Database A is the demo; database B is the
// demo with the base cabinet BASE60 described otherwise, its walnut door ruling out the 128 mm bar
// handle (A rules out the 160 mm one) and 500 points for the cabinet in price list PUB2026 (A has
// 400). After the second connect whatever the root object makes reads B, while what it made before
// stays as it was; the price-list articles read from the first database go, as on Reset. What is
// computed afterwards for an element made before (its price, slot, groups and sheet) is what the
// same element gives on the second database alone, and the root object's look-ups answer from the
// second database only. Other copies of the demo, changed in their prices, releases or groups,
// stand for the second database where a test says so. Last, a connect to a database whose
// journal files still have a second name in a hard-linked snapshot is refused.
#include "ByNameProva.h"
#include "fixtures/AnotherProgram.h"
#include "fixtures/FolderListing.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

using bynametest::Object;
using bynametest::Outcome;
using bynametest::Text;

// 500 points for the cabinet in PUB2026 (the demo has 400).
const char* const HeadPoints500 =
    "UPDATE delta_punti_testa SET n_delta_punti_attuale = 500 WHERE c_listino = 'PUB2026' AND "
    "c_articolo = 'BASE60'";

// A copy of the demo database with the statements run on it, closed for the root objects.
std::unique_ptr<fixtures::TestDatabase> DemoWith(const std::vector<std::string>& changes) {
    auto db = std::make_unique<fixtures::TestDatabase>();
    data::sqlite::ApplyDataFolder(db->Connection(), fixtures::SchemaFolder() + "/demo");
    for (const std::string& change : changes)
        db->Exec(change);
    db->Disconnect();
    return db;
}

class ConnectByName : public bynametest::LibraryByName {
protected:
    void SetUp() override {
        LibraryByName::SetUp();
        data::sqlite::ApplyDataFolder(other_.Connection(), fixtures::SchemaFolder() + "/demo");
        other_.Exec("UPDATE art_generali SET ds_estesa = 'Altra base' WHERE c_articolo = 'BASE60'");
        other_.Exec("UPDATE regole_vestizione SET c_valore = 'B128' WHERE n_riga = 2");
        other_.Exec(HeadPoints500);
        other_.Disconnect();
    }

    // Whether a look-up of the root object finds an object for the code (it gives null, without
    // an error, when it does not).
    static bool Found(const Object& root, const std::string& member, const std::string& code) {
        Outcome o = root.Invoke(member, DISPATCH_METHOD, {Text(code)});
        EXPECT_EQ(o.hr, S_OK) << member << ": " << o.description;
        const bool found = o.result.vt == VT_DISPATCH && o.result.pdispVal != nullptr;
        VariantClear(&o.result);
        return found;
    }
    // "465.6 slot 1 1:452 2:13.6[MANIGLIA=B128/B128] sheet 00000007 FIN_ANTA=BIANCO FIN_CASSA=BIANCO
    // MANIGLIA=B128": what the caller reads of an element just priced: the price, the time slot it
    // used, its groups, and the element's sheet with its values.
    static std::string PriceReading(const Object& element) {
        Object price = element.CallObject("prezzo", DISPATCH_PROPERTYGET);
        char value[32];
        std::snprintf(value, sizeof value, "%.15g", price.GetReal("n_prezzo_listino"));
        return std::string(value) + " slot " + std::to_string(price.GetInteger("fg_tipo_delta_punti_usato")) +
               " " + Groups(price) + " sheet " + element.GetText("c_scheda") + " " + SheetValues(element);
    }

    // The code of the sheet of a cabinet with that door, made on the root object's database.
    static std::string CabinetSheet(const Object& root, const char* door) {
        const Object cabinet = BaseCabinetOf(root);
        const Outcome chosen = Category(cabinet, "FIN_ANTA").Put("c_valore_impostato", Text(door));
        EXPECT_EQ(chosen.hr, S_OK) << chosen.description;
        cabinet.Call("CalcolaDati");
        return cabinet.GetText("c_scheda");
    }
    // The graphite cabinet's sheet made on the root object's database: the first after the demo's.
    static void GraphiteSheetFirst(const Object& root) {
        EXPECT_EQ(CabinetSheet(root, "GRAFITE"), "00000007");
    }

    void ConnectToTheOther() const { ConnectTo(root_, other_); }
    static void ConnectTo(const Object& root, const fixtures::TestDatabase& db) {
        root.Call("ConnettiLocalDB", {Text(""), Text(db.Path())});
    }

    // The handles a walnut door admits.
    static std::string HandlesWithWalnut(const Object& element) {
        const Outcome chosen = Category(element, "FIN_ANTA").Put("c_valore_impostato", Text("NOCE"));
        EXPECT_EQ(chosen.hr, S_OK) << chosen.description;
        return Codes(Category(element, "MANIGLIA").CallObject("ListaValori", DISPATCH_PROPERTYGET));
    }
    // The element priced in PUB2026, in euro, without a customer.
    static double Price(const Object& element) {
        Object price = element.CallObject("prezzo", DISPATCH_PROPERTYGET);
        EXPECT_EQ(price.Put("c_listino", Text("PUB2026")).hr, S_OK);
        EXPECT_EQ(price.Put("c_valuta", Text("EUR")).hr, S_OK);
        element.Call("CalcolaPrezzo");
        return price.GetReal("n_prezzo_listino");
    }
    // The root object's own price object priced for the cabinet with the 128 mm bar handle.
    double RootPriceWithTheBarHandle() const {
        Object price = RootPrice();
        price.Call("Init");
        price.Call("AddVariante", {Text("MANIGLIA"), Text("MANIGLIA"), Text("B128")});
        price.Call("CalcolaDataListino");
        price.Call("CalcolaPrezzo");
        return price.GetReal("n_prezzo_listino");
    }

    fixtures::TestDatabase other_;
};

// An element made and priced on one database, priced again after its root object connected to
// another.
struct Repricing {
    const char* name;
    std::vector<std::string> changes;                     // the second database: the demo with these
    std::function<void(const Object& root)> prepare;      // done on the second database first (or nothing)
    std::function<void(const Object& element)> configure; // before the first price
    double firstPrice;                                    // on the demo, without a customer
    std::function<void(const Object& element)> change;    // after the connect (or nothing)
    std::function<void(const Object& element)> same; // a new element on the second database made the same
    bool forTheCustomer;                             // the second price for customer 1001 of brand CD
    double secondPrice;                              // of the same element on the second database alone
};

// Prices: (400 + 12) x 1.13 = 465.56 in A, (500 + 12) x 1.13 = 578.56 in B, one decimal kept.
TEST_F(ConnectByName, AfterAConnectToAnotherDatabaseNewElementsReadItsDescriptionRulesAndPrices) {
    Object before = BaseCabinet();
    ASSERT_EQ(before.GetText("ds_estesa"), "Base 1 anta L 60 P 58 H 72");
    ASSERT_DOUBLE_EQ(Price(before), 465.6);
    ASSERT_EQ(HandlesWithWalnut(before), "B128");
    ASSERT_DOUBLE_EQ(RootPriceWithTheBarHandle(), 465.6);
    Object list = root_.CallObject("NuovoListino", DISPATCH_METHOD, {Text("PUB2026")});
    ASSERT_EQ(list.GetText("c_listino"), "PUB2026");

    ConnectToTheOther();
    // The price list's articles read from A went with the caches, as on Reset.
    bynametest::ExpectFreed(list.Invoke("c_listino", DISPATCH_PROPERTYGET), "the price list");

    Object after = BaseCabinet();
    EXPECT_EQ(after.GetText("ds_estesa"), "Altra base");
    EXPECT_DOUBLE_EQ(Price(after), 578.6);
    EXPECT_EQ(HandlesWithWalnut(after), "B160");
    EXPECT_DOUBLE_EQ(RootPriceWithTheBarHandle(), 578.6);

    // The element made before the connect is as it was, and its wrappers work.
    EXPECT_EQ(before.GetText("ds_estesa"), "Base 1 anta L 60 P 58 H 72");
    EXPECT_EQ(before.GetText("c_articolo"), "BASE60");
    EXPECT_EQ(Codes(Category(before, "MANIGLIA").CallObject("ListaValori", DISPATCH_PROPERTYGET)), "B128");
    EXPECT_DOUBLE_EQ(before.CallObject("prezzo", DISPATCH_PROPERTYGET).GetReal("n_prezzo_listino"), 465.6);
    const Outcome chosen = Category(before, "FIN_ANTA").Put("c_valore_impostato", Text("GRAFITE"));
    EXPECT_EQ(chosen.hr, S_OK) << chosen.description;
    EXPECT_EQ(Codes(Category(before, "MANIGLIA").CallObject("ListaValori", DISPATCH_PROPERTYGET)),
              "B128 B160 GOLA");
    EXPECT_EQ(root_.CallObject("GetElemento", DISPATCH_METHOD, {bynametest::I4(1)}).GetText("ds_estesa"),
              "Base 1 anta L 60 P 58 H 72");

    // Back on A, a new element reads A again.
    ConnectTo(root_, db_);
    Object again = BaseCabinet();
    EXPECT_EQ(again.GetText("ds_estesa"), "Base 1 anta L 60 P 58 H 72");
    EXPECT_DOUBLE_EQ(Price(again), 465.6);
    EXPECT_EQ(HandlesWithWalnut(again), "B128");
}

// An element priced on the demo and, after a connect to another database, priced again (with a
// new price key, with the same inputs, or with a choice whose sheet takes a code the first
// database gave another sheet) gives what the same element gives on the second database alone:
// nothing of the rows, release slots, computed price or sheet it read from the first one.
TEST_F(ConnectByName, AnElementMadeBeforeAConnectIsPricedWithTheNewDatabaseAlone) {
    const auto none = [](const Object&) {};
    const auto choose = [](const char* value) {
        return [value](const Object& element) {
            const Outcome chosen = Category(element, "FIN_ANTA").Put("c_valore_impostato", Text(value));
            EXPECT_EQ(chosen.hr, S_OK) << chosen.description;
        };
    };
    const std::vector<Repricing> cases = {
        // Its width rows: 800 mm, 200 mm above the 600 of the first width row.
        {"other head points and width rows, priced for the customer",
         {HeadPoints500, "UPDATE delta_punti_dimensioni SET n_delta_punti_attuale = 1.0 WHERE c_listino = "
                         "'PUB2026'"},
         nullptr,
         [](const Object& element) { EXPECT_EQ(element.Put("n_dim_1", bynametest::R8(800)).hr, S_OK); },
         510.8,
         none,
         nullptr,
         true,
         805},
        // Its release slot: every release of PUB2026 still to come, so the first past slot holds.
        {"other points and releases, priced for the customer",
         {"UPDATE delta_punti_testa SET n_delta_punti_attuale = 500, n_delta_punti_passato_1 = 480 WHERE "
          "c_listino = 'PUB2026' AND c_articolo = 'BASE60'",
          "UPDATE rilasci_listino SET dt_rilascio_editoriale = '2099-01-01 00:00:00.000', "
          "dt_rilascio_listino = '2099-01-01 00:00:00.000' WHERE c_listino = 'PUB2026'"},
         nullptr,
         none,
         465.6,
         none,
         nullptr,
         true,
         556},
        // Its computed price: the same inputs.
        {"other points and coefficient, priced with the same inputs",
         {HeadPoints500,
          "UPDATE delta_punti SET n_delta_punti_attuale = 50 WHERE c_listino = 'PUB2026' AND c_valore = "
          "'B128'",
          "UPDATE listino_coefficenti SET n_coefficente_presente = 1.5 WHERE c_listino = 'PUB2026'"},
         nullptr,
         none,
         465.6,
         none,
         nullptr,
         false,
         825},
        // Its computed sheet: the walnut cabinet's sheet on the demo has the code of the graphite
        // cabinet's on the other.
        {"a graphite door whose sheet has the code of the walnut one's",
         {"UPDATE art_generali SET ds_estesa = 'Altra base' WHERE c_articolo = 'BASE60'",
          "UPDATE regole_vestizione SET c_valore = 'B128' WHERE n_riga = 2", HeadPoints500},
         GraphiteSheetFirst,
         choose("NOCE"),
         535.6,
         choose("GRAFITE"),
         choose("GRAFITE"),
         false,
         612.5},
    };
    const auto priced = [](const Object& element, bool forTheCustomer) {
        return forTheCustomer ? PriceForTheDemoCustomer(element) : Price(element);
    };
    for (const Repricing& c : cases) {
        SCOPED_TRACE(c.name);
        const std::unique_ptr<fixtures::TestDatabase> second = DemoWith(c.changes);
        if (c.prepare) c.prepare(RootOn(*second));
        const fixtures::TestDatabase secondAlone(second->Path());
        const std::unique_ptr<fixtures::TestDatabase> first = DemoWith({});

        const Object root = RootOn(*first);
        const Object element = BaseCabinetOf(root);
        c.configure(element);
        EXPECT_DOUBLE_EQ(Price(element), c.firstPrice);
        EXPECT_EQ(element.GetText("c_scheda"), "00000007");
        ConnectTo(root, *second);
        c.change(element);
        const double again = priced(element, c.forTheCustomer);

        const Object rootAlone = RootOn(secondAlone);
        const Object alone = BaseCabinetOf(rootAlone);
        (c.same ? c.same : c.configure)(alone);
        EXPECT_DOUBLE_EQ(priced(alone, c.forTheCustomer), c.secondPrice);
        EXPECT_DOUBLE_EQ(again, c.secondPrice);
        EXPECT_EQ(PriceReading(element), PriceReading(alone));
    }
}

// The children an explosion made before a connect keep the sheets of their nodes: connected to
// another database, each names the sheet of its node's content there (found, or made), not the
// sheet that database gives the code the first one gave it; a code that names the same content on
// both stays (NEUTRA, which a search would take for "*"). On the second database two cabinets made
// the first sheets after the demo's, so the codes of the panels' sheets the explosion of an 800 mm
// cabinet makes on the first one (after the cabinet's own) name other sheets there.
TEST_F(ConnectByName, AChildOfAnExplosionMadeBeforeAConnectNamesItsNodesSheetOnTheNewDatabase) {
    {
        const Object root = RootOn(other_);
        GraphiteSheetFirst(root);
        EXPECT_EQ(CabinetSheet(root, "ROVERE"), "00000008");
    }
    const Object cabinet = BaseCabinet();
    EXPECT_EQ(cabinet.Put("n_dim_1", bynametest::R8(800)).hr, S_OK);
    cabinet.Call("EsplosioneScalare");
    const Object children = cabinet.CallObject("ListaElementiFigli", DISPATCH_PROPERTYGET);
    std::vector<std::pair<Object, std::string>> withSheets; // each child with a sheet, and its code
    for (std::int32_t i = 0; i < children.GetInteger("Count"); ++i) {
        Object child = children.CallObject("GetElemento", DISPATCH_METHOD, {bynametest::I4(i)});
        const std::string code = child.GetText("c_scheda");
        if (!code.empty() && code != "*") withSheets.emplace_back(std::move(child), code);
    }
    ASSERT_GE(withSheets.size(), 3u);

    ConnectToTheOther();
    int renamed = 0;
    for (const auto& [child, first] : withSheets) {
        SCOPED_TRACE(child.GetText("c_articolo") + " on sheet " + first);
        child.Call("CalcolaDati");
        const std::string second = child.GetText("c_scheda");
        EXPECT_EQ(StoredSheetIn(other_, second), StoredSheetIn(db_, first));
        if (first == "NEUTRA") {
            EXPECT_EQ(second, first);
        }
        renamed += second != first;
    }
    EXPECT_GT(renamed, 0) << "a code of the first database names another sheet on the second";
}

// The delivery date of an element made before a connect, asked after it, is the date the same
// element gives on the second database alone: its calendars, not those the first one gave. The
// second database's plants produce nothing from the second day after today to the thirtieth.
TEST_F(ConnectByName, AfterAConnectADeliveryDateReadsTheNewDatabasesCalendars) {
    const std::unique_ptr<fixtures::TestDatabase> second =
        DemoWith({"UPDATE calendari SET fg_lavorativo = 0, n_ore_standard = 0, n_ore_straordinario = 0 WHERE "
                  "c_calendario = 'PRODUZIONE' AND dt_calendario > date('now', '+1 day') AND dt_calendario < "
                  "date('now', '+30 days')"});
    const Object element = BaseCabinet();
    const double first = DeliveryOf(root_, element).first;
    ConnectTo(root_, *second);
    const double again = DeliveryOf(root_, element).first;

    const Object alone = RootOn(*second);
    const double secondAlone = DeliveryOf(alone, BaseCabinetOf(alone)).first;
    EXPECT_GT(secondAlone, first);
    EXPECT_EQ(again, secondAlone);
}

// After a connect the root object's look-ups answer from the new database only: a category group
// and the element of a validated warehouse code that only the first database has are not found,
// as on a root object connected to the second one alone (the group not after Reset either). What
// they handed out before stays usable until Reset; back on the first database both are found again.
TEST_F(ConnectByName, AfterAConnectTheLookUpsAnswerFromTheNewDatabaseOnly) {
    const std::unique_ptr<fixtures::TestDatabase> first = DemoWith(
        {"INSERT INTO tab_gruppi_categorie (c_gruppo_categoria, ds_gruppo_categoria) VALUES ('SOLOA', "
         "'Gruppo solo in A')",
         "INSERT INTO art_codici_magazzino_scheda (c_articolo, c_scheda, c_codice_magazzino, "
         "fg_convalidato) VALUES ('BASE60', '00000003', 'BASE60-3-GRAFITE', 1)"});
    const Object root = RootOn(*first);
    const Object group = root.CallObject("GetGruppoCategoria", DISPATCH_METHOD, {Text("SOLOA")});
    ASSERT_EQ(group.GetText("ds_gruppo_categoria"), "Gruppo solo in A");
    const Object element =
        root.CallObject("GetElementoDaCodiceMagazzino", DISPATCH_METHOD, {Text("BASE60-3-GRAFITE")});
    ASSERT_EQ(element.GetText("c_scheda"), "00000003");

    ConnectTo(root, other_);
    EXPECT_FALSE(Found(root, "GetGruppoCategoria", "SOLOA"));
    EXPECT_FALSE(Found(root, "GetElementoDaCodiceMagazzino", "BASE60-3-GRAFITE"));
    const Object alone = RootOn(other_);
    EXPECT_FALSE(Found(alone, "GetGruppoCategoria", "SOLOA"));
    EXPECT_FALSE(Found(alone, "GetElementoDaCodiceMagazzino", "BASE60-3-GRAFITE"));
    EXPECT_TRUE(Found(root, "GetGruppoCategoria", "FINITURA")) << "the second database's groups";
    EXPECT_EQ(group.GetText("ds_gruppo_categoria"), "Gruppo solo in A");
    EXPECT_EQ(element.GetText("c_articolo"), "BASE60");

    root.Call("Reset");
    EXPECT_FALSE(Found(root, "GetGruppoCategoria", "SOLOA"));
    bynametest::ExpectFreed(element.Invoke("c_articolo", DISPATCH_PROPERTYGET),
                            "the warehouse code's element");

    ConnectTo(root, *first);
    const Object again = root.CallObject("GetGruppoCategoria", DISPATCH_METHOD, {Text("SOLOA")});
    EXPECT_EQ(again.GetText("ds_gruppo_categoria"), "Gruppo solo in A");
    EXPECT_TRUE(Found(root, "GetElementoDaCodiceMagazzino", "BASE60-3-GRAFITE"));
}

// A hard-linked snapshot ("cp -al", as backups by hard links make them) of a folder whose "-wal"
// files hold committed rows, after the user gave the live main and auxiliary files names of their
// own: while a "-wal", "-shm" or "-journal" file beside either still has a second name, a connect
// to the live database is refused naming that file, and both folders keep every byte (a session
// would write its frames through the linked "-wal" file into the snapshot). Once every file has a
// name of its own, the connect reads the rows the "-wal" files hold and a write leaves the snapshot
// as it was.
class SnapshotByName : public bynametest::LibraryByName {
protected:
    // Gives the file a name of its own: a copy takes its name.
    static void Unlink(const std::filesystem::path& file) {
        const std::filesystem::path copy = file.string() + ".copia";
        std::filesystem::copy_file(file, copy);
        std::filesystem::rename(copy, file);
    }
};

TEST_F(SnapshotByName, AConnectIsRefusedWhileAJournalFileOfTheDatabaseHasASecondName) {
    namespace fs = std::filesystem;
    const struct {
        const char* name;
        std::vector<std::string> linked; // the live files still under two names
        std::string named;               // the one the refusal names
        std::string beside;              // "it" or "its auxiliary file"
    } cases[] = {
        {"every -wal and -shm file",
         {"kelo.db-wal", "kelo.db-shm", "kelo.db-aux-wal", "kelo.db-aux-shm"},
         "kelo.db-wal",
         "it"},
        {"the main file's -shm file", {"kelo.db-shm"}, "kelo.db-shm", "it"},
        {"the auxiliary file's -wal file", {"kelo.db-aux-wal"}, "kelo.db-aux-wal", "its auxiliary file"},
        {"a -journal file", {"kelo.db-journal"}, "kelo.db-journal", "it"},
    };
    const std::unique_ptr<fixtures::TestDatabase> demo = DemoWith({});
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path base = fs::canonical(fs::path(db_.Path()).parent_path());
        const fs::path live = base / ("vivo" + std::to_string(++n));
        const fs::path snapshot = base / ("copia" + std::to_string(n));
        fs::create_directory(live);
        fs::create_directory(snapshot);
        const std::string main = (live / "kelo.db").string();
        fs::copy_file(demo->Path(), main);
        fs::copy_file(demo->Path() + "-aux", main + "-aux");
        fixtures::WriteAsAnotherProgram(
            main,
            "PRAGMA wal_autocheckpoint=0; CREATE TABLE nel_wal (n INTEGER); INSERT INTO nel_wal VALUES (42)",
            true);
        fixtures::WriteAsAnotherProgram(main + "-aux",
                                        "PRAGMA wal_autocheckpoint=0; CREATE TABLE nel_wal_aux (n INTEGER); "
                                        "INSERT INTO nel_wal_aux VALUES (7)",
                                        true);
        if (c.linked.front() == "kelo.db-journal") std::ofstream(main + "-journal") << "giornale";
        for (const auto& entry : fs::directory_iterator(live))
            fs::create_hard_link(entry.path(), snapshot / entry.path().filename());
        for (const auto& entry : fs::directory_iterator(live))
            if (std::find(c.linked.begin(), c.linked.end(), entry.path().filename().string()) ==
                c.linked.end())
                Unlink(entry.path());
        const auto liveBefore = fixtures::FolderListing(live);
        const auto snapshotBefore = fixtures::FolderListing(snapshot);

        void* instance = nullptr;
        ASSERT_EQ(getInstance_("ivkkelo", &instance), S_OK);
        const Object root(static_cast<IDispatch*>(instance));
        Outcome refused = root.Invoke("ConnettiLocalDB", DISPATCH_METHOD, {Text(""), Text(main)});
        VariantClear(&refused.result);
        EXPECT_EQ(refused.hr, DISP_E_EXCEPTION);
        EXPECT_NE(refused.description.find(
                      "Cannot open database \"" + main + "\" requested by the login: the file \"" +
                      (live / c.named).string() + "\" beside " + c.beside + " has 2 names (hard links)"),
                  std::string::npos)
            << refused.description;
        EXPECT_TRUE(fixtures::FolderListing(live) == liveBefore) << fixtures::Describe(liveBefore);
        EXPECT_TRUE(fixtures::FolderListing(snapshot) == snapshotBefore)
            << fixtures::Describe(snapshotBefore);

        if (c.linked.front() == "kelo.db-journal") continue;
        for (const std::string& linked : c.linked)
            Unlink(live / linked);
        root.Call("ConnettiLocalDB", {Text(""), Text(main)});
        const auto answer = [&](const std::string& sql) {
            return bynametest::WithText(root.Invoke("GetSQLResult", DISPATCH_METHOD, {Text(sql)}));
        };
        EXPECT_NE(answer("SELECT n FROM nel_wal").text.find("<ROW n=\"42\"/>"), std::string::npos);
        EXPECT_NE(answer("SELECT n FROM nel_wal_aux").text.find("<ROW n=\"7\"/>"), std::string::npos);
        EXPECT_EQ(answer("UPDATE nel_wal SET n = 43").hr, S_OK);
        EXPECT_TRUE(fixtures::FolderListing(snapshot) == snapshotBefore)
            << fixtures::Describe(snapshotBefore);
    }
}

} // namespace
