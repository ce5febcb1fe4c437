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
#include "tests/support/wxprint.h"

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
class StatusObject : public bxObjectWithPropertiesDV
{
public:
    explicit StatusObject(int status) : bxObjectWithPropertiesDV(nullptr)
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

TEST_F(FrameDevices, ExportProposesTheFolderOfTheOpenFile)
{
    const wxString show = MakeShow("Gala");
    struct Case
    {
        const char* name;
        bool load;
        wxString proposed;
    };
    const Case cases[] = {{"a file is open", true, m_Home + "/shows/Gala.csv"}, {"no file", false, ".csv"}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Start();
        if (c.load)
        {
            ASSERT_TRUE(m_Frame->LoadFile(show));
        }
        wxString proposed;
        oxFileChooser previous = oxSetFileChooser([&](wxWindow*, const wxString&, const wxString& file, bool) {
            proposed = file;
            return wxString();
        });
        Command(oxOrvaneControlFrame::ID_EXPORT_CSV);
        oxSetFileChooser(previous);
        EXPECT_EQ(proposed, c.proposed);
        EXPECT_TRUE(CloseAnswering(wxNO));
    }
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

// ---------------------------------------------------------------------------
// The frame with its ACN endpoint writing into a sink instead of a socket.

#include "common/devicehandling.h"
#include "common/settingsfile.h"
#include "common/orvaneobjects/orvanebinary.h"
#include "common/orvaneobjects/orvanedevice.h"
#include "common/orvaneobjects/orvanegroup.h"
#include "common/orvaneobjects/orvaneintercom.h"
#include "library/acn/acnevent.h"
#include "library/network/datagramsink.h"

namespace
{

struct CountingSink : bxDatagramSink
{
    std::size_t SendDatagram(std::uint32_t, std::uint16_t, const std::uint8_t*, std::size_t length) override
    {
        ++count;
        return length;
    }
    int count = 0;
};

const char* const CID_ONE = "21111111-2222-3333-4444-555555555555";
const char* const CID_TWO = "76666666-7777-8888-9999-AAAAAAAAAAAA";

class FrameLink : public bxtest::MainFrameTest
{
protected:
    void StartLinked()
    {
        Start();
        ASSERT_TRUE(m_Frame->OpenConnection(&m_Sink));
        m_PreviousQuestion = oxSetSendQuestion([this](wxWindow*, const std::vector<oxSendButton>& buttons) {
            m_Buttons = buttons;
            return m_SendAnswer;
        });
    }
    ~FrameLink() override { oxSetSendQuestion(m_PreviousQuestion); }

    // A locator reply as the connection reports it to the frame.
    void Locate(const char* cid, const char* dcid, std::uint32_t host)
    {
        bxAcnEvent event(m_Frame->GetConnection());
        event.SetCode(bxAcnEvent::COMPONENT_LOCATED);
        event.m_Info.SetCid(cid);
        event.m_Info.SetDcid(dcid);
        event.m_Info.m_AddressCount = 1;
        event.m_Info.m_Addresses[0] = host;
        event.m_Info.m_Port = 5568;
        m_Frame->GetConnection()->OnLocatorReply(event);
        m_Frame->ProcessWindowEvent(event);
    }
    void Session(oxOrvaneDevice* device, int code)
    {
        bxAcnEvent event(m_Frame->GetConnection());
        event.SetCode(code);
        event.SetComponent(device ? device->GetComponent() : nullptr);
        m_Frame->ProcessWindowEvent(event);
    }
    oxOrvaneDevice* Device(size_t i) { return dynamic_cast<oxOrvaneDevice*>(g_DevicePool->GetList()->at(i)); }
    wxString Count() { return m_Frame->GetStatusBar()->GetStatusText(1); }

    CountingSink m_Sink;
    oxSendQuestion m_PreviousQuestion;
    std::vector<oxSendButton> m_Buttons;
    int m_SendAnswer = oxSEND_TO_ALL;
};

TEST_F(FrameLink, LocatedDevicesJoinOnceAndSessionsSetTheCount)
{
    StartLinked();
    Locate(CID_ONE, oxDEVICE_CLASS_UUID, 0x7F000002);
    ASSERT_EQ(g_DevicePool->GetCount(), 1u);
    oxOrvaneDevice* first = Device(0);
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(first->HasEventHandler(m_Frame));
    EXPECT_TRUE(m_Frame->GetConnection()->HasComponent(first->GetComponent()->GetInfo().m_Cid));

    Locate(CID_ONE, oxDEVICE_CLASS_UUID, 0x7F000002);
    EXPECT_EQ(g_DevicePool->GetCount(), 1u) << "a second reply makes no second device";
    Locate(CID_TWO, "A12BB1A1-AF48-4021-B4D0-C9AA34332230", 0x7F000003);
    EXPECT_EQ(g_DevicePool->GetCount(), 1u) << "another device class is not ours";
    Locate(CID_TWO, oxDEVICE_CLASS_UUID, 0x7F000003);
    ASSERT_EQ(g_DevicePool->GetCount(), 2u);

    EXPECT_EQ(Count(), "0 Devices Connected");
    Session(first, bxAcnEvent::SESSION_CONNECTED);
    EXPECT_EQ(first->GetStatus(), 1);
    EXPECT_EQ(Count(), "1 Device Connected");
    Session(Device(1), bxAcnEvent::SESSION_CONNECTED);
    EXPECT_EQ(Count(), "2 Devices Connected");
    Session(first, bxAcnEvent::SESSION_LOST);
    EXPECT_EQ(first->GetStatus(), 2);
    EXPECT_EQ(Count(), "1 Device Connected");
    Session(Device(1), bxAcnEvent::SESSION_DISCONNECTED);
    EXPECT_EQ(Count(), "0 Devices Connected");
    Session(nullptr, bxAcnEvent::SESSION_CONNECTED); // no device: nothing
    EXPECT_EQ(Count(), "0 Devices Connected");

    // A device running another configuration enables the Send tool at the
    // next periodic check.
    m_Frame->RefreshDeviceState();
    EXPECT_TRUE(m_Frame->IsAnyDeviceOutOfDate());
}

TEST_F(FrameLink, SendGoesToAllOrToTheSelectedDevice)
{
    StartLinked();
    AddUser(1, "Director");
    ASSERT_TRUE(m_Frame->SaveFile(m_Home + "/shows/Send.ovx"));
    Locate(CID_ONE, oxDEVICE_CLASS_UUID, 0x7F000002);
    oxOrvaneDevice* device = Device(0);
    oxIntercomComponent* all = m_Frame->GetConnection()->GetBroadcast();
    ASSERT_NE(all, nullptr);

    m_SendAnswer = oxSEND_CANCEL;
    Command(oxOrvaneControlFrame::ID_SEND);
    EXPECT_EQ(m_Buttons.size(), 2u);
    EXPECT_EQ(all->GetTransferMode(), oxIntercomComponent::TRANSFER_IDLE);

    m_SendAnswer = oxSEND_TO_ALL;
    Command(oxOrvaneControlFrame::ID_SEND_RELOAD);
    EXPECT_EQ(all->GetTransferMode(), oxIntercomComponent::TRANSFER_UPLOAD);
    EXPECT_EQ(device->GetComponent()->GetTransferMode(), oxIntercomComponent::TRANSFER_IDLE);

    device->SetSelected(true, false);
    m_SendAnswer = oxSEND_TO_SELECTED;
    Command(oxOrvaneControlFrame::ID_SEND);
    EXPECT_EQ(m_Buttons.size(), 3u);
    EXPECT_EQ(device->GetComponent()->GetTransferMode(), oxIntercomComponent::TRANSFER_UPLOAD);
}

TEST_F(FrameLink, LoadFromDeviceStartsADownloadAndDeselects)
{
    StartLinked();
    Locate(CID_ONE, oxDEVICE_CLASS_UUID, 0x7F000002);
    oxOrvaneDevice* device = Device(0);

    Command(oxOrvaneControlFrame::ID_LOAD_FROM_DEVICE);
    ASSERT_EQ(m_Prompt.shown.size(), 1u);
    EXPECT_EQ(m_Prompt.shown[0].message, "No device selected");

    device->SetSelected(true, false);
    m_Prompt.Answer(wxNO);
    Command(oxOrvaneControlFrame::ID_LOAD_FROM_DEVICE);
    EXPECT_EQ(device->GetComponent()->GetTransferMode(), oxIntercomComponent::TRANSFER_DOWNLOAD);
    EXPECT_FALSE(device->IsSelected());
}

TEST_F(FrameLink, AReceivedImageReplacesTheConfigurationOnlyWhenSound)
{
    StartLinked();
    Locate(CID_ONE, oxDEVICE_CLASS_UUID, 0x7F000002);
    oxOrvaneDevice* device = Device(0);

    // The image of a configuration with one group and one user.
    auto* group = new oxOrvaneGroup("Stage");
    group->SetID(4);
    g_GroupPool->Add(group);
    AddUser(7, "Floor");
    std::vector<std::uint8_t> image;
    {
        oxOrvaneBinary encoder("/elsewhere/Tour: Night.ovx", 0x5A5A1234);
        const std::uint8_t* data = encoder.Encode();
        ASSERT_NE(data, nullptr) << encoder.GetError();
        image.assign(data, data + encoder.GetLength());
    }
    // The program's own configuration is another one.
    g_UserPool->Clear(true, true, true);
    g_GroupPool->Clear(true, true, true);
    AddUser(1, "Director");
    const wxString own = m_Home + "/shows/Own.ovx";
    ASSERT_TRUE(m_Frame->SaveFile(own));
    g_ConfigTimeStamp = 99;

    // A damaged image: reported, nothing changes.
    std::vector<std::uint8_t> damaged = image;
    damaged[damaged.size() / 2] ^= 0xFF;
    oxReceivedConfig bad{damaged.data(), static_cast<std::uint32_t>(damaged.size())};
    device->Notify(bxNotification(oxEVT_CONFIG_RECEIVED, &bad, -1));
    ASSERT_EQ(m_Prompt.shown.size(), 1u);
    EXPECT_EQ(g_ConfigTimeStamp, 99u);
    EXPECT_EQ(m_Frame->GetCurrentPath(), oxSettingsFilePath(own));
    ASSERT_EQ(g_UserPool->GetCount(), 1u);
    EXPECT_EQ(dynamic_cast<oxOrvaneUser*>(g_UserPool->GetList()->at(0))->GetUserName(), "Director");

    oxReceivedConfig good{image.data(), static_cast<std::uint32_t>(image.size())};
    device->Notify(bxNotification(oxEVT_CONFIG_RECEIVED, &good, -1));
    EXPECT_EQ(m_Prompt.shown.size(), 1u);
    EXPECT_EQ(g_ConfigTimeStamp, 0x5A5A1234u);
    ASSERT_EQ(g_UserPool->GetCount(), 1u);
    EXPECT_EQ(dynamic_cast<oxOrvaneUser*>(g_UserPool->GetList()->at(0))->GetUserName(), "Floor");
    EXPECT_TRUE(m_Frame->GetCurrentPath().empty());
    EXPECT_EQ(m_Frame->GetCurrentName(), "Tour_ Night");
    EXPECT_TRUE(m_Frame->GetTitle().EndsWith(" - Tour_ Night"));

    // Save asks where, offering the configuration's name.
    wxString offered;
    oxFileChooser previous = oxSetFileChooser([&](wxWindow*, const wxString&, const wxString& file, bool) {
        offered = file;
        return wxString();
    });
    Command(oxOrvaneControlFrame::ID_SAVE);
    oxSetFileChooser(previous);
    EXPECT_EQ(offered, "Tour_ Night.ovx");
    EXPECT_TRUE(m_Frame->GetCurrentPath().empty());
}

} // namespace
