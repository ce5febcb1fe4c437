// Measurements and screenshots of the whole program against simulated
// devices on loopback. Not part of the test suite (the idle measurement alone
// takes 30 s); run it by hand inside a private network namespace under a
// display:
//
//   xvfb-run -a -s "-screen 0 1280x800x24" tests/support/run_in_netns.sh
//       build/rel/tests/common/frame_measure --gtest_filter='Measure.*'
//   Xvfb :9 -screen 0 1400x900x24 & DISPLAY=:9 openbox &
//   DISPLAY=:9 OX_SCREENSHOT_DIR=$PWD/docs/screenshots
//       tests/support/run_in_netns.sh build/rel/tests/common/frame_measure
//       --gtest_filter='Screenshots.*'
// (with a window manager, so that the windows carry their title bars)
//
// Measure.* prints: start to the first device connected, idle CPU of the
// program over 30 s with 3000 users and 20 devices connected, the time to
// send the configuration to all 20 devices, and what stalls the GUI thread's
// timers (the largest gap during that send, one periodic refresh, taking a
// downloaded image of 3000 users). Measure.PeriodicRefreshOnly and
// Measure.DownloadApplyOnly repeat one of those alone (for a profiler);
// Measure.LoadWithManyDevices opens a file of 3000 users with no device and
// with 3000 devices listed. The simulated devices run in a
// child process so that their work is not counted as the program's.
#include "common/configurationproperties.h"
#include "common/deviceview.h"
#include "common/filterlist.h"
#include "common/settingspanel/channelpanel.h"
#include "common/settingspanel/settingspanel.h"
#include "library/dataview/basedataviewpropertygrid.h"
#include "library/dataview/objectwithpropertiesdvmodel.h"
#include "common/mainframe.h"
#include "tests/common/locatorflood.h"
#include "common/orvaneobjects/orvanebinary.h"
#include "library/acn/acncomponentinfo.h"
#include "common/orvaneobjects/orvanedevice.h"
#include "common/orvaneobjects/orvaneintercom.h"
#include "common/orvaneobjects/orvaneglobals.h"
#include "common/orvaneobjects/orvaneuser.h"
#include "common/userlist.h"
#include "common/userwizard.h"
#include "library/dataview/filtercombo.h"
#include "library/object/pool.h"
#include "library/propertygridbaseclasses/categoryproperty.h"
#include "library/propertygridbaseclasses/enumproperty.h"
#include "tests/common/mainframefixture.h"
#include "tests/common/orvaneobjects/imagefixture.h"
#include "tests/common/orvaneobjects/intercomtestdevice.h"
#include "tests/support/waitfor.h"

#include <gtest/gtest.h>
#include <wx/evtloop.h>
#include <wx/socket.h>
#include <wx/statusbr.h>
#include <wx/stopwatch.h>
#include <wx/listbook.h>
#include <wx/prntbase.h>
#include <wx/textctrl.h>
#include <wx/timer.h>
#include <wx/uiaction.h>
#include <wx/utils.h>

#include <fcntl.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace
{
using bxtest::IntercomTestDevice;
using bxtest::TestDevice;
using bxtest::TestDeviceRunner;
using bxtest::WaitFor;
using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point from)
{
    return std::chrono::duration<double>(Clock::now() - from).count();
}

std::string LoadAverage()
{
    std::ifstream in("/proc/loadavg");
    std::string one, five, fifteen;
    in >> one >> five >> fifteen;
    return one + " " + five + " " + fifteen + " (1/5/15 min), " + std::to_string(std::thread::hardware_concurrency()) +
           " cores";
}

// The datagrams dropped at every UDP socket of this network namespace.
long UdpDrops()
{
    std::ifstream udp("/proc/net/udp");
    std::string line;
    std::getline(udp, line);
    long drops = 0;
    while (std::getline(udp, line))
    {
        std::istringstream fields(line);
        std::string field, last;
        while (fields >> field)
            last = field;
        drops += std::atol(last.c_str());
    }
    return drops;
}

double ProcessCpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// Simulated intercom devices in a child process, one per loopback address
// from 127.0.0.2. The child reports each accepted upload as a line
// "<device> <image bytes>" and stops when the parent closes its pipe (or
// after maxSeconds).
class DeviceProcess
{
public:
    // Plain embedded members with seeded loss each way on their sockets,
    // reporting how their sessions went.
    struct Lossy
    {
        double loss = 0;
        unsigned seed = 1;
    };
    // What a device reported last about its sessions.
    struct Sessions
    {
        int leavingSent = 0;
        int sessionsStarted = 0;
        unsigned longestNakWaitMs = 0;
        int nakWaitsOverRepeat = 0;
        int leaderWrappers = 0;
        int gaveUp = 0;
        int mostWrappersInATick = 0;
        int sessionsEndedByLeader = 0;
    };

