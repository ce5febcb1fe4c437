#include "library/acn/acntext.h"

namespace
{
// 0x80 to 0x9F; 0xFFFD where the code page has no character.
const wchar_t HIGH_CONTROL_RANGE[32] = {
    0x20AC, 0xFFFD, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0xFFFD, 0x017D, 0xFFFD, 0xFFFD, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0xFFFD, 0x017E, 0x0178,
};
}

wxString bxAcnDecodeLocalText(const std::uint8_t* data, std::size_t length)
{
    wxString text;
    if (!data)
        return text;
    for (std::size_t i = 0; i < length && data[i] != 0; ++i)
    {
        const std::uint8_t byte = data[i];
        if (byte >= 0x80 && byte < 0xA0)
            text += wxUniChar(static_cast<wxUint32>(HIGH_CONTROL_RANGE[byte - 0x80]));
        else
            text += wxUniChar(static_cast<wxUint32>(byte));
    }
    return text;
}
