// Real mouse input (through the X test extension) on the channel tables and
// the user list: a click arrives in the list's inner row window, below the
// header, with other coordinates than the list itself. Runs alone: another
// window on the display would take the clicks.
#include "common/filterlist.h"
#include "common/mainframe.h"
#include "common/listlogic.h"
#include "common/orvaneobjects/orvanebinary.h"
#include "common/orvaneobjects/orvaneuser.h"
#include "common/settingspanel/channelpanel.h"
#include "common/settingspanel/devicechannellist.h"
#include "common/settingspanel/settingspanel.h"
#include "common/settingspanel/userchannellist.h"
#include "common/userlist.h"
#include "library/object/pool.h"
#include "tests/common/orvaneobjects/globalpools.h"
#include "tests/support/eventrecorder.h"

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/frame.h>
#include <wx/stopwatch.h>
#include <wx/uiaction.h>
#include <wx/utils.h>

#include <list>
#include <set>

namespace
{

void RunLoopFor(int milliseconds)
{
    wxStopWatch watch;
    while (watch.Time() < milliseconds)
    {
        wxTheApp->Yield(true);
        wxMilliSleep(5);
    }
}

class FakeDevice : public bxObjectWithProperties
{
public:
    FakeDevice() { oxCreateChannels(channels, 1, 0); }
    ~FakeDevice() override { oxDeleteChannels(channels); }
    oxOrvaneChannel* Channel(int number) { return oxGetChannel(channels, number - 1); }
    oxChannelPool channels;
};

// The columns the clicks aim at, 10 px into each; their edges follow the
// widths as shown, which depend on the font.
constexpr int kTalkModeColumn = 2;
constexpr int kVolumeColumn = 6;

int ColumnX(wxListCtrl* table, int column)
{
    int x = 10;
    for (int c = 0; c < column; ++c)
        x += table->GetColumnWidth(c);
    return x;
}

class ClickTest : public bxtest::GlobalPoolsTest
{
protected:
    void SetUp() override
    {
        oxDeviceChannelList::SetChannelSource([](bxObjectWithProperties* o) -> oxChannelPool* {
            auto* device = dynamic_cast<FakeDevice*>(o);
            return device ? &device->channels : nullptr;
        });
        oxSetPopupChooser([this](wxWindow*, wxMenu&) {
            ++popups;
            return static_cast<int>(wxID_NONE);
        });
        oxSetVolumeAsker([this](wxWindow*, int, const wxPoint&, int&) {
            ++sliders;
            return false;
        });
        frame = new wxFrame(nullptr, wxID_ANY, "clicks", wxPoint(0, 0), wxSize(1100, 900));
        pane = new oxSettingsPanel(frame, wxID_ANY);
        panel = new oxBaseChannelPanel(pane);
    }
    void TearDown() override
    {
        frame->Destroy();
        wxTheApp->ProcessIdle();
        g_DevicePool->Clear(false, true);
        oxDeviceChannelList::SetChannelSource({});
        oxSetPopupChooser({});
        oxSetVolumeAsker({});
    }

    template <class Table> Table* MakeTable()
    {
        auto* table = new Table(panel->GetScrolledArea(), wxID_ANY);
        panel->SetList(table, table->GetToolBar());
        pane->SetChannelList(table);
        pane->SplitWith(panel);
        pane->SetSashPosition(1000);
        ShowFrame();
        return table;
    }
    void ShowFrame()
    {
        frame->Show();
        frame->Layout();
        frame->Raise();
        RunLoopFor(200);
    }

    FakeDevice* AddDevice()
    {
        auto* d = new FakeDevice();
        g_DevicePool->Add(d);
        d->AddEventHandler(&recorders.emplace_back());
        return d;
    }
    std::vector<int> Announced(size_t device) const
    {
        std::vector<int> ids;
        for (const auto& e : std::next(recorders.begin(), static_cast<long>(device))->OfType(bxEVT_PROPERTY_CHANGED))
            ids.push_back(e.integer);
        return ids;
    }

    // The screen point of a row's cell at x (list coordinates), from the
    // rectangle the list reports for the row.
    static wxPoint CellOnScreen(wxListCtrl* list, long row, int x)
    {
        wxRect rect;
        EXPECT_TRUE(list->GetItemRect(row, rect));
        return list->ClientToScreen(wxPoint(x, rect.GetTop() + rect.GetHeight() / 2));
    }
    static void DoubleClickAt(const wxPoint& screen)
    {
        wxUIActionSimulator mouse;
        mouse.MouseMove(screen);
        RunLoopFor(50);
        mouse.MouseDblClick();
        RunLoopFor(150);
    }
    static void RightClickAt(const wxPoint& screen)
    {
        wxUIActionSimulator mouse;
        mouse.MouseMove(screen);
        RunLoopFor(50);
        mouse.MouseClick(wxMOUSE_BTN_RIGHT);
        RunLoopFor(150);
    }

