#ifndef BX_LIBRARY_OBJECT_NUMBERREADER_H
#define BX_LIBRARY_OBJECT_NUMBERREADER_H

// The one reader of decimal numbers in texts that pools, the filter and the
// property classes share, so that a text is a number to all of them or to
// none. Only plain decimal forms count (optional sign, digits with an
// optional fraction, an optional exponent): no "inf", "nan" or hexadecimal,
// which would make names such as "Nan" sort and filter as numbers. The
// reading never depends on the user's locale.

#include <wx/string.h>

#include <cstddef>

// Length of the decimal number that begins at 'start', 0 when none does.
// An exponent counts only when digits follow it.
size_t bxDecimalNumberLength(const wxString& text, size_t start);

// The value of a text that bxDecimalNumberLength accepts whole. Too large
// a magnitude gives infinity with the number's sign; too small a magnitude
// gives 0.
double bxDecimalToDouble(const wxString& number);

// The whole text (leading white space allowed, nothing after) as a plain
// decimal number; false otherwise.
bool bxReadWholeDouble(const wxString& text, double* value);

#endif
