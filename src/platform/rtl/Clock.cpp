#include "platform/rtl/Clock.h"

#include <atomic>
#include <chrono>
#include <cmath>
#include <ctime>
#include <mutex>

namespace rtl {

namespace {

std::mutex& ClockMutex() {
    static std::mutex mutex;
    return mutex;
}

std::function<TDateTime()>& CurrentClock() {
    static std::function<TDateTime()> clock;
    return clock;
}

// Whether a clock replaces the system clock (kept beside it, so that reading the system clock
// takes no lock).
std::atomic<bool>& ClockReplaced() {
    static std::atomic<bool> replaced{false};
    return replaced;
}

TDateTime SystemNow() {
    const auto now = std::chrono::system_clock::now();
    const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
    const auto ms =
        std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000;
    // The conversion to local time is the costly part of a reading, and objects made by the
    // thousand read the clock many times a second: each thread keeps the local time of the last
    // second it converted.
    struct LocalSecond {
        bool converted = false;
        std::time_t seconds = 0;
        std::tm local{};
    };
    thread_local LocalSecond last;
    if (!last.converted || last.seconds != seconds) {
        localtime_r(&seconds, &last.local);
        last.seconds = seconds;
        last.converted = true;
    }
    const std::tm& local = last.local;
    return ComposeDateTime(EncodeDate(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday),
                           EncodeTime(local.tm_hour, local.tm_min, local.tm_sec > 59 ? 59 : local.tm_sec,
                                      static_cast<int>(ms < 0 ? 0 : ms)));
}

} // namespace

TDateTime Now() {
    if (!ClockReplaced().load(std::memory_order_acquire)) return SystemNow();
    std::function<TDateTime()> clock;
    {
        std::lock_guard lock(ClockMutex());
        clock = CurrentClock();
    }
    return clock ? clock() : SystemNow();
}

TDateTime Today() {
    return DateOf(Now());
}

void SetClock(std::function<TDateTime()> clock) {
    std::lock_guard lock(ClockMutex());
    CurrentClock() = std::move(clock);
    ClockReplaced().store(static_cast<bool>(CurrentClock()), std::memory_order_release);
}

void ResetClock() {
    SetClock(nullptr);
}

ScopedClock::ScopedClock(TDateTime fixed) : value_(std::make_shared<std::atomic<TDateTime>>(fixed)) {
    std::lock_guard lock(ClockMutex());
    previous_ = CurrentClock();
    CurrentClock() = [value = value_] { return value->load(); };
    ClockReplaced().store(true, std::memory_order_release);
}

ScopedClock::~ScopedClock() {
    SetClock(std::move(previous_));
}

void ScopedClock::Set(TDateTime fixed) {
    value_->store(fixed);
}

} // namespace rtl
