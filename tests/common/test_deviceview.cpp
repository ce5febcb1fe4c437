// The device view acting on simulated devices: its tools, its context
// menu, and the relay of the devices' reports to users and groups.
#include "common/mainframe.h"
#include "common/deviceview.h"
#include "library/dataview/objectwithpropertiesdvmodel.h"
#include "common/orvaneobjects/orvanegroup.h"
#include "common/orvaneobjects/orvaneuser.h"
#include "library/dataview/basedataviewpropertygrid.h"
#include "library/dataview/filtercombo.h"
#include "library/object/pool.h"
#include "library/propertygridbaseclasses/intproperty.h"
#include "library/propertygridbaseclasses/stringproperty.h"
#include "tests/common/orvaneobjects/globalpools.h"
#include "tests/support/eventrecorder.h"
#include "tests/support/shownrows.h"
#include "tests/support/scriptedprompt.h"

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/frame.h>
#include <wx/menu.h>

#include <algorithm>
#include <functional>
#include <memory>

#include <tuple>
#include <vector>

namespace
{

// Each event type is made once per run. SimLink hands all four to the view as the events it
// listens for, and the relay tests raise kMicState and kBlockFlag on a device with Notify, as a
// device's report would arrive.
const wxEventType kChannelChanged = wxNewEventType();
const wxEventType kMicState = wxNewEventType();
const wxEventType kBlockFlag = wxNewEventType();
const wxEventType kRefreshAll = wxNewEventType();

// A device as the view sees it: a row with a name, a status, user slots,
// 32 channels and a flag byte.
class SimDevice : public bxObjectWithPropertiesDV
{
public:
    // Status defaults to 1; the tests use 1 for connected, 0 for disconnected and 2 for lost, the
    // states the sync and removal tools tell apart. The name is a list-column property, so the
    // view shows it, fits its column and filters on it. The channels made here are deleted in the
    // destructor, so each device owns its own pool.
    explicit SimDevice(const wxString& name = wxString(), int status = 1)
    {
        m_Name.Init(this, "Name", "Name", bxPROPERTY_LIST_COLUMN, name);
        AddProperty(&m_Name);
        m_Status = status;
        oxCreateChannels(channels);
    }
    ~SimDevice() override { oxDeleteChannels(channels); }

    bxStringProperty m_Name;
    int m_Status = 1;
    // Slot codes read by GetSlotCodes. The mic test stores 7 + 256 and expects user 7 to get the
    // report; the block test stores 0 as an empty first slot.
    std::vector<int> slots;
    oxChannelPool channels;
    // Read through GetFlagByte and IsRunningCurrentConfig. Setting current to false makes
    // AnyDeviceOutOfDate true and keeps ResendToCurrentDevices from linking this device's users.
    bool flagByte = false;
    bool current = true;
};

// Every query is answered from the SimDevice itself and every command is only recorded, so a test
// checks which devices the view sent what to, and in which order.
class SimLink : public oxDeviceViewLink
{
public:
    bxObjectWithPropertiesDV* CreateTemplateDevice() override { return new SimDevice(); }
    int GetStatus(bxObjectWithProperties* d) override { return Sim(d)->m_Status; }
    std::vector<int> GetSlotCodes(bxObjectWithProperties* d) override { return Sim(d)->slots; }
    const oxChannelPool* GetChannels(bxObjectWithProperties* d) override { return &Sim(d)->channels; }
    bool GetFlagByte(bxObjectWithProperties* d) override { return Sim(d)->flagByte; }
    bool IsRunningCurrentConfig(bxObjectWithProperties* d) override { return Sim(d)->current; }
    // The device stands for its own component, which is why GetSelectedDeviceComponent returns the
    // selected SimDevice.
    void* GetComponent(bxObjectWithProperties* d) override { return d; }
    void SendIdentify(bxObjectWithProperties* d) override { identified.push_back(d); }
    void SetMicOff(bxObjectWithProperties* d, int slot, int channel) override
    {
        micOff.emplace_back(d, slot, channel);
        // Records whether the device was still selected when it was muted; the mute test expects
        // true for each device.
        selectedWhenSent.push_back(d->IsSelected());
    }
    void SendText(bxObjectWithProperties* d, int slot, const wxString& text) override
    {
        texts.emplace_back(d, slot, text);
    }
    void SyncUserFromDevice(bxObjectWithProperties* d) override { synced.push_back(d); }
    void PasteSettings(bxObjectWithProperties* target, bxObjectWithProperties* source) override
    {
        pasted.emplace_back(target, source);
    }
    void ResetChannelStates(bxObjectWithProperties* d) override { reset.push_back(d); }
    void LinkUsers(bxObjectWithProperties* d) override { linked.push_back(d); }
    // Keeps the name, not the pointer, so the test can still compare it after the lost device has
    // gone from the pool.
    void LeaveSession(bxObjectWithProperties* d) override { left.push_back(Sim(d)->m_Name.GetValue()); }
    void DeleteAllComponents() override { ++allComponentsDeleted; }
    wxEventType ChannelChangedEvent() override { return kChannelChanged; }
    wxEventType MicStateEvent() override { return kMicState; }
    wxEventType BlockFlagEvent() override { return kBlockFlag; }
    wxEventType RefreshAllEvent() override { return kRefreshAll; }

