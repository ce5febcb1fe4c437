// The device link in a real session on the manual clock: the simulated
// device is driven in this thread, datagram by datagram, and every tick is
// 100 ms of the clock. Nothing touches a socket.

#include "common/orvaneobjects/orvanedevice.h"
#include "common/orvaneobjects/orvaneintercom.h"
#include "library/object/clock.h"
#include "tests/common/orvaneobjects/devicetesting.h"
#include "tests/common/orvaneobjects/globalpools.h"
#include "tests/common/orvaneobjects/intercomtestdevice.h"
#include "library/acn/acnevent.h"
#include "tests/library/acn/acntestsupport.h"
#include "tests/support/eventrecorder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <functional>
#include <map>
#include <memory>
#include <vector>

using namespace bxtest;

namespace
{

constexpr std::uint32_t DEVICE_HOST = 0x7F000002;
constexpr std::uint16_t DEVICE_UDP_PORT = 5569;
constexpr std::uint32_t OUR_HOST = 0x7F000001;
constexpr std::uint16_t OUR_PORT = 40000;
const char* const SIM_CID = "21111111-2222-3333-4444-555555555555";

class SilentCrowd;

class SessionLinkTest : public GlobalPoolsTest
{
protected:
    SessionLinkTest() : m_Previous(bxSetClock(&clock))
    {
        MakeSim();
        connection = std::make_unique<oxIntercomConnection>(&frame, 6035, "0A1B2C3D-4E5F-4061-8273-94A5B6C7D8E9",
                                                            &sink);
        bxAcnComponentInfo info = InfoAt(DEVICE_HOST);
        info.m_Port = DEVICE_UDP_PORT;
        TestParseUuid(SIM_CID, info.m_Cid);
        device = new oxOrvaneDevice(nullptr, &info);
    }
    ~SessionLinkTest() override
    {
        delete device;
        connection.reset();
        bxSetClock(m_Previous);
    }

    oxIntercomComponent& Link() { return *device->GetComponent(); }

    // A simulated device that knows no leader yet.
    void MakeSim()
    {
        TestDevice::DeviceConfig config;
        TestParseUuid(TestDevice::INTERCOM_CLASS, config.dcid);
        TestParseUuid(SIM_CID, config.sdt.cid);
        config.sdt.address = DEVICE_HOST;
        config.sdt.port = DEVICE_UDP_PORT;
        config.sdt.expirySeconds = 1;
        sim = std::make_unique<IntercomTestDevice>(
            config, [this](std::uint32_t, std::uint16_t, const Bytes& packet) { toStack.push_back(packet); });
    }

    // One tick of 100 ms; what the stack sent reaches the device, and what
    // the device answers reaches the stack unless it is silenced.
    void Step()
    {
        clock.Advance(100);
        connection->Tick(100);
        sim->Tick(100);
        for (int round = 0; round < 10 && (!sink.sent.empty() || !toStack.empty()); ++round)
        {
            for (const auto& d : sink.Take())
                if (!networkCut)
                    sim->Receive(d.bytes.data(), d.bytes.size(), OUR_HOST, OUR_PORT);
            std::vector<Bytes> batch;
            batch.swap(toStack);
            fromDevice.insert(fromDevice.end(), batch.begin(), batch.end());
            if (deviceSilent || networkCut)
                continue;
            for (const Bytes& b : batch)
                connection->ReceiveDatagram(b.data(), b.size(), DEVICE_HOST, DEVICE_UDP_PORT);
        }
    }
    bool StepUntil(const std::function<bool()>& done, int maxTicks)
    {
        for (int i = 0; i < maxTicks; ++i)
        {
            if (done())
                return true;
            Step();
        }
        return done();
    }
    bool InSession() { return Link().GetStatus() == bxAcnRemoteComponentSdt::CONNECTED && Link().IsDmpOpen(); }
    // One tick among a crowd of crowdSize that answers every search, the
    // first `before` of them ahead of the device's datagrams and the rest
    // after; the device is heard only when `heard`, and then the frame's
    // part is played for it: once located it is made, and joins. True when
    // a search went out; `evicted` counts the records it made way for.
    bool CrowdTick(SilentCrowd& crowd, int crowdSize, int before, bool heard, std::size_t& evicted);

    bxManualClock clock;
    RecordingSink sink;
    wxEvtHandler frame;
    std::vector<Bytes> toStack;
    std::vector<Bytes> fromDevice; // everything the device sent
    std::unique_ptr<IntercomTestDevice> sim;
    std::unique_ptr<oxIntercomConnection> connection;
    oxOrvaneDevice* device = nullptr;
    bool deviceSilent = false;
    // Nothing passes either way: the device is cut off the network.
    bool networkCut = false;

private:
    bxClock* m_Previous;
};

bool IsTransfer(const TestDevice::Access& a)
{
    return a.address == 0x00F8 || a.address == 0x00F9;
}

// The device stops answering while a transfer runs; its session expires and
// it is joined again. Whatever the transfer still had queued in the tick the
// session ended never reaches the device afterwards, and the device's
// configuration stamp and name are read again.
TEST_F(SessionLinkTest, NothingOfAnAbandonedTransferReachesTheDeviceAfterItRejoins)
{
    // Longer than the silence that ends the session, and shorter.
    const Bytes longImage = IntercomTestDevice::MakeImage(0x4E6B1234, "Abandoned", Bytes(9000, 0x33));
    const Bytes shortImage = IntercomTestDevice::MakeImage(0x4E6B1235, "Cut short", Bytes(3000, 0x44));
    enum Pending
    {
        CHUNKS_MIDWAY,   // an upload far from its end
        LAST_CHUNK,      // the tick of the last chunk and the end-of-upload write
        DOWNLOAD_START,  // a download started just before the tick the session ends
    };
    struct Case
    {
        const char* what;
        Pending pending;
    };
    const Case cases[] = {
        {"upload midway", CHUNKS_MIDWAY},
        {"upload at its last chunk", LAST_CHUNK},
        {"download just started", DOWNLOAD_START},
    };
    // How many ticks of silence end the session, learnt in the first case.
    int silentTicksToLoss = -1;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        deviceSilent = false;
        if (!Link().GetChannel())
            connection->AddComponent(&Link());
        ASSERT_TRUE(StepUntil([&] { return InSession(); }, 100));
        // The reads on connect are answered.
        StepUntil([] { return false; }, 10);

        const Bytes& image = c.pending == CHUNKS_MIDWAY ? longImage : shortImage;
        const int chunks = static_cast<int>((image.size() + 511) / 512);
        int ticks = 0;
        if (c.pending == CHUNKS_MIDWAY)
        {
            ASSERT_TRUE(Link().StartUpload(image.data(), static_cast<std::uint32_t>(image.size()), true));
        }
        deviceSilent = true;
        while (InSession() && ticks < 100)
        {
            ++ticks;
            if (c.pending == LAST_CHUNK && ticks == silentTicksToLoss - chunks + 1)
            {
                ASSERT_TRUE(Link().StartUpload(image.data(), static_cast<std::uint32_t>(image.size()), true));
            }
            if (c.pending == DOWNLOAD_START && ticks == silentTicksToLoss)
                Link().StartDownload();
            Step();
        }
        if (silentTicksToLoss < 0)
            silentTicksToLoss = ticks;
        ASSERT_EQ(ticks, silentTicksToLoss);
        ASSERT_GT(ticks, 10) << "silent for longer than its expiry of one second";
        if (c.pending == CHUNKS_MIDWAY)
        {
            ASSERT_LT(ticks, chunks) << "the upload was still running";
        }
        else
        {
            ASSERT_GT(ticks, chunks) << "the whole short upload fits into the silence";
        }
        EXPECT_EQ(Link().GetTransferMode(), oxIntercomComponent::TRANSFER_IDLE);
        EXPECT_EQ(Link().GetTransferResult(), oxIntercomComponent::RESULT_FAILED);

        // Back again: joined anew, DMP open, the reads on connect answered.
        const std::size_t setsBefore = sim->sets.size();
        const std::size_t getsBefore = sim->gets.size();
        deviceSilent = false;
        ASSERT_TRUE(StepUntil([&] { return InSession(); }, 100));
        StepUntil([] { return false; }, 10);
        bool stampRead = false, nameRead = false;
        for (std::size_t i = getsBefore; i < sim->gets.size(); ++i)
        {
            EXPECT_FALSE(IsTransfer(sim->gets[i])) << "read of " << sim->gets[i].address;
            stampRead |= sim->gets[i].address == 0x00F0;
            nameRead |= sim->gets[i].address == 0x00F1;
        }
        for (std::size_t i = setsBefore; i < sim->sets.size(); ++i)
            EXPECT_FALSE(IsTransfer(sim->sets[i])) << "write of " << sim->sets[i].address;
        EXPECT_TRUE(stampRead);
        EXPECT_TRUE(nameRead);
        EXPECT_EQ(Link().GetTransferMode(), oxIntercomComponent::TRANSFER_IDLE);
    }
}

// Made-up components that answer searches as the device does, each from an
// address of its own, and never a JOIN. The frame's part is played here: a
// device is made for each new record, and joins; it goes when its record is
// forgotten.
class SilentCrowd
{
public:
    using Cid = std::array<std::uint8_t, 16>;

    SilentCrowd(oxIntercomConnection& connection, wxEvtHandler& frame, Bytes reply)
        : m_Connection(connection), m_Reply(std::move(reply))
    {
        frame.Bind(bxEVT_ACN, [this](bxAcnEvent& e) {
            if (e.GetCode() == bxAcnEvent::COMPONENT_FORGOTTEN)
            {
                forgotten.emplace_back();
                std::copy(e.m_Info.m_Cid, e.m_Info.m_Cid + 16, forgotten.back().begin());
            }
            else if (e.GetCode() == bxAcnEvent::COMPONENT_LOCATED && e.GetComponent())
                ++m_Located;
            e.Skip(); // a test may listen too
        });
    }

