// Guards against quadratic paths in loading unique identifiers and in
// clearing a pool with a full undo history. A linear path costs about ten
// times as much for ten times the objects, but not exactly: at 3000 objects
// the heap no longer fits the caches and freeing it costs more per object,
// so even deleting 3000 objects with no history at all takes 15 to 18 times
// as long as 300 (optimised build; 9 and 14 for the two guards here under
// the sanitizers). A path quadratic in the pool costs 100 times as much,
// and one whose quadratic part is only a third of the large run's cost
// still comes out above 30. Times are the thread's processor time, which
// still wanders beside other tests (shared caches), so each
// size takes the best of a few runs, a failing ratio is measured again,
// and the guard fails above 30. Timing alone hardly notices a quadratic
// unique check, since building the objects dominates the small run, so the
// values each unique set compares are counted as well.

#include "tests/library/propertygridbaseclasses/modelload.h"
#include "tests/support/cputime.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <memory>

namespace
{
// The best of 'runs' loads of count unique identifiers into a new pool.
double LoadSeconds(int count, int runs)
{
    std::unique_ptr<bxPool> pool;
    std::vector<std::unique_ptr<bxtest::LoadUser>> users;
    auto empty = [&] {
        if (pool)
            pool->Clear(false);
        users.clear();
    };
    const double best = bxtest::BestCpuSeconds(
        runs,
        [&] {
            empty();
            pool = std::make_unique<bxPool>(3000);
            users.reserve(static_cast<size_t>(count));
        },
        [&] { bxtest::LoadUniqueIds(*pool, users, count); });
    empty();
    return best;
}

// The best of 'runs' clears of a pool of count objects with their history.
double ClearSeconds(int count, int runs)
{
    std::unique_ptr<bxUndoController> undo;
    std::unique_ptr<bxPool> pool;
    return bxtest::BestCpuSeconds(
        runs,
        [&] {
            pool.reset();
            undo = std::make_unique<bxUndoController>();
            pool = std::make_unique<bxPool>(3000);
            bxtest::FillWithHistory(*pool, *undo, count);
        },
        [&] { pool->Clear(false, true); });
}

void ExpectLinear(const char* what, double (*run)(int, int))
{
    const double kLimit = 30.0;
    double ratio = 0;
    for (int attempt = 0; attempt < 3; ++attempt)
    {
        const double small = run(300, 3);
        const double large = run(3000, 2);
        ratio = large / small;
        std::printf("%s: 300: %.2f ms, 3000: %.2f ms; ratio %.1f\n", what, small * 1e3, large * 1e3, ratio);
        if (ratio < kLimit)
            break;
    }
    EXPECT_LT(ratio, kLimit) << what;
}
} // namespace

TEST(ModelScaling, LoadingUniqueIdsIsNotQuadratic)
{
    ExpectLinear("load unique ids", LoadSeconds);
}

// Loading 300 or 2900 identifiers (of 1 to 3000) compares a few values per
// object, and one more unique set compares a few values, whether its value
// is free or held.
TEST(ModelScaling, AUniqueSetComparesAFewValuesWhateverThePoolSize)
{
    for (int count : {300, 2900})
    {
        bxPool pool(3000);
        std::vector<std::unique_ptr<bxtest::LoadUser>> users;
        users.reserve(static_cast<size_t>(count));
        const unsigned long beforeLoad = bxUniqueValueComparisons();
        bxtest::LoadUniqueIds(pool, users, count);
        const unsigned long load = bxUniqueValueComparisons() - beforeLoad;
        std::printf("unique ids: %d objects loaded with %lu comparisons\n", count, load);
        EXPECT_LE(load, 3ul * static_cast<unsigned long>(count)) << count << " objects";

        bxtest::LoadUser probe(&pool, nullptr);
        struct Case
        {
            unsigned int value;
            unsigned int expected;
        };
        const auto held = static_cast<unsigned int>(count); // identifiers 1 to count are held
        const Case cases[] = {{held, held + 1}, {held + 50, held + 50}};
        for (const Case& c : cases)
        {
            const unsigned long before = bxUniqueValueComparisons();
            probe.m_Id.SetValue(c.value);
            const unsigned long compared = bxUniqueValueComparisons() - before;
            std::printf("unique ids: %d objects, setting %u compares %lu\n", count, c.value, compared);
            EXPECT_EQ(probe.m_Id.GetValue(), c.expected);
            EXPECT_LE(compared, 4ul) << count << " objects, value " << c.value;
        }
        pool.Clear(false);
    }
}

TEST(ModelScaling, ClearingWithAnUndoHistoryIsNotQuadratic)
{
    ExpectLinear("clear with undo history", ClearSeconds);
}
