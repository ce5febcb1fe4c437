// The small dialogs: what each returns for each way of ending it, and the
// reload and slider timers, driven by calling their steps.
#include "common/basedialog.h"
#include "common/confirmdialog.h"
#include "common/loadlastshowdialog.h"
#include "common/sliderdialog.h"
#include "common/stringdialog.h"

#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/gauge.h>
#include <wx/panel.h>
#include <wx/slider.h>
#include <wx/statbmp.h>
#include <wx/textctrl.h>
#include <wx/timer.h>

#include <functional>

namespace
{

// Shows the dialog modally while 'drive' acts on it from inside the modal
// loop. A watchdog ends a run that the script fails to end, with a code no
// dialog uses, so a hang becomes a failure.
constexpr int WATCHDOG_CODE = 4242;

// Returns whatever ends the modal run. The watchdog is stopped before returning, so it cannot fire
// into a later run of the same dialog or outlive the reference its handler holds. When given,
// showModal replaces the plain ShowModal call, and an empty std::function selects ShowModal.
int RunDriven(wxDialog& dialog, std::function<void()> drive, std::function<int()> showModal = {})
{
    // CallAfter queues the script, so it runs only once ShowModal's loop handles pending events,
    // that is, while the dialog is already modal.
    dialog.CallAfter([drive]() { drive(); });
    wxTimer watchdog;
    watchdog.Bind(wxEVT_TIMER, [&dialog](wxTimerEvent&) {
        ADD_FAILURE() << "the script did not end the modal run";
        // The script may already have ended the run by the time the timer fires, so EndModal is
        // only called on a dialog that is still modal.
        if (dialog.IsModal())
            dialog.EndModal(WATCHDOG_CODE);
    });
    // The watchdog waits 10 s.
    watchdog.StartOnce(10000);
    const int result = showModal ? showModal() : dialog.ShowModal();
    watchdog.Stop();
    return result;
}

// Sends a button event through the button's own handler, so the dialog reacts as it would to a
// click. A missing window fails the test here rather than crashing on null.
void Click(wxWindow* button)
{
    ASSERT_NE(button, nullptr);
    wxCommandEvent event(wxEVT_BUTTON, button->GetId());
    event.SetEventObject(button);
    button->GetEventHandler()->ProcessEvent(event);
}

// Sends Escape as a wxEVT_CHAR_HOOK event to the dialog's handler, the key event the dialog sees
// before any child control.
void PressEscape(wxDialog& dialog)
{
    wxKeyEvent event(wxEVT_CHAR_HOOK);
    event.m_keyCode = WXK_ESCAPE;
    event.SetEventObject(&dialog);
    dialog.GetEventHandler()->ProcessEvent(event);
}

// ---------------------------------------------------------------------------
// Confirm dialog

struct ConfirmDialogTest : testing::Test
{
    // Indexes 0 to 2. The tests find these buttons by window id 5999 + index.
    ConfirmDialogTest()
    {
        dialog->AddButton("Send", 0, true);
        dialog->AddButton("Send all", 1);
        dialog->AddButton("Cancel", 2);
    }
    // Top-level windows are released with Destroy, not delete.
    ~ConfirmDialogTest() override { dialog->Destroy(); }

