#ifndef BX_LIBRARY_ACN_ACNPDU_H
#define BX_LIBRARY_ACN_ACNPDU_H

#include <cstddef>
#include <cstdint>

// Flag bits of a PDU's first two bytes; the low 12 bits are its length.
enum : std::uint16_t
{
    bxACN_PDU_L = 0x8000, // 20-bit length: not used by this system
    bxACN_PDU_V = 0x4000, // vector present
    bxACN_PDU_H = 0x2000, // header present
    bxACN_PDU_D = 0x1000, // data present
    bxACN_PDU_VHD = 0x7000,
    bxACN_PDU_LENGTH_MASK = 0x0FFF,
};

// One PDU of a block, with inherited fields already filled in.
struct bxAcnPdu
{
    std::uint16_t flags = 0;
    std::uint32_t vector = 0;
    const std::uint8_t* header = nullptr; // headerSize bytes
    const std::uint8_t* data = nullptr;
    std::size_t dataLength = 0;
};

// Walks a block of PDUs whose vectors and headers have a fixed size. The walk
// ends (Next returns false) at the end of the block and at the first PDU that
// is malformed: L set, a length of 0 or 1, a length beyond the block or above
// the limit, a length too short for the fields its flags announce, or a first
// PDU that wants to inherit what no PDU before it gave. Nothing outside the
// block is ever read.
class bxAcnPduWalker
{
public:
    bxAcnPduWalker(const std::uint8_t* block, std::size_t length, std::size_t vectorSize,
                   std::size_t headerSize, std::size_t maxPduLength = bxACN_PDU_LENGTH_MASK);

    bool Next(bxAcnPdu& pdu);
    // True when the walk stopped at a malformed PDU rather than the end.
    bool Malformed() const { return m_Malformed; }
    // True when every byte of the block was walked.
    bool AtEnd() const { return m_Position == m_Length; }

private:
    const std::uint8_t* m_Block;
    std::size_t m_Length;
    std::size_t m_VectorSize;
    std::size_t m_HeaderSize;
    std::size_t m_MaxPduLength;
    std::size_t m_Position = 0;
    bool m_Malformed = false;
    bool m_Stopped = false;
    bool m_HaveVector = false;
    bool m_HaveHeader = false;
    bool m_HaveData = false;
    bxAcnPdu m_Previous;
};

// Writes a PDU's flags-and-length word: the given flag bits plus length.
// Returns false when the length does not fit in 12 bits.
bool bxAcnFlagsAndLength(std::uint16_t flags, std::size_t length, std::uint16_t& word);

#endif
