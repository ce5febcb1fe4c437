// Measurements of the program's connection against many simulated devices
// on loopback: datagrams the system dropped at the connection's socket and
// sessions lost after they were up. Not part of the test suite; run it by
// hand inside a private network namespace, e.g.
//
//   BX_DEVICES=300 BX_SHORT_EXPIRY=60 BX_SECONDS=40 tests/support/run_in_netns.sh
//       build/asan/tests/common/locatorflood_measure
//
// BX_SHORT_EXPIRY devices announce a 1 s expiry, the others 10 s.
#include "common/devicehandling.h"
#include "common/orvaneobjects/orvanedevice.h"
#include "common/orvaneobjects/orvaneglobals.h"
#include "common/orvaneobjects/orvaneintercom.h"
#include "library/acn/acnevent.h"
#include "library/network/datagramsocket.h"
#include "library/object/pool.h"
#include "tests/common/orvaneobjects/globalpools.h"
#include "tests/common/standindevicehost.h"
#include "tests/library/acn/testdevice.h"

#include <gtest/gtest.h>
#include <wx/evtloop.h>
#include <wx/socket.h>
#include <wx/timer.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

using namespace bxtest;

namespace
{
// Only an unset variable gives the fallback; a set value that is not a number gives 0 from atoi.
int EnvInt(const char* name, int fallback)
{
    const char* value = std::getenv(name);
    return value ? std::atoi(value) : fallback;
}

// The drop count /proc/net/udp shows for the socket bound to this port.
long SocketDrops(std::uint16_t port)
{
    // Reads only the IPv4 table, so a socket bound over IPv6 is never found and the result is -1.
    std::ifstream udp("/proc/net/udp");
    std::string line;
    // Skips the header row.
    std::getline(udp, line);
    while (std::getline(udp, line))
    {
        std::istringstream fields(line);
        std::string slot, local, field;
        fields >> slot >> local;
        // The local field is the hex address and port, e.g. "0100007F:15C1" gives port 0x15C1 =
        // 5569.
        const std::size_t colon = local.find(':');
        if (colon == std::string::npos || std::stoul(local.substr(colon + 1), nullptr, 16) != port)
            continue;
        std::string last;
        // The drops column is the last one on the row, so the loop keeps only the final field.
        while (fields >> field)
            last = field;
        return std::stol(last);
    }
    // No socket is bound to the port.
    return -1;
}
} // namespace

TEST(Measure, SessionsWithManyDevices)
{
    const int count = EnvInt("BX_DEVICES", 100);
    const int shortExpiry = EnvInt("BX_SHORT_EXPIRY", 0);
    const int seconds = EnvInt("BX_SECONDS", 40);
    ASSERT_TRUE(wxSocketBase::Initialize());
    {
        ScopedGlobalPools pools;
        TestDeviceRunner devices;
        for (int i = 0; i < count; ++i)
        {
            TestDevice::DeviceConfig config;
            TestParseUuid(TestDevice::INTERCOM_CLASS, config.dcid);
            config.sdt.address = 0x7F000002 + static_cast<std::uint32_t>(i);
            config.sdt.port = 5569;
            char cid[40];
            // The cid's last twelve hex digits carry the address, so each device gets its own cid.
            std::snprintf(cid, sizeof cid, "0E5A0000-0000-4000-8000-%012X", config.sdt.address);
            TestParseUuid(cid, config.sdt.cid);
            // The first shortExpiry devices take the 1 s expiry.
            config.sdt.expirySeconds = i < shortExpiry ? 1 : 10;
            devices.Add(config);
        }
        ASSERT_TRUE(devices.Open());
        StandInDeviceHandling handling;
        ASSERT_TRUE(handling.connection->SetInterface(0x7F000001));
        const std::uint16_t port = handling.connection->GetSocket()->GetLocalPort();
        // The devices run 10 s past the loop so they are still answering when the sessions are
        // counted.
        devices.Start(static_cast<unsigned>(seconds + 10));
        // The predicate never holds, so the loop always runs the full time.
        RunLoopUntil([] { return false; }, seconds * 1000);
        int connected = 0;
        // Pool objects that are not devices, or devices without a component, count as not
        // connected.
        for (bxObjectWithProperties* object : *g_DevicePool->GetList())
        {
            auto* device = dynamic_cast<oxOrvaneDevice*>(object);
            connected += device && device->GetComponent() &&
                                 device->GetComponent()->GetStatus() == bxAcnRemoteComponentSdt::CONNECTED
                             ? 1
                             : 0;
        }
        // The drops are read here, before Close, while the socket is still bound to the port.
        std::printf("%d devices (%d with a 1 s expiry), %d s: socket drops %ld; sessions lost after they were up %d "
                    "(members %d); connected at the end %d\n",
                    count, shortExpiry, seconds, SocketDrops(port), handling.lostAfterUp,
                    static_cast<int>(handling.membersLost.size()), connected);
        // The devices stop before the handling closes, and the pools go out of scope before the
        // sockets shut down.
        devices.Stop();
        handling.Close();
    }
    wxSocketBase::Shutdown();
}
