// The network tests run in a private namespace: only loopback exists, and
// multicast sent there loops back to the sender's own sockets.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>
#include <string>

TEST(HarnessNet, OnlyLoopbackIsUp)
{
    ifaddrs* list = nullptr;
    ASSERT_EQ(getifaddrs(&list), 0);
    for (ifaddrs* a = list; a; a = a->ifa_next)
    {
        // Interfaces that are down are skipped. getifaddrs gives one entry per address, so the
        // same interface can be checked more than once.
        if ((a->ifa_flags & IFF_UP) == 0)
            continue;
        EXPECT_TRUE(a->ifa_flags & IFF_LOOPBACK) << "interface up: " << a->ifa_name;
    }
    freeifaddrs(list);
}

TEST(HarnessNet, MulticastLoopsBackOnLoopback)
{
    int rx = socket(AF_INET, SOCK_DGRAM, 0);
    ASSERT_GE(rx, 0);
    int one = 1;
    // SO_REUSEADDR lets other sockets on this machine bind the same port alongside this receiver.
    setsockopt(rx, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in bindAddr{};
    bindAddr.sin_family = AF_INET;
    bindAddr.sin_port = htons(45568);
    bindAddr.sin_addr.s_addr = htonl(INADDR_ANY);
    ASSERT_EQ(bind(rx, reinterpret_cast<sockaddr*>(&bindAddr), sizeof bindAddr), 0);
    ip_mreq mreq{};
    mreq.imr_multiaddr.s_addr = inet_addr("239.255.255.253");
    mreq.imr_interface.s_addr = htonl(INADDR_LOOPBACK);
    // Joining the group on the loopback interface is what lets datagrams sent to the group there
    // reach this socket.
    ASSERT_EQ(setsockopt(rx, IPPROTO_IP, IP_ADD_MEMBERSHIP, &mreq, sizeof mreq), 0);

    int tx = socket(AF_INET, SOCK_DGRAM, 0);
    ASSERT_GE(tx, 0);
    in_addr iface{};
    iface.s_addr = htonl(INADDR_LOOPBACK);
    // The sender sends its multicast out through loopback, and IP_MULTICAST_LOOP hands a copy to
    // the group's members on the sending host, here rx.
    ASSERT_EQ(setsockopt(tx, IPPROTO_IP, IP_MULTICAST_IF, &iface, sizeof iface), 0);
    unsigned char loop = 1;
    ASSERT_EQ(setsockopt(tx, IPPROTO_IP, IP_MULTICAST_LOOP, &loop, sizeof loop), 0);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(45568);
    to.sin_addr.s_addr = inet_addr("239.255.255.253");
    const char payload[] = "hello";
    ASSERT_EQ(sendto(tx, payload, sizeof payload, 0, reinterpret_cast<sockaddr*>(&to), sizeof to),
              static_cast<ssize_t>(sizeof payload));

    pollfd p{rx, POLLIN, 0};
    // Waits up to 2000 ms for rx to become readable; poll returns 1 when its one descriptor has
    // data.
    ASSERT_EQ(poll(&p, 1, 2000), 1);
    char buffer[16] = {};
    // sizeof payload is 6, the five letters and the NUL, so the received buffer ends terminated
    // for EXPECT_STREQ.
    ASSERT_EQ(recv(rx, buffer, sizeof buffer, 0), static_cast<ssize_t>(sizeof payload));
    EXPECT_STREQ(buffer, "hello");
    close(tx);
    close(rx);
}
