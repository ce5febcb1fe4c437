#include "common/sliderdialog.h"

#include <wx/intl.h>
#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/slider.h>
#include <wx/stattext.h>

#include <algorithm>

// clang-format off
wxBEGIN_EVENT_TABLE(oxSliderDialog, dxBaseDialog)
    EVT_SLIDER(oxSliderDialog::SLIDER_ID, oxSliderDialog::OnSlider)
    EVT_TIMER(oxSliderDialog::TIMER_ID, oxSliderDialog::OnTimer)
    EVT_CHAR_HOOK(oxSliderDialog::OnCharHook)
wxEND_EVENT_TABLE()
// clang-format on

oxSliderDialog::~oxSliderDialog()
{
    m_Timer.Stop();
}

bool oxSliderDialog::Create(wxWindow* parent, const wxString& label, int value, int minimum, int maximum)
{
    if (!dxBaseDialog::Create(parent, wxID_ANY, label, wxDefaultPosition, wxDefaultSize, wxNO_BORDER,
                              _("dialogBox")))
        return false;
    if (maximum < minimum)
        std::swap(minimum, maximum);
    // A caller with no single value to offer (a mixed row) passes one below
    // the range; the slider then starts at its minimum.
    const int start = std::min(std::max(value, minimum), maximum);

    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(new wxStaticText(m_Panel, wxID_ANY, label, wxDefaultPosition, wxDefaultSize, 0, "staticText"), 0,
               wxALL, 5);
    m_Slider = new wxSlider(m_Panel, SLIDER_ID, start, minimum, maximum, wxDefaultPosition, wxDefaultSize,
                            wxSL_HORIZONTAL | wxSL_LABELS, wxDefaultValidator, "slider");
    sizer->Add(m_Slider, 0, wxEXPAND, 0);
    m_Panel->SetSizer(sizer);
    sizer->Fit(m_Panel);
    FitToContents();

    m_Moved = false;
    m_Timer.SetOwner(this, TIMER_ID);
    m_Timer.Start(ACCEPT_MS);
    return true;
}

void oxSliderDialog::OnSlider(wxCommandEvent&)
{
    m_Moved = true;
    m_Timer.Start(ACCEPT_MS);
}

void oxSliderDialog::OnTimer(wxTimerEvent&)
{
    m_Timer.Stop();
    // Untouched, the dialog holds a value nobody chose (for a mixed row, one
    // owner's level): closing then must not confirm it.
    const int answer = m_Moved ? wxID_OK : wxID_CANCEL;
    if (IsModal())
        EndModal(answer);
    else
        SetReturnCode(answer);
}

void oxSliderDialog::OnCharHook(wxKeyEvent& event)
{
    if (event.GetKeyCode() != WXK_ESCAPE)
    {
        event.Skip();
        return;
    }
    m_Timer.Stop();
    if (IsModal())
        EndModal(wxID_CANCEL);
    else
        SetReturnCode(wxID_CANCEL);
}

int oxSliderDialog::GetValue() const
{
    return m_Slider ? m_Slider->GetValue() : 0;
}
