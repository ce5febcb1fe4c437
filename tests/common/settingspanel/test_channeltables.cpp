// The channel tables in real windows: owners, tools, popups, double clicks,
// the volume slider, live channel events and the settings panel.
#include "common/channeltabledialogs.h"
#include "common/orvaneobjects/orvanebinary.h"
#include "common/orvaneobjects/orvanegroup.h"
#include "common/orvaneobjects/orvaneuser.h"
#include "common/settingspanel/channelpanel.h"
#include "common/settingspanel/devicechannellist.h"
#include "common/settingspanel/groupchannellist.h"
#include "common/settingspanel/settingspanel.h"
#include "common/settingspanel/userchannellist.h"
#include "common/sliderdialog.h"
#include "library/object/clock.h"
#include "library/object/pool.h"
#include "library/widgets/propertygrid.h"
#include "tests/common/orvaneobjects/globalpools.h"
#include "tests/support/eventrecorder.h"
#include "tests/support/scriptedprompt.h"

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/frame.h>
#include <wx/imaglist.h>
#include <wx/slider.h>
#include <wx/timer.h>
#include <wx/toolbar.h>

#include <list>
#include <memory>

namespace
{

// A live device as the table sees it: an observable object with 32 channels.
class FakeDevice : public bxObjectWithProperties
{
public:
    FakeDevice() { oxCreateChannels(channels, 1, 0); }
    ~FakeDevice() override { oxDeleteChannels(channels); }
    oxOrvaneChannel* Channel(int number) { return oxGetChannel(channels, number - 1); }
    oxChannelPool channels;
};

// Records the popups the tables open and chooses an item by its text.
struct PopupScript
{
    PopupScript()
    {
        oxSetPopupChooser([this](wxWindow*, wxMenu& menu) {
            ++shown;
            texts.clear();
            for (wxMenuItem* item : menu.GetMenuItems())
                texts.push_back(item->IsSeparator() ? wxString("---") : item->GetItemLabelText());
            if (choose.empty())
                return static_cast<int>(wxID_NONE);
            for (wxMenuItem* item : menu.GetMenuItems())
                if (!item->IsSeparator() && item->GetItemLabelText() == choose)
                    return item->GetId();
            ADD_FAILURE() << "no item " << choose;
            return static_cast<int>(wxID_NONE);
        });
    }
    ~PopupScript() { oxSetPopupChooser({}); }
    wxString choose;
    int shown = 0;
    std::vector<wxString> texts;
};

class TablesTest : public bxtest::GlobalPoolsTest
{
protected:
    void SetUp() override
    {
        oxDeviceChannelList::SetChannelSource([](bxObjectWithProperties* o) -> oxChannelPool* {
            auto* device = dynamic_cast<FakeDevice*>(o);
            return device ? &device->channels : nullptr;
        });
        // No real dialog may open in a test.
        oxSetNewObjectMaker([this](wxWindow*, bool user) -> bxObjectWithProperties* {
            ++wizardRuns;
            return user ? makeUser() : makeGroup();
        });
        oxSetVolumeAsker([](wxWindow*, int, const wxPoint&, int&) { return false; });
        frame = new wxFrame(nullptr, wxID_ANY, "tables", wxDefaultPosition, wxSize(1200, 900));
        pane = new oxSettingsPanel(frame, wxID_ANY);
        panel = new oxBaseChannelPanel(pane);
        for (int i = 1; i <= 3; ++i)
            AddGroup(10 * i, wxString::Format("G%d", i));
        for (int i = 1; i <= 2; ++i)
            AddUser(100 + i, wxString::Format("U%d", i));
    }
    void TearDown() override
    {
        frame->Destroy();
        frame = nullptr;
        wxTheApp->ProcessIdle();
        // The devices go before the recorders that observe them.
        g_DevicePool->Clear(false, true);
        oxDeviceChannelList::SetChannelSource({});
        oxSetNewObjectMaker({});
        oxSetVolumeAsker({});
        oxSetNewObjectAdopter({});
    }

    oxOrvaneGroup* AddGroup(int id, const wxString& name)
    {
        auto* g = new oxOrvaneGroup(name);
        g->SetID(id);
        g_GroupPool->Add(g);
        return g;
    }
    oxOrvaneUser* AddUser(int id, const wxString& name)
    {
        auto* u = new oxOrvaneUser();
        u->SetID(id);
        u->SetUserName(name);
        g_UserPool->Add(u);
        return u;
    }
    oxOrvaneUser* User(int position) { return static_cast<oxOrvaneUser*>((*g_UserPool->GetList())[position]); }
    oxOrvaneGroup* Group(int position) { return static_cast<oxOrvaneGroup*>((*g_GroupPool->GetList())[position]); }

    FakeDevice* AddDevice()
    {
        auto* d = new FakeDevice();
        devices.push_back(d);
        g_DevicePool->Add(d);
        d->AddEventHandler(&recorders.emplace_back());
        return d;
    }

    oxDeviceChannelList* DeviceTable()
    {
        auto* table = new oxDeviceChannelList(panel->GetScrolledArea(), wxID_ANY);
        panel->SetList(table, table->GetToolBar());
        pane->SetChannelList(table);
        pane->SplitWith(panel);
        frame->Show();
        frame->Layout();
        return table;
    }
    oxUserChannelList* UserTable()
    {
        auto* table = new oxUserChannelList(panel->GetScrolledArea(), wxID_ANY);
        panel->SetList(table, table->GetToolBar());
        pane->SetChannelList(table);
        pane->SplitWith(panel);
        return table;
    }

    // The property ids each device announced, in order.
    std::vector<int> Announced(size_t device) const
    {
        std::vector<int> ids;
        for (const auto& e : std::next(recorders.begin(), static_cast<long>(device))->OfType(bxEVT_PROPERTY_CHANGED))
            ids.push_back(e.integer);
        return ids;
    }
    void ClearAnnounced()
    {
        for (auto& r : recorders)
            r.events.clear();
    }

