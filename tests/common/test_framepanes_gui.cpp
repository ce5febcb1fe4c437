// The main window's list panes and side panes are the real lists: they sit
// in the docking layout under their names, follow the pools and hand what
// is selected to their side pane's grid and channel table.

#include "common/devicelinks.h"
#include "common/deviceview.h"
#include "common/filterlist.h"
#include "common/grouplist.h"
#include "common/mainframe.h"
#include "common/orvaneobjects/orvanechannel.h"
#include "common/orvaneobjects/orvanedevice.h"
#include "common/orvaneobjects/orvaneglobals.h"
#include "common/orvaneobjects/orvanegroup.h"
#include "common/orvaneobjects/orvaneuser.h"
#include "common/settingspanel/channelpanel.h"
#include "common/settingspanel/devicechannellist.h"
#include "common/settingspanel/groupchannellist.h"
#include "common/settingspanel/userchannellist.h"
#include "common/userlist.h"
#include "library/object/pool.h"
#include "library/widgets/propertygrid.h"
#include "tests/common/mainframefixture.h"

#include <gtest/gtest.h>
#include <wx/menu.h>
#include <wx/toolbar.h>

namespace
{
using FramePanes = bxtest::MainFrameTest;

oxBaseChannelList* TableOf(wxWindow* sidePane)
{
    auto* pane = dynamic_cast<oxListSidePane*>(sidePane);
    if (!pane)
        return nullptr;
    return pane->GetChannelTable();
}

std::vector<wxString> UserRows(oxUserList* list)
{
    std::vector<wxString> rows;
    for (long row = 0; row < list->GetList()->GetItemCount(); ++row)
        if (auto* user = dynamic_cast<oxOrvaneUser*>(list->GetList()->GetObject(row)))
            rows.push_back(user->GetUserName());
    return rows;
}

bool Holds(oxBaseChannelList* table, bxObjectWithProperties* object)
{
    for (bxObjectWithProperties* held : table->GetObjects())
        if (held == object)
            return true;
    return false;
}

TEST_F(FramePanes, EachNamedPaneHoldsItsRealListAndSidePane)
{
    Start();
    oxAuiManager& dock = m_Frame->GetAuiManager();
    ASSERT_NE(m_Frame->GetUserList(), nullptr);
    ASSERT_NE(m_Frame->GetGroupList(), nullptr);
    ASSERT_NE(m_Frame->GetDeviceView(), nullptr);

    struct Case
    {
        const char* pane;
        wxWindow* window;
    };
    const Case lists[] = {
        {"Userlist", m_Frame->GetUserList()},
        {"Grouplist", m_Frame->GetGroupList()},
        {"Devicelist", m_Frame->GetDeviceView()},
    };
    for (const Case& c : lists)
    {
        SCOPED_TRACE(c.pane);
        wxAuiPaneInfo& info = dock.GetPane(c.pane);
        ASSERT_TRUE(info.IsOk());
        EXPECT_EQ(info.window, c.window);
        EXPECT_TRUE(info.IsShown());
    }
    EXPECT_EQ(dock.GetPaneOfKind(4), m_Frame->GetUserList());
    EXPECT_EQ(dock.GetPaneOfKind(2), m_Frame->GetGroupList());

    // The side panes are the lists' own, each with its kind of channel
    // table beside the grid; only the user settings show at start.
    const wxWindow* sides[] = {m_Frame->GetUserList()->GetSidePane(), m_Frame->GetGroupList()->GetSidePane(),
                               m_Frame->GetDeviceView()->GetSidePane()};
    const char* names[] = {"UserSettings", "GroupSettings", "DeviceSettings"};
    for (int i = 0; i < 3; ++i)
    {
        SCOPED_TRACE(names[i]);
        wxAuiPaneInfo& info = dock.GetPane(names[i]);
        ASSERT_TRUE(info.IsOk());
        EXPECT_EQ(info.window, sides[i]);
        EXPECT_EQ(info.IsShown(), i == 0);
    }
    EXPECT_EQ(dock.m_CurrentSidePane, m_Frame->GetUserSidePane());
    EXPECT_NE(dynamic_cast<oxUserChannelList*>(TableOf(m_Frame->GetUserSidePane())), nullptr);
    EXPECT_NE(dynamic_cast<oxGroupChannelList*>(TableOf(m_Frame->GetGroupSidePane())), nullptr);
    EXPECT_NE(dynamic_cast<oxDeviceChannelList*>(TableOf(m_Frame->GetDeviceSidePane())), nullptr);
    // Tables make their new objects for the grid beside them.
    auto* userPane = dynamic_cast<oxListSidePane*>(m_Frame->GetUserSidePane());
    ASSERT_NE(userPane, nullptr);
    EXPECT_EQ(TableOf(userPane)->GetPropertyGrid(), static_cast<bxSelectionContainer*>(userPane->GetGrid()));
    EXPECT_TRUE(CloseAnswering(wxNO));
}

TEST_F(FramePanes, ListsFollowThePoolsThroughNewLoadAndRemoval)
{
    const wxString show = MakeShow("Two");
    Start();
    oxUserList* users = m_Frame->GetUserList();
    EXPECT_TRUE(UserRows(users).empty());

    ASSERT_TRUE(m_Frame->LoadFile(show));
    EXPECT_EQ(UserRows(users), (std::vector<wxString>{"Director", "Camera"}));
    // Loaded users are edited in the user side pane's grid.
    auto* userPane = dynamic_cast<oxListSidePane*>(m_Frame->GetUserSidePane());
    for (bxObjectWithProperties* user : *g_UserPool->GetList())
        EXPECT_EQ(user->GetSelectionContainer(), static_cast<bxSelectionContainer*>(userPane->GetGrid()));
    // The group list hears loaded users' device reports too.
    for (bxObjectWithProperties* user : *g_UserPool->GetList())
        EXPECT_TRUE(bxAsPropertySource(user)->HasEventHandler(m_Frame->GetGroupList()));

    auto* group = new oxOrvaneGroup("Stage");
    group->SetID(3);
    g_GroupPool->Add(group);
    EXPECT_EQ(m_Frame->GetGroupList()->GetList()->GetItemCount(), 1);

    g_UserPool->Remove(g_UserPool->GetList()->at(0), true, true, true);
    EXPECT_EQ(UserRows(users), (std::vector<wxString>{"Camera"}));

    auto* device = new oxOrvaneDevice();
    g_DevicePool->Add(device);
    EXPECT_EQ(m_Frame->GetDeviceView()->GetObjects().size(), 1u);

    m_Prompt.Answer(wxNO);
    Command(oxOrvaneControlFrame::ID_NEW);
    EXPECT_TRUE(UserRows(users).empty());
    EXPECT_EQ(m_Frame->GetGroupList()->GetList()->GetItemCount(), 0);
    // New keeps the discovered devices.
    EXPECT_EQ(m_Frame->GetDeviceView()->GetObjects().size(), 1u);
    EXPECT_TRUE(CloseAnswering(wxNO));
}

TEST_F(FramePanes, SelectionReachesTheSidePaneTableAndGrid)
{
    // Users loaded from a file are edited in the side pane's grid.
    const wxString show = MakeShow("Two");
    Start();
    ASSERT_TRUE(m_Frame->LoadFile(show));
    auto* director = g_UserPool->GetList()->at(0);
    auto* camera = g_UserPool->GetList()->at(1);
    oxBaseChannelList* table = TableOf(m_Frame->GetUserSidePane());
    ASSERT_NE(table, nullptr);
    auto* pane = dynamic_cast<oxListSidePane*>(m_Frame->GetUserSidePane());

    director->SetSelected(true);
    camera->SetSelected(true);
    EXPECT_TRUE(Holds(table, director));
    EXPECT_TRUE(Holds(table, camera));
    EXPECT_EQ(pane->GetGrid()->GetObjects().size(), 2u);

    camera->SetSelected(false);
    EXPECT_TRUE(Holds(table, director));
    EXPECT_FALSE(Holds(table, camera));

    // A selected user removed from the configuration leaves the table
    // before it is deleted.
    g_UserPool->Remove(director, true, true, true);
    EXPECT_TRUE(table->GetObjects().empty());
    pane->GetGrid()->RunTimerTick();

    auto* group = new oxOrvaneGroup("Stage");
    group->SetID(5);
    g_GroupPool->Add(group);
    group->SetSelected(true);
    EXPECT_TRUE(Holds(TableOf(m_Frame->GetGroupSidePane()), group));
    group->SetSelected(false);
    EXPECT_TRUE(CloseAnswering(wxNO));
}

TEST_F(FramePanes, AddCommandsAreEnabledInMenuAndToolBar)
{
    Start();
    m_Frame->UpdateWindowUI(wxUPDATE_UI_RECURSE);
    wxMenuBar* bar = m_Frame->GetMenuBar();
    wxToolBar* tools = m_Frame->GetToolBar();
    ASSERT_NE(bar, nullptr);
    ASSERT_NE(tools, nullptr);
    for (int id : {oxOrvaneControlFrame::ID_ADD_USERS, oxOrvaneControlFrame::ID_ADD_GROUP})
        EXPECT_TRUE(bar->IsEnabled(id)) << id;
    for (int id : {oxOrvaneControlFrame::ID_TOOL_ADD_USERS, oxOrvaneControlFrame::ID_TOOL_ADD_GROUP})
        EXPECT_TRUE(tools->GetToolEnabled(id)) << id;
    EXPECT_TRUE(CloseAnswering(wxNO));
}

TEST_F(FramePanes, ClosingWithSelectedObjectsInEveryListLeavesNothingBehind)
{
    Start();
    AddUser(1, "Director");
    auto* group = new oxOrvaneGroup("Stage");
    group->SetID(2);
    g_GroupPool->Add(group);
    auto* device = new oxOrvaneDevice();
    g_DevicePool->Add(device);
    g_UserPool->GetList()->at(0)->SetSelected(true);
    group->SetSelected(true);
    // Closing deletes every object while the lists still exist; the
    // sanitizer run catches any list that reads one afterwards.
    EXPECT_TRUE(CloseAnswering(wxNO));
}

// Activating a row of the group table (double click or Enter) selects its
// user in the user list, which takes over: its side pane shows with the
// user in its table.
TEST_F(FramePanes, GroupTableRowActivationHandsOverToTheUserList)
{
    Start();
    m_Frame->Show();
    AddUser(1, "Director");
    auto* user = static_cast<oxOrvaneUser*>(g_UserPool->GetList()->at(0));
    user->FindChannel(2)->m_ID = 5;
    auto* group = new oxOrvaneGroup("Stage");
    group->SetID(5);
    g_GroupPool->Add(group);
    oxAuiManager& dock = m_Frame->GetAuiManager();
    m_Frame->GetGroupList()->ShowPane(m_Frame->GetGroupSidePane());
    group->SetSelected(true);
    auto* table = dynamic_cast<oxGroupChannelList*>(TableOf(m_Frame->GetGroupSidePane()));
    ASSERT_NE(table, nullptr);
    ASSERT_EQ(table->GetItemCount(), 1);
    ASSERT_EQ(dock.m_CurrentSidePane, m_Frame->GetGroupSidePane());

    wxListEvent activated(wxEVT_LIST_ITEM_ACTIVATED, table->GetId());
    activated.SetEventObject(table);
    activated.m_itemIndex = 0;
    table->GetEventHandler()->ProcessEvent(activated);
    EXPECT_TRUE(user->IsSelected());
    EXPECT_EQ(dock.m_CurrentSidePane, m_Frame->GetUserSidePane());
    EXPECT_TRUE(dock.GetPane("UserSettings").IsShown());
    EXPECT_TRUE(Holds(TableOf(m_Frame->GetUserSidePane()), user));
    EXPECT_TRUE(CloseAnswering(wxNO));
}

// A user talking on a device: its row in the user list and its row in the
// group table of the selected group take the active green, the brighter
// green while the device's block flag is set. A report about a group that
// is not selected leaves the group table alone.
TEST_F(FramePanes, TalkingUsersTakeTheBrighterGreenWhileBlocked)
{
    Start();
    AddUser(7, "Talker");
    auto* user = static_cast<oxOrvaneUser*>(g_UserPool->GetList()->at(0));
    oxOrvaneGroup* groups[2] = {new oxOrvaneGroup("Stage"), new oxOrvaneGroup("Sound")};
    for (int i = 0; i < 2; ++i)
    {
        groups[i]->SetID(static_cast<unsigned>(5 + i));
        g_GroupPool->Add(groups[i]);
        user->FindChannel(i)->m_ID = 5 + i;
    }
    user->FindChannel(0)->m_MicState = 1; // talks to Stage, not to Sound
    auto* device = new oxOrvaneDevice();
    oxCreateChannels(device->GetChannels());
    oxGetChannel(device->GetChannels(), 0)->m_ID = 5;
    oxGetChannel(device->GetChannels(), 0)->m_MicState = 1;
    g_DevicePool->Add(device);
    ASSERT_TRUE(user->AddDevice(new oxOrvaneDeviceWithIndex(device, 0)));
    groups[0]->SetSelected(true);
    auto* table = dynamic_cast<oxGroupChannelList*>(TableOf(m_Frame->GetGroupSidePane()));
    ASSERT_NE(table, nullptr);
    ASSERT_EQ(table->GetItemCount(), 1);
    wxListCtrl* userRows = m_Frame->GetUserList()->GetList();
    user->Notify(bxNotification(oxEVT_CHANNEL_MIC_STATE_CHANGED, groups[0], 0));

    struct Step
    {
        int flag;
        wxColour colour;
    };
    const Step steps[] = {{0, wxColour(0, 180, 0)}, {1, wxColour(0, 255, 0)}, {0, wxColour(0, 180, 0)}};
    for (const Step& step : steps)
    {
        SCOPED_TRACE(step.flag);
        user->Notify(bxNotification(oxEVT_BLOCK_FLAG_CHANGED, nullptr, step.flag));
        user->Notify(bxNotification(oxEVT_BLOCK_FLAG_CHANGED, groups[0], step.flag));
        EXPECT_EQ(userRows->GetItemTextColour(0), step.colour);
        EXPECT_EQ(table->GetItemTextColour(0), step.colour);
    }
    // Not talking to Sound: recoloured for it, the row would turn grey.
    user->Notify(bxNotification(oxEVT_BLOCK_FLAG_CHANGED, groups[1], 0));
    EXPECT_EQ(table->GetItemTextColour(0), wxColour(0, 180, 0));
    EXPECT_TRUE(CloseAnswering(wxNO));
}

TEST_F(FramePanes, ClosingRightAfterADeviceWasSelectedReadsNoDeletedDevice)
{
    // With and without the idle time a real question box would give the
    // view before the close goes on.
    for (const bool idleFirst : {false, true})
    {
        SCOPED_TRACE(idleFirst ? "idle first" : "straight on");
        Start();
        m_Frame->Show();
        for (int i = 0; i < 3; ++i)
            g_DevicePool->Add(new oxOrvaneDevice());
        wxTheApp->ProcessIdle();
        g_DevicePool->GetList()->at(2)->SetSelected(true);
        // The view hears the selection and asks for its row to be scrolled
        // into view, which the toolkit does at its next idle time.
        wxTheApp->ProcessPendingEvents();
        if (idleFirst)
            wxTheApp->ProcessIdle();
        EXPECT_TRUE(CloseAnswering(wxNO));
    }
}

// The link the device view uses: neutral answers for anything that is no
// device, and a reset that forgets every reported mic state.
TEST(DeviceLink, OtherObjectsGetNeutralAnswersAndResetForgetsMicStates)
{
    int asked = 0;
    oxModelDeviceViewLink link([&asked]() -> oxIntercomConnection* {
        ++asked;
        return nullptr;
    });
    oxOrvaneUser notADevice;
    EXPECT_EQ(link.GetStatus(&notADevice), 0);
    EXPECT_TRUE(link.GetSlotCodes(&notADevice).empty());
    EXPECT_EQ(link.GetChannels(&notADevice), nullptr);
    EXPECT_FALSE(link.GetFlagByte(&notADevice));
    EXPECT_TRUE(link.IsRunningCurrentConfig(&notADevice));
    EXPECT_EQ(link.GetComponent(&notADevice), nullptr);
    // Nothing is sent and nothing breaks for a non-device or before the
    // endpoint is open.
    link.SendIdentify(&notADevice);
    link.ResetChannelStates(&notADevice);
    link.LeaveSession(&notADevice);
    link.DeleteAllComponents();
    EXPECT_GE(asked, 1);

    oxOrvaneDevice device;
    oxCreateChannels(device.GetChannels());
    oxChannelPool& channels = device.GetChannels();
    ASSERT_EQ(channels.size(), 32u);
    ASSERT_TRUE(oxSetChannelMicState(channels, 0, 1));
    ASSERT_TRUE(oxSetChannelMicState(channels, 31, 0));
    EXPECT_EQ(link.GetChannels(&device), &channels);
    link.ResetChannelStates(&device);
    for (int index : {0, 15, 31})
        EXPECT_FALSE(oxGetChannel(channels, index)->IsMicStateKnown()) << index;

    EXPECT_EQ(link.MicStateEvent(), oxEVT_CHANNEL_MIC_STATE_CHANGED);
    EXPECT_EQ(link.BlockFlagEvent(), oxEVT_BLOCK_FLAG_CHANGED);
    EXPECT_EQ(link.ChannelChangedEvent(), oxEVT_CHANNEL_CHANGED);
    EXPECT_EQ(link.RefreshAllEvent(), oxEVT_DEVICE_REFRESH_ALL);
}
}
