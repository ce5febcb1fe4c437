// The real socket stack over loopback, in a private network namespace, with
// the test peer on 127.0.0.2 playing the device.
#include "library/acn/acnlocalcomponent.h"
#include "library/network/datagramsocket.h"
#include "tests/library/acn/acntestsupport.h"
#include "tests/library/acn/sdtpeer.h"
#include "tests/support/multicastgroup.h"

#include <gtest/gtest.h>
#include <wx/evtloop.h>
#include <wx/unix/evtloop.h>
#include <wx/socket.h>
#include <wx/timer.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <thread>

using namespace bxtest;

namespace
{

constexpr std::uint32_t PEER_ADDRESS = 0x7F000002;
constexpr std::uint16_t PEER_PORT = 5569;
constexpr std::uint32_t GROUP = 0xEFFFFFFD;

// The device: its own sockets and thread; it touches nothing of the stack.
class PeerThread
{
public:
    explicit PeerThread(const SdtTestPeer::Config& config)
        : peer(config, [this](std::uint32_t address, std::uint16_t port, const Bytes& bytes) {
              sockaddr_in to{};
              to.sin_family = AF_INET;
              to.sin_addr.s_addr = htonl(address);
              to.sin_port = htons(port);
              sendto(m_Unicast, bytes.data(), bytes.size(), 0, reinterpret_cast<sockaddr*>(&to), sizeof to);
          })
    {
    }
    ~PeerThread()
    {
        Stop();
        if (m_Unicast >= 0)
            close(m_Unicast);
        if (m_Group >= 0)
            close(m_Group);
    }

    bool Open()
    {
        m_Unicast = socket(AF_INET, SOCK_DGRAM, 0);
        if (m_Unicast < 0)
            return false;
        sockaddr_in own{};
        own.sin_family = AF_INET;
        own.sin_addr.s_addr = htonl(PEER_ADDRESS);
        own.sin_port = htons(PEER_PORT);
        if (bind(m_Unicast, reinterpret_cast<sockaddr*>(&own), sizeof own) != 0)
            return false;
        m_Group = OpenGroupSocket(GROUP, 5568);
        return m_Group >= 0;
    }

    void Start()
    {
        m_Thread = std::thread([this] { Run(); });
    }
    void Stop()
    {
        m_Stop = true;
        if (m_Thread.joinable())
            m_Thread.join();
    }

    SdtTestPeer peer; // read only once the thread has stopped
    std::atomic<bool> stopDrops{false};

private:
    void Run()
    {
        using Clock = std::chrono::steady_clock;
        const auto deadline = Clock::now() + std::chrono::seconds(90);
        auto lastTick = Clock::now();
        std::uint8_t buffer[2048];
        while (!m_Stop && Clock::now() < deadline)
        {
            if (stopDrops)
                peer.StopDrops();
            pollfd fds[2] = {{m_Unicast, POLLIN, 0}, {m_Group, POLLIN, 0}};
            if (poll(fds, 2, 10) > 0)
            {
                for (const pollfd& p : fds)
                {
                    if (!(p.revents & POLLIN))
                        continue;
                    sockaddr_in from{};
                    socklen_t fromLength = sizeof from;
                    const ssize_t n =
                        recvfrom(p.fd, buffer, sizeof buffer, 0, reinterpret_cast<sockaddr*>(&from), &fromLength);
                    if (n > 0)
                        peer.Receive(buffer, static_cast<std::size_t>(n), ntohl(from.sin_addr.s_addr),
                                     ntohs(from.sin_port));
                }
            }
            const auto now = Clock::now();
            if (now - lastTick >= std::chrono::milliseconds(100))
            {
                lastTick += std::chrono::milliseconds(100);
                peer.Tick(100);
            }
        }
    }

    int m_Unicast = -1;
    int m_Group = -1;
    std::thread m_Thread;
    std::atomic<bool> m_Stop{false};
};

// Runs the toolkit's event loop (socket events, the component's timer, queued
// events) until the condition holds or the time is up.
bool RunLoopUntil(const std::function<bool()>& done, int maxMs)
{
    // The console loop: it runs the timers and socket notifications of a
    // program without a display.
    wxConsoleEventLoop loop;
    wxEvtHandler owner;
    wxTimer check(&owner);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(maxMs);
    bool reached = false;
    owner.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
        if (done && done())
            reached = true;
        if (reached || std::chrono::steady_clock::now() >= deadline)
            loop.Exit();
    });
    check.Start(20);
    loop.Run();
    check.Stop();
    return reached;
}

// The simulated device at its loopback address, with the given expiry.
SdtTestPeer::Config PeerConfig(std::uint8_t expirySeconds)
{
    SdtTestPeer::Config config;
    ParseUuid(DEVICE_CID, config.cid);
    config.address = PEER_ADDRESS;
    config.port = PEER_PORT;
    config.expirySeconds = expirySeconds;
    return config;
}

