// The volume slider of a device's channel table, driven as an operator
// drives it: a real right click opens it on the Volume cell, real arrow keys
// and a real drag move it, a real Enter confirms, and the cell then shows
// the level that was set. Runs alone: another window would take the input.
#include "common/channeltabledialogs.h"
#include "common/dialoglook.h"
#include "common/orvaneobjects/orvanebinary.h"
#include "common/settingspanel/channelpanel.h"
#include "common/settingspanel/devicechannellist.h"
#include "common/settingspanel/settingspanel.h"
#include "common/sliderdialog.h"
#include "library/object/pool.h"
#include "tests/common/orvaneobjects/globalpools.h"
#include "tests/support/screenimage.h"

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/evtloop.h>
#include <wx/frame.h>
#include <wx/slider.h>
#include <wx/stattext.h>
#include <wx/stopwatch.h>
#include <wx/uiaction.h>
#include <wx/utils.h>

#include <cstdlib>
#include <functional>

namespace
{

// Runs a nested event loop until the condition holds or the time is up. A
// nested loop rather than a yield: the slider's modal loop runs inside the
// click's handling, where a second yield would return at once.
bool RunLoopUntil(const std::function<bool()>& condition, int milliseconds)
{
    wxGUIEventLoop loop;
    wxStopWatch watch;
    bool met = condition();
    wxTimer poll;
    poll.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
        met = condition();
        if ((met || watch.Time() > milliseconds) && loop.IsRunning())
            loop.Exit();
    });
    if (!met)
    {
        poll.Start(10);
        loop.Run();
        poll.Stop();
    }
    return met;
}

void RunLoopFor(int milliseconds)
{
    RunLoopUntil([] { return false; }, milliseconds);
}

class FakeDevice : public bxObjectWithProperties
{
public:
    FakeDevice() { oxCreateChannels(channels, 1, 0); }
    ~FakeDevice() override { oxDeleteChannels(channels); }
    oxOrvaneChannel* Channel(int number) { return oxGetChannel(channels, number - 1); }
    oxChannelPool channels;
};

constexpr int kVolumeColumn = 6;

using bxtest::ScreenImage;

// The screen row of a slider's trough: the row in which most pixels differ
// from the background of its left top corner, as the trough runs across
// the whole slider and the texts do not (the font and the labels move it).
int TroughRow(wxSlider* slider)
{
    const wxRect area(slider->GetScreenPosition(), slider->GetSize());
    const wxImage image = ScreenImage(area);
    const wxColour back(image.GetRed(0, 0), image.GetGreen(0, 0), image.GetBlue(0, 0));
    int best = area.GetHeight() / 2;
    int bestCount = 0;
    for (int y = 0; y < image.GetHeight(); ++y)
    {
        int count = 0;
        for (int x = 0; x < image.GetWidth(); ++x)
            count += std::abs(image.GetRed(x, y) - back.Red()) + std::abs(image.GetGreen(x, y) - back.Green()) +
                                 std::abs(image.GetBlue(x, y) - back.Blue()) >
                             30
                         ? 1
                         : 0;
        if (count > bestCount)
        {
            best = y;
            bestCount = count;
        }
    }
    return area.GetTop() + best;
}

// How many pixels of a window on the screen are within a small distance of
// a colour.
int PixelsNear(wxWindow* window, const wxColour& colour)
{
    if (!window->IsShownOnScreen())
        return 0;
    const wxImage image = ScreenImage(wxRect(window->GetScreenPosition(), window->GetSize()));
    int count = 0;
    for (int y = 0; y < image.GetHeight(); ++y)
        for (int x = 0; x < image.GetWidth(); ++x)
            count += std::abs(image.GetRed(x, y) - colour.Red()) + std::abs(image.GetGreen(x, y) - colour.Green()) +
                                 std::abs(image.GetBlue(x, y) - colour.Blue()) <=
                             24
                         ? 1
                         : 0;
    return count;
}

oxSliderDialog* OpenSlider()
{
    for (wxWindow* window : wxTopLevelWindows)
        if (auto* dialog = dynamic_cast<oxSliderDialog*>(window); dialog && dialog->IsModal())
            return dialog;
    return nullptr;
}

