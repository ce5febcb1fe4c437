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

namespace
{
wxUniChar LocalChar(std::uint8_t byte)
{
    if (byte >= 0x80 && byte < 0xA0)
        return wxUniChar(static_cast<wxUint32>(HIGH_CONTROL_RANGE[byte - 0x80]));
    return wxUniChar(static_cast<wxUint32>(byte));
}

// The length of the well-formed UTF-8 character at data[at] (its code
// point in 'code'); 0 when the bytes there form none. 'complete' is false
// when the bytes run out inside a character that was well-formed so far.
std::size_t Utf8CharAt(const std::uint8_t* data, std::size_t length, std::size_t at, wxUint32& code,
                       bool& complete)
{
    complete = true;
    const std::uint8_t lead = data[at];
    std::size_t size = 0;
    wxUint32 minimum = 0;
    if (lead < 0x80)
    {
        code = lead;
        return 1;
    }
    if (lead >= 0xC2 && lead <= 0xDF)
    {
        size = 2;
        code = lead & 0x1F;
        minimum = 0x80;
    }
    else if (lead >= 0xE0 && lead <= 0xEF)
    {
        size = 3;
        code = lead & 0x0F;
        minimum = 0x800;
    }
    else if (lead >= 0xF0 && lead <= 0xF4)
    {
        size = 4;
        code = lead & 0x07;
        minimum = 0x10000;
    }
    else
        return 0;
    for (std::size_t i = 1; i < size; ++i)
    {
        if (at + i >= length || data[at + i] == 0)
        {
            complete = false;
            return 0;
        }
        const std::uint8_t next = data[at + i];
        if ((next & 0xC0) != 0x80)
            return 0;
        code = (code << 6) | (next & 0x3F);
    }
    if (code < minimum || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
        return 0;
    return size;
}
}

wxString bxAcnDecodeDeviceText(const std::uint8_t* data, std::size_t length, bool cutAtEnd)
{
    wxString text;
    if (!data)
        return text;
    std::size_t at = 0;
    while (at < length && data[at] != 0)
    {
        wxUint32 code = 0;
        bool complete = true;
        const std::size_t size = Utf8CharAt(data, length, at, code, complete);
        if (size > 0)
        {
            text += wxUniChar(code);
            at += size;
            continue;
        }
        // A character the area's end split in two is not there at all.
        if (!complete && cutAtEnd)
        {
            std::size_t end = at;
            while (end < length && data[end] != 0)
                ++end;
            if (end == length)
                break;
        }
        text += LocalChar(data[at]);
        ++at;
    }
    return text;
}

wxString bxAcnDecodeLocalText(const std::uint8_t* data, std::size_t length)
{
    wxString text;
    if (!data)
        return text;
    for (std::size_t i = 0; i < length && data[i] != 0; ++i)
    {
        text += LocalChar(data[i]);
    }
    return text;
}
