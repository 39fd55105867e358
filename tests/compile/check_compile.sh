#!/usr/bin/env bash
# Compiles each case of NarrowText.cc: case 0 must compile, every other must
# fail on a deleted overload.
set -uo pipefail
compiler=$1
source_dir=$2
snippet="$source_dir/tests/compile/NarrowText.cc"
compile() { "$compiler" -std=c++17 -fsyntax-only -Wall -Wextra -I"$source_dir" -DCASE="$1" -x c++ "$snippet" 2>&1; }
if ! out=$(compile 0); then
  echo "the wide calls do not compile:"; echo "$out"; exit 1
fi
status=0
for n in 1 2 3 4; do
  if out=$(compile "$n"); then
    echo "case $n compiled, but a narrow string must be refused"; status=1
  elif ! grep -q "deleted" <<<"$out"; then
    echo "case $n failed for another reason:"; echo "$out"; status=1
  fi
done
exit $status
