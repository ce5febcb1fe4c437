#ifndef BX_LIBRARY_ACN_ACNREMOTECOMPONENTDMP_H
#define BX_LIBRARY_ACN_ACNREMOTECOMPONENTDMP_H

#include "library/acn/acnremotecomponentsdt.h"

#include <wx/string.h>

#include <cstddef>
#include <cstdint>
#include <deque>
#include <vector>

// DMP message vectors.
enum : std::uint8_t
{
    DMP_GET_PROPERTY = 1,
    DMP_SET_PROPERTY = 2,
    DMP_GET_PROPERTY_REPLY = 3,
    DMP_EVENT = 4,
    DMP_GET_PROPERTY_FAIL = 9,
};

// The address-and-data-type byte: the address size in bits 0 and 1, the
// range forms in bits 4 and 5, relative addressing in bit 6.
enum : std::uint8_t
{
    DMP_ADDRESS_SIZE_MASK = 0x03,
    DMP_ADDRESS_SIZE_1 = 0,
    DMP_ADDRESS_SIZE_2 = 1,
    DMP_ADDRESS_SIZE_4 = 2,
    DMP_ADDRESS_NONE = 3,
    DMP_ADDRESS_RANGE_MASK = 0x30,
    DMP_ADDRESS_RELATIVE = 0x40,
};

// The size code of the smallest address field that holds the address.
std::uint8_t DmpAddressSizeCode(std::uint32_t address);
// The number of address bytes a size code stands for.
std::size_t DmpAddressSize(std::uint8_t sizeCode);

// A text of DMP data: a u16 length that counts itself, then the bytes, read
// as UTF-8 (a byte that is not UTF-8 as Windows-1252). At most 58 bytes of
// text are taken whatever the length says, a zero byte ends the text early,
// and nothing beyond the given length of the data is ever read.
wxString DmpDecodeString(const std::uint8_t* data, std::size_t length);

// A session member that speaks DMP as a controller: it opens DMP once the
// session is up, packs outgoing messages into one buffer that travels as a
// client block at each tick, and reads the messages the device sends.
class bxAcnRemoteComponentDmp : public bxAcnRemoteComponentSdt
{
public:
    static constexpr std::size_t MIN_BUFFER = 1024;
    static constexpr std::size_t MAX_BUFFER = 1200;
    // The most UTF-8 bytes a text set on a device may have.
    static constexpr std::size_t MAX_STRING_BYTES = 511;
    // The most bytes of a text a device's reply brings back.
    static constexpr std::size_t MAX_READABLE_STRING_BYTES = 58;
    // How long a lost member waits before it is joined again.
    static constexpr unsigned REJOIN_DELAY_MS = 5000;
    // How long a member whose DMP connection was closed or refused, while
    // its session stays up, waits before asking for DMP again.
    static constexpr unsigned DMP_RECONNECT_DELAY_MS = 5000;
    // The most full buffers held for a device that cannot take DMP messages
    // now. Past them a message is refused (with a trace), never one already
    // held: what the device finally takes keeps its order, and a device
    // away for long does not gather a burst it cannot take back at once.
    static constexpr std::size_t MAX_HELD_BUFFERS = 8;

    bxAcnRemoteComponentDmp(const bxAcnComponentInfo* info, std::size_t bufferSize);

    unsigned OnSessionStatus(int status) override;
    void HandleSessionData(std::uint32_t protocol, const std::uint8_t* data, std::size_t length,
                           std::uint16_t association) override;
    void OnProtocolStatus(std::uint32_t protocol, int status) override;
    void OnTick(unsigned ms) override;
    // One received DMP message; rangeBits is the header's 0x30 part.
    virtual void OnDmpMessage(std::uint8_t vector, std::uint8_t rangeBits, std::uint32_t address,
                              std::uint32_t increment, std::uint32_t count, const std::uint8_t* data,
                              std::uint16_t length);

