// The user slots of a device: choices from the user pool, codes, the grid
// rows, and every write that must reach the device (edit, copy, undo).
#include "common/orvaneobjects/orvaneproperties.h"
#include "common/orvaneobjects/orvaneuser.h"
#include "library/object/pool.h"
#include "library/propertygridbaseclasses/undocontroller.h"
#include "tests/common/orvaneobjects/globalpools.h"
#include "tests/common/orvaneobjects/modelfakes.h"
#include "tests/support/cputime.h"
#include "tests/support/wxprint.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{
class DeviceUserTest : public bxtest::GlobalPoolsTest
{
protected:
    void SetUp() override
    {
        g_UserPool->Add(new bxtest::FakeUser(1, "Anna"));
        g_UserPool->Add(new bxtest::FakeUser(44, "Bert"));
        device.m_User.Init(&device, "User", 3, 0);
    }

    struct Device : bxtest::FakeDevice
    {
        oxDeviceUserProperty m_User;
    } device;
};

std::vector<std::pair<wxString, int>> Entries(const wxPGChoices& choices)
{
    std::vector<std::pair<wxString, int>> out;
    for (unsigned int i = 0; i < choices.GetCount(); ++i)
        out.emplace_back(choices.GetLabel(i), choices.GetValue(i));
    return out;
}
}

TEST_F(DeviceUserTest, InitBuildsOneEmptySlotPerUserSlot)
{
    oxDeviceUserProperty& p = device.m_User;
    EXPECT_EQ(p.GetCount(), 3);
    EXPECT_EQ(p.GetNames(), wxArrayString(3, std::array<wxString, 3>{"User 1", "User 2", "User 3"}.data()));
    EXPECT_EQ(p.GetElementName(), "User");
    for (int slot : {0, 1, 2})
        EXPECT_EQ(p.GetUser(slot), 0);
    for (int outside : {-1, 3, 100})
        EXPECT_EQ(p.GetUser(outside), -1) << outside;
    EXPECT_TRUE(p.MatchesName("User.User 2"));

    p.SetUser(300, 2);
    p.Init(&device, "User", 1, 0); // the device reported another slot count
    EXPECT_EQ(p.GetCount(), 1);
    EXPECT_EQ(p.GetUser(0), 0);
    EXPECT_EQ(p.GetUser(1), -1);
}

TEST_F(DeviceUserTest, ChoicesAreNoneLineAndEveryUser)
{
    using E = std::vector<std::pair<wxString, int>>;
    EXPECT_EQ(Entries(device.m_User.BuildChoices()),
              (E{{"None", 0}, {"Line In/Out", 256}, {"Anna", 257}, {"Bert", 300}}));
}

TEST_F(DeviceUserTest, OnlyCodesAmongTheChoicesAreStored)
{
    oxDeviceUserProperty& p = device.m_User;
    const struct
    {
        long code;
        int stored;
    } cases[] = {{257, 257}, {300, 300}, {256, 256}, {0, 0}, {301, 0}, {44, 0}, {-1, 0}};
    for (const auto& k : cases)
    {
        p.SetUser(999, 1);
        p.SetValue(wxVariant(k.code), 1);
        EXPECT_EQ(p.GetUser(1), k.stored) << k.code;
    }
    p.SetValue(wxVariant(257L), 3); // no such slot: nothing happens
    EXPECT_EQ(p.GetUser(3), -1);
}

TEST_F(DeviceUserTest, TextNamesEverySlotAndADeletedUserReadsNone)
{
    oxDeviceUserProperty& p = device.m_User;
    p.SetUser(257, 0);
    p.SetUser(256, 1);
    p.SetUser(300, 2);
    EXPECT_EQ(p.GetValueAsString(0), "Anna / Line In/Out / Bert");
    g_UserPool->Remove(g_UserPool->GetList()->at(1), false, true, true);
    EXPECT_EQ(p.GetValueAsString(0), "Anna / Line In/Out / None");
    p.SetValue(wxVariant(300L), 2);
    EXPECT_EQ(p.GetUser(2), 0);
}

