/*
 * Supplies the dialogs behind the channel tables' seams. oxRunNewObjectWizard makes a new user or
 * group, and oxRunVolumeSlider asks for a volume. Each dialog is created, shown and deleted within
 * one call, and oxInstallChannelTableDialogs registers both functions.
 */
#include "common/channeltabledialogs.h"

#include "common/groupwizard.h"
#include "common/listlogic.h"
#include "common/userwizard.h"
#include "common/orvaneobjects/orvaneglobals.h"
#include "common/orvaneobjects/orvanegroup.h"
#include "common/orvaneobjects/orvaneuser.h"
#include "common/settingspanel/channelpanel.h"
#include "common/sliderdialog.h"

#include <memory>

namespace
{
struct WindowDeleter
{
    // Deleted at once: the wizard's unclaimed object refers to the pools.
    void operator()(wxWindow* window) const { delete window; }
};
} // namespace

bxObjectWithProperties* oxRunNewObjectWizard(wxWindow* parent, bool user)
{
    // Returns null without opening any wizard when oxPoolTakesMore declines the pool for this
    // kind.
    if (!oxPoolTakesMore(user ? g_UserPool : g_GroupPool, user))
        return nullptr;
    if (user)
    {
        std::unique_ptr<oxOrvaneUserWizard, WindowDeleter> wizard(new oxOrvaneUserWizard(parent, false));
        // The object is taken from the wizard before the unique_ptr deletes the wizard on return.
        return wizard->Run() ? wizard->GetObject() : nullptr;
    }
    std::unique_ptr<oxOrvaneGroupWizard, WindowDeleter> wizard(new oxOrvaneGroupWizard(parent, false));
    return wizard->Run() ? wizard->GetObject() : nullptr;
}

bool oxRunVolumeSlider(wxWindow* parent, int start, const wxPoint& where, int& db)
{
    std::unique_ptr<oxSliderDialog, WindowDeleter> dialog(new oxSliderDialog);
    // The slider runs from -37 to 12 dB, starting at 'start'; on failure db is left untouched.
    if (!dialog->Create(parent, wxGetTranslation("Volume (in dB)"), start, -37, 12))
        return false;
    dialog->Move(where);
    // The dialog confirms only a value the operator moved the slider to or
    // confirmed with Enter.
    if (dialog->ShowModal() != wxID_OK || !(dialog->WasMoved() || dialog->WasConfirmed()))
        return false;
    db = dialog->GetValue();
    return true;
}

void oxInstallChannelTableDialogs()
{
    // Registered as plain function pointers.
    oxSetNewObjectMaker(&oxRunNewObjectWizard);
    oxSetVolumeAsker(&oxRunVolumeSlider);
}
