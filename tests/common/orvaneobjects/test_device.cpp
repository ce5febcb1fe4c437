// The device object: its properties, tree, row presentation, status and
// user links, and the operations that write to the device.

#include "common/orvaneobjects/orvaneaudiosetting.h"
#include "common/orvaneobjects/orvanedevice.h"
#include "common/orvaneobjects/orvanegroup.h"
#include "common/orvaneobjects/orvaneintercom.h"
#include "common/orvaneobjects/orvanemainframelink.h"
#include "common/orvaneobjects/orvaneuser.h"
#include "library/acn/acnevent.h"
#include "library/acn/acnsdtoutboundchannel.h"
#include "library/object/pool.h"
#include "library/propertygridbaseclasses/undocontroller.h"
#include "tests/common/orvaneobjects/devicetesting.h"
#include "tests/common/orvaneobjects/globalpools.h"
#include "tests/library/acn/acntestsupport.h"
#include "tests/support/eventrecorder.h"

#include <wx/dataview.h>
#include <wx/propgrid/property.h>

#include <gtest/gtest.h>

#include <memory>

using namespace bxtest;

namespace
{

// The main frame's current name, as the device asks for it.
class FrameDouble : public oxMainFrameLink
{
public:
    // Registers itself as the global main-frame link for its lifetime and unregisters in the
    // destructor, so a later test never reaches a destroyed frame. name is what GetCurrentName
    // reports.
    FrameDouble() { g_MainFrameLink = this; }
    ~FrameDouble() override { g_MainFrameLink = nullptr; }
    const wxString& GetCurrentName() const override { return name; }
    wxString name;
};

// Fixture on top of the global pools. AddUser creates a user with the given ID and adds it to
// g_UserPool, and Entries counts how many device entries a user lists.
class DeviceTest : public GlobalPoolsTest
{
protected:
    oxOrvaneUser* AddUser(unsigned int id)
    {
        auto* user = new oxOrvaneUser();
        user->SetID(id);
        g_UserPool->Add(user);
        return user;
    }
    static int Entries(const oxOrvaneUser* user) { return static_cast<int>(user->GetDeviceList()->GetCount()); }
};

// Packs a time stamp as the device reports it: years since 1980 from bit 25, a zero-based month
// from bit 21, the day from bit 16, the hour from bit 11, the minute from bit 5 and seconds / 2 in
// the low bits. Stamp(2019, 2, 7, 14, 5, 32) stores year 39, month 2 and 16 for the seconds, which
// the text shows as "14h05:32 7 Mar 2019".
uint32_t Stamp(int year, int month0, int day, int hour, int minute, int second)
{
    return (static_cast<uint32_t>(year - 1980) << 25) | (static_cast<uint32_t>(month0) << 21) |
           (static_cast<uint32_t>(day) << 16) | (static_cast<uint32_t>(hour) << 11) |
           (static_cast<uint32_t>(minute) << 5) | static_cast<uint32_t>(second / 2);
}

// ---------------------------------------------------------------------------
// Construction

TEST_F(DeviceTest, PropertiesCarryTheirAddressesWidthsAndStartingState)
{
    // Each row names a property by its category and label joined, its DMP address (or −1 when it
    // has none) and its tag. Only properties with an address are checked for a tag and for lookup
    // by address.
    LinkedDevice d;
    oxOrvaneDevice& dev = *d.device;
    const struct
    {
        const char* name;
        int id;
        int tag;
    } rows[] = {{"GenericUser", -1, 0},
                {"GenericStatus", -1, 0},
                {"GenericDevice Name", 0x0004, 0},
                {"GenericFirmware", 0x0040, 0},
                {"GenericChannel Active Time", 0x200E, 2},
                {"GenericAuto Talk", 0x21FE, 1},
                {"Cue_/_CallStatus", 0x2060, 1},
                {"Cue_/_CallAnnouncement", 0x21EC, 2},
                {"ProgramSource", 0x21F0, 2},
                {"AudioSource", 0x2041, 2},
                {"AudioLoad Audio Settings", -1, 0},
                {"Line_InDestination", 0x2050, 2},
                {"Line_OutVolume", 0x2059, 1},
                {"Contact_ClosuresGPIO Outputs", 0x8002, 0},
                {"Contact_ClosuresInput 32", -1, 0}};
    for (const auto& r : rows)
    {
        bxProperty* p = dev.FindProperty(r.name);
        ASSERT_NE(p, nullptr) << r.name;
        EXPECT_EQ(p->GetId(), r.id) << r.name;
        if (r.id != -1)
        {
            EXPECT_EQ(p->GetTag(), r.tag) << r.name;
            EXPECT_EQ(dev.FindPropertyById(r.id), p) << r.name;
        }
    }
    // Built with no address argument, LinkedDevice shows 127.0.0.2.
    EXPECT_EQ(dev.m_IPAddress.GetValue(), "127.0.0.2");
    // The user row starts with flags 0x141. While the device is Connected this is 0x140, and it
    // returns to 0x141 when Lost, as the status test shows.
    EXPECT_EQ(dev.m_User.GetFlags(), 0x141);
    EXPECT_TRUE(dev.m_Isolate.GetValue());
    EXPECT_TRUE(dev.m_LineIn.HasFlag(bxPROPERTY_HIDDEN));
    EXPECT_TRUE(dev.m_ContactClosures.HasFlag(bxPROPERTY_HIDDEN));
    EXPECT_FALSE(dev.m_Audio.HasFlag(bxPROPERTY_HIDDEN));
    // No such choice: the value 0 is kept until the device reports.
    EXPECT_EQ(dev.m_ChannelActiveTime.GetValue(), 0);
    EXPECT_EQ(dev.GetUndoController(), g_UndoController);
    // 32 channels, numbered from 1 but indexed from 0; each starts with no target (−1) and
    // Talk_Enable 1.
    ASSERT_EQ(dev.GetChannels().GetCount(), 32u);
    const oxOrvaneChannel* last = oxGetChannel(dev.GetChannels(), 31);
    EXPECT_EQ(last->ChannelNr, 32);
    EXPECT_EQ(last->m_ID, -1);
    EXPECT_EQ(last->Talk_Enable, 1);

    // A default-constructed device has no properties, yet its component still points back to it.
    oxOrvaneDevice empty;
    EXPECT_TRUE(empty.GetProperties()->empty());
    EXPECT_EQ(empty.GetComponent()->GetDevice(), &empty);
    // It mirrors nothing: replies and writes find no device to act on.
    const Bytes slots = U8(1);
    empty.GetComponent()->OnDmpMessage(DMP_GET_PROPERTY_REPLY, 0, DMP_ADDR_USER_SLOT_COUNT, 1, 1, slots.data(), 1);
    EXPECT_EQ(empty.GetUserCount(), 0);
}

// A new device at an address already held by a top-level device takes over that device's children
// and then the device itself, in that order. A device at another address is left untouched.
TEST_F(DeviceTest, NewDeviceAdoptsTopLevelDevicesWithItsAddressAndTheirChildren)
{
    const bxAcnComponentInfo same = InfoAt(0x0A000005);
    const bxAcnComponentInfo other = InfoAt(0x0A000006);
    auto* old = new oxOrvaneDevice(nullptr, &same);
    auto* oldChild = new oxOrvaneDevice(nullptr, &other);
    auto* unrelated = new oxOrvaneDevice(nullptr, &other);
    old->AddChild(oldChild);
    g_DevicePool->Add(oldChild);
    g_DevicePool->Add(old);
    g_DevicePool->Add(unrelated);

    auto* fresh = new oxOrvaneDevice(nullptr, &same);
    g_DevicePool->Add(fresh);
    ASSERT_EQ(fresh->GetChildren().size(), 2u);
    EXPECT_EQ(fresh->GetChildren()[0], oldChild);
    EXPECT_EQ(fresh->GetChildren()[1], old);
    EXPECT_TRUE(old->GetChildren().empty());
    EXPECT_EQ(old->GetParentObject(), fresh);
    EXPECT_EQ(unrelated->GetParentObject(), nullptr);

    // A device with the address that already hangs under another device
    // stays where it is: only top-level devices are adopted.
    const bxAcnComponentInfo third = InfoAt(0x0A000007);
    const bxAcnComponentInfo fourth = InfoAt(0x0A000008);
    auto* holder = new oxOrvaneDevice(nullptr, &fourth);
    auto* nested = new oxOrvaneDevice(nullptr, &third);
    holder->AddChild(nested);
    g_DevicePool->Add(nested);
    auto* later = new oxOrvaneDevice(nullptr, &third);
    g_DevicePool->Add(later);
    EXPECT_EQ(nested->GetParentObject(), holder);
    EXPECT_TRUE(later->GetChildren().empty());
    // holder joins the pool only after later, so when later was added the pool held nested but not
    // its parent.
    g_DevicePool->Add(holder);
}

// ---------------------------------------------------------------------------
// Row presentation

TEST_F(DeviceTest, ImageIndexFollowsStatusAndCurrentConfiguration)
{
    LinkedDevice d;
    oxOrvaneDevice& dev = *d.device;
    // Column 0 gives 2 for a fresh device, and column 1 has no image (−1). A Connected device
    // shows 3 until a frame exists whose name matches the reported one and whose stamp matches a
    // non-zero g_ConfigTimeStamp; it then shows 0. Equal stamps of 0 do not count, and status 2
    // gives 1.
    EXPECT_EQ(dev.GetImageIndex(0), 2);
    EXPECT_EQ(dev.GetImageIndex(1), -1);
    dev.SetStatus(1);
    // No frame registered: never the current configuration, never a crash.
    g_ConfigTimeStamp = 77;
    dev.SetReportedTimeStamp(77);
    dev.SetReportedConfigName("Show");
    EXPECT_EQ(dev.GetImageIndex(0), 3);

    FrameDouble frame;
    frame.name = "Show";
    EXPECT_EQ(dev.GetImageIndex(0), 0);
    frame.name = "Sho";
    EXPECT_EQ(dev.GetImageIndex(0), 3);
    frame.name = "Show";
    g_ConfigTimeStamp = 0;
    dev.SetReportedTimeStamp(0);
    EXPECT_EQ(dev.GetImageIndex(0), 3);
    dev.SetStatus(2);
    EXPECT_EQ(dev.GetImageIndex(0), 1);
}

TEST_F(DeviceTest, RowColours)
{
    LinkedDevice d;
    oxOrvaneDevice& dev = *d.device;
    wxDataViewItemAttr attr;
    // Column 1 is greyed (150, 150, 150) in this state, while column 0 has no attributes.
    EXPECT_TRUE(dev.GetAttr(1, attr));
    EXPECT_EQ(attr.GetColour(), wxColour(150, 150, 150));
    wxDataViewItemAttr plain;
    EXPECT_FALSE(dev.GetAttr(0, plain));

    // Muted, but slot 0 empty: not red.
    d.ReportOneSlot();
    dev.m_MainVolume.SetRawValue(0);
    wxDataViewItemAttr none;
    EXPECT_FALSE(dev.GetAttr(0, none));
    // Reply 256 fills slot 0 (256 plus user ID 0, by the same rule through which 261 links user
    // 5). With raw main volume 0 muted, the row turns red.
    d.Reply(0x2000, U16(256));
    wxDataViewItemAttr red;
    EXPECT_TRUE(dev.GetAttr(0, red));
    EXPECT_EQ(red.GetColour(), wxColour(255, 0, 0));

    oxOrvaneChannel* ch = oxGetChannel(dev.GetChannels(), 0);
    // A targeted channel with an open microphone overrides red with g_MicActiveColour, and the
    // flag byte overrides that with green.
    ch->m_ID = 3;
    ch->m_MicState = oxMIC_STATE_UNKNOWN; // unknown is never talking
    wxDataViewItemAttr stillRed;
    dev.GetAttr(0, stillRed);
    EXPECT_EQ(stillRed.GetColour(), wxColour(255, 0, 0));
    ch->m_MicState = 1;
    wxDataViewItemAttr talking;
    EXPECT_TRUE(dev.GetAttr(0, talking));
    EXPECT_EQ(talking.GetColour(), g_MicActiveColour);
    dev.SetFlagByte(true);
    wxDataViewItemAttr flagged;
    EXPECT_TRUE(dev.GetAttr(0, flagged));
    EXPECT_EQ(flagged.GetColour(), wxColour(0, 255, 0));
}

// Group 4 "Stage" is appended after each list's fixed entries: 0 and 251 for the program source,
// 32768 and 0 for line out, 0 for the announcement. The line-in destination list, seeded from its
// own choices, gets no group entry.
TEST_F(DeviceTest, ChoiceListsFollowTheGroups)
{
    LinkedDevice d;
    auto* g = new oxOrvaneGroup("Stage");
    g->SetID(4);
    g_GroupPool->Add(g);
    wxPGChoices program, lineOut, lineIn, announcement;
    d.device->UpdateChoices(&d.device->m_ProgramSource, program);
    d.device->UpdateChoices(&d.device->m_LineOutSource, lineOut);
    d.device->UpdateChoices(&d.device->m_Announcement, announcement);
    lineIn = d.device->m_LineInDestination.GetChoices();
    d.device->UpdateChoices(&d.device->m_LineInDestination, lineIn);
    auto values = [](const wxPGChoices& c) {
        std::vector<int> v;
        for (unsigned i = 0; i < c.GetCount(); ++i)
            v.push_back(c.GetValue(i));
        return v;
    };
    EXPECT_EQ(values(program), (std::vector<int>{0, 251, 4}));
    EXPECT_EQ(values(lineOut), (std::vector<int>{32768, 0, 4}));
    EXPECT_EQ(values(announcement), (std::vector<int>{0, 4}));
    EXPECT_EQ(values(lineIn), (std::vector<int>{0, 251}));
    EXPECT_EQ(program.GetLabel(2), "Stage");
}

TEST_F(DeviceTest, ConfigText)
{
    LinkedDevice d;
    // Stamp 0 reads as day 0 of month 0 in 1980 with an empty name. Month 14 has no name, which
    // leaves two spaces in the text.
    d.device->UpdateConfigText();
    EXPECT_EQ(d.device->m_ConfigName.GetValue(), "0h00:00 0 Jan 1980 ()");
    d.device->SetReportedTimeStamp(Stamp(2019, 2, 7, 14, 5, 32));
    d.device->SetReportedConfigName("name");
    d.device->UpdateConfigText();
    EXPECT_EQ(d.device->m_ConfigName.GetValue(), "14h05:32 7 Mar 2019 (name)");
    d.device->SetReportedTimeStamp(Stamp(2020, 14, 1, 0, 0, 0));
    d.device->UpdateConfigText();
    EXPECT_EQ(d.device->m_ConfigName.GetValue(), "0h00:00 1  2020 (name)");
}

TEST_F(DeviceTest, ContactClosureCountsShowAndHide)
{
    LinkedDevice d;
    oxOrvaneDevice& dev = *d.device;
    // Input counts clamp to 0..32. 40 shows 32 and all inputs; 2 shows inputs 0 and 1 only; 0
    // hides the whole contact-closure category. Outputs clamp the same way at the bottom, so −3
    // gives 0.
    dev.SetGpioInputCount(40);
    EXPECT_EQ(dev.m_GpioInputs.GetValue(), 32);
    for (int k = 0; k < 32; ++k)
        EXPECT_FALSE(dev.m_Inputs[k].HasFlag(bxPROPERTY_HIDDEN)) << k;
    EXPECT_FALSE(dev.m_ContactClosures.HasFlag(bxPROPERTY_HIDDEN));
    dev.SetGpioInputCount(2);
    EXPECT_FALSE(dev.m_Inputs[1].HasFlag(bxPROPERTY_HIDDEN));
    EXPECT_TRUE(dev.m_Inputs[2].HasFlag(bxPROPERTY_HIDDEN));
    dev.SetGpioInputCount(0);
    EXPECT_TRUE(dev.m_ContactClosures.HasFlag(bxPROPERTY_HIDDEN));
    dev.SetGpioOutputCount(-3);
    EXPECT_EQ(dev.m_GpioOutputs.GetValue(), 0);
}

// ---------------------------------------------------------------------------
// Status and user links

TEST_F(DeviceTest, StatusChangesNotifyOnceAndManageLinks)
{
    // Setting the same status twice sends one property-changed event. The reply 261 at 0x2000
    // links user 5 to slot 0, and the user takes the device's status.
    oxOrvaneUser* five = AddUser(5);
    LinkedDevice d;
    EventRecorder events;
    d.device->AddEventHandler(&events);
    d.device->SetStatus(1);
    d.device->SetStatus(1);
    EXPECT_EQ(events.Count(bxEVT_PROPERTY_CHANGED), 1u);
    EXPECT_EQ(d.device->m_User.GetFlags(), 0x140);
    d.ReportOneSlot();
    d.Reply(0x2000, U16(261));
    EXPECT_EQ(five->GetStatus(), 1);

    d.device->SetStatus(2); // lost: the link stays, the user re-evaluates
    EXPECT_EQ(Entries(five), 1);
    EXPECT_EQ(five->GetStatus(), 2);
    EXPECT_EQ(d.device->m_User.GetFlags(), 0x141);

    // Status 0 drops the link, and the user's status follows to 0.
    d.device->SetStatus(0);
    EXPECT_EQ(Entries(five), 0);
    EXPECT_EQ(five->GetStatus(), 0);
    d.device->RemoveEventHandler(&events);
}

// With three slots there are entries for slots 2 and 0. Shrinking to one slot removes only slot
// 2's entry, and the user row keeps one slot.
TEST_F(DeviceTest, FewerSlotsUnlinkTheSlotsThatAreGone)
{
    oxOrvaneUser* five = AddUser(5);
    LinkedDevice d;
    d.Reply(DMP_ADDR_USER_SLOT_COUNT, U8(3));
    ASSERT_TRUE(five->AddDevice(new oxOrvaneDeviceWithIndex(d.device, 2)));
    ASSERT_TRUE(five->AddDevice(new oxOrvaneDeviceWithIndex(d.device, 0)));
    d.Reply(DMP_ADDR_USER_SLOT_COUNT, U8(1));
    ASSERT_EQ(Entries(five), 1);
    EXPECT_EQ(static_cast<oxOrvaneDeviceWithIndex*>(five->GetDeviceList()->GetList()->at(0))->m_Index, 0);
    EXPECT_EQ(d.device->m_User.GetCount(), 1);

    // Undo of a three-slot value onto the one-slot property stays in range.
    oxOrvaneDevice& dev = *d.device;
    dev.SetUserCount(3);
    bxValueCopy* three = dev.m_User.CopyValue();
    dev.SetUserCount(1);
    dev.m_User.SetValueFromCopy(three);
    delete three;
    EXPECT_EQ(dev.m_User.GetCount(), 1);
}

// The LinkedDevice goes out of scope at the closing brace, deleting its device, and the user's
// entry goes with it.
TEST_F(DeviceTest, DeletingADeviceUnlinksItsUsers)
{
    oxOrvaneUser* five = AddUser(5);
    {
        LinkedDevice d;
        d.ReportOneSlot();
        d.Reply(0x2000, U16(261));
        EXPECT_EQ(Entries(five), 1);
    }
    EXPECT_EQ(Entries(five), 0);
}

TEST_F(DeviceTest, SendUserBlockUnlinksThenWritesTheSlot)
{
    oxOrvaneUser* five = AddUser(5);
    LinkedDevice d;
    d.ReportOneSlot();
    d.Reply(0x2000, U16(261));
    d.sent.clear();
    // 256 + 9 asks slot 0 for user 9. Sending unlinks user 5 at once and writes 265 to 0x2000.
    // Slot 1, beyond the one reported slot, and −1 write nothing.
    d.device->m_User.SetUser(256 + 9, 0);
    d.device->SendUserBlock(0);
    EXPECT_EQ(Entries(five), 0);
    ASSERT_FALSE(d.sent.empty());
    EXPECT_EQ(d.sent[0].address, 0x2000u);
    EXPECT_EQ(d.sent[0].data, U16(265));
    d.sent.clear();
    d.device->SendUserBlock(1);
    d.device->SendUserBlock(-1);
    EXPECT_TRUE(d.sent.empty());
}

// ---------------------------------------------------------------------------
// Copying settings between devices

TEST_F(DeviceTest, PasteCopiesSettingsByValueAndNeverStateOrIdentity)
{
    LinkedDevice from(0x0A000001), to(0x0A000002);
    oxOrvaneDevice& a = *from.device;
    oxOrvaneDevice& b = *to.device;
    a.m_DeviceName.SetValue("A");
    b.m_DeviceName.SetValue("B");
    a.m_Firmware.SetValue("9.9");
    b.m_Firmware.SetValue("1.0");
    a.m_Type.SetValue("Wall");
    b.m_Type.SetValue("Pack");
    a.SetStatus(1);
    a.m_CueStatus.SetValue(2);
    a.m_ChannelActiveTime.SetValue(0); // never reported
    b.m_ChannelActiveTime.SetValue(3000);
    a.m_LineInDestination.SetValue(17); // a group the list does not hold
    a.m_MainVolume.SetRawValue(99);
    a.m_AutoTalk.SetValue(4);
    a.SetGpioInputCount(4);
    a.ShowLineIn(true);
    from.ReportOneSlot();
    from.Reply(0x2000, U16(261));
    oxOrvaneChannel* ca = oxGetChannel(a.GetChannels(), 2);
    ca->m_ID = 8;
    ca->m_MicState = 1;
    ca->Talk_Enable = 2;
    oxGetChannel(b.GetChannels(), 2)->m_MicState = 0;

    to.sent.clear();
    b.CopyFrom(&a);

    // The target keeps its identity (name, firmware, type, address) and its state (status, cue
    // status, slots, GPIO counts, line-in visibility, mic state). Settings, channel targets and
    // talk modes come from a, including channel active time 0 and a line-in destination the list
    // does not hold.
    EXPECT_EQ(b.m_DeviceName.GetValue(), "B");
    EXPECT_EQ(b.m_Firmware.GetValue(), "1.0");
    EXPECT_EQ(b.m_Type.GetValue(), "Pack");
    EXPECT_EQ(b.m_IPAddress.GetValue(), "10.0.0.2");
    EXPECT_EQ(b.m_Status.GetValue(), 0);
    EXPECT_EQ(b.m_CueStatus.GetValue(), 0);
    EXPECT_EQ(b.GetUserCount(), 0);
    EXPECT_EQ(b.m_GpioInputs.GetValue(), 0);
    EXPECT_TRUE(b.m_LineIn.HasFlag(bxPROPERTY_HIDDEN));
    EXPECT_EQ(b.m_ChannelActiveTime.GetValue(), 0);
    EXPECT_EQ(b.m_LineInDestination.GetValue(), 17);
    EXPECT_EQ(b.m_MainVolume.GetRawValue(), 99);
    EXPECT_EQ(b.m_AutoTalk.GetValue(), 4);
    const oxOrvaneChannel* cb = oxGetChannel(b.GetChannels(), 2);
    EXPECT_EQ(cb->m_ID, 8);
    EXPECT_EQ(cb->Talk_Enable, 2);
    EXPECT_EQ(cb->m_MicState, 0);

    // The writes skip the firmware address, the read-only status, the mic-state word at offset 4
    // of each 64-byte channel block from 0x2200, and everything from 0x8000 up.
    for (const auto& w : to.Sets())
    {
        EXPECT_NE(w.address, 0x0040u) << "firmware";
        EXPECT_NE(w.address, 0x2060u) << "read-only status";
        if (w.address >= 0x2200 && w.address < 0x8000)
        {
            EXPECT_NE((w.address - 0x2200) % 64, 4u) << "mic state";
        }
        EXPECT_LT(w.address, 0x8000u);
    }
    // The target keeps its own name, and the device hears it again.
    int nameWrites = 0;
    for (const auto& w : to.Sets())
        if (w.address == 0x0004u)
        {
            ++nameWrites;
            EXPECT_EQ(w.data, (Bytes{'B'}));
        }
    EXPECT_EQ(nameWrites, 1);
    // Eight writes per channel over 32 channels. Channel index 2's block starts at 0x2200 + 2 × 64
    // = 0x2280 and carries the copied target 8.
    int channelWrites = 0;
    for (const auto& w : to.Sets())
        channelWrites += w.address >= 0x2200 && w.address < 0x8000;
    EXPECT_EQ(channelWrites, 32 * 8);
    bool sentTarget = false;
    for (const auto& w : to.Sets())
        if (w.address == 0x2280)
        {
            sentTarget = true;
            EXPECT_EQ(w.data, U16(8));
        }
    EXPECT_TRUE(sentTarget);
}

// ---------------------------------------------------------------------------
// Sync into the user

TEST_F(DeviceTest, SyncCopiesIntoTheSlotUserWithClampedVolumeAndKeptPriority)
{
    oxOrvaneUser* user = AddUser(5);
    LinkedDevice d;
    d.device->SyncUserFromDevice(); // no slot: only a trace
    d.ReportOneSlot();
    d.Reply(0x2000, U16(261));
    // Priority 2 on every user channel lets the end of the test show that the sync leaves priority
    // alone.
    for (oxOrvaneChannel* ch : user->GetChannels())
        ch->Priority = 2;
    // Program level maps to a user volume kept within −30..6: raw 231 gives 0, 255 gives the top
    // 6, and 170 and 0 give the bottom −30. Dim rows fit (dim − 255) / 2, so 207 gives −24 and 243
    // gives −6, except dim 0, which gives −255.
    const struct
    {
        int level;
        int volume;
        int dim;
        int userDim;
    } rows[] = {{231, 0, 207, -24}, {255, 6, 0, -255}, {200, -15, 243, -6}, {170, -30, 255, 0}, {0, -30, 231, -12}};
    for (const auto& r : rows)
    {
        d.device->m_ProgramLevel.SetRawValue(r.level);
        d.device->m_ProgramDim.SetValue(r.dim);
        d.device->SyncUserFromDevice();
        EXPECT_EQ(user->m_Volume.GetValue(), r.volume) << r.level;
        EXPECT_EQ(user->m_Dim.GetValue(), r.userDim) << r.dim;
    }
    // Device talk modes map to the user's as 0→0, 1→3, 2→2 and 3→1; channel 0's target 9 is copied
    // as well.
    const int talk[][2] = {{0, 0}, {1, 3}, {2, 2}, {3, 1}};
    for (int i = 0; i < 4; ++i)
        oxGetChannel(d.device->GetChannels(), i)->Talk_Enable = static_cast<int8_t>(talk[i][0]);
    oxGetChannel(d.device->GetChannels(), 0)->m_ID = 9;
    d.device->SyncUserFromDevice();
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(user->FindChannel(i)->Talk_Enable, talk[i][1]) << i;
    EXPECT_EQ(user->FindChannel(0)->m_ID, 9);
    for (oxOrvaneChannel* ch : user->GetChannels())
        EXPECT_EQ(ch->Priority, 2);
}

// ---------------------------------------------------------------------------
// Audio presets

TEST_F(DeviceTest, LoadAudioSettingsMapsSourceByMeaningAndWritesInOrder)
{
    LinkedDevice d;
    oxOrvaneAudioSetting preset;
    preset.m_Gain.SetRawValue(120);
    preset.m_SideTone.SetRawValue(210);
    preset.m_Threshold.SetValue(70);
    preset.m_AutoGain.SetValue(2);
    preset.m_BiasVoltage.SetValue(1);
    preset.m_GateHold.SetValue(3);
    const int sources[][2] = {{0, 0}, {1, 2}, {2, 1}}; // Headset, Mic, Line
    // Preset source 1 becomes device source 2, and 2 becomes 1. Each load writes six properties in
    // a fixed order, the fifth (0x2041) being the mapped source.
    for (const auto& s : sources)
    {
        preset.m_Source.SetValue(s[0]);
        d.sent.clear();
        d.device->LoadAudioSettings(&preset);
        EXPECT_EQ(d.device->m_AudioSource.GetValue(), s[1]);
        const auto sets = d.Sets();
        ASSERT_EQ(sets.size(), 6u);
        const std::uint32_t order[] = {0x2044, 0x2045, 0x2046, 0x2042, 0x2041, 0x2043};
        for (int i = 0; i < 6; ++i)
            EXPECT_EQ(sets[i].address, order[i]);
        EXPECT_EQ(sets[4].data, U16(static_cast<std::uint32_t>(s[1])));
    }
    // Gain, side tone and threshold come from the preset, but gate hold stays 0 on the device
    // although the preset set 3.
    EXPECT_EQ(d.device->m_Gain.GetRawValue(), 120);
    EXPECT_EQ(d.device->m_SideTone.GetRawValue(), 210);
    EXPECT_EQ(d.device->m_Threshold.GetValue(), 70);
    EXPECT_EQ(d.device->m_GateHold.GetValue(), 0);
}

TEST_F(DeviceTest, GpioEditsReachTheDevice)
{
    LinkedDevice d;
    // Input 5's address is 0x8100 + 4 × 5 = 0x8114, and sending writes the packed value there as a
    // 16-bit word.
    d.device->m_Inputs[5].SetPackedValue(0x0102);
    d.device->SendGPIOFunction(d.device->m_Inputs[5].GetAddress(), 0x0102);
    const auto sets = d.Sets();
    ASSERT_EQ(sets.size(), 1u);
    EXPECT_EQ(sets[0].address, 0x8100u + 4 * 5);
    EXPECT_EQ(sets[0].data, U16(0x0102));
}

TEST_F(DeviceTest, FindChannelForGroup)
{
    LinkedDevice d;
    oxOrvaneGroup group("G");
    group.SetID(12);
    // No channel targets group 12 yet, so the result is −1. Index 4 targets a user with that ID
    // and is skipped. Index 6 is the first group match and is returned one-based as 7, ahead of
    // index 9.
    EXPECT_EQ(d.device->FindChannelNumberForGroup(&group), -1);
    oxGetChannel(d.device->GetChannels(), 4)->m_ID = 12;
    oxGetChannel(d.device->GetChannels(), 4)->Is_User = 1;
    oxGetChannel(d.device->GetChannels(), 6)->m_ID = 12;
    oxGetChannel(d.device->GetChannels(), 9)->m_ID = 12;
    EXPECT_EQ(d.device->FindChannelNumberForGroup(&group), 7);
}

// ---------------------------------------------------------------------------
// Leaving the session

TEST_F(DeviceTest, DestroyedDeviceLeavesTheSessionAndItsQueuedEventsFindNothing)
{
    // The component joins the connection's channel. Deleting the device must take it out and clear
    // it from an event already queued, and the later ticks run with the device gone.
    RecordingSink sink;
    EventRecorder frame;
    oxIntercomConnection connection(&frame, 6035, "5D3C7A10-2B4E-4F61-9A0B-1C2D3E4F5A6B", &sink);
    const bxAcnComponentInfo info = InfoAt(0x7F000002);
    auto* dev = new oxOrvaneDevice(nullptr, &info);
    connection.AddComponent(dev->GetComponent());
    ASSERT_TRUE(connection.GetChannel()->HasMember(dev->GetComponent()));
    bxAcnEvent queued(&connection);
    queued.SetComponent(dev->GetComponent());
    oxIntercomComponent* member = dev->GetComponent();
    delete dev;
    EXPECT_FALSE(connection.GetChannel()->HasMember(member));
    EXPECT_EQ(queued.GetComponent(), nullptr);
    for (int i = 0; i < 5; ++i)
        connection.Tick(100);
}

} // namespace

