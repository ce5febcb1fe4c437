/*
 * Encodes and decodes the session layer's PDUs between the records of its header and big-endian
 * bytes. Each fixed-size writer calls WritePduStart to turn a constant length into flags and write
 * the vector, then appends the fields in wire order and lets Ends compare the bytes written with
 * the length announced. The record parsers take the bytes after the vector, fill a local record
 * and copy it out only on success, so a failed parse leaves the caller's record unchanged.
 */
#include "library/acn/acnsdtpdu.h"

#include "library/acn/acnpdu.h"
#include "library/acn/acnsdtdefs.h"
#include "library/network/byteorder.h"

namespace
{
// Writes flags and length for a PDU of known size, and its vector.
bool WritePduStart(bxByteWriter& writer, std::size_t length, std::uint8_t vector)
{
    // When bxAcnFlagsAndLength refuses the length, nothing is written and false is returned.
    std::uint16_t flags = 0;
    if (!bxAcnFlagsAndLength(bxACN_PDU_VHD, length, flags))
        return false;
    writer.WriteU16BE(flags);
    return writer.WriteU8(vector);
}

// Checks that a PDU written from start has exactly the length announced.
bool Ends(const bxByteWriter& writer, std::size_t start, std::size_t length)
{
    // The writers ignore each write's own result and rely on this check: the writer must be Ok and
    // have moved exactly the announced length, e.g. 43 bytes for a join without an address.
    return writer.Ok() && writer.Position() - start == length;
}

// Whole-PDU sizes, each counting 2 bytes of flags and length and 1 of vector. A join's address
// form adds a 2-byte port and a 4-byte address, for 49.
constexpr std::size_t JOIN_LENGTH = 43;
constexpr std::size_t JOIN_ADDRESS_LENGTH = 6;
constexpr std::size_t JOIN_ACCEPT_LENGTH = 29;
constexpr std::size_t LEAVING_LENGTH = 28;
constexpr std::size_t NAK_LENGTH = 35;
} // namespace

bool bxSdtWriteJoin(bxByteWriter& writer, const bxSdtJoin& join)
{
    // Only types 0 and 1 have a layout, and any other is refused before anything is written.
    if (join.addressType > 1)
        return false;
    const std::size_t start = writer.Position();
    // This is chosen by the same test as the fields below, so the announced length matches what is
    // written.
    const std::size_t length = JOIN_LENGTH + (join.addressType == 1 ? JOIN_ADDRESS_LENGTH : 0);
    WritePduStart(writer, length, bxSDT_JOIN);
    writer.WriteBytes(join.cid, bxACN_UUID_SIZE);
    writer.WriteU16BE(join.mid);
    writer.WriteU16BE(join.channel);
    writer.WriteU16BE(join.reciprocal);
    writer.WriteU32BE(join.totalSeq);
    writer.WriteU32BE(join.reliableSeq);
    writer.WriteU8(join.addressType);
    if (join.addressType == 1)
    {
        writer.WriteU16BE(join.port);
        writer.WriteU32BE(join.address);
    }
    writer.WriteU8(join.expiry);
    writer.WriteU8(join.nakFlags);
    writer.WriteU16BE(join.nakHoldoff);
    writer.WriteU16BE(join.nakModulus);
    writer.WriteU16BE(join.nakMaxWait);
    writer.WriteU8(join.adhocExpiry);
    return Ends(writer, start, length);
}

bool bxSdtParseJoin(const std::uint8_t* data, std::size_t length, bxSdtJoin& join)
{
    bxByteReader reader(data, length);
    bxSdtJoin out;
    reader.ReadBytes(out.cid, bxACN_UUID_SIZE);
    reader.ReadU16BE(out.mid);
    reader.ReadU16BE(out.channel);
    reader.ReadU16BE(out.reciprocal);
    reader.ReadU32BE(out.totalSeq);
    reader.ReadU32BE(out.reliableSeq);
    reader.ReadU8(out.addressType);
    // Type 1 adds port and address, type 0 goes straight on to the expiry, and any other type ends
    // the parse.
    if (out.addressType == 1)
    {
        reader.ReadU16BE(out.port);
        reader.ReadU32BE(out.address);
    }
    else if (out.addressType != 0)
        return false;
    reader.ReadU8(out.expiry);
    reader.ReadU8(out.nakFlags);
    reader.ReadU16BE(out.nakHoldoff);
    reader.ReadU16BE(out.nakModulus);
    reader.ReadU16BE(out.nakMaxWait);
    // The body must reach nakMaxWait: 39 bytes without an address, 45 with one. The ad-hoc expiry
    // after it is read unchecked, so a 39-byte body still parses.
    if (!reader.Ok())
        return false;
    reader.ReadU8(out.adhocExpiry);
    join = out;
    return true;
}

bool bxSdtWriteJoinAccept(bxByteWriter& writer, const bxSdtJoinAccept& accept)
{
    const std::size_t start = writer.Position();
    WritePduStart(writer, JOIN_ACCEPT_LENGTH, bxSDT_JOIN_ACCEPT);
    writer.WriteBytes(accept.cid, bxACN_UUID_SIZE);
    // Channel comes before mid here, the reverse of the join's order; the parser reads them in the
    // same order.
    writer.WriteU16BE(accept.channel);
    writer.WriteU16BE(accept.mid);
    writer.WriteU32BE(accept.reliableSeq);
    writer.WriteU16BE(accept.reciprocal);
    return Ends(writer, start, JOIN_ACCEPT_LENGTH);
}

