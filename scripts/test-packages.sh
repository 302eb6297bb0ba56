#!/usr/bin/env bash
# Builds the .tar.gz and the .deb and checks them without a display:
#   scripts/test-packages.sh [BUILD-DIR] [PLUGIN-DIR]
# - the archive unpacks into one program folder with exactly the program's files, whose program
#   finds its libraries in the system or beside itself, never in the build tree;
# - started from that folder without a database, the program names that folder's Kontrolnik.mdb;
# - with a demo database dropped beside it, it fills the overview (the count of appliances must
#   match what mdbtools counts in the same file), loads its print module for the about box and
#   ends with status 0 when its main window is closed. Named on the command line, a file elsewhere
#   opens instead and its path shows in the caption; a second start with the same file brings the
#   first window forward and ends. What the program shows is read by the
#   Sonda plugin (tests/package), which Qt loads into the unchanged program;
# - the .deb holds the program folder in /usr/lib/<multiarch>/kontrolnik, the command
#   /usr/bin/kontrolnik, a valid menu entry that opens Access databases, the icons, the manual
#   page, the copyright file, the changelog and the README, and depends on the packages the
#   program needs at run time; lintian finds no error in it, and each of its warnings is
#   explained in README.md.
set -euo pipefail
cd "$(dirname "$0")/.."
build=$(realpath "${1:-build}")
plugins=$(realpath -m "${2:-$build/tests/plugins}")

fail() { echo "FAIL: $*" >&2; exit 1; }
for tool in lintian desktop-file-validate mdb-count; do
  command -v "$tool" >/dev/null || fail "needs $tool (scripts/install-deps.sh --tests)"
done

echo "==> Building the program and the checking plugin"
cmake --build "$build" --target kontrolnik mdbgen kontrolniksonda >/dev/null

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

echo "==> Making the packages (cpack)"
(cd "$build" && cpack -B "$work/packages" >"$work/cpack.log" 2>&1) || { cat "$work/cpack.log"; fail "cpack"; }
archive=$(ls "$work"/packages/kontrolnik-*.tar.gz)
deb=$(ls "$work"/packages/kontrolnik_*.deb)
echo "    $(basename "$archive"), $(basename "$deb")"

