// The component's socket under bursts, over loopback in a private network
// namespace: locator replies from many components arrive at once, as they do
// after every search, while the program's thread is busy elsewhere.
#include "library/acn/acnlocalcomponentwithlocator.h"
#include "library/acn/acnremotecomponentsdt.h"
#include "library/network/datagramsocket.h"
#include "tests/library/acn/devicepackets.h"

#include "tests/support/runloopuntil.h"

#include <gtest/gtest.h>
#include <wx/evtloop.h>
#include <wx/socket.h>
#include <wx/timer.h>

#include <arpa/inet.h>
#include <poll.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>

#include <wx/app.h>

using namespace bxtest;

namespace
{

constexpr std::uint32_t SENDER_ADDRESS = 0x7F000003; // 127.0.0.3
constexpr std::uint32_t LOCATOR_VECTOR = 0xFF001234;

// The program's side: counts the replies it is handed and keeps none.
class CountingLocator : public bxAcnLocalComponentWithLocator
{
public:
    CountingLocator() : bxAcnLocalComponentWithLocator(nullptr, 6035, nullptr, nullptr, "", "", 1024) {}
    bool OnLocatorReply(bxAcnEvent&) override
    {
        ++replies;
        return false;
    }
    int replies = 0;
};

// A locator reply of component number n: one PDU with its address.
Bytes Reply(std::uint32_t n)
{
    Bytes p = {0x00, 0x10, 0x00, 0x00, 'A', 'S', 'C', '-', 'E', '1', '.', '1', '7', 0, 0, 0};
    Put16(p, 0x7000 + 22 + 11);
    Put32(p, LOCATOR_VECTOR);
    Put32(p, 0x0E5A0000);
    Put32(p, 0x00004000);
    Put32(p, 0x80000000);
    Put32(p, n);
    Put16(p, 0x7000 + 11);
    p.push_back(2); // reply
    p.push_back(2); // an address
    p.push_back(1); // IPv4
    Put16(p, 5569);
    Put32(p, 0x0A000000 + n);
    return p;
}

// The system's count of datagrams it dropped for a full receive buffer, in
// this namespace.
long RcvbufErrors()
{
    std::ifstream snmp("/proc/net/snmp");
    std::string names, values;
    while (std::getline(snmp, names))
    {
        if (names.rfind("Udp:", 0) != 0 || !std::getline(snmp, values))
            continue;
        std::istringstream n(names), v(values);
        std::string name, value;
        while (n >> name && v >> value)
            if (name == "RcvbufErrors")
                return std::stol(value);
    }
    return -1;
}

long RmemMax()
{
    std::ifstream file("/proc/sys/net/core/rmem_max");
    long value = 0;
    file >> value;
    return value;
}

// Sends the replies of components first .. first + count - 1 to the
// component's port as fast as the system takes them.
bool SendReplies(std::uint16_t port, std::uint32_t first, std::uint32_t count)
{
    const int fd = socket(AF_INET, SOCK_DGRAM, 0);
    if (fd < 0)
        return false;
    sockaddr_in own{};
    own.sin_family = AF_INET;
    own.sin_addr.s_addr = htonl(SENDER_ADDRESS);
    bool ok = bind(fd, reinterpret_cast<sockaddr*>(&own), sizeof own) == 0;
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    to.sin_port = htons(port);
    for (std::uint32_t n = first; ok && n < first + count; ++n)
    {
        const Bytes reply = Reply(n);
        ok = sendto(fd, reply.data(), reply.size(), 0, reinterpret_cast<sockaddr*>(&to), sizeof to) ==
             static_cast<ssize_t>(reply.size());
    }
    close(fd);
    return ok;
}

class ReceiveNet : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(wxSocketBase::Initialize()); }
    void TearDown() override { wxSocketBase::Shutdown(); }
};

} // namespace

// A burst of replies from 300 components (and as many other datagrams)
// that arrives while the thread does not read is held whole: none is
// dropped by the system. The burst is cut to what this system lets any
// socket hold (net.core.rmem_max) when that is less.
TEST_F(ReceiveNet, BurstOfRepliesWaitingAtOnceIsHeldWhole)
{
    CountingLocator local;
    ASSERT_NE(local.GetSocket(), nullptr);
    const std::uint16_t port = local.GetSocket()->GetLocalPort();
    ASSERT_NE(port, 0);
    const long allowed = 2 * RmemMax(); // the system counts twice what it is asked
    const std::uint32_t burst = static_cast<std::uint32_t>(std::min<long>(600, allowed / 1500));
    std::printf("receive buffer %zu bytes; rmem_max %ld; burst of %u\n", local.GetSocket()->GetReceiveBufferSize(),
                RmemMax(), burst);
    // Where rmem_max is small the burst would be too short to say
    // anything: the test cannot run here, which is no fault of the code.
    if (burst < 200u)
        GTEST_SKIP() << "net.core.rmem_max is " << RmemMax() << " bytes: no socket may hold a burst of 200 replies";

    const long dropsBefore = RcvbufErrors();
    ASSERT_GE(dropsBefore, 0);
    ASSERT_TRUE(SendReplies(port, 1, burst));
    RunLoopUntil([&] { return local.replies >= static_cast<int>(burst); }, 10000);
    EXPECT_EQ(RcvbufErrors() - dropsBefore, 0) << "datagrams the system dropped";
    EXPECT_EQ(local.replies, static_cast<int>(burst));
}

