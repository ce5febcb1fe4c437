/*
 * Adapts the toolkit's datagram socket to the bxDatagramSink interface and to plain host-order
 * addresses and ports. Send and receive refuse lengths that do not fit the toolkit's 32-bit count
 * and return 0 on a socket that is not ready. The other methods set raw IPv4 and socket options
 * for multicast and the receive buffer.
 */
#include "library/network/datagramsocket.h"

#include <netinet/in.h>
#include <sys/socket.h>

#include <algorithm>
#include <limits>

bxDatagramSocket::bxDatagramSocket(const wxSockAddress& local, wxSocketFlags flags)
    : wxDatagramSocket(local, flags)
{
}

wxUint32 bxDatagramSocket::SendTo(const wxIPV4address& destination, const void* data, wxUint32 length)
{
    // The toolkit call returns the socket itself, so the byte count comes from LastCount instead.
    wxDatagramSocket::SendTo(destination, data, length);
    return LastCount();
}

std::size_t bxDatagramSocket::SendDatagram(std::uint32_t address, std::uint16_t port, const std::uint8_t* data,
                                           std::size_t length)
{
    // A length above the largest wxUint32 would be cut by the cast below, so the datagram is
    // refused whole; 0 is less than length, which the sink reads as failure.
    if (!IsOk() || length > std::numeric_limits<wxUint32>::max())
        return 0;
    wxIPV4address destination;
    destination.Hostname(static_cast<unsigned long>(address));
    destination.Service(port);
    return SendTo(destination, data, static_cast<wxUint32>(length));
}

std::size_t bxDatagramSocket::Receive(std::uint8_t* buffer, std::size_t capacity, std::uint32_t& senderAddress,
                                      std::uint16_t& senderPort)
{
    // Cleared first so every early return, and any non-IPv4 sender, leaves them at 0.
    senderAddress = 0;
    senderPort = 0;
    if (!IsOk() || capacity > std::numeric_limits<wxUint32>::max())
        return 0;
    wxIPV4address from;
    RecvFrom(from, buffer, static_cast<wxUint32>(capacity));
    if (Error())
        return 0;
    const std::size_t count = LastCount();
    const sockaddr* raw = from.GetAddressData();
    // The sender is taken only from an IPv4 address long enough to be a sockaddr_in, and converted
    // from network to host order.
    if (raw && raw->sa_family == AF_INET &&
        from.GetAddressDataLen() >= static_cast<int>(sizeof(sockaddr_in)))
    {
        const auto* in = reinterpret_cast<const sockaddr_in*>(raw);
        senderAddress = ntohl(in->sin_addr.s_addr);
        senderPort = ntohs(in->sin_port);
    }
    // Capped so a caller never counts bytes past its buffer.
    return count > capacity ? capacity : count;
}

bool bxDatagramSocket::SetMulticastInterface(std::uint32_t address)
{
    in_addr iface{};
    // IP_MULTICAST_IF takes the address in network order, hence htonl.
    iface.s_addr = htonl(address);
    return SetOption(IPPROTO_IP, IP_MULTICAST_IF, &iface, sizeof iface);
}

bool bxDatagramSocket::SetMulticastLoop(bool on)
{
    const unsigned char loop = on ? 1 : 0;
    return SetOption(IPPROTO_IP, IP_MULTICAST_LOOP, &loop, sizeof loop);
}

std::size_t bxDatagramSocket::SetReceiveBufferSize(std::size_t bytes)
{
    // The option value is an int, so the request is clamped; 3000000000 becomes 2147483647.
    const int asked = static_cast<int>(std::min<std::size_t>(bytes, std::numeric_limits<int>::max()));
    SetOption(SOL_SOCKET, SO_RCVBUF, &asked, sizeof asked);
#ifdef SO_RCVBUFFORCE
    // The system caps the plain request (net.core.rmem_max); a program
    // allowed to go beyond the cap gets what it asked for. Refused
    // otherwise, which leaves the capped size in place.
    if (GetReceiveBufferSize() < bytes)
        SetOption(SOL_SOCKET, SO_RCVBUFFORCE, &asked, sizeof asked);
#endif
    // Read back because the system may grant or report a different size than asked.
    return GetReceiveBufferSize();
}

std::size_t bxDatagramSocket::GetReceiveBufferSize()
{
    int size = 0;
    int length = sizeof size;
    if (!GetOption(SOL_SOCKET, SO_RCVBUF, &size, &length) || size < 0)
        return 0;
    return static_cast<std::size_t>(size);
}

std::uint16_t bxDatagramSocket::GetLocalPort()
{
    wxIPV4address local;
    if (!GetLocal(local))
        return 0;
    return local.Service();
}