    int popups = 0;
    int sliders = 0;
    wxFrame* frame = nullptr;
    oxSettingsPanel* pane = nullptr;
    oxBaseChannelPanel* panel = nullptr;
    std::list<bxtest::EventRecorder> recorders;
};

TEST_F(ClickTest, DoubleClickEditsTheDeviceRowUnderThePointer)
{
    FakeDevice* device = AddDevice();
    for (int n = 1; n <= 32; ++n)
    {
        device->Channel(n)->m_ID = 10;
        device->Channel(n)->Talk_Enable = 1;
    }
    auto* table = MakeTable<oxDeviceChannelList>();
    table->AddObject(device);
    RunLoopFor(50);

    // The first row, a middle one and the last one shown.
    for (long row : {0L, 3L, 7L})
    {
        SCOPED_TRACE(row);
        recorders.front().events.clear();
        const int number = static_cast<int>(row) + 1;
        const int before = device->Channel(number)->Talk_Enable;
        DoubleClickAt(CellOnScreen(table, row, ColumnX(table, kTalkModeColumn)));
        EXPECT_EQ(device->Channel(number)->Talk_Enable, before + 1);
        EXPECT_EQ(Announced(0), std::vector<int>{(number + 135) * 64 + 3});
        EXPECT_EQ(table->GetSelectedRow(), row);
    }
    // Only the rows clicked changed.
    for (int n : {2, 3, 5, 7, 9})
        EXPECT_EQ(device->Channel(n)->Talk_Enable, 1) << n;
}

TEST_F(ClickTest, DoubleClickEditsTheUserRowUnderThePointer)
{
    auto* user = new oxOrvaneUser();
    user->SetID(5);
    g_UserPool->Add(user);
    for (int i = 0; i < 32; ++i)
    {
        user->FindChannel(i)->m_ID = 10;
        user->FindChannel(i)->Talk_Enable = 0;
    }
    auto* table = MakeTable<oxUserChannelList>();
    table->AddObject(user);
    RunLoopFor(50);

    DoubleClickAt(CellOnScreen(table, 3, ColumnX(table, kTalkModeColumn)));
    EXPECT_EQ(user->FindChannel(3)->Talk_Enable, 1); // channel 4: Disabled -> Latch/Momentary
    EXPECT_EQ(user->FindChannel(2)->Talk_Enable, 0);
    EXPECT_EQ(user->FindChannel(4)->Talk_Enable, 0);
}

// One right press opens one popup, or one volume slider.
TEST_F(ClickTest, OneRightClickOpensOneMenu)
{
    FakeDevice* device = AddDevice();
    auto* table = MakeTable<oxDeviceChannelList>();
    table->AddObject(device);
    RunLoopFor(50);

    struct Case
    {
        int x;
        int popups;
        int sliders;
    };
    const Case cases[] = {{ColumnX(table, kTalkModeColumn), 1, 0}, {ColumnX(table, kVolumeColumn), 0, 1}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.x);
        popups = sliders = 0;
        RightClickAt(CellOnScreen(table, 4, c.x));
        EXPECT_EQ(popups, c.popups);
        EXPECT_EQ(sliders, c.sliders);
        EXPECT_EQ(table->GetSelectedRow(), 4);
    }
}

// A user list that counts the context menus it is asked for and opens
// none.
class CountingUserList : public oxUserList
{
public:
    using oxUserList::oxUserList;
    int menus = 0;

protected:
    wxMenu* CreateContextMenu() override
    {
        ++menus;
        return nullptr;
    }
};

TEST_F(ClickTest, OneRightClickOnTheUserListAsksForOneMenu)
{
    oxAuiManager dock;
    auto* users = new CountingUserList(frame, 6001, &dock);
    for (int i = 1; i <= 3; ++i)
    {
        auto* user = new oxOrvaneUser();
        user->SetID(static_cast<unsigned>(i));
        g_UserPool->Add(user);
    }
    pane->Hide();
    users->GetSidePane()->Hide();
    users->SetSize(0, 0, 400, 400);
    ShowFrame();
    ASSERT_EQ(users->GetList()->GetItemCount(), 3);

    RightClickAt(CellOnScreen(users->GetList(), 1, 30));
    EXPECT_EQ(users->menus, 1);
    users->Destroy();
}

// Clicks on the ID heading sort the user rows, which move with what they
// show; a user's row written after the sorts shows that user's own name.
TEST_F(ClickTest, UserRowsWrittenAfterHeadingClicksShowTheirOwnUser)
{
    oxAuiManager dock;
    auto* users = new oxUserList(frame, 6001, &dock);
    std::vector<oxOrvaneUser*> all;
    for (int i = 1; i <= 3; ++i)
    {
        auto* user = new oxOrvaneUser();
        user->SetID(static_cast<unsigned>(i));
        user->SetUserName(wxString::Format("User %d", i));
        g_UserPool->Add(user);
        all.push_back(user);
    }
    pane->Hide();
    users->GetSidePane()->Hide();
    users->SetSize(0, 0, 400, 400);
    ShowFrame();
    oxSettingsList* list = users->GetList();
    ASSERT_EQ(list->GetItemCount(), 3);
    auto rowOf = [&](oxOrvaneUser* user) {
        for (long row = 0; row < list->GetItemCount(); ++row)
            if (list->GetObject(row) == user)
                return row;
        return -1L;
    };
    wxRect first;
    ASSERT_TRUE(list->GetItemRect(0, first));
    // The heading lies above the first row.
    const wxPoint heading = list->ClientToScreen(wxPoint(15, first.GetTop() / 2));
    // Each click turns the order round; the name goes back and forth.
    const std::vector<const char*> names = {"Renamed", "User 1", "Renamed", "User 1"};
    std::set<long> rows;
    for (const char* name : names)
    {
        wxUIActionSimulator mouse;
        mouse.MouseMove(heading);
        RunLoopFor(50);
        mouse.MouseClick();
        RunLoopFor(150);
        all[0]->SetUserName(name);
        all[0]->Notify(bxNotification(bxEVT_PROPERTY_CHANGED));
        const long row = rowOf(all[0]);
        ASSERT_GE(row, 0);
        rows.insert(row);
        EXPECT_EQ(list->GetItemText(row, 1), name);
    }
    EXPECT_EQ(rows, (std::set<long>{0, 2})) << "the clicks sorted the rows";
    users->Destroy();
}

} // namespace
