#include "library/object/numberreader.h"

#include <cmath>
#include <cstdint>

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

// The decimal exponent of the first significant digit of a number that
// failed to convert: above 0 it was too large, below it too small. The
// exponent saturates, so absurd exponents cannot overflow.
int64_t MagnitudeOf(const wxString& number)
{
    size_t i = 0;
    const size_t n = number.length();
    if (i < n && (number[i] == '+' || number[i] == '-'))
        ++i;
    int64_t position = 0; // exponent of the first significant digit, before 'e'
    bool significant = false;
    int64_t integerDigits = 0;
    for (; i < n && IsDigit(number[i]); ++i)
    {
        if (significant || number[i] != '0')
            significant = true, ++integerDigits;
    }
    if (significant)
        position = integerDigits - 1;
    if (i < n && number[i] == '.')
    {
        ++i;
        int64_t zeros = 0;
        for (; i < n && IsDigit(number[i]); ++i)
        {
            if (!significant)
            {
                if (number[i] == '0')
                    ++zeros;
                else
                    significant = true, position = -(zeros + 1);
            }
        }
    }
    if (!significant)
        return 0;
    int64_t exponent = 0;
    if (i < n && (number[i] == 'e' || number[i] == 'E'))
    {
        ++i;
        bool negative = false;
        if (i < n && (number[i] == '+' || number[i] == '-'))
            negative = number[i++] == '-';
        for (; i < n && IsDigit(number[i]); ++i)
            if (exponent < 1000000000)
                exponent = exponent * 10 + (number[i].GetValue() - '0');
        if (negative)
            exponent = -exponent;
    }
    return position + exponent;
}
}

size_t bxDecimalNumberLength(const wxString& text, size_t start)
{
    size_t i = start;
    const size_t n = text.length();
    if (i < n && (text[i] == '+' || text[i] == '-'))
        ++i;
    size_t digits = 0;
    while (i < n && IsDigit(text[i]))
        ++i, ++digits;
    if (i < n && text[i] == '.')
    {
        ++i;
        while (i < n && IsDigit(text[i]))
            ++i, ++digits;
    }
    if (digits == 0)
        return 0;
    if (i < n && (text[i] == 'e' || text[i] == 'E'))
    {
        size_t j = i + 1;
        if (j < n && (text[j] == '+' || text[j] == '-'))
            ++j;
        if (j < n && IsDigit(text[j]))
        {
            while (j < n && IsDigit(text[j]))
                ++j;
            i = j;
        }
    }
    return i - start;
}

double bxDecimalToDouble(const wxString& number)
{
    double value = 0.0;
    if (number.ToCDouble(&value))
        return value;
    // The text is a valid number, so the conversion failed on its range:
    // an overflow keeps its sign as infinity, an underflow is 0.
    if (MagnitudeOf(number) < 0)
        return 0.0;
    return number.Find('-') == 0 ? -HUGE_VAL : HUGE_VAL;
}

bool bxReadWholeDouble(const wxString& text, double* value)
{
    size_t start = 0;
    while (start < text.length() && IsBlank(text[start]))
        ++start;
    const size_t length = bxDecimalNumberLength(text, start);
    if (length == 0 || start + length != text.length())
        return false;
    if (value)
        *value = bxDecimalToDouble(text.Mid(start, length));
    return true;
}
