// What the frame's file commands and start-up do besides their main work:
// a load clears the undo steps and picks the side pane, "LastShow" follows
// loads and closes, Open Recent opens the entry chosen, Save As renews the
// time stamp, New keeps the presets, and the network dialog shown at
// start-up comes to the front.
#include "common/configstamp.h"
#include "common/mainframe.h"
#include "common/orvaneobjects/orvaneaudiosetting.h"
#include "common/orvaneobjects/orvanedevice.h"
#include "common/orvaneobjects/orvaneglobals.h"
#include "common/orvaneobjects/orvanegenericsetting.h"
#include "common/orvaneobjects/orvaneuisetting.h"
#include "common/settingsdialog.h"
#include "library/object/pool.h"
#include "library/propertygridbaseclasses/undocontroller.h"
#include "tests/common/mainframefixture.h"

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/ffile.h>

#include <map>
#include <set>
#include <vector>

#ifdef BX_TEST_HAS_X11
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <unistd.h>
#endif

namespace
{
using FrameBehaviours = bxtest::MainFrameTest;

// A single undo step and a single redo step are built by hand, each holding a copy of the device's
// status value, so that both CanUndo and CanRedo start out true.
TEST_F(FrameBehaviours, ALoadClearsTheUndoSteps)
{
    const wxString show = MakeShow("show");
    Start();
    // A device survives the load, so only the load itself can drop its step.
    auto* device = new oxOrvaneDevice();
    g_DevicePool->Add(device);
    bxProperty* status = &device->m_Status;
    g_UndoController->BeginUndoStep();
    g_UndoController->AddUndoValue(status, status->CopyValue());
    g_UndoController->BeginRedoStep();
    g_UndoController->AddRedoValue(status, status->CopyValue());
    // These preconditions make sure a false result after the load comes from the load and not from
    // a step that was never recorded.
    ASSERT_TRUE(g_UndoController->CanUndo());
    ASSERT_TRUE(g_UndoController->CanRedo());
    ASSERT_TRUE(m_Frame->LoadFile(show));
    EXPECT_FALSE(g_UndoController->CanUndo());
    EXPECT_FALSE(g_UndoController->CanRedo());
}

TEST_F(FrameBehaviours, ALoadShowsTheSidePaneOfTheFirstListShownInTheFile)
{
    // The order of the cases gives the priority: the user list wins, then the device list, and the
    // group pane is used when neither is shown. Each sidePane string also names the case's saved
    // file.
    const struct
    {
        const char* what;
        bool users;
        bool devices;
        const char* sidePane;
    } cases[] = {
        {"user list shown", true, true, "UserSettings"},
        {"user list hidden, device list shown", false, true, "DeviceSettings"},
        {"both hidden", false, false, "GroupSettings"},
    };
    Start();
    oxAuiManager& aui = m_Frame->GetAuiManager();
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        // The panes the file's layout shows decide; the frame's own panes
        // are shown again before the load.
        aui.GetPane("Userlist").Show(c.users);
        aui.GetPane("Devicelist").Show(c.devices);
        aui.Update();
        // Each case saves to a file of its own, named after the pane it expects, so no case loads
        // another case's layout.
        const wxString path = m_Home + "/shows/" + c.sidePane + ".ovx";
        ASSERT_TRUE(m_Frame->SaveFile(path));
        aui.GetPane("Userlist").Show();
        aui.GetPane("Devicelist").Show();
        aui.Update();
        ASSERT_TRUE(m_Frame->LoadFile(path));
        // Exactly one of the three side panes must be shown, the one matching the case, and the
        // other two must be hidden.
        for (const char* side : {"UserSettings", "GroupSettings", "DeviceSettings"})
            EXPECT_EQ(wxString(side) == c.sidePane, aui.GetPane(side).IsShown()) << side;
        // The manager's current side pane must be the window of that same pane, not just a visible
        // one.
        EXPECT_EQ(aui.GetPane(c.sidePane).window, aui.m_CurrentSidePane);
    }
}

TEST_F(FrameBehaviours, LastShowIsWrittenByALoadAndByTheClose)
{
    const wxString show = MakeShow("show");
    {
        // The block ends the config object's life before Start, so the frame reads a file that no
        // longer has the entry.
        std::unique_ptr<wxFileConfig> config(oxOpenConfig(oxDefaultConfigPath()));
        config->DeleteEntry("LastShow");
    }
    Start();
    // With the entry deleted, the frame must not write LastShow before any show is loaded.
    ASSERT_EQ("<none>", ConfigValue("LastShow"));
    ASSERT_TRUE(m_Frame->LoadFile(show));
    EXPECT_EQ(show, ConfigValue("LastShow")) << "a load records its file at once";

    // New leaves no current file; the close records that, replacing the
    // file the load recorded.
    m_Prompt.Answer(wxNO);
    // The wxNO answer queued above goes to the prompt that New raises.
    Command(oxOrvaneControlFrame::ID_NEW);
    // New alone leaves the recorded file as it was; only the close rewrites it.
    EXPECT_EQ(show, ConfigValue("LastShow"));
    EXPECT_TRUE(CloseAnswering(wxNO));
    // The close records the empty current path left by New.
    EXPECT_EQ("", ConfigValue("LastShow"));
}

