/*
 * Tests a local component with a locator by ticking it, collecting what it sends in a
 * RecordingSink, and feeding it reply datagrams built byte by byte from small PDU helpers. The
 * test subclass records each parsed reply and lets a test decide whether to accept it and which
 * member to attach. The fixture binds a handler that collects every COMPONENT_LOCATED event, and
 * each Reply flushes pending events so a test can check them straight away. Later tests add
 * members and drive joins and clock time, to check how replies affect rejoining and how often a
 * silent component is tried.
 */
#include "library/acn/acnlocalcomponentwithlocator.h"
#include "library/object/clock.h"
#include "tests/library/acn/acntestsupport.h"
#include "tests/library/acn/devicepackets.h"
#include "tests/support/eventrecorder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>

using namespace bxtest;

namespace
{

// Used both as the class the locator searches for and as the DCID carried in every reply built
// below.
constexpr const char* INTERCOM_CLASS = "A12BB1A1-AF48-4021-B4D0-C9AA3433223D";

// Exposes the reply hook so that each test can steer the decision made on a parsed reply.
class Locator : public bxAcnLocalComponentWithLocator
{
public:
    Locator(wxEvtHandler* events, bxDatagramSink* sink)
        : bxAcnLocalComponentWithLocator(events, 6035, nullptr, INTERCOM_CLASS, "", "", 1024, sink)
    {
    }
    // The reply is recorded before the decision, so a refused reply still shows up in 'replies'
    // but produces no event.
    bool OnLocatorReply(bxAcnEvent& event) override
    {
        replies.push_back(event.m_Info);
        if (associate)
            event.SetComponent(associate);
        return accept;
    }
    // Every reply passed to the hook, in arrival order, whether or not it was accepted.
    std::vector<bxAcnComponentInfo> replies;
    bool accept = true;
    // When set, the member attached to the event; it is left unset otherwise so events carry
    // whatever component the base chose.
    bxAcnRemoteComponentSdt* associate = nullptr;
};

class LocatorTest : public ::testing::Test
{
protected:
    // The handler is bound before any reply arrives; every event it sees must be
    // COMPONENT_LOCATED, and 'located' and 'components' stay index-aligned.
    void SetUp() override
    {
        locator = std::make_unique<Locator>(&events, &sink);
        events.Bind(bxEVT_ACN, [this](bxAcnEvent& e) {
            located.push_back(e.m_Info);
            components.push_back(e.GetComponent());
            EXPECT_EQ(e.GetCode(), bxAcnEvent::COMPONENT_LOCATED);
        });
    }
    // Delivers events still queued, while the handler and the vectors it writes to still exist.
    void TearDown() override { FlushPendingEvents(); }

    // A reply datagram with the given block after the root header.
    void Reply(const Bytes& block, const char* cid = DEVICE_CID, std::uint32_t from = DEVICE_ADDRESS)
    {
        std::uint8_t id[16];
        ParseUuid(cid, id);
        // The fixed preamble; the root PDU's length then sits at byte 16, as the search test reads
        // it.
        Bytes p = {0x00, 0x10, 0x00, 0x00, 'A', 'S', 'C', '-', 'E', '1', '.', '1', '7', 0, 0, 0};
        // Root length is 2 flag/length bytes, a 4-byte vector and a 16-byte CID (22) plus the
        // block; with a 22-byte DCID PDU and a 9-byte address PDU this gives 0x7000 | 53.
        Put16(p, 0x7000 | (22 + block.size()));
        Put32(p, 0xFF001234);
        PutCid(p, id);
        p.insert(p.end(), block.begin(), block.end());
        // Copied into a buffer of exactly the datagram's size, so no spare capacity lies past its
        // end as a vector's might.
        std::unique_ptr<std::uint8_t[]> exact(new std::uint8_t[p.size()]);
        std::copy(p.begin(), p.end(), exact.get());
        locator->ReceiveDatagram(exact.get(), p.size(), from, DEVICE_PORT);
        // Events may be queued rather than handled at once, so they are flushed before the caller
        // checks 'located'.
        FlushPendingEvents();
    }
    // A session PDU from the device, from its own address.
    void Deliver(const Bytes& pdu)
    {
        const Bytes packet = DevicePacket(pdu);
        locator->ReceiveDatagram(packet.data(), packet.size(), DEVICE_ADDRESS, DEVICE_PORT);
    }
    // Takes everything sent since the last Take and keeps only searches, so sends of other kinds
    // are dropped with them.
    std::vector<SentDatagram> Searches()
    {
        std::vector<SentDatagram> out;
        for (auto& d : sink.Take())
            if (d.RootVector() == 0xFF001234)
                out.push_back(d);
        return out;
    }

