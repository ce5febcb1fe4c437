#include "library/acn/acnlocalcomponent.h"
#include "tests/library/acn/acntestsupport.h"
#include "tests/library/acn/devicepackets.h"
#include "tests/library/acn/sdtpeer.h"
#include "library/object/clock.h"
#include "tests/support/eventrecorder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <random>
#include <set>

using namespace bxtest;
using Status = bxAcnRemoteComponentSdt::Status;

namespace
{
// The pace of repairs: one wrapper every RESEND_SPACING_MS, at most
// RESEND_BURST back to back; so at most this many in a 100 ms tick. The
// repair of a member catching up goes out REPAIR_PASSES times over.
constexpr std::int64_t RESEND_SPACING_MS = 1;
constexpr std::size_t RESEND_BURST = 4;
constexpr std::size_t MOST_RESENT_PER_TICK = 100 / RESEND_SPACING_MS + RESEND_BURST;
constexpr std::size_t REPAIR_PASSES = 3;


constexpr std::uint16_t DEVICE_CHANNEL = 7;
constexpr std::uint16_t OUR_MID_THERE = 3;

class SdtTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        local = MakeComponent(sink, &events);
        events.Bind(bxEVT_ACN, [this](bxAcnEvent& e) {
            codes.push_back(e.GetCode());
            components.push_back(e.GetComponent());
        });
        ownCid = local->GetOwnInfo().m_Cid;
    }
    void TearDown() override { FlushPendingEvents(); }

    void Tick(int n = 1)
    {
        for (int i = 0; i < n; ++i)
            local->Tick(100);
    }
    // One 100 ms tick on the manual clock, the resend timer firing on time
    // in the milliseconds up to the next one; hook runs at each of them
    // (a NAK delivered there lands while resends are being paced). Returns
    // the longest a single call held the thread: a pause moves the clock.
    std::int64_t PacedTick(bxManualClock& clock, const std::function<void(int)>& hook = nullptr)
    {
        std::int64_t held = 0;
        const std::int64_t start = clock.MonotonicMs();
        std::int64_t before = start;
        Tick();
        held = clock.MonotonicMs() - before;
        for (int ms = 1; clock.MonotonicMs() - start < 100; ++ms)
        {
            clock.Advance(1);
            if (clock.MonotonicMs() - start >= 100)
                break;
            if (hook)
                hook(ms);
            before = clock.MonotonicMs();
            local->ServeResends();
            held = std::max(held, clock.MonotonicMs() - before);
        }
        return held;
    }
    // Sends the member 'count' reliable wrappers, each with a well-formed
    // DMP read, and forgets what went out; returns the newest one's number.
    std::uint32_t SendReads(const bxAcnRemoteComponentSdt& member, unsigned count)
    {
        bxAcnSdtOutboundChannel* channel = local->GetChannel();
        const std::uint8_t getProperty[] = {0x70, 0x05, 0x01, 0x00, 0x04};
        for (unsigned i = 0; i < count; ++i)
        {
            EXPECT_TRUE(channel->SendWrappedData(2, member.GetMid(), 0, getProperty, sizeof getProperty, true));
            channel->PurgeCurrentBuffer();
        }
        sink.Take();
        return channel->GetReliableSeq();
    }
    void Deliver(const Bytes& pdu, const char* cid = DEVICE_CID, std::uint32_t from = DEVICE_ADDRESS)
    {
        const Bytes packet = DevicePacket(pdu, cid);
        local->ReceiveDatagram(packet.data(), packet.size(), from, DEVICE_PORT);
    }
    // Takes the member through the whole join by hand; the device announces
    // T and R as its last sequence numbers.
    void Connect(bxAcnRemoteComponentSdt& member, std::uint32_t total = 5000, std::uint32_t reliable = 700,
                 std::uint8_t expiry = 2, const char* cid = DEVICE_CID, std::uint32_t from = DEVICE_ADDRESS)
    {
        if (!local->GetChannel()->HasMember(&member))
        {
            local->AddComponent(&member);
            Tick(); // the first JOIN
        }
        ASSERT_EQ(member.GetStatus(), Status::JOIN_SEND);
        Deliver(JoinAcceptPdu(ownCid, 1, member.GetMid(), 101, DEVICE_CHANNEL), cid, from);
        Deliver(JoinPdu(ownCid, OUR_MID_THERE, DEVICE_CHANNEL, 1, total, reliable, expiry), cid, from);
        WrapperFields w;
        w.total = total + 1;
        w.reliableSeq = reliable;
        w.oldest = reliable + 1;
        Deliver(WrapperPdu(w, ClientBlock(OUR_MID_THERE, 1, 1, SdtMessage(14, true, 101))), cid, from);
        ASSERT_EQ(member.GetStatus(), Status::CONNECTED);
        local->GetChannel()->PurgeCurrentBuffer(); // the first ACK
        sink.Take();
    }
    std::vector<SentDatagram> OfVector(const std::vector<SentDatagram>& list, std::uint8_t vector)
    {
        std::vector<SentDatagram> out;
        for (const auto& d : list)
            if (d.SdtVector() == vector)
                out.push_back(d);
        return out;
    }
    // SDT messages of the given vector in the stack's wrappers.
    std::vector<SentBlock> Messages(const std::vector<SentDatagram>& list, std::uint8_t vector)
    {
        std::vector<SentBlock> out;
        for (const auto& d : list)
            if (IsWrapper(d))
                for (const auto& b : Blocks(d))
                    if (b.protocol == 1 && b.MessageVector() == vector)
                        out.push_back(b);
        return out;
    }

    RecordingSink sink;
    CountingSleeper sleeper;
    wxEvtHandler events;
    std::vector<int> codes;
    std::vector<bxAcnRemoteComponentSdt*> components;
    std::unique_ptr<bxAcnLocalComponent> local;
    const std::uint8_t* ownCid = nullptr;
};

} // namespace

TEST_F(SdtTest, JoinHasExactlyTheTableBytes)
{
    RecordingMember member(DeviceInfo());
    EXPECT_EQ(local->AddComponent(&member), 1);
    Tick();
    const auto joins = OfVector(sink.sent, 4);
    ASSERT_EQ(joins.size(), 1u);
    const Bytes expected = {
        0x00, 0x10, 0x00, 0x00, 'A', 'S', 'C', '-', 'E', '1', '.', '1', '7', 0, 0, 0, // preamble
        0x70, 0x41, 0x00, 0x00, 0x00, 0x01,                                             // root PDU, SDT
        0x8D, 0x60, 0x53, 0x2E, 0x3B, 0x9B, 0x4D, 0x97, 0xB8, 0xDE, 0x7D, 0x96, 0x82, 0x30, 0xC5, 0xBB,
        0x70, 0x2B, 0x04,                                                                // JOIN
        0x11, 0x11, 0x11, 0x11, 0x22, 0x22, 0x33, 0x33, 0x44, 0x44, 0x55, 0x55, 0x55, 0x55, 0x55, 0x55,
        0x00, 0x01,             // MID
        0x00, 0x01,             // channel
        0x00, 0x00,             // reciprocal channel, none yet
        0x00, 0x00, 0x03, 0xE9, // total sequence 1001: the heartbeat started this tick leaves after the JOIN
        0x00, 0x00, 0x00, 0x65, // reliable sequence 101
        0x00, 0x0A, 0x00,       // address type, expiry 10 s, NAK flags
        0x00, 0x02, 0x00, 0x32, 0x00, 0x14, 0xFF};
    EXPECT_EQ(joins[0].bytes, expected);
    EXPECT_EQ(joins[0].address, DEVICE_ADDRESS);
    EXPECT_EQ(joins[0].port, DEVICE_PORT);
}

