/*
 * Speaks DMP for a session member acting as controller. Outgoing GET and SET messages are packed
 * into one buffer, leaving out a vector or header that repeats the previous PDU's. Full buffers
 * are set aside while DMP is not open and sent in order from the tick once it is. The DMP
 * connection state is tracked against the session's, and CONNECT is asked for again after a close
 * or an unanswered request. Incoming DMP PDUs become OnDmpMessage calls and DMP_MESSAGE events.
 * Any handler may delete the member, so a liveness token is checked after each callback before
 * members are touched again.
 */
#include "library/acn/acnremotecomponentdmp.h"

#include "library/acn/acnevent.h"
#include "library/acn/acnlocalcomponent.h"
#include "library/acn/acnpdu.h"
#include "library/acn/acnsdtdefs.h"
#include "library/acn/acnsdtoutboundchannel.h"
#include "library/acn/acntext.h"
#include "library/network/byteorder.h"

#include <algorithm>
#include <cstdio>

namespace
{
// The text area of a received string: the length field and 58 bytes.
constexpr std::size_t STRING_AREA = 60;
// The u16 length in front of a string; it counts its own two bytes.
constexpr std::size_t LENGTH_PREFIX = 2;
// Flags and length, vector, header and the largest address.
constexpr std::size_t PDU_OVERHEAD = 8;

// Size 0 reads nothing and leaves 0; any size other than 0, 1 or 2 reads four bytes. Returns false
// when the reader runs out.
bool ReadSized(bxByteReader& reader, std::size_t size, std::uint32_t& value)
{
    value = 0;
    switch (size)
    {
    case 0:
        return true;
    case 1:
    {
        std::uint8_t v = 0;
        if (!reader.ReadU8(v))
            return false;
        value = v;
        return true;
    }
    case 2:
    {
        std::uint16_t v = 0;
        if (!reader.ReadU16BE(v))
            return false;
        value = v;
        return true;
    }
    default:
        return reader.ReadU32BE(value);
    }
}

// Narrower sizes keep only the low bytes of value; size 0 writes nothing.
bool WriteSized(bxByteWriter& writer, std::size_t size, std::uint32_t value)
{
    switch (size)
    {
    case 0:
        return true;
    case 1:
        return writer.WriteU8(static_cast<std::uint8_t>(value));
    case 2:
        return writer.WriteU16BE(static_cast<std::uint16_t>(value));
    default:
        return writer.WriteU32BE(value);
    }
}
} // namespace

// Example: 0xFF gives the 1-byte code, 0x1234 the 2-byte code, and 0x10000 the 4-byte code.
std::uint8_t DmpAddressSizeCode(std::uint32_t address)
{
    if (address >= 0x10000)
        return DMP_ADDRESS_SIZE_4;
    if (address > 0xFF)
        return DMP_ADDRESS_SIZE_2;
    return DMP_ADDRESS_SIZE_1;
}

std::size_t DmpAddressSize(std::uint8_t sizeCode)
{
    // The mask ignores the range and relative bits. Code 3 (no address) maps to 0 bytes.
    static const std::size_t sizes[4] = {1, 2, 4, 0};
    return sizes[sizeCode & DMP_ADDRESS_SIZE_MASK];
}

wxString DmpDecodeString(const std::uint8_t* data, std::size_t length)
{
    bxByteReader reader(data, length);
    std::uint16_t n = 0;
    // n counts the prefix, so a value below 2 is no valid length and yields an empty string.
    if (!reader.ReadU16BE(n) || n < LENGTH_PREFIX)
        return wxString();
    // Example: with n = 70 and 100 bytes of data, end = 60, so 58 bytes of text are read and
    // marked as cut. With n = 10, 8 bytes are read. end is at least 2, because the prefix was
    // read.
    const std::size_t end = std::min<std::size_t>({n, STRING_AREA, length});
    // The device writes UTF-8; a text longer than the area is cut there.
    return bxAcnDecodeDeviceText(reader.Current(), end - LENGTH_PREFIX, n > STRING_AREA);
}