namespace
{

// ---------------------------------------------------------------------------
// The user's side of the links

TEST_F(DeviceTest, UserStatusFollowsItsDeviceList)
{
    // a is Connected and b is Lost; the user's status is recomputed from its entries on each add
    // and remove.
    oxOrvaneUser* user = AddUser(8);
    LinkedDevice a(0x0A000001), b(0x0A000002);
    a.device->SetStatus(1);
    b.device->SetStatus(2);
    EventRecorder events;
    user->AddEventHandler(&events);

    auto* entry = new oxOrvaneDeviceWithIndex(a.device, 0);
    EXPECT_TRUE(user->AddDevice(entry));
    // An entry for the same device and index is refused and stays the caller's to delete.
    auto* twice = new oxOrvaneDeviceWithIndex(a.device, 0);
    EXPECT_FALSE(user->AddDevice(twice));
    delete twice;
    EXPECT_EQ(Entries(user), 1);
    EXPECT_EQ(user->GetStatus(), oxOrvaneUser::CONNECTED);
    EXPECT_TRUE(user->AddDevice(new oxOrvaneDeviceWithIndex(b.device, 0)));
    EXPECT_EQ(user->GetStatus(), oxOrvaneUser::MULTIPLE_ONLINE);

    events.events.clear();
    // Removing the Connected entry leaves only the Lost b, giving status LOST, announced by one
    // property-changed event carrying 6000.
    user->RemoveDevice(entry);
    EXPECT_EQ(user->GetStatus(), oxOrvaneUser::LOST);
    ASSERT_EQ(events.Count(bxEVT_PROPERTY_CHANGED), 1u);
    EXPECT_EQ(events.OfType(bxEVT_PROPERTY_CHANGED)[0].integer, 6000);

    // Only a Connected device counts as online: several devices that are
    // Lost or Disconnected make Multiple.
    LinkedDevice c(0x0A000003);
    c.device->SetStatus(0);
    auto* third = new oxOrvaneDeviceWithIndex(c.device, 1);
    EXPECT_TRUE(user->AddDevice(third));
    EXPECT_EQ(user->GetStatus(), oxOrvaneUser::MULTIPLE);
    c.device->SetStatus(2);
    user->UpdateStatus();
    EXPECT_EQ(user->GetStatus(), oxOrvaneUser::MULTIPLE);
    c.device->SetStatus(1);
    user->UpdateStatus();
    EXPECT_EQ(user->GetStatus(), oxOrvaneUser::MULTIPLE_ONLINE);
    user->RemoveDevice(third);

    // Mic flag: an open microphone on a targeted channel of a listed device.
    EXPECT_FALSE(user->UpdateMicActive());
    // Channel 0 of b targets ID 2. An unknown mic state never counts; state 1 does.
    oxOrvaneChannel* ch = oxGetChannel(b.device->GetChannels(), 0);
    ch->m_ID = 2;
    ch->m_MicState = oxMIC_STATE_UNKNOWN;
    EXPECT_FALSE(user->UpdateMicActive());
    ch->m_MicState = 1;
    EXPECT_TRUE(user->UpdateMicActive());
    EXPECT_TRUE(user->GetMicActive());
    user->RemoveEventHandler(&events);
}

} // namespace

