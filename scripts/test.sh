#!/usr/bin/env bash
# Builds the library and runs every test twice: a plain build, then one with
# AddressSanitizer and UndefinedBehaviorSanitizer, then gives each fuzz
# harness a short run. Installs what it needs.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
. "$here/scripts/deps.sh"
zeqx_install_deps

jobs=$(nproc)
run_suite() {
  local dir=$1; shift
  cmake -S "$here" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZEQX_WERROR=ON -DZEQX_BUILD_TESTS=ON "$@"
  cmake --build "$dir" -j "$jobs"
  ctest --test-dir "$dir" -j "$jobs" --output-on-failure --timeout 600
}

echo "== plain build"
run_suite "$here/build/test" -DZEQX_BUILD_BENCH=ON
echo "== sanitizer build"
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1
export LSAN_OPTIONS="suppressions=$here/tests/lsan.supp"
# Installed into a multiarch library folder, as a /usr install is, so that the
# install test sees that layout too.
run_suite "$here/build/sanitize" -DZEQX_SANITIZE=ON -DZEQX_BUILD_BENCH=OFF \
  -DCMAKE_INSTALL_LIBDIR="lib/$(gcc -print-multiarch 2>/dev/null || echo x86_64-linux-gnu)"
echo "== fuzz harnesses, short pass"
"$here/scripts/fuzz.sh" 20
