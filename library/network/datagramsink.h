#ifndef BX_LIBRARY_NETWORK_DATAGRAMSINK_H
#define BX_LIBRARY_NETWORK_DATAGRAMSINK_H

#include <cstddef>
#include <cstdint>

// Where outgoing datagrams go. The socket is one; tests put a recorder in
// its place so the protocol logic runs without sockets.
class bxDatagramSink
{
public:
    virtual ~bxDatagramSink() = default;
    // Sends one datagram to an IPv4 address (host byte order) and port;
    // returns the number of bytes sent (less than length on failure).
    virtual std::size_t SendDatagram(std::uint32_t address, std::uint16_t port, const std::uint8_t* data,
                                     std::size_t length) = 0;
};

#endif
