#ifndef BX_TESTS_SUPPORT_WXPRINT_H
#define BX_TESTS_SUPPORT_WXPRINT_H

// Lets GoogleTest print toolkit strings as text rather than as arrays of
// characters. Include it in every test that compares wxStrings.

#include <wx/arrstr.h>
#include <wx/string.h>

#include <ostream>

inline void PrintTo(const wxString& text, std::ostream* os)
{
    *os << '"' << text.utf8_str().data() << '"';
}

inline void PrintTo(const wxArrayString& texts, std::ostream* os)
{
    *os << '{';
    for (size_t i = 0; i < texts.size(); ++i)
        *os << (i ? ", \"" : "\"") << texts[i].utf8_str().data() << '"';
    *os << '}';
}

#endif
