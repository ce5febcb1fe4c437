// The main frame: start-up with and without a last file, menus, tool bar
// and panes, the file commands with their questions, and the close.
#include "common/configstore.h"
#include "common/deviceview.h"
#include "common/grouplist.h"
#include "common/mainframe.h"
#include "common/networkadapters.h"
#include "common/orvaneobjects/orvaneglobals.h"
#include "common/orvaneobjects/orvanegroup.h"
#include "common/orvaneobjects/orvaneuser.h"
#include "common/settingsdialog.h"
#include "common/settingsfile.h"
#include "common/userlist.h"
#include "common/settingsshape.h"
#include "library/object/pool.h"
#include "library/propertygridbaseclasses/undocontroller.h"
#include "tests/common/mainframefixture.h"
#include "tests/support/cputime.h"
#include "tests/support/testcatalog.h"

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/ffile.h>
#include <wx/fileconf.h>
#include <wx/filename.h>
#include <wx/menu.h>
#include <wx/radiobox.h>
#include <wx/checkbox.h>
#include <wx/stattext.h>
#include <wx/statusbr.h>
#include <wx/textctrl.h>
#include <wx/timer.h>
#include <wx/toolbar.h>

#include <cstdlib>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

namespace
{
using MainFrame = bxtest::MainFrameTest;
using bxtest::Ip;

TEST_F(MainFrame, StartsWithoutALastFileWithItsMenusToolsAndPanes)
{
    // Start builds the frame with whatever the fixture stored; no LastShow is set here, so no
    // question may be shown while the frame comes up.
    Start();
    EXPECT_TRUE(m_Prompt.shown.empty());
    EXPECT_EQ("Orvane Control by Orvane", m_Frame->GetTitle());
    // The frame registers itself as the global main frame; other tests rely on this being cleared
    // once the frame is destroyed.
    EXPECT_EQ(m_Frame, g_MainFrame);
    // The device model reads the current name through this link.
    EXPECT_EQ(static_cast<oxMainFrameLink*>(m_Frame), g_MainFrameLink);
    EXPECT_EQ("", m_Frame->m_CurrentPath);

    // The pools with their limits, and the standard presets.
    ASSERT_NE(nullptr, g_UserPool);
    // The pools are created with their caps from the program's constants, and the presets are
    // filled in at start: two security settings, one audio setting and at least one colour
    // setting.
    EXPECT_EQ(oxMAX_USERS, g_UserPool->GetMaxCount());
    EXPECT_EQ(oxMAX_GROUPS, g_GroupPool->GetMaxCount());
    EXPECT_EQ(2u, g_SecuritySettingPool->GetCount());
    EXPECT_EQ(1u, g_AudioSettingPool->GetCount());
    EXPECT_GT(g_ColorSettingPool->GetCount(), 0u);
    EXPECT_NE(nullptr, g_GenericSetting);
    EXPECT_NE(nullptr, g_UndoController);

    wxMenuBar* bar = m_Frame->GetMenuBar();
    // Four menus are expected, and the loop below indexes the titles array with the same index as
    // the menus table, so both must keep the same length and order.
    ASSERT_EQ(4u, bar->GetMenuCount());
    struct Item
    {
        int id;
        const char* text;
    };
    // Each row lists one menu's items in order. An id of -1 marks a separator, which is only
    // checked with IsSeparator. An id of -2 marks the Open Recent submenu: its id is not compared,
    // only that it is a submenu and is disabled while the history is empty.
    const std::vector<std::vector<Item>> menus = {
        {{5002, "New"}, {5000, "Open"}, {5003, "Save"}, {5004, "Save As"}, {-2, "Open Recent"}, {5006, "Exit"},
         {-1, ""}, {6018, "IP Settings"}, {-1, ""}, {6015, "Load from device"}, {-1, ""}, {6019, "Export to .csv"}},
        {{6006, "Add User(s)"}, {6007, "Add Group"}, {6008, "Send To Devices"}, {6009, "Send To Devices and Reload"},
         {-1, ""}, {6016, "Undo"}, {6017, "Redo"}},
        {{6012, "Show User list"}, {6013, "Show Group list"}, {6014, "Show Device list"}},
        {{5014, "About"}},
    };
    const char* titles[] = {"&File", "&Edit", "&View", "&Help"};
    for (size_t m = 0; m < menus.size(); ++m)
    {
        SCOPED_TRACE(titles[m]);
        EXPECT_EQ(titles[m], bar->GetMenuLabel(m));
        const wxMenuItemList& items = bar->GetMenu(m)->GetMenuItems();
        // This count is asserted before the inner loop because menus[m][i++] would read past the
        // expected row if the menu had more items than listed.
        ASSERT_EQ(menus[m].size(), items.size());
        size_t i = 0;
        for (wxMenuItem* item : items)
        {
            const Item& expected = menus[m][i++];
            if (expected.id == -1)
                EXPECT_TRUE(item->IsSeparator());
            else
            {
                // GetItemLabelText drops the mnemonic and the accelerator, so the expected texts
                // carry neither "&" nor the key names.
                EXPECT_EQ(expected.text, item->GetItemLabelText());
                if (expected.id == -2)
                {
                    EXPECT_TRUE(item->IsSubMenu());
                    EXPECT_FALSE(item->IsEnabled()) << "no history yet";
                }
                else
                    EXPECT_EQ(expected.id, item->GetId());
            }
        }
    }
    // The three accelerators that must leave text fields alone are there.
    EXPECT_TRUE(bar->FindItem(5006)->GetItemLabel().Lower().Contains("ctrl"));
    // GetItemLabel keeps the accelerator text. Lower-casing it makes the check independent of how
    // the key name is capitalised.
    EXPECT_TRUE(bar->FindItem(6017)->GetItemLabel().Lower().Contains("shift"));

    wxToolBar* tools = m_Frame->GetToolBar();
    ASSERT_NE(nullptr, tools);
    EXPECT_EQ("toolbar", tools->GetName());
    // The tools are compared by position, so the order in toolIds is the order on the bar, not the
    // order of their ids.
    ASSERT_EQ(4, tools->GetToolsCount());
    const int toolIds[] = {6031, 6032, 6034, 6033};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(toolIds[i], tools->GetToolByPos(i)->GetId());
    // Update-UI events are sent first so that the tool's enabled state comes from the frame's
    // handler. Without this, GetToolEnabled would report the state the tool was created with.
    m_Frame->UpdateWindowUI();
    EXPECT_FALSE(tools->GetToolEnabled(6033)) << "no device is out of date";

    wxStatusBar* status = m_Frame->GetStatusBar();
    ASSERT_NE(nullptr, status);
    EXPECT_EQ(2, status->GetFieldsCount());
    EXPECT_EQ("status_line", status->GetName());

    oxAuiManager& aui = m_Frame->GetAuiManager();
    struct Pane
    {
        const char* name;
        bool shown;
        int direction;
    };
    const Pane panes[] = {{"Userlist", true, wxAUI_DOCK_LEFT},       {"Grouplist", true, wxAUI_DOCK_RIGHT},
                          {"Devicelist", true, wxAUI_DOCK_RIGHT},    {"UserSettings", true, wxAUI_DOCK_CENTRE},
                          {"GroupSettings", false, wxAUI_DOCK_CENTRE}, {"DeviceSettings", false, wxAUI_DOCK_CENTRE}};
    for (const Pane& pane : panes)
    {
        SCOPED_TRACE(pane.name);
        const wxAuiPaneInfo& info = aui.GetPane(pane.name);
        ASSERT_TRUE(info.IsOk());
        EXPECT_EQ(pane.shown, info.IsShown());
        EXPECT_EQ(pane.direction, info.dock_direction);
    }
    // Grouplist and Devicelist are both docked on the right; dock_pos fixes which of them comes
    // first.
    EXPECT_EQ(0, aui.GetPane("Grouplist").dock_pos);
    EXPECT_EQ(1, aui.GetPane("Devicelist").dock_pos);
    // GetPaneOfKind must hand back the same pane objects that the frame exposes through its own
    // getters.
    EXPECT_EQ(m_Frame->GetUserListPane(), aui.GetPaneOfKind(4));
    EXPECT_EQ(m_Frame->GetGroupListPane(), aui.GetPaneOfKind(2));
    EXPECT_EQ(aui.GetPane("UserSettings").window, aui.m_CurrentSidePane);

    // The network dialog was closed at once: the first usable adapter is
    // stored and applied.
    ASSERT_NE(nullptr, m_Frame->GetSettingsDialog());
    EXPECT_FALSE(m_Frame->GetSettingsDialog()->IsShown());
    EXPECT_EQ(Ip(192, 168, 1, 20), m_Frame->GetNetworkInterface());
    EXPECT_EQ("eth0", ConfigValue("NetworkInterface"));
    // The startup flag is stored as "0" here. The network dialog test later stores "1" to make the
    // dialog appear at the next start.
    EXPECT_EQ("0", ConfigValue("ShowInterfaceSelectAtStartup"));
}

TEST_F(MainFrame, TheLastFileIsOfferedAndLoadedOnlyOnYes)
{
    // MakeShow writes a show file and records it as LastShow, as the check on the next line
    // confirms. Loading it with Yes gives two users.
    const wxString show = MakeShow("show");
    EXPECT_EQ(show, ConfigValue("LastShow"));

    struct Case
    {
        int answer;
        size_t users;
        const char* title;
        bool current;
    };
    // With Yes the show's two users are loaded and its name joins the title; with No the pools
    // stay empty and the title is bare.
    const Case cases[] = {{wxYES, 2, "Orvane Control by Orvane - show", true},
                          {wxNO, 0, "Orvane Control by Orvane", false}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.answer == wxYES ? "yes" : "no");
        // LastShow is set again before every case, so each start sees the same offer whatever the
        // previous case's close stored.
        SetConfigValue("LastShow", show);
        m_Prompt.Answer(c.answer);
        Start();
        // Exactly one question appears at start, and its message names the offered path.
        ASSERT_EQ(1u, m_Prompt.shown.size());
        EXPECT_TRUE(m_Prompt.shown[0].message.Contains(show));
        EXPECT_EQ(c.users, g_UserPool->GetCount());
        EXPECT_EQ(c.title, m_Frame->GetTitle());
        EXPECT_EQ(c.current ? show : wxString(), m_Frame->m_CurrentPath);
        EXPECT_EQ(c.current ? "show" : "", m_Frame->m_CurrentName);
        // Loading a show leaves the two standard security presets as they are; the count is the
        // same for either answer.
        EXPECT_EQ(2u, g_SecuritySettingPool->GetCount());
        // Answering No to the close question lets the frame go, so the next Start builds a fresh
        // one.
        EXPECT_TRUE(CloseAnswering(wxNO));
        m_Prompt.shown.clear();
    }