std::string DmpUtf8Cut(const wxString& text, std::size_t max)
{
    const wxScopedCharBuffer utf8 = text.utf8_str();
    std::string bytes(utf8.data(), utf8.length());
    if (bytes.size() <= max)
        return bytes;
    std::size_t cut = max;
    // Never inside a character: back up over continuation bytes to the
    // start of the character that would be split.
    while (cut > 0 && (static_cast<unsigned char>(bytes[cut]) & 0xC0) == 0x80)
        --cut;
    bytes.resize(cut);
    return bytes;
}

// -1 in m_LastVector and m_LastHeader matches no byte, so the first PDU packed can never inherit
// from them.
bxAcnRemoteComponentDmp::bxAcnRemoteComponentDmp(const bxAcnComponentInfo* info, std::size_t bufferSize)
    : bxAcnRemoteComponentSdt(info), m_Used(0), m_Capacity(std::clamp(bufferSize, MIN_BUFFER, MAX_BUFFER)),
      m_Reliable(true), m_LastHeader(-1), m_LastVector(-1), m_DmpOpen(false),
      m_FlushCount(0)
{
    m_Buffer.assign(m_Capacity, 0);
}

void bxAcnRemoteComponentDmp::PostEvent(int code, std::uint8_t vector, std::uint32_t address)
{
    bxAcnSdtOutboundChannel* channel = GetChannel();
    // Without a channel and its local component there is no one to receive the event, and nothing
    // is posted.
    if (!channel || !channel->GetLocalComponent())
        return;
    bxAcnEvent event(channel->GetLocalComponent());
    event.SetCode(code);
    event.SetComponent(this);
    event.m_DmpVector = vector;
    event.m_DmpAddress = address;
    event.Post();
}

// Status 1 means the session is up, 0 that it ended, and -1 that it was lost. Leave passes the
// returned delay to its caller.
unsigned bxAcnRemoteComponentDmp::OnSessionStatus(int status)
{
    // A new or ended session starts DMP afresh.
    m_DmpClosedInSession = false;
    m_DmpClosedReported = false;
    m_DmpConnectWaitMs = 0;
    switch (status)
    {
    case 1:
        Connect(bxACN_PROTOCOL_DMP);
        // A CONNECT that is never answered counts as refused once the
        // reconnect delay has passed.
        m_DmpConnectWaitMs = DMP_RECONNECT_DELAY_MS;
        PostEvent(bxAcnEvent::SESSION_CONNECTED);
        return 0;
    case 0:
        m_DmpOpen = false;
        PostEvent(bxAcnEvent::SESSION_DISCONNECTED);
        return 0;
    case -1:
        m_DmpOpen = false;
        PostEvent(bxAcnEvent::SESSION_LOST);
        return REJOIN_DELAY_MS;
    default:
        return 0;
    }
}

void bxAcnRemoteComponentDmp::OnProtocolStatus(std::uint32_t protocol, int status)
{
    if (protocol != bxACN_PROTOCOL_DMP)
        return;
    // Status 1 is an accept, 0 a disconnect, and -1 a refusal.
    m_DmpOpen = status == 1;
    m_DmpConnectWaitMs = 0;
    if (m_DmpOpen)
    {
        // Open again after it was reported closed: connected once more.
        const bool reported = m_DmpClosedReported;
        m_DmpClosedInSession = false;
        m_DmpClosedReported = false;
        if (reported)
            PostEvent(bxAcnEvent::SESSION_CONNECTED);
        return;
    }
    // Closed or refused. When the session itself ends (our own leave closes
    // DMP first) the session's status says so; only a close that leaves the
    // session up is looked at by the next tick.
    if (GetStatus() == CONNECTED)
        m_DmpClosedInSession = true;
}

