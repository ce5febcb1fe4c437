// A locator flood over real sockets on loopback, in a private network
// namespace: 300 or 3000 components answer every search, each from the
// address it announces, but never a JOIN. They are located first; two
// simulated devices start after them. The program's connection and its
// device handling (as the main frame uses them) must connect the two devices
// within seconds, and with 300 must not keep rows for the components that
// never had a session.

#include "common/devicehandling.h"
#include "common/orvaneobjects/orvanedevice.h"
#include "common/orvaneobjects/orvaneglobals.h"
#include "common/orvaneobjects/orvaneintercom.h"
#include "library/acn/acnevent.h"
#include "library/acn/acnsdtoutboundchannel.h"
#include "library/network/datagramsocket.h"
#include "library/object/pool.h"
#include "tests/common/orvaneobjects/globalpools.h"
#include "tests/common/locatorflood.h"
#include "tests/common/standindevicehost.h"
#include "tests/library/acn/devicepackets.h"
#include "tests/library/acn/testdevice.h"

#include <gtest/gtest.h>
#include <wx/evtloop.h>
#include <wx/socket.h>
#include <wx/timer.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <functional>
#include <thread>

using namespace bxtest;

namespace
{

int Connected(std::uint32_t address)
{
    for (bxObjectWithProperties* object : *g_DevicePool->GetList())
    {
        auto* device = dynamic_cast<oxOrvaneDevice*>(object);
        if (device && device->GetComponent() && device->GetComponent()->GetAddress() == address &&
            device->GetComponent()->GetStatus() == bxAcnRemoteComponentSdt::CONNECTED)
            return 1;
    }
    return 0;
}

} // namespace

struct FloodCase
{
    int silent;
    bool rowsGo; // whether the test waits for the silent rows to go
};

class LocatorFlood : public testing::TestWithParam<FloodCase>
{
};

TEST_P(LocatorFlood, RealDevicesStartedAfterTheFloodConnectWithinSeconds)
{
    const FloodCase param = GetParam();
    ASSERT_TRUE(wxSocketBase::Initialize());
    {
        ScopedGlobalPools pools;
        TestDeviceRunner devices;
        const std::uint32_t addresses[] = {0x7F000002, 0x7F000003};
        for (std::uint32_t address : addresses)
        {
            TestDevice::DeviceConfig config;
            TestParseUuid(TestDevice::INTERCOM_CLASS, config.dcid);
            config.sdt.address = address;
            config.sdt.port = 5569;
            char cid[40];
            std::snprintf(cid, sizeof cid, "0E5A0000-0000-4000-8000-%012X", address);
            TestParseUuid(cid, config.sdt.cid);
            config.sdt.expirySeconds = 10;
            devices.Add(config);
        }
        ASSERT_TRUE(devices.Open());
        Flood flood(param.silent);
        ASSERT_TRUE(flood.Open());

        StandInDeviceHandling handling;
        oxIntercomConnection* connection = handling.connection;
        ASSERT_TRUE(connection->SetInterface(0x7F000001));
        // The flood is located first and its components join first.
        flood.Start();
        ASSERT_TRUE(RunLoopUntil([&] { return g_DevicePool->GetCount() > 0; }, 10000)) << "the flood was located";
        RunLoopUntil([] { return false; }, 500);
        const std::size_t before = g_DevicePool->GetCount();
        devices.Start(90);

        const auto start = std::chrono::steady_clock::now();
        std::size_t mostJoining = 0;
        const bool both = RunLoopUntil(
            [&] {
                mostJoining = std::max(mostJoining, connection->GetChannel()->GetJoiningCount());
                return Connected(addresses[0]) + Connected(addresses[1]) == 2;
            },
            10000);
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        std::printf("%d silent, %zu rows before the devices started; both devices connected: %s after %.1f s; "
                    "%zu device rows; at most %zu joining at once\n",
                    param.silent, before, both ? "yes" : "no", seconds, g_DevicePool->GetCount(), mostJoining);
        EXPECT_TRUE(both) << "both test devices connected within 10 s of their start";
        EXPECT_GT(g_DevicePool->GetCount(), 100u) << "the flood was located";
        EXPECT_LE(mostJoining, static_cast<std::size_t>(oxIntercomConnection::JOINS_AT_START));

        if (param.rowsGo)
        {
            // Their joins failed three times in a row: their rows go, and
            // they are not made devices again at the next searches.
            RunLoopUntil([&] { return g_DevicePool->GetCount() <= 2; }, 40000);
            const double gone = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            std::printf("%zu device rows after %.1f s; %d searches answered by the flood\n",
                        g_DevicePool->GetCount(), gone, flood.searches.load());
            EXPECT_EQ(g_DevicePool->GetCount(), 2u) << "only the test devices keep rows";
        }
        EXPECT_EQ(Connected(addresses[0]) + Connected(addresses[1]), 2);

        flood.Stop();
        devices.Stop();
        handling.Close();
    }
    wxSocketBase::Shutdown();
}

INSTANTIATE_TEST_SUITE_P(Silent, LocatorFlood, testing::Values(FloodCase{300, true}, FloodCase{3000, false}),
                         [](const testing::TestParamInfo<FloodCase>& info) {
                             return std::to_string(info.param.silent);
                         });