    wxCommandEvent Tool(int id) { return wxCommandEvent(wxEVT_MENU, id); }

    std::function<bxObjectWithProperties*()> makeUser = [] { return nullptr; };
    std::function<bxObjectWithProperties*()> makeGroup = [] { return nullptr; };
    int wizardRuns = 0;
    wxFrame* frame = nullptr;
    oxSettingsPanel* pane = nullptr;
    oxBaseChannelPanel* panel = nullptr;
    std::vector<FakeDevice*> devices;
    std::list<bxtest::EventRecorder> recorders;
};

wxString Cell(wxListCtrl* list, long row, int column)
{
    return list->GetItemText(row, column);
}

int Picture(wxListCtrl* list, long row, int column)
{
    wxListItem item;
    item.SetId(row);
    item.SetColumn(column);
    item.SetMask(wxLIST_MASK_IMAGE);
    list->GetItem(item);
    return item.GetImage();
}

} // namespace

TEST_F(TablesTest, DeviceRowsFollowTheSelectedDevices)
{
    FakeDevice* a = AddDevice();
    FakeDevice* b = AddDevice();
    a->Channel(3)->m_ID = 10;
    a->Channel(3)->Talk_Enable = 1;
    b->Channel(3)->m_ID = 10;
    b->Channel(3)->Talk_Enable = 3;
    b->Channel(5)->m_ID = 10;
    a->Channel(5)->m_ID = 10;
    a->Channel(5)->Alternative_ID = 20;
    b->Channel(5)->Alternative_ID = 30;
    a->Channel(5)->m_Volume = 231;
    b->Channel(5)->m_Volume = 243;
    oxDeviceChannelList* table = DeviceTable();

    table->AddObject(a);
    ASSERT_EQ(table->GetItemCount(), 32);
    EXPECT_EQ(Cell(table, 2, 1), "G1");
    EXPECT_EQ(Cell(table, 2, 2), "Mom");
    table->AddObject(a); // no duplicate
    EXPECT_EQ(table->GetObjects().size(), 1u);

    table->AddObject(b);
    EXPECT_EQ(Cell(table, 2, 2), "<..>");
    EXPECT_EQ(Picture(table, 2, 2), oxRP_MIXED);
    EXPECT_EQ(Cell(table, 4, 8), "<..>");
    EXPECT_EQ(Cell(table, 4, 6), "Mute");
    EXPECT_EQ(Cell(table, 0, 1), "None");

    table->RemoveObject(b);
    EXPECT_EQ(Cell(table, 2, 2), "Mom");
    EXPECT_EQ(Cell(table, 4, 8), "G2");
    EXPECT_TRUE(b->GetEventHandlers().size() == 1u); // only the test's recorder
    table->RemoveObject(a);
    EXPECT_EQ(table->GetItemCount(), 0);
}

TEST_F(TablesTest, DeviceToolsWriteEveryDeviceAndEachAnnouncesTheFieldAddress)
{
    FakeDevice* a = AddDevice();
    FakeDevice* b = AddDevice();
    oxDeviceChannelList* table = DeviceTable();
    table->AddObject(a);
    table->AddObject(b);
    // The table observes the devices; what they announce must not climb
    // from it to the windows above, which hear the devices themselves.
    int reachedFrame = 0;
    frame->Bind(bxEVT_PROPERTY_CHANGED, [&reachedFrame](wxCommandEvent&) { ++reachedFrame; });

    // Without a selected row the value tools do nothing at all.
    wxCommandEvent latch = Tool(6010);
    table->OnTool(latch);
    EXPECT_TRUE(Announced(0).empty());

    table->SelectRow(2);
    struct
    {
        int tool;
        int field;
    } cases[] = {{6010, 3}, {6013, 6}, {6019, 1}, {6027, 7}, {6030, 8}, {6004, 4}};
    for (const auto& c : cases)
    {
        ClearAnnounced();
        wxCommandEvent event = Tool(c.tool);
        table->OnTool(event);
        for (size_t d = 0; d < 2; ++d)
            EXPECT_EQ(Announced(d), std::vector<int>{(3 + 135) * 64 + c.field}) << c.tool << " device " << d;
    }
    for (FakeDevice* d : {a, b})
    {
        EXPECT_EQ(d->Channel(3)->Talk_Enable, 2);
        EXPECT_EQ(d->Channel(3)->Call_Send, 0);
        EXPECT_EQ(d->Channel(3)->m_Volume, 219);
        EXPECT_EQ(d->Channel(3)->Channel_Enhanced, 1);
    }
    // An id without a tool still makes each device announce its target.
    ClearAnnounced();
    wxCommandEvent unknown = Tool(6100);
    table->OnTool(unknown);
    EXPECT_EQ(Announced(1), std::vector<int>{(3 + 135) * 64});

    // A click on the tool bar reaches the table through the panel.
    ClearAnnounced();
    wxCommandEvent click(wxEVT_TOOL, 6008);
    click.SetEventObject(table->GetToolBar());
    table->GetToolBar()->GetEventHandler()->ProcessEvent(click);
    EXPECT_EQ(a->Channel(3)->Talk_Enable, 0);
    EXPECT_EQ(Announced(0), std::vector<int>{(3 + 135) * 64 + 3});
    EXPECT_EQ(reachedFrame, 0);
}

