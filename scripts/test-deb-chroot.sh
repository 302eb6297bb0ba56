#!/usr/bin/env bash
# Installs the .deb into a fresh Debian 12 root and runs the command kontrolnik there as an
# ordinary user without a display: over a home folder left by the launcher of earlier packages
# (its copy and links go), without and with ~/Kontrolnik/Kontrolnik.mdb, and with a file named;
# then removes the package and checks that only the user's database is left. Needs root,
# debootstrap and the network, and a few minutes, so it is run by hand, not by CTest:
#   sudo scripts/test-deb-chroot.sh [BUILD-DIR]
# The minimal root made by debootstrap is kept as a tarball in /var/tmp for the next run
# (KONTROLNIK_ROOT_CACHE names another place).
set -euo pipefail
cd "$(dirname "$0")/.."
build=$(realpath "${1:-build}")
cache=${KONTROLNIK_ROOT_CACHE:-/var/tmp/kontrolnik-bookworm-minbase.tgz}
mirror=http://deb.debian.org/debian

fail() { echo "FAIL: $*" >&2; exit 1; }
[ "$(id -u)" = 0 ] || fail "needs root (debootstrap, chroot)"
command -v debootstrap >/dev/null || fail "needs debootstrap (apt-get install debootstrap)"

work=$(mktemp -d /var/tmp/kontrolnik-chroot.XXXXXX)
root=$work/root
cleanup() {
  mountpoint -q "$root/proc" && umount "$root/proc"
  rm -rf --one-file-system "$work"
}
trap cleanup EXIT

echo "==> Building the .deb, the demo database and the checking plugin"
cmake --build "$build" --target kontrolnik mdbgen kontrolniksonda >/dev/null
(cd "$build" && cpack -G DEB -B "$work/packages" >"$work/cpack.log" 2>&1) || { cat "$work/cpack.log"; fail "cpack"; }
deb=$(ls "$work"/packages/kontrolnik_*.deb)
"$build/bin/mdbgen" --demo "$work/Kontrolnik.mdb" >/dev/null

echo "==> Making a minimal Debian 12 root"
if [ ! -f "$cache" ]; then
  debootstrap --variant=minbase --make-tarball="$cache" bookworm "$work/tarball" "$mirror"
fi
debootstrap --variant=minbase --unpack-tarball="$cache" bookworm "$root" "$mirror" >"$work/debootstrap.log" 2>&1 ||
  { tail -20 "$work/debootstrap.log"; fail "debootstrap"; }
mount -t proc proc "$root/proc"
in_root() { chroot "$root" /usr/bin/env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin LANG=C.UTF-8 "$@"; }

echo "==> dpkg -i, then apt-get to bring what the package depends on"
cp "$deb" "$root/tmp/"
in_root dpkg -i "/tmp/$(basename "$deb")" || echo "    (dependencies missing, as expected in a bare root)"
in_root apt-get update -qq
in_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends -f >"$work/apt.log" 2>&1 ||
  { tail -30 "$work/apt.log"; fail "apt-get -f install"; }
in_root dpkg -s kontrolnik | grep -E '^(Status|Version|Depends):'
[ "$(in_root dpkg-query -W -f='${Status}' kontrolnik)" = "install ok installed" ] || fail "kontrolnik is not installed"
program=$(in_root readlink -f /usr/bin/kontrolnik)
[ -n "$program" ] && [ -x "$root$program" ] || fail "no command kontrolnik on the PATH"
folder=$(dirname "$program")
for f in "$program" "$folder/TP07_SLOV.so" "$folder/TP07.so"; do
  if in_root ldd "$f" | grep 'not found'; then fail "$f misses libraries"; fi
done
[ -f "$root/usr/share/applications/kontrolnik.desktop" ] || fail "no menu entry"
[ -f "$root/usr/share/icons/hicolor/48x48/apps/kontrolnik.png" ] || fail "no icon"
[ -f "$root/usr/share/doc/kontrolnik/copyright" ] || fail "no copyright file"

