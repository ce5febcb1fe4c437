// Locator replies as the component receives them: any block after the root
// header must be taken whole or dropped, never read past.
#include "library/acn/acnlocalcomponentwithlocator.h"
#include "library/network/datagramsink.h"

#include <wx/init.h>

#include <cstdint>
#include <vector>

namespace
{
using Bytes = std::vector<std::uint8_t>;

class NullSink : public bxDatagramSink
{
public:
    std::size_t SendDatagram(std::uint32_t, std::uint16_t, const std::uint8_t*, std::size_t length) override
    {
        return length;
    }
};

class Locator : public bxAcnLocalComponentWithLocator
{
public:
    explicit Locator(bxDatagramSink* sink)
        : bxAcnLocalComponentWithLocator(nullptr, 6035, nullptr, nullptr, "", "", 500, sink)
    {
        // Set in the constructor, before any reply is handled.
        SetLocatedLimit(64);
    }
    bool OnLocatorReply(bxAcnEvent& event) override
    {
        // Traps on any reply handed on with no addresses or more than bxACN_MAX_ADDRESSES;
        // returning true accepts every other reply.
        if (event.m_Info.m_AddressCount == 0 || event.m_Info.m_AddressCount > bxACN_MAX_ADDRESSES)
            __builtin_trap();
        return true;
    }
};

// Appends the low 16 bits of v, high byte first.
void Put16(Bytes& b, std::uint32_t v)
{
    b.push_back(std::uint8_t(v >> 8));
    b.push_back(std::uint8_t(v));
}
} // namespace

extern "C" void BxFuzzSeeds(std::vector<Bytes>& seeds)
{
    Bytes reply = {0x70, 0x14, 0x02, 0x01};
    // Sixteen bytes 0xA0 to 0xAF follow the four header bytes, so the first block starts at offset
    // 20.
    for (int i = 0; i < 16; ++i)
        reply.push_back(std::uint8_t(0xA0 + i));
    const Bytes address = {0x30, 0x0A, 0x02, 0x01, 0x15, 0xC1, 0xC0, 0xA8, 0x01, 0x14};
    reply.insert(reply.end(), address.begin(), address.end());
    const Bytes zero = {0x30, 0x0A, 0x02, 0x01, 0x15, 0xC1, 0, 0, 0, 0};
    reply.insert(reply.end(), zero.begin(), zero.end());
    Bytes text = {0x30, 0x00, 0x03};
    Put16(text, 6);
    text.insert(text.end(), {'v', '1', '.', '0'});
    // The second byte becomes the text block's total length: 3 + 2 + 4 = 9.
    text[1] = std::uint8_t(text.size());
    reply.insert(reply.end(), text.begin(), text.end());
    // The same block again with its third byte set to 4.
    text[2] = 4;
    reply.insert(reply.end(), text.begin(), text.end());
    seeds.push_back(reply);
    // Twenty header bytes plus the first ten-byte address block, so this seed ends just after that
    // block.
    seeds.push_back(Bytes(reply.begin(), reply.begin() + 30));
    seeds.push_back(address);
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static NullSink sink;
    static Locator* locator = [] {
        static wxInitializer toolkit;
        return new Locator(&sink);
    }();
    // The block after the root header; the sender CID from the input's head
    // so that many distinct components show up.
    std::uint8_t cid[16] = {};
    // Copies at most 16 leading bytes; a shorter input leaves the rest of the CID zero. These
    // bytes are still part of the data handed on.
    for (std::size_t i = 0; i < 16 && i < size; ++i)
        cid[i] = data[i];
    locator->HandleLocatorPdu(cid, data, size, 0x7F000002);
    return 0;
}
