#pragma once
// The clock every part of the library reads. Tests replace it to fix "now".
#include <atomic>
#include <functional>
#include <memory>

#include "platform/rtl/DateTime.h"

namespace rtl {

// Local date and time, from the system clock unless replaced.
TDateTime Now();
// Today's date without time.
TDateTime Today();

// Replaces the clock process-wide (an empty function restores the system clock).
void SetClock(std::function<TDateTime()> clock);
void ResetClock();

// Fixes Now() to a given value while alive, then restores the clock that was there before.
class ScopedClock {
public:
    explicit ScopedClock(TDateTime fixed);
    ~ScopedClock();
    ScopedClock(const ScopedClock&) = delete;
    ScopedClock& operator=(const ScopedClock&) = delete;
    // Moves the fixed time (e.g. to let time pass in a test).
    void Set(TDateTime fixed);

private:
    std::function<TDateTime()> previous_;
    std::shared_ptr<std::atomic<TDateTime>> value_;
};

} // namespace rtl