TEST_F(FrameBehaviours, OpenRecentOpensTheEntryChosen)
{
    const wxString first = MakeShow("first");
    const wxString second = MakeShow("second");
    // An empty LastShow gives the frame no show to reopen at start, so both shows are reached only
    // through the history.
    SetConfigValue("LastShow", "");
    Start();
    // Both shows made by MakeShow must already be listed, one history entry each.
    ASSERT_EQ(2u, m_Frame->GetFileHistory().GetCount());
    for (size_t entry = 0; entry < 2; ++entry)
    {
        SCOPED_TRACE(entry);
        // The expected path is read before the command, so the check is against what that menu
        // entry pointed to.
        const wxString expected = m_Frame->GetFileHistory().GetHistoryFile(entry);
        m_Prompt.Answer(wxNO);
        // Entry 0 maps to ID_RECENT_FIRST and entry 1 maps to ID_RECENT_FIRST + 1.
        Command(oxOrvaneControlFrame::ID_RECENT_FIRST + static_cast<int>(entry));
        EXPECT_EQ(expected, m_Frame->m_CurrentPath);
    }
    // The entries are the two shows, the newest first.
    EXPECT_EQ(second, m_Frame->GetFileHistory().GetHistoryFile(0));
    // Opening entries in turn leaves the history order as it was: second stays at 0 and first
    // stays at 1.
    EXPECT_EQ(first, m_Frame->GetFileHistory().GetHistoryFile(1));
}

TEST_F(FrameBehaviours, SaveAsRenewsTheTimeStampEvenWhenCancelled)
{
    Start();
    const struct
    {
        const char* what;
        const char* file; // null: the dialog is cancelled
    } cases[] = {{"cancelled", nullptr}, {"saved", "renewed"}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        // A fixed stamp is set so that any change Save As makes can be seen.
        g_ConfigTimeStamp = 1234;
        // The queued choice is what the save dialog returns, and an empty string stands for a
        // cancel.
        m_Choices.push_back(c.file ? m_Home + "/shows/" + c.file : wxString());
        Command(oxOrvaneControlFrame::ID_SAVE_AS);
        // In the cancelled case too, the stamp must differ from 1234.
        EXPECT_NE(1234u, g_ConfigTimeStamp);
        if (!c.file)
            continue;
        wxString text;
        // Choosing "renewed" writes renewed.ovx, with the extension added to the name chosen.
        ASSERT_TRUE(wxFFile(m_Home + "/shows/" + c.file + ".ovx").ReadAll(&text));
        // The saved file must carry the renewed stamp. It is cast to int to match %d.
        EXPECT_TRUE(text.Contains(wxString::Format("LatestModification=\"%d\"", static_cast<int>(g_ConfigTimeStamp))));
    }
}

TEST_F(FrameBehaviours, NewKeepsThePresetsAndTheGenericSetting)
{
    Start();
    // One audio preset, one user interface preset and one user are added, so New has things both
    // to drop and to keep.
    auto* loud = new oxOrvaneAudioSetting("Loud", nullptr);
    g_AudioSettingPool->Add(loud);
    g_UISettingPool->Add(new oxOrvaneUISetting("Belt", nullptr));
    AddUser(1, "Director");
    // The keys are string literals compared by address. This works because each lookup reuses the
    // same pointers taken from this map.
    const std::map<const char*, bxPool*> pools = {{"audio", g_AudioSettingPool},
                                                  {"security", g_SecuritySettingPool},
                                                  {"colour", g_ColorSettingPool},
                                                  {"user interface", g_UISettingPool}};
    std::map<const char*, std::vector<bxObjectWithProperties*>> before;
    for (const auto& [name, pool] : pools)
        before[name] = *pool->GetList();
    // The generic setting is checked by pointer identity: New must neither replace nor recreate
    // it.
    const oxOrvaneGenericSetting* generic = g_GenericSetting;

    m_Prompt.Answer(wxNO);
    Command(oxOrvaneControlFrame::ID_NEW);
    // Users are dropped while the four preset pools are kept.
    EXPECT_EQ(0u, g_UserPool->GetCount());
    for (const auto& [name, pool] : pools)
        EXPECT_EQ(before[name], *pool->GetList()) << name;
    EXPECT_EQ(generic, g_GenericSetting);
}

