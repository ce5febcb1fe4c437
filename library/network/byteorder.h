#ifndef BX_LIBRARY_NETWORK_BYTEORDER_H
#define BX_LIBRARY_NETWORK_BYTEORDER_H

#include <cstddef>
#include <cstdint>

// The one place where numbers meet the wire. A reader walks a block of known
// length and refuses to read past its end; a writer fills a block of known
// capacity and refuses to write past it. Both remember a failure, so a run of
// reads or writes can be checked once at the end.

class bxByteReader
{
public:
    bxByteReader(const std::uint8_t* data, std::size_t length) : m_Data(data), m_Length(data ? length : 0) {}

    bool ReadU8(std::uint8_t& value);
    bool ReadU16BE(std::uint16_t& value);
    bool ReadU32BE(std::uint32_t& value);
    bool ReadU16LE(std::uint16_t& value);
    bool ReadU32LE(std::uint32_t& value);
    // Copies count bytes out.
    bool ReadBytes(std::uint8_t* out, std::size_t count);
    bool Skip(std::size_t count);

    // The next count bytes, in place, or null when fewer are left.
    const std::uint8_t* Peek(std::size_t count) const;

    std::size_t Position() const { return m_Position; }
    std::size_t Remaining() const { return m_Length - m_Position; }
    const std::uint8_t* Current() const { return m_Data ? m_Data + m_Position : nullptr; }
    // False once any read ran short.
    bool Ok() const { return m_Ok; }

private:
    const std::uint8_t* Take(std::size_t count);

    const std::uint8_t* m_Data;
    std::size_t m_Length;
    std::size_t m_Position = 0;
    bool m_Ok = true;
};

class bxByteWriter
{
public:
    bxByteWriter(std::uint8_t* data, std::size_t capacity) : m_Data(data), m_Capacity(data ? capacity : 0) {}

    bool WriteU8(std::uint8_t value);
    bool WriteU16BE(std::uint16_t value);
    bool WriteU32BE(std::uint32_t value);
    bool WriteU16LE(std::uint16_t value);
    bool WriteU32LE(std::uint32_t value);
    bool WriteBytes(const std::uint8_t* data, std::size_t count);
    bool WriteZeros(std::size_t count);

    // Rewrites a number already written (a length filled in afterwards).
    bool PatchU16BE(std::size_t position, std::uint16_t value);

    std::size_t Position() const { return m_Position; }
    std::size_t Remaining() const { return m_Capacity - m_Position; }
    bool Ok() const { return m_Ok; }

private:
    std::uint8_t* Take(std::size_t count);

    std::uint8_t* m_Data;
    std::size_t m_Capacity;
    std::size_t m_Position = 0;
    bool m_Ok = true;
};

#endif
