/*
 * Lays out a text field with a Cancel button beside it and a hint below, and turns Enter in the
 * field into wxID_OK; the caller reads the typed text with GetValue after ShowModal returns.
 */
#include "common/stringdialog.h"

#include <wx/button.h>
#include <wx/intl.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

oxStringDialog::oxStringDialog(wxWindow* parent, wxWindowID id, const wxString& title, const wxString&,
                               const wxString& initialText, long style)
    : wxDialog(parent, id, title, wxDefaultPosition, wxDefaultSize, style, "dialog")
{
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    // wxTE_PROCESS_ENTER makes Enter in the field raise the wxEVT_TEXT_ENTER event that is bound
    // at the end of the constructor.
    m_Text = new wxTextCtrl(this, wxID_ANY, initialText, wxDefaultPosition, wxSize(300, 20), wxTE_PROCESS_ENTER,
                            wxDefaultValidator, "text");
    row->Add(m_Text, 0, wxALL, 5);
    row->Add(CreateButtonSizer(wxCANCEL), 0, wxALIGN_CENTER_VERTICAL);
    sizer->Add(row, 0, wxALL, 5);
    sizer->Add(new wxStaticText(this, wxID_ANY, _("Press [enter] to send and [esc] to cancel")), 0, wxALL, 5);
    SetSizer(sizer);
    sizer->Fit(this);
    Centre();
    m_Text->SetFocus();
    Bind(wxEVT_TEXT_ENTER, &oxStringDialog::OnTextEnter, this);
}

wxString oxStringDialog::GetValue() const
{
    return m_Text->GetValue();
}

void oxStringDialog::OnTextEnter(wxCommandEvent&)
{
    // A dialog shown without ShowModal only gets the return code recorded, so the caller decides
    // when to close it.
    if (IsModal())
        EndModal(wxID_OK);
    else
        SetReturnCode(wxID_OK);
}