namespace
{

// Only the selected device gets the preset. Row value 0 picks the pool's first preset, and the
// button event writes it to a, with source Mic mapped to 2 in the fifth of six writes, while b
// sees no writes.
TEST_F(DeviceTest, LoadAudioSettingsButtonWritesThePresetToEverySelectedDevice)
{
    auto* podium = new oxOrvaneAudioSetting();
    podium->m_Source.SetValue(1); // Mic
    podium->m_Gain.SetRawValue(150);
    g_AudioSettingPool->Add(podium);
    LinkedDevice a(0x0A000001), b(0x0A000002);
    g_DevicePool->Add(a.device);
    g_DevicePool->Add(b.device);
    a.device->SetSelected(true, false);

    std::unique_ptr<wxPGProperty> row(a.device->m_LoadAudioSettings.AddPropertyToPropertyGrid(nullptr));
    row->SetValue(wxVariant(0L)); // the first preset
    a.device->m_LoadAudioSettings.SetValueFromGridProperty(row.get(), nullptr);
    wxCommandEvent press(wxEVT_BUTTON);
    a.device->m_LoadAudioSettings.OnEvent(nullptr, nullptr, press);

    EXPECT_EQ(a.device->m_AudioSource.GetValue(), 2);
    EXPECT_EQ(a.device->m_Gain.GetRawValue(), 150);
    ASSERT_EQ(a.Sets().size(), 6u);
    EXPECT_EQ(a.Sets()[4].data, U16(2));
    EXPECT_TRUE(b.Sets().empty());
    // The pool does not own the test's devices.
    g_DevicePool->Clear(false, false);
}

} // namespace

