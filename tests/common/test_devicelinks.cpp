// The group and user lists and the device view, linked to the device model
// and the channel tables: selections reach the real tables, commands reach
// real devices (their link's messages recorded, no network), and device
// reports recolour the tables.
#include "common/devicelinks.h"
#include "common/deviceview.h"
#include "common/grouplist.h"
#include "common/mainframe.h"
#include "common/orvaneobjects/orvanegroup.h"
#include "common/orvaneobjects/orvaneuser.h"
#include "common/settingspanel/channeltablelogic.h"
#include "common/settingspanel/devicechannellist.h"
#include "common/settingspanel/groupchannellist.h"
#include "common/settingspanel/settingspanel.h"
#include "common/settingspanel/userchannellist.h"
#include "common/userlist.h"
#include "library/object/pool.h"
#include "library/widgets/propertygrid.h"
#include "tests/common/orvaneobjects/devicetesting.h"
#include "tests/common/orvaneobjects/globalpools.h"

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/frame.h>

#include <algorithm>
#include <memory>

namespace
{

// Returns the public answer instead of asking for message text, so a test chooses the text that
// commands send; UserCommandsReachTheDevicesThatRunTheUser expects the default "hello" in the data
// sent.
class QuietGroupList : public oxGroupList
{
public:
    using oxGroupList::oxGroupList;
    wxString answer = "hello";

protected:
    wxString AskMessageText() override { return answer; }
};

// Same override as QuietGroupList, for the user list; its ID_TEST_MESSAGE command is the one
// checked for the answer's text.
class QuietUserList : public oxUserList
{
public:
    using oxUserList::oxUserList;
    wxString answer = "hello";

protected:
    wxString AskMessageText() override { return answer; }
};

// Empty overrides, so the device view's calls back to its frame have no effect; the view only
// needs an object to call.
class NullFrame : public oxDeviceViewFrame
{
public:
    void UpdateDeviceCount(int) override {}
    void LoadFromDevice(wxCommandEvent&) override {}
    void SetStatusText(const wxString&, int) override {}
};

// Compares pointers, not contents, so it is true only if this exact object is among the table's
// objects; a linear search, which is fine for the few rows these tests build.
bool Holds(const oxBaseChannelList* table, bxObjectWithProperties* object)
{
    const auto& objects = table->GetObjects();
    return std::find(objects.begin(), objects.end(), object) != objects.end();
}

class DeviceLinksTest : public bxtest::GlobalPoolsTest
{
protected:
    // The current global list device link is saved first because Install replaces it (checked at
    // the end of the first test); TearDown puts it back so later tests see the old link.
    void SetUp() override
    {
        m_PreviousLink = oxGetListDeviceLink();
        links = std::make_unique<oxDeviceLinks>(nullptr);
        frame = new wxFrame(nullptr, wxID_ANY, "links", wxDefaultPosition, wxSize(900, 600));
        groups = new QuietGroupList(frame, 6000, &dock);
        users = new QuietUserList(frame, 6001, &dock);
        // The view is built with a pointer into links, so links must outlive the view; TearDown
        // keeps that order by deleting the frame before resetting links.
        view = new oxDeviceDataView(frame, 6002, &dock, links->GetDeviceViewLink(), &viewFrame);
        links->Install(groups, users, view);
    }
    // The frame goes first and takes the three child lists with it; queued events then run while
    // the links still exist, and only after that are the links destroyed and the global link
    // restored.
    void TearDown() override
    {
        delete frame;
        wxTheApp->ProcessPendingEvents();
        links.reset();
        oxSetListDeviceLink(m_PreviousLink);
    }

