#ifndef OX_TESTS_COMMON_SILENTCROWDSIMULATION_H
#define OX_TESTS_COMMON_SILENTCROWDSIMULATION_H

// The program's connection with the frame's device handling among
// components that answer every search from the address they announce but
// never a JOIN, on the manual clock: the stack's ticks are called in turn,
// the crowd's replies handed to ReceiveDatagram at each search, and what
// leaves is counted at the datagram sink, so nothing is sent anywhere.

#include "common/devicehandling.h"
#include "common/orvaneobjects/orvanedevice.h"
#include "common/orvaneobjects/orvaneglobals.h"
#include "common/orvaneobjects/orvaneintercom.h"
#include "library/acn/acnevent.h"
#include "library/network/datagramsink.h"
#include "library/object/clock.h"
#include "library/object/pool.h"
#include "tests/common/standindevicehost.h"
#include "tests/library/acn/devicepackets.h"
#include "tests/support/eventrecorder.h"

#include <cstdint>
#include <vector>

namespace bxtest
{
constexpr std::uint32_t SILENT_FIRST = 0x7F010002; // 127.1.0.2 on
constexpr std::uint32_t SILENT_LOCATOR_VECTOR = 0xFF001234;
constexpr const char* SILENT_CLASS = "A12BB1A1-AF48-4021-B4D0-C9AA3433223D";


// Counts what leaves, per simulated second, to the silent components.
class SilentCountingSink : public bxDatagramSink
{
public:
    std::size_t SendDatagram(std::uint32_t address, std::uint16_t, const std::uint8_t* data,
                             std::size_t length) override
    {
        if (address >= SILENT_FIRST && address < SILENT_FIRST + count)
            ++perSecond[static_cast<std::size_t>(nowMs / 1000)];
        if (length >= 22 && ((std::uint32_t(data[18]) << 24) | (std::uint32_t(data[19]) << 16) |
                             (std::uint32_t(data[20]) << 8) | data[21]) == SILENT_LOCATOR_VECTOR)
            searched = true;
        return length;
    }
    std::uint32_t count = 0;
    std::int64_t nowMs = 0;
    std::vector<long> perSecond;
    bool searched = false;
};

// A locator reply of silent component n, sent from the address it names.
inline Bytes SilentReply(std::uint32_t n)
{
    Bytes p = {0x00, 0x10, 0x00, 0x00, 'A', 'S', 'C', '-', 'E', '1', '.', '1', '7', 0, 0, 0};
    Put16(p, 0x7000 + 22 + 20 + 10);
    Put32(p, SILENT_LOCATOR_VECTOR);
    Put32(p, 0x5E1E0000);
    Put32(p, 0x00004000);
    Put32(p, 0x80000000);
    Put32(p, n);
    std::uint8_t dcid[16];
    ParseUuid(SILENT_CLASS, dcid);
    Put16(p, 0x7000 + 20);
    p.push_back(2); // reply
    p.push_back(1); // DCID
    p.insert(p.end(), dcid, dcid + 16);
    Put16(p, 0x3000 + 10); // vector inherited
    p.push_back(2);        // an address
    p.push_back(1);        // IPv4
    Put16(p, 5569);
    Put32(p, SILENT_FIRST + n);
    return p;
}

class SilentCrowdHandling : public wxEvtHandler
{
public:
    explicit SilentCrowdHandling(bxDatagramSink* sink)
        : connection(new oxIntercomConnection(this, 6035, nullptr, sink)), host(*connection)
    {
        Bind(bxEVT_ACN, [this](bxAcnEvent& event) {
            bxAcnRemoteComponentSdt* component = event.GetComponent();
            auto* intercom = dynamic_cast<oxIntercomComponent*>(component);
            bxObjectWithProperties* device =
                intercom ? dynamic_cast<oxOrvaneDevice*>(intercom->GetDevice()) : nullptr;
            const bxAcnComponentInfo& info =
                component && event.GetCode() == bxAcnEvent::COMPONENT_LOCATED ? component->GetInfo() : event.m_Info;
            oxHandleAcnEvent(host, event.GetCode(), info, device);
        });
    }
    ~SilentCrowdHandling() override
    {
        connection->SetEnabled(false);
        g_DevicePool->Clear(false, true);
        delete connection;
    }
    oxIntercomConnection* connection;
    StandInDeviceHost host;
};

// Runs count components for so many simulated seconds from the program's
// start; the datagrams sent to them each second, and the device rows every
// rowsEverySeconds (none: 0).
inline std::vector<long> RunSilentCrowd(int count, int seconds, int rowsEverySeconds = 0,
                                        std::vector<int>* rowsAt = nullptr)
{
    bxManualClock clock;
    bxClock* previous = bxSetClock(&clock);
    SilentCountingSink sink;
    sink.count = static_cast<std::uint32_t>(count);
    sink.perSecond.assign(static_cast<std::size_t>(seconds) + 1, 0);
    {
        SilentCrowdHandling handling(&sink);
        std::vector<Bytes> replies;
        for (int n = 0; n < count; ++n)
            replies.push_back(SilentReply(static_cast<std::uint32_t>(n)));
        for (int tick = 0; tick < seconds * 10; ++tick)
        {
            clock.Advance(100);
            sink.nowMs = clock.MonotonicMs();
            sink.searched = false;
            handling.connection->Tick(100);
            FlushPendingEvents();
            if (sink.searched)
            {
                for (int n = 0; n < count; ++n)
                    handling.connection->ReceiveDatagram(replies[static_cast<std::size_t>(n)].data(),
                                                         replies[static_cast<std::size_t>(n)].size(),
                                                         SILENT_FIRST + static_cast<std::uint32_t>(n), 5569);
                FlushPendingEvents();
            }
            if (rowsAt && rowsEverySeconds > 0 && (tick + 1) % (rowsEverySeconds * 10) == 0)
                rowsAt->push_back(static_cast<int>(g_DevicePool->GetList()->size()));
        }
    }
    bxSetClock(previous);
    return sink.perSecond;
}

} // namespace bxtest

#endif