    RecordingSink sink;
    wxEvtHandler events;
    std::unique_ptr<Locator> locator;
    std::vector<bxAcnComponentInfo> located;
    std::vector<bxAcnRemoteComponentSdt*> components;
};

// Reply PDUs: the first gives vector and header, later ones inherit the
// vector (2) and give their header.
Bytes Pdu(std::uint8_t header, const Bytes& data, bool first = false, std::uint8_t vector = 2)
{
    Bytes pdu = {0, 0};
    if (first)
        pdu.push_back(vector);
    pdu.push_back(header);
    pdu.insert(pdu.end(), data.begin(), data.end());
    // The top 4 bits are flags, 0x7 when vector, header and data are present and 0x3 when the
    // vector is inherited; the length uses 12 bits, so its high nibble is ORed in. A first DCID
    // PDU is 2 + 1 + 1 + 16 = 20 bytes, giving 0x70 0x14.
    pdu[0] = static_cast<std::uint8_t>((first ? 0x70 : 0x30) | (pdu.size() >> 8));
    pdu[1] = static_cast<std::uint8_t>(pdu.size());
    return pdu;
}
// Passing false makes a DCID PDU that inherits its vector, as used when it is not the block's
// first PDU.
Bytes Dcid(bool first = true)
{
    std::uint8_t id[16];
    ParseUuid(INTERCOM_CLASS, id);
    return Pdu(1, Bytes(id, id + 16), first);
}
// Seven data bytes: the type, the port in 2 bytes and the address in 4; type 1 is the only one the
// replies count.
Bytes Address(std::uint32_t address, std::uint16_t port, std::uint8_t type = 1)
{
    Bytes d = {type};
    Put16(d, port);
    Put32(d, address);
    return Pdu(2, d);
}
// The text's length field counts its own two bytes, so "v1" is announced as 4.
Bytes Text(std::uint8_t header, const std::string& text)
{
    Bytes d;
    Put16(d, text.size() + 2);
    d.insert(d.end(), text.begin(), text.end());
    return Pdu(header, d);
}
// Blocks are plain concatenations; the first part must be a first PDU, since nothing precedes it
// to inherit from.
Bytes Join(std::initializer_list<Bytes> parts)
{
    Bytes out;
    for (const auto& p : parts)
        out.insert(out.end(), p.begin(), p.end());
    return out;
}

} // namespace

TEST_F(LocatorTest, SearchesAtOneSecondThenEveryFiveSeconds)
{
    // With 100 ms ticks the first search is due on the tenth tick, at 1000 ms.
    locator->AddLocatorUuid(INTERCOM_CLASS);
    for (int i = 0; i < 9; ++i)
        locator->Tick(100);
    EXPECT_TRUE(Searches().empty());
    locator->Tick(100);
    auto sent = Searches();
    ASSERT_EQ(sent.size(), 1u) << "the tenth tick";
    // 16 bytes of preamble plus a root PDU of 42 (22 of root header and a 20-byte search PDU)
    // gives 58.
    EXPECT_EQ(sent[0].bytes.size(), 58u);
    EXPECT_EQ(sent[0].address, 0xEFFFFFFDu);
    EXPECT_EQ(sent[0].port, 5568);
    EXPECT_EQ(sent[0].U16At(16), 0x7000 + 42);
    // The search PDU starts at byte 38, after the 16-byte preamble and the 22-byte root header.
    Bytes pdu(sent[0].bytes.begin() + 38, sent[0].bytes.end());
    std::uint8_t id[16];
    ParseUuid(INTERCOM_CLASS, id);
    Bytes expect = {0x70, 0x14, 0x01, 0x01};
    expect.insert(expect.end(), id, id + 16);
    EXPECT_EQ(pdu, expect);
    EXPECT_TRUE(std::equal(id, id + 16, sent[0].bytes.begin() + 38 + 4));

    // Forty-nine more ticks make 4900 ms with no search; the fiftieth reaches 5000 ms.
    for (int i = 0; i < 49; ++i)
        locator->Tick(100);
    EXPECT_TRUE(Searches().empty());
    locator->Tick(100);
    EXPECT_EQ(Searches().size(), 1u) << "5000 ms later";
}