// The simulated device as the program's side knows it.
bxAcnComponentInfo PeerInfo()
{
    bxAcnComponentInfo info = DeviceInfo(DEVICE_CID, PEER_ADDRESS);
    info.m_Port = PEER_PORT;
    return info;
}

// Sends the device's NAK for first..last straight from its address, as a
// datagram of its own (not through the peer), to the component's port.
bool SendNakAsDevice(const bxAcnLocalComponent& local, std::uint16_t mid, std::uint32_t first, std::uint32_t last)
{
    const int sender = socket(AF_INET, SOCK_DGRAM, 0);
    if (sender < 0)
        return false;
    sockaddr_in from{};
    from.sin_family = AF_INET;
    from.sin_addr.s_addr = htonl(PEER_ADDRESS);
    if (bind(sender, reinterpret_cast<sockaddr*>(&from), sizeof from) != 0)
    {
        close(sender);
        return false;
    }
    Bytes nak = {0, 0, 15};
    nak.insert(nak.end(), local.GetOwnInfo().m_Cid, local.GetOwnInfo().m_Cid + 16);
    for (std::uint32_t v : {1u, std::uint32_t(mid)})
    {
        nak.push_back(static_cast<std::uint8_t>(v >> 8));
        nak.push_back(static_cast<std::uint8_t>(v));
    }
    for (std::uint32_t v : {first - 1, first, last})
        for (int shift = 24; shift >= 0; shift -= 8)
            nak.push_back(static_cast<std::uint8_t>(v >> shift));
    nak[0] = static_cast<std::uint8_t>(0x70 | (nak.size() >> 8));
    nak[1] = static_cast<std::uint8_t>(nak.size());
    std::uint8_t cid[16];
    ParseUuid(DEVICE_CID, cid);
    Bytes packet = {0x00, 0x10, 0x00, 0x00, 'A', 'S', 'C', '-', 'E', '1', '.', '1', '7', 0, 0, 0};
    const std::size_t rootLength = 22 + nak.size();
    packet.push_back(static_cast<std::uint8_t>(0x70 | (rootLength >> 8)));
    packet.push_back(static_cast<std::uint8_t>(rootLength));
    packet.insert(packet.end(), {0, 0, 0, 1});
    packet.insert(packet.end(), cid, cid + 16);
    packet.insert(packet.end(), nak.begin(), nak.end());
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_addr.s_addr = htonl(0x7F000001);
    to.sin_port = htons(local.GetSocket()->GetLocalPort());
    const bool sent = sendto(sender, packet.data(), packet.size(), 0, reinterpret_cast<sockaddr*>(&to), sizeof to) ==
                      static_cast<ssize_t>(packet.size());
    close(sender);
    return sent;
}

} // namespace

TEST(AcnNet, SessionOverLoopbackSurvivesDropsAndLeavesCleanly)
{
    ASSERT_TRUE(wxSocketBase::Initialize());
    {
        SdtTestPeer::Config config = PeerConfig(2);
        config.reliableEvery = 1;
        PeerThread device(config);
        ASSERT_TRUE(device.Open());
        device.peer.SetDrops(0.10, 4242);
        device.Start();

        wxEvtHandler events;
        std::vector<int> codes;
        events.Bind(bxEVT_ACN, [&](bxAcnEvent& e) { codes.push_back(e.GetCode()); });
        bxAcnLocalComponent local(&events, 6035, nullptr, "A12BB1A1-AF48-4021-B4D0-C9AA3433223D", "", "", 1024);
        ASSERT_NE(local.GetSocket(), nullptr);
        ASSERT_TRUE(local.GetSocket()->IsOk());
        ASSERT_NE(local.GetSocket()->GetLocalPort(), 0);
        ASSERT_TRUE(local.SetInterface(0x7F000001));
        EXPECT_EQ(local.GetOwnInfo().m_AddressCount, 0) << "only loopback in this namespace";

        const bxAcnComponentInfo info = PeerInfo();
        RecordingMember member(info, &local);
        member.connectOnUp = true;
        local.AddComponent(&member);

        const bool up = RunLoopUntil(
            [&] { return member.GetStatus() == bxAcnRemoteComponentSdt::CONNECTED && member.GetConnectedProtocol() == 2; },
            30000);
        ASSERT_TRUE(up) << "no session with the peer; status " << member.GetStatus();
        const std::size_t statusesAtConnect = member.statuses.size();
        codes.clear();

        // Four of the device's expiry periods with drops both ways, with
        // reliable traffic in both directions, so lost wrappers are asked for
        // again and served.
        const std::uint8_t getProperty[] = {0x70, 0x05, 0x01, 0x00, 0x04};
        int checks = 0;
        RunLoopUntil(
            [&] {
                if (++checks % 5 == 0)
                    member.SendSessionData(2, 0, getProperty, sizeof getProperty, true);
                return member.GetStatus() != bxAcnRemoteComponentSdt::CONNECTED;
            },
            8000);
        EXPECT_EQ(member.GetStatus(), bxAcnRemoteComponentSdt::CONNECTED);
        EXPECT_EQ(member.statuses.size(), statusesAtConnect) << "no session change while connected";
        EXPECT_EQ(std::count(codes.begin(), codes.end(), int(bxAcnEvent::SESSION_LOST)), 0);

        // Let a heartbeat repair any gap, then leave.
        device.stopDrops = true;
        RunLoopUntil(nullptr, 2500);
        local.RemoveComponent(&member);
        RunLoopUntil(nullptr, 500);
        device.Stop();

        const SdtTestPeer& peer = device.peer;
        EXPECT_GT(peer.dropped, 0) << "the drops were applied";
        EXPECT_EQ(peer.malformed, 0);
        EXPECT_EQ(peer.leaderSilenceBreaches, 0);
        EXPECT_GE(peer.leaderWrappers, 4);
        EXPECT_GE(peer.acksSent, 2);
        EXPECT_EQ(peer.disconnectReceived, 1);
        EXPECT_EQ(peer.leaveReceived, 1);
        EXPECT_EQ(peer.leavingReceived, 1);
        EXPECT_GT(peer.naksSent + peer.naksServed, 0) << "lost reliable wrappers were asked for again";
        EXPECT_TRUE(member.IsIdle());
        std::printf("peer: %d dropped, %d NAKs sent, %d served, %d leader wrappers, %d ACKs\n", peer.dropped,
                    peer.naksSent, peer.naksServed, peer.leaderWrappers, peer.acksSent);
    }
    wxSocketBase::Shutdown();
}