    static Cid CidOf(int n)
    {
        Cid cid{};
        cid.fill(0xA0);
        cid[14] = static_cast<std::uint8_t>(n >> 8);
        cid[15] = static_cast<std::uint8_t>(n);
        return cid;
    }
    static int NumberOf(const Cid& cid) { return cid[14] << 8 | cid[15]; }

    // Component n answers a search.
    void Answer(int n)
    {
        Bytes packet = m_Reply;
        const Cid cid = CidOf(n);
        std::copy(cid.begin(), cid.end(), packet.begin() + 22);
        const std::size_t before = forgotten.size();
        m_Located = 0;
        m_Connection.ReceiveDatagram(packet.data(), packet.size(), 0x7F010000 + static_cast<std::uint32_t>(n),
                                     DEVICE_UDP_PORT);
        FlushPendingEvents();
        for (std::size_t i = before; i < forgotten.size(); ++i)
            made.erase(NumberOf(forgotten[i]));
        if (m_Located && !made.count(n))
        {
            bxAcnComponentInfo info = m_Connection.GetLocatedComponents().back()->GetInfo();
            made[n] = std::make_unique<oxOrvaneDevice>(nullptr, &info);
            m_Connection.AddComponent(made[n]->GetComponent());
        }
    }

    std::vector<Cid> forgotten;
    std::map<int, std::unique_ptr<oxOrvaneDevice>> made;

private:
    oxIntercomConnection& m_Connection;
    Bytes m_Reply;
    int m_Located = 0;
};

// The locator reply the device sent last, as a pattern for made-up ones.
Bytes LocatorReplyAmong(const std::vector<Bytes>& sent)
{
    Bytes reply;
    for (const Bytes& b : sent)
        if (b.size() > 38 && b[18] == 0xFF && b[19] == 0x00 && b[20] == 0x12 && b[21] == 0x34)
            reply = b;
    return reply;
}

// The session's wrappers go to the same group and port: the locator's root
// vector tells a search apart.
bool IsSearch(const SentDatagram& d)
{
    return d.address == 0xEFFFFFFD && d.port == 5568 && d.RootVector() == 0xFF001234;
}

bool SessionLinkTest::CrowdTick(SilentCrowd& crowd, int crowdSize, int before, bool heard, std::size_t& evicted)
{
    clock.Advance(100);
    connection->Tick(100);
    sim->Tick(100);
    bool searched = false;
    evicted = 0;
    for (int round = 0; round < 10 && (!sink.sent.empty() || !toStack.empty()); ++round)
    {
        const std::vector<SentDatagram> sent = sink.Take();
        const bool search = std::any_of(sent.begin(), sent.end(), IsSearch);
        searched |= search;
        const std::size_t forgottenBefore = crowd.forgotten.size();
        if (search)
            for (int n = 1; n <= before; ++n)
                crowd.Answer(n);
        for (const SentDatagram& d : sent)
            sim->Receive(d.bytes.data(), d.bytes.size(), OUR_HOST, OUR_PORT);
        std::vector<Bytes> batch;
        batch.swap(toStack);
        if (heard)
            for (const Bytes& b : batch)
                connection->ReceiveDatagram(b.data(), b.size(), DEVICE_HOST, DEVICE_UDP_PORT);
        if (search)
            for (int n = before + 1; n <= crowdSize; ++n)
                crowd.Answer(n);
        evicted += crowd.forgotten.size() - forgottenBefore;
    }
    FlushPendingEvents();
    const auto& located = connection->GetLocatedComponents();
    if (heard && !connection->HasComponent(Link().GetInfo().m_Cid) &&
        std::any_of(located.begin(), located.end(),
                    [&](const oxIntercomComponent* r) { return r->GetInfo().IsCid(Link().GetInfo().m_Cid); }))
        connection->AddComponent(&Link());
    return searched;
}

// A full located table (thousands of components that answer searches but
// never a JOIN, beside a device in session) gives a place to a new component
// only at the cost of one that proved silent: never the device in session,
// never one not tried yet. A search round in which every component answers
// again evicts nothing more: the one that made way gets no place back at
// another's cost, so the places are not handed round at every search.
TEST_F(SessionLinkTest, AFullTableGivesPlacesOnlyAtTheCostOfSilentComponentsAndDoesNotChurn)
{
    // The real device answers the first search and joins.
    ASSERT_TRUE(StepUntil([&] { return connection->GetLocatedComponents().size() == 1; }, 30));
    const Bytes reply = LocatorReplyAmong(fromDevice);
    ASSERT_FALSE(reply.empty());
    connection->AddComponent(&Link());
    ASSERT_TRUE(StepUntil([&] { return InSession(); }, 100));
    FlushPendingEvents();

    SilentCrowd crowd(*connection, frame, reply);
    const std::size_t limit = oxIntercomConnection::DEFAULT_LOCATED_LIMIT;
    const int fakes = static_cast<int>(limit) - 1;
    for (int n = 1; n <= fakes; ++n)
        crowd.Answer(n);
    ASSERT_EQ(connection->GetLocatedCount(), limit);
    ASSERT_EQ(crowd.made.size(), static_cast<std::size_t>(fakes));
    EXPECT_TRUE(crowd.forgotten.empty());

    // None tried yet: a new one gets no place.
    crowd.Answer(fakes + 1);
    EXPECT_TRUE(crowd.forgotten.empty()) << "a component not tried yet keeps its place";
    EXPECT_EQ(crowd.made.count(fakes + 1), 0u);

    // Joins fail for a while; the new one then takes the place of one of
    // them.
    for (int i = 0; i < 12; ++i)
        Step();
    FlushPendingEvents();
    ASSERT_TRUE(InSession());
    crowd.Answer(fakes + 1);
    ASSERT_EQ(crowd.forgotten.size(), 1u);
    const int gone = SilentCrowd::NumberOf(crowd.forgotten[0]);
    EXPECT_NE(gone, 0x5555) << "not the device in session";
    EXPECT_EQ(crowd.made.count(fakes + 1), 1u) << "the new one has its place";
    EXPECT_EQ(connection->GetLocatedCount(), limit);

    // A whole search round answered again, the one that made way too:
    // nothing more goes, and the device in session keeps its session.
    for (int n = 1; n <= fakes + 1; ++n)
        crowd.Answer(n);
    for (int i = 0; i < 5; ++i)
        Step();
    FlushPendingEvents();
    EXPECT_EQ(crowd.forgotten.size(), 1u) << "no record evicted again and re-created";
    EXPECT_EQ(crowd.made.count(gone), 0u);
    EXPECT_TRUE(InSession());
    EXPECT_EQ(connection->GetLocatedCount(), limit);
    for (const oxIntercomComponent* record : connection->GetLocatedComponents())
        EXPECT_FALSE(record->GetInfo().IsCid(SilentCrowd::CidOf(gone).data()));
}

// Far more components answer every search than the located table holds, and
// none of them ever answers a JOIN. A device that starts answering among
// them, its reply heard last in every round, still gets a place and a
// session within seconds, and places do not go round by the hundred at
// every search: those left outside come in a few a round.
TEST_F(SessionLinkTest, ADeviceAmongMoreSilentComponentsThanPlacesIsInSessionWithinSeconds)
{
    // The device answers the first search, unheard: its reply is the
    // pattern for the crowd, and it starts only later.
    deviceSilent = true;
    ASSERT_TRUE(StepUntil([&] { return !LocatorReplyAmong(fromDevice).empty(); }, 30));
    // The crowd appears while the program runs, past its start.
    ASSERT_TRUE(StepUntil([&] { return clock.MonotonicMs() > oxIntercomConnection::START_MS + 1000; }, 700));
    SilentCrowd crowd(*connection, frame, LocatorReplyAmong(fromDevice));
    constexpr int CROWD = 5000;
    const std::size_t limit = oxIntercomConnection::DEFAULT_LOCATED_LIMIT;

    // Each search is answered by the whole crowd first, then by the device
    // once started. The frame makes the device when it is located.
    std::vector<std::size_t> evictedPerRound;
    bool started = false;
    auto tick = [&] {
        std::size_t evicted = 0;
        if (CrowdTick(crowd, CROWD, CROWD, started, evicted))
            evictedPerRound.push_back(evicted);
    };

    // Two rounds: the table fills, and the crowd's joins start failing.
    while (evictedPerRound.size() < 2)
        tick();
    ASSERT_EQ(connection->GetLocatedCount(), limit);
    for (int i = 0; i < 10; ++i)
        tick();

    started = true;
    const std::int64_t start = clock.MonotonicMs();
    for (int i = 0; i < 600 && !InSession(); ++i)
        tick();
    ASSERT_TRUE(InSession()) << "no session in a minute";
    const double seconds = static_cast<double>(clock.MonotonicMs() - start) / 1000.0;
    EXPECT_LT(seconds, 10.0) << "to the device's session among " << CROWD << " silent components";

    // The crowd keeps answering: the device keeps its session, and each
    // round hands out no more than a turn of join places.
    const std::size_t rounds = evictedPerRound.size();
    while (evictedPerRound.size() < rounds + 3)
        tick();
    EXPECT_TRUE(InSession());
    for (std::size_t r = 1; r < evictedPerRound.size(); ++r)
        EXPECT_LE(evictedPerRound[r], oxIntercomConnection::WAITING_PLACES_PER_SEARCH + 1u) << "round " << r;
}

