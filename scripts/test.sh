#!/usr/bin/env bash
# Installs what is missing, builds with AddressSanitizer and UBSan, and runs
# every test: unit tests, GUI tests under Xvfb with a window manager
# (scripts/with_desktop.sh), network tests each in a private network
# namespace (the test command sets that up itself).
# Extra arguments go to ctest, e.g. scripts/test.sh -L unit
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/deps.sh
jobs="$(nproc)"

cmake -S . -B build/asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DBX_SANITIZE=ON -DBX_BUILD_BENCH=ON
cmake --build build/asan -j"$jobs"

# Memory running out under an address-space limit can only be tried
# without the sanitizers (their allocator neither throws nor fits under such
# a limit): those tests run from a plain build of their one program.
cmake -S . -B build/plain -G Ninja -DCMAKE_BUILD_TYPE=Release -DBX_BUILD_BENCH=OFF
cmake --build build/plain -j"$jobs" --target settingsfile_test
build/plain/tests/common/settingsfile_test --gtest_filter='SettingsFile.MemoryRunningOut*'

export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1:strict_string_checks=1:detect_stack_use_after_return=1"
export LSAN_OPTIONS="suppressions=$PWD/tests/support/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
export GDK_BACKEND=x11
export NO_AT_BRIDGE=1

scripts/with_desktop.sh \
  ctest --test-dir build/asan --output-on-failure --timeout 600 -j"$jobs" "$@"
