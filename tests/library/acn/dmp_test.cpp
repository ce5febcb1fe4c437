/*
 * Checks the DMP member against a socketless local component. The fixture hands device packets
 * built by hand to ReceiveDatagram, and reads back what the component sent from a RecordingSink,
 * where wrapper blocks for protocol 2 are the DMP data. Connect runs the session handshake in a
 * fixed order, and Open adds DMP acceptance and clears everything recorded so far; most cases
 * build on Open. The cases cover how outgoing messages are packed and limited, how session and DMP
 * state become events, how received messages and strings are parsed, and members that delete
 * themselves from a callback.
 */
#include "library/acn/acnlocalcomponent.h"
#include "library/acn/acnremotecomponentdmp.h"
#include "tests/library/acn/acntestsupport.h"
#include "tests/library/acn/devicepackets.h"
#include "tests/support/eventrecorder.h"

#include <gtest/gtest.h>

#include <string>

using namespace bxtest;
using Status = bxAcnRemoteComponentSdt::Status;

namespace
{

// The device's channel, and the member id it gives the component there. Connect's JOIN uses both,
// and every client block the device sends is addressed to this member id.
constexpr std::uint16_t DEVICE_CHANNEL = 7;
constexpr std::uint16_t OUR_MID_THERE = 3;

// One parsed DMP message, holding every field OnDmpMessage receives. Equality over all fields lets
// whole lists be compared in one expectation.
struct Message
{
    std::uint8_t vector;
    std::uint8_t range;
    std::uint32_t address;
    std::uint32_t increment;
    std::uint32_t count;
    Bytes data;
    bool operator==(const Message& o) const
    {
        return vector == o.vector && range == o.range && address == o.address && increment == o.increment &&
               count == o.count && data == o.data;
    }
};
// Lets gtest print a failing Message as its vector, range, address, increment, count and data
// bytes.
std::ostream& operator<<(std::ostream& os, const Message& m)
{
    os << "{v" << int(m.vector) << " r" << int(m.range) << " @" << m.address << " +" << m.increment << " x"
       << m.count << " [";
    for (auto b : m.data)
        os << int(b) << ' ';
    return os << "]}";
}

// The size becomes the DMP buffer capacity, which is clamped as the capacity case shows: 10 gives
// 1024 and 5000 gives 1200.
class DmpMember : public bxAcnRemoteComponentDmp
{
public:
    explicit DmpMember(const bxAcnComponentInfo& info, std::size_t size = 1024) : bxAcnRemoteComponentDmp(&info, size)
    {
    }
    void OnDmpMessage(std::uint8_t vector, std::uint8_t range, std::uint32_t address, std::uint32_t increment,
                      std::uint32_t count, const std::uint8_t* data, std::uint16_t length) override
    {
        received.push_back({vector, range, address, increment, count, Bytes(data, data + length)});
    }
    std::vector<Message> received;
};

class DmpTest : public ::testing::Test
{
protected:
    // Every ACN event is split into three parallel lists, so codes[i], vectors[i] and addresses[i]
    // all come from the same event.
    void SetUp() override
    {
        local = MakeComponent(sink, &events);
        events.Bind(bxEVT_ACN, [this](bxAcnEvent& e) {
            codes.push_back(e.GetCode());
            vectors.push_back(e.m_DmpVector);
            addresses.push_back(e.m_DmpAddress);
        });
        ownCid = local->GetOwnInfo().m_Cid;
    }
    void TearDown() override { FlushPendingEvents(); }

