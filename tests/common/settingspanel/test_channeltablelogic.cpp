/*
 * Tests the settings panel's channel-table logic, which is a set of free functions that the tests
 * call on plain oxOrvaneChannel values and then check. The functions cover merging rows into mixed
 * values, tallying the owners of a row, property addresses, volume and talk cycles, target menus
 * and their codes, tools, double clicks, cell text and pictures, row colours and the group table.
 * Mixed values are marked with -2 for a target or display, 255 for a byte switch and -1 for volume
 * or priority. The ChannelMenus fixture fills the global pools with three groups and two users,
 * which the menu, cell and group-table tests resolve names from.
 */
#include "common/settingspanel/channeltablelogic.h"

#include "common/orvaneobjects/orvanegroup.h"
#include "common/orvaneobjects/orvaneuser.h"
#include "library/object/pool.h"
#include "tests/common/orvaneobjects/globalpools.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>

namespace
{

// Field setters by name, so one table can vary each field in turn.
struct FieldCase
{
    // Used both as the SCOPED_TRACE label and as the key that decides which field should come out
    // mixed.
    const char* name;
    // Sets the field to a value that differs from the one MakeBase gives.
    std::function<void(oxOrvaneChannel&)> change;
    // Reports whether the field holds its mixed marker after a merge.
    std::function<bool(const oxOrvaneChannel&)> isMixed;
};

// Builds one case per device field. Both "target" and "is user" test m_ID for -2, because a
// difference in either one marks the whole target as mixed. The talk check compares the stored
// byte against 255.
std::vector<FieldCase> DeviceFieldCases()
{
    return {
        {"target", [](oxOrvaneChannel& c) { c.m_ID = 7; },
         [](const oxOrvaneChannel& c) { return c.m_ID == -2; }},
        {"is user", [](oxOrvaneChannel& c) { c.Is_User = 1; },
         [](const oxOrvaneChannel& c) { return c.m_ID == -2; }},
        {"talk", [](oxOrvaneChannel& c) { c.Talk_Enable = 3; },
         [](const oxOrvaneChannel& c) { return static_cast<uint8_t>(c.Talk_Enable) == 255; }},
        {"call send", [](oxOrvaneChannel& c) { c.Call_Send = 0; },
         [](const oxOrvaneChannel& c) { return c.Call_Send == 255; }},
        {"call receive", [](oxOrvaneChannel& c) { c.Call_Receive = 0; },
         [](const oxOrvaneChannel& c) { return c.Call_Receive == 255; }},
        {"listen", [](oxOrvaneChannel& c) { c.Channel_Enabled = 0; },
         [](const oxOrvaneChannel& c) { return c.Channel_Enabled == 255; }},
        {"enhanced", [](oxOrvaneChannel& c) { c.Channel_Enhanced = 1; },
         [](const oxOrvaneChannel& c) { return c.Channel_Enhanced == 255; }},
        {"mic", [](oxOrvaneChannel& c) { c.m_MicState = 1; },
         [](const oxOrvaneChannel& c) { return c.m_MicState == 255; }},
        {"volume", [](oxOrvaneChannel& c) { c.m_Volume = 243; },
         [](const oxOrvaneChannel& c) { return c.m_Volume == -1; }},
        {"display", [](oxOrvaneChannel& c) { c.Alternative_ID = 300; },
         [](const oxOrvaneChannel& c) { return c.Alternative_ID == -2; }},
    };
}

// Channel 5 on group 3, normal volume, group 4 as display target.
void MakeBase(oxOrvaneChannel& c)
{
    // The fourth constructor argument is the priority (compare prio(9, 10, 2, -1) reading "<..>"),
    // so the base has priority 0, talk 1 and mic 0.
    c.CopyValues(oxOrvaneChannel(5, 3, 1, 0));
    // 231 is the 0 dB level, since oxDbFromVolume(231) is 0.
    c.m_Volume = 231;
    // Display IDs below 256 name groups, and 256 plus an ID names a user (356 + 2 = 358 shows U2
    // in CellTextsAndPictures).
    c.Alternative_ID = 4;
}

} // namespace

// For each field, b differs from a only in that field. Merging b into a copy of a must mark that
// one field mixed and leave every other field alone.
TEST(ChannelMerge, DeviceRowMixesExactlyTheFieldThatDiffers)
{
    const auto cases = DeviceFieldCases();
    for (const FieldCase& changed : cases)
    {
        SCOPED_TRACE(changed.name);
        oxOrvaneChannel a, b, merged;
        MakeBase(a);
        MakeBase(b);
        MakeBase(merged);
        // Only b changes, so merged and a stay equal until the merge.
        changed.change(b);
        // oxMergeChannel folds the second row into the first in place, replacing each field that
        // differs with its mixed marker.
        oxMergeChannel(merged, b, oxChannelKind::Device);
        for (const FieldCase& field : cases)
        {
            // The changed field itself is expected mixed. The target and Is_User pair also count
            // as the same field, since both show as m_ID == -2.
            bool sameMixedField = std::string(field.name) == changed.name ||
                                  // target and Is_User share the mixed target
                                  (std::string(field.name) == "target" && std::string(changed.name) == "is user") ||
                                  (std::string(field.name) == "is user" && std::string(changed.name) == "target");
            EXPECT_EQ(field.isMixed(merged), sameMixedField) << field.name;
        }
        // Once a differing owner has been folded in, the row no longer matches a plain owner, so
        // it counts as differing for a device row.
        EXPECT_TRUE(oxChannelRowDiffers(a, merged, oxChannelKind::Device));
        // Merging the same values again keeps the mixed mark.
        oxMergeChannel(merged, a, oxChannelKind::Device);
        // A mixed mark is sticky: folding in a's original value does not restore it.
        EXPECT_TRUE(changed.isMixed(merged));
    }
}