    // A last file that has gone is not offered.
    SetConfigValue("LastShow", m_Home + "/shows/gone.ovx");
    Start();
    EXPECT_TRUE(m_Prompt.shown.empty());
    EXPECT_EQ("Orvane Control by Orvane", m_Frame->GetTitle());
}

TEST_F(MainFrame, CloseAsksAndFollowsTheAnswer)
{
    const wxString show = MakeShow("show");
    struct Case
    {
        const char* name;
        bool loadShow;
        int answer;
        std::vector<wxString> choices;
        bool closes;
        const char* lastShow; // relative to the shows folder; null: unchanged
    };
    const Case cases[] = {
        {"cancel keeps the window", true, wxCANCEL, {}, false, nullptr},
        {"no closes without saving", true, wxNO, {}, true, "show.ovx"},
        {"yes saves the current file", true, wxYES, {}, true, "show.ovx"},
        {"yes without a file, dialog cancelled, keeps the window", false, wxYES, {""}, false, nullptr},
        {"yes without a file saves where chosen", false, wxYES, {"/shows/fresh"}, true, "fresh.ovx"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        SetConfigValue("LastShow", c.loadShow ? show : wxString());
        if (c.loadShow)
            m_Prompt.Answer(wxYES);
        Start();
        // Adding a user changes the configuration, so every close in this loop asks "Save
        // Changes?".
        AddUser(77, "Added");
        m_Prompt.shown.clear();
        for (const wxString& choice : c.choices)
            m_Choices.push_back(choice.empty() ? choice : m_Home + choice);
        // LastShow is read after Start, so the null cases compare against whatever the start
        // itself stored.
        const wxString before = ConfigValue("LastShow");
        EXPECT_EQ(c.closes, CloseAnswering(c.answer));
        ASSERT_FALSE(m_Prompt.shown.empty());
        EXPECT_EQ("Save Changes?", m_Prompt.shown[0].message);
        EXPECT_EQ("Exit", m_Prompt.shown[0].caption);
        // A close that can be refused offers Cancel. The forced close in the next test must not
        // offer it.
        EXPECT_TRUE(m_Prompt.shown[0].style & wxCANCEL);
        if (c.lastShow)
            EXPECT_EQ(m_Home + "/shows/" + c.lastShow, ConfigValue("LastShow"));
        else
            EXPECT_EQ(before, ConfigValue("LastShow"));
        // When the window stays open, exactly one question must have been asked. The frame is then
        // closed with No so the next case starts from a new frame.
        if (!c.closes)
        {
            EXPECT_FALSE(m_Frame->IsClosing());
            EXPECT_EQ(1u, m_Prompt.shown.size());
            EXPECT_TRUE(CloseAnswering(wxNO));
        }
        m_Prompt.shown.clear();
        m_Choices.clear();
    }
    // Yes saved the added user into the show.
    SetConfigValue("LastShow", show);
    // Only the "yes saves the current file" case wrote show.ovx: its two users plus "Added" give
    // the three users counted here.
    m_Prompt.Answer(wxYES);
    Start();
    EXPECT_EQ(3u, g_UserPool->GetCount());
}

TEST_F(MainFrame, ASecondCloseDuringShutdownAndAnUnrefusableCloseAskNoCancel)
{
    Start();
    m_Prompt.Answer(wxNO);
    wxCloseEvent forced(wxEVT_CLOSE_WINDOW, m_Frame->GetId());
    forced.SetEventObject(m_Frame);
    // A close that cannot be vetoed gets a question without Cancel. The frame starts closing as
    // soon as it is answered.
    forced.SetCanVeto(false);
    m_Frame->OnClose(forced);
    ASSERT_EQ(1u, m_Prompt.shown.size());
    EXPECT_FALSE(m_Prompt.shown[0].style & wxCANCEL);
    EXPECT_TRUE(m_Frame->IsClosing());
    // Another request while the frame is going is ignored: no question.
    wxCloseEvent again(wxEVT_CLOSE_WINDOW, m_Frame->GetId());
    // This second close arrives while IsClosing is true. It must neither ask again nor veto.
    m_Frame->OnClose(again);
    EXPECT_EQ(1u, m_Prompt.shown.size());
    EXPECT_FALSE(again.GetVeto());
    // Top-level windows are destroyed in idle time, so the idle pass is needed before the global
    // frame pointer is cleared.
    wxTheApp->ProcessIdle();
    EXPECT_EQ(nullptr, g_MainFrame);
    // The frame has been destroyed, so the test drops its pointer to it.
    m_Frame = nullptr;
}

TEST_F(MainFrame, AFailedSaveChangesNothingAndStopsTheClose)
{
    const wxString show = MakeShow("show");
    SetConfigValue("LastShow", show);
    m_Prompt.Answer(wxYES);
    Start();
    const size_t history = m_Frame->GetFileHistory().GetCount();
    m_Prompt.shown.clear();

    // The "missing" folder does not exist, so the write fails. Only the error message appears, and
    // the path, title, history and LastShow all keep their values.
    EXPECT_FALSE(m_Frame->SaveFile(m_Home + "/missing/other.ovx"));
    ASSERT_EQ(1u, m_Prompt.shown.size());
    EXPECT_TRUE(m_Prompt.shown[0].style & wxICON_ERROR);
    EXPECT_EQ(show, m_Frame->m_CurrentPath);
    EXPECT_EQ("Orvane Control by Orvane - show", m_Frame->GetTitle());
    EXPECT_EQ(history, m_Frame->GetFileHistory().GetCount());
    EXPECT_EQ(show, ConfigValue("LastShow"));

    // The current file cannot be written: Yes to "Save Changes?" then
    // keeps the window open.
    wxRemoveFile(show);
    // A folder now stands at the current file's path, so saving it fails. Yes to "Save Changes?"
    // is followed by the error message (two questions in all), and the close is refused.
    wxFileName::Mkdir(show);
    m_Prompt.shown.clear();
    EXPECT_FALSE(CloseAnswering(wxYES));
    EXPECT_EQ(2u, m_Prompt.shown.size());
    wxFileName::Rmdir(show);
}

TEST_F(MainFrame, SavingAddsTheExtensionAndAsksBeforeReplacingAnotherFile)
{
    Start();
    AddUser(3, "Sound");
    const wxString bare = m_Home + "/shows/gig";
    // The name has no extension: ".ovx" is appended, and because no such file existed, nothing is
    // asked.
    ASSERT_TRUE(m_Frame->SaveFile(bare));
    EXPECT_TRUE(m_Prompt.shown.empty());
    EXPECT_TRUE(wxFileExists(bare + ".ovx"));
    EXPECT_EQ(bare + ".ovx", m_Frame->m_CurrentPath);
    EXPECT_EQ("gig", m_Frame->m_CurrentName);
    ASSERT_NE(nullptr, g_MainFrameLink);
    // The link used by the device model reports the name without folder or extension.
    EXPECT_EQ("gig", g_MainFrameLink->GetCurrentName());
    EXPECT_EQ("Orvane Control by Orvane - gig", m_Frame->GetTitle());
    EXPECT_EQ(bare + ".ovx", ConfigValue("LastShow"));

    // "gig" again names the existing gig.ovx: asked, and No writes nothing.
    wxFFile(bare + ".ovx", "w").Write("keep");
    m_Prompt.Answer(wxNO);
    // Saving to "gig" again resolves to the existing gig.ovx, so the replace question is asked. No
    // returns false and leaves the content untouched.
    EXPECT_FALSE(m_Frame->SaveFile(bare));
    ASSERT_EQ(1u, m_Prompt.shown.size());
    EXPECT_TRUE(m_Prompt.shown[0].message.Contains("gig.ovx"));
    wxString content;
    wxFFile(bare + ".ovx").ReadAll(&content);
    EXPECT_EQ("keep", content);
    m_Prompt.Answer(wxYES);
    // Yes to the same question lets the save go ahead.
    EXPECT_TRUE(m_Frame->SaveFile(bare));
}

// The lists write and read the groups and users of the file: pool order
// both ways, and the list's writer gives the event loop a turn between
// objects, so a user removed by an event handled meanwhile is not written
// (and never read after it was deleted).
TEST_F(MainFrame, TheListsWriteAndReadTheirObjectsInPoolOrder)
{
    Start();
    // The users are added out of id order (30, 10, 20), so pool order and id order differ and the
    // file must follow pool order.
    AddUser(30, "Third");
    AddUser(10, "First");
    AddUser(20, "Second");
    for (auto [id, name] : {std::make_pair(9u, "Zulu"), std::make_pair(1u, "Alpha"), std::make_pair(5u, "Mike")})
    {
        auto* group = new oxOrvaneGroup(name);
        group->SetID(id);
        g_GroupPool->Add(group);
    }
    // At index 1 in pool order is user 10 "First". The queued removal of this user can only run
    // during an event-loop turn, and the loaded file must then lack it.
    bxObjectWithProperties* first = g_UserPool->GetList()->at(1);
    m_Frame->CallAfter([first] { g_UserPool->Remove(first, true, true, true); });
    const wxString path = m_Home + "/shows/order.ovx";
    ASSERT_TRUE(m_Frame->SaveFile(path));
    // Any removal still pending after the save is run now, so the pool holds exactly two users
    // either way.
    wxTheApp->ProcessPendingEvents();
    ASSERT_EQ(g_UserPool->GetCount(), 2u);

    // Both pools are emptied before loading, so the order read back comes from the file alone.
    g_UserPool->Clear(true, true, true);
    g_GroupPool->Clear(true, true, true);
    ASSERT_TRUE(m_Frame->LoadFile(path));
    std::vector<wxString> users;
    for (bxObjectWithProperties* o : *g_UserPool->GetList())
        users.push_back(wxString::Format("%u ", static_cast<oxOrvaneUser*>(o)->GetID()) +
                        static_cast<oxOrvaneUser*>(o)->GetUserName());
    EXPECT_EQ(users, (std::vector<wxString>{"30 Third", "20 Second"}));
    std::vector<wxString> groups;
    for (bxObjectWithProperties* o : *g_GroupPool->GetList())
        groups.push_back(static_cast<oxOrvaneGroup*>(o)->GetGroupName());
    EXPECT_EQ(groups, (std::vector<wxString>{"Zulu", "Alpha", "Mike"}));
    EXPECT_TRUE(m_Prompt.shown.empty());
}

TEST_F(MainFrame, ReplacingTheConfigurationAsksFirstAndCancelStopsIt)
{
    const wxString show = MakeShow("show");
    const wxString other = MakeShow("other");
    SetConfigValue("LastShow", show);
    m_Prompt.Answer(wxYES);
    Start();
    ASSERT_EQ(2u, g_UserPool->GetCount());
    m_Prompt.shown.clear();

    // Open asks too; Cancel stops before the file dialog.
    m_Prompt.Answer(wxCANCEL);
    // Cancel on the open question stops the command before any file dialog: only "Open File" is
    // asked, and the chooser records no message.
    Command(oxOrvaneControlFrame::ID_OPEN);
    EXPECT_EQ(std::vector<wxString>{"Open File"}, Captions());
    EXPECT_TRUE(m_ChooserMessages.empty());

    // New with Yes, but no file and the dialog cancelled: nothing cleared.
    m_Prompt.shown.clear();
    Command(oxOrvaneControlFrame::ID_SAVE_AS); // forget nothing, just renew the stamp
    // With no current path, Yes on New must choose a file through the dialog. The empty choice
    // queued next cancels it, so both users stay.
    m_Frame->m_CurrentPath.clear();
    m_Prompt.Answer(wxYES);
    m_Choices.push_back("");
    Command(oxOrvaneControlFrame::ID_NEW);
    EXPECT_EQ(2u, g_UserPool->GetCount());

    // Open with No: the chosen file replaces the configuration and joins
    // the history.
    m_Prompt.shown.clear();
    m_Prompt.Answer(wxNO);
    m_Choices.push_back(other);
    // No skips saving; the chosen file becomes the current path and history entry 0.
    Command(oxOrvaneControlFrame::ID_OPEN);
    EXPECT_EQ(other, m_Frame->m_CurrentPath);
    EXPECT_EQ(other, m_Frame->GetFileHistory().GetHistoryFile(0));
}

TEST_F(MainFrame, AFailedLoadKeepsPathPoolsTitleAndHistory)
{
    const wxString show = MakeShow("show");
    const wxString broken = m_Home + "/shows/broken.ovx";
    // The file holds opening tags without their close, so reading it fails.
    wxFFile(broken, "w").Write("<OrvaneControl><Users><Orvane_User>");
    SetConfigValue("LastShow", show);
    m_Prompt.Answer(wxYES);
    Start();
    const size_t history = m_Frame->GetFileHistory().GetCount();
    m_Prompt.shown.clear();
    m_Prompt.Answer(wxNO);
    m_Choices.push_back(broken);
    Command(oxOrvaneControlFrame::ID_OPEN);
    // The first question is the open question; the second is the error naming the broken file.
    // After that the frame still holds the old show's path, title, users, history and LastShow.
    ASSERT_EQ(2u, m_Prompt.shown.size());
    EXPECT_TRUE(m_Prompt.shown[1].message.Contains("broken.ovx"));
    EXPECT_EQ(show, m_Frame->m_CurrentPath);
    EXPECT_EQ("Orvane Control by Orvane - show", m_Frame->GetTitle());
    EXPECT_EQ(2u, g_UserPool->GetCount());
    EXPECT_EQ(history, m_Frame->GetFileHistory().GetCount());
    EXPECT_EQ(show, ConfigValue("LastShow"));
}

TEST_F(MainFrame, AFileFarOutsideASettingsFileIsRefusedAndNotOfferedAtTheNextStart)
{
    struct Case
    {
        const char* name;
        std::string content;
    };
    // 200000 nested opening tags make a file that is far deeper than any settings file.
    std::string deep = "<OrvaneControl>";
    for (int i = 0; i < 200000; ++i)
        deep += "<Users>";
    const Case cases[] = {
        {"deep.ovx", deep},
        {"long.ovx", "<OrvaneControl><Perspective Layout=\"" + std::string(4u << 20, 'x') + "\"/></OrvaneControl>"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const wxString path = m_Home + "/shows/" + c.name;
        wxFFile(path, "wb").Write(c.content.data(), c.content.size());
        Start();
        AddUser(5, "Kept");
        const size_t history = m_Frame->GetFileHistory().GetCount();
        m_Prompt.shown.clear();
        m_Prompt.Answer(wxNO);
        m_Choices.push_back(path);
        Command(oxOrvaneControlFrame::ID_OPEN);
        ASSERT_EQ(2u, m_Prompt.shown.size());
        EXPECT_EQ("Load file", m_Prompt.shown[1].caption);
        EXPECT_TRUE(m_Prompt.shown[1].style & wxICON_ERROR);
        EXPECT_TRUE(m_Prompt.shown[1].message.Contains(c.name)) << m_Prompt.shown[1].message;
        EXPECT_EQ("<none>", ConfigValue("LastShow"));
        EXPECT_EQ(history, m_Frame->GetFileHistory().GetCount());
        EXPECT_EQ(m_Frame, g_MainFrame);
        // The single user is the one added before the open, so the refused file replaced nothing.
        EXPECT_EQ(1u, g_UserPool->GetCount());
        EXPECT_EQ("", m_Frame->m_CurrentPath);
        EXPECT_TRUE(CloseAnswering(wxNO));
        // The next start offers nothing.
        m_Prompt.shown.clear();
        Start();
        EXPECT_TRUE(m_Prompt.shown.empty());
        EXPECT_TRUE(CloseAnswering(wxNO));
        {
            // The entry is deleted inside a scope, so the wxFileConfig is destroyed and its change
            // written out before the next case starts.
            std::unique_ptr<wxFileConfig> config(oxOpenConfig(oxDefaultConfigPath()));
            config->DeleteEntry("LastShow");
        }
    }
}

// The program's own settings file damaged by hand or by a broken disk: the
// program starts without the toolkit's assertion, keeps what it can read
// (here the recent files) and says so once.
TEST_F(MainFrame, ADamagedProgramSettingsFileStartsWithWhatCanBeReadAndSaysSoOnce)
{
    const wxString show = MakeShow("show");
    SetConfigValue("LastShow", "");
    // Recent-file entry file1 points at an existing show, so the test can check that it survives
    // the damage.
    SetConfigValue("file1", show);
    {
        // The damage is appended to the end of the program's settings store in binary mode, after
        // the valid entries.
        wxFFile store(oxDefaultConfigPath(), "ab");
        const std::string damage = "=x\n\x9c\xff\x01[Pane\n";
        store.Write(damage.data(), damage.size());
    }
    Start();
    // Told once the frame is up, not while it is being built.
    EXPECT_TRUE(m_Prompt.shown.empty());
    // The message about the damaged store arrives through a pending event, so it only shows once
    // those events are processed.
    wxTheApp->ProcessPendingEvents();
    ASSERT_EQ(1u, m_Prompt.shown.size());
    EXPECT_TRUE(m_Prompt.shown[0].message.Contains(oxDefaultConfigPath())) << m_Prompt.shown[0].message;
    ASSERT_EQ(1u, m_Frame->GetFileHistory().GetCount());
    EXPECT_EQ(show, m_Frame->GetFileHistory().GetHistoryFile(0));
    EXPECT_TRUE(CloseAnswering(wxNO));
    m_Prompt.shown.clear();
    // At the second start nothing is reported, so the damage was dealt with at the first start and
    // the history entry is still there.
    Start();
    wxTheApp->ProcessPendingEvents();
    EXPECT_TRUE(m_Prompt.shown.empty()) << m_Prompt.shown[0].message;
    EXPECT_EQ(1u, m_Frame->GetFileHistory().GetCount());
}

// A program-settings store that is a folder, or a file of gigabytes, does
// not stop the start: the frame comes up with the defaults, says so once,
// and the next start finds a sound store.
TEST_F(MainFrame, AProgramSettingsStoreThatIsAFolderOrHugeStillStarts)
{
    for (const bool folder : {true, false})
    {
        SCOPED_TRACE(folder ? "a folder" : "16 GB");
        const wxString store = oxDefaultConfigPath();
        // The settings store's folder is created with its parents, so the folder or the huge file
        // can be put in its place.
        ASSERT_TRUE(wxFileName::Mkdir(wxFileName(store).GetPath(), wxS_DIR_DEFAULT, wxPATH_MKDIR_FULL));
        if (folder)
            ASSERT_TRUE(wxFileName::Mkdir(store));
        else
        {
            wxFFile file(store, "wb");
            // ftruncate grows the file to 16 << 30 = 17,179,869,184 bytes without writing any
            // data.
            ASSERT_EQ(0, ftruncate(fileno(file.fp()), static_cast<off_t>(16) << 30));
        }
        m_Prompt.shown.clear();
        Start();
        ASSERT_TRUE(m_Frame);
        wxTheApp->ProcessPendingEvents();
        ASSERT_EQ(1u, m_Prompt.shown.size());
        // The message names the store with ".damaged" appended: the unusable store is moved aside
        // under that name, and the frame starts with defaults and an empty history.
        EXPECT_TRUE(m_Prompt.shown[0].message.Contains(store + ".damaged")) << m_Prompt.shown[0].message;
        EXPECT_EQ(0u, m_Frame->GetFileHistory().GetCount());
        EXPECT_TRUE(CloseAnswering(wxNO));
        m_Prompt.shown.clear();
        Start();
        wxTheApp->ProcessPendingEvents();
        EXPECT_TRUE(m_Prompt.shown.empty());
        EXPECT_TRUE(CloseAnswering(wxNO));
        // The moved-aside store and the new store are removed, so the next case starts without
        // either.
        if (folder)
            wxFileName::Rmdir(store + ".damaged", wxPATH_RMDIR_RECURSIVE);
        else
            wxRemoveFile(store + ".damaged");
        wxRemoveFile(store);
    }
}

// The frame forced shut while the message about a damaged settings file is
// up (the session ending) closes as any built frame does.
TEST_F(MainFrame, AFrameForcedShutAtTheDamagedSettingsMessageClosesCleanly)
{
    SetConfigValue("LastShow", "");
    {
        wxFFile store(oxDefaultConfigPath(), "ab");
        store.Write(wxString("=x\n"));
    }
    struct ShuttingPrompt : bxtest::ScriptedPrompt
    {
        bool built = false;
        // On the first message, this override records whether the frame already has its device
        // view and then forces it shut, the way an ending session would.
        int ShowMessage(const wxString& message, const wxString& caption, long style) override
        {
            // The check is made before the base call so that it reflects only the messages that
            // came earlier.
            const bool first = shown.empty();
            const int answer = ScriptedPrompt::ShowMessage(message, caption, style);
            if (first && g_MainFrame)
            {
                built = g_MainFrame->GetDeviceView() != nullptr;
                g_MainFrame->Close(true);
            }
            return answer;
        }
    } prompt;
    Start();
    wxTheApp->ProcessPendingEvents();
    ASSERT_FALSE(prompt.shown.empty());
    EXPECT_TRUE(prompt.shown[0].message.Contains(oxDefaultConfigPath())) << prompt.shown[0].message;
    EXPECT_TRUE(prompt.built);
    // The frame forced shut at the message still closes normally through the fixture.
    EXPECT_TRUE(CloseAnswering(wxNO));
}

// A file larger than any settings file is refused with the usual message
// before any of it is read.
// Memory that runs out while the frame takes a file into its pools refuses
// the file as any refused file is, and the frame keeps its configuration:
// the same users in the pool and in the list, the same file and title.
TEST_F(MainFrame, MemoryRunningOutWhileAFileIsTakenIsRefusedAndTheFrameKeepsItsConfiguration)
{
    const wxString other = MakeShow("other");
    Start();
    AddUser(5, "Kept");
    AddUser(6, "Also kept");
    const wxString mine = m_Home + "/shows/mine.ovx";
    ASSERT_TRUE(m_Frame->SaveFile(mine));
    // These are copies of the pools' object lists, so the test can check afterwards that the same
    // objects are there, in the same order.
    const bxObjectWithPropertiesPool users = *g_UserPool->GetList();
    const bxObjectWithPropertiesPool presets = *g_AudioSettingPool->GetList();
    const wxString title = m_Frame->GetTitle();
    m_Prompt.shown.clear();
    // Out of memory as the file's second user is made.
    int calls = 0;
    // The probe is called at each apply step of the load. The fifth call throws bad_alloc partway
    // through the file.
    oxSetSettingsApplyProbe([&calls] {
        if (++calls == 5)
            throw std::bad_alloc();
    });
    const bool loaded = m_Frame->LoadFile(other);
    // The probe is removed before any checks, so later loads or saves cannot hit it.
    oxSetSettingsApplyProbe(nullptr);
    EXPECT_FALSE(loaded);
    // Exactly five calls: the load stopped at the throw and made no further apply steps.
    EXPECT_EQ(5, calls);
    ASSERT_EQ(1u, m_Prompt.shown.size());
    EXPECT_EQ("Load file", m_Prompt.shown[0].caption);
    EXPECT_EQ("The file '" + other + "' cannot be read: there is not enough memory.\nNothing was loaded.",
              m_Prompt.shown[0].message);
    // Pending events run before the checks, so anything the failed load left queued would show up
    // in the pools or the list.
    wxTheApp->ProcessPendingEvents();
    EXPECT_TRUE(*g_UserPool->GetList() == users);
    EXPECT_TRUE(*g_AudioSettingPool->GetList() == presets);
    // The user list control still shows the two kept users.
    EXPECT_EQ(2, m_Frame->GetUserList()->GetList()->GetItemCount());
    EXPECT_EQ(mine, m_Frame->m_CurrentPath);
    EXPECT_EQ(title, m_Frame->GetTitle());
    EXPECT_EQ(mine, ConfigValue("LastShow"));
}

TEST_F(MainFrame, AFileLargerThanAnySettingsFileIsRefusedBeforeItIsRead)
{
    const wxString path = m_Home + "/shows/huge.ovx";
    {
        wxFFile file(path, "wb");
        // The sparse file is one byte over oxSETTINGS_MAX_FILE.
        ASSERT_EQ(0, ftruncate(fileno(file.fp()), static_cast<off_t>(oxSETTINGS_MAX_FILE + 1)));
    }
    Start();
    AddUser(5, "Kept");
    m_Prompt.shown.clear();
    // Processor time: refused without reading, however busy the machine.
    const bxtest::CpuStopWatch watch;
    EXPECT_FALSE(m_Frame->LoadFile(path));
    EXPECT_LT(watch.Milliseconds(), 1000);
    ASSERT_EQ(1u, m_Prompt.shown.size());
    EXPECT_EQ("Load file", m_Prompt.shown[0].caption);
    EXPECT_TRUE(m_Prompt.shown[0].message.Contains("huge.ovx")) << m_Prompt.shown[0].message;
    EXPECT_TRUE(m_Prompt.shown[0].message.Contains("Nothing was loaded.")) << m_Prompt.shown[0].message;
    // The single user added before the load remains.
    EXPECT_EQ(1u, g_UserPool->GetCount());
}

TEST_F(MainFrame, HistoryDropsFilesThatAreGone)
{
    const wxString show = MakeShow("show");
    SetConfigValue("LastShow", "");
    // file1 is gone and file2 exists, so the history keeps only file2, now at position 0.
    SetConfigValue("file1", m_Home + "/shows/gone.ovx");
    SetConfigValue("file2", show);
    Start();
    ASSERT_EQ(1u, m_Frame->GetFileHistory().GetCount());
    EXPECT_EQ(show, m_Frame->GetFileHistory().GetHistoryFile(0));
    // Position 4 of the File menu is Open Recent, as in the menu table of the first test.
    wxMenuItem* recent = m_Frame->GetMenuBar()->GetMenu(0)->FindItemByPosition(4);
    EXPECT_TRUE(recent->IsEnabled());

    // Open Recent with No loads the entry without saving.
    m_Prompt.Answer(wxNO);
    // The first recent entry is opened after the open question, which is answered No, so nothing
    // is saved.
    Command(oxOrvaneControlFrame::ID_RECENT_FIRST);
    EXPECT_EQ(show, m_Frame->m_CurrentPath);
    EXPECT_EQ(2u, g_UserPool->GetCount());
    EXPECT_EQ(std::vector<wxString>{"Open File"}, Captions());
}

TEST_F(MainFrame, OpenRecentBecomesUsableWithTheFirstFile)
{
    for (const bool byOpen : {false, true})
    {
        SCOPED_TRACE(byOpen ? "opened" : "saved");
        const wxString show = byOpen ? MakeShow("opened") : wxString();
        SetConfigValue("LastShow", "");
        {
            // file1 is deleted, so the history starts empty and Open Recent starts disabled.
            std::unique_ptr<wxFileConfig> config(oxOpenConfig(oxDefaultConfigPath()));
            config->DeleteEntry("file1");
        }
        Start();
        wxMenuItem* recent = m_Frame->GetMenuBar()->GetMenu(0)->FindItemByPosition(4);
        ASSERT_TRUE(recent->IsSubMenu());
        EXPECT_FALSE(recent->IsEnabled());
        if (byOpen)
        {
            m_Prompt.Answer(wxNO);
            m_Choices.push_back(show);
            Command(oxOrvaneControlFrame::ID_OPEN);
        }
        else
            ASSERT_TRUE(m_Frame->SaveFile(m_Home + "/shows/saved"));
        EXPECT_EQ(1u, m_Frame->GetFileHistory().GetCount());
        // The same menu item, fetched before the first file, is now enabled.
        EXPECT_TRUE(recent->IsEnabled());
        EXPECT_TRUE(CloseAnswering(wxNO));
    }
}

TEST_F(MainFrame, AClosedListPaneComesBackThroughTheViewMenu)
{
    Start();
    oxAuiManager& aui = m_Frame->GetAuiManager();
    for (const char* name : {"Userlist", "Grouplist", "Devicelist"})
    {
        SCOPED_TRACE(name);
        // Each list pane is mapped to the View command that shows it.
        const int id = wxString(name) == "Userlist"    ? oxOrvaneControlFrame::ID_SHOW_USERS
                       : wxString(name) == "Grouplist" ? oxOrvaneControlFrame::ID_SHOW_GROUPS
                                                       : oxOrvaneControlFrame::ID_SHOW_DEVICES;
        const int direction = aui.GetPane(name).dock_direction;
        // Hiding the pane takes effect only after Update.
        aui.GetPane(name).Hide();
        aui.Update();
        Command(id);
        EXPECT_TRUE(aui.GetPane(name).IsShown());
        EXPECT_EQ(direction, aui.GetPane(name).dock_direction);
        Command(id); // shown: left alone
        EXPECT_TRUE(aui.GetPane(name).IsShown());
    }
}

TEST_F(MainFrame, EditKeysGoToAFocusedTextFieldAndElsewhereToTheFrame)
{
    Start();
    m_Frame->Show();
    auto* text = new wxTextCtrl(m_Frame->GetUserListPane(), wxID_ANY, "cue list");
    auto* readOnly = new wxTextCtrl(m_Frame->GetUserListPane(), wxID_ANY, "fixed", wxDefaultPosition,
                                    wxDefaultSize, wxTE_READONLY);
    // The lambda builds a char-hook event and hands it straight to the frame. It returns whether
    // the frame skipped it: skipped means the key goes on to the menus, not skipped means the
    // frame consumed it for the text field.
    auto press = [this](int key, int modifiers) {
        wxKeyEvent event(wxEVT_CHAR_HOOK);
        event.m_keyCode = key;
        event.m_controlDown = (modifiers & wxMOD_CONTROL) != 0;
        event.m_shiftDown = (modifiers & wxMOD_SHIFT) != 0;
        event.SetEventObject(m_Frame);
        m_Frame->OnCharHook(event);
        return event.GetSkipped();
    };
    text->SetFocus();
    // The loop yields up to twenty times for the focus to arrive, because focus changes are
    // delivered through the event loop.
    for (int i = 0; i < 20 && wxWindow::FindFocus() != text; ++i)
        wxTheApp->Yield(true);
    if (wxWindow::FindFocus() != text)
        GTEST_SKIP() << "the display gives no keyboard focus";
    // Selecting the first three characters, "cue", means Ctrl-X must leave " list" if the text
    // field really cut them.
    text->SetSelection(0, 3);
    EXPECT_FALSE(press('X', wxMOD_CONTROL)) << "the text takes Ctrl-x";
    EXPECT_EQ(" list", text->GetValue());
    EXPECT_FALSE(press('Z', wxMOD_CONTROL));
    EXPECT_FALSE(press('Z', wxMOD_CONTROL | wxMOD_SHIFT));
    EXPECT_TRUE(press('N', wxMOD_CONTROL)) << "other keys still reach the menus";
    // Ctrl-N was skipped toward the menus, yet the frame still exists.
    EXPECT_EQ(m_Frame, g_MainFrame);

    readOnly->SetFocus();
    for (int i = 0; i < 20 && wxWindow::FindFocus() != readOnly; ++i)
        wxTheApp->Yield(true);
    // A read-only field takes no cut or undo, so these keys are left to the frame.
    EXPECT_TRUE(press('X', wxMOD_CONTROL)) << "a read-only text leaves Ctrl-x to the frame";
    EXPECT_TRUE(press('Z', wxMOD_CONTROL));
}

TEST_F(MainFrame, TheNetworkDialogRemembersTheChoiceAndTheStartupFlag)
{
    Start();
    oxSettingsDialog* dialog = m_Frame->GetSettingsDialog();
    dialog->Show(true);
    ASSERT_NE(nullptr, dialog->GetRadioBox());
    ASSERT_EQ(2u, dialog->GetRadioBox()->GetCount());
    // The label shows the adapter's name, address and broadcast address, built from the fixture's
    // adapter list.
    EXPECT_EQ("eth0 (IP: 192.168.1.20, Broadcast Addr.: 192.168.1.255)", dialog->GetRadioBox()->GetString(0));
    dialog->GetRadioBox()->SetSelection(1);
    dialog->GetCheckBox()->SetValue(true);
    // Closing the dialog applies the selection and stores both the adapter name and the startup
    // flag.
    dialog->Close();
    EXPECT_FALSE(dialog->IsShown());
    EXPECT_EQ(Ip(10, 0, 0, 5), m_Frame->GetNetworkInterface());
    EXPECT_EQ("eth1", ConfigValue("NetworkInterface"));
    EXPECT_EQ("1", ConfigValue("ShowInterfaceSelectAtStartup"));

    // The adapters vanish: the old radio box goes, the flag is still kept.
    m_Adapters.adapters.resize(1);
    dialog->Show(true);
    EXPECT_EQ(nullptr, dialog->GetRadioBox());
    EXPECT_TRUE(dialog->GetNoAdapterText()->IsShown());
    dialog->GetCheckBox()->SetValue(false);
    dialog->Close();
    EXPECT_EQ("0", ConfigValue("ShowInterfaceSelectAtStartup"));
    EXPECT_EQ("eth1", ConfigValue("NetworkInterface"));
    EXPECT_EQ(Ip(10, 0, 0, 5), m_Frame->GetNetworkInterface());

    // They come back: the previous choice is kept when its label is listed.
    m_Adapters.adapters = {{"eth1", Ip(10, 0, 0, 5), Ip(255, 0, 0, 0)}, {"eth2", Ip(10, 0, 0, 6), 0xFF000000u}};
    dialog->Show(true);
    ASSERT_NE(nullptr, dialog->GetRadioBox());
    EXPECT_EQ(0, dialog->GetRadioBox()->GetSelection());
    dialog->Close();
    EXPECT_TRUE(CloseAnswering(wxNO));

    // The stored flag shows the dialog at the next start, on eth1.
    SetConfigValue("ShowInterfaceSelectAtStartup", "1");
    Start();
    EXPECT_TRUE(m_Frame->GetSettingsDialog()->IsShown());
    EXPECT_EQ(0, m_Frame->GetSettingsDialog()->GetRadioBox()->GetSelection());
    EXPECT_EQ(Ip(10, 0, 0, 5), m_Frame->GetNetworkInterface());
}

TEST_F(MainFrame, TheNetworkDialogTextsGoThroughTheTranslationLookup)
{
    // The catalog installs translations for the three dialog texts during this test.
    const bxtest::TestCatalog catalog({{"Network Interface Options", "Netzwerkschnittstelle"},
                                       {"Show at Startup", "Beim Start zeigen"},
                                       {"No network adapters connected.", "Kein Netzwerkadapter verbunden."}});
    std::unique_ptr<wxFileConfig> config(oxOpenConfig(oxDefaultConfigPath()));
    for (const bool adapters : {true, false})
    {
        SCOPED_TRACE(adapters ? "adapters listed" : "no adapter");
        if (!adapters)
            m_Adapters.adapters.clear();
        // The dialog is built with no parent on the default store, so it is destroyed by hand at
        // the end of each case.
        auto* dialog = new oxSettingsDialog(nullptr, "IP Settings", config.get());
        EXPECT_EQ(wxString("Beim Start zeigen"), dialog->GetCheckBox()->GetLabel());
        EXPECT_EQ(wxString("Kein Netzwerkadapter verbunden."), dialog->GetNoAdapterText()->GetLabel());
        if (adapters)
        {
            ASSERT_NE(nullptr, dialog->GetRadioBox());
            EXPECT_EQ(wxString("Netzwerkschnittstelle"), dialog->GetRadioBox()->GetLabel());
        }
        dialog->Destroy();
    }
}

TEST_F(MainFrame, TheNetworkDialogKeepsTheChosenAdapterWhenTheListChanges)
{
    Start();
    oxSettingsDialog* dialog = m_Frame->GetSettingsDialog();
    dialog->Show(true);
    ASSERT_NE(nullptr, dialog->GetRadioBox());
    dialog->GetRadioBox()->SetSelection(1);
    dialog->Close();
    ASSERT_EQ("eth1", ConfigValue("NetworkInterface"));

    struct Step
    {
        const char* what;
        std::vector<oxNetworkAdapter> adapters;
        // A value of -1 means no radio box is expected.
        int selection; // -1: no radio box
        std::uint32_t applied;
    };
    // In these steps the adapter is found by name: a new address for eth1 is applied; with no
    // adapters, the last applied address stays; and eth1 listed second is selected at index 1.
    const Step steps[] = {
        {"the chosen adapter got a new address",
         {{"eth0", Ip(192, 168, 1, 20), Ip(255, 255, 255, 0)}, {"eth1", Ip(10, 0, 0, 9), Ip(255, 0, 0, 0)}},
         1,
         Ip(10, 0, 0, 9)},
        {"every adapter went away", {}, -1, Ip(10, 0, 0, 9)},
        {"they came back in another order",
         {{"eth2", Ip(172, 16, 0, 1), Ip(255, 255, 0, 0)}, {"eth1", Ip(10, 0, 0, 5), Ip(255, 0, 0, 0)}},
         1,
         Ip(10, 0, 0, 5)},
    };
    for (const Step& step : steps)
    {
        SCOPED_TRACE(step.what);
        m_Adapters.adapters = step.adapters;
        dialog->Show(true);
        if (step.selection < 0)
            EXPECT_EQ(nullptr, dialog->GetRadioBox());
        else
        {
            ASSERT_NE(nullptr, dialog->GetRadioBox());
            EXPECT_EQ(step.selection, dialog->GetRadioBox()->GetSelection());
        }
        dialog->Close();
        EXPECT_EQ(step.applied, m_Frame->GetNetworkInterface());
        // The stored name stays "eth1" through every step, since only the list changed.
        EXPECT_EQ("eth1", ConfigValue("NetworkInterface"));
    }
}
} // namespace

namespace
{
TEST_F(MainFrame, AboutNamesTheProgramAndItsVersion)
{
    // AboutInfo is static, so this test needs no started frame.
    const wxAboutDialogInfo info = oxOrvaneControlFrame::AboutInfo();
    EXPECT_EQ("Orvane Control", info.GetName());
    EXPECT_EQ("4.31 (Mar 22 2019)", info.GetVersion());
    EXPECT_FALSE(info.GetDescription().empty());
}

TEST_F(MainFrame, QueuedNotificationsOfObjectsALoadDeletedAreDropped)
{
    const wxString show = MakeShow("show");
    Start();
    AddUser(9, "Doomed");
    struct Counter : wxEvtHandler
    {
        int calls = 0;
        void On(wxCommandEvent&) { ++calls; }
    } counter;
    // The counter sees every property-changed notification that reaches it from a user.
    counter.Bind(bxEVT_PROPERTY_CHANGED, &Counter::On, &counter);
    for (bxObjectWithProperties* user : *g_UserPool->GetList())
    {
        user->AddEventHandler(&counter);
        // Each user's notification is queued before the load, and the load then replaces every
        // user.
        user->NotifyAsync(bxNotification(bxEVT_PROPERTY_CHANGED));
    }
    ASSERT_TRUE(m_Frame->LoadFile(show));
    wxTheApp->ProcessPendingEvents();
    // Pending and idle work both run, and the counter stays at zero, so the queued notifications
    // of deleted users were dropped.
    wxTheApp->ProcessIdle();
    EXPECT_EQ(0, counter.calls);
    EXPECT_EQ(2u, g_UserPool->GetCount());
}
} // namespace

namespace
{
// The toolkit's busy state as seen from events that run while the lists are
// written (their writers give the event loop turns).
TEST_F(MainFrame, TheBusyCursorShowsWhileAFileIsWritten)
{
    Start();
    // Three hundred users make the writers give the event loop several turns during the save.
    for (unsigned id = 1; id <= 300; ++id)
        AddUser(id, wxString::Format("Operator %u", id));
    int turnsBusy = 0;
    int turnsIdle = 0;
    bool saving = false;
    wxTimer turns;
    // The handler counts only timer ticks that arrive while saving, split by whether the toolkit
    // reports busy.
    turns.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
        if (saving)
            ++(wxIsBusy() ? turnsBusy : turnsIdle);
    });
    turns.Start(1);
    // The sleep lets the 1 ms timer fall due, so a tick fires at the writer's first turn.
    wxMilliSleep(5);
    saving = true;
    EXPECT_TRUE(m_Frame->SaveFile(m_Home + "/shows/busy.ovx"));
    saving = false;
    turns.Stop();
    EXPECT_GT(turnsBusy, 0) << "the writers gave no turn to look at";
    EXPECT_EQ(turnsIdle, 0);
    EXPECT_FALSE(wxIsBusy());
    EXPECT_TRUE(CloseAnswering(wxNO));
}
} // namespace

