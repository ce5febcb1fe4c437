// What the device view does without its window: relaying a device's mic
// and block reports to users and groups, removing the lost devices, and
// choosing and counting the devices a Sync works on.
#include "common/deviceviewlogic.h"
#include "common/orvaneobjects/orvanegroup.h"
#include "common/orvaneobjects/orvaneuser.h"
#include "library/object/pool.h"
#include "tests/common/orvaneobjects/globalpools.h"
#include "tests/support/eventrecorder.h"
#include "tests/support/scriptedprompt.h"

#include <gtest/gtest.h>

#include <set>

namespace
{

// Each is a newly registered event type that matches no other, so a recorded event's type shows
// whether the mic relay or the block relay sent it.
const wxEventType kMicEvent = wxNewEventType();
const wxEventType kBlockEvent = wxNewEventType();

// Sets up users 7 and 8 and groups 12 and 13 in the global pools, plus a separate pool of device
// channels; both users forward the events they send to one recorder.
class RelayTest : public bxtest::GlobalPoolsTest
{
protected:
    void SetUp() override
    {
        // The device channels are created here and deleted in TearDown, so each test starts with
        // fresh channels.
        oxCreateChannels(deviceChannels);
        user7 = AddUser(7);
        user8 = AddUser(8);
        group12 = AddGroup(12);
        AddGroup(13);
        // The recorder is a fixture member, so TearDown takes it off both users again before the
        // fixture goes away.
        user7->AddEventHandler(&recorder);
        user8->AddEventHandler(&recorder);
    }
    void TearDown() override
    {
        user7->RemoveEventHandler(&recorder);
        user8->RemoveEventHandler(&recorder);
        oxDeleteChannels(deviceChannels);
    }
    oxOrvaneUser* AddUser(int id)
    {
        auto* user = new oxOrvaneUser(nullptr);
        user->SetID(static_cast<unsigned>(id));
        EXPECT_TRUE(g_UserPool->Add(user));
        return user;
    }
    oxOrvaneGroup* AddGroup(int id)
    {
        auto* group = new oxOrvaneGroup(wxString::Format("G%d", id));
        group->SetID(static_cast<unsigned>(id));
        EXPECT_TRUE(g_GroupPool->Add(group));
        return group;
    }
    // Channel numbers are 1-based and indexes are 0-based: DeviceChannel(5) is index 4 of the
    // pool.
    oxOrvaneChannel& DeviceChannel(int number) { return *oxGetChannel(deviceChannels, number - 1); }

