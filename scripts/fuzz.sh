#!/usr/bin/env bash
# Builds one fuzz target with clang's libFuzzer (coverage-guided, with
# AddressSanitizer and UBSan) and runs it inside a private network namespace.
#
#   scripts/fuzz.sh TARGET [SECONDS]             fuzz for SECONDS (default 60),
#                                                then minimise the corpus
#   scripts/fuzz.sh --coverage TARGET [SECONDS]  the same, then line coverage
#                                                of library/acn reached by the
#                                                whole corpus (llvm-cov)
#
# The kept corpus is fuzz/corpus/TARGET/ (small, minimised, in the repository;
# the ctest fuzz run replays it). New finds collect in build/fuzz/corpus/TARGET/
# and are merged into the kept corpus with -merge=1 at the end. Crashes are
# written to build/fuzz/crashes/TARGET/.
set -euo pipefail
cd "$(dirname "$0")/.."

coverage=0
if [ "${1:-}" = "--coverage" ]; then
  coverage=1
  shift
fi
target="${1:?usage: scripts/fuzz.sh [--coverage] TARGET [SECONDS]}"
seconds="${2:-60}"
case "$target" in
  *[!A-Za-z0-9_]*) echo "bad target name: $target" >&2; exit 2 ;;
esac
case "$seconds" in
  ''|*[!0-9]*) echo "bad seconds: $seconds" >&2; exit 2 ;;
esac

scripts/deps.sh
jobs=4

configure() { # build dir, extra compile flags
  CC=clang CXX=clang++ cmake -S . -B "$1" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DBX_LIBFUZZER=ON -DBX_BUILD_BENCH=OFF -DCMAKE_CXX_FLAGS="$2" >/dev/null
}

# Everything that might open a socket runs without a network: a private
# namespace with only loopback up.
netns() {
  unshare -rn sh -c 'ip link set lo up && ip route add 224.0.0.0/4 dev lo && exec "$@"' netns "$@"
}

configure build/fuzz "-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer"
cmake --build build/fuzz -j"$jobs" --target "$target"
binary="$PWD/build/fuzz/fuzz/bin/$target"

kept="fuzz/corpus/$target"
work="build/fuzz/corpus/$target"
crashes="build/fuzz/crashes/$target"
mkdir -p "$kept" "$work" "$crashes"

export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1:strict_string_checks=1"
export LSAN_OPTIONS="suppressions=$PWD/tests/support/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"

echo "Fuzzing $target for $seconds s"
netns "$binary" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -max_len=4096 \
  -artifact_prefix="$crashes/" -print_final_stats=1 "$work" "$kept"

# Keep only inputs that add coverage.
fresh="build/fuzz/corpus/$target.merged"
rm -rf "$fresh"
mkdir -p "$fresh"
# Edges only, not hit counts: a few inputs per line reached, not hundreds.
netns "$binary" -merge=1 -use_counters=0 "$fresh" "$kept" "$work" 2>&1 | tail -n 2
rm -rf "$kept"
mv "$fresh" "$kept"
echo "Kept corpus: $(ls "$kept" | wc -l) inputs, $(du -sk "$kept" | cut -f1) KiB in $kept"

if [ "$coverage" = 1 ]; then
  configure build/fuzzcov "-fprofile-instr-generate -fcoverage-mapping -fsanitize=fuzzer-no-link"
  cmake --build build/fuzzcov -j"$jobs" --target "$target"
  covbin="$PWD/build/fuzzcov/fuzz/bin/$target"
  profiles="$PWD/build/fuzzcov/profiles"
  rm -rf "$profiles"
  mkdir -p "$profiles"
  # Every input found, not only the minimised set: the same lines either way.
  LLVM_PROFILE_FILE="$profiles/%p.profraw" netns "$covbin" -runs=0 "$work" "$kept" >/dev/null 2>&1
  llvm-profdata merge -sparse "$profiles"/*.profraw -o "$profiles/merged.profdata"
  llvm-cov report "$covbin" -instr-profile="$profiles/merged.profdata" "$PWD/library/acn"
  llvm-cov show "$covbin" -instr-profile="$profiles/merged.profdata" -format=text \
    -show-line-counts-or-regions "$PWD/library/acn" >"$profiles/library-acn.txt"
  echo "Line by line: $profiles/library-acn.txt"
fi