TEST_F(DeviceUserTest, CompareUsesTheFirstSlot)
{
    oxDeviceUserProperty a, b, empty;
    a.Init(nullptr, "User", 2, 0);
    b.Init(nullptr, "User", 1, 0);
    empty.Init(nullptr, "User", 0, 0);
    a.SetUser(257, 0);
    a.SetUser(999, 1);
    b.SetUser(257, 0);
    EXPECT_EQ(a.Compare(&b), 0);
    b.SetUser(300, 0);
    EXPECT_EQ(a.Compare(&b), -1);
    EXPECT_EQ(b.Compare(&a), 1);
    EXPECT_EQ(a.Compare(&empty), 1);
}

TEST_F(DeviceUserTest, GridRowsPerSlotCountAndAnEditReachesTheDevice)
{
    {
        oxDeviceUserProperty none;
        none.Init(&device, "User", 0, 0);
        EXPECT_EQ(none.AddPropertyToPropertyGrid(nullptr), nullptr);
    }

    device.m_User.SetUser(300, 2);
    std::unique_ptr<wxPGProperty> row(device.m_User.AddPropertyToPropertyGrid(nullptr));
    ASSERT_NE(row, nullptr);
    ASSERT_EQ(row->GetChildCount(), 3u);
    EXPECT_EQ(row->Item(2)->GetLabel(), "User 3");
    EXPECT_EQ(row->Item(2)->GetName(), "User 3");
    EXPECT_EQ(row->Item(2)->GetValue().GetLong(), 300);
    EXPECT_EQ(row->Item(0)->GetValue().GetLong(), 0);

    // The parent row is no slot.
    EXPECT_FALSE(device.m_User.SetValueFromGridProperty(row.get(), nullptr));
    EXPECT_TRUE(device.userBlocks.empty());

    row->Item(1)->SetValue(wxVariant(257L));
    EXPECT_FALSE(device.m_User.SetValueFromGridProperty(row->Item(1), nullptr));
    EXPECT_EQ(device.m_User.GetUser(1), 257);
    EXPECT_EQ(device.userBlocks, std::vector<int>{1});

    // A row beyond the device's slots (the device reported fewer since the
    // grid was built) writes nothing.
    std::unique_ptr<wxPGProperty> stale(new wxStringProperty("User", "User", ""));
    for (int i = 0; i < 4; ++i)
        stale->AppendChild(new wxEnumProperty(wxString::Format("User %d", i + 1), wxPG_LABEL,
                                              device.m_User.BuildChoices().GetLabels(), wxArrayInt(), 0));
    device.userBlocks.clear();
    stale->Item(3)->SetValue(wxVariant(0L));
    device.m_User.SetValueFromGridProperty(stale->Item(3), nullptr);
    EXPECT_TRUE(device.userBlocks.empty());

    // A single slot has one row and no children.
    Device single;
    single.m_User.Init(&single, "User", 1, 0);
    std::unique_ptr<wxPGProperty> one(single.m_User.AddPropertyToPropertyGrid(nullptr));
    ASSERT_NE(one, nullptr);
    EXPECT_EQ(one->GetChildCount(), 0u);
    one->SetValue(wxVariant(256L));
    single.m_User.SetValueFromGridProperty(one.get(), nullptr);
    EXPECT_EQ(single.m_User.GetUser(0), 256);
    EXPECT_EQ(single.userBlocks, std::vector<int>{0});
}

TEST_F(DeviceUserTest, APropertyOffADeviceWritesNothing)
{
    bxObjectWithProperties notADevice;
    oxDeviceUserProperty p;
    p.Init(&notADevice, "User", 1, 0);
    std::unique_ptr<wxPGProperty> row(p.AddPropertyToPropertyGrid(nullptr));
    row->SetValue(wxVariant(257L));
    p.SetValueFromGridProperty(row.get(), nullptr); // must not crash or pretend
    EXPECT_EQ(p.GetUser(0), 257);
}

