/*
 * Reads and writes integers of fixed width in big- or little-endian order over a caller's byte
 * buffer, advancing a position. Each operation goes through Take, which reserves the bytes and
 * fails once a request passes the end; the failure sets m_Ok false and sticks, so every later call
 * fails too and a caller may check once at the end.
 */
#include "library/network/byteorder.h"

#include <cstring>

const std::uint8_t* bxByteReader::Take(std::size_t count)
{
    // A failed Take leaves the position unchanged, so the failing request consumes nothing.
    if (!m_Ok || count > Remaining())
    {
        m_Ok = false;
        return nullptr;
    }
    const std::uint8_t* at = m_Data + m_Position;
    m_Position += count;
    return at;
}

const std::uint8_t* bxByteReader::Peek(std::size_t count) const
{
    // Peek looks without moving the position and without clearing m_Ok on a short buffer.
    if (!m_Ok || count > Remaining())
        return nullptr;
    return m_Data + m_Position;
}

bool bxByteReader::ReadU8(std::uint8_t& value)
{
    const std::uint8_t* p = Take(1);
    if (!p)
        return false;
    value = p[0];
    return true;
}

bool bxByteReader::ReadU16BE(std::uint16_t& value)
{
    const std::uint8_t* p = Take(2);
    if (!p)
        return false;
    // Example: bytes 12 34 read as 0x1234 here and as 0x3412 by ReadU16LE.
    value = static_cast<std::uint16_t>((p[0] << 8) | p[1]);
    return true;
}

bool bxByteReader::ReadU32BE(std::uint32_t& value)
{
    const std::uint8_t* p = Take(4);
    if (!p)
        return false;
    // Each byte is widened to 32 bits before shifting, so the top byte cannot overflow an int
    // shift.
    value = (std::uint32_t(p[0]) << 24) | (std::uint32_t(p[1]) << 16) | (std::uint32_t(p[2]) << 8) | p[3];
    return true;
}

bool bxByteReader::ReadU16LE(std::uint16_t& value)
{
    const std::uint8_t* p = Take(2);
    if (!p)
        return false;
    value = static_cast<std::uint16_t>(p[0] | (p[1] << 8));
    return true;
}

bool bxByteReader::ReadU32LE(std::uint32_t& value)
{
    const std::uint8_t* p = Take(4);
    if (!p)
        return false;
    value = p[0] | (std::uint32_t(p[1]) << 8) | (std::uint32_t(p[2]) << 16) | (std::uint32_t(p[3]) << 24);
    return true;
}

bool bxByteReader::ReadBytes(std::uint8_t* out, std::size_t count)
{
    const std::uint8_t* p = Take(count);
    if (!p)
        return false;
    // A zero count skips memcpy, so a null pointer with no bytes to copy is accepted.
    if (count)
        std::memcpy(out, p, count);
    return true;
}

bool bxByteReader::Skip(std::size_t count)
{
    // Skip succeeds only when count bytes remain; it does the same bookkeeping as a read.
    return Take(count) != nullptr;
}

std::uint8_t* bxByteWriter::Take(std::size_t count)
{
    // As in the reader, a write that does not fit marks the writer failed for good.
    if (!m_Ok || count > Remaining())
    {
        m_Ok = false;
        return nullptr;
    }
    std::uint8_t* at = m_Data + m_Position;
    m_Position += count;
    return at;
}

bool bxByteWriter::WriteU8(std::uint8_t value)
{
    std::uint8_t* p = Take(1);
    if (!p)
        return false;
    p[0] = value;
    return true;
}

bool bxByteWriter::WriteU16BE(std::uint16_t value)
{
    std::uint8_t* p = Take(2);
    if (!p)
        return false;
    p[0] = static_cast<std::uint8_t>(value >> 8);
    p[1] = static_cast<std::uint8_t>(value);
    return true;
}

bool bxByteWriter::WriteU32BE(std::uint32_t value)
{
    std::uint8_t* p = Take(4);
    if (!p)
        return false;
    p[0] = static_cast<std::uint8_t>(value >> 24);
    p[1] = static_cast<std::uint8_t>(value >> 16);
    p[2] = static_cast<std::uint8_t>(value >> 8);
    p[3] = static_cast<std::uint8_t>(value);
    return true;
}

bool bxByteWriter::WriteU16LE(std::uint16_t value)
{
    std::uint8_t* p = Take(2);
    if (!p)
        return false;
    p[0] = static_cast<std::uint8_t>(value);
    p[1] = static_cast<std::uint8_t>(value >> 8);
    return true;
}

bool bxByteWriter::WriteU32LE(std::uint32_t value)
{
    std::uint8_t* p = Take(4);
    if (!p)
        return false;
    p[0] = static_cast<std::uint8_t>(value);
    p[1] = static_cast<std::uint8_t>(value >> 8);
    p[2] = static_cast<std::uint8_t>(value >> 16);
    p[3] = static_cast<std::uint8_t>(value >> 24);
    return true;
}

bool bxByteWriter::WriteBytes(const std::uint8_t* data, std::size_t count)
{
    std::uint8_t* p = Take(count);
    if (!p)
        return false;
    if (count)
        std::memcpy(p, data, count);
    return true;
}

bool bxByteWriter::WriteZeros(std::size_t count)
{
    std::uint8_t* p = Take(count);
    if (!p)
        return false;
    if (count)
        std::memset(p, 0, count);
    return true;
}

bool bxByteWriter::PatchU16BE(std::size_t position, std::uint16_t value)
{
    // Only what has been written may be patched.
    if (position > m_Position || m_Position - position < 2)
        return false;
    // Example: with 6 bytes written, positions 0 to 4 may be patched and 5 is refused, as only one
    // byte follows it. The patch writes big-endian and leaves the position as it was.
    m_Data[position] = static_cast<std::uint8_t>(value >> 8);
    m_Data[position + 1] = static_cast<std::uint8_t>(value);
    return true;
}