bool bxSdtParseJoinAccept(const std::uint8_t* data, std::size_t length, bxSdtJoinAccept& accept)
{
    bxByteReader reader(data, length);
    bxSdtJoinAccept out;
    reader.ReadBytes(out.cid, bxACN_UUID_SIZE);
    reader.ReadU16BE(out.channel);
    reader.ReadU16BE(out.mid);
    reader.ReadU32BE(out.reliableSeq);
    if (!reader.ReadU16BE(out.reciprocal))
        return false;
    accept = out;
    return true;
}

bool bxSdtWriteLeaving(bxByteWriter& writer, const bxSdtLeaving& leaving)
{
    const std::size_t start = writer.Position();
    WritePduStart(writer, LEAVING_LENGTH, bxSDT_LEAVING);
    writer.WriteBytes(leaving.cid, bxACN_UUID_SIZE);
    writer.WriteU16BE(leaving.channel);
    writer.WriteU16BE(leaving.mid);
    writer.WriteU32BE(leaving.reliableSeq);
    writer.WriteU8(leaving.reason);
    return Ends(writer, start, LEAVING_LENGTH);
}

bool bxSdtParseLeaving(const std::uint8_t* data, std::size_t length, bxSdtLeaving& leaving)
{
    bxByteReader reader(data, length);
    bxSdtLeaving out;
    reader.ReadBytes(out.cid, bxACN_UUID_SIZE);
    reader.ReadU16BE(out.channel);
    reader.ReadU16BE(out.mid);
    reader.ReadU32BE(out.reliableSeq);
    if (!reader.ReadU8(out.reason))
        return false;
    leaving = out;
    return true;
}

bool bxSdtWriteNak(bxByteWriter& writer, const bxSdtNak& nak)
{
    const std::size_t start = writer.Position();
    WritePduStart(writer, NAK_LENGTH, bxSDT_NAK);
    writer.WriteBytes(nak.cid, bxACN_UUID_SIZE);
    writer.WriteU16BE(nak.channel);
    writer.WriteU16BE(nak.mid);
    writer.WriteU32BE(nak.reliableSeq);
    writer.WriteU32BE(nak.firstMissed);
    writer.WriteU32BE(nak.lastMissed);
    return Ends(writer, start, NAK_LENGTH);
}

bool bxSdtParseNak(const std::uint8_t* data, std::size_t length, bxSdtNak& nak)
{
    bxByteReader reader(data, length);
    bxSdtNak out;
    reader.ReadBytes(out.cid, bxACN_UUID_SIZE);
    reader.ReadU16BE(out.channel);
    reader.ReadU16BE(out.mid);
    reader.ReadU32BE(out.reliableSeq);
    reader.ReadU32BE(out.firstMissed);
    if (!reader.ReadU32BE(out.lastMissed))
        return false;
    nak = out;
    return true;
}

bool bxSdtWriteWrapperHeader(bxByteWriter& writer, const bxSdtWrapperHeader& header)
{
    // There is no Ends check here, because the wrapper's size is not known until its blocks are
    // written.
    writer.WriteU16BE(bxACN_PDU_VHD);
    // Only the vector tells the two wrappers apart, so the parser cannot recover 'reliable' and
    // takes it from its caller.
    writer.WriteU8(header.reliable ? bxSDT_REL_WRAP : bxSDT_UNREL_WRAP);
    writer.WriteU16BE(header.channel);
    writer.WriteU32BE(header.totalSeq);
    writer.WriteU32BE(header.reliableSeq);
    writer.WriteU32BE(header.oldestAvailable);
    writer.WriteU16BE(header.firstMak);
    writer.WriteU16BE(header.lastMak);
    return writer.WriteU16BE(header.makThreshold);
}

bool bxSdtParseWrapperHeader(const std::uint8_t* data, std::size_t length, bool reliable,
                             bxSdtWrapperHeader& header, std::size_t& blocksAt)
{
    bxByteReader reader(data, length);
    bxSdtWrapperHeader out;
    out.reliable = reliable;
    reader.ReadU16BE(out.channel);
    reader.ReadU32BE(out.totalSeq);
    reader.ReadU32BE(out.reliableSeq);
    reader.ReadU32BE(out.oldestAvailable);
    reader.ReadU16BE(out.firstMak);
    reader.ReadU16BE(out.lastMak);
    if (!reader.ReadU16BE(out.makThreshold))
        return false;
    header = out;
    // The header fields take 2+4+4+4+2+2+2 = 20 bytes, so blocksAt is 20 for data that starts at
    // the channel.
    blocksAt = reader.Position();
    return true;
}

bool bxSdtWriteClientBlock(bxByteWriter& writer, std::uint16_t mid, std::uint32_t protocol,
                           std::uint16_t association, const std::uint8_t* data, std::size_t length)
{
    std::uint16_t flags = 0;
    // A non-zero length with null data is refused, as is a total that bxAcnFlagsAndLength cannot
    // encode; length 0 with null data passes.
    if ((length && !data) || !bxAcnFlagsAndLength(bxACN_PDU_VHD, bxSDT_CLIENT_BLOCK_HEADER_SIZE + length, flags))
        return false;
    writer.WriteU16BE(flags);
    writer.WriteU16BE(mid);
    writer.WriteU32BE(protocol);
    writer.WriteU16BE(association);
    return writer.WriteBytes(data, length);
}

bool bxSdtWriteMessage(bxByteWriter& writer, std::uint8_t vector, const std::uint32_t* value)
{
    // 7 is 3 bytes of flags, length and vector plus the 4-byte value; it is 3 when value is null.
    WritePduStart(writer, value ? 7 : 3, vector);
    if (value)
        writer.WriteU32BE(*value);
    return writer.Ok();
}

bool bxSdtParseMessageValue(const std::uint8_t* data, std::size_t length, std::uint32_t& value)
{
    bxByteReader reader(data, length);
    // Reads the first four bytes big-endian; any bytes after them are ignored.
    return reader.ReadU32BE(value);
}
