// The frame's side of device handling that runs without the device link:
// the status bar count, edits that renew the configuration time stamp, the
// CSV export command and the configuration-settings command.
#include "common/configurationproperties.h"
#include "common/deviceview.h"
#include "common/mainframe.h"
#include "common/orvaneobjects/orvaneglobals.h"
#include "common/orvaneobjects/orvaneuser.h"
#include "library/dataview/filtercombo.h"
#include "library/dataview/objectwithpropertiesdvmodel.h"
#include "library/object/pool.h"
#include "library/propertygridbaseclasses/categoryproperty.h"
#include "library/propertygridbaseclasses/enumproperty.h"
#include "tests/common/mainframefixture.h"
#include "tests/common/orvaneobjects/intercomtestdevice.h"
#include "tests/library/acn/acntestsupport.h"
#include "tests/support/cputime.h"
#include "tests/support/wxprint.h"

#include <gtest/gtest.h>
#include <wx/statusbr.h>
#include <wx/stopwatch.h>
#include <wx/timer.h>

#include <algorithm>
#include <functional>
#include <map>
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
    // The row's picture follows the status, as a device's does.
    int GetImageIndex(int column) override { return column == 0 ? m_Status.GetValue() : -1; }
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
    // A change of an observed pool recounts once the burst is over.
    g_UserPool->Add(new oxOrvaneUser(nullptr));
    wxTheApp->ProcessPendingEvents();
    EXPECT_EQ(status->GetStatusText(1), "1 Device Connected");
}

// Loading a configuration changes the user pool thousands of times; with
// many devices listed, counting them at every change made loading many
// times slower than with none.
TEST_F(FrameDevices, LoadingWithManyDevicesCostsAboutAsMuchAsWithNone)
{
    constexpr unsigned USERS = 300;
    constexpr unsigned DEVICES = 3000;
    Start();
    for (unsigned u = 1; u <= USERS; ++u)
        AddUser(u, wxString::Format("User %u", u));
    const wxString show = m_Home + "/shows/Many.ovx";
    ASSERT_TRUE(m_Frame->SaveFile(show));
    // Processor time of this thread, best of a few loads: a busy machine
    // delays the clock on the wall, not the work done.
    auto load = [&] {
        return 1e3 * bxtest::BestCpuSeconds(2, [&] {
                   EXPECT_TRUE(m_Frame->LoadFile(show));
                   wxTheApp->ProcessPendingEvents();
               });
    };
    EXPECT_TRUE(m_Frame->LoadFile(show)); // warms what a first load sets up
    const double none = load();
    for (unsigned d = 0; d < DEVICES; ++d)
        g_DevicePool->Add(new StatusObject(d % 2));
    const double many = load();
    EXPECT_EQ(m_Frame->GetStatusBar()->GetStatusText(1), wxString::Format("%u Devices Connected", DEVICES / 2));
    EXPECT_LE(many, 2 * none + 50) << "with none " << none << " ms, with " << DEVICES << " devices " << many << " ms";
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

// Counts what the device view tells its control.
struct RowNotices : wxDataViewModelNotifier
{
    bool ItemAdded(const wxDataViewItem&, const wxDataViewItem&) override { return true; }
    bool ItemDeleted(const wxDataViewItem&, const wxDataViewItem&) override { return true; }
    bool ItemChanged(const wxDataViewItem&) override
    {
        ++changed;
        return true;
    }
    bool ValueChanged(const wxDataViewItem&, unsigned int) override { return true; }
    bool Cleared() override
    {
        ++cleared;
        return true;
    }
    void Resort() override {}
    int changed = 0;
    int cleared = 0;
};

TEST_F(FrameDevices, EditsRefreshTheDeviceRowsOncePerBurstAndANewStampRereadsThem)
{
    Start();
    StatusObject* devices[2] = {new StatusObject(1), new StatusObject(0)};
    for (StatusObject* device : devices)
        g_DevicePool->Add(device);
    auto* user = new oxOrvaneUser(nullptr);
    g_UserPool->Add(user);
    oxDeviceDataView* view = m_Frame->GetDeviceView();
    ASSERT_EQ(2u, view->GetObjects().size());
    // Row updates straight to the control, so each refresh can be counted.
    view->SetHoldUpdates(false);
    auto* notices = new RowNotices;
    view->GetDVModel()->AddNotifier(notices);
    wxTheApp->ProcessPendingEvents();

    const struct
    {
        const char* what;
        int code;
        int edits;
        int rowsChanged;
    } cases[] = {
        {"one edit", -1, 1, 2},
        {"a burst of edits", 3, 50, 2},
        {"a status notice", 6000, 1, 0},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        // The view redraws only rows whose look changed: every row shows
        // something new before the edits come.
        for (StatusObject* device : devices)
            device->m_Status.SetValue(device->m_Status.GetValue() == 1 ? 0 : 1);
        notices->changed = 0;
        for (int i = 0; i < c.edits; ++i)
            user->NotifyAsync(bxNotification(bxEVT_PROPERTY_CHANGED, nullptr, c.code));
        wxTheApp->ProcessPendingEvents();
        wxTheApp->ProcessPendingEvents();
        EXPECT_EQ(c.rowsChanged, notices->changed);
    }

    const int cleared = notices->cleared;
    m_Frame->NewTimeStamp();
    EXPECT_EQ(cleared + 1, notices->cleared);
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
#include "common/deviceview.h"
#include "common/stringdialog.h"
#include "common/grouplist.h"
#include "common/filterlist.h"
#include "common/userlist.h"
#include "library/acn/acnevent.h"
#include "library/network/datagramsink.h"
#include "tests/common/orvaneobjects/imagefixture.h"
#include "library/widgets/propertygrid.h"
#include "tests/common/orvaneobjects/devicetesting.h"
#include "tests/support/shownrows.h"

#include <wx/propgrid/propgrid.h>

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

// Presses Test Message in the device view and, once its text dialog runs its
// own modal loop, calls whileOpen there (what comes while the operator
// types), then types text and presses OK. A watchdog cancels a dialog left
// open. Returns whether the text was typed.
bool PressTestMessageAndType(oxDeviceDataView* view, const wxString& text, const std::function<void()>& whileOpen)
{
    wxTimer typist;
    bool typed = false;
    typist.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
        for (wxWindow* window : wxTopLevelWindows)
            if (auto* dialog = dynamic_cast<oxStringDialog*>(window); dialog && dialog->IsModal())
            {
                typist.Stop();
                whileOpen();
                if (::testing::Test::HasFatalFailure())
                    return;
                dialog->GetTextCtrl()->SetValue(text);
                typed = true;
                dialog->EndModal(wxID_OK);
                return;
            }
    });
    typist.Start(20);
    wxTimer watchdog;
    watchdog.Bind(wxEVT_TIMER, [](wxTimerEvent&) {
        for (wxWindow* window : wxTopLevelWindows)
            if (auto* dialog = dynamic_cast<wxDialog*>(window); dialog && dialog->IsModal())
                dialog->EndModal(wxID_CANCEL);
    });
    watchdog.StartOnce(10000);
    wxCommandEvent press(wxEVT_MENU, oxDeviceDataView::ID_TEST_MESSAGE);
    press.SetEventObject(view);
    view->ProcessWindowEvent(press);
    typist.Stop();
    watchdog.Stop();
    return typed;
}