    // dynamic_cast gives null if the pane holds a different kind of table; the first test asserts
    // each getter is non-null before the others rely on it.
    oxGroupChannelList* GroupTable() const
    {
        return dynamic_cast<oxGroupChannelList*>(groups->GetSidePane()->GetChannelTable());
    }
    oxUserChannelList* UserTable() const
    {
        return dynamic_cast<oxUserChannelList*>(users->GetSidePane()->GetChannelTable());
    }
    oxDeviceChannelList* DeviceTable() const
    {
        return dynamic_cast<oxDeviceChannelList*>(view->GetSidePane()->GetChannelTable());
    }
    // The user is made for the user pane's grid, the grid the settings panel edits in; EXPECT_TRUE
    // flags a failed pool Add without stopping the test, and the returned pointer is still used.
    oxOrvaneUser* AddUser(int id, const wxString& name)
    {
        auto* user = new oxOrvaneUser(users->GetSidePane()->GetGrid());
        user->SetUserName(name);
        user->SetID(static_cast<unsigned>(id));
        EXPECT_TRUE(g_UserPool->Add(user));
        return user;
    }
    oxOrvaneGroup* AddGroup(int id, const wxString& name)
    {
        auto* group = new oxOrvaneGroup(name, groups->GetSidePane()->GetGrid());
        group->SetID(static_cast<unsigned>(id));
        EXPECT_TRUE(g_GroupPool->Add(group, true));
        return group;
    }
    // Builds a menu event with the list as its source and runs it through the list's own handler
    // synchronously, so the command's messages are already recorded when Command returns.
    static void Command(oxFilterList* list, int id)
    {
        wxCommandEvent event(wxEVT_MENU, id);
        event.SetEventObject(list);
        list->GetEventHandler()->ProcessEvent(event);
    }

