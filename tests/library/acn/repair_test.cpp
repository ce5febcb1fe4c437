// Repairs on an imperfect network: our component against simulated devices
// with seeded loss and outages, on the manual clock (see simulatedlan.h).
// A device takes our wrappers only in order; while wrappers keep showing a
// gap it asks again once its repair has stalled for 20 ms (the NAK wait our
// JOIN announces) or 200 ms after its last NAK, and it leaves the session
// when it would need a sixth NAK before it is whole again.

#include "tests/library/acn/devicepackets.h"
#include "tests/library/acn/simulatedlan.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <random>
#include <string>

using namespace bxtest;

namespace
{

constexpr unsigned NAK_RETRY_MS = 20;
constexpr unsigned NAK_TIMEOUT_MS = 200;
constexpr int MAX_NAKS = 5;
constexpr std::uint32_t CHUNK_BASE = 0x10000;
constexpr std::size_t CHUNK_SIZE = 512;

void Patient(TestDevice::DeviceConfig& config)
{
    config.sdt.nakRetryMs = NAK_RETRY_MS;
    config.sdt.nakTimeoutMs = NAK_TIMEOUT_MS;
    config.sdt.maxNaks = MAX_NAKS;
}

Bytes Chunk(std::size_t index)
{
    Bytes chunk(CHUNK_SIZE);
    for (std::size_t i = 0; i < chunk.size(); ++i)
        chunk[i] = static_cast<std::uint8_t>(index * 131 + i * 7);
    return chunk;
}

// A DMP SET of one chunk at its own address (four-byte address, every field
// given).
Bytes SetChunk(std::size_t index)
{
    const Bytes chunk = Chunk(index);
    Bytes pdu = {0, 0, 2, 0x02};
    Put32(pdu, CHUNK_BASE + static_cast<std::uint32_t>(index));
    pdu.insert(pdu.end(), chunk.begin(), chunk.end());
    FixLength(pdu);
    return pdu;
}

// How many chunks of count the device holds as sent.
std::size_t ChunksHeld(const TestDevice& device, std::size_t count)
{
    std::size_t held = 0;
    for (std::size_t i = 0; i < count; ++i)
    {
        const auto it = device.properties.find(CHUNK_BASE + static_cast<std::uint32_t>(i));
        if (it != device.properties.end() && it->second == Chunk(i))
            ++held;
    }
    return held;
}

bool EverLost(const RecordingMember& member)
{
    return std::find(member.statuses.begin(), member.statuses.end(), -1) != member.statuses.end();
}

} // namespace

// One member asks for the whole ring again every three seconds, its NAKs
// landing while resends are being paced; the other loses one wrapper in
// twenty it receives while we send it a reliable message every 20 ms. Over
// a minute of that, for several seeds, the lossy member is never lost and
// never gives up, and nothing holds the thread.
TEST(RepairTest, LossyMemberKeepsItsSessionBesideAWholeRingRepair)
{
    for (const unsigned seed : {1u, 2u, 3u, 4u})
    {
        SCOPED_TRACE("seed " + std::to_string(seed));
        SimulatedLan lan;
        lan.AddDevice();
        lan.AddDevice(Patient);
        ASSERT_TRUE(lan.RunUntilAllConnected(10000));
        bxAcnSdtOutboundChannel* channel = lan.local->GetChannel();
        // A full ring, so that the whole ring is a long range.
        const std::uint8_t byte = 1;
        for (unsigned i = 0; i < channel->GetBufferCount(); ++i)
        {
            channel->SendWrappedData(2, lan.devices[0].member->GetMid(), 0, &byte, 1, true);
            channel->PurgeCurrentBuffer();
        }
        lan.Run(100);
        TestDevice& lossy = *lan.devices[1].device;
        RecordingMember& lossyMember = *lan.devices[1].member;
        lossy.SetDrops(0.05, 0.0, seed);
        lossyMember.statuses.clear();

        std::mt19937 random(seed);
        std::int64_t nextWholeRing = 0;
        int wholeRingNaks = 0, landedWhilePaced = 0;
        const std::int64_t start = lan.clock.MonotonicMs();
        const Bytes get = {0x70, 0x08, 1, 0x02, 0, 0, 0, 1};
        lan.Run(60000, [&](std::int64_t now) {
            const std::int64_t t = now - start;
            if (t % 20 == 5)
            {
                // Its own wrapper at once, between ticks as well.
                channel->SendWrappedData(2, lossyMember.GetMid(), 0, get.data(), get.size(), true);
                channel->PurgeCurrentBuffer();
            }
            if (t >= nextWholeRing && (t % 100) >= 3 && channel->IsResendPending())
            {
                // Lands while repairs are paced: a tick is being served.
                lan.Inject(0, DevicePacket(NakPdu(lan.local->GetOwnInfo().m_Cid, 1, lan.devices[0].member->GetMid(),
                                                  lan.lastOldest, lan.lastReliable),
                                           "0E5A0000-0000-4000-8000-000000000001"));
                ++wholeRingNaks;
                ++landedWhilePaced;
                nextWholeRing = t + 3000 + static_cast<std::int64_t>(random() % 100);
            }
            else if (t >= nextWholeRing + 200)
            {
                lan.Inject(0, DevicePacket(NakPdu(lan.local->GetOwnInfo().m_Cid, 1, lan.devices[0].member->GetMid(),
                                                  lan.lastOldest, lan.lastReliable),
                                           "0E5A0000-0000-4000-8000-000000000001"));
                ++wholeRingNaks;
                nextWholeRing = t + 3000 + static_cast<std::int64_t>(random() % 100);
            }
        });
        std::printf("seed %u: %d NAKs sent by the lossy member, %d wrappers it lost, %d whole-ring NAKs (%d while "
                    "paced), longest hold %lld ms\n",
                    seed, lossy.naksSent, lossy.dropped, wholeRingNaks, landedWhilePaced,
                    static_cast<long long>(lan.longestHeldMs));
        EXPECT_GE(wholeRingNaks, 15);
        EXPECT_GE(landedWhilePaced, 5) << "NAKs landed while repairs were paced";
        EXPECT_GE(lossy.naksSent, 20) << "the loss made gaps to repair";
        EXPECT_EQ(lossy.gaveUp, 0) << "the lossy member gave up after its NAKs";
        EXPECT_FALSE(EverLost(lossyMember)) << "the lossy member's session was lost";
        EXPECT_EQ(lossyMember.GetStatus(), bxAcnRemoteComponentSdt::CONNECTED);
        EXPECT_EQ(lan.longestHeldMs, 0) << "the thread is never held";
    }
}

