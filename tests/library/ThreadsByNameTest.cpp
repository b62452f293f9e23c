// One root object called from several threads at once, as a host with a pool of threads calls it:
// the calls into the root object and into every object it hands out run one at a time, so that
// each thread gets what it would get alone. Every object reached and every member called by name
// on a fresh copy of the demo database.
#include "ByNameProva.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace {

using bynametest::I4;
using bynametest::Object;
using bynametest::Outcome;
using bynametest::Text;

class ThreadsByName : public bynametest::LibraryByName {
protected:
    // What one run of the main job gives, and the codes under which it stored its sheet and tree.
    struct Job {
        std::int32_t id = 0;  // the element's id, one of the root object's
        std::string results;  // dressing, price, delivery date, explosion: the same in every run
        std::string sheet;    // the code of the element's technical sheet
        std::string tree;     // the alias of the stored tree
        std::string failures; // the members that failed, with their descriptions
    };

    // The main job on a new element of the root object: the cabinet dressed with a walnut door,
    // priced for the demo's customer, its sheet computed, its delivery date, its explosion, the
    // tree completed and stored.
    // The root object has one date calculator, and what it is given (customer, brand, elements)
    // stays between calls: a thread's Clear could fall between another's settings and its date.
    // Threads that share it take turns over the whole sequence, as a host of such threads must.
    static std::mutex& DatesTurn() {
        static std::mutex turn;
        return turn;
    }

    static Job MainJob(const Object& root) {
        Job job;
        const auto check = [&job](const char* what, Outcome o) {
            if (o.hr != S_OK) job.failures += std::string(what) + ": " + o.description + "\n";
            VariantClear(&o.result);
        };
        const auto number = [](double value) {
            char text[32];
            std::snprintf(text, sizeof text, "%.15g", value);
            return std::string(text);
        };
        Object element = CabinetOf(root, "BASE60");
        job.id = element.GetInteger("n_id");
        check("choice", Category(element, "FIN_ANTA").Put("c_valore_impostato", Text("NOCE")));
        check("dressing", element.Invoke("LeggiVestizione", DISPATCH_METHOD));
        job.results = SheetValues(element) + " | " + number(PriceForTheDemoCustomer(element));
        check("data", element.Invoke("CalcolaDati", DISPATCH_METHOD));
        job.sheet = element.GetText("c_scheda");
        {
            const std::lock_guard<std::mutex> turn(DatesTurn());
            job.results += " | " + number(DeliveryOf(root, element).first);
        }
        check("explosion", element.Invoke("EsplosioneScalare", DISPATCH_METHOD));
        Object children = element.CallObject("ListaElementiFigli", DISPATCH_PROPERTYGET);
        for (std::int32_t i = 0; i < children.GetInteger("Count"); ++i)
            job.results +=
                " " + children.CallObject("GetElemento", DISPATCH_METHOD, {I4(i)}).GetText("c_articolo");
        check("completion", element.Invoke("CompletaEsplosioneScalare", DISPATCH_METHOD));
        check("store", element.Invoke("SalvaEsploso", DISPATCH_METHOD));
        job.tree = element.GetText("c_alias_distinta");
        return job;
    }

    // What a job stored: its sheet's content and its tree's components, read from the database.
    std::string Stored(const Job& job) {
        return StoredSheet(job.sheet) + " | " +
               db_.Scalar(
                      "SELECT group_concat(c_articolo_componente, ' ') FROM (SELECT c_articolo_componente "
                      "FROM distinte_basi_esploso WHERE c_alias = '" +
                      job.tree + "' ORDER BY n_sequenza_esploso)")
                   .AsString();
    }
};

// Two threads share the fixture's root object and each runs the main job on an element of its
// own, round after round, at the same time: every run gives what one thread alone gave, every
// element has an id of its own, and what each stored reads back as the lone run's. The
// ThreadSanitizer run of the threaded tests (scripts/test-threads.sh) checks that nothing races.
TEST_F(ThreadsByName, TwoThreadsOnOneRootObjectGetWhatOneThreadAloneGets) {
    constexpr int kThreads = 2;
    constexpr int kRounds = 3;
    const Job alone = MainJob(root_);
    ASSERT_EQ(alone.failures, "");
    ASSERT_FALSE(alone.sheet.empty());
    ASSERT_FALSE(alone.tree.empty());
    const std::string stored = Stored(alone);

    std::vector<std::vector<Job>> jobs(kThreads);
    {
        std::vector<std::jthread> threads; // joined here
        for (int t = 0; t < kThreads; ++t)
            threads.emplace_back([&, t] {
                for (int round = 0; round < kRounds; ++round)
                    jobs[static_cast<std::size_t>(t)].push_back(MainJob(root_));
            });
    }
    std::set<std::int32_t> ids{alone.id};
    for (int t = 0; t < kThreads; ++t) {
        for (const Job& job : jobs[static_cast<std::size_t>(t)]) {
            SCOPED_TRACE("thread " + std::to_string(t) + ", element " + std::to_string(job.id));
            EXPECT_EQ(job.failures, "");
            EXPECT_EQ(job.results, alone.results);
            EXPECT_EQ(Stored(job), stored);
            EXPECT_TRUE(ids.insert(job.id).second) << "an id given twice";
        }
    }
    EXPECT_EQ(ids.size(), 1u + kThreads * kRounds);
}

} // namespace
