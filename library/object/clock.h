#ifndef BX_LIBRARY_OBJECT_CLOCK_H
#define BX_LIBRARY_OBJECT_CLOCK_H

#include <wx/datetime.h>

#include <cstdint>

// Time comes from the current clock, so tests control it.
class bxClock
{
public:
    virtual ~bxClock() = default;
    // Milliseconds from an arbitrary start; never goes back.
    virtual std::int64_t MonotonicMs() = 0;
    // The local date and time.
    virtual wxDateTime Now() = 0;
};

class bxSystemClock : public bxClock
{
public:
    std::int64_t MonotonicMs() override;
    wxDateTime Now() override;
};

// A clock that only moves when told to.
class bxManualClock : public bxClock
{
public:
    explicit bxManualClock(const wxDateTime& now = wxDateTime(1, wxDateTime::Jan, 2020))
        : m_Now(now)
    {
    }
    std::int64_t MonotonicMs() override { return m_Ms; }
    wxDateTime Now() override { return m_Now + wxTimeSpan::Milliseconds(m_Ms); }
    void Advance(std::int64_t ms) { m_Ms += ms; }

private:
    wxDateTime m_Now;
    std::int64_t m_Ms = 0;
};

bxClock& bxGetClock();
// Installs a clock (null restores the system clock); returns the previous one.
bxClock* bxSetClock(bxClock* clock);

#endif
