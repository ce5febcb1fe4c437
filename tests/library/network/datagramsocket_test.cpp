// The datagram socket on loopback, in a private network namespace.
#include "library/network/datagramsocket.h"
#include "library/network/netinterfaces.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

namespace
{
// The group address that the group Receiver binds and joins; the socket under test sends to it on
// port 5568.
constexpr std::uint32_t GROUP = 0xEFFFFFFD;

// A plain POSIX UDP socket, independent of the class under test, used to watch what that class
// sends or to send to it. In group mode it binds the group address on port 5568 and joins the
// group on loopback; otherwise it binds loopback on a system-chosen port.
class Receiver
{
public:
    explicit Receiver(bool group)
    {
        m_Fd = socket(AF_INET, SOCK_DGRAM, 0);
        int one = 1;
        setsockopt(m_Fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
        sockaddr_in at{};
        at.sin_family = AF_INET;
        at.sin_addr.s_addr = htonl(group ? GROUP : INADDR_LOOPBACK);
        at.sin_port = htons(group ? 5568 : 0);
        // Ok is false if binding fails, and in group mode also if joining the group fails.
        m_Ok = bind(m_Fd, reinterpret_cast<sockaddr*>(&at), sizeof at) == 0;
        if (group)
        {
            ip_mreq membership{};
            membership.imr_multiaddr.s_addr = htonl(GROUP);
            membership.imr_interface.s_addr = htonl(INADDR_LOOPBACK);
            m_Ok = m_Ok && setsockopt(m_Fd, IPPROTO_IP, IP_ADD_MEMBERSHIP, &membership, sizeof membership) == 0;
        }
    }
    ~Receiver() { close(m_Fd); }
    bool Ok() const { return m_Ok; }
    int Fd() const { return m_Fd; }
    // One datagram, or empty after the timeout.
    std::vector<std::uint8_t> Read(int timeoutMs = 2000)
    {
        pollfd p{m_Fd, POLLIN, 0};
        // poll returns 1 only when the single descriptor is readable; a timeout gives 0 and an
        // error gives -1, and both yield an empty result.
        if (poll(&p, 1, timeoutMs) != 1)
            return {};
        std::vector<std::uint8_t> buffer(2048);
        const ssize_t n = recv(m_Fd, buffer.data(), buffer.size(), 0);
        // A failed recv returns -1 and leaves an empty vector.
        buffer.resize(n > 0 ? static_cast<std::size_t>(n) : 0);
        return buffer;
    }

private:
    int m_Fd = -1;
    bool m_Ok = false;
};

std::unique_ptr<bxDatagramSocket> OpenSocket()
{
    wxIPV4address local;
    local.AnyAddress();
    local.Service(0);
    // Any address with port 0 lets the system pick the port; the no-wait flag is what keeps the
    // Receive call below from blocking.
    return std::make_unique<bxDatagramSocket>(local, wxSOCKET_NOWAIT);
}
} // namespace

TEST(DatagramSocket, SendsOneDatagramToTheGroupAndReceivesWithItsSender)
{
    // The sockets live in the inner block so that they are destroyed before Shutdown.
    ASSERT_TRUE(wxSocketBase::Initialize());
    {
        Receiver group(true);
        ASSERT_TRUE(group.Ok());
        auto socket = OpenSocket();
        ASSERT_TRUE(socket->IsOk());
        const std::uint16_t port = socket->GetLocalPort();
        ASSERT_NE(port, 0) << "the system chose a port";
        // 0x7F000001 is the loopback address in host order, the interface the group Receiver
        // joined on; with loop enabled, the datagram comes back to this host.
        ASSERT_TRUE(socket->SetMulticastInterface(0x7F000001));
        ASSERT_TRUE(socket->SetMulticastLoop(true));

        // The bytes run from 0 to 57, so any truncation or reordering fails the comparison.
        std::vector<std::uint8_t> search(58);
        for (std::size_t i = 0; i < search.size(); ++i)
            search[i] = static_cast<std::uint8_t>(i);
        EXPECT_EQ(socket->SendDatagram(GROUP, 5568, search.data(), search.size()), 58u);
        EXPECT_EQ(group.Read(), search) << "one datagram of 58 bytes";

        // Nothing waiting: the socket does not block.
        std::uint8_t buffer[1536];
        std::uint32_t from = 1;
        std::uint16_t fromPort = 1;
        const auto start = std::chrono::steady_clock::now();
        EXPECT_EQ(socket->Receive(buffer, sizeof buffer, from, fromPort), 0u);
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));