    // Each step is 100 ms of stack time, so Tick(10) is one second.
    void Tick(int n = 1)
    {
        for (int i = 0; i < n; ++i)
            local->Tick(100);
    }
    // Wraps the PDU in a root layer carrying the device's CID, and hands it in as if it came from
    // DEVICE_ADDRESS and DEVICE_PORT.
    void Deliver(const Bytes& pdu)
    {
        const Bytes packet = DevicePacket(pdu);
        local->ReceiveDatagram(packet.data(), packet.size(), DEVICE_ADDRESS, DEVICE_PORT);
    }
    // The device's wrappers carry on from total/reliable numbers it announced.
    void DeliverFromDevice(const Bytes& blocks)
    {
        WrapperFields w;
        // Pre-increment: right after Connect resets m_Total to 5000, the next wrapper carries
        // total 5001 and each later one is one higher. The reliable number stays at the 700 that
        // the device's JOIN announced.
        w.total = ++m_Total;
        w.reliableSeq = 700;
        w.oldest = 701;
        Deliver(WrapperPdu(w, blocks));
    }
    // The order matters. The tick lets the component send its JOIN; the device then accepts it on
    // channel 1 with reliable 101, joins back on its own channel, and finally acknowledges
    // reliable 101 with SDT message 14. A failing ASSERT here returns only from this helper, not
    // from the whole case.
    void Connect(DmpMember& member, std::uint8_t expiry = 30)
    {
        local->AddComponent(&member);
        Tick();
        Deliver(JoinAcceptPdu(ownCid, 1, member.GetMid(), 101, DEVICE_CHANNEL));
        Deliver(JoinPdu(ownCid, OUR_MID_THERE, DEVICE_CHANNEL, 1, 5000, 700, expiry));
        // Restarts the device's numbering so that the acknowledging wrapper is total 5001, one
        // past the 5000 its JOIN announced.
        m_Total = 5000;
        DeliverFromDevice(ClientBlock(OUR_MID_THERE, 1, 1, SdtMessage(14, true, 101)));
        ASSERT_EQ(member.GetStatus(), Status::CONNECTED);
    }
    // SDT message 10 with value 2 opens DMP. In the session case, 11 with the same value refuses
    // and 12 disconnects.
    void AcceptDmp() { DeliverFromDevice(ClientBlock(OUR_MID_THERE, 1, 1, SdtMessage(10, true, 2))); }

    // The DMP data of every client block sent.
    std::vector<Bytes> DmpBlocks(const std::vector<SentDatagram>& sent, std::uint16_t mid = 1)
    {
        std::vector<Bytes> out;
        for (const auto& d : sent)
            if (IsWrapper(d))
                for (const auto& b : Blocks(d))
                    if (b.protocol == 2 && b.mid == mid)
                        out.push_back(b.data);
        return out;
    }
    // Sends this member's buffer at once, without a tick: Flush hands it on and PurgeCurrentBuffer
    // sends the channel's buffer. Each call therefore returns only what was queued since the
    // previous call.
    std::vector<Bytes> SendAndCollect(DmpMember& member)
    {
        member.Flush();
        local->GetChannel()->PurgeCurrentBuffer();
        return DmpBlocks(sink.Take(), member.GetMid());
    }
    // A connected member with DMP open and nothing left to send.
    void Open(DmpMember& member)
    {
        Connect(member);
        AcceptDmp();
        ASSERT_TRUE(member.IsDmpOpen());
        Tick();
        sink.Take();
        FlushPendingEvents();
        codes.clear();
        vectors.clear();
        addresses.clear();
    }

    RecordingSink sink;
    CountingSleeper sleeper;
    wxEvtHandler events;
    std::vector<int> codes;
    std::vector<int> vectors;
    std::vector<std::uint32_t> addresses;
    // Declared after the sink, sleeper and event handler, so it is destroyed first and never
    // outlives what it was given.
    std::unique_ptr<bxAcnLocalComponent> local;
    const std::uint8_t* ownCid = nullptr;
    // The last total number used by the simulated device.
    std::uint32_t m_Total = 5000;
};

} // namespace

// Each PDU carries only the fields that change. 0x70 sets the vector, header and data flags, with
// the length in the low 12 bits. 0x10 sends the next address alone, because 0xF0 still fits the
// one-byte form. 0x30 adds a new header, because 0x2200 needs two address bytes.
TEST_F(DmpTest, ThreeReadsInOneBufferInheritVectorAndHeader)
{
    DmpMember member(DeviceInfo());
    Open(member);
    member.GetProperty(0x0004);
    member.GetProperty(0x00F0);
    member.GetProperty(0x2200);
    Tick();
    const auto blocks = DmpBlocks(sink.Take());
    ASSERT_EQ(blocks.size(), 1u) << "one client block per tick";
    EXPECT_EQ(blocks[0], (Bytes{0x70, 0x05, 0x01, 0x00, 0x04, // V H D: vector 1, header 0, address 04
                                0x10, 0x03, 0xF0,             // D only
                                0x30, 0x05, 0x01, 0x22, 0x00})); // H D: header 1, address 22 00
    // The member lives on the stack, so it is removed before it goes out of scope.
    local->RemoveComponent(&member);
}

