#!/usr/bin/env bash
# Installs the Debian packages the build needs when any is missing (Debian 12, as root).
set -euo pipefail
pkgs=(build-essential cmake ninja-build pkg-config ccache zlib1g-dev libsqlite3-dev
      libgtest-dev libgmock-dev libbenchmark-dev clang libclang-rt-14-dev
      libisal-dev libdeflate-dev libpugixml-dev libcli11-dev
      mdbtools mdbtools-dev unixodbc unixodbc-dev libsqliteodbc hyperfine)
missing=()
for p in "${pkgs[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "installing: ${missing[*]}" >&2
  SUDO=""; [ "$(id -u)" -eq 0 ] || SUDO="sudo"
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