namespace
{
// The panes' context menus are updated through the window that shows them,
// so their items' update events rise to the main window: none of them may
// be taken for one of its own commands (the device list's count line came
// out enabled as "Add Group", its Print followed "Send To Devices").
TEST_F(MainFrame, ThePanesContextMenusKeepTheStatesTheirPanesGiveThem)
{
    Start();
    AddUser(1, "Director");
    oxDeviceDataView* devices = m_Frame->GetDeviceView();
    const struct
    {
        const char* what;
        wxWindow* shownBy;
        std::function<wxMenu*()> build;
    } panes[] = {
        {"device list", devices, [devices] { return devices->BuildContextMenu(); }},
        {"user list", m_Frame->GetUserList(), [this] { return m_Frame->GetUserList()->CreateContextMenu(); }},
        {"group list", m_Frame->GetGroupList(), [this] { return m_Frame->GetGroupList()->CreateContextMenu(); }},
    };
    for (const auto& pane : panes)
    {
        SCOPED_TRACE(pane.what);
        std::unique_ptr<wxMenu> menu(pane.build());
        ASSERT_TRUE(menu);
        // These are the enabled states as the builder set them, before any update runs.
        std::vector<bool> given;
        for (wxMenuItem* item : menu->GetMenuItems())
            given.push_back(item->IsEnabled());
        // As the toolkit does before the menu shows.
        menu->UpdateUI(pane.shownBy);
        size_t i = 0;
        for (wxMenuItem* item : menu->GetMenuItems())
        {
            // After the update each item keeps the state its builder gave it.
            EXPECT_EQ(given[i++], item->IsEnabled()) << item->GetItemLabelText();
            if (item->IsSeparator())
                continue;
            wxUpdateUIEvent update(item->GetId());
            update.SetEventObject(m_Frame);
            // The same update event is sent to the frame for each item. False means the frame has
            // no update handler for that item's id.
            EXPECT_FALSE(m_Frame->ProcessWindowEvent(update)) << item->GetItemLabelText();
        }
    }
    // The count line is a line of text, not a command.
    std::unique_ptr<wxMenu> menu(devices->BuildContextMenu());
    menu->UpdateUI(devices);
    wxMenuItem* count = menu->FindItemByPosition(0);
    // No devices are present (only a user was added), so the count line reads zero.
    EXPECT_EQ("0 Items, 0 Selected", count->GetItemLabelText());
    EXPECT_FALSE(count->IsEnabled());
    EXPECT_TRUE(CloseAnswering(wxNO));
}
} // namespace
