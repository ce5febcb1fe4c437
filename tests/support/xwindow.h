#ifndef BX_TESTS_SUPPORT_XWINDOW_H
#define BX_TESTS_SUPPORT_XWINDOW_H

// A window manager for a test, and where the X server really has a window:
// the toolkit's own rectangle is what it asked for, which a manager may
// have overruled.
#include <wx/app.h>
#include <wx/gdicmn.h>
#include <wx/stopwatch.h>
#include <wx/utils.h>
#include <wx/window.h>

#include <X11/Xlib.h>
#include <csignal>
#include <cstdlib>
#include <dlfcn.h>
#include <functional>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

namespace bxtest
{
// Runs the toolkit's loop until done holds, for at most maxMs; true when it
// held.
inline bool YieldUntil(const std::function<bool()>& done, long maxMs)
{
    wxStopWatch watch;
    while (!done())
    {
        if (watch.Time() >= maxMs)
            return false;
        wxTheApp->Yield(true);
        wxMilliSleep(5);
    }
    return true;
}

// Runs openbox on this display for its lifetime; not running where it is
// not installed.
class WindowManager
{
public:
    WindowManager()
    {
        if (std::system("command -v openbox >/dev/null 2>&1") != 0)
            return;
        m_Pid = fork();
        if (m_Pid == 0)
        {
            execlp("openbox", "openbox", static_cast<char*>(nullptr));
            _exit(127);
        }
        // Give it time to take the display (it needs well under a second).
        YieldUntil([] { return false; }, 1500);
    }
    ~WindowManager()
    {
        if (m_Pid > 0)
        {
            kill(m_Pid, SIGTERM);
            int status = 0;
            waitpid(m_Pid, &status, 0);
        }
    }
    WindowManager(const WindowManager&) = delete;
    WindowManager& operator=(const WindowManager&) = delete;
    bool Running() const { return m_Pid > 0; }

private:
    pid_t m_Pid = -1;
};

// A connection of the test's own to the toolkit's display, so that its
// questions never mix with the toolkit's traffic; ids are the server's.
inline Display* ToolkitDisplay()
{
    static Display* display = XOpenDisplay(nullptr);
    return display;
}

// A GTK top-level window's X window (also one the toolkit's classes do not
// know, like its own message box), looked up in the toolkit already loaded
// so that the test needs no GTK headers.
inline Window XWindowOfGtk(void* widget)
{
    using GetWindow = void* (*)(void*);
    using GetXid = unsigned long (*)(void*);
    auto getWindow = reinterpret_cast<GetWindow>(dlsym(RTLD_DEFAULT, "gtk_widget_get_window"));
    auto getXid = reinterpret_cast<GetXid>(dlsym(RTLD_DEFAULT, "gdk_x11_window_get_xid"));
    if (!getWindow || !getXid || !widget)
        return 0;
    void* gdkWindow = getWindow(widget);
    return gdkWindow ? static_cast<Window>(getXid(gdkWindow)) : 0;
}

inline Window XWindowOf(wxWindow* window)
{
    return window ? XWindowOfGtk(window->GetHandle()) : 0;
}

// The X window's area inside any frame of the manager, on the screen as the
// X server has it; false while it is not mapped and viewable.
inline bool XScreenRect(Window xwindow, wxRect* rect)
{
    Display* display = ToolkitDisplay();
    if (!display || !xwindow)
        return false;
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(display, xwindow, &attributes))
        return false;
    int x = 0;
    int y = 0;
    Window child = 0;
    XTranslateCoordinates(display, xwindow, attributes.root, 0, 0, &x, &y, &child);
    *rect = wxRect(x, y, attributes.width, attributes.height);
    return attributes.map_state == IsViewable;
}

inline bool XScreenRect(wxWindow* window, wxRect* rect)
{
    return XScreenRect(XWindowOf(window), rect);
}

// True once a window manager has taken the window into a frame of its own.
inline bool XManaged(Window xwindow)
{
    Display* display = ToolkitDisplay();
    if (!display || !xwindow)
        return false;
    Window root = 0;
    Window parent = 0;
    Window* children = nullptr;
    unsigned count = 0;
    XSync(ToolkitDisplay(), False);
    if (!XQueryTree(display, xwindow, &root, &parent, &children, &count))
        return false;
    if (children)
        XFree(children);
    return parent != root;
}

inline bool XManaged(wxWindow* window)
{
    return XManaged(XWindowOf(window));
}

// Waits until the manager has the window on the screen and it stays put
// for a moment; returns where it is then (empty when it never settled
// within maxMs).
inline wxRect SettledXScreenRect(wxWindow* window, long maxMs = 3000)
{
    wxRect last;
    int still = 0;
    const bool settled = YieldUntil(
        [&] {
            wxRect now;
            if (!XManaged(window) || !XScreenRect(window, &now))
            {
                still = 0;
                return false;
            }
            still = now == last ? still + 1 : 0;
            last = now;
            wxMilliSleep(20);
            return still >= 5;
        },
        maxMs);
    return settled ? last : wxRect();
}

inline wxPoint Middle(const wxRect& rect)
{
    return wxPoint(rect.x + rect.width / 2, rect.y + rect.height / 2);
}
} // namespace bxtest

#endif
