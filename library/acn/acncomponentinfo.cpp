/*
 * Keeps what is known of one ACN component: a name, a CID and DCID parsed from UUID text, up to
 * bxACN_MAX_ADDRESSES interface addresses with a port, and two texts. Clear resets every field,
 * LoadInterfaces fills the address slots from the network layer, and HasAddress searches only the
 * slots counted as in use. ParseUuid turns UUID text into 16 bytes, and FormatIPv4 turns a
 * host-order address into dotted text.
 */
#include "library/acn/acncomponentinfo.h"

#include "library/network/netinterfaces.h"

#include <cstring>

void bxAcnComponentInfo::Clear()
{
    m_Name.clear();
    std::memset(m_Cid, 0, sizeof m_Cid);
    std::memset(m_Dcid, 0, sizeof m_Dcid);
    std::memset(m_Addresses, 0, sizeof m_Addresses);
    m_AddressCount = 0;
    m_Port = 0;
    m_FirstText.clear();
    m_SecondText.clear();
}

bool bxAcnComponentInfo::IsCid(const std::uint8_t* cid) const
{
    // A null CID never matches; otherwise all 16 bytes must be equal.
    return cid && std::memcmp(m_Cid, cid, bxACN_UUID_SIZE) == 0;
}

bool bxAcnComponentInfo::SetCid(const wxString& text)
{
    return ParseUuid(text, m_Cid);
}

bool bxAcnComponentInfo::SetDcid(const wxString& text)
{
    return ParseUuid(text, m_Dcid);
}

bool bxAcnComponentInfo::LoadInterfaces(std::uint16_t port)
{
    // The port is stored whether or not any interface is found; false means none was reported.
    const int count = bxAcn::GetInterfaces(m_Addresses, bxACN_MAX_ADDRESSES);
    m_AddressCount = static_cast<std::uint16_t>(count);
    m_Port = port;
    return count > 0;
}

bool bxAcnComponentInfo::HasAddress(std::uint32_t address) const
{
    // The count is clamped to the array size, so a count above the slot count never reads past
    // m_Addresses.
    const int count = m_AddressCount < bxACN_MAX_ADDRESSES ? m_AddressCount : bxACN_MAX_ADDRESSES;
    for (int i = 0; i < count; ++i)
        if (m_Addresses[i] == address)
            return true;
    return false;
}

int bxAcn::GetInterfaces(std::uint32_t addresses[], int max)
{
    return bxNetGetInterfaces(addresses, max);
}

namespace
{
// Compares code points, so any character outside the three ASCII hex ranges, non-ASCII digits
// included, gives 0.
int HexValue(wxUniChar c)
{
    if (c >= '0' && c <= '9')
        return static_cast<int>(c.GetValue() - '0');
    if (c >= 'a' && c <= 'f')
        return static_cast<int>(c.GetValue() - 'a' + 10);
    if (c >= 'A' && c <= 'F')
        return static_cast<int>(c.GetValue() - 'A' + 10);
    return 0;
}
}

bool ParseUuid(const wxString& text, std::uint8_t* out)
{
    if (!out)
        return false;
    // Zeroed before the length check, so refused text leaves 16 zero bytes.
    std::memset(out, 0, bxACN_UUID_SIZE);
    constexpr std::size_t textLength = 36;
    if (text.length() != textLength)
        return false;
    std::size_t digit = 0;
    // Positions 8, 13, 18 and 23 are skipped whatever they hold. The other 32 characters fill the
    // 16 bytes, an even digit giving the high nibble and an odd digit the low one: "8D..." gives
    // out[0] = 0x8 << 4 | 0xD = 0x8D.
    for (std::size_t i = 0; i < textLength; ++i)
    {
        if (i == 8 || i == 13 || i == 18 || i == 23)
            continue;
        const int value = HexValue(text[i]);
        if (digit % 2 == 0)
            out[digit / 2] = static_cast<std::uint8_t>(value << 4);
        else
            out[digit / 2] |= static_cast<std::uint8_t>(value);
        ++digit;
    }
    return true;
}

wxString FormatIPv4(std::uint32_t address)
{
    return wxString::Format("%d.%d.%d.%d", static_cast<int>((address >> 24) & 0xFF),
                            static_cast<int>((address >> 16) & 0xFF), static_cast<int>((address >> 8) & 0xFF),
                            static_cast<int>(address & 0xFF));
}
