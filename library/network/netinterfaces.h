#ifndef BX_LIBRARY_NETWORK_NETINTERFACES_H
#define BX_LIBRARY_NETWORK_NETINTERFACES_H

#include <cstdint>

// The local IPv4 addresses in network byte order, in the order the system
// lists them, 127.0.0.1 left out, at most max of them. The slots are zeroed
// first; returns the number stored.
int bxNetGetInterfaces(std::uint32_t addresses[], int max);

#endif
