// Pools of up to 3000 objects: filling a sorted pool (the CSV export and the
// print sheet build one per run) and filtering a pool (the lists filter on
// every keystroke pause).

#include "library/object/pool.h"
#include "library/object/sortedpool.h"
#include "library/propertygridbaseclasses/categoryproperty.h"
#include "library/propertygridbaseclasses/intproperty.h"
#include "library/propertygridbaseclasses/objectwithproperties.h"
#include "library/propertygridbaseclasses/stringproperty.h"

#include <benchmark/benchmark.h>
#include <wx/init.h>

#include <memory>
#include <random>
#include <vector>

namespace
{

// Like a user of the configuration: an identifier, a name and a description.
class BenchObject : public bxObjectWithProperties
{
public:
    BenchObject(int id, const wxString& name, const wxString& description)
    {
        m_Generic.InitNameless(this, "Generic");
        AddProperty(&m_Generic);
        m_Id.Init(this, "ID", bxPG_LABEL, bxPROPERTY_LIST_COLUMN, id);
        AddProperty(&m_Id);
        m_Name.Init(this, "Name", bxPG_LABEL, bxPROPERTY_LIST_COLUMN, name);
        AddProperty(&m_Name);
        m_Description.Init(this, "Description", bxPG_LABEL, bxPROPERTY_LIST_COLUMN, description);
        AddProperty(&m_Description);
    }

private:
    bxCategoryProperty m_Generic;
    bxIntProperty m_Id;
    bxStringProperty m_Name;
    bxStringProperty m_Description;
};

using Objects = std::vector<std::unique_ptr<BenchObject>>;

// Identifiers 1 to count with names "User <id>" and one of 20 descriptions,
// in a random order that is the same on every run.
Objects MakeObjects(int count)
{
    static const char* const places[] = {"Studio", "Gallery", "Stage left", "Stage right", "Camera"};
    Objects objects;
    for (int id = 1; id <= count; ++id)
        objects.push_back(std::make_unique<BenchObject>(
            id, wxString::Format("User %d", id), wxString::Format("%s %d", places[id % 5], id % 4)));
    std::mt19937 random(20240605);
    for (size_t i = objects.size() - 1; i > 0; --i)
        std::swap(objects[i], objects[random() % (i + 1)]);
    return objects;
}

void BM_SortedPoolInsert(benchmark::State& state)
{
    const Objects objects = MakeObjects(static_cast<int>(state.range(0)));
    bxSortedPool pool("GenericDescription,GenericName,GenericID", 3000);
    for (auto _ : state)
    {
        for (const auto& object : objects)
            pool.Insert(object.get());
        state.PauseTiming();
        pool.Clear(false);
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void RunFilter(benchmark::State& state, const char* expression)
{
    const Objects objects = MakeObjects(static_cast<int>(state.range(0)));
    bxPool pool(3000);
    for (const auto& object : objects)
        pool.Add(object.get(), false);
    size_t passed = 0;
    for (auto _ : state)
    {
        passed = pool.Query(expression)->size();
        benchmark::DoNotOptimize(passed);
    }
    state.counters["passed"] = static_cast<double>(passed);
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

// Two terms: a contains-search on the name, then a test on another column.
void BM_PoolFilter(benchmark::State& state)
{
    RunFilter(state, "GenericName=user 1, GenericDescription!=Camera 0");
}

// Every object passes the first term and fails the second, so both terms
// look at every object.
void BM_PoolFilterNoMatch(benchmark::State& state)
{
    RunFilter(state, "GenericID>0, GenericName=nobody");
}

} // namespace

BENCHMARK(BM_SortedPoolInsert)->Arg(300)->Arg(3000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PoolFilter)->Arg(300)->Arg(3000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PoolFilterNoMatch)->Arg(300)->Arg(3000)->Unit(benchmark::kMicrosecond);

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