// The header's low bits select one, two or four address bytes. So 255 gives a 5-byte PDU, 256 a
// 6-byte PDU with header 1, and 0x10000 an 8-byte PDU with header 2.
TEST_F(DmpTest, AddressTakesTheSmallestFieldThatHoldsIt)
{
    struct Case
    {
        std::uint32_t address;
        Bytes pdu; // as the first PDU of a buffer
    } cases[] = {
        {0, {0x70, 0x05, 0x01, 0x00, 0x00}},
        {255, {0x70, 0x05, 0x01, 0x00, 0xFF}},
        {256, {0x70, 0x06, 0x01, 0x01, 0x01, 0x00}},
        {0xFFFF, {0x70, 0x06, 0x01, 0x01, 0xFF, 0xFF}},
        {0x10000, {0x70, 0x08, 0x01, 0x02, 0x00, 0x01, 0x00, 0x00}},
        {0xFFFFFFFF, {0x70, 0x08, 0x01, 0x02, 0xFF, 0xFF, 0xFF, 0xFF}},
    };
    DmpMember member(DeviceInfo());
    Open(member);
    for (const auto& c : cases)
    {
        // SendAndCollect empties the buffer each time, so every GET is the first PDU of its buffer
        // and carries its vector, header and address.
        ASSERT_TRUE(member.GetProperty(c.address));
        const auto blocks = SendAndCollect(member);
        ASSERT_EQ(blocks.size(), 1u);
        EXPECT_EQ(blocks[0], c.pdu) << "address " << c.address;
    }
    local->RemoveComponent(&member);
}

// The text PDU has length 12: 5 bytes of flags, vector, header and address, then a prefix of 7
// that counts its own two bytes plus the five letters. Later PDUs drop the vector when only the
// address or value changes, and add header 1 for the two-byte address 0x0105. The last set passes
// false and gets no prefix.
TEST_F(DmpTest, SetsCarryTheirValuesAndTextsTheirLengthPrefix)
{
    DmpMember member(DeviceInfo());
    Open(member);
    member.SetPropertyString(0x0004, "Stage", true);
    member.SetPropertyU8(0x0005, 0xAB, true);
    member.SetPropertyU16(0x0105, 0x1234, true);
    member.SetPropertyU32(0x0105, 0xDEADBEEF, true);
    const std::uint8_t raw[] = {9, 8};
    member.SetPropertyData(0x0105, raw, 2, false, true);
    const auto blocks = SendAndCollect(member);
    ASSERT_EQ(blocks.size(), 1u);
    EXPECT_EQ(blocks[0], (Bytes{0x70, 0x0C, 0x02, 0x00, 0x04, 0x00, 0x07, 'S', 't', 'a', 'g', 'e', //
                                0x10, 0x04, 0x05, 0xAB,                                                 //
                                0x30, 0x07, 0x01, 0x01, 0x05, 0x12, 0x34,                               //
                                0x10, 0x08, 0x01, 0x05, 0xDE, 0xAD, 0xBE, 0xEF,                         //
                                0x10, 0x06, 0x01, 0x05, 9, 8}));
    local->RemoveComponent(&member);
}

TEST_F(DmpTest, ReliabilityChangeSendsTheBufferFirst)
{
    DmpMember member(DeviceInfo());
    Open(member);
    member.GetProperty(0x0004);
    member.SetPropertyU32(0x0010, 7, false);
    // The GET went into the channel's (reliable) wrapper at once; the SET
    // starts a new, unreliable buffer.
    EXPECT_EQ(member.GetBufferUsed(), 9u);
    EXPECT_FALSE(member.IsBufferReliable());
    Tick();
    std::vector<std::pair<bool, Bytes>> seen;
    for (const auto& d : sink.Take())
        if (IsWrapper(d))
            for (const auto& b : Blocks(d))
                if (b.protocol == 2)
                    seen.push_back({d.SdtVector() == 1, b.data});
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_TRUE(seen[0].first);
    EXPECT_EQ(seen[0].second, (Bytes{0x70, 0x05, 0x01, 0x00, 0x04}));
    EXPECT_FALSE(seen[1].first);
    EXPECT_EQ(seen[1].second, (Bytes{0x70, 0x09, 0x02, 0x00, 0x10, 0, 0, 0, 7})) << "a new buffer: V, H, D";
    local->RemoveComponent(&member);
}

