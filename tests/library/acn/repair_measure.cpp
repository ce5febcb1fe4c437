// Measures, on the simulated network of simulatedlan.h (simulated time, the
// manual clock), how long an image of 446 chunks of 512 bytes (the 3000-user
// image) takes to reach every one of 20 devices at 0, 5 and 10 % loss each
// way, against the pacing bound of one chunk per 100 ms tick (44.6 s), and
// the longest a single call into the component held the thread (simulated:
// pauses; real: the work itself). Not a test: run it by hand, from a
// Release build.
//
//   acn_repair_measure [runs per loss, default 3]

#include "tests/library/acn/simulatedlan.h"

#include <wx/init.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

using namespace bxtest;

namespace
{

constexpr std::size_t CHUNKS = 446;
constexpr std::uint32_t CHUNK_BASE = 0x10000;
constexpr int DEVICES = 20;

struct Result
{
    double slowestS = -1; // the last device whole, seconds after the first chunk was queued
    double fastestS = -1;
    int whole = 0;
    int gaveUp = 0;
    std::int64_t heldMs = 0;
    std::int64_t callUs = 0;
};

Bytes SetChunk(std::size_t index)
{
    Bytes pdu = {0, 0, 2, 0x02};
    for (int shift = 24; shift >= 0; shift -= 8)
        pdu.push_back(static_cast<std::uint8_t>((CHUNK_BASE + index) >> shift));
    for (std::size_t i = 0; i < 512; ++i)
        pdu.push_back(static_cast<std::uint8_t>(index * 131 + i * 7));
    pdu[0] = static_cast<std::uint8_t>(0x70 | (pdu.size() >> 8));
    pdu[1] = static_cast<std::uint8_t>(pdu.size());
    return pdu;
}

std::size_t Held(const TestDevice& device)
{
    std::size_t held = 0;
    for (const auto& [address, value] : device.properties)
        if (address >= CHUNK_BASE && address < CHUNK_BASE + CHUNKS && value.size() == 512)
            ++held;
    return held;
}

Result Measure(double loss, unsigned seed)
{
    SimulatedLan lan;
    for (int i = 0; i < DEVICES; ++i)
        lan.AddDevice([](TestDevice::DeviceConfig& config) {
            config.sdt.nakRetryMs = 20;
            config.sdt.nakTimeoutMs = 200;
            config.sdt.maxNaks = 5;
        });
    lan.local->GetChannel()->SetMaxJoining(4);
    Result result;
    if (!lan.RunUntilAllConnected(30000))
        return result;
    for (int i = 0; i < DEVICES; ++i)
        lan.devices[static_cast<std::size_t>(i)].device->SetDrops(loss, seed * 1000 + static_cast<unsigned>(i));
    lan.longestHeldMs = 0;
    lan.longestCallUs = 0;
    bxAcnSdtOutboundChannel* channel = lan.local->GetChannel();
    std::vector<std::int64_t> wholeAt(DEVICES, -1);
    std::size_t next = 0;
    const std::int64_t start = lan.clock.MonotonicMs();
    lan.Run(static_cast<std::int64_t>(CHUNKS) * 100 * 3, [&](std::int64_t now) {
        if ((now - start) % 100 == 50 && next < CHUNKS)
        {
            const Bytes set = SetChunk(next++);
            channel->SendWrappedData(2, 0xFFFF, 0, set.data(), set.size(), true);
        }
        if ((now - start) % 10 == 0)
            for (int i = 0; i < DEVICES; ++i)
                if (wholeAt[static_cast<std::size_t>(i)] < 0 &&
                    Held(*lan.devices[static_cast<std::size_t>(i)].device) == CHUNKS)
                    wholeAt[static_cast<std::size_t>(i)] = now - start;
    });
    for (int i = 0; i < DEVICES; ++i)
    {
        const std::int64_t at = wholeAt[static_cast<std::size_t>(i)];
        result.gaveUp += lan.devices[static_cast<std::size_t>(i)].device->gaveUp;
        if (at < 0)
            continue;
        ++result.whole;
        result.slowestS = std::max(result.slowestS, at / 1000.0);
        result.fastestS = result.fastestS < 0 ? at / 1000.0 : std::min(result.fastestS, at / 1000.0);
    }
    result.heldMs = lan.longestHeldMs;
    result.callUs = lan.longestCallUs;
    return result;
}

} // namespace

int main(int argc, char** argv)
{
    wxInitializer initializer;
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
    const double bound = CHUNKS * 0.1;
    std::printf("446 chunks to %d devices, one chunk per 100 ms tick: bound %.1f s (simulated time)\n", DEVICES,
                bound);
    std::printf("%-6s %-4s %-7s %-11s %-11s %-7s %-8s %-9s %-10s\n", "loss", "run", "whole", "first (s)", "last (s)",
                "x bound", "gave up", "held ms", "call us");
    for (const double loss : {0.0, 0.05, 0.10})
        for (int run = 0; run < runs; ++run)
        {
            const Result r = Measure(loss, static_cast<unsigned>(run + 1));
            std::printf("%-6.0f %-4d %2d/%-4d %-11.2f %-11.2f %-7.2f %-8d %-9lld %-10lld\n", loss * 100, run + 1,
                        r.whole, DEVICES, r.fastestS, r.slowestS, r.slowestS / bound, r.gaveUp,
                        static_cast<long long>(r.heldMs), static_cast<long long>(r.callUs));
            std::fflush(stdout);
        }
    return 0;
}
