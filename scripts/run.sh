#!/usr/bin/env bash
# Installs what is missing, builds, and starts the program.
# The program multicasts on the LAN. By default it runs in a private network
# namespace that only has loopback, so nothing leaves this machine; pass
# --live to let it reach the real network and its devices.
set -euo pipefail
cd "$(dirname "$0")/.."
live=0
if [ "${1:-}" = "--live" ]; then live=1; fi

scripts/deps.sh
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DBX_BUILD_TESTS=OFF -DBX_BUILD_BENCH=OFF
cmake --build build/release -j"$(nproc)"

program=build/release/app/orvanecontrol
if [ "$live" = 1 ]; then
  exec "$program"
else
  exec tests/support/run_in_netns.sh "$program"
fi
