#!/usr/bin/env bash
# Lays out a product installation around an installed prefix, the way a
# product's installer does, then runs the example host in it.
#   setup.sh PREFIX HOST-PROGRAM
set -euo pipefail
prefix=$1
host=$2
exec "$host"
