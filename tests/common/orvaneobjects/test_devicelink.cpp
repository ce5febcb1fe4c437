// The device link on its own: what it asks for, how it reads replies into
// the device, what it writes, and how it moves configuration images.

#include "common/orvaneobjects/orvanedevice.h"
#include "common/orvaneobjects/orvaneintercom.h"
#include "common/orvaneobjects/orvaneuser.h"
#include "library/acn/acnevent.h"
#include "library/object/pool.h"
#include "tests/common/orvaneobjects/devicetesting.h"
#include "tests/common/orvaneobjects/globalpools.h"
#include "tests/library/acn/acntestsupport.h"
#include "tests/support/eventrecorder.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <numeric>

using namespace bxtest;

namespace
{

class DeviceLinkTest : public GlobalPoolsTest
{
protected:
    // Creates a user with the given identifier and adds it to the global user pool, where a slot
    // reply carrying the code 256 + id can find it. The raw pointer is returned so the test can
    // watch the user's entries and status.
    oxOrvaneUser* AddUser(unsigned int id)
    {
        auto* user = new oxOrvaneUser();
        user->SetID(id);
        g_UserPool->Add(user);
        return user;
    }
    // Counts the user's device entries, one per device slot the user is linked to; 0 means the
    // user runs on no device.
    static int Entries(const oxOrvaneUser* user) { return static_cast<int>(user->GetDeviceList()->GetCount()); }
};

// ---------------------------------------------------------------------------
// Reads

TEST_F(DeviceLinkTest, ConnectAsksForIdentityThenEveryAddressedPropertyInListOrder)
{
    // LinkedDevice collects every request the link makes in d.sent. Addresses(1) keeps the
    // addresses of vector 1 requests, the reads, and Sets() keeps the writes.
    LinkedDevice d;
    // Status 1 is a session coming up; this alone triggers the whole read.
    d.Link().OnSessionStatus(1);
    // The fixed identity addresses come first, then the addressed properties in list order.
    // Address 0x0004 appears twice because the device name is both a fixed read and a listed
    // property, so reads are not deduplicated.
    const std::vector<std::uint32_t> expected = {
        0x0000, 0x0001, 0x0004, 0x0003, 0x00F0, 0x00F1,
        // the device's properties with an address, in list order
        0x0004, 0x0040, 0x200E, 0x21FE, 0x2010, 0x2011, 0x202F, 0x202E, 0x202D, 0x21E1, 0x21E2, 0x21FD, 0x21EC,
        0x21EF, 0x206F, 0x2060, 0x2061, 0x21F0, 0x21F1, 0x21F2, 0x204E, 0x204F, 0x204D, 0x2020, 0x2021, 0x2022,
        0x2041, 0x2042, 0x2043, 0x2044, 0x2045, 0x2046, 0x2048, 0x2050, 0x2051, 0x2052, 0x2053, 0x2058, 0x2059,
        0x8000, 0x8001, 0x8002};
    // A fresh connection only reads and writes nothing to the device.
    EXPECT_EQ(d.Addresses(1), expected);
    EXPECT_TRUE(d.Sets().empty());

    // A lost or closed session asks for nothing: the device is read whole
    // when its session is up again.
    for (int status : {-1, 0})
    {
        // Cleared before each status so the check sees only what that status sent.
        d.sent.clear();
        d.Link().OnSessionStatus(status);
        EXPECT_TRUE(d.sent.empty()) << "status " << status;
    }
    // After the lost and closed statuses, a new session repeats the identical full read, not a
    // partial one.
    d.sent.clear();
    d.Link().OnSessionStatus(1);
    EXPECT_EQ(d.Addresses(1), expected);
}

TEST_F(DeviceLinkTest, SlotCountReplyReadsTheSlotAndRebuildsTheUserProperty)
{
    LinkedDevice d;
    // Reply feeds the link a get-property reply for one address with the given payload bytes. A
    // slot count of 1 makes the link read slot 0's block and build the user property.
    d.Reply(DMP_ADDR_USER_SLOT_COUNT, U8(1));
    // The reads that follow a slot report start at the slot base 0x2000 and end with the three
    // 0x800x reads.
    const std::vector<std::uint32_t> slot = {0x2000, 0x2001, 0x202F, 0x202E, 0x202D, 0x21EC, 0x21EF,
                                             0x21F0, 0x21F1, 0x21F2, 0x21FF, 0x8000, 0x8001, 0x8002};
    EXPECT_EQ(d.Addresses(1), slot);
    EXPECT_EQ(d.device->GetUserCount(), 1);
    EXPECT_EQ(d.device->m_User.GetCount(), 1);
    EXPECT_EQ(d.device->m_User.GetName(), "GenericUser");
    // The rebuilt user property is registered under its name, so a lookup by name returns the same
    // member.
    EXPECT_EQ(d.device->FindProperty("GenericUser"), &d.device->m_User);

    // A channel count above 32 asks for 32 channels, nine fields each.
    d.sent.clear();
    // The channel count is read inside the slot block; 40 is over the limit and is clamped to 32.
    d.Reply(0x2000 + DMP_SLOT_CHANNEL_COUNT, U16(40));
    const auto reads = d.Addresses(1);
    // Each channel is read from field 0 through field 8, nine addresses per channel: 32 × 9 = 288
    // reads.
    ASSERT_EQ(reads.size(), 32u * 9u);
    EXPECT_EQ(reads.front(), 0x2200u);
    EXPECT_EQ(reads[8], 0x2208u);
    // Channel index n, field f sits at 0x2200 + 64·n + f. For the last channel: 0x2200 + 0x7C0 + 8
    // = 0x29C8.
    EXPECT_EQ(reads.back(), 0x2200u + 64u * 31u + 8u);
}

TEST_F(DeviceLinkTest, SlotRepliesAreIgnoredUntilTheDeviceReportsASlot)
{
    LinkedDevice d;
    d.Reply(0x2020, U8(10));
    // A user code reply for slot 0, sent before any slot exists, must not set the slot's stored
    // value either.
    d.Reply(0x2000, U16(256 + 5));
    EXPECT_EQ(d.device->m_MainVolume.GetRawValue(), 0);
    // The slot value stays 0, so the dropped reply left no trace at all.
    EXPECT_EQ(d.Link().GetUserSlotValue(0), 0u);
    // Once a slot is reported, the identical volume reply is decoded. The earlier drop therefore
    // came from the missing slot, not from the payload.
    d.Reply(DMP_ADDR_USER_SLOT_COUNT, U8(1));
    d.Reply(0x2020, U8(10));
    EXPECT_EQ(d.device->m_MainVolume.GetRawValue(), 10);
}

// ---------------------------------------------------------------------------
// Decoding channel entries

struct ChannelCase
{
    const char* name;
    // Offset of the field within the channel's 64-address block. Field 0 is the target, 8 is the
    // alternative display target, and 9 is read by neither.
    std::uint32_t field;
    Bytes reply;
    // The expected values of m_ID, Is_User and Alternative_ID after the reply. For untouched
    // fields these equal the preset 9, 0 and 44.
    int id;
    int isUser;
    int alternative;
};

class ChannelDecodeTest : public GlobalPoolsTest, public ::testing::WithParamInterface<ChannelCase>
{
};

TEST_P(ChannelDecodeTest, ReplySetsTheChannelField)
{
    const ChannelCase& c = GetParam();
    LinkedDevice d;
    oxOrvaneChannel* channel = oxGetChannel(d.device->GetChannels(), 2);
    // The presets are nonzero and distinct, so a case that must leave a field alone shows the old
    // value rather than a default.
    channel->m_ID = 9; // a group from before
    channel->Is_User = 0;
    channel->Alternative_ID = 44;
    EventRecorder events;
    d.device->AddEventHandler(&events);
    // Channel addresses count from 1, while oxGetChannel counts from 0, so address channel 3 is
    // the channel fetched at index 2.
    d.Reply(oxChannelAddress(3, c.field), c.reply);
    EXPECT_EQ(channel->m_ID, c.id);
    EXPECT_EQ(channel->Is_User, c.isUser);
    EXPECT_EQ(channel->Alternative_ID, c.alternative);
    // Every case, including a reply that decodes no field, raises exactly one change event. The
    // event carries the 1-based channel number and the channel pointer.
    ASSERT_EQ(events.Count(oxEVT_CHANNEL_CHANGED), 1u);
    EXPECT_EQ(events.OfType(oxEVT_CHANNEL_CHANGED)[0].integer, 3);
    EXPECT_EQ(events.OfType(oxEVT_CHANNEL_CHANGED)[0].clientData, channel);
    d.device->RemoveEventHandler(&events);
}

// For field 0, values below 256 are group ids and 256 + n is user n with Is_User 1. Zero, exactly
// 256 and values with the top bit set all give -1. For field 8, a user code is kept as-is (0x0107
// stays 263), and 0 or negative values give -1. A one-byte reply and field 9 change nothing.
INSTANTIATE_TEST_SUITE_P(
    Targets, ChannelDecodeTest,
    ::testing::Values(ChannelCase{"none", 0, U16(0), -1, 0, 44}, ChannelCase{"group", 0, U16(0x00FA), 250, 0, 44},
                      ChannelCase{"user", 0, U16(0x0105), 5, 1, 44},
                      ChannelCase{"exactly256", 0, U16(256), -1, 0, 44},
                      ChannelCase{"negative", 0, U16(0xFFFE), -1, 0, 44},
                      ChannelCase{"topBit", 0, U16(0x8001), -1, 0, 44},
                      ChannelCase{"shortReply", 0, U8(5), 9, 0, 44},
                      ChannelCase{"displayNone", 8, U16(0), 9, 0, -1},
                      ChannelCase{"displayUser", 8, U16(0x0107), 9, 0, 0x0107},
                      ChannelCase{"displayNegative", 8, U16(0xFFFE), 9, 0, -1},
                      ChannelCase{"fieldNine", 9, U16(7), 9, 0, 44}),
    [](const auto& info) { return std::string(info.param.name); });

// Each byte-wide field of channel 32 lands in its own member. The mic state at field 4 is left out
// here because it raises a different event.
TEST_F(DeviceLinkTest, ByteFieldsLandInTheirChannelFields)
{
    LinkedDevice d;
    const struct
    {
        std::uint32_t field;
        std::uint8_t value;
    } cases[] = {{1, 201}, {2, 0}, {3, 2}, {5, 0}, {6, 0}, {7, 1}};
    for (const auto& c : cases)
        d.Reply(oxChannelAddress(32, c.field), U8(c.value));
    // Channel 32, the last one, is index 31. Writing to the top channel shows the whole 32-channel
    // range is addressable.
    const oxOrvaneChannel* ch = oxGetChannel(d.device->GetChannels(), 31);
    EXPECT_EQ(ch->m_Volume, 201);
    EXPECT_EQ(ch->Channel_Enabled, 0);
    EXPECT_EQ(ch->Talk_Enable, 2);
    EXPECT_EQ(ch->Call_Receive, 0);
    EXPECT_EQ(ch->Call_Send, 0);
    EXPECT_EQ(ch->Channel_Enhanced, 1);
}

// The mic state reply raises a mic event only when the value changes; an unchanged value still
// raises the ordinary channel event, so each reply raises exactly one event.
TEST_F(DeviceLinkTest, MicStateReplyRaisesOneEventByWhetherItChanged)
{
    LinkedDevice d;
    EventRecorder events;
    d.device->AddEventHandler(&events);
    const std::uint32_t mic = oxChannelAddress(4, DMP_CHANNEL_MIC_STATE);

    d.Reply(mic, U8(1)); // differs from the stored 0
    EXPECT_EQ(events.Count(oxEVT_CHANNEL_MIC_STATE_CHANGED), 1u);
    EXPECT_EQ(events.Count(oxEVT_CHANNEL_CHANGED), 0u);
    // The event's number is the 1-based channel 4 from the address.
    EXPECT_EQ(events.OfType(oxEVT_CHANNEL_MIC_STATE_CHANGED)[0].integer, 4);

    d.Reply(mic, U8(1)); // the same again
    EXPECT_EQ(events.Count(oxEVT_CHANNEL_MIC_STATE_CHANGED), 1u);
    EXPECT_EQ(events.Count(oxEVT_CHANNEL_CHANGED), 1u);
    d.device->RemoveEventHandler(&events);
}

TEST_F(DeviceLinkTest, EntryForAChannelTheDeviceLacksChangesNothing)
{
    LinkedDevice d;
    // Clears the changed flag so that the later checks see only what the replies set.
    d.device->SetChanged(nullptr, false);
    EventRecorder events;
    d.device->AddEventHandler(&events);
    // Channel 33 is beyond the 32 the device has. The reply is dropped without marking the device
    // changed and without any event.
    d.Reply(oxChannelAddress(33, 0), U16(5));
    EXPECT_FALSE(d.device->IsChanged());
    EXPECT_TRUE(events.events.empty());
    d.Reply(oxChannelAddress(1, 0), U16(5));
    EXPECT_TRUE(d.device->IsChanged());
    // The link itself is recorded as the source of the change.
    EXPECT_EQ(d.device->GetChangedBy(), &d.Link());
    d.device->RemoveEventHandler(&events);
}

// ---------------------------------------------------------------------------
// Decoding device and slot properties

TEST_F(DeviceLinkTest, PropertyRepliesByWidth)
{
    LinkedDevice d;
    // The 0x20xx slot properties below are decoded only after a slot exists; without this line
    // they would be dropped.
    d.ReportOneSlot();
    // 0x200E is two bytes wide, so 2000 survives intact. A one-byte read would lose it.
    d.Reply(0x200E, U16(2000));
    d.Reply(0x2010, U8(0));
    d.Reply(0x2021, U8(77));
    d.Reply(0x2041, U16(2));
    d.Reply(0x21FD, U8(207));
    d.Reply(0x2046, U8(33)); // not a listed threshold: kept as reported
    // An empty payload for a one-byte field leaves auto gain at its initial 0 instead of reading
    // past the end.
    d.Reply(0x2045, Bytes{}); // too short for the field: ignored
    d.Reply(DMP_ADDR_DEVICE_TYPE, Text("Beltpack"));
    d.Reply(DMP_ADDR_FIRMWARE, Text("2.1"));
    EXPECT_EQ(d.device->m_ChannelActiveTime.GetValue(), 2000);
    EXPECT_FALSE(d.device->m_Isolate.GetValue());
    EXPECT_EQ(d.device->m_HeadsetVolume.GetRawValue(), 77);
    EXPECT_EQ(d.device->m_AudioSource.GetValue(), 2);
    EXPECT_EQ(d.device->m_PriorityDim.GetValue(), 207);
    EXPECT_EQ(d.device->m_Threshold.GetValue(), 33);
    EXPECT_EQ(d.device->m_AutoGain.GetValue(), 0);
    EXPECT_EQ(d.device->m_Type.GetValue(), "Beltpack");
    EXPECT_EQ(d.device->m_Firmware.GetValue(), "2.1");
}

TEST_F(DeviceLinkTest, TextIsBoundedByTheReplyLength)
{
    LinkedDevice d;
    // Text fields carry a two-byte length ahead of the characters.
    Bytes claimsMore = U16(40); // says 38 bytes follow, only 3 do
    for (char c : std::string("Abc"))
        claimsMore.push_back(static_cast<std::uint8_t>(c));
    d.Reply(DMP_ADDR_DEVICE_NAME, claimsMore);
    // The copy stops at the end of the reply: only the three bytes present become the name.
    EXPECT_EQ(d.device->m_DeviceName.GetValue(), "Abc");
    // A reply too short to hold the length still replaces the name, clearing it to empty rather
    // than keeping "Abc".
    d.Reply(DMP_ADDR_DEVICE_NAME, U8(9)); // not even a length
    EXPECT_EQ(d.device->m_DeviceName.GetValue(), "");
}

TEST_F(DeviceLinkTest, ShortNumbersAreNotRead)
{
    LinkedDevice d;
    // The timestamp is four bytes wide, so a two-byte reply is not read and the reported stamp
    // stays 0.
    d.Reply(DMP_ADDR_CONFIG_TIMESTAMP, U16(0x1234));
    EXPECT_EQ(d.device->GetReportedTimeStamp(), 0u);
    d.Reply(DMP_ADDR_USER_SLOT_COUNT, Bytes{});
    EXPECT_EQ(d.device->GetUserCount(), 0);
    d.Reply(DMP_ADDR_GPIO_INPUT_COUNT, Bytes{});
    EXPECT_EQ(d.device->m_GpioInputs.GetValue(), 0);
    // 0x8104 is GPIO input 1, a two-byte field; one byte leaves its packed value at 0.
    d.Reply(0x8104, U8(1));
    EXPECT_EQ(d.device->m_Inputs[1].GetPackedValue(), 0);
}

TEST_F(DeviceLinkTest, TimeStampAndNameReplies)
{
    LinkedDevice d;
    // "-" stands for no name: on its own it reports an empty name.
    d.Reply(DMP_ADDR_CONFIG_NAME, Text("-"));
    EXPECT_EQ(d.device->GetReportedConfigName(), "");
    d.Reply(DMP_ADDR_CONFIG_NAME, Text("Show"));
    // A later "-" does not clear a name already reported; "Show" is kept.
    d.Reply(DMP_ADDR_CONFIG_NAME, Text("-"));
    EXPECT_EQ(d.device->GetReportedConfigName(), "Show");
    // A timestamp reply rebuilds m_ConfigName from the time text and the reported name. Stamp 0
    // yields the text shown, followed by "(Show)".
    d.Reply(DMP_ADDR_CONFIG_TIMESTAMP, U32(0));
    EXPECT_EQ(d.device->m_ConfigName.GetValue(), "0h00:00 0 Jan 1980 (Show)");
    // A name that looks like a path is only a name.
    d.Reply(DMP_ADDR_CONFIG_NAME, Text("../../x"));
    EXPECT_EQ(d.device->GetReportedConfigName(), "../../x");
}

TEST_F(DeviceLinkTest, GpioCountsAndEntries)
{
    LinkedDevice d;
    // The GPIO input count is clamped to 32. Each input is then read at 0x8100 + 4·k, so the last
    // read is 0x8100 + 124 = 0x817C.
    d.Reply(DMP_ADDR_GPIO_INPUT_COUNT, U8(40));
    EXPECT_EQ(d.device->m_GpioInputs.GetValue(), 32);
    auto reads = d.Addresses(1);
    ASSERT_EQ(reads.size(), 32u);
    EXPECT_EQ(reads.back(), 0x8100u + 4 * 31);
    d.sent.clear();
    // Outputs sit two addresses after their input in the same four-address group: outputs 0 and 1
    // are read at 0x8102 and 0x8106.
    d.Reply(DMP_ADDR_GPIO_OUTPUT_COUNT, U8(2));
    EXPECT_EQ(d.Addresses(1), (std::vector<std::uint32_t>{0x8102, 0x8106}));

    d.Reply(0x8100 + 4 * 3, U16(0x8105)); // input 3
    d.Reply(0x8100 + 4 * 1 + 2, U16(0x0203)); // output 1
    // Input 40 is past the 32 entries and is ignored. The loop below also checks that it did not
    // spill into another input.
    d.Reply(0x8100 + 4 * 40, U16(0x0101)); // no input 40
    EXPECT_EQ(d.device->m_Inputs[3].GetPackedValue(), 0x8105);
    EXPECT_EQ(d.device->m_Outputs[1].GetPackedValue(), 0x0203);
    // Every input except 3 is still 0. So neither the output reply nor the out-of-range reply
    // touched an input.
    for (int k = 0; k < 32; ++k)
    {
        if (k != 3)
        {
            EXPECT_EQ(d.device->m_Inputs[k].GetPackedValue(), 0) << k;
        }
    }

    // The low two bits of the address pick the side: 0 and 1 an input, 2
    // and 3 an output.
    struct Side
    {
        // r is the low two bits of the address, added to the four-address group of entry k.
        std::uint32_t r;
        bool input;
    } sides[] = {{0, true}, {1, true}, {2, false}, {3, false}};
    // Incremented before each reply, so the four sides write the distinct values 0x0302 through
    // 0x0305. A stale value from an earlier pass cannot pass the check.
    std::uint16_t value = 0x0301;
    for (const Side& side : sides)
    {
        const int k = 9;
        ++value;
        // Both sides are reset so the checks see only what this one reply wrote.
        d.device->m_Inputs[k].SetPackedValue(0);
        d.device->m_Outputs[k].SetPackedValue(0);
        d.Reply(0x8100 + 4 * k + side.r, U16(value));
        EXPECT_EQ(d.device->m_Inputs[k].GetPackedValue(), side.input ? value : 0) << side.r;
        EXPECT_EQ(d.device->m_Outputs[k].GetPackedValue(), side.input ? 0 : value) << side.r;
    }
}

TEST_F(DeviceLinkTest, SlotSpecialsShowCategoriesSetRangeAndFlag)
{
    LinkedDevice d;
    d.ReportOneSlot();
    EventRecorder events;
    d.device->AddEventHandler(&events);
    EXPECT_TRUE(d.device->m_LineIn.HasFlag(bxPROPERTY_HIDDEN));
    // A line-in destination reply unhides the line-in property and stores 251. The line-out
    // property stays hidden because no reply has reached it.
    d.Reply(0x2050, U16(251));
    EXPECT_FALSE(d.device->m_LineIn.HasFlag(bxPROPERTY_HIDDEN));
    EXPECT_EQ(d.device->m_LineInDestination.GetValue(), 251);
    EXPECT_TRUE(d.device->m_LineOut.HasFlag(bxPROPERTY_HIDDEN));

    d.sent.clear();
    // A gain reply stores the raw value and makes the link read 0x2047, the gain's range, and
    // nothing else.
    d.Reply(0x2044, U8(100));
    EXPECT_EQ(d.device->m_Gain.GetRawValue(), 100);
    EXPECT_EQ(d.Addresses(1), std::vector<std::uint32_t>{0x2047});
    // The range reply is three four-byte values in order: headroom 120, floor 10, maximum 90.
    Bytes range = U32(120);
    for (const Bytes& b : {U32(10), U32(90)})
        range.insert(range.end(), b.begin(), b.end());
    d.Reply(0x2047, range);
    EXPECT_EQ(d.device->m_Gain.GetHeadroom(), 120);
    EXPECT_EQ(d.device->m_Gain.GetFloor(), 10);
    EXPECT_EQ(d.device->m_Gain.GetMaximum(), 90);
    d.Reply(0x2047, U32(1)); // short: the range stays
    EXPECT_EQ(d.device->m_Gain.GetHeadroom(), 120);

    // The same flag byte twice sets the flag once. Only the first reply, which changes it, raises
    // the block-flag event.
    d.Reply(0x2040, U8(1));
    d.Reply(0x2040, U8(1));
    EXPECT_TRUE(d.device->GetFlagByte());
    EXPECT_EQ(events.Count(oxEVT_BLOCK_FLAG_CHANGED), 1u);

    // A main volume reply raises one channel-changed event carrying number 0.
    d.Reply(0x2020, U8(5));
    ASSERT_EQ(events.Count(oxEVT_CHANNEL_CHANGED), 1u);
    EXPECT_EQ(events.OfType(oxEVT_CHANNEL_CHANGED)[0].integer, 0);

    EXPECT_FALSE(d.device->IsSelected());
    // Any reply to 0x200F, even an empty one, selects the device; the payload is not read here.
    d.Reply(0x200F, Bytes{});
    EXPECT_TRUE(d.device->IsSelected());
    d.device->RemoveEventHandler(&events);
}

TEST_F(DeviceLinkTest, FailedReadHidesTheProperty)
{
    LinkedDevice d;
    // A failed read hides the property. This needs no slot report, unlike a successful slot reply.
    d.Reply(0x2052, Bytes{}, DMP_GET_PROPERTY_FAIL);
    EXPECT_TRUE(d.device->m_LineInAutoGain.HasFlag(bxPROPERTY_HIDDEN));
    // Range messages are not decoded.
    d.ReportOneSlot();
    const Bytes v = U8(99);
    // This differs from a normal reply only in the 0x10 argument where other calls pass 0. The
    // volume stays 0 even though a slot is reported.
    d.Link().OnDmpMessage(DMP_GET_PROPERTY_REPLY, 0x10, 0x2020, 1, 1, v.data(), 1);
    EXPECT_EQ(d.device->m_MainVolume.GetRawValue(), 0);
}

// ---------------------------------------------------------------------------
// User codes link users

TEST_F(DeviceLinkTest, SlotUserCodeLinksTheUserAndReplacesThePreviousOne)
{
    // Users are added before the replies, since a code can link only a user already in the pool.
    oxOrvaneUser* five = AddUser(5);
    oxOrvaneUser* six = AddUser(6);
    LinkedDevice d;
    d.ReportOneSlot();
    d.sent.clear();
    // The code 256 + 5 is stored as user 0 of the user property and gives user 5 one entry.
    d.Reply(0x2000, U16(256 + 5));
    EXPECT_EQ(d.device->m_User.GetUser(0), 256 + 5);
    EXPECT_EQ(Entries(five), 1);
    // The slot is read again, without its user code.
    const auto reads = d.Addresses(1);
    // The re-read of the slot follows the code reply, so at least one read must have gone out.
    ASSERT_FALSE(reads.empty());
    EXPECT_EQ(reads.front(), 0x2001u);

    // A new code moves the slot: user 5 loses its entry and user 6 gains one.
    d.Reply(0x2000, U16(256 + 6));
    EXPECT_EQ(Entries(five), 0);
    EXPECT_EQ(Entries(six), 1);
    // The device's status was never set in this test, so linking leaves user 6 at status 0.
    EXPECT_EQ(six->GetStatus(), 0);

    d.Reply(0x2000, U16(256)); // Line In/Out: no user
    EXPECT_EQ(Entries(six), 0);
}

TEST_F(DeviceLinkTest, AUserRunningOnTwoDevicesKeepsBoth)
{
    oxOrvaneUser* five = AddUser(5);
    // Two devices at different addresses each report user 5 in their slot.
    LinkedDevice a(0x7F000002), b(0x7F000003);
    for (LinkedDevice* d : {&a, &b})
    {
        d->ReportOneSlot();
        // Status 1 is set before the code arrives, so each link sees an online device.
        d->device->SetStatus(1);
        d->Reply(0x2000, U16(256 + 5));
    }
    EXPECT_EQ(Entries(five), 2);
    // Entries on two online devices put the user in the multiple-online status.
    EXPECT_EQ(five->GetStatus(), oxOrvaneUser::MULTIPLE_ONLINE);
    // Reported again: still one entry per device.
    a.Reply(0x2000, U16(256 + 5));
    EXPECT_EQ(Entries(five), 2);
    // Taking one device offline removes only its entry, and the user's status drops back to 1.
    b.device->SetStatus(0);
    EXPECT_EQ(Entries(five), 1);
    EXPECT_EQ(five->GetStatus(), 1);
}

// ---------------------------------------------------------------------------
// Writes

struct WriteCase
{
    const char* name;
    std::uint32_t address;
    Bytes data; // empty: nothing written
    // True when the write carries a length ahead of the data, as text writes do.
    bool prefix;
};

class WriteTest : public GlobalPoolsTest, public ::testing::WithParamInterface<WriteCase>
{
};

TEST_P(WriteTest, SendPropertyWritesTheModelValueInItsWidth)
{
    const WriteCase& c = GetParam();
    LinkedDevice d;
    oxOrvaneDevice& dev = *d.device;
    // Takes 1-based channel numbers to match the addresses in the cases; channel n is written at
    // 0x2200 + 64·(n − 1) + field.
    auto ch = [&](int n) { return oxGetChannel(dev.GetChannels(), n - 1); };
    ch(1)->m_ID = 5;
    ch(1)->Is_User = 1;
    ch(2)->m_ID = 7;
    ch(3)->m_ID = -1;
    // Channel 4 holds the mixed-target marker, which the cases expect to be written as 0, the same
    // as no target.
    ch(4)->m_ID = oxMIXED_TARGET;
    ch(1)->m_MicState = 1;
    // Channel 2's unknown mic state makes its mic field write nothing at all.
    ch(2)->m_MicState = oxMIC_STATE_UNKNOWN;
    ch(1)->Alternative_ID = -1;
    ch(2)->Alternative_ID = 12;
    ch(1)->m_Volume = 200;
    ch(1)->Talk_Enable = 3;
    dev.m_ChannelActiveTime.SetValue(2000);
    dev.m_MainVolume.SetRawValue(180);
    dev.m_DeviceName.SetValue("Desk");
    dev.m_AudioSource.SetValue(2);
    dev.m_Isolate.SetValue(false);
    // Input 2 and output 1 hold values that differ from each other, so a case that reads the wrong
    // side fails.
    dev.m_Inputs[2].SetPackedValue(0x8103);
    dev.m_Outputs[1].SetPackedValue(0x0204);
    dev.m_GpioInputs.SetValue(3);

    // Writes the model's current value for one address. The cases check the width, the encoding
    // and whether anything is sent.
    dev.SendProperty(c.address);
    const auto sets = d.Sets();
    // An empty expected payload means the address must produce no write at all.
    if (c.data.empty())
    {
        EXPECT_TRUE(sets.empty());
        return;
    }
    ASSERT_EQ(sets.size(), 1u);
    EXPECT_EQ(sets[0].address, c.address);
    EXPECT_EQ(sets[0].data, c.data);
    EXPECT_EQ(sets[0].lengthPrefix, c.prefix);
}

// The string's bytes only, with no length and no terminator, as the link's own data bytes are
// compared.
Bytes Raw(const std::string& s)
{
    return Bytes(s.begin(), s.end());
}

// Channel 1's user 5 is written as 256 + 5 = 261. Groups are written as their id, and no target or
// mixed target as 0. Display -1 is written as 0. Input 2 is at 0x8100 + 8, output 1 at 0x8106. Odd
// GPIO offsets, entries past 32, the 0x800x pair, 0x0000, firmware, field 9, channel 33 and
// unmapped addresses send nothing. Only text gets a length prefix.
INSTANTIATE_TEST_SUITE_P(
    Map, WriteTest,
    ::testing::Values(WriteCase{"userTargetPlus256", 0x2200, U16(261), false},
                      WriteCase{"groupTarget", 0x2240, U16(7), false},
                      WriteCase{"noTarget", 0x2280, U16(0), false},
                      WriteCase{"mixedTargetNeverSent", 0x22C0, U16(0), false},
                      WriteCase{"micState", 0x2204, U8(1), false},
                      WriteCase{"unknownMicNeverSent", 0x2244, Bytes{}, false},
                      WriteCase{"displayNone", 0x2208, U16(0), false},
                      WriteCase{"displaySet", 0x2248, U16(12), false},
                      WriteCase{"volume", 0x2201, U8(200), false},
                      WriteCase{"talkMode", 0x2203, U8(3), false},
                      WriteCase{"fieldNine", 0x2209, Bytes{}, false},
                      WriteCase{"channel33", 0x2200 + 64 * 32, Bytes{}, false},
                      WriteCase{"twoByteChoice", 0x200E, U16(2000), false},
                      WriteCase{"rawLevel", 0x2020, U8(180), false},
                      WriteCase{"bool", 0x2010, U8(0), false},
                      WriteCase{"source", 0x2041, U16(2), false},
                      WriteCase{"text", 0x0004, Raw("Desk"), true},
                      WriteCase{"firmwareNeverWritten", 0x0040, Bytes{}, false},
                      WriteCase{"gpioInput", 0x8108, U16(0x8103), false},
                      WriteCase{"gpioOutput", 0x8106, U16(0x0204), false},
                      WriteCase{"gpioOddSlot", 0x8101, Bytes{}, false},
                      WriteCase{"gpioBeyond", 0x8100 + 4 * 32, Bytes{}, false},
                      WriteCase{"gpioSource", 0x8000, Bytes{}, false},
                      WriteCase{"gpioCount", 0x8001, Bytes{}, false},
                      WriteCase{"deviceWord", 0x0000, Bytes{}, false},
                      WriteCase{"unmapped", 0x0123, Bytes{}, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(DeviceLinkTest, IdentifyMicOffAndTextMessage)
{
    LinkedDevice d;
    // Identify writes the four-byte value 5000 to 0x0002.
    d.device->SendIdentify();
    // The second argument is a 0-based channel index: channel index 3's mic field is 0x2200 + 64·3
    // + 4 = 0x22C4, written as 0.
    d.device->SetMicOff(1, 3);
    auto sets = d.Sets();
    ASSERT_EQ(sets.size(), 2u);
    EXPECT_EQ(sets[0].address, 0x0002u);
    EXPECT_EQ(sets[0].data, U32(5000));
    EXPECT_EQ(sets[1].address, 0x22C4u);
    EXPECT_EQ(sets[1].data, U8(0));

    d.sent.clear();
    // Index -1 writes mic off to all 32 channels, and the first argument does not move the
    // addresses in these calls.
    d.device->SetMicOff(5, -1);
    sets = d.Sets();
    ASSERT_EQ(sets.size(), 32u);
    for (std::uint32_t j = 0; j < 32; ++j)
    {
        EXPECT_EQ(sets[j].address, 0x2204u + 64 * j);
        EXPECT_EQ(sets[j].data, U8(0));
    }
    d.sent.clear();
    // Index 32 is one past the last channel and -2 is neither a channel nor -1, so both calls send
    // nothing.
    d.device->SetMicOff(0, 32);
    d.device->SetMicOff(0, -2);
    EXPECT_TRUE(d.sent.empty());

    // The text goes out as its UTF-8 bytes, with the two-byte characters kept whole, behind a
    // length prefix.
    d.device->SendText(0, wxString::FromUTF8("\xC3\xA4\xC3\xB6" "abc"));
    sets = d.Sets();
    ASSERT_EQ(sets.size(), 1u);
    EXPECT_EQ(sets[0].address, 0x2103u);
    EXPECT_TRUE(sets[0].lengthPrefix);
    EXPECT_EQ(sets[0].data, (Bytes{0xC3, 0xA4, 0xC3, 0xB6, 'a', 'b', 'c'}));

    // Each slot's message has its own address, 0x2000 further per slot.
    for (int slot : {1, 2, 7})
    {
        d.sent.clear();
        d.device->SendText(slot, "Go");
        sets = d.Sets();
        ASSERT_EQ(sets.size(), 1u) << slot;
        // Slot 7, for example, writes to 0x2103 + 0xE000 = 0xF103.
        EXPECT_EQ(sets[0].address, 0x2103u + 0x2000u * static_cast<std::uint32_t>(slot)) << slot;
        EXPECT_EQ(sets[0].data, Raw("Go")) << slot;
    }
}

// A device text the operator writes comes back from the device as it was
// written: UTF-8 both ways, and never longer than a reply can carry.
TEST_F(DeviceLinkTest, DeviceTextsReadBackAsWritten)
{
    // Seventy bytes, twelve over the 58-byte limit, so plain text is cut to 58.
    const std::string longAscii(70, 'n');
    std::string longUmlauts;
    for (int i = 0; i < 40; ++i)
        longUmlauts += "\xC3\xBC";
    struct Case
    {
        const char* name;
        std::string written; // UTF-8
        std::string readBack;
    } cases[] = {
        {"plain", "Desk", "Desk"},
        {"umlaut", "B\xC3\xBChne links", "B\xC3\xBChne links"},
        {"euro and quotes", "\xE2\x82\xAC 5 \xE2\x80\x9Cx\xE2\x80\x9D", "\xE2\x82\xAC 5 \xE2\x80\x9Cx\xE2\x80\x9D"},
        {"long plain cut to 58 bytes", longAscii, std::string(58, 'n')},
        {"long umlauts cut between characters", longUmlauts, longUmlauts.substr(0, 58)},
        {"three-byte characters cut between characters", [] {
             std::string s;
             for (int i = 0; i < 30; ++i)
                 s += "\xE2\x82\xAC";
             return s;
         }(), [] {
             std::string s;
             for (int i = 0; i < 19; ++i)
                 s += "\xE2\x82\xAC";
             return s;
         }()},
    };
    for (const Case& c : cases)
    {
        LinkedDevice d;
        // The written string is decoded from UTF-8 into the model, so the sent bytes show the
        // link's own encoding.
        d.device->m_DeviceName.SetValue(wxString::FromUTF8(c.written));
        d.device->SendProperty(DMP_ADDR_DEVICE_NAME);
        const auto sets = d.Sets();
        ASSERT_EQ(sets.size(), 1u) << c.name;
        EXPECT_EQ(std::string(sets[0].data.begin(), sets[0].data.end()), c.readBack) << c.name;
        // The device answers with the bytes it was given.
        d.Reply(DMP_ADDR_DEVICE_NAME, Text(std::string(sets[0].data.begin(), sets[0].data.end())));
        EXPECT_EQ(d.device->m_DeviceName.GetValue(), wxString::FromUTF8(c.readBack)) << c.name;
    }
}

TEST_F(DeviceLinkTest, UserSlotWritesAreBoundToReportedSlots)
{
    LinkedDevice d;
    // Before any slot is reported, even slot 0 takes no write.
    d.Link().SetUserSlotValue(261, 0);
    EXPECT_TRUE(d.sent.empty());
    d.ReportOneSlot();
    d.sent.clear();
    d.Link().SetUserSlotValue(261, 1);
    // With one slot, index 1 is past the end and -1 is no slot, so both calls send nothing.
    d.Link().SetUserSlotValue(261, -1);
    EXPECT_TRUE(d.sent.empty());
    d.Link().SetUserSlotValue(261, 0);
    ASSERT_FALSE(d.sent.empty());
    // The user code goes to the slot base 0x2000 as two bytes, followed by a read of that slot.
    EXPECT_EQ(d.sent[0].address, 0x2000u);
    EXPECT_EQ(d.sent[0].data, U16(261));
    EXPECT_EQ(d.sent[1].address, 0x2000u); // the whole slot is read again
    EXPECT_EQ(d.sent[1].vector, 1);
}

// ---------------------------------------------------------------------------
// Upload

Bytes Pattern(std::size_t n)
{
    Bytes b(n);
    for (std::size_t i = 0; i < n; ++i)
        b[i] = static_cast<std::uint8_t>(i * 7 + 1);
    return b;
}

TEST_F(DeviceLinkTest, UploadSendsOneChunkPerTickPaddedAndEndsWithControlAndReads)
{
    for (bool reload : {true, false})
    {
        LinkedDevice d;
        // The upload is run with the DMP side marked open, the state a session leaves.
        d.Link().SetDmpOpen(true); // as in a session
        const Bytes image = Pattern(1000);
        // Starting writes control value 2 to 0x00F8 at once; data goes out only on ticks.
        ASSERT_TRUE(d.Link().StartUpload(image.data(), 1000, reload));
        ASSERT_EQ(d.sent.size(), 1u);
        EXPECT_EQ(d.sent[0].address, 0x00F8u);
        EXPECT_EQ(d.sent[0].data, U32(2));

        d.sent.clear();
        d.Link().OnTick(100);
        ASSERT_EQ(d.sent.size(), 1u);
        EXPECT_EQ(d.sent[0].address, 0x00F9u);
        EXPECT_FALSE(d.sent[0].lengthPrefix);
        // Each tick sends one 512-byte chunk to 0x00F9 as raw data with no length prefix.
        EXPECT_EQ(d.sent[0].data, Bytes(image.begin(), image.begin() + 512));

        d.sent.clear();
        d.Link().OnTick(100);
        ASSERT_EQ(d.sent.size(), 4u);
        Bytes last(image.begin() + 512, image.end());
        // The second chunk holds the last 488 bytes followed by 24 zero bytes, padding 1000 bytes
        // to 2 × 512.
        last.resize(512, 0);
        EXPECT_EQ(d.sent[0].data, last);
        EXPECT_EQ(d.sent[1].address, 0x00F8u);
        // After the last chunk, the control value 1 asks for a reload and 0 does not. The link
        // then reads 0x00F0 and 0x00F1.
        EXPECT_EQ(d.sent[1].data, U32(reload ? 1 : 0));
        EXPECT_EQ(d.sent[2].vector, 1);
        EXPECT_EQ(d.sent[2].address, 0x00F0u);
        EXPECT_EQ(d.sent[3].address, 0x00F1u);
        // Every chunk is out, but the upload has not ended: no device has
        // acknowledged its end.
        EXPECT_EQ(d.Link().GetTransferMode(), oxIntercomComponent::TRANSFER_UPLOAD);
        EXPECT_EQ(d.Link().GetTransferOffset(), d.Link().GetTransferLength());
        EXPECT_EQ(d.Link().GetTransferResult(), oxIntercomComponent::RESULT_NONE);

        d.sent.clear();
        // With every chunk out, a further tick sends nothing more.
        d.Link().OnTick(100);
        EXPECT_TRUE(d.sent.empty());
    }
}

TEST_F(DeviceLinkTest, UploadTakesCeilOfSizeOver512Ticks)
{
    LinkedDevice d;
    d.Link().SetDmpOpen(true); // as in a session
    const Bytes image = Pattern(100000);
    ASSERT_TRUE(d.Link().StartUpload(image.data(), static_cast<std::uint32_t>(image.size()), false));
    int ticks = 0;
    // The 1000-tick cap stops the loop if the offset ever stalls.
    while (d.Link().GetTransferOffset() < d.Link().GetTransferLength() && ticks < 1000)
    {
        d.Link().OnTick(100);
        ++ticks;
    }
    // 100000 / 512 is 195.3, so 196 ticks. The last chunk carries 160 bytes of data and 352 bytes
    // of padding.
    EXPECT_EQ(ticks, (100000 + 511) / 512);
    Bytes received;
    for (const auto& r : d.Sets())
        if (r.address == 0x00F9)
            received.insert(received.end(), r.data.begin(), r.data.end());
    // Cuts off the padding of the last chunk before comparing against the image.
    received.resize(image.size());
    EXPECT_EQ(received, image);
}

TEST_F(DeviceLinkTest, UploadRefusesNoDataAndEndsAsFailedWhenTheSessionGoes)
{
    LinkedDevice d;
    // A null image is refused even with a nonzero size.
    EXPECT_FALSE(d.Link().StartUpload(nullptr, 10, false));
    const Bytes image = Pattern(2000);
    // A zero size is refused. Neither refusal sends a control write.
    EXPECT_FALSE(d.Link().StartUpload(image.data(), 0, false));
    EXPECT_TRUE(d.sent.empty());

    // Both a closed session (0) and a lost one (-1) end a running upload.
    for (int status : {0, -1})
    {
        // Marked open again on each pass before the upload is started.
        d.Link().SetDmpOpen(true); // as in a session
        ASSERT_TRUE(d.Link().StartUpload(image.data(), 2000, true));
        ASSERT_EQ(d.Link().GetTransferMode(), oxIntercomComponent::TRANSFER_UPLOAD);
        d.Link().OnTick(100);
        d.Link().OnSessionStatus(status);
        EXPECT_EQ(d.Link().GetTransferMode(), oxIntercomComponent::TRANSFER_IDLE);
        EXPECT_EQ(d.Link().GetTransferResult(), oxIntercomComponent::RESULT_FAILED);
        d.sent.clear();
        d.Link().OnTick(100);
        // Once failed, later ticks send no more chunks.
        EXPECT_TRUE(d.Sets().empty()) << status;
    }
}

// ---------------------------------------------------------------------------
// Download

// An image header: magic, length (little-endian), then filler.
Bytes Image(std::uint32_t length)
{
    // After the first eight bytes, the body is Pattern's bytes. Image(1300) has the length bytes
    // 0x14, 0x05, 0, 0.
    Bytes b = Pattern(length);
    const std::uint8_t head[8] = {'O',
                                  'r',
                                  'V',
                                  0,
                                  static_cast<std::uint8_t>(length),
                                  static_cast<std::uint8_t>(length >> 8),
                                  static_cast<std::uint8_t>(length >> 16),
                                  static_cast<std::uint8_t>(length >> 24)};
    // The minimum keeps the copy inside an image shorter than the eight-byte header.
    std::memcpy(b.data(), head, std::min<std::size_t>(8, b.size()));
    return b;
}

// Gathers every configuration image the device delivers, and every failure text, through an event
// handler on the device.
class DownloadTest : public DeviceLinkTest
{
protected:
    void SetUp() override
    {
        // The handler checks each failure for a text and keeps it. Other events besides received
        // configurations are ignored.
        events.onEvent = [this](const RecordedEvent& e) {
            if (e.type == oxEVT_CONFIG_FAILED)
            {
                EXPECT_FALSE(e.text.empty()) << "a failure says why";
                failures.push_back(e.text);
                return;
            }
            if (e.type != oxEVT_CONFIG_RECEIVED)
                return;
            // The buffer lives only during the notification.
            const auto* config = static_cast<const oxReceivedConfig*>(e.clientData);
            // The bytes are copied out during the notification, because the buffer is not kept
            // after it.
            received.emplace_back(config->data, config->data + config->size);
            // Received configurations carry -1 as their number.
            EXPECT_EQ(e.integer, -1);
        };
        d.device->AddEventHandler(&events);
        d.Link().SetDmpOpen(true); // as in a session
    }
    // The handler is removed before d is destroyed. The lambda captures this, so events from a
    // later device cannot reach it.
    void TearDown() override { d.device->RemoveEventHandler(&events); }
    // Splits the image into replies of the given size; the last reply is shorter when the size
    // does not divide it.
    void Chunks(const Bytes& image, std::size_t size)
    {
        for (std::size_t at = 0; at < image.size(); at += size)
            d.Reply(0x00F9, Bytes(image.begin() + at, image.begin() + std::min(image.size(), at + size)));
    }

    LinkedDevice d;
    EventRecorder events;
    std::vector<Bytes> received;
    std::vector<wxString> failures;
};

TEST_F(DownloadTest, ReassemblesAnImageNotAMultipleOf512)
{
    // Starting writes control value 3 to 0x00F8, then reads 0x00F9 for the first chunk.
    d.Link().StartDownload();
    ASSERT_EQ(d.sent.size(), 2u);
    EXPECT_EQ(d.sent[0].address, 0x00F8u);
    EXPECT_EQ(d.sent[0].data, U32(3));
    EXPECT_EQ(d.sent[1].vector, 1);
    EXPECT_EQ(d.sent[1].address, 0x00F9u);

    const Bytes image = Image(1300);
    d.sent.clear();
    // 1300 bytes arrive as 512, 512 and 276. The header's length tells the link that the third
    // chunk completes the image.
    Chunks(image, 512);
    ASSERT_EQ(received.size(), 1u);
    EXPECT_EQ(received[0], image);
    // Each chunk is answered by a new read, including the last, so there are three reads.
    EXPECT_EQ(d.Addresses(1).size(), 3u); // one more read after the last chunk
    EXPECT_EQ(d.Link().GetTransferMode(), oxIntercomComponent::TRANSFER_IDLE);
    // The late reply finds no transfer.
    d.Reply(0x00F9, Image(600));
    EXPECT_EQ(received.size(), 1u);
}

TEST_F(DownloadTest, ChunksOfOtherLengthsNeverOverrun)
{
    d.Link().StartDownload();
    const Bytes image = Image(700);
    Bytes tail(image.begin() + 300, image.end());
    // The 600-byte reply is 200 bytes longer than the 400 still due. Only the announced length is
    // kept, and the 0xEE filler is dropped.
    tail.resize(600, 0xEE); // longer than what is left
    d.Reply(0x00F9, Bytes(image.begin(), image.begin() + 300));
    d.Reply(0x00F9, tail);
    ASSERT_EQ(received.size(), 1u);
    EXPECT_EQ(received[0], image);
}

struct BadDownload
{
    const char* name;
    // The payload of the first reply after the start.
    Bytes first;
    // Compared against the text of the config-failed event.
    const char* told; // what the operator reads
};

class BadDownloadTest : public DownloadTest, public ::testing::WithParamInterface<BadDownload>
{
};

TEST_P(BadDownloadTest, EndsAsFailedAndSaysWhy)
{
    // Sent requests are cleared after the start, so the final check sees only reads made after the
    // bad reply.
    d.Link().StartDownload();
    d.sent.clear();
    d.Reply(0x00F9, GetParam().first);
    EXPECT_TRUE(received.empty());
    ASSERT_EQ(failures.size(), 1u);
    EXPECT_EQ(failures[0], GetParam().told);
    EXPECT_EQ(d.Link().GetTransferMode(), oxIntercomComponent::TRANSFER_IDLE);
    EXPECT_EQ(d.Link().GetTransferResult(), oxIntercomComponent::RESULT_FAILED);
    // A failed download makes no further read of 0x00F9.
    EXPECT_TRUE(d.Addresses(1).empty());
    // A good image afterwards needs a new start.
    Chunks(Image(100), 512);
    EXPECT_TRUE(received.empty());
    EXPECT_EQ(failures.size(), 1u) << "replies after the end fail nothing more";
}

const char* const NO_HEADER = "The device did not send a configuration image.";
const char* const BAD_LENGTH = "The image announces a length no configuration can have.";
// "badMagic" changes the third magic byte. "shortFirstChunk" has seven bytes, one short of the
// header. Lengths 8 and 31 are rejected, as are 0x0003E801 = 256001 and 0xFFFFFFFF. An empty first
// reply reports the stopped-sending text.
INSTANTIATE_TEST_SUITE_P(
    Faults, BadDownloadTest,
    ::testing::Values(BadDownload{"badMagic", Bytes{'O', 'r', 'X', 0, 64, 0, 0, 0, 1, 2}, NO_HEADER},
                      BadDownload{"shortFirstChunk", Bytes{'O', 'r', 'V', 0, 64, 0, 0}, NO_HEADER},
                      BadDownload{"lengthEight", Image(8), BAD_LENGTH},
                      BadDownload{"belowHeader", Bytes{'O', 'r', 'V', 0, 31, 0, 0, 0}, BAD_LENGTH},
                      BadDownload{"huge", Bytes{'O', 'r', 'V', 0, 0x01, 0xE8, 0x03, 0}, BAD_LENGTH},
                      BadDownload{"hugeTop", Bytes{'O', 'r', 'V', 0, 0xFF, 0xFF, 0xFF, 0xFF}, BAD_LENGTH},
                      BadDownload{"empty", Bytes{}, "The device stopped sending before the image was complete."}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(DownloadTest, ZeroLengthChunkOrLostSessionMidwayFails)
{
    const Bytes image = Image(1300);
    d.Link().StartDownload();
    // After one chunk, an empty reply ends the download as failed.
    d.Reply(0x00F9, Bytes(image.begin(), image.begin() + 512));
    d.Reply(0x00F9, Bytes{});
    EXPECT_EQ(d.Link().GetTransferResult(), oxIntercomComponent::RESULT_FAILED);

    d.Link().StartDownload();
    d.Reply(0x00F9, Bytes(image.begin(), image.begin() + 512));
    // A lost session also fails a download half-way. The remaining chunks then change nothing and
    // add no failure.
    d.Link().OnSessionStatus(-1);
    EXPECT_EQ(d.Link().GetTransferResult(), oxIntercomComponent::RESULT_FAILED);
    Chunks(Bytes(image.begin() + 512, image.end()), 512);
    EXPECT_TRUE(received.empty());
    EXPECT_EQ(failures.size(), 2u);

    // An upload that ends with the session is not a download to report.
    ASSERT_TRUE(d.Link().StartUpload(image.data(), static_cast<std::uint32_t>(image.size()), false));
    d.Link().OnSessionStatus(0);
    EXPECT_EQ(failures.size(), 2u);
}

TEST_F(DownloadTest, StartResetsWhateverRan)
{
    const Bytes image = Image(1300);
    auto part = [&](std::size_t from, std::size_t to) {
        return Bytes(image.begin() + static_cast<std::ptrdiff_t>(from),
                     image.begin() + static_cast<std::ptrdiff_t>(std::min(to, image.size())));
    };
    // A new start forgets the half-received image. The device answers the
    // read the first download still had out before the new one's: that
    // answer belongs to the first download and neither ends nor feeds the
    // new one.
    d.Link().StartDownload();
    // The first download has taken 512 bytes and has a read out for the next chunk.
    d.Reply(0x00F9, part(0, 512));
    d.Link().StartDownload();
    // The new start drops the 512 bytes received so far.
    EXPECT_EQ(d.Link().GetTransferOffset(), 0u);
    // This answers the first download's outstanding read. It neither advances the new download nor
    // fails it.
    d.Reply(0x00F9, part(512, 1024));
    EXPECT_EQ(d.Link().GetTransferMode(), oxIntercomComponent::TRANSFER_DOWNLOAD);
    EXPECT_EQ(d.Link().GetTransferResult(), oxIntercomComponent::RESULT_NONE);
    EXPECT_EQ(d.Link().GetTransferOffset(), 0u);
    Chunks(image, 512);
    ASSERT_EQ(received.size(), 1u);
    EXPECT_EQ(received[0], image);
    // The refusal of the read after the last chunk arrives once the image is complete.
    d.Reply(0x00F9, Bytes{}, DMP_GET_PROPERTY_FAIL); // the read after the last chunk

    // An upload replaces a download, and the other way round.
    d.Link().StartDownload();
    d.Reply(0x00F9, part(0, 512));
    // An upload started over a half-received download restarts the offset at 0.
    ASSERT_TRUE(d.Link().StartUpload(image.data(), 1300, false));
    EXPECT_EQ(d.Link().GetTransferOffset(), 0u);
    d.Link().StartDownload();
    EXPECT_EQ(d.Link().GetTransferMode(), oxIntercomComponent::TRANSFER_DOWNLOAD);
    // A download replacing the upload knows no length until its own header arrives.
    EXPECT_EQ(d.Link().GetTransferLength(), 0u);
    d.Reply(0x00F9, part(512, 1024)); // still due to the first download
    Chunks(image, 512);
    ASSERT_EQ(received.size(), 2u);
    EXPECT_EQ(received[1], image);
}

// A download started right after another: the read the first one made
// after its last chunk is answered first, by a device with nothing left to
// serve (a refusal) or one that serves its image again from the start.
TEST_F(DownloadTest, ADownloadRightAfterAnotherIgnoresTheAnswersDueToTheFirst)
{
    const Bytes first = Image(1300);
    Bytes second = Image(700);
    // Changes a body byte of the second image, so a chunk of the first image taken in its place
    // makes the comparison fail.
    second[20] = 0x5A;
    struct Case
    {
        const char* what;
        Bytes answer;
        std::uint8_t vector;
    };
    const Case cases[] = {
        {"refused", Bytes{}, DMP_GET_PROPERTY_FAIL},
        {"served from the start", Bytes(first.begin(), first.begin() + 512), DMP_GET_PROPERTY_REPLY},
        {"empty", Bytes{}, DMP_GET_PROPERTY_REPLY},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        received.clear();
        d.Link().StartDownload();
        Chunks(first, 512);
        ASSERT_EQ(received.size(), 1u);
        d.Link().StartDownload();
        // The answer to the read the first download left out, in one of the three forms the device
        // can give.
        d.Reply(0x00F9, c.answer, c.vector);
        EXPECT_EQ(d.Link().GetTransferMode(), oxIntercomComponent::TRANSFER_DOWNLOAD);
        EXPECT_EQ(d.Link().GetTransferResult(), oxIntercomComponent::RESULT_NONE);
        Chunks(second, 512);
        ASSERT_EQ(received.size(), 2u);
        EXPECT_EQ(received[1], second);
        // A refusal after the second image is complete leaves the result done.
        d.Reply(0x00F9, Bytes{}, DMP_GET_PROPERTY_FAIL);
        EXPECT_EQ(d.Link().GetTransferResult(), oxIntercomComponent::RESULT_DONE);
    }
}

} // namespace

namespace
{

// Every reason a transfer fails has its own text for the operator and its
// own short words on the console line.
TEST(TransferFailureTest, EachReasonHasItsTextAndConsoleWords)
{
    struct Case
    {
        // Each reason is checked for its short console word and for the operator text, which is
        // compared after decoding as UTF-8.
        oxTransferFailure why;
        const char* word;
        const char* text;
    };
    const Case cases[] = {
        {oxTransferFailure::DMP_CLOSED, "DMP closed", "The device closed the connection for its properties."},
        {oxTransferFailure::NOT_CONNECTED, "not connected", "The device is not connected."},
        {oxTransferFailure::NO_IMAGE_HEADER, "no image header", "The device did not send a configuration image."},
        {oxTransferFailure::IMAGE_LENGTH_OUT_OF_RANGE, "image length out of range",
         "The image announces a length no configuration can have."},
        {oxTransferFailure::EMPTY_CHUNK, "empty chunk", "The device stopped sending before the image was complete."},
        {oxTransferFailure::IMAGE_DATA_REFUSED, "image data refused", "The device refused to send its configuration."},
        {oxTransferFailure::SESSION_ENDED, "session ended", "The connection to the device was lost."},
        {oxTransferFailure::NO_MEMORY, "no memory", "There is not enough memory for the image."},
        {oxTransferFailure::JOINED_DURING_SEND, "joined during the send", "The device joined after the send began."},
        {oxTransferFailure::SEND_TO_ALL_RUNNING, "send to all running",
         "The configuration is being sent to every device."},
        {oxTransferFailure::REPLACED_BY_SEND_TO_ALL, "replaced by a send to all",
         "A send to every device began before it was done."},
        {oxTransferFailure::END_NOT_ACKNOWLEDGED, "end not acknowledged",
         "The device did not confirm that it took the whole configuration."},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.word);
        EXPECT_STREQ(oxTransferFailureWord(c.why), c.word);
        EXPECT_EQ(oxTransferFailureText(c.why), wxString::FromUTF8(c.text));
    }
}

// ---------------------------------------------------------------------------
// Property kinds reach the device through it

TEST_F(DeviceLinkTest, UndoOfUserAndContactClosureValuesIsWrittenToTheDevice)
{
    AddUser(3);
    LinkedDevice d;
    d.ReportOneSlot();
    d.device->m_User.SetUser(256 + 3, 0);
    // The copy snapshots the user code 256 + 3. The test deletes the copies once they are applied.
    bxValueCopy* users = d.device->m_User.CopyValue();
    d.device->m_Outputs[1].SetPackedValue(0x0305);
    bxValueCopy* gpio = d.device->m_Outputs[1].CopyValue();
    // Both values are cleared, so restoring them is a real change.
    d.device->m_User.SetUser(0, 0);
    d.device->m_Outputs[1].SetPackedValue(0);

    d.sent.clear();
    // Restoring from the copies writes to the device: the user code to 0x2000 and output 1's
    // packed value to 0x8106.
    d.device->m_User.SetValueFromCopy(users);
    d.device->m_Outputs[1].SetValueFromCopy(gpio);
    delete users;
    delete gpio;
    const auto sets = d.Sets();
    ASSERT_EQ(sets.size(), 2u);
    EXPECT_EQ(sets[0].address, 0x2000u);
    EXPECT_EQ(sets[0].data, U16(256 + 3));
    EXPECT_EQ(sets[1].address, 0x8106u);
    EXPECT_EQ(sets[1].data, U16(0x0305));
}

TEST_F(DeviceLinkTest, SelectRequestAnnouncesTheSelection)
{
    LinkedDevice d;
    d.ReportOneSlot();
    EventRecorder events;
    d.device->AddEventHandler(&events);
    // A select request reply, after a slot is reported, raises one object-selected event.
    d.Reply(0x200F, U8(1));
    EXPECT_EQ(events.Count(bxEVT_OBJECT_SELECTED), 1u);
    d.device->RemoveEventHandler(&events);
}

// ---------------------------------------------------------------------------
// The connection's located records

TEST_F(DeviceLinkTest, LocatorRepliesRecordEachComponentOnce)
{
    RecordingSink sink;
    wxEvtHandler frame;
    // The connection starts with a broadcast component that has no device.
    oxIntercomConnection connection(&frame, 6035, "5D3C7A10-2B4E-4F61-9A0B-1C2D3E4F5A6B", &sink);
    ASSERT_NE(connection.GetBroadcast(), nullptr);
    EXPECT_EQ(connection.GetBroadcast()->GetDevice(), nullptr);

    bxAcnEvent located(&connection);
    located.SetCode(bxAcnEvent::COMPONENT_LOCATED);
    located.m_Info = InfoAt(0x7F000002);
    // The first CID byte makes the component identity; the same value below marks the same
    // component.
    located.m_Info.m_Cid[0] = 0x42;
    EXPECT_TRUE(connection.OnLocatorReply(located));
    ASSERT_EQ(connection.GetLocatedComponents().size(), 1u);
    oxIntercomComponent* record = connection.GetLocatedComponents()[0];
    // A new component is attached to the event, and its record has no device yet.
    EXPECT_EQ(located.GetComponent(), record);
    EXPECT_EQ(record->GetDevice(), nullptr);

    // Seen again at a new address: the record follows, no new component.
    bxAcnEvent again(&connection);
    again.SetCode(bxAcnEvent::COMPONENT_LOCATED);
    again.m_Info = InfoAt(0x7F000009);
    again.m_Info.m_Cid[0] = 0x42;
    EXPECT_TRUE(connection.OnLocatorReply(again));
    EXPECT_EQ(connection.GetLocatedComponents().size(), 1u);
    // A known CID updates the existing record's address and attaches no component to the event.
    EXPECT_EQ(again.GetComponent(), nullptr);
    EXPECT_EQ(record->GetAddress(), 0x7F000009u);

    bxAcnEvent other(&connection);
    // Other event codes are accepted but add no record.
    other.SetCode(bxAcnEvent::SESSION_LOST);
    EXPECT_TRUE(connection.OnLocatorReply(other));
    EXPECT_EQ(connection.GetLocatedComponents().size(), 1u);

    connection.DeleteAllComponents();
    EXPECT_TRUE(connection.GetLocatedComponents().empty());
    // A record without a device drops what reaches it.
    oxIntercomComponent orphan(nullptr, nullptr);
    orphan.SendProperty(0x2020);
    const Bytes v = U8(1);
    orphan.OnDmpMessage(DMP_GET_PROPERTY_REPLY, 0, 0x2020, 1, 1, v.data(), 1);
}

} // namespace

namespace
{

// Counts calls to the timestamp-change hook on a device created with no parent and no component
// info.
class StampCountingDevice : public oxOrvaneDevice
{
public:
    StampCountingDevice() : oxOrvaneDevice(nullptr, nullptr) {}
    void OnConfigTimeStampChanged() override { ++changes; }
    int changes = 0;
};

TEST_F(DeviceLinkTest, SameTimeStampTwiceIsOneChangeButTwoTexts)
{
    StampCountingDevice device;
    const Bytes stamp = U32(0x4E6B1234);
    for (int i = 0; i < 2; ++i)
    {
        // Set before each reply so the check shows that the reply rewrote the text.
        device.m_ConfigName.SetValue("x");
        device.GetComponent()->OnDmpMessage(DMP_GET_PROPERTY_REPLY, 0, DMP_ADDR_CONFIG_TIMESTAMP, 1, 1, stamp.data(),
                                            static_cast<std::uint16_t>(stamp.size()));
        EXPECT_NE(device.m_ConfigName.GetValue(), "x");
    }
    // The same stamp twice runs the hook once, but the config text is rebuilt on each reply.
    EXPECT_EQ(device.changes, 1);
    EXPECT_EQ(device.GetReportedTimeStamp(), 0x4E6B1234u);
}

} // namespace

namespace
{

TEST_F(DeviceLinkTest, SameUserReportedAgainKeepsItsEntryWithoutStatusChurn)
{
    oxOrvaneUser* five = AddUser(5);
    LinkedDevice d;
    d.ReportOneSlot();
    d.device->SetStatus(1);
    d.Reply(0x2000, U16(256 + 5));
    ASSERT_EQ(Entries(five), 1);
    // Holds the entry pointer, so the check below sees whether the second reply replaced it.
    const bxObjectWithProperties* entry = five->GetDeviceList()->GetList()->at(0);
    EventRecorder events;
    five->AddEventHandler(&events);
    d.Reply(0x2000, U16(256 + 5));
    // Reporting the same user again changes no property of the user.
    EXPECT_EQ(events.Count(bxEVT_PROPERTY_CHANGED), 0u);
    ASSERT_EQ(Entries(five), 1);
    EXPECT_EQ(five->GetDeviceList()->GetList()->at(0), entry);
    five->RemoveEventHandler(&events);
}

} // namespace

namespace
{

// ---------------------------------------------------------------------------
// Hostile replies and observers that delete things mid-notification

TEST_F(DeviceLinkTest, FailedReadOfTheTopAddressHidesNothing)
{
    // Properties without an address carry the identifier -1, the same bits
    // as the largest DMP address: a device must not hide them that way.
    LinkedDevice d;
    // Takes each property's flags before the failed read to compare afterwards.
    std::vector<int> before;
    for (bxProperty* p : *d.device->GetProperties())
        before.push_back(p->GetFlags());
    d.Reply(0xFFFFFFFFu, Bytes{}, DMP_GET_PROPERTY_FAIL);
    std::vector<int> after;
    for (bxProperty* p : *d.device->GetProperties())
        after.push_back(p->GetFlags());
    EXPECT_EQ(after, before);
}

TEST_F(DeviceLinkTest, UserObserverDeletingTheDeviceDuringALinkEndsTheReplyCleanly)
{
    oxOrvaneUser* five = AddUser(5);
    const bxAcnComponentInfo info = InfoAt(0x7F000002);
    // A device with component info but no LinkedDevice. The empty request tap swallows the link's
    // requests.
    auto* device = new oxOrvaneDevice(nullptr, &info);
    device->GetComponent()->SetRequestTap([](const oxDmpRequest&) {});
    oxIntercomComponent* link = device->GetComponent();
    const Bytes count = U8(1);
    link->OnDmpMessage(DMP_GET_PROPERTY_REPLY, 0, DMP_ADDR_USER_SLOT_COUNT, 1, 1, count.data(), 1);
    // Online, so linking the user changes its status and notifies the observer.
    device->SetStatus(1);

    // The user's status changes when it is linked; its observer removes
    // the device right there.
    EventRecorder observer;
    observer.onEvent = [&](const RecordedEvent&) {
        oxOrvaneDevice* gone = device;
        device = nullptr;
        delete gone;
    };
    five->AddEventHandler(&observer);
    const Bytes code = U16(256 + 5);
    // The user-code reply links user 5. The observer deletes the device inside that notification,
    // and the reply must return without using it.
    link->OnDmpMessage(DMP_GET_PROPERTY_REPLY, 0, 0x2000, 1, 1, code.data(), 2);
    five->RemoveEventHandler(&observer);
    EXPECT_EQ(device, nullptr);
    // The deleted device takes its entry with it, so the user has none.
    EXPECT_EQ(Entries(five), 0);
    // The device is null by now, so this delete is a no-op. It frees the device only if the
    // observer never ran.
    delete device;
}

TEST_F(DeviceLinkTest, UserObserverDeletingAnotherUserDuringALinkIsSafe)
{
    oxOrvaneUser* five = AddUser(5);
    AddUser(6);
    oxOrvaneUser* seven = AddUser(7);
    LinkedDevice d;
    d.ReportOneSlot();
    d.device->SetStatus(1);
    d.Reply(0x2000, U16(256 + 5));
    ASSERT_EQ(Entries(five), 1);

    // When user 5 loses the slot, its observer deletes user 7, which the
    // link has not reached yet.
    EventRecorder observer;
    observer.onEvent = [&](const RecordedEvent&) {
        if (seven)
        {
            oxOrvaneUser* gone = seven;
            seven = nullptr;
            // Removes user 7 from the pool while the link is still handling the reply.
            g_UserPool->Remove(gone, true, false, true);
        }
    };
    five->AddEventHandler(&observer);
    // Moving the slot to user 6 unlinks user 5 and notifies the observer, which removes user 7.
    d.Reply(0x2000, U16(256 + 6));
    five->RemoveEventHandler(&observer);
    EXPECT_EQ(seven, nullptr);
    EXPECT_EQ(Entries(five), 0);
    // Users 5 and 6 remain in the pool.
    EXPECT_EQ(g_UserPool->GetCount(), 2u);
}

TEST_F(DeviceLinkTest, UserObserverDeletingTheDeviceWhileItGoesOfflineIsSafe)
{
    oxOrvaneUser* five = AddUser(5);
    const bxAcnComponentInfo info = InfoAt(0x7F000002);
    auto* device = new oxOrvaneDevice(nullptr, &info);
    device->GetComponent()->SetRequestTap([](const oxDmpRequest&) {});
    oxIntercomComponent* link = device->GetComponent();
    const Bytes count = U8(1);
    // The slot count and user code are fed straight to the component, and each reply returns
    // before the next call.
    link->OnDmpMessage(DMP_GET_PROPERTY_REPLY, 0, DMP_ADDR_USER_SLOT_COUNT, 1, 1, count.data(), 1);
    device->SetStatus(1);
    const Bytes code = U16(256 + 5);
    link->OnDmpMessage(DMP_GET_PROPERTY_REPLY, 0, 0x2000, 1, 1, code.data(), 2);
    ASSERT_EQ(Entries(five), 1);

    EventRecorder observer;
    observer.onEvent = [&](const RecordedEvent&) {
        oxOrvaneDevice* gone = device;
        device = nullptr;
        delete gone;
    };
    five->AddEventHandler(&observer);
    // Going offline drops the user's entry. The observer deletes the device during that change,
    // and SetStatus must return without touching it.
    device->SetStatus(0);
    five->RemoveEventHandler(&observer);
    EXPECT_EQ(device, nullptr);
    EXPECT_EQ(Entries(five), 0);
}

} // namespace

namespace
{

TEST_F(DownloadTest, RefusedImageDataEndsTheDownloadAsFailed)
{
    const Bytes image = Image(1300);
    // A refusal at the very start and one after 512 bytes both end the download.
    for (std::size_t before : {std::size_t{0}, std::size_t{512}})
    {
        d.Link().StartDownload();
        if (before)
            d.Reply(0x00F9, Bytes(image.begin(), image.begin() + static_cast<std::ptrdiff_t>(before)));
        d.Reply(0x00F9, Bytes{}, DMP_GET_PROPERTY_FAIL);
        EXPECT_EQ(d.Link().GetTransferMode(), oxIntercomComponent::TRANSFER_IDLE) << before;
        EXPECT_EQ(d.Link().GetTransferResult(), oxIntercomComponent::RESULT_FAILED) << before;
    }
    EXPECT_TRUE(received.empty());
    EXPECT_EQ(failures.size(), 2u);
    // A refusal with no download running changes no transfer.
    d.Link().StartDownload();
    Chunks(image, 512);
    ASSERT_EQ(received.size(), 1u);
    // After a complete download, a refusal leaves the result done instead of turning it into a
    // failure.
    d.Reply(0x00F9, Bytes{}, DMP_GET_PROPERTY_FAIL);
    EXPECT_EQ(d.Link().GetTransferResult(), oxIntercomComponent::RESULT_DONE);
}

} // namespace

namespace
{

// Each step unlinks user 5 from slot 2 of a device with three slots; the
// user's observer deletes the device right there.
TEST_F(DeviceLinkTest, UserObserverDeletingTheDeviceWhileSlotsAreUnlinkedIsSafe)
{
    // Each step unlinks slot 2 in a different way: a slot count of 1 drops slots 1 and 2, and
    // SendUserBlock(2) rewrites the slot.
    const std::vector<std::pair<const char*, std::function<void(oxOrvaneDevice*)>>> steps = {
        {"fewerSlotsReported",
         [](oxOrvaneDevice* device) {
             const Bytes one = U8(1);
             device->GetComponent()->OnDmpMessage(DMP_GET_PROPERTY_REPLY, 0, DMP_ADDR_USER_SLOT_COUNT, 1, 1,
                                                  one.data(), 1);
         }},
        {"slotRewritten", [](oxOrvaneDevice* device) { device->SendUserBlock(2); }},
    };
    oxOrvaneUser* five = AddUser(5);
    for (const auto& step : steps)
    {
        const bxAcnComponentInfo info = InfoAt(0x7F000002);
        auto* device = new oxOrvaneDevice(nullptr, &info);
        device->GetComponent()->SetRequestTap([](const oxDmpRequest&) {});
        const Bytes three = U8(3);
        device->GetComponent()->OnDmpMessage(DMP_GET_PROPERTY_REPLY, 0, DMP_ADDR_USER_SLOT_COUNT, 1, 1, three.data(),
                                             1);
        device->SetStatus(1);
        // Links user 5 to slot 2 directly through the user; AddDevice returns true when the entry
        // is taken.
        ASSERT_TRUE(five->AddDevice(new oxOrvaneDeviceWithIndex(device, 2)));

        EventRecorder observer;
        observer.onEvent = [&](const RecordedEvent&) {
            oxOrvaneDevice* gone = device;
            device = nullptr;
            delete gone;
        };
        five->AddEventHandler(&observer);
        // The step unlinks the user, and the observer deletes the device during that notification.
        step.second(device);
        five->RemoveEventHandler(&observer);
        EXPECT_EQ(device, nullptr) << step.first;
        EXPECT_EQ(Entries(five), 0) << step.first;
        // The device is null when the observer ran, so this delete frees it only if it did not.
        delete device;
    }
}

} // namespace
