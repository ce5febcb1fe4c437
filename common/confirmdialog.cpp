#include "common/confirmdialog.h"

#include "common/dialoglook.h"

#include <wx/button.h>
#include <wx/sizer.h>
#include <wx/statbmp.h>
#include <wx/stattext.h>

oxConfirmDialog::oxConfirmDialog(wxWindow* parent, const wxString& title, const wxString& message)
    : wxDialog(parent, wxID_ANY, title, wxDefaultPosition, wxDefaultSize,
               wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX | wxSTAY_ON_TOP, "dialog")
{
    oxApplyDialogColours(this);
    m_TopSizer = new wxBoxSizer(wxHORIZONTAL);
    m_TopSizer->Add(new wxStaticBitmap(this, wxID_ANY, oxDialogPicture(), wxDefaultPosition, wxDefaultSize, 0,
                                       "staticBitmap"),
                    0, wxALL, 15);
    m_TextSizer = new wxBoxSizer(wxVERTICAL);
    m_TextSizer->Add(new wxStaticText(this, wxID_ANY, message, wxDefaultPosition, wxDefaultSize, 0, "staticText"),
                     1, wxALL, 5);
    m_ButtonSizer = new wxBoxSizer(wxHORIZONTAL);
    m_TextSizer->Add(m_ButtonSizer, 0, wxALL, 5);
    m_TopSizer->Add(m_TextSizer, 1, wxEXPAND | wxALL, 5);
    // Owned by the dialog from the start, so a dialog never shown frees it.
    SetSizer(m_TopSizer);
    Bind(wxEVT_BUTTON, &oxConfirmDialog::OnButton, this, BUTTON_ID_BASE, BUTTON_ID_LAST);
    Bind(wxEVT_CHAR_HOOK, &oxConfirmDialog::OnCharHook, this);
}

void oxConfirmDialog::AddButton(const wxString& label, int index, bool isDefault)
{
    wxCHECK_RET(index >= 0 && index <= BUTTON_ID_LAST - BUTTON_ID_BASE, "button index out of range");
    auto* button = new wxButton(this, BUTTON_ID_BASE + index, label, wxDefaultPosition, wxDefaultSize, 0,
                                wxDefaultValidator, "button");
    m_ButtonSizer->Add(button, 0, wxLEFT, 5);
    if (isDefault)
    {
        button->SetDefault();
        button->SetFocus();
    }
}

int oxConfirmDialog::ShowModal()
{
    m_Result = -1;
    m_TopSizer->Fit(this);
    Centre();
    wxDialog::ShowModal();
    return m_Result;
}

void oxConfirmDialog::OnButton(wxCommandEvent& event)
{
    m_Result = event.GetId() - BUTTON_ID_BASE;
    if (IsModal())
        EndModal(wxID_OK);
}

void oxConfirmDialog::OnCharHook(wxKeyEvent& event)
{
    // The buttons are the caller's, none of them the toolkit's Cancel, so
    // the toolkit has nothing to press for Escape and the question would
    // stay open with its default button under the focus. Escape answers as
    // the close box does: no button.
    if (event.GetKeyCode() == WXK_ESCAPE && !event.HasAnyModifiers())
    {
        m_Result = -1;
        if (IsModal())
            EndModal(wxID_CANCEL);
        return;
    }
    event.Skip();
}