    // replyDelayMs: each device answers a search that long after it.
    bool Start(int count, unsigned maxSeconds, const Lossy* lossy = nullptr, unsigned replyDelayMs = 0)
    {
        m_ReplyDelayMs = replyDelayMs;
        m_Sessions.assign(static_cast<std::size_t>(count), Sessions{});
        m_AcceptedBy.assign(static_cast<std::size_t>(count), 0);
        int toChild[2], fromChild[2];
        if (pipe(toChild) != 0 || pipe(fromChild) != 0)
            return false;
        std::fflush(nullptr);
        m_Pid = fork();
        if (m_Pid < 0)
            return false;
        if (m_Pid == 0)
        {
            close(toChild[1]);
            close(fromChild[0]);
            _exit(RunChild(count, maxSeconds, toChild[0], fromChild[1], lossy, m_ReplyDelayMs));
        }
        close(toChild[0]);
        close(fromChild[1]);
        m_Control = toChild[1];
        m_Reports = fromChild[0];
        fcntl(m_Reports, F_SETFL, O_NONBLOCK);
        return true;
    }
    // Reads what arrived; returns the number of accepted uploads so far.
    int Accepted()
    {
        char buffer[512];
        ssize_t n;
        while ((n = read(m_Reports, buffer, sizeof buffer)) > 0)
            m_Pending.append(buffer, static_cast<std::size_t>(n));
        std::size_t end;
        while ((end = m_Pending.find('\n')) != std::string::npos)
        {
            std::istringstream line(m_Pending.substr(0, end));
            m_Pending.erase(0, end + 1);
            if (line.peek() == 'S')
            {
                char tag = 0;
                int device = -1;
                Sessions got;
                if (line >> tag >> device >> got.leavingSent >> got.sessionsStarted >> got.longestNakWaitMs >>
                        got.nakWaitsOverRepeat >> got.leaderWrappers >> got.gaveUp >> got.mostWrappersInATick >>
                        got.sessionsEndedByLeader &&
                    device >= 0 && static_cast<std::size_t>(device) < m_Sessions.size())
                    m_Sessions[static_cast<std::size_t>(device)] = got;
                continue;
            }
            int device = 0;
            std::size_t bytes = 0;
            if (line >> device >> bytes)
            {
                ++m_Accepted;
                m_ImageBytes = bytes;
                if (device >= 0 && static_cast<std::size_t>(device) < m_AcceptedBy.size())
                    ++m_AcceptedBy[static_cast<std::size_t>(device)];
            }
        }
        return m_Accepted;
    }
    std::size_t ImageBytes() const { return m_ImageBytes; }
    const std::vector<Sessions>& GetSessions() const { return m_Sessions; }
    const std::vector<int>& AcceptedBy() const { return m_AcceptedBy; }
    void Stop()
    {
        if (m_Pid <= 0)
            return;
        close(m_Control);
        close(m_Reports);
        int status = 0;
        waitpid(m_Pid, &status, 0);
        m_Pid = -1;
    }
    ~DeviceProcess() { Stop(); }

private:
    static int RunChild(int count, unsigned maxSeconds, int control, int reports, const Lossy* lossy,
                        unsigned replyDelayMs)
    {
        TestDeviceRunner runner;
        if (lossy)
            runner.SetTickMs(10);
        for (int i = 0; i < count; ++i)
        {
            TestDevice::DeviceConfig config;
            bxtest::TestParseUuid(TestDevice::INTERCOM_CLASS, config.dcid);
            char cid[40];
            std::snprintf(cid, sizeof cid, "0E5A0000-0000-4000-8000-%012X", i + 1);
            bxtest::TestParseUuid(cid, config.sdt.cid);
            config.sdt.address = 0x7F000002u + static_cast<std::uint32_t>(i);
            config.sdt.port = 5569;
            config.sdt.expirySeconds = 10;
            config.firstText = "Belt Pack " + std::to_string(i + 1);
            config.searchReplyDelayMs = replyDelayMs;
            config.sdt.plainMember = lossy != nullptr;
            TestDevice& added =
                runner.Add(config, [](const TestDevice::DeviceConfig& c, TestDevice::SendFunction send) {
                    return std::make_unique<IntercomTestDevice>(c, std::move(send));
                });
            if (lossy)
                added.SetDrops(lossy->loss, lossy->seed * 1000u + static_cast<unsigned>(i));
        }
        if (!runner.Open())
            return 1;
        runner.Start(maxSeconds);
        std::vector<int> reported(static_cast<std::size_t>(count), 0);
        const auto started = Clock::now();
        auto reportedAt = Clock::now();
        std::vector<int> givenUp(static_cast<std::size_t>(count), 0);
        while (Seconds(started) < maxSeconds)
        {
            pollfd fd{control, POLLIN, 0};
            if (poll(&fd, 1, 2) != 0)
                break; // closed by the parent
            const bool report = lossy && Seconds(reportedAt) >= 0.2;
            if (report)
                reportedAt = Clock::now();
            for (int i = 0; i < count; ++i)
                runner.With(static_cast<std::size_t>(i), [&](TestDevice& d) {
                    auto& device = static_cast<IntercomTestDevice&>(d);
                    if (lossy && d.gaveUp > givenUp[static_cast<std::size_t>(i)])
                    {
                        givenUp[static_cast<std::size_t>(i)] = d.gaveUp;
                        std::printf("Device %d gave up a session %.1f s after start: missing %u of up to %u, the gap "
                                    "open %u ms, %d wrappers seen meanwhile, %d NAKs in all\n",
                                    i + 1, Seconds(started), d.gaveUpMissing, d.gaveUpNewest, d.gaveUpGapMs,
                                    d.gaveUpWrappersSeen, d.naksSent);
                        std::fflush(stdout);
                    }
                    if (report)
                    {
                        const std::string line = "S " + std::to_string(i) + " " + std::to_string(d.leavingSent) +
                                                 " " + std::to_string(d.sessionsStarted) + " " +
                                                 std::to_string(d.longestNakWaitMs) + " " +
                                                 std::to_string(d.nakWaitsOverRepeat) + " " +
                                                 std::to_string(d.leaderWrappers) + " " +
                                                 std::to_string(d.gaveUp) + " " +
                                                 std::to_string(d.mostWrappersInATick) + " " +
                                                 std::to_string(d.sessionsEndedByLeader) + "\n";
                        if (write(reports, line.data(), line.size()) < 0)
                            return;
                    }
                    while (reported[static_cast<std::size_t>(i)] < device.uploadsAccepted)
                    {
                        ++reported[static_cast<std::size_t>(i)];
                        const std::string line =
                            std::to_string(i) + " " + std::to_string(device.storedImage.size()) + "\n";
                        if (write(reports, line.data(), line.size()) < 0)
                            return;
                    }
                });
        }
        runner.Stop();
        return 0;
    }

    pid_t m_Pid = -1;
    unsigned m_ReplyDelayMs = 0;
    int m_Control = -1;
    int m_Reports = -1;
    std::string m_Pending;
    std::vector<Sessions> m_Sessions;
    std::vector<int> m_AcceptedBy;
    int m_Accepted = 0;
    std::size_t m_ImageBytes = 0;
};

// The length of the image the current pools make (0 when it cannot be
// built).
std::size_t ImageBytes()
{
    oxOrvaneBinary binary("Measure.ovx", g_ConfigTimeStamp);
    return binary.Encode() ? binary.GetLength() : 0;
}

// Runs the program's own event loop (no polling of ours) for a while.
void RunEventLoop(int ms)
{
    wxGUIEventLoop loop;
    wxTimer stop;
    stop.Bind(wxEVT_TIMER, [&](wxTimerEvent&) { loop.Exit(); });
    stop.StartOnce(ms);
    loop.Run();
}

class Measure : public bxtest::MainFrameTest
{
};