// The program starts on a running show: a device already answers the
// searches among more silent components than the located table holds, its
// reply before the crowd's, just past the table's places, or last. Whatever
// the order, it is in session within 10 s of the program's start, and its
// record never makes way.
TEST_F(SessionLinkTest, ADeviceRunningWhenTheProgramStartsIsInSessionWithinSecondsWhereverItsReplyComes)
{
    const std::size_t limit = oxIntercomConnection::DEFAULT_LOCATED_LIMIT;
    constexpr int CROWD = 5000;
    struct Case
    {
        const char* what;
        int before; // crowd replies heard before the device's in each round
    };
    // (A reply before the crowd's finds a place at once.)
    const Case cases[] = {
        {"the first left outside the table", static_cast<int>(limit)},
        {"after the whole crowd", CROWD},
    };
    // The device's reply, taken once, is the pattern for the crowd's.
    deviceSilent = true;
    ASSERT_TRUE(StepUntil([&] { return !LocatorReplyAmong(fromDevice).empty(); }, 30));
    const Bytes pattern = LocatorReplyAmong(fromDevice);
    deviceSilent = false;

    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // A program started afresh, with a fresh device object, beside a
        // device that has not seen it before.
        const bxAcnComponentInfo info = Link().GetInfo();
        connection.reset();
        delete device;
        device = new oxOrvaneDevice(nullptr, &info);
        sink.Take();
        toStack.clear();
        MakeSim();
        wxEvtHandler program;
        connection = std::make_unique<oxIntercomConnection>(&program, 6035, "0A1B2C3D-4E5F-4061-8273-94A5B6C7D8E9",
                                                            &sink);
        SilentCrowd crowd(*connection, program, pattern);
        const std::int64_t start = clock.MonotonicMs();
        bool deviceForgotten = false;
        auto tick = [&] {
            std::size_t evicted = 0;
            CrowdTick(crowd, CROWD, c.before, true, evicted);
            for (const SilentCrowd::Cid& cid : crowd.forgotten)
                deviceForgotten |= Link().GetInfo().IsCid(cid.data());
        };
        for (int i = 0; i < 300 && !InSession(); ++i)
            tick();
        ASSERT_TRUE(InSession()) << "no session in 30 s";
        EXPECT_LE(clock.MonotonicMs() - start, 10000) << "to the device's session among " << CROWD;
        EXPECT_EQ(connection->GetLocatedCount(), limit);
        // The crowd keeps answering: the device keeps its session and place.
        for (int i = 0; i < 60; ++i)
            tick();
        EXPECT_TRUE(InSession());
        EXPECT_FALSE(deviceForgotten);
        connection->RemoveComponent(&Link());
        crowd.made.clear();
        connection.reset();
    }
    connection = std::make_unique<oxIntercomConnection>(&frame, 6035, "0A1B2C3D-4E5F-4061-8273-94A5B6C7D8E9", &sink);
}

// Which record makes way for a new component in a full table, on a table of
// two places. A record whose device may still be on its way (younger than
// its grace) is passed over for one that proved silent, and goes only once
// the grace is over. A candidate taken at the tick's first claim that
// answers its JOIN before the next claim of the same tick is passed over.
TEST_F(SessionLinkTest, RecordsStillOnTheirWayOrAnsweringNowDoNotMakeWay)
{
    deviceSilent = true;
    ASSERT_TRUE(StepUntil([&] { return !LocatorReplyAmong(fromDevice).empty(); }, 30));
    const Bytes pattern = LocatorReplyAmong(fromDevice);
    SilentCrowd crowd(*connection, frame, pattern);
    connection->SetLocatedLimit(2);
    auto forgotten = [&](const std::uint8_t* cid) {
        return std::any_of(crowd.forgotten.begin(), crowd.forgotten.end(),
                           [&](const SilentCrowd::Cid& c) { return std::equal(c.begin(), c.end(), cid); });
    };
    auto failed = [&](int n) { return crowd.made.count(n) && crowd.made[n]->GetComponent()->GetFailedJoins() > 0; };
    crowd.Answer(1);
    crowd.Answer(2);
    ASSERT_TRUE(StepUntil([&] { return failed(1) && failed(2); }, 20));

    // A record no device was made for yet takes the place of a silent one.
    const SilentCrowd::Cid young = SilentCrowd::CidOf(100);
    Bytes recordOnly = pattern;
    std::copy(young.begin(), young.end(), recordOnly.begin() + 22);
    connection->ReceiveDatagram(recordOnly.data(), recordOnly.size(), 0x7F010064, DEVICE_UDP_PORT);
    FlushPendingEvents();
    ASSERT_EQ(crowd.forgotten.size(), 1u);
    const std::int64_t recordMade = clock.MonotonicMs();

    Step();
    crowd.Answer(3);
    ASSERT_EQ(crowd.forgotten.size(), 2u) << "a silent one made way";
    EXPECT_FALSE(forgotten(young.data())) << "not the record younger than its grace";
    ASSERT_TRUE(StepUntil([&] { return failed(3); }, 20));
    ASSERT_TRUE(StepUntil(
        [&] { return clock.MonotonicMs() - recordMade >= oxIntercomConnection::UNCLAIMED_GRACE_MS; }, 200));
    crowd.Answer(4);
    EXPECT_TRUE(forgotten(young.data())) << "its grace is over: it goes first";

    // The device is made; its joins fail, later than those of the crowd's
    // record beside it, which is thus the first to make way.
    const std::uint8_t* deviceCid = Link().GetInfo().m_Cid;
    ASSERT_TRUE(StepUntil([&] { return failed(4); }, 20));
    connection->ReceiveDatagram(pattern.data(), pattern.size(), DEVICE_HOST, DEVICE_UDP_PORT);
    FlushPendingEvents();
    connection->AddComponent(&Link());
    // Nothing reaches the device until its join after a failed one; the
    // JOIN of that tick is kept.
    std::vector<SentDatagram> toDevice;
    for (int i = 0; i < 200 && !(Link().GetFailedJoins() > 0 && Link().HasSentJoin() &&
                                 Link().GetStatus() == bxAcnRemoteComponentSdt::JOIN_SEND);
         ++i)
    {
        clock.Advance(100);
        connection->Tick(100);
        sim->Tick(100);
        toDevice = sink.Take();
        toStack.clear();
    }
    ASSERT_EQ(Link().GetStatus(), bxAcnRemoteComponentSdt::JOIN_SEND);
    // Within one tick: a claim, the device's answer to its JOIN, a claim.
    const std::size_t before = crowd.forgotten.size();
    crowd.Answer(5);
    ASSERT_EQ(crowd.forgotten.size(), before + 1);
    ASSERT_FALSE(forgotten(deviceCid));
    for (const SentDatagram& d : toDevice)
        sim->Receive(d.bytes.data(), d.bytes.size(), OUR_HOST, OUR_PORT);
    for (const Bytes& b : toStack)
        connection->ReceiveDatagram(b.data(), b.size(), DEVICE_HOST, DEVICE_UDP_PORT);
    toStack.clear();
    ASSERT_NE(Link().GetStatus(), bxAcnRemoteComponentSdt::JOIN_SEND) << "the device answered its JOIN";
    crowd.Answer(6);
    EXPECT_FALSE(forgotten(deviceCid)) << "answering now, it keeps its place";
    EXPECT_EQ(crowd.made.count(6), 0u);
    deviceSilent = false;
    EXPECT_TRUE(StepUntil([&] { return InSession(); }, 50));
    connection->RemoveComponent(&Link());
}

// The replies to a search come in over a while, sooner after one search than
// after the one before. Those left outside the full table still get their
// places at every search, not only at every other one.
TEST_F(SessionLinkTest, ThoseLeftOutsideGetPlacesAtEverySearchHoweverLateTheRepliesCome)
{
    deviceSilent = true;
    ASSERT_TRUE(StepUntil([&] { return !LocatorReplyAmong(fromDevice).empty(); }, 30));
    // The crowd appears while the program runs, past its start.
    ASSERT_TRUE(StepUntil([&] { return clock.MonotonicMs() > oxIntercomConnection::START_MS + 1000; }, 700));
    SilentCrowd crowd(*connection, frame, LocatorReplyAmong(fromDevice));
    // A small table keeps the test short; the rules are those of a full
    // one of any size.
    constexpr int LIMIT = 96;
    constexpr int CROWD = 3 * LIMIT;
    connection->SetLocatedLimit(LIMIT);

    // The crowd answers each search 200 ms after it, or at once, turn about.
    std::vector<std::size_t> placesPerSearch;
    int searches = 0;
    int answerIn = -1;
    auto tick = [&] {
        clock.Advance(100);
        connection->Tick(100);
        for (const SentDatagram& d : sink.Take())
            if (IsSearch(d))
            {
                ++searches;
                answerIn = searches % 2 ? 3 : 1;
            }
        if (answerIn > 0 && --answerIn == 0)
        {
            const std::size_t before = crowd.forgotten.size();
            for (int n = 1; n <= CROWD; ++n)
                crowd.Answer(n);
            placesPerSearch.push_back(crowd.forgotten.size() - before);
        }
        FlushPendingEvents();
    };
    // The table fills at the first search and turns the rest away; their
    // places come from the second on, as the crowd's joins fail.
    constexpr std::size_t SEARCHES = 1 + 2 * LIMIT / oxIntercomConnection::WAITING_PLACES_PER_SEARCH;
    for (int i = 0; i < 2000 && placesPerSearch.size() < SEARCHES; ++i)
        tick();
    ASSERT_EQ(placesPerSearch.size(), SEARCHES);
    ASSERT_EQ(connection->GetLocatedCount(), static_cast<std::size_t>(LIMIT));
    EXPECT_EQ(placesPerSearch[0], 0u);
    for (std::size_t r = 1; r < placesPerSearch.size(); ++r)
    {
        EXPECT_GT(placesPerSearch[r], 0u) << "search " << r;
        EXPECT_LE(placesPerSearch[r], oxIntercomConnection::WAITING_PLACES_PER_SEARCH) << "search " << r;
    }
}

// A located table of LIMIT places (small, to keep the tests short: the rules
// are those of a full table of any size), a crowd three times as large that
// answers every search before the device and never a JOIN, and the device.
// The frame's part for the device is played here: it is made, and joins,
// when located, unless the test holds it back.
class FullTableTest : public SessionLinkTest
{
protected:
    static constexpr int LIMIT = 96;

    FullTableTest()
    {
        connection->SetLocatedLimit(LIMIT);
        frame.Bind(bxEVT_ACN, [this](bxAcnEvent& e) {
            if (e.GetCode() == bxAcnEvent::COMPONENT_LOCATED && e.m_Info.IsCid(Link().GetInfo().m_Cid))
                m_DeviceLocated = true;
            e.Skip();
        });
    }

    // The device's first reply is the pattern of the crowd's.
    void MakeCrowd(const Bytes& reply) { crowd = std::make_unique<SilentCrowd>(*connection, frame, reply); }

