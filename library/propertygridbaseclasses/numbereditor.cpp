#include "library/propertygridbaseclasses/numbereditor.h"

#include "library/propertygridbaseclasses/gtkstylesheet.h"

#include <wx/propgrid/propgrid.h>
#include <wx/spinbutt.h>

namespace
{
// The text of a number's editor keeps room for this many characters and
// its frame before the arrows are put beside it.
constexpr int LEAST_TEXT_CHARACTERS = 6;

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

// The width the arrows take beside the text, measured once.
int ArrowsWidth(wxPropertyGrid* grid)
{
    static int width = -1;
    if (width < 0)
    {
        auto* arrows = new wxSpinButton(grid->GetPanel(), wxID_ANY, wxDefaultPosition, wxDefaultSize, wxSP_VERTICAL);
        FitArrowsToRow(arrows);
        width = arrows->GetBestSize().GetWidth();
        arrows->Destroy();
    }
    return width;
}
} // namespace

wxString bxNumberEditor::GetName() const
{
    return "bxNumberEditor";
}

wxPGWindowList bxNumberEditor::CreateControls(wxPropertyGrid* grid, wxPGProperty* row, const wxPoint& pos,
                                              const wxSize& size) const
{
    // A cell too narrow for the arrows beside the least text gets the text
    // alone: made with the arrows, the text would be asked for a width
    // below nothing, which the toolkit refuses with a warning.
    if (size.GetWidth() - ArrowsWidth(grid) - 1 < LEAST_TEXT_CHARACTERS * grid->GetCharWidth())
        return wxPGTextCtrlEditor::CreateControls(grid, row, pos, size);
    wxPGWindowList controls = wxPGSpinCtrlEditor::CreateControls(grid, row, pos, size);
    wxWindow* text = controls.GetPrimary();
    wxWindow* arrows = controls.GetSecondary();
    // In a narrow value column the arrows would squeeze the text below what
    // the toolkit can lay out: the text takes the whole cell then, and the
    // number is typed (or stepped with the arrow keys) without them.
    if (text && arrows && text->GetSize().GetWidth() < LEAST_TEXT_CHARACTERS * text->GetCharWidth())
    {
        arrows->Destroy();
        text->SetSize(size.GetWidth(), -1);
        return wxPGWindowList(text);
    }
    FitArrowsToRow(arrows);
    return controls;
}

wxPGEditor* bxNumberEditor::Get()
{
    static wxPGEditor* editor = wxPropertyGrid::RegisterEditorClass(new bxNumberEditor());
    return editor;
}
