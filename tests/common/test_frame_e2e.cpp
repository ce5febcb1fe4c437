// The whole program end to end on loopback, in a private network
// namespace: the main frame with a configuration finds two simulated
// devices, counts them, offers Send while they run another configuration,
// sends to all (each device checks the image by its own reading), sees them
// up to date, loads the configuration back from one device into an empty
// configuration, compares, saves, reopens and closes.
#include "common/devicehandling.h"
#include "common/mainframe.h"
#include "common/orvaneobjects/orvanedevice.h"
#include "common/orvaneobjects/orvaneglobals.h"
#include "common/orvaneobjects/orvanegroup.h"
#include "common/orvaneobjects/orvaneuser.h"
#include "library/object/pool.h"
#include "tests/common/mainframefixture.h"
#include "tests/common/orvaneobjects/imagefixture.h"
#include "tests/common/orvaneobjects/intercomtestdevice.h"

#include <gtest/gtest.h>
#include <wx/socket.h>
#include <wx/statusbr.h>
#include <wx/stopwatch.h>
#include <wx/toolbar.h>

#include <chrono>
#include <cstdio>
#include <functional>
#include <string>

namespace
{
using bxtest::IntercomTestDevice;
using bxtest::TestDevice;
using bxtest::TestDeviceRunner;

bool WaitFor(const std::function<bool()>& done, long maxMs)
{
    wxStopWatch watch;
    while (watch.Time() < maxMs)
    {
        if (done())
            return true;
        wxTheApp->Yield(true);
        wxMilliSleep(5);
    }
    return done();
}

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

class FrameEndToEnd : public bxtest::MainFrameTest
{
};

TEST_F(FrameEndToEnd, FindSendLoadBackSaveReloadClose)
{
    ASSERT_TRUE(wxSocketBase::Initialize());
    TestDeviceRunner runner;
    const std::uint32_t hosts[] = {0x7F000002, 0x7F000003};
    const char* cids[] = {"31111111-2222-3333-4444-555555555555", "86666666-7777-8888-9999-AAAAAAAAAAAA"};
    for (int i = 0; i < 2; ++i)
    {
        TestDevice::DeviceConfig config;
        bxtest::TestParseUuid(TestDevice::INTERCOM_CLASS, config.dcid);
        bxtest::TestParseUuid(cids[i], config.sdt.cid);
        config.sdt.address = hosts[i];
        config.sdt.port = 5569;
        config.sdt.expirySeconds = 2;
        config.firstText = "Pack " + std::to_string(i + 1);
        runner.Add(config, [](const TestDevice::DeviceConfig& c, TestDevice::SendFunction send) {
            return std::make_unique<IntercomTestDevice>(c, std::move(send));
        });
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
    EXPECT_TRUE(CloseAnswering(wxNO));
    runner.Stop();
    for (std::size_t i = 0; i < 2; ++i)
    {
        EXPECT_EQ(runner.Device(i).dmpMalformed, 0) << i;
        EXPECT_EQ(runner.Device(i).malformed, 0) << i;
    }
    wxSocketBase::Shutdown();
}

} // namespace
