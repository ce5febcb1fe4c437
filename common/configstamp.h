#ifndef OX_COMMON_CONFIGSTAMP_H
#define OX_COMMON_CONFIGSTAMP_H

// The configuration time stamp identifies a version of the configuration:
// devices compare the one they run with g_ConfigTimeStamp to tell whether
// they are out of date. It is packed by MakeConfigTimeStamp: year - 1980 in
// bits 25-31, month (0 = January) 21-24, day 16-20, hour 11-15, minute
// 5-10, second / 2 in 0-4.

#include <cstdint>

// The stamp that replaces 'previous' when the clock gives 'fresh'. The
// packing has 2-second steps, so two edits within one step would give the
// same stamp, and a clock set back would give an older one that a device
// may still run; either way a device would wrongly look up to date. The
// result is therefore always later than 'previous': 'fresh' when it is,
// else 'previous' one step on along the calendar.
std::uint32_t oxNextConfigTimeStamp(std::uint32_t previous, std::uint32_t fresh);

// g_ConfigTimeStamp := the next stamp after it for the current clock.
// Returns the new stamp.
std::uint32_t oxRenewConfigTimeStamp();

#endif