// An image of 446 chunks of 512 bytes written to all devices at once, one
// chunk a tick, to twenty devices, or to three of which one is cut off for
// five seconds in the middle (half its expiry): every device ends with the
// whole image, without losing its session or giving up.
TEST(RepairTest, UploadReachesEveryDeviceThroughLossAndAShortOutage)
{
    struct Case
    {
        const char* what;
        int devices;
        double loss; // each way, on every device
        int outFromChunk; // device 0 is cut off from this chunk on (-1: never)
        int outMs;
        unsigned seed;
    };
    const Case cases[] = {
        {"20 devices, 5 % loss each way", 20, 0.05, -1, 0, 11},
        {"20 devices, 10 % loss each way", 20, 0.10, -1, 0, 12},
        {"a 5 s outage mid-upload", 3, 0.0, 150, 5000, 13},
        {"a 5 s outage mid-upload, 2 % loss", 3, 0.02, 200, 5000, 14},
    };
    constexpr std::size_t CHUNKS = 446;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        SimulatedLan lan;
        for (int i = 0; i < c.devices; ++i)
            lan.AddDevice(Patient);
        lan.local->GetChannel()->SetMaxJoining(4);
        ASSERT_TRUE(lan.RunUntilAllConnected(30000));
        for (int i = 0; i < c.devices; ++i)
            lan.devices[static_cast<std::size_t>(i)].device->SetDrops(c.loss, c.seed * 100 + static_cast<unsigned>(i));
        for (auto& d : lan.devices)
            d.member->statuses.clear();

        bxAcnSdtOutboundChannel* channel = lan.local->GetChannel();
        std::size_t next = 0;
        std::int64_t backAt = -1;
        const std::int64_t start = lan.clock.MonotonicMs();
        // Sent by the 100 ms tick that follows; settle time after the last.
        lan.Run(static_cast<std::int64_t>(CHUNKS) * 100 + 15000, [&](std::int64_t now) {
            if ((now - start) % 100 == 50 && next < CHUNKS)
            {
                const Bytes set = SetChunk(next);
                channel->SendWrappedData(2, 0xFFFF, 0, set.data(), set.size(), true);
                if (static_cast<int>(next) == c.outFromChunk)
                {
                    lan.devices[0].device->SetOut(true);
                    backAt = now + c.outMs;
                }
                ++next;
            }
            if (backAt >= 0 && now >= backAt)
            {
                lan.devices[0].device->SetOut(false);
                backAt = -1;
            }
        });
        int whole = 0;
        for (std::size_t i = 0; i < lan.devices.size(); ++i)
        {
            const auto& d = lan.devices[i];
            const std::size_t held = ChunksHeld(*d.device, CHUNKS);
            if (held == CHUNKS)
                ++whole;
            EXPECT_EQ(held, CHUNKS) << "device " << i << " holds " << held << " chunks";
            EXPECT_EQ(d.device->gaveUp, 0) << "device " << i << " gave up after its NAKs";
            EXPECT_FALSE(EverLost(*d.member)) << "device " << i << " lost its session";
        }
        std::printf("%s: %d of %d devices whole, longest hold %lld ms\n", c.what, whole, c.devices,
                    static_cast<long long>(lan.longestHeldMs));
        EXPECT_EQ(lan.longestHeldMs, 0) << "the thread is never held";
    }
}
