#ifndef BX_LIBRARY_ACN_ACNSDTDEFS_H
#define BX_LIBRARY_ACN_ACNSDTDEFS_H

#include <cstddef>
#include <cstdint>

// Numbers of the session layer shared by the channel and its members.

// Root-layer vectors.
constexpr std::uint32_t bxACN_VECTOR_ROOT_SDT = 1;
constexpr std::uint32_t bxACN_VECTOR_ROOT_LOCATOR = 0xFF001234;

// Client-block protocols.
constexpr std::uint32_t bxACN_PROTOCOL_SDT = 1;
constexpr std::uint32_t bxACN_PROTOCOL_DMP = 2;

// Base-layer vectors.
enum : std::uint8_t
{
    bxSDT_REL_WRAP = 1,
    bxSDT_UNREL_WRAP = 2,
    bxSDT_JOIN = 4,
    bxSDT_JOIN_REFUSE = 5,
    bxSDT_JOIN_ACCEPT = 6,
    bxSDT_LEAVE = 7,
    bxSDT_LEAVING = 8,
    bxSDT_CONNECT = 9,
    bxSDT_CONNECT_ACCEPT = 10,
    bxSDT_CONNECT_REFUSE = 11,
    bxSDT_DISCONNECT = 12,
    bxSDT_ACK = 14,
    bxSDT_NAK = 15,
};

// Reasons a LEAVING gives.
enum class bxSdtLeavingReason : std::uint8_t
{
    NO_RECIPROCAL_CHANNEL = 6,
    LOST_SEQUENCE = 8,
};

constexpr std::uint16_t bxSDT_ALL_MEMBERS = 0xFFFF;
constexpr std::uint16_t bxSDT_FIRST_MID = 1;
constexpr std::uint16_t bxSDT_LAST_MID = 0xFFF0;

constexpr std::size_t bxACN_ROOT_HEADER_SIZE = 38;
constexpr std::size_t bxSDT_WRAPPER_HEADER_SIZE = 23;
constexpr std::size_t bxSDT_CLIENT_BLOCK_HEADER_SIZE = 10;
constexpr std::size_t bxSDT_WRAPPER_BUFFER_SIZE = 1400;
// The largest client-block data an empty wrapper can carry.
constexpr std::size_t bxSDT_MAX_CLIENT_DATA =
    bxSDT_WRAPPER_BUFFER_SIZE - bxACN_ROOT_HEADER_SIZE - bxSDT_WRAPPER_HEADER_SIZE - bxSDT_CLIENT_BLOCK_HEADER_SIZE;
// Base-layer PDUs longer than this are not taken.
constexpr std::size_t bxSDT_MAX_BASE_PDU = 1200;

// Serial-number order of 32-bit sequence numbers, correct across the wrap.
inline std::int32_t bxSdtSeqDiff(std::uint32_t a, std::uint32_t b)
{
    return static_cast<std::int32_t>(a - b);
}

#endif
