// The whole device link over real sockets on loopback, in a private network
// namespace: the program's connection finds two simulated devices, leads a
// session with each, mirrors their properties, and moves configuration
// images to and from them.

#include "common/orvaneobjects/orvaneaudiosetting.h"
#include "common/orvaneobjects/orvanebinary.h"
#include "common/orvaneobjects/orvanecolorsetting.h"
#include "common/orvaneobjects/orvanedevice.h"
#include "common/orvaneobjects/orvaneintercom.h"
#include "common/orvaneobjects/orvanesecuritysetting.h"
#include "common/orvaneobjects/orvaneuser.h"
#include "library/acn/acnevent.h"
#include "library/acn/acnsdtoutboundchannel.h"
#include "library/network/datagramsocket.h"
#include "library/object/pool.h"
#include "tests/common/orvaneobjects/globalpools.h"
#include "tests/common/orvaneobjects/imagefixture.h"
#include "tests/common/orvaneobjects/intercomtestdevice.h"
#include "tests/support/scriptedprompt.h"

#include "tests/support/runloopuntil.h"

#include <gtest/gtest.h>
#include <wx/evtloop.h>
#include <wx/socket.h>
#include <wx/timer.h>

#include <chrono>
#include <cstring>
#include <cstdio>
#include <functional>

using namespace bxtest;

namespace
{

// What the main frame does with the connection's events: a located device
// of the intercom class that is not yet a member becomes a device object
// and a session member; session changes set its status. It also keeps every
// configuration a device hands over.
class FrameStandIn : public wxEvtHandler
{
public:
    FrameStandIn() { Bind(bxEVT_ACN, &FrameStandIn::OnAcn, this); }

    bool ProcessEvent(wxEvent& event) override
    {
        if (event.GetEventType() == oxEVT_CONFIG_RECEIVED)
        {
            auto& command = static_cast<wxCommandEvent&>(event);
            const auto* config = static_cast<const oxReceivedConfig*>(command.GetClientData());
            received.emplace_back(config->data, config->data + config->size);
            return true;
        }
        return wxEvtHandler::ProcessEvent(event);
    }

    void OnAcn(bxAcnEvent& e)
    {
        switch (e.GetCode())
        {
        case bxAcnEvent::COMPONENT_LOCATED:
        {
            auto* located = dynamic_cast<oxIntercomComponent*>(e.GetComponent());
            std::uint8_t dcid[16];
            ParseUuid(oxIntercomConnection::DEVICE_DCID, dcid);
            if (!located || std::memcmp(located->GetInfo().m_Dcid, dcid, 16) != 0 ||
                connection->HasComponent(located->GetInfo().m_Cid))
                return;
            auto* device = new oxOrvaneDevice(nullptr, &located->GetInfo());
            connection->AddComponent(device->GetComponent());
            device->AddEventHandler(this);
            g_DevicePool->Add(device);
            return;
        }
        case bxAcnEvent::SESSION_CONNECTED:
        case bxAcnEvent::SESSION_DISCONNECTED:
        case bxAcnEvent::SESSION_LOST:
            if (oxOrvaneDevice* device = Find(e.GetComponent()))
                device->SetStatus(e.GetCode() == bxAcnEvent::SESSION_CONNECTED ? 1
                                  : e.GetCode() == bxAcnEvent::SESSION_LOST    ? 2
                                                                               : 0);
            return;
        default:
            return;
        }
    }

    static oxOrvaneDevice* Find(bxAcnRemoteComponentSdt* component)
    {
        for (bxObjectWithProperties* object : *g_DevicePool->GetList())
        {
            auto* device = dynamic_cast<oxOrvaneDevice*>(object);
            if (device && device->GetComponent() == component)
                return device;
        }
        return nullptr;
    }
    // The device object of the simulated device at that address.
    static oxOrvaneDevice* At(const wxString& ip)
    {
        for (bxObjectWithProperties* object : *g_DevicePool->GetList())
        {
            auto* device = dynamic_cast<oxOrvaneDevice*>(object);
            if (device && device->m_IPAddress.GetValue() == ip)
                return device;
        }
        return nullptr;
    }

