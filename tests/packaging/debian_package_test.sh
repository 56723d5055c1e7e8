#!/usr/bin/env bash
# The Debian package as Debian's tools and a user see it:
#
#   tests/packaging/debian_package_test.sh PACKAGE.deb
#
# lintian finds no error and no warning; the package holds the programs, the desktop entry,
# the icons, the man pages and the handbook with its pictures; the man pages name every
# command and format without warnings; the desktop entry and the AppStream data pass their
# validators; installed into a scratch root with dpkg, the programs run from there and say
# their version, and removing the package leaves nothing behind.
set -euo pipefail
cd "$(dirname "$0")/../.."
deb=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
version=$(dpkg-deb -f "$deb" Version)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0

Fail() {
  echo "FEHLER: $*"
  failures=$((failures + 1))
}
Ok() { echo "ok: $*"; }

# lintian (as root it only warns about that).
lintian --fail-on error,warning "$deb" >"$work/lintian" 2>&1 && Ok "lintian ohne Fehler und Warnungen" ||
  Fail "lintian: $(grep -v 'root privileges' "$work/lintian")"

dpkg-deb -c "$deb" | awk '{ print $6 }' | sed 's|^\./|/|' >"$work/files"
for file in /usr/bin/nahtstein /usr/bin/nahtstein-gui /usr/share/applications/nahtstein-gui.desktop \
  /usr/share/icons/hicolor/scalable/apps/nahtstein.svg /usr/share/icons/hicolor/48x48/apps/nahtstein.png \
  /usr/share/icons/hicolor/256x256/apps/nahtstein.png /usr/share/man/man1/nahtstein.1.gz \
  /usr/share/man/man1/nahtstein-gui.1.gz /usr/share/metainfo/nahtstein-gui.metainfo.xml \
  /usr/share/mime/packages/nahtstein.xml /usr/share/doc/nahtstein/handbuch/handbuch.html \
  /usr/share/doc/nahtstein/copyright /usr/share/doc/nahtstein/examples/demo.anl; do
  grep -qx "$file" "$work/files" && Ok "im Paket: $file" || Fail "fehlt im Paket: $file"
done

dpkg-deb -x "$deb" "$work/content"
doc=$work/content/usr/share/doc/nahtstein
# Every picture and every link inside the handbook is there, for reading it offline.
/usr/bin/python3 - "$doc/handbuch/handbuch.html" >"$work/handbook" <<'EOF' || Fail "Handbuch: $(cat "$work/handbook")"
import pathlib, re, sys
page = pathlib.Path(sys.argv[1])
text = page.read_text(encoding="utf-8")
ids = set(re.findall(r'id="([^"]+)"', text))
bad = [f"Bild {p} fehlt" for p in re.findall(r'<img[^>]* src="([^"]+)"', text) if not (page.parent / p).is_file()]
bad += [f"Verweis #{a} ohne Ziel" for a in re.findall(r'href="#([^"]+)"', text) if a not in ids]
bad += [f"Verweis {a} nach außen" for a in re.findall(r'(?:src|href)="([a-z]+:[^"]*)"', text)]
if bad:
    print("\n".join(bad))
sys.exit(1 if bad else 0)
EOF
[ -s "$work/handbook" ] || Ok "Handbuch: Bilder und Verweise vollständig, nichts aus dem Netz"

# The man pages: formatted without warnings, and each command of --help is described.
for page in nahtstein nahtstein-gui; do
  if LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -E UTF-8 -l "$work/content/usr/share/man/man1/$page.1.gz" \
    >"$work/$page.txt" 2>"$work/$page.warnings" && [ ! -s "$work/$page.warnings" ]; then
    Ok "man $page ohne Warnungen"
  else
    Fail "man $page: $(cat "$work/$page.warnings")"
  fi
done
commands=$("$work/content/usr/bin/nahtstein" --help | awk '/^Befehle:/ { on = 1; next } on && NF { print $1 }')
[ -n "$commands" ] || Fail "nahtstein --help nennt keine Befehle"
for command in $commands; do
  grep -qE "^ {7}$command( |\$)" "$work/nahtstein.txt" && Ok "man nahtstein beschreibt $command" ||
    Fail "man nahtstein beschreibt den Befehl $command nicht"
done

desktop-file-validate "$work/content/usr/share/applications/nahtstein-gui.desktop" >"$work/desktop" 2>&1 &&
  [ ! -s "$work/desktop" ] && Ok "Desktop-Eintrag gültig" || Fail "Desktop-Eintrag: $(cat "$work/desktop")"
# Errors only: the id is not a reverse domain name (a warning), the project has no domain.
appstreamcli validate --no-net "$work/content/usr/share/metainfo/nahtstein-gui.metainfo.xml" >"$work/appstream" 2>&1 || true
grep -q '^E:' "$work/appstream" && Fail "AppStream-Daten: $(cat "$work/appstream")" || Ok "AppStream-Daten ohne Fehler"

# Installed into a scratch root: the libraries are the build machine's, the package's own
# dependencies are not installed there.
root=$work/root
mkdir -p "$root/var/lib/dpkg/updates" "$root/var/lib/dpkg/info"
touch "$root/var/lib/dpkg/status"
dpkg --root="$root" --force-depends --force-not-root -i "$deb" >"$work/dpkg" 2>&1 || Fail "dpkg -i: $(cat "$work/dpkg")"
[ "$("$root/usr/bin/nahtstein" --version)" = "nahtstein $version" ] && Ok "nahtstein --version aus dem Paket" ||
  Fail "nahtstein --version: $("$root/usr/bin/nahtstein" --version 2>&1)"
[ "$("$root/usr/bin/nahtstein-gui" --version)" = "nahtstein-gui $version" ] && Ok "nahtstein-gui --version aus dem Paket" ||
  Fail "nahtstein-gui --version: $("$root/usr/bin/nahtstein-gui" --version 2>&1)"
cp "$root/usr/share/doc/nahtstein/examples/demo.anl" "$work/meine.anl"
"$root/usr/bin/nahtstein" info "$work/meine.anl" --ubek-dir "$root/usr/share/doc/nahtstein/examples/ubek" >"$work/info" &&
  grep -q "^Gleise: 25$" "$work/info" && Ok "nahtstein info auf der Demo aus dem Paket" ||
  Fail "nahtstein info: $(cat "$work/info")"
dpkg --root="$root" --force-depends --force-not-root --purge nahtstein >"$work/dpkg" 2>&1 || Fail "dpkg --purge: $(cat "$work/dpkg")"
left=$(cd "$root" && find usr -not -type d 2>/dev/null || true)
[ -z "$left" ] && Ok "nach dem Entfernen nichts übrig" || Fail "nach dem Entfernen übrig: $left"

if [ "$failures" != 0 ]; then
  echo "$(basename "$deb"): $failures Fehler"
  exit 1
fi
echo "$(basename "$deb"): alles in Ordnung"