// big holds 1017 bytes, one more than the largest data accepted in an empty buffer, which is the
// capacity minus 8, or 1016.
TEST_F(DmpTest, OversizedMessagesAreRefusedAndAFullBufferIsSentAtOnce)
{
    DmpMember member(DeviceInfo());
    Open(member);
    ASSERT_EQ(member.GetBufferCapacity(), 1024u);
    std::vector<std::uint8_t> big(1024 - 8 + 1, 0x55);
    member.GetProperty(1);
    EXPECT_FALSE(member.SetPropertyData(2, big.data(), static_cast<std::uint16_t>(big.size()), false, true));
    // 1015 bytes plus the 2-byte prefix is again 1017, so passing true for the prefix refuses it.
    EXPECT_FALSE(member.SetPropertyData(2, big.data(), 1024 - 8 - 1, true, true)) << "the prefix counts";
    EXPECT_EQ(member.GetBufferUsed(), 5u) << "a refused message leaves the buffer alone";
    EXPECT_TRUE(member.SetPropertyData(2, big.data(), 1024 - 8, false, true)) << "exactly an empty buffer";
    const auto blocks = SendAndCollect(member);
    ASSERT_EQ(blocks.size(), 2u) << "the buffer was sent first to make room";
    EXPECT_EQ(blocks[0], (Bytes{0x70, 0x05, 0x01, 0x00, 0x01}));
    // 1016 data bytes plus flags, length, vector, header and one address byte give 1021.
    EXPECT_EQ(blocks[1].size(), 1024u - 8 + 5);

    // Before DMP is open a buffer waits, and goes when it is full.
    DmpMember closed(DeviceInfo(DEVICE_CID_2, 0xC0A80115));
    // Never added to a component, so DMP stays closed; the 600 data bytes and the 5 header bytes
    // stay in the buffer.
    closed.SetPropertyData(1, big.data(), 600, false, true);
    EXPECT_EQ(closed.GetBufferUsed(), 605u);
    // Capacity is clamped to 1024..1200.
    EXPECT_EQ(DmpMember(DeviceInfo(), 10).GetBufferCapacity(), 1024u);
    EXPECT_EQ(DmpMember(DeviceInfo(), 5000).GetBufferCapacity(), 1200u);
    local->RemoveComponent(&member);
}

TEST_F(DmpTest, LongTextsAreCutAtACharacterBoundary)
{
    struct Case
    {
        const char* name;
        wxString character;
        int repeat;
        std::size_t expectBytes;
    } cases[] = {
        {"ascii", "a", 600, 511},
        {"two-byte", wxString::FromUTF8("\xC3\xA9"), 300, 510},
        {"three-byte", wxString::FromUTF8("\xE2\x82\xAC"), 200, 510},
        {"four-byte", wxString::FromUTF8("\xF0\x9F\x8E\xA4"), 150, 508},
        {"exactly 511", "b", 511, 511},
        {"short", wxString::FromUTF8("\xC3\xA9"), 3, 6},
    };
    for (const auto& c : cases)
    {
        wxString text;
        for (int i = 0; i < c.repeat; ++i)
            text += c.character;
        // Cuts to at most 511 bytes without splitting a character. 300 two-byte characters stop at
        // 255 of them, 510 bytes, because a 256th would need 512. Four-byte characters stop at 127
        // of them, 508 bytes.
        const std::string cut = DmpUtf8Cut(text, 511);
        EXPECT_EQ(cut.size(), c.expectBytes) << c.name;
        EXPECT_FALSE(wxString::FromUTF8(cut.data(), cut.size()).empty()) << c.name << ": valid UTF-8";
        // The cut must be a prefix of the text's UTF-8 form, checked byte for byte.
        EXPECT_EQ(text.utf8_str().length() >= cut.size() &&
                      std::string(text.utf8_str().data(), cut.size()) == cut,
                  true)
            << c.name << ": a prefix of the text";
    }

    DmpMember member(DeviceInfo());
    Open(member);
    wxString euros;
    for (int i = 0; i < 200; ++i)
        euros += wxString::FromUTF8("\xE2\x82\xAC");
    // 200 three-byte characters are 600 bytes, which are cut to 510.
    ASSERT_TRUE(member.SetPropertyString(0x10, euros, true));
    const auto blocks = SendAndCollect(member);
    ASSERT_EQ(blocks.size(), 1u);
    ASSERT_EQ(blocks[0].size(), 5u + 2 + 510);
    // 512 is the 510 text bytes plus the 2 prefix bytes.
    EXPECT_EQ((blocks[0][5] << 8) | blocks[0][6], 512) << "the prefix counts itself";
    ASSERT_TRUE(member.SetPropertyString(0x10, wxString('a', 600), true));
    const auto ascii = SendAndCollect(member);
    ASSERT_EQ(ascii.size(), 1u);
    EXPECT_EQ(ascii[0].size(), 5u + 2 + 511) << "at most 511 bytes of text";
    local->RemoveComponent(&member);
}