TEST_F(TablesTest, DevicePopupsChooseTargetsAndValues)
{
    FakeDevice* a = AddDevice();
    FakeDevice* b = AddDevice();
    oxDeviceChannelList* table = DeviceTable();
    table->AddObject(a);
    table->AddObject(b);
    table->SelectRow(0);
    PopupScript popup;

    popup.choose = "G3";
    table->ContextMenuCell(0, 1, wxPoint());
    EXPECT_EQ(popup.texts.front(), "Clear");
    EXPECT_EQ(popup.texts.back(), "---");
    for (FakeDevice* d : {a, b})
    {
        EXPECT_EQ(d->Channel(1)->m_ID, 30);
        EXPECT_EQ(d->Channel(1)->Is_User, 0);
    }
    EXPECT_EQ(Announced(0), std::vector<int>{8704});
    EXPECT_EQ(Cell(table, 0, 1), "G3");

    popup.choose = "U2";
    table->ContextMenuCell(0, 8, wxPoint());
    EXPECT_EQ(b->Channel(1)->Alternative_ID, 102 + 256);
    EXPECT_EQ(Cell(table, 0, 8), "U2");

    popup.choose = "Latch/Momentary";
    table->ContextMenuCell(0, 2, wxPoint());
    EXPECT_EQ(a->Channel(1)->Talk_Enable, 3);

    popup.choose = "Disable";
    table->ContextMenuCell(0, 5, wxPoint());
    EXPECT_EQ(b->Channel(1)->Channel_Enabled, 0);

    popup.choose = "Clear";
    table->ContextMenuCell(0, 1, wxPoint());
    EXPECT_EQ(a->Channel(1)->m_ID, -1);
    EXPECT_EQ(Cell(table, 0, 8), "-");

    // The tool's users-only menu.
    popup.choose = "U1";
    wxCommandEvent setUser = Tool(6005);
    table->OnTool(setUser);
    EXPECT_EQ(popup.texts.back(), "Add new User");
    EXPECT_EQ(a->Channel(1)->m_ID, 101);
    EXPECT_EQ(a->Channel(1)->Is_User, 1);
}

TEST_F(TablesTest, NewTargetFromWizardAndCancelledWizard)
{
    FakeDevice* a = AddDevice();
    FakeDevice* b = AddDevice();
    a->Channel(2)->m_ID = 20;
    b->Channel(2)->m_ID = 20;
    a->Channel(2)->Alternative_ID = 10;
    oxDeviceChannelList* table = DeviceTable();
    table->AddObject(a);
    table->AddObject(b);
    table->SelectRow(1);
    PopupScript popup;

    // Cancelled: nothing changes on any device and nothing is announced.
    popup.choose = "Add new User";
    table->ContextMenuCell(1, 1, wxPoint());
    popup.choose = "Add new Group";
    table->ContextMenuCell(1, 8, wxPoint());
    EXPECT_EQ(wizardRuns, 2);
    EXPECT_EQ(a->Channel(2)->m_ID, 20);
    EXPECT_EQ(a->Channel(2)->Alternative_ID, 10);
    EXPECT_TRUE(Announced(0).empty());
    EXPECT_TRUE(Announced(1).empty());

    // Finished: the new user joins the pool, observed like its siblings,
    // edited in the side pane's grid, announced as a configuration edit.
    bxtest::EventRecorder listObserver;
    User(0)->AddEventHandler(&listObserver);
    makeUser = [] {
        auto* u = new oxOrvaneUser();
        u->SetID(555);
        u->SetUserName("New");
        return u;
    };
    bxManualClock clock(wxDateTime(14, wxDateTime::Mar, 2026, 20, 30, 10));
    bxClock* previousClock = bxSetClock(&clock);
    g_ConfigTimeStamp = 0;
    popup.choose = "Add new User";
    table->ContextMenuCell(1, 1, wxPoint());
    const uint32_t expectedStamp = MakeConfigTimeStamp();
    bxSetClock(previousClock);
    EXPECT_NE(expectedStamp, 0u);
    EXPECT_EQ(g_ConfigTimeStamp, expectedStamp);
    ASSERT_EQ(g_UserPool->GetCount(), 3u);
    oxOrvaneUser* created = User(2);
    EXPECT_EQ(created->GetSelectionContainer(), static_cast<bxSelectionContainer*>(pane->GetPropertyGrid()));
    EXPECT_TRUE(created->HasEventHandler(&listObserver));
    ASSERT_EQ(listObserver.Count(bxEVT_PROPERTY_CHANGED), 1u);
    EXPECT_EQ(listObserver.OfType(bxEVT_PROPERTY_CHANGED)[0].integer, -1);
    for (FakeDevice* d : {a, b})
    {
        EXPECT_EQ(d->Channel(2)->m_ID, 555);
        EXPECT_EQ(d->Channel(2)->Is_User, 1);
    }
    EXPECT_EQ(Announced(0), std::vector<int>{(2 + 135) * 64});

    // In the display menu a new user is its ID plus 256.
    makeUser = [] {
        auto* u = new oxOrvaneUser();
        u->SetID(556);
        return u;
    };
    table->ContextMenuCell(1, 8, wxPoint());
    EXPECT_EQ(b->Channel(2)->Alternative_ID, 556 + 256);
    created->RemoveEventHandler(&listObserver);
    User(0)->RemoveEventHandler(&listObserver);
    User(3)->RemoveEventHandler(&listObserver);
}

TEST_F(TablesTest, FullPoolRefusesTheNewGroupAndNothingChanges)
{
    FakeDevice* a = AddDevice();
    oxDeviceChannelList* table = DeviceTable();
    table->AddObject(a);
    table->SelectRow(0);
    while (static_cast<int>(g_GroupPool->GetCount()) < g_GroupPool->GetMaxCount())
        AddGroup(static_cast<int>(g_GroupPool->GetCount()) + 1, "x");
    int made = 0;
    makeGroup = [&made] {
        ++made;
        return new oxOrvaneGroup("extra");
    };
    PopupScript popup;
    popup.choose = "Add new Group";
    wxCommandEvent setGroup = Tool(6006);
    table->OnTool(setGroup);
    EXPECT_EQ(made, 1);
    EXPECT_EQ(a->Channel(1)->m_ID, -1);
    EXPECT_TRUE(Announced(0).empty());
}

