// Selecting thousands of owners one by one: the channel table must show
// what merging all of them at once shows, and must not slow down
// quadratically while the selection grows.
#include "common/devicelinks.h"
#include "common/mainframe.h"
#include "common/orvaneobjects/orvanegroup.h"
#include "common/orvaneobjects/orvaneuser.h"
#include "common/userlist.h"
#include "library/widgets/propertygrid.h"
#include "common/settingspanel/channelpanel.h"
#include "common/settingspanel/devicechannellist.h"
#include "common/settingspanel/settingspanel.h"
#include "library/object/pool.h"
#include "tests/common/orvaneobjects/globalpools.h"
#include "tests/support/cputime.h"

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/frame.h>

#include <algorithm>
#include <cstdio>
#include <memory>

namespace
{

class BurstDevice : public bxObjectWithProperties
{
public:
    BurstDevice() { oxCreateChannels(channels, 1, 0); }
    ~BurstDevice() override { oxDeleteChannels(channels); }
    oxOrvaneChannel* Channel(int number) { return oxGetChannel(channels, number - 1); }
    oxChannelPool channels;
};

class MergeBurstTest : public bxtest::GlobalPoolsTest
{
protected:
    void SetUp() override
    {
        oxDeviceChannelList::SetChannelSource([](bxObjectWithProperties* o) -> oxChannelPool* {
            auto* device = dynamic_cast<BurstDevice*>(o);
            return device ? &device->channels : nullptr;
        });
        frame = new wxFrame(nullptr, wxID_ANY, "burst", wxDefaultPosition, wxSize(1200, 900));
        pane = new oxSettingsPanel(frame, wxID_ANY);
        panel = new oxBaseChannelPanel(pane);
        for (int i = 1; i <= 3; ++i)
        {
            auto* g = new oxOrvaneGroup(wxString::Format("G%d", i));
            g->SetID(10 * i);
            g_GroupPool->Add(g);
        }
    }
    void TearDown() override
    {
        // The table lets go of the devices before they go.
        frame->Destroy();
        frame = nullptr;
        wxTheApp->ProcessIdle();
        devices.clear();
        oxDeviceChannelList::SetChannelSource({});
    }

    oxDeviceChannelList* DeviceTable()
    {
        auto* table = new oxDeviceChannelList(panel->GetScrolledArea(), wxID_ANY);
        panel->SetList(table, table->GetToolBar());
        pane->SetChannelList(table);
        pane->SplitWith(panel);
        return table;
    }

    // Devices whose rows turn mixed at different points of the burst, stay
    // uniform to the end, or have no channel of a number at first.
    void MakeDevices(int count)
    {
        for (int i = 0; i < count; ++i)
        {
            auto d = std::make_unique<BurstDevice>();
            for (int n = 1; n <= 32; ++n)
            {
                oxOrvaneChannel* c = d->Channel(n);
                c->m_ID = 10;
                if (n % 4 == 1 && i == 90 * n)
                    c->m_ID = 20; // mixed from device 90n on
                if (n % 4 == 2 && i == 100 * n)
                    c->Talk_Enable = 2; // only one device differs
                if (n % 4 == 3 && i >= 70 * n)
                    c->m_Volume = 231; // a value that changes late
            }
            d->Channel(11)->Alternative_ID = i % 2 ? 20 : 30;
            // Nobody has a channel 20 before device 500: the first that
            // has one sets the row.
            if (i < 500)
                d->Channel(20)->ChannelNr = 40;
            else
                d->Channel(20)->m_ID = 30;
            devices.push_back(std::move(d));
        }
        // A stray second channel 9 in one device is ignored.
        auto* stray = new oxOrvaneChannel(9);
        stray->m_ID = 30;
        stray->Channel_Enabled = 0;
        devices[7]->channels.Append(stray);
    }

    // What merging every owner at once shows in a row: the fold of the
    // owners' first channels of that number, in order; a row no owner has
    // keeps what the first owner filled it with.
    std::vector<oxCell> ExpectedCells(const oxDeviceChannelList& table, int number) const
    {
        std::unique_ptr<oxOrvaneChannel> merged;
        for (bxObjectWithProperties* owner : table.GetObjects())
        {
            auto* d = static_cast<BurstDevice*>(owner);
            for (oxOrvaneChannel* c : d->channels)
            {
                if (c->ChannelNr != number)
                    continue;
                if (!merged)
                {
                    merged = std::make_unique<oxOrvaneChannel>();
                    oxCopyRowValues(*merged, *c);
                }
                else
                    oxMergeChannel(*merged, *c, oxChannelKind::Device);
                break;
            }
        }
        if (!merged)
            return oxDeviceRowCells(*static_cast<BurstDevice*>(table.GetObjects().front())->Channel(number),
                                    g_GroupPool, g_UserPool);
        return oxDeviceRowCells(*merged, g_GroupPool, g_UserPool);
    }

