/*
 * Round-trips each SDT base-layer PDU writer against its parser, and the wrapper header and
 * client-block writers against the PDU walker. WriteAndWalk writes one PDU into a scratch buffer
 * and walks it back, so each case sees only the vector and data a receiver would get. The tests
 * then check the byte count written, the parsed fields, and that truncated copies of the data are
 * refused. The wrapper test builds a header and one block, patches the outer length afterwards,
 * and walks the blocks as a second level.
 */
#include "library/acn/acnpdu.h"
#include "library/acn/acnsdtpdu.h"
#include "library/network/byteorder.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <vector>

namespace
{

// Writes one PDU, walks it back as a received block would be walked, and
// returns its vector and data.
struct Walked
{
    bool ok = false;
    std::uint32_t vector = 0;
    std::vector<std::uint8_t> data;
    // All bytes the writer put out, PDU header included: the data plus three header bytes in every
    // case here, e.g. 43 for a 40-byte JOIN.
    std::size_t written = 0;
};

Walked WriteAndWalk(const std::function<bool(bxByteWriter&)>& write)
{
    Walked out;
    std::uint8_t buffer[128] = {};
    bxByteWriter writer(buffer, sizeof buffer);
    // A writer failure leaves ok false, which each caller asserts on.
    if (!write(writer))
        return out;
    out.written = writer.Position();
    bxAcnPduWalker walker(buffer, writer.Position(), 1, 0);
    bxAcnPdu pdu;
    // Exactly one PDU must fill the written bytes; a second PDU or leftover bytes also leave ok
    // false.
    if (!walker.Next(pdu) || !walker.AtEnd())
        return out;
    out.ok = true;
    out.vector = pdu.vector;
    out.data.assign(pdu.data, pdu.data + pdu.dataLength);
    return out;
}

void FillCid(std::uint8_t* cid)
{
    // Sixteen distinct bytes, so a CID copied from the wrong offset or cut short shows in the
    // memcmp.
    for (int i = 0; i < 16; ++i)
        cid[i] = static_cast<std::uint8_t>(0xC0 + i);
}

} // namespace

TEST(SdtPdu, EachWriterAndParserAreMirrors)
{
    bxSdtJoin join;
    FillCid(join.cid);
    join.mid = 0x1234;
    join.channel = 7;
    join.reciprocal = 1;
    join.totalSeq = 0xFFFFFFFE;
    join.reliableSeq = 0x80000001;
    join.expiry = 10;
    join.nakFlags = 1;
    join.nakHoldoff = 2;
    join.nakModulus = 50;
    join.nakMaxWait = 20;
    join.adhocExpiry = 255;
    // The same fields plus a group address, to cover the longer form of the JOIN.
    bxSdtJoin joinWithGroup = join;
    joinWithGroup.addressType = 1;
    joinWithGroup.port = 5568;
    joinWithGroup.address = 0xEFFF0001;

    for (const bxSdtJoin& sent : {join, joinWithGroup})
    {
        const Walked w = WriteAndWalk([&](bxByteWriter& wr) { return bxSdtWriteJoin(wr, sent); });
        ASSERT_TRUE(w.ok);
        EXPECT_EQ(w.vector, 4u);
        // 40 bytes of data plus the header; a nonzero address type adds six bytes, a two-byte port
        // and a four-byte IPv4 address.
        EXPECT_EQ(w.written, sent.addressType ? 49u : 43u);
        bxSdtJoin got;
        ASSERT_TRUE(bxSdtParseJoin(w.data.data(), w.data.size(), got));
        EXPECT_EQ(std::memcmp(got.cid, sent.cid, 16), 0);
        EXPECT_EQ(got.mid, sent.mid);
        EXPECT_EQ(got.totalSeq, sent.totalSeq);
        EXPECT_EQ(got.reliableSeq, sent.reliableSeq);
        EXPECT_EQ(got.addressType, sent.addressType);
        EXPECT_EQ(got.address, sent.address);
        EXPECT_EQ(got.expiry, sent.expiry);
        EXPECT_EQ(got.nakMaxWait, sent.nakMaxWait);
        EXPECT_EQ(got.adhocExpiry, sent.adhocExpiry);
        // Any byte short of the fields it needs (the ad-hoc expiry may go).
        for (std::size_t cut = 2; cut <= w.data.size(); ++cut)
            EXPECT_FALSE(bxSdtParseJoin(w.data.data(), w.data.size() - cut, got)) << "short by " << cut;
        // Cut 1 is kept out of the loop above because it must still parse.
        EXPECT_TRUE(bxSdtParseJoin(w.data.data(), w.data.size() - 1, got));
    }
    std::vector<std::uint8_t> badType;
    {
        const Walked w = WriteAndWalk([&](bxByteWriter& wr) { return bxSdtWriteJoin(wr, join); });
        badType = w.data;
        // Offset 30 is the address-type byte: 16 bytes of CID, then MID, channel and reciprocal
        // channel at two bytes each, then the two four-byte sequence numbers.
        badType[16 + 14] = 2;
        bxSdtJoin got;
        EXPECT_FALSE(bxSdtParseJoin(badType.data(), badType.size(), got)) << "address type 2";
    }

    bxSdtJoinAccept accept;
    FillCid(accept.cid);
    accept.channel = 1;
    accept.mid = 9;
    accept.reliableSeq = 101;
    accept.reciprocal = 7;
    bxSdtLeaving leaving;
    FillCid(leaving.cid);
    leaving.channel = 7;
    leaving.mid = 3;
    leaving.reliableSeq = 700;
    leaving.reason = 6;
    bxSdtNak nak;
    FillCid(nak.cid);
    nak.channel = 7;
    nak.mid = 3;
    nak.reliableSeq = 700;
    nak.firstMissed = 701;
    nak.lastMissed = 703;

    struct Case
    {
        const char* what;
        std::function<bool(bxByteWriter&)> write;
        std::function<bool(const std::uint8_t*, std::size_t)> parseAndCompare;
        std::uint32_t vector;
        std::size_t length;
    };
    // Each expected length is the written total: three header bytes plus 26, 25, 32 and 4 bytes of
    // data.
    const Case cases[] = {
        {"JOIN_ACCEPT", [&](bxByteWriter& w) { return bxSdtWriteJoinAccept(w, accept); },
         [&](const std::uint8_t* d, std::size_t n) {
             bxSdtJoinAccept got;
             return bxSdtParseJoinAccept(d, n, got) && got.channel == 1 && got.mid == 9 && got.reliableSeq == 101 &&
                    got.reciprocal == 7 && std::memcmp(got.cid, accept.cid, 16) == 0;
         },
         6, 29},
        {"LEAVING", [&](bxByteWriter& w) { return bxSdtWriteLeaving(w, leaving); },
         [&](const std::uint8_t* d, std::size_t n) {
             bxSdtLeaving got;
             return bxSdtParseLeaving(d, n, got) && got.channel == 7 && got.mid == 3 && got.reliableSeq == 700 &&
                    got.reason == 6;
         },
         8, 28},
        {"NAK", [&](bxByteWriter& w) { return bxSdtWriteNak(w, nak); },
         [&](const std::uint8_t* d, std::size_t n) {
             bxSdtNak got;
             return bxSdtParseNak(d, n, got) && got.channel == 7 && got.mid == 3 && got.firstMissed == 701 &&
                    got.lastMissed == 703;
         },
         15, 35},
        {"ACK", [&](bxByteWriter& w) {
             const std::uint32_t value = 0xDEADBEEF;
             // Vector 14 with a four-byte value, the form the ACK takes.
             return bxSdtWriteMessage(w, 14, &value);
         },
         [&](const std::uint8_t* d, std::size_t n) {
             std::uint32_t value = 0;
             return bxSdtParseMessageValue(d, n, value) && value == 0xDEADBEEF;
         },
         14, 7},
    };
    for (const Case& c : cases)
    {
        const Walked w = WriteAndWalk(c.write);
        ASSERT_TRUE(w.ok) << c.what;
        EXPECT_EQ(w.vector, c.vector) << c.what;
        EXPECT_EQ(w.written, c.length) << c.what;
        EXPECT_TRUE(c.parseAndCompare(w.data.data(), w.data.size())) << c.what;
        // These messages have no optional tail, so every cut, down to zero bytes, must fail.
        for (std::size_t cut = 1; cut <= w.data.size(); ++cut)
            EXPECT_FALSE(c.parseAndCompare(w.data.data(), w.data.size() - cut)) << c.what << " short by " << cut;
    }
}

