#ifndef BX_LIBRARY_NETWORK_DATAGRAMSOCKET_H
#define BX_LIBRARY_NETWORK_DATAGRAMSOCKET_H

#include "library/network/datagramsink.h"

#include <wx/socket.h>

#include <cstdint>

// The toolkit's datagram socket, and the platform details of using it for
// multicast, kept in this one class.
class bxDatagramSocket : public wxDatagramSocket, public bxDatagramSink
{
public:
    bxDatagramSocket(const wxSockAddress& local, wxSocketFlags flags);

    // One datagram to the destination; returns the toolkit's count of bytes
    // sent.
    wxUint32 SendTo(const wxIPV4address& destination, const void* data, wxUint32 length);
    using wxDatagramSocket::SendTo;

    std::size_t SendDatagram(std::uint32_t address, std::uint16_t port, const std::uint8_t* data,
                             std::size_t length) override;

    // Reads one waiting datagram (non-blocking); returns its size, 0 when
    // none was waiting. The sender's address comes back in host order.
    std::size_t Receive(std::uint8_t* buffer, std::size_t capacity, std::uint32_t& senderAddress,
                        std::uint16_t& senderPort);

    // Outgoing interface for multicast (IPv4 address in host order).
    bool SetMulticastInterface(std::uint32_t address);
    // Whether our own multicast comes back to us.
    bool SetMulticastLoop(bool on);
    // Asks for a receive buffer of this many bytes; the system may grant
    // less (or count it differently). Returns what the system reports now.
    std::size_t SetReceiveBufferSize(std::size_t bytes);
    std::size_t GetReceiveBufferSize();
    // The port the system chose when bound to port 0.
    std::uint16_t GetLocalPort();
};

#endif