    void ExpectFullMerge(oxDeviceChannelList* table, const char* when)
    {
        SCOPED_TRACE(when);
        ASSERT_EQ(table->GetItemCount(), 32);
        for (int number = 1; number <= 32; ++number)
        {
            const std::vector<oxCell> cells = ExpectedCells(*table, number);
            for (size_t c = 0; c < cells.size(); ++c)
            {
                wxListItem item;
                item.SetId(number - 1);
                item.SetColumn(static_cast<int>(c));
                item.SetMask(wxLIST_MASK_TEXT | wxLIST_MASK_IMAGE);
                table->GetItem(item);
                EXPECT_EQ(item.GetText(), cells[c].text) << "row " << number << " column " << c;
                EXPECT_EQ(item.GetImage(), cells[c].picture) << "row " << number << " column " << c;
            }
        }
    }

    // Processor time of this thread: other work on the machine delays the
    // clock on the wall, hardly the work done.
    double SecondsToAdd(oxDeviceChannelList* table, int count)
    {
        const bxtest::CpuStopWatch watch;
        for (int i = 0; i < count; ++i)
            table->AddObject(devices[static_cast<size_t>(i)].get());
        const double took = watch.Seconds();
        EXPECT_EQ(table->GetObjects().size(), static_cast<size_t>(count));
        table->ClearObjects();
        return took;
    }

    double SecondsToRemove(oxDeviceChannelList* table, int count)
    {
        for (int i = 0; i < count; ++i)
            table->AddObject(devices[static_cast<size_t>(i)].get());
        const bxtest::CpuStopWatch watch;
        for (int i = 0; i < count; ++i)
            table->RemoveObject(devices[static_cast<size_t>(i)].get());
        const double took = watch.Seconds();
        EXPECT_TRUE(table->GetObjects().empty());
        EXPECT_EQ(table->GetItemCount(), 0);
        return took;
    }

    wxFrame* frame = nullptr;
    oxSettingsPanel* pane = nullptr;
    oxBaseChannelPanel* panel = nullptr;
    std::vector<std::unique_ptr<BurstDevice>> devices;
};

} // namespace

// Owners added one by one, with live channel events and removals between
// them, show at every point what one merge over all of them shows.
TEST_F(MergeBurstTest, OwnersAddedOneByOneShowTheFullMerge)
{
    MakeDevices(3000);
    oxDeviceChannelList* table = DeviceTable();
    size_t next = 0;
    auto addUpTo = [&](size_t end) {
        for (; next < end; ++next)
            table->AddObject(devices[next].get());
    };
    for (size_t checkpoint : {1u, 2u, 3u, 150u, 499u, 501u, 1000u})
    {
        addUpTo(checkpoint);
        ExpectFullMerge(table, "adding");
    }

    // A live change makes a row mixed, and a live revert unmixes one; the
    // devices added after keep merging into what the events left.
    devices[3]->Channel(30)->Talk_Enable = 3;
    table->ChannelChanged(30);
    devices[200]->Channel(2)->Talk_Enable = 1;
    table->ChannelChanged(2);
    addUpTo(1500);
    ExpectFullMerge(table, "after live events");

    // A removed device no longer counts, and adding goes on from there.
    table->RemoveObject(devices[90 * 5].get());
    ExpectFullMerge(table, "after removal");
    addUpTo(3000);
    ExpectFullMerge(table, "all added");
    // Adding the removed one again puts it last, which the fold follows.
    table->AddObject(devices[90 * 5].get());
    ExpectFullMerge(table, "re-added");
    table->ClearObjects();
}

// Each add must cost about the same however many owners are selected: ten
// times the owners may take about ten times as long, never a hundred.
TEST_F(MergeBurstTest, AddingOwnersScalesLinearly)
{
    MakeDevices(3000);
    oxDeviceChannelList* table = DeviceTable();
    SecondsToAdd(table, 300); // warm up the windows and caches
    double small = 1e9;
    for (int attempt = 0; attempt < 3; ++attempt)
        small = std::min(small, SecondsToAdd(table, 300));
    const double large = SecondsToAdd(table, 3000);
    RecordProperty("seconds_300", std::to_string(small));
    RecordProperty("seconds_3000", std::to_string(large));
    std::printf("300 adds: %.4f s, 3000 adds: %.4f s\n", small, large);
    // Linear growth gives about 10; re-merging every owner on each add
    // gives about 100. Tiny times are all noise.
    if (large > 0.05)
    {
        EXPECT_LT(large / small, 35.0);
    }
}