TEST_F(Measure, StartIdleCpuAndSend)
{
    constexpr int DEVICES = 20;
    constexpr int USERS = 3000;
    constexpr int IDLE_MS = 30000;
    setvbuf(stdout, nullptr, _IOLBF, 0);
    std::printf("Machine load before: %s\n", LoadAverage().c_str());

    DeviceProcess devices;
    ASSERT_TRUE(devices.Start(DEVICES, 240));
    ASSERT_TRUE(wxSocketBase::Initialize());

    const auto started = Clock::now();
    Start();
    m_Frame->Show();
    ASSERT_TRUE(m_Frame->OpenConnection());
    m_Frame->SetNetworkInterface(bxtest::Ip(127, 0, 0, 1));
    wxStatusBar* status = m_Frame->GetStatusBar();
    ASSERT_TRUE(WaitFor([&] { return status->GetStatusText(1) != "0 Devices Connected"; }, 60000));
    std::printf("Start to the first device connected: %.2f s\n", Seconds(started));
    const wxString all = wxString::Format("%d Devices Connected", DEVICES);
    ASSERT_TRUE(WaitFor([&] { return status->GetStatusText(1) == all; }, 60000)) << status->GetStatusText(1);
    std::printf("Start to all %d devices connected: %.2f s\n", DEVICES, Seconds(started));

    // The largest user pool, every user talking to a few groups: its image
    // is about 100 kB.
    const auto loading = Clock::now();
    for (unsigned g = 1; g <= 32; ++g)
        oxtest::AddGroup(g, wxString::Format("Group %u", g));
    for (unsigned u = 1; u <= USERS; ++u)
        oxtest::AddUser(u, wxString::Format("User %u", u), {int(u % 32) + 1, int((u + 7) % 32) + 1, 2});
    m_Frame->NewTimeStamp();
    ASSERT_EQ(g_UserPool->GetCount(), static_cast<unsigned>(USERS));
    std::printf("Adding %d users: %.2f s; their image: %zu bytes\n", USERS, Seconds(loading), ImageBytes());
    // Only a saved configuration is sent.
    ASSERT_TRUE(m_Frame->SaveFile(m_Home + "/shows/Measure.ovx"));
    ASSERT_TRUE(WaitFor([&] { return m_Frame->IsAnyDeviceOutOfDate(); }, 10000));
    oxSendQuestion previous = oxSetSendQuestion([](wxWindow*, const std::vector<oxSendButton>&) { return 1; });
    const auto sending = Clock::now();
    Command(oxOrvaneControlFrame::ID_SEND_RELOAD);
    ASSERT_TRUE(WaitFor([&] { return devices.Accepted() >= DEVICES; }, 120000))
        << devices.Accepted() << " accepted; messages: " << [&] {
               std::string text;
               for (const auto& shown : m_Prompt.shown)
                   text += shown.message.ToStdString() + "; ";
               return text;
           }();
    std::printf("Sending the %zu-byte configuration to all %d devices, until each has checked it: %.2f s\n",
                devices.ImageBytes(), DEVICES, Seconds(sending));
    ASSERT_TRUE(WaitFor([&] { return !m_Frame->IsAnyDeviceOutOfDate(); }, 60000));
    std::printf("... until the program sees every device up to date: %.2f s\n", Seconds(sending));
    oxSetSendQuestion(previous);

    RunEventLoop(3000); // lets the lists and the first refreshes settle

    ASSERT_EQ(status->GetStatusText(1), all);
    std::printf("Machine load before idle: %s\n", LoadAverage().c_str());
    const double cpuBefore = ProcessCpuSeconds();
    const auto idle = Clock::now();
    RunEventLoop(IDLE_MS);
    const double cpu = ProcessCpuSeconds() - cpuBefore;
    const double wall = Seconds(idle);
    EXPECT_EQ(status->GetStatusText(1), all);
    std::printf("Idle CPU over %.1f s with %d users and %d devices connected: %.3f s user+sys (%.2f %% of one core)\n",
                wall, USERS, DEVICES, cpu, 100.0 * cpu / wall);
    std::printf("Machine load after idle: %s\n", LoadAverage().c_str());

    EXPECT_TRUE(CloseAnswering(wxNO));
    devices.Stop();
    wxSocketBase::Shutdown();
}

// How long the GUI thread goes without running its timers: a probe timer
// fires every 10 ms and the largest gap between two of its events is kept.
class TickProbe
{
public:
    TickProbe()
    {
        m_Timer.Bind(wxEVT_TIMER, [this](wxTimerEvent&) {
            const auto now = Clock::now();
            const double gap = std::chrono::duration<double>(now - m_Last).count();
            if (gap > m_MaxGap)
            {
                m_MaxGap = gap;
                m_MaxGapEnd = now;
            }
            if (gap > 0.25)
            {
                ++m_Over250;
                m_Stalls.emplace_back(now, gap);
            }
            m_Last = now;
        });
    }
    // The first gap runs from here, so work done right after Start() and
    // before the loop runs again counts as a stall.
    void Start()
    {
        m_MaxGap = 0;
        m_Over250 = 0;
        m_Stalls.clear();
        m_Last = Clock::now();
        m_Timer.Start(10);
    }
    double Stop()
    {
        m_Timer.Stop();
        return m_MaxGap;
    }
    // When the largest gap ended.
    Clock::time_point MaxGapEnd() const { return m_MaxGapEnd; }
    int Over250() const { return m_Over250; }
    // Each gap over 250 ms: when it ended, and how long it was (s).
    const std::vector<std::pair<Clock::time_point, double>>& Stalls() const { return m_Stalls; }

private:
    int m_Over250 = 0;
    std::vector<std::pair<Clock::time_point, double>> m_Stalls;
    wxTimer m_Timer;
    Clock::time_point m_Last;
    Clock::time_point m_MaxGapEnd;
    double m_MaxGap = 0;
};

