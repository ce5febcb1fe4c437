#include "common/configstamp.h"

#include "common/orvaneobjects/orvaneglobals.h"
#include "library/object/clock.h"

std::uint32_t oxPackConfigTimeStamp(const wxDateTime& when)
{
    const std::uint32_t year = static_cast<std::uint32_t>(when.GetYear() - 1980) & 0x7F;
    const std::uint32_t month = static_cast<std::uint32_t>(when.GetMonth()) & 0x0F;
    const std::uint32_t day = static_cast<std::uint32_t>(when.GetDay()) & 0x1F;
    const std::uint32_t hour = static_cast<std::uint32_t>(when.GetHour()) & 0x1F;
    const std::uint32_t minute = static_cast<std::uint32_t>(when.GetMinute()) & 0x3F;
    const std::uint32_t second = static_cast<std::uint32_t>(when.GetSecond()) / 2;
    return (year << 25) | (month << 21) | (day << 16) | (hour << 11) | (minute << 5) | second;
}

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
    return ++f.year - 1980 <= 0x7F;
}
}

bool oxUnpackConfigTimeStamp(std::uint32_t stamp, wxDateTime& when)
{
    StampFields f;
    if (!Split(stamp, f))
        return false;
    when.Set(static_cast<wxDateTime::wxDateTime_t>(f.day), static_cast<wxDateTime::Month>(f.month), f.year,
             static_cast<wxDateTime::wxDateTime_t>(f.hour), static_cast<wxDateTime::wxDateTime_t>(f.minute),
             static_cast<wxDateTime::wxDateTime_t>(f.second));
    return when.IsValid();
}

std::uint32_t oxNextConfigTimeStamp(std::uint32_t previous, std::uint32_t fresh)
{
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
    g_ConfigTimeStamp = oxNextConfigTimeStamp(g_ConfigTimeStamp, oxPackConfigTimeStamp(bxGetClock().Now()));
    return g_ConfigTimeStamp;
}
