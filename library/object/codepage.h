#ifndef BX_LIBRARY_OBJECT_CODEPAGE_H
#define BX_LIBRARY_OBJECT_CODEPAGE_H

#include <wx/unichar.h>

// The 8-bit form of a character in the Windows-1252 code page, the code
// page the configuration texts were ordered in: ASCII as is, the other
// characters of the code page as their byte. A character the code page
// lacks takes bxUNMAPPED_CHAR_BYTE (a byte the code page leaves unused), so
// all such characters sort together, with the other high bytes before ASCII
// in signed order. Natural order in sorted pools and text properties uses it.
const unsigned char bxUNMAPPED_CHAR_BYTE = 0x81;
unsigned char bxCharToWindows1252(wxUniChar c);

#endif