class VolumeSlider : public bxtest::GlobalPoolsTest
{
protected:
    void SetUp() override
    {
        oxDeviceChannelList::SetChannelSource([](bxObjectWithProperties* o) -> oxChannelPool* {
            auto* device = dynamic_cast<FakeDevice*>(o);
            return device ? &device->channels : nullptr;
        });
        oxSetVolumeAsker(&oxRunVolumeSlider);
        frame = new wxFrame(nullptr, wxID_ANY, "volume", wxPoint(0, 0), wxSize(1100, 700));
        auto* pane = new oxSettingsPanel(frame, wxID_ANY);
        auto* panel = new oxBaseChannelPanel(pane);
        table = new oxDeviceChannelList(panel->GetScrolledArea(), wxID_ANY);
        panel->SetList(table, table->GetToolBar());
        pane->SetChannelList(table);
        pane->SplitWith(panel);
        pane->SetSashPosition(1050);
        frame->Show();
        frame->Raise();
        RunLoopFor(200);
    }
    void TearDown() override
    {
        // A dialog the test failed to close must not keep the loop.
        if (oxSliderDialog* dialog = OpenSlider())
            dialog->EndModal(wxID_CANCEL);
        frame->Destroy();
        wxTheApp->ProcessIdle();
        g_DevicePool->Clear(false, true);
        oxDeviceChannelList::SetChannelSource({});
        oxSetVolumeAsker({});
    }

    FakeDevice* AddDevice()
    {
        auto* d = new FakeDevice();
        g_DevicePool->Add(d);
        return d;
    }

    // Right-clicks the Volume cell of a row; the script runs inside the
    // slider's modal loop (it is the dialog's one chance to be driven) and
    // must leave the dialog open: its end belongs to the modal loop. Gives
    // the milliseconds from the script's end until the slider closed.
    long RightClickVolume(long row, const std::function<void(oxSliderDialog*)>& script)
    {
        wxRect rect;
        EXPECT_TRUE(table->GetItemRect(row, rect));
        int x = 10;
        for (int c = 0; c < kVolumeColumn; ++c)
            x += table->GetColumnWidth(c);
        const wxPoint screen = table->ClientToScreen(wxPoint(x, rect.GetTop() + rect.GetHeight() / 2));
        bool ran = false;
        wxStopWatch sinceScript;
        wxTimer driver;
        driver.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
            oxSliderDialog* dialog = OpenSlider();
            if (!dialog || ran)
                return;
            driver.Stop();
            ran = true;
            RunLoopFor(300); // the dialog is mapped and takes its focus
            script(dialog);
            sinceScript.Start();
        });
        driver.Start(50);
        wxUIActionSimulator mouse;
        mouse.MouseMove(screen);
        RunLoopFor(50);
        mouse.MouseClick(wxMOUSE_BTN_RIGHT);
        // The slider ends by itself 2 s after the last move at the latest.
        RunLoopUntil([&] { return ran && !OpenSlider(); }, 8000);
        const long closedAfter = sinceScript.Time();
        driver.Stop();
        EXPECT_TRUE(ran) << "no slider opened";
        RunLoopFor(100);
        return closedAfter;
    }

    wxFrame* frame = nullptr;
    oxDeviceChannelList* table = nullptr;
};

// Presses a key in the dialog and waits for the slider to show a value.
bool PressUntil(oxSliderDialog* dialog, int key, int expected)
{
    wxUIActionSimulator keys;
    keys.Char(key);
    return RunLoopUntil([&] { return dialog->GetValue() == expected; }, 1000);
}

TEST_F(VolumeSlider, ArrowKeysMoveTheSliderAndKeepItOpen)
{
    FakeDevice* device = AddDevice();
    device->Channel(1)->m_ID = 10;
    device->Channel(1)->m_Volume = 231; // 0 dB
    table->AddObject(device);

    bool stayedOpen = true;
    const long closedAfter = RightClickVolume(0, [&](oxSliderDialog* dialog) {
        ASSERT_EQ(dialog->GetValue(), 0);
        struct Step
        {
            int key;
            int value;
        } steps[] = {{WXK_RIGHT, 1}, {WXK_RIGHT, 2}, {WXK_LEFT, 1}};
        for (const Step& step : steps)
        {
            EXPECT_TRUE(PressUntil(dialog, step.key, step.value))
                << "key " << step.key << " left the slider at " << dialog->GetValue();
            if (OpenSlider() != dialog)
            {
                stayedOpen = false;
                return;
            }
        }
    });
    EXPECT_TRUE(stayedOpen) << "an arrow key closed the slider";
    // Left alone after the keys, it confirms what they set 2 s later.
    EXPECT_GE(closedAfter, 1500);
    EXPECT_EQ(device->Channel(1)->m_Volume, 233);
    EXPECT_EQ(table->GetItemText(0, kVolumeColumn), "1.0 dB");
}

