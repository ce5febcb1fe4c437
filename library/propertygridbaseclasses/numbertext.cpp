/*
 * Reads numbers from text and turns wxVariant values into integers, giving a fixed answer on bad
 * input rather than an error. The leading readers take as much of a number as they find and clamp
 * on overflow; bxReadWholeInt32 takes the whole text or refuses it. The variant helpers choose by
 * the variant's type name and fall back to reading its text.
 */
#include "library/propertygridbaseclasses/numbertext.h"

#include <wx/longlong.h>

#include <cmath>
#include <limits>

namespace
{
bool IsBlank(wxUniChar c)
{
    // The C locale's white space.
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

bool IsDigit(wxUniChar c)
{
    return c >= '0' && c <= '9';
}

size_t SkipBlanks(const wxString& text, size_t i)
{
    while (i < text.length() && IsBlank(text[i]))
        ++i;
    return i;
}

}

// Blanks, one sign, then digits; anything after the digits is ignored, and text with no digits
// gives 0.
int64_t bxReadLeadingInteger(const wxString& text)
{
    size_t i = SkipBlanks(text, 0);
    bool negative = false;
    if (i < text.length() && (text[i] == '+' || text[i] == '-'))
        negative = text[i++] == '-';
    // Accumulate negatively so that the lowest value fits too.
    int64_t value = 0;
    const int64_t lowest = std::numeric_limits<int64_t>::min();
    for (; i < text.length() && IsDigit(text[i]); ++i)
    {
        const int digit = static_cast<int>(text[i].GetValue() - '0');
        // Refuses a step below lowest: with value -922337203685477580, digit 8 gives exactly
        // lowest, while digit 9 meets (lowest+9)/10 = -922337203685477579 and clamps.
        if (value < (lowest + digit) / 10)
        {
            value = lowest;
            break;
        }
        value = value * 10 - digit;
    }
    if (negative)
        return value;
    // Lowest has no positive counterpart, so "9223372036854775808" or any longer run of digits
    // gives the maximum.
    return value == lowest ? std::numeric_limits<int64_t>::max() : -value;
}

// Trailing blanks or any other character refuse the text; "-2147483648" is taken, "2147483648" is
// not. A null value only tests.
bool bxReadWholeInt32(const wxString& text, int32_t* value)
{
    size_t i = SkipBlanks(text, 0);
    bool negative = false;
    if (i < text.length() && (text[i] == '+' || text[i] == '-'))
        negative = text[i++] == '-';
    if (i >= text.length())
        return false;
    int64_t magnitude = 0;
    for (; i < text.length(); ++i)
    {
        if (!IsDigit(text[i]))
            return false;
        magnitude = magnitude * 10 + (text[i].GetValue() - '0');
        // Stops growth past 2^32 so long digit runs cannot overflow; the range check below
        // decides.
        if (magnitude > int64_t(1) << 32)
            return false;
    }
    const int64_t result = negative ? -magnitude : magnitude;
    if (result < std::numeric_limits<int32_t>::min() || result > std::numeric_limits<int32_t>::max())
        return false;
    if (value)
        *value = static_cast<int32_t>(result);
    return true;
}

double bxReadLeadingDouble(const wxString& text)
{
    const size_t start = SkipBlanks(text, 0);
    const size_t length = bxDecimalNumberLength(text, start);
    return length ? bxDecimalToDouble(text.Mid(start, length)) : 0.0;
}

int32_t bxSaturateToInt32(int64_t value)
{
    if (value < std::numeric_limits<int32_t>::min())
        return std::numeric_limits<int32_t>::min();
    if (value > std::numeric_limits<int32_t>::max())
        return std::numeric_limits<int32_t>::max();
    return static_cast<int32_t>(value);
}

// -2.7 gives -2; values at or beyond either end give that end.
int32_t bxTruncateToInt32(double value)
{
    if (std::isnan(value))
        return 0;
    if (value <= static_cast<double>(std::numeric_limits<int32_t>::min()))
        return std::numeric_limits<int32_t>::min();
    if (value >= static_cast<double>(std::numeric_limits<int32_t>::max()))
        return std::numeric_limits<int32_t>::max();
    return static_cast<int32_t>(value); // cuts toward zero
}

int64_t bxVariantLeadingInteger(const wxVariant& value)
{
    if (value.IsNull())
        return 0;
    const wxString type = value.GetType();
    if (type == "long")
        return value.GetLong();
    if (type == "bool")
        return value.GetBool() ? 1 : 0;
    if (type == "double")
    {
        const double d = value.GetDouble();
        if (std::isnan(d))
            return 0;
        // The bounds lie inside the int64 range, so the cast below cannot overflow; values from
        // 9.2e18 to the true limit clamp too.
        if (d <= -9.2e18)
            return std::numeric_limits<int64_t>::min();
        if (d >= 9.2e18)
            return std::numeric_limits<int64_t>::max();
        return static_cast<int64_t>(d);
    }
    if (type == "longlong")
        return value.GetLongLong().GetValue();
    if (type == "ulonglong")
    {
        const wxULongLong_t u = value.GetULongLong().GetValue();
        return u > static_cast<wxULongLong_t>(std::numeric_limits<int64_t>::max())
                   ? std::numeric_limits<int64_t>::max()
                   : static_cast<int64_t>(u);
    }
    // Other types are read from their text: "12abc" gives 12.
    return bxReadLeadingInteger(bxVariantText(value));
}

int32_t bxVariantNumber(const wxVariant& value)
{
    if (value.IsNull())
        return 0;
    const wxString type = value.GetType();
    if (type == "double")
        return bxTruncateToInt32(value.GetDouble());
    if (type == "long" || type == "bool" || type == "longlong" || type == "ulonglong")
        return bxSaturateToInt32(bxVariantLeadingInteger(value));
    // Text goes through the decimal reader, so "3.9" gives 3 and out-of-range text clamps to an
    // int32 end.
    return bxTruncateToInt32(bxReadLeadingDouble(bxVariantText(value)));
}

wxString bxVariantText(const wxVariant& value)
{
    // A null variant gives an empty string.
    return value.IsNull() ? wxString() : value.MakeString();
}