// User rows merge Priority and ignore volume and mic, which only device rows carry.
TEST(ChannelMerge, UserRowMergesPriorityAndLeavesVolumeAndMic)
{
    oxOrvaneChannel a, b, merged;
    MakeBase(a);
    MakeBase(b);
    MakeBase(merged);
    b.Priority = 3;
    b.m_Volume = 0;
    b.m_MicState = 1;
    oxMergeChannel(merged, b, oxChannelKind::User);
    // Base priority 0 against 3 gives the mixed -1.
    EXPECT_EQ(merged.Priority, -1);
    // b's volume 0 is not folded in, so merged keeps the base 231.
    EXPECT_EQ(merged.m_Volume, 231);
    // b's mic 1 is likewise ignored, leaving the base 0.
    EXPECT_EQ(merged.m_MicState, 0);
    // A volume or mic difference alone needs no refill of a user row.
    oxOrvaneChannel c;
    MakeBase(c);
    c.m_Volume = 0;
    c.m_MicState = 1;
    // oxChannelRowDiffers skips volume and mic for the User kind but compares them for Device, as
    // the next line shows.
    EXPECT_FALSE(oxChannelRowDiffers(a, c, oxChannelKind::User));
    EXPECT_TRUE(oxChannelRowDiffers(a, c, oxChannelKind::Device));
}

// A tally that owners join and leave in any order gives what folding the
// owners left gives, for both kinds of row.
TEST(ChannelTally, OwnersLeavingGiveTheFoldOfThoseLeft)
{
    // All owners sit on channel 4, and the lambda keeps them alive in owners so keys can be taken
    // again on removal.
    std::vector<std::unique_ptr<oxOrvaneChannel>> owners;
    auto owner = [&](int target, int user, int talk, int volume, int priority, int mic) {
        auto c = std::make_unique<oxOrvaneChannel>(4);
        c->m_ID = target;
        c->Is_User = static_cast<uint8_t>(user);
        c->Talk_Enable = static_cast<int8_t>(talk);
        c->m_Volume = volume;
        c->Priority = priority;
        c->m_MicState = static_cast<uint8_t>(mic);
        owners.push_back(std::move(c));
    };
    // Same target ID once as a group and once as a user; a real 255 mic
    // state (not reported) beside a real 1.
    owner(10, 0, 1, 231, 2, 255);
    // Differs from owner 0 only in Is_User and mic, so the tally must keep a group and a user with
    // the same ID apart.
    owner(10, 1, 1, 231, 2, 1);
    // Differs in talk (3) and volume (219, which is -6 dB) from the others.
    owner(10, 0, 3, 219, 2, 255);
    // Differs only in priority, which just a User row merges.
    owner(10, 0, 1, 231, 0, 255);
    struct Case
    {
        std::vector<size_t> leave;
    };
    // Each list names owners that leave. The lists cover no leaver, single leavers, several
    // leavers and the same set left in reverse order ({3, 2, 1} against {1, 2}), but every list
    // leaves at least one owner, which the ASSERT on fold needs.
    const Case cases[] = {{{}}, {{1}}, {{1, 2}}, {{0}}, {{0, 1, 2}}, {{3, 2, 1}}, {{0, 3}}};
    for (oxChannelKind kind : {oxChannelKind::Device, oxChannelKind::User})
        for (const Case& c : cases)
        {
            // The tally only sees the merge keys, never the channels themselves.
            oxChannelTally tally;
            for (const auto& o : owners)
                tally.Add(oxMergeKeyOf(*o));
            // Removal passes a key rebuilt from the same owner. Keys must compare equal when built
            // twice from one channel.
            for (size_t i : c.leave)
                tally.Remove(oxMergeKeyOf(*owners[i]));
            std::unique_ptr<oxOrvaneChannel> fold;
            // Plays the table's row, which starts as a plain copy of the first remaining owner
            // before the tally marks what differs.
            oxOrvaneChannel row(4); // the first owner left, as the table copies it
            for (size_t i = 0; i < owners.size(); ++i)
            {
                // Skips leavers so the fold covers only the owners that remain.
                if (std::find(c.leave.begin(), c.leave.end(), i) != c.leave.end())
                    continue;
                if (!fold)
                {
                    fold = std::make_unique<oxOrvaneChannel>(4);
                    oxCopyRowValues(*fold, *owners[i]);
                    // row and fold both start from the same owner. After that, only fold sees the
                    // other owners, through oxMergeChannel.
                    oxCopyRowValues(row, *owners[i]);
                }
                else
                    oxMergeChannel(*fold, *owners[i], kind);
            }
            ASSERT_TRUE(fold);
            // Count is the number of Adds minus Removes: with no leavers it is 4, and with {0, 1,
            // 2} it is 1.
            EXPECT_EQ(tally.Count(), static_cast<int>(owners.size() - c.leave.size()));
            // MarkMixed must set in row exactly the mixed markers that folding the remaining
            // owners produced.
            tally.MarkMixed(row, kind);
            EXPECT_FALSE(oxChannelRowDiffers(row, *fold, kind)) << c.leave.size();
            // Mic is checked on its own because oxChannelRowDiffers ignores it for User rows.
            EXPECT_EQ(row.m_MicState, fold->m_MicState);
        }
}