// Sessions on a lossy network, the whole program against 20 plain embedded
// members started with it, each dropping a share of what it sends and
// receives (OX_LOSS percent, 5 unless set; OX_SEED picks the drops): 60 s
// idle, then the 3000-user send to all. One run a process:
//   OX_LOSS=5 OX_SEED=1 xvfb-run -a -s "-screen 0 1280x800x24" tests/support/run_in_netns.sh
//       build/rel/tests/common/frame_measure --gtest_filter='Measure.LossyIdleAndSend'
// It prints the sessions the devices lost (LEAVING sent, sessions begun
// again) before and during the send, the devices that took the whole image,
// the last one's time against the pacing bound (one 512-byte chunk a tick),
// the longest wait of a device from its NAK to the repair, the wrappers a
// device saw per second while the devices connected and at idle, and the
// largest gap between two GUI timer events.
TEST_F(Measure, LossyIdleAndSend)
{
    constexpr int DEVICES = 20;
    constexpr int USERS = 3000;
    constexpr double IDLE_S = 60;
    const char* lossText = std::getenv("OX_LOSS");
    const char* seedText = std::getenv("OX_SEED");
    DeviceProcess::Lossy lossy;
    lossy.loss = (lossText ? std::atof(lossText) : 5.0) / 100.0;
    lossy.seed = seedText ? static_cast<unsigned>(std::atoi(seedText)) : 1u;
    setvbuf(stdout, nullptr, _IOLBF, 0);
    std::printf("Loss %.0f %% each way, seed %u; machine load before: %s\n", 100 * lossy.loss, lossy.seed,
                LoadAverage().c_str());

    Start();
    m_Frame->Show();
    for (unsigned g = 1; g <= 32; ++g)
        oxtest::AddGroup(g, wxString::Format("Group %u", g));
    // Every user talking to 23 groups: an image of about 450 chunks.
    for (unsigned u = 1; u <= USERS; ++u)
    {
        oxOrvaneUser* added = oxtest::AddUser(u, wxString::Format("User %u", u));
        for (int c = 0; c < 23; ++c)
            added->FindChannel(c)->m_ID = int((u + 5 * unsigned(c)) % 32) + 1;
    }
    m_Frame->NewTimeStamp();
    ASSERT_TRUE(m_Frame->SaveFile(m_Home + "/shows/Measure.ovx"));
    const std::size_t chunks = (ImageBytes() + 511) / 512;
    const double bound = 0.1 * double(chunks);

    DeviceProcess devices;
    ASSERT_TRUE(devices.Start(DEVICES, 600, &lossy));
    ASSERT_TRUE(wxSocketBase::Initialize());
    TickProbe probe;
    probe.Start();
    const auto started = Clock::now();
    ASSERT_TRUE(m_Frame->OpenConnection());
    m_Frame->SetNetworkInterface(bxtest::Ip(127, 0, 0, 1));
    wxStatusBar* status = m_Frame->GetStatusBar();

    auto sum = [&](auto field) {
        long total = 0;
        for (const auto& d : devices.GetSessions())
            total += field(d);
        return total;
    };
    auto leavings = [](const DeviceProcess::Sessions& d) { return long(d.leavingSent); };
    auto rejoins = [](const DeviceProcess::Sessions& d) { return long(std::max(d.sessionsStarted - 1, 0)); };
    // A session that had come up and ended: the device left it with
    // LEAVING, or the program ended it (and began another). A join tried
    // again before its session came up is no session lost.
    auto lost = [](const DeviceProcess::Sessions& d) { return long(d.leavingSent + d.sessionsEndedByLeader); };
    auto wrappersSeen = [&] { return devices.GetSessions().empty() ? 0 : devices.GetSessions()[0].leaderWrappers; };
    // The pipe is read all along, so the devices never wait on it.
    int wrappersAt10 = -1, wrappersAt30 = -1;
    double allConnectedAt = -1;
    const wxString all = wxString::Format("%d Devices Connected", DEVICES);
    while (Seconds(started) < IDLE_S)
    {
        RunEventLoop(100);
        devices.Accepted();
        if (allConnectedAt < 0 && status->GetStatusText(1) == all)
            allConnectedAt = Seconds(started);
        if (wrappersAt10 < 0 && Seconds(started) >= 10)
            wrappersAt10 = wrappersSeen();
        if (wrappersAt30 < 0 && Seconds(started) >= 30)
            wrappersAt30 = wrappersSeen();
    }
    const int wrappersAt60 = wrappersSeen();
    const double idleWall = Seconds(started);
    const long leavingBefore = sum(leavings), rejoinsBefore = sum(rejoins), lostBefore = sum(lost);
    const wxString connectedAtSend = status->GetStatusText(1);

    oxSendQuestion previous = oxSetSendQuestion([](wxWindow*, const std::vector<oxSendButton>&) { return 1; });
    m_Prompt.shown.clear();
    const auto sending = Clock::now();
    Command(oxOrvaneControlFrame::ID_SEND_RELOAD);
    oxIntercomComponent* broadcast = m_Frame->GetConnection()->GetBroadcast();
    std::vector<double> tookAt(DEVICES, -1);
    double lastAccept = 0;
    while (Seconds(sending) < 2 * bound + 30)
    {
        RunEventLoop(100);
        devices.Accepted();
        for (int i = 0; i < DEVICES; ++i)
            if (tookAt[std::size_t(i)] < 0 && devices.AcceptedBy()[std::size_t(i)] > 0)
                tookAt[std::size_t(i)] = lastAccept = Seconds(sending);
        if (std::count_if(tookAt.begin(), tookAt.end(), [](double t) { return t >= 0; }) == DEVICES)
            break;
        // The send has ended with devices missed.
        if (!broadcast || broadcast->GetTransferMode() == oxIntercomComponent::TRANSFER_IDLE)
            break;
    }
    RunEventLoop(1000);
    devices.Accepted();
    const double stall = probe.Stop();
    oxSetSendQuestion(previous);

    const int whole = int(std::count_if(tookAt.begin(), tookAt.end(), [](double t) { return t >= 0; }));
    const double last = *std::max_element(tookAt.begin(), tookAt.end());
    unsigned longestWait = 0;
    int waitsOver = 0, mostInATick = 0;
    for (const auto& d : devices.GetSessions())
    {
        longestWait = std::max(longestWait, d.longestNakWaitMs);
        waitsOver += d.nakWaitsOverRepeat;
        mostInATick = std::max(mostInATick, d.mostWrappersInATick);
    }
    std::string missed;
    for (int i = 0; i < DEVICES; ++i)
        if (tookAt[std::size_t(i)] < 0)
            missed += " \"Belt Pack " + std::to_string(i + 1) + "\"";
    std::string told;
    for (const auto& shown : m_Prompt.shown)
        told += " [" + shown.message.ToStdString() + "]";
    std::printf("All connected %.1f s after start; at the send: %s\n", allConnectedAt,
                connectedAtSend.ToStdString().c_str());
    std::printf("Sessions lost before the send: %ld (%ld LEAVING; %ld sessions begun again); during the send: %ld "
                "(%ld LEAVING; %ld begun again)\n",
                lostBefore, leavingBefore, rejoinsBefore, sum(lost) - lostBefore, sum(leavings) - leavingBefore,
                sum(rejoins) - rejoinsBefore);
    std::printf("Image: %zu chunks\n", chunks);
    std::printf("Whole image: %d of %d; last %.1f s against a bound of %.1f s (%.2fx); missed:%s\n", whole, DEVICES,
                last, bound, last / bound, missed.empty() ? " none" : missed.c_str());
    std::printf("Longest wait from a NAK to its repair: %u ms (%d waits of 200 ms or more)\n", longestWait,
                waitsOver);
    std::printf("Wrappers a device saw per second: %.1f over the first 10 s, %.1f at idle (30-%.0f s); the most "
                "any device saw in 10 ms: %d\n",
                wrappersAt10 / 10.0, double(wrappersAt60 - wrappersAt30) / (idleWall - 30), idleWall, mostInATick);
    std::printf("Largest gap between GUI timer events: %.0f ms, ending %.1f s after start (the send began at %.1f s)\n",
                1000 * stall, std::chrono::duration<double>(probe.MaxGapEnd() - started).count(),
                std::chrono::duration<double>(sending - started).count());
    std::printf("Told:%s\n", told.empty() ? " nothing" : told.c_str());
    std::printf("RESULT loss=%.0f seed=%u lostBefore=%ld lostDuring=%ld whole=%d last=%.2fx nakWait=%u stall=%.0f\n",
                100 * lossy.loss, lossy.seed, lostBefore, sum(lost) - lostBefore, whole, last / bound, longestWait,
                1000 * stall);
    std::printf("Machine load after: %s\n", LoadAverage().c_str());

    EXPECT_TRUE(CloseAnswering(wxNO));
    devices.Stop();
    wxSocketBase::Shutdown();
}

