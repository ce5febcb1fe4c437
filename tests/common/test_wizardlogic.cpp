// What the group and user wizards decide over the pools: free IDs, which
// pages follow which, the list entries offered and the channels filled.
#include "common/groupwizard.h"
#include "common/orvaneobjects/orvanegroup.h"
#include "common/orvaneobjects/orvaneuser.h"
#include "common/userwizard.h"
#include "common/wizardlogic.h"
#include "tests/common/orvaneobjects/globalpools.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <vector>

namespace
{

using bxtest::GlobalPoolsTest;

// Builds a group named after its ID unless a name is given and adds it to the global pool; a
// failed Add fails the calling test but does not stop it, and the pointer is returned either way.
oxOrvaneGroup* AddGroup(int id, const wxString& name = wxString())
{
    auto* group = new oxOrvaneGroup(name.empty() ? wxString::Format("Group %d", id) : name);
    group->SetID(static_cast<unsigned>(id));
    EXPECT_TRUE(g_GroupPool->Add(group));
    return group;
}

// Adds the IDs in the order given, which is the pool order the mask tests below depend on.
void AddGroups(std::initializer_list<int> ids)
{
    for (int id : ids)
        AddGroup(id);
}

// Same pattern as AddGroup for users: named after the ID unless a name is given, added to the
// global user pool, and the pointer returned even when Add fails.
oxOrvaneUser* AddUser(int id, const wxString& name = wxString())
{
    auto* user = new oxOrvaneUser(nullptr);
    user->SetUserName(name.empty() ? wxString::Format("User %d", id) : name);
    user->SetID(static_cast<unsigned>(id));
    EXPECT_TRUE(g_UserPool->Add(user));
    return user;
}

void AddUsers(std::initializer_list<int> ids)
{
    for (int id : ids)
        AddUser(id);
}

// The (target, is user) pairs of the user's 32 channels.
std::vector<oxWizardChannelTarget> Targets(oxOrvaneUser& user)
{
    std::vector<oxWizardChannelTarget> targets;
    // Walks the channels in index order and reduces Is_User to a bool, so the result compares
    // directly with Expected.
    for (int i = 0; i < oxCHANNEL_COUNT; ++i)
    {
        const oxOrvaneChannel* channel = oxGetChannel(user.GetChannels(), i);
        targets.push_back({channel->m_ID, channel->Is_User != 0});
    }
    return targets;
}

std::vector<oxWizardChannelTarget> Expected(std::vector<oxWizardChannelTarget> filled)
{
    // Pads the filled targets with {-1, false}, the value these tests read as an empty channel;
    // for example, {{20, false}} becomes that entry followed by oxCHANNEL_COUNT - 1 empty ones.
    filled.resize(oxCHANNEL_COUNT, {-1, false});
    return filled;
}

using WizardLogicTest = GlobalPoolsTest;

TEST_F(WizardLogicTest, FirstFreeGroupIdIsTheLowestUnusedWhateverTheGaps)
{
    // The search takes the lowest gap, not one past the highest ID: with 1 and 11 taken it gives
    // 2, and with 2 and 3 taken it gives 1. With {3, 1, 2} it gives 4, so the order in which IDs
    // were added plays no part.
    const struct
    {
        std::vector<int> taken;
        int expected;
    } cases[] = {
        {{}, 1}, {{1, 11}, 2}, {{2, 3}, 1}, {{1, 2, 3, 5}, 4}, {{3, 1, 2}, 4},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::PrintToString(c.taken));
        // Emptied before each case so that IDs from the previous case do not count as taken.
        g_GroupPool->Clear(false, true);
        for (int id : c.taken)
            AddGroup(id);
        EXPECT_EQ(oxFirstFreeGroupId(g_GroupPool), c.expected);
        for (int id : c.taken)
            EXPECT_TRUE(oxIdInUse(g_GroupPool, id));
        // Checks the answer against oxIdInUse from the other side: every taken ID reports in use,
        // and the returned one does not.
        EXPECT_FALSE(oxIdInUse(g_GroupPool, c.expected));
    }
}

TEST_F(WizardLogicTest, ApplyingGroupChoicesSetsNameAndAUniqueId)
{
    // Pool holds 1, 2 and 4. A free firstId such as 3 or 9 is kept as it is, while a taken one
    // moves upward: 1 passes 1 and 2 to reach 3, and 4 becomes 5.
    AddGroups({1, 2, 4});
    const struct
    {
        int firstId;
        unsigned id;
    } cases[] = {{3, 3}, {9, 9}, {1, 3}, {4, 5}, {250, 250}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.firstId);
        oxOrvaneGroup group("New group");
        oxApplyGroupWizardChoices(group, "Stage", c.firstId);
        EXPECT_EQ(group.GetGroupName(), "Stage");
        EXPECT_EQ(group.GetID(), c.id);
        // Applying the choices only changes the group passed in; the pool still holds the same
        // three groups afterwards.
        EXPECT_EQ(g_GroupPool->GetCount(), 3u);
    }
}

