/*
 * Test doubles that let the ACN stack run without a network. RecordingSink stands in for the
 * datagram output and keeps a copy of each datagram; tests drain these with Take and read them
 * through SentDatagram's big-endian readers. CountingSleeper and ScopedClock each replace a
 * process-wide sleeper or clock from construction to destruction and then put the previous one
 * back, so nested instances must end in reverse order of creation. RecordingMember logs the
 * session callbacks it receives and can turn them into events through a local component.
 * DeviceInfo and MakeComponent supply a fixed device identity and a socketless component that
 * sends into a sink.
 */
#ifndef BX_TESTS_LIBRARY_ACN_ACNTESTSUPPORT_H
#define BX_TESTS_LIBRARY_ACN_ACNTESTSUPPORT_H

#include "library/acn/acnlocalcomponent.h"
#include "library/network/datagramsink.h"
#include "library/network/sleeper.h"
#include "library/object/clock.h"

#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <vector>

namespace bxtest
{

struct SentDatagram
{
    std::uint32_t address;
    std::uint16_t port;
    std::vector<std::uint8_t> bytes;

    // Offsets into the first PDU after the 38-byte root header.
    std::uint8_t SdtVector() const { return bytes.size() > 40 ? bytes[40] : 0; }
    // Reads bytes 18 to 21 as one big-endian number; a datagram shorter than 22 bytes gives 0
    // rather than failing.
    std::uint32_t RootVector() const
    {
        return bytes.size() >= 22 ? (std::uint32_t(bytes[18]) << 24) | (std::uint32_t(bytes[19]) << 16) |
                                        (std::uint32_t(bytes[20]) << 8) | bytes[21]
                                  : 0;
    }
    // Uses at(), so an offset past the end throws std::out_of_range instead of returning 0 like
    // the readers above; for example, bytes 00 00 13 88 at the offset give 5000.
    std::uint32_t U32At(std::size_t at) const
    {
        return (std::uint32_t(bytes.at(at)) << 24) | (std::uint32_t(bytes.at(at + 1)) << 16) |
               (std::uint32_t(bytes.at(at + 2)) << 8) | bytes.at(at + 3);
    }
    std::uint16_t U16At(std::size_t at) const
    {
        // Example: bytes 12 34 at the offset give 0x1234; an offset past the end also throws.
        return static_cast<std::uint16_t>((bytes.at(at) << 8) | bytes.at(at + 1));
    }
};

class RecordingSink : public bxDatagramSink
{
public:
    std::size_t SendDatagram(std::uint32_t address, std::uint16_t port, const std::uint8_t* data,
                             std::size_t length) override
    {
        // The bytes are copied, so the caller may reuse its buffer as soon as this returns.
        sent.push_back({address, port, std::vector<std::uint8_t>(data, data + length)});
        if (onSend)
            onSend(sent.back());
        // Reports the whole length as sent, so the recorder never fails a send.
        return length;
    }
    // Swapping leaves sent empty, so each call returns only the datagrams recorded since the
    // previous call.
    std::vector<SentDatagram> Take()
    {
        std::vector<SentDatagram> out;
        out.swap(sent);
        return out;
    }
    std::vector<SentDatagram> sent;
    // Optional; when set, it is called with the stored copy right after recording.
    std::function<void(const SentDatagram&)> onSend;
};

// Installs itself for its lifetime: resend pauses are counted, not slept.
class CountingSleeper : public bxSleeper
{
public:
    CountingSleeper() : m_Previous(bxSetSleeper(this)) {}
    ~CountingSleeper() override { bxSetSleeper(m_Previous); }
    // Nothing sleeps: each pause adds one to calls and its length to total, so three pauses of 100
    // ms leave calls at 3 and total at 300.
    void SleepMs(unsigned ms) override
    {
        ++calls;
        total += ms;
    }
    int calls = 0;
    unsigned total = 0;

private:
    bxSleeper* m_Previous;
};

// Installs a clock for its lifetime, so that a failing assertion cannot
// leave a clock behind that no longer exists.
class ScopedClock
{
public:
    explicit ScopedClock(bxClock* clock) : m_Previous(bxSetClock(clock)) {}
    ~ScopedClock() { bxSetClock(m_Previous); }
    ScopedClock(const ScopedClock&) = delete;
    ScopedClock& operator=(const ScopedClock&) = delete;

private:
    bxClock* m_Previous;
};

// A member that records what the session tells it and, like the DMP layer,
// posts an event for each session change and asks to be rejoined after a
// loss.
class RecordingMember : public bxAcnRemoteComponentSdt
{
public:
    RecordingMember(const bxAcnComponentInfo& info, bxAcnLocalComponent* poster = nullptr)
        : bxAcnRemoteComponentSdt(&info), m_Poster(poster)
    {
    }
    // Status 1 is posted as SESSION_CONNECTED, 0 as SESSION_DISCONNECTED and any other value as
    // SESSION_LOST. Only -1 returns rejoinDelay; every other status, including an unknown one,
    // returns 0.
    unsigned OnSessionStatus(int status) override
    {
        statuses.push_back(status);
        if (m_Poster)
        {
            bxAcnEvent event(m_Poster);
            event.SetCode(status == 1   ? bxAcnEvent::SESSION_CONNECTED
                          : status == 0 ? bxAcnEvent::SESSION_DISCONNECTED
                                        : bxAcnEvent::SESSION_LOST);
            event.SetComponent(this);
            event.Post();
        }
        // When connectOnUp is set, a status of 1 also calls Connect(2) after the event has been
        // posted.
        if (status == 1 && connectOnUp)
            Connect(2);
        return status == -1 ? rejoinDelay : 0;
    }
    void HandleSessionData(std::uint32_t protocol, const std::uint8_t* data, std::size_t length,
                           std::uint16_t association) override
    {
        sessionData.push_back({protocol, association, std::vector<std::uint8_t>(data, data + length)});
    }
    void OnProtocolStatus(std::uint32_t protocol, int status) override
    {
        protocolStatuses.push_back({protocol, status});
    }

