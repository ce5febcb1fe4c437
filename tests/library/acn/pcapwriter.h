/*
 * Writes UDP datagrams to a classic pcap file, wrapping each payload in made-up Ethernet, IPv4 and
 * UDP headers so a standard capture decoder can read it. The caller fills CapturedDatagram records
 * with host-order addresses and ports; WritePcap writes the file header once, then one record per
 * datagram in the given order.
 */
#ifndef BX_TESTS_LIBRARY_ACN_PCAPWRITER_H
#define BX_TESTS_LIBRARY_ACN_PCAPWRITER_H

// Writes datagrams to a capture file (Ethernet, IPv4, UDP) so that an
// independent decoder can read what the stack sent.

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace bxtest
{

struct CapturedDatagram
{
    std::uint32_t sourceAddress; // host order
    std::uint16_t sourcePort;
    // Also host order; a value whose top four bits are 1110 is written as multicast.
    std::uint32_t destinationAddress;
    std::uint16_t destinationPort;
    // Copied as is after the UDP header; its size sets the 16-bit IP and UDP length fields, so it
    // must stay below 65508 bytes.
    std::vector<std::uint8_t> payload;
};

inline bool WritePcap(const std::string& path, const std::vector<CapturedDatagram>& datagrams)
{
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file)
        return false;
    // le32 and le16 write little-endian straight to the file for the pcap headers; be16 and be32
    // below append network-order bytes to the frame.
    auto le32 = [&](std::uint32_t v) {
        const std::uint8_t b[4] = {std::uint8_t(v), std::uint8_t(v >> 8), std::uint8_t(v >> 16), std::uint8_t(v >> 24)};
        std::fwrite(b, 1, 4, file);
    };
    auto le16 = [&](std::uint16_t v) {
        const std::uint8_t b[2] = {std::uint8_t(v), std::uint8_t(v >> 8)};
        std::fwrite(b, 1, 2, file);
    };
    // pcap global header: magic, version 2.4, zero zone and accuracy, snap length 65535.
    le32(0xA1B2C3D4);
    le16(2);
    le16(4);
    le32(0);
    le32(0);
    le32(65535);
    le32(1); // Ethernet
    // Each record gets a timestamp one second after the previous one.
    std::uint32_t second = 1700000000;
    for (const CapturedDatagram& d : datagrams)
    {
        std::vector<std::uint8_t> frame;
        auto be16 = [&](std::uint32_t v) {
            frame.push_back(std::uint8_t(v >> 8));
            frame.push_back(std::uint8_t(v));
        };
        auto be32 = [&](std::uint32_t v) {
            be16(v >> 16);
            be16(v & 0xFFFF);
        };
        const bool multicast = (d.destinationAddress >> 28) == 0xE;
        // Standard multicast mapping: the low 23 bits of the group go after the 01:00:5E prefix.
        if (multicast)
            frame.insert(frame.end(), {0x01, 0x00, 0x5E, std::uint8_t((d.destinationAddress >> 16) & 0x7F),
                                       std::uint8_t(d.destinationAddress >> 8), std::uint8_t(d.destinationAddress)});
        else
            frame.insert(frame.end(), {0x02, 0x00, 0x00, 0x00, 0x00, 0x02});
        frame.insert(frame.end(), {0x02, 0x00, 0x00, 0x00, 0x00, 0x01});
        be16(0x0800);
        const std::size_t ipStart = frame.size();
        be16(0x4500);
        be16(static_cast<std::uint32_t>(20 + 8 + d.payload.size()));
        be16(0);
        be16(0x4000);
        frame.push_back(multicast ? 1 : 64);
        frame.push_back(17);
        be16(0); // checksum below
        be32(d.sourceAddress);
        be32(d.destinationAddress);
        // Ones' complement sum of the 20 header bytes while the checksum field is zero, with
        // carries folded back in.
        std::uint32_t sum = 0;
        for (std::size_t i = ipStart; i < ipStart + 20; i += 2)
            sum += (frame[i] << 8) | frame[i + 1];
        while (sum >> 16)
            sum = (sum & 0xFFFF) + (sum >> 16);
        frame[ipStart + 10] = std::uint8_t(~sum >> 8);
        frame[ipStart + 11] = std::uint8_t(~sum);
        be16(d.sourcePort);
        be16(d.destinationPort);
        be16(static_cast<std::uint32_t>(8 + d.payload.size()));
        be16(0); // no UDP checksum
        frame.insert(frame.end(), d.payload.begin(), d.payload.end());
        // Record header: seconds, zero microseconds, then captured and original lengths, equal
        // since nothing is cut.
        le32(second++);
        le32(0);
        le32(static_cast<std::uint32_t>(frame.size()));
        le32(static_cast<std::uint32_t>(frame.size()));
        std::fwrite(frame.data(), 1, frame.size(), file);
    }
    return std::fclose(file) == 0;
}

} // namespace bxtest

#endif