TEST_F(SdtTest, SilentDeviceIsLostLeftAndRejoinedWithANewMid)
{
    RecordingMember member(DeviceInfo(), local.get());
    ASSERT_EQ(local->AddComponent(&member), 1);
    std::vector<int> joinTicks;
    for (int tick = 1; tick <= 4; ++tick)
    {
        Tick();
        const auto sent = sink.Take();
        if (!OfVector(sent, 4).empty())
            joinTicks.push_back(tick);
        // Never in session: it is told nothing when it is dropped.
        EXPECT_TRUE(Messages(sent, 7).empty()) << "LEAVE at tick " << tick;
        EXPECT_TRUE(OfVector(sent, 8).empty()) << "LEAVING at tick " << tick;
    }
    EXPECT_EQ(joinTicks, (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(member.statuses, std::vector<int>{-1});
    EXPECT_EQ(member.GetStatus(), Status::JOIN_SEND) << "added again at once";
    EXPECT_EQ(member.GetMid(), 2);
    FlushPendingEvents();
    EXPECT_EQ(codes, std::vector<int>{bxAcnEvent::SESSION_LOST});
    ASSERT_EQ(components.size(), 1u);
    EXPECT_EQ(components[0], &member);

    // The next JOIN goes out 5000 ms after the removal.
    int firstJoin = 0;
    for (int tick = 5; tick <= 60 && !firstJoin; ++tick)
    {
        Tick();
        const auto joins = OfVector(sink.Take(), 4);
        if (!joins.empty())
        {
            firstJoin = tick;
            EXPECT_EQ(joins[0].U16At(38 + 19), 2) << "the JOIN carries the new MID";
        }
    }
    EXPECT_EQ(firstJoin, 54);
    local->RemoveComponent(&member);
}

TEST_F(SdtTest, FullJoinWithATestPeer)
{
    SdtTestPeer::Config config;
    ParseUuid(DEVICE_CID, config.cid);
    config.address = DEVICE_ADDRESS;
    config.port = DEVICE_PORT;
    std::vector<Bytes> toStack;
    SdtTestPeer peer(config, [&](std::uint32_t, std::uint16_t, const Bytes& b) { toStack.push_back(b); });
    RecordingMember member(DeviceInfo(), local.get());
    member.connectOnUp = true;
    local->AddComponent(&member);

    std::vector<Status> seen = {member.GetStatus()};
    auto note = [&] {
        if (member.GetStatus() != seen.back())
            seen.push_back(member.GetStatus());
    };
    auto pump = [&] {
        for (int round = 0; round < 20 && (!sink.sent.empty() || !toStack.empty()); ++round)
        {
            for (const auto& d : sink.Take())
                peer.Receive(d.bytes.data(), d.bytes.size(), 0x0A000001, 40000);
            std::vector<Bytes> batch;
            batch.swap(toStack);
            for (const Bytes& b : batch)
            {
                local->ReceiveDatagram(b.data(), b.size(), DEVICE_ADDRESS, DEVICE_PORT);
                note();
            }
        }
    };
    for (int tick = 0; tick < 40 && member.protocolStatuses.empty(); ++tick)
    {
        Tick();
        note();
        peer.Tick(100);
        pump();
    }
    EXPECT_EQ(seen, (std::vector<Status>{Status::JOIN_SEND, Status::JOIN_ACCEPT_RECEIVED, Status::WAIT_FIRST_ACK,
                                         Status::CONNECTED}));
    EXPECT_TRUE(peer.joinedByLeader);
    EXPECT_GE(peer.joinAcceptsReceived, 1) << "the stack accepted the reciprocal JOIN";
    EXPECT_TRUE(peer.ourJoinAccepted);
    EXPECT_EQ(member.statuses, std::vector<int>{1});
    EXPECT_EQ(member.GetOwnMid(), config.leaderMid);
    EXPECT_EQ(member.GetInboundChannelNumber(), config.channel);
    ASSERT_TRUE(peer.connectAccepted);
    EXPECT_EQ(member.protocolStatuses, (std::vector<std::pair<std::uint32_t, int>>{{2, 1}}));
    EXPECT_EQ(member.GetConnectedProtocol(), 2u);
    EXPECT_EQ(peer.malformed, 0);

    // A few seconds of quiet session: heartbeats and acknowledgements only.
    for (int tick = 0; tick < 50; ++tick)
    {
        Tick();
        peer.Tick(100);
        pump();
    }
    EXPECT_EQ(member.GetStatus(), Status::CONNECTED);
    EXPECT_EQ(peer.leaderSilenceBreaches, 0);

    local->RemoveComponent(&member);
    pump();
    EXPECT_EQ(peer.disconnectReceived, 1);
    EXPECT_EQ(peer.leaveReceived, 1);
    EXPECT_EQ(peer.leavingReceived, 1);
    EXPECT_EQ(member.protocolStatuses.back(), (std::pair<std::uint32_t, int>{2, 0}));
    EXPECT_TRUE(member.IsIdle());
    EXPECT_FALSE(local->GetChannel()->HasMember(&member));
}

TEST_F(SdtTest, SequenceCheckTable)
{
    struct Case
    {
        const char* what;
        std::uint32_t T, R;                       // the member's last numbers
        std::uint32_t total, reliableSeq, oldest; // the wrapper's
        bool reliable;
        bool accepted;
        bool nak;
        bool lost;
    };
    const Case cases[] = {
        {"next", 5000, 700, 5001, 700, 701, false, true, false, false},
        {"same total: duplicate", 5000, 700, 5000, 700, 701, false, false, false, false},
        {"older total: duplicate", 5000, 700, 4990, 700, 701, false, false, false, false},
        {"only unreliable wrappers missed", 5000, 700, 5003, 700, 701, false, true, false, false},
        {"next reliable after a gap", 5000, 700, 5003, 701, 690, true, true, false, false},
        {"unreliable after a gap that hid a reliable one", 5000, 700, 5003, 701, 701, false, false, true, false},
        {"reliable missed, still held", 5000, 700, 5003, 702, 701, true, false, true, false},
        {"reliable missed, no longer held", 5000, 700, 5003, 702, 702, true, false, false, true},
        {"total wraps", 0xFFFFFFFF, 700, 0, 700, 701, false, true, false, false},
        {"before the wrap is a duplicate", 5, 700, 0xFFFFFFFF, 700, 701, false, false, false, false},
        {"reliable wraps", 9, 0xFFFFFFFF, 12, 0, 0, true, true, false, false},
        {"gap across the reliable wrap, held", 9, 0xFFFFFFFF, 12, 1, 0, true, false, true, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Each case gets a fresh member in a fresh session.
        sink.Take();
        RecordingMember member(DeviceInfo());
        Connect(member, c.T - 1, c.R, 30);
        // Connect's own wrapper was T; now the case's.
        ASSERT_EQ(member.GetLastTotalSeq(), c.T);
        WrapperFields w;
        w.reliable = c.reliable;
        w.total = c.total;
        w.reliableSeq = c.reliableSeq;
        w.oldest = c.oldest;
        Deliver(WrapperPdu(w, ClientBlock(OUR_MID_THERE, 2, 0, {0xAB})));
        EXPECT_EQ(member.sessionData.size(), c.accepted ? 1u : 0u);
        EXPECT_EQ(member.GetLastTotalSeq(), c.accepted ? c.total : c.T);
        const auto naks = OfVector(sink.Take(), 15);
        ASSERT_EQ(naks.size(), c.nak ? 1u : 0u);
        if (c.nak)
        {
            EXPECT_EQ(naks[0].U32At(38 + 27), c.R + 1) << "first missed";
            EXPECT_EQ(naks[0].U32At(38 + 31), c.reliableSeq) << "last missed";
        }
        EXPECT_EQ(member.GetStatus() == Status::LOST, c.lost);
        local->RemoveComponent(&member);
    }
}

TEST_F(SdtTest, HeartbeatAsksEveryMemberToAcknowledgeEveryTwoSeconds)
{
    // Without members the channel is silent.
    Tick(30);
    EXPECT_TRUE(sink.Take().empty());

    RecordingMember member(DeviceInfo());
    Connect(member, 5000, 700, 255);
    std::vector<int> askingTicks;
    for (int tick = 1; tick <= 60; ++tick)
    {
        Tick();
        for (const auto& d : sink.Take())
        {
            if (!IsWrapper(d))
                continue;
            const std::uint16_t first = d.U16At(55), last = d.U16At(57);
            if (first == 1 && last == 0xFFF0)
                askingTicks.push_back(tick);
            else
                EXPECT_TRUE(first == 0xFFFF && last == 0xFFFF);
        }
    }
    ASSERT_GE(askingTicks.size(), 3u);
    for (std::size_t i = 1; i < askingTicks.size(); ++i)
        EXPECT_EQ(askingTicks[i] - askingTicks[i - 1], 20);
    local->RemoveComponent(&member);
}

TEST_F(SdtTest, AckRulesForReceivedWrappers)
{
    struct Case
    {
        const char* what;
        std::uint32_t total, reliableSeq;
        bool reliable;
        std::uint16_t firstMak, lastMak;
        bool ack;
    };
    // The member's last numbers are T = 5000, R = 700; our MID there is 3.
    const Case cases[] = {
        {"asked, accepted", 5001, 700, false, 1, 0xFFF0, true},
        {"asked exactly", 5001, 700, false, 3, 3, true},
        {"range below our MID", 5001, 700, false, 1, 2, false},
        {"not asked", 5001, 700, false, 4, 10, false},
        {"nobody asked", 5001, 700, false, 0xFFFF, 0xFFFF, false},
        {"asked, duplicate", 5000, 700, false, 1, 0xFFF0, true},
        {"asked, but a gap to ask for first", 5005, 703, true, 1, 0xFFF0, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        sink.Take();
        RecordingMember member(DeviceInfo());
        Connect(member, 4999, 700, 30);
        WrapperFields w;
        w.reliable = c.reliable;
        w.total = c.total;
        w.reliableSeq = c.reliableSeq;
        w.oldest = 690;
        w.firstMak = c.firstMak;
        w.lastMak = c.lastMak;
        Deliver(WrapperPdu(w));
        Tick();
        const auto acks = Messages(sink.Take(), 14);
        ASSERT_EQ(acks.size(), c.ack ? 1u : 0u);
        if (c.ack)
        {
            EXPECT_EQ(acks[0].mid, member.GetMid()) << "to the member's MID in our channel";
            EXPECT_EQ(acks[0].association, DEVICE_CHANNEL);
            EXPECT_EQ(acks[0].MessageValue(), 700u);
        }
        local->RemoveComponent(&member);
    }
}

TEST_F(SdtTest, NakIsServedByteIdenticallyFromTheRing)
{
    bxManualClock clock;
    ScopedClock useClock(&clock);
    RecordingMember member(DeviceInfo());
    Connect(member, 5000, 700, 255);
    std::vector<SentDatagram> reliables;
    for (std::uint8_t i = 0; i < 5; ++i)
    {
        const Bytes data(20 + i, i);
        ASSERT_TRUE(member.SendSessionData(2, 0, data.data(), data.size(), true));
        Tick();
        for (const auto& d : sink.Take())
            if (d.SdtVector() == 1)
                reliables.push_back(d);
    }
    ASSERT_EQ(reliables.size(), 5u);
    const std::uint32_t firstSeq = reliables[0].U32At(47);
    for (std::size_t i = 0; i < reliables.size(); ++i)
        ASSERT_EQ(reliables[i].U32At(47), firstSeq + i);

    auto resent = [&](const std::vector<SentDatagram>& sent) {
        std::vector<int> which;
        for (const auto& d : sent)
            for (std::size_t i = 0; i < reliables.size(); ++i)
                if (d.bytes == reliables[i].bytes)
                    which.push_back(static_cast<int>(i));
        return which;
    };

    std::vector<std::int64_t> sentAt;
    sink.onSend = [&](const SentDatagram& d) {
        if (d.SdtVector() == 1)
            sentAt.push_back(clock.MonotonicMs());
    };
    // A short repair goes out in several passes, in order each time.
    const auto passes = [](const std::vector<int>& once) {
        std::vector<int> all;
        for (std::size_t i = 0; i < REPAIR_PASSES; ++i)
            all.insert(all.end(), once.begin(), once.end());
        return all;
    };
    // The member dropped everything after the first wrapper it missed, so
    // the range runs on to the newest sent.
    Deliver(NakPdu(ownCid, 1, member.GetMid(), firstSeq + 1, firstSeq + 3));
    EXPECT_TRUE(sink.sent.empty()) << "served from the next tick on";
    EXPECT_EQ(PacedTick(clock), 0) << "nothing holds the thread";
    sink.onSend = nullptr;
    EXPECT_EQ(resent(sink.Take()), passes({1, 2, 3, 4}));
    EXPECT_EQ(sleeper.calls, 0);
    ASSERT_EQ(sentAt.size(), 4 * REPAIR_PASSES);
    for (std::size_t i = RESEND_BURST; i < sentAt.size(); ++i)
        EXPECT_GE(sentAt[i] - sentAt[i - RESEND_BURST], RESEND_SPACING_MS) << "paced, at " << i;

    struct Case
    {
        const char* what;
        std::uint16_t channel;
        std::uint16_t mid;
        std::uint32_t first, last;
        std::uint32_t from;
    };
    const std::uint32_t newest = firstSeq + 4;
    const Case refused[] = {
        {"first after last", 1, member.GetMid(), firstSeq + 3, firstSeq + 1, DEVICE_ADDRESS},
        {"last never sent", 1, member.GetMid(), firstSeq, newest + 1, DEVICE_ADDRESS},
        {"far future", 1, member.GetMid(), newest + 100, newest + 200, DEVICE_ADDRESS},
        {"before anything sent", 1, member.GetMid(), 50, firstSeq, DEVICE_ADDRESS},
        {"huge range", 1, member.GetMid(), firstSeq, firstSeq + 0x7FFFFFFF, DEVICE_ADDRESS},
        {"other channel", 2, member.GetMid(), firstSeq, firstSeq, DEVICE_ADDRESS},
        {"other MID", 1, static_cast<std::uint16_t>(member.GetMid() + 1), firstSeq, firstSeq, DEVICE_ADDRESS},
        {"unknown sender address", 1, member.GetMid(), firstSeq, firstSeq, DEVICE_ADDRESS + 1},
    };
    for (const Case& c : refused)
    {
        Deliver(NakPdu(ownCid, c.channel, c.mid, c.first, c.last), DEVICE_CID, c.from);
        PacedTick(clock);
        EXPECT_TRUE(resent(sink.Take()).empty()) << c.what;
    }

    // Two NAKs before a tick, the later one for an older wrapper: the
    // member gets everything from that one on, in order.
    Deliver(NakPdu(ownCid, 1, member.GetMid(), newest, newest));
    Deliver(NakPdu(ownCid, 1, member.GetMid(), firstSeq, firstSeq));
    PacedTick(clock);
    EXPECT_EQ(resent(sink.Take()), passes({0, 1, 2, 3, 4}));
    // The same range asked again before it is served: it goes out as if
    // asked once. A later NAK that starts further on says the member has
    // what lies before it: the range starts over there.
    Deliver(NakPdu(ownCid, 1, member.GetMid(), firstSeq + 1, firstSeq + 2));
    Deliver(NakPdu(ownCid, 1, member.GetMid(), firstSeq + 1, firstSeq + 2));
    PacedTick(clock);
    EXPECT_EQ(resent(sink.Take()), passes({1, 2, 3, 4}));
    Deliver(NakPdu(ownCid, 1, member.GetMid(), firstSeq + 1, firstSeq + 2));
    Deliver(NakPdu(ownCid, 1, member.GetMid(), firstSeq + 2, firstSeq + 3));
    PacedTick(clock);
    EXPECT_EQ(resent(sink.Take()), passes({2, 3, 4}));
    local->RemoveComponent(&member);
}

TEST_F(SdtTest, NakForWrappersOverwrittenInTheRingSendsNothing)
{
    bxManualClock clock;
    ScopedClock useClock(&clock);
    RecordingMember member(DeviceInfo());
    Connect(member, 5000, 700, 255);
    bxAcnSdtOutboundChannel* channel = local->GetChannel();
    const unsigned ring = channel->GetBufferCount();
    const std::uint32_t before = channel->GetReliableSeq();
    const std::uint8_t byte = 1;
    for (unsigned i = 0; i < ring + 10; ++i)
    {
        ASSERT_TRUE(channel->SendWrappedData(2, member.GetMid(), 0, &byte, 1, true));
        channel->PurgeCurrentBuffer();
    }
    sink.Take();
    const std::uint32_t newest = channel->GetReliableSeq();
    ASSERT_EQ(newest, before + ring + 10);

    Deliver(NakPdu(ownCid, 1, member.GetMid(), before + 1, before + 5));
    PacedTick(clock);
    EXPECT_TRUE(OfVector(sink.Take(), 1).empty()) << "overwritten long ago";

    // The whole ring at once: at most the ring is resent, over as many ticks
    // as it takes.
    Deliver(NakPdu(ownCid, 1, member.GetMid(), newest - ring + 2, newest));
    std::vector<SentDatagram> resent;
    for (unsigned tick = 0; tick < ring && (tick == 0 || channel->IsResendPending()); ++tick)
    {
        PacedTick(clock);
        for (const auto& d : OfVector(sink.Take(), 1))
            resent.push_back(d);
    }
    EXPECT_FALSE(channel->IsResendPending());
    EXPECT_EQ(resent.size(), ring - 1);
    EXPECT_EQ(sleeper.calls, 0) << "no pause holds the thread";
    ASSERT_FALSE(resent.empty());
    EXPECT_EQ(resent.front().U32At(47), newest - ring + 2);
    EXPECT_EQ(resent.back().U32At(47), newest);
    local->RemoveComponent(&member);
}

TEST_F(SdtTest, WrapperAssembly)
{
    struct Send
    {
        bool reliable;
        std::size_t size;
    };
    struct Case
    {
        const char* what;
        std::vector<Send> sends;
        std::vector<std::size_t> blocksPerWrapper;
        std::vector<std::uint8_t> vectors;
    };
    const Case cases[] = {
        {"same reliability shares a wrapper", {{true, 10}, {true, 20}}, {2}, {1}},
        {"reliable then unreliable splits", {{true, 10}, {false, 10}}, {1, 1}, {1, 2}},
        {"unreliable, reliable, unreliable", {{false, 10}, {true, 10}, {false, 10}}, {1, 1, 1}, {2, 1, 2}},
        {"no room for the second", {{true, 700}, {true, 700}}, {1, 1}, {1, 1}},
        {"room for both", {{true, 600}, {true, 600}}, {2}, {1}},
        {"the largest block fills a wrapper", {{false, 1329}}, {1}, {2}},
    };
    bxAcnSdtOutboundChannel* channel = local->GetChannel();
    for (const Case& c : cases)
    {
        sink.Take();
        for (const Send& s : c.sends)
        {
            const Bytes data(s.size, 0x5A);
            ASSERT_TRUE(channel->SendWrappedData(2, 9, 0, data.data(), data.size(), s.reliable)) << c.what;
        }
        channel->PurgeCurrentBuffer();
        const auto sent = sink.Take();
        ASSERT_EQ(sent.size(), c.blocksPerWrapper.size()) << c.what;
        for (std::size_t i = 0; i < sent.size(); ++i)
        {
            EXPECT_LE(sent[i].bytes.size(), 1400u) << c.what;
            EXPECT_EQ(sent[i].U16At(38), 0x7000 + sent[i].bytes.size() - 38) << c.what;
            EXPECT_EQ(sent[i].SdtVector(), c.vectors[i]) << c.what;
            EXPECT_EQ(Blocks(sent[i]).size(), c.blocksPerWrapper[i]) << c.what;
        }
    }
    // Too large for any wrapper: refused, nothing queued or sent.
    const Bytes tooLarge(1330, 0x77);
    EXPECT_FALSE(channel->SendWrappedData(2, 9, 0, tooLarge.data(), tooLarge.size(), true));
    EXPECT_FALSE(channel->SendWrappedData(2, 9, 0, nullptr, 4, true)) << "no data behind a length";
    channel->PurgeCurrentBuffer();
    EXPECT_TRUE(sink.Take().empty());
}

TEST_F(SdtTest, ReliableNumbersAndOldestAvailableInWrappers)
{
    bxAcnSdtOutboundChannel* channel = local->GetChannel();
    const std::uint8_t byte = 0;
    channel->SendWrappedData(2, 9, 0, &byte, 1, false);
    channel->PurgeCurrentBuffer();
    channel->SendWrappedData(2, 9, 0, &byte, 1, true);
    channel->PurgeCurrentBuffer();
    channel->SendWrappedData(2, 9, 0, &byte, 1, false);
    channel->PurgeCurrentBuffer();
    const auto sent = sink.Take();
    ASSERT_EQ(sent.size(), 3u);
    // total, reliable, oldest available
    EXPECT_EQ(sent[0].U32At(43), 1002u);
    EXPECT_EQ(sent[0].U32At(47), 101u);
    EXPECT_EQ(sent[0].U32At(51), 102u) << "nothing held yet";
    EXPECT_EQ(sent[1].U32At(43), 1003u);
    EXPECT_EQ(sent[1].U32At(47), 102u);
    EXPECT_EQ(sent[1].U32At(51), 102u);
    EXPECT_EQ(sent[2].U32At(43), 1004u);
    EXPECT_EQ(sent[2].U32At(47), 102u);
    EXPECT_EQ(sent[2].U32At(51), 102u);
}

TEST_F(SdtTest, TwoDevicesJoinOneAfterTheOther)
{
    RecordingMember first(DeviceInfo());
    RecordingMember second(DeviceInfo(DEVICE_CID_2, DEVICE_ADDRESS + 1));
    EXPECT_EQ(local->AddComponent(&first), 1);
    EXPECT_EQ(local->AddComponent(&second), 0) << "waits for its turn";
    Tick();
    for (const auto& d : sink.Take())
        EXPECT_NE(d.address, DEVICE_ADDRESS + 1) << "nothing to the waiting member";
    EXPECT_TRUE(second.IsIdle());
    Connect(first);
    EXPECT_EQ(second.GetStatus(), Status::JOIN_SEND);
    EXPECT_EQ(second.GetMid(), 2);
    Tick();
    const auto joins = OfVector(sink.Take(), 4);
    ASSERT_EQ(joins.size(), 1u);
    EXPECT_EQ(joins[0].address, DEVICE_ADDRESS + 1);
    local->RemoveComponent(&second);
    local->RemoveComponent(&first);
}

TEST_F(SdtTest, AcceptOnTheLastTryWithoutAReciprocalJoinDoesNotBlockLaterJoins)
{
    RecordingMember first(DeviceInfo(), local.get());
    RecordingMember second(DeviceInfo(DEVICE_CID_2, DEVICE_ADDRESS + 1));
    local->AddComponent(&first);
    local->AddComponent(&second);
    Tick(3); // three JOINs, no tries left
    Deliver(JoinAcceptPdu(ownCid, 1, first.GetMid(), 101, DEVICE_CHANNEL));
    ASSERT_EQ(first.GetStatus(), Status::JOIN_ACCEPT_RECEIVED);
    int secondJoinedAt = 0;
    for (int tick = 1; tick <= 30 && !secondJoinedAt; ++tick)
    {
        Tick();
        for (const auto& d : OfVector(sink.Take(), 4))
            if (d.address == DEVICE_ADDRESS + 1)
                secondJoinedAt = tick;
    }
    // The join passes on 1000 ms after the accept; the next member, ticked
    // after it, joins in that same tick.
    EXPECT_EQ(secondJoinedAt, 10);
    EXPECT_TRUE(first.statuses.empty());
    EXPECT_EQ(first.GetStatus(), Status::JOIN_ACCEPT_RECEIVED) << "still waits for the device's JOIN";
    // The device's JOIN, when it finally comes, is taken.
    Deliver(JoinPdu(ownCid, OUR_MID_THERE, DEVICE_CHANNEL, 1, 5000, 700, 2));
    EXPECT_EQ(first.GetStatus(), Status::WAIT_FIRST_ACK);
    EXPECT_EQ(OfVector(sink.Take(), 6).size(), 1u) << "JOIN_ACCEPT";
    EXPECT_EQ(second.GetStatus(), Status::JOIN_SEND) << "the second's join goes on undisturbed";
    local->RemoveComponent(&second);
    local->RemoveComponent(&first);
}

TEST_F(SdtTest, RemovingAWaitingMemberLeavesNoTraceInTheChannel)
{
    RecordingMember first(DeviceInfo());
    auto* waiting = new RecordingMember(DeviceInfo(DEVICE_CID_2, DEVICE_ADDRESS + 1));
    local->AddComponent(&first);
    local->AddComponent(waiting);
    local->RemoveComponent(waiting);
    EXPECT_FALSE(local->GetChannel()->HasMember(waiting));
    delete waiting;

    // A member deleted without being removed takes itself out too.
    auto* forgotten = new RecordingMember(DeviceInfo(DEVICE_CID_2, DEVICE_ADDRESS + 1));
    local->AddComponent(forgotten);
    delete forgotten;
    EXPECT_EQ(local->GetChannel()->GetMembers().size(), 1u);

    // The joining member removed: its place passes on, and it can come back.
    RecordingMember third(DeviceInfo(DEVICE_CID_2, DEVICE_ADDRESS + 2));
    local->AddComponent(&third);
    local->RemoveComponent(&first);
    EXPECT_EQ(third.GetStatus(), Status::JOIN_SEND);
    EXPECT_TRUE(first.IsIdle());
    EXPECT_EQ(local->AddComponent(&first), 0);
    Tick(50);
    EXPECT_EQ(local->GetChannel()->GetMembers().size(), 2u);
    local->RemoveComponent(&first);
    local->RemoveComponent(&third);
}

TEST_F(SdtTest, MemberIdsStayInRangeAndSkipIdsInUse)
{
    RecordingMember keeper(DeviceInfo());
    Connect(keeper, 5000, 700, 255);
    ASSERT_EQ(keeper.GetMid(), 1);
    RecordingMember rejoiner(DeviceInfo(DEVICE_CID_2, DEVICE_ADDRESS + 1));
    std::set<std::uint16_t> seen;
    std::uint16_t previous = 1;
    int wraps = 0;
    for (int i = 0; i < 0xFFF0 + 5; ++i)
    {
        const std::uint16_t mid = local->AddComponent(&rejoiner);
        ASSERT_GE(mid, 1);
        ASSERT_LE(mid, 0xFFF0);
        ASSERT_NE(mid, keeper.GetMid()) << "in use by a member in session";
        if (mid < previous)
            ++wraps;
        previous = mid;
        seen.insert(mid);
        local->RemoveComponent(&rejoiner);
    }
    EXPECT_EQ(wraps, 1);
    EXPECT_EQ(seen.size(), 0xFFF0u - 1);
    local->RemoveComponent(&keeper);
}

TEST_F(SdtTest, SessionTrafficIsTakenOnlyFromTheMembersAddresses)
{
    RecordingMember member(DeviceInfo());
    local->AddComponent(&member);
    Tick();
    // Someone who knows the device's CID but sends from elsewhere.
    Deliver(JoinAcceptPdu(ownCid, 1, member.GetMid(), 101, DEVICE_CHANNEL), DEVICE_CID, 0x0A0000FE);
    EXPECT_EQ(member.GetStatus(), Status::JOIN_SEND);

    // The device moves: a newer locator reply gives its new addresses.
    bxAcnComponentInfo moved = DeviceInfo(DEVICE_CID, 0x0A000050);
    moved.m_Addresses[1] = 0x0A000051;
    moved.m_AddressCount = 2;
    moved.m_Port = 6000;
    member.SetAddress(moved);
    Tick();
    const auto joins = OfVector(sink.Take(), 4);
    ASSERT_FALSE(joins.empty());
    EXPECT_EQ(joins.back().address, 0x0A000050u);
    EXPECT_EQ(joins.back().port, 6000);
    Deliver(JoinAcceptPdu(ownCid, 1, member.GetMid(), 101, DEVICE_CHANNEL), DEVICE_CID, DEVICE_ADDRESS);
    EXPECT_EQ(member.GetStatus(), Status::JOIN_SEND) << "the old address no longer speaks for it";
    Deliver(JoinAcceptPdu(ownCid, 1, member.GetMid(), 101, DEVICE_CHANNEL), DEVICE_CID, 0x0A000051);
    EXPECT_EQ(member.GetStatus(), Status::JOIN_ACCEPT_RECEIVED) << "its second address does";
    local->RemoveComponent(&member);
}

TEST_F(SdtTest, QueuedEventsOfADeletedMemberAreNotDelivered)
{
    auto* member = new RecordingMember(DeviceInfo(), local.get());
    Connect(*member, 5000, 700, 1);
    FlushPendingEvents();
    codes.clear();
    components.clear();

    Tick(11); // silent for longer than its expiry: lost, event queued
    ASSERT_EQ(member->statuses.back(), -1);
    bxAcnEvent located(local.get());
    located.SetCode(bxAcnEvent::COMPONENT_LOCATED);
    located.Post();
    local->RemoveComponent(member);
    delete member;
    FlushPendingEvents();
    EXPECT_EQ(codes, std::vector<int>{bxAcnEvent::COMPONENT_LOCATED}) << "only the event that names no member";
    EXPECT_EQ(components, std::vector<bxAcnRemoteComponentSdt*>{nullptr});

    // The same without the deletion reaches the handler with the member.
    RecordingMember kept(DeviceInfo(), local.get());
    Connect(kept, 5000, 700, 1);
    FlushPendingEvents();
    codes.clear();
    components.clear();
    Tick(11);
    FlushPendingEvents();
    ASSERT_FALSE(codes.empty());
    EXPECT_EQ(codes[0], bxAcnEvent::SESSION_LOST);
    EXPECT_EQ(components[0], &kept);
    local->RemoveComponent(&kept);
}

TEST_F(SdtTest, MalformedSessionPdusAreIgnoredWithoutReadingPastThem)
{
    RecordingMember member(DeviceInfo());
    Connect(member, 5000, 700, 30);
    struct Case
    {
        const char* what;
        Bytes pdu;
    };
    WrapperFields w;
    w.total = 5001;
    w.reliableSeq = 700;
    Bytes shortWrapper = WrapperPdu(w);
    shortWrapper.resize(shortWrapper.size() - 1);
    FixLength(shortWrapper);
    Bytes shortJoinAccept = JoinAcceptPdu(ownCid, 1, member.GetMid(), 101, DEVICE_CHANNEL);
    shortJoinAccept.resize(shortJoinAccept.size() - 1);
    FixLength(shortJoinAccept);
    Bytes badBlock = WrapperPdu(w, ClientBlock(OUR_MID_THERE, 2, 0, {1, 2, 3}));
    badBlock[23 + 1] += 1; // the block claims a byte more than there is
    const Case cases[] = {
        {"wrapper without its threshold", shortWrapper},
        {"JOIN_ACCEPT a byte short", shortJoinAccept},
        {"block longer than its wrapper", badBlock},
        {"SDT message too short for its value",
         WrapperPdu(w, ClientBlock(OUR_MID_THERE, 1, 1, Bytes{0x70, 0x05, 14, 0, 0}))},
    };
    for (const Case& c : cases)
    {
        Deliver(c.pdu);
        EXPECT_TRUE(member.sessionData.empty()) << c.what;
        EXPECT_EQ(member.GetStatus(), Status::CONNECTED) << c.what;
    }
    local->RemoveComponent(&member);
}

TEST_F(SdtTest, SdtMessagesFromTheMember)
{
    struct Case
    {
        const char* what;
        std::uint8_t vector;
        std::uint16_t association;
        std::vector<int> statuses;                                 // OnSessionStatus calls
        std::vector<std::pair<std::uint32_t, int>> protocolStatus; // OnProtocolStatus calls
        std::uint32_t connectedProtocol;
    };
    const Case cases[] = {
        {"CONNECT_ACCEPT", 10, 1, {}, {{2, 1}}, 2},
        {"CONNECT_ACCEPT for another channel", 10, 2, {}, {}, 0},
        {"CONNECT_REFUSE", 11, 1, {}, {{2, -1}}, 0},
        {"DISCONNECT", 12, 1, {}, {{2, 0}}, 0},
        {"LEAVE, whatever the association", 7, 9, {0}, {}, 0},
        {"unknown vector", 13, 1, {}, {}, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        RecordingMember member(DeviceInfo());
        Connect(member, 5000, 700, 30);
        member.statuses.clear();
        WrapperFields w;
        w.total = 5002;
        w.reliableSeq = 700;
        Deliver(WrapperPdu(w, ClientBlock(OUR_MID_THERE, 1, c.association, SdtMessage(c.vector, c.vector != 7, 2))));
        EXPECT_EQ(member.statuses, c.statuses);
        EXPECT_EQ(member.protocolStatuses, c.protocolStatus);
        EXPECT_EQ(member.GetConnectedProtocol(), c.connectedProtocol);
        EXPECT_EQ(member.GetStatus(), Status::CONNECTED) << "the session state stays";
        local->RemoveComponent(&member);
    }

    // Blocks for other members are not ours to read; those for all are.
    RecordingMember member(DeviceInfo());
    Connect(member, 5000, 700, 30);
    Bytes blocks = ClientBlock(OUR_MID_THERE + 1, 2, 0, {0x01});
    const Bytes forAll = ClientBlock(0xFFFF, 2, 0, {0x02});
    const Bytes forUs = ClientBlock(OUR_MID_THERE, 2, 4, {0x03, 0x04});
    blocks.insert(blocks.end(), forAll.begin(), forAll.end());
    blocks.insert(blocks.end(), forUs.begin(), forUs.end());
    WrapperFields w;
    w.total = 5002;
    w.reliableSeq = 700;
    Deliver(WrapperPdu(w, blocks));
    ASSERT_EQ(member.sessionData.size(), 2u);
    EXPECT_EQ(member.sessionData[0].bytes, Bytes{0x02});
    EXPECT_EQ(member.sessionData[1].bytes, (Bytes{0x03, 0x04}));
    EXPECT_EQ(member.sessionData[1].association, 4);
    EXPECT_EQ(member.sessionData[1].protocol, 2u);
    local->RemoveComponent(&member);
}

TEST_F(SdtTest, ExpiredSessionIsLostLeftAndRejoined)
{
    RecordingMember member(DeviceInfo());
    Connect(member, 5000, 700, 1);
    member.statuses.clear();
    Tick(10);
    EXPECT_EQ(member.GetStatus(), Status::CONNECTED) << "silent for no longer than its expiry";
    EXPECT_TRUE(member.statuses.empty());
    sink.Take();
    const std::uint16_t mid = member.GetMid();
    Tick(); // more than 1000 ms without a word
    EXPECT_EQ(member.statuses, (std::vector<int>{-1, -1})) << "lost, then left by the channel";
    const auto sent = sink.Take();
    const auto leave = Messages(sent, 7);
    ASSERT_EQ(leave.size(), 1u) << "LEAVE in a wrapper";
    EXPECT_EQ(leave[0].mid, mid);
    const auto leaving = OfVector(sent, 8);
    ASSERT_EQ(leaving.size(), 1u);
    EXPECT_EQ(leaving[0].address, DEVICE_ADDRESS);
    EXPECT_EQ(leaving[0].bytes.size(), 38u + 28u);
    EXPECT_EQ(leaving[0].bytes.back(), 6) << "reason code";
    EXPECT_EQ(member.GetStatus(), Status::JOIN_SEND);
    EXPECT_EQ(member.GetMid(), 2);
    Tick(49);
    EXPECT_TRUE(OfVector(sink.Take(), 4).empty());
    Tick();
    EXPECT_EQ(OfVector(sink.Take(), 4).size(), 1u) << "joined again 5000 ms after the removal";
    local->RemoveComponent(&member);
}

TEST_F(SdtTest, BroadcastMemberSpeaksToAllAndIsTickedFirst)
{
    struct TickOrder : RecordingMember
    {
        TickOrder(const bxAcnComponentInfo& info, std::vector<int>& log, int id)
            : RecordingMember(info), m_Log(log), m_Id(id)
        {
        }
        void OnTick(unsigned ms) override
        {
            m_Log.push_back(m_Id);
            RecordingMember::OnTick(ms);
        }
        std::vector<int>& m_Log;
        int m_Id;
    };
    std::vector<int> log;
    auto* broadcast = new TickOrder(bxAcnComponentInfo(), log, 0);
    local->SetBroadcastComponent(broadcast);
    EXPECT_EQ(broadcast->GetMid(), 0xFFFF);
    EXPECT_EQ(broadcast->GetStatus(), Status::CONNECTED);
    EXPECT_TRUE(local->GetChannel()->GetMembers().empty()) << "not a listed member";

    TickOrder member(DeviceInfo(), log, 1);
    local->AddComponent(&member);
    Tick();
    EXPECT_EQ(log, (std::vector<int>{0, 1}));
    sink.Take();

    const std::uint8_t data[] = {0x70, 0x05, 0x01, 0x00, 0x04};
    ASSERT_TRUE(broadcast->SendSessionData(2, 0, data, sizeof data, true));
    local->GetChannel()->PurgeCurrentBuffer();
    const auto sent = sink.Take();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].address, 0xEFFFFFFDu) << "to the channel's group";
    EXPECT_EQ(sent[0].port, 5568);
    ASSERT_EQ(Blocks(sent[0]).size(), 1u);
    EXPECT_EQ(Blocks(sent[0])[0].mid, 0xFFFF);

    // Replacing or dropping it sends nothing: it never joined anyone.
    local->SetBroadcastComponent(nullptr);
    local->RemoveComponent(&member);
    EXPECT_TRUE(sink.Take().empty());
}

TEST_F(SdtTest, BroadcastMemberHandedOverAgainIsKept)
{
    struct Counted : RecordingMember
    {
        Counted(int& deleted) : RecordingMember(bxAcnComponentInfo()), m_Deleted(deleted) {}
        ~Counted() override { ++m_Deleted; }
        int& m_Deleted;
    };
    int deleted = 0;
    auto* broadcast = new Counted(deleted);
    local->SetBroadcastComponent(broadcast);
    local->SetBroadcastComponent(broadcast);
    EXPECT_EQ(deleted, 0);
    ASSERT_EQ(local->GetBroadcastComponent(), broadcast);
    EXPECT_EQ(broadcast->GetStatus(), Status::CONNECTED);
    Tick();
    const std::uint8_t data[] = {0x70, 0x05, 0x01, 0x00, 0x04};
    ASSERT_TRUE(broadcast->SendSessionData(2, 0, data, sizeof data, true));
    local->GetChannel()->PurgeCurrentBuffer();
    EXPECT_EQ(OfVector(sink.Take(), 1).size(), 1u);

    // Another one replaces it; the previous one is deleted exactly once.
    auto* next = new Counted(deleted);
    local->SetBroadcastComponent(next);
    EXPECT_EQ(deleted, 1);
    EXPECT_EQ(local->GetBroadcastComponent(), next);
    local.reset();
    EXPECT_EQ(deleted, 2);
}

// The device's JOIN back may come late; until it comes the member waits, and
// other members' joins go on meanwhile.
TEST_F(SdtTest, LateReciprocalJoinIsStillAccepted)
{
    for (const unsigned delay : {0u, 500u, 2000u, 8000u})
    {
        SCOPED_TRACE(delay);
        SdtTestPeer::Config config;
        ParseUuid(DEVICE_CID, config.cid);
        config.address = DEVICE_ADDRESS;
        config.port = DEVICE_PORT;
        config.ownJoinDelayMs = delay;
        std::vector<Bytes> toStack;
        SdtTestPeer peer(config, [&](std::uint32_t, std::uint16_t, const Bytes& b) { toStack.push_back(b); });
        RecordingMember member(DeviceInfo(), local.get());
        local->AddComponent(&member);
        int connectedAt = 0;
        for (int tick = 1; tick <= 150 && !connectedAt; ++tick)
        {
            Tick();
            peer.Tick(100);
            for (int round = 0; round < 10 && (!sink.sent.empty() || !toStack.empty()); ++round)
            {
                for (const auto& d : sink.Take())
                    peer.Receive(d.bytes.data(), d.bytes.size(), 0x0A000001, 40000);
                std::vector<Bytes> batch;
                batch.swap(toStack);
                for (const Bytes& b : batch)
                    local->ReceiveDatagram(b.data(), b.size(), DEVICE_ADDRESS, DEVICE_PORT);
            }
            if (member.GetStatus() == Status::CONNECTED)
                connectedAt = tick;
        }
        EXPECT_NE(connectedAt, 0);
        // Up once the device acknowledges, which it does when next asked (at
        // most 2000 ms later).
        EXPECT_LE(connectedAt * 100, static_cast<int>(delay) + 2500);
        EXPECT_EQ(member.statuses, std::vector<int>{1}) << "never lost on the way";
        local->RemoveComponent(&member);
        sink.Take();
    }
}

// A join that stops half-way is given up in the end, and the member is
// joined again from the start; one that completes is kept. A member that
// accepted the JOIN is in our channel: given up, it is told to leave it, and
// that we leave its own once we had joined that.
TEST_F(SdtTest, MemberWhoseJoinNeverComesIsGivenUpAndJoinedAgain)
{
    const int expiryTicks = static_cast<int>(local->GetChannel()->GetExpiry() / 100);
    struct Case
    {
        const char* what;
        bool deviceJoins; // its JOIN, announcing no expiry of its own
        bool deviceAcks;  // then its first ACK
        int lostAtTick;   // counted from the JOIN_ACCEPT; 0: kept
        std::vector<int> statuses;
        bool toldLeaving; // LEAVING as well as LEAVE when given up
    };
    const Case cases[] = {
        // Two tries left: 1000 + 100 + 100 ms, then as long as a silent
        // session lasts.
        {"no JOIN after the JOIN_ACCEPT", false, false, 12 + expiryTicks, {-1}, false},
        // Our own expiry runs out in the end; lost, then removed.
        {"JOIN without an expiry, never a first ACK", true, false, 1 + expiryTicks, {-1, -1}, true},
        {"JOIN without an expiry, then the first ACK", true, true, 0, {1}, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        RecordingMember member(DeviceInfo());
        member.rejoinDelay = 100;
        local->AddComponent(&member);
        Tick(); // JOIN
        Deliver(JoinAcceptPdu(ownCid, 1, member.GetMid(), 101, DEVICE_CHANNEL));
        ASSERT_EQ(member.GetStatus(), Status::JOIN_ACCEPT_RECEIVED);
        if (c.deviceJoins)
        {
            Deliver(JoinPdu(ownCid, OUR_MID_THERE, DEVICE_CHANNEL, 1, 5000, 700, 0));
            ASSERT_EQ(member.GetStatus(), Status::WAIT_FIRST_ACK);
        }
        if (c.deviceAcks)
        {
            WrapperFields w;
            w.total = 5001;
            w.reliableSeq = 700;
            w.oldest = 701;
            Deliver(WrapperPdu(w, ClientBlock(OUR_MID_THERE, 1, 1, SdtMessage(14, true, 101))));
            ASSERT_EQ(member.GetStatus(), Status::CONNECTED);
        }
        const std::uint16_t mid = member.GetMid();
        int lostAt = 0;
        std::vector<SentDatagram> sent;
        for (int tick = 1; tick <= 200 && !lostAt; ++tick)
        {
            Tick();
            for (auto& d : sink.Take())
                sent.push_back(std::move(d));
            if (std::count(member.statuses.begin(), member.statuses.end(), -1) > 0)
                lostAt = tick;
        }
        EXPECT_EQ(lostAt, c.lostAtTick);
        EXPECT_EQ(member.statuses, c.statuses);
        if (c.lostAtTick)
        {
            const auto leave = Messages(sent, 7);
            ASSERT_EQ(leave.size(), 1u) << "LEAVE to a member that accepted the JOIN";
            EXPECT_EQ(leave[0].mid, mid);
            const auto leaving = OfVector(sent, 8);
            ASSERT_EQ(leaving.size(), c.toldLeaving ? 1u : 0u) << "LEAVING";
            if (c.toldLeaving)
            {
                EXPECT_EQ(leaving[0].address, DEVICE_ADDRESS);
                EXPECT_EQ(leaving[0].U16At(38 + 19), DEVICE_CHANNEL) << "its channel";
                EXPECT_EQ(leaving[0].U16At(38 + 21), OUR_MID_THERE) << "our MID in it";
            }
            EXPECT_EQ(member.GetStatus(), Status::JOIN_SEND) << "joined again";
            EXPECT_EQ(member.GetMid(), mid + 1);
        }
        else
            EXPECT_EQ(member.GetStatus(), Status::CONNECTED) << "no expiry runs once connected";
        local->RemoveComponent(&member);
        sink.Take();
    }
}

// A member removed by the program while its join is under way is told to
// leave our channel once it has accepted the JOIN; one that has not
// answered yet is told nothing.
TEST_F(SdtTest, MemberRemovedHalfWayThroughItsJoinIsToldToLeaveOnceItAccepted)
{
    struct Case
    {
        const char* what;
        bool accepts;
        bool joins;
        std::size_t leave;
        std::size_t leaving;
    };
    const Case cases[] = {
        {"no answer yet", false, false, 0, 0},
        {"accepted, its JOIN awaited", true, false, 1, 0},
        {"accepted and joined back, its first ACK awaited", true, true, 1, 1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        RecordingMember member(DeviceInfo());
        local->AddComponent(&member);
        Tick(); // JOIN
        if (c.accepts)
            Deliver(JoinAcceptPdu(ownCid, 1, member.GetMid(), 101, DEVICE_CHANNEL));
        if (c.joins)
            Deliver(JoinPdu(ownCid, OUR_MID_THERE, DEVICE_CHANNEL, 1, 5000, 700, 2));
        const std::uint16_t mid = member.GetMid();
        sink.Take();
        local->RemoveComponent(&member);
        Tick();
        const auto sent = sink.Take();
        const auto leave = Messages(sent, 7);
        ASSERT_EQ(leave.size(), c.leave) << "LEAVE";
        if (c.leave)
        {
            EXPECT_EQ(leave[0].mid, mid);
        }
        EXPECT_EQ(OfVector(sent, 8).size(), c.leaving) << "LEAVING";
        EXPECT_TRUE(member.IsIdle());
        EXPECT_TRUE(member.statuses.empty()) << "no session was up: none ended";
    }
}

// The first wrapper a new member receives must follow the numbers its JOIN
// announced, whatever wrapper was already started when the JOIN went out.
TEST_F(SdtTest, JoinAnnouncesTheNumbersOfTheLastWrapperSent)
{
    struct Case
    {
        const char* what;
        bool open;
        bool openReliable;
    };
    const Case cases[] = {
        {"nothing started", false, false},
        {"heartbeat started", true, false},
        {"reliable data for all started", true, true},
    };
    const std::uint8_t data[] = {0x70, 0x05, 0x01, 0x00, 0x04};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        RecordingMember member(DeviceInfo());
        bxAcnSdtOutboundChannel* channel = local->GetChannel();
        channel->PurgeCurrentBuffer();
        if (c.open)
        {
            ASSERT_TRUE(channel->SendWrappedData(2, 0xFFFF, 0, data, sizeof data, c.openReliable));
        }
        sink.Take();
        ASSERT_TRUE(channel->SendJoin(&member));
        if (!c.open)
        {
            ASSERT_TRUE(channel->SendWrappedData(2, 0xFFFF, 0, data, sizeof data, true));
        }
        channel->PurgeCurrentBuffer();
        const auto sent = sink.Take();
        const auto joins = OfVector(sent, 4);
        ASSERT_EQ(joins.size(), 1u);
        const std::uint32_t announcedTotal = joins[0].U32At(38 + 25);
        const std::uint32_t announcedReliable = joins[0].U32At(38 + 29);
        std::vector<SentDatagram> wrappers;
        for (const auto& d : sent)
            if (IsWrapper(d))
                wrappers.push_back(d);
        ASSERT_EQ(wrappers.size(), 1u);
        const bool reliable = wrappers[0].SdtVector() == 1;
        EXPECT_EQ(wrappers[0].U32At(43), announcedTotal + 1);
        EXPECT_EQ(wrappers[0].U32At(47), announcedReliable + (reliable ? 1 : 0));
    }
}

TEST_F(SdtTest, ReliableDataForAllQueuedWhileAMemberJoinsReachesIt)
{
    SdtTestPeer::Config config;
    ParseUuid(DEVICE_CID, config.cid);
    config.address = DEVICE_ADDRESS;
    config.port = DEVICE_PORT;
    std::vector<Bytes> toStack;
    SdtTestPeer peer(config, [&](std::uint32_t, std::uint16_t, const Bytes& b) { toStack.push_back(b); });
    auto* all = new RecordingMember(bxAcnComponentInfo());
    local->SetBroadcastComponent(all);
    RecordingMember member(DeviceInfo());
    local->AddComponent(&member);
    const std::uint8_t data[] = {0x70, 0x05, 0x01, 0x00, 0x04};
    int queued = 0;
    for (int tick = 0; tick < 30 && member.GetStatus() != Status::CONNECTED; ++tick)
    {
        // Reliable data for all members is waiting in every tick, also the
        // one in which the JOIN goes out.
        ASSERT_TRUE(all->SendSessionData(2, 0, data, sizeof data, true));
        ++queued;
        Tick();
        peer.Tick(100);
        for (int round = 0; round < 10 && (!sink.sent.empty() || !toStack.empty()); ++round)
        {
            for (const auto& d : sink.Take())
                peer.Receive(d.bytes.data(), d.bytes.size(), 0x0A000001, 40000);
            std::vector<Bytes> batch;
            batch.swap(toStack);
            for (const Bytes& b : batch)
                local->ReceiveDatagram(b.data(), b.size(), DEVICE_ADDRESS, DEVICE_PORT);
        }
    }
    ASSERT_EQ(member.GetStatus(), Status::CONNECTED);
    EXPECT_EQ(peer.duplicates, 0);
    EXPECT_EQ(peer.naksSent, 0);
    // The device joined at the first JOIN; every wrapper from that tick on
    // reached it.
    EXPECT_EQ(peer.joinsReceived, 1);
    EXPECT_EQ(peer.dataForAll, queued);
    local->RemoveComponent(&member);
}

namespace
{
// Pauses move the manual clock on instead of sleeping.
class ClockSleeper : public bxSleeper
{
public:
    explicit ClockSleeper(bxManualClock& clock) : m_Clock(clock), m_Previous(bxSetSleeper(this)) {}
    ~ClockSleeper() override { bxSetSleeper(m_Previous); }
    void SleepMs(unsigned ms) override { m_Clock.Advance(ms); }

private:
    bxManualClock& m_Clock;
    bxSleeper* m_Previous;
};
} // namespace

TEST_F(SdtTest, NakForTheWholeRingNeverHoldsUpATickForLong)
{
    bxManualClock clock;
    ScopedClock useClock(&clock);
    ClockSleeper pauses(clock);
    RecordingMember member(DeviceInfo());
    Connect(member, 5000, 700, 255);
    bxAcnSdtOutboundChannel* channel = local->GetChannel();
    const unsigned ring = channel->GetBufferCount();
    const std::uint8_t byte = 1;
    for (unsigned i = 0; i < ring + 3; ++i)
    {
        ASSERT_TRUE(channel->SendWrappedData(2, member.GetMid(), 0, &byte, 1, true));
        channel->PurgeCurrentBuffer();
    }
    sink.Take();
    const std::uint32_t newest = channel->GetReliableSeq();
    const std::uint32_t oldest = newest - ring + 2; // the ring keeps all but one entry

    std::vector<std::pair<std::int64_t, std::uint32_t>> resent; // when, which
    sink.onSend = [&](const SentDatagram& d) {
        if (d.SdtVector() == 1)
            resent.emplace_back(clock.MonotonicMs(), d.U32At(47));
    };
    Deliver(NakPdu(ownCid, 1, member.GetMid(), oldest, newest));
    std::int64_t longest = 0;
    int ticks = 0;
    for (; ticks < 1000 && (ticks == 0 || channel->IsResendPending()); ++ticks)
        longest = std::max(longest, PacedTick(clock));
    sink.onSend = nullptr;
    sink.Take();
    EXPECT_FALSE(channel->IsResendPending());
    EXPECT_EQ(longest, 0) << "the pacing never holds the thread";
    EXPECT_GE(ticks, int(ring / MOST_RESENT_PER_TICK)) << "the range went on over many ticks";
    ASSERT_EQ(resent.size(), ring - 1);
    for (std::size_t i = 0; i < resent.size(); ++i)
    {
        EXPECT_EQ(resent[i].second, oldest + i) << "in order, none twice";
        if (i >= RESEND_BURST)
        {
            EXPECT_GE(resent[i].first - resent[i - RESEND_BURST].first, RESEND_SPACING_MS)
                << "spaced on the wire at " << i;
        }
    }
    // A range asked for again once the first was served goes out again
    // (a single wrapper, a short repair: in several passes).
    Deliver(NakPdu(ownCid, 1, member.GetMid(), newest, newest));
    PacedTick(clock);
    EXPECT_EQ(OfVector(sink.Take(), 1).size(), REPAIR_PASSES);
    local->RemoveComponent(&member);
}

// One member asks for the whole ring, another for three wrappers a tick
// later: the small repair is not queued behind the large one, the pacing
// holds, and the large range is still served whole.
TEST_F(SdtTest, NakRangesOfSeveralMembersAreServedInTurn)
{
    bxManualClock clock;
    ScopedClock useClock(&clock);
    ClockSleeper pauses(clock);
    RecordingMember a(DeviceInfo());
    RecordingMember b(DeviceInfo(DEVICE_CID_2, DEVICE_ADDRESS + 1));
    Connect(a, 5000, 700, 255);
    Connect(b, 9000, 300, 255, DEVICE_CID_2, DEVICE_ADDRESS + 1);
    ASSERT_EQ(b.GetStatus(), Status::CONNECTED);
    bxAcnSdtOutboundChannel* channel = local->GetChannel();
    const unsigned ring = channel->GetBufferCount();
    const std::uint8_t byte = 1;
    for (unsigned i = 0; i < ring + 3; ++i)
    {
        ASSERT_TRUE(channel->SendWrappedData(2, a.GetMid(), 0, &byte, 1, true));
        channel->PurgeCurrentBuffer();
    }
    sink.Take();
    const std::uint32_t newest = channel->GetReliableSeq();
    const std::uint32_t oldest = newest - ring + 2;

    struct Case
    {
        const char* what;
        std::uint32_t bFirst, bLast;
    };
    const Case cases[] = {
        {"inside the whole-ring range, at its end", newest - 2, newest},
        {"inside the whole-ring range, near its start", oldest + 10, oldest + 12},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        std::vector<std::uint32_t> thisTick;
        sink.onSend = [&](const SentDatagram& d) {
            if (d.SdtVector() == 1)
                thisTick.push_back(d.U32At(47));
        };
        std::vector<std::uint32_t> resent;
        int bServedAtTick = -1;
        std::set<std::uint32_t> bMissing;
        for (std::uint32_t s = c.bFirst; s <= c.bLast; ++s)
            bMissing.insert(s);
        Deliver(NakPdu(ownCid, 1, a.GetMid(), oldest, newest));
        int ticks = 0;
        for (; ticks < 1000 && (ticks < 2 || channel->IsResendPending()); ++ticks)
        {
            if (ticks == 1)
                Deliver(NakPdu(ownCid, 1, b.GetMid(), c.bFirst, c.bLast), DEVICE_CID_2, DEVICE_ADDRESS + 1);
            thisTick.clear();
            EXPECT_EQ(PacedTick(clock), 0) << "tick " << ticks;
            EXPECT_LE(thisTick.size(), MOST_RESENT_PER_TICK)
                << "tick " << ticks << " sends no more than the pacing allows";
            for (std::uint32_t s : thisTick)
            {
                resent.push_back(s);
                if (ticks >= 1)
                    bMissing.erase(s);
            }
            if (bServedAtTick < 0 && bMissing.empty())
                bServedAtTick = ticks;
        }
        sink.onSend = nullptr;
        sink.Take();
        EXPECT_FALSE(channel->IsResendPending());
        ASSERT_GE(bServedAtTick, 1);
        EXPECT_LE(bServedAtTick, 3) << "the small repair went out within a few ticks";
        EXPECT_GE(ticks, int(ring / MOST_RESENT_PER_TICK)) << "the whole ring is paced over many ticks";
        // What the small repair took ahead of the large range's turn goes
        // again in that range's order (a member takes wrappers only in
        // order); nothing else goes twice. The small repair runs on to the
        // newest wrapper, which its member dropped too, and being short it
        // goes out in several passes itself.
        std::vector<std::uint32_t> sorted = resent;
        std::sort(sorted.begin(), sorted.end());
        const std::size_t twice = sorted.size() - static_cast<std::size_t>(
                                                     std::unique(sorted.begin(), sorted.end()) - sorted.begin());
        sorted.resize(sorted.size() - twice);
        EXPECT_LE(twice, REPAIR_PASSES * (newest - c.bFirst + 1)) << "only the small repair went again";
        ASSERT_EQ(sorted.size(), ring - 1) << "the whole range was served";
        EXPECT_EQ(sorted.front(), oldest);
        EXPECT_EQ(sorted.back(), newest);
    }
    local->RemoveComponent(&b);
    local->RemoveComponent(&a);
}

// Members with a short expiry on the manual clock, in steps of 10 ms with
// the 100 ms tick: silence up to the expiry keeps the session, silence
// beyond it ends it, and what we owe a member to keep it alive (our requests
// to acknowledge) comes often enough for a member that speaks only when
// asked.
TEST_F(SdtTest, ShortExpiryMembersStayWhileHeardWithinTheirExpiry)
{
    enum Speaks
    {
        EVERY_2000_MS,   // its own keep-alive every 2.0 s
        WHEN_ASKED,      // only its acknowledgement, 20 or 150 ms after our request
        SILENT,          // nothing after one keep-alive
    };
    struct Case
    {
        const char* what;
        Speaks speaks;
        int seconds;
        int lostAfterMs; // after the last word; -1: never
    };
    const Case cases[] = {
        {"keep-alive every 2.0 s", EVERY_2000_MS, 60, -1},
        {"answers only our requests to acknowledge", WHEN_ASKED, 60, -1},
        {"silent", SILENT, 5, 2100},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        bxManualClock clock;
        ScopedClock useClock(&clock);
        RecordingMember member(DeviceInfo());
        Connect(member, 5000, 700, 2);
        member.statuses.clear();
        std::uint32_t total = 5001;
        auto speak = [&](bool ack) {
            WrapperFields w;
            w.total = ++total;
            w.reliableSeq = 700;
            w.oldest = 701;
            Deliver(WrapperPdu(w, ack ? ClientBlock(OUR_MID_THERE, 1, 1, SdtMessage(14, true, 101)) : Bytes{}));
        };
        // Our requests to acknowledge since the last step.
        bool asked = false;
        sink.onSend = [&](const SentDatagram& d) {
            if (IsWrapper(d) && d.U16At(55) <= member.GetMid() && member.GetMid() <= d.U16At(57))
                asked = true;
        };
        std::int64_t answerAt = -1, lastWord = 50, lostAt = -1;
        int requests = 0;
        for (std::int64_t t = 10; t <= c.seconds * 1000 && lostAt < 0; t += 10)
        {
            clock.Advance(10);
            if (t == 50 || (c.speaks == EVERY_2000_MS && t % 2000 == 50))
            {
                speak(false);
                lastWord = t;
            }
            if (t == answerAt)
            {
                speak(true);
                lastWord = t;
            }
            if (t % 100 == 0)
            {
                Tick();
                // Answers take their time, not always the same.
                if (asked && c.speaks == WHEN_ASKED)
                    answerAt = t + (++requests % 2 ? 20 : 150);
                asked = false;
                if (member.GetStatus() != Status::CONNECTED)
                    lostAt = t;
            }
        }
        sink.onSend = nullptr;
        sink.Take();
        if (c.lostAfterMs < 0)
        {
            EXPECT_EQ(lostAt, -1) << "lost after " << lostAt - lastWord << " ms of silence";
            EXPECT_TRUE(member.statuses.empty());
        }
        else
        {
            ASSERT_GE(lostAt, 0);
            EXPECT_GT(lostAt - lastWord, 2000) << "not before its expiry";
            EXPECT_LE(lostAt - lastWord, c.lostAfterMs);
            EXPECT_EQ(member.statuses.front(), -1);
        }
        local->RemoveComponent(&member);
    }
}

// Each check that decides whether a join goes on, one case at a time.
TEST_F(SdtTest, JoinChecksTable)
{
    std::uint8_t otherCid[16];
    ParseUuid("0F0F0F0F-1111-2222-3333-444444444444", otherCid);
    struct Case
    {
        const char* what;
        bool acceptFirst; // a valid JOIN_ACCEPT before the PDU under test
        std::function<Bytes(std::uint16_t mid)> pdu;
        Status expected;
    };
    const std::uint8_t* own = ownCid;
    const Case cases[] = {
        {"JOIN_ACCEPT", false, [&](std::uint16_t mid) { return JoinAcceptPdu(own, 1, mid, 101, DEVICE_CHANNEL); },
         Status::JOIN_ACCEPT_RECEIVED},
        {"JOIN_ACCEPT for another channel", false,
         [&](std::uint16_t mid) { return JoinAcceptPdu(own, 2, mid, 101, DEVICE_CHANNEL); }, Status::JOIN_SEND},
        {"JOIN_ACCEPT for another MID", false,
         [&](std::uint16_t mid) { return JoinAcceptPdu(own, 1, mid + 1, 101, DEVICE_CHANNEL); }, Status::JOIN_SEND},
        {"JOIN_ACCEPT to another component", false,
         [&](std::uint16_t mid) { return JoinAcceptPdu(otherCid, 1, mid, 101, DEVICE_CHANNEL); }, Status::JOIN_SEND},
        {"JOIN", true, [&](std::uint16_t) { return JoinPdu(own, 3, DEVICE_CHANNEL, 1, 5000, 700, 30); },
         Status::WAIT_FIRST_ACK},
        {"JOIN with a group address", true,
         [&](std::uint16_t) { return JoinPdu(own, 3, DEVICE_CHANNEL, 1, 5000, 700, 30, 1); }, Status::WAIT_FIRST_ACK},
        {"JOIN before the JOIN_ACCEPT", false,
         [&](std::uint16_t) { return JoinPdu(own, 3, DEVICE_CHANNEL, 1, 5000, 700, 30); }, Status::JOIN_SEND},
        {"JOIN of another channel than accepted", true,
         [&](std::uint16_t) { return JoinPdu(own, 3, DEVICE_CHANNEL + 1, 1, 5000, 700, 30); },
         Status::JOIN_ACCEPT_RECEIVED},
        {"JOIN with another reciprocal channel", true,
         [&](std::uint16_t) { return JoinPdu(own, 3, DEVICE_CHANNEL, 2, 5000, 700, 30); },
         Status::JOIN_ACCEPT_RECEIVED},
        {"JOIN with an unknown address type", true,
         [&](std::uint16_t) { return JoinPdu(own, 3, DEVICE_CHANNEL, 1, 5000, 700, 30, 2); },
         Status::JOIN_ACCEPT_RECEIVED},
        {"JOIN to another component", true,
         [&](std::uint16_t) { return JoinPdu(otherCid, 3, DEVICE_CHANNEL, 1, 5000, 700, 30); },
         Status::JOIN_ACCEPT_RECEIVED},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        RecordingMember member(DeviceInfo());
        local->AddComponent(&member);
        Tick();
        ASSERT_EQ(member.GetStatus(), Status::JOIN_SEND);
        if (c.acceptFirst)
            Deliver(JoinAcceptPdu(ownCid, 1, member.GetMid(), 101, DEVICE_CHANNEL));
        sink.Take();
        Deliver(c.pdu(member.GetMid()));
        EXPECT_EQ(member.GetStatus(), c.expected);
        const auto sent = sink.Take();
        EXPECT_EQ(OfVector(sent, 6).size(), c.expected == Status::WAIT_FIRST_ACK ? 1u : 0u) << "JOIN_ACCEPT";
        local->RemoveComponent(&member);
        sink.Take();
    }

    // A NAK addressed to another component resends nothing.
    RecordingMember member(DeviceInfo());
    Connect(member, 5000, 700, 255);
    const std::uint8_t byte = 1;
    ASSERT_TRUE(member.SendSessionData(2, 0, &byte, 1, true));
    Tick();
    const std::uint32_t seq = local->GetChannel()->GetReliableSeq();
    sink.Take();
    Deliver(NakPdu(otherCid, 1, member.GetMid(), seq, seq));
    Tick();
    EXPECT_TRUE(OfVector(sink.Take(), 1).empty());
    Deliver(NakPdu(ownCid, 1, member.GetMid(), seq, seq));
    Tick();
    const auto served = OfVector(sink.Take(), 1);
    ASSERT_FALSE(served.empty()) << "the same NAK to us is served";
    for (const SentDatagram& d : served)
        EXPECT_EQ(d.U32At(47), seq);
    local->RemoveComponent(&member);
}

// When the join passes on to the next member while one waits after its
// JOIN_ACCEPT or for its first ACK.
TEST_F(SdtTest, JoinPassesOnAfterTheWaitsOfTheJoin)
{
    struct Case
    {
        const char* what;
        bool deviceJoins;
        int secondJoinsAtTick; // counted from the JOIN_ACCEPT
    };
    const Case cases[] = {
        {"no JOIN after the JOIN_ACCEPT: 1000 ms", false, 10},
        {"no first ACK: 2000 ms", true, 20},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        RecordingMember first(DeviceInfo());
        RecordingMember second(DeviceInfo(DEVICE_CID_2, DEVICE_ADDRESS + 1));
        local->AddComponent(&first);
        local->AddComponent(&second);
        Tick(); // the first JOIN; two tries left
        Deliver(JoinAcceptPdu(ownCid, 1, first.GetMid(), 101, DEVICE_CHANNEL));
        if (c.deviceJoins)
            Deliver(JoinPdu(ownCid, 3, DEVICE_CHANNEL, 1, 5000, 700, 30));
        sink.Take();
        int joinedAt = 0;
        for (int tick = 1; tick <= 60 && !joinedAt; ++tick)
        {
            Tick();
            for (const auto& d : OfVector(sink.Take(), 4))
                if (d.address == DEVICE_ADDRESS + 1)
                    joinedAt = tick;
        }
        EXPECT_EQ(joinedAt, c.secondJoinsAtTick);
        EXPECT_TRUE(first.statuses.empty()) << "the first is not given up for it";
        local->RemoveComponent(&second);
        local->RemoveComponent(&first);
        sink.Take();
    }
}

namespace
{
// A member whose owner deletes it from inside one of its notifications, as an
// application may when a device's session ends or a device reports.
class SelfDeletingMember : public RecordingMember
{
public:
    enum When
    {
        ON_LOST,         // the first report of a lost session, from the tick
        ON_LOST_REMOVAL, // the channel's report of the removal of a lost member
        ON_DISCONNECTED, // the protocol closed while leaving
        ON_LEFT,         // the report of a member removed for good
        ON_DATA,         // the first client block of a wrapper
        ON_PROTOCOL_UP,  // the device's CONNECT_ACCEPT
    };
    SelfDeletingMember(When when, bool* deleted) : RecordingMember(DeviceInfo()), m_When(when), m_Deleted(deleted) {}
    ~SelfDeletingMember() override { *m_Deleted = true; }
    unsigned OnSessionStatus(int status) override
    {
        const unsigned delay = RecordingMember::OnSessionStatus(status);
        const auto lost = std::count(statuses.begin(), statuses.end(), -1);
        if ((m_When == ON_LOST && status == -1 && lost == 1) ||
            (m_When == ON_LOST_REMOVAL && status == -1 && lost == 2) || (m_When == ON_LEFT && status == 0))
            delete this;
        return delay;
    }
    void OnProtocolStatus(std::uint32_t protocol, int status) override
    {
        RecordingMember::OnProtocolStatus(protocol, status);
        if ((m_When == ON_DISCONNECTED && status == 0) || (m_When == ON_PROTOCOL_UP && status == 1))
            delete this;
    }
    void HandleSessionData(std::uint32_t protocol, const std::uint8_t* data, std::size_t length,
                           std::uint16_t association) override
    {
        RecordingMember::HandleSessionData(protocol, data, length, association);
        if (m_When == ON_DATA)
            delete this;
    }

private:
    When m_When;
    bool* m_Deleted;
};
} // namespace

TEST_F(SdtTest, MemberDeletedFromItsOwnNotification)
{
    using W = SelfDeletingMember;
    WrapperFields next;
    next.total = 5003;
    next.reliableSeq = 700;
    auto twice = [](const Bytes& block) {
        Bytes b = block;
        b.insert(b.end(), block.begin(), block.end());
        return b;
    };
    struct Case
    {
        const char* what;
        W::When when;
        std::function<void(bxAcnRemoteComponentSdt*)> trigger;
    };
    const Case cases[] = {
        {"lost by its expiry, mid-tick", W::ON_LOST, [&](bxAcnRemoteComponentSdt*) { Tick(11); }},
        {"when the lost member is removed", W::ON_LOST_REMOVAL, [&](bxAcnRemoteComponentSdt*) { Tick(11); }},
        {"when DMP closes on the way out", W::ON_DISCONNECTED, [&](bxAcnRemoteComponentSdt*) { Tick(11); }},
        {"when told it left", W::ON_LEFT, [&](bxAcnRemoteComponentSdt* m) { local->RemoveComponent(m); }},
        {"by the first of two client blocks", W::ON_DATA,
         [&](bxAcnRemoteComponentSdt*) { Deliver(WrapperPdu(next, twice(ClientBlock(OUR_MID_THERE, 2, 0, {1})))); }},
        {"by the first of two CONNECT_ACCEPTs", W::ON_PROTOCOL_UP,
         [&](bxAcnRemoteComponentSdt*) {
             Deliver(WrapperPdu(next, ClientBlock(OUR_MID_THERE, 1, 1,
                                                  twice(SdtMessage(10, true, 2)))));
         }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        bool deleted = false;
        auto* member = new SelfDeletingMember(c.when, &deleted);
        Connect(*member, 5000, 700, 1);
        if (c.when != W::ON_PROTOCOL_UP)
        {
            WrapperFields w;
            w.total = 5002;
            w.reliableSeq = 700;
            Deliver(WrapperPdu(w, ClientBlock(OUR_MID_THERE, 1, 1, SdtMessage(10, true, 2)))); // CONNECT_ACCEPT
            ASSERT_EQ(member->GetConnectedProtocol(), 2u);
        }
        c.trigger(member);
        ASSERT_TRUE(deleted);
        EXPECT_TRUE(local->GetChannel()->GetMembers().empty()) << "no dangling member is kept or added again";
        EXPECT_EQ(local->GetChannel()->GetJoiningMember(), nullptr);
        Tick(60); // nothing reaches back into the deleted member
        EXPECT_TRUE(local->GetChannel()->GetMembers().empty());
        sink.Take();
        FlushPendingEvents();
    }
}

TEST_F(SdtTest, OldestAvailableOfAFullRingCanBeAskedForAgain)
{
    bxManualClock clock;
    ScopedClock useClock(&clock);
    RecordingMember member(DeviceInfo());
    Connect(member, 5000, 700, 255);
    bxAcnSdtOutboundChannel* channel = local->GetChannel();
    const unsigned ring = channel->GetBufferCount();
    const std::uint8_t byte = 1;
    for (unsigned i = 0; i < ring + 3; ++i)
    {
        ASSERT_TRUE(channel->SendWrappedData(2, member.GetMid(), 0, &byte, 1, true));
        channel->PurgeCurrentBuffer();
    }
    for (const bool reliable : {true, false})
    {
        SCOPED_TRACE(reliable ? "reliable wrapper" : "unreliable wrapper");
        sink.Take();
        ASSERT_TRUE(channel->SendWrappedData(2, member.GetMid(), 0, &byte, 1, reliable));
        channel->PurgeCurrentBuffer();
        const auto sent = sink.Take();
        ASSERT_EQ(sent.size(), 1u);
        const std::uint32_t oldest = sent[0].U32At(51);
        EXPECT_EQ(channel->GetReliableSeq() - oldest, ring - 2) << "the ring holds all but one entry";
        // What a wrapper announces as the oldest available is still there
        // when the member asks for it.
        Deliver(NakPdu(ownCid, 1, member.GetMid(), oldest, oldest));
        PacedTick(clock);
        const auto resent = OfVector(sink.Take(), 1);
        ASSERT_FALSE(resent.empty());
        EXPECT_EQ(resent[0].U32At(47), oldest);
        for (int tick = 0; tick < 200 && channel->IsResendPending(); ++tick)
            PacedTick(clock);
        EXPECT_FALSE(channel->IsResendPending());
    }
    local->RemoveComponent(&member);
}

TEST_F(SdtTest, MemberAddedAgainFromItsOwnNotificationJoinsNormally)
{
    // An owner that adds the member again as soon as it is told it left (or
    // was lost): the member must stay usable and must not hold the join.
    class Readding : public RecordingMember
    {
    public:
        Readding(bxAcnLocalComponent* local) : RecordingMember(DeviceInfo()), m_Local(local) {}
        unsigned OnSessionStatus(int status) override
        {
            RecordingMember::OnSessionStatus(status);
            if (status == 0 && readd)
            {
                readd = false;
                m_Local->AddComponent(this);
            }
            return 0;
        }
        bool readd = false;

    private:
        bxAcnLocalComponent* m_Local;
    };
    Readding member(local.get());
    RecordingMember other(DeviceInfo(DEVICE_CID_2, DEVICE_ADDRESS + 1));
    Connect(member);
    member.readd = true;
    local->RemoveComponent(&member);
    ASSERT_EQ(member.GetStatus(), Status::JOIN_SEND);
    EXPECT_EQ(member.GetChannel(), local->GetChannel());
    sink.Take();
    Tick();
    const auto joins = OfVector(sink.Take(), 4);
    ASSERT_EQ(joins.size(), 1u) << "the member added again sends its JOIN";
    EXPECT_EQ(joins[0].address, DEVICE_ADDRESS);

    // It never answers; the join then passes on to the next member.
    local->AddComponent(&other);
    bool otherJoined = false;
    for (int tick = 0; tick < 10 && !otherJoined; ++tick)
    {
        Tick();
        for (const auto& d : OfVector(sink.Take(), 4))
            otherJoined |= d.address == DEVICE_ADDRESS + 1;
    }
    EXPECT_TRUE(otherJoined);
    local->RemoveComponent(&other);
    local->RemoveComponent(&member);
}

TEST_F(SdtTest, SessionMessagesWeSendTheirReliabilityAndAssociation)
{
    struct Sent
    {
        std::uint8_t vector;
        bool reliableWrapper;
        std::uint16_t association;
        std::uint32_t value;
        bool operator==(const Sent& o) const
        {
            return vector == o.vector && reliableWrapper == o.reliableWrapper && association == o.association &&
                   value == o.value;
        }
    };
    auto collect = [this](const std::vector<SentDatagram>& list) {
        std::vector<Sent> out;
        for (const auto& d : list)
        {
            if (d.SdtVector() == 8)
                out.push_back({8, false, 0, 0}); // LEAVING, on its own
            if (!IsWrapper(d))
                continue;
            for (const auto& b : Blocks(d))
                if (b.protocol == 1)
                    out.push_back({b.MessageVector(), d.SdtVector() == 1, b.association,
                                   b.MessageVector() == 7 ? 0 : b.MessageValue()});
        }
        return out;
    };
    RecordingMember member(DeviceInfo());
    Connect(member, 5000, 700, 30);
    ASSERT_TRUE(member.Connect(2));
    EXPECT_EQ(collect(sink.Take()), (std::vector<Sent>{{9, true, 0, 2}})) << "CONNECT";

    WrapperFields w;
    w.total = 5002;
    w.reliableSeq = 701;
    w.reliable = true;
    w.oldest = 690;
    w.firstMak = 1;
    w.lastMak = 0xFFF0;
    Deliver(WrapperPdu(w, ClientBlock(OUR_MID_THERE, 1, 1, SdtMessage(10, true, 2)))); // CONNECT_ACCEPT
    Tick();
    EXPECT_EQ(collect(sink.Take()), (std::vector<Sent>{{14, false, DEVICE_CHANNEL, 701}})) << "ACK";

    local->RemoveComponent(&member);
    EXPECT_EQ(collect(sink.Take()),
              (std::vector<Sent>{{12, false, DEVICE_CHANNEL, 2}, {7, true, 0, 0}, {8, false, 0, 0}}))
        << "DISCONNECT, LEAVE, then LEAVING";
}

TEST_F(SdtTest, LeaveIsHonouredBeforeTheSessionIsUp)
{
    RecordingMember member(DeviceInfo());
    local->AddComponent(&member);
    Tick();
    Deliver(JoinAcceptPdu(ownCid, 1, member.GetMid(), 101, DEVICE_CHANNEL));
    Deliver(JoinPdu(ownCid, OUR_MID_THERE, DEVICE_CHANNEL, 1, 5000, 700, 30));
    ASSERT_EQ(member.GetStatus(), Status::WAIT_FIRST_ACK);
    WrapperFields w;
    w.total = 5001;
    w.reliableSeq = 700;
    Deliver(WrapperPdu(w, ClientBlock(OUR_MID_THERE, 1, 9, SdtMessage(7))));
    EXPECT_EQ(member.statuses, std::vector<int>{0});
    EXPECT_EQ(member.GetStatus(), Status::WAIT_FIRST_ACK) << "the state is not changed";
    local->RemoveComponent(&member);
}

TEST_F(SdtTest, StrayMessagesOutsideTheirStateChangeNothing)
{
    enum Start
    {
        WAITING_FOR_FIRST_ACK,
        CONNECTED,
    };
    WrapperFields next;
    next.total = 5001;
    next.reliableSeq = 700;
    struct Case
    {
        const char* what;
        Start start;
        std::function<Bytes(std::uint16_t mid)> pdu;
        Status expected;
    };
    const std::uint8_t* own = ownCid;
    const Case cases[] = {
        {"JOIN_ACCEPT again while connected", CONNECTED,
         [&](std::uint16_t mid) { return JoinAcceptPdu(own, 1, mid, 101, DEVICE_CHANNEL); }, Status::CONNECTED},
        {"JOIN again while connected", CONNECTED,
         [&](std::uint16_t) { return JoinPdu(own, OUR_MID_THERE, DEVICE_CHANNEL, 1, 9000, 900, 30); },
         Status::CONNECTED},
        {"CONNECT_ACCEPT before the session is up", WAITING_FOR_FIRST_ACK,
         [&](std::uint16_t) { return WrapperPdu(next, ClientBlock(OUR_MID_THERE, 1, 1, SdtMessage(10, true, 2))); },
         Status::WAIT_FIRST_ACK},
        {"ACK for another channel", WAITING_FOR_FIRST_ACK,
         [&](std::uint16_t) { return WrapperPdu(next, ClientBlock(OUR_MID_THERE, 1, 2, SdtMessage(14, true, 101))); },
         Status::WAIT_FIRST_ACK},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        RecordingMember member(DeviceInfo());
        if (c.start == CONNECTED)
            Connect(member, 5000, 700, 30);
        else
        {
            local->AddComponent(&member);
            Tick();
            Deliver(JoinAcceptPdu(ownCid, 1, member.GetMid(), 101, DEVICE_CHANNEL));
            Deliver(JoinPdu(ownCid, OUR_MID_THERE, DEVICE_CHANNEL, 1, 5000, 700, 30));
            ASSERT_EQ(member.GetStatus(), Status::WAIT_FIRST_ACK);
        }
        const std::uint32_t total = member.GetLastTotalSeq();
        member.statuses.clear();
        sink.Take();
        Deliver(c.pdu(member.GetMid()));
        EXPECT_EQ(member.GetStatus(), c.expected);
        EXPECT_TRUE(member.statuses.empty());
        EXPECT_TRUE(member.protocolStatuses.empty());
        EXPECT_EQ(member.GetConnectedProtocol(), 0u);
        EXPECT_TRUE(OfVector(sink.Take(), 6).empty()) << "no JOIN_ACCEPT";
        if (c.start == CONNECTED)
        {
            EXPECT_EQ(member.GetLastTotalSeq(), total) << "the session's numbers stay";
        }
        local->RemoveComponent(&member);
        sink.Take();
    }
}

TEST_F(SdtTest, SessionPdusLongerThan1200BytesAreNotTaken)
{
    RecordingMember member(DeviceInfo());
    Connect(member, 5000, 700, 30);
    // Wrapper PDU: 3 bytes of flags, length and vector, 20 of header, then
    // one client block of 10 bytes plus its data.
    for (const std::size_t pduLength : {std::size_t(1200), std::size_t(1201)})
    {
        SCOPED_TRACE(pduLength);
        member.sessionData.clear();
        WrapperFields w;
        w.total = member.GetLastTotalSeq() + 1;
        w.reliableSeq = 700;
        const Bytes pdu = WrapperPdu(w, ClientBlock(OUR_MID_THERE, 2, 0, Bytes(pduLength - 3 - 20 - 10, 0x42)));
        ASSERT_EQ(pdu.size(), pduLength);
        Deliver(pdu);
        EXPECT_EQ(member.sessionData.size(), pduLength <= 1200 ? 1u : 0u);
    }
    local->RemoveComponent(&member);
}

namespace
{
// A member's side of the repairs as devices and the stack take them: a
// reliable wrapper is taken only when it is the next one; one ahead of it
// shows a gap, one already taken is a duplicate.
struct InOrderReceiver
{
    std::uint32_t last = 0;    // the last wrapper taken in order
    std::uint32_t newest = 0;  // the newest wrapper seen
    bool Take(std::uint32_t seq)
    {
        if (bxSdtSeqDiff(seq, newest) > 0)
            newest = seq;
        if (seq != last + 1)
            return false;
        last = seq;
        return true;
    }
    bool Whole() const { return last == newest; }
};
} // namespace

// One member keeps asking for the whole ring (a range of some 330
// wrappers, asked again as soon as it has it); another loses one fresh
// wrapper in twenty of the two it is sent every tick, and asks for what it
// misses one tick after the gap shows. Over a minute of such traffic every
// short repair is complete within two ticks of its NAK, within the pacing,
// while the long range is still served whole, again and again.
TEST_F(SdtTest, ShortRepairGoesAheadOfAWholeRingRangeThroughATrafficMinute)
{
    bxManualClock clock;
    ScopedClock useClock(&clock);
    ClockSleeper pauses(clock);
    RecordingMember a(DeviceInfo());
    RecordingMember b(DeviceInfo(DEVICE_CID_2, DEVICE_ADDRESS + 1));
    Connect(a, 5000, 700, 255);
    Connect(b, 9000, 300, 255, DEVICE_CID_2, DEVICE_ADDRESS + 1);
    bxAcnSdtOutboundChannel* channel = local->GetChannel();
    const std::uint8_t byte = 1;
    for (unsigned i = 0; i < 400; ++i)
    {
        ASSERT_TRUE(channel->SendWrappedData(2, b.GetMid(), 0, &byte, 1, true));
        channel->PurgeCurrentBuffer();
    }
    sink.Take();

    constexpr std::uint32_t WHOLE_RING_ASKED = 330;
    InOrderReceiver bSide;
    bSide.last = bSide.newest = channel->GetReliableSeq();
    InOrderReceiver aSide; // within its range only
    std::uint32_t aLast = 0;
    int aServedWhole = 0;
    std::vector<std::pair<std::uint32_t, std::uint32_t>> aNaks, bNaks;
    const auto aAsks = [&] {
        aLast = channel->GetReliableSeq();
        aSide.last = aLast - WHOLE_RING_ASKED;
        aSide.newest = aSide.last;
        aNaks.emplace_back(aSide.last + 1, aLast);
    };
    aAsks();

    std::mt19937 random(3905);
    bool fresh = false;
    int sentThisTick = 0;
    sink.onSend = [&](const SentDatagram& d) {
        if (d.SdtVector() != 1)
            return;
        const std::uint32_t seq = d.U32At(47);
        if (!fresh)
            ++sentThisTick;
        // Losses fall on fresh wrappers only: what is measured is how soon
        // a repair comes, not a lost repair asked for again.
        if (!(fresh && random() % 20 == 0))
            bSide.Take(seq);
        if (bxSdtSeqDiff(seq, aLast) <= 0 && aSide.Take(seq) && seq == aLast)
            ++aServedWhole;
    };
    const auto deliverNaks = [&] {
        for (const auto& [first, last] : aNaks)
            Deliver(NakPdu(ownCid, 1, a.GetMid(), first, last));
        for (const auto& [first, last] : bNaks)
            Deliver(NakPdu(ownCid, 1, b.GetMid(), first, last), DEVICE_CID_2, DEVICE_ADDRESS + 1);
        aNaks.clear();
        bNaks.clear();
    };

    int gaps = 0;
    int gapShownAt = -1;
    int firstNakAt = -1;
    int slowest = 0;
    int mostPerTick = 0;
    for (int tick = 0; tick < 600; ++tick)
    {
        fresh = true;
        for (int i = 0; i < 2; ++i)
        {
            ASSERT_TRUE(channel->SendWrappedData(2, b.GetMid(), 0, &byte, 1, true));
            channel->PurgeCurrentBuffer();
        }
        fresh = false;
        if (!bSide.Whole() && gapShownAt < 0)
            gapShownAt = tick;
        // The member holds its NAK back for a tick, then asks for all it
        // misses at every tick until it is whole.
        if (!bSide.Whole() && tick > gapShownAt)
        {
            if (firstNakAt < 0)
            {
                firstNakAt = tick;
                ++gaps;
            }
            bNaks.emplace_back(bSide.last + 1, bSide.newest);
        }
        deliverNaks();
        sentThisTick = 0;
        ASSERT_EQ(PacedTick(clock), 0) << "tick " << tick;
        mostPerTick = std::max(mostPerTick, sentThisTick);
        if (bSide.Whole() && firstNakAt >= 0)
        {
            slowest = std::max(slowest, tick - firstNakAt + 1);
            EXPECT_LE(tick - firstNakAt + 1, 2) << "the repair asked for at tick " << firstNakAt;
        }
        if (bSide.Whole())
            gapShownAt = firstNakAt = -1;
        if (bxSdtSeqDiff(aSide.last, aLast) >= 0)
            aAsks();
    }
    sink.onSend = nullptr;
    sink.Take();
    std::printf("%d gaps repaired, the slowest in %d ticks; the whole-ring range served %d times; at most %d "
                "resent in a tick\n",
                gaps, slowest, aServedWhole, mostPerTick);
    EXPECT_GE(gaps, 20) << "the losses made gaps to repair";
    EXPECT_LE(std::size_t(mostPerTick), MOST_RESENT_PER_TICK) << "the pacing holds";
    EXPECT_GE(aServedWhole, 3) << "the long range is still served whole, again and again";
    local->RemoveComponent(&b);
    local->RemoveComponent(&a);
}

// Short repairs asked for without pause fill every turn of the resend pace
// for many ticks while a long range waits: the long range still gets a
// wrapper every so often instead of waiting for ever.
TEST_F(SdtTest, LongRangeIsServedWhileShortRepairsFillEveryTurn)
{
    bxManualClock clock;
    ScopedClock useClock(&clock);
    RecordingMember a(DeviceInfo());
    RecordingMember b(DeviceInfo(DEVICE_CID_2, DEVICE_ADDRESS + 1));
    Connect(a, 5000, 700, 255);
    Connect(b, 9000, 300, 255, DEVICE_CID_2, DEVICE_ADDRESS + 1);
    bxAcnSdtOutboundChannel* channel = local->GetChannel();
    const std::uint8_t byte = 1;
    for (unsigned i = 0; i < 200; ++i)
    {
        ASSERT_TRUE(channel->SendWrappedData(2, a.GetMid(), 0, &byte, 1, true));
        channel->PurgeCurrentBuffer();
    }
    sink.Take();
    const std::uint32_t newest = channel->GetReliableSeq();
    const std::uint32_t longFirst = newest - 150;
    std::vector<std::uint32_t> resent;
    int turns = 0;
    sink.onSend = [&](const SentDatagram& d) {
        if (d.SdtVector() == 1)
        {
            resent.push_back(d.U32At(47));
            ++turns;
        }
    };
    Deliver(NakPdu(ownCid, 1, a.GetMid(), longFirst, newest));
    int fullTicks = 0;
    for (int tick = 0; tick < 40; ++tick)
    {
        turns = 0;
        PacedTick(clock, [&](int ms) {
            if (ms % 2 == 0)
                Deliver(NakPdu(ownCid, 1, b.GetMid(), newest - 1, newest), DEVICE_CID_2, DEVICE_ADDRESS + 1);
        });
        if (std::size_t(turns) >= MOST_RESENT_PER_TICK - RESEND_BURST - 5)
            ++fullTicks;
    }
    sink.onSend = nullptr;
    sink.Take();
    EXPECT_GE(fullTicks, 35) << "the short repairs kept the pace full";
    const auto longServed = std::count_if(resent.begin(), resent.end(), [&](std::uint32_t seq) {
        return bxSdtSeqDiff(seq, newest - 1) < 0;
    });
    EXPECT_GE(longServed, 3) << "the long range was served every ten ticks or so";
    EXPECT_LE(longServed, 12) << "and the short repairs kept the most turns";
    local->RemoveComponent(&b);
    local->RemoveComponent(&a);
}

// Ranges of two members that overlap: each member takes the wrappers of its
// range only in order, and each gets its whole range that way.
TEST_F(SdtTest, OverlappingRangesOfTwoMembersEachArriveWholeAndInOrder)
{
    bxManualClock clock;
    ScopedClock useClock(&clock);
    ClockSleeper pauses(clock);
    RecordingMember a(DeviceInfo());
    RecordingMember b(DeviceInfo(DEVICE_CID_2, DEVICE_ADDRESS + 1));
    Connect(a, 5000, 700, 255);
    Connect(b, 9000, 300, 255, DEVICE_CID_2, DEVICE_ADDRESS + 1);
    bxAcnSdtOutboundChannel* channel = local->GetChannel();
    const std::uint8_t byte = 1;
    for (unsigned i = 0; i < 100; ++i)
    {
        ASSERT_TRUE(channel->SendWrappedData(2, a.GetMid(), 0, &byte, 1, true));
        channel->PurgeCurrentBuffer();
    }
    sink.Take();
    const std::uint32_t s = channel->GetReliableSeq() - 60;

    struct Case
    {
        const char* what;
        std::uint32_t aFirst, aLast, bFirst, bLast;
        int bAfterTicks; // B asks this many ticks after A
    };
    const Case cases[] = {
        {"A s..s+10, B s+5..s+10 in the same tick", 0, 10, 5, 10, 0},
        {"A s..s+10, B s+5..s+10 a tick later", 0, 10, 5, 10, 1},
        {"B first: B s+5..s+10, A s..s+10", 0, 10, 5, 10, -1},
        {"the same range", 0, 10, 0, 10, 0},
        {"B reaching beyond A", 0, 10, 5, 20, 0},
        {"B short inside a long A", 0, 40, 20, 22, 1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        InOrderReceiver aSide, bSide;
        aSide.last = aSide.newest = s + c.aFirst - 1;
        bSide.last = bSide.newest = s + c.bFirst - 1;
        int sentThisTick = 0;
        sink.onSend = [&](const SentDatagram& d) {
            if (d.SdtVector() != 1)
                return;
            ++sentThisTick;
            const std::uint32_t seq = d.U32At(47);
            if (bxSdtSeqDiff(seq, s + c.aLast) <= 0)
                aSide.Take(seq);
            if (bxSdtSeqDiff(seq, s + c.bLast) <= 0)
                bSide.Take(seq);
        };
        const auto aAsks = [&] { Deliver(NakPdu(ownCid, 1, a.GetMid(), s + c.aFirst, s + c.aLast)); };
        const auto bAsks = [&] {
            Deliver(NakPdu(ownCid, 1, b.GetMid(), s + c.bFirst, s + c.bLast), DEVICE_CID_2, DEVICE_ADDRESS + 1);
        };
        if (c.bAfterTicks < 0)
            bAsks();
        aAsks();
        int ticks = 0;
        for (; ticks < 100 && (ticks <= c.bAfterTicks || channel->IsResendPending()); ++ticks)
        {
            if (ticks == c.bAfterTicks)
                bAsks();
            sentThisTick = 0;
            PacedTick(clock);
            EXPECT_LE(std::size_t(sentThisTick), MOST_RESENT_PER_TICK) << "tick " << ticks;
        }
        sink.onSend = nullptr;
        sink.Take();
        EXPECT_FALSE(channel->IsResendPending());
        EXPECT_EQ(aSide.last, s + c.aLast) << "A took its range whole and in order";
        EXPECT_EQ(bSide.last, s + c.bLast) << "B took its range whole and in order";
    }
    local->RemoveComponent(&b);
    local->RemoveComponent(&a);
}

// Three members that each lost a different wrapper of the same burst, a few
// wrappers apart: each needs everything from its first missing wrapper on,
// so one pass from the oldest missing wrapper serves them all, each taking
// it in order, and nothing goes out twice. A member further behind whose
// NAK comes while the pass is under way starts it again from its wrapper:
// everyone still ends whole.
TEST_F(SdtTest, RepairsOfMembersAFewWrappersApartGoOutInOnePass)
{
    bxManualClock clock;
    ScopedClock useClock(&clock);
    const char* cids[] = {DEVICE_CID, DEVICE_CID_2, "77777777-8888-9999-AAAA-BBBBBBBBBBBB"};
    std::vector<std::unique_ptr<RecordingMember>> members;
    for (std::uint32_t m = 0; m < 3; ++m)
    {
        members.push_back(std::make_unique<RecordingMember>(DeviceInfo(cids[m], DEVICE_ADDRESS + m)));
        Connect(*members.back(), 5000, 700, 255, cids[m], DEVICE_ADDRESS + m);
    }
    bxAcnSdtOutboundChannel* channel = local->GetChannel();
    const std::uint32_t newest = SendReads(*members[0], 40);
    const std::uint32_t s = newest - 20;

    struct Case
    {
        const char* what;
        std::uint32_t firsts[3]; // each member's first missing wrapper, from s
        int askAtMs[3];          // when each asks, in ms of the first tick
        bool onePass;
        bool nearestFirst = false; // those asking at once: the nearest first
    };
    const Case cases[] = {
        {"all asking at once", {0, 2, 5}, {0, 0, 0}, true},
        {"the nearest first, the furthest last", {0, 2, 5}, {0, 0, 0}, true, true},
        {"the furthest behind asks mid-pass", {0, 2, 5}, {30, 0, 0}, false},
        {"two that lost the same wrapper", {3, 3, 6}, {0, 0, 0}, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        InOrderReceiver sides[3];
        for (int m = 0; m < 3; ++m)
            sides[m].last = sides[m].newest = s + c.firsts[m] - 1;
        std::vector<std::uint32_t> resent;
        sink.onSend = [&](const SentDatagram& d) {
            if (d.SdtVector() != 1)
                return;
            resent.push_back(d.U32At(47));
            for (InOrderReceiver& side : sides)
                side.Take(d.U32At(47));
        };
        const auto ask = [&](int m) {
            Deliver(NakPdu(ownCid, 1, members[std::size_t(m)]->GetMid(), s + c.firsts[m], newest), cids[m],
                    DEVICE_ADDRESS + std::uint32_t(m));
        };
        for (int i = 0; i < 3; ++i)
        {
            const int m = c.nearestFirst ? 2 - i : i;
            if (c.askAtMs[m] == 0)
                ask(m);
        }
        for (int tick = 0; tick < 20 && (tick == 0 || channel->IsResendPending()); ++tick)
            PacedTick(clock, [&](int ms) {
                for (int m = 0; m < 3; ++m)
                    if (tick == 0 && c.askAtMs[m] == ms)
                        ask(m);
            });
        sink.onSend = nullptr;
        sink.Take();
        EXPECT_FALSE(channel->IsResendPending());
        for (int m = 0; m < 3; ++m)
            EXPECT_EQ(sides[m].last, newest) << "member " << m << " took everything in order";
        const std::uint32_t oldest = s + *std::min_element(c.firsts, c.firsts + 3);
        std::vector<std::uint32_t> passes;
        for (std::size_t pass = 0; pass < REPAIR_PASSES; ++pass)
            for (std::uint32_t seq = oldest; seq != newest + 1; ++seq)
                passes.push_back(seq);
        if (c.onePass)
            EXPECT_EQ(resent, passes) << "passes from the oldest missing wrapper, shared by all";
        else
            EXPECT_LE(resent.size(), 2 * passes.size()) << "the late NAK's passes, shared by the others";
    }
    for (auto& member : members)
        local->RemoveComponent(member.get());
}

// The pace of repairs: a member that lost the first of the sixty wrappers
// its neighbours' connect-time reads brought has all sixty again well
// within the 200 ms after which it would ask again, while no more than four
// ever leave back to back, also when the timer between ticks fires late.
// Then the further passes follow at the same pace.
TEST_F(SdtTest, RepairsArePacedFastEnoughForABurstButNeverInLargeBursts)
{
    bxManualClock clock;
    ScopedClock useClock(&clock);
    struct Case
    {
        const char* what;
        int timerEveryMs; // how often the resend timer gets to run
        std::int64_t firstPassWithinMs;
    };
    const Case cases[] = {
        {"the timer on time", 1, 80},
        {"the timer firing 10 ms late each time", 10, 170},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        RecordingMember member(DeviceInfo());
        Connect(member, 5000, 700, 255);
        bxAcnSdtOutboundChannel* channel = local->GetChannel();
        const std::uint32_t newest = SendReads(member, 60);
        std::map<std::int64_t, int> perMs;
        std::int64_t firstPassAt = -1;
        std::size_t count = 0;
        sink.onSend = [&](const SentDatagram& d) {
            if (d.SdtVector() != 1)
                return;
            ++perMs[clock.MonotonicMs()];
            if (++count == 60)
                firstPassAt = clock.MonotonicMs();
        };
        const std::int64_t start = clock.MonotonicMs();
        Deliver(NakPdu(ownCid, 1, member.GetMid(), newest - 59, newest));
        for (int ms = 0; ms < 1000 && channel->IsResendPending(); ++ms)
        {
            clock.Advance(1);
            if (ms % 100 == 99)
                Tick();
            else if (ms % c.timerEveryMs == 0)
                local->ServeResends();
        }
        sink.onSend = nullptr;
        sink.Take();
        EXPECT_EQ(count, 60 * REPAIR_PASSES);
        EXPECT_LE(firstPassAt - start, c.firstPassWithinMs) << "the pace";
        int most = 0;
        for (const auto& at : perMs)
            most = std::max(most, at.second);
        EXPECT_LE(most, 4) << "the largest burst";
        local->RemoveComponent(&member);
    }
}

// A member that sends LEAVING has left our channel: its session ends then,
// not at its expiry, and nothing more is repaired for it. One that lost its
// sequence is joined again at once; one leaving for another reason waits
// the usual delay. A LEAVING naming another channel or member id changes
// nothing.
TEST_F(SdtTest, LeavingEndsTheSessionAndALostSequenceIsJoinedAgainAtOnce)
{
    bxManualClock clock;
    ScopedClock useClock(&clock);
    struct Case
    {
        const char* what;
        std::uint16_t channelDelta, midDelta;
        std::uint8_t reason;
        bool ends;
        bool joinedAgainSoon;
    };
    const Case cases[] = {
        {"lost sequence", 0, 0, 8, true, true},
        {"another reason", 0, 0, 1, true, false},
        {"another channel", 1, 0, 8, false, false},
        {"another member id", 0, 1, 8, false, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        RecordingMember member(DeviceInfo());
        Connect(member, 5000, 700, 255);
        const std::uint32_t newest = SendReads(member, 200);
        Deliver(NakPdu(ownCid, 1, member.GetMid(), newest - 150, newest));
        member.statuses.clear();
        const std::uint16_t mid = member.GetMid();
        Deliver(LeavingPdu(ownCid, std::uint16_t(1 + c.channelDelta), std::uint16_t(mid + c.midDelta),
                           newest - 151, c.reason));
        EXPECT_EQ(member.statuses, c.ends ? std::vector<int>{-1} : std::vector<int>{});
        std::size_t resent = 0;
        int joinedAtTick = -1;
        for (int tick = 0; tick < 10; ++tick)
        {
            PacedTick(clock);
            for (const SentDatagram& d : sink.Take())
            {
                resent += d.SdtVector() == 1 && bxSdtSeqDiff(d.U32At(47), newest) <= 0;
                if (d.SdtVector() == 4 && joinedAtTick < 0)
                    joinedAtTick = tick;
            }
        }
        if (c.ends)
            EXPECT_EQ(resent, 0u) << "nothing repaired for a member that left";
        else
            EXPECT_EQ(resent, 151u) << "the member is still repaired";
        EXPECT_EQ(joinedAtTick >= 0, c.joinedAgainSoon) << "JOIN within a second: tick " << joinedAtTick;
        EXPECT_EQ(member.GetStatus() == Status::CONNECTED, !c.ends);
        local->RemoveComponent(&member);
        sink.Take();
    }
}

// A member still joining has no session to end: its LEAVING (a late one
// from an earlier session, or one sent before our JOIN was taken) must not
// drop it from the channel, where nothing would ever join it again.
TEST_F(SdtTest, LeavingFromAMemberStillJoiningKeepsItJoining)
{
    for (const bool accepted : {false, true})
    {
        SCOPED_TRACE(accepted ? "JOIN accepted, no ACK yet" : "JOIN sent, no answer yet");
        RecordingMember member(DeviceInfo());
        local->AddComponent(&member);
        Tick(); // the first JOIN
        ASSERT_EQ(member.GetStatus(), Status::JOIN_SEND);
        if (accepted)
            Deliver(JoinAcceptPdu(ownCid, 1, member.GetMid(), 101, DEVICE_CHANNEL));
        const Status before = member.GetStatus();
        member.statuses.clear();
        Deliver(LeavingPdu(ownCid, 1, member.GetMid(), 101,
                           static_cast<std::uint8_t>(bxSdtLeavingReason::LOST_SEQUENCE)));
        EXPECT_TRUE(local->GetChannel()->HasMember(&member));
        EXPECT_EQ(member.GetStatus(), before);
        EXPECT_TRUE(member.statuses.empty());
        local->RemoveComponent(&member);
        sink.Take();
    }
}

// Ten components that never answer a JOIN, four allowed to join at a time:
// never more than four joins run at once, each silent one is tried again
// after a wait that doubles with every failed join up to a minute, and a
// device found later is joined at once instead of waiting its turn behind
// them.
TEST_F(SdtTest, JoinsRunSeveralAtATimeAndFailingOnesWaitLongerEachTime)
{
    bxAcnSdtOutboundChannel* channel = local->GetChannel();
    channel->SetMaxJoining(4);
    constexpr int SILENT = 10;
    std::vector<std::unique_ptr<RecordingMember>> silent;
    std::map<std::uint32_t, std::vector<int>> joinTicks; // by address
    for (int i = 0; i < SILENT; ++i)
    {
        char cid[40];
        std::snprintf(cid, sizeof cid, "0E5A0000-0000-4000-8000-0000000000%02X", i);
        silent.push_back(std::make_unique<RecordingMember>(DeviceInfo(cid, DEVICE_ADDRESS + 10 + i)));
        local->AddComponent(silent.back().get());
    }
    const auto joiningNow = [&] {
        int n = 0;
        for (const auto& m : silent)
            n += m->IsIdle() ? 0 : 1;
        return n;
    };
    EXPECT_EQ(joiningNow(), 4) << "four start joining, the others wait";

    RecordingMember late(DeviceInfo(DEVICE_CID_2, DEVICE_ADDRESS + 1));
    constexpr int LATE_AT = 300;
    int lateJoinedAt = -1;
    int mostInFlight = 0;
    for (int tick = 1; tick <= 2000; ++tick)
    {
        if (tick == LATE_AT)
            local->AddComponent(&late);
        Tick();
        for (const auto& d : OfVector(sink.Take(), 4))
            joinTicks[d.address].push_back(tick);
        int inFlight = 0;
        for (const bxAcnRemoteComponentSdt* m : channel->GetMembers())
            inFlight += (!m->IsIdle() && m->GetStatus() != Status::LOST && m->HasSentJoin()) ? 1 : 0;
        mostInFlight = std::max(mostInFlight, inFlight);
        if (lateJoinedAt < 0 && !joinTicks[DEVICE_ADDRESS + 1].empty())
            lateJoinedAt = tick;
    }
    EXPECT_LE(mostInFlight, 4);
    ASSERT_GE(lateJoinedAt, LATE_AT);
    EXPECT_LE(lateJoinedAt - LATE_AT, 5) << "the device found later is not held up by the silent ones";

    for (int i = 0; i < SILENT; ++i)
    {
        SCOPED_TRACE(i);
        // The JOINs of one join go out 100 ms apart; a new join starts later.
        std::vector<int> starts;
        int previous = -100;
        for (int tick : joinTicks[DEVICE_ADDRESS + 10 + i])
        {
            if (tick - previous > 3)
                starts.push_back(tick);
            previous = tick;
        }
        ASSERT_GE(starts.size(), 5u);
        std::vector<int> waits;
        for (std::size_t k = 1; k < starts.size(); ++k)
            waits.push_back(starts[k] - starts[k - 1]);
        // 5 s after the first failed join, then twice as long after each
        // further one, up to a minute; a few ticks more for the join's own
        // tries and for waiting for a place.
        for (std::size_t k = 0; k < waits.size(); ++k)
        {
            const int nominal = std::min(50 << std::min<std::size_t>(k, 6), 600);
            EXPECT_GE(waits[k], nominal) << "wait " << k;
            EXPECT_LE(waits[k], nominal + 20) << "wait " << k;
        }
    }
    local->RemoveComponent(&late);
    for (const auto& m : silent)
        local->RemoveComponent(m.get());
}

// An ACK names the newest reliable wrapper the member holds. One that names
// a wrapper not yet sent is not believed: the member would seem to hold data
// it never got, and what waits for its acknowledgement (the end of an upload)
// would end before the member has it. A true ACK after it still counts.
TEST_F(SdtTest, AnAckNamingAWrapperNotYetSentIsNotBelieved)
{
    RecordingMember member(DeviceInfo());
    Connect(member, 5000, 700, 30);
    const std::uint32_t newest = local->GetChannel()->GetReliableSeq();
    std::uint32_t total = 5002;
    auto ack = [&](std::uint32_t value) {
        WrapperFields w;
        w.total = total++;
        w.reliableSeq = 700;
        Deliver(WrapperPdu(w, ClientBlock(OUR_MID_THERE, 1, 1, SdtMessage(bxSDT_ACK, true, value))));
    };
    ack(newest + 50);
    const std::uint8_t data[] = {0x01, 0x02};
    ASSERT_TRUE(member.SendSessionData(2, 0, data, sizeof data, true));
    local->GetChannel()->PurgeCurrentBuffer();
    const std::uint32_t carried = member.GetLastReliableSent();
    ASSERT_NE(carried, 0u);
    ASSERT_LE(carried, newest + 50) << "the ACK named this wrapper before it was sent";
    EXPECT_FALSE(member.HasAcknowledged(carried)) << "taken on the word of an ACK from before it was sent";
    EXPECT_EQ(member.GetStatus(), Status::CONNECTED) << "the ACK still keeps the session";

    ack(carried);
    EXPECT_TRUE(member.HasAcknowledged(carried));
}