class FrameLink : public bxtest::MainFrameTest
{
protected:
    void StartLinked()
    {
        Start();
        ASSERT_TRUE(m_Frame->OpenConnection(&m_Sink));
        m_PreviousQuestion = oxSetSendQuestion([this](wxWindow*, const std::vector<oxSendButton>& buttons) {
            m_Buttons = buttons;
            // What the network does while the question is open.
            if (m_WhileAsked)
            {
                const std::function<void()> once = std::move(m_WhileAsked);
                m_WhileAsked = nullptr;
                once();
            }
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
    // The frame makes the devices of a burst of replies a slice at a time,
    // between turns of the event loop: lets it make them all. Thousands take
    // minutes on a busy machine under the sanitizers.
    static void UntilMade(std::size_t devices)
    {
        wxStopWatch waiting;
        while (g_DevicePool->GetCount() < devices && waiting.Time() < 240000)
        {
            wxTheApp->Yield(true);
            wxMilliSleep(5);
        }
    }
    // The CID of the n-th of many located devices.
    static wxString ManyCid(int n) { return wxString::Format("0E5A0000-0000-4000-8000-%012X", n); }
    // Devices 1 to 'count' located (on 127.1.x.y) and made. Taken in one
    // bulk change only to spare the test's time; the frame makes the
    // devices a slice at a time, between turns of the loop.
    void LocateMany(int count)
    {
        g_DevicePool->BeginUpdate();
        for (int n = 1; n <= count; ++n)
            Locate(ManyCid(n).c_str(), oxDEVICE_CLASS_UUID, 0x7F010000 + static_cast<std::uint32_t>(n));
        UntilMade(static_cast<std::size_t>(count));
        g_DevicePool->EndUpdate();
    }
    // A device's reply, straight into its member's decoder.
    static void Reply(oxOrvaneDevice* device, std::uint32_t address, const bxtest::Bytes& data,
                      std::uint8_t vector = 3)
    {
        device->GetComponent()->OnDmpMessage(vector, 0, address, 1, 1, data.empty() ? nullptr : data.data(),
                                             static_cast<std::uint16_t>(data.size()));
    }
    static oxOrvaneUser* UserWithId(unsigned id)
    {
        for (bxObjectWithProperties* object : *g_UserPool->GetList())
            if (auto* user = dynamic_cast<oxOrvaneUser*>(object); user && user->GetID() == id)
                return user;
        return nullptr;
    }
    // The image of the configuration the pools hold now.
    static std::vector<std::uint8_t> ImageOf(const wxString& path, std::uint32_t stamp)
    {
        oxOrvaneBinary encoder(path, stamp);
        const std::uint8_t* data = encoder.Encode();
        return data ? std::vector<std::uint8_t>(data, data + encoder.GetLength()) : std::vector<std::uint8_t>();
    }
    static void Deliver(oxOrvaneDevice* device, std::vector<std::uint8_t>& image)
    {
        oxReceivedConfig received{image.data(), static_cast<std::uint32_t>(image.size())};
        device->Notify(bxNotification(oxEVT_CONFIG_RECEIVED, &received, -1));
    }
    // Linked, with one device located and the image it sends of a
    // configuration from elsewhere, "Tour" with user 7 "Floor"; the pool
    // still holds that configuration.
    void StartWithTourImage(oxOrvaneDevice*& device, std::vector<std::uint8_t>& image)
    {
        StartLinked();
        Locate(CID_ONE, oxDEVICE_CLASS_UUID, 0x7F000002);
        device = Device(0);
        AddUser(7, "Floor");
        image = ImageOf("/elsewhere/Tour.ovx", 0x5A5A1234);
        ASSERT_FALSE(image.empty());
    }
    // Saves a file whose one user is "Other"; 'path' is where.
    void SaveOtherFile(wxString& path)
    {
        g_UserPool->Clear(true, true, true);
        AddUser(1, "Other");
        path = m_Home + "/shows/Other.ovx";
        ASSERT_TRUE(m_Frame->SaveFile(path));
    }
    // Replaces the pool's users with "Own 1" to "Own 3".
    static void AddOwnUsers()
    {
        g_UserPool->Clear(true, true, true);
        for (unsigned int id = 1; id <= 3; ++id)
            AddUser(id, wxString::Format("Own %u", id));
    }
    static std::vector<wxString> UserNames()
    {
        std::vector<wxString> names;
        for (bxObjectWithProperties* user : *g_UserPool->GetList())
            names.push_back(static_cast<oxOrvaneUser*>(user)->GetUserName());
        return names;
    }
    static bool Shows(bxPropertyGrid* grid, bxObjectWithProperties* object)
    {
        const auto& objects = grid->GetObjects();
        return std::find(objects.begin(), objects.end(), object) != objects.end();
    }
    // An edit of a side-pane row as the grid reports it.
    static bool Edit(bxPropertyGrid* grid, const wxString& label, const wxVariant& value)
    {
        grid->RunTimerTick();
        wxPGProperty* row = grid->GetPropertyByLabel(label);
        if (!row || !grid->ChangePropertyValue(row, value))
            return false;
        wxTheApp->ProcessPendingEvents();
        return true;
    }
    wxString Count() { return m_Frame->GetStatusBar()->GetStatusText(1); }

    // Ticks the endpoint until the device's joins have failed 'count' times
    // in a row; the session events that posts wait in the queue, as they do
    // while a question is open until its loop turns.
    bool FailJoins(oxOrvaneDevice* device, unsigned count)
    {
        const oxIntercomComponent* component = device->GetComponent();
        for (int tick = 0; tick < 20000 && component->GetFailedJoins() < count; ++tick)
            m_Frame->GetConnection()->Tick(100);
        return component->GetFailedJoins() >= count;
    }

    CountingSink m_Sink;
    std::function<void()> m_WhileAsked;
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

// A device that renames itself (its name comes as a reply to the link's
// read) out of the Devices filter loses its row at once, and has it back as
// soon as it renames itself into the filter again, every time, with no
// other device joining meanwhile.
TEST_F(FrameLink, ADeviceRenamedBackIntoTheDevicesFilterIsShownAgain)
{
    StartLinked();
    Locate(CID_ONE, oxDEVICE_CLASS_UUID, 0x7F000002);
    Locate(CID_TWO, oxDEVICE_CLASS_UUID, 0x7F000003);
    ASSERT_EQ(g_DevicePool->GetCount(), 2u);
    oxOrvaneDevice* renamed = Device(0);
    oxOrvaneDevice* other = Device(1);
    Session(renamed, bxAcnEvent::SESSION_CONNECTED);
    Session(other, bxAcnEvent::SESSION_CONNECTED);
    Reply(renamed, DMP_ADDR_DEVICE_NAME, bxtest::Text("Dev1"));
    Reply(other, DMP_ADDR_DEVICE_NAME, bxtest::Text("Other"));
    oxDeviceDataView* view = m_Frame->GetDeviceView();
    view->GetFilterCombo()->AutoComplete("Dev1");
    view->Reload();
    ASSERT_EQ(bxtest::ShownRows(view->GetGrid()), (std::vector<void*>{renamed}));

    const struct
    {
        const char* name;
        bool shown;
    } steps[] = {{"Zed", false}, {"Dev1", true}, {"Zed", false}, {"Dev1", true}};
    for (const auto& step : steps)
    {
        SCOPED_TRACE(step.name);
        Reply(renamed, DMP_ADDR_DEVICE_NAME, bxtest::Text(step.name));
        wxTheApp->ProcessPendingEvents();
        view->FlushPending();
        EXPECT_EQ(bxtest::ShownRows(view->GetGrid()),
                  step.shown ? std::vector<void*>{renamed} : std::vector<void*>{});
        EXPECT_EQ(g_DevicePool->GetCount(), 2u);
    }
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

    // The selected device has no session yet: the send fails at once, and
    // the operator is told which device and why, once.
    device->m_DeviceName.SetValue("Pack A");
    device->SetSelected(true, false);
    m_SendAnswer = oxSEND_TO_SELECTED;
    m_Prompt.shown.clear();
    Command(oxOrvaneControlFrame::ID_SEND);
    EXPECT_EQ(m_Buttons.size(), 3u);
    EXPECT_EQ(device->GetComponent()->GetTransferMode(), oxIntercomComponent::TRANSFER_IDLE);
    EXPECT_EQ(device->GetComponent()->GetTransferResult(), oxIntercomComponent::RESULT_FAILED);
    wxTheApp->ProcessPendingEvents();
    ASSERT_EQ(m_Prompt.shown.size(), 1u);
    EXPECT_EQ(m_Prompt.shown[0].caption, "Sending configuration to devices");
    EXPECT_NE(m_Prompt.shown[0].message.Find("Pack A"), wxNOT_FOUND) << m_Prompt.shown[0].message;

    // In session it runs, once the send to all devices has sent its chunks
    // (they would reach this device too).
    for (int tick = 0; tick < 400 && all->GetTransferOffset() < all->GetTransferLength(); ++tick)
        m_Frame->GetConnection()->Tick(100);
    ASSERT_EQ(all->GetTransferOffset(), all->GetTransferLength());
    device->GetComponent()->SetDmpOpen(true);
    device->SetSelected(true, false);
    Command(oxOrvaneControlFrame::ID_SEND);
    EXPECT_EQ(device->GetComponent()->GetTransferMode(), oxIntercomComponent::TRANSFER_UPLOAD);
    wxTheApp->ProcessPendingEvents();
    EXPECT_EQ(m_Prompt.shown.size(), 1u);
}

// A prompt that, like a modal message, runs the event loop while it is
// open; once, something happens while the first message is open.
class ModalPrompt : public bxPrompt
{
public:
    ModalPrompt() : m_Previous(bxSetPrompt(this)) {}
    ~ModalPrompt() override { bxSetPrompt(m_Previous); }
    int ShowMessage(const wxString& message, const wxString& caption, long) override
    {
        shown.push_back({message, caption, 0});
        ++m_Open;
        deepest = std::max(deepest, m_Open);
        if (whileOpen)
        {
            const std::function<void()> once = std::move(whileOpen);
            whileOpen = nullptr;
            once();
        }
        wxTheApp->ProcessPendingEvents();
        --m_Open;
        return wxOK;
    }
    std::vector<bxtest::ScriptedPrompt::Shown> shown;
    std::function<void()> whileOpen;
    int deepest = 0;

private:
    int m_Open = 0;
    bxPrompt* m_Previous;
};

// A send to every device loses 300 of them at once (their switch restarts):
// those lost before a message shows are told in one message, the first few
// named and the rest counted; those lost while it is open are told after
// it, never in a message nested in it. Each device is told once.
TEST_F(FrameLink, ASendToAllThatLosesManyDevicesIsToldInOneMessageAtATime)
{
    constexpr int DEVICES = 300;
    constexpr int BEFORE = 250; // lost before the message shows; the rest while it is open
    StartLinked();
    AddUser(1, "Director");
    ASSERT_TRUE(m_Frame->SaveFile(m_Home + "/shows/Many.ovx"));
    for (int i = 0; i < DEVICES; ++i)
    {
        const std::string cid = wxString::Format("%08X-2222-3333-4444-555555555555", 0x31000000 + i).ToStdString();
        Locate(cid.c_str(), oxDEVICE_CLASS_UUID, 0x7F000100 + static_cast<std::uint32_t>(i));
    }
    UntilMade(DEVICES);
    ASSERT_EQ(g_DevicePool->GetCount(), static_cast<std::size_t>(DEVICES));
    for (int i = 0; i < DEVICES; ++i)
    {
        Device(i)->m_DeviceName.SetValue(wxString::Format("Pack %03d", i));
        Device(i)->GetComponent()->SetDmpOpen(true);
    }
    m_SendAnswer = oxSEND_TO_ALL;
    Command(oxOrvaneControlFrame::ID_SEND_RELOAD);
    ASSERT_EQ(m_Frame->GetConnection()->GetBroadcast()->GetTransferMode(), oxIntercomComponent::TRANSFER_UPLOAD);

    ModalPrompt prompt;
    const auto lose = [this](int from, int to) {
        for (int i = from; i < to; ++i)
            Device(i)->GetComponent()->OnSessionStatus(-1);
    };
    prompt.whileOpen = [&] { lose(BEFORE, DEVICES); };
    lose(0, BEFORE);
    EXPECT_TRUE(prompt.shown.empty()) << "no message inside the receive path";
    for (int turn = 0; turn < 5; ++turn)
        wxTheApp->ProcessPendingEvents();
    // Lost again: that send was told for it already.
    lose(0, 1);
    for (int turn = 0; turn < 5; ++turn)
        wxTheApp->ProcessPendingEvents();

    ASSERT_EQ(prompt.shown.size(), 2u);
    EXPECT_EQ(prompt.deepest, 1) << "a message opened inside another";
    const struct
    {
        int lost;
        int first;
    } batches[] = {{BEFORE, 0}, {DEVICES - BEFORE, BEFORE}};
    std::map<wxString, int> mentions;
    for (std::size_t b = 0; b < 2; ++b)
    {
        const wxString& text = prompt.shown[b].message;
        SCOPED_TRACE(text.ToStdString());
        EXPECT_EQ(prompt.shown[b].caption, "Sending configuration to devices");
        EXPECT_TRUE(text.StartsWith(wxString::Format("The configuration could not be sent to %d devices:",
                                                     batches[b].lost)));
        EXPECT_TRUE(text.EndsWith(wxString::Format("\nand %d more", batches[b].lost - 20)));
        EXPECT_NE(text.Find(wxString::Format("\"Pack %03d\"", batches[b].first)), wxNOT_FOUND);
        for (int i = 0; i < DEVICES; ++i)
            if (text.Find(wxString::Format("\"Pack %03d\"", i)) != wxNOT_FOUND)
                ++mentions[wxString::Format("%d", i)];
    }
    EXPECT_EQ(mentions.size(), 40u) << "twenty named in each";
    for (const auto& m : mentions)
        EXPECT_EQ(m.second, 1) << "Pack " << m.first;
}

// A send to every device names, once each, every device that does not end
// with it: one not connected at the start is named at once, one lost after
// every chunk of the send was queued (its end not yet acknowledged) is
// named when its session is found lost. A device still taking the send is
// named by neither message, and the count of connected devices beside them
// never includes a device named not connected.
TEST_F(FrameLink, ASendToAllNamesEachDeviceThatDoesNotEndWithItOnce)
{
    StartLinked();
    AddUser(1, "Director");
    ASSERT_TRUE(m_Frame->SaveFile(m_Home + "/shows/Named.ovx"));
    const char* cids[] = {"41111111-2222-3333-4444-555555555555", "42222222-2222-3333-4444-555555555555",
                          "43333333-2222-3333-4444-555555555555"};
    const char* names[] = {"Pack A", "Pack B", "Pack C"};
    for (int i = 0; i < 3; ++i)
    {
        Locate(cids[i], oxDEVICE_CLASS_UUID, 0x7F000002 + static_cast<std::uint32_t>(i));
        Device(i)->m_DeviceName.SetValue(names[i]);
    }
    // Pack A and Pack B are in session; Pack C is not.
    for (int i = 0; i < 2; ++i)
    {
        Device(i)->GetComponent()->SetDmpOpen(true);
        Session(Device(i), bxAcnEvent::SESSION_CONNECTED);
    }
    oxIntercomComponent* all = m_Frame->GetConnection()->GetBroadcast();
    const auto failuresTold = [this] { return m_Prompt.MessagesWithCaption("Sending configuration to devices"); };
    m_Prompt.shown.clear();
    m_SendAnswer = oxSEND_TO_ALL;
    Command(oxOrvaneControlFrame::ID_SEND_RELOAD);
    wxTheApp->ProcessPendingEvents();
    ASSERT_EQ(all->GetTransferMode(), oxIntercomComponent::TRANSFER_UPLOAD);
    ASSERT_EQ(failuresTold().size(), 1u);
    EXPECT_EQ(failuresTold()[0],
              "The configuration could not be sent to the device \"Pack C\":\nThe device is not connected.");
    EXPECT_EQ(Count(), "2 Devices Connected");

    // Every chunk is queued; then Pack A is lost before it acknowledged the
    // end.
    for (int tick = 0; tick < 200 && all->GetTransferOffset() < all->GetTransferLength(); ++tick)
        m_Frame->GetConnection()->Tick(100);
    ASSERT_EQ(all->GetTransferOffset(), all->GetTransferLength());
    ASSERT_EQ(all->GetTransferMode(), oxIntercomComponent::TRANSFER_UPLOAD) << "the ends are not acknowledged";
    Device(0)->GetComponent()->OnSessionStatus(-1);
    Session(Device(0), bxAcnEvent::SESSION_LOST);
    wxTheApp->ProcessPendingEvents();
    ASSERT_EQ(failuresTold().size(), 2u);
    EXPECT_EQ(failuresTold()[1],
              "The configuration could not be sent to the device \"Pack A\":\nThe connection to the device was lost.");
    EXPECT_EQ(Count(), "1 Device Connected");

    // Lost again, and Pack C coming up: neither is told a second time.
    Device(0)->GetComponent()->OnSessionStatus(-1);
    Device(2)->GetComponent()->SetDmpOpen(true);
    Session(Device(2), bxAcnEvent::SESSION_CONNECTED);
    m_Frame->GetConnection()->Tick(100);
    wxTheApp->ProcessPendingEvents();
    EXPECT_EQ(failuresTold().size(), 2u) << failuresTold().back();
    for (const wxString& told : failuresTold())
        EXPECT_EQ(told.Find("Pack B"), wxNOT_FOUND) << told;
}

TEST_F(FrameLink, LoadFromDeviceStartsADownloadAndDeselects)
{
    StartLinked();
    Locate(CID_ONE, oxDEVICE_CLASS_UUID, 0x7F000002);
    oxOrvaneDevice* device = Device(0);

    Command(oxOrvaneControlFrame::ID_LOAD_FROM_DEVICE);
    ASSERT_EQ(m_Prompt.shown.size(), 1u);
    EXPECT_EQ(m_Prompt.shown[0].message, "No device selected");

    // A device that cannot take DMP messages fails the download at once,
    // and the operator is told; in session it runs.
    for (const bool inSession : {false, true})
    {
        SCOPED_TRACE(inSession ? "in session" : "not in session");
        device->GetComponent()->SetDmpOpen(inSession);
        device->SetSelected(true, false);
        m_Prompt.shown.clear();
        m_Prompt.Answer(wxNO);
        Command(oxOrvaneControlFrame::ID_LOAD_FROM_DEVICE);
        wxTheApp->ProcessPendingEvents();
        EXPECT_EQ(device->GetComponent()->GetTransferMode(),
                  inSession ? oxIntercomComponent::TRANSFER_DOWNLOAD : oxIntercomComponent::TRANSFER_IDLE);
        EXPECT_FALSE(device->IsSelected());
        ASSERT_EQ(m_Prompt.shown.size(), inSession ? 1u : 2u) << "the question, then the failure";
        if (!inSession)
        {
            EXPECT_EQ(m_Prompt.shown[1].caption, "Loading configuration from device");
        }
    }
}

// A device that never answered its joins is dropped (and freed) by a session
// event after its third failed join; such events come while any question is
// open. A command that asked with that device selected sends nothing to it
// and says why.
TEST_F(FrameLink, ADeviceDroppedWhileACommandAsksIsToldOfAndSentNothing)
{
    StartLinked();
    AddUser(1, "Director");
    ASSERT_TRUE(m_Frame->SaveFile(m_Home + "/shows/Drop.ovx"));
    oxDeviceDataView* view = m_Frame->GetDeviceView();
    struct Case
    {
        const char* command;
        std::function<void()> run;
        const char* caption;
        const char* told;
    };
    ModalPrompt* modal = nullptr;
    std::function<void()> dropNow;
    const Case cases[] = {
        {"Send, Only Selected Device",
         [&] {
             m_SendAnswer = oxSEND_TO_SELECTED;
             m_WhileAsked = dropNow;
             Command(oxOrvaneControlFrame::ID_SEND);
         },
         "Sending configuration to devices", "The selected device is no longer listed: nothing was sent."},
        {"Load from device behind its save question",
         [&] {
             modal->whileOpen = dropNow;
             Command(oxOrvaneControlFrame::ID_LOAD_FROM_DEVICE);
         },
         "Loading configuration from device", "The selected device is no longer listed: nothing was loaded."},
        {"Test Message",
         [&] {
             // The real dialog, with its own modal loop: the drop comes
             // while it is open, then the operator types and presses OK.
             EXPECT_TRUE(PressTestMessageAndType(view, "Mic check", dropNow));
         },
         "Send Text Message", "The selected device is no longer listed: nothing was sent."},
    };
    // A dropped component is held back for a while: each case has its own.
    std::uint32_t next = 0x41000000;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.command);
        ASSERT_EQ(0u, g_DevicePool->GetCount());
        const std::string cid = wxString::Format("%08X-2222-3333-4444-555555555555", next++).ToStdString();
        Locate(cid.c_str(), oxDEVICE_CLASS_UUID, 0x7F000002);
        ASSERT_EQ(1u, g_DevicePool->GetCount());
        oxOrvaneDevice* device = Device(0);
        device->GetComponent()->SetDmpOpen(true);
        std::vector<oxDmpRequest> sent;
        device->GetComponent()->SetRequestTap([&](const oxDmpRequest& r) { sent.push_back(r); });
        // Two joins failed: the row stays, red.
        ASSERT_TRUE(FailJoins(device, 2));
        wxTheApp->ProcessPendingEvents();
        ASSERT_EQ(1u, g_DevicePool->GetCount());
        device->SetSelected(true, true);
        ASSERT_EQ(1u, view->GetSelectedDevices().size());

        ModalPrompt prompt;
        modal = &prompt;
        dropNow = [&] {
            ASSERT_TRUE(FailJoins(device, 3));
            sent.clear();
            wxTheApp->ProcessPendingEvents();
            ASSERT_EQ(0u, g_DevicePool->GetCount()) << "dropped while the question is open";
        };
        c.run();
        wxTheApp->ProcessPendingEvents();
        EXPECT_TRUE(sent.empty());
        EXPECT_EQ(oxIntercomComponent::TRANSFER_IDLE, m_Frame->GetConnection()->GetBroadcast()->GetTransferMode());
        ASSERT_FALSE(prompt.shown.empty());
        EXPECT_EQ(c.caption, prompt.shown.back().caption);
        EXPECT_EQ(c.told, prompt.shown.back().message);
        EXPECT_EQ(1, prompt.deepest);
        modal = nullptr;
    }
}

// Two selected devices that never answered their joins: one is dropped while
// the text is asked for, the other while the operator reads that the first
// is gone. The message goes to what is still listed, and nothing is sent to,
// or through, a device once it is freed.
TEST_F(FrameLink, ATestMessageToleratesADeviceDroppedWhileTheGoneOneIsTold)
{
    StartLinked();
    oxDeviceDataView* view = m_Frame->GetDeviceView();
    Locate("51000000-2222-3333-4444-555555555555", oxDEVICE_CLASS_UUID, 0x7F000002);
    ASSERT_EQ(1u, g_DevicePool->GetCount());
    oxOrvaneDevice* first = Device(0);
    ASSERT_TRUE(FailJoins(first, 2));
    // The second is located later: its joins fail behind the first's.
    Locate("52000000-2222-3333-4444-555555555555", oxDEVICE_CLASS_UUID, 0x7F000003);
    wxTheApp->ProcessPendingEvents();
    ASSERT_EQ(2u, g_DevicePool->GetCount());
    oxOrvaneDevice* second = Device(1);
    std::vector<oxDmpRequest> toFirst, toSecond;
    for (auto [device, sent] : {std::pair{first, &toFirst}, std::pair{second, &toSecond}})
    {
        device->GetComponent()->SetDmpOpen(true);
        device->GetComponent()->SetRequestTap([sent](const oxDmpRequest& r) { sent->push_back(r); });
        device->SetSelected(true, true);
    }
    ASSERT_EQ(2u, view->GetSelectedDevices().size());

    ModalPrompt prompt;
    std::size_t toSecondBeforeItWent = 0;
    prompt.whileOpen = [&] {
        toSecondBeforeItWent = toSecond.size();
        ASSERT_TRUE(FailJoins(second, 3));
        wxTheApp->ProcessPendingEvents();
        ASSERT_EQ(0u, g_DevicePool->GetCount()) << "the second dropped while the first's loss is told";
    };
    const bool typed = PressTestMessageAndType(view, "Mic check", [&] {
        ASSERT_TRUE(FailJoins(first, 3));
        wxTheApp->ProcessPendingEvents();
        ASSERT_EQ(1u, g_DevicePool->GetCount()) << "only the first dropped while the text is asked for";
        toFirst.clear();
        toSecond.clear();
    });
    wxTheApp->ProcessPendingEvents();
    ASSERT_TRUE(typed);
    EXPECT_TRUE(toFirst.empty());
    EXPECT_GT(toSecondBeforeItWent, 0u) << "the device still listed got the message";
    ASSERT_EQ(1u, prompt.shown.size());
    EXPECT_EQ("Send Text Message", prompt.shown[0].caption);
    EXPECT_EQ("1 of the 2 selected devices are no longer listed: nothing was sent to them.", prompt.shown[0].message);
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
    // Reported once the receive path has returned.
    EXPECT_TRUE(m_Prompt.shown.empty());
    wxTheApp->ProcessPendingEvents();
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
    wxTheApp->ProcessPendingEvents();
    EXPECT_EQ(m_Prompt.shown.size(), 1u);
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

TEST_F(FrameLink, DevicesAndDownloadedObjectsAreEditableInTheSidePanes)
{
    StartLinked();
    Locate(CID_ONE, oxDEVICE_CLASS_UUID, 0x7F000002);
    oxOrvaneDevice* device = Device(0);
    Session(device, bxAcnEvent::SESSION_CONNECTED);
    std::vector<oxDmpRequest> sent;
    device->GetComponent()->SetRequestTap([&](const oxDmpRequest& r) { sent.push_back(r); });

    // A selected device shows in the device pane, and an edit there reaches
    // the device.
    bxPropertyGrid* deviceGrid = m_Frame->GetDeviceView()->GetSidePane()->GetGrid();
    device->SetSelected(true, true);
    EXPECT_TRUE(Shows(deviceGrid, device));
    ASSERT_TRUE(device->m_Isolate.GetValue());
    ASSERT_TRUE(Edit(deviceGrid, "Isolate", false));
    EXPECT_FALSE(device->m_Isolate.GetValue());
    bool written = false;
    for (const oxDmpRequest& r : sent)
        written = written || (r.vector == 2 && r.address == 0x2010 && r.data == bxtest::U8(0));
    EXPECT_TRUE(written);
    device->SetSelected(false, true);

    // Users and groups that came with a download behave as if loaded from
    // a file.
    auto* group = new oxOrvaneGroup("Stage");
    group->SetID(4);
    g_GroupPool->Add(group);
    AddUser(7, "Floor");
    std::vector<std::uint8_t> image = ImageOf("/shows/Tour.ovx", 0x5A5A1234);
    ASSERT_FALSE(image.empty());
    g_UserPool->Clear(true, true, true);
    g_GroupPool->Clear(true, true, true);
    Deliver(device, image);
    wxTheApp->ProcessPendingEvents();
    ASSERT_TRUE(m_Prompt.shown.empty());

    struct Pane
    {
        const char* what;
        bxPropertyGrid* grid;
        bxPool* pool;
        const char* label;
        wxString edited;
    } panes[] = {
        {"user", m_Frame->GetUserList()->GetSidePane()->GetGrid(), g_UserPool, "Name", "Floor Manager"},
        {"group", m_Frame->GetGroupList()->GetSidePane()->GetGrid(), g_GroupPool, "Name", "Main Stage"},
    };
    for (const Pane& pane : panes)
    {
        ASSERT_EQ(pane.pool->GetCount(), 1u) << pane.what;
        bxObjectWithProperties* object = pane.pool->GetList()->at(0);
        object->SetSelected(true, true);
        EXPECT_TRUE(Shows(pane.grid, object)) << pane.what;
        ASSERT_TRUE(Edit(pane.grid, pane.label, pane.edited)) << pane.what;
        EXPECT_EQ(object->FindPropertyByLabel(pane.label)->GetValueAsString(), pane.edited) << pane.what;
        object->SetSelected(false, true);
    }
}

TEST_F(FrameLink, UsersOfDevicesRunningTheConfigurationAreLinkedAfterOpenAndDownload)
{
    StartLinked();
    AddUser(1, "Director");
    AddUser(2, "Camera");
    m_Frame->NewTimeStamp();
    const wxString show = m_Home + "/shows/Linked.ovx";
    ASSERT_TRUE(m_Frame->SaveFile(show));
    const std::uint32_t stamp = g_ConfigTimeStamp;
    std::vector<std::uint8_t> image = ImageOf(show, stamp);
    ASSERT_FALSE(image.empty());

    // A device that runs this configuration with user 1 in its slot.
    Locate(CID_ONE, oxDEVICE_CLASS_UUID, 0x7F000002);
    oxOrvaneDevice* device = Device(0);
    Session(device, bxAcnEvent::SESSION_CONNECTED);
    Reply(device, DMP_ADDR_USER_SLOT_COUNT, bxtest::U8(1));
    Reply(device, DMP_ADDR_CONFIG_TIMESTAMP, bxtest::U32(stamp));
    Reply(device, DMP_ADDR_CONFIG_NAME, bxtest::Text("Linked"));
    Reply(device, 0x2000, bxtest::U16(257));
    ASSERT_TRUE(device->IsRunningCurrentConfig());
    ASSERT_EQ(UserWithId(1)->GetDeviceList()->GetCount(), 1u);

    std::vector<oxDmpRequest> sent;
    device->GetComponent()->SetRequestTap([&](const oxDmpRequest& r) { sent.push_back(r); });
    struct Case
    {
        const char* how;
        std::function<void()> replace;
        bool rereadsMicStates;
    } cases[] = {
        {"open", [&] { ASSERT_TRUE(m_Frame->LoadFile(show)); }, false},
        {"download", [&] { Deliver(device, image); }, true},
    };
    for (const Case& c : cases)
    {
        sent.clear();
        c.replace();
        wxTheApp->ProcessPendingEvents();
        ASSERT_TRUE(m_Prompt.shown.empty()) << c.how;
        ASSERT_TRUE(device->IsRunningCurrentConfig()) << c.how;
        oxOrvaneUser* director = UserWithId(1);
        ASSERT_NE(director, nullptr) << c.how;
        ASSERT_EQ(director->GetDeviceList()->GetCount(), 1u) << c.how;
        EXPECT_EQ(director->GetStatus(), 1) << c.how << ": connected";
        EXPECT_EQ(UserWithId(2)->GetDeviceList()->GetCount(), 0u) << c.how;
        int micReads = 0;
        for (const oxDmpRequest& r : sent)
            micReads += r.vector == 1 && r.address >= 0x2200 && r.address < 0x8000 && (r.address - 0x2200) % 64 == 4;
        EXPECT_EQ(micReads, c.rereadsMicStates ? 32 : 0) << c.how;
    }
}

TEST_F(FrameLink, EveryFailedDownloadIsReportedOnceTheReceivePathReturns)
{
    StartLinked();
    AddUser(1, "Director");
    Locate(CID_ONE, oxDEVICE_CLASS_UUID, 0x7F000002);
    oxOrvaneDevice* device = Device(0);
    Session(device, bxAcnEvent::SESSION_CONNECTED);
    device->m_DeviceName.SetValue("Pack A");
    const std::vector<std::uint8_t> good = ImageOf("/shows/Good.ovx", 0x5A5A1234);
    ASSERT_GT(good.size(), 32u);
    const bxtest::Bytes head(good.begin(), good.begin() + 32);

    struct Case
    {
        const char* what;
        std::function<void()> fail;
    } cases[] = {
        {"no magic", [&] { Reply(device, 0x00F9, bxtest::Bytes{'O', 'r', 'X', 0, 64, 0, 0, 0}); }},
        {"tiny chunk", [&] { Reply(device, 0x00F9, bxtest::Bytes{'O', 'r', 'V'}); }},
        {"empty chunk", [&] { Reply(device, 0x00F9, bxtest::Bytes{}); }},
        {"length out of range", [&] { Reply(device, 0x00F9, bxtest::Bytes{'O', 'r', 'V', 0, 0xFF, 0xFF, 0xFF, 0}); }},
        {"truncated image", [&] {
             Reply(device, 0x00F9, head);
             Reply(device, 0x00F9, bxtest::Bytes{});
         }},
        {"refused read", [&] { Reply(device, 0x00F9, bxtest::Bytes{}, 9); }},
        {"session lost", [&] {
             Reply(device, 0x00F9, head);
             device->GetComponent()->OnSessionStatus(-1);
         }},
    };
    for (const Case& c : cases)
    {
        m_Prompt.shown.clear();
        device->GetComponent()->StartDownload();
        c.fail();
        EXPECT_TRUE(m_Prompt.shown.empty()) << c.what << ": no message inside the receive path";
        wxTheApp->ProcessPendingEvents();
        ASSERT_EQ(m_Prompt.shown.size(), 1u) << c.what;
        EXPECT_EQ(m_Prompt.shown[0].caption, "Loading configuration from device") << c.what;
        // Which device, as a failed send says it.
        EXPECT_TRUE(m_Prompt.shown[0].message.StartsWith(
            "The configuration could not be loaded from the device \"Pack A\":\n"))
            << c.what << ": " << m_Prompt.shown[0].message;
        EXPECT_EQ(device->GetComponent()->GetTransferMode(), oxIntercomComponent::TRANSFER_IDLE) << c.what;
        ASSERT_EQ(g_UserPool->GetCount(), 1u) << c.what;
        EXPECT_EQ(UserWithId(1)->GetUserName(), "Director") << c.what;
    }
}

// What the decoder had to leave out of a taken image is told, as a file's
// load tells it, once the receive path has returned.
TEST_F(FrameLink, WhatATakenImageLeftOutIsToldOnceTheReceivePathReturns)
{
    StartLinked();
    Locate(CID_ONE, oxDEVICE_CLASS_UUID, 0x7F000002);
    oxOrvaneDevice* device = Device(0);
    AddUser(7, "Floor");
    oxOrvaneUser* floor = UserWithId(7);
    floor->FindChannel(0)->m_ID = 3000;
    floor->FindChannel(0)->Is_User = 1;
    std::vector<std::uint8_t> image = ImageOf("/shows/Tour.ovx", 0x5A5A1234);
    // The channel's target code (user 3000 is 3256) made one past the last
    // user, as a device could send it.
    std::vector<std::size_t> codes;
    for (std::size_t at = 32; at + 1 < image.size(); ++at)
        if (image[at] == 0xB8 && (image[at + 1] & 0x0F) == 0x0C)
            codes.push_back(at);
    ASSERT_EQ(codes.size(), 1u);
    image[codes[0]] = 0xB9;
    oxtest::SealChecksum(image);

    m_Prompt.shown.clear();
    Deliver(device, image);
    EXPECT_TRUE(m_Prompt.shown.empty()) << "no message inside the receive path";
    ASSERT_EQ(g_ConfigTimeStamp, 0x5A5A1234u) << "the image is taken";
    EXPECT_EQ(UserWithId(7)->FindChannel(0)->m_ID, -1);
    wxTheApp->ProcessPendingEvents();
    ASSERT_EQ(m_Prompt.shown.size(), 1u);
    EXPECT_EQ(m_Prompt.shown[0].caption, "Loading configuration from device");
    EXPECT_NE(m_Prompt.shown[0].message.Find("channel 1 targets user 3001"), wxNOT_FOUND) << m_Prompt.shown[0].message;
}

// The lists' writers give the event loop turns while a file is saved; an
// image received meanwhile waits for the save, so the file holds the
// configuration it was started with and the downloaded one is current after.
TEST_F(FrameLink, AnImageReceivedWhileAFileIsSavedIsTakenAfterTheSave)
{
    oxOrvaneDevice* device = nullptr;
    std::vector<std::uint8_t> image;
    ASSERT_NO_FATAL_FAILURE(StartWithTourImage(device, image));
    AddOwnUsers();

    m_Frame->CallAfter([&] { Deliver(device, image); });
    const wxString own = m_Home + "/shows/Own.ovx";
    ASSERT_TRUE(m_Frame->SaveFile(own));
    wxTheApp->ProcessPendingEvents();
    // The downloaded configuration is the current one, with no file.
    ASSERT_EQ(g_UserPool->GetCount(), 1u);
    EXPECT_EQ(UserWithId(7)->GetUserName(), "Floor");
    EXPECT_EQ(g_ConfigTimeStamp, 0x5A5A1234u);
    EXPECT_TRUE(m_Frame->GetCurrentPath().empty());
    EXPECT_EQ(m_Frame->GetCurrentName(), "Tour");
    // The file holds all of the configuration the save began with.
    ASSERT_TRUE(m_Frame->LoadFile(own));
    EXPECT_TRUE(m_Prompt.shown.empty());
    ASSERT_EQ(g_UserPool->GetCount(), 3u);
    for (unsigned int id = 1; id <= 3; ++id)
        EXPECT_EQ(UserWithId(id)->GetUserName(), wxString::Format("Own %u", id));
}

// Open Recent and New save first; an image received while that save writes
// the lists must not replace what the command goes on to open or create.
TEST_F(FrameLink, AnImageReceivedWhileOpenRecentOrNewSavesDoesNotReplaceWhatTheyMake)
{
    oxOrvaneDevice* device = nullptr;
    std::vector<std::uint8_t> image;
    ASSERT_NO_FATAL_FAILURE(StartWithTourImage(device, image));
    wxString other;
    ASSERT_NO_FATAL_FAILURE(SaveOtherFile(other));

    struct Case
    {
        const char* command;
        int id;
        std::vector<wxString> users;
        wxString path;
    };
    const Case cases[] = {
        {"Open Recent", oxOrvaneControlFrame::ID_RECENT_FIRST, {"Other"}, other},
        {"New", oxOrvaneControlFrame::ID_NEW, {}, wxString()},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.command);
        AddOwnUsers();
        const wxString own = m_Home + "/shows/Own.ovx";
        ASSERT_TRUE(m_Frame->SaveFile(own));
        // The file to open is the most recent entry.
        m_Frame->GetFileHistory().AddFileToHistory(other);
        m_Prompt.shown.clear();
        m_Prompt.Answer(wxYES);
        m_Frame->CallAfter([&] { Deliver(device, image); });
        Command(c.id);
        wxTheApp->ProcessPendingEvents();
        bxtest::RunLoopFor(100);

        EXPECT_EQ(c.users, UserNames());
        EXPECT_EQ(c.path, m_Frame->GetCurrentPath());
        EXPECT_NE("Tour", m_Frame->GetCurrentName());
        // The file saved first holds the configuration it was saved with.
        const wxString saved = wxString::Format("Own %u", 3u);
        ASSERT_TRUE(m_Frame->LoadFile(own));
        ASSERT_EQ(3u, g_UserPool->GetCount());
        EXPECT_EQ(saved, UserWithId(3)->GetUserName());
    }
}

// Asks like a modal message box: while it is open, its loop runs what the
// network queued meanwhile; then it answers from the script.
class LoopingPrompt : public bxtest::ScriptedPrompt
{
public:
    int ShowMessage(const wxString& message, const wxString& caption, long style) override
    {
        if (whileOpen)
        {
            const std::function<void()> once = std::move(whileOpen);
            whileOpen = nullptr;
            once();
        }
        wxTheApp->ProcessPendingEvents();
        return ScriptedPrompt::ShowMessage(message, caption, style);
    }
    std::function<void()> whileOpen;
};

// A download that lands while Open Recent, New or Exit asks whether to save
// waits for the answer: Yes saves the configuration the question was asked
// about, to its own file, and the download is taken after the question only
// when the window stays.
TEST_F(FrameLink, AnImageReceivedWhileASaveQuestionIsOpenWaitsForTheAnswer)
{
    oxOrvaneDevice* device = nullptr;
    std::vector<std::uint8_t> image;
    ASSERT_NO_FATAL_FAILURE(StartWithTourImage(device, image));
    wxString other;
    ASSERT_NO_FATAL_FAILURE(SaveOtherFile(other));
    const wxString own = m_Home + "/shows/Own.ovx";

    struct Case
    {
        const char* command;
        int id;
        int answer;
        std::vector<wxString> users; // afterwards; none when the window went
        wxString path;
        bool saved;
    };
    const Case cases[] = {
        {"Open Recent, Yes", oxOrvaneControlFrame::ID_RECENT_FIRST, wxYES, {"Other"}, other, true},
        {"Open Recent, Cancel", oxOrvaneControlFrame::ID_RECENT_FIRST, wxCANCEL, {"Floor"}, wxString(), false},
        {"New, Yes", oxOrvaneControlFrame::ID_NEW, wxYES, {}, wxString(), true},
        {"Exit, Yes", oxOrvaneControlFrame::ID_EXIT, wxYES, {}, own, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.command);
        AddOwnUsers();
        ASSERT_TRUE(m_Frame->SaveFile(own));
        // A mark that only a save of the shown configuration writes.
        UserWithId(3)->SetUserName("Own 3 edited");
        m_Frame->GetFileHistory().AddFileToHistory(other);
        m_ChooserMessages.clear();
        LoopingPrompt prompt;
        prompt.Answer(c.answer);
        prompt.whileOpen = [&] { m_Frame->CallAfter([&] { Deliver(device, image); }); };
        Command(c.id);
        wxTheApp->ProcessPendingEvents();
        wxTheApp->ProcessIdle();

        ASSERT_FALSE(prompt.shown.empty());
        EXPECT_TRUE(m_ChooserMessages.empty()) << "asked where to save: " << m_ChooserMessages[0];
        if (c.id == oxOrvaneControlFrame::ID_EXIT)
        {
            EXPECT_NE(g_MainFrame, m_Frame) << "the window stays";
            if (g_MainFrame != m_Frame)
                m_Frame = nullptr;
            EXPECT_EQ(c.path, ConfigValue("LastShow"));
        }
        else
        {
            EXPECT_EQ(c.users, UserNames());
            EXPECT_EQ(c.path, m_Frame->GetCurrentPath());
        }
        // The file holds what was shown when the question was asked.
        if (!m_Frame)
            Start();
        ASSERT_TRUE(m_Frame->LoadFile(own));
        ASSERT_EQ(3u, g_UserPool->GetCount());
        EXPECT_EQ(c.saved ? "Own 3 edited" : "Own 3", UserWithId(3)->GetUserName());
        if (c.id == oxOrvaneControlFrame::ID_EXIT)
            break;
    }
}

// A downloaded image replaces every user at once; the lists rebuild once
// instead of looking up a row for each user that leaves and arrives.
TEST_F(FrameLink, TakingADownloadedImageGrowsWithItsUsersNotTheirSquare)
{
    StartLinked();
    m_Frame->Show();
    Locate(CID_ONE, oxDEVICE_CLASS_UUID, 0x7F000002);
    oxOrvaneDevice* device = Device(0);
    auto take = [&](unsigned users) {
        g_UserPool->Clear(true, true, true);
        for (unsigned u = 1; u <= users; ++u)
            AddUser(u, wxString::Format("User %u", u));
        std::vector<std::uint8_t> image = ImageOf("/shows/Big.ovx", 0x5A5A1234);
        EXPECT_FALSE(image.empty());
        const bxtest::CpuStopWatch watch;
        Deliver(device, image);
        const double spent = watch.Milliseconds();
        wxTheApp->ProcessPendingEvents();
        // The list shows exactly the new users.
        oxSettingsList* rows = m_Frame->GetUserList()->GetList();
        EXPECT_EQ(static_cast<unsigned>(rows->GetItemCount()), users);
        EXPECT_EQ(g_UserPool->GetCount(), users);
        EXPECT_EQ(rows->GetObject(0), g_UserPool->GetList()->at(0));
        EXPECT_EQ(rows->GetItemText(static_cast<long>(users) - 1, 1), wxString::Format("User %u", users));
        return spent;
    };
    // In processor time; the small size, where a stray cost weighs most,
    // takes the best of two.
    const double small = std::min(take(200), take(200));
    const double large = take(3000);
    EXPECT_TRUE(m_Prompt.shown.empty());
    // Fifteen times the users: well below the 225 times of a square, with
    // room for caches shared with other work slowing one run more than the
    // other.
    EXPECT_LE(large, 40 * small + 100) << "200 users " << small << " ms, 3000 users " << large << " ms";
}

// Counts what the device view's model tells its control: a reset of the
// whole list is a re-read of the pool.
struct ResetCounter : wxDataViewModelNotifier
{
    explicit ResetCounter(int& count) : resets(count) {}
    bool ItemAdded(const wxDataViewItem&, const wxDataViewItem&) override { return true; }
    bool ItemDeleted(const wxDataViewItem&, const wxDataViewItem&) override { return true; }
    bool ItemChanged(const wxDataViewItem&) override { return true; }
    bool ValueChanged(const wxDataViewItem&, unsigned int) override { return true; }
    bool Cleared() override
    {
        ++resets;
        return true;
    }
    void Resort() override {}
    int& resets;
};

// Thousands of located devices, most never answering: when a search round
// or a tick drops hundreds of them, the device view re-reads the pool once,
// not once per device, and the device in session stays with its count.
TEST_F(FrameLink, DevicesDroppedTogetherCostTheDeviceViewOneReread)
{
    StartLinked();
    m_Frame->Show();
    constexpr int located = 3000;
    constexpr int dropped = 400;
    LocateMany(located);
    ASSERT_EQ(g_DevicePool->GetCount(), static_cast<std::size_t>(located));
    oxOrvaneDevice* connected = Device(dropped); // not among those dropped
    Session(connected, bxAcnEvent::SESSION_CONNECTED);
    EXPECT_EQ(Count(), "1 Device Connected");
    wxTheApp->ProcessPendingEvents();

    int resets = 0;
    bxObjectWithPropertiesDVModel* model = m_Frame->GetDeviceView()->GetDVModel();
    ASSERT_NE(model, nullptr);
    auto* counter = new ResetCounter(resets);
    model->AddNotifier(counter);
    // As the connection posts them: queued, handled in one go by the loop.
    for (int n = 1; n <= dropped; ++n)
    {
        bxAcnEvent forgotten(m_Frame->GetConnection());
        forgotten.SetCode(bxAcnEvent::COMPONENT_FORGOTTEN);
        forgotten.m_Info.SetCid(ManyCid(n));
        forgotten.m_Info.SetDcid(oxDEVICE_CLASS_UUID);
        wxQueueEvent(m_Frame, forgotten.Clone());
    }
    for (int turn = 0; turn < 10 && g_DevicePool->GetCount() != static_cast<std::size_t>(located - dropped); ++turn)
        wxTheApp->ProcessPendingEvents();
    EXPECT_EQ(g_DevicePool->GetCount(), static_cast<std::size_t>(located - dropped));
    EXPECT_EQ(resets, 1) << dropped << " devices dropped together";
    model->RemoveNotifier(counter);
    wxDataViewItemArray rows;
    model->GetAllItems(rows);
    EXPECT_EQ(rows.size(), static_cast<std::size_t>(located - dropped));
    EXPECT_EQ(connected->GetStatus(), 1);
    EXPECT_EQ(Count(), "1 Device Connected");
}

// A search answered by hundreds at once: the devices are made a slice at a
// time, the event loop running its timers in between, so that the window
// answers while thousands are located; all of them are made in the end, in
// the order located.
TEST_F(FrameLink, DevicesOfABurstOfRepliesAreMadeASliceAtATime)
{
    StartLinked();
    constexpr int located = 400;
    for (int n = 1; n <= located; ++n)
    {
        bxAcnEvent event(m_Frame->GetConnection());
        event.SetCode(bxAcnEvent::COMPONENT_LOCATED);
        event.m_Info.SetCid(ManyCid(n));
        event.m_Info.SetDcid(oxDEVICE_CLASS_UUID);
        event.m_Info.m_AddressCount = 1;
        event.m_Info.m_Addresses[0] = 0x7F010000 + static_cast<std::uint32_t>(n);
        event.m_Info.m_Port = 5568;
        m_Frame->GetConnection()->OnLocatorReply(event);
        wxQueueEvent(m_Frame, event.Clone());
    }
    // One pass over what waits, as the loop makes it between two timers.
    wxTheApp->ProcessPendingEvents();
    EXPECT_GT(g_DevicePool->GetCount(), 0u);
    EXPECT_LE(g_DevicePool->GetCount(), 100u) << "made in one turn of the loop";
    UntilMade(located);
    ASSERT_EQ(g_DevicePool->GetCount(), static_cast<std::size_t>(located));
    int inOrder = 0;
    for (int n = 1; n <= located; ++n)
    {
        bxAcnComponentInfo expected;
        expected.SetCid(ManyCid(n));
        inOrder += Device(static_cast<std::size_t>(n - 1))->GetComponent()->GetInfo().IsCid(expected.m_Cid) ? 1 : 0;
    }
    EXPECT_EQ(inOrder, located);
}

// With the table and the pool full, the connection makes room for a new
// component by forgetting a silent one: it posts the forgotten one and then
// the new one. The row that made room goes a moment later, with others; the
// new device waits for it instead of finding the pool full and being
// dropped until the next search.
TEST_F(FrameLink, ADeviceLocatedInTheRoomOfAForgottenOneIsMadeAndJoins)
{
    StartLinked();
    constexpr int located = 3000;
    ASSERT_EQ(g_DevicePool->GetMaxCount(), located);
    LocateMany(located);
    ASSERT_EQ(g_DevicePool->GetCount(), static_cast<std::size_t>(located));

    // Two newcomers in one burst, each in the room of a forgotten one, as
    // the connection posts them while a search is answered.
    const char* const newcomers[] = {CID_ONE, CID_TWO};
    for (int i = 0; i < 2; ++i)
    {
        bxAcnEvent forgotten(m_Frame->GetConnection());
        forgotten.SetCode(bxAcnEvent::COMPONENT_FORGOTTEN);
        forgotten.m_Info.SetCid(ManyCid(i + 1));
        forgotten.m_Info.SetDcid(oxDEVICE_CLASS_UUID);
        wxQueueEvent(m_Frame, forgotten.Clone());
        bxAcnEvent event(m_Frame->GetConnection());
        event.SetCode(bxAcnEvent::COMPONENT_LOCATED);
        event.m_Info.SetCid(newcomers[i]);
        event.m_Info.SetDcid(oxDEVICE_CLASS_UUID);
        event.m_Info.m_AddressCount = 1;
        event.m_Info.m_Addresses[0] = 0x7F000002 + static_cast<std::uint32_t>(i);
        event.m_Info.m_Port = 5568;
        m_Frame->GetConnection()->OnLocatorReply(event);
        wxQueueEvent(m_Frame, event.Clone());
    }
    bxAcnComponentInfo one, two;
    one.SetCid(CID_ONE);
    two.SetCid(CID_TWO);
    auto joined = [&] {
        return m_Frame->GetConnection()->HasComponent(one.m_Cid) && m_Frame->GetConnection()->HasComponent(two.m_Cid);
    };
    wxStopWatch waiting;
    while (!joined() && waiting.Time() < 5000)
    {
        wxTheApp->Yield(true);
        wxMilliSleep(5);
    }
    EXPECT_TRUE(joined()) << "the newcomers are made and join the session now, not at the next search";
    EXPECT_EQ(g_DevicePool->GetCount(), static_cast<std::size_t>(located));
    int newcomersShown = 0;
    for (bxObjectWithProperties* object : *g_DevicePool->GetList())
    {
        const auto* device = dynamic_cast<oxOrvaneDevice*>(object);
        const bxAcnComponentInfo& info = device->GetComponent()->GetInfo();
        newcomersShown += info.IsCid(one.m_Cid) || info.IsCid(two.m_Cid) ? 1 : 0;
    }
    EXPECT_EQ(newcomersShown, 2);
}

// A device slow to start among more components than the locator holds: its
// first join went unanswered, so its record may make way for a newcomer.
// Should the device answer the join already on its way in the same burst,
// its session is up before the loop hands the frame the forgotten record:
// the row of a device in session stays, and so does its place in the
// session.
TEST_F(FrameLink, ADeviceInSessionBeforeItsForgottenRowGoesStays)
{
    Start();
    bxtest::RecordingSink wire;
    // The frame goes before the wire it says goodbye on.
    struct CloseFirst
    {
        oxOrvaneControlFrame*& frame;
        ~CloseFirst()
        {
            delete frame;
            frame = nullptr;
        }
    } closeFirst{m_Frame};
    ASSERT_TRUE(m_Frame->OpenConnection(&wire));
    oxIntercomConnection* connection = m_Frame->GetConnection();
    connection->SetLocatedLimit(1);
    constexpr std::uint32_t DEVICE = 0x7F000002;
    bxtest::TestDevice::DeviceConfig config;
    bxtest::TestParseUuid(bxtest::TestDevice::INTERCOM_CLASS, config.dcid);
    bxtest::TestParseUuid(CID_ONE, config.sdt.cid);
    config.sdt.address = DEVICE;
    config.sdt.port = 5568;
    config.sdt.expirySeconds = 1;
    std::vector<bxtest::Bytes> fromDevice;
    bxtest::IntercomTestDevice sim(config, [&](std::uint32_t, std::uint16_t, const bxtest::Bytes& packet) {
        fromDevice.push_back(packet);
    });
    bxtest::Bytes reply; // the device's locator reply
    bool joinsAnswered = false;
    std::vector<bxtest::SentDatagram> unanswered; // what the device did not take
    // Hands what waits either way, without turning the event loop.
    auto exchange = [&] {
        for (int round = 0; round < 20 && (!wire.sent.empty() || !fromDevice.empty()); ++round)
        {
            for (const bxtest::SentDatagram& d : wire.Take())
            {
                if (joinsAnswered || d.RootVector() == 0xFF001234)
                    sim.Receive(d.bytes.data(), d.bytes.size(), 0x7F000001, 40000);
                else
                    unanswered.push_back(d);
            }
            std::vector<bxtest::Bytes> batch;
            batch.swap(fromDevice);
            for (const bxtest::Bytes& b : batch)
            {
                if (b.size() > 38 && b[18] == 0xFF && b[19] == 0x00 && b[20] == 0x12 && b[21] == 0x34)
                    reply = b;
                connection->ReceiveDatagram(b.data(), b.size(), DEVICE, 5568);
            }
        }
    };
    auto tick = [&] {
        connection->Tick(100);
        sim.Tick(100);
        exchange();
        wxTheApp->ProcessPendingEvents();
    };
    bxAcnComponentInfo one, two;
    one.SetCid(CID_ONE);
    two.SetCid(CID_TWO);
    auto deviceOne = [&]() -> oxOrvaneDevice* {
        for (bxObjectWithProperties* object : *g_DevicePool->GetList())
            if (auto* device = dynamic_cast<oxOrvaneDevice*>(object);
                device && device->GetComponent()->GetInfo().IsCid(one.m_Cid))
                return device;
        return nullptr;
    };
    for (int i = 0; i < 100 && !connection->HasComponent(one.m_Cid); ++i)
        tick();
    ASSERT_TRUE(connection->HasComponent(one.m_Cid)) << "located, made a device and joining";
    ASSERT_FALSE(reply.empty());
    oxOrvaneDevice* device = deviceOne();
    ASSERT_NE(device, nullptr);
    const oxIntercomComponent* member = device->GetComponent();
    // Its first join fails; the next one is on its way.
    constexpr std::uint8_t SDT_JOIN = 4;
    auto joinOnItsWay = [&] {
        return std::any_of(unanswered.begin(), unanswered.end(),
                           [&](const bxtest::SentDatagram& d) { return d.address == DEVICE && d.SdtVector() == SDT_JOIN; });
    };
    for (int i = 0; i < 200 && !(member->GetFailedJoins() >= 1 && joinOnItsWay()); ++i)
    {
        unanswered.clear();
        tick();
    }
    ASSERT_EQ(member->GetFailedJoins(), 1u);
    ASSERT_EQ(member->GetStatus(), bxAcnRemoteComponentSdt::JOIN_SEND);
    ASSERT_TRUE(joinOnItsWay());

    // One burst: a newcomer's reply takes the device's place, and the device
    // answers the join on its way.
    bxtest::Bytes newcomer = reply;
    std::copy(two.m_Cid, two.m_Cid + 16, newcomer.begin() + 22);
    connection->ReceiveDatagram(newcomer.data(), newcomer.size(), 0x7F000003, 5568);
    ASSERT_TRUE(std::none_of(connection->GetLocatedComponents().begin(), connection->GetLocatedComponents().end(),
                             [&](const oxIntercomComponent* c) { return c->GetInfo().IsCid(one.m_Cid); }))
        << "the device's record made way";
    joinsAnswered = true;
    for (const bxtest::SentDatagram& d : unanswered)
        sim.Receive(d.bytes.data(), d.bytes.size(), 0x7F000001, 40000);
    exchange();
    // The session is up a tick or two later: the timer runs them while the
    // loop, busy with the flood, is not yet idle to hand on what was posted.
    for (int i = 0; i < 5 && member->GetStatus() != bxAcnRemoteComponentSdt::CONNECTED; ++i)
    {
        connection->Tick(100);
        sim.Tick(100);
        exchange();
    }
    ASSERT_EQ(member->GetStatus(), bxAcnRemoteComponentSdt::CONNECTED);

    // The loop turns: the forgotten record and the removals gathered for it.
    for (int turn = 0; turn < 10; ++turn)
    {
        wxTheApp->ProcessPendingEvents();
        wxTheApp->Yield(true);
    }
    ASSERT_EQ(deviceOne(), device) << "the device in session keeps its row";
    EXPECT_TRUE(connection->HasComponent(one.m_Cid));
    EXPECT_EQ(device->GetStatus(), oxDEVICE_CONNECTED);
    EXPECT_EQ(Count(), "1 Device Connected");
}

} // namespace
