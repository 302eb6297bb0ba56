#!/usr/bin/env bash
# The README's screenshots, taken under Xvfb on the demo database:
#   scripts/screenshots.sh [BUILD-DIR] [OUTPUT-DIR] [SCALE]
# main-window.png from the installed program folder, then both pages of the data browser
# (tests/browser/screenshots.sh). With a SCALE other than 1 (QT_SCALE_FACTOR) the files are
# named NAME@SCALEx.png, for checking how the windows look on a high-density screen.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
out=$(realpath -m "${2:-docs}")
scale=${3:-1}
suffix=""
[ "$scale" = 1 ] || suffix="@${scale}x"
mkdir -p "$out"

echo "==> Building the program and the screenshot tool"
cmake --build "$build" --target kontrolnik mdbgen browser_screenshot >/dev/null

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
echo "==> Installing the program folder into $work/program with a demo database"
cmake --install "$build" --prefix "$work/program" >/dev/null
"$build/bin/mdbgen" --demo "$work/program/Kontrolnik.mdb" >/dev/null

# No window manager runs under Xvfb: the window has no frame and stands on a black root (-br),
# so trimming the black away leaves exactly the window.
cat >"$work/shoot.sh" <<'INNER'
#!/usr/bin/env bash
set -euo pipefail
program=$1 target=$2 work=$3
"$program" >"$work/program.log" 2>&1 &
pid=$!
previous=""
for _ in $(seq 1 60); do
  sleep 0.5
  import -window root "$work/root.png"
  size=$(convert "$work/root.png" -fuzz 0 -trim -format '%wx%h' info:)
  # Taken once the window has stood unchanged for one round.
  if [ "$size" != 1x1 ] && [ "$size" = "$previous" ]; then
    convert "$work/root.png" -fuzz 0 -trim +repage "$target"
    kill "$pid"
    wait "$pid" 2>/dev/null || true
    echo "$target: $size"
    exit 0
  fi
  previous=$size
done
kill "$pid" 2>/dev/null || true
echo "no window appeared; the program said:" >&2
cat "$work/program.log" >&2
exit 1
INNER
chmod +x "$work/shoot.sh"

echo "==> Main window (scale $scale)"
QT_SCALE_FACTOR=$scale LANG=sk_SK.UTF-8 xvfb-run -a -s "-screen 0 1600x1200x24 -br" \
  "$work/shoot.sh" "$work/program/kontrolnik" "$out/main-window$suffix.png" "$work"

echo "==> Data browser (scale $scale)"
if [ "$scale" = 1 ]; then
  tests/browser/screenshots.sh "$build" "$out"
else
  mkdir -p "$work/browser"
  db="$build/browser-demo.mdb"
  [ -f "$db" ] || "$build/bin/mdbgen" --demo "$db" --rows 500 --today 2024-06-01
  QT_SCALE_FACTOR=$scale xvfb-run -a -s "-screen 0 2600x1800x24" "$build/tests/browser_screenshot" "$db" "$work/browser" 5
  for page in form table; do mv "$work/browser/browser-$page.png" "$out/browser-$page$suffix.png"; done
fi
