#!/usr/bin/env bash
# The main job: builds and installs the library into build/stage, builds the
# example host against the installed package, lays out a product
# installation for it, and runs it. Installs what it needs.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
. "$here/scripts/deps.sh"
zeqx_install_deps

build="$here/build/release"
stage="$here/build/stage"
cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DZEQX_BUILD_TESTS=OFF -DZEQX_BUILD_BENCH=OFF -DCMAKE_INSTALL_PREFIX="$stage"
cmake --build "$build" -j "$(nproc)"
cmake --install "$build" >/dev/null

cmake -S "$here/examples/host" -B "$build/host" -G Ninja -DCMAKE_PREFIX_PATH="$stage"
cmake --build "$build/host"

"$here/examples/host/setup.sh" "$stage" "$build/host/zeqx-example-host"
