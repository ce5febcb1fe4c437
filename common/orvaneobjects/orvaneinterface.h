#ifndef OX_COMMON_ORVANEOBJECTS_ORVANEINTERFACE_H
#define OX_COMMON_ORVANEOBJECTS_ORVANEINTERFACE_H

// The program's fixed interface colours and its dialog picture.

#include <wx/colour.h>

class wxWindow;

// Window backgrounds: 30, 30, 30.
wxColour MakeDarkColour();
// Texts: 150, 150, 150.
wxColour MakeGreyColour();
// Selections and captions: 20, 140, 40.
wxColour MakeAccentColour();
void SetDarkBackground(wxWindow* window);
void SetGreyForeground(wxWindow* window);
// The 64 x 64 picture of the confirmation and reload dialogs, as XPM data
// (for wxBitmap or wxImage).
const char* const* GetDialogIconXpm();

#endif
