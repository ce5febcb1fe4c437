#include "library/propertygridbaseclasses/numbereditor.h"

#include "library/propertygridbaseclasses/gtkstylesheet.h"

#include <wx/propgrid/propgrid.h>

namespace
{
// The arrows keep no least height of the theme's: the row's font and the
// arrow pictures decide.
void FitArrowsToRow(wxWindow* arrows)
{
    if (!arrows || !arrows->GetHandle())
        return;
    // The rules reach the spin button's own parts, each with a style
    // context of its own: the sheet goes on the widget, whose parts are
    // style nodes of that context.
    bxAddGtkStyleSheet(arrows->GetHandle(), "spinbutton, spinbutton entry, spinbutton button "
                                            "{ min-height: 0; padding-top: 0; padding-bottom: 0; "
                                            "margin-top: 0; margin-bottom: 0; border-top-width: 0; "
                                            "border-bottom-width: 0; transition: none; }");
}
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