TEST_F(DmpTest, SessionEventsOpenAndCloseDmp)
{
    DmpMember member(DeviceInfo());
    local->AddComponent(&member);
    Tick();
    Deliver(JoinAcceptPdu(ownCid, 1, member.GetMid(), 101, DEVICE_CHANNEL));
    Deliver(JoinPdu(ownCid, OUR_MID_THERE, DEVICE_CHANNEL, 1, 5000, 700, 30));
    sink.Take();
    // This wrapper acknowledges reliable 101 and brings the session up.
    DeliverFromDevice(ClientBlock(OUR_MID_THERE, 1, 1, SdtMessage(14, true, 101)));
    // The session is up: CONNECT for DMP went out at once, before any tick.
    bool connectSent = false;
    for (const auto& d : sink.Take())
        if (IsWrapper(d))
            for (const auto& b : Blocks(d))
                connectSent |= b.protocol == 1 && b.MessageVector() == 9 && b.MessageValue() == 2;
    EXPECT_TRUE(connectSent);
    FlushPendingEvents();
    EXPECT_EQ(codes, std::vector<int>{bxAcnEvent::SESSION_CONNECTED});

    // Queued before the device accepts: kept.
    member.GetProperty(4);
    Tick(3);
    // Three ticks send nothing while DMP is closed, and the 5-byte GET stays queued.
    EXPECT_TRUE(DmpBlocks(sink.Take()).empty());
    EXPECT_EQ(member.GetBufferUsed(), 5u);

    // A refusal keeps DMP closed and the buffer waiting.
    DeliverFromDevice(ClientBlock(OUR_MID_THERE, 1, 1, SdtMessage(11, true, 2)));
    Tick();
    EXPECT_FALSE(member.IsDmpOpen());
    EXPECT_TRUE(DmpBlocks(sink.Take()).empty());

    // Acceptance lets it flush at the next tick.
    AcceptDmp();
    EXPECT_TRUE(member.IsDmpOpen());
    Tick();
    EXPECT_EQ(DmpBlocks(sink.Take()).size(), 1u);
    EXPECT_EQ(member.GetBufferUsed(), 0u);

    // A DISCONNECT from the device closes it again.
    DeliverFromDevice(ClientBlock(OUR_MID_THERE, 1, 1, SdtMessage(12, true, 2)));
    EXPECT_FALSE(member.IsDmpOpen());

    // A LEAVE from the device: disconnected.
    AcceptDmp();
    // The refusal left the session up without DMP: reported disconnected at
    // the tick, connected again once DMP was accepted.
    FlushPendingEvents();
    EXPECT_EQ(codes, (std::vector<int>{bxAcnEvent::SESSION_CONNECTED, bxAcnEvent::SESSION_DISCONNECTED,
                                       bxAcnEvent::SESSION_CONNECTED}));
    codes.clear();
    // Message 7 carries no value.
    DeliverFromDevice(ClientBlock(OUR_MID_THERE, 1, 1, SdtMessage(7)));
    FlushPendingEvents();
    EXPECT_FALSE(member.IsDmpOpen());
    EXPECT_EQ(codes, std::vector<int>{bxAcnEvent::SESSION_DISCONNECTED});
    EXPECT_EQ(member.OnSessionStatus(42), 0u) << "unknown statuses do nothing";
    local->RemoveComponent(&member);
}