void bxAcnRemoteComponentDmp::DmpTick(unsigned ms)
{
    // The CONNECT wait runs down only while the session is up and DMP is still shut. Example: 5000
    // ms with ticks of 100 ms counts as closed on the fiftieth tick.
    if (m_DmpConnectWaitMs > 0 && !m_DmpOpen && GetStatus() == CONNECTED)
    {
        if (m_DmpConnectWaitMs <= ms)
        {
            m_DmpConnectWaitMs = 0;
            m_DmpClosedInSession = true;
        }
        else
            m_DmpConnectWaitMs -= ms;
    }
    if (m_DmpClosedInSession && GetStatus() == CONNECTED)
    {
        // The close is reported only once: the disconnected event, then the reconnect timer, then
        // the hook. The hook may delete this member, hence the liveness check before anything else
        // is touched.
        if (!m_DmpClosedReported)
        {
            m_DmpClosedReported = true;
            m_DmpReconnectMs = DMP_RECONNECT_DELAY_MS;
            PostEvent(bxAcnEvent::SESSION_DISCONNECTED);
            const std::weak_ptr<const void> alive = GetLiveness();
            OnDmpClosedInSession();
            if (alive.expired())
                return;
        }
        else if (m_DmpReconnectMs <= ms)
        {
            // A fresh CONNECT every DMP_RECONNECT_DELAY_MS until one is accepted; the accept
            // arrives through OnProtocolStatus, which clears the close flags.
            m_DmpReconnectMs = DMP_RECONNECT_DELAY_MS;
            Connect(bxACN_PROTOCOL_DMP);
        }
        else
            m_DmpReconnectMs -= ms;
    }
    // While DMP is shut, queued messages wait in the buffer and the held list.
    if (m_DmpOpen)
        Flush();
}

void bxAcnRemoteComponentDmp::OnTick(unsigned ms)
{
    // The session tick can lose the member and call its handlers, which may delete it; DmpTick
    // runs only if it survived.
    const std::weak_ptr<const void> alive = GetLiveness();
    bxAcnRemoteComponentSdt::OnTick(ms);
    if (!alive.expired())
        DmpTick(ms);
}

// By default received messages are only posted as events; derived classes override this to read
// them.
void bxAcnRemoteComponentDmp::OnDmpMessage(std::uint8_t, std::uint8_t, std::uint32_t, std::uint32_t, std::uint32_t,
                                           const std::uint8_t*, std::uint16_t)
{
}

bool bxAcnRemoteComponentDmp::AddPdu(std::uint8_t vector, std::uint32_t address, const std::uint8_t* data,
                                     std::uint16_t length, bool withLengthPrefix, bool reliable)
{
    // A null pointer is accepted only together with a zero length.
    if (length && !data)
        return false;
    // PDU_OVERHEAD covers two flag bytes, one vector byte, one header byte and a 4-byte address.
    // Example: a 511-byte string needs 511 + 8 + 2 = 521 bytes.
    const std::size_t needed = std::size_t(length) + PDU_OVERHEAD + (withLengthPrefix ? LENGTH_PREFIX : 0);
    // A message an empty buffer cannot take is refused whole, never cut.
    if (needed > m_Capacity)
        return false;
    // A buffer goes out as one client block with a single reliable flag, so a change of
    // reliability starts a new buffer just like a lack of room.
    if (m_Capacity - m_Used < needed || reliable != m_Reliable)
    {
        // With the buffer empty, HoldBuffer adds nothing, so only a non-empty buffer can push the
        // held count past the limit.
        if (!m_DmpOpen && m_Used > 0 && m_Held.size() >= MAX_HELD_BUFFERS)
        {
            std::printf("DMP message to %08X refused: %zu buffers already wait for the device\n",
                        static_cast<unsigned>(address), m_Held.size());
            return false;
        }
        if (m_DmpOpen)
            Flush();
        else
            HoldBuffer();
        m_Reliable = reliable;
    }

    const std::uint8_t header = DmpAddressSizeCode(address);
    const std::size_t start = m_Used;
    bxByteWriter writer(m_Buffer.data() + start, m_Capacity - start);
    std::uint16_t flags = bxACN_PDU_VHD;
    writer.WriteU16BE(0); // flags and length, filled in below
    // The first PDU of a buffer writes vector and header in full. Later ones write only what
    // differs from the previous PDU. Example: two SETs to 0x10 and 0x20 share both, so the second
    // carries only the D flag.
    if (m_Used == 0)
    {
        writer.WriteU8(vector);
        writer.WriteU8(header);
    }
    else
    {
        flags = bxACN_PDU_D;
        if (vector != m_LastVector)
        {
            flags |= bxACN_PDU_V;
            writer.WriteU8(vector);
        }
        if (header != m_LastHeader)
        {
            flags |= bxACN_PDU_H;
            writer.WriteU8(header);
        }
    }
    // The address is always written whole and absolute, never relative.
    WriteSized(writer, DmpAddressSize(header), address);
    if (withLengthPrefix)
        writer.WriteU16BE(static_cast<std::uint16_t>(length + LENGTH_PREFIX));
    if (length)
        writer.WriteBytes(data, length);
    std::uint16_t word = 0;
    // Position is the whole PDU length including the flag word. On failure m_Used is not advanced,
    // so the next PDU writes over these bytes.
    if (!writer.Ok() || !bxAcnFlagsAndLength(flags, writer.Position(), word))
        return false;
    // The flag word is patched in only now, because the length is known only after the fields are
    // written.
    writer.PatchU16BE(0, word);
    m_Used += writer.Position();
    m_LastVector = vector;
    m_LastHeader = header;
    return true;
}

