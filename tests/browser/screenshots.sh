#!/usr/bin/env bash
# Screenshots of both pages of the data browser on the demo database, under Xvfb:
#   tests/browser/screenshots.sh [BUILD-DIR] [OUTPUT-DIR]
set -euo pipefail
cd "$(dirname "$0")/../.."
build=${1:-build}
out=${2:-docs}
mkdir -p "$out"
db="$build/browser-demo.mdb"
[ -f "$db" ] || "$build/bin/mdbgen" --demo "$db" --rows 500 --today 2024-06-01
# Record 5 of this demo database fails its inspection, so the form shows the red evaluation.
xvfb-run -a -s "-screen 0 1280x1024x24" "$build/tests/browser_screenshot" "$db" "$out" 5