    std::unique_ptr<oxDeviceLinks> links;
    // dock and viewFrame are members whose addresses the lists and view keep; being members, they
    // outlive the frame, which TearDown deletes before the fixture itself is destroyed.
    oxAuiManager dock;
    NullFrame viewFrame;
    wxFrame* frame = nullptr;
    QuietGroupList* groups = nullptr;
    QuietUserList* users = nullptr;
    oxDeviceDataView* view = nullptr;

private:
    oxListDeviceLink* m_PreviousLink = nullptr;
};

TEST_F(DeviceLinksTest, EachSidePaneHoldsASettingsPanelWithItsTable)
{
    struct Case
    {
        const char* name;
        oxListSidePane* pane;
        oxBaseChannelList* table;
        int tableId;
    };
    // One row per list kind; each row pairs a pane with its table and the window id that table
    // must carry.
    const Case cases[] = {
        {"group", groups->GetSidePane(), GroupTable(), oxGroupList::ID_CHANNEL_LIST},
        {"user", users->GetSidePane(), UserTable(), oxUserList::ID_CHANNEL_LIST},
        {"device", view->GetSidePane(), DeviceTable(), oxDeviceDataView::ID_CHANNEL_LIST},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ASSERT_NE(c.table, nullptr);
        oxSettingsPanel* settings = c.pane->GetSettingsPanel();
        ASSERT_NE(settings, nullptr);
        EXPECT_EQ(settings->GetParent(), c.pane);
        EXPECT_EQ(settings->GetChannelList(), c.table);
        EXPECT_EQ(c.table->GetId(), c.tableId);
        // New objects are edited in the panel's grid, and the table makes
        // its new targets for that grid too.
        EXPECT_EQ(c.pane->GetGrid(), settings->GetPropertyGrid());
        EXPECT_EQ(c.table->GetPropertyGrid(), settings->GetPropertyGrid());
        EXPECT_TRUE(settings->IsSplit());
    }
    // A second install changes nothing: still one table per pane.
    oxBaseChannelList* before = UserTable();
    // Installing again over the same lists must neither build a new table nor change the global
    // link.
    links->Install(groups, users, view);
    EXPECT_EQ(UserTable(), before);
    EXPECT_EQ(oxGetListDeviceLink(), links->GetListDeviceLink());
}

TEST_F(DeviceLinksTest, ListSelectionReachesTheRealTables)
{
    oxOrvaneUser* anna = AddUser(1, "Anna");
    oxOrvaneUser* ben = AddUser(2, "Ben");
    oxOrvaneGroup* stage = AddGroup(10, "Stage");

    // Both users are selected together to show the table holds several objects at once; the group
    // table must not pick up a user.
    anna->SetSelected(true, true);
    ben->SetSelected(true, true);
    stage->SetSelected(true, true);
    EXPECT_TRUE(Holds(UserTable(), anna));
    EXPECT_TRUE(Holds(UserTable(), ben));
    EXPECT_TRUE(Holds(GroupTable(), stage));
    EXPECT_FALSE(Holds(GroupTable(), anna));

    // Deselecting one user removes only that user's row source, leaving the other in place.
    ben->SetSelected(false, true);
    EXPECT_TRUE(Holds(UserTable(), anna));
    EXPECT_FALSE(Holds(UserTable(), ben));

    // A selected user leaving the pool leaves the table before it is gone.
    g_UserPool->Remove(anna, true, false, true);
    EXPECT_TRUE(UserTable()->GetObjects().empty());
}

TEST_F(DeviceLinksTest, HidingAListsSidePaneDropsItsSelection)
{
    oxOrvaneUser* anna = AddUser(1, "Anna");
    anna->SetSelected(true, true);
    ASSERT_TRUE(Holds(UserTable(), anna));

    // Hiding both clears the object's selected flag and empties the table, so a hidden pane never
    // shows stale objects.
    users->GetSidePane()->Show(false);
    EXPECT_FALSE(anna->IsSelected());
    EXPECT_TRUE(UserTable()->GetObjects().empty());

    // Showing it again brings the settings panel back with it.
    users->GetSidePane()->Show(true);
    EXPECT_TRUE(users->GetSidePane()->GetSettingsPanel()->IsShown());
}

TEST_F(DeviceLinksTest, UserCommandsReachTheDevicesThatRunTheUser)
{
    bxtest::LinkedDevice desk;
    // Gives the device one slot, index 0, which the user's device entry below refers to.
    desk.ReportOneSlot();
    oxOrvaneUser* anna = AddUser(1, "Anna");
    AddUser(2, "Ben"); // runs nowhere: nothing is sent for him
    anna->AddDevice(new oxOrvaneDeviceWithIndex(desk.device, 0));
    anna->SetSelected(true, true);
    // Messages from setup are cleared so the checks below see only what the command sends.
    desk.sent.clear();

    Command(users, oxUserList::ID_MUTE);
    const std::vector<std::uint32_t> muted = desk.Addresses(2);
    ASSERT_FALSE(muted.empty());
    // Each address, taken relative to the channel base, must fall on the mic-state field of some
    // channel, so the mute sends nothing but mic-state writes.
    for (std::uint32_t address : muted)
        EXPECT_EQ((address - DMP_ADDR_CHANNEL_BASE) % DMP_CHANNEL_STRIDE, DMP_CHANNEL_MIC_STATE) << address;
    EXPECT_NE(std::find(muted.begin(), muted.end(), oxChannelAddress(32, DMP_CHANNEL_MIC_STATE)), muted.end());

    desk.sent.clear();
    Command(users, oxUserList::ID_TEST_MESSAGE);
    const std::vector<oxDmpRequest> sets = desk.Sets();
    // Exactly one write, to the text-message field of the user slot: the message goes to the user,
    // not per channel.
    ASSERT_EQ(sets.size(), 1u);
    EXPECT_EQ(sets[0].address, DMP_ADDR_USER_SLOT_BASE + DMP_SLOT_TEXT_MESSAGE);
    const std::vector<std::uint8_t>& data = sets[0].data;
    // std::end("hello") - 1 drops the literal's trailing '\0', so the search looks for the five
    // letters only, wherever they sit in the payload.
    EXPECT_NE(std::search(data.begin(), data.end(), std::begin("hello"), std::end("hello") - 1), data.end());

    // The user's device list is read through the link.
    const auto entries = links->GetListDeviceLink()->GetUserDevices(anna);
    // One entry, pairing the device with slot 0, exactly as AddDevice set it up above.
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].first, desk.device);
    EXPECT_EQ(entries[0].second, 0);
}