    oxChannelPool deviceChannels;
    bxtest::EventRecorder recorder;
    oxOrvaneUser* user7 = nullptr;
    oxOrvaneUser* user8 = nullptr;
    oxOrvaneGroup* group12 = nullptr;
};

TEST_F(RelayTest, MicReportReachesTheFirstSlotUserAndTheTargetedGroup)
{
    oxOrvaneChannel& channel = DeviceChannel(5);
    channel.m_ID = 12;
    channel.Is_User = 0;
    channel.m_MicState = 1;

    // The slot code 7 + 256 names user 7. The report for device channel 5 lands on the user's
    // channel index 4, and the event carries that same 4 as its integer.
    EXPECT_EQ(oxRelayChannelState(7 + 256, 5, channel, g_UserPool, g_GroupPool, kMicEvent), user7);
    EXPECT_TRUE(user7->FindChannel(4)->IsMicOn());
    EXPECT_FALSE(user7->FindChannel(3)->IsMicOn());
    EXPECT_TRUE(group12->GetMicActive());
    ASSERT_EQ(recorder.events.size(), 1u);
    EXPECT_EQ(recorder.events[0].type, kMicEvent);
    EXPECT_EQ(recorder.events[0].sender, static_cast<wxObject*>(user7));
    EXPECT_EQ(recorder.events[0].clientData, group12);
    EXPECT_EQ(recorder.events[0].integer, 4);
}

// The reported state and what user channel and group end up with.
struct MicCase
{
    uint8_t reported;
    bool expectOn;
};

// The same relay fixture, run once for each reported mic state.
class MicStateTest : public RelayTest, public testing::WithParamInterface<MicCase>
{
};

TEST_P(MicStateTest, OnlyAReportedOpenMicCountsAsOn)
{
    // Start from "on" so that every case has to set the state.
    user7->SetChannelMicState(4, true);
    group12->SetMicActive(true);
    oxOrvaneChannel& channel = DeviceChannel(5);
    channel.m_ID = 12;
    channel.m_MicState = GetParam().reported;
    // 263 is 7 + 256, so the report goes to user 7.
    oxRelayChannelState(263, 5, channel, g_UserPool, g_GroupPool, kMicEvent);
    EXPECT_EQ(user7->FindChannel(4)->IsMicOn(), GetParam().expectOn);
    EXPECT_EQ(group12->GetMicActive(), GetParam().expectOn);
}

// Any nonzero report except oxMIC_STATE_UNKNOWN counts as on, as the cases 1, 2 and 254 show; 0
// and the unknown state count as off.
INSTANTIATE_TEST_SUITE_P(States, MicStateTest,
                         testing::Values(MicCase{0, false}, MicCase{1, true}, MicCase{2, true},
                                         MicCase{254, true}, MicCase{oxMIC_STATE_UNKNOWN, false}));

TEST_F(RelayTest, MicReportWithoutSlotUserOrTargetTouchesOnlyWhatItNames)
{
    oxOrvaneChannel& channel = DeviceChannel(2);
    channel.m_ID = 12;
    channel.m_MicState = 1;
    // Slot empty (0), unset (-1) or naming a user that is not there.
    for (int code : {0, -1, 999 + 256})
        EXPECT_EQ(oxRelayChannelState(code, 2, channel, g_UserPool, g_GroupPool, kMicEvent), nullptr);
    // The targeted group is still set even though no user took the report, and without a user no
    // event is sent.
    EXPECT_TRUE(group12->GetMicActive());
    EXPECT_TRUE(recorder.events.empty());

    // A channel to a user, or without target, sets no group.
    group12->SetMicActive(false);
    // With Is_User set, m_ID names a user rather than a group, so no group is touched; the next
    // call does the same with no target at all (m_ID is -1).
    channel.Is_User = 1;
    oxRelayChannelState(263, 2, channel, g_UserPool, g_GroupPool, kMicEvent);
    channel.Is_User = 0;
    channel.m_ID = -1;
    oxRelayChannelState(263, 2, channel, g_UserPool, g_GroupPool, kMicEvent);
    EXPECT_FALSE(group12->GetMicActive());
    // Each call still sends one event from user 7, with no group attached.
    ASSERT_EQ(recorder.events.size(), 2u);
    EXPECT_EQ(recorder.events[0].clientData, nullptr);
    EXPECT_EQ(recorder.events[1].clientData, nullptr);
}

TEST_F(RelayTest, MicReportGoesToTheLastGroupWithTheId)
{
    // Two groups can carry one ID for a moment while the pool is edited.
    oxOrvaneGroup* later = AddGroup(14);
    // With the unique flag cleared, the second group can be given ID 12.
    later->m_ID.SetFlag(bxPROPERTY_UNIQUE, false);
    later->m_ID.SetValue(12);
    oxOrvaneChannel& channel = DeviceChannel(1);
    channel.m_ID = 12;
    channel.m_MicState = 1;
    // Slot code 0 names no user, so only the group lookup is tested: the group added later wins.
    oxRelayChannelState(0, 1, channel, g_UserPool, g_GroupPool, kMicEvent);
    EXPECT_TRUE(later->GetMicActive());
    EXPECT_FALSE(group12->GetMicActive());
}

TEST_F(RelayTest, BlockFlagWithEmptyFirstSlotSetsTheGroupsOfTheDeviceChannels)
{
    DeviceChannel(1).m_ID = 12;
    DeviceChannel(1).m_BlockFlag = 1;
    DeviceChannel(2).m_ID = 13;
    DeviceChannel(2).m_BlockFlag = 0;
    oxOrvaneGroup* group13 = oxFindLastGroupById(g_GroupPool, 13);
    // Group 13 starts set, so the test can see the relay clear it from its channel's zero block
    // flag.
    group13->SetStateFlag(true);
    // A leading slot naming nobody is skipped; the empty slot then counts.
    oxRelayBlockFlag({-1, 500 + 256, 0, 7 + 256}, deviceChannels, true, g_UserPool, g_GroupPool, kBlockEvent);
    // The slots -1 and 500 + 256 (a user that does not exist) are passed over; the empty slot 0
    // makes the device's own channels count; user 7 after it is never reached, since no event is
    // recorded.
    EXPECT_TRUE(group12->GetStateFlag());
    EXPECT_FALSE(group13->GetStateFlag());
    EXPECT_TRUE(recorder.events.empty());
}

TEST_F(RelayTest, BlockFlagWithAUserSlotAnnouncesForTheUserAndEachGroupChannel)
{
    // User 8's channels decide the result: index 0 targets group 12 with its block flag set, index
    // 3 targets a user, and index 5 targets group 13.
    user8->FindChannel(0)->m_ID = 12;
    user8->FindChannel(0)->m_BlockFlag = 1;
    user8->FindChannel(3)->m_ID = 7 + 0; // a user channel: no group
    user8->FindChannel(3)->Is_User = 1;
    user8->FindChannel(5)->m_ID = 13;
    // The device's own channels are not looked at.
    DeviceChannel(1).m_ID = 12;
    // The first slot that names a user who is present (8) is the one used; user 7 after it sends
    // nothing, since every event checked below comes from user 8.
    oxRelayBlockFlag({-1, 8 + 256, 7 + 256}, deviceChannels, true, g_UserPool, g_GroupPool, kBlockEvent);

    EXPECT_TRUE(group12->GetStateFlag());
    // Group 13 is not set, even though its channel gets an event, because channel 5's block flag
    // was never set here.
    EXPECT_FALSE(oxFindLastGroupById(g_GroupPool, 13)->GetStateFlag());
    // One event for the user itself, with no group, then one for each group channel in channel
    // order; the user channel at index 3 adds none.
    ASSERT_EQ(recorder.events.size(), 3u);
    for (const auto& e : recorder.events)
    {
        EXPECT_EQ(e.sender, static_cast<wxObject*>(user8));
        EXPECT_EQ(e.type, kBlockEvent);
        EXPECT_EQ(e.integer, 1);
    }
    EXPECT_EQ(recorder.events[0].clientData, nullptr);
    EXPECT_EQ(recorder.events[1].clientData, group12);
    EXPECT_EQ(recorder.events[2].clientData, oxFindLastGroupById(g_GroupPool, 13));
}

TEST_F(RelayTest, BlockFlagWithoutSlotsDoesNothing)
{
    DeviceChannel(1).m_ID = 12;
    DeviceChannel(1).m_BlockFlag = 1;
    // With no slots at all, even a flagged device channel sets nothing.
    oxRelayBlockFlag({}, deviceChannels, true, g_UserPool, g_GroupPool, kBlockEvent);
    EXPECT_FALSE(group12->GetStateFlag());
    EXPECT_TRUE(recorder.events.empty());
}

// ---------------------------------------------------------------------------
// Remove Lost Devices

// A stand-in device: a group whose ID is its status (0 disconnected,
// 1 connected, 2 lost).
oxOrvaneGroup* AddDevice(bxPool& pool, int status)
{
    auto* device = new oxOrvaneGroup(wxString::Format("status %d", status));
    device->m_ID.SetFlag(bxPROPERTY_UNIQUE, false);
    device->m_ID.SetValue(static_cast<unsigned>(status));
    pool.Add(device);
    return device;
}

int StatusOf(bxObjectWithProperties* device)
{
    // Valid only for objects made by AddDevice, since it casts without checking.
    return static_cast<int>(static_cast<oxOrvaneGroup*>(device)->GetID());
}

TEST(RemoveLostDevicesTest, RemovesExactlyTheLostOnesInOneBulkChange)
{
    bxtest::ScopedGlobalPools pools;
    bxPool devices(100);
    // Three of the six are lost (status 2), spread among the others so the order of the ones left
    // can be checked.
    for (int status : {1, 2, 0, 2, 1, 2})
        AddDevice(devices, status);
    for (bxObjectWithProperties* d : *devices.GetList())
        d->SetSelected(true, false);
    bxtest::EventRecorder poolEvents;
    devices.AddEventHandler(&poolEvents);
    std::vector<int> leftSession;
    std::vector<bool> selectedWhenLeaving;

    // The first lambda decides which devices are lost; the second is called once for each device
    // removed.
    const int removed = oxRemoveLostDevices(
        &devices, [](bxObjectWithProperties* d) { return StatusOf(d) == 2; },
        [&](bxObjectWithProperties* d) {
            leftSession.push_back(StatusOf(d));
            selectedWhenLeaving.push_back(d->IsSelected());
        });

    EXPECT_EQ(removed, 3);
    EXPECT_EQ(leftSession, (std::vector<int>{2, 2, 2}));
    std::vector<int> left;
    for (bxObjectWithProperties* d : *devices.GetList())
        left.push_back(StatusOf(d));
    // The devices that are kept stay in their original order.
    EXPECT_EQ(left, (std::vector<int>{1, 0, 1}));
    std::vector<int> codes;
    for (const auto& e : poolEvents.events)
        codes.push_back(e.integer);
    // All removals fall inside a single BEGIN_UPDATE/END_UPDATE pair, not one update per device.
    EXPECT_EQ(codes, (std::vector<int>{bxPOOL_BEGIN_UPDATE, bxPOOL_OBJECT_REMOVED, bxPOOL_OBJECT_REMOVED,
                                       bxPOOL_OBJECT_REMOVED, bxPOOL_END_UPDATE}));
    devices.RemoveEventHandler(&poolEvents);
    devices.Clear(false, true);
}

TEST(RemoveLostDevicesTest, NoLostDeviceMeansNoBulkChange)
{
    bxtest::ScopedGlobalPools pools;
    bxPool devices(10);
    AddDevice(devices, 1);
    bxtest::EventRecorder poolEvents;
    devices.AddEventHandler(&poolEvents);
    EXPECT_EQ(oxRemoveLostDevices(&devices, [](bxObjectWithProperties*) { return false; }, {}), 0);
    // When nothing is lost, not even the BEGIN/END bracket is sent.
    EXPECT_TRUE(poolEvents.events.empty());
    devices.RemoveEventHandler(&poolEvents);
    devices.Clear(false, true);
}

// ---------------------------------------------------------------------------
// Sync

struct ChooseCase
{
    // How many of the three objects are selected (always the first ones), the scripted answer to
    // the prompt, how many devices should be chosen, and whether the prompt should appear.
    int selectedCount;
    int answer;
    size_t expectCount;
    bool expectAsked;
};

class ChooseSyncTest : public testing::TestWithParam<ChooseCase>
{
};

TEST_P(ChooseSyncTest, AsksOnlyWithoutSelectionAndTakesAllOnlyOnYes)
{
    const ChooseCase c = GetParam();
    bxtest::ScriptedPrompt prompt(wxNO);
    prompt.Answer(c.answer);
    bxObjectWithProperties a, b, d;
    const bxObjectWithPropertiesPool all = {&a, &b, &d};
    // Takes the first selectedCount objects of all as the selection.
    const bxObjectWithPropertiesPool selected(all.begin(), all.begin() + c.selectedCount);
    const auto chosen = oxChooseSyncDevices(selected, all);
    EXPECT_EQ(chosen.size(), c.expectCount);
    ASSERT_EQ(prompt.shown.size(), c.expectAsked ? 1u : 0u);
    if (c.expectAsked)
    {
        EXPECT_EQ(prompt.shown[0].message, "Sync All?");
        EXPECT_EQ(prompt.shown[0].caption, "No device selected");
        EXPECT_TRUE(prompt.shown[0].style & wxYES_NO);
        EXPECT_TRUE(prompt.shown[0].style & wxNO_DEFAULT);
    }
}

// With no selection, only Yes takes all three, while No and Cancel give none; a selection of two
// is returned as it is without asking.
INSTANTIATE_TEST_SUITE_P(Cases, ChooseSyncTest,
                         testing::Values(ChooseCase{0, wxYES, 3, true}, ChooseCase{0, wxNO, 0, true},
                                         ChooseCase{0, wxCANCEL, 0, true}, ChooseCase{2, wxNO, 2, false}));

TEST(SyncDevicesTest, SyncsOnlyConnectedDevicesAndCountsEveryDevice)
{
    bxtest::ScopedGlobalPools pools;
    bxPool devices(10);
    for (int status : {1, 2, 1})
        AddDevice(devices, status);
    std::vector<wxString> texts;
    std::vector<bxObjectWithProperties*> synced;
    // The lambdas are, in order: whether a device is connected, the sync of one device, and the
    // progress text.
    const int count = oxSyncDevices(
        *devices.GetList(), [](bxObjectWithProperties* d) { return StatusOf(d) == 1; },
        [&](bxObjectWithProperties* d) { synced.push_back(d); },
        [&](const wxString& text) { texts.push_back(text); });
    // The return counts only the two connected devices that were synced; the lost device in the
    // middle is skipped.
    EXPECT_EQ(count, 2);
    EXPECT_EQ(synced, (std::vector<bxObjectWithProperties*>{(*devices.GetList())[0], (*devices.GetList())[2]}));
    // Four texts for three devices: "1 of 3" appears twice, then 2 and 3; the total counts the
    // lost device too.
    EXPECT_EQ(texts, (std::vector<wxString>{"Syncing Device 1 of 3", "Syncing Device 1 of 3",
                                            "Syncing Device 2 of 3", "Syncing Device 3 of 3"}));
    devices.Clear(false, true);
}

} // namespace
