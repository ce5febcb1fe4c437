// A locator flood over real sockets on loopback, in a private network
// namespace: 300 or 3000 components answer every search, each from the
// address it announces, but never a JOIN. They are located first; two
// simulated devices start after them. The program's connection and its
// device handling (as the main frame uses them) must connect the two devices
// within seconds, and with 300 must not keep rows for the components that
// never had a session.

#include "common/devicehandling.h"
#include "common/orvaneobjects/orvanedevice.h"
#include "common/orvaneobjects/orvaneglobals.h"
#include "common/orvaneobjects/orvaneintercom.h"
#include "library/acn/acnevent.h"
#include "library/acn/acnsdtoutboundchannel.h"
#include "library/network/datagramsocket.h"
#include "library/object/pool.h"
#include "tests/common/orvaneobjects/globalpools.h"
#include "tests/common/standindevicehost.h"
#include "tests/library/acn/devicepackets.h"
#include "tests/library/acn/testdevice.h"

#include <gtest/gtest.h>
#include <wx/evtloop.h>
#include <wx/socket.h>
#include <wx/timer.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <functional>
#include <thread>

using namespace bxtest;

namespace
{

constexpr std::uint32_t GROUP = 0xEFFFFFFD;
constexpr std::uint32_t LOCATOR_VECTOR = 0xFF001234;

// Answers every search with the replies of so many components of the
// intercom class on addresses where nothing listens (127.1.x.y), at once,
// from its own thread; each reply leaves from the address it announces.
class Flood
{
public:
    explicit Flood(int components) : m_Components(components) {}
    ~Flood() { Stop(); }
    bool Open()
    {
        m_Group = socket(AF_INET, SOCK_DGRAM, 0);
        m_Send = socket(AF_INET, SOCK_DGRAM, 0);
        if (m_Group < 0 || m_Send < 0)
            return false;
        int one = 1;
        setsockopt(m_Group, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
        sockaddr_in group{};
        group.sin_family = AF_INET;
        group.sin_addr.s_addr = htonl(GROUP);
        group.sin_port = htons(5568);
        if (bind(m_Group, reinterpret_cast<sockaddr*>(&group), sizeof group) != 0)
            return false;
        ip_mreq membership{};
        membership.imr_multiaddr.s_addr = htonl(GROUP);
        membership.imr_interface.s_addr = htonl(INADDR_LOOPBACK);
        return setsockopt(m_Group, IPPROTO_IP, IP_ADD_MEMBERSHIP, &membership, sizeof membership) == 0;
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
        for (int* fd : {&m_Group, &m_Send})
            if (*fd >= 0)
            {
                close(*fd);
                *fd = -1;
            }
    }
    std::atomic<int> searches{0};

private:
    static Bytes Reply(int n, const std::uint8_t* dcid)
    {
        Bytes block;
        Put16(block, 0x7000 + 4 + 16);
        block.push_back(2); // reply
        block.push_back(1); // device class
        block.insert(block.end(), dcid, dcid + 16);
        Put16(block, 0x3000 + 3 + 7); // the reply vector inherited
        block.push_back(2);           // an address
        block.push_back(1);           // IPv4
        Put16(block, 5569);
        Put32(block, 0x7F010000 + static_cast<std::uint32_t>(n)); // 127.1.x.y: nothing there
        Bytes p = {0x00, 0x10, 0x00, 0x00, 'A', 'S', 'C', '-', 'E', '1', '.', '1', '7', 0, 0, 0};
        Put16(p, static_cast<std::uint32_t>(0x7000 + 22 + block.size()));
        Put32(p, LOCATOR_VECTOR);
        Put32(p, 0x51E40000);
        Put32(p, 0x00004000);
        Put32(p, 0x80000000);
        Put32(p, static_cast<std::uint32_t>(n));
        p.insert(p.end(), block.begin(), block.end());
        return p;
    }
    void Run()
    {
        std::uint8_t dcid[16];
        TestParseUuid(TestDevice::INTERCOM_CLASS, dcid);
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(90);
        std::uint8_t buffer[2048];
        while (!m_Stop && std::chrono::steady_clock::now() < deadline)
        {
            pollfd p = {m_Group, POLLIN, 0};
            if (poll(&p, 1, 20) <= 0)
                continue;
            sockaddr_in from{};
            socklen_t fromLength = sizeof from;
            const ssize_t n =
                recvfrom(m_Group, buffer, sizeof buffer, 0, reinterpret_cast<sockaddr*>(&from), &fromLength);
            // A search: the locator vector in the root layer, PDU vector 1.
            if (n < 41 || buffer[18] != 0xFF || buffer[19] != 0x00 || buffer[20] != 0x12 || buffer[21] != 0x34 ||
                buffer[40] != 1)
                continue;
            ++searches;
            for (int i = 1; i <= m_Components; ++i)
            {
                const Bytes reply = Reply(i, dcid);
                SendFrom(0x7F010000 + static_cast<std::uint32_t>(i), reply, from);
            }
        }
    }

    // Every 127.x.y.z is this machine's: the source address is chosen per
    // datagram.
    void SendFrom(std::uint32_t source, const Bytes& data, const sockaddr_in& to)
    {
        iovec part{const_cast<std::uint8_t*>(data.data()), data.size()};
        alignas(cmsghdr) char control[CMSG_SPACE(sizeof(in_pktinfo))] = {};
        msghdr message{};
        message.msg_name = const_cast<sockaddr_in*>(&to);
        message.msg_namelen = sizeof to;
        message.msg_iov = &part;
        message.msg_iovlen = 1;
        message.msg_control = control;
        message.msg_controllen = sizeof control;
        cmsghdr* header = CMSG_FIRSTHDR(&message);
        header->cmsg_level = IPPROTO_IP;
        header->cmsg_type = IP_PKTINFO;
        header->cmsg_len = CMSG_LEN(sizeof(in_pktinfo));
        in_pktinfo pktinfo{};
        pktinfo.ipi_spec_dst.s_addr = htonl(source);
        std::memcpy(CMSG_DATA(header), &pktinfo, sizeof pktinfo);
        sendmsg(m_Send, &message, 0);
    }

    int m_Components;
    int m_Group = -1;
    int m_Send = -1;
    std::thread m_Thread;
    std::atomic<bool> m_Stop{false};
};

int Connected(std::uint32_t address)
{
    for (bxObjectWithProperties* object : *g_DevicePool->GetList())
    {
        auto* device = dynamic_cast<oxOrvaneDevice*>(object);
        if (device && device->GetComponent() && device->GetComponent()->GetAddress() == address &&
            device->GetComponent()->GetStatus() == bxAcnRemoteComponentSdt::CONNECTED)
            return 1;
    }
    return 0;
}

} // namespace

struct FloodCase
{
    int silent;
    bool rowsGo; // whether the test waits for the silent rows to go
};

class LocatorFlood : public testing::TestWithParam<FloodCase>
{
};

TEST_P(LocatorFlood, RealDevicesStartedAfterTheFloodConnectWithinSeconds)
{
    const FloodCase param = GetParam();
    ASSERT_TRUE(wxSocketBase::Initialize());
    {
        ScopedGlobalPools pools;
        TestDeviceRunner devices;
        const std::uint32_t addresses[] = {0x7F000002, 0x7F000003};
        for (std::uint32_t address : addresses)
        {
            TestDevice::DeviceConfig config;
            TestParseUuid(TestDevice::INTERCOM_CLASS, config.dcid);
            config.sdt.address = address;
            config.sdt.port = 5569;
            char cid[40];
            std::snprintf(cid, sizeof cid, "0E5A0000-0000-4000-8000-%012X", address);
            TestParseUuid(cid, config.sdt.cid);
            config.sdt.expirySeconds = 10;
            devices.Add(config);
        }
        ASSERT_TRUE(devices.Open());
        Flood flood(param.silent);
        ASSERT_TRUE(flood.Open());

        StandInDeviceHandling handling;
        oxIntercomConnection* connection = handling.connection;
        ASSERT_TRUE(connection->SetInterface(0x7F000001));
        // The flood is located first and its components join first.
        flood.Start();
        ASSERT_TRUE(RunLoopUntil([&] { return g_DevicePool->GetCount() > 0; }, 10000)) << "the flood was located";
        RunLoopUntil([] { return false; }, 500);
        const std::size_t before = g_DevicePool->GetCount();
        devices.Start(90);

        const auto start = std::chrono::steady_clock::now();
        std::size_t mostJoining = 0;
        const bool both = RunLoopUntil(
            [&] {
                mostJoining = std::max(mostJoining, connection->GetChannel()->GetJoiningCount());
                return Connected(addresses[0]) + Connected(addresses[1]) == 2;
            },
            10000);
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        std::printf("%d silent, %zu rows before the devices started; both devices connected: %s after %.1f s; "
                    "%zu device rows; at most %zu joining at once\n",
                    param.silent, before, both ? "yes" : "no", seconds, g_DevicePool->GetCount(), mostJoining);
        EXPECT_TRUE(both) << "both test devices connected within 10 s of their start";
        EXPECT_GT(g_DevicePool->GetCount(), 100u) << "the flood was located";
        EXPECT_LE(mostJoining, static_cast<std::size_t>(oxIntercomConnection::JOINS_AT_A_TIME));

        if (param.rowsGo)
        {
            // Their joins failed three times in a row: their rows go, and
            // they are not made devices again at the next searches.
            RunLoopUntil([&] { return g_DevicePool->GetCount() <= 2; }, 40000);
            const double gone = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            std::printf("%zu device rows after %.1f s; %d searches answered by the flood\n",
                        g_DevicePool->GetCount(), gone, flood.searches.load());
            EXPECT_EQ(g_DevicePool->GetCount(), 2u) << "only the test devices keep rows";
        }
        EXPECT_EQ(Connected(addresses[0]) + Connected(addresses[1]), 2);

        flood.Stop();
        devices.Stop();
        handling.Close();
    }
    wxSocketBase::Shutdown();
}

INSTANTIATE_TEST_SUITE_P(Silent, LocatorFlood, testing::Values(FloodCase{300, true}, FloodCase{3000, false}),
                         [](const testing::TestParamInfo<FloodCase>& info) {
                             return std::to_string(info.param.silent);
                         });
