#!/usr/bin/env bash
# Installs what is missing, builds, makes a demo database if there is none, starts the viewer.
set -euo pipefail
cd "$(dirname "$0")"
./scripts/install-deps.sh
echo "==> Configuring and building the program (build/, a few minutes the first time)"
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
# Only the program folder and the demo database writer; ./test.sh builds the rest.
cmake --build build --parallel "$(nproc)" --target kontrolnik mdbgen
if [ ! -f build/bin/Kontrolnik.mdb ]; then
  echo "==> Writing a demo database build/bin/Kontrolnik.mdb"
  build/bin/mdbgen --demo build/bin/Kontrolnik.mdb
fi
echo "==> Starting the viewer"
exec build/bin/kontrolnik
