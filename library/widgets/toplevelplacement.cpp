#include "library/widgets/toplevelplacement.h"

#include <wx/dcscreen.h>
#include <wx/display.h>
#include <wx/settings.h>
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

bool bxHoldsToolkitFocus(wxWindow* window)
{
    if (!window)
        return false;
#if defined(__WXGTK3__)
    using HasFocus = int (*)(void*);
    static auto hasFocus = reinterpret_cast<HasFocus>(dlsym(RTLD_DEFAULT, "gtk_widget_has_focus"));
    if (hasFocus && window->GetHandle())
        return hasFocus(window->GetHandle()) != 0;
#endif
    return wxWindow::FindFocus() == window;
}

void bxShowMessageBoxTitle(wxWindow* box, const wxString& title)
{
#if defined(__WXGTK3__)
    using SetTitle = void (*)(void*, const char*);
    using GetSize = void (*)(void*, int*, int*);
    using SizeRequest = void (*)(void*, int, int);
    using GetPosition = void (*)(void*, int*, int*);
    using Move = void (*)(void*, int, int);
    static auto setTitle = reinterpret_cast<SetTitle>(dlsym(RTLD_DEFAULT, "gtk_window_set_title"));
    static auto getSize = reinterpret_cast<GetSize>(dlsym(RTLD_DEFAULT, "gtk_window_get_size"));
    static auto request = reinterpret_cast<SizeRequest>(dlsym(RTLD_DEFAULT, "gtk_widget_set_size_request"));
    static auto getPosition = reinterpret_cast<GetPosition>(dlsym(RTLD_DEFAULT, "gtk_window_get_position"));
    static auto move = reinterpret_cast<Move>(dlsym(RTLD_DEFAULT, "gtk_window_move"));
    void* window = box ? box->GetHandle() : nullptr;
    if (!window || !setTitle || !getSize || !request || !getPosition || !move)
        return;
    setTitle(window, title.utf8_str());
    // Title bars draw in a bold face of about the desktop's size; the
    // manager's buttons and the bar's ends take some room of their own.
    wxScreenDC dc;
    dc.SetFont(wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT).Bold());
    const int needed = dc.GetTextExtent(title).GetWidth() + box->FromDIP(bxTITLE_BAR_ROOM);
    int width = 0;
    int height = 0;
    getSize(window, &width, &height);
    // A message box is not resizable: only a request for more room widens it.
    if (width < needed)
    {
        // The box is already where it was placed, centred over its parent;
        // widened to the right alone it would no longer be.
        int x = 0;
        int y = 0;
        getPosition(window, &x, &y);
        request(window, needed, -1);
        move(window, x - (needed - width) / 2, y);
    }
#else
    (void)box;
    (void)title;
#endif
}