// A NAK that waits on the socket when the tick's timer fires (the thread was
// busy until then) is read before that tick sends anything: its repair goes
// out in that very tick, ahead of the tick's fresh wrapper.
TEST(AcnNet, NakWaitingWhenTheTickFiresIsServedInThatTick)
{
    ASSERT_TRUE(wxSocketBase::Initialize());
    {
        const SdtTestPeer::Config config = PeerConfig(10);
        PeerThread device(config);
        ASSERT_TRUE(device.Open());
        device.Start();

        bxAcnLocalComponent local(nullptr, 6035, nullptr, "A12BB1A1-AF48-4021-B4D0-C9AA3433223D", "", "", 1024);
        ASSERT_TRUE(local.SetInterface(0x7F000001));
        const bxAcnComponentInfo info = PeerInfo();
        RecordingMember member(info, &local);
        local.AddComponent(&member);
        ASSERT_TRUE(RunLoopUntil([&] { return member.GetStatus() == bxAcnRemoteComponentSdt::CONNECTED; }, 30000));

        bxAcnSdtOutboundChannel* channel = local.GetChannel();
        // A well-formed DMP message (a read of one property), as a capture
        // of the test should show no malformed frame.
        const std::uint8_t getProperty[] = {0x70, 0x05, 0x01, 0x00, 0x04};
        for (int i = 0; i < 5; ++i)
        {
            channel->SendWrappedData(2, member.GetMid(), 0, getProperty, sizeof getProperty, true);
            channel->PurgeCurrentBuffer();
        }
        const std::uint32_t asked = channel->GetReliableSeq() - 2;
        RunLoopUntil(nullptr, 300);

        // What the component sends to the group, in order.
        const int capture = OpenGroupSocket(GROUP, 5568);
        ASSERT_GE(capture, 0);

        // The device's NAK arrives while the thread is away from the event
        // loop; fresh data waits for the tick.
        ASSERT_TRUE(SendNakAsDevice(local, member.GetMid(), asked, asked));
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        channel->SendWrappedData(2, member.GetMid(), 0, getProperty, sizeof getProperty, true);
        const std::uint32_t fresh = channel->GetReliableSeq();

        // The tick's timer fires.
        wxTimer tickTimer(&local, bxAcnLocalComponent::ID_ACN_TIMER);
        wxTimerEvent tick(tickTimer);
        local.ProcessEvent(tick);

        std::vector<std::uint32_t> order;
        std::uint8_t buffer[2048];
        for (int i = 0; i < 20; ++i)
        {
            pollfd p{capture, POLLIN, 0};
            if (poll(&p, 1, 20) <= 0)
                break;
            const ssize_t n = recv(capture, buffer, sizeof buffer, 0);
            if (n >= 55 && buffer[40] == 1)
                order.push_back((std::uint32_t(buffer[47]) << 24) | (std::uint32_t(buffer[48]) << 16) |
                                (std::uint32_t(buffer[49]) << 8) | buffer[50]);
        }
        close(capture);
        const auto resentAt = std::find(order.begin(), order.end(), asked);
        const auto freshAt = std::find(order.begin(), order.end(), fresh);
        EXPECT_NE(resentAt, order.end()) << "the waiting NAK was served in the tick";
        EXPECT_NE(freshAt, order.end());
        EXPECT_LT(resentAt - order.begin(), freshAt - order.begin()) << "the repair went ahead of the fresh wrapper";

        local.RemoveComponent(&member);
        RunLoopUntil(nullptr, 300);
        device.Stop();
    }
    wxSocketBase::Shutdown();
}

