// The whole program end to end on loopback, in a private network
// namespace: the main frame with a configuration finds two simulated
// devices, counts them, offers Send while they run another configuration,
// sends to all (each device checks the image by its own reading), sees them
// up to date, loads the configuration back from one device into an empty
// configuration, compares, saves, reopens and closes.
#include "common/devicehandling.h"
#include "common/mainframe.h"
#include "common/userlist.h"
#include "common/orvaneobjects/orvanebinary.h"
#include "common/orvaneobjects/orvaneintercom.h"
#include "library/widgets/propertygrid.h"
#include "common/orvaneobjects/orvanedevice.h"
#include "common/orvaneobjects/orvaneglobals.h"
#include "common/orvaneobjects/orvanegroup.h"
#include "common/orvaneobjects/orvaneuser.h"
#include "library/object/pool.h"
#include "tests/common/mainframefixture.h"
#include "tests/common/orvaneobjects/imagefixture.h"
#include "tests/common/orvaneobjects/intercomtestdevice.h"
#include "tests/support/waitfor.h"

#include <gtest/gtest.h>
#include <wx/socket.h>
#include <wx/statusbr.h>
#include <wx/stopwatch.h>
#include <wx/propgrid/propgrid.h>
#include <wx/toolbar.h>
#include <wx/uiaction.h>

#include <chrono>
#include <cstdio>
#include <functional>
#include <initializer_list>
#include <string>