TEST_F(VolumeSlider, ADragToOneDecibelConfirmedWithEnterShowsInTheTable)
{
    // A channel with a target and one without: the level set shows in both.
    FakeDevice* device = AddDevice();
    device->Channel(1)->m_ID = 10;
    for (int number : {1, 2})
        device->Channel(number)->m_Volume = 231;
    table->AddObject(device);

    for (long row : {0L, 1L})
    {
        SCOPED_TRACE(row);
        const long closedAfter = RightClickVolume(row, [&](oxSliderDialog* dialog) {
            // Where the display put the dialog at the pointer need not be
            // where the toolkit thinks it is; placed anew, it is there.
            dialog->Move(300, 300);
            RunLoopFor(200);
            wxSlider* slider = dialog->GetSlider();
            // Down on the knob (0 of -37 to 12 sits near 3/4 of the
            // width), then along until the slider shows 1.
            const wxRect area(slider->GetScreenPosition(), slider->GetSize());
            wxUIActionSimulator mouse;
            const int y = TroughRow(slider);
            int x = area.GetLeft() + area.GetWidth() * 37 / 49;
            mouse.MouseMove(x, y);
            RunLoopFor(50);
            mouse.MouseDown();
            RunLoopFor(50);
            for (int i = 0; i < 200 && slider->GetValue() != 1 && x < area.GetRight(); ++i)
            {
                x += slider->GetValue() < 1 ? 1 : -1;
                mouse.MouseMove(x, y);
                RunLoopFor(15);
            }
            mouse.MouseUp();
            RunLoopFor(50);
            ASSERT_EQ(slider->GetValue(), 1) << "the drag did not reach 1 dB";
            wxUIActionSimulator keys;
            keys.Char(WXK_RETURN);
        });
        // Enter confirms at once, without the 2 s wait: the slider's own
        // timer cannot end it before some 1.9 s after the drag's last move,
        // and a busy display may take a while to pass the key on.
        EXPECT_LT(closedAfter, 1500);
        EXPECT_EQ(device->Channel(static_cast<int>(row) + 1)->m_Volume, 233);
        EXPECT_EQ(table->GetItemText(row, kVolumeColumn), "1.0 dB");
    }
}

// The dialog by itself, as the channel table opens it (-37 to 12 dB), shown
// without its modal loop where only its layout is read.
class SliderLayout : public ::testing::Test
{
protected:
    void SetUp() override
    {
        frame = new wxFrame(nullptr, wxID_ANY, "volume", wxPoint(0, 0), wxSize(600, 400));
        frame->Show();
        RunLoopFor(100);
    }
    void TearDown() override
    {
        frame->Destroy();
        wxTheApp->ProcessIdle();
    }

    oxSliderDialog* Open(int value)
    {
        auto* dialog = new oxSliderDialog;
        EXPECT_TRUE(dialog->Create(frame, "Volume (in dB)", value, kMinimum, kMaximum));
        dialog->Move(200, 200);
        dialog->Show();
        RunLoopFor(300);
        return dialog;
    }

    // Moves the slider as a drag does: the value, then the slider's event.
    static void SetTo(oxSliderDialog* dialog, int value)
    {
        dialog->GetSlider()->SetValue(value);
        wxCommandEvent moved(wxEVT_SLIDER, oxSliderDialog::SLIDER_ID);
        moved.SetInt(value);
        moved.SetEventObject(dialog->GetSlider());
        dialog->GetSlider()->GetEventHandler()->ProcessEvent(moved);
        RunLoopFor(100);
    }

    // The label's rectangle in the dialog's client coordinates.
    static wxRect LabelRect(oxSliderDialog* dialog)
    {
        wxStaticText* label = dialog->GetValueLabel();
        return wxRect(dialog->ScreenToClient(label->GetScreenPosition()), label->GetSize());
    }

    static constexpr int kMinimum = -37;
    static constexpr int kMaximum = 12;
    wxFrame* frame = nullptr;
};