TEST_F(LocatorTest, OneSearchPerUuidInSlotOrderAndAFifthIsIgnored)
{
    const char* uuids[] = {"00000000-0000-0000-0000-000000000001", "00000000-0000-0000-0000-000000000002",
                           "00000000-0000-0000-0000-000000000003", "00000000-0000-0000-0000-000000000004",
                           "00000000-0000-0000-0000-000000000005"};
    for (const char* u : uuids)
        locator->AddLocatorUuid(u);
    // Only four slots exist; the fifth UUID is dropped rather than replacing one.
    EXPECT_EQ(locator->GetUuidCount(), 4);
    locator->Tick(1000);
    const auto sent = Searches();
    ASSERT_EQ(sent.size(), 4u);
    // Each UUID ends in its slot number, so the last byte of each search shows the order 1 to 4.
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(sent[i].bytes.back(), i + 1) << "slot " << i;
}

TEST_F(LocatorTest, RepliesAreTakenWholeOrNotAtAll)
{
    struct Case
    {
        const char* name;
        Bytes block;
        bool event;
        std::vector<std::uint32_t> addresses;
        std::uint16_t port;
    } cases[] = {
        {"zero address not counted, port of the last",
         Join({Dcid(), Address(0, 1111), Address(0xC0A80114, 5569)}), true, {0xC0A80114}, 5569},
        {"port from the last address PDU even when zero address",
         Join({Dcid(), Address(0xC0A80114, 5569), Address(0, 1111)}), true, {0xC0A80114}, 1111},
        {"only a DCID", Dcid(), false, {}, 0},
        {"other address types ignored", Join({Dcid(), Address(0xC0A80114, 5569, 2)}), false, {}, 0},
        {"truncated last PDU",
         [] {
             // Text(3, "v1") is 7 bytes, 2 of flags/length, 1 of header and 4 of data, so b[size -
             // 7] is its first byte.
             Bytes b = Join({Dcid(), Address(0xC0A80114, 5569), Text(3, "v1")});
             b[b.size() - 7] = 0x30;
             // With flags 0x3 the length reads 0x020 = 32 while only 7 bytes remain, and the whole
             // reply is dropped, not just that PDU.
             b[b.size() - 6] = 0x20; // announces more than remains
             return b;
         }(),
         false, {}, 0},
        {"address data too short",
         Join({Dcid(), Address(0xC0A80114, 5569), Pdu(2, {1, 0x15, 0xC1})}), false, {}, 0},
        {"DCID too short", Join({Pdu(1, {1, 2, 3}, true), Address(0xC0A80114, 5569)}), false, {}, 0},
        {"text longer than its PDU",
         Join({Dcid(), Address(0xC0A80114, 5569), Pdu(4, {0, 40, 'a'})}), false, {}, 0},
        {"L bit", [] {
             Bytes b = Join({Dcid(), Address(0xC0A80114, 5569)});
             // Setting the top flag bit makes the length field 20 bits long, which these replies
             // do not accept.
             b[0] |= 0x80;
             return b;
         }(), false, {}, 0},
        {"first PDU inherits nothing", Address(0xC0A80114, 5569), false, {}, 0},
        {"other vectors are skipped",
         Join({Pdu(2, {1, 0x15, 0xC1, 0x0A, 0, 0, 1}, true, 7), Pdu(2, {1, 0x15, 0xC1, 0x0A, 0, 0, 2}, true)}),
         true, {0x0A000002}, 0x15C1},
    };
    // A single fixture is reused for every case, so 'located' is cleared first; each reply comes
    // from the same CID and refreshes the same component.
    for (const auto& c : cases)
    {
        located.clear();
        Reply(c.block);
        ASSERT_EQ(located.size(), c.event ? 1u : 0u) << c.name;
        if (!c.event)
            continue;
        const auto& info = located[0];
        EXPECT_EQ(std::vector<std::uint32_t>(info.m_Addresses, info.m_Addresses + info.m_AddressCount), c.addresses)
            << c.name;
        EXPECT_EQ(info.m_Port, c.port) << c.name;
    }
}

