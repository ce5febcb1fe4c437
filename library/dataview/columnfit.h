#ifndef BX_LIBRARY_DATAVIEW_COLUMNFIT_H
#define BX_LIBRARY_DATAVIEW_COLUMNFIT_H

// Widths of list columns fitted to their texts, without a window: the
// caller measures single characters in the rows' font.

#include <wx/string.h>

#include <array>
#include <functional>
#include <unordered_map>

// A text's width taken as the sum of its characters' widths, each distinct
// character measured once. Measuring thousands of texts one by one costs
// a tenth of a second and more; the sum costs a look-up per character.
// Kerning and ligatures only narrow a text, so the sum never cuts one.
class bxTextWidthSum
{
public:
    // Measures a text of one character repeated.
    using MeasureCharacter = std::function<int(const wxString& text)>;

    explicit bxTextWidthSum(MeasureCharacter measure);

    int Width(const wxString& text);
    // The font changed: every character is measured again.
    void Forget();
    // How many characters were measured so far.
    int GetMeasured() const { return m_Measured; }

private:
    int CharacterWidth(wxUniChar character);

    MeasureCharacter m_Measure;
    std::array<int, 128> m_Ascii;
    std::unordered_map<wxUniChar::value_type, int> m_Others;
    int m_Measured = 0;
};

// The width of a column that needs at least 'base' and whose widest cell
// needs 'widest': the cell's need, but at most 'most' (a longer text is cut
// and the operator can widen the column), and never under the base.
int bxFittedColumnWidth(int base, int widest, int most);

#endif
