#!/usr/bin/env bash
# Installs the build into a scratch prefix and builds outside.cpp against it
# with nothing but `pkg-config --cflags --libs ZeQxBaseLib`.
set -euo pipefail
build=$1
src=$2
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
cmake --install "$build" --prefix "$prefix" >/dev/null
# Test seams stay in the tests: no installed library exports one.
libs=$(find "$prefix" -name 'libZeQx*.so' -type f -o -name 'libZeQx*.so.*' -type f)
[ -n "$libs" ] || { echo "no libraries installed" >&2; exit 1; }
for lib in $libs; do
  if nm -DC --defined-only "$lib" | grep -E 'SetModuleFileNameForTesting|AllocateSectionNames'; then
    echo "$lib exports a test seam" >&2
    exit 1
  fi
done
libdir=$(ls -d "$prefix"/lib*/pkgconfig | head -n 1)
# The .pc file names the configured prefix; point pkg-config at this one.
flags=$(PKG_CONFIG_PATH="$libdir" pkg-config --define-variable=prefix="$prefix" --cflags --libs ZeQxBaseLib)
extra=""
# A sanitizer build's libraries need the sanitizer runtime in the program.
grep -q '^ZEQX_SANITIZE:BOOL=ON' "$build/CMakeCache.txt" && extra="-fsanitize=address,undefined"
g++ -std=c++17 -Wall -Wextra -Werror $extra "$src/outside.cpp" -o "$prefix/outside" $flags
"$prefix/outside"