    void Tick()
    {
        clock.Advance(100);
        connection->Tick(100);
        sim->Tick(100);
        for (int round = 0; round < 10 && (!sink.sent.empty() || !toStack.empty()); ++round)
        {
            const std::vector<SentDatagram> sent = sink.Take();
            if (std::any_of(sent.begin(), sent.end(), IsSearch))
            {
                ++searches;
                if (crowd && crowdAnswers)
                    for (int n = 1; n <= 3 * LIMIT; ++n)
                        crowd->Answer(n);
            }
            for (const SentDatagram& d : sent)
                if (!networkCut)
                    sim->Receive(d.bytes.data(), d.bytes.size(), OUR_HOST, OUR_PORT);
            std::vector<Bytes> batch;
            batch.swap(toStack);
            fromDevice.insert(fromDevice.end(), batch.begin(), batch.end());
            if (networkCut)
                continue;
            for (const Bytes& b : batch)
                connection->ReceiveDatagram(b.data(), b.size(), DEVICE_HOST, DEVICE_UDP_PORT);
        }
        FlushPendingEvents();
        if (m_DeviceLocated && makeDevice && !connection->HasComponent(Link().GetInfo().m_Cid))
            connection->AddComponent(&Link());
        m_DeviceLocated = false;
    }
    bool TicksUntil(const std::function<bool()>& done, int maxTicks)
    {
        for (int i = 0; i < maxTicks && !done(); ++i)
            Tick();
        return done();
    }
    // The device's row goes, and the device object with it, as the
    // operator's removals do; a new one is made when it is located again.
    void RemoveDevice()
    {
        const bxAcnComponentInfo info = Link().GetInfo();
        connection->RemoveComponent(&Link());
        delete device;
        device = new oxOrvaneDevice(nullptr, &info);
    }
    // "Remove All Devices": every row and every located record.
    void RemoveAll()
    {
        RemoveDevice();
        crowd->made.clear();
        connection->DeleteAllComponents();
    }
    bool Forgotten(std::size_t since, const std::uint8_t* cid) const
    {
        return std::any_of(crowd->forgotten.begin() + static_cast<std::ptrdiff_t>(since), crowd->forgotten.end(),
                           [&](const SilentCrowd::Cid& c) { return std::equal(c.begin(), c.end(), cid); });
    }

    std::unique_ptr<SilentCrowd> crowd;
    int searches = 0;
    bool crowdAnswers = true;
    bool makeDevice = true;

private:
    bool m_DeviceLocated = false;
};

// A device in session among more components than the located table holds
// goes away, and the operator removes the lost device, so that its record
// is the first to make way. When it comes back it is a device that had a
// session, not one of the silent crowd: it gets a place and joins within
// seconds, not after the crowd's ten minutes.
TEST_F(FullTableTest, ADeviceRemovedWhileAwayGetsItsPlaceBackWhenItReturns)
{
    ASSERT_TRUE(TicksUntil([&] { return InSession(); }, 100));
    MakeCrowd(LocatorReplyAmong(fromDevice));
    // The crowd fills the table beside the device and starts taking turns.
    ASSERT_TRUE(TicksUntil([&] { return searches >= 3; }, 200));
    ASSERT_EQ(connection->GetLocatedCount(), static_cast<std::size_t>(LIMIT));
    ASSERT_TRUE(InSession());

    // Away: lost, and removed with "Remove Lost Devices".
    networkCut = true;
    ASSERT_TRUE(TicksUntil([&] { return Link().GetStatus() != bxAcnRemoteComponentSdt::CONNECTED; }, 100));
    RemoveDevice();
    const std::size_t forgottenBefore = crowd->forgotten.size();
    ASSERT_TRUE(TicksUntil([&] { return searches >= 6; }, 200));
    ASSERT_TRUE(Forgotten(forgottenBefore, Link().GetInfo().m_Cid)) << "its record made way";

    // Back.
    networkCut = false;
    const std::int64_t back = clock.MonotonicMs();
    EXPECT_TRUE(TicksUntil([&] { return InSession(); }, 150)) << "no session within 15 s of its return";
    EXPECT_LT(clock.MonotonicMs() - back, 10000) << "heard at the next search, and joined at once";
}

// A device that had a session goes away and is not removed: its joins fail
// while the crowd takes turns at the places. It is not one of the silent
// ones, however often its joins fail: its record stays.
TEST_F(FullTableTest, ADeviceThatHadASessionKeepsItsRecordWhileItsJoinsFail)
{
    ASSERT_TRUE(TicksUntil([&] { return InSession(); }, 100));
    MakeCrowd(LocatorReplyAmong(fromDevice));
    ASSERT_TRUE(TicksUntil([&] { return searches >= 3; }, 200));
    ASSERT_EQ(connection->GetLocatedCount(), static_cast<std::size_t>(LIMIT));

    networkCut = true;
    const std::size_t forgottenBefore = crowd->forgotten.size();
    ASSERT_TRUE(TicksUntil([&] { return searches >= 20; }, 1200));
    ASSERT_GE(Link().GetFailedJoins(), 2u) << "its joins kept failing";
    ASSERT_GT(crowd->forgotten.size(), forgottenBefore) << "the crowd took turns meanwhile";
    EXPECT_FALSE(Forgotten(forgottenBefore, Link().GetInfo().m_Cid));
    EXPECT_TRUE(connection->HasComponent(Link().GetInfo().m_Cid));
}

// A component that lost its place is held back for a while. Should it then
// have a session after all (the operator removed every device, and it came
// back first), that hold is over: when every device is removed once more and
// it finds the table full, it waits its turn like any other, not for the
// rest of the old hold.
TEST_F(FullTableTest, AHoldIsOverOnceTheComponentHadASession)
{
    // The device heard first, but not made a device (the frame holds it
    // back); the crowd fills the table beside it, and its record makes way.
    makeDevice = false;
    ASSERT_TRUE(TicksUntil([&] { return !LocatorReplyAmong(fromDevice).empty(); }, 30));
    MakeCrowd(LocatorReplyAmong(fromDevice));
    const std::size_t forgottenBefore = crowd->forgotten.size();
    ASSERT_TRUE(TicksUntil([&] { return Forgotten(forgottenBefore, Link().GetInfo().m_Cid); }, 600))
        << "its record made way";

    // Every device removed; the device answers first and gets a session.
    RemoveAll();
    crowdAnswers = false;
    makeDevice = true;
    ASSERT_TRUE(TicksUntil([&] { return InSession(); }, 100));

    // Every device removed once more; the crowd is heard first and fills
    // the table. Its 2 * LIMIT left outside take their turns ahead of the
    // device, a few a search.
    RemoveAll();
    crowdAnswers = true;
    const std::int64_t removed = clock.MonotonicMs();
    EXPECT_TRUE(TicksUntil([&] { return InSession(); }, 600)) << "no session within a minute";
    EXPECT_LT(clock.MonotonicMs() - removed, 50000) << "behind the crowd's turns, and no longer";
}

} // namespace

namespace
{
// A download is asked for while the device is away and its session is being
// joined again: it fails at once and is told, as an upload does, instead of
// waiting unseen for the session, with or without other writes filling the
// buffer meanwhile. Once the session is up a download runs to its end, and
// an answer that can no longer come is not awaited by it.
TEST_F(SessionLinkTest, ADownloadAskedForWhileTheDeviceIsAwayLeavesTheNextOneWhole)
{
    struct Case
    {
        const char* what;
        bool bufferOverflows;
        int downloadsToAskFor; // once the session is back
    };
    const Case cases[] = {
        {"nothing else waits for the session", false, 1},
        {"other writes fill the buffer", true, 1},
    };
    sim->storedImage = IntercomTestDevice::MakeImage(0x4E6B1236, "Away", Bytes(3000, 0x55));
    int received = 0;
    int failed = 0;
    EventRecorder events;
    events.onEvent = [&](const RecordedEvent& e) {
        received += e.type == oxEVT_CONFIG_RECEIVED;
        failed += e.type == oxEVT_CONFIG_FAILED;
    };
    device->AddEventHandler(&events);
    connection->AddComponent(&Link());
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        deviceSilent = false;
        ASSERT_TRUE(StepUntil([&] { return InSession(); }, 100));
        StepUntil([] { return false; }, 10);
        deviceSilent = true;
        ASSERT_TRUE(StepUntil([&] { return !InSession(); }, 100));
        Step();
        received = 0;
        failed = 0;
        Link().StartDownload();
        EXPECT_EQ(failed, 1) << "told at once";
        EXPECT_EQ(Link().GetTransferMode(), oxIntercomComponent::TRANSFER_IDLE);
        EXPECT_EQ(Link().GetTransferResult(), oxIntercomComponent::RESULT_FAILED);
        if (c.bufferOverflows)
            for (int i = 0; i < 3; ++i)
                Link().WriteString(0x2103, wxString('a', 500));
        deviceSilent = false;
        ASSERT_TRUE(StepUntil([&] { return InSession(); }, 200));
        StepUntil([] { return false; }, 10);
        for (int i = 0; i < c.downloadsToAskFor; ++i)
            Link().StartDownload();
        EXPECT_TRUE(StepUntil([&] { return received > 0; }, 60));
        EXPECT_EQ(received, 1);
        EXPECT_EQ(failed, 1) << "the one asked for while away, told once";
        EXPECT_EQ(Link().GetTransferResult(), oxIntercomComponent::RESULT_DONE);
    }
    device->RemoveEventHandler(&events);
}
} // namespace

