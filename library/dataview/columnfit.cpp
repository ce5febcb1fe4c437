#include "library/dataview/columnfit.h"

#include <algorithm>
#include <utility>

namespace
{
constexpr int REPEATS = 8;
}

bxTextWidthSum::bxTextWidthSum(MeasureCharacter measure) : m_Measure(std::move(measure))
{
    Forget();
}

void bxTextWidthSum::Forget()
{
    m_Ascii.fill(-1);
    m_Others.clear();
}

int bxTextWidthSum::CharacterWidth(wxUniChar character)
{
    const wxUniChar::value_type code = character.GetValue();
    int* known = nullptr;
    if (code < m_Ascii.size())
        known = &m_Ascii[code];
    else
    {
        auto found = m_Others.find(code);
        if (found != m_Others.end())
            return found->second;
    }
    if (known && *known >= 0)
        return *known;
    // A single character's width is rounded to whole pixels; eight in a row
    // show its width to an eighth, rounded up, so the sum of a long text is
    // not short by the rounding of each character.
    const int width = std::max(0, (m_Measure(wxString(REPEATS, character)) + REPEATS - 1) / REPEATS);
    ++m_Measured;
    if (known)
        *known = width;
    else
        m_Others.emplace(code, width);
    return width;
}

int bxTextWidthSum::Width(const wxString& text)
{
    int width = 0;
    for (wxString::const_iterator it = text.begin(); it != text.end(); ++it)
        width += CharacterWidth(*it);
    return width;
}

int bxFittedColumnWidth(int base, int widest, int most)
{
    return std::max(base, std::min(widest, std::max(base, most)));
}
