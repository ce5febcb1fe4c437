// Received DMP data as a member in session gets it, and the text decoder on
// the same bytes: every message handed on must lie within the input.
#include "library/acn/acnlocalcomponent.h"
#include "library/acn/acnremotecomponentdmp.h"
#include "library/network/datagramsink.h"

#include <wx/init.h>

#include <cstdint>
#include <vector>

namespace
{
using Bytes = std::vector<std::uint8_t>;

// Accepts every datagram and reports its full length as sent, so nothing the local component sends
// goes anywhere.
class NullSink : public bxDatagramSink
{
public:
    std::size_t SendDatagram(std::uint32_t, std::uint16_t, const std::uint8_t*, std::size_t length) override
    {
        return length;
    }
};

// The bounds of the current input, set before each run so that Member checks each message against
// this input rather than the previous one.
const std::uint8_t* g_Begin = nullptr;
const std::uint8_t* g_End = nullptr;

class Member : public bxAcnRemoteComponentDmp
{
public:
    explicit Member(const bxAcnComponentInfo* info) : bxAcnRemoteComponentDmp(info, 1024) {}
    void OnDmpMessage(std::uint8_t, std::uint8_t, std::uint32_t, std::uint32_t, std::uint32_t,
                      const std::uint8_t* data, std::uint16_t length) override
    {
        // Traps when a non-empty message starts before the input or ends past it; a zero-length
        // message is not checked, so its pointer goes unexamined.
        if (length && (data < g_Begin || data + length > g_End))
            __builtin_trap();
        // The volatile sum stops the reads from being optimized away, so a sanitizer still sees
        // each byte that is touched.
        volatile std::uint8_t sum = 0;
        for (std::uint16_t i = 0; i < length; ++i)
            sum = std::uint8_t(sum + data[i]);
        DmpDecodeString(data, length);
    }
};
} // namespace

extern "C" void BxFuzzSeeds(std::vector<Bytes>& seeds)
{
    seeds.push_back({0x70, 0x05, 0x01, 0x00, 0x04, 0x10, 0x03, 0xF0, 0x30, 0x05, 0x01, 0x22, 0x00});
    seeds.push_back({0x70, 0x07, 0x03, 0x01, 0x22, 0x00, 0x05, 0x30, 0x06, 0x41, 0x00, 0x04, 0x09});
    seeds.push_back({0x70, 0x08, 0x03, 0x10, 0x10, 0x02, 0x03, 0xAA, 0x40, 0x03, 0x04});
    seeds.push_back({0x70, 0x10, 0x03, 0x32, 0, 1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 2});
    seeds.push_back({0x70, 0x0C, 0x03, 0x00, 0x04, 0x00, 0x07, 'S', 't', 'a', 'g', 'e'});
    seeds.push_back({0x70, 0x07, 0x09, 0x03, 0x01, 0x02, 0x01});
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static NullSink sink;
    // Built once on the first call, with the toolkit initializer set up first and kept for the
    // whole program.
    static bxAcnLocalComponent* local = [] {
        static wxInitializer toolkit;
        return new bxAcnLocalComponent(nullptr, 6035, nullptr, nullptr, "", "", 500, &sink);
    }();
    static Member* member = [] {
        // The broadcast member is in session from the start; its events go
        // nowhere (no sink).
        auto* m = new Member(nullptr);
        local->SetBroadcastComponent(m);
        return m;
    }();
    g_Begin = data;
    g_End = data + size;
    // The whole input goes in as session data, and then straight to the text decoder, so that
    // decoder also gets bytes no message boundary has cut.
    member->HandleSessionData(2, data, size, 0);
    DmpDecodeString(data, size);
    return 0;
}
