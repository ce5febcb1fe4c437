// Guards against quadratic paths in loading unique identifiers and in
// clearing a pool with a full undo history. A linear path costs about ten
// times as much for ten times the objects, but not exactly: at 3000 objects
// the heap no longer fits the caches and freeing it costs more per object,
// so even deleting 3000 objects with no history at all takes 15 to 18 times
// as long as 300 (optimised build; 9 and 14 for the two guards here under
// the sanitizers). A path quadratic in the pool costs 100 times as much,
// and one whose quadratic part is only a third of the large run's cost
// still comes out above 30. Timings are noisy beside other tests, so each
// size takes the best of a few runs, a failing ratio is measured again,
// and the guard fails above 30.

#include "tests/library/propertygridbaseclasses/modelload.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>

namespace
{
double BestSeconds(const std::function<double()>& run, int runs)
{
    double best = 1e9;
    for (int i = 0; i < runs; ++i)
        best = std::min(best, run());
    return best;
}

double LoadSeconds(int count)
{
    bxPool pool(3000);
    std::vector<std::unique_ptr<bxtest::LoadUser>> users;
    users.reserve(static_cast<size_t>(count));
    const auto start = std::chrono::steady_clock::now();
    bxtest::LoadUniqueIds(pool, users, count);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    pool.Clear(false);
    return seconds;
}

double ClearSeconds(int count)
{
    bxUndoController undo;
    bxPool pool(3000);
    bxtest::FillWithHistory(pool, undo, count);
    const auto start = std::chrono::steady_clock::now();
    pool.Clear(false, true);
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void ExpectLinear(const char* what, double (*run)(int))
{
    const double kLimit = 30.0;
    double ratio = 0;
    for (int attempt = 0; attempt < 3; ++attempt)
    {
        const double small = BestSeconds([&] { return run(300); }, 3);
        const double large = BestSeconds([&] { return run(3000); }, 2);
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

TEST(ModelScaling, ClearingWithAnUndoHistoryIsNotQuadratic)
{
    ExpectLinear("clear with undo history", ClearSeconds);
}