// Addresses are 0x2200 + 64 × (channel − 1) + field. Channel 2's target is 8704 + 64 = 8768, and
// channel 32's mic is 0x2200 + 1984 + 4. Field numbers are target 0, volume 1 and display 8.
TEST(ChannelProperty, AddressOfEachField)
{
    struct
    {
        int channel, field, address;
    } cases[] = {{1, oxDCF_TARGET, 8704}, {1, oxDCF_VOLUME, 8705}, {1, oxDCF_DISPLAY, 8712},
                 {2, oxDCF_TARGET, 8768}, {32, oxDCF_MIC, 0x2200 + 64 * 31 + 4}};
    for (const auto& c : cases)
        EXPECT_EQ(oxDeviceChannelProperty(c.channel, c.field), c.address) << c.channel << "/" << c.field;
}

// oxVolumeFromDb uses 2 raw steps per dB around 231 = 0 dB: −6 gives 231 − 12 = 219, and 12 gives
// 255. Anything below −36 (159) clamps to 0.
TEST(ChannelVolume, SliderLevelsAndDoubleClickCycle)
{
    struct
    {
        int db, raw;
    } levels[] = {{-37, 0}, {-36, 159}, {0, 231}, {12, 255}, {-50, 0}, {-6, 219}};
    for (const auto& l : levels)
        EXPECT_EQ(oxVolumeFromDb(l.db), l.raw) << l.db;

    // Double-click cycle Mute → −6 → 0 → +6 dB → Mute. A value between the steps jumps to the next
    // step above it (100 → 219, 230 → 231). The top value 255 and the mixed −1 go to 0 and 219.
    struct
    {
        int from, to;
    } cycle[] = {{0, 219}, {219, 231}, {231, 243}, {243, 0}, {100, 219}, {230, 231}, {242, 243}, {255, 0},
                 {-1, 219}};
    for (const auto& c : cycle)
        EXPECT_EQ(oxNextVolume(c.from), c.to) << c.from;

    EXPECT_EQ(oxDbFromVolume(231), 0);
    // (0 − 231) / 2 = −115.5, truncated to −115.
    EXPECT_EQ(oxDbFromVolume(0), -115);
    // (232 − 231) / 2 = 0.5 truncates to 0.
    EXPECT_EQ(oxDbFromVolume(232), 0); // towards zero
}

// Talk and priority run 0 to 3 and wrap to 0. Any mixed marker, whether 255 or −1, restarts at 0,
// and toggling mixed 255 gives 0 rather than 1.
TEST(ChannelCycles, TalkPriorityAndSwitches)
{
    struct
    {
        int from, to;
    } talk[] = {{0, 1}, {1, 2}, {2, 3}, {3, 0}, {255, 0}, {-1, 0}};
    for (const auto& t : talk)
        EXPECT_EQ(oxNextTalkMode(t.from), t.to) << t.from;
    struct
    {
        int from, to;
    } prio[] = {{0, 1}, {2, 3}, {3, 0}, {-1, 0}, {255, 0}};
    for (const auto& p : prio)
        EXPECT_EQ(oxNextPriority(p.from), p.to) << p.from;
    EXPECT_EQ(oxToggleValue(0), 1);
    EXPECT_EQ(oxToggleValue(1), 0);
    EXPECT_EQ(oxToggleValue(255), 0);
}

// Groups get IDs 10, 20 and 30 with names G1 to G3. Users get IDs 101 and 102 with names U1 and
// U2. The menu, cell and group-table tests rely on these exact IDs and names.
class ChannelMenus : public bxtest::GlobalPoolsTest
{
protected:
    void SetUp() override
    {
        for (int i = 1; i <= 3; ++i)
        {
            auto* g = new oxOrvaneGroup(wxString::Format("G%d", i));
            g->SetID(10 * i);
            g_GroupPool->Add(g);
        }
        for (int i = 1; i <= 2; ++i)
        {
            auto* u = new oxOrvaneUser();
            u->SetID(100 + i);
            u->SetUserName(wxString::Format("U%d", i));
            g_UserPool->Add(u);
        }
    }
};

