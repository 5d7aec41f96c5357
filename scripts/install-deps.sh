#!/usr/bin/env bash
# Installs the Debian packages that are missing, and only those, so a second run is quick.
# Usage: scripts/install-deps.sh run|test|package
set -euo pipefail

run_packages=(
  cmake g++ make pkg-config
  qt6-base-dev qt6-charts-dev qt6-qpa-plugins libqt6sql6-sqlite libqt6sql6-psql libgl-dev
  libgsf-1-dev libsqlite3-dev libpq-dev libxlsxwriter-dev libsodium-dev
  fonts-noto-cjk fonts-liberation
)
# Building the Debian package: dpkg-shlibdeps finds what the binaries link.
package_packages=(dpkg-dev)
# The package's checks start the installed program under Xvfb and drive it with xdotool.
test_packages=(
  "${package_packages[@]}" desktop-file-utils appstream xvfb xauth xdotool
  poppler-utils postgresql postgresql-common
  python3 python3-xlwt python3-xlrd python3-openpyxl python3-xlsxwriter python3-stdnum python3-msoffcrypto-tool
  libssl-dev openssl
  # ./test holds every C++ file to the house style (.clang-format).
  clang-format
)

case "${1:-run}" in
  run) wanted=("${run_packages[@]}") ;;
  test) wanted=("${run_packages[@]}" "${test_packages[@]}") ;;
  package) wanted=("${run_packages[@]}" "${package_packages[@]}") ;;
  *) echo "usage: $0 run|test|package" >&2; exit 2 ;;
esac

missing=()
for package in "${wanted[@]}"; do
  status=$(dpkg-query -W -f='${Status}' "$package" 2>/dev/null || true)
  [[ "$status" == "install ok installed" ]] || missing+=("$package")
done
[[ ${#missing[@]} -eq 0 ]] && exit 0

echo "Installing: ${missing[*]}"
as_root=()
if [[ $(id -u) -ne 0 ]]; then
  command -v sudo >/dev/null || { echo "These packages are missing and sudo is not available: ${missing[*]}" >&2; exit 1; }
  as_root=(sudo)
fi
# A fresh machine has no package lists yet.
"${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update -q
"${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -q "${missing[@]}"
