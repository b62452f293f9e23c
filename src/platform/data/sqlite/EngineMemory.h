#pragma once
// The memory the embedded engine holds, counted for each thread, so that a connection can tell
// what one of its statements took while it ran: SQLite's allocator is wrapped, before the engine
// starts, by one that adds every block it hands out to a counter of the thread that asked for it
// and takes every block given back off the counter of the thread that gives it back. A statement
// runs on one thread from its first step to its reset (a connection serves one thread at a time,
// and its sorts spill to no helper thread while its temporary storage is in memory), so the
// growth of that thread's counter while the statement runs is what the statement took, whatever
// other threads and their connections do meanwhile.
//
// The allocator can be wrapped only before the engine starts: when this code is loaded (a static
// initialiser). The engine's own count of its memory in the whole process is then switched off
// (sqlite3_memory_used gives 0, and a heap limit set through the C interface is not enforced).
// Where the engine had started before (a host program that used SQLite before it loaded the
// library, or a second copy of this code in one process), the engine keeps its own count, and the
// counter is the engine's memory in the whole process.
#include <cstdint>

namespace data::sqlite {

// What the engine handed the calling thread, less what the thread gave back (any thread's); or,
// when the allocator could not be wrapped, all the engine holds in the process. Only the growth
// between two readings on one thread means anything.
std::int64_t EngineMemoryOfThisThread();

// Whether EngineMemoryOfThisThread counts for each thread.
bool EngineMemoryCountedByThread();

} // namespace data::sqlite