// What stalls the 100 ms tick, with 3000 users and 20 devices connected:
// the largest gap between two timer events while the configuration goes to
// all 20 devices, the cost of one periodic refresh, and the cost of taking
// a downloaded image of 3000 users.
TEST_F(Measure, TickStalls)
{
    constexpr int DEVICES = 20;
    constexpr int USERS = 3000;
    setvbuf(stdout, nullptr, _IOLBF, 0);
    std::printf("Machine load before: %s\n", LoadAverage().c_str());

    DeviceProcess devices;
    ASSERT_TRUE(devices.Start(DEVICES, 300));
    ASSERT_TRUE(wxSocketBase::Initialize());
    Start();
    m_Frame->Show();
    ASSERT_TRUE(m_Frame->OpenConnection());
    m_Frame->SetNetworkInterface(bxtest::Ip(127, 0, 0, 1));
    wxStatusBar* status = m_Frame->GetStatusBar();
    const wxString all = wxString::Format("%d Devices Connected", DEVICES);
    ASSERT_TRUE(WaitFor([&] { return status->GetStatusText(1) == all; }, 60000)) << status->GetStatusText(1);

    for (unsigned g = 1; g <= 32; ++g)
        oxtest::AddGroup(g, wxString::Format("Group %u", g));
    for (unsigned u = 1; u <= USERS; ++u)
        oxtest::AddUser(u, wxString::Format("User %u", u), {int(u % 32) + 1, int((u + 7) % 32) + 1, 2});
    m_Frame->NewTimeStamp();
    ASSERT_TRUE(m_Frame->SaveFile(m_Home + "/shows/Measure.ovx"));
    RunEventLoop(1000);

    // The upload, measured by the program's own event loop.
    oxSendQuestion previous = oxSetSendQuestion([](wxWindow*, const std::vector<oxSendButton>&) { return 1; });
    TickProbe probe;
    probe.Start();
    const auto sending = Clock::now();
    Command(oxOrvaneControlFrame::ID_SEND_RELOAD);
    while (devices.Accepted() < DEVICES && Seconds(sending) < 120)
        RunEventLoop(200);
    const double uploadGap = probe.Stop();
    oxSetSendQuestion(previous);
    ASSERT_EQ(devices.Accepted(), DEVICES);
    std::printf("Upload of %zu bytes to %d devices: %.2f s; largest gap between two timer events: %.0f ms\n",
                devices.ImageBytes(), DEVICES, Seconds(sending), 1000 * uploadGap);
    ASSERT_TRUE(WaitFor([&] { return !m_Frame->IsAnyDeviceOutOfDate(); }, 60000));

    // The periodic refresh, run as the timer runs it.
    double worst = 0, total = 0;
    constexpr int REFRESHES = 10;
    for (int i = 0; i < REFRESHES; ++i)
    {
        RunEventLoop(50);
        const auto at = Clock::now();
        m_Frame->RunPeriodicRefresh();
        const double spent = Seconds(at);
        worst = std::max(worst, spent);
        total += spent;
    }
    std::printf("Periodic refresh with %d users and %d devices: %.1f ms on average, %.1f ms at most\n", USERS,
                DEVICES, 1000 * total / REFRESHES, 1000 * worst);

    // A downloaded image of the same 3000 users, taken as the device link
    // hands it over.
    std::vector<std::uint8_t> image;
    {
        oxOrvaneBinary encoder(m_Home + "/shows/Downloaded.ovx", g_ConfigTimeStamp);
        const std::uint8_t* data = encoder.Encode();
        ASSERT_NE(data, nullptr);
        image.assign(data, data + encoder.GetLength());
    }
    auto* device = dynamic_cast<oxOrvaneDevice*>(g_DevicePool->GetList()->at(0));
    ASSERT_NE(device, nullptr);
    oxReceivedConfig received{image.data(), static_cast<std::uint32_t>(image.size())};
    probe.Start();
    const auto applying = Clock::now();
    device->Notify(bxNotification(oxEVT_CONFIG_RECEIVED, &received, -1));
    const double applied = Seconds(applying);
    RunEventLoop(500);
    const double applyGap = probe.Stop();
    ASSERT_EQ(g_UserPool->GetCount(), static_cast<unsigned>(USERS));
    std::printf("Taking a downloaded image of %d users (%zu bytes): %.0f ms; largest gap around it: %.0f ms\n",
                USERS, image.size(), 1000 * applied, 1000 * applyGap);

    EXPECT_TRUE(CloseAnswering(wxNO));
    devices.Stop();
    wxSocketBase::Shutdown();
}

// Screenshots for the documentation, taken with ImageMagick's import from
// the display the program runs on. Skipped unless OX_SCREENSHOT_DIR names
// the folder to write them to.
class Screenshots : public bxtest::MainFrameTest
{
protected:
    static bool Take(const wxString& file, const wxRect& area)
    {
        const wxString crop = wxString::Format("%dx%d+%d+%d", area.width, area.height, area.x, area.y);
        // +repage: the picture keeps no offset into the screen.
        const char* argv[] = {"import", "-window", "root", "-crop", nullptr, "+repage", nullptr, nullptr};
        const wxScopedCharBuffer cropText = crop.utf8_str();
        const wxScopedCharBuffer fileText = file.utf8_str();
        argv[4] = cropText.data();
        argv[6] = fileText.data();
        const pid_t pid = fork();
        if (pid == 0)
        {
            execvp(argv[0], const_cast<char* const*>(argv));
            _exit(127);
        }
        int status = 0;
        return pid > 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    }
};