    oxConfirmDialog* dialog = new oxConfirmDialog(nullptr, "Send", "Send the configuration?");
};

TEST_F(ConfirmDialogTest, ButtonIdsFollowTheirIndexes)
{
    const char* labels[] = {"Send", "Send all", "Cancel"};
    for (int index = 0; index < 3; ++index)
    {
        // Index 0 gets id 5999, so index 2 gets 6001, which is checked again by id below.
        auto* button = dynamic_cast<wxButton*>(dialog->FindWindow(5999 + index));
        ASSERT_NE(button, nullptr) << index;
        EXPECT_EQ(button->GetLabel(), labels[index]);
    }
    auto* third = dialog->FindWindow(6001);
    ASSERT_NE(third, nullptr);
    EXPECT_EQ(third->GetLabel(), "Cancel");
}

// Both dialogs are made without a parent, and each is destroyed inside the loop once it has been
// checked.
TEST(SmallDialogLookTest, ConfirmAndReloadShowThePictureInGrey)
{
    wxDialog* dialogs[] = {new oxConfirmDialog(nullptr, "Send", "Send?"),
                           new oxLoadLastShowDialog(nullptr, wxID_ANY, "Gala.orv")};
    for (wxDialog* dialog : dialogs)
    {
        SCOPED_TRACE(dialog->GetClassInfo()->GetClassName());
        EXPECT_EQ(dialog->GetBackgroundColour(), wxColour(150, 150, 150));
        EXPECT_EQ(dialog->GetForegroundColour(), wxColour(30, 30, 30));
        auto* picture = dynamic_cast<wxStaticBitmap*>(wxWindow::FindWindowByName("staticBitmap", dialog));
        ASSERT_NE(picture, nullptr);
        EXPECT_EQ(picture->GetBitmap().GetSize(), wxSize(64, 64));
        dialog->Destroy();
    }
}

// Running 2, 0, 1 in turn shows each result is the button just pressed, not a code left over from
// the run before. Clicking id 6000, for example, returns 1.
TEST_F(ConfirmDialogTest, ReturnsTheIndexOfThePressedButton)
{
    // Run the same dialog repeatedly: each run reports its own button.
    for (int index : {2, 0, 1})
    {
        SCOPED_TRACE(index);
        const int result = RunDriven(*dialog, [this, index] { Click(dialog->FindWindow(5999 + index)); });
        EXPECT_EQ(result, index);
    }
}

// There is a single case. The first run ends with "Send all" (id 6000, result 1), so a close that
// simply reused the stored code would give 1 instead of -1.
TEST_F(ConfirmDialogTest, ClosingWithoutAButtonReturnsMinusOne)
{
    const struct
    {
        const char* how;
        std::function<void(oxConfirmDialog&)> close;
    } cases[] = {
        {"close box", [](oxConfirmDialog& d) { d.Close(); }},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.how);
        // A button pressed in an earlier run must not leak into this one.
        ASSERT_EQ(RunDriven(*dialog, [this] { Click(dialog->FindWindow(6000)); }), 1);
        EXPECT_EQ(RunDriven(*dialog, [this, &c] { c.close(*dialog); }), -1);
    }
}

// ---------------------------------------------------------------------------
// Reload-last-show dialog

struct LoadLastShowTest : testing::Test
{
    ~LoadLastShowTest() override { dialog->Destroy(); }

    // Calls OnTimer directly with an event built from the dialog's own timer, so each tick costs
    // no real 50 ms. Ticks go through even when that timer is stopped.
    void Tick(int times)
    {
        for (int i = 0; i < times; ++i)
        {
            wxTimerEvent event(dialog->GetTimer());
            dialog->OnTimer(event);
        }
    }

    oxLoadLastShowDialog* dialog = new oxLoadLastShowDialog(nullptr, wxID_ANY, "Gala.orv");
};

TEST_F(LoadLastShowTest, StartsFullWithTheNameAsTitleAndItsTimerRunning)
{
    EXPECT_EQ(dialog->GetTitle(), "Gala.orv");
    // The gauge starts full at 7000. At 50 per tick, it takes 7000 / 50 = 140 ticks to reach zero.
    EXPECT_EQ(dialog->GetGauge()->GetRange(), 7000);
    EXPECT_EQ(dialog->GetGauge()->GetValue(), 7000);
    EXPECT_EQ(dialog->GetGauge()->GetId(), 6001);
    EXPECT_TRUE(dialog->GetTimer().IsRunning());
    EXPECT_EQ(dialog->GetTimer().GetInterval(), 50);
    EXPECT_EQ(dialog->GetTimer().GetId(), 6000);
    EXPECT_EQ(dialog->GetReturnCode(), 0);
}

// Worked numbers: one tick leaves 6950, and 139 ticks leave 50 with no answer yet. The 140th tick
// reaches 0, sets wxYES, hides the dialog and stops its timer.
TEST_F(LoadLastShowTest, CountdownAnswersYesOnTheHundredAndFortiethTick)
{
    dialog->Show();
    Tick(1);
    EXPECT_EQ(dialog->GetGauge()->GetValue(), 6950);
    Tick(138);
    EXPECT_EQ(dialog->GetGauge()->GetValue(), 50);
    EXPECT_EQ(dialog->GetReturnCode(), 0) << "answered before the 140th tick";
    EXPECT_TRUE(dialog->IsShown());

    Tick(1);
    EXPECT_EQ(dialog->GetReturnCode(), wxYES);
    EXPECT_FALSE(dialog->IsShown());
    EXPECT_FALSE(dialog->GetTimer().IsRunning());
}

TEST_F(LoadLastShowTest, ModalCountdownEndsTheRunWithYes)
{
    // All 140 ticks run inside the modal loop, so the countdown itself ends the run.
    const int result = RunDriven(*dialog, [this] { Tick(140); });
    EXPECT_EQ(result, wxID_YES);
    EXPECT_EQ(result, 5103);
}

