#ifndef OX_COMMON_LOADLASTSHOWDIALOG_H
#define OX_COMMON_LOADLASTSHOWDIALOG_H

#include <wx/dialog.h>
#include <wx/timer.h>

class wxGauge;

// The start-up question whether to reload the last file. Left alone it
// answers Yes by itself after 7 seconds; the gauge shows the time left.
class oxLoadLastShowDialog : public wxDialog
{
public:
    static constexpr int TIMER_ID = 6000;
    static constexpr int GAUGE_ID = 6001;
    static constexpr int COUNTDOWN_MS = 7000;
    static constexpr int TICK_MS = 50;

    oxLoadLastShowDialog(wxWindow* parent, wxWindowID id, const wxString& name);
    ~oxLoadLastShowDialog() override;

    // One tick of the countdown; the timer calls it every 50 ms.
    void OnTimer(wxTimerEvent& event);
    void OnYes(wxCommandEvent& event);
    void OnNo(wxCommandEvent& event);

    const wxString& GetShowName() const { return m_Name; }
    wxGauge* GetGauge() const { return m_Gauge; }
    wxTimer& GetTimer() { return m_Timer; }

private:
    // Modal: ends the run with wxID_YES or wxID_NO. Modeless: sets the
    // return code to wxYES or wxNO and hides.
    void Answer(bool yes);

    wxString m_Name;
    wxTimer m_Timer;
    wxGauge* m_Gauge;

    wxDECLARE_EVENT_TABLE();
};

#endif
