// The real socket stack over loopback, in a private network namespace: the
// program's component finds two simulated devices by the locator, leads a
// session with each and reads and writes a property on both.
#include "library/acn/acnlocalcomponentwithlocator.h"
#include "library/acn/acnremotecomponentdmp.h"
#include "library/network/datagramsocket.h"
#include "tests/library/acn/testdevice.h"

#include "tests/support/runloopuntil.h"

#include <gtest/gtest.h>
#include <wx/evtloop.h>
#include <wx/socket.h>
#include <wx/timer.h>

#include <chrono>
#include <functional>
#include <memory>

using namespace bxtest;

namespace
{

// Each simulated device answers a GET of this property with the text set for it below.
constexpr std::uint32_t TEXT_ADDRESS = 4;
// The test writes a length-prefixed text here on each device, and later has device 0 report an
// event for this address.
constexpr std::uint32_t SET_ADDRESS = 0x0110;

class Device : public bxAcnRemoteComponentDmp
{
public:
    explicit Device(const bxAcnComponentInfo& info) : bxAcnRemoteComponentDmp(&info, 1024) {}
    // Keeps only a reply for TEXT_ADDRESS, decoded as a string, and the address of each DMP_EVENT;
    // every other message is dropped.
    void OnDmpMessage(std::uint8_t vector, std::uint8_t, std::uint32_t address, std::uint32_t, std::uint32_t,
                      const std::uint8_t* data, std::uint16_t length) override
    {
        if (vector == DMP_GET_PROPERTY_REPLY && address == TEXT_ADDRESS)
            text = DmpDecodeString(data, length);
        if (vector == DMP_EVENT)
            eventAddresses.push_back(address);
    }
    wxString text;
    std::vector<std::uint32_t> eventAddresses;
};

// The program's side: every newly located device becomes a member.
class Endpoint : public bxAcnLocalComponentWithLocator
{
public:
    explicit Endpoint(wxEvtHandler* events)
        : bxAcnLocalComponentWithLocator(events, 6035, nullptr, TestDevice::INTERCOM_CLASS, "", "", 1024)
    {
        AddLocatorUuid(TestDevice::INTERCOM_CLASS);
    }
    // Members are removed in the body, before the devices vector frees them, so the component is
    // never left pointing at a destroyed Device while the base destructor runs.
    ~Endpoint() override
    {
        for (auto& d : devices)
            RemoveComponent(d.get());
    }
    // Counts every reply. A CID that is already known only updates that member's address, so
    // repeated replies create no duplicate member. A new CID gets a Device, which is tagged on the
    // event and added as a member.
    bool OnLocatorReply(bxAcnEvent& event) override
    {
        ++replies;
        for (auto& d : devices)
            if (d->GetInfo().IsCid(event.m_Info.m_Cid))
            {
                d->SetAddress(event.m_Info);
                return true;
            }
        devices.push_back(std::make_unique<Device>(event.m_Info));
        event.SetComponent(devices.back().get());
        AddComponent(devices.back().get());
        return true;
    }
    std::vector<std::unique_ptr<Device>> devices;
    int replies = 0;
};

} // namespace

