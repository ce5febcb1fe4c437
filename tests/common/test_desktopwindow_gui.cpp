// The program's windows behave as desktop windows: the main window asks the
// window manager for a title bar and for resizing, dialogs open over the
// main window wherever it stands, and Escape closes the IP Settings dialog.
#include "common/configurationproperties.h"
#include "common/deviceview.h"
#include "common/orvaneobjects/orvanedevice.h"
#include "library/acn/acncomponentinfo.h"
#include "library/dataview/basefilterdataview.h"
#include "common/orvanecontrolapp.h"
#include "common/settingsdialog.h"
#include "tests/common/mainframefixture.h"

#include <gtest/gtest.h>
#include <wx/checkbox.h>
#include <wx/listbook.h>
#include <wx/listctrl.h>
#include <wx/prntbase.h>
#include <wx/uiaction.h>
#include <wx/weakref.h>

#include <dlfcn.h>

#include <memory>
#include <functional>

namespace
{
using bxtest::RunLoopFor;

// The window manager hints of GDK (gdk/gdktypes.h): what the toolkit asks
// the window manager to draw and to allow.
constexpr int DECOR_BORDER = 1 << 1;
constexpr int DECOR_RESIZEH = 1 << 2;
constexpr int DECOR_TITLE = 1 << 3;
constexpr int DECOR_MAXIMIZE = 1 << 6;
constexpr int FUNC_RESIZE = 1 << 1;
constexpr int FUNC_MOVE = 1 << 2;
constexpr int FUNC_MAXIMIZE = 1 << 4;

// GTK's own view of a window, looked up in the toolkit already loaded so
// that the test needs no GTK headers.
bool GtkWindowState(wxWindow* window, const char* getter)
{
    using Getter = int (*)(void*);
    auto get = reinterpret_cast<Getter>(dlsym(RTLD_DEFAULT, getter));
    if (!get)
        ADD_FAILURE() << getter << " not found";
    return get && get(window->GetHandle()) != 0;
}

class DesktopWindow : public bxtest::MainFrameTest
{
protected:
    // Centre of a window on the screen.
    static wxPoint Middle(wxWindow* window)
    {
        const wxRect rect = window->GetScreenRect();
        return wxPoint(rect.x + rect.width / 2, rect.y + rect.height / 2);
    }
    // The main window moved away from the screen's centre, as a user
    // would with its title bar.
    void MoveFrameOffCentre()
    {
        m_Frame->SetSize(60, 30, 1100, 700);
        m_Frame->Show();
        RunLoopFor(200);
    }
};

TEST_F(DesktopWindow, MainWindowAndConfigurationSettingsAskForATitleBarAndResizing)
{
    m_Frame = oxOrvaneControlApp::CreateMainFrame();
    ASSERT_NE(m_Frame, nullptr);
    m_Frame->Show();
    oxConfigurationProperties settings(m_Frame, wxID_ANY, "Configuration Settings");
    settings.Show();
    RunLoopFor(100);
    struct Case
    {
        const char* window;
        wxTopLevelWindow* shown;
        int decorations; // beyond border, title and resize handles
        int functions;   // beyond resize and move
    };
    const Case cases[] = {
        {"main window", m_Frame, DECOR_MAXIMIZE, FUNC_MAXIMIZE},
        {"Configuration Settings", &settings, 0, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.window);
        const int decorations = DECOR_BORDER | DECOR_TITLE | DECOR_RESIZEH | c.decorations;
        const int functions = FUNC_RESIZE | FUNC_MOVE | c.functions;
        EXPECT_EQ(c.shown->m_gdkDecor & decorations, decorations) << "decorations 0x" << std::hex << c.shown->m_gdkDecor;
        EXPECT_EQ(c.shown->m_gdkFunc & functions, functions) << "functions 0x" << std::hex << c.shown->m_gdkFunc;
        EXPECT_TRUE(GtkWindowState(c.shown, "gtk_window_get_decorated"));
        EXPECT_TRUE(GtkWindowState(c.shown, "gtk_window_get_resizable"));
    }
    settings.Hide();
}

TEST_F(DesktopWindow, DialogsOpenCentredOnTheMainWindow)
{
    struct Case
    {
        const char* dialog;
        // Opens the dialog over the started frame; returns it.
        std::function<wxTopLevelWindow*()> open;
    };
    std::unique_ptr<oxConfigurationProperties> settings;
    const Case cases[] = {
        {"IP Settings shown at start-up",
         [&]() -> wxTopLevelWindow* {
             SetConfigValue("ShowInterfaceSelectAtStartup", "1");
             Start();
             // Shown before its frame, the dialog is put in a corner by a
             // window manager, as any new window.
             m_Frame->GetSettingsDialog()->Move(0, 0);
             m_Frame->Show();
             RunLoopFor(300);
             return m_Frame->GetSettingsDialog();
         }},
        {"IP Settings from the menu",
         [&]() -> wxTopLevelWindow* {
             Start();
             MoveFrameOffCentre();
             Command(oxOrvaneControlFrame::ID_IP_SETTINGS);
             return m_Frame->GetSettingsDialog();
         }},
        {"Configuration Settings",
         [&]() -> wxTopLevelWindow* {
             Start();
             MoveFrameOffCentre();
             settings = std::make_unique<oxConfigurationProperties>(m_Frame, wxID_ANY, "Configuration Settings");
             settings->Show();
             return settings.get();
         }},
        {"Configuration Settings made before the main window moved",
         [&]() -> wxTopLevelWindow* {
             Start();
             m_Frame->Show();
             RunLoopFor(200);
             // Its size settles as it is made; where it opens is decided
             // when it is shown, over the main window as it stands then.
             settings = std::make_unique<oxConfigurationProperties>(m_Frame, wxID_ANY, "Configuration Settings");
             MoveFrameOffCentre();
             settings->Show();
             return settings.get();
         }},
        {"the device list's print preview",
         [&]() -> wxTopLevelWindow* {
             Start();
             MoveFrameOffCentre();
             bxAcnComponentInfo info;
             info.m_AddressCount = 1;
             info.m_Addresses[0] = bxtest::Ip(127, 0, 0, 2);
             g_DevicePool->Add(new oxOrvaneDevice(nullptr, &info));
             RunLoopFor(100);
             wxCommandEvent print(wxEVT_MENU, bxBaseFilterDataView::ID_PRINT);
             m_Frame->GetDeviceView()->GetEventHandler()->ProcessEvent(print);
             for (wxWindow* window : wxTopLevelWindows)
                 if (auto* preview = dynamic_cast<wxPreviewFrame*>(window))
                     if (!preview->IsBeingDeleted())
                         return preview;
             return nullptr;
         }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.dialog);
        wxTopLevelWindow* dialog = c.open();
        ASSERT_NE(dialog, nullptr);
        RunLoopFor(200);
        EXPECT_TRUE(dialog->IsShown());
        const wxPoint dialogMiddle = Middle(dialog);
        const wxPoint frameMiddle = Middle(m_Frame);
        EXPECT_NEAR(dialogMiddle.x, frameMiddle.x, 2) << "frame at " << m_Frame->GetScreenPosition().x;
        EXPECT_NEAR(dialogMiddle.y, frameMiddle.y, 2) << "frame at " << m_Frame->GetScreenPosition().y;
        if (settings)
            settings.reset();
        else if (dialog != m_Frame->GetSettingsDialog())
            dialog->Close(true);
        RunLoopFor(100);
        SetConfigValue("ShowInterfaceSelectAtStartup", "0");
        ASSERT_TRUE(CloseAnswering(wxNO));
    }
}

TEST_F(DesktopWindow, EscapeClosesIpSettingsLikeItsCloseBox)
{
    Start();
    m_Frame->Show();
    RunLoopFor(100);
    Command(oxOrvaneControlFrame::ID_IP_SETTINGS);
    oxSettingsDialog* dialog = m_Frame->GetSettingsDialog();
    ASSERT_TRUE(dialog->IsShown());
    dialog->Raise();
    dialog->GetCheckBox()->SetFocus();
    RunLoopFor(200);
    if (!dialog->IsActive() && wxWindow::FindFocus() != dialog->GetCheckBox())
        GTEST_SKIP() << "the display gives no keyboard focus";
    // The choice made before Escape is kept, as the close box keeps it.
    dialog->GetCheckBox()->SetValue(true);
    wxUIActionSimulator keys;
    keys.Char(WXK_ESCAPE);
    for (int i = 0; i < 40 && dialog->IsShown(); ++i)
        RunLoopFor(25);
    EXPECT_FALSE(dialog->IsShown());
    EXPECT_EQ(ConfigValue("ShowInterfaceSelectAtStartup"), "1");
    EXPECT_TRUE(CloseAnswering(wxNO));
}

TEST_F(DesktopWindow, EscapeClosesConfigurationSettingsLikeItsCloseBox)
{
    Start();
    m_Frame->Show();
    RunLoopFor(100);
    // Shown without a modal loop, the dialog is destroyed as it closes.
    wxWeakRef<oxConfigurationProperties> settings =
        new oxConfigurationProperties(m_Frame, wxID_ANY, "Configuration Settings");
    settings->Show();
    settings->Raise();
    settings->GetBook()->GetListView()->SetFocus();
    RunLoopFor(200);
    if (!settings->IsActive() && wxWindow::FindFocus() != settings->GetBook()->GetListView())
        GTEST_SKIP() << "the display gives no keyboard focus";
    wxUIActionSimulator keys;
    keys.Char(WXK_ESCAPE);
    for (int i = 0; i < 40 && settings && settings->IsShown(); ++i)
        RunLoopFor(25);
    EXPECT_TRUE(!settings || !settings->IsShown());
    if (settings)
        settings->Destroy();
    RunLoopFor(50);
    EXPECT_TRUE(CloseAnswering(wxNO));
}

} // namespace
