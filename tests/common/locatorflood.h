#ifndef OX_TESTS_COMMON_LOCATORFLOOD_H
#define OX_TESTS_COMMON_LOCATORFLOOD_H

// Components of the intercom class that answer every search but never a
// JOIN, for loopback runs in a private network namespace only.

#include "tests/library/acn/devicepackets.h"
#include "tests/library/acn/testdevice.h"
#include "tests/support/multicastgroup.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <thread>

namespace bxtest
{

constexpr std::uint32_t FLOOD_GROUP = 0xEFFFFFFD;
constexpr std::uint32_t FLOOD_LOCATOR_VECTOR = 0xFF001234;

// Answers every search with the replies of so many components of the
// intercom class on addresses where nothing listens (127.1.x.y), at once,
// from its own thread; each reply leaves from the address it announces.
class Flood
{
public:
    // fromOther: every reply leaves from one address none of them announces.
    // spreadMs: the replies to a search leave over that long, as a crowd's
    // do, not all within the same millisecond (0).
    explicit Flood(int components, int seconds = 90, bool fromOther = false, int spreadMs = 0)
        : m_Components(components), m_Seconds(seconds), m_FromOther(fromOther), m_SpreadMs(spreadMs)
    {
    }
    ~Flood() { Stop(); }
    bool Open()
    {
        m_Group = OpenGroupSocket(FLOOD_GROUP, 5568);
        m_Send = socket(AF_INET, SOCK_DGRAM, 0);
        return m_Group >= 0 && m_Send >= 0;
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
        Put32(p, FLOOD_LOCATOR_VECTOR);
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
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(m_Seconds);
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
            const auto searched = std::chrono::steady_clock::now();
            for (int i = 1; i <= m_Components; ++i)
            {
                if (m_SpreadMs > 0 && i % 50 == 0)
                    std::this_thread::sleep_until(searched + std::chrono::microseconds(1000LL * m_SpreadMs * i /
                                                                                       m_Components));
                const Bytes reply = Reply(i, dcid);
                SendFrom(m_FromOther ? OTHER_ADDRESS : 0x7F010000 + static_cast<std::uint32_t>(i), reply, from);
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

    static constexpr std::uint32_t OTHER_ADDRESS = 0x7F0000C8; // 127.0.0.200
    int m_Components;
    int m_Seconds;
    bool m_FromOther;
    int m_SpreadMs;
    int m_Group = -1;
    int m_Send = -1;
    std::thread m_Thread;
    std::atomic<bool> m_Stop{false};
};

} // namespace bxtest

#endif
