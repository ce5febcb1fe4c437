// The device and group channel tables over real device objects whose link
// messages are recorded: what the tables announce is what reaches the
// devices, and device replies update the rows.
#include "common/orvaneobjects/orvanedevice.h"
#include "common/orvaneobjects/orvanegroup.h"
#include "common/orvaneobjects/orvaneuser.h"
#include "common/settingspanel/channelpanel.h"
#include "common/settingspanel/devicechannellist.h"
#include "common/settingspanel/groupchannellist.h"
#include "library/object/pool.h"
#include "tests/common/orvaneobjects/devicetesting.h"
#include "tests/common/orvaneobjects/globalpools.h"
#include "tests/support/eventrecorder.h"

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/frame.h>

#include <memory>

namespace
{

// Sends what a device announces to that device, as the main frame does.
class FrameStandIn : public wxEvtHandler
{
public:
    bool ProcessEvent(wxEvent& event) override
    {
        auto* command = dynamic_cast<wxCommandEvent*>(&event);
        if (!command || command->GetEventType() != bxEVT_PROPERTY_CHANGED)
            return false;
        announced.push_back(command->GetInt());
        if (auto* device = dynamic_cast<oxOrvaneDevice*>(command->GetEventObject()))
            device->SendProperty(static_cast<uint32_t>(command->GetInt()));
        return true;
    }
    std::vector<int> announced;
};

class RealDeviceTablesTest : public bxtest::GlobalPoolsTest
{
protected:
    void SetUp() override
    {
        frame = new wxFrame(nullptr, wxID_ANY, "devices", wxDefaultPosition, wxSize(1200, 800));
        panel = new oxBaseChannelPanel(frame);
        for (auto* d : {&a, &b})
        {
            d->ReportOneSlot();
            d->sent.clear();
            d->device->AddEventHandler(d == &a ? &frameA : &frameB);
        }
    }
    void TearDown() override
    {
        frame->Destroy();
        wxTheApp->ProcessIdle();
    }

    oxDeviceChannelList* DeviceTable()
    {
        auto* table = new oxDeviceChannelList(panel->GetScrolledArea(), wxID_ANY);
        panel->SetList(table, table->GetToolBar());
        table->AddObject(a.device);
        table->AddObject(b.device);
        return table;
    }

    // The value last written to an address of a device, or -1.
    static int Written(const bxtest::LinkedDevice& d, uint32_t address)
    {
        int value = -1;
        for (const auto& r : d.Sets())
            if (r.address == address && !r.data.empty())
                value = r.data.size() == 1 ? r.data[0] : (r.data[0] << 8) | r.data[1];
        return value;
    }

    // The stand-ins outlive the devices that tell them of their end.
    FrameStandIn frameA, frameB;
    bxtest::LinkedDevice a{0x7F000002};
    bxtest::LinkedDevice b{0x7F000003};
    wxFrame* frame = nullptr;
    oxBaseChannelPanel* panel = nullptr;
};

} // namespace

TEST_F(RealDeviceTablesTest, ToolPopupAndDoubleClickReachBothDevicesAtTheFieldAddress)
{
    oxDeviceChannelList* table = DeviceTable();
    ASSERT_EQ(table->GetItemCount(), 32);
    table->SelectRow(1); // channel 2: field addresses 0x2240 + k

    wxCommandEvent latch(wxEVT_MENU, 6010);
    table->OnTool(latch);
    for (auto* d : {&a, &b})
        EXPECT_EQ(Written(*d, 0x2243), 2);

    auto* g = new oxOrvaneGroup("Stage");
    g->SetID(7);
    g_GroupPool->Add(g);
    oxSetPopupChooser([](wxWindow*, wxMenu& menu) { return menu.FindItem("Stage"); });
    table->ContextMenuCell(1, 1, wxPoint());
    oxSetPopupChooser({});
    for (auto* d : {&a, &b})
        EXPECT_EQ(Written(*d, 0x2240), 7);
    EXPECT_EQ(table->GetItemText(1, 1), "Stage");

    table->DoubleClickCell(1, 3); // call send: on -> off
    for (auto* d : {&a, &b})
        EXPECT_EQ(Written(*d, 0x2246), 0);

    EXPECT_EQ(frameA.announced, (std::vector<int>{0x2243, 0x2240, 0x2246}));
    EXPECT_EQ(frameB.announced, frameA.announced);
}

TEST_F(RealDeviceTablesTest, DeviceRepliesRemergeTheRow)
{
    oxDeviceChannelList* table = DeviceTable();
    for (auto* d : {&a, &b})
        d->Reply(0x22C0, bxtest::U16(5)); // channel 4 targets group 5
    EXPECT_EQ(table->GetItemText(3, 1), "Group ID 5");
    a.Reply(0x22C3, bxtest::U8(2)); // A: Latch
    EXPECT_EQ(table->GetItemText(3, 2), "<..>");
    b.Reply(0x22C3, bxtest::U8(2)); // B too
    EXPECT_EQ(table->GetItemText(3, 2), "Latch");
    // Mic reports: on only when both say so; the unknown state never.
    a.Reply(0x22C4, bxtest::U8(1));
    b.Reply(0x22C4, bxtest::U8(1));
    wxListItem item;
    item.SetId(3);
    item.SetMask(wxLIST_MASK_IMAGE);
    table->GetItem(item);
    EXPECT_EQ(item.GetImage(), oxRP_ON);
    a.Reply(0x22C4, bxtest::U8(255));
    b.Reply(0x22C4, bxtest::U8(255));
    table->GetItem(item);
    EXPECT_EQ(item.GetImage(), oxRP_BLANK);
}

TEST_F(RealDeviceTablesTest, GroupTableMicOffWritesToEachDeviceOfTheRowsUser)
{
    auto* g = new oxOrvaneGroup("Stage");
    g->SetID(7);
    g_GroupPool->Add(g);
    auto* u = new oxOrvaneUser();
    u->SetID(12);
    u->SetUserName("Ann");
    u->FindChannel(2)->m_ID = 7;
    u->FindChannel(6)->m_ID = 7;
    g_UserPool->Add(u);
    u->GetDeviceList()->Add(new oxOrvaneDeviceWithIndex(a.device, 0));
    u->GetDeviceList()->Add(new oxOrvaneDeviceWithIndex(b.device, 0));

    auto* table = new oxGroupChannelList(panel, wxID_ANY);
    panel->SetList(table, table->GetToolBar());
    table->AddObject(g);
    ASSERT_EQ(table->GetItemCount(), 2);
    table->SelectRow(1);
    wxCommandEvent micOff(wxEVT_MENU, 6004);
    table->OnTool(micOff);
    // Channel 7 (index 6) on both devices, nothing else.
    for (auto* d : {&a, &b})
    {
        ASSERT_EQ(d->Sets().size(), 1u);
        EXPECT_EQ(d->Sets()[0].address, 0x2200u + 64 * 6 + 4);
        EXPECT_EQ(d->Sets()[0].data, bxtest::U8(0));
    }
    // The device list must not outlive the devices it names.
    u->GetDeviceList()->Clear(false, true);
}