TEST_F(DmpTest, ExpiredSessionReportsLostTwiceAndRejoinsAfterFiveSeconds)
{
    DmpMember member(DeviceInfo());
    Connect(member, 1);
    AcceptDmp();
    FlushPendingEvents();
    codes.clear();
    sink.Take();
    Tick(10); // a second of silence is not yet more than its expiry
    EXPECT_EQ(member.GetStatus(), Status::CONNECTED);
    member.GetProperty(4); // queued just before the session is lost
    sink.Take();
    Tick(); // more than a second of silence: lost, then removed by the channel
    EXPECT_TRUE(DmpBlocks(sink.Take()).empty()) << "nothing is flushed for a lost session";
    EXPECT_EQ(member.GetBufferUsed(), 5u);
    FlushPendingEvents();
    // The session loss is reported twice.
    EXPECT_EQ(codes, (std::vector<int>{bxAcnEvent::SESSION_LOST, bxAcnEvent::SESSION_LOST}));
    EXPECT_FALSE(member.IsDmpOpen());
    EXPECT_EQ(member.GetStatus(), Status::JOIN_SEND);
    // Counts datagrams whose first SDT PDU has vector 4, the vector JoinPdu uses for a JOIN.
    auto joins = [](const std::vector<SentDatagram>& sent) {
        int n = 0;
        for (const auto& d : sent)
            n += d.SdtVector() == 4;
        return n;
    };
    sink.Take();
    // 4900 ms after the removal, still short of the 5000 ms delay; the next tick reaches it.
    Tick(49);
    EXPECT_EQ(joins(sink.Take()), 0);
    Tick();
    EXPECT_EQ(joins(sink.Take()), 1) << "joined again 5000 ms after the removal";
    local->RemoveComponent(&member);
}

TEST_F(DmpTest, EmptyBufferSendsNothing)
{
    DmpMember member(DeviceInfo());
    Open(member);
    member.Flush();
    local->GetChannel()->PurgeCurrentBuffer();
    EXPECT_TRUE(DmpBlocks(sink.Take()).empty());
    // Five ticks send only wrappers that carry no client block.
    Tick(5);
    for (const auto& d : sink.Take())
    {
        if (IsWrapper(d))
        {
            EXPECT_TRUE(Blocks(d).empty()) << "heartbeats only";
        }
    }
    local->RemoveComponent(&member);
}

TEST_F(DmpTest, BroadcastMemberHasDmpOpenAndSpeaksToAll)
{
    // A default info; installing it as the broadcast component opens DMP without any session.
    auto* broadcast = new DmpMember(bxAcnComponentInfo());
    EXPECT_FALSE(broadcast->IsDmpOpen());
    local->SetBroadcastComponent(broadcast);
    EXPECT_TRUE(broadcast->IsDmpOpen());
    DmpMember member(DeviceInfo());
    local->AddComponent(&member);
    broadcast->SetPropertyU8(0x20, 1, true);
    Tick();
    // Broadcast blocks use member id 0xFFFF.
    const auto blocks = DmpBlocks(sink.Take(), 0xFFFF);
    ASSERT_EQ(blocks.size(), 1u);
    EXPECT_EQ(blocks[0], (Bytes{0x70, 0x06, 0x02, 0x00, 0x20, 0x01}));
    EXPECT_TRUE(broadcast->IsDmpOpen()) << "stays open";
    local->RemoveComponent(&member);
    local->SetBroadcastComponent(nullptr);
}