    struct Data
    {
        std::uint32_t protocol;
        std::uint16_t association;
        std::vector<std::uint8_t> bytes;
    };
    std::vector<int> statuses;
    std::vector<Data> sessionData;
    std::vector<std::pair<std::uint32_t, int>> protocolStatuses;
    // Returned only for status -1.
    unsigned rejoinDelay = 5000;
    bool connectOnUp = false;

private:
    // May be null, in which case no events are posted.
    bxAcnLocalComponent* m_Poster;
};

constexpr const char* DEVICE_CID = "11111111-2222-3333-4444-555555555555";
constexpr const char* DEVICE_CID_2 = "66666666-7777-8888-9999-AAAAAAAAAAAA";
constexpr std::uint32_t DEVICE_ADDRESS = 0xC0A80114; // 192.168.1.20
constexpr std::uint16_t DEVICE_PORT = 5568;

// Fills exactly one address and the fixed port. Passing DEVICE_CID_2 and another address gives a
// second, distinct device.
inline bxAcnComponentInfo DeviceInfo(const char* cid = DEVICE_CID, std::uint32_t address = DEVICE_ADDRESS)
{
    bxAcnComponentInfo info;
    info.SetCid(cid);
    info.m_Addresses[0] = address;
    info.m_AddressCount = 1;
    info.m_Port = DEVICE_PORT;
    return info;
}

// A local component with no socket: datagrams go to the recorder.
inline std::unique_ptr<bxAcnLocalComponent> MakeComponent(RecordingSink& sink, wxEvtHandler* events = nullptr)
{
    // Only the event handler and the sink vary; every other argument is fixed, so components built
    // here differ in nothing else.
    return std::make_unique<bxAcnLocalComponent>(events, 6035, nullptr, "A12BB1A1-AF48-4021-B4D0-C9AA3433223D",
                                                 "", "", 1024, &sink);
}

} // namespace bxtest

#endif
