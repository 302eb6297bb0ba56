#!/usr/bin/env bash
# Installs the Debian packages (and the npm package used by the tests) that building, running
# and testing need. Installs only what is missing; says what it does.
set -euo pipefail
cd "$(dirname "$0")/.."

want_tests=0
[ "${1:-}" = "--tests" ] && want_tests=1

packages=(
  build-essential cmake ninja-build pkg-config
  qt6-base-dev qt6-base-dev-tools libgl-dev
  mdbtools mdbtools-dev libglib2.0-dev
  fonts-wine fonts-dejavu-core fonts-liberation
  xdg-utils qt6-translations-l10n
)
if [ "$want_tests" = 1 ]; then
  packages+=(xvfb xauth imagemagick poppler-utils clang libclang-rt-14-dev)
  # Node.js may come from elsewhere than Debian; Debian's packages only when there is none.
  command -v node >/dev/null 2>&1 || packages+=(nodejs)
  command -v npm >/dev/null 2>&1 || packages+=(npm)
fi

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ "${#missing[@]}" -gt 0 ]; then
  echo "==> Installing Debian packages: ${missing[*]}"
  sudo_cmd=()
  [ "$(id -u)" -ne 0 ] && sudo_cmd=(sudo)
  export DEBIAN_FRONTEND=noninteractive
  "${sudo_cmd[@]}" apt-get update -qq
  "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
else
  echo "==> All Debian packages are installed"
fi

if [ "$want_tests" = 1 ] && [ ! -d tests/node/node_modules/mdb-reader ]; then
  echo "==> Installing the npm package mdb-reader for the reader tests"
  (cd tests/node && npm ci --no-audit --no-fund --loglevel=error)
fi
