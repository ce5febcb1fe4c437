#ifndef BX_LIBRARY_ACN_ACNTEXT_H
#define BX_LIBRARY_ACN_ACNTEXT_H

#include <wx/string.h>

#include <cstddef>
#include <cstdint>

// Bytes of a device text in the devices' 8-bit code page (Windows-1252):
// every byte gives one character, so no input is refused or lost; the five
// bytes the code page leaves unused become U+FFFD. At most length bytes are
// read; a zero byte ends the text.
wxString bxAcnDecodeLocalText(const std::uint8_t* data, std::size_t length);

#endif
