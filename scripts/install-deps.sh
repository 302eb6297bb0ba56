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
  # Qt's private headers: the program's own scale for a large system font, Slovak formats
  # whatever the system's language
  qt6-base-private-dev
  # the print module compresses its PDFs with libdeflate
  libdeflate-dev
  # the year's plan draws its chart with Qt Charts; the spreadsheet export writes with libxlsxwriter
  # (Debian's Qt Charts package leaves out the Qt OpenGL development files its CMake package needs)
  qt6-charts-dev libqt6opengl6-dev libxlsxwriter-dev
  # mdbtools: the peer reader our tests and benchmarks compare with
  mdbtools
  fonts-wine fonts-dejavu-core fonts-liberation
  xdg-utils qt6-translations-l10n
  # cpack's .deb: file finds the programs whose libraries dpkg-shlibdeps turns into dependencies
  file dpkg-dev
)
if [ "$want_tests" = 1 ]; then
  packages+=(xvfb xauth imagemagick poppler-utils clang libclang-rt-14-dev clang-format)
  # independent readers of the calendar and spreadsheet exports
  packages+=(python3-icalendar python3-openpyxl)
  # the package checks: lintian on the .deb; debootstrap for the install test in a fresh root
  packages+=(lintian debootstrap desktop-file-utils)
  # fonts without TrueType outlines (CFF), for the print module's PDF written through Qt
  packages+=(fonts-urw-base35)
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
  if [ "$(id -u)" -ne 0 ]; then
    # An administrator's password is the one thing that cannot be answered for the user.
    if command -v sudo >/dev/null 2>&1 && { sudo -n true 2>/dev/null || id -nG | grep -qw sudo; }; then
      echo "    (installing needs administrator rights: sudo may ask for your password)"
      sudo_cmd=(sudo)
    elif command -v pkexec >/dev/null 2>&1 && [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
      echo "    (installing needs administrator rights: a window will ask for the password)"
      sudo_cmd=(pkexec)
    else
      echo "Installing needs administrator rights. Run as root, then start this again:" >&2
      echo "  apt-get install --no-install-recommends ${missing[*]}" >&2
      exit 1
    fi
  fi
  # One privileged command, so that the password is asked for once.
  "${sudo_cmd[@]}" env DEBIAN_FRONTEND=noninteractive sh -c \
    "apt-get update -qq && apt-get install -y -qq --no-install-recommends ${missing[*]}"
else
  echo "==> All Debian packages are installed"
fi

if [ "$want_tests" = 1 ] && [ ! -d tests/node/node_modules/mdb-reader ]; then
  echo "==> Installing the npm package mdb-reader for the reader tests"
  (cd tests/node && npm ci --no-audit --no-fund --loglevel=error)
fi
