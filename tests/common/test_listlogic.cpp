// The window-free half of the group and user lists: the copies a wizard's
// object turns into, the pool's XML in and out, and where live commands go.
#include "common/listlogic.h"
#include "common/orvaneobjects/orvanegroup.h"
#include "common/orvaneobjects/orvaneuser.h"
#include "common/userwizard.h"
#include "library/object/pool.h"
#include "tests/common/orvaneobjects/globalpools.h"

#include <gtest/gtest.h>
#include <wx/sstream.h>
#include <wx/xml/xml.h>

#include <map>
#include <tuple>
#include <vector>

namespace
{

using bxtest::GlobalPoolsTest;

// The user is made with a null parent. A refused add is recorded as a test failure rather than
// ending the test, and the pointer is returned either way.
oxOrvaneUser* AddUser(bxPool* pool, int id, const wxString& name)
{
    auto* user = new oxOrvaneUser(nullptr);
    user->SetUserName(name);
    user->SetID(static_cast<unsigned>(id));
    EXPECT_TRUE(pool->Add(user));
    return user;
}

// Same as the user helper: a failed add shows up as a failed expectation, and the group pointer is
// still returned.
oxOrvaneGroup* AddGroup(bxPool* pool, int id, const wxString& name)
{
    auto* group = new oxOrvaneGroup(name);
    group->SetID(static_cast<unsigned>(id));
    EXPECT_TRUE(pool->Add(group));
    return group;
}

// Collects (ID, name) pairs in pool order and skips any object that is not a user, so comparing
// two results checks both content and order.
std::vector<std::pair<unsigned, wxString>> UsersOf(bxPool* pool)
{
    std::vector<std::pair<unsigned, wxString>> result;
    for (bxObjectWithProperties* o : *pool->GetList())
        if (auto* user = dynamic_cast<oxOrvaneUser*>(o))
            result.emplace_back(user->GetID(), user->GetUserName());
    return result;
}

// The group counterpart of UsersOf, used to check both IDs and order after adds and XML loads.
std::vector<std::pair<unsigned, wxString>> GroupsOf(bxPool* pool)
{
    std::vector<std::pair<unsigned, wxString>> result;
    for (bxObjectWithProperties* o : *pool->GetList())
        if (auto* group = dynamic_cast<oxOrvaneGroup*>(o))
            result.emplace_back(group->GetID(), group->GetGroupName());
    return result;
}

// ---------------------------------------------------------------------------
// Adding a wizard's object, alone or as numbered copies

using AddUsersTest = GlobalPoolsTest;

// Worked: 22 is taken and the wizard asks for 21. Copy 1 keeps 21 because it is free. Copy 2 would
// get 22, which is taken, so it steps to 23, and copy 3 gets 24. The wizard object itself never
// enters the pool.
TEST_F(AddUsersTest, CopiesStepPastTakenIdsKeepRemoteSwitchesAndDropTheWizardObject)
{
    AddUser(g_UserPool, 22, "Taken");
    auto* wizardUser = new oxOrvaneUser(nullptr);
    wizardUser->SetUserName("Stage");
    wizardUser->SetID(21);
    wizardUser->SetRemoteEnable(true);
    wizardUser->SetRemoteDisable(true);
    wizardUser->FindChannel(2)->m_ID = 7;

    // The factory is called with the copy number, which starts at 1, as the names "Stage 1" to
    // "Stage 3" show.
    const auto added = oxAddWizardObjects(g_UserPool, wizardUser, 3, [wizardUser](int number) {
        return oxOrvaneUserWizard::MakeCopy(*wizardUser, number, nullptr);
    });

    ASSERT_EQ(added.size(), 3u);
    const std::vector<std::pair<unsigned, wxString>> expected = {
        {22, "Taken"}, {21, "Stage 1"}, {23, "Stage 2"}, {24, "Stage 3"}};
    EXPECT_EQ(UsersOf(g_UserPool), expected);
    // Every added object is a fresh copy that carries the remote switches and channel 2's ID of 7
    // over from the wizard object.
    for (bxObjectWithProperties* o : added)
    {
        auto* user = static_cast<oxOrvaneUser*>(o);
        EXPECT_NE(user, wizardUser);
        EXPECT_TRUE(user->GetRemoteEnable());
        EXPECT_TRUE(user->GetRemoteDisable());
        EXPECT_EQ(user->FindChannel(2)->m_ID, 7);
    }
}

// With a count of 1, the factory is never called and the wizard object is added as it is.
TEST_F(AddUsersTest, CountOneAddsTheWizardObjectItself)
{
    auto* wizardUser = new oxOrvaneUser(nullptr);
    wizardUser->SetUserName("Solo");
    wizardUser->SetID(5);
    int copiesMade = 0;
    const auto added = oxAddWizardObjects(g_UserPool, wizardUser, 1, [&](int) {
        ++copiesMade;
        return new oxOrvaneUser(nullptr);
    });
    ASSERT_EQ(added.size(), 1u);
    EXPECT_EQ(added[0], wizardUser);
    EXPECT_EQ(copiesMade, 0);
    EXPECT_EQ(g_UserPool->GetCount(), 1u);
}

// A pool with room for 'room' more: what is added and what is made.
struct FullPoolCase
{
    // How many objects the wizard asks for.
    int count;
    // Free slots left in the two-slot pool. It is filled with 2 - room old groups first.
    int room;
    // Objects expected in the returned list and therefore in the pool.
    size_t expectAdded;
    int expectCopiesMade; // the refused copy is made, then deleted
};

class AddToFullPoolTest : public testing::TestWithParam<FullPoolCase>
{
};

// Worked for {5, 1, 1, 2}: one old group leaves one slot. Copy 1 is made and added. Copy 2 is
// made, refused, and adding stops, so made is 2, added is 1 and the pool holds 2.
TEST_P(AddToFullPoolTest, StopsAtTheFirstRefusalAndLeaksNothing)
{
    const FullPoolCase c = GetParam();
    bxtest::ScopedGlobalPools pools;
    // The constructor argument caps how many objects the pool accepts. The loading test below
    // relies on the same cap.
    bxPool small(2);
    // The old groups take IDs 100 and 101, clear of any ID a copy could take.
    for (int i = 0; i < 2 - c.room; ++i)
        AddGroup(&small, 100 + i, "Old");
    auto* wizardGroup = new oxOrvaneGroup("Cue");
    int made = 0;
    const auto added = oxAddWizardObjects(&small, wizardGroup, c.count, [&](int number) {
        ++made;
        return oxMakeGroupCopy(*wizardGroup, number, nullptr);
    });
    EXPECT_EQ(added.size(), c.expectAdded);
    EXPECT_EQ(made, c.expectCopiesMade);
    EXPECT_EQ(small.GetCount(), static_cast<size_t>(2 - c.room) + c.expectAdded);
    // The local pool is emptied before it goes out of scope.
    small.Clear(false, true);
}

// The fields are {count, room, expectAdded, expectCopiesMade}. In {1, 0, 0, 0}, a count of 1 tries
// the wizard object itself and makes no copy. In {3, 0, 0, 1}, the first copy is refused at once.
INSTANTIATE_TEST_SUITE_P(Cases, AddToFullPoolTest,
                         testing::Values(FullPoolCase{1, 0, 0, 0}, FullPoolCase{1, 1, 1, 0},
                                         FullPoolCase{5, 1, 1, 2}, FullPoolCase{3, 0, 0, 1},
                                         FullPoolCase{2, 2, 2, 2}));

using AddGroupsTest = GlobalPoolsTest;

// Worked: 3 is taken and the wizard asks for 2. Copy 1 keeps 2, copy 2 steps past 3 to 4, and copy
// 3 gets 5.
TEST_F(AddGroupsTest, GroupCopiesAreNumberedAndTakeFreeIdsUpward)
{
    AddGroup(g_GroupPool, 3, "Taken");
    auto* wizardGroup = new oxOrvaneGroup("Talkback");
    wizardGroup->SetID(2);
    oxAddWizardObjects(g_GroupPool, wizardGroup, 3,
                       [wizardGroup](int n) { return oxMakeGroupCopy(*wizardGroup, n, nullptr); });
    const std::vector<std::pair<unsigned, wxString>> expected = {
        {3, "Taken"}, {2, "Talkback 1"}, {4, "Talkback 2"}, {5, "Talkback 3"}};
    EXPECT_EQ(GroupsOf(g_GroupPool), expected);
}

// ---------------------------------------------------------------------------
// XML of the pools

using ListXmlTest = GlobalPoolsTest;

// The IDs go in as 9, 1, 5, neither sorted nor reversed, so a saver or loader that reordered by ID
// or reversed the list would fail.
TEST_F(ListXmlTest, SavingWritesPoolOrderAndLoadingKeepsIt)
{
    AddGroup(g_GroupPool, 9, "Zulu");
    AddGroup(g_GroupPool, 1, "Alpha");
    AddGroup(g_GroupPool, 5, "Mike");
    wxXmlNode root(wxXML_ELEMENT_NODE, "Groups");
    // One child element per pooled group is expected, each under the same element name.
    oxSaveListXml(g_GroupPool, &root);

    std::vector<wxString> written;
    for (wxXmlNode* child = root.GetChildren(); child; child = child->GetNext())
        written.push_back(child->GetName());
    EXPECT_EQ(written, (std::vector<wxString>{"Orvane_Group", "Orvane_Group", "Orvane_Group"}));

    const auto before = GroupsOf(g_GroupPool);
    g_GroupPool->Clear(false, true);
    // The loader returns how many groups it put into the pool.
    EXPECT_EQ(oxLoadGroupListXml(&root, g_GroupPool, nullptr), 3);
    EXPECT_EQ(GroupsOf(g_GroupPool), before);

    // A second round trip does not reverse it either.
    wxXmlNode again(wxXML_ELEMENT_NODE, "Groups");
    oxSaveListXml(g_GroupPool, &again);
    g_GroupPool->Clear(false, true);
    oxLoadGroupListXml(&again, g_GroupPool, nullptr);
    EXPECT_EQ(GroupsOf(g_GroupPool), before);
}

// Users go through their own loader on oxOrvaneUser, but the save side is the same oxSaveListXml
// used for groups.
TEST_F(ListXmlTest, UsersRoundTripInPoolOrder)
{
    AddUser(g_UserPool, 30, "Third");
    AddUser(g_UserPool, 10, "First");
    AddUser(g_UserPool, 20, "Second");
    wxXmlNode root(wxXML_ELEMENT_NODE, "Users");
    oxSaveListXml(g_UserPool, &root);
    const auto before = UsersOf(g_UserPool);
    g_UserPool->Clear(false, true);
    oxOrvaneUser::LoadListXml(&root, g_UserPool, nullptr);
    EXPECT_EQ(UsersOf(g_UserPool), before);
}

// The callback given to oxSaveListXml runs between objects. Counting turns makes it remove B only
// on its first call.
TEST_F(ListXmlTest, AnObjectDeletedWhileSavingIsSkipped)
{
    AddGroup(g_GroupPool, 1, "A");
    oxOrvaneGroup* b = AddGroup(g_GroupPool, 2, "B");
    AddGroup(g_GroupPool, 3, "C");
    wxXmlNode root(wxXML_ELEMENT_NODE, "Groups");
    int turns = 0;
    // After C is written, B leaves the pool and is deleted before its turn.
    oxSaveListXml(g_GroupPool, &root, [&] {
        if (++turns == 1)
            g_GroupPool->Remove(b, true, true, true);
    });
    g_GroupPool->Clear(false, true);
    oxLoadGroupListXml(&root, g_GroupPool, nullptr);
    // After the reload, A comes before C, in pool order, whatever order the saver walked them in.
    const std::vector<std::pair<unsigned, wxString>> expected = {{1, "A"}, {3, "C"}};
    EXPECT_EQ(GroupsOf(g_GroupPool), expected);
}

// Of the six children, only the two named exactly Orvane_Group are loaded. The user element, the
// lower-case and plural names, and the text node are skipped, so 2 is returned.
TEST_F(ListXmlTest, GroupLoaderTakesOnlyItsOwnElementName)
{
    const char* xml = "<Groups>"
                      "<Orvane_Group><Generic ID=\"4\" Name=\"Kept\"/></Orvane_Group>"
                      "<Orvane_User><Generic ID=\"6\" Name=\"User\"/></Orvane_User>"
                      "<orvane_group><Generic ID=\"7\" Name=\"Case\"/></orvane_group>"
                      "<Orvane_Groups><Generic ID=\"8\" Name=\"Plural\"/></Orvane_Groups>"
                      "text between"
                      "<Orvane_Group><Generic ID=\"4\" Name=\"Second\"/></Orvane_Group>"
                      "</Groups>";
    wxXmlDocument doc;
    wxStringInputStream stream(xml);
    ASSERT_TRUE(doc.Load(stream));
    EXPECT_EQ(oxLoadGroupListXml(doc.GetRoot(), g_GroupPool, nullptr), 2);
    // The second "4" moves to the next free ID.
    const std::vector<std::pair<unsigned, wxString>> expected = {{4, "Kept"}, {5, "Second"}};
    EXPECT_EQ(GroupsOf(g_GroupPool), expected);
}

// The four groups are written straight to XML with IDs 10 to 13. Loading them into a two-slot pool
// returns 2, so the return value counts groups kept, not elements read.
TEST_F(ListXmlTest, GroupsBeyondThePoolRoomAreNotKept)
{
    bxPool small(2);
    wxXmlNode root(wxXML_ELEMENT_NODE, "Groups");
    for (int i = 0; i < 4; ++i)
    {
        // Stack groups serve only to write their elements and are not pooled.
        oxOrvaneGroup group(wxString::Format("G%d", i));
        group.SetID(static_cast<unsigned>(10 + i));
        group.SaveToXml(&root);
    }
    EXPECT_EQ(oxLoadGroupListXml(&root, &small, nullptr), 2);
    EXPECT_EQ(small.GetCount(), 2u);
    small.Clear(false, true);
}

// ---------------------------------------------------------------------------
// Live commands

// Devices are plain objects here; the link says which channel each has on
// a group and records what it was asked to send.
class RecordingLink : public oxListDeviceLink
{
public:
    // Maps a (device, group) pair to its channel number. A missing pair answers -1, meaning the
    // device does not carry that group.
    std::map<std::pair<bxObjectWithProperties*, const oxOrvaneGroup*>, int> channels;
    // For each user, the (device, slot) pairs it is reached on.
    std::map<oxOrvaneUser*, std::vector<std::pair<bxObjectWithProperties*, int>>> userDevices;
    // Records (device, slot, channel index) for each mute request.
    std::vector<std::tuple<bxObjectWithProperties*, int, int>> micOff;
    // Records (device, slot, text) for each text sent.
    std::vector<std::tuple<bxObjectWithProperties*, int, wxString>> texts;

