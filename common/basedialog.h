#ifndef OX_COMMON_BASEDIALOG_H
#define OX_COMMON_BASEDIALOG_H

#include <wx/dialog.h>

class wxBoxSizer;
class wxPanel;

// The base of the application's own dialogs: one inner panel in a vertical
// sizer. Subclasses put their controls into the panel.
class dxBaseDialog : public wxDialog
{
public:
    dxBaseDialog() = default;

    bool Create(wxWindow* parent, wxWindowID id, const wxString& title,
                const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize,
                long style = wxDEFAULT_DIALOG_STYLE, const wxString& name = wxDialogNameStr);

    // Makes the dialog's sizer the one holding the panel and fits to it.
    void FitToContents();

    wxPanel* GetPanel() const { return m_Panel; }

protected:
    wxPanel* m_Panel = nullptr;
    wxBoxSizer* m_MainSizer = nullptr;
};

#endif
