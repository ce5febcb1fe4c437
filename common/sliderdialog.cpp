#include "common/sliderdialog.h"

#include "common/dialoglook.h"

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
    // The value is shown by the dialog in its dark text: the theme draws a
    // slider's own value dimmed, unreadable on the grey panel, whatever
    // text colour the slider is given.
    // It stands above the thumb and moves with it; the sizer only keeps a
    // row of its height free, PlaceValueLabel places it.
    m_ValueLabel = new wxStaticText(m_Panel, wxID_ANY, wxString::Format("%d", start), wxDefaultPosition,
                                    wxDefaultSize, wxALIGN_CENTRE_HORIZONTAL | wxST_NO_AUTORESIZE, "staticText");
    m_ValueLabel->SetForegroundColour(oxDialogTextColour());
    wxSize labelSize = m_ValueLabel->GetTextExtent(wxString::Format("%d", minimum));
    labelSize.IncTo(m_ValueLabel->GetTextExtent(wxString::Format("%d", maximum)));
    labelSize.IncBy(FromDIP(4), 0);
    labelSize.IncTo(m_ValueLabel->GetBestSize());
    m_ValueLabel->SetSize(labelSize);
    sizer->Add(0, labelSize.GetHeight(), 0, wxLEFT | wxRIGHT, 5);
    m_Slider = new wxSlider(m_Panel, SLIDER_ID, start, minimum, maximum, wxDefaultPosition, wxDefaultSize,
                            wxSL_HORIZONTAL | wxSL_MIN_MAX_LABELS, wxDefaultValidator, "slider");
    // Wide enough that a drag can land on every step: the theme's own width
    // gives about one pixel per dB.
    m_Slider->SetMinSize(wxSize(FromDIP(STEP_WIDTH * (maximum - minimum + 1)), -1));
    // The scale's end labels sit at the slider's own ends: a border keeps
    // them off the edges of the borderless dialog.
    sizer->Add(m_Slider, 0, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, FromDIP(8));
    m_Panel->SetSizer(sizer);
    sizer->Fit(m_Panel);
    FitToContents();
    m_Panel->Bind(wxEVT_SIZE, [this](wxSizeEvent& event) {
        event.Skip();
        CallAfter([this] { PlaceValueLabel(); });
    });
    PlaceValueLabel();

    // The arrow keys move the slider only while it has the focus.
    m_Slider->SetFocus();

    m_Moved = false;
    m_Confirmed = false;
    m_Timer.SetOwner(this, TIMER_ID);
    m_Timer.Start(ACCEPT_MS);
    return true;
}

void oxSliderDialog::OnSlider(wxCommandEvent&)
{
    m_ValueLabel->SetLabel(wxString::Format("%d", m_Slider->GetValue()));
    PlaceValueLabel();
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
    int answer;
    switch (event.GetKeyCode())
    {
    case WXK_ESCAPE:
        answer = wxID_CANCEL;
        break;
    case WXK_RETURN:
    case WXK_NUMPAD_ENTER:
        // Enter confirms the value shown, moved or not, without the wait.
        m_Confirmed = true;
        answer = wxID_OK;
        break;
    default:
        event.Skip();
        return;
    }
    m_Timer.Stop();
    if (IsModal())
        EndModal(answer);
    else
        SetReturnCode(answer);
}

void oxSliderDialog::PlaceValueLabel()
{
    if (!m_ValueLabel || !m_Slider)
        return;
    const int range = m_Slider->GetMax() - m_Slider->GetMin();
    const wxRect slider = m_Slider->GetRect();
    // The thumb travels over the slider's width less the thumb itself; the
    // label's height is a fair stand-in for the thumb's width.
    const int labelWidth = m_ValueLabel->GetSize().GetWidth();
    const int travel = std::max(0, slider.GetWidth() - m_ValueLabel->GetSize().GetHeight());
    const int thumb = slider.GetLeft() + (slider.GetWidth() - travel) / 2 +
                      (range > 0 ? travel * (m_Slider->GetValue() - m_Slider->GetMin()) / range : travel / 2);
    // Held inside the dialog: at either end of the scale the label would
    // otherwise stick out of it and lose a sign or a digit.
    const int right = m_Panel->GetClientSize().GetWidth() - labelWidth;
    const int x = std::max(0, std::min(thumb - labelWidth / 2, right));
    m_ValueLabel->Move(x, slider.GetTop() - m_ValueLabel->GetSize().GetHeight());
}

int oxSliderDialog::GetValue() const
{
    return m_Slider ? m_Slider->GetValue() : 0;
}