// Menu IDs start at 2 because popups put Clear at ID 1. Groups come first, then "Add new Group", a
// separator with ID −1 and empty text, then the users and "Add new User".
TEST_F(ChannelMenus, TargetMenuLayoutById)
{
    auto both = oxTargetMenuEntries(oxMENU_BOTH, g_GroupPool, g_UserPool);
    std::vector<std::pair<int, wxString>> expected = {{2, "G1"},           {3, "G2"}, {4, "G3"},
                                                      {5, "Add new Group"}, {-1, ""}, {6, "U1"},
                                                      {7, "U2"},           {8, "Add new User"}};
    ASSERT_EQ(both.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i)
    {
        EXPECT_EQ(both[i].id, expected[i].first) << i;
        EXPECT_EQ(both[i].text, expected[i].second) << i;
    }
    auto users = oxTargetMenuEntries(oxMENU_USERS, g_GroupPool, g_UserPool);
    // Users only: U1 and U2 take IDs 2 and 3, and "Add new User" follows at 4.
    ASSERT_EQ(users.size(), 3u);
    EXPECT_EQ(users[2].id, 4);
    EXPECT_EQ(users[2].text, "Add new User");
    auto groups = oxTargetMenuEntries(oxMENU_GROUPS, g_GroupPool, g_UserPool);
    // Groups only: three groups at IDs 2 to 4, and "Add new Group" at 5.
    ASSERT_EQ(groups.size(), 4u);
    EXPECT_EQ(groups[3].id, 5);
    EXPECT_EQ(groups[3].text, "Add new Group");
}

// oxDevicePopup and oxUserPopup return whether a column opens a menu, and they write the menu's
// action code. The high byte names the table and column (0x01 device target, 0x80 device display,
// 0x08 user display), and the low bits give the kinds listed (3 for groups and users).
TEST_F(ChannelMenus, PopupOfTargetColumnHasClearFirstAndSeparatorLast)
{
    unsigned action = 0;
    std::vector<oxMenuEntry> entries;
    ASSERT_TRUE(oxDevicePopup(1, action, entries, g_GroupPool, g_UserPool));
    EXPECT_EQ(action, 0x01000003u);
    ASSERT_GE(entries.size(), 2u);
    EXPECT_EQ(entries.front().id, 1);
    EXPECT_TRUE(entries.back().IsSeparator());
    ASSERT_TRUE(oxDevicePopup(8, action, entries, g_GroupPool, g_UserPool));
    EXPECT_EQ(action, 0x80000003u);
    ASSERT_TRUE(oxUserPopup(8, action, entries, g_GroupPool, g_UserPool));
    EXPECT_EQ(action, 0x08000003u);
    EXPECT_FALSE(oxUserPopup(0, action, entries, g_GroupPool, g_UserPool));
    // Device column 9 and user column 0 open nothing.
    EXPECT_FALSE(oxDevicePopup(9, action, entries, g_GroupPool, g_UserPool));
    ASSERT_TRUE(oxDevicePopup(6, action, entries, g_GroupPool, g_UserPool));
    // The volume column opens a value menu: it gets code 0x04000000 with no target entries.
    EXPECT_EQ(action, 0x04000000u);
    EXPECT_TRUE(entries.empty());
}

// oxDecodeTargetChoice turns a menu code and a picked position into a choice code. With code
// 0x01000003, three groups and two users: 0 is Clear, 1 to 3 are groups, 4 is new group, 5 and 6
// are users, 7 is new user and 8 is past the end. The low kind bits are 1 for users only and 2 for
// groups only, as the tool menus show.
TEST(ChannelMenuCodes, DecodingOfEveryKindOfChoice)
{
    // Three groups and two users listed.
    struct
    {
        unsigned opened;
        int a;
        unsigned decoded;
        oxTargetChoice::Kind kind;
        int position;
    } cases[] = {
        {0x01000003, 0, 0x01020000, oxTargetChoice::Clear, 0},
        {0x01000003, 1, 0x01000001, oxTargetChoice::Group, 1},
        {0x01000003, 3, 0x01000003, oxTargetChoice::Group, 3},
        {0x01000003, 4, 0x01040000, oxTargetChoice::NewGroup, 0},
        {0x01000003, 5, 0x01010001, oxTargetChoice::User, 1},
        {0x01000003, 6, 0x01010002, oxTargetChoice::User, 2},
        {0x01000003, 7, 0x01050000, oxTargetChoice::NewUser, 0},
        {0x01000003, 8, 0, oxTargetChoice::Invalid, 0},
        {0x01000001, 2, 0x01010002, oxTargetChoice::User, 2},
        {0x01000001, 3, 0x01050000, oxTargetChoice::NewUser, 0},
        {0x01000001, 0, 0, oxTargetChoice::Invalid, 0},
        {0x80000002, 3, 0x80000003, oxTargetChoice::Group, 3},
        {0x80000002, 4, 0x80040000, oxTargetChoice::NewGroup, 0},
        {0x80000003, 6, 0x80010002, oxTargetChoice::User, 2},
        {0x08000003, 0, 0x08020000, oxTargetChoice::Clear, 0},
    };
    for (const auto& c : cases)
    {
        // A group choice keeps the column byte and puts the position in the low bits. A user
        // choice adds 0x010000, Clear 0x020000, new group 0x040000 and new user 0x050000. Zero
        // means invalid.
        unsigned decoded = oxDecodeTargetChoice(c.opened, c.a, 3, 2);
        EXPECT_EQ(decoded, c.decoded) << std::hex << c.opened << " a=" << c.a;
        // oxInterpretTargetChoice reads the kind and 1-based position back from the decoded code.
        oxTargetChoice choice = oxInterpretTargetChoice(decoded);
        EXPECT_EQ(choice.kind, c.kind) << std::hex << c.opened << " a=" << c.a;
        EXPECT_EQ(choice.position, c.position);
    }
    // A value menu's code passes unchanged.
    EXPECT_EQ(oxDecodeTargetChoice(0x02000000, 2, 3, 2), 0x02000000u);
}

