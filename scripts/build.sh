#!/usr/bin/env bash
# Builds into build/ incrementally. Usage: scripts/build.sh run|test
#   run   the program and the creation tool only
#   test  also the tests, the benchmarks and the samples tool
set -euo pipefail
cd "$(dirname "$0")/.."
case "${1:-test}" in
  run) testing=OFF ;;
  test) testing=ON ;;
  *) echo "usage: $0 run|test" >&2; exit 2 ;;
esac
# Configure on the first build, and again only when switching between the two kinds of build.
if ! grep -qx "BUILD_TESTING:BOOL=$testing" build/CMakeCache.txt 2>/dev/null; then
  cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING="$testing"
fi
cmake --build build -j"$(nproc)"