namespace
{
// What the device's observers and the frame hear of transfers and of the
// device's connection.
struct Heard
{
    int uploadFailures = 0;
    int downloadFailures = 0;
    std::vector<wxString> texts;
    std::vector<int> acnCodes;
    // Whose failure each was: the frame names the device from it, by what
    // the device can be told as at that moment.
    std::vector<wxObject*> senders;
    std::vector<wxString> names;
};

class TransferEndTest : public SessionLinkTest
{
protected:
    void SetUp() override
    {
        events.onEvent = [this](const RecordedEvent& e) {
            if (e.type == oxEVT_UPLOAD_FAILED)
                ++heard.uploadFailures;
            else if (e.type == oxEVT_CONFIG_FAILED)
                ++heard.downloadFailures;
            else
                return;
            heard.texts.push_back(e.text);
            heard.senders.push_back(e.sender);
            if (const auto* told = dynamic_cast<const oxOrvaneDevice*>(e.sender))
                heard.names.push_back(told->GetNameToTell());
        };
        device->AddEventHandler(&events);
        frame.Bind(bxEVT_ACN, [this](bxAcnEvent& e) {
            if (e.GetComponent() == &Link() && e.GetCode() != bxAcnEvent::DMP_MESSAGE)
                heard.acnCodes.push_back(e.GetCode());
        });
    }
    void TearDown() override { device->RemoveEventHandler(&events); }

    void JoinAndSettle()
    {
        deviceSilent = false;
        if (!Link().GetChannel())
            connection->AddComponent(&Link());
        ASSERT_TRUE(StepUntil([&] { return InSession(); }, 200));
        StepUntil([] { return false; }, 10);
    }
    void LoseSession()
    {
        deviceSilent = true;
        ASSERT_TRUE(StepUntil([&] { return !InSession(); }, 100));
    }
    // In session, nothing heard yet, nothing stored: an upload without
    // reload through the member for every device or the device's own.
    oxIntercomComponent& StartFreshUpload(bool toAll, const Bytes& image)
    {
        JoinAndSettle();
        heard = Heard();
        sim->storedImage.clear();
        oxIntercomComponent& sender = toAll ? *connection->GetBroadcast() : Link();
        EXPECT_TRUE(sender.StartUpload(image.data(), static_cast<std::uint32_t>(image.size()), false));
        return sender;
    }
    bool Upload(const Bytes& image)
    {
        return Link().StartUpload(image.data(), static_cast<std::uint32_t>(image.size()), true);
    }
    // The device's writes of the transfer properties from 'from' on.
    std::vector<TestDevice::Access> TransferSets(std::size_t from) const
    {
        std::vector<TestDevice::Access> out;
        for (std::size_t i = from; i < sim->sets.size(); ++i)
            if (IsTransfer(sim->sets[i]))
                out.push_back(sim->sets[i]);
        return out;
    }

    EventRecorder events;
    Heard heard;
};

std::uint32_t ControlValue(const TestDevice::Access& a)
{
    std::uint32_t v = 0;
    for (std::uint8_t b : a.value)
        v = (v << 8) | b;
    return v;
}

// An upload that cannot end in the session it started in fails and is told
// to the device's observers once; one asked for while the device is away
// fails at once. Nothing of either reaches the device once it is back, so a
// device still holding the start of the cut upload never takes the end of
// another.
TEST_F(TransferEndTest, AnUploadEndsOnTheDeviceOnlyInTheSessionThatTookAllOfIt)
{
    const Bytes cut = IntercomTestDevice::MakeImage(0x4E6B2001, "Cut", Bytes(9000, 0x61));
    const Bytes later = IntercomTestDevice::MakeImage(0x4E6B2002, "Later", Bytes(2500, 0x62));
    struct Case
    {
        const char* what;
        bool askWhileAway;
        int expectFailures;
    };
    const Case cases[] = {
        {"cut midway by the lost session", false, 1},
        {"asked for while the device is away, after a cut one", true, 2},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        JoinAndSettle();
        sim->storedImage.clear();
        const int acceptedBefore = sim->uploadsAccepted;
        heard = Heard();
        // The device takes the start and some chunks of an upload, then
        // falls silent past its expiry.
        ASSERT_TRUE(Upload(cut));
        StepUntil([] { return false; }, 4);
        LoseSession();
        EXPECT_EQ(Link().GetTransferResult(), oxIntercomComponent::RESULT_FAILED);
        EXPECT_EQ(heard.uploadFailures, 1) << "told as the session ended";
        if (c.askWhileAway)
        {
            Step();
            ASSERT_TRUE(Upload(later));
            EXPECT_EQ(Link().GetTransferMode(), oxIntercomComponent::TRANSFER_IDLE);
            StepUntil([] { return false; }, 20);
        }
        const std::size_t setsBefore = sim->sets.size();
        JoinAndSettle();
        StepUntil([] { return false; }, 30);

        EXPECT_EQ(Link().GetTransferResult(), oxIntercomComponent::RESULT_FAILED);
        EXPECT_EQ(heard.uploadFailures, c.expectFailures) << "each upload told once";
        EXPECT_EQ(heard.downloadFailures, 0);
        for (const wxString& text : heard.texts)
            EXPECT_FALSE(text.empty()) << "a failure says why";
        EXPECT_TRUE(TransferSets(setsBefore).empty());
        EXPECT_EQ(sim->uploadsAccepted, acceptedBefore);
        EXPECT_EQ(sim->uploadsRejected, 0) << "no spliced image";
        EXPECT_TRUE(sim->storedImage.empty());
    }
}

// The device closes DMP (or refuses it) while its session stays up: the
// transfer running fails and is told, the device is reported disconnected
// for as long as DMP is closed, and DMP is asked for again until the device
// takes it, when the device is reported connected again.
TEST_F(TransferEndTest, ADmpCloseInALiveSessionFailsTheTransferAndTheDeviceIsNotConnected)
{
    const Bytes image = IntercomTestDevice::MakeImage(0x4E6B2003, "Closed", Bytes(60000, 0x63));
    struct Case
    {
        const char* what;
        bool upload;
        bool refuseOnce; // the first new CONNECT is refused too
    };
    const Case cases[] = {
        {"an upload, DMP taken again at once", true, false},
        {"a download, DMP refused once more", false, true},
    };
    sim->storedImage = image;
    JoinAndSettle();
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        heard = Heard();
        FlushPendingEvents();
        heard.acnCodes.clear();
        if (c.upload)
        {
            ASSERT_TRUE(Upload(image));
        }
        else
            Link().StartDownload();
        StepUntil([] { return false; }, 4);
        ASSERT_NE(Link().GetTransferMode(), oxIntercomComponent::TRANSFER_IDLE);
        const std::size_t setsBefore = sim->sets.size();
        const std::size_t getsBefore = sim->gets.size();
        sim->refuseConnect = c.refuseOnce;
        sim->Disconnect(2);
        StepUntil([] { return false; }, 3);
        FlushPendingEvents();

        EXPECT_EQ(Link().GetStatus(), bxAcnRemoteComponentSdt::CONNECTED) << "the session stays up";
        EXPECT_FALSE(Link().IsDmpOpen());
        EXPECT_EQ(Link().GetTransferMode(), oxIntercomComponent::TRANSFER_IDLE);
        EXPECT_EQ(Link().GetTransferResult(), oxIntercomComponent::RESULT_FAILED);
        EXPECT_EQ(heard.uploadFailures, c.upload ? 1 : 0);
        EXPECT_EQ(heard.downloadFailures, c.upload ? 0 : 1);
        EXPECT_EQ(heard.acnCodes, std::vector<int>{bxAcnEvent::SESSION_DISCONNECTED});

        // DMP is asked for again after a pause; a refusal keeps the device
        // disconnected, and the next acceptance connects it.
        const int ticksToOpen = c.refuseOnce ? 120 : 70;
        int ticks = 0;
        for (; ticks < ticksToOpen && !Link().IsDmpOpen(); ++ticks)
        {
            if (ticks == 60)
                sim->refuseConnect = false;
            Step();
        }
        EXPECT_TRUE(Link().IsDmpOpen());
        EXPECT_GT(ticks, c.refuseOnce ? 60 : 40) << "not asked for again at once";
        FlushPendingEvents();
        EXPECT_EQ(heard.acnCodes,
                  (std::vector<int>{bxAcnEvent::SESSION_DISCONNECTED, bxAcnEvent::SESSION_CONNECTED}));
        StepUntil([] { return false; }, 10);
        EXPECT_TRUE(TransferSets(setsBefore).empty()) << "nothing of the failed transfer reached the device";
        for (std::size_t i = getsBefore; i < sim->gets.size(); ++i)
            EXPECT_FALSE(IsTransfer(sim->gets[i])) << "read of " << sim->gets[i].address;
        EXPECT_EQ(heard.uploadFailures + heard.downloadFailures, 1) << "told once";
    }
}

// The device's session comes up but its CONNECT for DMP is never answered:
// once the reconnect delay has passed it is told like a close, once (the
// device is not connected, a transfer waiting for it fails), DMP is asked
// for again every few seconds, and the device is connected when it answers.
TEST_F(TransferEndTest, ADmpConnectNeverAnsweredIsToldLikeAClose)
{
    sim->storedImage = IntercomTestDevice::MakeImage(0x4E6B2006, "Unanswered", Bytes(3000, 0x67));
    sim->ignoreConnect = true;
    FlushPendingEvents();
    heard = Heard();
    connection->AddComponent(&Link());
    ASSERT_TRUE(StepUntil([&] { return Link().GetStatus() == bxAcnRemoteComponentSdt::CONNECTED; }, 200));
    Link().StartDownload();
    const int askedFirst = sim->connectsIgnored;
    EXPECT_GE(askedFirst, 1);
    // Past the reconnect delay, and on for as long again twice.
    StepUntil([] { return false; }, 55);
    FlushPendingEvents();
    EXPECT_EQ(heard.acnCodes, (std::vector<int>{bxAcnEvent::SESSION_CONNECTED, bxAcnEvent::SESSION_DISCONNECTED}));
    EXPECT_EQ(heard.downloadFailures, 1);
    EXPECT_EQ(Link().GetTransferMode(), oxIntercomComponent::TRANSFER_IDLE);
    StepUntil([] { return false; }, 100);
    FlushPendingEvents();
    EXPECT_GE(sim->connectsIgnored, askedFirst + 2) << "asked for again";
    EXPECT_LE(sim->connectsIgnored, askedFirst + 3) << "not at every tick";
    EXPECT_EQ(heard.acnCodes.size(), 2u) << "told once";
    EXPECT_EQ(heard.downloadFailures, 1);

    sim->ignoreConnect = false;
    EXPECT_TRUE(StepUntil([&] { return Link().IsDmpOpen(); }, 70));
    FlushPendingEvents();
    EXPECT_EQ(heard.acnCodes, (std::vector<int>{bxAcnEvent::SESSION_CONNECTED, bxAcnEvent::SESSION_DISCONNECTED,
                                                bxAcnEvent::SESSION_CONNECTED}));
    EXPECT_EQ(Link().GetStatus(), bxAcnRemoteComponentSdt::CONNECTED) << "the session stayed up throughout";
}

