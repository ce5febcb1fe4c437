#ifndef BX_TESTS_SUPPORT_WAITFOR_H
#define BX_TESTS_SUPPORT_WAITFOR_H

#include <wx/app.h>
#include <wx/stopwatch.h>
#include <wx/utils.h>

#include <functional>

namespace bxtest
{

// Lets the running application's loop (the main frame's sockets, timers and
// queued events) go on until done holds or maxMs have passed; true when
// done was reached. Only bounds a wait: what it waits for is checked by the
// caller.
inline bool WaitFor(const std::function<bool()>& done, long maxMs)
{
    wxStopWatch watch;
    while (watch.Time() < maxMs)
    {
        if (done())
            return true;
        wxTheApp->Yield(true);
        wxMilliSleep(5);
    }
    return done();
}

} // namespace bxtest

#endif