    // The cast is unchecked: it holds only because every object in these tests' device pool is a
    // SimDevice.
    static SimDevice* Sim(bxObjectWithProperties* d) { return static_cast<SimDevice*>(d); }

    std::vector<bxObjectWithProperties*> identified, synced, reset, linked;
    std::vector<std::tuple<bxObjectWithProperties*, int, int>> micOff;
    std::vector<bool> selectedWhenSent;
    std::vector<std::tuple<bxObjectWithProperties*, int, wxString>> texts;
    std::vector<std::pair<bxObjectWithProperties*, bxObjectWithProperties*>> pasted;
    std::vector<wxString> left;
    int allComponentsDeleted = 0;
};

class SimFrame : public oxDeviceViewFrame
{
public:
    // Each call is recorded, so the tests can compare the whole sequence of modes the view
    // reported; the removal and sync tests expect {0} and {1, 2}.
    void UpdateDeviceCount(int mode) override { counts.push_back(mode); }
    void LoadFromDevice(wxCommandEvent&) override { ++loads; }
    void SetStatusText(const wxString& text, int field) override { status.emplace_back(text, field); }
    std::vector<int> counts;
    int loads = 0;
    std::vector<std::pair<wxString, int>> status;
};

class TestDeviceView : public oxDeviceDataView
{
public:
    using oxDeviceDataView::oxDeviceDataView;
    wxString answer;
    int asked = 0;

protected:
    // Stands in for the dialog that asks for a message text: it returns the fixed answer and
    // counts the asks, so ID_TEST_MESSAGE runs without a window.
    wxString AskMessageText() override
    {
        ++asked;
        return answer;
    }
};

class DeviceViewTest : public bxtest::GlobalPoolsTest
{
protected:
    void SetUp() override
    {
        frame = new wxFrame(nullptr, wxID_ANY, "devices", wxDefaultPosition, wxSize(600, 400));
        // The view gets the fixture's dock, SimLink and SimFrame, so everything it asks of its
        // surroundings is recorded here.
        view = new TestDeviceView(frame, 6002, &dock, &link, &simFrame);
        grid = view->GetGrid();
    }
    void TearDown() override
    {
        // The frame, and with it the view, goes first; the device pool is global, so it is emptied
        // after each test, or its devices would be in the next test's view.
        delete frame;
        g_DevicePool->Clear(false, true);
    }
    // The device goes into the global pool, from which the view picks it up; the test keeps only
    // the raw pointer.
    SimDevice* AddDevice(const wxString& name, int status = 1)
    {
        auto* device = new SimDevice(name, status);
        g_DevicePool->Add(device, true);
        return device;
    }
    void UserSelects(std::initializer_list<SimDevice*> devices)
    {
        wxDataViewItemArray items;
        for (SimDevice* d : devices)
            items.Add(wxDataViewItem(d));
        // The old selection is cleared first, so the call replaces it rather than adding to it.
        grid->UnselectAll();
        grid->SetSelections(items);
        // Setting selections by code does not raise the selection event, and the view learns of a
        // selection only through it, so it is sent by hand; an empty list sends an empty item.
        wxDataViewEvent event(wxEVT_DATAVIEW_SELECTION_CHANGED, grid,
                              items.IsEmpty() ? wxDataViewItem() : items[0]);
        grid->ProcessWindowEvent(event);
    }
    void Command(int id)
    {
        // Sent through the view's own handler, as a tool click or menu pick would be.
        wxCommandEvent event(wxEVT_MENU, id);
        view->GetEventHandler()->ProcessEvent(event);
    }
    // Context-menu entries are numbered from MENU_BASE_ID, so the MENU_ values are offsets.
    void MenuCommand(int offset) { Command(bxBaseFilterDataView::MENU_BASE_ID + offset); }
    std::vector<wxString> Names()
    {
        // Names in pool order, so whole lists can be compared after devices were removed.
        std::vector<wxString> names;
        for (bxObjectWithProperties* d : *g_DevicePool->GetList())
            names.push_back(SimLink::Sim(d)->m_Name.GetValue());
        return names;
    }

