#pragma once
// One call at a time into one root object: the lock that a root object and every object it hands
// out (and every object those hand out) share, taken at the member boundary of each of their calls.
// A host may call one root object from several threads; the second call waits for the first, as an
// automation server's object is called one call at a time. Objects of different root objects have
// locks of their own and run in parallel.
//
// Which lock an object takes is decided when it is made: a root object makes its own
// (AutomationObject::OwnCallLock); any other object takes the lock of the call running on its
// thread while it is made, which is the call of the object that hands it out. An object made
// outside any call (a test's own wrapper) takes none.
//
// The lock is recursive: a call that reaches another member of the same family on its thread
// (through a vtable slot, or an object released inside the call) takes it again. The last release
// of an object takes its lock too, since freeing a wrapper may free what it handed out.
//
// Every call passes here, so the way through costs a few instructions when no other thread holds
// the lock: one atomic exchange to take it and one to leave it, the thread's own state looked up
// once (thread_local); a thread that finds the lock held sleeps until it is left.
#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>

namespace com {

class CallLock {
public:
    CallLock() = default;
    CallLock(const CallLock&) = delete;
    CallLock& operator=(const CallLock&) = delete;

    // Takes the lock for the thread of that tag (its ThreadCalls), again when it holds it already.
    void Enter(const void* thread) {
        if (owner_.load(std::memory_order_relaxed) == thread) {
            ++depth_;
            return;
        }
        const void* none = nullptr;
        if (!owner_.compare_exchange_strong(none, thread)) Wait(thread);
        depth_ = 1;
    }
    // Leaves it once; the last leave of its holder lets a waiting thread in.
    void Leave() {
        if (--depth_ != 0) return;
        owner_.store(nullptr);
        if (waiting_.load() != 0) WakeOne();
    }

    // For std::lock_guard, on the calling thread.
    void lock();
    void unlock() { Leave(); }

private:
    void Wait(const void* thread);
    void WakeOne();

    std::atomic<const void*> owner_{nullptr};
    unsigned depth_ = 0; // read and written by the holder only
    std::atomic<int> waiting_{0};
    std::mutex sleep_;
    std::condition_variable woken_;
};

// What a thread knows of the calls it runs: the lock of the innermost one (null outside any call,
// and in a call of an object that has none). Its address tags the thread for CallLock.
struct ThreadCalls {
    const std::shared_ptr<CallLock>* current = nullptr;
};
extern constinit thread_local ThreadCalls t_calls;

// The lock of the member call running on this thread; null outside any call.
const std::shared_ptr<CallLock>& CurrentCallLock() noexcept;

// For the length of one member call: the object's lock held (when it has one) and made the
// thread's current lock, so that the objects the call makes share it; both undone at its end.
// The pointer given is the called object's own, which lives as long as the call.
class CallScope {
public:
    explicit CallScope(std::shared_ptr<CallLock>&&) = delete;
    explicit CallScope(const std::shared_ptr<CallLock>& lock)
        : calls_(&t_calls), held_(lock.get()), previous_(calls_->current) {
        if (held_ != nullptr) held_->Enter(calls_);
        calls_->current = &lock;
    }
    ~CallScope() {
        calls_->current = previous_;
        if (held_ != nullptr) held_->Leave();
    }
    CallScope(const CallScope&) = delete;
    CallScope& operator=(const CallScope&) = delete;

private:
    ThreadCalls* calls_;
    CallLock* held_;
    const std::shared_ptr<CallLock>* previous_;
};

} // namespace com
