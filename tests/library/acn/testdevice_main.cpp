// Runs one or several simulated devices on loopback addresses for a bounded
// time, for trying the program against them by hand. Run it only inside a
// private network namespace (tests/support/run_in_netns.sh).
//
//   bx_test_device [--seconds N] [--class UUID] ADDRESS[:PORT] ...
//   e.g. bx_test_device --seconds 60 127.0.0.2 127.0.0.3
#include "tests/library/acn/testdevice.h"

#include <arpa/inet.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

using namespace bxtest;

namespace
{
// Prints the synopsis to stderr and returns 2, the exit status for every argument error below.
int Usage()
{
    std::fprintf(stderr, "usage: bx_test_device [--seconds N] [--class UUID] ADDRESS[:PORT] ...\n");
    return 2;
}
} // namespace

int main(int argc, char** argv)
{
    // --seconds sets the run time of all devices, while --class is read as each address is parsed,
    // so it applies only to the addresses that follow it.
    unsigned seconds = 30;
    std::string deviceClass = TestDevice::INTERCOM_CLASS;
    TestDeviceRunner runner;
    int index = 0;
    // Any argument that is not an option followed by a value is taken as ADDRESS[:PORT] and adds
    // one device. An option given last, without its value, is therefore parsed as an address and
    // fails.
    for (int i = 1; i < argc; ++i)
    {
        const std::string arg = argv[i];
        if (arg == "--seconds" && i + 1 < argc)
        {
            // strtoul gives 0 for text that is not a number, so that case gives the usage message
            // along with values above an hour.
            seconds = static_cast<unsigned>(std::strtoul(argv[++i], nullptr, 10));
            if (seconds == 0 || seconds > 3600)
                return Usage();
            continue;
        }
        if (arg == "--class" && i + 1 < argc)
        {
            deviceClass = argv[++i];
            continue;
        }
        const std::size_t colon = arg.find(':');
        const std::string host = arg.substr(0, colon);
        in_addr address{};
        if (inet_pton(AF_INET, host.c_str(), &address) != 1)
            return Usage();
        const unsigned long port = colon == std::string::npos ? 5569 : std::strtoul(arg.c_str() + colon + 1, nullptr, 10);
        if (port == 0 || port > 0xFFFF)
            return Usage();
        TestDevice::DeviceConfig config;
        if (!TestParseUuid(deviceClass, config.dcid))
            return Usage();
        config.sdt.address = ntohl(address.s_addr);
        config.sdt.port = static_cast<std::uint16_t>(port);
        // A CID of its own per device, from its address.
        char cid[40];
        std::snprintf(cid, sizeof cid, "0E5A0000-0000-4000-8000-%012X", config.sdt.address);
        TestParseUuid(cid, config.sdt.cid);
        config.sdt.expirySeconds = 10;
        // Devices are numbered from 1 in argument order, so the second address becomes "Test
        // device 2".
        config.firstText = "Test device " + std::to_string(++index);
        TestDevice& device = runner.Add(config);
        // Every device gets the same properties 0, 1 and 3. Only property 4 differs: SetText
        // stores the device's name in its length-counted wire form.
        device.SetProperty(0, {0x00, 0x01});
        device.SetProperty(1, {0x07});
        device.SetText(4, config.firstText);
        device.SetProperty(3, {0x04});
    }
    if (runner.Count() == 0)
        return Usage();
    if (!runner.Open())
    {
        std::perror("bx_test_device: sockets");
        return 1;
    }
    // The thread is bounded to the same number of seconds that main then sleeps, so Stop comes
    // once the run time is over.
    runner.Start(seconds);
    std::this_thread::sleep_for(std::chrono::seconds(seconds));
    runner.Stop();
    // Prints one summary line per device in the order added, then one line per SET it received.
    for (std::size_t i = 0; i < runner.Count(); ++i)
    {
        const TestDevice& device = runner.Device(i);
        std::printf("device %zu: %d searches answered, %s, %zu GETs, %zu SETs\n", i + 1, device.searchesAnswered,
                    device.connectAccepted ? "DMP connected" : "no DMP session", device.gets.size(),
                    device.sets.size());
        for (const auto& set : device.sets)
            std::printf("  SET %u (%zu bytes)\n", set.address, set.value.size());
    }
    return 0;
}