// A NAK that arrives between two ticks is served from the resend timer it
// starts, not at the next tick, and the timer keeps the pace until the
// repair is done: forty wrappers in three passes take some 120 ms, where
// the tick alone would serve a few a tick and take seconds. Several rounds,
// so that the NAKs land at different points between ticks.
TEST(AcnNet, NakBetweenTicksIsRepairedFromTheResendTimerAtThePace)
{
    ASSERT_TRUE(wxSocketBase::Initialize());
    {
        PeerThread device(PeerConfig(10));
        ASSERT_TRUE(device.Open());
        device.Start();
        bxAcnLocalComponent local(nullptr, 6035, nullptr, "A12BB1A1-AF48-4021-B4D0-C9AA3433223D", "", "", 1024);
        ASSERT_TRUE(local.SetInterface(0x7F000001));
        const bxAcnComponentInfo info = PeerInfo();
        RecordingMember member(info, &local);
        local.AddComponent(&member);
        ASSERT_TRUE(RunLoopUntil([&] { return member.GetStatus() == bxAcnRemoteComponentSdt::CONNECTED; }, 30000));

        constexpr std::uint32_t RANGE = 40;
        constexpr std::size_t PASSES = 3;
        bxAcnSdtOutboundChannel* channel = local.GetChannel();
        const std::uint8_t getProperty[] = {0x70, 0x05, 0x01, 0x00, 0x04};
        for (std::uint32_t i = 0; i < RANGE; ++i)
        {
            channel->SendWrappedData(2, member.GetMid(), 0, getProperty, sizeof getProperty, true);
            channel->PurgeCurrentBuffer();
        }
        const std::uint32_t last = channel->GetReliableSeq();
        const std::uint32_t first = last - RANGE + 1;
        RunLoopUntil(nullptr, 300);

        using Clock = std::chrono::steady_clock;
        constexpr int ROUNDS = 8;
        int answeredAtOnce = 0;
        for (int round = 0; round < ROUNDS; ++round)
        {
            SCOPED_TRACE(round);
            const int capture = OpenGroupSocket(GROUP, 5568);
            ASSERT_GE(capture, 0);
            std::atomic<bool> stop{false};
            std::vector<Clock::time_point> resentAt;
            std::thread watch([&] {
                std::uint8_t buffer[2048];
                while (!stop)
                {
                    pollfd p{capture, POLLIN, 0};
                    if (poll(&p, 1, 5) <= 0)
                        continue;
                    const ssize_t n = recv(capture, buffer, sizeof buffer, 0);
                    if (n < 55 || buffer[40] != 1)
                        continue;
                    const std::uint32_t seq = (std::uint32_t(buffer[47]) << 24) | (std::uint32_t(buffer[48]) << 16) |
                                              (std::uint32_t(buffer[49]) << 8) | buffer[50];
                    if (bxSdtSeqDiff(seq, first) >= 0 && bxSdtSeqDiff(seq, last) <= 0)
                        resentAt.push_back(Clock::now());
                }
            });
            const auto asked = Clock::now();
            ASSERT_TRUE(SendNakAsDevice(local, member.GetMid(), first, last));
            RunLoopUntil(nullptr, 600);
            stop = true;
            watch.join();
            close(capture);
            ASSERT_EQ(resentAt.size(), PASSES * RANGE) << "the whole range, in each pass";
            const auto ms = [](Clock::duration d) {
                return std::chrono::duration_cast<std::chrono::milliseconds>(d).count();
            };
            if (ms(resentAt.front() - asked) < 25)
                ++answeredAtOnce;
            EXPECT_LT(ms(resentAt.back() - resentAt.front()), 500) << "the repair went at the timer's pace";
            // The next NAK lands elsewhere between two ticks.
            RunLoopUntil(nullptr, 37);
        }
        EXPECT_GE(answeredAtOnce, ROUNDS - 2) << "NAKs answered within 25 ms, not at the next tick";
        local.RemoveComponent(&member);
        RunLoopUntil(nullptr, 300);
        device.Stop();
    }
    wxSocketBase::Shutdown();
}