TEST_F(DmpTest, ReceivedMessagesAreParsedWithinTheirLengths)
{
    struct Case
    {
        const char* name;
        Bytes block;
        std::vector<Message> expect;
    } cases[] = {
        {"reply with inherited vector",
         {0x70, 0x07, 0x03, 0x01, 0x22, 0x00, 0x05,                          // reply 0x2200 = 05
          0x10, 0x05, 0x00, 0x04, 0x06},                                     // D: same vector and header
         {{3, 0, 0x2200, 1, 1, {5}}, {3, 0, 0x0004, 1, 1, {6}}}},
        {"relative address",
         {0x70, 0x06, 0x04, 0x01, 0x22, 0x00, 0x30, 0x06, 0x41, 0x00, 0x04, 0x09},
         {{4, 0, 0x2200, 1, 1, {}}, {4, 0, 0x2204, 1, 1, {9}}}},
        {"range with increment and count",
         {0x70, 0x08, 0x03, 0x10, 0x10, 0x02, 0x03, 0xAA},
         {{3, 0x10, 0x10, 2, 3, {0xAA}}}},
        {"four-byte range",
         {0x70, 0x10, 0x03, 0x32, 0, 1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 2},
         {{3, 0x30, 0x10000, 1, 2, {}}}},
        {"no address",
         {0x70, 0x06, 0x09, 0x03, 0x01, 0x02},
         {{9, 0, 0, 1, 1, {1, 2}}}},
        {"without D the previous message repeats",
         {0x70, 0x05, 0x03, 0x00, 0x07, 0x40, 0x03, 0x09},
         {{3, 0, 7, 1, 1, {}}, {9, 0, 7, 1, 1, {}}}},
        {"truncated second PDU ends the parse",
         {0x70, 0x05, 0x03, 0x00, 0x07, 0x70, 0x09, 0x03, 0x00},
         {{3, 0, 7, 1, 1, {}}}},
        {"zero length ends the parse", {0x70, 0x00, 0x03, 0x00, 0x07}, {}},
        {"L bit ends the parse", {0xF0, 0x05, 0x03, 0x00, 0x07}, {}},
        {"too short for V and H", {0x70, 0x03, 0x03}, {}},
        {"address cut short", {0x70, 0x05, 0x03, 0x02, 0x00}, {}},
        {"range cut short", {0x70, 0x06, 0x03, 0x11, 0x00, 0x01}, {}},
        {"nothing to inherit", {0x40, 0x03, 0x03}, {}},
        {"a lone byte", {0x70}, {}},
    };
    // In the header, bit 0x40 makes the address relative, so 0x0004 after 0x2200 gives 0x2204.
    // Range 0x10 reads an increment and a count after the address, each as wide as the address:
    // 0x10, 2, 3. Range 0x30 with size bits 2 gives four-byte fields. A length of zero, a length
    // past the block, or missing fields ends the parse, keeping the messages already read.
    DmpMember member(DeviceInfo());
    Open(member);
    for (const auto& c : cases)
    {
        member.received.clear();
        codes.clear();
        // Exactly the block's bytes on the heap, so a read past them shows.
        std::unique_ptr<std::uint8_t[]> exact(new std::uint8_t[c.block.size()]);
        std::copy(c.block.begin(), c.block.end(), exact.get());
        // Protocol 2 is DMP; association 0.
        member.HandleSessionData(2, exact.get(), c.block.size(), 0);
        EXPECT_EQ(member.received, c.expect) << c.name;
        FlushPendingEvents();
        // Each parsed message posts exactly one event, so a parse that stops early posts none for
        // the rest.
        EXPECT_EQ(codes.size(), c.expect.size()) << c.name << ": one event per message";
    }
    member.received.clear();
    // The same bytes under protocol 3 must yield nothing.
    member.HandleSessionData(3, cases[0].block.data(), cases[0].block.size(), 0);
    EXPECT_TRUE(member.received.empty()) << "other protocols are not DMP";
    local->RemoveComponent(&member);
}

TEST_F(DmpTest, MessagesFromTheDeviceBecomeEvents)
{
    DmpMember member(DeviceInfo());
    Open(member);
    // The second PDU inherits vector 3 and header 0 from the first, so both events report vector
    // 3, at 0xF0 and then at 0x04.
    DeliverFromDevice(ClientBlock(OUR_MID_THERE, 2, 0, {0x70, 0x07, 0x03, 0x01, 0x00, 0xF0, 0x01, //
                                                        0x30, 0x05, 0x00, 0x04, 0x02}));
    FlushPendingEvents();
    EXPECT_EQ(codes, (std::vector<int>{bxAcnEvent::DMP_MESSAGE, bxAcnEvent::DMP_MESSAGE}));
    EXPECT_EQ(vectors, (std::vector<int>{3, 3}));
    EXPECT_EQ(addresses, (std::vector<std::uint32_t>{0xF0, 0x04}));
    local->RemoveComponent(&member);
}

