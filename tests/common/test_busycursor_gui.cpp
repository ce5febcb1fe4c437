// The cursor the X server shows while a file is read or exported: the
// toolkit's busy cursor, from the start of the work to its end, as the
// operator sees it over the window. Watched from a second connection to
// the display while the program's own thread is in the work.
#include "tests/common/mainframefixture.h"

#include "common/mainframe.h"
#include "common/userlist.h"

#include <gtest/gtest.h>
#include <wx/frame.h>
#include <wx/uiaction.h>
#include <wx/utils.h>

#include <X11/Xlib.h>
#include <X11/extensions/Xfixes.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <set>
#include <thread>
#include <vector>

namespace
{
using bxtest::RunLoopFor;

// The picture of the cursor the server shows now, on its own connection.
std::vector<unsigned long> ServerCursor(Display* display)
{
    std::vector<unsigned long> picture;
    if (XFixesCursorImage* image = XFixesGetCursorImage(display))
    {
        picture.push_back(image->width);
        picture.push_back(image->height);
        picture.insert(picture.end(), image->pixels, image->pixels + image->width * image->height);
        XFree(image);
    }
    return picture;
}

class BusyCursor : public bxtest::MainFrameTest
{
protected:
    void SetUp() override
    {
        m_Display = XOpenDisplay(nullptr);
        int event = 0, error = 0;
        if (!m_Display || !XFixesQueryExtension(m_Display, &event, &error))
            GTEST_SKIP() << "the display cannot show its cursor";
        // A show large enough to take a while to read.
        Start();
        for (unsigned id = 1; id <= 1500; ++id)
            AddUser(id, wxString::Format("Operator %04u", id));
        m_Show = m_Home + "/shows/large.ovx";
        ASSERT_TRUE(m_Frame->SaveFile(m_Show));
        m_Frame->SetSize(40, 40, 900, 700);
        m_Frame->Show();
        m_Frame->Raise();
        RunLoopFor(400);
        wxUIActionSimulator pointer;
        m_Pointer = m_Frame->GetUserList()->GetScreenRect().GetPosition() + wxPoint(60, 60);
        pointer.MouseMove(m_Pointer);
        RunLoopFor(200);
        m_Normal = ServerCursor(m_Display);
        // The busy cursor may be drawn in turns (a spinning wheel): every
        // picture it shows counts.
        wxBeginBusyCursor();
        RunLoopFor(100);
        for (int look = 0; look < 100; ++look)
        {
            m_Busy.insert(ServerCursor(m_Display));
            wxMilliSleep(10);
        }
        wxEndBusyCursor();
        RunLoopFor(200);
        ASSERT_EQ(m_Busy.count(m_Normal), 0u) << "the busy cursor does not show here at all";
        // A window of its own over the main one, as a question or a file
        // dialog is just before the work begins.
        m_Cover = new wxFrame(nullptr, wxID_ANY, "question", wxPoint(200, 200), wxSize(300, 200),
                              wxFRAME_NO_TASKBAR | wxBORDER_NONE);
    }
    // Shows the cover under the pointer until the toolkit knows the pointer
    // is there, then hides it, as an answered question goes, and lets the
    // work start at once.
    void CoverThenUncover()
    {
        // Placed again once shown: a window manager places a new window
        // where it likes.
        const wxRect where(m_Pointer - wxPoint(40, 40), wxSize(200, 150));
        m_Cover->SetSize(where);
        m_Cover->Show();
        m_Cover->Raise();
        RunLoopFor(200);
        m_Cover->SetSize(where);
        wxUIActionSimulator pointer;
        pointer.MouseMove(m_Pointer + wxPoint(1, 1));
        RunLoopFor(100);
        pointer.MouseMove(m_Pointer);
        RunLoopFor(200);
        ASSERT_TRUE(m_Cover->GetScreenRect().Contains(wxGetMousePosition())) << "the question is not under the pointer";
        m_Cover->Hide();
    }
    void TearDown() override
    {
        if (m_Cover)
            m_Cover->Destroy();
        if (m_Display)
            XCloseDisplay(m_Display);
    }

    struct Seen
    {
        int busy = 0;
        // The normal cursor while the work was still to show the busy one
        // (before the last look at it), and after it, as the work returns.
        int normal = 0;
        int normalAtTheEnd = 0;
    };
    // Watches the server's cursor while the work runs on this thread, from
    // a moment after it began until it returns.
    Seen WatchDuring(const std::function<void()>& work)
    {
        std::atomic<bool> running{true};
        Seen seen;
        std::thread watcher([&] {
            // The work's first steps may come before its cursor does.
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            for (int polls = 0; running && polls < 20000; ++polls)
            {
                const std::vector<unsigned long> shown = ServerCursor(m_Display);
                if (m_Busy.count(shown))
                {
                    ++seen.busy;
                    seen.normal += seen.normalAtTheEnd;
                    seen.normalAtTheEnd = 0;
                }
                else if (shown == m_Normal)
                    ++seen.normalAtTheEnd;
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            }
        });
        work();
        running = false;
        watcher.join();
        return seen;
    }

    Display* m_Display = nullptr;
    wxString m_Show;
    std::vector<unsigned long> m_Normal;
    std::set<std::vector<unsigned long>> m_Busy;
    wxFrame* m_Cover = nullptr;
    // Over the user list, where the operator's hand rests.
    wxPoint m_Pointer;
};

TEST_F(BusyCursor, TheServerShowsTheBusyCursorWhileAFileIsReadOrExported)
{
    const std::function<void()> open = [this] { ASSERT_TRUE(m_Frame->LoadFile(m_Show)); };
    const std::function<void()> exportCsv = [this] {
        m_Choices.push_back(m_Home + "/shows/large.csv");
        Command(oxOrvaneControlFrame::ID_EXPORT_CSV);
        ASSERT_TRUE(wxFileExists(m_Home + "/shows/large.csv"));
    };
    const struct
    {
        const char* what;
        bool afterAWindowClosed;
        const std::function<void()>& work;
    } works[] = {
        {"open", false, open},
        {"open, just after a question closed", true, open},
        {"export", false, exportCsv},
        {"export, just after its file dialog closed", true, exportCsv},
    };
    for (const auto& w : works)
    {
        SCOPED_TRACE(w.what);
        if (w.afterAWindowClosed)
        {
            ASSERT_NO_FATAL_FAILURE(CoverThenUncover());
        }
        const Seen seen = WatchDuring(w.work);
        EXPECT_GT(seen.busy, 0);
        EXPECT_EQ(seen.normal, 0) << seen.busy << " looks at the busy cursor";
        // Polled every 5 ms: the work returns within a few.
        EXPECT_LE(seen.normalAtTheEnd, 4);
        RunLoopFor(300);
        EXPECT_EQ(ServerCursor(m_Display), m_Normal) << "the cursor is back once the work is done";
    }
    EXPECT_TRUE(m_Prompt.shown.empty());
    EXPECT_TRUE(CloseAnswering(wxNO));
}
} // namespace