// Each device tool maps an ID to a field and a value. The set is 19 value tools plus 4 menu tools,
// 23 in all.
TEST(ChannelTools, EveryDeviceToolWritesItsFieldAndAnnouncesItsAddress)
{
    struct
    {
        int id;
        int field;
        std::function<bool(const oxOrvaneChannel&)> written;
    } cases[] = {
        {6004, 4, [](const oxOrvaneChannel& c) { return c.m_MicState == 0; }},
        {6007, 0, [](const oxOrvaneChannel& c) { return c.m_ID == -1 && c.Is_User == 0; }},
        {6008, 3, [](const oxOrvaneChannel& c) { return c.Talk_Enable == 0; }},
        {6010, 3, [](const oxOrvaneChannel& c) { return c.Talk_Enable == 2; }},
        {6011, 3, [](const oxOrvaneChannel& c) { return c.Talk_Enable == 1; }},
        {6009, 3, [](const oxOrvaneChannel& c) { return c.Talk_Enable == 3; }},
        {6013, 6, [](const oxOrvaneChannel& c) { return c.Call_Send == 0; }},
        {6012, 6, [](const oxOrvaneChannel& c) { return c.Call_Send == 1; }},
        {6015, 5, [](const oxOrvaneChannel& c) { return c.Call_Receive == 0; }},
        {6014, 5, [](const oxOrvaneChannel& c) { return c.Call_Receive == 1; }},
        {6017, 2, [](const oxOrvaneChannel& c) { return c.Channel_Enabled == 0; }},
        {6016, 2, [](const oxOrvaneChannel& c) { return c.Channel_Enabled == 1; }},
        {6018, 1, [](const oxOrvaneChannel& c) { return c.m_Volume == 0; }},
        {6019, 1, [](const oxOrvaneChannel& c) { return c.m_Volume == 219; }},
        {6020, 1, [](const oxOrvaneChannel& c) { return c.m_Volume == 231; }},
        {6021, 1, [](const oxOrvaneChannel& c) { return c.m_Volume == 243; }},
        {6026, 7, [](const oxOrvaneChannel& c) { return c.Channel_Enhanced == 0; }},
        {6027, 7, [](const oxOrvaneChannel& c) { return c.Channel_Enhanced == 1; }},
        {6030, 8, [](const oxOrvaneChannel& c) { return c.Alternative_ID == -1; }},
    };
    // The table size guards against tools being added without cases here.
    EXPECT_EQ(oxDeviceTools().size(), 23u);
    for (const auto& c : cases)
    {
        const oxChannelTool* tool = oxFindTool(oxDeviceTools(), c.id);
        ASSERT_NE(tool, nullptr) << c.id;
        // menuKinds 0 marks a tool that writes directly instead of opening a target menu.
        EXPECT_EQ(tool->menuKinds, 0) << c.id;
        EXPECT_EQ(tool->field, c.field) << c.id;
        // Start from the opposite of every value so each write shows.
        oxOrvaneChannel channel(4, 12, 2, 0);
        channel.Is_User = 1;
        channel.m_MicState = 1;
        channel.Call_Send = 7;
        channel.Call_Receive = 7;
        channel.Channel_Enabled = 7;
        channel.Channel_Enhanced = 7;
        channel.m_Volume = 100;
        channel.Alternative_ID = 260;
        channel.Talk_Enable = 9;
        oxSetDeviceField(channel, tool->field, tool->value);
        EXPECT_TRUE(c.written(channel)) << c.id;
        // Channel 4 starts at 0x2200 + 64 × 3 = 8896, so each tool's announced address is that
        // plus its field number.
        EXPECT_EQ(oxDeviceChannelProperty(4, tool->field), 8896 + c.field) << c.id;
    }
    struct
    {
        int id;
        int kinds;
        unsigned action;
    } menus[] = {{6005, 1, 0x01000001}, {6006, 2, 0x01000002}, {6028, 1, 0x80000001}, {6029, 2, 0x80000002}};
    for (const auto& m : menus)
    {
        const oxChannelTool* tool = oxFindTool(oxDeviceTools(), m.id);
        ASSERT_NE(tool, nullptr);
        EXPECT_EQ(tool->menuKinds, m.kinds);
        EXPECT_EQ(tool->menuAction, m.action);
    }
    // IDs past the table give nullptr instead of a neighbouring tool.
    EXPECT_EQ(oxFindTool(oxDeviceTools(), 6031), nullptr);
}