echo "==> A user of the earlier package: ~/Kontrolnik holds the old launcher's copy and links"
in_root useradd -m uzivatel
home="$root/home/uzivatel"
mkdir -p "$home/Kontrolnik"
cp "$root$program" "$home/Kontrolnik/kontrolnik"
for item in TP07_SLOV.so TP07.so Ses_SK Ses README.txt; do ln -s "/opt/kontrolnik/$item" "$home/Kontrolnik/$item"; done
in_root chown -R uzivatel:uzivatel /home/uzivatel/Kontrolnik

mkdir -p "$root/tmp/sonda/generic"
cp "$build/tests/plugins/generic/libkontrolniksonda.so" "$root/tmp/sonda/generic/"
as_user() {
  chroot --userspec=uzivatel:uzivatel "$root" /usr/bin/env -i PATH=/usr/bin:/bin HOME=/home/uzivatel \
    LANG=C.UTF-8 QT_QPA_PLATFORM=offscreen QT_PLUGIN_PATH=/tmp/sonda QT_QPA_GENERIC_PLUGINS=kontrolniksonda \
    timeout 120 kontrolnik "$@"
}

echo "==> kontrolnik from the PATH as the user, without a database"
as_user >"$work/out1.txt" 2>"$work/err1.txt" || { cat "$work/out1.txt" "$work/err1.txt"; fail "kontrolnik failed"; }
cat "$work/out1.txt"
grep -qF 'BOX: Nebyl nalezen soubor databáze "/home/uzivatel/Kontrolnik/Kontrolnik.mdb"' "$work/out1.txt" ||
  fail "no message naming ~/Kontrolnik/Kontrolnik.mdb"
ls -la "$home/Kontrolnik"
left=$(cd "$home" && find . -mindepth 1 \( -type l -o \( -type f -perm /111 \) \) -print)
[ -z "$left" ] || fail "the home folder holds links or programs: $left"

echo "==> The user drops the database into ~/Kontrolnik and starts it again"
cp "$work/Kontrolnik.mdb" "$home/Kontrolnik/"
in_root chown uzivatel:uzivatel /home/uzivatel/Kontrolnik/Kontrolnik.mdb
as_user >"$work/out2.txt" 2>"$work/err2.txt" || { cat "$work/out2.txt" "$work/err2.txt"; fail "kontrolnik failed"; }
cat "$work/out2.txt"
! grep -q '^BOX: ' "$work/out2.txt" || fail "the program showed a message"
grep -qE '^La_Spotreb_Celkem=[1-9][0-9]*$' "$work/out2.txt" || fail "the overview is not filled"
grep -qE '^ABOUT: .*TP07 +[0-9]' "$work/out2.txt" || fail "the print module did not load"
grep -q '^CLOSE$' "$work/out2.txt" || fail "the main window was not reached"

echo "==> kontrolnik PATH with a file elsewhere"
cp "$work/Kontrolnik.mdb" "$root/tmp/iny export.mdb"
chmod a+r "$root/tmp/iny export.mdb"
as_user "/tmp/iny export.mdb" >"$work/out3.txt" 2>"$work/err3.txt" || { cat "$work/out3.txt" "$work/err3.txt"; fail "kontrolnik PATH failed"; }
grep -qxF 'TITLE: Omnira - Kontrolník elektrických spotrebičov - /tmp/iny export.mdb' "$work/out3.txt" ||
  { cat "$work/out3.txt"; fail "the caption does not name the file"; }

echo "==> dpkg -r"
in_root dpkg -r kontrolnik >/dev/null
[ ! -e "$root$folder" ] || fail "$folder left behind"
[ ! -e "$root/usr/bin/kontrolnik" ] || fail "/usr/bin/kontrolnik left behind"
[ ! -e "$root/usr/share/applications/kontrolnik.desktop" ] || fail "the menu entry left behind"
[ "$(ls -A "$home/Kontrolnik")" = "Kontrolnik.mdb" ] || fail "~/Kontrolnik holds more than the user's database"
echo "==> The .deb installs, runs and uninstalls in a fresh Debian 12 root, leaving only the user's data"