// The first two bytes are a big-endian length that counts themselves, and at most 58 text bytes
// are read: a length of 70 gives 58. The given size also bounds the read, and a zero byte ends it.
// A length below 2 gives empty text. Bytes that are not valid UTF-8 are read one at a time as an
// 8-bit code page, while valid sequences around them are kept. An overlong form and a lead byte at
// the end count as invalid. A character cut by the 58-byte area is dropped.
TEST(DmpDecodeString, ReadsAtMostItsAreaAndTheGivenBytes)
{
    struct Case
    {
        const char* name;
        Bytes data;
        wxString expect;
    } cases[] = {
        {"length 5", {0, 5, 'a', 'b', 'c'}, "abc"},
        {"length 70 gives 58", [] {
             Bytes b = {0, 70};
             b.resize(70, 'x');
             return b;
         }(), wxString('x', 58)},
        {"length below 2", {0, 1, 'a'}, ""},
        {"length 0", {0, 0, 'a'}, ""},
        {"length beyond the data", {0, 20, 'a', 'b'}, "ab"},
        {"zero byte ends it", {0, 6, 'a', 0, 'b', 'c'}, "a"},
        {"one byte only", {0}, ""},
        {"empty", {}, ""},
        {"8-bit code page", {0, 4, 0xE9, 0x80}, wxString::FromUTF8("\xC3\xA9\xE2\x82\xAC")},
        {"UTF-8", {0, 8, 'B', 0xC3, 0xBC, 'h', 'n', 'e'}, wxString::FromUTF8("B\xC3\xBChne")},
        {"a stray byte among UTF-8", {0, 8, 0xC3, 0xBC, 0xFC, 0xE2, 0x82, 0xAC},
         wxString::FromUTF8("\xC3\xBC\xC3\xBC\xE2\x82\xAC")},
        {"overlong form is not UTF-8", {0, 4, 0xC0, 0xAF}, wxString::FromUTF8("\xC3\x80\xC2\xAF")},
        {"lead byte at the end of the text", {0, 4, 'a', 0xC3}, wxString::FromUTF8("a\xC3\x83")},
        {"character cut by the 58-byte area", [] {
             Bytes b = {0, 70};
             b.resize(59, 'x');
             for (int i = 0; i < 6; ++i)
             {
                 b.push_back(0xC3);
                 b.push_back(0xBC);
             }
             return b;
         }(), wxString('x', 57)},
    };
    for (const auto& c : cases)
    {
        std::unique_ptr<std::uint8_t[]> exact(new std::uint8_t[c.data.size() + 1]);
        std::copy(c.data.begin(), c.data.end(), exact.get());
        EXPECT_EQ(DmpDecodeString(exact.get(), c.data.size()), c.expect) << c.name;
    }
    // A null pointer gives empty text, even with a non-zero size.
    EXPECT_EQ(DmpDecodeString(nullptr, 10), "");
}

TEST_F(DmpTest, MemberDeletedFromItsOwnNotificationStopsThere)
{
    // The application may delete a device's member when it reports or when
    // its session ends; the rest of the block and of the tick leave it be.
    class Deleting : public DmpMember
    {
    public:
        Deleting(bool onMessage, bool* deleted) : DmpMember(DeviceInfo()), m_OnMessage(onMessage), m_Deleted(deleted)
        {
        }
        // Sets the caller's flag so the loop can see that the object was destroyed.
        ~Deleting() override { *m_Deleted = true; }
        void OnDmpMessage(std::uint8_t vector, std::uint8_t range, std::uint32_t address, std::uint32_t increment,
                          std::uint32_t count, const std::uint8_t* data, std::uint16_t length) override
        {
            // Records the message first, then deletes itself while the block is still being
            // parsed.
            DmpMember::OnDmpMessage(vector, range, address, increment, count, data, length);
            if (m_OnMessage)
                delete this;
        }
        unsigned OnSessionStatus(int status) override
        {
            const unsigned delay = DmpMember::OnSessionStatus(status);
            // Deletes itself from inside the tick that finds the session lost.
            if (!m_OnMessage && status == -1)
                delete this;
            return delay;
        }

    private:
        bool m_OnMessage;
        bool* m_Deleted;
    };
    for (const bool onMessage : {false, true})
    {
        SCOPED_TRACE(onMessage ? "deleted by its first DMP message" : "deleted when lost, mid-tick");
        bool deleted = false;
        // Deletes itself from one of the callbacks, so nothing else frees it.
        auto* member = new Deleting(onMessage, &deleted);
        Open(*member);
        member->GetProperty(4); // waiting in the buffer
        if (onMessage)
            DeliverFromDevice(ClientBlock(OUR_MID_THERE, 2, 0, {0x70, 0x06, 0x03, 0x00, 0x04, 0x01, //
                                                                0x10, 0x04, 0x05, 0x02}));
        else
            Tick(300); // silent for its expiry
        ASSERT_TRUE(deleted);
        FlushPendingEvents();
        // At most one event may remain, and nothing may follow the deletion.
        EXPECT_LE(codes.size(), 1u) << "nothing is reported for a deleted member";
        // The deleted member is gone from the channel.
        EXPECT_TRUE(local->GetChannel()->GetMembers().empty());
        // Six more seconds pass, and whatever is sent or posted meanwhile is discarded before the
        // second round.
        Tick(60);
        sink.Take();
        codes.clear();
    }
}
