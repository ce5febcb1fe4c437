// Filter expressions over a small pool, and names inserted into a sorted
// pool in the order the input gives. Input: the first line is the filter
// expression, every further line a name (a line starting with '#' is the
// sort key list of the sorted pool instead).
#include "library/object/filter.h"
#include "library/object/sortedpool.h"
#include "tests/library/object/poolobjects.h"

#include <wx/init.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

namespace
{
std::vector<wxString> Lines(const std::uint8_t* data, std::size_t size)
{
    std::vector<wxString> lines;
    std::size_t start = 0;
    for (std::size_t i = 0; i <= size; ++i)
    {
        if (i == size || data[i] == '\n')
        {
            // Bytes taken one to one, so every input is a text.
            lines.push_back(wxString::From8BitData(reinterpret_cast<const char*>(data + start), i - start));
            start = i + 1;
        }
    }
    return lines;
}

void Check(bool condition)
{
    if (!condition)
        std::abort();
}
} // namespace

extern "C" void BxFuzzSeeds(std::vector<std::vector<std::uint8_t>>& seeds)
{
    for (const char* s : {"GenericID>1,Name=a\n3\nNan\n7\n1", "a+b+GenericName==x\\,y\nx,y\n10\n9",
                          "GenericID<2+GenericID!=5\n#GenericName,GenericID\n1e-400\ninf\n-0\n 5"})
        seeds.emplace_back(s, s + std::char_traits<char>::length(s));
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static wxInitializer init;
    if (size > 4096)
        return 0;
    const std::vector<wxString> lines = Lines(data, size);

    std::vector<std::unique_ptr<bxtest::PoolItem>> items;
    bxSortedPool sorted("GenericName", 64);
    bxPool pool(64);
    for (std::size_t i = 1; i < lines.size() && items.size() < 32; ++i)
    {
        if (lines[i].StartsWith("#"))
        {
            for (const wxString& key : bxFilter::Split(lines[i].Mid(1), ','))
                sorted.AddSortKey(key);
            continue;
        }
        items.push_back(std::make_unique<bxtest::PoolItem>(static_cast<long>(i), lines[i], lines[i].Upper()));
        pool.Add(items.back().get(), false);
        sorted.Insert(items.back().get(), false);
    }

    // The sorted pool holds every object once.
    std::vector<bxObjectWithProperties*> expected(pool.GetList()->begin(), pool.GetList()->end());
    std::vector<bxObjectWithProperties*> got(sorted.GetList()->begin(), sorted.GetList()->end());
    std::sort(expected.begin(), expected.end());
    std::sort(got.begin(), got.end());
    Check(expected == got);

    // A filter keeps objects in pool order and gives the same answer twice.
    const wxString expression = lines.empty() ? wxString() : lines[0];
    pool.GetFilter().AddColumn("Name", "GenericName");
    pool.GetFilter().AddColumn("ID", "GenericID");
    const std::vector<bxObjectWithProperties*> first = *pool.Query(expression);
    const std::vector<bxObjectWithProperties*> second = *pool.Query(expression);
    Check(first == second);
    std::size_t at = 0;
    for (bxObjectWithProperties* object : first)
    {
        while (at < pool.GetCount() && (*pool.GetList())[at] != object)
            ++at;
        Check(at < pool.GetCount());
        ++at;
    }
    sorted.Query(expression);
    sorted.Clear(false);
    pool.Clear(false);
    return 0;
}