// Writes asked for before the device's session is up, more than one buffer
// holds, and a property edit queued beside a transfer message when the
// session ends: all reach the device once it is in session, in order, and
// nothing of the transfer does.
TEST_F(TransferEndTest, WritesQueuedOutsideTheSessionReachTheDeviceOnceItIsUp)
{
    const Bytes image = IntercomTestDevice::MakeImage(0x4E6B2004, "Beside", Bytes(3000, 0x64));
    const Bytes chunk(512, 0x65);
    enum Before
    {
        NEVER_JOINED,    // pasted onto a device that has not joined yet
        BESIDE_START,    // edited right after an upload was asked for
        BESIDE_CHUNK,    // edited beside a chunk of image data
    };
    struct Case
    {
        const char* what;
        Before before;
        std::uint32_t channels; // whose fields are written after the name
    };
    // Before the join the writes fill more than a buffer; beside a transfer
    // message they fit the one buffer that waits when the session ends.
    const Case cases[] = {
        {"before the first join", NEVER_JOINED, 32},
        {"beside an upload's start when the session ends", BESIDE_START, 4},
        {"beside a chunk when the session ends", BESIDE_CHUNK, 4},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        if (c.before != NEVER_JOINED)
            JoinAndSettle();
        const std::size_t setsBefore = sim->sets.size();
        if (c.before == BESIDE_START)
        {
            ASSERT_TRUE(Upload(image));
        }
        if (c.before == BESIDE_CHUNK)
            Link().WriteData(0x00F9, chunk.data(), static_cast<std::uint16_t>(chunk.size()), false);
        // The name, then the fields of the channels.
        const wxString name = wxString::Format("Edited %d", static_cast<int>(c.before));
        device->m_DeviceName.SetValue(name);
        device->SendProperty(0x0004);
        std::vector<std::uint32_t> channelFields;
        for (std::uint32_t j = 0; j < c.channels; ++j)
            for (std::uint32_t f = 0; f <= 8; ++f)
                if (f != 4)
                    channelFields.push_back(0x2200 + 64 * j + f);
        for (std::uint32_t address : channelFields)
            device->SendProperty(address);
        if (c.before != NEVER_JOINED)
        {
            ASSERT_EQ(Link().GetHeldBufferCount(), 0u);
            ASSERT_GT(Link().GetBufferUsed(), 0u) << "all of it waits in the one buffer";
            Link().SetLost();
        }
        else
            EXPECT_GT(Link().GetHeldBufferCount(), 0u) << "more than a buffer";
        JoinAndSettle();

        std::vector<std::uint32_t> written;
        bool nameWritten = false;
        for (std::size_t i = setsBefore; i < sim->sets.size(); ++i)
        {
            const TestDevice::Access& a = sim->sets[i];
            EXPECT_FALSE(IsTransfer(a)) << "write of " << a.address;
            if (a.address == 0x0004)
                nameWritten = a.value.size() > 2 &&
                              std::string(a.value.begin() + 2, a.value.end()) == std::string(name.utf8_str());
            else if (a.address >= 0x2200 && a.address < 0x8000)
                written.push_back(a.address);
        }
        EXPECT_TRUE(nameWritten);
        EXPECT_EQ(written, channelFields);
        EXPECT_EQ(Link().GetHeldBufferCount(), 0u);
    }
}

// A send to every device through the member that stands for all of them:
// a device that stays in session takes the whole image and its end; one
// that loses its session on the way is told once, and the end of that send
// is never written to it, though it is back before the send ends.
TEST_F(TransferEndTest, ASendToAllDevicesEndsOnlyOnDevicesThatTookAllOfIt)
{
    const Bytes image = IntercomTestDevice::MakeImage(0x4E6B2005, "For all", Bytes(40000, 0x66));
    struct Case
    {
        const char* what;
        bool loseSession;
    };
    const Case cases[] = {
        {"a device lost on the way", true},
        {"a device in session throughout", false},
    };
    oxIntercomComponent* all = connection->GetBroadcast();
    ASSERT_NE(all, nullptr);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        JoinAndSettle();
        heard = Heard();
        const int acceptedBefore = sim->uploadsAccepted;
        const std::size_t setsBefore = sim->sets.size();
        ASSERT_TRUE(all->StartUpload(image.data(), static_cast<std::uint32_t>(image.size()), false));
        StepUntil([] { return false; }, 4);
        std::size_t setsAfterLoss = setsBefore;
        if (c.loseSession)
        {
            LoseSession();
            setsAfterLoss = sim->sets.size();
            JoinAndSettle();
            ASSERT_EQ(all->GetTransferMode(), oxIntercomComponent::TRANSFER_UPLOAD) << "back before the send ends";
        }
        ASSERT_TRUE(StepUntil([&] { return all->GetTransferMode() == oxIntercomComponent::TRANSFER_IDLE; }, 200));
        StepUntil([] { return false; }, 10);

        EXPECT_EQ(all->GetTransferResult(), oxIntercomComponent::RESULT_DONE);
        EXPECT_EQ(heard.uploadFailures, c.loseSession ? 1 : 0);
        std::vector<TestDevice::Access> ends;
        for (const TestDevice::Access& a : TransferSets(setsAfterLoss))
            if (a.address == 0x00F8 && ControlValue(a) != 2)
                ends.push_back(a);
        EXPECT_EQ(ends.size(), c.loseSession ? 0u : 1u);
        EXPECT_EQ(sim->uploadsAccepted, acceptedBefore + (c.loseSession ? 0 : 1));
        EXPECT_EQ(sim->uploadsRejected, 0);
    }
}
} // namespace

namespace
{
// A device that was in session stays away for many minutes while its joins
// keep failing. Nothing is read for it while it is away, and what the
// operator writes meanwhile waits, in order, within a bounded number of
// buffers: past them the newest writes are refused, never the older ones.
// Everything kept reaches the device once it is back.
TEST_F(TransferEndTest, ADeviceAwayForLongHoldsABoundedQueueOfItsWritesOnly)
{
    struct Case
    {
        const char* what;
        int awayMinutes;
        int texts; // 500-byte texts written while away, each its own
    };
    const Case cases[] = {
        {"half an hour away, nothing written", 30, 0},
        {"a few minutes away, more written than may wait", 4, 40},
    };
    const std::size_t cap = bxAcnRemoteComponentDmp::MAX_HELD_BUFFERS;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        JoinAndSettle();
        LoseSession();
        const std::size_t setsBefore = sim->sets.size();
        for (int i = 0; i < c.texts; ++i)
            Link().WriteString(0x2103, wxString::Format("%02d", i) + wxString('t', 498));
        std::size_t mostHeld = Link().GetHeldBufferCount();
        std::size_t mostReads = 0;
        const std::function<void(const oxDmpRequest&)> countReads = [&](const oxDmpRequest& r) {
            mostReads += r.vector == DMP_GET_PROPERTY;
        };
        Link().SetRequestTap(countReads);
        for (int tick = 0; tick < c.awayMinutes * 600; ++tick)
        {
            Step();
            mostHeld = std::max(mostHeld, Link().GetHeldBufferCount());
        }
        EXPECT_GT(Link().GetFailedJoins(), 3u) << "its joins kept failing";
        EXPECT_EQ(mostReads, 0u) << "reads asked for while the device was away";
        EXPECT_LE(mostHeld, cap);
        if (c.texts == 0)
        {
            EXPECT_FALSE(Link().HasUnsentMessages());
        }
        Link().SetRequestTap(nullptr);

        // Back within the longest rejoin delay.
        deviceSilent = false;
        ASSERT_TRUE(StepUntil([&] { return InSession(); }, 700));
        StepUntil([] { return false; }, 10);
        std::vector<int> written;
        for (std::size_t i = setsBefore; i < sim->sets.size(); ++i)
        {
            const TestDevice::Access& a = sim->sets[i];
            if (a.address == 0x2103 && a.value.size() > 4)
                written.push_back((a.value[2] - '0') * 10 + (a.value[3] - '0'));
        }
        // The oldest texts, in order: as many as the held buffers and the
        // one being packed take.
        std::vector<int> oldest(written.size());
        for (std::size_t i = 0; i < oldest.size(); ++i)
            oldest[i] = static_cast<int>(i);
        EXPECT_EQ(written, oldest);
        if (c.texts > 0)
        {
            EXPECT_GE(written.size(), cap);
            EXPECT_LT(written.size(), static_cast<std::size_t>(c.texts)) << "the newest were refused";
        }
        EXPECT_EQ(Link().GetHeldBufferCount(), 0u);
    }
}
} // namespace