TEST_F(TablesTest, DoubleClickUnderThePointer)
{
    FakeDevice* a = AddDevice();
    FakeDevice* b = AddDevice();
    for (FakeDevice* d : {a, b})
        d->Channel(4)->m_ID = 10;
    a->Channel(4)->Talk_Enable = 1;
    b->Channel(4)->Talk_Enable = 3;
    a->Channel(4)->m_Volume = 100;
    oxDeviceChannelList* table = DeviceTable();
    table->AddObject(a);
    table->AddObject(b);
    wxTheApp->ProcessIdle();

    wxRect rect;
    ASSERT_TRUE(table->GetItemRect(3, rect));
    // As the toolkit delivers it: to the row window, in its coordinates.
    auto doubleClick = [&](int x) {
        wxWindow* rows = table->GetRowWindow();
        wxMouseEvent event(wxEVT_LEFT_DCLICK);
        const wxPoint inList(x, rect.GetTop() + rect.GetHeight() / 2);
        event.SetPosition(rows->ScreenToClient(table->ClientToScreen(inList)));
        event.SetEventObject(rows);
        rows->GetEventHandler()->ProcessEvent(event);
    };
    // A point 10 pixels into a column, from the columns' widths as shown.
    auto columnX = [&](int column) {
        int x = 10;
        for (int c = 0; c < column; ++c)
            x += table->GetColumnWidth(c);
        return x;
    };
    // Talk Mode column: the next value after A's.
    doubleClick(columnX(2));
    EXPECT_EQ(a->Channel(4)->Talk_Enable, 2);
    EXPECT_EQ(b->Channel(4)->Talk_Enable, 2);
    EXPECT_EQ(Announced(0), std::vector<int>{(4 + 135) * 64 + 3});
    EXPECT_EQ(Announced(1), std::vector<int>{(4 + 135) * 64 + 3});
    EXPECT_EQ(table->GetSelectedRow(), 3);

    // Volume column: 100 -> Silent, then the cycle.
    const int volumeX = columnX(6);
    for (int expected : {219, 231, 243, 0, 219})
    {
        doubleClick(volumeX);
        EXPECT_EQ(b->Channel(4)->m_Volume, expected);
    }
    // Channel column: the mic of both devices opens.
    doubleClick(10);
    EXPECT_EQ(a->Channel(4)->m_MicState, 1);
    EXPECT_EQ(b->Channel(4)->m_MicState, 1);

    // Display Name column and right of the last column: nothing at all.
    ClearAnnounced();
    doubleClick(columnX(8));
    doubleClick(columnX(9) + 10);
    EXPECT_TRUE(Announced(0).empty());
}

// The cell under a point of the list: a row's rectangle holds its top and
// its bottom edge (top + height), and the first row that holds the point
// wins; a column ends at its right edge.
TEST_F(TablesTest, FindCellTakesTheFirstRowWhoseEdgesHoldThePoint)
{
    FakeDevice* a = AddDevice();
    oxDeviceChannelList* table = DeviceTable();
    table->AddObject(a);
    wxTheApp->ProcessIdle();
    wxRect first;
    wxRect row3;
    wxRect last;
    ASSERT_TRUE(table->GetItemRect(0, first));
    ASSERT_TRUE(table->GetItemRect(3, row3));
    ASSERT_TRUE(table->GetItemRect(31, last));
    struct Case
    {
        int x;
        int y;
        long row;
        int column;
    };
    // Column edges as shown: the widths follow the font.
    const int edge0 = table->GetColumnWidth(0);
    const int edge1 = edge0 + table->GetColumnWidth(1);
    const Case cases[] = {
        {10, row3.GetTop() + 1, 3, 0},
        {edge0, row3.GetTop() + row3.GetHeight(), 3, 0}, // bottom edge: still row 3
        {10, row3.GetTop(), 2, 0},                       // row 2's bottom edge comes first
        {edge0 + 1, row3.GetTop() + row3.GetHeight() + 1, 4, 1},
        {edge1, first.GetTop(), 0, 1},
        {edge1 + 1, first.GetTop() - 1, -1, 2}, // above the first row: the header
        {1000, last.GetTop() + last.GetHeight() + 1, -1, -1},
    };
    for (const Case& c : cases)
    {
        long row = -2;
        int column = -2;
        table->FindCell(wxPoint(c.x, c.y), row, column);
        EXPECT_EQ(row, c.row) << c.x << "," << c.y;
        EXPECT_EQ(column, c.column) << c.x << "," << c.y;
    }
}

TEST_F(TablesTest, NoDevicesShowsTheMessageAndChangesNothing)
{
    oxDeviceChannelList* table = DeviceTable();
    bxtest::ScriptedPrompt prompt;
    wxMouseEvent event(wxEVT_LEFT_DCLICK);
    table->GetRowWindow()->GetEventHandler()->ProcessEvent(event);
    wxContextMenuEvent menu(wxEVT_CONTEXT_MENU, table->GetId(), wxPoint(5, 5));
    table->GetEventHandler()->ProcessEvent(menu);
    ASSERT_EQ(prompt.shown.size(), 2u);
    EXPECT_EQ(prompt.shown[0].message, "Please select one or more Devices");
    EXPECT_EQ(prompt.shown[1].message, "Please select one or more devices");
    EXPECT_EQ(prompt.shown[1].caption, "Orvane Control Message");
}