TEST_F(LoadLastShowTest, ButtonsAnswerAtOnce)
{
    const struct
    {
        int button;
        int modal;    // what ShowModal returns
        int modeless; // the return code when shown without a modal run
    } cases[] = {{wxID_YES, 5103, wxYES}, {wxID_NO, 5104, wxNO}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.button);
        EXPECT_EQ(RunDriven(*dialog, [this, &c] { Click(dialog->FindWindow(c.button)); }), c.modal);

        // The code is reset to 0 so the modeless check cannot pass on the code left by the modal
        // run just before.
        dialog->SetReturnCode(0);
        dialog->Show();
        Click(dialog->FindWindow(c.button));
        EXPECT_EQ(dialog->GetReturnCode(), c.modeless);
        EXPECT_FALSE(dialog->IsShown());
    }
}

// Ticks reach OnTimer even after the timer stops. The dialog itself must therefore ignore them
// once No is answered: 200 further ticks, well past the 140 that would answer Yes, leave wxNO.
TEST_F(LoadLastShowTest, NoIsNotOverturnedByTheCountdown)
{
    dialog->Show();
    Tick(10);
    Click(dialog->FindWindow(wxID_NO));
    EXPECT_FALSE(dialog->GetTimer().IsRunning());
    Tick(200);
    EXPECT_EQ(dialog->GetReturnCode(), wxNO);
}

// ---------------------------------------------------------------------------
// Slider dialog

struct SliderDialogTest : testing::Test
{
    ~SliderDialogTest() override { dialog->Destroy(); }

    // Sets the value and then sends wxEVT_SLIDER itself, so the dialog's slider handler runs just
    // as it does for a user's move.
    void Move(int value)
    {
        dialog->GetSlider()->SetValue(value);
        wxCommandEvent event(wxEVT_SLIDER, dialog->GetSlider()->GetId());
        event.SetInt(value);
        event.SetEventObject(dialog->GetSlider());
        dialog->GetSlider()->GetEventHandler()->ProcessEvent(event);
    }
    // Stands in for the 2 s timer expiring, without waiting for it.
    void TimerStep()
    {
        wxTimerEvent event(dialog->GetTimer());
        dialog->OnTimer(event);
    }

    // Only default-constructed here. Each test that uses it calls Create with its own range.
    oxSliderDialog* dialog = new oxSliderDialog;
};

// Worked numbers: -31 in -30..6 starts at -30, and 7 starts at 6. In-range values such as -12 are
// kept.
TEST_F(SliderDialogTest, StartsAtTheValueKeptWithinTheRange)
{
    const struct
    {
        int value, minimum, maximum, start;
    } cases[] = {
        {-5, 0, 100, 0},   // below the minimum: the minimum
        {40, 0, 100, 40},  //
        {-12, -30, 6, -12}, // negative ranges (volumes in dB)
        {-31, -30, 6, -30},
        {7, -30, 6, 6}, // above the maximum: the maximum
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.value);
        // Each case needs its own dialog because Create is called with a different range.
        auto* d = new oxSliderDialog;
        ASSERT_TRUE(d->Create(nullptr, "Volume", c.value, c.minimum, c.maximum));
        EXPECT_EQ(d->GetSlider()->GetValue(), c.start);
        EXPECT_EQ(d->GetSlider()->GetMin(), c.minimum);
        EXPECT_EQ(d->GetSlider()->GetMax(), c.maximum);
        EXPECT_EQ(d->GetValue(), c.start);
        d->Destroy();
    }
}

TEST_F(SliderDialogTest, ControlsSitInTheGreyInnerPanel)
{
    ASSERT_TRUE(dialog->Create(nullptr, "Volume", 3, 0, 10));
    EXPECT_EQ(dialog->GetTitle(), "Volume");
    EXPECT_EQ(dialog->GetSlider()->GetParent(), dialog->GetPanel());
    EXPECT_EQ(dialog->GetSlider()->GetId(), 6000);
    EXPECT_EQ(dialog->GetPanel()->GetName(), "panel");
    EXPECT_EQ(dialog->GetPanel()->GetBackgroundColour(), wxColour(150, 150, 150));
    EXPECT_EQ(dialog->GetPanel()->GetForegroundColour(), wxColour(30, 30, 30));
}