TEST_F(SliderLayout, TheValueLabelFollowsTheThumbAndStaysWhole)
{
    oxSliderDialog* dialog = Open(0);
    wxStaticText* label = dialog->GetValueLabel();
    const wxRect client(dialog->GetClientSize());
    int lastX = -1;
    // Low to high: the label walks right with the thumb and never leaves
    // the dialog, so the lowest level keeps its minus sign.
    for (int value : {kMinimum, -36, -20, 0, 11, kMaximum})
    {
        SCOPED_TRACE(value);
        SetTo(dialog, value);
        const wxRect rect = LabelRect(dialog);
        EXPECT_EQ(label->GetLabel(), wxString::Format("%d", value));
        EXPECT_TRUE(client.Contains(rect)) << "label " << rect.x << "," << rect.y << " " << rect.width << "x"
                                           << rect.height << " outside " << client.width << "x" << client.height;
        EXPECT_LE(label->GetTextExtent(label->GetLabel()).GetWidth(), rect.width);
        EXPECT_GE(rect.x, lastX);
        lastX = rect.x;
    }
    // The thumb crosses most of the slider, and the label with it.
    SetTo(dialog, kMinimum);
    const int low = LabelRect(dialog).GetLeft();
    SetTo(dialog, kMaximum);
    const int high = LabelRect(dialog).GetLeft();
    EXPECT_GT(high - low, dialog->GetSlider()->GetSize().GetWidth() / 2);
    // And it sits over the thumb: at 0 dB, 37/49 of the way along.
    SetTo(dialog, 0);
    const wxRect slider(dialog->ScreenToClient(dialog->GetSlider()->GetScreenPosition()),
                        dialog->GetSlider()->GetSize());
    const int centre = LabelRect(dialog).GetLeft() + LabelRect(dialog).GetWidth() / 2;
    EXPECT_NEAR(centre, slider.GetLeft() + slider.GetWidth() * 37 / 49, slider.GetWidth() / 20);
    dialog->Destroy();
}

// The scale's end labels ("-37" and "12") are drawn at the slider's own left
// and right ends: the slider keeps clear of the dialog's sides, so that the
// labels do not touch the edges of the borderless dialog.
TEST_F(SliderLayout, TheEndLabelsKeepClearOfTheDialogsEdges)
{
    oxSliderDialog* dialog = Open(0);
    const wxRect slider(dialog->ScreenToClient(dialog->GetSlider()->GetScreenPosition()),
                        dialog->GetSlider()->GetSize());
    const int width = dialog->GetClientSize().GetWidth();
    const int margin = dialog->FromDIP(4);
    EXPECT_GE(slider.GetLeft(), margin);
    EXPECT_LE(slider.GetRight(), width - 1 - margin) << "in a dialog " << width << " px wide";
    dialog->Destroy();
}

TEST_F(SliderLayout, TheValueIsDrawnInTheDialogsTextAndTheSliderIsWideAndFocused)
{
    oxSliderDialog* dialog = Open(-37);
    // The value is painted in the dialog's text colour, read off the screen:
    // the theme's own slider value is drawn dimmed, unreadable on the grey.
    EXPECT_GE(PixelsNear(dialog->GetValueLabel(), oxDialogTextColour()), 3);
    EXPECT_EQ(dialog->GetValueLabel()->GetForegroundColour(), oxDialogTextColour());
    // At least 5 px per dB, so a drag can land on every level.
    EXPECT_GE(dialog->GetSlider()->GetSize().GetWidth(), 5 * (kMaximum - kMinimum));
    // Focused as it opens: the arrow keys move it at once.
    dialog->Raise();
    RunLoopUntil([&] { return wxWindow::FindFocus() == dialog->GetSlider(); }, 1000);
    EXPECT_EQ(wxWindow::FindFocus(), dialog->GetSlider());
    dialog->Destroy();
}

TEST_F(SliderLayout, EnterConfirmsTheValueShownWhenTheSliderWasNotMoved)
{
    auto* dialog = new oxSliderDialog;
    ASSERT_TRUE(dialog->Create(frame, "Volume (in dB)", -12, kMinimum, kMaximum));
    dialog->Move(200, 200);
    wxStopWatch sinceEnter;
    bool pressed = false;
    wxTimer driver;
    driver.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
        if (pressed || !dialog->IsModal())
            return;
        driver.Stop();
        pressed = true;
        RunLoopFor(300); // mapped and focused
        wxUIActionSimulator keys;
        keys.Char(WXK_RETURN);
        sinceEnter.Start();
    });
    driver.Start(50);
    const int answer = dialog->ShowModal();
    const long closedAfter = sinceEnter.Time();
    driver.Stop();
    EXPECT_TRUE(pressed);
    EXPECT_EQ(answer, wxID_OK);
    EXPECT_EQ(dialog->GetValue(), -12);
    EXPECT_EQ(dialog->GetValueLabel()->GetLabel(), "-12");
    // The slider's own timer, some 1.6 s away when the key went, would have
    // cancelled; the bound leaves room for a busy display passing the key on.
    EXPECT_LT(closedAfter, 1500) << "Enter did not close the slider; its own timer did";
    dialog->Destroy();
}

} // namespace