TEST(SdtPdu, WrapperHeaderAndBlocksRoundTrip)
{
    bxSdtWrapperHeader sent;
    sent.reliable = true;
    sent.channel = 1;
    sent.totalSeq = 1002;
    sent.reliableSeq = 102;
    sent.oldestAvailable = 100;
    sent.firstMak = 1;
    sent.lastMak = 0xFFF0;
    std::uint8_t buffer[64] = {};
    bxByteWriter writer(buffer, sizeof buffer);
    ASSERT_TRUE(bxSdtWriteWrapperHeader(writer, sent));
    const std::uint8_t payload[] = {0x70, 0x03, 7};
    ASSERT_TRUE(bxSdtWriteClientBlock(writer, 5, 1, 0, payload, sizeof payload));
    // The walk below finding one block and no malformed tail shows that this refused call wrote
    // nothing.
    EXPECT_FALSE(bxSdtWriteClientBlock(writer, 5, 1, 0, nullptr, 3)) << "a length without data";
    // The wrapper's length is only known once its blocks are written, so the flags-and-length word
    // at offset 0 is patched afterwards.
    writer.PatchU16BE(0, static_cast<std::uint16_t>(0x7000 | writer.Position()));

    bxAcnPduWalker walker(buffer, writer.Position(), 1, 0);
    bxAcnPdu pdu;
    ASSERT_TRUE(walker.Next(pdu));
    EXPECT_EQ(pdu.vector, 1u);
    bxSdtWrapperHeader got;
    std::size_t blocksAt = 0;
    ASSERT_TRUE(bxSdtParseWrapperHeader(pdu.data, pdu.dataLength, true, got, blocksAt));
    // A 20-byte header: channel, total and reliable sequence, oldest available, the MAK range and
    // the two-byte MAK threshold.
    EXPECT_EQ(blocksAt, 20u);
    EXPECT_EQ(got.totalSeq, 1002u);
    EXPECT_EQ(got.oldestAvailable, 100u);
    EXPECT_EQ(got.lastMak, 0xFFF0);
    EXPECT_FALSE(bxSdtParseWrapperHeader(pdu.data, 19, true, got, blocksAt)) << "no MAK threshold";

    // Blocks start right after the header; the block's vector comes back as the MID it was written
    // with (5).
    bxAcnPduWalker blocks(pdu.data + blocksAt, pdu.dataLength - blocksAt, 2, 6);
    bxAcnPdu block;
    ASSERT_TRUE(blocks.Next(block));
    EXPECT_EQ(block.vector, 5u);
    ASSERT_EQ(block.dataLength, sizeof payload);
    EXPECT_EQ(std::memcmp(block.data, payload, sizeof payload), 0);
    // The walk ends cleanly: no further block, and nothing flagged as malformed.
    EXPECT_FALSE(blocks.Next(block));
    EXPECT_FALSE(blocks.Malformed());
}
