/*
 * Moves the configuration stamp strictly forward. A later clock stamp is taken as it is. Otherwise
 * Split unpacks the previous stamp into calendar fields and checks them, StepOnce advances them by
 * one 2-second step, and Join repacks them. A stamp that is no date falls back to an integer
 * increment.
 */
#include "common/configstamp.h"

#include "common/orvaneobjects/orvanebinary.h"
#include "common/orvaneobjects/orvaneglobals.h"

#include <wx/datetime.h>

namespace
{
struct StampFields
{
    int year, month, day, hour, minute, second;
};

bool Split(std::uint32_t stamp, StampFields& f)
{
    f.year = static_cast<int>(stamp >> 25) + 1980;
    f.month = static_cast<int>((stamp >> 21) & 0x0F);
    f.day = static_cast<int>((stamp >> 16) & 0x1F);
    f.hour = static_cast<int>((stamp >> 11) & 0x1F);
    f.minute = static_cast<int>((stamp >> 5) & 0x3F);
    f.second = static_cast<int>(stamp & 0x1F) * 2;
    // The month is 0-based, so 12-15 in its 4-bit field, day 0, or a day past the month's length
    // all fail.
    return f.month <= 11 && f.day >= 1 && f.hour <= 23 && f.minute <= 59 && f.second <= 59 &&
           f.day <= wxDateTime::GetNumberOfDays(static_cast<wxDateTime::Month>(f.month), f.year);
}

std::uint32_t Join(const StampFields& f)
{
    return (static_cast<std::uint32_t>(f.year - 1980) << 25) | (static_cast<std::uint32_t>(f.month) << 21) |
           (static_cast<std::uint32_t>(f.day) << 16) | (static_cast<std::uint32_t>(f.hour) << 11) |
           (static_cast<std::uint32_t>(f.minute) << 5) | static_cast<std::uint32_t>(f.second / 2);
}

// One 2-second step later on the calendar, fields carried by hand so no
// time zone or daylight-saving change is involved. False past 2107.
bool StepOnce(StampFields& f)
{
    // For example, 31 December (month 11) at 23:59:58 gives second 60, then minute, hour and day
    // carry, day 32 resets to 1, and month 12 wraps to January of the next year.
    f.second += 2;
    if (f.second < 60)
        return true;
    f.second = 0;
    if (++f.minute < 60)
        return true;
    f.minute = 0;
    if (++f.hour < 24)
        return true;
    f.hour = 0;
    if (++f.day <= wxDateTime::GetNumberOfDays(static_cast<wxDateTime::Month>(f.month), f.year))
        return true;
    f.day = 1;
    if (++f.month < 12)
        return true;
    f.month = 0;
    // year - 1980 must fit the 7 bits from bit 25 up.
    return ++f.year - 1980 <= 0x7F;
}
}

std::uint32_t oxNextConfigTimeStamp(std::uint32_t previous, std::uint32_t fresh)
{
    // Plain unsigned comparison orders valid stamps by date, because the fields are packed from
    // the year down.
    if (fresh > previous)
        return fresh;
    StampFields f;
    if (Split(previous, f) && StepOnce(f))
        return Join(f);
    // A stamp that is no date (or the last one there is) still must change.
    return previous != UINT32_MAX ? previous + 1 : (fresh != previous ? fresh : 0);
}

std::uint32_t oxRenewConfigTimeStamp()
{
    g_ConfigTimeStamp = oxNextConfigTimeStamp(g_ConfigTimeStamp, MakeConfigTimeStamp());
    return g_ConfigTimeStamp;
}