void bxAcnRemoteComponentDmp::Flush()
{
    if (!HasUnsentMessages())
        return;
    // Held buffers were filled before the current one, so they leave first. Swapping empties
    // m_Held before any sending starts.
    std::deque<HeldBuffer> held;
    held.swap(m_Held);
    for (const HeldBuffer& h : held)
        SendSessionData(bxACN_PROTOCOL_DMP, 0, h.bytes.data(), h.bytes.size(), h.reliable);
    if (m_Used > 0)
        SendSessionData(bxACN_PROTOCOL_DMP, 0, m_Buffer.data(), m_Used, m_Reliable);
    // The count grows once per flush that sent anything, however many blocks it sent.
    ++m_FlushCount;
    ClearBuffer();
}

void bxAcnRemoteComponentDmp::HoldBuffer()
{
    if (m_Used == 0)
        return;
    // Only the used bytes are copied, and the buffer is then reused for new messages.
    const auto end = m_Buffer.begin() + static_cast<std::ptrdiff_t>(m_Used);
    m_Held.push_back({std::vector<std::uint8_t>(m_Buffer.begin(), end), m_Reliable});
    ClearBuffer();
}

void bxAcnRemoteComponentDmp::ClearBuffer()
{
    m_Used = 0;
    m_LastVector = -1;
    m_LastHeader = -1;
}

void bxAcnRemoteComponentDmp::DiscardBuffer()
{
    m_Held.clear();
    ClearBuffer();
}

bool bxAcnRemoteComponentDmp::GetProperty(std::uint32_t address)
{
    // A GET carries no data and is always sent reliably.
    return AddPdu(DMP_GET_PROPERTY, address, nullptr, 0, false, true);
}

bool bxAcnRemoteComponentDmp::SetPropertyU8(std::uint32_t address, std::uint8_t value, bool reliable)
{
    return AddPdu(DMP_SET_PROPERTY, address, &value, 1, false, reliable);
}

bool bxAcnRemoteComponentDmp::SetPropertyU16(std::uint32_t address, std::uint16_t value, bool reliable)
{
    // The value goes out in big-endian byte order, as DMP data is read.
    std::uint8_t bytes[2];
    bxByteWriter writer(bytes, sizeof bytes);
    writer.WriteU16BE(value);
    return AddPdu(DMP_SET_PROPERTY, address, bytes, sizeof bytes, false, reliable);
}

bool bxAcnRemoteComponentDmp::SetPropertyU32(std::uint32_t address, std::uint32_t value, bool reliable)
{
    std::uint8_t bytes[4];
    bxByteWriter writer(bytes, sizeof bytes);
    writer.WriteU32BE(value);
    return AddPdu(DMP_SET_PROPERTY, address, bytes, sizeof bytes, false, reliable);
}