    int FindChannelNumberForGroup(bxObjectWithProperties* device, const oxOrvaneGroup* group) override
    {
        auto it = channels.find({device, group});
        return it == channels.end() ? -1 : it->second;
    }
    void SetMicOff(bxObjectWithProperties* device, int slot, int channelIndex) override
    {
        micOff.emplace_back(device, slot, channelIndex);
    }
    void SendText(bxObjectWithProperties* device, int slot, const wxString& text) override
    {
        texts.emplace_back(device, slot, text);
    }
    std::vector<std::pair<bxObjectWithProperties*, int>> GetUserDevices(oxOrvaneUser* user) override
    {
        // operator[] inserts an empty entry for an unknown user, so a user with no devices yields
        // an empty list.
        return userDevices[user];
    }
    void UpdateStatus(oxOrvaneUser*) override {}
    bool UpdateMicActive(oxOrvaneUser*) override { return false; }
};

class LiveCommandTest : public GlobalPoolsTest
{
protected:
    // The recording link is installed and the previous one is kept for TearDown. Three objects go
    // into the device pool with the unique flag on their ID cleared.
    void SetUp() override
    {
        m_Previous = oxSetListDeviceLink(&link);
        for (auto*& d : devices)
        {
            d = new oxOrvaneGroup("device stand-in");
            d->m_ID.SetFlag(bxPROPERTY_UNIQUE, false);
            g_DevicePool->Add(d);
        }
        group = AddGroup(g_GroupPool, 12, "Stage");
        other = AddGroup(g_GroupPool, 13, "Sound");
    }
    // Restoring the previous link keeps this fixture's link from leaking into later tests.
    void TearDown() override { oxSetListDeviceLink(m_Previous); }