#ifdef BX_TEST_HAS_X11
// The stacking order of this process's top-level windows, bottom first, by
// title: as the window manager keeps it where one runs (it holds the
// windows inside frames of its own, so only its list tells their order),
// otherwise as the X server does.
std::vector<wxString> StackedTitles()
{
    std::vector<wxString> titles;
    Display* display = XOpenDisplay(nullptr);
    if (!display)
        return titles;
    // With only_if_exists set to True, an atom no client has created comes back as None, and the
    // lookup that needs it is skipped.
    const Atom pidAtom = XInternAtom(display, "_NET_WM_PID", True);
    const Atom stackingAtom = XInternAtom(display, "_NET_CLIENT_LIST_STACKING", True);
    std::vector<Window> windows;
    if (stackingAtom != None)
    {
        Atom type = None;
        int format = 0;
        unsigned long items = 0, after = 0;
        unsigned char* data = nullptr;
        // This reads up to 4096 entries of the root's stacking list. Xlib returns format-32 data
        // as unsigned long items whatever their wire size, hence the cast below.
        if (XGetWindowProperty(display, DefaultRootWindow(display), stackingAtom, 0, 4096, False, XA_WINDOW, &type,
                               &format, &items, &after, &data) == Success &&
            data && format == 32)
        {
            const auto* list = reinterpret_cast<const unsigned long*>(data);
            windows.assign(list, list + items);
        }
        if (data)
            XFree(data);
    }
    // When no window manager list could be read, the root's children are used instead. XQueryTree
    // returns them bottom to top, the same order as the list.
    if (windows.empty())
    {
        Window root = 0, parent = 0;
        Window* children = nullptr;
        unsigned int count = 0;
        if (XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count))
        {
            windows.assign(children, children + count);
            XFree(children);
        }
    }
    for (const Window window : windows)
    {
        // Without _NET_WM_PID no window can be matched to this process, so the result stays empty.
        if (pidAtom == None)
            break;
        Atom type = None;
        int format = 0;
        unsigned long items = 0, after = 0;
        unsigned char* data = nullptr;
        // A window counts as ours only if its pid property holds exactly one value and that value
        // equals getpid().
        const bool ours = XGetWindowProperty(display, window, pidAtom, 0, 1, False, XA_CARDINAL, &type, &format,
                                             &items, &after, &data) == Success &&
                          data && items == 1 &&
                          *reinterpret_cast<unsigned long*>(data) == static_cast<unsigned long>(getpid());
        if (data)
            XFree(data);
        char* name = nullptr;
        // Windows with no WM_NAME are left out, so only titled windows are compared.
        if (ours && XFetchName(display, window, &name) && name)
        {
            titles.push_back(wxString::FromUTF8(name));
            XFree(name);
        }
    }
    XCloseDisplay(display);
    return titles;
}

// True when the dialog's window is stacked above the frame's.
bool DialogAboveFrame(const wxString& dialog, const wxString& frame)
{
    const std::vector<wxString> titles = StackedTitles();
    const auto d = std::find(titles.begin(), titles.end(), dialog);
    const auto f = std::find(titles.begin(), titles.end(), frame);
    // Because the list runs bottom first, a later position means higher. A title that is missing
    // gives false.
    return d != titles.end() && f != titles.end() && d > f;
}
#endif

TEST_F(FrameBehaviours, TheNetworkDialogShownAtStartupIsBroughtToTheFront)
{
#ifndef BX_TEST_HAS_X11
    GTEST_SKIP() << "built without X11";
#else
    // This setting makes the network settings dialog open while the frame starts.
    SetConfigValue("ShowInterfaceSelectAtStartup", "1");
    Start();
    m_Frame->Show();
    oxSettingsDialog* dialog = m_Frame->GetSettingsDialog();
    ASSERT_TRUE(dialog->IsShown());
    const wxString frameTitle = m_Frame->GetTitle();
    // Something else comes to the front before the frame's first ticks.
    m_Frame->Raise();
    dialog->Lower();
    bxtest::RunLoopFor(30);
    // If the dialog is still above after the short run, the display ignored the requested order,
    // so the test cannot tell and is skipped.
    if (!StackedTitles().empty() && DialogAboveFrame(dialog->GetTitle(), frameTitle))
        GTEST_SKIP() << "the display does not stack windows as asked";
    ASSERT_FALSE(DialogAboveFrame(dialog->GetTitle(), frameTitle));
    // The longer run gives the frame's ticks time to bring the dialog back above the frame.
    bxtest::RunLoopFor(500);
    EXPECT_TRUE(DialogAboveFrame(dialog->GetTitle(), frameTitle));
#endif
}
} // namespace
