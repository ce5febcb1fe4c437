// Feeds arbitrary replies into a device's link: a stream of messages, each
// an address, a vector and data of any length, while a download runs. The
// decoder must stay inside every reply and every buffer.

#include "common/orvaneobjects/orvanedevice.h"
#include "common/orvaneobjects/orvaneglobals.h"
#include "common/orvaneobjects/orvaneintercom.h"
#include "library/object/pool.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace
{
// Addresses the decoder treats specially, so that short inputs reach them.
const std::uint32_t INTERESTING[] = {0x0000, 0x0001, 0x0003, 0x0004, 0x0040, 0x00F0, 0x00F1, 0x00F9,
                                     0x2000, 0x2001, 0x200F, 0x2020, 0x2040, 0x2044, 0x2047, 0x2050,
                                     0x2058, 0x21FF, 0x2200, 0x2204, 0x2208, 0x29C4, 0x8001, 0x8002,
                                     0x8100, 0x8106, 0x817C, 0x8180};
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (!g_UserPool)
    {
        g_UserPool = new bxPool(oxMAX_USERS);
        g_GroupPool = new bxPool(oxMAX_GROUPS);
    }
    oxOrvaneDevice device(nullptr, nullptr);
    oxIntercomComponent& link = *device.GetComponent();
    link.StartDownload();
    std::size_t at = 0;
    while (at + 3 <= size)
    {
        const std::uint8_t pick = data[at];
        const std::uint8_t vector = (data[at + 1] & 1) ? 3 : (data[at + 1] & 2) ? 4 : 9;
        std::size_t length = data[at + 2];
        at += 3;
        if (length > size - at)
            length = size - at;
        const std::uint32_t address = pick < 2 * sizeof INTERESTING / sizeof INTERESTING[0]
                                          ? INTERESTING[pick % (sizeof INTERESTING / sizeof INTERESTING[0])]
                                          : 0x2000u + static_cast<std::uint32_t>(pick) * 37u;
        // A copy of exactly the reply's length, so any over-read shows.
        std::vector<std::uint8_t> reply(data + at, data + at + length);
        link.OnDmpMessage(vector, 0, address, 1, 1, reply.empty() ? nullptr : reply.data(),
                          static_cast<std::uint16_t>(reply.size()));
        at += length;
        if (pick == 0xFF)
            link.StartDownload();
    }
    return 0;
}

extern "C" void BxFuzzSeeds(std::vector<std::vector<std::uint8_t>>& seeds)
{
    // Slot count 1, channel count 40, a download header and a chunk.
    seeds.push_back({2, 1, 1, 1, 17, 1, 2, 1, 2, 0, 40, 7, 1, 8, 'O', 'r', 'V', 0, 64, 0, 0, 0, 7, 1, 4, 1, 2, 3, 4});
    seeds.push_back({5, 1, 4, 0, 10, 'A', 'B', 20, 1, 2, 1, 0, 21, 1, 2, 0xFF, 0xFE});
}