TEST_F(Screenshots, MainWindowChannelTableWizardDeviceListSettings)
{
    const char* dir = std::getenv("OX_SCREENSHOT_DIR");
    if (!dir)
        GTEST_SKIP() << "OX_SCREENSHOT_DIR not set";
    setvbuf(stdout, nullptr, _IOLBF, 0);
    const wxString folder = wxString::FromUTF8(dir);

    // A saved show, loaded as a user would: the window at its default size.
    Start();
    const char* groups[] = {"Stage", "Lighting", "Sound", "Cameras", "Production", "Rigging"};
    for (unsigned g = 0; g < 6; ++g)
        oxtest::AddGroup(g + 1, groups[g]);
    oxtest::AddGroup(250, "All Call");
    const char* users[] = {"Stage Manager", "Lighting Desk", "Sound FOH",   "Monitors",     "Camera 1",
                           "Camera 2",      "Director",      "Follow Spot", "Rigging Chief", "Producer"};
    for (unsigned u = 0; u < 10; ++u)
        oxtest::AddUser(u + 1, users[u], {int(u % 6) + 1, 5, int((u + 2) % 6) + 1});
    oxtest::AddUser(120, "Wardrobe", {1, 250});
    oxtest::AddUser(3000, "Security Desk", {250});
    const wxString show = m_Home + "/shows/Gala Night.ovx";
    ASSERT_TRUE(m_Frame->SaveFile(show));
    ASSERT_TRUE(CloseAnswering(wxNO));

    DeviceProcess devices;
    ASSERT_TRUE(devices.Start(5, 120));
    ASSERT_TRUE(wxSocketBase::Initialize());
    Start();
    m_Frame->Show();
    ASSERT_TRUE(m_Frame->LoadFile(show));
    ASSERT_TRUE(m_Frame->OpenConnection());
    m_Frame->SetNetworkInterface(bxtest::Ip(127, 0, 0, 1));
    wxStatusBar* status = m_Frame->GetStatusBar();
    ASSERT_TRUE(WaitFor([&] { return status->GetStatusText(1) == "5 Devices Connected"; }, 60000))
        << status->GetStatusText(1);
    RunEventLoop(2000);
    std::printf("Frame: %d x %d\n", m_Frame->GetSize().x, m_Frame->GetSize().y);

    // The main window with the show loaded, a user's settings beside the
    // lists.
    // The pointer out of the way of tooltips.
    wxUIActionSimulator().MouseMove(1399, 899);
    g_UserPool->GetList()->at(0)->SetSelected(true);
    RunEventLoop(1500);
    EXPECT_TRUE(Take(folder + "/mainwindow.png", m_Frame->GetScreenRect()));

    // The filter field with a typed word and its suggestion.
    {
        wxTextCtrl* field = m_Frame->GetUserList()->GetFilterCombo()->GetTextCtrl();
        field->SetFocus();
        wxUIActionSimulator typing;
        typing.Text("Na");
        RunEventLoop(1000);
        const wxRect pane = m_Frame->GetUserList()->GetScreenRect();
        EXPECT_TRUE(Take(folder + "/filtercontrol.png", wxRect(pane.x, pane.y, pane.width, 160)));
        field->Clear();
        RunEventLoop(600);
    }

    // A user's channel table beside the user's settings, in the window
    // enlarged to the screen; the pointer out of the way of tooltips.
    m_Frame->SetSize(0, 0, 1400, 870);
    wxUIActionSimulator().MouseMove(1399, 899);
    g_UserPool->GetList()->at(0)->SetSelected(false);
    g_UserPool->GetList()->at(1)->SetSelected(true);
    RunEventLoop(1500);
    {
        // The other panes closed, as a user would to give the side pane the
        // window's width; the pane shares it out between the table and the
        // grid itself.
        auto* side = static_cast<oxListSidePane*>(m_Frame->GetUserSidePane());
        oxBaseChannelList* table = side->GetChannelTable();
        ASSERT_NE(table, nullptr);
        int columns = 0;
        for (int c = 0; c < table->GetColumnCount(); ++c)
            columns += table->GetColumnWidth(c);
        oxAuiManager& dock = m_Frame->GetAuiManager();
        dock.GetPane(m_Frame->GetGroupListPane()).Hide();
        dock.GetPane(m_Frame->GetDeviceViewPane()).Hide();
        dock.GetPane(m_Frame->GetUserListPane()).Hide();
        dock.Update();
        RunEventLoop(1500);
        const int shown = table->GetParent()->GetClientSize().x;
        std::printf("Channel table: %d columns, %d pixels; shown %d pixels beside the grid\n",
                    table->GetColumnCount(), columns, shown);
        EXPECT_GE(shown, columns);
    }
    EXPECT_TRUE(Take(folder + "/channeltable.png", m_Frame->GetUserSidePane()->GetScreenRect()));
    g_UserPool->GetList()->at(1)->SetSelected(false);
    m_Frame->GetAuiManager().GetPane(m_Frame->GetGroupListPane()).Show();
    m_Frame->GetAuiManager().GetPane(m_Frame->GetUserListPane()).Show();
    m_Frame->GetAuiManager().Update();

    // The first page of the user wizard.
    {
        oxOrvaneUserWizard wizard(m_Frame, true);
        wizard.CallAfter([&] {
            RunEventLoop(1000);
            EXPECT_TRUE(Take(folder + "/wizard.png", wizard.GetScreenRect()));
            wizard.EndModal(wxID_CANCEL);
        });
        wizard.Run();
    }

    // The device list with its devices, widened by its sash as a user
    // would to see all its columns.
    Command(oxOrvaneControlFrame::ID_SHOW_DEVICES);
    m_Frame->GetAuiManager().GetPane(m_Frame->GetDeviceViewPane()).MinSize(wxSize(530, 300));
    m_Frame->GetAuiManager().Update();
    RunEventLoop(1500);
    std::printf("Device view: %zu devices listed, %u columns\n", m_Frame->GetDeviceView()->GetObjects().size(),
                m_Frame->GetDeviceView()->GetGrid()->GetColumnCount());
    // One device picked by a click on its row, so its selection colour
    // shows.
    {
        bxBaseDataViewPropertyGrid* grid = m_Frame->GetDeviceView()->GetGrid();
        auto* first = static_cast<bxObjectWithPropertiesDV*>(m_Frame->GetDeviceView()->GetObjects().at(0));
        const wxRect row = grid->GetItemRect(bxObjectWithPropertiesDVModel::ItemOf(first), grid->GetColumn(1));
        ASSERT_FALSE(row.IsEmpty());
        const wxPoint at = grid->ClientToScreen(wxPoint(row.x + row.width / 2, row.y + row.height / 2));
        wxUIActionSimulator click;
        click.MouseMove(at);
        RunEventLoop(200);
        click.MouseClick();
        RunEventLoop(300);
        click.MouseMove(1399, 899);
        RunEventLoop(1200);
        std::printf("Device view: %d selected\n", grid->GetSelectedItemsCount());
    }
    EXPECT_TRUE(Take(folder + "/devicelist.png", m_Frame->GetDeviceViewPane()->GetScreenRect()));

    // The device list's print preview.
    {
        wxCommandEvent print(wxEVT_MENU, bxBaseFilterDataView::ID_PRINT);
        m_Frame->GetDeviceView()->GetEventHandler()->ProcessEvent(print);
        RunEventLoop(1500);
        std::vector<wxPreviewFrame*> previews;
        for (wxWindow* window : wxTopLevelWindows)
            if (auto* preview = dynamic_cast<wxPreviewFrame*>(window))
                if (!preview->IsBeingDeleted())
                    previews.push_back(preview);
        ASSERT_EQ(previews.size(), 1u);
        // The toolkit's layout may still widen the window to its tool bar.
        wxPreviewFrame* preview = previews[0];
        EXPECT_TRUE(WaitFor([&] { return preview->GetScreenRect().width >= preview->GetBestSize().x; }, 5000));
        const wxRect opened = preview->GetScreenRect();
        std::printf("Print preview: %d x %d at %d, %d, best width %d\n", opened.width, opened.height, opened.x,
                    opened.y, preview->GetBestSize().x);
        RunEventLoop(800);
        EXPECT_TRUE(Take(folder + "/printpreview.png", previews[0]->GetScreenRect()));
        previews[0]->Close(true);
        RunEventLoop(500);
    }

    {
        oxConfigurationProperties dialog(m_Frame, wxID_ANY, "Configuration Settings");
        dialog.Show();
        RunEventLoop(1500);
        EXPECT_TRUE(Take(folder + "/configsettings.png", dialog.GetScreenRect()));
        // The user-interface presets' "Add Properties" choice.
        dialog.GetBook()->SetSelection(oxConfigurationProperties::PAGE_USER_INTERFACE);
        oxConfigurationPropertyPanel* page = dialog.GetPage(oxConfigurationProperties::PAGE_USER_INTERFACE);
        wxCommandEvent preset(wxEVT_BUTTON, oxConfigurationPropertyPanel::ID_ADD);
        page->GetEventHandler()->ProcessEvent(preset);
        RunEventLoop(500);
        page->CallAfter([&] {
            RunEventLoop(1000);
            for (wxWindow* window : wxTopLevelWindows)
                if (auto* chooser = dynamic_cast<wxDialog*>(window))
                    if (chooser->IsModal() && chooser->GetTitle() == "Add Properties")
                    {
                        EXPECT_TRUE(Take(folder + "/addproperties.png", chooser->GetScreenRect()));
                        chooser->EndModal(wxID_CANCEL);
                    }
        });
        wxCommandEvent add(wxEVT_BUTTON, oxConfigurationPropertyPanel::ID_ADD_PROPERTY);
        page->GetEventHandler()->ProcessEvent(add);
        dialog.Hide();
    }

    EXPECT_TRUE(CloseAnswering(wxNO));
    devices.Stop();
    wxSocketBase::Shutdown();
}

