#!/usr/bin/env bash
# Installs the dependencies, then builds and runs every test: once in the normal
# build, once with AddressSanitizer + UndefinedBehaviorSanitizer, and runs each
# fuzz target briefly.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${LECTERN_BUILD:-$root/build}
jobs=$(nproc)

"$root/scripts/install-deps.sh"

status=0
run_suite() {
  local dir=$1; shift
  cmake -S "$root" -B "$dir" -G Ninja -DLECTERN_WERROR=ON "$@" >/dev/null
  cmake --build "$dir" -j "$jobs"
  ctest --test-dir "$dir" -j "$jobs" --output-on-failure || status=1
}

echo "== normal build =="
run_suite "$build/normal"
echo "== sanitizer build =="
ASAN_OPTIONS=detect_leaks=0 run_suite "$build/sanitize" -DLECTERN_SANITIZE=ON

echo "== fuzz targets (brief runs) =="
fuzzdir="$build/fuzz"
CC=clang-14 CXX=clang++-14 cmake -S "$root" -B "$fuzzdir" -G Ninja -DLECTERN_FUZZ=ON >/dev/null
cmake --build "$fuzzdir" -j "$jobs" --target lectern_fuzz_all
# One time budget shared by every target, so that a new target does not make
# the run longer.
targets=$(cat "$fuzzdir/fuzz-targets.txt" 2>/dev/null)
count=$(echo $targets | wc -w)
budget=${LECTERN_FUZZ_SECONDS:-340}
each=$(( count > 0 ? budget / count : 0 ))
[ "$each" -ge 5 ] || each=5
for target in $targets; do
  exe="$fuzzdir/bin/$target"
  [ -x "$exe" ] || continue
  if ! "$exe" -max_total_time=$each -rss_limit_mb=2048 >"$fuzzdir/$target.log" 2>&1; then
    echo "fuzz target $target failed:"; tail -40 "$fuzzdir/$target.log"; status=1
  else
    echo "fuzz target $target: ok"
  fi
done
exit $status
