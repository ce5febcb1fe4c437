/*
 * bxGetSleeper gives the installed sleeper or, when none is installed, a static one that sleeps
 * the calling thread.
 */
#include "library/network/sleeper.h"

#include <wx/utils.h>

namespace
{
class bxThreadSleeper : public bxSleeper
{
public:
    void SleepMs(unsigned ms) override { wxMilliSleep(ms); }
};

bxThreadSleeper g_ThreadSleeper;
bxSleeper* g_CurrentSleeper = nullptr;
}

bxSleeper& bxGetSleeper()
{
    return g_CurrentSleeper ? *g_CurrentSleeper : g_ThreadSleeper;
}

bxSleeper* bxSetSleeper(bxSleeper* sleeper)
{
    bxSleeper* previous = g_CurrentSleeper;
    g_CurrentSleeper = sleeper;
    return previous;
}
