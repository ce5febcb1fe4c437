#ifndef BX_TESTS_LIBRARY_ACN_SIMULATEDLAN_H
#define BX_TESTS_LIBRARY_ACN_SIMULATEDLAN_H

// Our component and simulated devices on one simulated network, on the
// manual clock in steps of a millisecond: every datagram arrives a
// millisecond after it was sent, each device drops what its seeded loss
// says, the component's 100 ms tick and its resend timer fire on time, and
// the devices tick on their own phases. A call into the component that held
// the thread (a pause moves the clock) delays what arrived meanwhile until
// it returns, as the event loop would.

#include "library/acn/acnlocalcomponent.h"
#include "library/network/datagramsink.h"
#include "library/network/sleeper.h"
#include "library/object/clock.h"
#include "tests/library/acn/acntestsupport.h"
#include "tests/library/acn/testdevice.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>
#include <queue>
#include <vector>

namespace bxtest
{

class SimulatedLan : public bxDatagramSink
{
public:
    static constexpr std::uint32_t GROUP = 0xEFFFFFFD;
    static constexpr std::uint32_t FIRST_DEVICE_ADDRESS = 0x0A000002; // 10.0.0.2
    static constexpr std::uint16_t DEVICE_PORT = 5568;
    static constexpr std::uint32_t OUR_ADDRESS = 0x0A000001;
    static constexpr std::uint16_t OUR_PORT = 40000;
    static constexpr unsigned LATENCY_MS = 1;
    // The devices' own timers run in steps this long.
    static constexpr unsigned DEVICE_TICK_MS = 10;

    struct Device
    {
        std::unique_ptr<TestDevice> device;
        std::unique_ptr<RecordingMember> member;
        std::uint32_t address = 0;
        std::int64_t nextTick = 0;
    };

    SimulatedLan() : m_UseClock(&clock), m_Pauses(clock)
    {
        local = std::make_unique<bxAcnLocalComponent>(nullptr, 6035, nullptr, TestDevice::INTERCOM_CLASS, "", "",
                                                      1024, this);
    }
    ~SimulatedLan() override
    {
        for (auto& d : devices)
            if (d.member)
                local->RemoveComponent(d.member.get());
        local.reset();
    }

    // A device of the intercom class with a CID of its own, as its own
    // member of our channel; it asks to open DMP once its session is up.
    Device& AddDevice(const std::function<void(TestDevice::DeviceConfig&)>& tweak = nullptr)
    {
        const std::size_t index = devices.size();
        TestDevice::DeviceConfig config;
        TestParseUuid(TestDevice::INTERCOM_CLASS, config.dcid);
        char cid[40];
        std::snprintf(cid, sizeof cid, "0E5A0000-0000-4000-8000-%012zX", index + 1);
        TestParseUuid(cid, config.sdt.cid);
        config.sdt.address = FIRST_DEVICE_ADDRESS + static_cast<std::uint32_t>(index);
        config.sdt.port = DEVICE_PORT;
        config.sdt.expirySeconds = 10;
        config.sdt.heartbeatMs = 1000;
        if (tweak)
            tweak(config);
        Device d;
        d.address = config.sdt.address;
        d.device = std::make_unique<TestDevice>(
            config, [this, from = d.address](std::uint32_t, std::uint16_t, const Bytes& bytes) {
                Schedule(-1, from, bytes);
            });
        bxAcnComponentInfo info;
        info.SetCid(cid);
        info.m_Addresses[0] = d.address;
        info.m_AddressCount = 1;
        info.m_Port = DEVICE_PORT;
        d.member = std::make_unique<RecordingMember>(info);
        d.member->connectOnUp = true;
        d.nextTick = clock.MonotonicMs() + 3 + static_cast<std::int64_t>(index * 7 % DEVICE_TICK_MS);
        devices.push_back(std::move(d));
        local->AddComponent(devices.back().member.get());
        return devices.back();
    }

    std::size_t SendDatagram(std::uint32_t address, std::uint16_t, const std::uint8_t* data,
                             std::size_t length) override
    {
        const Bytes bytes(data, data + length);
        if (address == GROUP && length >= 55 && (data[40] == 1 || data[40] == 2))
        {
            lastReliable = SentDatagram{address, 0, bytes}.U32At(47);
            lastOldest = SentDatagram{address, 0, bytes}.U32At(51);
        }
        if (onSend)
            onSend(address, bytes);
        for (std::size_t i = 0; i < devices.size(); ++i)
            if (address == GROUP || address == devices[i].address)
                Schedule(static_cast<int>(i), OUR_ADDRESS, bytes);
        return length;
    }