namespace
{
// The device drops off the network right after the tick that queues the
// last chunk and the end of the upload, so neither reaches it: alone, and
// within a send to every device. The upload has not ended on the device,
// so the device is told that, once, when its session is found lost; it is
// not told again when it comes back, and the send to every device then
// ends without it.
TEST_F(TransferEndTest, ADeviceLostAfterItsLastChunkIsQueuedIsToldOnce)
{
    const Bytes image = IntercomTestDevice::MakeImage(0x4E6B2101, "Last chunk", Bytes(3000, 0x71));
    struct Case
    {
        const char* what;
        bool toAll;
    };
    const Case cases[] = {
        {"sent to the device alone", false},
        {"sent to every device", true},
    };
    oxIntercomComponent* all = connection->GetBroadcast();
    ASSERT_NE(all, nullptr);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        networkCut = false;
        JoinAndSettle();
        heard = Heard();
        sim->storedImage.clear();
        const int acceptedBefore = sim->uploadsAccepted;
        oxIntercomComponent& sender = c.toAll ? *all : Link();
        ASSERT_TRUE(sender.StartUpload(image.data(), static_cast<std::uint32_t>(image.size()), true));
        // Up to the tick that queues the last chunk; the device is cut off
        // before it leaves.
        ASSERT_TRUE(StepUntil(
            [&] { return sender.GetTransferOffset() + oxIntercomComponent::CHUNK_SIZE >= sender.GetTransferLength(); },
            50));
        networkCut = true;
        Step();
        ASSERT_EQ(sender.GetTransferOffset(), sender.GetTransferLength()) << "every chunk queued";
        EXPECT_EQ(heard.uploadFailures, 0) << "nothing known yet";
        ASSERT_TRUE(StepUntil([&] { return !InSession(); }, 100));
        FlushPendingEvents();
        EXPECT_EQ(heard.uploadFailures, 1) << "told as its session was found lost";
        ASSERT_EQ(heard.texts.size(), 1u);
        EXPECT_EQ(heard.texts[0], "The connection to the device was lost.");
        EXPECT_EQ(heard.senders[0], device) << "the device, by which the operator is told its name";
        if (!c.toAll)
        {
            EXPECT_EQ(Link().GetTransferMode(), oxIntercomComponent::TRANSFER_IDLE);
            EXPECT_EQ(Link().GetTransferResult(), oxIntercomComponent::RESULT_FAILED);
        }

        // Back: the device never took the image, and hears nothing more.
        networkCut = false;
        JoinAndSettle();
        ASSERT_TRUE(StepUntil([&] { return all->GetTransferMode() == oxIntercomComponent::TRANSFER_IDLE; }, 50));
        StepUntil([] { return false; }, 20);
        FlushPendingEvents();
        EXPECT_EQ(heard.uploadFailures, 1) << "told once";
        EXPECT_EQ(sim->uploadsAccepted, acceptedBefore);
        EXPECT_TRUE(sim->storedImage.empty());
    }
}

// The same devices that stay in session: the upload ends only once the
// device has acknowledged what carried the end, and then it holds the
// image; nothing is told.
TEST_F(TransferEndTest, AnUploadEndsOnlyOnceTheDeviceHasAcknowledgedItsEnd)
{
    const Bytes image = IntercomTestDevice::MakeImage(0x4E6B2102, "Acknowledged", Bytes(3000, 0x72));
    oxIntercomComponent* all = connection->GetBroadcast();
    ASSERT_NE(all, nullptr);
    for (bool toAll : {false, true})
    {
        SCOPED_TRACE(toAll ? "sent to every device" : "sent to the device alone");
        oxIntercomComponent& sender = StartFreshUpload(toAll, image);
        ASSERT_TRUE(StepUntil([&] { return sender.GetTransferOffset() == sender.GetTransferLength(); }, 50));
        // Every chunk and the end have left; the device holds them all but
        // has not acknowledged them yet (it is asked to every half second).
        StepUntil([&] { return !sim->storedImage.empty(); }, 3);
        ASSERT_EQ(sim->storedImage, image);
        const int acksBefore = sim->acksSent;
        EXPECT_EQ(sender.GetTransferMode(), oxIntercomComponent::TRANSFER_UPLOAD) << "not acknowledged yet";
        ASSERT_TRUE(StepUntil([&] { return sender.GetTransferMode() == oxIntercomComponent::TRANSFER_IDLE; }, 20));
        EXPECT_GT(sim->acksSent, acksBefore) << "ended by the device's acknowledgement";
        EXPECT_EQ(sender.GetTransferResult(), oxIntercomComponent::RESULT_DONE);
        FlushPendingEvents();
        EXPECT_EQ(heard.uploadFailures, 0);
    }
}

// A device that keeps its session up but stops acknowledging just before
// the last chunk: the upload waits for its end's acknowledgement as long as
// a session may be silent, then fails, told once by the device; a send to
// every device ends with it. The session is left as it is.
TEST_F(TransferEndTest, AnEndNeverAcknowledgedFailsOnceTheSessionsSilenceHasPassed)
{
    const Bytes image = IntercomTestDevice::MakeImage(0x4E6B2105, "Unacknowledged", Bytes(3000, 0x75));
    oxIntercomComponent* all = connection->GetBroadcast();
    ASSERT_NE(all, nullptr);
    // Our channel's expiry: longer than the device's own, which is 1 s.
    constexpr int EXPIRY_TICKS = 100;
    for (bool toAll : {false, true})
    {
        SCOPED_TRACE(toAll ? "sent to every device" : "sent to the device alone");
        oxIntercomComponent& sender = StartFreshUpload(toAll, image);
        ASSERT_TRUE(StepUntil(
            [&] { return sender.GetTransferOffset() + oxIntercomComponent::CHUNK_SIZE >= sender.GetTransferLength(); },
            50));
        sim->withholdAcks = true;
        ASSERT_TRUE(StepUntil([&] { return sim->storedImage == image; }, 5)) << "the device took it all";
        int ticks = 0;
        while (ticks < 3 * EXPIRY_TICKS && sender.GetTransferMode() != oxIntercomComponent::TRANSFER_IDLE)
        {
            Step();
            ++ticks;
        }
        EXPECT_EQ(sender.GetTransferMode(), oxIntercomComponent::TRANSFER_IDLE) << "the wait ends";
        EXPECT_GE(ticks, EXPIRY_TICKS - 10) << "a late acknowledgement is given the session's time";
        EXPECT_LE(ticks, EXPIRY_TICKS + 10);
        StepUntil([] { return false; }, 30);
        FlushPendingEvents();
        EXPECT_TRUE(InSession());
        ASSERT_EQ(heard.uploadFailures, 1) << "told once";
        EXPECT_EQ(heard.texts[0], "The device did not confirm that it took the whole configuration.");
        EXPECT_EQ(heard.senders[0], device);
        if (!toAll)
        {
            EXPECT_EQ(Link().GetTransferResult(), oxIntercomComponent::RESULT_FAILED);
        }
        sim->withholdAcks = false;
    }
}

// A send to every device accounts for every device of the session: one
// not connected at its start is told so at once (and not again when it
// comes up during the send); one that first comes up during the send is
// told that it joined after the send began. Neither takes any of the
// send, and the send ends.
TEST_F(TransferEndTest, ASendToAllDevicesTellsEachDeviceThatDidNotTakeItsStart)
{
    const Bytes image = IntercomTestDevice::MakeImage(0x4E6B2103, "For all", Bytes(60000, 0x73));
    oxIntercomComponent* all = connection->GetBroadcast();
    ASSERT_NE(all, nullptr);
    struct Case
    {
        const char* what;
        bool inSessionBefore; // else it is added to the session after the start
        const char* told;
        const char* named; // the device has told no name yet in the first
    };
    // The first case finds the device never added; the second one away.
    const Case cases[] = {
        {"first joined during the send", false, "The device joined after the send began.", "127.0.0.2"},
        {"away at the start, back during the send", true, "The device is not connected.", "Test device"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        if (c.inSessionBefore)
        {
            JoinAndSettle();
            networkCut = true;
            ASSERT_TRUE(StepUntil([&] { return !InSession(); }, 100));
        }
        heard = Heard();
        FlushPendingEvents();
        heard = Heard();
        const std::size_t setsBefore = sim->sets.size();
        const int acceptedBefore = sim->uploadsAccepted;
        ASSERT_TRUE(all->StartUpload(image.data(), static_cast<std::uint32_t>(image.size()), true));
        FlushPendingEvents();
        EXPECT_EQ(heard.uploadFailures, c.inSessionBefore ? 1 : 0) << "told at the start";
        Step();
        networkCut = false;
        if (!Link().GetChannel())
            connection->AddComponent(&Link());
        ASSERT_TRUE(StepUntil([&] { return InSession(); }, 100));
        ASSERT_EQ(all->GetTransferMode(), oxIntercomComponent::TRANSFER_UPLOAD) << "back during the send";
        ASSERT_TRUE(StepUntil([&] { return all->GetTransferMode() == oxIntercomComponent::TRANSFER_IDLE; }, 200));
        StepUntil([] { return false; }, 10);
        FlushPendingEvents();

        EXPECT_EQ(heard.uploadFailures, 1) << "told once";
        ASSERT_EQ(heard.texts.size(), 1u);
        EXPECT_EQ(heard.texts[0], c.told);
        EXPECT_EQ(heard.senders[0], device);
        ASSERT_EQ(heard.names.size(), 1u);
        EXPECT_EQ(heard.names[0], c.named);
        // The chunks for every device reach it too once it is in session,
        // but neither the start nor the end.
        EXPECT_EQ(sim->uploadsAccepted, acceptedBefore);
        for (const TestDevice::Access& a : TransferSets(setsBefore))
            EXPECT_NE(a.address, 0x00F8u) << "transfer control " << ControlValue(a);
    }
}
} // namespace