    RecordingLink link;
    oxOrvaneGroup* devices[3] = {};
    oxOrvaneGroup* group = nullptr;
    oxOrvaneGroup* other = nullptr;
    oxListDeviceLink* m_Previous = nullptr;
};

// Worked: Stage sits on channel 3 of device 0 and channel 7 of device 2, so the mute goes out with
// indexes 2 and 6 at slot 0. Text to {Stage, Sound} follows group order: devices 0 and 2 for
// Stage, then device 1 for Sound. The mute call passes an empty text.
TEST_F(LiveCommandTest, GroupCommandsReachEachCarryingDeviceAtItsOwnChannel)
{
    link.channels[{devices[0], group}] = 3;
    link.channels[{devices[2], group}] = 7;
    link.channels[{devices[1], other}] = 1;

    oxSendGroupCommand({group}, g_DevicePool, true, wxString());
    const std::vector<std::tuple<bxObjectWithProperties*, int, int>> expectMute = {{devices[0], 0, 2},
                                                                                    {devices[2], 0, 6}};
    EXPECT_EQ(link.micOff, expectMute);
    EXPECT_TRUE(link.texts.empty());

    oxSendGroupCommand({group, other}, g_DevicePool, false, "Places");
    const std::vector<std::tuple<bxObjectWithProperties*, int, wxString>> expectText = {
        {devices[0], 0, "Places"}, {devices[2], 0, "Places"}, {devices[1], 0, "Places"}};
    EXPECT_EQ(link.texts, expectText);
}

// No device maps Sound to a channel, so every lookup answers -1 and neither mute nor text is sent.
TEST_F(LiveCommandTest, AGroupNoDeviceCarriesSendsNothing)
{
    oxSendGroupCommand({other}, g_DevicePool, true, wxString());
    oxSendGroupCommand({other}, g_DevicePool, false, "Hello");
    EXPECT_TRUE(link.micOff.empty());
    EXPECT_TRUE(link.texts.empty());
}

// Each (device, slot) pair of the user gets the command, and the mute carries channel index -1.
// The user without devices adds nothing.
TEST_F(LiveCommandTest, UserCommandsGoToEveryDeviceAndSlotOfTheUser)
{
    oxOrvaneUser* onTwo = AddUser(g_UserPool, 7, "Two");
    oxOrvaneUser* onNone = AddUser(g_UserPool, 8, "None");
    link.userDevices[onTwo] = {{devices[0], 0}, {devices[1], 2}};

    oxSendUserCommand({onTwo, onNone}, true, wxString());
    const std::vector<std::tuple<bxObjectWithProperties*, int, int>> expectMute = {{devices[0], 0, -1},
                                                                                    {devices[1], 2, -1}};
    EXPECT_EQ(link.micOff, expectMute);

    oxSendUserCommand({onTwo}, false, "Go");
    const std::vector<std::tuple<bxObjectWithProperties*, int, wxString>> expectText = {{devices[0], 0, "Go"},
                                                                                         {devices[1], 2, "Go"}};
    EXPECT_EQ(link.texts, expectText);
}

// This is a plain TEST, so it sets up its own pools. With a null link installed, both commands
// must return without sending, and the earlier link is put back afterwards.
TEST(LiveCommandWithoutLinkTest, NothingIsSentAndNothingBreaks)
{
    bxtest::ScopedGlobalPools pools;
    oxListDeviceLink* previous = oxSetListDeviceLink(nullptr);
    oxOrvaneGroup* group = AddGroup(g_GroupPool, 1, "G");
    oxSendGroupCommand({group}, g_DevicePool, true, wxString());
    oxSendUserCommand({group}, false, "x");
    oxSetListDeviceLink(previous);
}

} // namespace