// A locator flood of OX_SILENT components (300 unless set) that answer
// every search from the address they announce but never a JOIN, started
// before two simulated devices: the time from the devices' start to both
// connected (the status bar's count), and the largest gap between two
// timer events over the first 60 s of the program. One size a run:
//   OX_SILENT=3000 xvfb-run -a -s "-screen 0 1280x800x24" tests/support/run_in_netns.sh
//       build/rel/tests/common/frame_measure --gtest_filter='Measure.LocatorFlood'
TEST_F(Measure, LocatorFlood)
{
    const char* silentText = std::getenv("OX_SILENT");
    const int silent = silentText ? std::atoi(silentText) : 300;
    constexpr double RUN_SECONDS = 60;
    setvbuf(stdout, nullptr, _IOLBF, 0);
    std::printf("Machine load before: %s\n", LoadAverage().c_str());

    bxtest::Flood flood(silent, 200);
    ASSERT_TRUE(flood.Open());
    ASSERT_TRUE(wxSocketBase::Initialize());
    Start();
    m_Frame->Show();
    ASSERT_TRUE(m_Frame->OpenConnection());
    TickProbe probe;
    probe.Start();
    const auto started = Clock::now();
    flood.Start();
    m_Frame->SetNetworkInterface(bxtest::Ip(127, 0, 0, 1));
    while (g_DevicePool->GetCount() == 0 && Seconds(started) < 20)
        RunEventLoop(50);
    RunEventLoop(500);
    const std::size_t before = g_DevicePool->GetCount();

    DeviceProcess devices;
    ASSERT_TRUE(devices.Start(2, 300));
    const auto devicesStarted = Clock::now();
    wxStatusBar* status = m_Frame->GetStatusBar();
    double toDevices = -1;
    double firstGap = 0;
    double firstGapEnd = 0;
    while (Seconds(started) < RUN_SECONDS || (toDevices < 0 && Seconds(devicesStarted) < 180))
    {
        RunEventLoop(100);
        if (toDevices < 0 && status->GetStatusText(1) == "2 Devices Connected")
        {
            toDevices = Seconds(devicesStarted);
            firstGap = probe.Stop();
            firstGapEnd = std::chrono::duration<double>(probe.MaxGapEnd() - started).count();
            probe.Start();
        }
    }
    const double laterGap = probe.Stop();
    std::printf("The largest gap before the devices connected ended %.1f s after start; the largest after, %.1f s\n",
                firstGapEnd, std::chrono::duration<double>(probe.MaxGapEnd() - started).count());
    std::printf("%d silent components (%zu rows when the devices started): both devices connected %.1f s after "
                "their start; largest gap between timer events until then %.0f ms, to %.0f s after start %.0f ms; "
                "%zu device rows at the end\n",
                silent, before, toDevices, 1000 * firstGap, Seconds(started), 1000 * std::max(firstGap, laterGap),
                g_DevicePool->GetCount());
    std::printf("Machine load after: %s\n", LoadAverage().c_str());
    flood.Stop();
    EXPECT_TRUE(CloseAnswering(wxNO));
    devices.Stop();
    wxSocketBase::Shutdown();
}

