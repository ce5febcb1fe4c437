// Guards against a quadratic path in sorted inserts. The budget is that
// filling a sorted pool with 3000 objects costs less than 15 times filling it
// with 300; an optimised build measures about 13 (bench_pools), and a
// quadratic path 50 or more. Under the sanitizers and beside other tests the
// figure wanders by a few points, so this guard fails only above 25: it
// catches the quadratic path without failing on noise.
//
// Times are the thread's processor time, which a busy machine hardly
// changes, yet still wander (sanitizers, caches shared with other tests),
// so each size takes the best of several runs and a failing ratio is measured again
// before the test gives up. Both sizes work on the same 3000 objects (the
// small size fills ten pools of 300 in turn), so that the ratio shows how
// the work grows with the pool, not how much of the data fits in a cache.

#include "library/object/sortedpool.h"
#include "tests/library/object/poolobjects.h"
#include "tests/support/cputime.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <random>
#include <vector>

using bxtest::PoolItem;

namespace
{

using Items = std::vector<std::unique_ptr<PoolItem>>;

Items MakeShuffledItems(int count)
{
    Items items;
    for (int i = 1; i <= count; ++i)
        items.push_back(std::make_unique<PoolItem>(i, wxString::Format("User %d", i),
                                                   wxString::Format("Studio %d", i % 20)));
    std::mt19937 random(4711);
    for (size_t i = items.size() - 1; i > 0; --i)
        std::swap(items[i], items[random() % (i + 1)]);
    return items;
}

// The best processor time, per object, of filling pools of poolSize objects with
// all the items in turn.
double BestSecondsPerObject(const Items& items, size_t poolSize, int runs)
{
    bxSortedPool pool("GenericDescription,GenericName,GenericID", 3000);
    double best = 1e9;
    for (int run = 0; run < runs; ++run)
    {
        double seconds = 0;
        for (size_t first = 0; first < items.size(); first += poolSize)
        {
            const bxtest::CpuStopWatch watch;
            for (size_t i = first; i < first + poolSize; ++i)
                pool.Insert(items[i].get());
            seconds += watch.Seconds();
            EXPECT_EQ(pool.GetCount(), poolSize);
            pool.Clear(false);
        }
        best = std::min(best, seconds / static_cast<double>(items.size()));
    }
    return best;
}

} // namespace

TEST(SortedPoolScaling, TenTimesTheObjectsDoNotCostAQuadraticPath)
{
    const double kLimit = 25.0;
    const Items items = MakeShuffledItems(3000);
    double ratio = 0;
    for (int attempt = 0; attempt < 3; ++attempt)
    {
        const double small = BestSecondsPerObject(items, 300, 5);
        const double large = BestSecondsPerObject(items, 3000, 5);
        ratio = 10 * large / small;
        std::printf("per object: 300: %.3f us, 3000: %.3f us; 3000 cost %.2f times 300\n", small * 1e6,
                    large * 1e6, ratio);
        if (ratio < kLimit)
            break;
    }
    EXPECT_LT(ratio, kLimit);
}