TEST_F(LocatorTest, ReplyFieldsAndAtMostTenAddresses)
{
    Bytes block = Join({Dcid(), Text(3, "2.04"), Text(4, "Beltpack 7")});
    // Twelve address PDUs follow the texts; only the first ten are kept.
    for (std::uint32_t i = 1; i <= 12; ++i)
    {
        const Bytes a = Address(0x0A000000 + i, 5569);
        block.insert(block.end(), a.begin(), a.end());
    }
    Reply(block);
    ASSERT_EQ(located.size(), 1u);
    const auto& info = located[0];
    EXPECT_EQ(info.m_AddressCount, 10);
    // The tenth kept address comes from i = 10, that is 0x0A000000 + 10.
    EXPECT_EQ(info.m_Addresses[9], 0x0A00000Au);
    // Header 3 fills the second text and header 4 the first, whatever order they arrive in.
    EXPECT_EQ(info.m_SecondText, "2.04");
    EXPECT_EQ(info.m_FirstText, "Beltpack 7");
    std::uint8_t cid[16], dcid[16];
    ParseUuid(DEVICE_CID, cid);
    ParseUuid(INTERCOM_CLASS, dcid);
    EXPECT_TRUE(info.IsCid(cid));
    EXPECT_TRUE(std::equal(dcid, dcid + 16, info.m_Dcid));
}

TEST_F(LocatorTest, TheDerivedClassDecidesAndAssociates)
{
    const Bytes reply = Join({Dcid(), Address(0xC0A80114, 5569)});
    locator->accept = false;
    Reply(reply);
    EXPECT_EQ(locator->replies.size(), 1u);
    EXPECT_TRUE(located.empty()) << "false drops the event";

    // Declared on the stack, so it is removed from the locator before it goes out of scope.
    RecordingMember member(DeviceInfo());
    locator->accept = true;
    locator->associate = &member;
    Reply(reply);
    ASSERT_EQ(components.size(), 1u);
    EXPECT_EQ(components[0], &member);

    // Session traffic still reaches the base layer.
    locator->AddComponent(&member);
    EXPECT_EQ(locator->GetChannel()->GetMembers().size(), 1u);
    locator->RemoveComponent(&member);
}

TEST_F(LocatorTest, AFloodOfNewComponentsIsBounded)
{
    locator->SetLocatedLimit(3);
    const Bytes reply = Join({Dcid(), Address(0xC0A80114, 5569)});
    const char* cids[] = {"00000000-0000-0000-0000-0000000000A1", "00000000-0000-0000-0000-0000000000A2",
                          "00000000-0000-0000-0000-0000000000A3", "00000000-0000-0000-0000-0000000000A4",
                          "00000000-0000-0000-0000-0000000000A5"};
    for (const char* cid : cids)
        Reply(reply, cid);
    EXPECT_EQ(located.size(), 3u);
    EXPECT_EQ(locator->GetLocatedCount(), 3u);
    // cids[1] was admitted, so its reply raises an event even with the limit reached.
    Reply(reply, cids[1]);
    EXPECT_EQ(located.size(), 4u) << "a known component still refreshes";
    std::uint8_t forget[16];
    ParseUuid(cids[0], forget);
    // Freeing A1's place lets A5, refused earlier, in, while the count stays at the limit of 3.
    locator->ForgetLocated(forget);
    Reply(reply, cids[4]);
    EXPECT_EQ(located.size(), 5u) << "a forgotten one frees a place";
    EXPECT_EQ(locator->GetLocatedCount(), 3u);
}

