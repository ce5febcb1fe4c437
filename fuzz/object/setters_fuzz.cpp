// The text setters of every plain property kind. Input: lines; the first
// byte of a line picks the property and how the rest is decoded, the rest
// is the text set. After every set the limits hold, and at the end the
// object survives a save and reload unchanged.
#include "fuzz/object/fuzzobject.h"

#include <wx/init.h>

#include <cstdint>
#include <vector>

extern "C" void BxFuzzSeeds(std::vector<std::vector<std::uint8_t>>& seeds)
{
    for (const char* s : {"\x00" "1e-400\n\x01" "4294967296\n\x02" "High\n\x03" "-1e-400\n\x04" "abcdefghijklmnopqrstuvwxyz",
                          "\x05" "192.168.1.300\n\x05" "1.2.3.4.5\n\x06" "yes\n\x06" "0\n\x03" "Low\n\x02" "7",
                          "\x80" "\xc3\xa9t\xc3\xa9\n\x84" "\xe2\x82\xac\xe2\x82\xac\xe2\x82\xac\n\x00" "  -2147483649x"})
        seeds.emplace_back(s, s + std::char_traits<char>::length(s));
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static wxInitializer init;
    bxfuzz::Quiet();
    if (size > 4096)
        return 0;
    bxfuzz::FuzzObject object;
    std::size_t start = 0;
    for (std::size_t i = 0; i <= size; ++i)
    {
        if (i != size && data[i] != '\n')
            continue;
        if (i > start)
        {
            const unsigned selector = data[start];
            const char* text = reinterpret_cast<const char*>(data + start + 1);
            const std::size_t length = i - start - 1;
            // Half the lines as UTF-8 (which may fail and give ""), half byte for byte.
            const wxString value = (selector & 0x80) ? wxString::FromUTF8(text, length)
                                                     : wxString::From8BitData(text, length);
            object.Pick(selector & 0x7F)->SetValue(wxVariant(value));
            object.CheckLimits();
        }
        start = i + 1;
    }
    bxfuzz::CheckRoundTrip(object);
    return 0;
}
