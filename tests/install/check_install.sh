#!/usr/bin/env bash
# Installs the build into a scratch prefix given only at install time, as a
# user does (`cmake --install build --prefix DIR`), and builds outside.cpp
# against it with nothing but `pkg-config --cflags --libs ZeQxBaseLib`: the
# .pc file must name that prefix by itself. The program then checks that
# the library finds its install folder from where it lies.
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
pcdir=$(dirname "$(find "$prefix" -name ZeQxBaseLib.pc | head -n 1)")
flags=$(PKG_CONFIG_PATH="$pcdir" pkg-config --cflags --libs ZeQxBaseLib)
include=$(PKG_CONFIG_PATH="$pcdir" pkg-config --variable=includedir ZeQxBaseLib)
if [ "$(realpath -m "$include")" != "$(realpath "$prefix/include")" ]; then
  echo "pkg-config names another prefix: $flags"; exit 1
fi
extra=""
# A sanitizer build's libraries need the sanitizer runtime in the program.
grep -q '^ZEQX_SANITIZE:BOOL=ON' "$build/CMakeCache.txt" && extra="-fsanitize=address,undefined"
g++ -std=c++17 -Wall -Wextra -Werror $extra "$src/outside.cpp" -o "$prefix/outside" $flags
"$prefix/outside" "$prefix"

# The CMake package asks its hosts for C++17.
grep -rq --include="ZeQxBaseLibTargets.cmake" 'INTERFACE_COMPILE_FEATURES "cxx_std_17"' "$prefix" ||
  { echo "the CMake targets do not ask for C++17"; exit 1; }

# An older standard is refused at once, with the reason, not deep inside.
if out=$(g++ -std=c++14 -fsyntax-only $flags -x c++ "$src/outside.cpp" 2>&1); then
  echo "a C++14 build of a host was not refused"; exit 1
fi
grep -q "ZeQxBaseLib needs C++17" <<<"$out" || { echo "no clear message for C++14:"; echo "$out" | head -n 5; exit 1; }
echo "install: ok"
