/*
 * bxGetClock gives the installed clock or, when none is installed, a static system clock;
 * bxSetClock only swaps the pointer and deletes nothing.
 */
#include "library/object/clock.h"

#include <chrono>

namespace
{
bxSystemClock g_SystemClock;
bxClock* g_CurrentClock = nullptr;
}

std::int64_t bxSystemClock::MonotonicMs()
{
    using namespace std::chrono;
    // steady_clock never goes back, as MonotonicMs promises.
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

wxDateTime bxSystemClock::Now()
{
    return wxDateTime::Now();
}

bxClock& bxGetClock()
{
    return g_CurrentClock ? *g_CurrentClock : g_SystemClock;
}

bxClock* bxSetClock(bxClock* clock)
{
    bxClock* previous = g_CurrentClock;
    g_CurrentClock = clock;
    return previous;
}
