#ifndef OX_COMMON_SLIDERDIALOG_H
#define OX_COMMON_SLIDERDIALOG_H

#include "common/basedialog.h"

#include <wx/timer.h>

class wxSlider;
class wxStaticText;

// A slider that accepts its value by itself 2 seconds after the last move;
// there is no OK button. ShowModal gives wxID_OK only when the slider was
// moved: a dialog left untouched closes after 2 seconds with wxID_CANCEL,
// as does Escape, and the caller then changes nothing. Enter confirms the
// value shown at once.
class oxSliderDialog : public dxBaseDialog
{
public:
    static constexpr int SLIDER_ID = 6000;
    static constexpr int TIMER_ID = 6001;
    static constexpr int ACCEPT_MS = 2000;
    // Pixels per step of the slider's range, at the usual resolution.
    static constexpr int STEP_WIDTH = 5;

    oxSliderDialog() = default;
    ~oxSliderDialog() override;

    bool Create(wxWindow* parent, const wxString& label, int value, int minimum, int maximum);

    void OnSlider(wxCommandEvent& event);
    // Escape cancels and Enter confirms; the dialog has no buttons that
    // would do it.
    void OnCharHook(wxKeyEvent& event);
    // The acceptance step; the timer calls it 2 seconds after the last move.
    void OnTimer(wxTimerEvent& event);

    int GetValue() const;
    // Whether the slider was moved since the dialog was created.
    bool WasMoved() const { return m_Moved; }
    // Whether the operator confirmed the value with Enter.
    bool WasConfirmed() const { return m_Confirmed; }

    wxSlider* GetSlider() const { return m_Slider; }
    wxStaticText* GetValueLabel() const { return m_ValueLabel; }
    wxTimer& GetTimer() { return m_Timer; }

private:
    // Puts the value label above the thumb, held inside the dialog.
    void PlaceValueLabel();

    wxSlider* m_Slider = nullptr;
    wxStaticText* m_ValueLabel = nullptr;
    wxTimer m_Timer;
    bool m_Moved = false;
    bool m_Confirmed = false;

    wxDECLARE_EVENT_TABLE();
};

#endif
