#!/usr/bin/env bash
# The layers stay apart: the platform includes nothing of the library, the
# COM layer nothing of the MFC layer (MFC stands on COM), and no server
# library loads the library.
# usage: check_layering.sh <source dir> <server library>...
set -uo pipefail
src=$1; shift
status=0
fail() { echo "layering: $*" >&2; status=1; }

# Includes are written from the source root: "foundation/QXKey.h".
found=$(grep -rnE '^\s*#\s*include\s*"(foundation|datatree|reports|database)/|^\s*#\s*include\s*"ZeQxBaseLib\.h"' \
  "$src/platform" "$src/servers" "$src/tools")
[ -z "$found" ] || fail "the platform, a server or a tool includes the library:"$'\n'"$found"
found=$(grep -rnE '^\s*#\s*include\s*"platform/mfc/' "$src/platform/com")
[ -z "$found" ] || fail "platform/com includes platform/mfc:"$'\n'"$found"

for server in "$@"; do
  deps=$(ldd "$server") || { fail "ldd cannot read $server"; continue; }
  if grep -q 'libZeQxBaseLib' <<<"$deps"; then fail "$server loads libZeQxBaseLib:"$'\n'"$deps"; fi
done
exit $status