namespace
{
// The device closes DMP while an upload runs, the close arriving between
// two ticks: midway, and just before the tick that would queue the last
// chunk and the end. From the close on nothing of the upload is queued for
// the device, the upload fails and is told once, and it is never taken as
// done.
TEST_F(TransferEndTest, NoChunkIsQueuedOnceDmpHasClosed)
{
    const Bytes image = IntercomTestDevice::MakeImage(0x4E6B2104, "Closing", Bytes(6000, 0x74));
    const std::uint32_t chunks = (static_cast<std::uint32_t>(image.size()) + 511) / 512;
    struct Case
    {
        const char* what;
        std::uint32_t chunksBeforeClose;
    };
    const Case cases[] = {
        {"midway", chunks / 2},
        {"before the last chunk", chunks - 1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        JoinAndSettle();
        heard = Heard();
        int queuedWhileClosed = 0;
        Link().SetRequestTap([&](const oxDmpRequest& r) {
            if ((r.address == 0x00F8 || r.address == 0x00F9) && !Link().IsDmpOpen())
                ++queuedWhileClosed;
        });
        ASSERT_TRUE(Upload(image));
        ASSERT_TRUE(StepUntil([&] { return Link().GetTransferOffset() >= c.chunksBeforeClose * 512; }, 50));
        // The close goes out with the device's next datagrams, after this
        // tick's chunk.
        sim->Disconnect(2);
        Step();
        ASSERT_FALSE(Link().IsDmpOpen()) << "the close has arrived";
        StepUntil([] { return false; }, 3);
        FlushPendingEvents();
        Link().SetRequestTap(nullptr);

        EXPECT_EQ(queuedWhileClosed, 0);
        EXPECT_EQ(Link().GetTransferMode(), oxIntercomComponent::TRANSFER_IDLE);
        EXPECT_EQ(Link().GetTransferResult(), oxIntercomComponent::RESULT_FAILED);
        EXPECT_EQ(heard.uploadFailures, 1);
        ASSERT_TRUE(StepUntil([&] { return Link().IsDmpOpen(); }, 80));
    }
}

// Reads still waiting when the session ends are dropped: the session that
// comes up reads the device afresh, and none of them reaches the device
// after it is back beside those new reads.
TEST_F(TransferEndTest, ReadsWaitingWhenTheSessionEndsAreNotSentAfterItIsBack)
{
    const std::uint32_t lastField = 0x2200 + 64 * 31 + 8; // the last field of the last channel
    // How often a session that comes up reads it, without and with reads
    // of the channels waiting when the session before it ended.
    int readsAfter[2] = {};
    for (bool waiting : {false, true})
    {
        SCOPED_TRACE(waiting ? "reads waiting" : "none waiting");
        JoinAndSettle();
        // The reads that fill whole buffers leave at once, into the cut;
        // the rest wait in the buffer when the session is found lost.
        networkCut = true;
        if (waiting)
        {
            Link().RequestChannels(0);
            ASSERT_GT(Link().GetBufferUsed(), 0u) << "reads wait";
        }
        Link().SetLost();
        networkCut = false;
        const std::size_t getsBefore = sim->gets.size();
        JoinAndSettle();
        StepUntil([] { return false; }, 20);
        for (std::size_t i = getsBefore; i < sim->gets.size(); ++i)
            readsAfter[waiting] += sim->gets[i].address == lastField;
    }
    EXPECT_GT(readsAfter[0], 0);
    EXPECT_EQ(readsAfter[1], readsAfter[0]) << "only the new session's reads";
}
} // namespace

namespace
{
// A send to every device: the device's own messages waiting between ticks
// fill its buffer so that the end of the send fits in it but the reads
// queued behind the end do not, and the buffer with the end leaves at
// once. Whatever the room left, the device takes the last chunk before the
// end and holds the image once the send is done.
TEST_F(TransferEndTest, ASendToAllEndsOnEachDeviceAfterItsLastChunk)
{
    const Bytes image = IntercomTestDevice::MakeImage(0x4E6B2105, "Last before end", Bytes(3000, 0x75));
    oxIntercomComponent* all = connection->GetBroadcast();
    ASSERT_NE(all, nullptr);
    constexpr std::uint32_t SCRATCH = 0x7000; // kept by the device, read by no one
    int cases = 0;
    for (std::uint16_t extra = 0; extra <= 40; ++extra)
    {
        SCOPED_TRACE("a write of " + std::to_string(extra) + " bytes");
        JoinAndSettle();
        heard = Heard();
        sim->storedImage.clear();
        const int rejectedBefore = sim->uploadsRejected;
        const std::size_t setsBefore = sim->sets.size();
        ASSERT_TRUE(all->StartUpload(image.data(), static_cast<std::uint32_t>(image.size()), false));
        ASSERT_TRUE(StepUntil(
            [&] { return all->GetTransferOffset() + oxIntercomComponent::CHUNK_SIZE >= all->GetTransferLength(); },
            50));
        // Between this tick and the one that queues the last chunk: reads
        // until little room is left, then a write that leaves less.
        while (Link().GetBufferCapacity() - Link().GetBufferUsed() > 40)
            Link().Read(0x00F1);
        const Bytes filler(extra, 0x5A);
        Link().WriteData(SCRATCH, extra ? filler.data() : nullptr, extra, false);
        ++cases;
        ASSERT_TRUE(StepUntil([&] { return all->GetTransferMode() == oxIntercomComponent::TRANSFER_IDLE; }, 40));
        FlushPendingEvents();

        EXPECT_EQ(all->GetTransferResult(), oxIntercomComponent::RESULT_DONE);
        EXPECT_EQ(heard.uploadFailures, 0);
        EXPECT_EQ(sim->uploadsRejected, rejectedBefore) << "the device ended an image without its last chunk";
        EXPECT_EQ(sim->storedImage, image);
        const std::vector<TestDevice::Access> sets = TransferSets(setsBefore);
        ASSERT_FALSE(sets.empty());
        EXPECT_EQ(sets.back().address, 0x00F8u) << "the end is the last transfer write the device took";
    }
    EXPECT_EQ(cases, 41);
}
} // namespace

namespace
{
// A send to every device and an upload to one device that overlap on that
// device: the chunks for every device reach it as well, so it cannot take
// both. The one that goes on ends with the device holding its image; the
// other is told, once and by the device, and never taken as done. Neither
// leaves the device with a mixed image.
TEST_F(TransferEndTest, ASendToAllAndAnUploadToOneDeviceAreNeverMixed)
{
    const Bytes forAll = IntercomTestDevice::MakeImage(0x4E6B2106, "For all", Bytes(6000, 0x76));
    const Bytes forOne = IntercomTestDevice::MakeImage(0x4E6B2107, "For one", Bytes(3000, 0x77));
    oxIntercomComponent* all = connection->GetBroadcast();
    ASSERT_NE(all, nullptr);
    struct Case
    {
        const char* what;
        bool allFirst; // else the upload to the one device starts first
        const char* told;
    };
    const Case cases[] = {
        {"to one device while every device is sent to", true, "The configuration is being sent to every device."},
        {"to every device while one device is sent to", false, "A send to every device began before it was done."},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        JoinAndSettle();
        heard = Heard();
        sim->storedImage.clear();
        const int rejectedBefore = sim->uploadsRejected;
        auto start = [&](bool toAll) {
            const Bytes& image = toAll ? forAll : forOne;
            oxIntercomComponent& sender = toAll ? *all : Link();
            return sender.StartUpload(image.data(), static_cast<std::uint32_t>(image.size()), false);
        };
        ASSERT_TRUE(start(c.allFirst));
        StepUntil([] { return false; }, 3);
        ASSERT_TRUE(start(!c.allFirst));
        ASSERT_TRUE(StepUntil(
            [&] {
                return all->GetTransferMode() == oxIntercomComponent::TRANSFER_IDLE &&
                       Link().GetTransferMode() == oxIntercomComponent::TRANSFER_IDLE;
            },
            100));
        FlushPendingEvents();

        EXPECT_EQ(sim->uploadsRejected, rejectedBefore) << "the device was sent a mixed image";
        EXPECT_EQ(sim->storedImage, forAll);
        EXPECT_EQ(all->GetTransferResult(), oxIntercomComponent::RESULT_DONE);
        EXPECT_EQ(Link().GetTransferResult(), oxIntercomComponent::RESULT_FAILED);
        ASSERT_EQ(heard.uploadFailures, 1);
        EXPECT_EQ(heard.texts[0], c.told);
        EXPECT_EQ(heard.senders[0], device);
    }
}
} // namespace

namespace
{
// A send to every device and a download from one device that overlap on
// that device: the device serves one transfer at a time, and the chunks for
// every device reach it whatever it serves. The one that goes on completes
// with the device holding the image sent to all; the download is told as
// failed, by the device and with the reason, never completed or taken as
// sent.
TEST_F(TransferEndTest, ASendToAllAndADownloadFromOneDeviceAreNeverMixed)
{
    const Bytes held = IntercomTestDevice::MakeImage(0x4E6B2108, "Held", Bytes(6000, 0x78));
    const Bytes forAll = IntercomTestDevice::MakeImage(0x4E6B2109, "For all", Bytes(6000, 0x79));
    oxIntercomComponent* all = connection->GetBroadcast();
    ASSERT_NE(all, nullptr);
    struct Case
    {
        const char* what;
        bool allFirst; // else the download starts first
        const char* told;
    };
    const Case cases[] = {
        {"from one device while every device is sent to", true,
         "The configuration is being sent to every device."},
        {"to every device while one device is read", false, "A send to every device began before it was done."},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        JoinAndSettle();
        heard = Heard();
        sim->storedImage = held;
        const int acceptedBefore = sim->uploadsAccepted;
        auto start = [&](bool toAll) {
            if (toAll)
                ASSERT_TRUE(all->StartUpload(forAll.data(), static_cast<std::uint32_t>(forAll.size()), false));
            else
                Link().StartDownload();
        };
        start(c.allFirst);
        StepUntil([] { return false; }, 3);
        ASSERT_NE(c.allFirst ? all->GetTransferMode() : Link().GetTransferMode(), oxIntercomComponent::TRANSFER_IDLE)
            << "the first transfer is still under way";
        start(!c.allFirst);
        ASSERT_TRUE(StepUntil(
            [&] {
                return all->GetTransferMode() == oxIntercomComponent::TRANSFER_IDLE &&
                       Link().GetTransferMode() == oxIntercomComponent::TRANSFER_IDLE;
            },
            150));
        FlushPendingEvents();

        EXPECT_EQ(sim->uploadsAccepted, acceptedBefore + 1) << "the device did not take the send to all";
        EXPECT_EQ(sim->storedImage, forAll);
        EXPECT_EQ(all->GetTransferResult(), oxIntercomComponent::RESULT_DONE);
        EXPECT_EQ(Link().GetTransferResult(), oxIntercomComponent::RESULT_FAILED) << "the download completed";
        EXPECT_EQ(heard.uploadFailures, 0);
        EXPECT_EQ(heard.downloadFailures, 1);
        EXPECT_EQ(heard.texts, std::vector<wxString>{c.told});
        EXPECT_EQ(heard.senders, std::vector<wxObject*>{device});
    }
}
} // namespace
