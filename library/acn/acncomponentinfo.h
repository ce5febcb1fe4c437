#ifndef BX_LIBRARY_ACN_ACNCOMPONENTINFO_H
#define BX_LIBRARY_ACN_ACNCOMPONENTINFO_H

#include <wx/string.h>

#include <cstdint>
#include <string>

constexpr int bxACN_MAX_ADDRESSES = 10;
constexpr std::size_t bxACN_UUID_SIZE = 16;

// What is known of one ACN component, ours or a remote one. Our own addresses
// are kept in network byte order, a remote component's (from its locator
// reply) in host byte order; only the latter address packets.
struct bxAcnComponentInfo
{
    bxAcnComponentInfo() { Clear(); }

    void Clear();
    bool IsCid(const std::uint8_t* cid) const;
    bool SetCid(const wxString& text);
    bool SetDcid(const wxString& text);
    bool LoadInterfaces(std::uint16_t port);
    // Whether the address (host byte order) is one of the slots in use.
    bool HasAddress(std::uint32_t address) const;

    std::string m_Name;
    std::uint8_t m_Cid[bxACN_UUID_SIZE];
    std::uint8_t m_Dcid[bxACN_UUID_SIZE];
    std::uint32_t m_Addresses[bxACN_MAX_ADDRESSES];
    std::uint16_t m_AddressCount;
    std::uint16_t m_Port;
    wxString m_FirstText;
    wxString m_SecondText;
};

namespace bxAcn
{
// The local IPv4 addresses (network byte order), 127.0.0.1 left out.
int GetInterfaces(std::uint32_t addresses[], int max);
}

// UUID text ("8D60532E-3B9B-4D97-B8DE-7D968230C5BB") to its 16 bytes in text
// order. Either case is taken; a character that is no hex digit counts as 0;
// the four separators may be any character. Text that is not 36 characters
// long is refused (false, out zeroed).
bool ParseUuid(const wxString& text, std::uint8_t* out);

// A 32-bit IPv4 address in host byte order as dotted text.
wxString FormatIPv4(std::uint32_t address);

#endif