TEST_F(TablesTest, VolumeSliderWritesOnlyAMovedValue)
{
    FakeDevice* a = AddDevice();
    FakeDevice* b = AddDevice();
    a->Channel(1)->m_Volume = 231;
    b->Channel(1)->m_Volume = 243;
    oxDeviceChannelList* table = DeviceTable();
    table->AddObject(a);
    table->AddObject(b);
    table->SelectRow(0);

    int startSeen = 999;
    // Untouched: the asker reports no confirmed move, nothing is written.
    oxSetVolumeAsker([&](wxWindow*, int start, const wxPoint&, int&) {
        startSeen = start;
        return false;
    });
    table->ContextMenuCell(0, 6, wxPoint());
    EXPECT_EQ(startSeen, 6); // the last device's level
    EXPECT_EQ(a->Channel(1)->m_Volume, 231);
    EXPECT_EQ(b->Channel(1)->m_Volume, 243);
    EXPECT_TRUE(Announced(0).empty());

    struct
    {
        int db, raw;
    } cases[] = {{-37, 0}, {-36, 159}, {0, 231}, {12, 255}};
    for (const auto& c : cases)
    {
        ClearAnnounced();
        oxSetVolumeAsker([&](wxWindow*, int, const wxPoint&, int& db) {
            db = c.db;
            return true;
        });
        table->ContextMenuCell(0, 6, wxPoint());
        EXPECT_EQ(a->Channel(1)->m_Volume, c.raw) << c.db;
        EXPECT_EQ(b->Channel(1)->m_Volume, c.raw) << c.db;
        EXPECT_EQ(Announced(1), std::vector<int>{8705});
    }
}

TEST_F(TablesTest, LiveChannelEventRemergesTheRowOverAllDevices)
{
    FakeDevice* a = AddDevice();
    FakeDevice* b = AddDevice();
    for (FakeDevice* d : {a, b})
        d->Channel(5)->m_ID = 10;
    oxDeviceChannelList* table = DeviceTable();
    table->AddObject(a);
    table->AddObject(b);
    EXPECT_EQ(Cell(table, 4, 2), "Mom");

    // B reports another talk mode: the row turns mixed, not B's value.
    b->Channel(5)->Talk_Enable = 2;
    wxCommandEvent changed(wxEVT_NULL);
    changed.SetInt(5);
    changed.SetClientData(b->Channel(5));
    table->OnChannelChanged(changed);
    EXPECT_EQ(Cell(table, 4, 2), "<..>");
    // The copy follows, so a later merge that matches needs no refill and
    // a reverted value shows again.
    b->Channel(5)->Talk_Enable = 1;
    table->ChannelChanged(5);
    EXPECT_EQ(Cell(table, 4, 2), "Mom");
    // A mic opened on both shows the on picture; the unknown state never.
    a->Channel(5)->m_MicState = 1;
    b->Channel(5)->m_MicState = 1;
    table->ChannelChanged(5);
    EXPECT_EQ(Picture(table, 4, 0), oxRP_ON);
    a->Channel(5)->m_MicState = 255;
    b->Channel(5)->m_MicState = 255;
    table->ChannelChanged(5);
    EXPECT_EQ(Picture(table, 4, 0), oxRP_BLANK);
}

TEST_F(TablesTest, RemovedDeviceLeavesTheTable)
{
    FakeDevice* a = AddDevice();
    FakeDevice* b = AddDevice();
    oxDeviceChannelList* table = DeviceTable();
    table->AddObject(a);
    table->AddObject(b);
    g_DevicePool->Remove(b, true, false, true);
    devices.pop_back();
    recorders.pop_back();
    EXPECT_EQ(table->GetObjects().size(), 1u);
    table->SelectRow(0);
    wxCommandEvent tool = Tool(6008);
    table->OnTool(tool);
    EXPECT_EQ(a->Channel(1)->Talk_Enable, 0);

    // A device taken out of the pool but kept alive leaves the table too,
    // and no longer calls it once the table is gone.
    g_DevicePool->Remove(a, true, false, false);
    std::unique_ptr<FakeDevice> kept(a);
    EXPECT_TRUE(table->GetObjects().empty());
    EXPECT_FALSE(a->HasEventHandler(table));
    table->Destroy();
    wxTheApp->ProcessIdle();
    a->Notify(bxNotification(bxEVT_PROPERTY_CHANGED, nullptr, 1, wxString()));
}

TEST_F(TablesTest, UserTableAnnouncesMinusOneOncePerUser)
{
    oxOrvaneUser* u1 = User(0);
    oxOrvaneUser* u2 = User(1);
    bxtest::EventRecorder r1, r2;
    u1->AddEventHandler(&r1);
    u2->AddEventHandler(&r2);
    for (oxOrvaneUser* u : {u1, u2})
    {
        u->FindChannel(3)->m_ID = 10;
        u->FindChannel(3)->Is_User = 1;
        u->FindChannel(3)->Alternative_ID = 300;
    }
    u1->FindChannel(3)->Priority = 2;
    u2->FindChannel(3)->Priority = 0;
    oxUserChannelList* table = UserTable();
    table->AddObject(u1);
    table->AddObject(u2);
    EXPECT_EQ(Cell(table, 3, 6), "<..>");

    // Double click on Priority: next after the first user's Normal.
    table->SelectRow(3);
    table->DoubleClickCell(3, 6);
    EXPECT_EQ(u1->FindChannel(3)->Priority, 3);
    EXPECT_EQ(u2->FindChannel(3)->Priority, 3);
    EXPECT_EQ(r1.Count(bxEVT_PROPERTY_CHANGED), 1u);
    EXPECT_EQ(r2.Count(bxEVT_PROPERTY_CHANGED), 1u);
    EXPECT_EQ(r1.OfType(bxEVT_PROPERTY_CHANGED)[0].integer, -1);
    EXPECT_EQ(Cell(table, 3, 6), "High");

    // Cells that change nothing announce nothing.
    for (int column : {0, 1, 8})
        table->DoubleClickCell(3, column);
    EXPECT_EQ(r1.Count(bxEVT_PROPERTY_CHANGED), 1u);

    // A tool: one announcement per user.
    wxCommandEvent momentary = Tool(6010);
    table->OnTool(momentary);
    EXPECT_EQ(u2->FindChannel(3)->Talk_Enable, 3);
    EXPECT_EQ(r2.Count(bxEVT_PROPERTY_CHANGED), 2u);
    EXPECT_EQ(Cell(table, 3, 2), "Mom");

    // Choosing a group as target clears a user display target.
    PopupScript popup;
    popup.choose = "G2";
    table->ContextMenuCell(3, 1, wxPoint());
    EXPECT_EQ(u1->FindChannel(3)->m_ID, 20);
    EXPECT_EQ(u1->FindChannel(3)->Is_User, 0);
    EXPECT_EQ(u1->FindChannel(3)->Alternative_ID, -1);
    EXPECT_EQ(Cell(table, 3, 8), "None");

    // Clear keeps Is_User.
    u1->FindChannel(3)->Is_User = 1;
    u2->FindChannel(3)->Is_User = 1;
    wxCommandEvent clear = Tool(6006);
    table->OnTool(clear);
    EXPECT_EQ(u1->FindChannel(3)->m_ID, -1);
    EXPECT_EQ(u1->FindChannel(3)->Is_User, 1);
    EXPECT_EQ(Cell(table, 3, 1), "None");
    EXPECT_EQ(Cell(table, 3, 8), "-");

    // A cancelled wizard changes nothing and announces nothing.
    size_t before = r1.Count(bxEVT_PROPERTY_CHANGED);
    u1->FindChannel(3)->m_ID = 10;
    popup.choose = "Add new Group";
    table->ContextMenuCell(3, 1, wxPoint());
    EXPECT_EQ(u1->FindChannel(3)->m_ID, 10);
    EXPECT_EQ(r1.Count(bxEVT_PROPERTY_CHANGED), before);

    u1->RemoveEventHandler(&r1);
    u2->RemoveEventHandler(&r2);
}

