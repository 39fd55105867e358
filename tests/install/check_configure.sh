#!/usr/bin/env bash
# What a configure without switches gives: a Release build without tests or
# benchmarks; and a build inside another project builds neither, even when
# asked.
set -euo pipefail
src=$1
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

cmake -S "$src" -B "$scratch/top" -G Ninja >/dev/null
grep -q '^CMAKE_BUILD_TYPE:STRING=Release$' "$scratch/top/CMakeCache.txt" || { echo "not Release by default"; exit 1; }
[ ! -e "$scratch/top/tests" ] && [ ! -e "$scratch/top/bench" ] || { echo "tests or benchmarks built unasked"; exit 1; }

cmake -S "$src" -B "$scratch/asked" -G Ninja -DBUILD_TESTING=ON >/dev/null
[ -e "$scratch/asked/tests" ] && [ -e "$scratch/asked/bench" ] || { echo "BUILD_TESTING=ON builds no tests"; exit 1; }

mkdir "$scratch/parent"
cat >"$scratch/parent/CMakeLists.txt" <<CMAKE
cmake_minimum_required(VERSION 3.25)
project(host LANGUAGES C CXX)
add_subdirectory("$src" zeqx)
CMAKE
cmake -S "$scratch/parent" -B "$scratch/sub" -G Ninja -DZEQX_BUILD_TESTS=ON -DZEQX_BUILD_BENCH=ON >/dev/null
[ ! -e "$scratch/sub/zeqx/tests" ] && [ ! -e "$scratch/sub/zeqx/bench" ] ||
  { echo "a build inside another project built the tests"; exit 1; }
echo "configure: ok"
