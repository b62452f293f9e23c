#pragma once
// A Lua 5.4 state in which formulas run, sandboxed: formulas reach their variable set, the
// callback moves and a read-only selection of the standard library (math, string without
// dump, table, utf8 and the harmless base functions), never files, the operating system or
// other code. Every run has an instruction budget and the state a memory cap.
//
// What a formula author sees:
// - A formula that is an expression ("B1*2") leaves its value in "ret". Otherwise the text
//   runs as a chunk, which may assign "ret" and any other variable; a value it returns goes
//   to "ret" as well. A nil result leaves "ret" as it was.
// - Reading a global name gives, in this order: what the script itself defined in this run
//   (functions, tables), the standard names, the variable of that name, else nil. Every
//   variable, whatever its name, is reachable as V["name"]; so is a variable whose name is
//   also a standard name.
// - Assigning a number, a text or a boolean to a global name writes the variable of that
//   name at once, creating it at the end of the set when it is new (so the host can read
//   it back by index); booleans are stored as 1 or 0. Functions and tables assigned to
//   globals stay private to the run. Assigning to a standard name only shadows it for the
//   run. A variable cannot be removed: assigning nil to it is an error.
// - Reads are live: a variable the callback writes while the script runs is seen at once.
// - A number variable with an integral value up to 2^53 enters the script as a Lua
//   integer, so "ART" .. B1 gives "ART600" rather than "ART600.0"; other numbers enter as
//   floats. Results are stored back as doubles. Lua integer arithmetic wraps beyond 2^63,
//   so a formula that multiplies large integral values should make one of them a float
//   (x * 1.0); a division (/) always gives a float.
// - The instruction budget counts virtual machine instructions and the work done outside
//   them: each step of the pattern functions (string.find, match, gmatch, gsub), and for every
//   library call one step per value it takes or gives, per kBytesPerStep bytes of the texts
//   it takes or gives and per element of the table it goes through (n log n for table.sort,
//   the range for table.move), and per repetition of string.rep when the text and the
//   separator it repeats are empty (its result then shows none of its work); one step per
//   kBytesPerStep bytes the script allocates (texts joined with ..) or stores into its
//   variables. So a pattern that backtracks over a long
//   text, or a loop that copies a long text, is stopped like an endless loop. What nothing
//   counts (comparing two long texts) is stopped by kTimeLimit, the processor time one run
//   may take.
// - Nothing survives from one run to the next except the variables: the standard tables
//   cannot be changed and the script's own globals are dropped after each run.
#include "VariableSet.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

struct lua_State;
struct lua_Debug;

namespace interpreter {

class LuaSandbox {
public:
    static constexpr std::size_t kMemoryLimit = std::size_t{64} << 20; // bytes per state
    static constexpr std::int64_t kInstructionBudget = 10'000'000;     // virtual machine instructions per run
    static constexpr int kHookInterval = 1000;                         // instructions between budget checks
    static constexpr int kCacheLimit = 512;                            // compiled formulas kept per state
    static constexpr std::size_t kBytesPerStep = 16; // bytes copied or allocated per counted step
    static constexpr int kTimeLimit = 5;             // seconds of processor time per run

    // A new sandbox, or null with the reason in error.
    static std::unique_ptr<LuaSandbox> create(std::string& error);
    ~LuaSandbox();
    LuaSandbox(const LuaSandbox&) = delete;
    LuaSandbox& operator=(const LuaSandbox&) = delete;

    // Runs formula against the set, with the callback moves bound to callback (may be null).
    // S_OK, or a negative result with the reason in error.
    HRESULT run(const char* formula, VariableSet& set, IKeloCallBack* callback, std::string& error);
    // What the last run gave "ret" (kResultNone .. kResultTruth of Interprete.h): the value the
    // formula returned, else the last value its script assigned to "ret", else none.
    std::int32_t resultKind() const { return resultKind_; }

private:
    struct Memory {
        std::size_t used = 0;
        std::size_t limit = kMemoryLimit;
        LuaSandbox* sandbox = nullptr; // counts what is allocated while a formula runs
    };
    enum class Phase { Compiling, Running };

