/*
 * Walks a block of ACN PDUs one at a time, checking each flags-and-length word against the block
 * and the walker's limits. A PDU that leaves out its vector, header or data takes it from the PDU
 * before it. bxAcnFlagsAndLength builds the same word for the writing side.
 */
#include "library/acn/acnpdu.h"

#include "library/network/byteorder.h"

bxAcnPduWalker::bxAcnPduWalker(const std::uint8_t* block, std::size_t length, std::size_t vectorSize,
                               std::size_t headerSize, std::size_t maxPduLength)
    : m_Block(block), m_Length(block ? length : 0), m_VectorSize(vectorSize), m_HeaderSize(headerSize),
      m_MaxPduLength(maxPduLength)
{
}

bool bxAcnPduWalker::Next(bxAcnPdu& pdu)
{
    // Once a malformed PDU has stopped the walk, every later call returns false, so a caller
    // looping until false never reads past it.
    if (m_Stopped || m_Position >= m_Length)
        return false;
    auto malformed = [this]() {
        m_Stopped = true;
        m_Malformed = true;
        return false;
    };

    bxByteReader reader(m_Block + m_Position, m_Length - m_Position);
    std::uint16_t word = 0;
    if (!reader.ReadU16BE(word))
        return malformed();
    const std::size_t length = word & bxACN_PDU_LENGTH_MASK;
    // The length counts the two flag bytes themselves, so below 2 it cannot even hold its own
    // word. m_Position is below m_Length here, so the subtraction cannot wrap.
    if ((word & bxACN_PDU_L) || length < 2 || length > m_MaxPduLength || length > m_Length - m_Position)
        return malformed();

    const bool hasVector = (word & bxACN_PDU_V) != 0;
    const bool hasHeader = (word & bxACN_PDU_H) != 0;
    const bool hasData = (word & bxACN_PDU_D) != 0;
    // Example: vectorSize 2 and headerSize 6 with V and H set give needed = 2 + 2 + 6 = 10, so a
    // PDU of length 9 is malformed.
    std::size_t needed = 2 + (hasVector ? m_VectorSize : 0) + (hasHeader ? m_HeaderSize : 0);
    if (length < needed)
        return malformed();
    // A field that is left out is inherited. A PDU that omits a field of nonzero size, or omits
    // data, before any PDU supplied one has nothing to inherit. A zero-size vector needs no
    // earlier PDU.
    if ((!hasVector && m_VectorSize && !m_HaveVector) || (!hasHeader && m_HeaderSize && !m_HaveHeader) ||
        (!hasData && !m_HaveData))
        return malformed();

    // From here on only the PDU's own bytes are looked at.
    bxByteReader body(m_Block + m_Position + 2, length - 2);
    // Starting from the previous PDU is what fills in the fields this one leaves out.
    bxAcnPdu out = m_Previous;
    out.flags = word;
    if (hasVector)
    {
        std::uint32_t vector = 0;
        for (std::size_t i = 0; i < m_VectorSize; ++i)
        {
            std::uint8_t byte = 0;
            body.ReadU8(byte);
            vector = (vector << 8) | byte;
        }
        out.vector = vector;
        m_HaveVector = true;
    }
    if (hasHeader)
    {
        // header and data point into the caller's block and are valid only as long as that block
        // is.
        out.header = body.Current();
        body.Skip(m_HeaderSize);
        m_HaveHeader = true;
    }
    if (hasData)
    {
        out.data = body.Current();
        out.dataLength = body.Remaining();
        m_HaveData = true;
    }
    m_Position += length;
    m_Previous = out;
    pdu = out;
    return true;
}

bool bxAcnFlagsAndLength(std::uint16_t flags, std::size_t length, std::uint16_t& word)
{
    if (length > bxACN_PDU_LENGTH_MASK)
        return false;
    // The flags' low 12 bits are dropped. Example: flags 0x7000 and length 10 give 0x700A.
    word = static_cast<std::uint16_t>((flags & 0xF000) | length);
    return true;
}