    oxIntercomConnection* connection = nullptr;
    std::vector<Bytes> received;
};

Bytes Payload(std::size_t n, unsigned seed)
{
    Bytes b(n);
    for (std::size_t i = 0; i < n; ++i)
        b[i] = static_cast<std::uint8_t>((i * 31 + seed) ^ (i >> 7));
    return b;
}

// A configuration in the pools: presets, groups and users with channels.
void BuildConfiguration()
{
    for (auto make : {&oxOrvaneAudioSetting::CreateStandardSettings, &oxOrvaneSecuritySetting::CreateStandardSettings,
                      &oxOrvaneColorSetting::CreateStandardSettings})
    {
        bxObjectWithPropertiesPool created;
        make(created);
        bxPool* pool = make == &oxOrvaneAudioSetting::CreateStandardSettings      ? g_AudioSettingPool
                       : make == &oxOrvaneSecuritySetting::CreateStandardSettings ? g_SecuritySettingPool
                                                                                  : g_ColorSettingPool;
        for (bxObjectWithProperties* o : created)
            pool->Add(o);
    }
    for (unsigned g = 1; g <= 6; ++g)
        oxtest::AddGroup(g, wxString::Format("Group %u", g));
    for (unsigned u = 5; u <= 60; ++u)
        oxtest::AddUser(u, wxString::Format("User %u", u), {int(u % 6) + 1, 2, 3});
}

Bytes Encode(std::uint32_t stamp)
{
    oxOrvaneBinary encoder("/shows/E2E Show.ovx", stamp);
    const std::uint8_t* image = encoder.Encode();
    EXPECT_NE(image, nullptr) << encoder.GetError();
    return image ? Bytes(image, image + encoder.GetLength()) : Bytes();
}

// The connection, counting its ticks: uploads are paced one chunk a tick,
// and a busy machine delays the timer, not the count.
class TickCountingConnection : public oxIntercomConnection
{
public:
    using oxIntercomConnection::oxIntercomConnection;
    void OnTick(unsigned ms) override
    {
        ++ticks;
        oxIntercomConnection::OnTick(ms);
    }
    unsigned ticks = 0;
};

bool Reported(const oxOrvaneDevice* d)
{
    return d && d->GetStatus() == 1 && d->m_Type.GetValue() == "TestPack" && d->GetUserCount() == 1 &&
           d->m_GpioInputs.GetValue() == 2 && oxGetChannel(d->GetChannels(), 3)->m_ID == 4 &&
           d->m_Gain.GetMaximum() == 80 && d->m_Outputs[0].GetPackedValue() == 0x0201;
}

} // namespace