    bool GetProperty(std::uint32_t address);
    bool SetPropertyU8(std::uint32_t address, std::uint8_t value, bool reliable);
    bool SetPropertyU16(std::uint32_t address, std::uint16_t value, bool reliable);
    bool SetPropertyU32(std::uint32_t address, std::uint32_t value, bool reliable);
    bool SetPropertyData(std::uint32_t address, const std::uint8_t* data, std::uint16_t length,
                         bool withLengthPrefix, bool reliable);
    // The text goes out as UTF-8 with a length prefix, cut to at most 511
    // bytes at a character boundary.
    bool SetPropertyString(std::uint32_t address, const wxString& text, bool reliable);
    // Packs one message; false (nothing queued) when it would not fit even
    // an empty buffer. A full buffer goes at once while DMP is open; before
    // that it is held, in order, until DMP opens: nothing leaves for a
    // device that cannot take DMP messages. With MAX_HELD_BUFFERS held, a
    // message that needs another one is refused (false) and traced.
    bool AddPdu(std::uint8_t vector, std::uint32_t address, const std::uint8_t* data, std::uint16_t length,
                bool withLengthPrefix, bool reliable);
    // Sends the held buffers and then the buffered messages, each as one
    // client block; an empty buffer sends nothing.
    void Flush();

    // Empties the buffer and the held buffers without sending them.
    void DiscardBuffer();
    // How many times the buffer has sent so far: a change tells an owner
    // that what it queued before has left.
    std::uint64_t GetFlushCount() const { return m_FlushCount; }
    // Messages are queued that have not left yet (in the buffer or held).
    bool HasUnsentMessages() const { return m_Used > 0 || !m_Held.empty(); }
    std::size_t GetHeldBufferCount() const { return m_Held.size(); }
    bool IsDmpOpen() const { return m_DmpOpen; }
    void SetDmpOpen(bool open) { m_DmpOpen = open; }
    std::size_t GetBufferUsed() const { return m_Used; }
    std::size_t GetBufferCapacity() const { return m_Capacity; }
    bool IsBufferReliable() const { return m_Reliable; }

protected:
    // The DMP part of the tick, after the session's: a DMP connection that
    // closed while the session stays up, or that the device has not opened
    // DMP_RECONNECT_DELAY_MS after the session came up, is reported once (the member is no
    // longer connected for the program, and OnDmpClosedInSession runs) and
    // asked for again every DMP_RECONNECT_DELAY_MS; then, while DMP is
    // open, the buffer is sent.
    void DmpTick(unsigned ms);
    // DMP closed, or a CONNECT was refused, while the session stays up.
    virtual void OnDmpClosedInSession() {}

private:
    void PostEvent(int code, std::uint8_t vector = 0, std::uint32_t address = 0);
    // Sets a full buffer aside until DMP opens.
    void HoldBuffer();
    void ClearBuffer();

    struct HeldBuffer
    {
        std::vector<std::uint8_t> bytes;
        bool reliable;
    };

    std::vector<std::uint8_t> m_Buffer;
    std::size_t m_Used;
    std::size_t m_Capacity;
    bool m_Reliable;
    // What the last PDU of the buffer wrote, for inheritance while packing.
    int m_LastHeader;
    int m_LastVector;
    bool m_DmpOpen;
    std::uint64_t m_FlushCount;
    // Full buffers waiting for DMP to open, oldest first.
    std::deque<HeldBuffer> m_Held;
    // DMP closed inside the session; whether that was reported, and when
    // DMP is asked for again.
    bool m_DmpClosedInSession = false;
    bool m_DmpClosedReported = false;
    unsigned m_DmpReconnectMs = 0;
    // The session came up and its CONNECT is not answered yet: how long it
    // may still go unanswered (0: no CONNECT awaited).
    unsigned m_DmpConnectWaitMs = 0;
};

// The UTF-8 bytes of the text, cut at a character boundary to at most max
// bytes.
std::string DmpUtf8Cut(const wxString& text, std::size_t max);

#endif