namespace
{

// Device i links user 1 + i × 10 through the reply 256 + 1 + i × 10. Users 1, 11, …, 2991 each get
// one entry, and the others, such as user 2, get none.
TEST_F(DeviceTest, ThousandsOfUsersEachOnItsOwnDeviceLinkAndUnlink)
{
    // A full show: every user runs on a device of its own. Each device's
    // link touches only its user, and deleting the devices leaves no entry.
    constexpr int users = 3000;
    constexpr int devices = 300;
    for (int id = 1; id <= users; ++id)
        AddUser(static_cast<unsigned>(id));
    std::vector<std::unique_ptr<LinkedDevice>> linked;
    for (int i = 0; i < devices; ++i)
    {
        linked.push_back(std::make_unique<LinkedDevice>(0x0A000000u + static_cast<uint32_t>(i)));
        LinkedDevice& d = *linked.back();
        d.ReportOneSlot();
        d.device->SetStatus(1);
        d.Reply(0x2000, U16(256 + 1 + static_cast<uint32_t>(i) * 10));
    }
    // Looks up a user by pool index id − 1, which holds because users were added in ID order.
    const auto user = [](int id) { return static_cast<oxOrvaneUser*>((*g_UserPool->GetList())[id - 1]); };
    for (int i = 0; i < devices; ++i)
    {
        ASSERT_EQ(Entries(user(1 + i * 10)), 1) << i;
        EXPECT_EQ(user(1 + i * 10)->GetStatus(), 1);
    }
    EXPECT_EQ(Entries(user(2)), 0);
    // Destroying every LinkedDevice deletes its device, which must remove all 300 entries.
    linked.clear();
    for (int id = 1; id <= users; ++id)
        ASSERT_EQ(Entries(user(id)), 0) << id;
}

} // namespace