    // A datagram from a device's address that arrives after the latency
    // (the device's own loss does not apply).
    void Inject(std::size_t device, const Bytes& packet) { Schedule(-1, devices.at(device).address, packet); }

    // Runs ms milliseconds; each runs before the millisecond's work.
    void Run(std::int64_t ms, const std::function<void(std::int64_t)>& each = nullptr)
    {
        const std::int64_t end = clock.MonotonicMs() + ms;
        while (clock.MonotonicMs() < end)
        {
            const std::int64_t now = clock.MonotonicMs();
            DeliverDue(now);
            if (each)
                each(now);
            const std::int64_t before = clock.MonotonicMs();
            const auto wallBefore = std::chrono::steady_clock::now();
            if (now >= m_NextTick)
            {
                m_NextTick += 100;
                local->Tick(100);
            }
            else
                local->ServeResends();
            NoteWall(wallBefore);
            longestHeldMs = std::max(longestHeldMs, clock.MonotonicMs() - before);
            for (auto& d : devices)
                while (d.nextTick <= clock.MonotonicMs())
                {
                    d.nextTick += DEVICE_TICK_MS;
                    d.device->Tick(DEVICE_TICK_MS);
                }
            if (clock.MonotonicMs() == now)
                clock.Advance(1);
        }
    }

    // Runs until every device's DMP is open, at most limitMs.
    bool RunUntilAllConnected(std::int64_t limitMs)
    {
        for (std::int64_t t = 0; t < limitMs; t += 100)
        {
            if (std::all_of(devices.begin(), devices.end(), [](const Device& d) {
                    return d.member->GetStatus() == bxAcnRemoteComponentSdt::CONNECTED &&
                           d.device->connectAccepted;
                }))
                return true;
            Run(100);
        }
        return false;
    }

    bxManualClock clock;
    std::unique_ptr<bxAcnLocalComponent> local;
    std::vector<Device> devices;
    std::function<void(std::uint32_t, const Bytes&)> onSend;
    std::uint32_t lastReliable = 0; // of the last wrapper sent to the group
    std::uint32_t lastOldest = 0;
    std::int64_t longestHeldMs = 0; // the longest one call into the component held the thread
    // The same in real time (the work itself), microseconds.
    std::int64_t longestCallUs = 0;

private:
    // Pauses move the manual clock on instead of sleeping: a component that
    // pauses holds the simulated thread for that long.
    class ClockPauses : public bxSleeper
    {
    public:
        explicit ClockPauses(bxManualClock& clock) : m_Clock(clock), m_Previous(bxSetSleeper(this)) {}
        ~ClockPauses() override { bxSetSleeper(m_Previous); }
        void SleepMs(unsigned ms) override { m_Clock.Advance(ms); }

    private:
        bxManualClock& m_Clock;
        bxSleeper* m_Previous;
    };
    struct InFlight
    {
        std::int64_t due;
        std::uint64_t order;
        int to; // device index, -1: our component
        std::uint32_t from;
        std::shared_ptr<const Bytes> bytes;
        bool operator>(const InFlight& other) const
        {
            return due != other.due ? due > other.due : order > other.order;
        }
    };

    void NoteWall(std::chrono::steady_clock::time_point since)
    {
        const auto us =
            std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - since).count();
        longestCallUs = std::max<std::int64_t>(longestCallUs, us);
    }
    void Schedule(int to, std::uint32_t from, const Bytes& bytes)
    {
        m_InFlight.push({clock.MonotonicMs() + LATENCY_MS, m_Order++, to, from, std::make_shared<Bytes>(bytes)});
    }
    void DeliverDue(std::int64_t now)
    {
        while (!m_InFlight.empty() && m_InFlight.top().due <= now)
        {
            const InFlight d = m_InFlight.top();
            m_InFlight.pop();
            if (d.to < 0)
            {
                const auto wallBefore = std::chrono::steady_clock::now();
                local->ReceiveDatagram(d.bytes->data(), d.bytes->size(), d.from, DEVICE_PORT);
                NoteWall(wallBefore);
            }
            else
                devices[static_cast<std::size_t>(d.to)].device->Receive(d.bytes->data(), d.bytes->size(), d.from,
                                                                         OUR_PORT);
        }
    }

    ScopedClock m_UseClock;
    ClockPauses m_Pauses;
    std::priority_queue<InFlight, std::vector<InFlight>, std::greater<InFlight>> m_InFlight;
    std::uint64_t m_Order = 0;
    std::int64_t m_NextTick = 0;
};

} // namespace bxtest

#endif
