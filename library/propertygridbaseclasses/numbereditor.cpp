#include "library/propertygridbaseclasses/numbereditor.h"

#include <wx/propgrid/propgrid.h>

#if defined(__WXGTK3__)
#include <dlfcn.h>
#endif

namespace
{
#if defined(__WXGTK3__)
// The arrows keep no least height of the theme's: the row's font and the
// arrow pictures decide. The few GTK calls are looked up at run time from
// the toolkit already loaded, so the build needs no GTK headers; where one
// is missing the theme's sizes stay.
void FitArrowsToRow(wxWindow* arrows)
{
    using NewProvider = void* (*)();
    using LoadData = int (*)(void*, const char*, long, void**);
    using StyleContext = void* (*)(void*);
    using AddProvider = void (*)(void*, void*, unsigned);
    using Unref = void (*)(void*);
    auto newProvider = reinterpret_cast<NewProvider>(dlsym(RTLD_DEFAULT, "gtk_css_provider_new"));
    auto loadData = reinterpret_cast<LoadData>(dlsym(RTLD_DEFAULT, "gtk_css_provider_load_from_data"));
    auto styleContext = reinterpret_cast<StyleContext>(dlsym(RTLD_DEFAULT, "gtk_widget_get_style_context"));
    auto addProvider = reinterpret_cast<AddProvider>(dlsym(RTLD_DEFAULT, "gtk_style_context_add_provider"));
    auto unref = reinterpret_cast<Unref>(dlsym(RTLD_DEFAULT, "g_object_unref"));
    if (!arrows || !arrows->GetHandle() || !newProvider || !loadData || !styleContext || !addProvider || !unref)
        return;
    static const char css[] = "spinbutton, spinbutton entry, spinbutton button "
                              "{ min-height: 0; padding-top: 0; padding-bottom: 0; "
                              "margin-top: 0; margin-bottom: 0; border-top-width: 0; border-bottom-width: 0; "
                              "transition: none; }";
    // The rules reach the spin button's own parts, each with a style
    // context of its own: the provider goes on the widget, whose parts
    // are style nodes of that context.
    void* provider = newProvider();
    if (!provider)
        return;
    if (loadData(provider, css, -1, nullptr))
    {
        constexpr unsigned kApplicationPriority = 600; // GTK_STYLE_PROVIDER_PRIORITY_APPLICATION
        addProvider(styleContext(arrows->GetHandle()), provider, kApplicationPriority);
    }
    unref(provider);
}
#else
void FitArrowsToRow(wxWindow*)
{
}
#endif
} // namespace

wxString bxNumberEditor::GetName() const
{
    return "bxNumberEditor";
}

wxPGWindowList bxNumberEditor::CreateControls(wxPropertyGrid* grid, wxPGProperty* row, const wxPoint& pos,
                                              const wxSize& size) const
{
    wxPGWindowList controls = wxPGSpinCtrlEditor::CreateControls(grid, row, pos, size);
    FitArrowsToRow(controls.GetSecondary());
    return controls;
}

wxPGEditor* bxNumberEditor::Get()
{
    static wxPGEditor* editor = wxPropertyGrid::RegisterEditorClass(new bxNumberEditor());
    return editor;
}
