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

#include <functional>
#include <map>
#include <memory>

using namespace bxtest;

namespace
{

constexpr std::uint32_t DEVICE_HOST = 0x7F000002;
constexpr std::uint16_t DEVICE_UDP_PORT = 5569;
constexpr std::uint32_t OUR_HOST = 0x7F000001;
constexpr std::uint16_t OUR_PORT = 40000;
const char* const SIM_CID = "21111111-2222-3333-4444-555555555555";

class SessionLinkTest : public GlobalPoolsTest
{
protected:
    SessionLinkTest() : m_Previous(bxSetClock(&clock))
    {
        TestDevice::DeviceConfig config;
        TestParseUuid(TestDevice::INTERCOM_CLASS, config.dcid);
        TestParseUuid(SIM_CID, config.sdt.cid);
        config.sdt.address = DEVICE_HOST;
        config.sdt.port = DEVICE_UDP_PORT;
        config.sdt.expirySeconds = 1;
        sim = std::make_unique<IntercomTestDevice>(
            config, [this](std::uint32_t, std::uint16_t, const Bytes& packet) { toStack.push_back(packet); });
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
                sim->Receive(d.bytes.data(), d.bytes.size(), OUR_HOST, OUR_PORT);
            std::vector<Bytes> batch;
            batch.swap(toStack);
            fromDevice.insert(fromDevice.end(), batch.begin(), batch.end());
            if (deviceSilent)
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

    bxManualClock clock;
    RecordingSink sink;
    wxEvtHandler frame;
    std::vector<Bytes> toStack;
    std::vector<Bytes> fromDevice; // everything the device sent
    std::unique_ptr<IntercomTestDevice> sim;
    std::unique_ptr<oxIntercomConnection> connection;
    oxOrvaneDevice* device = nullptr;
    bool deviceSilent = false;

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

// A flood of locator replies from made-up components fills the located
// table; a new component then takes the place of the oldest one whose
// device never had a session up, and the sink is told to drop the device
// made for it, before it hears of the new one. A device in session keeps
// its place; with every place held by one, a new component is refused.
TEST_F(SessionLinkTest, AFullLocatedTableMakesRoomByTheOldestNeverConnected)
{
    struct Heard
    {
        int code;
        int cid; // the last CID byte
    };
    std::vector<Heard> heard;
    frame.Bind(bxEVT_ACN, [&](bxAcnEvent& e) {
        if (e.GetCode() == bxAcnEvent::COMPONENT_LOCATED || e.GetCode() == bxAcnEvent::COMPONENT_FORGOTTEN)
            heard.push_back({e.GetCode(), e.m_Info.m_Cid[15]});
    });
    connection->SetLocatedLimit(3);
    // The real device answers the first search and joins.
    ASSERT_TRUE(StepUntil([&] { return connection->GetLocatedComponents().size() == 1; }, 30));
    Bytes reply;
    for (const Bytes& b : fromDevice)
        if (b.size() > 38 && b[18] == 0xFF && b[19] == 0x00 && b[20] == 0x12 && b[21] == 0x34)
            reply = b;
    ASSERT_FALSE(reply.empty());
    connection->AddComponent(&Link());
    ASSERT_TRUE(StepUntil([&] { return InSession(); }, 100));
    FlushPendingEvents();
    heard.clear();

    // Made-up components answer as the device does, with CIDs of their own;
    // the frame makes a device for each, which tries to join.
    std::map<int, std::unique_ptr<oxOrvaneDevice>> made;
    auto fake = [&](int n) {
        Bytes packet = reply;
        for (int i = 0; i < 16; ++i)
            packet[22 + i] = static_cast<std::uint8_t>(i == 15 ? n : 0xA0);
        connection->ReceiveDatagram(packet.data(), packet.size(), DEVICE_HOST + 1, DEVICE_UDP_PORT);
        FlushPendingEvents();
        for (const Heard& h : heard)
            if (h.code == bxAcnEvent::COMPONENT_LOCATED && h.cid == n && !made.count(n))
            {
                bxAcnComponentInfo info = connection->GetLocatedComponents().back()->GetInfo();
                made[n] = std::make_unique<oxOrvaneDevice>(nullptr, &info);
                connection->AddComponent(made[n]->GetComponent());
            }
            else if (h.code == bxAcnEvent::COMPONENT_FORGOTTEN)
                made.erase(h.cid);
    };
    auto records = [&] {
        std::vector<int> out;
        for (const oxIntercomComponent* c : connection->GetLocatedComponents())
            out.push_back(c->GetInfo().m_Cid[15]);
        return out;
    };
    const int real = 0x55; // the last byte of the device's CID

    struct Step
    {
        const char* what;
        int cid;
        std::vector<Heard> expectHeard;
        std::vector<int> expectRecords;
    };
    const Step steps[] = {
        {"a first made-up one", 1, {{1, 1}}, {real, 1}},
        {"the table is full", 2, {{1, 2}}, {real, 1, 2}},
        {"the oldest never connected goes", 3, {{6, 1}, {1, 3}}, {real, 2, 3}},
        {"and the next oldest", 4, {{6, 2}, {1, 4}}, {real, 3, 4}},
        {"a known one only refreshes", 3, {{1, 3}}, {real, 3, 4}},
    };
    for (const Step& step : steps)
    {
        SCOPED_TRACE(step.what);
        heard.clear();
        fake(step.cid);
        ASSERT_EQ(heard.size(), step.expectHeard.size());
        for (std::size_t i = 0; i < heard.size(); ++i)
        {
            EXPECT_EQ(heard[i].code, step.expectHeard[i].code) << i;
            EXPECT_EQ(heard[i].cid, step.expectHeard[i].cid) << i;
        }
        EXPECT_EQ(records(), step.expectRecords);
        EXPECT_TRUE(InSession()) << "the real device keeps its session";
    }

    // Every place held by a device in session: a new one is refused, after
    // the others made way.
    connection->SetLocatedLimit(1);
    heard.clear();
    fake(9);
    ASSERT_EQ(heard.size(), 2u);
    EXPECT_EQ(heard[0].code, bxAcnEvent::COMPONENT_FORGOTTEN);
    EXPECT_EQ(heard[0].cid, 3);
    EXPECT_EQ(heard[1].code, bxAcnEvent::COMPONENT_FORGOTTEN);
    EXPECT_EQ(heard[1].cid, 4);
    EXPECT_EQ(records(), std::vector<int>{real});
    heard.clear();
    fake(10);
    EXPECT_TRUE(heard.empty());
    EXPECT_EQ(records(), std::vector<int>{real});
    EXPECT_TRUE(made.empty());
}

} // namespace

namespace
{
// A download is asked for while the device is away and its session is being
// joined again. Its messages wait for the session unless other writes fill
// the buffer first: then they go out before there is anyone to answer them.
// Either way, once the session is up a download runs to its end, and an
// answer that can no longer come is not awaited by the next one.
TEST_F(SessionLinkTest, ADownloadAskedForWhileTheDeviceIsAwayLeavesTheNextOneWhole)
{
    struct Case
    {
        const char* what;
        bool bufferOverflows;
        int downloadsToAskFor; // once the session is back
    };
    const Case cases[] = {
        {"its messages wait for the session", false, 0},
        {"its messages went out into no session", true, 1},
    };
    sim->storedImage = IntercomTestDevice::MakeImage(0x4E6B1236, "Away", Bytes(3000, 0x55));
    int received = 0;
    EventRecorder events;
    events.onEvent = [&](const RecordedEvent& e) { received += e.type == oxEVT_CONFIG_RECEIVED; };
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
        Link().StartDownload();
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
        EXPECT_EQ(Link().GetTransferResult(), oxIntercomComponent::RESULT_DONE);
    }
    device->RemoveEventHandler(&events);
}
} // namespace