// The program started on a running show: OX_SILENT components (5000 unless
// set) answer every search but never a JOIN, from the addresses they announce
// or, with OX_FLOOD_OTHER=1, all from one other address; two simulated
// devices answer each search OX_REPLY_DELAY_MS after it (300 unless set:
// after the crowd's replies; 0: before most of them). OX_DEVICES says when the
// devices start: "before" the program (the default), "with" it, or "after"
// the crowd was located. Prints the seconds from the frame's start to both
// devices connected (the status bar's count), the longest gap between two
// timer events and how many were over 250 ms, the resident memory, and the
// machine's load; run for OX_SECONDS (60 unless set). The crowd's replies to
// a search leave over OX_SPREAD_MS (200 unless set). The datagrams to the
// crowd are counted outside, by a capture on loopback in the same namespace
// (tests/support/count_to_crowd.sh).
TEST_F(Measure, RunningShow)
{
    const auto env = [](const char* name, int fallback) {
        const char* text = std::getenv(name);
        return text ? std::atoi(text) : fallback;
    };
    const int silent = env("OX_SILENT", 5000);
    const int replyDelay = env("OX_REPLY_DELAY_MS", 300);
    const bool fromOther = env("OX_FLOOD_OTHER", 0) != 0;
    const int seconds = env("OX_SECONDS", 60);
    const int spread = env("OX_SPREAD_MS", 200);
    const char* whenText = std::getenv("OX_DEVICES");
    const std::string when = whenText ? whenText : "before";
    setvbuf(stdout, nullptr, _IOLBF, 0);
    std::printf("Machine load before: %s\n", LoadAverage().c_str());

    bxtest::Flood flood(silent, seconds + 30, fromOther, spread);
    ASSERT_TRUE(flood.Open());
    ASSERT_TRUE(wxSocketBase::Initialize());
    DeviceProcess devices;
    if (when == "before")
    {
        ASSERT_TRUE(devices.Start(2, static_cast<unsigned>(seconds + 30), nullptr, static_cast<unsigned>(replyDelay)));
        RunEventLoop(1000);
    }
    flood.Start();
    const auto started = Clock::now();
    Start();
    m_Frame->Show();
    ASSERT_TRUE(m_Frame->OpenConnection());
    TickProbe probe;
    probe.Start();
    if (when == "with")
    {
        ASSERT_TRUE(devices.Start(2, static_cast<unsigned>(seconds + 30), nullptr, static_cast<unsigned>(replyDelay)));
    }
    m_Frame->SetNetworkInterface(bxtest::Ip(127, 0, 0, 1));
    auto devicesStarted = started;
    if (when == "after")
    {
        while (g_DevicePool->GetCount() == 0 && Seconds(started) < 20)
            RunEventLoop(50);
        RunEventLoop(500);
        ASSERT_TRUE(devices.Start(2, static_cast<unsigned>(seconds + 30), nullptr, static_cast<unsigned>(replyDelay)));
        devicesStarted = Clock::now();
    }
    wxStatusBar* status = m_Frame->GetStatusBar();
    double toDevices = -1;
    long peakRss = 0;
    while (Seconds(started) < seconds)
    {
        RunEventLoop(100);
        if (toDevices < 0 && status->GetStatusText(1) == "2 Devices Connected")
            toDevices = Seconds(devicesStarted);
        std::ifstream statusFile("/proc/self/status");
        std::string key;
        long value = 0;
        while (statusFile >> key)
            if (key == "VmRSS:" && statusFile >> value)
                peakRss = std::max(peakRss, value);
    }
    const double gap = probe.Stop();
    std::printf("%d silent components (%s), devices %s, their replies %d ms after each search: both connected "
                "%.1f s after %s; still connected at the end: %s; longest gap between timer events %.0f ms, "
                "%d over 250 ms; %zu device rows at the end; peak RSS %.0f MB\n",
                silent, fromOther ? "from another address" : "from their own addresses", when.c_str(), replyDelay,
                toDevices, when == "after" ? "their start" : "the program's start",
                status->GetStatusText(1) == "2 Devices Connected" ? "yes" : "no", 1000 * gap, probe.Over250(),
                g_DevicePool->GetCount(), peakRss / 1024.0);
    std::printf("Datagrams dropped at the sockets of the namespace: %ld\n", UdpDrops());
    for (const auto& stall : probe.Stalls())
        std::printf("  a gap of %.0f ms ended %.1f s after the start\n", 1000 * stall.second,
                    std::chrono::duration<double>(stall.first - started).count());
    std::printf("Machine load after: %s\n", LoadAverage().c_str());
    flood.Stop();
    EXPECT_TRUE(CloseAnswering(wxNO));
    devices.Stop();
    wxSocketBase::Shutdown();
}

} // namespace

namespace
{
// The periodic refresh alone, many times over, for a profiler.
TEST_F(Measure, PeriodicRefreshOnly)
{
    Start();
    m_Frame->Show();
    for (unsigned g = 1; g <= 32; ++g)
        oxtest::AddGroup(g, wxString::Format("Group %u", g));
    for (unsigned u = 1; u <= 3000; ++u)
        oxtest::AddUser(u, wxString::Format("User %u", u), {int(u % 32) + 1, int((u + 7) % 32) + 1, 2});
    RunEventLoop(500);
    const auto at = Clock::now();
    for (int i = 0; i < 50; ++i)
        m_Frame->RunPeriodicRefresh();
    std::printf("Periodic refresh with 3000 users and no devices: %.1f ms each\n", 1000 * Seconds(at) / 50);
    EXPECT_TRUE(CloseAnswering(wxNO));
}
}

namespace
{
// Taking a downloaded image of 3000 users alone, for a profiler.
TEST_F(Measure, DownloadApplyOnly)
{
    Start();
    m_Frame->Show();
    for (unsigned g = 1; g <= 32; ++g)
        oxtest::AddGroup(g, wxString::Format("Group %u", g));
    for (unsigned u = 1; u <= 3000; ++u)
        oxtest::AddUser(u, wxString::Format("User %u", u), {int(u % 32) + 1, int((u + 7) % 32) + 1, 2});
    m_Frame->NewTimeStamp();
    RunEventLoop(500);
    std::vector<std::uint8_t> image;
    {
        oxOrvaneBinary encoder(m_Home + "/shows/Downloaded.ovx", g_ConfigTimeStamp);
        const std::uint8_t* data = encoder.Encode();
        ASSERT_NE(data, nullptr);
        image.assign(data, data + encoder.GetLength());
    }
    const bxAcnComponentInfo info;
    auto* device = new oxOrvaneDevice(nullptr, &info);
    g_DevicePool->Add(device);
    device->AddEventHandler(m_Frame);
    oxReceivedConfig received{image.data(), static_cast<std::uint32_t>(image.size())};
    for (int i = 0; i < 3; ++i)
    {
        const auto at = Clock::now();
        device->Notify(bxNotification(oxEVT_CONFIG_RECEIVED, &received, -1));
        std::printf("Taking a downloaded image of 3000 users: %.0f ms\n", 1000 * Seconds(at));
        RunEventLoop(300);
    }
    EXPECT_TRUE(CloseAnswering(wxNO));
}
}

namespace
{
// A listed device as the count reads it: the "Status" value under
// "Generic", without the rest of a device.
class CountedDevice : public bxObjectWithPropertiesDV
{
public:
    explicit CountedDevice(int status) : bxObjectWithPropertiesDV(nullptr)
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

// Loading a settings file of 3000 users with no device listed and with
// 3000 devices listed.
TEST_F(Measure, LoadWithManyDevices)
{
    Start();
    m_Frame->Show();
    for (unsigned g = 1; g <= 32; ++g)
        oxtest::AddGroup(g, wxString::Format("Group %u", g));
    for (unsigned u = 1; u <= 3000; ++u)
        oxtest::AddUser(u, wxString::Format("User %u", u), {int(u % 32) + 1, int((u + 7) % 32) + 1, 2});
    const wxString show = m_Home + "/shows/Load.ovx";
    ASSERT_TRUE(m_Frame->SaveFile(show));
    auto load = [&] {
        const auto at = Clock::now();
        EXPECT_TRUE(m_Frame->LoadFile(show));
        wxTheApp->ProcessPendingEvents();
        return Seconds(at);
    };
    load();
    const double none = load();
    for (int d = 0; d < 3000; ++d)
        g_DevicePool->Add(new CountedDevice(d % 2));
    RunEventLoop(500);
    const double many = load();
    std::printf("Loading 3000 users: %.2f s with no device, %.2f s with 3000 devices (%.2f times)\n", none, many,
                many / none);
    EXPECT_TRUE(CloseAnswering(wxNO));
}
}
