#ifndef OX_TESTS_COMMON_ORVANEOBJECTS_DEVICETESTING_H
#define OX_TESTS_COMMON_ORVANEOBJECTS_DEVICETESTING_H

// Drives a device's link without a network: replies go straight into the
// member's decoder, and every message the link queues is recorded.

#include "common/orvaneobjects/orvanedevice.h"
#include "common/orvaneobjects/orvaneintercom.h"
#include "library/acn/acncomponentinfo.h"

#include <cstdint>
#include <string>
#include <vector>

namespace bxtest
{

using Bytes = std::vector<std::uint8_t>;

inline Bytes U8(std::uint32_t v)
{
    return {static_cast<std::uint8_t>(v)};
}
inline Bytes U16(std::uint32_t v)
{
    return {static_cast<std::uint8_t>(v >> 8), static_cast<std::uint8_t>(v)};
}
inline Bytes U32(std::uint32_t v)
{
    return {static_cast<std::uint8_t>(v >> 24), static_cast<std::uint8_t>(v >> 16), static_cast<std::uint8_t>(v >> 8),
            static_cast<std::uint8_t>(v)};
}
// The DMP text form: a length that counts itself, then the bytes.
inline Bytes Text(const std::string& s)
{
    Bytes out = U16(static_cast<std::uint32_t>(s.size() + 2));
    out.insert(out.end(), s.begin(), s.end());
    return out;
}

inline bxAcnComponentInfo InfoAt(std::uint32_t hostAddress)
{
    bxAcnComponentInfo info;
    info.m_AddressCount = 1;
    info.m_Addresses[0] = hostAddress;
    info.m_Port = 5568;
    return info;
}

// A device whose link's messages are recorded.
class LinkedDevice
{
public:
    explicit LinkedDevice(std::uint32_t hostAddress = 0x7F000002)
    {
        const bxAcnComponentInfo info = InfoAt(hostAddress);
        device = new oxOrvaneDevice(nullptr, &info);
        device->GetComponent()->SetRequestTap([this](const oxDmpRequest& r) { sent.push_back(r); });
    }
    ~LinkedDevice() { delete device; }
    LinkedDevice(const LinkedDevice&) = delete;
    LinkedDevice& operator=(const LinkedDevice&) = delete;

    oxIntercomComponent& Link() { return *device->GetComponent(); }
    void Reply(std::uint32_t address, const Bytes& data, std::uint8_t vector = 3)
    {
        Link().OnDmpMessage(vector, 0, address, 1, 1, data.empty() ? nullptr : data.data(),
                            static_cast<std::uint16_t>(data.size()));
    }
    // The addresses of the recorded messages of one vector (1 get, 2 set).
    std::vector<std::uint32_t> Addresses(std::uint8_t vector) const
    {
        std::vector<std::uint32_t> out;
        for (const auto& r : sent)
            if (r.vector == vector)
                out.push_back(r.address);
        return out;
    }
    std::vector<oxDmpRequest> Sets() const
    {
        std::vector<oxDmpRequest> out;
        for (const auto& r : sent)
            if (r.vector == 2)
                out.push_back(r);
        return out;
    }
    // A device that reported one user slot with 32 channels.
    void ReportOneSlot()
    {
        Reply(DMP_ADDR_USER_SLOT_COUNT, U8(1));
        Reply(0x2000 + DMP_SLOT_CHANNEL_COUNT, U16(32));
    }

    oxOrvaneDevice* device;
    std::vector<oxDmpRequest> sent;
};

} // namespace bxtest

#endif
