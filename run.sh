#!/usr/bin/env bash
# Installs what is missing, builds, makes a demo database if there is none, starts the viewer.
set -euo pipefail
cd "$(dirname "$0")"
./scripts/install-deps.sh
echo "==> Configuring and building (build/)"
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build --parallel "$(nproc)"
if [ ! -f build/bin/Kontrolnik.mdb ]; then
  echo "==> Writing a demo database build/bin/Kontrolnik.mdb"
  build/bin/mdbgen --demo build/bin/Kontrolnik.mdb
fi
echo "==> Starting the viewer"
exec build/bin/kontrolnik
