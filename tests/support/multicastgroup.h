#ifndef BX_TESTS_SUPPORT_MULTICASTGROUP_H
#define BX_TESTS_SUPPORT_MULTICASTGROUP_H

// Hearing a multicast group the way a device on this machine does, for
// loopback runs in a private network namespace only.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>

namespace bxtest
{

// A datagram socket bound to group:port (host order) that has joined the
// group on loopback; others on this machine may bind the same port too.
// -1 when any step fails; the caller closes it.
inline int OpenGroupSocket(std::uint32_t group, std::uint16_t port)
{
    const int fd = socket(AF_INET, SOCK_DGRAM, 0);
    if (fd < 0)
        return -1;
    int one = 1;
    setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in at{};
    at.sin_family = AF_INET;
    at.sin_addr.s_addr = htonl(group);
    at.sin_port = htons(port);
    ip_mreq membership{};
    membership.imr_multiaddr.s_addr = htonl(group);
    membership.imr_interface.s_addr = htonl(INADDR_LOOPBACK);
    if (bind(fd, reinterpret_cast<sockaddr*>(&at), sizeof at) != 0 ||
        setsockopt(fd, IPPROTO_IP, IP_ADD_MEMBERSHIP, &membership, sizeof membership) != 0)
    {
        close(fd);
        return -1;
    }
    return fd;
}

} // namespace bxtest

#endif
