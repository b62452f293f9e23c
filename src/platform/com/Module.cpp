/*
 * Keeps one atomic count, raised by Lock and lowered by Unlock; zero is what permits unloading.
 */
#include "platform/com/Module.h"

#include <atomic>

namespace com {

namespace {
std::atomic<LONG> g_locks{0};
}

void Module::Lock() {
    ++g_locks;
}
void Module::Unlock() {
    --g_locks;
}
LONG Module::LockCount() {
    return g_locks.load();
}
HRESULT Module::CanUnloadNow() {
    return g_locks.load() == 0 ? S_OK : S_FALSE;
}

} // namespace com
