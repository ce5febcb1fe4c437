// What the group and user wizards decide over the pools: free IDs, which
// pages follow which, the list entries offered and the channels filled.
#include "common/orvaneobjects/orvanegroup.h"
#include "common/wizardlogic.h"
#include "tests/common/orvaneobjects/globalpools.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <vector>

namespace
{

using bxtest::GlobalPoolsTest;

oxOrvaneGroup* AddGroup(int id, const wxString& name = wxString())
{
    auto* group = new oxOrvaneGroup(name.empty() ? wxString::Format("Group %d", id) : name);
    group->SetID(static_cast<unsigned>(id));
    EXPECT_TRUE(g_GroupPool->Add(group));
    return group;
}

void AddGroups(std::initializer_list<int> ids)
{
    for (int id : ids)
        AddGroup(id);
}

using WizardLogicTest = GlobalPoolsTest;

TEST_F(WizardLogicTest, FirstFreeGroupIdIsTheLowestUnusedWhateverTheGaps)
{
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
        g_GroupPool->Clear(false, true);
        for (int id : c.taken)
            AddGroup(id);
        EXPECT_EQ(oxFirstFreeGroupId(g_GroupPool), c.expected);
        for (int id : c.taken)
            EXPECT_TRUE(oxIdInUse(g_GroupPool, id));
        EXPECT_FALSE(oxIdInUse(g_GroupPool, c.expected));
    }
}

TEST_F(WizardLogicTest, EveryGroupIdTakenLeadsPastTheRange)
{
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
    for (int id = 1; id <= 40; ++id)
        AddGroup(id);
    const auto targets = oxWizardChannelTargets(0xFFFFFFFFu, 0, g_GroupPool, g_UserPool);
    ASSERT_EQ(targets.size(), 16u);
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(targets[i], (oxWizardChannelTarget{i + 1, false}));
}

} // namespace
