/*
 * Lists the machine's IPv4 interfaces through getifaddrs, holds the adapter source that the rest
 * of the program asks, and turns any adapter list into the entries a dialog offers. The source
 * pointer starts at a file-level system source and falls back to it whenever null is installed.
 * oxListUsableAdapters works only on the list it is given, so it filters the system's or an
 * installed source's output alike.
 */
#include "common/networkadapters.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <algorithm>

namespace
{
oxSystemAdapterSource g_SystemAdapters;
oxAdapterSource* g_AdapterSource = &g_SystemAdapters;
}

// A max of zero or less returns an empty list without asking the system; a failing getifaddrs also
// gives an empty list.
std::vector<oxNetworkAdapter> oxSystemAdapterSource::GetAdapters(int max)
{
    std::vector<oxNetworkAdapter> result;
    if (max <= 0)
        return result;
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0)
        return result;
    for (ifaddrs* entry = list; entry; entry = entry->ifa_next)
    {
        // Entries without an address, of a family other than AF_INET (IPv6 or link-layer ones), or
        // without a name are skipped.
        if (!entry->ifa_addr || entry->ifa_addr->sa_family != AF_INET || !entry->ifa_name)
            continue;
        const wxString name = wxString::FromUTF8(entry->ifa_name);
        // Only the first address of an interface counts.
        if (std::any_of(result.begin(), result.end(),
                        [&name](const oxNetworkAdapter& a) { return a.description == name; }))
            continue;
        // The limit is checked after the duplicate test, so a further address of an already listed
        // interface never ends the loop; the first new name past the limit does.
        if (static_cast<int>(result.size()) >= max)
            break;
        oxNetworkAdapter adapter;
        adapter.description = name;
        adapter.address = ntohl(reinterpret_cast<const sockaddr_in*>(entry->ifa_addr)->sin_addr.s_addr);
        // The mask stays 0 when the entry has no IPv4 netmask.
        if (entry->ifa_netmask && entry->ifa_netmask->sa_family == AF_INET)
            adapter.mask = ntohl(reinterpret_cast<const sockaddr_in*>(entry->ifa_netmask)->sin_addr.s_addr);
        result.push_back(adapter);
    }
    freeifaddrs(list);
    return result;
}

oxAdapterSource& oxGetAdapterSource()
{
    return *g_AdapterSource;
}

oxAdapterSource* oxSetAdapterSource(oxAdapterSource* source)
{
    oxAdapterSource* previous = g_AdapterSource;
    g_AdapterSource = source ? source : &g_SystemAdapters;
    // The system source is reported as null, so handing the returned value back to this function
    // restores the same state.
    return previous == &g_SystemAdapters ? nullptr : previous;
}

wxString oxFormatIPv4(std::uint32_t address)
{
    return wxString::Format("%u.%u.%u.%u", (address >> 24) & 0xFF, (address >> 16) & 0xFF,
                            (address >> 8) & 0xFF, address & 0xFF);
}

std::vector<oxListedAdapter> oxListUsableAdapters(const std::vector<oxNetworkAdapter>& adapters)
{
    std::vector<oxListedAdapter> listed;
    for (const oxNetworkAdapter& adapter : adapters)
    {
        const unsigned int first = (adapter.address >> 24) & 0xFF;
        if (first == 127 || first >= 224)
            continue;
        oxListedAdapter entry;
        entry.description = adapter.description;
        entry.address = adapter.address;
        entry.mask = adapter.mask;
        entry.broadcast = oxFormatIPv4(adapter.address | ~adapter.mask);
        entry.label = adapter.description + " (IP: " + oxFormatIPv4(adapter.address) +
                      ", Broadcast Addr.: " + entry.broadcast + ")";
        listed.push_back(entry);
    }
    return listed;
}
