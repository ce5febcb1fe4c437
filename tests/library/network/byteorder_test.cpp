/*
 * Checks a byte reader and writer that work over caller buffers and check every access against the
 * buffer's bounds. Each read or write either moves the full width or fails and leaves the output
 * untouched. Once failed, an object stays failed, as Ok() reports. Writes are read back in the
 * same byte orders to show the two mirror each other, and patching rewrites only bytes already
 * written.
 */
#include "library/network/byteorder.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

TEST(ByteReader, ReadsBothOrdersAndStopsAtTheEnd)
{
    const std::uint8_t data[] = {0x12, 0x34, 0x56, 0x78, 0x9A, 0xBC, 0xDE};
    bxByteReader reader(data, sizeof data);
    std::uint16_t u16 = 0;
    std::uint32_t u32 = 0;
    ASSERT_TRUE(reader.ReadU16BE(u16));
    EXPECT_EQ(u16, 0x1234);
    ASSERT_TRUE(reader.ReadU32LE(u32));
    // The four bytes 56 78 9A BC taken little-endian give 0xBC9A7856, which leaves only 0xDE
    // unread.
    EXPECT_EQ(u32, 0xBC9A7856u);
    // One byte left: a 16-bit read fails, leaves the value alone and sticks.
    u16 = 0xAAAA;
    EXPECT_FALSE(reader.ReadU16LE(u16));
    EXPECT_EQ(u16, 0xAAAA);
    EXPECT_FALSE(reader.Ok());
    std::uint8_t u8 = 0;
    EXPECT_FALSE(reader.ReadU8(u8)) << "a failed reader stays failed";
}

TEST(ByteReader, EveryReadRefusesAShortBlock)
{
    const std::uint8_t data[3] = {1, 2, 3};
    struct Case
    {
        const char* what;
        std::size_t length;
        bool (*read)(bxByteReader&);
        bool ok;
    };
    const Case cases[] = {
        {"u8 of 0", 0, [](bxByteReader& r) { std::uint8_t v; return r.ReadU8(v); }, false},
        {"u8 of 1", 1, [](bxByteReader& r) { std::uint8_t v; return r.ReadU8(v); }, true},
        {"u16be of 1", 1, [](bxByteReader& r) { std::uint16_t v; return r.ReadU16BE(v); }, false},
        {"u16le of 2", 2, [](bxByteReader& r) { std::uint16_t v; return r.ReadU16LE(v); }, true},
        {"u32be of 3", 3, [](bxByteReader& r) { std::uint32_t v; return r.ReadU32BE(v); }, false},
        {"u32le of 3", 3, [](bxByteReader& r) { std::uint32_t v; return r.ReadU32LE(v); }, false},
        {"skip 4 of 3", 3, [](bxByteReader& r) { return r.Skip(4); }, false},
        {"bytes 3 of 3", 3, [](bxByteReader& r) { std::uint8_t b[3]; return r.ReadBytes(b, 3); }, true},
        {"peek 2 of 1", 1, [](bxByteReader& r) { return r.Peek(2) != nullptr; }, false},
    };
    for (const Case& c : cases)
    {
        // A fresh reader over only the first c.length bytes, so each case starts unfailed.
        bxByteReader reader(data, c.length);
        EXPECT_EQ(c.read(reader), c.ok) << c.what;
    }
    bxByteReader none(nullptr, 10);
    std::uint8_t v;
    EXPECT_FALSE(none.ReadU8(v)) << "a null block has no bytes whatever its length";
}

TEST(ByteWriter, WritesMirrorTheReaderAndRefuseToOverflow)
{
    std::uint8_t buffer[11] = {};
    // Giving a capacity of 10 to an 11-byte array leaves buffer[10] as a guard, and the 2+4+4
    // bytes below fill the capacity exactly.
    bxByteWriter writer(buffer, 10);
    ASSERT_TRUE(writer.WriteU16BE(0x1234));
    ASSERT_TRUE(writer.WriteU32BE(0x89ABCDEF));
    ASSERT_TRUE(writer.WriteU32LE(0x01020304));
    EXPECT_FALSE(writer.WriteU8(0xFF)) << "the eleventh byte is past the capacity";
    EXPECT_EQ(buffer[10], 0) << "nothing written past the end";
    EXPECT_FALSE(writer.Ok());

    bxByteReader reader(buffer, 10);
    std::uint16_t a;
    std::uint32_t b, c;
    ASSERT_TRUE(reader.ReadU16BE(a) && reader.ReadU32BE(b) && reader.ReadU32LE(c));
    EXPECT_EQ(a, 0x1234);
    EXPECT_EQ(b, 0x89ABCDEFu);
    EXPECT_EQ(c, 0x01020304u);
}

TEST(ByteWriter, PatchOnlyRewritesWhatWasWritten)
{
    std::uint8_t buffer[8] = {};
    bxByteWriter writer(buffer, sizeof buffer);
    writer.WriteU16BE(0x7000);
    writer.WriteU8(1);
    // Position 0 lies within the three bytes written, so both bytes are replaced in big-endian
    // order.
    EXPECT_TRUE(writer.PatchU16BE(0, 0x7003));
    EXPECT_EQ(buffer[0], 0x70);
    EXPECT_EQ(buffer[1], 0x03);
    // Patching two bytes at position 2 needs bytes 2 and 3, but only bytes 0 to 2 were written.
    EXPECT_FALSE(writer.PatchU16BE(2, 0xFFFF)) << "position 3 was never written";
    EXPECT_EQ(buffer[3], 0);
}
