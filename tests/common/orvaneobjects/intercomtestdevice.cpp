/*
 * Simulates an intercom device for tests, standing in for the peer on the other end of a session.
 * The constructor seeds a property map with an identity block, a block based at SLOT, 32 records
 * of 64 addresses each from 0x2200, and a block at 0x8000. Writing 0x00F8 selects a transfer mode.
 * While an upload runs, writes to 0x00F9 collect bytes, and ending the upload checks them with
 * CheckImage. While a download runs, reads of 0x00F9 return Served() in CHUNK-sized pieces. m_Mode
 * is the state that OnSet and OnGet share, so the order of commands decides what 0x00F9 does.
 */
#include "tests/common/orvaneobjects/intercomtestdevice.h"

#include <algorithm>

namespace bxtest
{

namespace
{
// Property values are big-endian, with the high byte first. B8 keeps only the low byte, and
// B16(0x1234) gives {0x12, 0x34}.
Bytes B8(std::uint32_t v)
{
    return {static_cast<std::uint8_t>(v)};
}
Bytes B16(std::uint32_t v)
{
    return {static_cast<std::uint8_t>(v >> 8), static_cast<std::uint8_t>(v)};
}
Bytes B32(std::uint32_t v)
{
    return {static_cast<std::uint8_t>(v >> 24), static_cast<std::uint8_t>(v >> 16), static_cast<std::uint8_t>(v >> 8),
            static_cast<std::uint8_t>(v)};
}
// Image header fields are little-endian, unlike property values. The caller must make sure that at
// + 3 is inside b.
std::uint32_t Le32(const Bytes& b, std::size_t at)
{
    return std::uint32_t(b[at]) | (std::uint32_t(b[at + 1]) << 8) | (std::uint32_t(b[at + 2]) << 16) |
           (std::uint32_t(b[at + 3]) << 24);
}
void PutLe32(Bytes& b, std::size_t at, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        b[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(v >> (8 * i));
}
// Folds any number of bytes big-endian, so {0x00, 0x03} gives 3 and an empty value gives 0. Bytes
// beyond the last four shift out of the result.
std::uint32_t Be(const Bytes& b)
{
    std::uint32_t v = 0;
    for (std::uint8_t x : b)
        v = (v << 8) | x;
    return v;
}

constexpr std::uint32_t SLOT = 0x2000;
} // namespace

IntercomTestDevice::IntercomTestDevice(const DeviceConfig& config, SendFunction send) : TestDevice(config, send)
{
    SetProperty(0x0000, B32(0x00010002));
    SetText(0x0001, "TestPack");
    SetProperty(0x0003, B8(1));
    SetText(0x0004, config.firstText);
    SetText(0x0040, "3.2.1");
    SetProperty(0x00F0, B32(0));
    SetText(0x00F1, "-");

    SetProperty(SLOT + 0x000, B16(0));
    SetText(SLOT + 0x001, "Slot 1");
    SetProperty(SLOT + 0x00E, B16(2000));
    for (std::uint32_t sub : {0x010u, 0x011u, 0x02Fu, 0x043u})
        SetProperty(SLOT + sub, B8(1));
    for (std::uint32_t sub : {0x020u, 0x021u, 0x022u, 0x02Du, 0x02Eu, 0x042u, 0x044u, 0x04Du, 0x051u, 0x059u,
                              0x1E1u, 0x1F1u})
        SetProperty(SLOT + sub, B8(200));
    SetProperty(SLOT + 0x040, B8(0));
    SetProperty(SLOT + 0x041, B16(2));
    for (std::uint32_t sub : {0x045u, 0x048u, 0x04Fu, 0x052u, 0x060u, 0x061u, 0x06Fu, 0x1E2u})
        SetProperty(SLOT + sub, B8(1));
    SetProperty(SLOT + 0x046, B8(70));
    SetProperty(SLOT + 0x053, B8(80));
    SetProperty(SLOT + 0x04E, B8(26));
    // Three 32-bit big-endian values, 140, 0 and 80, joined into one 12-byte property.
    Bytes range = B32(140);
    for (const Bytes& b : {B32(0), B32(80)})
        range.insert(range.end(), b.begin(), b.end());
    SetProperty(SLOT + 0x047, range);
    SetProperty(SLOT + 0x050, B16(251));
    SetProperty(SLOT + 0x058, B16(0));
    for (std::uint32_t sub : {0x1ECu, 0x1EFu, 0x1F0u})
        SetProperty(SLOT + sub, B16(0));
    SetProperty(SLOT + 0x1F2, B8(207));
    SetProperty(SLOT + 0x1FD, B8(231));
    SetProperty(SLOT + 0x1FE, B8(0));
    SetProperty(SLOT + 0x1FF, B16(32));

    // Record j starts 64 addresses after record j - 1, so record 1 starts at 0x2240 and record 31
    // at 0x27C0.
    for (std::uint32_t j = 0; j < 32; ++j)
    {
        const std::uint32_t base = 0x2200 + 64 * j;
        SetProperty(base + 0, B16(j < 4 ? j + 1 : 0)); // channels 1-4 talk to groups 1-4
        SetProperty(base + 1, B8(180));
        for (std::uint32_t f : {2u, 5u, 6u})
            SetProperty(base + f, B8(1));
        SetProperty(base + 3, B8(1));
        SetProperty(base + 4, B8(0));
        SetProperty(base + 7, B8(0));
        SetProperty(base + 8, B16(0));
    }
    SetProperty(0x8000, B8(0));
    SetProperty(0x8001, B8(2));
    SetProperty(0x8002, B8(1));
    // Writes 0x0100 to 0x8100 and 0x0101 to 0x8104.
    for (std::uint32_t k = 0; k < 2; ++k)
        SetProperty(0x8100 + 4 * k, B16(0x0100 + k));
    SetProperty(0x8102, B16(0x0201));
}

// Checks a 32-byte header, then returns the fields. Bytes 0 to 3 must be 'O', 'r', 'V', 0. The
// length at offset 4 must lie between 32 and the number of bytes that arrived. On a false return,
// length may already hold the value that was read.
bool IntercomTestDevice::CheckImage(const Bytes& image, std::uint32_t& length, std::uint32_t& stamp,
                                    std::string& name)
{
    if (image.size() < 32 || image[0] != 'O' || image[1] != 'r' || image[2] != 'V' || image[3] != 0)
        return false;
    length = Le32(image, 4);
    if (length < 32 || length > image.size())
        return false;
    std::uint32_t sum = 0;
    // The sum covers bytes [0, length) except the checksum field at 8..11. Any bytes after length
    // are ignored.
    for (std::size_t i = 0; i < length; ++i)
        if (i < 8 || i >= 12)
            sum += image[i];
    // Unsigned arithmetic wraps, so a valid image has stored field + sum == 0 modulo 2^32.
    if (static_cast<std::uint32_t>(0u - sum) != Le32(image, 8))
        return false;
    stamp = Le32(image, 12);
    name.clear();
    // The name runs from offset 32 to the first zero byte, but never past length.
    for (std::size_t i = 32; i < length && image[i] != 0; ++i)
        name.push_back(static_cast<char>(image[i]));
    return true;
}

// Byte 3 of the magic stays 0 from the initial fill. For name "A" and a 3-byte payload the image
// grows 32 → 34 → padded to 36 → 39 → padded to 40, so the length field is 40.
Bytes IntercomTestDevice::MakeImage(std::uint32_t stamp, const std::string& name, const Bytes& payload)
{
    Bytes image(32, 0);
    image[0] = 'O';
    image[1] = 'r';
    image[2] = 'V';
    image.insert(image.end(), name.begin(), name.end());
    image.push_back(0);
    while (image.size() % 4)
        image.push_back(0);
    image.insert(image.end(), payload.begin(), payload.end());
    while (image.size() % 4)
        image.push_back(0);
    // Length and stamp must be written before summing, because the checksum covers them.
    PutLe32(image, 4, static_cast<std::uint32_t>(image.size()));
    PutLe32(image, 12, stamp);
    std::uint32_t sum = 0;
    for (std::size_t i = 0; i < image.size(); ++i)
        if (i < 8 || i >= 12)
            sum += image[i];
    // Negating the sum makes CheckImage's comparison hold for this image.
    PutLe32(image, 8, 0u - sum);
    return image;
}

// Works on a copy, so storedImage is never altered. The fault is applied again on every call.
Bytes IntercomTestDevice::Served() const
{
    Bytes image = storedImage;
    switch (downloadFault)
    {
    case DOWNLOAD_BAD_MAGIC:
        if (!image.empty())
            image[1] = 'x';
        break;
    case DOWNLOAD_HUGE_LENGTH:
        if (image.size() >= 8)
            PutLe32(image, 4, 0x7FFFFFF0);
        break;
    case DOWNLOAD_ZERO_LENGTH:
        if (image.size() >= 8)
            PutLe32(image, 4, 0);
        break;
    default:
        break;
    }
    return image;
}

bool IntercomTestDevice::OnGet(std::uint32_t address, Bytes& value)
{
    if (address != 0x00F9)
        return TestDevice::OnGet(address, value);
    value.clear();
    // With no download running, a read succeeds with an empty chunk.
    if (m_Mode != 2)
        return true; // nothing to serve: an empty chunk
    // A stall makes the read fail from chunk stallAfterChunks on. With 0, even the first read
    // fails.
    if (stallAfterChunks >= 0 && m_ChunksServed >= stallAfterChunks)
        return false;
    const Bytes image = Served();
    std::size_t size = CHUNK;
    // Only the first chunk is shortened. Later chunks are CHUNK bytes long again.
    if (downloadFault == DOWNLOAD_SHORT_FIRST_CHUNK && m_DownloadAt == 0)
        size = 6;
    // For a 1100-byte image the chunks are 512, 512 and 76 bytes. With a short first chunk they
    // are 6, 512, 512 and 70.
    const std::size_t end = std::min(image.size(), m_DownloadAt + size);
    if (m_DownloadAt < end)
        value.assign(image.begin() + static_cast<std::ptrdiff_t>(m_DownloadAt),
                     image.begin() + static_cast<std::ptrdiff_t>(end));
    m_DownloadAt = end;
    ++m_ChunksServed;
    // After the last byte is served, the mode drops to idle, so further reads return empty chunks.
    if (m_DownloadAt >= image.size())
        m_Mode = 0;
    return true;
}

void IntercomTestDevice::EndUpload(bool reload)
{
    // The mode is reset before checking, so a rejected upload also ends reception.
    m_Mode = 0;
    std::uint32_t length = 0, stamp = 0;
    std::string name;
    if (!CheckImage(m_Upload, length, stamp, name))
    {
        ++uploadsRejected;
        return;
    }
    ++uploadsAccepted;
    reloads += reload;
    // Bytes beyond the declared length are dropped from the stored image.
    storedImage.assign(m_Upload.begin(), m_Upload.begin() + length);
    SetProperty(0x00F0, B32(stamp));
    SetText(0x00F1, name);
}

void IntercomTestDevice::OnSet(std::uint32_t address, const Bytes& value)
{
    switch (address)
    {
    case 0x00F8:
        // Command 2 starts an upload and discards earlier bytes. Commands 0 and 1 end an upload
        // only while one is running, and 1 also counts a reload. Command 3 restarts the download
        // from offset 0. Other values are ignored.
        switch (Be(value))
        {
        case 2:
            m_Mode = 1;
            m_Upload.clear();
            return;
        case 0:
        case 1:
            if (m_Mode == 1)
                EndUpload(Be(value) == 1);
            return;
        case 3:
            m_Mode = 2;
            m_DownloadAt = 0;
            m_ChunksServed = 0;
            return;
        default:
            return;
        }
    case 0x00F9:
        // Chunks written outside an upload are dropped.
        if (m_Mode == 1)
            m_Upload.insert(m_Upload.end(), value.begin(), value.end());
        return;
    case 0x0002:
        ++identifies;
        return;
    case SLOT + 0x103:
        ++textMessages;
        // The first two bytes of the value are skipped. A value shorter than two bytes leaves
        // lastText empty.
        lastText.assign(value.begin() + std::min<std::size_t>(2, value.size()), value.end());
        return;
    default:
        // Every other address is stored by the base device.
        TestDevice::OnSet(address, value);
        return;
    }
}

} // namespace bxtest
