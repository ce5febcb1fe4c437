#include "common/loadlastshowdialog.h"

#include "common/dialoglook.h"

#include <wx/button.h>
#include <wx/gauge.h>
#include <wx/intl.h>
#include <wx/sizer.h>
#include <wx/statbmp.h>
#include <wx/stattext.h>

// clang-format off
wxBEGIN_EVENT_TABLE(oxLoadLastShowDialog, wxDialog)
    EVT_TIMER(oxLoadLastShowDialog::TIMER_ID, oxLoadLastShowDialog::OnTimer)
    EVT_BUTTON(wxID_YES, oxLoadLastShowDialog::OnYes)
    EVT_BUTTON(wxID_NO, oxLoadLastShowDialog::OnNo)
wxEND_EVENT_TABLE()
// clang-format on

oxLoadLastShowDialog::oxLoadLastShowDialog(wxWindow* parent, wxWindowID id, const wxString& name)
    : wxDialog(parent, id, name, wxDefaultPosition, wxDefaultSize, wxDEFAULT_DIALOG_STYLE | wxSTAY_ON_TOP,
               "dialog"),
      m_Name(name), m_Timer(this, TIMER_ID)
{
    oxApplyDialogColours(this);
    auto* topSizer = new wxBoxSizer(wxHORIZONTAL);
    topSizer->Add(new wxStaticBitmap(this, wxID_ANY, oxDialogPicture(), wxDefaultPosition, wxDefaultSize, 0,
                                     "staticBitmap"),
                  0, wxALL, 15);
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(new wxStaticText(this, wxID_ANY, _("Load '") + name + "'?"), 0, wxALL, 5);
    m_Gauge = new wxGauge(this, GAUGE_ID, COUNTDOWN_MS, wxDefaultPosition, wxSize(400, 20), wxGA_HORIZONTAL,
                          wxDefaultValidator, "gauge");
    m_Gauge->SetValue(COUNTDOWN_MS);
    sizer->Add(m_Gauge, 0, wxEXPAND | wxALL, 5);
    sizer->Add(CreateButtonSizer(wxYES_NO), 0, wxALL, 5);
    // Without a Cancel button the toolkit gives Escape nothing to press, and
    // the countdown would then load the show the operator turned away from.
    SetEscapeId(wxID_NO);
    topSizer->Add(sizer, 0, wxALL, 5);
    SetSizer(topSizer);
    topSizer->Fit(this);
    SetReturnCode(0);
    Centre();
    m_Timer.Start(TICK_MS);
}

oxLoadLastShowDialog::~oxLoadLastShowDialog()
{
    m_Timer.Stop();
}

void oxLoadLastShowDialog::OnTimer(wxTimerEvent&)
{
    // A tick still queued after an answer counts for nothing.
    if (!m_Timer.IsRunning())
        return;
    int interval = m_Timer.GetInterval();
    if (interval <= 0)
        interval = TICK_MS;
    const int remaining = m_Gauge->GetValue() - interval;
    if (remaining > 0)
    {
        m_Gauge->SetValue(remaining);
        return;
    }
    Answer(true);
}

void oxLoadLastShowDialog::OnYes(wxCommandEvent&)
{
    Answer(true);
}

void oxLoadLastShowDialog::OnNo(wxCommandEvent&)
{
    Answer(false);
}

void oxLoadLastShowDialog::Answer(bool yes)
{
    // Once answered the countdown must not answer again: a No followed by
    // the countdown running out would otherwise turn into a Yes.
    m_Timer.Stop();
    if (IsModal())
    {
        EndModal(yes ? wxID_YES : wxID_NO);
        return;
    }
    SetReturnCode(yes ? wxYES : wxNO);
    Hide();
}