TEST_F(TablesTest, UserTableRowColoursAndRemovedUsers)
{
    oxOrvaneUser* u1 = User(0);
    oxOrvaneUser* u2 = User(1);
    u1->FindChannel(0)->m_ID = 10;
    u1->FindChannel(0)->m_MicState = 1;
    u1->FindChannel(1)->m_ID = 10;
    u1->FindChannel(1)->m_MicState = 1;
    u1->FindChannel(1)->m_BlockFlag = 1;
    oxUserChannelList* table = UserTable();
    table->AddObject(u1);
    EXPECT_EQ(table->GetItemTextColour(0), wxColour(0, 180, 0));
    EXPECT_EQ(table->GetItemTextColour(1), wxColour(0, 255, 0));
    EXPECT_EQ(table->GetItemTextColour(2), wxColour(150, 150, 150));
    u1->FindChannel(0)->m_MicState = 0;
    table->SetRowColour(u1->FindChannel(0));
    EXPECT_EQ(table->GetItemTextColour(0), wxColour(150, 150, 150));

    // A user removed from the model leaves the table; later edits reach
    // only the users still there.
    table->AddObject(u2);
    g_UserPool->Remove(u1, true, false, true);
    ASSERT_EQ(table->GetObjects().size(), 1u);
    table->SelectRow(0);
    wxCommandEvent disable = Tool(6007);
    table->OnTool(disable);
    EXPECT_EQ(u2->FindChannel(0)->Talk_Enable, 0);
    g_UserPool->Clear(true, true);
    EXPECT_TRUE(table->GetObjects().empty());
    EXPECT_EQ(table->GetItemCount(), 0);
}

TEST_F(TablesTest, GroupTableListsTheFirstGroupsUsersAndSwitchesMicsOff)
{
    oxOrvaneUser* u1 = User(0);
    oxOrvaneUser* u2 = User(1);
    u1->FindChannel(2)->m_ID = 20;
    u1->FindChannel(6)->m_ID = 20;
    u1->FindChannel(6)->m_MicState = 1;
    u2->FindChannel(0)->m_ID = 10;
    // u1 runs on two devices (list entries stand for {device, slot}).
    auto* e1 = new bxObjectWithProperties();
    auto* e2 = new bxObjectWithProperties();
    u1->GetDeviceList()->Add(e1);
    u1->GetDeviceList()->Add(e2);

    auto* table = new oxGroupChannelList(panel, wxID_ANY);
    panel->SetList(table, table->GetToolBar());
    // It lives in the scrolled area whose sizer holds it.
    EXPECT_EQ(table->GetParent(), panel->GetScrolledArea());
    EXPECT_EQ(table->GetContainingSizer(), panel->GetScrolledArea()->GetSizer());

    table->AddObject(Group(1));
    table->AddObject(Group(0)); // only the first group counts
    ASSERT_EQ(table->GetItemCount(), 2);
    EXPECT_EQ(Cell(table, 0, 0), "U1");
    EXPECT_EQ(Cell(table, 0, 1), "3");
    EXPECT_EQ(Cell(table, 1, 1), "7");
    EXPECT_EQ(table->GetItemTextColour(1), wxColour(0, 180, 0));
    EXPECT_EQ(Picture(table, 0, 0), 2); // disconnected

    std::vector<std::pair<bxObjectWithProperties*, int>> micOff;
    oxGroupChannelList::SetMicOffSink([&](bxObjectWithProperties* entry, int index) {
        micOff.emplace_back(entry, index);
    });
    table->SelectRow(1);
    wxCommandEvent tool = Tool(6004);
    table->OnTool(tool);
    ASSERT_EQ(micOff.size(), 2u);
    EXPECT_EQ(micOff[0], std::make_pair(e1, 6));
    EXPECT_EQ(micOff[1], std::make_pair(e2, 6));

    // A user without a row on the group goes: the rows and the operator's
    // selected row stay.
    oxOrvaneUser* bystander = AddUser(150, "Bystander");
    table->SelectRow(1);
    g_UserPool->Remove(bystander, true, false, true);
    EXPECT_EQ(table->GetItemCount(), 2);
    EXPECT_EQ(table->GetSelectedRow(), 1);

    // The user goes: its rows go, and "Mic Off" touches nothing.
    micOff.clear();
    table->SelectRow(0);
    g_UserPool->Remove(u1, true, false, true);
    EXPECT_EQ(table->GetItemCount(), 0);
    table->OnTool(tool);
    EXPECT_TRUE(micOff.empty());
    oxGroupChannelList::SetMicOffSink({});

    // The group goes: the table forgets it.
    g_GroupPool->Remove(Group(1), true, false, true);
    ASSERT_EQ(table->GetObjects().size(), 1u);
    EXPECT_EQ(table->GetObjects()[0], Group(0));
    ASSERT_EQ(table->GetItemCount(), 1);
    EXPECT_EQ(Cell(table, 0, 0), "U2");
}

