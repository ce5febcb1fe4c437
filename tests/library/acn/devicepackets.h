#ifndef BX_TESTS_LIBRARY_ACN_DEVICEPACKETS_H
#define BX_TESTS_LIBRARY_ACN_DEVICEPACKETS_H

// Packets as a device would send them, and a reader for the blocks of the
// wrappers the stack sends; built by hand from the packet tables.

#include "tests/library/acn/acntestsupport.h"

#include <cstdint>
#include <cstring>
#include <vector>

namespace bxtest
{

using Bytes = std::vector<std::uint8_t>;

inline void Put16(Bytes& b, std::uint32_t v)
{
    b.push_back(static_cast<std::uint8_t>(v >> 8));
    b.push_back(static_cast<std::uint8_t>(v));
}
inline void Put32(Bytes& b, std::uint32_t v)
{
    Put16(b, v >> 16);
    Put16(b, v & 0xFFFF);
}
inline void PutCid(Bytes& b, const std::uint8_t* cid)
{
    b.insert(b.end(), cid, cid + 16);
}
inline void FixLength(Bytes& pdu)
{
    pdu[0] = static_cast<std::uint8_t>(0x70 | (pdu.size() >> 8));
    pdu[1] = static_cast<std::uint8_t>(pdu.size());
}

inline Bytes DevicePacket(const Bytes& pdu, const char* deviceCid = DEVICE_CID)
{
    std::uint8_t cid[16];
    ParseUuid(deviceCid, cid);
    Bytes p = {0x00, 0x10, 0x00, 0x00, 'A', 'S', 'C', '-', 'E', '1', '.', '1', '7', 0, 0, 0};
    Put16(p, 0x7000 | (22 + pdu.size()));
    Put32(p, 1);
    PutCid(p, cid);
    p.insert(p.end(), pdu.begin(), pdu.end());
    return p;
}

inline Bytes JoinAcceptPdu(const std::uint8_t* leaderCid, std::uint16_t channel, std::uint16_t mid,
                           std::uint32_t reliable, std::uint16_t reciprocal)
{
    Bytes pdu = {0, 0, 6};
    PutCid(pdu, leaderCid);
    Put16(pdu, channel);
    Put16(pdu, mid);
    Put32(pdu, reliable);
    Put16(pdu, reciprocal);
    FixLength(pdu);
    return pdu;
}

inline Bytes JoinPdu(const std::uint8_t* leaderCid, std::uint16_t mid, std::uint16_t channel,
                     std::uint16_t reciprocal, std::uint32_t total, std::uint32_t reliable, std::uint8_t expiry,
                     std::uint8_t addressType = 0)
{
    Bytes pdu = {0, 0, 4};
    PutCid(pdu, leaderCid);
    Put16(pdu, mid);
    Put16(pdu, channel);
    Put16(pdu, reciprocal);
    Put32(pdu, total);
    Put32(pdu, reliable);
    pdu.push_back(addressType);
    if (addressType == 1)
    {
        Put16(pdu, 5568);
        Put32(pdu, 0xEFFF0001);
    }
    pdu.push_back(expiry);
    pdu.push_back(0);
    Put16(pdu, 2);
    Put16(pdu, 50);
    Put16(pdu, 20);
    pdu.push_back(255);
    FixLength(pdu);
    return pdu;
}

inline Bytes NakPdu(const std::uint8_t* leaderCid, std::uint16_t channel, std::uint16_t mid, std::uint32_t first,
                    std::uint32_t last)
{
    Bytes pdu = {0, 0, 15};
    PutCid(pdu, leaderCid);
    Put16(pdu, channel);
    Put16(pdu, mid);
    Put32(pdu, first - 1);
    Put32(pdu, first);
    Put32(pdu, last);
    FixLength(pdu);
    return pdu;
}

// A member's LEAVING of the leader's channel.
inline Bytes LeavingPdu(const std::uint8_t* leaderCid, std::uint16_t channel, std::uint16_t mid,
                        std::uint32_t reliable, std::uint8_t reason)
{
    Bytes pdu = {0, 0, 8};
    PutCid(pdu, leaderCid);
    Put16(pdu, channel);
    Put16(pdu, mid);
    Put32(pdu, reliable);
    pdu.push_back(reason);
    FixLength(pdu);
    return pdu;
}

// An SDT message inside a client block.
inline Bytes SdtMessage(std::uint8_t vector, bool hasValue = false, std::uint32_t value = 0)
{
    Bytes m = {0, 0, vector};
    if (hasValue)
        Put32(m, value);
    FixLength(m);
    return m;
}

inline Bytes ClientBlock(std::uint16_t mid, std::uint32_t protocol, std::uint16_t association, const Bytes& data)
{
    Bytes b = {0, 0};
    Put16(b, mid);
    Put32(b, protocol);
    Put16(b, association);
    b.insert(b.end(), data.begin(), data.end());
    FixLength(b);
    return b;
}

struct WrapperFields
{
    bool reliable = false;
    std::uint16_t channel = 7;
    std::uint32_t total = 0;
    std::uint32_t reliableSeq = 0;
    std::uint32_t oldest = 0;
    std::uint16_t firstMak = 0xFFFF;
    std::uint16_t lastMak = 0xFFFF;
};

inline Bytes WrapperPdu(const WrapperFields& w, const Bytes& blocks = {})
{
    Bytes pdu = {0, 0, static_cast<std::uint8_t>(w.reliable ? 1 : 2)};
    Put16(pdu, w.channel);
    Put32(pdu, w.total);
    Put32(pdu, w.reliableSeq);
    Put32(pdu, w.oldest);
    Put16(pdu, w.firstMak);
    Put16(pdu, w.lastMak);
    Put16(pdu, 0);
    pdu.insert(pdu.end(), blocks.begin(), blocks.end());
    FixLength(pdu);
    return pdu;
}

// The device's side of a session the component asked for on channel 1
// with its member 'mid': the JOIN_ACCEPT, the device's own JOIN back (the
// component is member 3 on the device's channel 7, with the given expiry),
// and the ACK of the component's first reliable wrapper, in the device's
// first wrapper (total 5001, reliable 700).
inline std::vector<Bytes> DeviceJoinsBack(const std::uint8_t* leaderCid, std::uint16_t mid, std::uint8_t expiry)
{
    WrapperFields w;
    w.total = 5001;
    w.reliableSeq = 700;
    w.oldest = 701;
    return {JoinAcceptPdu(leaderCid, 1, mid, 101, 7), JoinPdu(leaderCid, 3, 7, 1, 5000, 700, expiry),
            WrapperPdu(w, ClientBlock(3, 1, 1, SdtMessage(14, true, 101)))};
}

// One client block of a wrapper the stack sent, with its SDT messages.
struct SentBlock
{
    std::uint16_t mid;
    std::uint32_t protocol;
    std::uint16_t association;
    Bytes data;
    std::uint8_t MessageVector() const { return data.size() >= 3 ? data[2] : 0; }
    std::uint32_t MessageValue() const
    {
        return data.size() >= 7 ? (std::uint32_t(data[3]) << 24) | (std::uint32_t(data[4]) << 16) |
                                      (std::uint32_t(data[5]) << 8) | data[6]
                                : 0;
    }
};

inline bool IsWrapper(const SentDatagram& d)
{
    return d.bytes.size() >= 61 && (d.SdtVector() == 1 || d.SdtVector() == 2);
}

// The blocks of a sent wrapper; every block carries all its fields.
inline std::vector<SentBlock> Blocks(const SentDatagram& d)
{
    std::vector<SentBlock> out;
    std::size_t at = 61;
    while (at + 10 <= d.bytes.size())
    {
        const std::size_t length = d.U16At(at) & 0x0FFF;
        if (length < 10 || at + length > d.bytes.size())
            break;
        out.push_back({d.U16At(at + 2), d.U32At(at + 4), d.U16At(at + 8),
                       Bytes(d.bytes.begin() + static_cast<long>(at + 10),
                             d.bytes.begin() + static_cast<long>(at + length))});
        at += length;
    }
    return out;
}

} // namespace bxtest

#endif
