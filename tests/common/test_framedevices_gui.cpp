// The frame's side of device handling that runs without the device link:
// the status bar count, edits that renew the configuration time stamp, the
// CSV export command and the configuration-settings command.
#include "common/configurationproperties.h"
#include "common/mainframe.h"
#include "common/orvaneobjects/orvaneglobals.h"
#include "common/orvaneobjects/orvaneuser.h"
#include "library/object/pool.h"
#include "library/propertygridbaseclasses/categoryproperty.h"
#include "library/propertygridbaseclasses/enumproperty.h"
#include "tests/common/mainframefixture.h"

#include <gtest/gtest.h>
#include <wx/statusbr.h>
#include <wx/timer.h>

#include <fstream>
#include <sstream>

namespace
{
using FrameDevices = bxtest::MainFrameTest;

// A stand-in for a device row: the "Status" value under "Generic", as the
// device object has it.
class StatusObject : public bxObjectWithProperties
{
public:
    explicit StatusObject(int status) : bxObjectWithProperties(nullptr)
    {
        m_Generic.InitNameless(this, "Generic");
        AddProperty(&m_Generic);
        wxPGChoices choices;
        choices.Add("Disconnected", 0);
        choices.Add("Connected", 1);
        choices.Add("Lost", 2);
        m_Status = bxEnumProperty(this, "Status", choices, bxPG_LABEL, 0, 0);
        AddProperty(&m_Status);
        m_Status.SetValue(status);
    }
    bxCategoryProperty m_Generic;
    bxEnumProperty m_Status;
};

std::string ReadAll(const wxString& path)
{
    std::ifstream in(path.ToStdString(), std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST_F(FrameDevices, StatusBarCountsConnectedDevicesAndHonoursTheFreeze)
{
    Start();
    wxStatusBar* status = m_Frame->GetStatusBar();
    EXPECT_EQ(status->GetStatusText(1), "0 Devices Connected");

    auto* first = new StatusObject(1);
    g_DevicePool->Add(first);
    g_DevicePool->Add(new StatusObject(2));
    g_DevicePool->Add(new StatusObject(0));
    m_Frame->UpdateDeviceCount(0);
    EXPECT_EQ(status->GetStatusText(1), "1 Device Connected");

    m_Frame->UpdateDeviceCount(1);
    g_DevicePool->Add(new StatusObject(1));
    m_Frame->UpdateDeviceCount(0);
    EXPECT_EQ(status->GetStatusText(1), "1 Device Connected") << "frozen";
    m_Frame->UpdateDeviceCount(2);
    EXPECT_EQ(status->GetStatusText(1), "2 Devices Connected");

    first->m_Status.SetValue(2);
    // Any change of an observed pool recounts.
    g_UserPool->Add(new oxOrvaneUser(nullptr));
    EXPECT_EQ(status->GetStatusText(1), "1 Device Connected");
}

TEST_F(FrameDevices, EditsRenewTheStampButAStatusNoticeDoesNot)
{
    Start();
    auto* user = new oxOrvaneUser(nullptr);
    g_UserPool->Add(user);
    ASSERT_TRUE(user->HasEventHandler(m_Frame)) << "the frame observes added objects";

    const struct
    {
        int code;
        bool renews;
    } cases[] = {{-1, true}, {6000, false}, {3, true}, {6000, false}};
    for (const auto& c : cases)
    {
        g_ConfigTimeStamp = 1234;
        user->NotifyAsync(bxNotification(bxEVT_PROPERTY_CHANGED, nullptr, c.code));
        wxTheApp->ProcessPendingEvents();
        EXPECT_EQ(g_ConfigTimeStamp != 1234u, c.renews) << c.code;
    }
    // Two renewals within one 2-second step still differ.
    const std::uint32_t before = g_ConfigTimeStamp;
    m_Frame->NewTimeStamp();
    const std::uint32_t once = g_ConfigTimeStamp;
    m_Frame->NewTimeStamp();
    EXPECT_NE(once, before);
    EXPECT_NE(g_ConfigTimeStamp, once);

    // A removed object is no longer observed.
    g_UserPool->Remove(user, true, false, false);
    EXPECT_FALSE(user->HasEventHandler(m_Frame));
    delete user;
}

TEST_F(FrameDevices, ExportWritesTheChosenFileAndCancelWritesNothing)
{
    const wxString show = MakeShow("Gala");
    Start();
    ASSERT_TRUE(m_Frame->LoadFile(show));
    const wxString target = m_Home + "/shows/export.csv";

    Command(oxOrvaneControlFrame::ID_EXPORT_CSV); // chooser cancelled
    EXPECT_FALSE(wxFileExists(target));

    m_Choices.push_back(target);
    Command(oxOrvaneControlFrame::ID_EXPORT_CSV);
    ASSERT_TRUE(wxFileExists(target));
    const std::string text = ReadAll(target);
    EXPECT_EQ(text.rfind("File: Gala.ovc\n\nUSERS:\n\n", 0), 0u) << text.substr(0, 40);
    EXPECT_NE(text.find("1,Director,"), std::string::npos);
    EXPECT_NE(text.find("2,Camera,"), std::string::npos);
    EXPECT_EQ(m_ChooserMessages.back(), "Export file");
}

TEST_F(FrameDevices, ConfigurationSettingsOpensModallyAndDeselectsDevices)
{
    Start();
    auto* device = new StatusObject(1);
    g_DevicePool->Add(device);
    device->SetSelected(true, false);

    bool seen = false;
    wxTimer closer;
    closer.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
        for (wxWindow* window : wxTopLevelWindows)
            if (auto* dialog = dynamic_cast<oxConfigurationProperties*>(window))
            {
                seen = dialog->IsModal() && dialog->GetTitle() == "Configuration Settings";
                dialog->Close();
                return;
            }
    });
    closer.Start(50);
    wxTimer watchdog;
    watchdog.Bind(wxEVT_TIMER, [](wxTimerEvent&) {
        for (wxWindow* window : wxTopLevelWindows)
            if (auto* dialog = dynamic_cast<wxDialog*>(window))
                if (dialog->IsModal())
                    dialog->EndModal(wxID_CANCEL);
    });
    watchdog.StartOnce(10000);
    Command(oxOrvaneControlFrame::ID_TOOL_CONFIGURATION);
    closer.Stop();
    watchdog.Stop();
    EXPECT_TRUE(seen);
    EXPECT_FALSE(device->IsSelected());
}

} // namespace
