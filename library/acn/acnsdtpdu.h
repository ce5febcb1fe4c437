#ifndef BX_LIBRARY_ACN_ACNSDTPDU_H
#define BX_LIBRARY_ACN_ACNSDTPDU_H

#include "library/acn/acncomponentinfo.h"

#include <cstddef>
#include <cstdint>

class bxByteWriter;

// The session layer's PDUs as records, each with its writer and its parser
// side by side. A writer puts the whole PDU (flags and length, vector, data)
// at the writer's position; a parser reads the data that follows the vector
// in a received PDU, checks that everything it needs is there, and reads
// nothing beyond the length it is given.

struct bxSdtJoin
{
    std::uint8_t cid[bxACN_UUID_SIZE] = {}; // of the component asked to join
    std::uint16_t mid = 0;
    std::uint16_t channel = 0;
    std::uint16_t reciprocal = 0;
    std::uint32_t totalSeq = 0;
    std::uint32_t reliableSeq = 0;
    std::uint8_t addressType = 0; // 0: none; 1: port and IPv4 address follow
    std::uint16_t port = 0;
    std::uint32_t address = 0;
    std::uint8_t expiry = 0;
    std::uint8_t nakFlags = 0;
    std::uint16_t nakHoldoff = 0;
    std::uint16_t nakModulus = 0;
    std::uint16_t nakMaxWait = 0;
    std::uint8_t adhocExpiry = 0;
};
bool bxSdtWriteJoin(bxByteWriter& writer, const bxSdtJoin& join);
// Refuses address types other than 0 and 1; the ad-hoc expiry may be absent.
bool bxSdtParseJoin(const std::uint8_t* data, std::size_t length, bxSdtJoin& join);

struct bxSdtJoinAccept
{
    std::uint8_t cid[bxACN_UUID_SIZE] = {}; // of the channel's leader
    std::uint16_t channel = 0;
    std::uint16_t mid = 0;
    std::uint32_t reliableSeq = 0;
    std::uint16_t reciprocal = 0;
};
bool bxSdtWriteJoinAccept(bxByteWriter& writer, const bxSdtJoinAccept& accept);
bool bxSdtParseJoinAccept(const std::uint8_t* data, std::size_t length, bxSdtJoinAccept& accept);

struct bxSdtLeaving
{
    std::uint8_t cid[bxACN_UUID_SIZE] = {};
    std::uint16_t channel = 0;
    std::uint16_t mid = 0;
    std::uint32_t reliableSeq = 0;
    std::uint8_t reason = 0;
};
bool bxSdtWriteLeaving(bxByteWriter& writer, const bxSdtLeaving& leaving);
bool bxSdtParseLeaving(const std::uint8_t* data, std::size_t length, bxSdtLeaving& leaving);

struct bxSdtNak
{
    std::uint8_t cid[bxACN_UUID_SIZE] = {};
    std::uint16_t channel = 0;
    std::uint16_t mid = 0;
    std::uint32_t reliableSeq = 0;
    std::uint32_t firstMissed = 0;
    std::uint32_t lastMissed = 0;
};
bool bxSdtWriteNak(bxByteWriter& writer, const bxSdtNak& nak);
bool bxSdtParseNak(const std::uint8_t* data, std::size_t length, bxSdtNak& nak);

// The wrapper's own fields; its client blocks follow them.
struct bxSdtWrapperHeader
{
    bool reliable = false;
    std::uint16_t channel = 0;
    std::uint32_t totalSeq = 0;
    std::uint32_t reliableSeq = 0;
    std::uint32_t oldestAvailable = 0;
    std::uint16_t firstMak = 0;
    std::uint16_t lastMak = 0;
    std::uint16_t makThreshold = 0;
};
// Writes flags (length 0, set when the wrapper is complete), vector and the
// header fields.
bool bxSdtWriteWrapperHeader(bxByteWriter& writer, const bxSdtWrapperHeader& header);
// On success, blocksAt is the offset of the client blocks within data.
bool bxSdtParseWrapperHeader(const std::uint8_t* data, std::size_t length, bool reliable,
                             bxSdtWrapperHeader& header, std::size_t& blocksAt);

// A client block with every field present.
bool bxSdtWriteClientBlock(bxByteWriter& writer, std::uint16_t mid, std::uint32_t protocol,
                           std::uint16_t association, const std::uint8_t* data, std::size_t length);

// An SDT message of a client block: vector alone, or vector and a u32.
bool bxSdtWriteMessage(bxByteWriter& writer, std::uint8_t vector, const std::uint32_t* value);
// The u32 of a received message (protocol or sequence number).
bool bxSdtParseMessageValue(const std::uint8_t* data, std::size_t length, std::uint32_t& value);

#endif