namespace
{
using bxtest::IntercomTestDevice;
using bxtest::TestDevice;
using bxtest::TestDeviceRunner;
using bxtest::WaitFor;

// What the image carries of groups and users: identifiers, names and the
// channels' targets and settings.
std::string Carried()
{
    std::string out;
    for (bxObjectWithProperties* o : *g_GroupPool->GetList())
    {
        auto* g = static_cast<oxOrvaneGroup*>(o);
        out += "group " + std::to_string(g->GetID()) + " " + g->GetGroupName().ToStdString() + "\n";
    }
    for (bxObjectWithProperties* o : *g_UserPool->GetList())
    {
        auto* u = static_cast<oxOrvaneUser*>(o);
        out += "user " + std::to_string(u->GetID()) + " " + u->GetUserName().ToStdString();
        for (oxOrvaneChannel* c : u->GetChannels())
            if (c->m_ID != -1)
                out += " [" + std::to_string(c->ChannelNr) + "," + std::to_string(c->m_ID) + "," +
                       std::to_string(c->Is_User) + "," + std::to_string(c->Talk_Enable) + "," +
                       std::to_string(c->Call_Send) + "," + std::to_string(c->Call_Receive) + "]";
        out += "\n";
    }
    return out;
}

// A simulated intercom device at 'address', port 5569, that ends a session
// after 'expirySeconds' of silence and shows 'firstText'; it joins us back
// 'ownJoinDelayMs' after taking our JOIN.
void AddIntercomDevice(TestDeviceRunner& runner, const std::string& cid, std::uint32_t address,
                       std::uint8_t expirySeconds, const std::string& firstText, unsigned ownJoinDelayMs = 0)
{
    TestDevice::DeviceConfig config;
    bxtest::TestParseUuid(TestDevice::INTERCOM_CLASS, config.dcid);
    bxtest::TestParseUuid(cid, config.sdt.cid);
    config.sdt.address = address;
    config.sdt.port = 5569;
    config.sdt.expirySeconds = expirySeconds;
    config.sdt.ownJoinDelayMs = ownJoinDelayMs;
    config.firstText = firstText;
    runner.Add(config, [](const TestDevice::DeviceConfig& c, TestDevice::SendFunction send) {
        return std::make_unique<IntercomTestDevice>(c, std::move(send));
    });
}

// Groups 1 to 'groups' and users 1 to 'users', each user with a group on
// every one of its 32 channels: a show whose image takes seconds to send.
void AddLargeShow(unsigned groups, unsigned users)
{
    for (unsigned g = 1; g <= groups; ++g)
        oxtest::AddGroup(g, wxString::Format("Group %u", g));
    for (unsigned u = 1; u <= users; ++u)
    {
        oxOrvaneUser* added = oxtest::AddUser(u, wxString::Format("User %u", u));
        for (int c = 0; c < 32; ++c)
            added->FindChannel(c)->m_ID = static_cast<int>((u + static_cast<unsigned>(c)) % groups) + 1;
    }
}

class FrameEndToEnd : public bxtest::MainFrameTest
{
protected:
    // The configuration as a version of its own, saved as shows/<name>.ovx;
    // its image (empty when it could not be saved or encoded).
    bxtest::Bytes SaveShow(const wxString& name)
    {
        m_Frame->NewTimeStamp();
        const wxString show = m_Home + "/shows/" + name + ".ovx";
        EXPECT_TRUE(m_Frame->SaveFile(show));
        oxOrvaneBinary encoder(show, g_ConfigTimeStamp);
        const std::uint8_t* data = encoder.Encode();
        EXPECT_NE(data, nullptr);
        return data ? bxtest::Bytes(data, data + encoder.GetLength()) : bxtest::Bytes();
    }
    // Closes the frame and stops the devices, each of which read every
    // datagram and DMP message it was sent.
    void CloseCheckingTheWire(TestDeviceRunner& runner)
    {
        EXPECT_TRUE(CloseAnswering(wxNO));
        runner.Stop();
        for (std::size_t i = 0; i < runner.Count(); ++i)
        {
            EXPECT_EQ(runner.Device(i).dmpMalformed, 0) << i;
            EXPECT_EQ(runner.Device(i).malformed, 0) << i;
        }
        wxSocketBase::Shutdown();
    }
};

// Whether the devices with these names have told them, so their
// properties are open to a send.
bool DevicesNamed(std::initializer_list<const char*> names)
{
    for (const char* name : names)
    {
        bool found = false;
        for (bxObjectWithProperties* o : *g_DevicePool->GetList())
            if (auto* d = dynamic_cast<oxOrvaneDevice*>(o); d && d->m_DeviceName.GetValue() == name)
                found = true;
        if (!found)
            return false;
    }
    return true;
}

TEST_F(FrameEndToEnd, FindSendLoadBackSaveReloadClose)
{
    ASSERT_TRUE(wxSocketBase::Initialize());
    TestDeviceRunner runner;
    const std::uint32_t hosts[] = {0x7F000002, 0x7F000003};
    const char* cids[] = {"31111111-2222-3333-4444-555555555555", "86666666-7777-8888-9999-AAAAAAAAAAAA"};
    for (int i = 0; i < 2; ++i)
    {
        AddIntercomDevice(runner, cids[i], hosts[i], 2, "Pack " + std::to_string(i + 1));
    }
    auto sim = [&](std::size_t i) -> IntercomTestDevice& { return static_cast<IntercomTestDevice&>(runner.Device(i)); };
    ASSERT_TRUE(runner.Open());
    runner.Start(240);

    // The fixture configuration, saved to a file.
    Start();
    for (unsigned g = 1; g <= 4; ++g)
        oxtest::AddGroup(g, wxString::Format("Group %u", g));
    for (unsigned u = 1; u <= 12; ++u)
        oxtest::AddUser(u, wxString::Format("User %u", u), {int(u % 4) + 1, 2});
    // As after the add-users wizard: a version of its own.
    m_Frame->NewTimeStamp();
    const wxString show = m_Home + "/shows/E2E Show.ovx";
    ASSERT_TRUE(m_Frame->SaveFile(show));
    const std::string fixture = Carried();

    oxSendQuestion previous = oxSetSendQuestion([](wxWindow*, const std::vector<oxSendButton>&) { return 1; });
    const auto started = std::chrono::steady_clock::now();
    ASSERT_TRUE(m_Frame->OpenConnection());
    m_Frame->SetNetworkInterface(bxtest::Ip(127, 0, 0, 1));
    wxStatusBar* status = m_Frame->GetStatusBar();
    ASSERT_TRUE(WaitFor([&] { return status->GetStatusText(1) != "0 Devices Connected"; }, 40000));
    std::printf("Start to a device connected: %.2f s\n",
                std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count());
    ASSERT_TRUE(WaitFor([&] { return status->GetStatusText(1) == "2 Devices Connected"; }, 40000))
        << status->GetStatusText(1);

    // They run another configuration: the Send tool comes on.
    ASSERT_TRUE(WaitFor([&] { return m_Frame->IsAnyDeviceOutOfDate(); }, 10000));
    m_Frame->UpdateWindowUI();
    EXPECT_TRUE(m_Frame->GetToolBar()->GetToolEnabled(oxOrvaneControlFrame::ID_TOOL_SEND));

    Command(oxOrvaneControlFrame::ID_SEND_RELOAD);
    ASSERT_TRUE(WaitFor(
        [&] {
            bool both = true;
            for (std::size_t i = 0; i < 2; ++i)
                runner.With(i, [&](TestDevice&) { both = both && sim(i).uploadsAccepted == 1; });
            return both;
        },
        30000));
    for (std::size_t i = 0; i < 2; ++i)
        runner.With(i, [&](TestDevice&) {
            EXPECT_EQ(sim(i).uploadsRejected, 0) << i;
            EXPECT_EQ(sim(i).reloads, 1) << i;
        });
    // Up to date once both report the new configuration.
    ASSERT_TRUE(WaitFor([&] { return !m_Frame->IsAnyDeviceOutOfDate(); }, 20000)) << [&] {
        std::string why = "stamp " + std::to_string(g_ConfigTimeStamp) + " name " +
                          m_Frame->GetCurrentName().ToStdString();
        for (bxObjectWithProperties* o : *g_DevicePool->GetList())
            if (auto* d = dynamic_cast<oxOrvaneDevice*>(o))
                why += "; device " + std::to_string(d->GetReportedTimeStamp()) + " " +
                       d->GetReportedConfigName().ToStdString();
        return why;
    }();
    m_Frame->UpdateWindowUI();
    EXPECT_FALSE(m_Frame->GetToolBar()->GetToolEnabled(oxOrvaneControlFrame::ID_TOOL_SEND));

    // An empty configuration, then the configuration from the first device.
    m_Prompt.Answer(wxNO);
    Command(oxOrvaneControlFrame::ID_NEW);
    ASSERT_EQ(g_UserPool->GetCount(), 0u);
    oxOrvaneDevice* first = nullptr;
    for (bxObjectWithProperties* o : *g_DevicePool->GetList())
        if (auto* d = dynamic_cast<oxOrvaneDevice*>(o); d && d->m_DeviceName.GetValue() == "Pack 1")
            first = d;
    ASSERT_NE(first, nullptr);
    first->SetSelected(true, false);
    m_Prompt.Answer(wxNO);
    Command(oxOrvaneControlFrame::ID_LOAD_FROM_DEVICE);
    ASSERT_TRUE(WaitFor([&] { return g_UserPool->GetCount() == 12u; }, 60000));
    EXPECT_EQ(Carried(), fixture);
    EXPECT_TRUE(m_Frame->GetCurrentPath().empty());
    EXPECT_EQ(m_Frame->GetCurrentName(), "E2E Show");

    // Saved where the operator says, then opened again.
    const wxString copy = m_Home + "/shows/From Device.ovx";
    m_Choices.push_back(copy);
    Command(oxOrvaneControlFrame::ID_SAVE);
    ASSERT_TRUE(wxFileExists(copy));
    ASSERT_TRUE(m_Frame->LoadFile(copy));
    EXPECT_EQ(Carried(), fixture);

    oxSetSendQuestion(previous);
    CloseCheckingTheWire(runner);
}

// Two devices already run the show that is on disk, user 1 on the first
// and user 2 on the second. Opening the file shows both users connected;
// loading the configuration back from the first device keeps them
// connected and lets the operator edit a user that came with it in the side
// pane; a damaged download from the second device is reported and changes
// nothing.
TEST_F(FrameEndToEnd, OpenRunningShowLoadBackEditAndSeeADamagedDownloadReported)
{
    ASSERT_TRUE(wxSocketBase::Initialize());
    TestDeviceRunner runner;
    const std::uint32_t hosts[] = {0x7F000002, 0x7F000003};
    const char* cids[] = {"41111111-2222-3333-4444-555555555555", "96666666-7777-8888-9999-AAAAAAAAAAAA"};
    for (int i = 0; i < 2; ++i)
    {
        AddIntercomDevice(runner, cids[i], hosts[i], 10, "Pack " + std::to_string(i + 1));
    }
    auto sim = [&](std::size_t i) -> IntercomTestDevice& { return static_cast<IntercomTestDevice&>(runner.Device(i)); };
    ASSERT_TRUE(runner.Open());

    // The show on disk, and the devices running it.
    Start();
    m_Frame->Show();
    for (unsigned g = 1; g <= 4; ++g)
        oxtest::AddGroup(g, wxString::Format("Group %u", g));
    for (unsigned u = 1; u <= 6; ++u)
        oxtest::AddUser(u, wxString::Format("User %u", u), {int(u % 4) + 1, 2});
    m_Frame->NewTimeStamp();
    const wxString show = m_Home + "/shows/Running Show.ovx";
    ASSERT_TRUE(m_Frame->SaveFile(show));
    const std::uint32_t stamp = g_ConfigTimeStamp;
    std::vector<std::uint8_t> image;
    {
        oxOrvaneBinary encoder(show, stamp);
        const std::uint8_t* data = encoder.Encode();
        ASSERT_NE(data, nullptr);
        image.assign(data, data + encoder.GetLength());
    }
    auto be = [](std::uint32_t v, int bytes) {
        bxtest::Bytes out;
        for (int i = bytes - 1; i >= 0; --i)
            out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
        return out;
    };
    for (std::size_t i = 0; i < 2; ++i)
    {
        sim(i).storedImage = image;
        sim(i).SetProperty(0x00F0, be(stamp, 4));
        sim(i).SetText(0x00F1, "Running Show");
        sim(i).SetProperty(0x2000, be(256 + static_cast<std::uint32_t>(i) + 1, 2));
    }
    runner.Start(240);

    // An empty configuration while the devices are found.
    m_Prompt.Answer(wxNO);
    Command(oxOrvaneControlFrame::ID_NEW);
    ASSERT_EQ(g_UserPool->GetCount(), 0u);
    ASSERT_TRUE(m_Frame->OpenConnection());
    m_Frame->SetNetworkInterface(bxtest::Ip(127, 0, 0, 1));
    wxStatusBar* status = m_Frame->GetStatusBar();
    ASSERT_TRUE(WaitFor([&] { return status->GetStatusText(1) == "2 Devices Connected"; }, 40000))
        << status->GetStatusText(1);
    // Both have reported the user in their slot.
    ASSERT_TRUE(WaitFor(
        [&] {
            int reported = 0;
            for (bxObjectWithProperties* o : *g_DevicePool->GetList())
                if (auto* d = dynamic_cast<oxOrvaneDevice*>(o); d && d->GetComponent()->GetUserSlotValue(0) > 256)
                    ++reported;
            return reported == 2;
        },
        20000));

    auto user = [](unsigned id) -> oxOrvaneUser* {
        for (bxObjectWithProperties* o : *g_UserPool->GetList())
            if (auto* u = dynamic_cast<oxOrvaneUser*>(o); u && u->GetID() == id)
                return u;
        return nullptr;
    };
    auto bothConnected = [&] {
        return user(1) && user(2) && user(1)->GetStatus() == oxOrvaneUser::CONNECTED &&
               user(2)->GetStatus() == oxOrvaneUser::CONNECTED;
    };
    // Open: the users the devices run are connected at once.
    ASSERT_TRUE(m_Frame->LoadFile(show));
    EXPECT_TRUE(bothConnected()) << "right after Open";
    EXPECT_EQ(user(3)->GetStatus(), oxOrvaneUser::DISCONNECTED);
    ASSERT_TRUE(WaitFor([&] { return m_Frame->GetRefreshCount() > 0 && !m_Frame->IsAnyDeviceOutOfDate(); }, 10000));

    // Load the configuration back from the first device.
    oxOrvaneDevice* first = nullptr;
    oxOrvaneDevice* second = nullptr;
    for (bxObjectWithProperties* o : *g_DevicePool->GetList())
        if (auto* d = dynamic_cast<oxOrvaneDevice*>(o))
            (d->m_DeviceName.GetValue() == "Pack 1" ? first : second) = d;
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    oxOrvaneUser* before = user(1);
    first->SetSelected(true, false);
    m_Prompt.Answer(wxNO);
    Command(oxOrvaneControlFrame::ID_LOAD_FROM_DEVICE);
    ASSERT_TRUE(WaitFor([&] { return m_Frame->GetCurrentPath().empty(); }, 30000)) << "no download arrived";
    ASSERT_EQ(g_UserPool->GetCount(), 6u);
    EXPECT_NE(user(1), before) << "the users came anew with the image";
    EXPECT_EQ(m_Frame->GetCurrentName(), "Running Show");
    EXPECT_TRUE(bothConnected()) << "right after the download";

    // The operator selects user 1 in the user list with the mouse and renames
    // it in the side pane.
    oxUserList* users = m_Frame->GetUserList();
    m_Frame->Raise();
    wxTheApp->Yield(true);
    long row = -1;
    for (long r = 0; r < users->GetList()->GetItemCount(); ++r)
        if (users->GetList()->GetObject(r) == user(1))
            row = r;
    ASSERT_GE(row, 0);
    wxRect rect;
    ASSERT_TRUE(users->GetList()->GetItemRect(row, rect));
    wxUIActionSimulator mouse;
    mouse.MouseMove(users->GetList()->ClientToScreen(rect.GetPosition() + wxPoint(20, rect.height / 2)));
    wxTheApp->Yield(true);
    mouse.MouseClick();
    ASSERT_TRUE(WaitFor([&] { return user(1)->IsSelected(); }, 5000)) << "the click selected no user";
    bxPropertyGrid* grid = users->GetSidePane()->GetGrid();
    ASSERT_TRUE(WaitFor(
        [&] {
            grid->RunTimerTick();
            return grid->GetPropertyByLabel("Name") != nullptr;
        },
        5000))
        << "the side pane shows nothing";
    const std::uint32_t downloadedStamp = g_ConfigTimeStamp;
    ASSERT_TRUE(grid->ChangePropertyValue(grid->GetPropertyByLabel("Name"), wxString("Director")));
    ASSERT_TRUE(WaitFor([&] { return g_ConfigTimeStamp != downloadedStamp; }, 5000));
    EXPECT_EQ(user(1)->GetUserName(), "Director");
    // An edited configuration is one the devices do not run yet.
    ASSERT_TRUE(WaitFor([&] { return m_Frame->IsAnyDeviceOutOfDate(); }, 10000));

    // A damaged download from the second device is reported and changes
    // nothing.
    runner.With(1, [&](TestDevice&) { sim(1).downloadFault = IntercomTestDevice::DOWNLOAD_BAD_MAGIC; });
    m_Prompt.shown.clear();
    g_DevicePool->DeselectAll(true);
    second->SetSelected(true, false);
    m_Prompt.Answer(wxNO);
    Command(oxOrvaneControlFrame::ID_LOAD_FROM_DEVICE);
    auto reported = [&] {
        for (const auto& shown : m_Prompt.shown)
            if (shown.caption == "Loading configuration from device" && shown.message != "Save changes first?")
                return true;
        return false;
    };
    ASSERT_TRUE(WaitFor(reported, 30000)) << "the failed download was not reported";
    EXPECT_EQ(user(1)->GetUserName(), "Director");
    EXPECT_EQ(g_UserPool->GetCount(), 6u);
    EXPECT_EQ(second->GetComponent()->GetTransferMode(), oxIntercomComponent::TRANSFER_IDLE);

    CloseCheckingTheWire(runner);
}

// A send to the selected device that loses its session half-way through
// ends with one message naming the device, the device keeps the
// configuration it had, the program stays up, and a second send once the
// device is back reaches it whole.
TEST_F(FrameEndToEnd, ASendCutByALostSessionIsToldOnceAndTheNextSendSucceeds)
{
    ASSERT_TRUE(wxSocketBase::Initialize());
    TestDeviceRunner runner;
    AddIntercomDevice(runner, "51111111-2222-3333-4444-555555555555", 0x7F000002, 2, "Pack Cut");
    auto sim = [&]() -> IntercomTestDevice& { return static_cast<IntercomTestDevice&>(runner.Device(0)); };
    ASSERT_TRUE(runner.Open());
    runner.Start(240);

    // A configuration whose upload takes several seconds.
    Start();
    AddLargeShow(4, 400);
    const std::size_t chunks = (SaveShow("Cut Show").size() + 511) / 512;
    std::printf("Cut show: %zu chunks\n", chunks);
    ASSERT_GT(chunks, 40u) << "longer than the silence that cuts it";

    oxSendQuestion previous = oxSetSendQuestion([](wxWindow*, const std::vector<oxSendButton>&) {
        return static_cast<int>(oxSEND_TO_SELECTED);
    });
    ASSERT_TRUE(m_Frame->OpenConnection());
    m_Frame->SetNetworkInterface(bxtest::Ip(127, 0, 0, 1));
    wxStatusBar* status = m_Frame->GetStatusBar();
    ASSERT_TRUE(WaitFor([&] { return status->GetStatusText(1) == "1 Device Connected"; }, 40000))
        << status->GetStatusText(1);
    ASSERT_TRUE(WaitFor([&] { return m_Frame->IsAnyDeviceOutOfDate(); }, 10000));
    ASSERT_EQ(g_DevicePool->GetCount(), 1u);
    auto* device = dynamic_cast<oxOrvaneDevice*>(g_DevicePool->GetList()->front());
    ASSERT_NE(device, nullptr);
    device->SetSelected(true, false);

    auto chunksTaken = [&] {
        std::size_t n = 0;
        runner.With(0, [&](TestDevice& d) {
            for (const auto& a : d.sets)
                n += a.address == 0x00F9;
        });
        return n;
    };
    auto failuresTold = [&] { return m_Prompt.MessagesWithCaption("Sending configuration to devices"); };
    m_Prompt.shown.clear();
    Command(oxOrvaneControlFrame::ID_SEND_RELOAD);
    ASSERT_TRUE(WaitFor([&] { return chunksTaken() >= 5; }, 20000));
    // The device falls silent past its expiry, then comes back.
    runner.With(0, [](TestDevice& d) { d.SetDrops(1.0, 1); });
    ASSERT_TRUE(WaitFor([&] { return !failuresTold().empty(); }, 20000)) << "the cut send was not told";
    runner.With(0, [](TestDevice& d) { d.StopDrops(); });
    ASSERT_TRUE(WaitFor([&] { return status->GetStatusText(1) == "1 Device Connected"; }, 40000))
        << status->GetStatusText(1);
    // Long enough for anything left of the cut send to have arrived.
    WaitFor([] { return false; }, 2000);
    const std::vector<wxString> told = failuresTold();
    ASSERT_EQ(told.size(), 1u);
    EXPECT_NE(told[0].Find("Pack Cut"), wxNOT_FOUND) << told[0];
    runner.With(0, [&](TestDevice&) {
        EXPECT_EQ(sim().uploadsAccepted, 0);
        EXPECT_EQ(sim().uploadsRejected, 0);
        EXPECT_TRUE(sim().storedImage.empty());
    });
    EXPECT_TRUE(m_Frame->IsAnyDeviceOutOfDate());

    // Sent again: it arrives whole, and nothing more is told.
    device->SetSelected(true, false);
    Command(oxOrvaneControlFrame::ID_SEND_RELOAD);
    ASSERT_TRUE(WaitFor(
        [&] {
            int accepted = 0;
            runner.With(0, [&](TestDevice&) { accepted = sim().uploadsAccepted; });
            return accepted == 1;
        },
        60000));
    ASSERT_TRUE(WaitFor([&] { return !m_Frame->IsAnyDeviceOutOfDate(); }, 20000));
    runner.With(0, [&](TestDevice&) {
        EXPECT_EQ(sim().uploadsRejected, 0);
        EXPECT_EQ(sim().reloads, 1);
    });
    EXPECT_EQ(failuresTold().size(), 1u);

    oxSetSendQuestion(previous);
    CloseCheckingTheWire(runner);
}

// The show sent to several devices at once while 5 % of the datagrams are
// lost each way on every device's socket: every device ends holding the
// image of the show, read by its own check, the operator is told of no
// failure, and the devices are seen up to date.
TEST_F(FrameEndToEnd, ASendToSeveralDevicesWithLossEachWayReachesEveryDeviceWhole)
{
    constexpr std::size_t DEVICES = 4;
    ASSERT_TRUE(wxSocketBase::Initialize());
    TestDeviceRunner runner;
    for (std::size_t i = 0; i < DEVICES; ++i)
    {
        const std::string cid = "6" + std::to_string(i) + "111111-2222-3333-4444-555555555555";
        // As the devices in the field: ten seconds of silence end a session.
        AddIntercomDevice(runner, cid, 0x7F000002 + static_cast<std::uint32_t>(i), 10,
                          "Pack L" + std::to_string(i + 1));
    }
    auto sim = [&](std::size_t i) -> IntercomTestDevice& {
        return static_cast<IntercomTestDevice&>(runner.Device(i));
    };
    ASSERT_TRUE(runner.Open());
    runner.Start(280);

    // A show whose image takes many seconds to send.
    Start();
    AddLargeShow(8, 600);
    const bxtest::Bytes image = SaveShow("Lossy Show");
    ASSERT_FALSE(image.empty());
    std::printf("Lossy show: %zu chunks\n", (image.size() + 511) / 512);

    oxSendQuestion previous = oxSetSendQuestion([](wxWindow*, const std::vector<oxSendButton>&) {
        return static_cast<int>(oxSEND_TO_ALL);
    });
    ASSERT_TRUE(m_Frame->OpenConnection());
    m_Frame->SetNetworkInterface(bxtest::Ip(127, 0, 0, 1));
    wxStatusBar* status = m_Frame->GetStatusBar();
    const wxString allConnected = wxString::Format("%zu Devices Connected", DEVICES);
    ASSERT_TRUE(WaitFor([&] { return status->GetStatusText(1) == allConnected; }, 60000))
        << status->GetStatusText(1);

    // The loss is under way on every device before the send starts.
    for (std::size_t i = 0; i < DEVICES; ++i)
        runner.With(i, [&](TestDevice& d) { d.SetDrops(0.05, 101 + static_cast<unsigned>(i)); });
    ASSERT_TRUE(WaitFor(
        [&] {
            bool all = true;
            for (std::size_t i = 0; i < DEVICES; ++i)
                runner.With(i, [&](TestDevice& d) { all = all && d.dropped > 0; });
            return all;
        },
        30000));

    m_Prompt.shown.clear();
    Command(oxOrvaneControlFrame::ID_SEND_RELOAD);
    const auto holdTheShow = [&] {
        std::size_t holding = 0;
        for (std::size_t i = 0; i < DEVICES; ++i)
            runner.With(i, [&](TestDevice&) { holding += sim(i).storedImage == image; });
        return holding;
    };
    oxIntercomComponent* all = m_Frame->GetConnection()->GetBroadcast();
    ASSERT_NE(all, nullptr);
    const bool whole = WaitFor(
        [&] { return holdTheShow() == DEVICES && all->GetTransferMode() == oxIntercomComponent::TRANSFER_IDLE; },
        120000);
    const std::vector<wxString> told = m_Prompt.MessagesWithCaption("Sending configuration to devices");
    EXPECT_TRUE(whole) << holdTheShow() << " of " << DEVICES << " devices hold the show"
                       << (told.empty() ? wxString() : "; told: " + told[0]);
    EXPECT_TRUE(told.empty()) << told[0];
    for (std::size_t i = 0; i < DEVICES; ++i)
        runner.With(i, [&](TestDevice& d) {
            EXPECT_EQ(sim(i).uploadsRejected, 0) << i;
            EXPECT_GT(d.dropped, 0) << i;
            d.StopDrops();
        });
    EXPECT_TRUE(WaitFor([&] { return !m_Frame->IsAnyDeviceOutOfDate(); }, 30000));
    EXPECT_EQ(status->GetStatusText(1), allConnected);

    oxSetSendQuestion(previous);
    CloseCheckingTheWire(runner);
}

// Devices a send to all cannot reach before their names are read: one
// whose session never comes up (told at the start as not connected) and two
// that first answer after the send began (told as they come up). Each is
// named by the address the device list shows it at, never by the "-" of a
// name not yet read, and the device in session takes the send.
TEST_F(FrameEndToEnd, DevicesASendMissesBeforeTheirNamesAreReadAreToldByTheirAddresses)
{
    ASSERT_TRUE(wxSocketBase::Initialize());
    TestDeviceRunner runner;
    const char* cids[] = {"71111111-2222-3333-4444-555555555555", "72222222-2222-3333-4444-555555555555",
                          "73333333-2222-3333-4444-555555555555", "74444444-2222-3333-4444-555555555555"};
    // The second never joins us back while the test runs.
    for (std::uint32_t i = 0; i < 4; ++i)
        AddIntercomDevice(runner, cids[i], 0x7F000002 + i, 10, "Pack N" + std::to_string(i + 1),
                          i == 1 ? 600000 : 0);
    auto sim = [&](std::size_t i) -> IntercomTestDevice& { return static_cast<IntercomTestDevice&>(runner.Device(i)); };
    runner.Device(2).SetOut(true);
    runner.Device(3).SetOut(true);
    ASSERT_TRUE(runner.Open());
    runner.Start(280);

    // A show whose send lasts long enough for the late devices to be
    // found and joined while it runs.
    Start();
    AddLargeShow(8, 1200);
    const bxtest::Bytes image = SaveShow("Late Show");
    ASSERT_FALSE(image.empty());
    ASSERT_GT((image.size() + 511) / 512, 200u) << "a send of over 20 s";

    oxSendQuestion previous = oxSetSendQuestion([](wxWindow*, const std::vector<oxSendButton>&) {
        return static_cast<int>(oxSEND_TO_ALL);
    });
    ASSERT_TRUE(m_Frame->OpenConnection());
    m_Frame->SetNetworkInterface(bxtest::Ip(127, 0, 0, 1));
    wxStatusBar* status = m_Frame->GetStatusBar();
    ASSERT_TRUE(WaitFor([&] { return status->GetStatusText(1) == "1 Device Connected"; }, 40000))
        << status->GetStatusText(1);
    ASSERT_TRUE(WaitFor([&] { return g_DevicePool->GetCount() == 2u && DevicesNamed({"Pack N1"}); }, 20000))
        << "the device never joining";

    m_Prompt.shown.clear();
    Command(oxOrvaneControlFrame::ID_SEND_RELOAD);
    runner.With(2, [](TestDevice& d) { d.SetOut(false); });
    runner.With(3, [](TestDevice& d) { d.SetOut(false); });
    auto told = [&] {
        wxString all;
        for (const wxString& m : m_Prompt.MessagesWithCaption("Sending configuration to devices"))
            all += m + "\n";
        return all;
    };
    oxIntercomComponent* broadcast = m_Frame->GetConnection()->GetBroadcast();
    ASSERT_NE(broadcast, nullptr);
    const bool bothToldInTime = WaitFor(
        [&] { return told().Find("127.0.0.4") != wxNOT_FOUND && told().Find("127.0.0.5") != wxNOT_FOUND; }, 60000);
    EXPECT_TRUE(bothToldInTime) << told();
    EXPECT_EQ(broadcast->GetTransferMode(), oxIntercomComponent::TRANSFER_UPLOAD) << "told while the send ran";
    ASSERT_TRUE(WaitFor(
        [&] {
            std::size_t holding = 0;
            runner.With(0, [&](TestDevice&) { holding = sim(0).storedImage == image; });
            return holding == 1 && broadcast->GetTransferMode() == oxIntercomComponent::TRANSFER_IDLE;
        },
        90000));
    const wxString all = told();
    EXPECT_NE(all.Find("The device is not connected."), wxNOT_FOUND) << all;
    for (const char* late : {"127.0.0.3", "127.0.0.4", "127.0.0.5"})
        EXPECT_NE(all.Find(wxString::Format("\"%s\"", late)), wxNOT_FOUND) << late << ": " << all;
    std::size_t joined = 0;
    for (std::size_t at = all.find("The device joined after the send began."); at != wxString::npos;
         at = all.find("The device joined after the send began.", at + 1))
        ++joined;
    EXPECT_EQ(joined, 2u) << all;
    EXPECT_EQ(all.Find("\"-\""), wxNOT_FOUND) << all;
    EXPECT_EQ(all.Find("Pack N1"), wxNOT_FOUND) << "the device in session took the send: " << all;

    oxSetSendQuestion(previous);
    CloseCheckingTheWire(runner);
}

// A device that keeps its session up but stops acknowledging our wrappers
// part-way through a send to all: the send ends, bounded by the session's
// expiry after its last chunk, with one message that names that device; the
// other device takes the send and is not named.
TEST_F(FrameEndToEnd, ASendToAllEndsAndNamesADeviceThatNeverAcknowledgesItsEnd)
{
    ASSERT_TRUE(wxSocketBase::Initialize());
    TestDeviceRunner runner;
    AddIntercomDevice(runner, "81111111-2222-3333-4444-555555555555", 0x7F000002, 10, "Pack Mute");
    AddIntercomDevice(runner, "82222222-2222-3333-4444-555555555555", 0x7F000003, 10, "Pack Fine");
    auto sim = [&](std::size_t i) -> IntercomTestDevice& { return static_cast<IntercomTestDevice&>(runner.Device(i)); };
    ASSERT_TRUE(runner.Open());
    runner.Start(240);

    Start();
    AddLargeShow(4, 400);
    const std::size_t chunks = (SaveShow("Mute Show").size() + 511) / 512;
    ASSERT_GT(chunks, 40u);

    oxSendQuestion previous = oxSetSendQuestion([](wxWindow*, const std::vector<oxSendButton>&) {
        return static_cast<int>(oxSEND_TO_ALL);
    });
    ASSERT_TRUE(m_Frame->OpenConnection());
    m_Frame->SetNetworkInterface(bxtest::Ip(127, 0, 0, 1));
    wxStatusBar* status = m_Frame->GetStatusBar();
    ASSERT_TRUE(WaitFor([&] { return status->GetStatusText(1) == "2 Devices Connected"; }, 40000))
        << status->GetStatusText(1);
    ASSERT_TRUE(WaitFor([&] { return DevicesNamed({"Pack Mute", "Pack Fine"}); }, 20000));

    auto chunksTaken = [&](std::size_t i) {
        std::size_t n = 0;
        runner.With(i, [&](TestDevice& d) {
            for (const auto& a : d.sets)
                n += a.address == 0x00F9;
        });
        return n;
    };
    m_Prompt.shown.clear();
    Command(oxOrvaneControlFrame::ID_SEND_RELOAD);
    ASSERT_TRUE(WaitFor([&] { return chunksTaken(0) >= 20; }, 20000));
    runner.With(0, [](TestDevice& d) { d.withholdAcks = true; });

    // The chunks left, then the session's expiry (10 s), with room for a
    // busy machine's late ticks.
    oxIntercomComponent* broadcast = m_Frame->GetConnection()->GetBroadcast();
    ASSERT_NE(broadcast, nullptr);
    const long bound = 2 * (static_cast<long>(chunks) * 100 + 10000) + 10000;
    EXPECT_TRUE(WaitFor([&] { return broadcast->GetTransferMode() == oxIntercomComponent::TRANSFER_IDLE; }, bound))
        << "the send never ended";
    WaitFor([&] { return !m_Prompt.MessagesWithCaption("Sending configuration to devices").empty(); }, 5000);
    WaitFor([] { return false; }, 1000);
    const std::vector<wxString> told = m_Prompt.MessagesWithCaption("Sending configuration to devices");
    ASSERT_EQ(told.size(), 1u);
    EXPECT_NE(told[0].Find("\"Pack Mute\":\nThe device did not confirm that it took the whole configuration."),
              wxNOT_FOUND)
        << told[0];
    runner.With(1, [&](TestDevice&) { EXPECT_EQ(sim(1).uploadsAccepted, 1); });
    EXPECT_EQ(status->GetStatusText(1), "2 Devices Connected") << "the mute device keeps its session";

    oxSetSendQuestion(previous);
    CloseCheckingTheWire(runner);
}

} // namespace