TEST_F(DeviceUserTest, CopySendsEachCopiedSlotUnlessHeld)
{
    Device source;
    source.m_User.Init(&source, "Slots", 2, 0);
    source.m_User.SetUser(257, 0);
    source.m_User.SetUser(300, 1);

    device.m_User.CopyFrom(&source.m_User);
    EXPECT_EQ(device.m_User.GetUser(0), 257);
    EXPECT_EQ(device.m_User.GetUser(1), 300);
    EXPECT_EQ(device.m_User.GetUser(2), 0); // beyond the source's count
    EXPECT_EQ(device.m_User.GetElementName(), "Slots");
    EXPECT_EQ(device.userBlocks, (std::vector<int>{0, 1}));
    EXPECT_TRUE(source.userBlocks.empty());

    device.userBlocks.clear();
    source.m_User.SetUser(256, 0);
    device.m_User.SetHold(true);
    device.m_User.CopyFrom(&source.m_User);
    EXPECT_EQ(device.m_User.GetUser(0), 256);
    EXPECT_TRUE(device.userBlocks.empty());
}

TEST_F(DeviceUserTest, UndoAndRedoWriteTheSlotsToTheDevice)
{
    bxUndoController undo;
    device.SetUndoController(&undo);
    device.m_User.SetUser(257, 0);

    // An edit as the grid records it: old value, change, new value.
    undo.BeginUndoStep();
    undo.AddUndoValue(&device.m_User, device.m_User.CopyValue());
    device.m_User.SetUser(300, 0);
    device.userBlocks.clear();

    undo.Undo();
    EXPECT_EQ(device.m_User.GetUser(0), 257);
    EXPECT_EQ(device.userBlocks, (std::vector<int>{0, 1, 2}));

    device.userBlocks.clear();
    undo.Redo();
    EXPECT_EQ(device.m_User.GetUser(0), 300);
    EXPECT_EQ(device.userBlocks, (std::vector<int>{0, 1, 2}));
    device.SetUndoController(nullptr);
}

// A full user pool: the slot texts come from the real users, and reading
// them does not cost a choice list of every user each time (the device view
// asks for them on every device row).
TEST(DeviceUserScale, TextsOfAFullUserPoolNameTheUsersWithoutBuildingTheList)
{
    bxtest::ScopedGlobalPools pools;
    for (unsigned int id = 1; id <= 3000; ++id)
    {
        auto* user = new oxOrvaneUser(nullptr);
        user->SetID(id);
        user->SetUserName(wxString::Format("U%u", id));
        g_UserPool->Add(user, false);
    }
    oxDeviceUserProperty p;
    p.Init(nullptr, "User", 4, 0);
    p.SetValue(wxVariant(3000L + 256), 0);
    p.SetValue(wxVariant(256L), 1);
    p.SetValue(wxVariant(3001L + 256), 2); // no such user
    p.SetValue(wxVariant(1L + 256), 3);
    EXPECT_EQ(p.GetValueAsString(0), "U3000 / Line In/Out / None / U1");
    EXPECT_EQ(p.GetUser(2), 0);

    // Processor time, best of three runs each: another process taking the
    // core during one run does not decide the comparison.
    constexpr int kRounds = 30;
    size_t entries = 0;
    const double buildTime = bxtest::BestCpuSeconds(3, [&] {
        entries = 0;
        for (int i = 0; i < kRounds; ++i)
            entries += p.BuildChoices().GetCount();
    });
    EXPECT_EQ(entries, kRounds * 3002u);

    size_t length = 0;
    const double textTime = bxtest::BestCpuSeconds(3, [&] {
        length = 0;
        for (int i = 0; i < kRounds; ++i)
            length += p.GetValueAsString(0).length();
    });
    EXPECT_GT(length, 0u);
    // Four slots read by scanning the pool cost a small part of building
    // the list once per text.
    EXPECT_LT(textTime * 4, buildTime) << "texts " << textTime << " s, lists " << buildTime << " s";
}
