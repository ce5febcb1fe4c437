#ifndef BX_LIBRARY_PROPERTYGRIDBASECLASSES_NUMBERTEXT_H
#define BX_LIBRARY_PROPERTYGRIDBASECLASSES_NUMBERTEXT_H

// Locale-independent readings of numbers in texts. The value classes read
// texts written by XML, copies and the grid; none of them may depend on the
// user's locale or on the width of 'long', because the files hold 32-bit
// values.

#include "library/object/numberreader.h"

#include <wx/string.h>
#include <wx/variant.h>

#include <cstdint>

// The leading decimal integer of a text after optional white space and a
// sign; 0 when there is none. Saturates instead of overflowing.
int64_t bxReadLeadingInteger(const wxString& text);

// The whole text (optional white space and sign, digits, nothing after) as
// a signed 32-bit integer; false when it does not read so or does not fit.
bool bxReadWholeInt32(const wxString& text, int32_t* value);

// The leading decimal floating-point number of a text (optional white
// space, sign, digits with an optional fraction and exponent); 0 when the
// text does not begin with a number.
double bxReadLeadingDouble(const wxString& text);

// bxReadWholeDouble, the whole-text reading, is shared with the pools.

// A 64-bit or floating value brought into the 32-bit range (cut toward
// zero, then saturated).
int32_t bxSaturateToInt32(int64_t value);
int32_t bxTruncateToInt32(double value);

// The integer a variant holds: its own value for numeric and bool
// variants, the leading integer of its text otherwise (0 for null).
int64_t bxVariantLeadingInteger(const wxVariant& value);

// The number of a variant, cut toward zero: the leading floating-point
// number of a text, the value of long, double and bool variants.
int32_t bxVariantNumber(const wxVariant& value);

// The variant's text, empty for a null variant.
wxString bxVariantText(const wxVariant& value);

#endif