    SimLink link;
    SimFrame simFrame;
    oxAuiManager dock;
    wxFrame* frame = nullptr;
    TestDeviceView* view = nullptr;
    bxBaseDataViewPropertyGrid* grid = nullptr;
};

// ---------------------------------------------------------------------------
// Tools

// The timer refreshes every device row every few seconds: only rows whose
// content changed are redrawn.
TEST_F(DeviceViewTest, RefreshAllRedrawsOnlyRowsThatChanged)
{
    // Counts only ItemChanged, the call that redraws one row; the other callbacks accept and do
    // nothing.
    struct Redraws : wxDataViewModelNotifier
    {
        bool ItemAdded(const wxDataViewItem&, const wxDataViewItem&) override { return true; }
        bool ItemDeleted(const wxDataViewItem&, const wxDataViewItem&) override { return true; }
        bool ItemChanged(const wxDataViewItem& item) override
        {
            rows.push_back(item.GetID());
            return true;
        }
        bool ValueChanged(const wxDataViewItem&, unsigned int) override { return true; }
        bool Cleared() override { return true; }
        void Resort() override {}
        std::vector<void*> rows;
    };
    std::vector<SimDevice*> devices;
    for (int i = 0; i < 20; ++i)
        devices.push_back(AddDevice(wxString::Format("Pack %d", i + 1)));
    auto* redraws = new Redraws; // the model owns it
    view->GetDVModel()->AddNotifier(redraws);
    view->SetHoldUpdates(false); // each redraw reaches the model at once

    // The first refresh has nothing earlier to compare with, so all 20 rows are redrawn once.
    view->RefreshAll();
    EXPECT_EQ(redraws->rows.size(), devices.size()) << "the first refresh draws every row";
    redraws->rows.clear();
    view->RefreshAll();
    EXPECT_TRUE(redraws->rows.empty()) << "nothing changed";
    // Renaming one device and then renaming it back must each redraw just that row: the view
    // compares with what it drew last, not with the first state.
    devices[3]->m_Name.SetValue("Stage Left");
    view->RefreshAll();
    EXPECT_EQ(redraws->rows, (std::vector<void*>{devices[3]}));
    redraws->rows.clear();
    devices[3]->m_Name.SetValue("Pack 4");
    view->RefreshAll();
    EXPECT_EQ(redraws->rows, (std::vector<void*>{devices[3]})) << "and back";
}

TEST_F(DeviceViewTest, IdentifyAsksOnlyTheFirstSelectedDevice)
{
    SimDevice* a = AddDevice("a");
    SimDevice* b = AddDevice("b");
    // With nothing selected, Identify sends nothing.
    Command(oxDeviceDataView::ID_IDENTIFY);
    EXPECT_TRUE(link.identified.empty());
    UserSelects({b, a});
    Command(oxDeviceDataView::ID_IDENTIFY);
    ASSERT_EQ(link.identified.size(), 1u);
    // Either device is accepted, as which one counts as first is the view's order, not the order
    // given to UserSelects.
    EXPECT_TRUE(link.identified[0] == a || link.identified[0] == b);
}

TEST_F(DeviceViewTest, MuteAndTextReachEverySelectedDeviceEachSelectedAgain)
{
    SimDevice* a = AddDevice("a");
    AddDevice("b");
    SimDevice* c = AddDevice("c");
    UserSelects({a, c});
    // One SetMicOff per selected device, with slot 0 and channel -1; the unselected b gets none.
    Command(oxDeviceDataView::ID_MUTE);
    ASSERT_EQ(link.micOff.size(), 2u);
    for (const auto& [device, slot, channel] : link.micOff)
    {
        EXPECT_TRUE(device == a || device == c);
        EXPECT_EQ(slot, 0);
        EXPECT_EQ(channel, -1);
    }
    EXPECT_NE(std::get<0>(link.micOff[0]), std::get<0>(link.micOff[1]));
    EXPECT_EQ(link.selectedWhenSent, (std::vector<bool>{true, true}));

    // An empty answer sends nothing, yet still counts as asked; the counter runs 1, 2 and then 3
    // below.
    view->answer = "";
    Command(oxDeviceDataView::ID_TEST_MESSAGE);
    EXPECT_TRUE(link.texts.empty());
    view->answer = "Places";
    Command(oxDeviceDataView::ID_TEST_MESSAGE);
    ASSERT_EQ(link.texts.size(), 2u);
    EXPECT_EQ(std::get<2>(link.texts[0]), "Places");
    EXPECT_EQ(view->asked, 2);

    // No selection: the text is still asked for, nothing is sent.
    UserSelects({});
    link.texts.clear();
    Command(oxDeviceDataView::ID_TEST_MESSAGE);
    EXPECT_EQ(view->asked, 3);
    EXPECT_TRUE(link.texts.empty());
}

TEST_F(DeviceViewTest, LoadFromDeviceGoesToTheFrame)
{
    Command(oxDeviceDataView::ID_LOAD_FROM_DEVICE);
    EXPECT_EQ(simFrame.loads, 1);
}

// Status 2 is lost, so only a and c are synced, yet the status line counts all three devices.
TEST_F(DeviceViewTest, SyncAllAfterYesSyncsOnlyConnectedDevicesAndCountsAll)
{
    SimDevice* a = AddDevice("a", 1);
    AddDevice("lost", 2);
    SimDevice* c = AddDevice("c", 1);
    // The first prompt gets Yes from Answer; the later one falls back to No given at construction,
    // so the second sync does nothing and two prompts were shown.
    bxtest::ScriptedPrompt prompt(wxNO);
    prompt.Answer(wxYES);
    Command(oxDeviceDataView::ID_SYNC);
    EXPECT_EQ(link.synced, (std::vector<bxObjectWithProperties*>{a, c}));
    EXPECT_EQ(simFrame.counts, (std::vector<int>{1, 2}));
    ASSERT_FALSE(simFrame.status.empty());
    EXPECT_EQ(simFrame.status.back(), std::make_pair(wxString("Syncing Device 3 of 3"), 1));

    // Answered No: nothing at all.
    link.synced.clear();
    simFrame.counts.clear();
    Command(oxDeviceDataView::ID_SYNC);
    EXPECT_TRUE(link.synced.empty());
    EXPECT_TRUE(simFrame.counts.empty());
    EXPECT_EQ(prompt.shown.size(), 2u);
}

// Only a connected device copies its settings; disconnected and lost ones
// are counted and skipped.
TEST_F(DeviceViewTest, SyncOfSelectedDevicesSkipsThoseNotConnected)
{
    SimDevice* disconnected = AddDevice("disconnected", 0);
    SimDevice* connected = AddDevice("connected", 1);
    SimDevice* lost = AddDevice("lost", 2);
    UserSelects({disconnected, connected, lost});
    // With a selection the sync goes ahead without asking, so no prompt is shown.
    bxtest::ScriptedPrompt prompt;
    Command(oxDeviceDataView::ID_SYNC);
    EXPECT_EQ(link.synced, (std::vector<bxObjectWithProperties*>{connected}));
    EXPECT_TRUE(prompt.shown.empty());
    ASSERT_FALSE(simFrame.status.empty());
    EXPECT_EQ(simFrame.status.back(), std::make_pair(wxString("Syncing Device 3 of 3"), 1));
}

// ---------------------------------------------------------------------------
// Context menu

TEST_F(DeviceViewTest, CopyNeedsASelectionAndPasteACopiedDeviceStillThere)
{
    SimDevice* source = AddDevice("source");
    SimDevice* target = AddDevice("target");
    const int copyId = bxBaseFilterDataView::MENU_BASE_ID + oxDeviceDataView::MENU_COPY;
    const int pasteId = bxBaseFilterDataView::MENU_BASE_ID + oxDeviceDataView::MENU_PASTE;
    // A fresh menu is built each time, as which items are enabled is decided when it is built;
    // each build also checks that Remove is absent.
    auto enabled = [&](int id) {
        std::unique_ptr<wxMenu> menu(view->BuildContextMenu());
        wxMenuItem* item = menu->FindItem(id);
        EXPECT_NE(item, nullptr);
        // The base view's own "Remove" is never offered.
        EXPECT_EQ(menu->FindItem(bxBaseFilterDataView::ID_REMOVE), nullptr);
        return item && item->IsEnabled();
    };
    EXPECT_FALSE(enabled(copyId));
    EXPECT_FALSE(enabled(pasteId));
    UserSelects({source});
    EXPECT_TRUE(enabled(copyId));
    EXPECT_FALSE(enabled(pasteId));
    // Copy needs a selection; Paste is enabled only once a device has been copied.
    MenuCommand(oxDeviceDataView::MENU_COPY);
    EXPECT_TRUE(enabled(pasteId));

    bxtest::EventRecorder targetEvents;
    // Catches the target's notifications, so the test sees the single property-changed notice that
    // Paste sends with -1.
    target->AddEventHandler(&targetEvents);
    UserSelects({target});
    MenuCommand(oxDeviceDataView::MENU_PASTE);
    ASSERT_EQ(link.pasted.size(), 1u);
    EXPECT_EQ(link.pasted[0], std::make_pair(static_cast<bxObjectWithProperties*>(target),
                                             static_cast<bxObjectWithProperties*>(source)));
    const auto changed = targetEvents.OfType(bxEVT_PROPERTY_CHANGED);
    ASSERT_EQ(changed.size(), 1u);
    EXPECT_EQ(changed[0].integer, -1);
    target->RemoveEventHandler(&targetEvents);

    // The copied device goes away: it is forgotten, Paste is off.
    g_DevicePool->Remove(source, true, true, true);
    EXPECT_EQ(view->GetCopiedDevice(), nullptr);
    EXPECT_FALSE(enabled(pasteId));
    MenuCommand(oxDeviceDataView::MENU_PASTE);
    EXPECT_EQ(link.pasted.size(), 1u);
}

TEST_F(DeviceViewTest, RemoveLostDevicesRemovesExactlyTheLostOnes)
{
    for (const auto& [name, status] : std::vector<std::pair<wxString, int>>{
             {"on", 1}, {"lost1", 2}, {"off", 0}, {"lost2", 2}})
        AddDevice(name, status);
    // Only status 2 devices are removed, each leaving its session in pool order; the connected and
    // disconnected ones stay, and the view lists two.
    MenuCommand(oxDeviceDataView::MENU_REMOVE_LOST);
    EXPECT_EQ(Names(), (std::vector<wxString>{"on", "off"}));
    EXPECT_EQ(link.left, (std::vector<wxString>{"lost1", "lost2"}));
    EXPECT_EQ(view->GetObjects().size(), 2u);
}

TEST_F(DeviceViewTest, RemovingASelectedChildRowRemovesOnlyTheChild)
{
    SimDevice* live = AddDevice("live");
    SimDevice* stale = AddDevice("stale", 2);
    AddDevice("other");
    // Stale becomes a child row of live; the empty update pair lets the view take in the new tree
    // before the row is expanded and selected.
    live->AddChild(stale);
    g_DevicePool->BeginUpdate();
    g_DevicePool->EndUpdate();
    grid->Expand(wxDataViewItem(live));
    UserSelects({stale});
    // Removing the selected child takes only it: live keeps its row and has no children left, and
    // the frame gets one count update.
    MenuCommand(oxDeviceDataView::MENU_REMOVE_SELECTED);
    EXPECT_EQ(Names(), (std::vector<wxString>{"live", "other"}));
    EXPECT_TRUE(live->GetChildren().empty());
    EXPECT_EQ(simFrame.counts, (std::vector<int>{0}));
}

TEST_F(DeviceViewTest, RemoveAllDevicesEmptiesPoolAndEndpoint)
{
    SimDevice* a = AddDevice("a");
    AddDevice("b");
    UserSelects({a});
    // Everything goes, selected or not: the pool, the link's components in one call, and the
    // mirrored selection.
    MenuCommand(oxDeviceDataView::MENU_REMOVE_ALL);
    EXPECT_EQ(g_DevicePool->GetCount(), 0u);
    EXPECT_EQ(link.allComponentsDeleted, 1);
    EXPECT_EQ(grid->GetMirroredSelection().GetCount(), 0u);
    EXPECT_EQ(simFrame.counts, (std::vector<int>{0}));
}

TEST_F(DeviceViewTest, FrameServicesAskEveryDeviceOfTheView)
{
    SimDevice* a = AddDevice("a");
    SimDevice* b = AddDevice("b");
    // Both devices are current at first; once b is not, the view reports one out of date.
    EXPECT_FALSE(view->AnyDeviceOutOfDate());
    b->current = false;
    EXPECT_TRUE(view->AnyDeviceOutOfDate());
    // Users are linked again only on current devices, while channel states are reset on every
    // device.
    view->ResendToCurrentDevices();
    EXPECT_EQ(link.linked, (std::vector<bxObjectWithProperties*>{a}));
    view->ResetAllChannelStates();
    EXPECT_EQ(link.reset, (std::vector<bxObjectWithProperties*>{a, b}));
    EXPECT_EQ(view->GetSelectedDeviceComponent(), nullptr);
    UserSelects({b});
    EXPECT_EQ(view->GetSelectedDeviceComponent(), b);
}

// A device the filter hides is still a device of the view: after a new
// configuration came in, the users of every current device are linked
// again, shown or not.
TEST_F(DeviceViewTest, ResendToCurrentDevicesReachesDevicesTheFilterHides)
{
    SimDevice* a = AddDevice("a");
    SimDevice* b = AddDevice("b");
    SimDevice* c = AddDevice("c");
    c->current = false;
    // The filter shows only a, but the resend goes through all devices of the view, so b is linked
    // too; c is not current.
    view->GetFilterCombo()->AutoComplete("Name==a");
    view->Refilter();
    ASSERT_EQ(view->GetObjects(), (bxObjectWithPropertiesPool{a})) << "the filter shows one device";
    view->ResendToCurrentDevices();
    EXPECT_EQ(link.linked, (std::vector<bxObjectWithProperties*>{a, b}));
}

// A device that leaves the filter while shown (renamed, here) loses its row
// at once: a row the view no longer watched kept the old name and picture
// for good. One that comes to pass the filter again gets its row back at
// once, without waiting for another device to come, and every row shown is
// one the view keeps current.
TEST_F(DeviceViewTest, ARowGoesWhenItsDeviceLeavesTheFilterAndComesBackWithIt)
{
    SimDevice* dev1 = AddDevice("Dev1");
    AddDevice("Other");
    // The filter text "Dev1" also matches "Dev10", which the last case relies on.
    view->GetFilterCombo()->AutoComplete("Dev1");
    view->Reload();
    ASSERT_EQ(bxtest::ShownRows(grid), (std::vector<void*>{dev1}));
    UserSelects({dev1});
    ASSERT_TRUE(dev1->IsSelected());

    struct Case
    {
        const char* what;
        std::function<void()> change;
        std::vector<SimDevice*> shown;
    };
    SimDevice* dev10 = nullptr;
    // Each case changes something and lists the rows then expected; nullptr stands for dev10,
    // which does not yet exist when the table is built.
    const Case cases[] = {
        {"renamed out of the filter",
         [&] {
             dev1->m_Name.SetValue("Zed");
             dev1->Notify(bxNotification(bxEVT_PROPERTY_CHANGED));
         },
         {}},
        {"falls silent meanwhile",
         [&] {
             // A status change and a refresh while the device is filtered out must not bring its
             // row back.
             dev1->m_Status = 2;
             dev1->Notify(bxNotification(bxEVT_PROPERTY_CHANGED));
             view->RefreshAll();
         },
         {}},
        {"back, renamed into the filter",
         [&] {
             dev1->m_Status = 1;
             dev1->m_Name.SetValue("Dev1");
             dev1->Notify(bxNotification(bxEVT_PROPERTY_CHANGED));
         },
         {dev1}},
        {"another device comes", [&] { dev10 = AddDevice("Dev10"); }, {dev1, nullptr}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        c.change();
        // Queued events are handled and the view's pending row updates flushed, so the rows read
        // next are current.
        wxTheApp->ProcessPendingEvents();
        view->FlushPending();
        std::vector<void*> expected;
        for (SimDevice* d : c.shown)
            expected.push_back(d ? d : dev10);
        std::vector<void*> shown = bxtest::ShownRows(grid);
        // Both lists are sorted, as only which rows are shown is checked, not their order.
        std::sort(shown.begin(), shown.end());
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(shown, expected);
        // Every row shown is watched, so a change of its device redraws it.
        for (void* row : shown)
        {
            auto* device = static_cast<SimDevice*>(row);
            EXPECT_TRUE(device->HasEventHandler(view)) << device->m_Name.GetValue();
            const auto& listed = view->GetObjects();
            EXPECT_NE(std::find(listed.begin(), listed.end(), device), listed.end()) << device->m_Name.GetValue();
        }
        // Every row waiting for a redraw is a shown row; none belongs to a device the filter
        // dropped.
        for (const wxDataViewItem& pending : view->GetPendingItems())
            EXPECT_NE(std::find(shown.begin(), shown.end(), pending.GetID()), shown.end());
    }
    // The device stayed selected (its settings stay in the side pane), and
    // its row shows it again.
    EXPECT_TRUE(dev1->IsSelected());
    // The selection survives leaving and coming back through the filter.
    EXPECT_TRUE(grid->IsSelected(wxDataViewItem(dev1)));
}

// The name column fits the names in the rows' font: none is cut (at a
// width made for the heading every "Operator 00nn" read "Operator"), a
// device renaming itself longer widens it, a very long name is cut at a
// bounded width, and thousands of rows are fitted by measuring characters,
// not every row's text.
TEST_F(DeviceViewTest, TheNameColumnFitsTheNamesInTheRowsFont)
{
    frame->Show();
    view->SetSize(frame->GetClientSize());
    view->Layout();
    const int name = view->GetColumnLabels().Index("Name");
    ASSERT_NE(name, wxNOT_FOUND);
    wxDataViewColumn* column = grid->GetColumn(static_cast<unsigned>(name));
    // The text and the cell's padding in the font the rows are drawn in.
    auto needs = [this](const wxString& text) { return grid->GetMainWindow()->GetTextExtent(text).GetWidth() + 8; };
    // The toolkit tells a column's width once it has laid the view out.
    auto shownWidth = [column] {
        // Twenty turns of yielding with 5 ms sleeps, about 100 ms in all, give the toolkit time to
        // lay the column out before its width is read.
        for (int turn = 0; turn < 20; ++turn)
        {
            wxTheApp->Yield(true);
            wxMilliSleep(5);
        }
        return column->GetWidth();
    };
    SimDevice* first = AddDevice("Operator 0001");
    const struct
    {
        const char* what;
        std::function<void()> change;
        wxString widest;
    } cases[] = {
        {"a device joins", [] {}, "Operator 0001"},
        {"a longer name joins", [this] { AddDevice("Operator 0002 Stage Left Belt Pack"); },
         "Operator 0002 Stage Left Belt Pack"},
        {"a device renames itself longer",
         [first] {
             first->m_Name.SetValue("Operator 0001 Stage Right Wireless Belt Pack");
             first->Notify(bxNotification(bxEVT_PROPERTY_CHANGED));
         },
         "Operator 0001 Stage Right Wireless Belt Pack"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        c.change();
        wxTheApp->ProcessPendingEvents();
        view->FlushPending();
        EXPECT_GE(shownWidth(), needs(c.widest));
    }
    const wxString endless(300, 'W');
    AddDevice(endless);
    // A 300-character name is cut: the column stays below half the width it would need.
    EXPECT_LT(shownWidth(), needs(endless) / 2);

    g_DevicePool->Clear(true, true);
    g_DevicePool->BeginUpdate();
    // All 3000 devices come in one update; fitting them must measure fewer than 200 texts, which
    // holds only if characters are measured rather than every row.
    for (int n = 1; n <= 3000; ++n)
        g_DevicePool->Add(new SimDevice(wxString::Format("Operator %04d", n)), true);
    g_DevicePool->EndUpdate();
    ASSERT_EQ(view->GetObjects().size(), 3000u);
    EXPECT_GE(shownWidth(), needs("Operator 3000"));
    EXPECT_LT(view->GetMeasuredTexts(), 200);
}

// ---------------------------------------------------------------------------
// Relays

TEST_F(DeviceViewTest, MicReportFromADeviceReachesItsUserAndGroupAndFlagsTheRow)
{
    auto* user = new oxOrvaneUser(nullptr);
    // User 7 matches the device's slot code 7 + 256, and group 12 matches the ID of channel 4, so
    // one report reaches both.
    user->SetID(7);
    g_UserPool->Add(user);
    auto* group = new oxOrvaneGroup("Stage");
    group->SetID(12);
    g_GroupPool->Add(group);
    bxtest::EventRecorder userEvents;
    user->AddEventHandler(&userEvents);

    SimDevice* device = AddDevice("pack");
    device->slots = {7 + 256};
    oxOrvaneChannel* channel = oxGetChannel(device->channels, 4);
    channel->m_ID = 12;
    channel->m_MicState = 1;
    // The report carries the channel and 5; the user is told with the group as client data and 4,
    // the channel's index.
    device->Notify(bxNotification(kMicState, channel, 5));

    EXPECT_TRUE(user->FindChannel(4)->IsMicOn());
    EXPECT_TRUE(group->GetMicActive());
    const auto announced = userEvents.OfType(kMicState);
    ASSERT_EQ(announced.size(), 1u);
    EXPECT_EQ(announced[0].clientData, group);
    EXPECT_EQ(announced[0].integer, 4);
    // The device's row is queued for redraw, so it shows the report.
    EXPECT_EQ(view->GetPendingItems().GetCount(), 1u);

    // The unknown state after a download never shows as talking.
    channel->m_MicState = oxMIC_STATE_UNKNOWN;
    device->Notify(bxNotification(kMicState, channel, 5));
    EXPECT_FALSE(user->FindChannel(4)->IsMicOn());
    EXPECT_FALSE(group->GetMicActive());

    // A report naming a channel number the device does not have: nothing.
    device->Notify(bxNotification(kMicState, nullptr, 40));
    EXPECT_EQ(userEvents.OfType(kMicState).size(), 2u);
    user->RemoveEventHandler(&userEvents);
}

TEST_F(DeviceViewTest, BlockReportWithEmptyFirstSlotSetsTheDeviceChannelGroups)
{
    auto* group = new oxOrvaneGroup("Stage");
    group->SetID(12);
    g_GroupPool->Add(group);
    SimDevice* device = AddDevice("pack");
    // An empty first slot with the flag byte set makes the view set the block flag of channel 0's
    // group, group 12, on the group itself.
    device->slots = {0};
    device->flagByte = true;
    oxGetChannel(device->channels, 0)->m_ID = 12;
    oxGetChannel(device->channels, 0)->m_BlockFlag = 1;
    device->Notify(bxNotification(kBlockFlag, nullptr, 0));
    EXPECT_TRUE(group->GetStateFlag());
}

} // namespace

namespace
{
// The view can be made by name through the toolkit's class information:
// a view without window, pool or links, which goes again cleanly.
TEST(DeviceViewClass, MadeByNameWithTheDefaultConstructor)
{
    // The class is found by name in the toolkit's class information and is a panel.
    wxClassInfo* info = wxClassInfo::FindClass("oxDeviceDataView");
    ASSERT_NE(info, nullptr);
    EXPECT_TRUE(info->IsKindOf(wxCLASSINFO(wxPanel)));
    // The default constructor gives a view with no parent, no ID, no devices, no side pane and
    // nothing copied; unique_ptr then destroys it, showing it goes again without a window or pool.
    std::unique_ptr<wxObject> object(info->CreateObject());
    auto* view = dynamic_cast<oxDeviceDataView*>(object.get());
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->GetParent(), nullptr);
    EXPECT_EQ(view->GetId(), wxID_ANY);
    EXPECT_TRUE(view->GetObjects().empty());
    EXPECT_EQ(view->GetSidePane(), nullptr);
    EXPECT_EQ(view->GetCopiedDevice(), nullptr);
}
} // namespace