namespace
{
struct OwnerList : oxSidePaneOwner
{
    void DeselectAllObjects() override { ++calls; }
    int calls = 0;
};
} // namespace

TEST_F(TablesTest, SettingsPanelSplitsAndDeselectsWhenHidden)
{
    OwnerList owner;
    auto* side = new oxSettingsPanel(frame, wxID_ANY, &owner);
    side->SetSize(1000, 600);
    EXPECT_FALSE(side->IsSplit());
    EXPECT_EQ(side->GetWindow1(), side->GetPropertyGrid());
    EXPECT_EQ(side->GetPropertyGrid()->GetId(), 6001);
    EXPECT_EQ(side->GetPropertyGrid()->m_UndoController, g_UndoController);
    auto* channels = new oxBaseChannelPanel(side);
    side->SplitWith(channels);
    EXPECT_TRUE(side->IsSplit());
    EXPECT_EQ(side->GetWindow1(), channels);
    EXPECT_EQ(side->GetWindow2(), side->GetPropertyGrid());
    EXPECT_EQ(side->GetSashPosition(), 400);
    side->Show(true);
    EXPECT_EQ(owner.calls, 0);
    side->Show(false);
    EXPECT_EQ(owner.calls, 1);
    // A pane without an owning list hides without asking anyone.
    pane->Show(false);
}

namespace
{
// Drives the volume slider dialog that the table opens, from inside its
// modal loop: moves (when given) and then the acceptance step. A watchdog
// ends a run the script failed to end.
void DriveSlider(std::vector<int> moves, bool& driven)
{
    wxTheApp->CallAfter([moves, &driven] {
        oxSliderDialog* dialog = nullptr;
        for (wxWindow* window : wxTopLevelWindows)
            if ((dialog = dynamic_cast<oxSliderDialog*>(window)) != nullptr)
                break;
        if (!dialog)
        {
            ADD_FAILURE() << "no slider dialog open";
            return;
        }
        driven = true;
        EXPECT_EQ(dialog->GetValue(), 6); // the last device's level
        for (int value : moves)
        {
            dialog->GetSlider()->SetValue(value);
            wxCommandEvent event(wxEVT_SLIDER, dialog->GetSlider()->GetId());
            event.SetInt(value);
            event.SetEventObject(dialog->GetSlider());
            dialog->GetSlider()->GetEventHandler()->ProcessEvent(event);
        }
        wxTimerEvent step(dialog->GetTimer());
        dialog->OnTimer(step);
    });
}
} // namespace

TEST_F(TablesTest, RealSliderUntouchedChangesNothingMovedWrites)
{
    oxSetVolumeAsker(&oxRunVolumeSlider);
    FakeDevice* a = AddDevice();
    FakeDevice* b = AddDevice();
    a->Channel(1)->m_Volume = 231;
    b->Channel(1)->m_Volume = 243;
    oxDeviceChannelList* table = DeviceTable();
    table->AddObject(a);
    table->AddObject(b);
    table->SelectRow(0);

    wxTimer watchdog;
    watchdog.Bind(wxEVT_TIMER, [](wxTimerEvent&) {
        for (wxWindow* window : wxTopLevelWindows)
            if (auto* dialog = dynamic_cast<wxDialog*>(window); dialog && dialog->IsModal())
            {
                ADD_FAILURE() << "the slider stayed open";
                dialog->EndModal(wxID_CANCEL);
            }
    });
    watchdog.Start(10000);

    bool driven = false;
    DriveSlider({}, driven);
    table->ContextMenuCell(0, 6, wxPoint(10, 10));
    EXPECT_TRUE(driven);
    EXPECT_EQ(a->Channel(1)->m_Volume, 231);
    EXPECT_EQ(b->Channel(1)->m_Volume, 243);
    EXPECT_TRUE(Announced(0).empty());

    driven = false;
    DriveSlider({-3, 12}, driven);
    table->ContextMenuCell(0, 6, wxPoint(10, 10));
    EXPECT_TRUE(driven);
    EXPECT_EQ(a->Channel(1)->m_Volume, 255);
    EXPECT_EQ(b->Channel(1)->m_Volume, 255);
    EXPECT_EQ(Announced(0), std::vector<int>{8705});
    watchdog.Stop();
}