    LuaSandbox() = default;
    static LuaSandbox& of(lua_State* L);
    static void* allocate(void* ud, void* block, std::size_t oldSize, std::size_t newSize);
    static void countHook(lua_State* L, lua_Debug* ar);
    // Adds steps to the run's count; raises a Lua error once the budget is spent.
    static void countSteps(lua_State* L, long steps);
    void countAllocation(std::size_t bytes) noexcept;
    bool outOfTime();
    static int countedLibraryCall(lua_State* L);
    static void countLibraryCalls(lua_State* L, int library, const char* name);
    bool aborting() const { return budgetExceeded_ || timeExceeded_ || memoryExceeded_; }
    void noteStatus(int status);
    std::string describeFailure(int status) const;

    // Lua C functions (called from Lua: they never let a C++ exception out and raise Lua
    // errors only where no C++ object needs destroying).
    static int setUp(lua_State* L);
    static int runFormula(lua_State* L);
    static int runCompiled(lua_State* L);
    bool isLastFormula() const;
    void rememberLastFormula() noexcept;
    static int compile(lua_State* L);
    // Pushes the plan of reads of the expression just compiled (see PlainReads), or false.
    static void planReads(lua_State* L);
    // Writes the values the plan at index plan reads into its environment; pushes the environment.
    static void fillReads(lua_State* L, int plan);
    static int storeResult(lua_State* L);
    static int environmentIndex(lua_State* L);
    static int environmentNewIndex(lua_State* L);
    static int variablesIndex(lua_State* L);
    static int variablesNewIndex(lua_State* L);
    static int refuseLibraryWrite(lua_State* L);
    static int protectedCall(lua_State* L);
    static int protectedCallWithHandler(lua_State* L);
    static int finishProtectedCall(lua_State* L, int status);
    static int guardedHandler(lua_State* L);
    static int callbackVersion(lua_State* L);
    static int callbackMove(lua_State* L);
    static bool pushVariable(lua_State* L, int nameIndex);
    static void writeVariable(lua_State* L, int nameIndex, int valueIndex);
    static bool pushScriptGlobal(lua_State* L, int keyIndex);
    static void makeScriptGlobals(lua_State* L);

    lua_State* L_ = nullptr;
    Memory memory_;
    int environmentRef_ = 0;   // the proxy every formula runs in
    int librariesRef_ = 0;     // the standard names visible to formulas
    int scriptGlobalsRef_ = 0; // the script's own globals of the current run (nil between runs)
    int cacheRef_ = 0;         // formula text -> compiled function
    int cacheEntries_ = 0;
    int readsRef_ = 0;        // compiled function -> its plan of reads (expressions of plain reads only)
    int lastFunctionRef_ = 0; // the compiled function of lastFormula_
    int lastReadsRef_ = 0;    // its plan of reads, or false
    bool compiledExpression_ = false; // the last text compiled is an expression
    std::uint32_t resultHint_ = 0;    // where the set held "ret" last (VariableSet::find)
    bool scriptGlobalsMade_ = false;  // the run made its own globals (makeScriptGlobals)
    std::string lastFormula_;         // the text of the last formula compiled or found in the cache
    bool hasLastFormula_ = false;

    // The current run.
    VariableSet* set_ = nullptr;
    IKeloCallBack* callback_ = nullptr;
    const char* formula_ = nullptr;
    std::size_t formulaLength_ = 0;
    std::int64_t instructions_ = 0;
    // Processor time of this thread, in seconds, when the run first reached a count (reading the
    // clock is a system call, so a run that never counts never reads it); negative before.
    double startTime_ = -1;
    bool budgetExceeded_ = false;
    bool timeExceeded_ = false;
    bool memoryExceeded_ = false;
    Phase phase_ = Phase::Compiling;
    std::int32_t resultKind_ = kResultNone;
};

} // namespace interpreter