TEST(ChannelTools, EveryUserToolWritesItsField)
{
    struct
    {
        int id;
        std::function<bool(const oxOrvaneChannel&)> written;
    } cases[] = {
        // Clearing keeps Is_User in a user's channel.
        {6006, [](const oxOrvaneChannel& c) { return c.m_ID == -1 && c.Is_User == 1; }},
        {6007, [](const oxOrvaneChannel& c) { return c.Talk_Enable == 0; }},
        {6008, [](const oxOrvaneChannel& c) { return c.Talk_Enable == 1; }},
        {6009, [](const oxOrvaneChannel& c) { return c.Talk_Enable == 2; }},
        {6010, [](const oxOrvaneChannel& c) { return c.Talk_Enable == 3; }},
        {6012, [](const oxOrvaneChannel& c) { return c.Call_Send == 0; }},
        {6011, [](const oxOrvaneChannel& c) { return c.Call_Send == 1; }},
        {6014, [](const oxOrvaneChannel& c) { return c.Call_Receive == 0; }},
        {6013, [](const oxOrvaneChannel& c) { return c.Call_Receive == 1; }},
        {6016, [](const oxOrvaneChannel& c) { return c.Channel_Enabled == 0; }},
        {6015, [](const oxOrvaneChannel& c) { return c.Channel_Enabled == 1; }},
        {6017, [](const oxOrvaneChannel& c) { return c.Priority == 0; }},
        {6018, [](const oxOrvaneChannel& c) { return c.Priority == 1; }},
        {6019, [](const oxOrvaneChannel& c) { return c.Priority == 2; }},
        {6020, [](const oxOrvaneChannel& c) { return c.Priority == 3; }},
        {6021, [](const oxOrvaneChannel& c) { return c.Channel_Enhanced == 0; }},
        {6022, [](const oxOrvaneChannel& c) { return c.Channel_Enhanced == 1; }},
        {6025, [](const oxOrvaneChannel& c) { return c.Alternative_ID == -1; }},
    };
    // 22 user tools, of which 18 value tools are checked here.
    EXPECT_EQ(oxUserTools().size(), 22u);
    for (const auto& c : cases)
    {
        const oxChannelTool* tool = oxFindTool(oxUserTools(), c.id);
        ASSERT_NE(tool, nullptr) << c.id;
        // Talk 9 and priority 7 are outside both cycles, so every talk and priority write shows.
        oxOrvaneChannel channel(4, 12, 9, 7);
        channel.Is_User = 1;
        channel.Call_Send = 7;
        channel.Call_Receive = 7;
        channel.Channel_Enabled = 7;
        channel.Channel_Enhanced = 7;
        channel.Alternative_ID = 260;
        // oxSetUserField has its own field numbering and is not interchangeable with
        // oxSetDeviceField.
        oxSetUserField(channel, tool->field, tool->value);
        EXPECT_TRUE(c.written(channel)) << c.id;
    }
}

TEST(ChannelTools, UnknownMicStateIsNeverWritten)
{
    oxOrvaneChannel channel;
    channel.m_MicState = 1;
    // 255 is the not-reported mic state and is never a value to send, so the write is dropped.
    oxSetDeviceField(channel, oxDCF_MIC, 255);
    EXPECT_EQ(channel.m_MicState, 1);
}

TEST(ChannelDoubleClick, DeviceAndUserCells)
{
    // Channel 3, target 5, talk 1, priority 2.
    oxOrvaneChannel first(3, 5, 1, 2);
    first.m_Volume = 100;
    first.Call_Send = 0;
    first.m_MicState = 255; // not yet reported
    struct
    {
        int column;
        bool acts;
        int field;
        int value;
        bool announceOnly;
    } device[] = {{0, true, 4, 0, false}, {1, true, 0, 5, true},   {2, true, 3, 2, false},
                  {3, true, 6, 1, false}, {4, true, 5, 0, false},  {5, true, 2, 0, false},
                  {6, true, 1, 219, false}, {7, true, 7, 1, false}, {8, false, 0, 0, false},
                  {9, false, 0, 0, false}};
    // Device columns run mic, target, talk, call send, call receive, listen, volume, enhanced,
    // display. Column 0 toggles the unknown 255 mic to 0, column 2 takes the next talk mode (1 →
    // 2), and column 6 the next volume (100 → 219). The target column only announces the current
    // target 5. The display column and column 9 do nothing.
    for (const auto& c : device)
    {
        oxDoubleClick r;
        ASSERT_EQ(oxDeviceDoubleClick(c.column, first, r), c.acts) << c.column;
        if (!c.acts)
            continue;
        EXPECT_EQ(r.field, c.field) << c.column;
        EXPECT_EQ(r.value, c.value) << c.column;
        EXPECT_EQ(r.announceOnly, c.announceOnly) << c.column;
    }
    struct
    {
        int column;
        bool acts;
        int field;
        int value;
    } user[] = {{0, false, 0, 0}, {1, false, 0, 0}, {2, true, 2, 2}, {3, true, 4, 1},
                {6, true, 3, 3},  {7, true, 7, 1},  {8, false, 0, 0}};
    // In the user table, column 2 steps talk 1 → 2, column 3 toggles call send 0 → 1, and column 6
    // steps priority 2 → 3. Columns 0, 1 and 8 do nothing.
    for (const auto& c : user)
    {
        oxDoubleClick r;
        ASSERT_EQ(oxUserDoubleClick(c.column, first, r), c.acts) << c.column;
        if (!c.acts)
            continue;
        EXPECT_EQ(r.field, c.field) << c.column;
        EXPECT_EQ(r.value, c.value) << c.column;
    }
}

