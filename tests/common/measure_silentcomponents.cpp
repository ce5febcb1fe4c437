// Datagrams the program sends to components that answer every search from
// the address they announce but never answer a JOIN, with the frame's
// device handling deciding on rows as it does in the program. A simulation
// on the manual clock: the stack's ticks are called in turn, replies handed
// to ReceiveDatagram, and what leaves is counted at the datagram sink, so
// nothing is sent anywhere. Not part of the test suite; run it by hand
// (inside a private network namespace like every program of the project):
//
//   BX_COMPONENTS=300 BX_SECONDS=180 tests/support/run_in_netns.sh
//       build/rel/tests/common/silentcomponents_measure
#include "common/devicehandling.h"
#include "common/orvaneobjects/orvanedevice.h"
#include "common/orvaneobjects/orvaneglobals.h"
#include "common/orvaneobjects/orvaneintercom.h"
#include "library/acn/acnevent.h"
#include "library/network/datagramsink.h"
#include "library/object/clock.h"
#include "library/object/pool.h"
#include "tests/common/orvaneobjects/globalpools.h"
#include "tests/common/standindevicehost.h"
#include "tests/library/acn/devicepackets.h"
#include "tests/support/eventrecorder.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

using namespace bxtest;

namespace
{
constexpr std::uint32_t FIRST_SILENT = 0x7F010002; // 127.1.0.2 on
constexpr std::uint32_t LOCATOR_VECTOR = 0xFF001234;
constexpr const char* INTERCOM_CLASS = "A12BB1A1-AF48-4021-B4D0-C9AA3433223D";

int EnvInt(const char* name, int fallback)
{
    const char* value = std::getenv(name);
    return value ? std::atoi(value) : fallback;
}

// Counts what leaves, per simulated second, to the silent components.
class CountingSink : public bxDatagramSink
{
public:
    std::size_t SendDatagram(std::uint32_t address, std::uint16_t, const std::uint8_t* data,
                             std::size_t length) override
    {
        if (address >= FIRST_SILENT && address < FIRST_SILENT + count)
            ++perSecond[static_cast<std::size_t>(nowMs / 1000)];
        if (length >= 22 && ((std::uint32_t(data[18]) << 24) | (std::uint32_t(data[19]) << 16) |
                             (std::uint32_t(data[20]) << 8) | data[21]) == LOCATOR_VECTOR)
            searched = true;
        return length;
    }
    std::uint32_t count = 0;
    std::int64_t nowMs = 0;
    std::vector<long> perSecond;
    bool searched = false;
};

// A locator reply of silent component n, sent from the address it names.
Bytes Reply(std::uint32_t n)
{
    Bytes p = {0x00, 0x10, 0x00, 0x00, 'A', 'S', 'C', '-', 'E', '1', '.', '1', '7', 0, 0, 0};
    Put16(p, 0x7000 + 22 + 20 + 10);
    Put32(p, LOCATOR_VECTOR);
    Put32(p, 0x5E1E0000);
    Put32(p, 0x00004000);
    Put32(p, 0x80000000);
    Put32(p, n);
    std::uint8_t dcid[16];
    ParseUuid(INTERCOM_CLASS, dcid);
    Put16(p, 0x7000 + 20);
    p.push_back(2); // reply
    p.push_back(1); // DCID
    p.insert(p.end(), dcid, dcid + 16);
    Put16(p, 0x3000 + 10); // vector inherited
    p.push_back(2);        // an address
    p.push_back(1);        // IPv4
    Put16(p, 5569);
    Put32(p, FIRST_SILENT + n);
    return p;
}

class Handling : public wxEvtHandler
{
public:
    explicit Handling(bxDatagramSink* sink)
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
    ~Handling() override
    {
        connection->SetEnabled(false);
        g_DevicePool->Clear(false, true);
        delete connection;
    }
    oxIntercomConnection* connection;
    StandInDeviceHost host;
};
} // namespace

TEST(Measure, DatagramsToSilentComponentsThatAnswerFromTheirOwnAddress)
{
    const int count = EnvInt("BX_COMPONENTS", 300);
    const int seconds = EnvInt("BX_SECONDS", 180);
    bxManualClock clock;
    bxClock* previous = bxSetClock(&clock);
    {
        ScopedGlobalPools pools;
        CountingSink sink;
        sink.count = static_cast<std::uint32_t>(count);
        sink.perSecond.assign(static_cast<std::size_t>(seconds) + 1, 0);
        Handling handling(&sink);
        std::vector<Bytes> replies;
        for (int n = 0; n < count; ++n)
            replies.push_back(Reply(static_cast<std::uint32_t>(n)));
        std::vector<int> rowsAt;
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
                                                         FIRST_SILENT + static_cast<std::uint32_t>(n), 5569);
                FlushPendingEvents();
            }
            if ((tick + 1) % 300 == 0)
                rowsAt.push_back(static_cast<int>(g_DevicePool->GetList()->size()));
        }
        std::printf("%d silent components answering from their own address (manual-clock simulation):\n", count);
        for (int from = 0; from + 30 <= seconds; from += 30)
        {
            long sum = 0;
            for (int s = from; s < from + 30; ++s)
                sum += sink.perSecond[static_cast<std::size_t>(s)];
            std::printf("  %3d-%3d s: %.1f datagrams/s to them; device rows at %d s: %d\n", from, from + 30,
                        sum / 30.0, from + 30, rowsAt[static_cast<std::size_t>(from / 30)]);
        }
    }
    bxSetClock(previous);
}
