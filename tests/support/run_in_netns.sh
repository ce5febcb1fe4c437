#!/bin/sh
# Runs a command in a private network namespace that has only loopback, with
# the multicast range routed on it, so no datagram can leave this machine.
exec unshare -rn sh -c 'ip link set lo up && ip route add 224.0.0.0/4 dev lo && exec "$@"' sh "$@"