echo "==> Unpacking the archive into a fresh folder"
mkdir "$work/home"
tar -xzf "$archive" -C "$work/home"
[ "$(ls "$work/home" | wc -l)" = 1 ] || fail "the archive unpacks into more than one folder"
folder=$(ls -d "$work"/home/*)
expected='README.txt
Ses
Ses/Sestava02.fr3
Ses_SK
Ses_SK/Sestava01.fr3
Ses_SK/Sestava02.fr3
Ses_SK/Sestava04.fr3
Ses_SK/Sestava05.fr3
TP07.so
TP07_SLOV.so
kontrolnik'
actual=$(cd "$folder" && find . -mindepth 1 | sed 's|^\./||' | LC_ALL=C sort)
[ "$actual" = "$expected" ] || fail "unexpected program folder:"$'\n'"$actual"

echo "==> Checking that nothing points into the build tree"
runpath=$(readelf -d "$folder/kontrolnik" | sed -n 's/.*(RUNPATH).*\[\(.*\)\]/\1/p')
[ "$runpath" = '$ORIGIN' ] || fail "RUNPATH of the program is '$runpath'"
for f in "$folder/kontrolnik" "$folder"/*.so; do
  if readelf -d "$f" | grep -E '\((RPATH|RUNPATH)\)' | grep -qF "$build"; then fail "$f: RPATH into the build tree"; fi
  if ldd "$f" | grep -F "$build"; then fail "$f: a library from the build tree"; fi
  if ldd "$f" | grep -q 'not found'; then fail "$f: missing libraries"; fi
done

run() {
  QT_QPA_PLATFORM=offscreen QT_PLUGIN_PATH="$plugins" QT_QPA_GENERIC_PLUGINS=kontrolniksonda \
    timeout 120 "$folder/kontrolnik" "$@" >"$work/out.txt" 2>"$work/err.txt"
}

echo "==> Starting the program without a database"
status=0
run || status=$?
[ "$status" = 0 ] || { cat "$work/out.txt" "$work/err.txt"; fail "exit status $status without a database"; }
grep -qF "BOX: Nebyl nalezen soubor databáze \"$folder/Kontrolnik.mdb\"" "$work/out.txt" ||
  { cat "$work/out.txt" "$work/err.txt"; fail "no missing-database message naming the program folder"; }

echo "==> Dropping a demo database beside the program and starting it"
"$build/bin/mdbgen" --demo "$folder/Kontrolnik.mdb" >/dev/null
status=0
run || status=$?
sed 's/^/    /' "$work/out.txt"
[ "$status" = 0 ] || { cat "$work/err.txt"; fail "exit status $status"; }
! grep -q '^BOX: ' "$work/out.txt" || fail "the program showed a message"
grep -q '^CLOSE$' "$work/out.txt" || fail "the main window was not reached"
count=$(mdb-count "$folder/Kontrolnik.mdb" TerminyMereni)
grep -qx "La_Spotreb_Celkem=$count" "$work/out.txt" || fail "the overview does not show $count appliances"
for label in La_SpotrebPropad La_SpotrebPropadMes La_Nevyhovujici; do
  grep -qE "^$label=[0-9]+$" "$work/out.txt" || fail "$label is not a count"
done
grep -qE '^La_Majitel=.+' "$work/out.txt" || fail "no owner in the overview"
grep -qE '^ABOUT: .*TP07 +[0-9]' "$work/out.txt" || fail "the about box shows no print module version"

echo "==> Opening a database elsewhere: kontrolnik PATH"
elsewhere="$work/Revízie 2025/export z kancelárie.mdb"
mkdir -p "$(dirname "$elsewhere")"
"$build/bin/mdbgen" --demo "$elsewhere" --rows 25 >/dev/null
status=0
run "$elsewhere" || status=$?
[ "$status" = 0 ] || { cat "$work/out.txt" "$work/err.txt"; fail "exit status $status with a named file"; }
! grep -q '^BOX: ' "$work/out.txt" || { cat "$work/out.txt"; fail "the program showed a message"; }
count=$(mdb-count "$elsewhere" TerminyMereni)
grep -qx "La_Spotreb_Celkem=$count" "$work/out.txt" || fail "the overview does not show the named file's $count appliances"
grep -qxF "TITLE: Omnira - Kontrolník elektrických spotrebičov - $elsewhere" "$work/out.txt" ||
  { grep '^TITLE' "$work/out.txt"; fail "the caption does not name the file"; }

echo "==> A second start with the same file brings the first window forward"
KONTROLNIK_SONDA_CAKA=1 QT_QPA_PLATFORM=offscreen QT_PLUGIN_PATH="$plugins" QT_QPA_GENERIC_PLUGINS=kontrolniksonda \
  timeout 120 "$folder/kontrolnik" "$elsewhere" >"$work/first.txt" 2>&1 &
first=$!
for _ in $(seq 600); do grep -q '^READY$' "$work/first.txt" && break; sleep 0.1; done
grep -q '^READY$' "$work/first.txt" || { cat "$work/first.txt"; fail "the first window did not open"; }
status=0
run "$(dirname "$elsewhere")/../$(basename "$(dirname "$elsewhere")")/$(basename "$elsewhere")" || status=$?
[ "$status" = 0 ] || { cat "$work/out.txt" "$work/err.txt"; fail "exit status $status of the second start"; }
! grep -q '^La_' "$work/out.txt" || fail "the second start opened a window of its own"
status=0
wait "$first" || status=$?
[ "$status" = 0 ] && grep -q '^FORWARD$' "$work/first.txt" || { cat "$work/first.txt"; fail "the first window did not come forward"; }

echo "==> Checking the .deb"
contents=$(dpkg-deb -c "$deb" | awk '{print $6}')
program_dir=$(grep -E '^\./usr/lib/[^/]+/kontrolnik/$' <<<"$contents" | sed 's|^\.||; s|/$||')
[ -n "$program_dir" ] || fail "no program folder /usr/lib/<multiarch>/kontrolnik in the .deb"
for path in ".$program_dir/kontrolnik" ".$program_dir/TP07_SLOV.so" ".$program_dir/TP07.so" \
  ".$program_dir/Ses_SK/Sestava01.fr3" ".$program_dir/Ses/Sestava02.fr3" ./usr/bin/kontrolnik \
  ./usr/share/applications/kontrolnik.desktop ./usr/share/icons/hicolor/48x48/apps/kontrolnik.png \
  ./usr/share/icons/hicolor/scalable/apps/kontrolnik.svg ./usr/share/man/man1/kontrolnik.1.gz \
  ./usr/share/doc/kontrolnik/copyright ./usr/share/doc/kontrolnik/changelog.gz ./usr/share/doc/kontrolnik/README.txt; do
  grep -qxF "$path" <<<"$contents" || fail "$path is not in the .deb"
done
! grep -qE '^\./(opt|home|etc)/' <<<"$contents" || fail "the .deb installs outside /usr"
link=$(dpkg-deb -c "$deb" | awk '$6 == "./usr/bin/kontrolnik" {print $8}')
[ "$(realpath -m "/usr/bin/$link")" = "$program_dir/kontrolnik" ] || fail "/usr/bin/kontrolnik points to $link"
unpacked="$work/deb"
dpkg-deb -x "$deb" "$unpacked"
entry="$unpacked/usr/share/applications/kontrolnik.desktop"
desktop-file-validate "$entry" || fail "the menu entry is not valid"
grep -qx 'Exec=kontrolnik %f' "$entry" || fail "the menu entry does not pass the file it is opened with"
grep -qE '^MimeType=.*application/vnd\.ms-access;' "$entry" || fail "the menu entry opens no Access databases"
depends=$(dpkg-deb -f "$deb" Depends)
for package in libqt6widgets6 libqt6printsupport6 libqt6network6 libdeflate0 qt6-qpa-plugins fonts-wine \
  fonts-liberation xdg-utils qt6-translations-l10n; do
  grep -qE "(^|, )$package( |,|$)" <<<"$depends" || fail ".deb does not depend on $package: $depends"
done

echo "==> lintian"
# No errors; each warning's tag is explained in README.md (section "Package checks").
root_option=()
[ "$(id -u)" = 0 ] && root_option=(--allow-root)
lintian "${root_option[@]}" "$deb" >"$work/lintian.txt" 2>&1 || true
sed 's/^/    /' "$work/lintian.txt"
! grep -q '^E: ' "$work/lintian.txt" || fail "lintian reports errors"
for tag in $(sed -n 's/^W: [^ ]* \([a-z0-9-]*\).*/\1/p' "$work/lintian.txt" | sort -u); do
  grep -qF "\`$tag\`" README.md || fail "lintian warning $tag is not explained in README.md"
done
echo "==> Packages are fine"