bool bxAcnRemoteComponentDmp::SetPropertyData(std::uint32_t address, const std::uint8_t* data,
                                              std::uint16_t length, bool withLengthPrefix, bool reliable)
{
    return AddPdu(DMP_SET_PROPERTY, address, data, length, withLengthPrefix, reliable);
}

bool bxAcnRemoteComponentDmp::SetPropertyString(std::uint32_t address, const wxString& text, bool reliable)
{
    const std::string bytes = DmpUtf8Cut(text, MAX_STRING_BYTES);
    // The cut text has at most 511 bytes, so its size fits the u16 length.
    return AddPdu(DMP_SET_PROPERTY, address, reinterpret_cast<const std::uint8_t*>(bytes.data()),
                  static_cast<std::uint16_t>(bytes.size()), true, reliable);
}

void bxAcnRemoteComponentDmp::HandleSessionData(std::uint32_t protocol, const std::uint8_t* data,
                                                std::size_t length, std::uint16_t)
{
    if (protocol != bxACN_PROTOCOL_DMP)
        return;
    std::uint8_t vector = 0;
    std::uint8_t header = 0;
    std::uint32_t address = 0;
    // These values persist across PDUs so that a PDU can inherit them. increment and count go back
    // to 1 at each PDU that carries data.
    std::uint32_t increment = 1;
    std::uint32_t count = 1;
    const std::uint8_t* value = nullptr;
    std::size_t valueLength = 0;
    bool haveData = false;

    const std::weak_ptr<const void> alive = GetLiveness();
    bxByteReader block(data, length);
    // The loop stops as soon as a handler has deleted this member.
    while (block.Remaining() > 0 && !alive.expired())
    {
        std::uint16_t word = 0;
        if (!block.ReadU16BE(word))
            return;
        const std::size_t pduLength = word & bxACN_PDU_LENGTH_MASK;
        // Any malformed PDU ends the whole block; the PDUs before it have already been handled.
        if ((word & bxACN_PDU_L) || pduLength < 2 || pduLength - 2 > block.Remaining())
            return;
        // Everything below reads only this PDU's own bytes.
        bxByteReader pdu(block.Current(), pduLength - 2);
        // The block reader is moved past the PDU first, so whatever is read inside it cannot shift
        // where the next PDU starts.
        block.Skip(pduLength - 2);

        if ((word & bxACN_PDU_V) && !pdu.ReadU8(vector))
            return;
        if ((word & bxACN_PDU_H) && !pdu.ReadU8(header))
            return;
        if (word & bxACN_PDU_D)
        {
            increment = 1;
            count = 1;
            // A D flag with no bytes keeps the previous address and gives an empty value.
            if (pdu.Remaining() > 0)
            {
                const std::size_t size = DmpAddressSize(header);
                std::uint32_t field = 0;
                if (!ReadSized(pdu, size, field))
                    return;
                // Size code 3 keeps the previous address. A relative field is added to the
                // previous address, wrapping at 2^32. Example: address 100 and a relative field of
                // 5 give 105.
                if (size)
                    address = (header & DMP_ADDRESS_RELATIVE) ? address + field : field;
                // The range forms put an increment and a count, each the address's size, after the
                // address.
                if ((header & DMP_ADDRESS_RANGE_MASK) && size)
                {
                    if (!ReadSized(pdu, size, increment) || !ReadSized(pdu, size, count))
                        return;
                }
            }
            // The rest of the PDU is the value, covering every property the range addresses.
            value = pdu.Current();
            valueLength = pdu.Remaining();
            haveData = true;
        }
        else if (!haveData)
            return; // nothing to inherit
        // A PDU without D reuses the previous PDU's address, range and value. valueLength is below
        // 0x1000, so the cast keeps it whole.
        OnDmpMessage(vector, header & DMP_ADDRESS_RANGE_MASK, address, increment, count, value,
                     static_cast<std::uint16_t>(valueLength));
        if (alive.expired())
            return;
        // The event follows the handler and is skipped if that handler deleted the member.
        PostEvent(bxAcnEvent::DMP_MESSAGE, vector, address);
    }
}