// Owners deselected one by one, the first, a middle and the last among
// them, show at every point what one merge over those left shows; a live
// change between removals counts from then on.
TEST_F(MergeBurstTest, OwnersRemovedOneByOneShowTheFullMerge)
{
    MakeDevices(1200);
    oxDeviceChannelList* table = DeviceTable();
    for (auto& d : devices)
        table->AddObject(d.get());
    struct Step
    {
        size_t device;
        const char* when;
    };
    const Step steps[] = {
        {0, "first owner gone: the next one leads"},
        {450, "the owner that mixed row 5 gone"},
        {1199, "the last owner gone"},
        {200, "the owner that mixed row 2 gone"},
        {500, "the first owner with a channel 20 gone"},
    };
    for (const Step& step : steps)
    {
        table->RemoveObject(devices[step.device].get());
        ExpectFullMerge(table, step.when);
    }
    devices[3]->Channel(30)->Talk_Enable = 3;
    table->ChannelChanged(30);
    ExpectFullMerge(table, "live change");
    table->RemoveObject(devices[3].get());
    ExpectFullMerge(table, "the changed owner gone");
    for (size_t i = 1; i + 1 < devices.size(); ++i)
        table->RemoveObject(devices[i].get());
    EXPECT_EQ(table->GetObjects().size(), 0u);
    EXPECT_EQ(table->GetItemCount(), 0);
}

// Removing an owner costs what adding one costs: ten times the owners may
// take about ten times as long to deselect one by one.
TEST_F(MergeBurstTest, RemovingOwnersScalesLinearly)
{
    MakeDevices(3000);
    oxDeviceChannelList* table = DeviceTable();
    SecondsToRemove(table, 300);
    double small = 1e9;
    for (int attempt = 0; attempt < 3; ++attempt)
        small = std::min(small, SecondsToRemove(table, 300));
    const double large = SecondsToRemove(table, 3000);
    RecordProperty("seconds_300", std::to_string(small));
    RecordProperty("seconds_3000", std::to_string(large));
    std::printf("300 removals: %.4f s, 3000 removals: %.4f s\n", small, large);
    if (large > 0.05)
    {
        EXPECT_LT(large / small, 35.0);
    }
}

// Ctrl+A in the user list selects every user, and the side pane's table
// takes each as an owner; each selection costs the same however many rows
// the list has.
TEST_F(MergeBurstTest, CtrlASelectsEveryUserAndScalesLinearly)
{
    oxAuiManager dock;
    auto* users = new oxUserList(frame, 6001, &dock);
    oxInstallChannelTable(users->GetSidePane(), users, oxSidePaneTable::User, oxUserList::ID_CHANNEL_LIST);
    users->SetSettingsPanel(users->GetSidePane());
    oxBaseChannelList* table = users->GetSidePane()->GetChannelTable();
    ASSERT_NE(table, nullptr);
    auto secondsToSelectAll = [&](int count) {
        g_UserPool->Clear(true, true);
        for (int i = 0; i < count; ++i)
        {
            auto* user = new oxOrvaneUser(users->GetSidePane()->GetGrid());
            user->SetID(static_cast<unsigned>(i + 1));
            user->FindChannel(i % 32)->m_ID = 10;
            g_UserPool->Add(user, false);
        }
        users->Refill();
        wxKeyEvent key(wxEVT_KEY_DOWN);
        key.m_keyCode = 'A';
        key.SetControlDown(true);
        key.SetEventObject(users->GetList());
        const bxtest::CpuStopWatch watch;
        users->GetList()->GetEventHandler()->ProcessEvent(key);
        const double took = watch.Seconds();
        EXPECT_EQ(table->GetObjects().size(), static_cast<size_t>(count));
        EXPECT_EQ(users->GetList()->GetSelectedItemCount(), count);
        g_UserPool->DeselectAll(true);
        EXPECT_TRUE(table->GetObjects().empty());
        return took;
    };
    secondsToSelectAll(300);
    double small = 1e9;
    for (int attempt = 0; attempt < 3; ++attempt)
        small = std::min(small, secondsToSelectAll(300));
    const double large = secondsToSelectAll(3000);
    std::printf("Ctrl+A over 300 users: %.4f s, over 3000: %.4f s\n", small, large);
    if (large > 0.05)
    {
        EXPECT_LT(large / small, 35.0);
    }
    g_UserPool->Clear(true, true);
    users->Destroy();
}
