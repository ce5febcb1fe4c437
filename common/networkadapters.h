#ifndef OX_COMMON_NETWORKADAPTERS_H
#define OX_COMMON_NETWORKADAPTERS_H

#include <wx/string.h>

#include <cstdint>
#include <vector>

// One network adapter as the system reports it: a description and its first
// IPv4 address with that address's mask, both in host byte order.
struct oxNetworkAdapter
{
    wxString description;
    std::uint32_t address = 0;
    std::uint32_t mask = 0;
};

// Where the adapter list comes from; tests install their own.
class oxAdapterSource
{
public:
    virtual ~oxAdapterSource() = default;
    // At most max adapters, in the system's order.
    virtual std::vector<oxNetworkAdapter> GetAdapters(int max) = 0;
};

// The machine's interfaces that carry an IPv4 address, each with its first
// address and mask, named by the interface name.
class oxSystemAdapterSource : public oxAdapterSource
{
public:
    std::vector<oxNetworkAdapter> GetAdapters(int max) override;
};

oxAdapterSource& oxGetAdapterSource();
// Installs a source (null restores the system's); returns the previous one.
// The caller keeps ownership.
oxAdapterSource* oxSetAdapterSource(oxAdapterSource* source);

// An adapter the operator may choose, with the texts the dialog shows.
struct oxListedAdapter
{
    wxString description;
    wxString label;
    std::uint32_t address = 0;
    std::uint32_t mask = 0;
    wxString broadcast;
};

// The adapters that can carry the program's traffic: loop-back (first part
// 127) and multicast or reserved addresses (first part 224 and up) are left
// out. The label reads "<description> (IP: a.b.c.d, Broadcast Addr.: e.f.g.h)".
std::vector<oxListedAdapter> oxListUsableAdapters(const std::vector<oxNetworkAdapter>& adapters);

// Dotted text of a host-order address.
wxString oxFormatIPv4(std::uint32_t address);

#endif