TEST(AcnDmpNet, LocatesTwoDevicesJoinsBothAndReadsAndWrites)
{
    // Sockets are initialised before any socket object exists, and shut down only after the inner
    // scope has destroyed the runner and the endpoint.
    ASSERT_TRUE(wxSocketBase::Initialize());
    {
        TestDeviceRunner runner;
        const std::uint32_t hosts[] = {0x7F000002, 0x7F000003};
        const char* cids[] = {"11111111-2222-3333-4444-555555555555", "66666666-7777-8888-9999-AAAAAAAAAAAA"};
        for (int i = 0; i < 2; ++i)
        {
            TestDevice::DeviceConfig config;
            TestParseUuid(TestDevice::INTERCOM_CLASS, config.dcid);
            TestParseUuid(cids[i], config.sdt.cid);
            config.sdt.address = hosts[i];
            config.sdt.port = 5569;
            config.sdt.expirySeconds = 5;
            config.firstText = "Device " + std::to_string(i + 1);
            TestDevice& device = runner.Add(config);
            device.SetText(TEXT_ADDRESS, "Belt " + std::to_string(i + 1));
        }
        ASSERT_TRUE(runner.Open());
        runner.Start(90);

        wxEvtHandler events;
        int located = 0, connected = 0, messages = 0;
        // Each comparison adds 0 or 1, so the three counters tally events by code.
        events.Bind(bxEVT_ACN, [&](bxAcnEvent& e) {
            located += e.GetCode() == bxAcnEvent::COMPONENT_LOCATED;
            connected += e.GetCode() == bxAcnEvent::SESSION_CONNECTED;
            messages += e.GetCode() == bxAcnEvent::DMP_MESSAGE;
        });
        Endpoint endpoint(&events);
        ASSERT_TRUE(endpoint.GetSocket() && endpoint.GetSocket()->IsOk());
        ASSERT_TRUE(endpoint.SetInterface(0x7F000001));

        // True only once both devices are members and each has DMP open.
        auto open = [&] {
            if (endpoint.devices.size() != 2)
                return false;
            for (auto& d : endpoint.devices)
                if (!d->IsDmpOpen())
                    return false;
            return true;
        };
        ASSERT_TRUE(RunLoopUntil(open, 30000)) << "located " << endpoint.devices.size() << " devices";
        EXPECT_GE(located, 2);
        // A device may be reported located more than once, but each session must connect exactly
        // once.
        EXPECT_EQ(connected, 2);

        for (auto& d : endpoint.devices)
        {
            d->GetProperty(TEXT_ADDRESS);
            d->SetPropertyString(SET_ADDRESS, "Stage left", true);
        }
        // Waits both for the text replies at the endpoint and for a recorded SET on every device.
        auto answered = [&] {
            for (auto& d : endpoint.devices)
                if (d->text.empty())
                    return false;
            bool set = true;
            for (std::size_t i = 0; i < runner.Count(); ++i)
                runner.With(i, [&](TestDevice& device) { set = set && !device.sets.empty(); });
            return set;
        };
        ASSERT_TRUE(RunLoopUntil(answered, 20000));
        EXPECT_GE(messages, 2);

        // A device tells of a change on its own.
        runner.With(0, [](TestDevice& device) { device.SendEvent(SET_ADDRESS); });
        auto told = [&] {
            std::size_t n = 0;
            for (auto& d : endpoint.devices)
                n += d->eventAddresses.size();
            return n > 0;
        };
        ASSERT_TRUE(RunLoopUntil(told, 5000));
        // Runs the loop another 300 ms so that a second, unwanted event would arrive before the
        // count is taken.
        RunLoopUntil(nullptr, 300);
        std::vector<std::uint32_t> eventsSeen;
        for (auto& d : endpoint.devices)
            eventsSeen.insert(eventsSeen.end(), d->eventAddresses.begin(), d->eventAddresses.end());
        EXPECT_EQ(eventsSeen, std::vector<std::uint32_t>{SET_ADDRESS}) << "one event, from one device";
        // The devices are stopped here; only after this are their records read directly through
        // Device() instead of With().
        runner.Stop();

        std::vector<wxString> texts;
        for (auto& d : endpoint.devices)
            texts.push_back(d->text);
        // Devices may be located in either order, so the texts are sorted before they are
        // compared.
        std::sort(texts.begin(), texts.end());
        EXPECT_EQ(texts, (std::vector<wxString>{"Belt 1", "Belt 2"}));
        // The value starts with a big-endian length of 12, which counts its own two bytes plus the
        // ten bytes of the text.
        const Bytes expectSet = {0x00, 12, 'S', 't', 'a', 'g', 'e', ' ', 'l', 'e', 'f', 't'};
        for (std::size_t i = 0; i < runner.Count(); ++i)
        {
            const TestDevice& device = runner.Device(i);
            EXPECT_GE(device.searchesAnswered, 1);
            EXPECT_EQ(device.malformed, 0);
            EXPECT_EQ(device.dmpMalformed, 0);
            ASSERT_EQ(device.gets.size(), 1u) << "device " << i;
            EXPECT_EQ(device.gets[0].address, TEXT_ADDRESS);
            ASSERT_EQ(device.sets.size(), 1u) << "device " << i;
            EXPECT_EQ(device.sets[0].address, SET_ADDRESS);
            EXPECT_EQ(device.sets[0].value, expectSet);
            EXPECT_EQ(device.properties.at(SET_ADDRESS), expectSet);
        }
    }
    wxSocketBase::Shutdown();
}
