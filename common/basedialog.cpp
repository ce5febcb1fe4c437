/*
 * Builds the inner panel and its vertical sizer in Create, but attaches the sizer to the dialog
 * only in FitToContents, which subclasses call once the panel holds their controls.
 */
#include "common/basedialog.h"

#include "common/dialoglook.h"

#include <wx/panel.h>
#include <wx/sizer.h>

bool dxBaseDialog::Create(wxWindow* parent, wxWindowID id, const wxString& title, const wxPoint& pos,
                          const wxSize& size, long style, const wxString& name)
{
    if (!wxDialog::Create(parent, id, title, pos, size, style, name))
        return false;
    m_Panel = new wxPanel(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL | wxNO_BORDER,
                          "panel");
    m_MainSizer = new wxBoxSizer(wxVERTICAL);
    m_MainSizer->Add(m_Panel, 1, wxEXPAND, 0);
    oxApplyDialogColours(m_Panel);
    return true;
}

void dxBaseDialog::FitToContents()
{
    // Stays null when Create was never called or failed, so the call then does nothing.
    if (!m_MainSizer)
        return;
    SetSizer(m_MainSizer);
    m_MainSizer->SetSizeHints(this);
    m_MainSizer->Fit(this);
}
