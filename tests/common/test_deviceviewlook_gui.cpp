// What the device list looks like on the screen: a selected device's row is
// drawn in the application's green, not in the theme's selection colour.
// Reads pixels back from the display, so it runs alone.
#include "common/deviceview.h"
#include "common/mainframe.h"
#include "common/orvaneobjects/orvanedevice.h"
#include "common/orvaneobjects/orvaneglobals.h"
#include "library/dataview/basedataviewpropertygrid.h"
#include "library/object/pool.h"
#include "tests/common/mainframefixture.h"
#include "tests/support/screenimage.h"

#include <gtest/gtest.h>
#include <wx/dataview.h>
#include <wx/stopwatch.h>

#include <cstdlib>

namespace
{
class DeviceViewLook : public bxtest::MainFrameTest
{
protected:
    static void RunLoopFor(int milliseconds)
    {
        wxStopWatch watch;
        while (watch.Time() < milliseconds)
        {
            wxTheApp->Yield(true);
            wxMilliSleep(5);
        }
    }
    // The colour on the display at a point of a window's client area.
    static wxColour PixelAt(wxWindow* window, const wxPoint& point)
    {
        const wxImage image = bxtest::ScreenImage(wxRect(window->ClientToScreen(point), wxSize(1, 1)));
        return wxColour(image.GetRed(0, 0), image.GetGreen(0, 0), image.GetBlue(0, 0));
    }
};

TEST_F(DeviceViewLook, ASelectedDeviceRowIsGreen)
{
    Start();
    oxDeviceDataView* view = m_Frame->GetDeviceView();
    ASSERT_NE(view, nullptr);
    auto* device = new oxOrvaneDevice();
    device->m_DeviceName.SetValue("Pack 1");
    g_DevicePool->Add(device);
    m_Frame->SetSize(0, 0, 1200, 900);
    m_Frame->Show();
    m_Frame->Raise();
    RunLoopFor(300);

    bxBaseDataViewPropertyGrid* grid = view->GetGrid();
    const wxDataViewItem item(device);
    grid->Select(item);
    RunLoopFor(300);
    const wxRect rect = grid->GetItemRect(item, grid->GetColumn(0));
    ASSERT_FALSE(rect.IsEmpty());
    // Beside the text, near the row's right end.
    const wxColour seen = PixelAt(grid, wxPoint(rect.GetRight() - 3, rect.GetTop() + rect.GetHeight() / 2));
    const wxColour green(20, 140, 40);
    EXPECT_LE(std::abs(seen.Red() - green.Red()) + std::abs(seen.Green() - green.Green()) +
                  std::abs(seen.Blue() - green.Blue()),
              12)
        << seen.GetAsString(wxC2S_CSS_SYNTAX);
    grid->UnselectAll();
    EXPECT_TRUE(CloseAnswering(wxNO));
}
} // namespace
