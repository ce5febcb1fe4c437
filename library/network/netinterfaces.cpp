#include "library/network/netinterfaces.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <netinet/in.h>
#include <sys/socket.h>

int bxNetGetInterfaces(std::uint32_t addresses[], int max)
{
    if (!addresses || max <= 0)
        return 0;
    // Zeroed before asking the system, so unused slots are 0 even when getifaddrs fails.
    for (int i = 0; i < max; ++i)
        addresses[i] = 0;
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0)
        return 0;
    int count = 0;
    for (ifaddrs* entry = list; entry && count < max; entry = entry->ifa_next)
    {
        if (!entry->ifa_addr || entry->ifa_addr->sa_family != AF_INET)
            continue;
        const auto* in = reinterpret_cast<const sockaddr_in*>(entry->ifa_addr);
        if (in->sin_addr.s_addr == htonl(INADDR_LOOPBACK))
            continue;
        addresses[count++] = in->sin_addr.s_addr;
    }
    freeifaddrs(list);
    return count;
}
