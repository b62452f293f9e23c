#pragma once
// A fresh database with the cache holder and a connection manager in shared mode
// on it, for the tests of the reference caches and the translations.
#include "core/KLAPPENV.h"
#include "core/KLDatabase.h"
#include "core/TKLGesDatiAziendali.h"
#include "core/TKLGestoreConnessioni.h"
#include "core/TdmBuffers.h"
#include "fixtures/TestDatabase.h"
#include "platform/rtl/ScratchFolderProva.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

namespace cachetest {

// Points the interpreter look-up at the built interpreter while alive.
class InterpreterPath : public rtl_test::ScopedEnv {
public:
    InterpreterPath()
        : ScopedEnv(TKLGestoreConnessioni::VariabilePercorsoInterprete,
                    (std::string(KELO_BUILD_DIR) + "/lib/Interprete.so").c_str()) {}
};

// The objects of a cache test. A fault sweep makes one afresh for every run.
class CacheWorld {
public:
    CacheWorld() {
        db_.Open(primary_);
        db_.Open(secondary_);
    }
    CacheWorld(const CacheWorld&) = delete;
    CacheWorld& operator=(const CacheWorld&) = delete;

    // Statements sent on the primary connection since the last call.
    uint64_t Statements() {
        const uint64_t n = primary_.StatementCount() - mark_;
        mark_ = primary_.StatementCount();
        return n;
    }
    // A manager sharing this fixture's objects (made on first use).
    TKLGestoreConnessioni* Manager() {
        if (manager_ == nullptr)
            manager_ = std::make_unique<TKLGestoreConnessioni>(
                &primary_, &secondary_, &company_, &env_, &buffers_, nullptr, nullptr, nullptr, false, "");
        return manager_.get();
    }

    fixtures::TestDatabase db_;
    KLDatabase primary_;
    KLDatabase secondary_;
    KLAPPENV env_;
    TKLGesDatiAziendali company_{&primary_, &env_};
    TdmBuffers buffers_{&primary_, &company_, &env_};
    uint64_t mark_ = 0;

private:
    InterpreterPath interpreter_;
    std::unique_ptr<TKLGestoreConnessioni> manager_;
};

// The connections and the connection manager of a program of its own on an existing test
// database, as each side of fixtures::RunInTwoProcesses opens them after the fork.
class OwnProgram {
public:
    explicit OwnProgram(const fixtures::TestDatabase& database) {
        database.Open(primary_);
        database.Open(secondary_);
    }
    OwnProgram(const OwnProgram&) = delete;
    OwnProgram& operator=(const OwnProgram&) = delete;
    TKLGestoreConnessioni* Manager() { return &manager_; }

private:
    KLDatabase primary_;
    KLDatabase secondary_;
    KLAPPENV env_;
    TKLGesDatiAziendali company_{&primary_, &env_};
    TdmBuffers buffers_{&primary_, &company_, &env_};
    TKLGestoreConnessioni manager_{&primary_, &secondary_, &company_, &env_, &buffers_,
                                   nullptr,   nullptr,     nullptr,   false, ""};
};

// A fresh database with the cache holder and a connection manager in shared mode on it.
class CacheTest : public ::testing::Test, public CacheWorld {};

} // namespace cachetest
