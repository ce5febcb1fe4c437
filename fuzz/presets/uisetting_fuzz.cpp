// Reads a list of user-interface records the way a configuration image
// holds them: every record must be refused or read within its bytes, and a
// preset read from any bytes must write a record that reads back to the
// same record (but for the name of a record without entries, which reading
// leaves unset).

#include "common/orvaneobjects/orvaneuisetting.h"
#include "library/network/byteorder.h"

#include <wx/init.h>

#include <cstdint>
#include <cstdlib>
#include <vector>

namespace
{
using Bytes = std::vector<std::uint8_t>;

Bytes Encode(oxOrvaneUISetting& preset)
{
    Bytes out(1024);
    bxByteWriter w(out.data(), out.size());
    if (!preset.EncodeBinary(w, 0))
        std::abort(); // a record of at most 44 entries and 251 name bytes always fits
    out.resize(w.Position());
    return out;
}

Bytes Record(std::initializer_list<int> entries, const char* name)
{
    Bytes body;
    for (int b : entries)
        body.push_back(static_cast<std::uint8_t>(b));
    const std::size_t nameOffset = 4 + body.size();
    Bytes out = {0, 0, static_cast<std::uint8_t>(nameOffset), 0};
    out.insert(out.end(), body.begin(), body.end());
    for (const char* c = name; *c; ++c)
        out.push_back(static_cast<std::uint8_t>(*c));
    out.push_back(0);
    out[0] = static_cast<std::uint8_t>(out.size());
    return out;
}
}

extern "C" void BxFuzzSeeds(std::vector<Bytes>& seeds)
{
    seeds.push_back(Record({}, "Cam"));
    seeds.push_back(Record({66, 32}, "Cam"));
    seeds.push_back(Record({1, 2, 2, 3, 16, 1, 17, 2, 32, 40, 255, 5, 66, 0}, "Desk"));
    Bytes two = Record({3, 1}, "A");
    const Bytes more = Record({255, 1, 0x2C, 0x01, 81, 63}, "B");
    two.insert(two.end(), more.begin(), more.end());
    seeds.push_back(two);
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static wxInitializer initializer;
    bxByteReader in(data, size);
    while (in.Remaining() > 0)
    {
        oxOrvaneUISetting preset("", nullptr);
        const std::size_t before = in.Position();
        if (!preset.DecodeBinary(in))
        {
            if (in.Position() != before)
                std::abort(); // a refused record must not move the reader
            break;
        }
        if (in.Position() <= before)
            std::abort(); // every record read moves on

        const Bytes first = Encode(preset);
        bxByteReader again(first.data(), first.size());
        oxOrvaneUISetting copy("", nullptr);
        if (!copy.DecodeBinary(again) || again.Remaining() != 0)
            std::abort();
        // A record without entries carries its name, but reading such a
        // record sets nothing, the name included; the copy is then unnamed.
        const bool withoutEntries = first[2] == 4 && first[3] == 0;
        const Bytes expected = withoutEntries ? Bytes{8, 0, 4, 0, '-', '-', '-', 0} : first;
        if (Encode(copy) != expected)
            std::abort();
    }
    return 0;
}