TEST_F(LocatorTest, AsManyComponentsAsTheProgramKeepsDevicesAreReported)
{
    // The program keeps up to 3000 devices; the bound on located components
    // must not stop short of that, only beyond it.
    const Bytes reply = Join({Dcid(), Address(0xC0A80114, 5569)});
    char cid[40];
    for (unsigned i = 1; i <= 3001; ++i)
    {
        // The CIDs end in 1 to 3001 in hexadecimal; the 3001st is refused, since the bound is
        // 3000.
        std::snprintf(cid, sizeof cid, "00000000-0000-0000-0000-%012X", i);
        Reply(reply, cid);
    }
    EXPECT_EQ(located.size(), 3000u);
    EXPECT_EQ(locator->GetLocatedCount(), 3000u);
    // 3000 was the last one admitted, so its repeat reply must still raise an event.
    std::snprintf(cid, sizeof cid, "00000000-0000-0000-0000-%012X", 3000u);
    Reply(reply, cid);
    EXPECT_EQ(located.size(), 3001u) << "the last one admitted still refreshes";
}

// A member waiting a minute between joins answers a search again. A device
// that has had a session is back: from its own address it is joined at once
// and its failed joins are forgotten. A reply from elsewhere that names it
// changes nothing, and neither does one from a component that never joined:
// it keeps its count and its wait.
TEST_F(LocatorTest, AReplyFromAMemberWaitingToRejoinJoinsItAtOnce)
{
    struct Case
    {
        const char* what;
        bool hadSession;
        std::uint32_t from;
        bool joinedAtOnce;
    };
    const Case cases[] = {
        {"a device back, from its own address", true, DEVICE_ADDRESS, true},
        {"a device back, from another address", true, DEVICE_ADDRESS + 7, false},
        {"never joined, from its own address", false, DEVICE_ADDRESS, false},
    };
    // The reply gives the device's own address, so only the datagram's source address differs
    // between the first two cases.
    const Bytes reply = Join({Dcid(), Address(DEVICE_ADDRESS, 5568)});
    const std::uint8_t* ownCid = locator->GetOwnInfo().m_Cid;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        RecordingMember member(DeviceInfo());
        locator->AddComponent(&member);
        if (c.hadSession)
        {
            locator->Tick(100); // JOIN
            for (const Bytes& pdu : DeviceJoinsBack(ownCid, member.GetMid(), 2))
                Deliver(pdu);
            ASSERT_EQ(member.GetStatus(), bxAcnRemoteComponentSdt::CONNECTED);
        }
        // Silent from now on, until a failed join waits the longest between
        // joins.
        for (int tick = 0; tick < 3000 && member.GetFailedJoins() < 6; ++tick)
            locator->Tick(100);
        // Six failed joins in a row reach the longest wait between joins, by the doubling that
        // RejoinDelay shows for 5000 ms asked.
        ASSERT_GE(member.GetFailedJoins(), 6u);
        ASSERT_EQ(member.HasEverConnected(), c.hadSession);
        // Into the wait before its next join.
        for (int tick = 0; tick < 20; ++tick)
            locator->Tick(100);
        // Drops everything sent so far, so the loop below sees only what follows the reply.
        sink.Take();
        Reply(reply, DEVICE_CID, c.from);
        int joinedAfter = -1;
        // Records the first tick after the reply that sends a datagram of SDT vector 4; it stays
        // -1 if none is sent within 5000 ms.
        for (int tick = 1; tick <= 50 && joinedAfter < 0; ++tick)
        {
            locator->Tick(100);
            for (const auto& d : sink.Take())
                if (d.SdtVector() == 4 && joinedAfter < 0)
                    joinedAfter = tick;
        }
        if (c.joinedAtOnce)
        {
            EXPECT_GE(joinedAfter, 1);
            EXPECT_LE(joinedAfter, 2);
            EXPECT_EQ(member.GetFailedJoins(), 0u);
        }
        else
        {
            EXPECT_EQ(joinedAfter, -1) << "joined after " << joinedAfter << " ticks";
            EXPECT_GE(member.GetFailedJoins(), 6u);
        }
        // Each case makes its own member on the stack, so it is removed and its sends are dropped
        // before the next case.
        locator->RemoveComponent(&member);
        sink.Take();
    }
}

