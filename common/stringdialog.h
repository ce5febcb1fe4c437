#ifndef OX_COMMON_STRINGDIALOG_H
#define OX_COMMON_STRINGDIALOG_H

#include <wx/dialog.h>

class wxTextCtrl;

// A one-line text entry: Enter ends it with wxID_OK (also when the text is
// empty; callers then send nothing), Cancel or Escape with wxID_CANCEL.
class oxStringDialog : public wxDialog
{
public:
    // The second text is accepted for the callers' sake and not shown.
    oxStringDialog(wxWindow* parent, wxWindowID id, const wxString& title, const wxString& caption,
                   const wxString& initialText = wxString(), long style = wxDEFAULT_DIALOG_STYLE);

    wxString GetValue() const;
    wxTextCtrl* GetTextCtrl() const { return m_Text; }

protected:
    void OnTextEnter(wxCommandEvent& event);

private:
    wxTextCtrl* m_Text;
};

#endif
