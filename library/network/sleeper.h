#ifndef BX_LIBRARY_NETWORK_SLEEPER_H
#define BX_LIBRARY_NETWORK_SLEEPER_H

// Short pauses of the network code (between resent wrappers) go through the
// current sleeper, so tests do not wait.
class bxSleeper
{
public:
    virtual ~bxSleeper() = default;
    virtual void SleepMs(unsigned ms) = 0;
};

bxSleeper& bxGetSleeper();
// Installs a sleeper (null restores the real one); returns the previous one.
bxSleeper* bxSetSleeper(bxSleeper* sleeper);

#endif