// A component that answers every search from its own address but never
// answers a JOIN is tried less and less often: its failed joins add up past
// three (where the program gives its row up) and what is sent to it falls
// off over the minutes, however often it answers the searches.
TEST_F(LocatorTest, AComponentThatAnswersSearchesButNeverJoinsIsTriedLessAndLess)
{
    bxManualClock clock;
    // Restores the previous clock when the test leaves, including an early return from a failed
    // ASSERT.
    struct ClockScope
    {
        bxClock* previous;
        ~ClockScope() { bxSetClock(previous); }
    } scope{bxSetClock(&clock)};

    locator->AddLocatorUuid(INTERCOM_CLASS);
    RecordingMember member(DeviceInfo());
    locator->AddComponent(&member);
    const Bytes reply = Join({Dcid(), Address(DEVICE_ADDRESS, 5568)});
    constexpr int TICKS_PER_MINUTE = 600;
    constexpr int MINUTES = 6;
    std::vector<int> toItPerMinute(MINUTES, 0);
    std::vector<unsigned> failedJoinsWhenLost;
    int searches = 0;
    for (int tick = 0; tick < MINUTES * TICKS_PER_MINUTE; ++tick)
    {
        clock.Advance(100);
        // Only statuses recorded during this tick are looked at, so the failed-join count is taken
        // at the moment each -1 is recorded.
        const std::size_t statusesBefore = member.statuses.size();
        locator->Tick(100);
        for (std::size_t i = statusesBefore; i < member.statuses.size(); ++i)
            if (member.statuses[i] == -1)
                failedJoinsWhenLost.push_back(member.GetFailedJoins());
        bool searched = false;
        for (const auto& d : sink.Take())
        {
            if (d.RootVector() == 0xFF001234)
                searched = true;
            // Searches go to the multicast address, so only datagrams addressed to the device
            // count toward each minute's total.
            if (d.address == DEVICE_ADDRESS)
                ++toItPerMinute[static_cast<std::size_t>(tick / TICKS_PER_MINUTE)];
        }
        // It answers every search at once, from the address it gives.
        if (searched)
        {
            ++searches;
            Reply(reply, DEVICE_CID, DEVICE_ADDRESS);
        }
    }
    std::string perMinute;
    for (int n : toItPerMinute)
        perMinute += std::to_string(n) + " ";
    SCOPED_TRACE("datagrams to it per minute: " + perMinute);
    // Six minutes with a search every 5000 ms give 72; one fewer is allowed because the first
    // search comes only after 1000 ms.
    EXPECT_GE(searches, MINUTES * 60 / 5 - 1) << "it answered every search";
    EXPECT_FALSE(member.HasEverConnected());
    // The program drops the row of a component that never joined once its
    // failed joins reach three, when the loss is told.
    ASSERT_FALSE(failedJoinsWhenLost.empty());
    EXPECT_GE(*std::max_element(failedJoinsWhenLost.begin(), failedJoinsWhenLost.end()), 3u);
    EXPECT_GE(member.GetFailedJoins(), 3u) << "its count is not forgiven at the searches";
    // Three JOINs a try: after the first minute at most one try a minute
    // (the longest wait) plus one at a minute's edge.
    for (int minute = 2; minute < MINUTES; ++minute)
        EXPECT_LE(toItPerMinute[static_cast<std::size_t>(minute)], 6) << "minute " << minute + 1;
    // The last minute must carry under a third of the first minute's datagrams to the device.
    EXPECT_LT(toItPerMinute.back() * 3, toItPerMinute.front());
    locator->RemoveComponent(&member);
}