TEST_F(TablesTest, DeviceTableLayoutToolsAndColumns)
{
    oxDeviceChannelList* table = DeviceTable();
    ASSERT_EQ(table->GetColumnCount(), 9);
    const char* titles[] = {"Channel", "Group / User", "Talk Mode", "Call Send", "Call Rec.",
                            "Listen", "Volume", "Enhanced", "Display Name"};
    int widths[] = {60, 175, 108, 64, 64, 64, 108, 64, 175};
    for (int c = 0; c < 9; ++c)
    {
        wxListItem column;
        column.SetMask(wxLIST_MASK_TEXT);
        table->GetColumn(c, column);
        EXPECT_EQ(column.GetText(), titles[c]);
        // The designed width, unless the title needs more in this font:
        // then the title shows whole.
        const int title = table->GetTextExtent(titles[c]).GetWidth();
        EXPECT_GE(table->GetColumnWidth(c), widths[c]) << titles[c];
        EXPECT_GE(table->GetColumnWidth(c), title + 8) << titles[c];
        if (title + 16 <= widths[c])
        {
            EXPECT_EQ(table->GetColumnWidth(c), widths[c]) << titles[c];
        }
    }
    EXPECT_EQ(table->GetToolTipText(), "Use right mouseclick to modify the settings of a channel");
    // The tools in their order, spacers between the groups.
    wxToolBar* bar = table->GetToolBar();
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->GetName(), "Channel Toolbar");
    std::vector<int> ids;
    int spacers = 0;
    for (size_t i = 0; i < bar->GetToolsCount(); ++i)
    {
        const wxToolBarToolBase* tool = bar->GetToolByPos(static_cast<int>(i));
        if (tool->IsControl())
            ++spacers;
        else
            ids.push_back(tool->GetId());
    }
    EXPECT_EQ(ids, (std::vector<int>{6004, 6007, 6005, 6006, 6008, 6010, 6011, 6009, 6013, 6012, 6015, 6014,
                                     6017, 6016, 6018, 6019, 6020, 6021, 6026, 6027, 6030, 6028, 6029}));
    EXPECT_EQ(spacers, 9);
    EXPECT_EQ(bar->GetToolShortHelp(6027), "Set Channel to Enhanced Quality (Requires more Bandwidth!)");
    // The operator may resize a column: its border's drag is not vetoed.
    wxListEvent drag(wxEVT_LIST_COL_BEGIN_DRAG, table->GetId());
    drag.SetEventObject(table);
    table->GetEventHandler()->ProcessEvent(drag);
    EXPECT_TRUE(drag.IsAllowed());
}

// An observer of one owner may delete another owner while the first one
// announces an edit (a device dropped from the pool, a user deleted by the
// user list). The edit goes on for the owners that remain and never touches
// the deleted one.
TEST_F(TablesTest, OwnerDeletedByAnObserverMidEditIsSkipped)
{
    enum Kind
    {
        DeviceTool,
        DeviceDoubleClick,
        DevicePopup,
        UserTool,
        UserDoubleClick,
    };
    for (Kind kind : {DeviceTool, DeviceDoubleClick, DevicePopup, UserTool, UserDoubleClick})
    {
        SCOPED_TRACE(static_cast<int>(kind));
        const bool users = kind == UserTool || kind == UserDoubleClick;
        bxObjectWithProperties* first = nullptr;
        bxObjectWithProperties* victim = nullptr;
        bxObjectWithProperties* last = nullptr;
        oxChannelRowList* table = nullptr;
        if (users)
        {
            first = AddUser(201, "First");
            victim = AddUser(202, "Victim");
            last = AddUser(203, "Last");
            table = UserTable();
        }
        else
        {
            first = AddDevice();
            victim = AddDevice();
            last = AddDevice();
            table = DeviceTable();
        }
        for (bxObjectWithProperties* owner : {first, victim, last})
            table->AddObject(owner);
        bxPool* pool = users ? static_cast<bxPool*>(g_UserPool) : static_cast<bxPool*>(g_DevicePool);
        wxEvtHandler killer;
        killer.Bind(bxEVT_PROPERTY_CHANGED, [&](wxCommandEvent&) {
            if (victim)
            {
                bxObjectWithProperties* gone = victim;
                victim = nullptr;
                pool->Remove(gone, true, false, true);
            }
        });
        first->AddEventHandler(&killer);
        table->SelectRow(4);
        PopupScript popup;
        switch (kind)
        {
        case DeviceTool:
        case UserTool:
        {
            wxCommandEvent event = Tool(users ? 6016 : 6017); // listen off
            table->OnTool(event);
            break;
        }
        case DeviceDoubleClick:
        case UserDoubleClick:
            table->DoubleClickCell(4, 5); // listen toggles off
            break;
        case DevicePopup:
            popup.choose = "Disable";
            table->ContextMenuCell(4, 5, wxPoint());
            break;
        }
        EXPECT_EQ(victim, nullptr);
        EXPECT_EQ(table->GetObjects().size(), 2u);
        oxOrvaneChannel* lastChannel = table->GetOwnerChannel(last, 5);
        ASSERT_NE(lastChannel, nullptr);
        EXPECT_EQ(lastChannel->Channel_Enabled, 0);
        first->RemoveEventHandler(&killer);
        table->ClearObjects();
        // Cleared owners no longer call the table, which may go before them.
        EXPECT_FALSE(first->HasEventHandler(table));
        EXPECT_FALSE(last->HasEventHandler(table));
        if (users)
        {
            g_UserPool->Remove(first, true, false, true);
            g_UserPool->Remove(last, true, false, true);
        }
        frame->DestroyChildren();
        pane = new oxSettingsPanel(frame, wxID_ANY);
        panel = new oxBaseChannelPanel(pane);
    }
}

// Selecting many devices adds them one by one; after each add the rows are
// the merge over all of them, so the last device still makes its row mixed and
// a duplicate channel number in a device does not count twice.
TEST_F(TablesTest, ManySelectedDevicesMergeEveryDevice)
{
    constexpr int count = 300;
    std::vector<FakeDevice*> many;
    for (int i = 0; i < count; ++i)
    {
        auto* d = new FakeDevice();
        for (int number : {7, 8, 9})
            d->Channel(number)->m_ID = 10;
        d->Channel(7)->Talk_Enable = static_cast<int8_t>(i == count - 1 ? 2 : 1);
        g_DevicePool->Add(d, false);
        many.push_back(d);
    }
    // A stray second channel 9 at the end of one device's list is ignored.
    auto* stray = new oxOrvaneChannel(9);
    stray->m_ID = 10;
    stray->Channel_Enabled = 0;
    many[5]->channels.Append(stray);
    oxDeviceChannelList* table = DeviceTable();
    for (FakeDevice* d : many)
        table->AddObject(d);
    EXPECT_EQ(table->GetItemText(6, 2), "<..>");
    EXPECT_EQ(table->GetItemText(7, 2), "Mom");
    EXPECT_EQ(Picture(table, 8, 5), 0);
    table->RemoveObject(many.back());
    EXPECT_EQ(table->GetItemText(6, 2), "Mom");
    table->ClearObjects();
}