TEST_F(DeviceLinksTest, GroupMuteReachesOnlyTheChannelOnTheGroup)
{
    bxtest::LinkedDevice onGroup(0x7F000002), elsewhere(0x7F000003);
    onGroup.ReportOneSlot();
    elsewhere.ReportOneSlot();
    oxOrvaneGroup* stage = AddGroup(12, "Stage");
    // Channel 5 of the first device targets the group; the other targets a
    // user with the same number, which is no group channel.
    oxOrvaneChannel* five = oxGetChannel(onGroup.device->GetChannels(), 4);
    oxOrvaneChannel* userChannel = oxGetChannel(elsewhere.device->GetChannels(), 4);
    ASSERT_NE(five, nullptr);
    ASSERT_NE(userChannel, nullptr);
    // Both channels get the group's id 12; only Is_User tells them apart, so the test shows the
    // mute filters on target kind, not on id alone.
    five->m_ID = 12;
    userChannel->m_ID = 12;
    userChannel->Is_User = 1;
    // The devices are not in the pool: the pool would delete them.
    g_DevicePool->Add(onGroup.device, false);
    g_DevicePool->Add(elsewhere.device, false);
    stage->SetSelected(true, true);
    onGroup.sent.clear();
    elsewhere.sent.clear();

    Command(groups, oxGroupList::ID_MUTE);
    EXPECT_EQ(onGroup.Addresses(2), std::vector<std::uint32_t>{oxChannelAddress(5, DMP_CHANNEL_MIC_STATE)});
    EXPECT_TRUE(elsewhere.Addresses(2).empty());

    // Both devices leave the pool before the test ends, so the pool holds no pointer to them once
    // the LinkedDevice objects are destroyed.
    g_DevicePool->Remove(onGroup.device, false);
    g_DevicePool->Remove(elsewhere.device, false);
}

TEST_F(DeviceLinksTest, UserMicReportRecoloursTheSelectedUsersRow)
{
    oxOrvaneUser* anna = AddUser(1, "Anna");
    anna->SetSelected(true, true);
    oxUserChannelList* table = UserTable();
    // At least four rows are needed because row 3 is read below.
    ASSERT_GE(table->GetItemCount(), 4);
    const wxColour grey(150, 150, 150);
    EXPECT_EQ(table->GetItemTextColour(3), grey);

    struct Case
    {
        uint8_t mic;
        uint8_t block;
        wxColour colour;
    };
    // Open mic with no block is mid green, open mic with the block flag is bright green, closed
    // mic returns to grey; the last case also shows the colour is reset and not just set.
    const Case cases[] = {
        {1, 0, wxColour(0, 180, 0)},
        {1, 1, wxColour(0, 255, 0)},
        {0, 0, grey},
    };
    for (const Case& c : cases)
    {
        // The channel found with number 3 is the one shown in row 3, and the notification carries
        // the same 3.
        oxOrvaneChannel* channel = anna->FindChannel(3);
        ASSERT_NE(channel, nullptr);
        channel->m_MicState = c.mic;
        channel->m_BlockFlag = c.block;
        anna->Notify(bxNotification(oxEVT_CHANNEL_MIC_STATE_CHANGED, channel, 3));
        EXPECT_EQ(table->GetItemTextColour(3), c.colour) << int(c.mic) << "/" << int(c.block);
    }
}