TEST_F(ChannelMenus, CellTextsAndPictures)
{
    // A group target with every switch set, talk Latch, loud and a user as
    // display target.
    oxOrvaneChannel channel(2, 20, 2, 0);
    channel.m_Volume = 255;
    channel.Channel_Enhanced = 255; // mixed
    channel.Call_Receive = 0;
    channel.Alternative_ID = 256 + 102;
    channel.m_MicState = 1;
    // One cell per device column, nine in all.
    auto cells = oxDeviceRowCells(channel, g_GroupPool, g_UserPool);
    ASSERT_EQ(cells.size(), 9u);
    // Column 0 shows the channel number, and mic state 1 gives the ON picture.
    EXPECT_EQ(cells[0].text, "2");
    EXPECT_EQ(cells[0].picture, oxRP_ON);
    // Group ID 20 is the fixture's G2.
    EXPECT_EQ(cells[1].text, "G2");
    EXPECT_EQ(cells[1].picture, oxRP_GROUP);
    EXPECT_EQ(cells[2].text, "Latch");
    EXPECT_EQ(cells[2].picture, oxRP_ON);
    EXPECT_EQ(cells[3].picture, oxRP_ON);
    EXPECT_EQ(cells[4].picture, oxRP_OFF);
    EXPECT_EQ(cells[5].picture, oxRP_ON);
    // 255 is (255 − 231) / 2 = 12 dB, the top of the range, hence "(Max)".
    EXPECT_EQ(cells[6].text, "12.0 dB (Max)");
    EXPECT_EQ(cells[7].picture, oxRP_MIXED);
    // 358 − 256 = 102, the fixture's U2.
    EXPECT_EQ(cells[8].text, "U2");
    EXPECT_EQ(cells[8].picture, oxRP_USER);

    // Talk digit 1 reads Mom on a device and Latch/Mom on a user.
    channel.Talk_Enable = 1;
    EXPECT_EQ(oxDeviceRowCells(channel, g_GroupPool, g_UserPool)[2].text, "Mom");
    EXPECT_EQ(oxUserRowCells(channel, g_GroupPool, g_UserPool)[2].text, "Latch/Mom");
    EXPECT_EQ(oxUserRowCells(channel, g_GroupPool, g_UserPool)[2].picture, oxRP_ON2);

    // Unknown targets are named by their ID.
    channel.m_ID = 99;
    channel.Alternative_ID = 98;
    cells = oxDeviceRowCells(channel, g_GroupPool, g_UserPool);
    // A target ID not in the pools falls back to its ID. Display values below 256 are read as
    // groups.
    EXPECT_EQ(cells[1].text, "Group ID 99");
    EXPECT_EQ(cells[8].text, "Group ID 98");
    channel.Is_User = 1;
    channel.m_ID = 77;
    channel.Alternative_ID = 256 + 76;
    cells = oxDeviceRowCells(channel, g_GroupPool, g_UserPool);
    EXPECT_EQ(cells[1].text, "User ID 77");
    EXPECT_EQ(cells[1].picture, oxRP_USER);
    // A display value of 256 + 76 resolves to user 76, independent of the row's own Is_User.
    EXPECT_EQ(cells[8].text, "User ID 76");

    // The unknown mic state shows no open microphone.
    channel.m_MicState = 255;
    EXPECT_EQ(oxDeviceRowCells(channel, g_GroupPool, g_UserPool)[0].picture, oxRP_BLANK);

    // No target: the settings cells take the mixed look, display "-"; the
    // volume is the device's level all the same.
    oxOrvaneChannel none(7);
    none.m_Volume = 233;
    cells = oxDeviceRowCells(none, g_GroupPool, g_UserPool);
    EXPECT_EQ(cells[1].text, "None");
    EXPECT_EQ(cells[2].text, "<..>");
    EXPECT_EQ(cells[2].picture, oxRP_MIXED);
    for (int column : {3, 4, 5, 7})
        EXPECT_EQ(cells[column].picture, oxRP_MIXED) << column;
    // (233 − 231) / 2 = 1.0 dB.
    EXPECT_EQ(cells[6].text, "1.0 dB");
    EXPECT_EQ(cells[8].text, "-");

    // A mixed row: target and display "<..>", mixed volume reads Mute.
    oxOrvaneChannel mixed(8, 20, 2, 0);
    mixed.m_Volume = -1;
    mixed.Alternative_ID = -2;
    cells = oxDeviceRowCells(mixed, g_GroupPool, g_UserPool);
    // Mixed volume −1 reads Mute and not a dB value.
    EXPECT_EQ(cells[6].text, "Mute");
    EXPECT_EQ(cells[8].text, "<..>");
    mixed.m_ID = -2;
    cells = oxDeviceRowCells(mixed, g_GroupPool, g_UserPool);
    // A mixed target gets the blank picture, neither a group nor a user.
    EXPECT_EQ(cells[1].text, "<..>");
    EXPECT_EQ(cells[1].picture, oxRP_BLANK);

    // The user row shows the priority, mixed as "<..>".
    oxOrvaneChannel prio(9, 10, 2, -1);
    EXPECT_EQ(oxUserRowCells(prio, g_GroupPool, g_UserPool)[6].text, "<..>");
    prio.Priority = 3;
    EXPECT_EQ(oxUserRowCells(prio, g_GroupPool, g_UserPool)[6].text, "High");
}