TEST_F(WizardLogicTest, EveryGroupIdTakenLeadsPastTheRange)
{
    // Every ID in the group range is taken, so the search runs past the range instead of wrapping
    // back to the start.
    for (int id = 1; id <= static_cast<int>(oxMAX_GROUP_ID); ++id)
        AddGroup(id);
    // The ID page then shows 1 and the ID property makes the value unique.
    EXPECT_EQ(oxFirstFreeGroupId(g_GroupPool), 251);
}

TEST_F(WizardLogicTest, ListEntriesAreTheFirstSixteenNamesInPoolOrder)
{
    EXPECT_TRUE(oxWizardListEntries(g_GroupPool).empty());
    // Added out of ID order: pool order counts, not IDs.
    for (int i = 0; i < 20; ++i)
        AddGroup(200 - i * 3, wxString::Format("Talk %d", i));
    const wxArrayString entries = oxWizardListEntries(g_GroupPool);
    ASSERT_EQ(entries.size(), 16u);
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(entries[i], wxString::Format("Talk %d", i));
}

TEST_F(WizardLogicTest, ChannelTargetsFollowTheTickedGroupsInPoolOrder)
{
    // Mask bit i selects the i-th group in pool order, not by ID. For example, 0x5 sets bits 0 and
    // 2, which picks 40 and 20; in 0x8 | 0x10 | 0x8000 only bit 3 has a group, which is 10.
    AddGroups({40, 30, 20, 10});
    using T = oxWizardChannelTarget;
    const struct
    {
        const char* what;
        unsigned mask;
        std::vector<T> expected;
    } cases[] = {
        {"none ticked", 0u, {}},
        {"first and third", 0x5u, {{40, false}, {20, false}}},
        {"all four", 0xFu, {{40, false}, {30, false}, {20, false}, {10, false}}},
        {"bits beyond the pool are ignored", 0x8u | 0x10u | 0x8000u, {{10, false}}},
        {"bits beyond the sixteenth entry are ignored", 0x1u | 0x10000u | 0x80000000u, {{40, false}}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(oxWizardChannelTargets(c.mask, 0, g_GroupPool, g_UserPool), c.expected);
    }
}

TEST_F(WizardLogicTest, TicksPastTheSixteenthGroupFillNoChannel)
{
    // Groups are added in ID order here, so pool positions 0 to 15 hold IDs 1 to 16 and all the
    // higher bits find nothing.
    for (int id = 1; id <= 40; ++id)
        AddGroup(id);
    const auto targets = oxWizardChannelTargets(0xFFFFFFFFu, 0, g_GroupPool, g_UserPool);
    ASSERT_EQ(targets.size(), 16u);
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(targets[i], (oxWizardChannelTarget{i + 1, false}));
}

TEST_F(WizardLogicTest, FirstFreeUserIdStepsByTenWhenAddingMany)
{
    const struct
    {
        std::vector<int> taken;
        int count;
        int expected;
    } cases[] = {
        {{1, 11}, 1, 2}, {{1, 11}, 2, 21}, {{1, 11}, 3000, 21}, {{}, 5, 1},
        {{2, 3}, 1, 1},  {{1, 2, 3}, 1, 4}, {{1, 2, 3}, 2, 11}, {{1, 21}, 2, 11},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::PrintToString(c.taken) + " count " + std::to_string(c.count));
        g_UserPool->Clear(false, true);
        for (int id : c.taken)
            AddUser(id);
        EXPECT_EQ(oxFirstFreeUserId(g_UserPool, c.count), c.expected);
    }
    // The group search does not step: with groups 1 and 11 it is 2.
    AddGroups({1, 11});
    EXPECT_EQ(oxFirstFreeGroupId(g_GroupPool), 2);
}

TEST_F(WizardLogicTest, UserPageChainLeavesOutEmptyLists)
{
    const struct
    {
        bool groups, users;
        std::vector<int> keys;
    } cases[] = {
        {false, false, {6000, 6002, 6005, 6006}},
        {true, false, {6000, 6002, 6003, 6005, 6006}},
        {false, true, {6000, 6002, 6004, 6005, 6006}},
        {true, true, {6000, 6002, 6003, 6004, 6005, 6006}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "groups " << c.groups << " users " << c.users);
        g_GroupPool->Clear(false, true);
        g_UserPool->Clear(false, true);
        if (c.groups)
            AddGroup(4);
        if (c.users)
            AddUser(9);
        EXPECT_EQ(oxUserWizardPageKeys(g_GroupPool, g_UserPool), c.keys);
        // Pages after the lists always lead to the settings page.
        for (int key : {6004, 6005, 6006, 6000})
            EXPECT_EQ(oxUserWizardNextPageAfter(key, g_GroupPool, g_UserPool), 6005);
    }
}