// Datagrams waiting at a socket event are all read at that event, not one
// per turn of the event loop (where the window's own work runs between).
TEST_F(ReceiveNet, EverythingWaitingIsReadAtOneSocketEvent)
{
    CountingLocator local;
    ASSERT_NE(local.GetSocket(), nullptr);
    const std::uint16_t port = local.GetSocket()->GetLocalPort();
    constexpr std::uint32_t WAITING = 100;
    ASSERT_TRUE(SendReplies(port, 1, WAITING));
    // Turn by turn: wait for the socket, then run what the turn queued.
    wxConsoleEventLoop loop;
    wxEventLoopActivator active(&loop);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    int turns = 0;
    while (local.replies < static_cast<int>(WAITING) && turns < 1000 && std::chrono::steady_clock::now() < deadline)
    {
        loop.DispatchTimeout(50);
        wxAppConsole::GetInstance()->ProcessPendingEvents();
        ++turns;
    }
    EXPECT_EQ(local.replies, static_cast<int>(WAITING));
    EXPECT_LE(turns, 10) << "turns of the event loop until everything waiting was read";
}

// A join's answer that has come while the socket's event is still queued
// behind the tick that would give the join up is read before that tick
// counts the try as unanswered: the join goes on.
TEST_F(ReceiveNet, AJoinAcceptWaitingUnreadAtTheJoinsLastTickIsTaken)
{
    constexpr std::uint32_t DEVICE_AT = 0x7F000005; // 127.0.0.5
    const int device = socket(AF_INET, SOCK_DGRAM, 0);
    ASSERT_GE(device, 0);
    struct Closer
    {
        int fd;
        ~Closer() { close(fd); }
    } closer{device};
    sockaddr_in own{};
    own.sin_family = AF_INET;
    own.sin_addr.s_addr = htonl(DEVICE_AT);
    ASSERT_EQ(bind(device, reinterpret_cast<sockaddr*>(&own), sizeof own), 0);
    socklen_t ownLength = sizeof own;
    ASSERT_EQ(getsockname(device, reinterpret_cast<sockaddr*>(&own), &ownLength), 0);
    timeval wait{1, 0};
    ASSERT_EQ(setsockopt(device, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait), 0);

    bxAcnLocalComponent local(nullptr, 6035, nullptr, nullptr, "", "", 1024);
    ASSERT_NE(local.GetSocket(), nullptr);
    bxAcnComponentInfo info = DeviceInfo(DEVICE_CID, DEVICE_AT);
    info.m_Port = ntohs(own.sin_port);
    RecordingMember member(info);
    local.AddComponent(&member);
    // The ticks come as the timer's events do, through the component's
    // event table; the event loop does not run, so nothing reads the
    // socket unless the tick does.
    wxTimer timer(&local, bxAcnLocalComponent::ID_ACN_TIMER);
    const auto tick = [&] {
        wxTimerEvent event(timer);
        local.ProcessEvent(event);
    };
    // Three JOINs, 100 ms apart; the next tick gives the join up.
    std::uint16_t mid = 0;
    int joins = 0;
    for (int i = 0; i < 3; ++i)
    {
        tick();
        std::uint8_t packet[1536];
        for (;;)
        {
            const ssize_t got = recv(device, packet, sizeof packet, 0);
            ASSERT_GT(got, 0) << "the JOIN of tick " << i + 1;
            if (got > 40 + 21 && packet[40] == 4)
            {
                mid = static_cast<std::uint16_t>((packet[38 + 19] << 8) | packet[38 + 20]);
                ++joins;
                break;
            }
        }
    }
    ASSERT_EQ(joins, 3);
    ASSERT_EQ(member.GetStatus(), bxAcnRemoteComponentSdt::JOIN_SEND);

    // The device accepts the last JOIN; its answer is on the component's
    // socket before the tick that would give the join up.
    const Bytes accept = DevicePacket(JoinAcceptPdu(local.GetOwnInfo().m_Cid, 1, mid, 101, 7));
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    to.sin_port = htons(local.GetSocket()->GetLocalPort());
    ASSERT_EQ(sendto(device, accept.data(), accept.size(), 0, reinterpret_cast<sockaddr*>(&to), sizeof to),
              static_cast<ssize_t>(accept.size()));
    pollfd waiting{static_cast<int>(local.GetSocket()->GetSocket()), POLLIN, 0};
    ASSERT_EQ(poll(&waiting, 1, 1000), 1) << "the JOIN_ACCEPT waits on the component's socket";

    tick();
    EXPECT_EQ(member.GetStatus(), bxAcnRemoteComponentSdt::JOIN_ACCEPT_RECEIVED);
    EXPECT_EQ(member.GetFailedJoins(), 0u);
    EXPECT_TRUE(member.statuses.empty()) << "the join was given up";
    local.RemoveComponent(&member);
}
