// The whole program against devices that behave as plain embedded members
// on a lossy network, on loopback in a private network namespace: each
// takes wrappers only in order, asks for a gap after the program's NAK
// holdoff and again every 200 ms, and leaves the session ("lost sequence")
// when its fifth NAK for a gap goes unanswered, about a second after the
// gap showed. Connecting together, their connect-time reads come in a
// burst that loss cuts into at a different wrapper for each device.
#include "common/mainframe.h"
#include "tests/common/mainframefixture.h"
#include "tests/common/orvaneobjects/intercomtestdevice.h"
#include "tests/support/waitfor.h"

#include <gtest/gtest.h>
#include <wx/socket.h>
#include <wx/statusbr.h>
#include <wx/stopwatch.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <string>

namespace
{
using bxtest::IntercomTestDevice;
using bxtest::TestDevice;
using bxtest::TestDeviceRunner;
using bxtest::WaitFor;

class LossySessions : public bxtest::MainFrameTest
{
};

// Twelve devices started with the program at 10 % loss each way: none
// gives up a session while they connect together and idle, and every gap
// is repaired within the device's patience.
TEST_F(LossySessions, DevicesConnectingTogetherAtTenPercentLossKeepTheirSessions)
{
    constexpr std::size_t DEVICES = 12;
    ASSERT_TRUE(wxSocketBase::Initialize());
    TestDeviceRunner runner;
    runner.SetTickMs(10);
    for (std::size_t i = 0; i < DEVICES; ++i)
    {
        TestDevice::DeviceConfig config;
        bxtest::TestParseUuid(TestDevice::INTERCOM_CLASS, config.dcid);
        char cid[40];
        std::snprintf(cid, sizeof cid, "0E5A0000-0000-4000-8000-%012zX", i + 1);
        bxtest::TestParseUuid(cid, config.sdt.cid);
        config.sdt.address = 0x7F000002u + static_cast<std::uint32_t>(i);
        config.sdt.port = 5569;
        config.sdt.expirySeconds = 10;
        config.sdt.plainMember = true;
        config.firstText = "Pack " + std::to_string(i + 1);
        TestDevice& device = runner.Add(config, [](const TestDevice::DeviceConfig& c, TestDevice::SendFunction send) {
            return std::make_unique<IntercomTestDevice>(c, std::move(send));
        });
        device.SetDrops(0.10, 4100 + static_cast<unsigned>(i));
    }
    ASSERT_TRUE(runner.Open());
    runner.Start(200);

    Start();
    m_Frame->Show();
    ASSERT_TRUE(m_Frame->OpenConnection());
    m_Frame->SetNetworkInterface(bxtest::Ip(127, 0, 0, 1));
    wxStatusBar* status = m_Frame->GetStatusBar();
    const wxString all = wxString::Format("%zu Devices Connected", DEVICES);
    const bool connected = WaitFor([&] { return status->GetStatusText(1) == all; }, 60000);
    // Connected and idle a while: the sessions' heartbeats and their
    // repairs go on.
    WaitFor([] { return false; }, 15000);

    runner.Stop();
    int leaving = 0, sessions = 0, naks = 0;
    unsigned longestWait = 0;
    for (std::size_t i = 0; i < DEVICES; ++i)
    {
        const TestDevice& d = runner.Device(i);
        leaving += d.leavingSent;
        sessions += d.sessionsStarted;
        naks += d.naksSent;
        longestWait = std::max(longestWait, d.longestNakWaitMs);
        EXPECT_EQ(d.malformed, 0) << i;
        EXPECT_GT(d.dropped, 0) << i;
    }
    std::printf("%d NAKs, the longest wait for a repair %u ms, %d LEAVING, %d sessions\n", naks, longestWait, leaving,
                sessions);
    EXPECT_TRUE(connected) << status->GetStatusText(1);
    EXPECT_GT(naks, 0) << "the loss made gaps";
    EXPECT_EQ(leaving, 0) << "devices gave up a session";
    EXPECT_EQ(sessions, int(DEVICES)) << "one session each";
    EXPECT_LT(longestWait, 1000u) << "a repair came within the device's patience";
    EXPECT_TRUE(CloseAnswering(wxNO));
    wxSocketBase::Shutdown();
}

} // namespace
