#ifndef OX_COMMON_DIALOGLOOK_H
#define OX_COMMON_DIALOGLOOK_H

#include <wx/bitmap.h>
#include <wx/colour.h>

class wxWindow;

// The shared look of the application's small dialogs: grey background,
// dark text, and one 64 x 64 picture beside the question.
wxColour oxDialogBackgroundColour(); // 150, 150, 150
wxColour oxDialogTextColour();       // 30, 30, 30
void oxApplyDialogColours(wxWindow* window);

wxBitmap oxDialogPicture();

// The picture beside the wizards' pages.
constexpr int oxWIZARD_PICTURE_SIZE = 218;
wxBitmap oxWizardPicture();

#endif
