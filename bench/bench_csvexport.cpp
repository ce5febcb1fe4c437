// The spreadsheet export of the configuration bench_config loads: 250
// groups and 300 or 3000 users with 8 targeted channels each. Every channel
// names its target, so 3000 users must cost at most 12 times 300 (no name
// looked up by walking a whole pool).

#include "bench/configpools.h"
#include "common/csvexport.h"

#include <benchmark/benchmark.h>
#include <wx/init.h>

namespace
{
void BM_CsvExport(benchmark::State& state)
{
    oxbench::Pools pools;
    oxbench::FillPools(static_cast<int>(state.range(0)));
    size_t length = 0;
    for (auto _ : state)
    {
        const wxString text = oxMakeCsvExport("Show");
        length = text.length();
        benchmark::DoNotOptimize(text.wx_str());
    }
    state.counters["characters"] = static_cast<double>(length);
}
} // namespace

BENCHMARK(BM_CsvExport)->Arg(300)->Arg(3000)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    wxInitializer initializer;
    if (!initializer.IsOk())
        return 2;
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
