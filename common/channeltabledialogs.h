#ifndef OX_COMMON_CHANNELTABLEDIALOGS_H
#define OX_COMMON_CHANNELTABLEDIALOGS_H

// The dialogs the channel tables open in the program: the group and user
// wizards for "Add new ..." and the volume slider. The tables stand below
// this folder and reach them only through their seams; the main window
// installs them there.

#include <wx/gdicmn.h>

class bxObjectWithProperties;
class wxWindow;

// Runs the group or user wizard for one new object; the object (owned by
// the caller), or null when cancelled.
bxObjectWithProperties* oxRunNewObjectWizard(wxWindow* parent, bool user);
// Asks for a volume in dB with the slider dialog; true only for a value the
// operator moved the slider to or confirmed with Enter.
bool oxRunVolumeSlider(wxWindow* parent, int start, const wxPoint& where, int& db);

// Makes the channel tables use these dialogs (oxSetNewObjectMaker,
// oxSetVolumeAsker).
void oxInstallChannelTableDialogs();

#endif