TEST_F(SliderDialogTest, EveryMoveRestartsTheTwoSecondTimer)
{
    ASSERT_TRUE(dialog->Create(nullptr, "Volume", 3, 0, 10));
    EXPECT_TRUE(dialog->GetTimer().IsRunning());
    EXPECT_EQ(dialog->GetTimer().GetInterval(), 2000);
    // The timer's id is 6001, while the slider's is 6000, as checked elsewhere.
    EXPECT_EQ(dialog->GetTimer().GetId(), 6001);

    // Stopped from outside, the next move must start it again for 2 s.
    dialog->GetTimer().Stop();
    Move(5);
    EXPECT_TRUE(dialog->GetTimer().IsRunning());
    EXPECT_EQ(dialog->GetTimer().GetInterval(), 2000);
}

// Moving 8 then back to the start value 3 still gives wxID_OK. Any move event counts as moved, not
// only a change from the start.
TEST_F(SliderDialogTest, TimerAcceptsAMovedSliderOnly)
{
    const struct
    {
        const char* what;
        std::vector<int> moves;
        int result;
    } cases[] = {
        {"moved once", {7}, wxID_OK},
        {"moved several times", {1, 9, 4}, wxID_OK},
        {"moved back to where it started", {8, 3}, wxID_OK},
        {"never moved", {}, wxID_CANCEL},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        auto* d = new oxSliderDialog;
        ASSERT_TRUE(d->Create(nullptr, "Volume", 3, 0, 10));
        // Move and TimerStep act on the fixture's dialog, so this case's dialog is swapped in.
        // Swapping back afterwards hands the fixture's own dialog to its destructor again and lets
        // d be destroyed here.
        std::swap(d, dialog);
        const int result = RunDriven(*dialog, [this, &c] {
            for (int v : c.moves)
                Move(v);
            TimerStep();
        });
        EXPECT_EQ(result, c.result);
        EXPECT_EQ(dialog->WasMoved(), !c.moves.empty());
        if (!c.moves.empty())
        {
            // The accepted value is the last move, for example 4 after 1, 9, 4.
            EXPECT_EQ(dialog->GetValue(), c.moves.back());
        }
        std::swap(d, dialog);
        d->Destroy();
    }
}

TEST_F(SliderDialogTest, EscapeCancelsEvenAfterAMove)
{
    ASSERT_TRUE(dialog->Create(nullptr, "Volume", 3, 0, 10));
    // Escape gives wxID_CANCEL even though a move already made the timer path accept.
    EXPECT_EQ(RunDriven(*dialog, [this] {
                  Move(6);
                  PressEscape(*dialog);
              }),
              wxID_CANCEL);
}

// ---------------------------------------------------------------------------
// String dialog

TEST(StringDialogTest, EnterSendsAndEscapeOrCancelDoNot)
{
    const struct
    {
        const char* what;
        wxString typed;
        std::function<void(oxStringDialog&)> end;
        int result;
    } cases[] = {
        {"enter", "Hello stage", [](oxStringDialog& d) { d.GetTextCtrl()->SetValue("Hello stage"); }, wxID_OK},
        {"enter with nothing typed", "", nullptr, wxID_OK},
        {"escape", "", [](oxStringDialog& d) { PressEscape(d); }, wxID_CANCEL},
        {"cancel button", "", [](oxStringDialog& d) { Click(d.FindWindow(wxID_CANCEL)); }, wxID_CANCEL},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        auto* dialog = new oxStringDialog(nullptr, wxID_ANY, "Send Text Message", "Message", "", wxNO_BORDER);
        EXPECT_EQ(dialog->GetTextCtrl()->GetName(), "text");
        // Every case expecting wxID_OK ends with Enter. "enter with nothing typed" has no end
        // action, so Enter alone must return OK with an empty value. Cancel cases end through
        // their own action only.
        const bool pressEnter = c.result == wxID_OK;
        const int result = RunDriven(*dialog, [dialog, &c, pressEnter] {
            if (c.end)
                c.end(*dialog);
            if (pressEnter)
            {
                // Enter is simulated as wxEVT_TEXT_ENTER on the text control's handler.
                wxCommandEvent event(wxEVT_TEXT_ENTER, dialog->GetTextCtrl()->GetId());
                event.SetEventObject(dialog->GetTextCtrl());
                dialog->GetTextCtrl()->GetEventHandler()->ProcessEvent(event);
            }
        });
        EXPECT_EQ(result, c.result);
        // The value is compared only on OK, since cancelled runs send nothing.
        if (result == wxID_OK)
        {
            EXPECT_EQ(dialog->GetValue(), c.typed);
        }
        dialog->Destroy();
    }
}

} // namespace
