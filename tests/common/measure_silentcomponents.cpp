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
#include "tests/common/orvaneobjects/globalpools.h"
#include "tests/common/silentcrowdsimulation.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

using namespace bxtest;

namespace
{
int EnvInt(const char* name, int fallback)
{
    const char* value = std::getenv(name);
    return value ? std::atoi(value) : fallback;
}
} // namespace

TEST(Measure, DatagramsToSilentComponentsThatAnswerFromTheirOwnAddress)
{
    const int count = EnvInt("BX_COMPONENTS", 300);
    const int seconds = EnvInt("BX_SECONDS", 180);
    ScopedGlobalPools pools;
    std::vector<int> rowsAt;
    const std::vector<long> perSecond = RunSilentCrowd(count, seconds, 30, &rowsAt);
    std::printf("%d silent components answering from their own address (manual-clock simulation):\n", count);
    for (int from = 0; from + 30 <= seconds; from += 30)
    {
        long sum = 0;
        for (int s = from; s < from + 30; ++s)
            sum += perSecond[static_cast<std::size_t>(s)];
        std::printf("  %3d-%3d s: %.1f datagrams/s to them; device rows at %d s: %d\n", from, from + 30,
                    sum / 30.0, from + 30, rowsAt[static_cast<std::size_t>(from / 30)]);
    }
}
