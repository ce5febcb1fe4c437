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

// Bytes of a device text as the devices write them: UTF-8, each byte that
// does not belong to a well-formed UTF-8 character read as Windows-1252
// instead. When 'cutAtEnd' is set the text was cut short by its area, and
// a character the cut split is left out rather than misread. At most
// length bytes are read; a zero byte ends the text.
wxString bxAcnDecodeDeviceText(const std::uint8_t* data, std::size_t length, bool cutAtEnd = false);

#endif