TEST_F(DeviceLinksTest, GroupTableFollowsItsTalkersReportsAndStates)
{
    oxOrvaneGroup* stage = AddGroup(12, "Stage");
    oxOrvaneUser* anna = AddUser(1, "Anna");
    oxOrvaneChannel* onStage = anna->FindChannel(2);
    ASSERT_NE(onStage, nullptr);
    onStage->m_ID = 12;
    onStage->Is_User = 0;
    // The main window makes the group list an observer of every user.
    anna->AddEventHandler(groups);
    stage->SetSelected(true, true);
    oxGroupChannelList* table = GroupTable();
    // One row, for the only user whose channel targets group 12.
    ASSERT_EQ(table->GetItemCount(), 1);
    ASSERT_EQ(table->GetRowUser(0), anna);
    const wxColour grey(150, 150, 150);
    EXPECT_EQ(table->GetItemTextColour(0), grey);

    // The user reports talking to the group: the group list recolours the
    // user's row; a report for a group that is not selected changes nothing.
    onStage->m_MicState = 1;
    anna->Notify(bxNotification(oxEVT_CHANNEL_MIC_STATE_CHANGED, stage, 2));
    EXPECT_EQ(table->GetItemTextColour(0), wxColour(0, 180, 0));
    onStage->m_MicState = 0;
    stage->SetSelected(false, true);
    anna->Notify(bxNotification(oxEVT_CHANNEL_MIC_STATE_CHANGED, stage, 2));
    stage->SetSelected(true, true);
    ASSERT_EQ(table->GetItemCount(), 1);
    EXPECT_EQ(table->GetItemTextColour(0), grey);

    // A change of the user's state reaches the row's picture.
    bxtest::LinkedDevice desk;
    desk.ReportOneSlot();
    desk.device->SetStatus(1);
    anna->AddDevice(new oxOrvaneDeviceWithIndex(desk.device, 0));
    // The image is cleared first, so a valid picture afterwards can only have come from the
    // property-changed event below.
    table->SetItemImage(0, -1);
    wxCommandEvent modified(bxEVT_PROPERTY_CHANGED);
    modified.SetEventObject(anna);
    groups->GetEventHandler()->ProcessEvent(modified);
    wxListItem item;
    item.SetId(0);
    item.SetMask(wxLIST_MASK_IMAGE);
    ASSERT_TRUE(table->GetItem(item));
    EXPECT_EQ(item.GetImage(), oxUserStatusPicture(anna->GetStatus()));
    EXPECT_GE(item.GetImage(), 0);
    // Undoes the device entry and handler added in this test before desk and the lists go away.
    oxRemoveUserDeviceEntries(anna, desk.device, -1);
    anna->RemoveEventHandler(groups);
}

TEST_F(DeviceLinksTest, DeviceMicReportReachesTheUsersRowAndTable)
{
    // Slot 0 of the device runs user 7; its channel 5 reports an open mic.
    oxOrvaneUser* talker = AddUser(7, "Talker");
    oxOrvaneChannel* userChannel = talker->FindChannel(4);
    ASSERT_NE(userChannel, nullptr);
    userChannel->m_ID = 12;
    userChannel->Is_User = 0;
    talker->SetSelected(true, true);
    bxtest::LinkedDevice desk;
    desk.ReportOneSlot();
    // The device is added to the pool and pending events are run, so the link has set up its
    // observers before the report is sent.
    desk.device->m_User.SetUser(7 + 256, 0);
    oxOrvaneChannel* deviceChannel = oxGetChannel(desk.device->GetChannels(), 4);
    ASSERT_NE(deviceChannel, nullptr);
    deviceChannel->m_ID = 12;
    g_DevicePool->Add(desk.device, true);
    wxTheApp->ProcessPendingEvents();

    // The report travels from device to user by queued events, so each check runs only after
    // ProcessPendingEvents.
    deviceChannel->m_MicState = 1;
    desk.device->Notify(bxNotification(oxEVT_CHANNEL_MIC_STATE_CHANGED, deviceChannel, 5));
    wxTheApp->ProcessPendingEvents();
    EXPECT_TRUE(userChannel->IsMicOn());
    EXPECT_EQ(UserTable()->GetItemTextColour(4), wxColour(0, 180, 0));

    deviceChannel->m_MicState = 0;
    desk.device->Notify(bxNotification(oxEVT_CHANNEL_MIC_STATE_CHANGED, deviceChannel, 5));
    wxTheApp->ProcessPendingEvents();
    EXPECT_FALSE(userChannel->IsMicOn());
    EXPECT_EQ(UserTable()->GetItemTextColour(4), wxColour(150, 150, 150));
    g_DevicePool->Remove(desk.device, true);
    wxTheApp->ProcessPendingEvents();
}

