#!/usr/bin/env bash
# Builds the Debian package employee-records_<version>_amd64.deb into a folder (dist/ unless one
# is given), from the build of ./run. Install it with: sudo apt install ./dist/employee-records_*.deb
# Usage: scripts/package.sh [FOLDER]
set -euo pipefail
cd "$(dirname "$0")/.."
out=$(realpath -m "${1:-dist}")
scripts/install-deps.sh package
scripts/build.sh run
mkdir -p "$out"
(cd build && cpack -G DEB -B "$out")
rm -rf "$out/_CPack_Packages"
ls "$out"/employee-records_*.deb