        // A datagram to it comes back with its sender, cut to the buffer.
        Receiver peer(false);
        ASSERT_TRUE(peer.Ok());
        sockaddr_in to{};
        to.sin_family = AF_INET;
        to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        to.sin_port = htons(port);
        const std::uint8_t hello[5] = {'h', 'e', 'l', 'l', 'o'};
        ASSERT_EQ(sendto(peer.Fd(), hello, sizeof hello, 0, reinterpret_cast<sockaddr*>(&to), sizeof to), 5);
        sockaddr_in own{};
        socklen_t ownLength = sizeof own;
        // Learns the port the system gave the peer, to compare it with the reported sender port.
        getsockname(peer.Fd(), reinterpret_cast<sockaddr*>(&own), &ownLength);
        std::size_t count = 0;
        // A non-blocking receive may run before the datagram arrives, so it retries up to 200
        // times, 5 ms apart, for about one second.
        for (int i = 0; i < 200 && count == 0; ++i)
        {
            // A 3-byte buffer for a 5-byte datagram, so the expected count is 3, not 5.
            count = socket->Receive(buffer, 3, from, fromPort);
            if (count == 0)
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        EXPECT_EQ(count, 3u);
        EXPECT_EQ(buffer[0], 'h');
        EXPECT_EQ(from, 0x7F000001u);
        EXPECT_EQ(fromPort, ntohs(own.sin_port));
    }
    wxSocketBase::Shutdown();
}

TEST(NetInterfaces, LoopbackIsLeftOutAndAtMostMaxAreStored)
{
    std::uint32_t addresses[10];
    for (auto& a : addresses)
        a = 0xFFFFFFFF;
    // Expects no address besides loopback here, so 0 is returned and all ten slots are overwritten
    // with zero.
    EXPECT_EQ(bxNetGetInterfaces(addresses, 10), 0);
    for (auto a : addresses)
        EXPECT_EQ(a, 0u) << "the slots are zeroed";
    EXPECT_EQ(bxNetGetInterfaces(nullptr, 10), 0);

    // More addresses than slots: only inside our own namespace may we add
    // them (never in the host's, where process 1's namespace is ours).
    char self[64] = {}, init[64] = {};
    // Compares the network namespace links of this process and of process 1; when process 1's link
    // is unreadable, it is enough that this process's link is readable.
    const bool initReadable = readlink("/proc/1/ns/net", init, sizeof init - 1) > 0;
    if (readlink("/proc/self/ns/net", self, sizeof self - 1) <= 0 || (initReadable && std::string(self) == init))
        GTEST_SKIP() << "not in a private network namespace";
    for (int i = 1; i <= 12; ++i)
    {
        const std::string command = "ip addr add 10.9.0." + std::to_string(i) + "/32 dev lo 2>/dev/null";
        if (std::system(command.c_str()) != 0)
            GTEST_SKIP() << "cannot add addresses here";
    }
    EXPECT_EQ(bxNetGetInterfaces(addresses, 10), 10);
    for (int i = 0; i < 10; ++i)
    {
        EXPECT_NE(addresses[i], htonl(INADDR_LOOPBACK));
        // Each address is 10.9.0.x, so its first byte in memory is 10 only in network byte order.
        EXPECT_EQ(reinterpret_cast<const std::uint8_t*>(&addresses[i])[0], 10) << "network byte order";
    }
    std::uint32_t two[3] = {7, 7, 7};
    EXPECT_EQ(bxNetGetInterfaces(two, 2), 2);
    EXPECT_EQ(two[2], 7u) << "nothing written past max";
}