TEST_F(DeviceLinksTest, DeviceSelectionReachesTheDeviceTable)
{
    bxtest::LinkedDevice desk;
    desk.ReportOneSlot();
    // Selection reaches the device table through queued events, hence the ProcessPendingEvents
    // before each check.
    g_DevicePool->Add(desk.device, true);
    desk.device->SetSelected(true, true);
    wxTheApp->ProcessPendingEvents();
    EXPECT_TRUE(Holds(DeviceTable(), desk.device));
    desk.device->SetSelected(false, true);
    wxTheApp->ProcessPendingEvents();
    EXPECT_FALSE(Holds(DeviceTable(), desk.device));
    g_DevicePool->Remove(desk.device, true);
}

TEST_F(DeviceLinksTest, ViewLinkPassesThroughToTheDevice)
{
    bxtest::LinkedDevice desk;
    desk.ReportOneSlot();
    oxDeviceViewLink* link = links->GetDeviceViewLink();

    EXPECT_EQ(link->GetChannels(desk.device), &desk.device->GetChannels());
    EXPECT_EQ(link->GetComponent(desk.device), desk.device->GetComponent());
    // One slot code, matching the single slot that ReportOneSlot gave the device.
    EXPECT_EQ(link->GetSlotCodes(desk.device).size(), 1u);
    EXPECT_EQ(link->MicStateEvent(), oxEVT_CHANNEL_MIC_STATE_CHANGED);
    EXPECT_EQ(link->BlockFlagEvent(), oxEVT_BLOCK_FLAG_CHANGED);
    EXPECT_EQ(link->ChannelChangedEvent(), oxEVT_CHANNEL_CHANGED);
    EXPECT_EQ(link->RefreshAllEvent(), oxEVT_DEVICE_REFRESH_ALL);

    // Resetting makes every channel's state unknown and asks for them anew.
    oxGetChannel(desk.device->GetChannels(), 0)->m_MicState = 1;
    desk.sent.clear();
    link->ResetChannelStates(desk.device);
    for (oxOrvaneChannel* channel : desk.device->GetChannels())
        EXPECT_FALSE(channel->IsMicStateKnown());
    const std::vector<std::uint32_t> asked = desk.Addresses(1);
    // Index 0 is channel 1, so the reset must ask for channel 1's mic state among its requests.
    EXPECT_NE(std::find(asked.begin(), asked.end(), oxChannelAddress(1, DMP_CHANNEL_MIC_STATE)), asked.end());

    desk.sent.clear();
    link->SendIdentify(desk.device);
    EXPECT_FALSE(desk.Addresses(2).empty());

    // Objects that are no device reach nothing and read as empty.
    oxOrvaneUser stranger;
    EXPECT_EQ(link->GetChannels(&stranger), nullptr);
    EXPECT_TRUE(link->GetSlotCodes(&stranger).empty());
    EXPECT_EQ(link->GetStatus(&stranger), 0);
    EXPECT_EQ(links->GetListDeviceLink()->FindChannelNumberForGroup(&stranger, nullptr), -1);
    link->SetMicOff(&stranger, 0, -1);
    link->LeaveSession(desk.device); // no connection: nothing to leave
    link->DeleteAllComponents();
}

} // namespace
