// The object model at the sizes of a full configuration: 300 and 3000
// users. Each must cost at most about ten times the smaller size.

#include "tests/library/propertygridbaseclasses/modelload.h"

#include <benchmark/benchmark.h>

static void BM_LoadUniqueIds(benchmark::State& state)
{
    const int count = static_cast<int>(state.range(0));
    for (auto _ : state)
    {
        bxPool pool(3000);
        std::vector<std::unique_ptr<bxtest::LoadUser>> users;
        users.reserve(static_cast<size_t>(count));
        bxtest::LoadUniqueIds(pool, users, count);
        benchmark::DoNotOptimize(users.back()->m_Id.GetValue());
        state.PauseTiming();
        pool.Clear(false);
        users.clear();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_LoadUniqueIds)->Arg(300)->Arg(3000)->Unit(benchmark::kMillisecond);

static void BM_ClearWithUndoHistory(benchmark::State& state)
{
    const int count = static_cast<int>(state.range(0));
    for (auto _ : state)
    {
        state.PauseTiming();
        auto undo = std::make_unique<bxUndoController>();
        auto pool = std::make_unique<bxPool>(3000);
        bxtest::FillWithHistory(*pool, *undo, count);
        state.ResumeTiming();
        pool->Clear(false, true);
        benchmark::DoNotOptimize(undo->CanUndo());
        // Only the clear counts: tearing down the history and the pool
        // is freeing memory, measured by nothing here.
        state.PauseTiming();
        pool.reset();
        undo.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_ClearWithUndoHistory)->Arg(300)->Arg(3000)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
