#include "library/widgets/toplevelplacement.h"

#include <wx/display.h>
#include <wx/toplevel.h>
#include <wx/utils.h>

#include <algorithm>

#if defined(__WXGTK3__)
#include <dlfcn.h>
#endif

void bxRealizeBeforeFirstShow(wxWindow* window)
{
#if defined(__WXGTK3__)
    using Realize = void (*)(void*);
    static auto realize = reinterpret_cast<Realize>(dlsym(RTLD_DEFAULT, "gtk_widget_realize"));
    if (realize && window && window->GetHandle() && !window->IsShown())
        realize(window->GetHandle());
#else
    (void)window;
#endif
}

void bxCentreOnMainWindow(wxTopLevelWindow* dialog)
{
    if (!dialog)
        return;
    wxWindow* parent = dialog->GetParent();
    wxWindow* main = parent ? wxGetTopLevelParent(parent) : nullptr;
    if (!main || !main->IsShown())
    {
        dialog->CentreOnParent();
        bxRealizeBeforeFirstShow(dialog);
        return;
    }
    const wxRect over = main->GetScreenRect();
    const wxSize size = dialog->GetSize();
    wxPoint at(over.x + (over.width - size.x) / 2, over.y + (over.height - size.y) / 2);
    // Kept on the display that shows the main window.
    const int display = wxDisplay::GetFromWindow(main);
    if (display != wxNOT_FOUND)
    {
        const wxRect area = wxDisplay(static_cast<unsigned>(display)).GetClientArea();
        at.x = std::max(area.x, std::min(at.x, area.GetRight() + 1 - size.x));
        at.y = std::max(area.y, std::min(at.y, area.GetBottom() + 1 - size.y));
    }
    dialog->Move(at);
    bxRealizeBeforeFirstShow(dialog);
}
