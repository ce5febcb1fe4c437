#ifndef BX_PROPERTYGRIDBASECLASSES_NUMBEREDITOR_H
#define BX_PROPERTYGRIDBASECLASSES_NUMBEREDITOR_H

#include <wx/propgrid/advprops.h>

// The in-place editor of a number row: the text with its up and down
// arrows, the arrows made to fit the row. The toolkit's theme on GTK gives
// its arrow buttons a least height taller than a grid row at any common
// font, so a row's editor would squeeze them below what the toolkit can
// draw (it says so on standard error at every layout); here they take only
// what the row's font and their pictures need.
class bxNumberEditor : public wxPGSpinCtrlEditor
{
public:
    wxString GetName() const override;
    wxPGWindowList CreateControls(wxPropertyGrid* grid, wxPGProperty* row, const wxPoint& pos,
                                  const wxSize& size) const override;

    // The editor registered with the grid, made once.
    static wxPGEditor* Get();
};

#endif
