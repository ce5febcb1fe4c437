#ifndef BX_TESTS_SUPPORT_RUNLOOPUNTIL_H
#define BX_TESTS_SUPPORT_RUNLOOPUNTIL_H

#include <wx/event.h>
#include <wx/evtloop.h>
#include <wx/timer.h>

#include <chrono>
#include <functional>

namespace bxtest
{

// Runs the toolkit's event loop (sockets, timers, queued events) until done
// holds or maxMs have passed; true when done was reached. done is looked at
// every 20 ms; a null one only runs the loop for the time.
inline bool RunLoopUntil(const std::function<bool()>& done, int maxMs)
{
    wxConsoleEventLoop loop;
    wxEvtHandler owner;
    wxTimer check(&owner);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(maxMs);
    bool reached = false;
    owner.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
        if (done && done())
            reached = true;
        if (reached || std::chrono::steady_clock::now() >= deadline)
            loop.Exit();
    });
    check.Start(20);
    loop.Run();
    check.Stop();
    return reached;
}

} // namespace bxtest

#endif