TEST(ChannelCells, ColumnUnderPointer)
{
    std::vector<int> widths = {60, 175, 108};
    struct
    {
        int x, column;
    } cases[] = {{0, 0}, {60, 0}, {61, 1}, {235, 1}, {236, 2}, {343, 2}, {344, -1}};
    // A column's right edge belongs to it: with running edges 60, 235 and 343, x = 60 is column 0
    // and x = 61 column 1. Past the last edge gives −1.
    for (const auto& c : cases)
        EXPECT_EQ(oxColumnAt(widths, c.x), c.column) << c.x;
}

TEST(ChannelRowColour, MicStateAndBlockFlag)
{
    struct
    {
        uint8_t mic, block;
        wxColour colour;
    } cases[] = {{0, 0, wxColour(150, 150, 150)}, {0, 1, wxColour(150, 150, 150)}, {1, 0, wxColour(0, 180, 0)},
                 {1, 1, wxColour(0, 255, 0)},     {255, 0, wxColour(150, 150, 150)}, {255, 1, wxColour(150, 150, 150)}};
    for (const auto& c : cases)
    {
        oxOrvaneChannel channel(1, 3);
        channel.m_MicState = c.mic;
        channel.m_BlockFlag = c.block;
        EXPECT_EQ(oxChannelRowColour(channel), c.colour) << int(c.mic) << "/" << int(c.block);
    }
}

TEST_F(ChannelMenus, GroupTableRowsListChannelsOnTheGroupOnly)
{
    auto* u1 = static_cast<oxOrvaneUser*>((*g_UserPool->GetList())[0]);
    auto* u2 = static_cast<oxOrvaneUser*>((*g_UserPool->GetList())[1]);
    // U1 talks to group 20 on channels 3 and 7; channel 5 names user 20.
    u1->FindChannel(2)->m_ID = 20;
    u1->FindChannel(6)->m_ID = 20;
    u1->FindChannel(6)->m_MicState = 1;
    u1->FindChannel(4)->m_ID = 20;
    // Same ID 20, but as a user target, so this channel is left out of group 20's table.
    u1->FindChannel(4)->Is_User = 1;
    // U2 talks to group 10 only.
    u2->FindChannel(0)->m_ID = 10;
    // Rows come in user and channel order, one row per channel whose group target matches.
    auto rows = oxGroupTableRows(20, g_UserPool);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].user, u1);
    EXPECT_EQ(rows[0].channelNumber, 3);
    EXPECT_EQ(rows[0].colour, wxColour(150, 150, 150));
    EXPECT_EQ(rows[1].channelNumber, 7);
    // Mic 1 gives the same green as the channel table's unblocked colour.
    EXPECT_EQ(rows[1].colour, wxColour(0, 180, 0));
    // Picture 2 is what oxUserStatusPicture gives for status 0.
    EXPECT_EQ(rows[1].picture, 2); // disconnected
    auto other = oxGroupTableRows(10, g_UserPool);
    ASSERT_EQ(other.size(), 1u);
    EXPECT_EQ(other[0].user, u2);
    // Group 30 has no channel pointing at it, so it gets an empty list and not an error.
    EXPECT_TRUE(oxGroupTableRows(30, g_UserPool).empty());
}

TEST(GroupTablePictures, StatusToPicture)
{
    // Status 0 maps to picture 2, statuses 1 and 2 swap to pictures 0 and 1, and statuses 3 and 4
    // keep their number. Anything outside 0 to 4 gives −1.
    int expected[] = {2, 0, 1, 3, 4};
    for (int status = 0; status < 5; ++status)
        EXPECT_EQ(oxUserStatusPicture(status), expected[status]);
    EXPECT_EQ(oxUserStatusPicture(5), -1);
    EXPECT_EQ(oxUserStatusPicture(-1), -1);
}
