#ifndef OX_COMMON_CONFIRMDIALOG_H
#define OX_COMMON_CONFIRMDIALOG_H

#include <wx/dialog.h>

class wxBoxSizer;

// A question whose buttons the caller adds; ShowModal returns the index of
// the button pressed, or -1 when the dialog was closed without one (the
// close box or Escape).
class oxConfirmDialog : public wxDialog
{
public:
    // Button ids are this plus the caller's index.
    static constexpr int BUTTON_ID_BASE = 5999;
    static constexpr int BUTTON_ID_LAST = 6099;

    oxConfirmDialog(wxWindow* parent, const wxString& title, const wxString& message);

    // Index 0 to 100. The default button takes the focus.
    void AddButton(const wxString& label, int index, bool isDefault = false);

    int ShowModal() override;
    int GetResult() const { return m_Result; }

protected:
    void OnButton(wxCommandEvent& event);
    void OnCharHook(wxKeyEvent& event);

    wxBoxSizer* m_TopSizer;
    wxBoxSizer* m_TextSizer;
    wxBoxSizer* m_ButtonSizer;
    int m_Result = -1;
};

#endif
