// The program's windows under a window manager, as the X server really has
// them: the main window shows without toolkit complaints, and every dialog
// opens centred on the main window. A manager places a new window by its own
// rules unless the toolkit asks for a place in time, which bare Xvfb, without
// a manager, never shows.
#include "common/configurationproperties.h"
#include "common/mainframe.h"
#include "common/settingsdialog.h"
#include "tests/common/mainframefixture.h"
#include "tests/support/stderrcapture.h"

#include <gtest/gtest.h>
#include <wx/dialog.h>
#include <wx/uiaction.h>
#include <wx/wizard.h>

#include <functional>
#include <memory>
#include <sstream>
#include <string>

// Last: Xlib's macros would clash with the toolkit's and the test
// framework's names.
#include "tests/support/xwindow.h"

namespace
{
using bxtest::RunLoopFor;

class WindowManagerStart : public bxtest::MainFrameTest
{
};

TEST_F(WindowManagerStart, TheMainWindowShowsWithoutToolkitComplaints)
{
    bxtest::WindowManager manager;
    if (!manager.Running())
        GTEST_SKIP() << "openbox is not installed";
    bxtest::StderrCapture capture;
    Start();
    m_Frame->Show();
    RunLoopFor(1000);
    EXPECT_EQ(capture.Stop(), "");
    EXPECT_TRUE(m_Frame->IsShown());
    EXPECT_TRUE(CloseAnswering(wxNO));
}

std::string Describe(const wxRect& rect)
{
    std::ostringstream text;
    text << rect.width << "x" << rect.height << " at " << rect.x << "," << rect.y;
    return text.str();
}

// The dialog of the main window on show, if any.
wxDialog* ShownDialog(wxWindow* frame)
{
    for (wxWindow* window : wxTopLevelWindows)
    {
        auto* dialog = dynamic_cast<wxDialog*>(window);
        if (dialog && dialog->IsShown() && !dialog->IsBeingDeleted() && dialog->GetParent() &&
            wxGetTopLevelParent(dialog->GetParent()) == frame)
            return dialog;
    }
    return nullptr;
}

// Every dialog the operator opens from the main window opens centred on it,
// wherever the main window stands, by the X server's own account of both
// windows.
TEST_F(WindowManagerStart, DialogsOpenCentredOnTheMainWindow)
{
    bxtest::WindowManager manager;
    if (!manager.Running())
        GTEST_SKIP() << "openbox is not installed";
    struct Case
    {
        const char* dialog;
        // Starts the frame and places it; false when not at start-up.
        std::function<void()> start;
        // Opens the dialog; returns when it was closed, for a modal one.
        std::function<void()> open;
        bool modal;
    };
    auto offCentre = [this] {
        Start();
        m_Frame->SetSize(40, 40, 1000, 680);
        m_Frame->Show();
    };
    auto maximised = [this] {
        Start();
        m_Frame->Show();
        m_Frame->Maximize();
    };
    auto command = [this](int id) { return [this, id] { Command(id); }; };
    // Shown as the menu's command shows it, without its own loop.
    std::unique_ptr<oxConfigurationProperties> settings;
    auto configuration = [this, &settings] {
        settings = std::make_unique<oxConfigurationProperties>(m_Frame, wxID_ANY, "Configuration Settings");
        settings->Show();
    };
    const Case cases[] = {
        {"the user wizard", offCentre, command(oxOrvaneControlFrame::ID_ADD_USERS), true},
        {"the group wizard", offCentre, command(oxOrvaneControlFrame::ID_ADD_GROUP), true},
        {"IP Settings from the menu", offCentre, command(oxOrvaneControlFrame::ID_IP_SETTINGS), false},
        {"IP Settings shown at start-up",
         [this] {
             SetConfigValue("ShowInterfaceSelectAtStartup", "1");
             Start();
             m_Frame->SetSize(200, 120, 1000, 680);
             m_Frame->Show();
         },
         nullptr, false},
        {"IP Settings over a maximised main window", maximised, command(oxOrvaneControlFrame::ID_IP_SETTINGS), false},
        {"Configuration Settings", offCentre, configuration, false},
        {"Configuration Settings over a maximised main window", maximised,
         configuration, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.dialog);
        c.start();
        const wxRect frame = bxtest::SettledXScreenRect(m_Frame);
        ASSERT_FALSE(frame.IsEmpty()) << "the main window never settled on the screen";
        wxRect dialog;
        bool seen = false;
        // Looked at from inside the dialog's own loop when it is modal.
        auto look = [&] {
            wxDialog* shown = nullptr;
            bxtest::YieldUntil([&] { return (shown = ShownDialog(m_Frame)) != nullptr; }, 3000);
            if (!shown)
                return;
            seen = true;
            dialog = bxtest::SettledXScreenRect(shown);
            if (shown->IsModal())
                shown->EndModal(wxID_CANCEL);
            else
                shown->Hide();
        };
        if (c.modal)
        {
            m_Frame->CallAfter(look);
            c.open();
        }
        else
        {
            if (c.open)
                c.open();
            look();
        }
        RunLoopFor(50);
        ASSERT_TRUE(seen) << "no dialog opened";
        ASSERT_FALSE(dialog.IsEmpty()) << "the dialog never settled on the screen";
        const wxPoint dialogMiddle = bxtest::Middle(dialog);
        const wxPoint frameMiddle = bxtest::Middle(frame);
        // Within the difference of the two windows' title bars.
        EXPECT_NEAR(dialogMiddle.x, frameMiddle.x, 30)
            << "dialog " << Describe(dialog) << ", main window " << Describe(frame);
        EXPECT_NEAR(dialogMiddle.y, frameMiddle.y, 30)
            << "dialog " << Describe(dialog) << ", main window " << Describe(frame);
        settings.reset();
        SetConfigValue("ShowInterfaceSelectAtStartup", "0");
        ASSERT_TRUE(CloseAnswering(wxNO));
        RunLoopFor(100);
    }
}

// However small the operator makes the main window, as far as the manager
// lets it, no pane is painted over another (the test runs again with a
// larger font).
TEST_F(WindowManagerStart, ASmallMainWindowKeepsItsPanesApart)
{
    bxtest::WindowManager manager;
    if (!manager.Running())
        GTEST_SKIP() << "openbox is not installed";
    const wxSize asked[] = {{650, 500}, {600, 400}, {320, 240}};
    for (const wxSize& size : asked)
    {
        SCOPED_TRACE(testing::Message() << "asked " << size.x << "x" << size.y);
        Start();
        m_Frame->Show();
        bxtest::SettledXScreenRect(m_Frame);
        m_Frame->SetSize(size);
        const wxRect frame = bxtest::SettledXScreenRect(m_Frame);
        ASSERT_FALSE(frame.IsEmpty());
        RunLoopFor(200);
        struct Pane
        {
            const char* name;
            wxWindow* window;
        };
        const Pane panes[] = {{"users", m_Frame->GetUserListPane()},
                              {"groups", m_Frame->GetGroupListPane()},
                              {"devices", m_Frame->GetDeviceViewPane()},
                              {"settings", m_Frame->GetUserSidePane()}};
        for (const Pane& a : panes)
        {
            ASSERT_TRUE(a.window && a.window->IsShown()) << a.name;
            const wxRect ra = a.window->GetScreenRect();
            EXPECT_GT(ra.width, 0) << a.name;
            EXPECT_GT(ra.height, 0) << a.name;
            for (const Pane& b : panes)
            {
                if (&a < &b)
                {
                    EXPECT_FALSE(ra.Intersects(b.window->GetScreenRect()))
                        << a.name << " " << Describe(ra) << " over " << b.name << " "
                        << Describe(b.window->GetScreenRect()) << " in a window of " << Describe(frame);
                }
            }
        }
        ASSERT_TRUE(CloseAnswering(wxNO));
        RunLoopFor(100);
    }
}

// The operator drags the main window's corner as far in as the window
// manager lets it: every pane keeps room to be used, the settings pane
// above all, whose grid and table sit side by side, and the toolkit has
// nothing to complain of. Once at the default pane widths, once after the
// operator widened both side docks by dragging their sashes (the test runs
// again with a larger font).
TEST_F(WindowManagerStart, TheLeastSizeKeepsEveryPaneUsable)
{
    bxtest::WindowManager manager;
    if (!manager.Running())
        GTEST_SKIP() << "openbox is not installed";
    for (const int widened : {0, 200})
    {
        SCOPED_TRACE(testing::Message() << "side docks widened by " << widened);
        bxtest::StderrCapture capture;
        Start();
        m_Frame->SetSize(1245, 700);
        m_Frame->Show();
        ASSERT_FALSE(bxtest::SettledXScreenRect(m_Frame).IsEmpty());
        RunLoopFor(200);
        if (widened > 0)
        {
            // Each dock's sash is just inside its pane's edge next to the
            // settings pane.
            wxUIActionSimulator mouse;
            const wxRect users = m_Frame->GetUserListPane()->GetScreenRect();
            const wxRect groups = m_Frame->GetGroupListPane()->GetScreenRect();
            const wxPoint sashes[] = {{users.GetRight() + 4, users.y + users.height / 2},
                                      {groups.GetLeft() - 4, groups.y + groups.height / 2}};
            const int moves[] = {widened, -widened};
            for (int i = 0; i < 2; ++i)
            {
                mouse.MouseMove(sashes[i]);
                RunLoopFor(50);
                mouse.MouseDown();
                RunLoopFor(50);
                mouse.MouseMove(sashes[i] + wxPoint(moves[i] / 2, 0));
                RunLoopFor(50);
                mouse.MouseMove(sashes[i] + wxPoint(moves[i], 0));
                RunLoopFor(50);
                mouse.MouseUp();
                RunLoopFor(100);
            }
            ASSERT_GE(m_Frame->GetUserListPane()->GetSize().x, users.width + widened / 2) << "the sash did not move";
        }

        // As a corner drag does it: the manager is asked, and gives no less
        // than the least size the program set.
        XResizeWindow(bxtest::ToolkitDisplay(), bxtest::XWindowOf(m_Frame), 200, 150);
        XFlush(bxtest::ToolkitDisplay());
        const wxRect frame = bxtest::SettledXScreenRect(m_Frame);
        ASSERT_FALSE(frame.IsEmpty());
        RunLoopFor(300);
        EXPECT_EQ(capture.Stop(), "");
        EXPECT_LT(frame.width, 1245) << "the window did not shrink";

        const int text = m_Frame->GetCharWidth();
        struct Pane
        {
            const char* name;
            wxWindow* window;
            int leastWidth;
        };
        // The lists show their ID and the start of a name; the settings
        // pane its grid and its table, a dozen characters each.
        const Pane panes[] = {{"users", m_Frame->GetUserListPane(), 15 * text},
                              {"groups", m_Frame->GetGroupListPane(), 15 * text},
                              {"devices", m_Frame->GetDeviceViewPane(), 15 * text},
                              {"settings", m_Frame->GetUserSidePane(), 30 * text}};
        for (const Pane& pane : panes)
        {
            const wxRect rect = pane.window->GetScreenRect();
            EXPECT_GE(rect.width, pane.leastWidth) << pane.name << " " << Describe(rect) << " in " << Describe(frame);
            EXPECT_GE(rect.height, 4 * m_Frame->GetCharHeight())
                << pane.name << " " << Describe(rect) << " in " << Describe(frame);
            for (const Pane& other : panes)
            {
                if (&pane < &other)
                {
                    EXPECT_FALSE(rect.Intersects(other.window->GetScreenRect())) << pane.name << " over " << other.name;
                }
            }
        }
        ASSERT_TRUE(CloseAnswering(wxNO));
        RunLoopFor(100);
    }
}
} // namespace
