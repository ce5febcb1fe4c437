// Column widths fitted to texts: a text's width as the sum of its
// characters', each measured once, and the width a fitted column takes.
#include "library/dataview/columnfit.h"

#include <gtest/gtest.h>

#include <map>

namespace
{
// A font whose characters are as wide as their code modulo 7 plus 3 pixels
// and a third: whole texts come out fractional, as real fonts do.
struct ThirdsFont
{
    std::map<wxString, int> asked;
    double Exact(const wxString& text) const
    {
        double width = 0;
        for (wxUniChar c : text)
            width += static_cast<double>(c.GetValue() % 7) + 3.0 + 1.0 / 3.0;
        return width;
    }
    int Measure(const wxString& text)
    {
        ++asked[text];
        return static_cast<int>(Exact(text)); // whole pixels, rounded down
    }
};

TEST(TextWidthSum, NeverShortOfTheTextAndEachCharacterMeasuredOnce)
{
    ThirdsFont font;
    bxTextWidthSum sum([&font](const wxString& text) { return font.Measure(text); });
    const wxString texts[] = {"Operator 0001", "Operator 0002", "", "WWWW", wxString::FromUTF8("Caf\xC3\xA9 \xE2\x82\xAC 12"),
                              wxString(120, 'i')};
    for (int round = 0; round < 2; ++round)
        for (const wxString& text : texts)
        {
            SCOPED_TRACE(text);
            const int width = sum.Width(text);
            EXPECT_GE(width, font.Exact(text));
            // Within a pixel a character of the exact width.
            EXPECT_LE(width, font.Exact(text) + static_cast<double>(text.length()));
        }
    for (const auto& asked : font.asked)
        EXPECT_EQ(asked.second, 1) << asked.first;
    EXPECT_EQ(sum.GetMeasured(), static_cast<int>(font.asked.size()));
    // Another font: measured again.
    const int measured = sum.GetMeasured();
    sum.Forget();
    sum.Width("O");
    EXPECT_EQ(sum.GetMeasured(), measured + 1);
}

TEST(FittedColumnWidth, TheWidestCellBetweenTheBaseAndTheMost)
{
    const struct
    {
        int base, widest, most, fitted;
    } cases[] = {
        {100, 60, 300, 100},  // narrow texts: the heading's width
        {100, 180, 300, 180}, // the widest text whole
        {100, 900, 300, 300}, // a very long text is cut
        {400, 900, 300, 400}, // never under the base
        {100, 0, 300, 100},   // no rows
    };
    for (const auto& c : cases)
        EXPECT_EQ(bxFittedColumnWidth(c.base, c.widest, c.most), c.fitted)
            << c.base << " " << c.widest << " " << c.most;
}
} // namespace