TEST_F(WizardLogicTest, ApplyingChoicesFillsChannelsGroupsFirst)
{
    // Group targets always come before user targets, whatever the masks say; the user mask 0x2
    // picks the second user in pool order, which is 7.
    AddGroups({10, 20, 30});
    AddUsers({5, 7, 9});
    using T = oxWizardChannelTarget;
    const struct
    {
        const char* what;
        unsigned groupMask, userMask;
        std::vector<T> filled;
    } cases[] = {
        {"groups 1 and 3, user 2", 0x5u, 0x2u, {{10, false}, {30, false}, {7, true}}},
        {"users only", 0u, 0x5u, {{5, true}, {9, true}}},
        {"nothing ticked", 0u, 0u, {}},
        {"everything ticked", 0xFFFFFFFFu, 0xFFFFFFFFu,
         {{10, false}, {20, false}, {30, false}, {5, true}, {7, true}, {9, true}}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        oxOrvaneUser user(nullptr);
        oxUserWizardChoices choices;
        choices.name = "Director";
        choices.firstId = 12;
        choices.groupMask = c.groupMask;
        choices.userMask = c.userMask;
        oxApplyUserWizardChoices(user, choices, g_GroupPool, g_UserPool);
        EXPECT_EQ(Targets(user), Expected(c.filled));
        EXPECT_EQ(user.GetUserName(), "Director");
        EXPECT_EQ(user.GetID(), 12u);
    }
}

TEST_F(WizardLogicTest, ApplyingChoicesSetsRemoteSwitchesPinAndAUniqueId)
{
    // Settings bit 0 sets Remote Enable and bit 1 sets Remote Disable, so 2 gives enable false and
    // disable true. With users 1 and 2 in the pool, a firstId of 1 or 2 both become 3.
    AddUsers({1, 2});
    const struct
    {
        unsigned settings;
        bool enable, disable;
        int pincode;
        int firstId;
        unsigned id;
    } cases[] = {
        {3, true, true, 0, 5, 5},
        {1, true, false, 1234, 5, 5}, // "Remote Disable" unticked
        {2, false, true, 9999, 1, 3}, // ID 1 in use: stepped past 1 and 2
        {0, false, false, 1, 2, 3},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.settings);
        oxOrvaneUser user(nullptr);
        // Start from the opposite, so a switch left alone shows.
        user.SetRemoteEnable(!c.enable);
        // Because each switch starts opposite to the expected value, a switch the apply step left
        // untouched would fail the check.
        user.SetRemoteDisable(!c.disable);
        oxUserWizardChoices choices;
        choices.name = "Cam";
        choices.settingsMask = c.settings;
        choices.pincode = c.pincode;
        choices.firstId = c.firstId;
        oxApplyUserWizardChoices(user, choices, g_GroupPool, g_UserPool);
        EXPECT_EQ(user.GetRemoteEnable(), c.enable);
        EXPECT_EQ(user.GetRemoteDisable(), c.disable);
        EXPECT_EQ(user.m_Pincode.GetValue(), c.pincode);
        EXPECT_EQ(user.GetID(), c.id);
    }
}

TEST_F(WizardLogicTest, CopiesOfAWizardUserKeepItsRemoteSwitches)
{
    AddGroups({10, 20});
    AddUsers({21, 22});
    for (unsigned settings : {0u, 1u, 2u, 3u})
    {
        SCOPED_TRACE(settings);
        oxOrvaneUser source(nullptr);
        oxUserWizardChoices choices;
        choices.name = "Stage";
        choices.firstId = 21;
        // Mask 0x2 selects the second group in pool order, which is 20, so each copy must carry
        // exactly that one channel.
        choices.groupMask = 0x2u;
        choices.settingsMask = settings;
        choices.pincode = 42;
        oxApplyUserWizardChoices(source, choices, g_GroupPool, g_UserPool);

        std::vector<oxOrvaneUser*> copies;
        for (int i = 1; i <= 3; ++i)
        {
            oxOrvaneUser* copy = oxOrvaneUserWizard::MakeCopy(source, i, nullptr);
            EXPECT_EQ(copy->GetUserName(), wxString::Format("Stage %d", i));
            EXPECT_EQ(copy->GetRemoteEnable(), (settings & 1u) != 0);
            EXPECT_EQ(copy->GetRemoteDisable(), (settings & 2u) != 0);
            EXPECT_EQ(copy->m_Pincode.GetValue(), 42);
            EXPECT_EQ(Targets(*copy), Expected({{20, false}}));
            // Each copy joins the pool before the next one is made, so each copy sees the IDs
            // given to the ones before it.
            EXPECT_TRUE(g_UserPool->Add(copy));
            copies.push_back(copy);
        }
        // IDs made unique upward past the ones in use: 23, 24, 25.
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(copies[i]->GetID(), static_cast<unsigned>(23 + i));
        // The copies are removed at the end of each pass, so the next settings value again starts
        // with only users 21 and 22 in the pool.
        for (oxOrvaneUser* copy : copies)
            g_UserPool->Remove(copy, false, true, true);
    }
}

} // namespace