TEST(DevicesEndToEnd, FindMirrorUploadDownloadAndRejoin)
{
    ASSERT_TRUE(wxSocketBase::Initialize());
    {
        ScopedGlobalPools pools;
        TestDeviceRunner runner;
        const std::uint32_t hosts[] = {0x7F000002, 0x7F000003};
        const char* cids[] = {"21111111-2222-3333-4444-555555555555", "76666666-7777-8888-9999-AAAAAAAAAAAA"};
        for (int i = 0; i < 2; ++i)
        {
            TestDevice::DeviceConfig config;
            TestParseUuid(TestDevice::INTERCOM_CLASS, config.dcid);
            TestParseUuid(cids[i], config.sdt.cid);
            config.sdt.address = hosts[i];
            config.sdt.port = 5569;
            config.sdt.expirySeconds = 2;
            config.firstText = "Pack " + std::to_string(i + 1);
            runner.Add(config, [](const TestDevice::DeviceConfig& c, TestDevice::SendFunction send) {
                return std::make_unique<IntercomTestDevice>(c, std::move(send));
            });
        }
        // The first device runs user 5 of the configuration in its slot.
        oxtest::ScopedGenericSetting generic;
        ScriptedPrompt prompt;
        BuildConfiguration();
        runner.Device(0).SetProperty(0x2000, {0x01, 0x05});
        auto* user = dynamic_cast<oxOrvaneUser*>(g_UserPool->GetList()->at(0));
        ASSERT_EQ(user->GetID(), 5u);
        const std::uint32_t stamp = 0x4E6B1234;
        const Bytes config = Encode(stamp);
        ASSERT_GT(config.size(), 1024u);
        ASSERT_TRUE(runner.Open());
        runner.Start(200);
        auto sim = [&](std::size_t i) -> IntercomTestDevice& {
            return static_cast<IntercomTestDevice&>(runner.Device(i));
        };

        FrameStandIn frame;
        TickCountingConnection connection(&frame, 6035, "0A1B2C3D-4E5F-4061-8273-94A5B6C7D8E9");
        frame.connection = &connection;
        // The devices' members leave the session before the connection goes.
        struct ClearDevices
        {
            ~ClearDevices() { g_DevicePool->Clear(false, true); }
        } clearDevices;
        ASSERT_TRUE(connection.GetSocket() && connection.GetSocket()->IsOk());
        ASSERT_TRUE(connection.SetInterface(0x7F000001));

        // Both found, connected and mirrored.
        ASSERT_TRUE(RunLoopUntil([&] { return Reported(frame.At("127.0.0.2")) && Reported(frame.At("127.0.0.3")); },
                                 40000))
            << g_DevicePool->GetCount() << " devices";
        oxOrvaneDevice* first = frame.At("127.0.0.2");
        oxOrvaneDevice* second = frame.At("127.0.0.3");
        EXPECT_EQ(first->m_DeviceName.GetValue(), "Pack 1");
        EXPECT_EQ(second->m_DeviceName.GetValue(), "Pack 2");
        EXPECT_EQ(first->m_Firmware.GetValue(), "3.2.1");
        EXPECT_EQ(first->m_ChannelActiveTime.GetValue(), 2000);
        EXPECT_FALSE(first->m_LineIn.HasFlag(bxPROPERTY_HIDDEN));
        EXPECT_EQ(connection.GetLocatedComponents().size(), 2u);
        ASSERT_EQ(user->GetDeviceList()->GetCount(), 1u);
        EXPECT_EQ(static_cast<oxOrvaneDeviceWithIndex*>(user->GetDeviceList()->GetList()->at(0))->m_Device, first);
        EXPECT_EQ(user->GetStatus(), oxOrvaneUser::CONNECTED);
        EXPECT_EQ(first->m_User.GetUser(0), 256 + 5);

        oxIntercomComponent* all = connection.GetBroadcast();
        ASSERT_NE(all, nullptr);
        auto holdEverywhere = [&](const Bytes& image) {
            return [&runner, &sim, image] {
                bool ok = true;
                for (std::size_t i = 0; i < 2; ++i)
                    runner.With(i, [&](TestDevice&) { ok = ok && sim(i).storedImage == image; });
                return ok;
            };
        };

        // The configuration from the pools to all devices at once; each
        // device checks the image by its own reading.
        ASSERT_TRUE(all->StartUpload(config.data(), static_cast<std::uint32_t>(config.size()), true));
        ASSERT_TRUE(RunLoopUntil(holdEverywhere(config), 30000));
        ASSERT_TRUE(RunLoopUntil(
            [&] {
                return first->GetReportedConfigName() == "E2E Show" &&
                       second->GetReportedConfigName() == "E2E Show";
            },
            15000));
        EXPECT_EQ(first->GetReportedTimeStamp(), stamp);
        for (std::size_t i = 0; i < 2; ++i)
            runner.With(i, [&](TestDevice&) {
                EXPECT_EQ(sim(i).uploadsAccepted, 1) << i;
                EXPECT_EQ(sim(i).reloads, 1) << i;
            });

        // A 100 kB image, timed in the connection's ticks.
        const Bytes big = IntercomTestDevice::MakeImage(0x4E6B2000, "Big", Payload(100000, 1));
        const auto start = std::chrono::steady_clock::now();
        const unsigned ticksBefore = connection.ticks;
        ASSERT_TRUE(all->StartUpload(big.data(), static_cast<std::uint32_t>(big.size()), false));
        ASSERT_TRUE(RunLoopUntil([&] { return all->GetTransferMode() == oxIntercomComponent::TRANSFER_IDLE; },
                                 60000));
        const unsigned ticks = connection.ticks - ticksBefore;
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        const unsigned bound = static_cast<unsigned>((big.size() + 511) / 512) + 10;
        std::printf("Upload of %zu bytes took %u ticks, %.2f s (bound %u ticks)\n", big.size(), ticks, seconds,
                    bound);
        // One chunk per tick is pinned exactly by the unit test; here the
        // devices' answers may lag a little when the machine is busy.
        EXPECT_LE(ticks, bound * 5 / 4);
        EXPECT_TRUE(RunLoopUntil(holdEverywhere(big), 15000));

        // The configuration again, with 5% of the datagrams lost both ways.
        for (std::size_t i = 0; i < 2; ++i)
            runner.With(i, [&](TestDevice& d) { d.SetDrops(0.05, 7 + static_cast<unsigned>(i)); });
        // The loss is under way on both devices before the upload starts: a
        // short upload on a busy machine may otherwise see no datagram lost.
        const auto bothDropping = [&] {
            bool ok = true;
            for (std::size_t i = 0; i < 2; ++i)
                runner.With(i, [&](TestDevice& d) { ok = ok && d.dropped > 0; });
            return ok;
        };
        ASSERT_TRUE(RunLoopUntil(bothDropping, 30000));
        ASSERT_TRUE(all->StartUpload(config.data(), static_cast<std::uint32_t>(config.size()), false));
        EXPECT_TRUE(RunLoopUntil(holdEverywhere(config), 60000));
        for (std::size_t i = 0; i < 2; ++i)
            runner.With(i, [&](TestDevice& d) {
                d.StopDrops();
                EXPECT_EQ(sim(i).uploadsRejected, 0) << i;
                EXPECT_GT(d.dropped, 0) << i;
            });

        // A device that goes silent is lost, and rejoins when it answers again.
        runner.With(0, [](TestDevice& d) { d.SetDrops(1.0, 3); });
        EXPECT_TRUE(RunLoopUntil([&] { return first->GetStatus() == 2; }, 20000));
        EXPECT_EQ(second->GetStatus(), 1);
        EXPECT_EQ(user->GetStatus(), oxOrvaneUser::LOST);
        runner.With(0, [](TestDevice& d) { d.StopDrops(); });
        EXPECT_TRUE(RunLoopUntil([&] { return first->GetStatus() == 1 && user->GetStatus() == oxOrvaneUser::CONNECTED; },
                                 30000));

        // Back from one device into empty pools: the same configuration,
        // which encodes to the same image again.
        first->GetComponent()->StartDownload();
        ASSERT_TRUE(RunLoopUntil([&] { return !frame.received.empty(); }, 60000));
        ASSERT_EQ(frame.received.size(), 1u);
        EXPECT_EQ(frame.received[0], config);
        for (bxPool* pool : {g_UserPool, g_GroupPool, g_AudioSettingPool, g_SecuritySettingPool, g_ColorSettingPool,
                             g_UISettingPool})
            pool->Clear(false, true);
        user = nullptr;
        oxOrvaneBinary decoder;
        ASSERT_TRUE(decoder.Decode(frame.received[0].data(), frame.received[0].size(), nullptr, nullptr))
            << decoder.GetError();
        EXPECT_EQ(g_UserPool->GetCount(), 56u);
        EXPECT_EQ(g_GroupPool->GetCount(), 6u);
        EXPECT_EQ(Encode(stamp), config);

        // A damaged download from the other ends as failed and hands nothing
        // over: the pools stay as they are.
        const std::string decoded = oxtest::DescribeConfiguration();
        runner.With(1, [&](TestDevice&) { sim(1).downloadFault = IntercomTestDevice::DOWNLOAD_BAD_MAGIC; });
        second->GetComponent()->StartDownload();
        EXPECT_TRUE(RunLoopUntil(
            [&] { return second->GetComponent()->GetTransferResult() == oxIntercomComponent::RESULT_FAILED; }, 10000));
        EXPECT_EQ(frame.received.size(), 1u);
        EXPECT_EQ(oxtest::DescribeConfiguration(), decoded);

        runner.Stop();
        for (std::size_t i = 0; i < 2; ++i)
        {
            EXPECT_EQ(runner.Device(i).dmpMalformed, 0) << i;
            EXPECT_EQ(runner.Device(i).malformed, 0) << i;
        }
    }
    wxSocketBase::Shutdown();
}
