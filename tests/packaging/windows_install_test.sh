#!/usr/bin/env bash
# The Windows installer as an administrator and a user meet it, under Wine in a fresh prefix:
#
#   tests/packaging/windows_install_test.sh BUILD_DIR      (build-win64 or build-win32)
#
# Installs an earlier version silently with the PATH option, then this version over it
# without options; checks the Start-menu shortcuts, the uninstall entry, the PATH entry,
# "Mit Nahtstein öffnen" beside UBEK's own association, the version resources, the
# installed command on the demo and the window started from the shortcut's target; then
# uninstalls as "Apps & Features" does and compares the prefix with its state before: only
# the user's own files and settings may remain. Needs the targets installer and
# nahtstein_install_probe built (scripts/package.sh), Wine and Xvfb.
set -euo pipefail
cd "$(dirname "$0")/../.."
build=$(cd "$1" && pwd)

if [ -z "${NAHTSTEIN_IN_XVFB:-}" ]; then
  export NAHTSTEIN_IN_XVFB=1
  exec xvfb-run -a -s "-screen 0 1280x1024x24" bash "$0" "$@"
fi

version=$(sed -n 's/^#define NAHTSTEIN_VERSION_TEXT "\(.*\)"$/\1/p' "$build/generated/win/nahtstein_version.h")
numbers=$(sed -n 's/^#define NAHTSTEIN_VERSION_NUMBERS \(.*\)$/\1/p' "$build/generated/win/nahtstein_version.h" | tr , .)
setup=$(ls "$build"/nahtstein-"$version"-win*-setup.exe)
probe=$build/nahtstein_install_probe.exe
prefix=$build/wine-prefix-install
work=$build/install-test
failures=0

WineServerKill() { WINEPREFIX=$prefix wineserver -k 2>/dev/null || true; }
trap WineServerKill EXIT
WineServerKill
rm -rf "$prefix" "$work"
mkdir -p "$work"

# Runs a Windows program in the prefix; its output without CR.
Win() { sh cmake/wine-run.sh "$prefix" "$@" 2>>"$work/wine.log" | tr -d '\r'; }
Check() {  # Check WHAT EXPECTED ACTUAL
  if [ "$2" = "$3" ]; then
    echo "ok: $1"
  else
    echo "FEHLER: $1: erwartet »$2«, gefunden »$3«"
    failures=$((failures + 1))
  fi
}
Contains() {  # Contains WHAT NEEDLE HAYSTACK
  if printf '%s' "$3" | grep -qF -- "$2"; then
    echo "ok: $1"
  else
    echo "FEHLER: $1: »$2« fehlt in:"
    printf '%s\n' "$3" | sed 's/^/    /'
    failures=$((failures + 1))
  fi
}
Unix() { WINEPREFIX=$prefix winepath -u "$1" 2>/dev/null; }
RegValue() {  # RegValue KEY NAME: the text of one value ("" for the default), empty when there is none
  local file="C:\\users\\Public\\value.reg" key
  if [ -z "$2" ]; then key='@'; else key="\"$2\""; fi
  Win reg export "$1" "$file" /y >/dev/null 2>&1 || return 0
  iconv -f UTF-16 -t UTF-8 "$(Unix "$file")" | tr -d '\r' |
    awk -v k="$key=" '/^\[/ { if (++sections > 1) exit } index($0, k) == 1 { v = substr($0, length(k) + 1); if (v ~ /^"/) { v = substr(v, 2, length(v) - 2); gsub(/\\"/, "\"", v); gsub(/\\\\/, "\\", v) } print v; exit }'
  rm -f "$(Unix "$file")"
}
PathValue() {  # the user's PATH, as stored (REG_EXPAND_SZ)
  Win reg query 'HKCU\Environment' /v Path 2>/dev/null | awk '$1 == "Path" { $1 = ""; $2 = ""; sub(/^  */, ""); print }' || true
}
# What the prefix holds: its files outside Windows' own folder and the temporary folders,
# and its registry below Software.
Snapshot() {
  (cd "$prefix/drive_c" && find . -path ./windows -prune -o -path '*/Temp' -prune -o -print | LC_ALL=C sort) >"$work/$1.files"
  for root in HKCU HKLM; do
    Win reg export "$root\\Software" "C:\\users\\Public\\$root.reg" /y >/dev/null
    # Without what Wine itself rewrites as it runs (the network cards it finds).
    iconv -f UTF-16 -t UTF-8 "$prefix/drive_c/users/Public/$root.reg" | tr -d '\r' |
      awk '/^\[/ { skip = /\\NetworkCards\\/ } !skip' >"$work/$1.$root.reg"
    rm -f "$prefix/drive_c/users/Public/$root.reg"
  done
}

# A fresh prefix whose windows open on a virtual desktop (no window manager under Xvfb).
Win reg add 'HKCU\Software\Wine\Explorer' /v Desktop /d Default /f >/dev/null
Win reg add 'HKCU\Software\Wine\Explorer\Desktops' /v Default /d 1280x1024 /f >/dev/null
# Wine links the user's folders (Documents, Desktop, ...) to the home folder; here they are
# folders of the prefix, so that nothing is written outside it.
for link in "$prefix"/drive_c/users/*/*; do
  if [ -L "$link" ]; then
    rm "$link"
    mkdir "$link"
  fi
done
# UBEK's association of .anl, which Nahtstein must leave alone.
Win reg add 'HKCU\Software\Classes\.anl' /ve /d UbekSimDoc /f >/dev/null
Snapshot before

profile=$(Win cmd /c 'echo %USERPROFILE%')
localAppData=$(Win cmd /c 'echo %LOCALAPPDATA%')
appData=$(Win cmd /c 'echo %APPDATA%')
instdir="$localAppData\\Programs\\Nahtstein"
startMenu="$appData\\Microsoft\\Windows\\Start Menu\\Programs"
uninstallKey='HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\Nahtstein'

# An earlier version (the same files under an older version number), with the PATH option.
start=$(date +%s.%N)
makensis -V1 -NOCD -DVERSION=0.9 -DVERSION_NUMBERS=0.9.0.0 -DBITS="$(basename "$setup" | sed 's/.*-win\([0-9]*\)-setup\.exe$/\1/')" \
  -DFILES="$build/installer-files.nsh" -DICON=src/win/nahtstein.ico -DOUTFILE="$work/earlier-setup.exe" \
  cmake/installer.nsi >/dev/null
Win "$work/earlier-setup.exe" /S /Suchpfad >/dev/null
Check "frühere Version installiert" 0.9 "$(RegValue "$uninstallKey" DisplayVersion)"
# The user's own files and settings, which every step from here must keep.
cp "$(Unix "$instdir\\examples\\demo.anl")" "$(Unix "$profile\\Documents")/meine.anl"
Win reg add 'HKCU\Software\Nahtstein\Nahtstein' /v Fenster /d gemerkt /f >/dev/null

# This version over it, without options, as an administrator would roll it out.
Win "$setup" /S >/dev/null
Check "Version im Eintrag von Apps & Features" "$version" "$(RegValue "$uninstallKey" DisplayVersion)"
Check "Ordner der früheren Version" "$instdir" "$(RegValue "$uninstallKey" InstallLocation)"
Check "Deinstallation ohne Fragen" "\"$instdir\\uninstall.exe\" /S" "$(RegValue "$uninstallKey" QuietUninstallString)"
Check "Einstellung der früheren Version behalten" gemerkt "$(RegValue 'HKCU\Software\Nahtstein\Nahtstein' Fenster)"
Check "eigene Anlage behalten" "$(cksum <examples/demo.anl)" "$(cksum <"$(Unix "$profile\\Documents")/meine.anl")"
path=$(PathValue)
Check "Suchpfad der früheren Version behalten, einmal" "$instdir" "$path"

for shortcut in Nahtstein Nahtstein-Handbuch; do
  [ -f "$(Unix "$startMenu\\$shortcut.lnk")" ] && found=ja || found=nein
  Check "Startmenü: $shortcut" ja "$found"
done
link=$(Win "$probe" link "$startMenu\\Nahtstein.lnk")
Contains "Verknüpfung Nahtstein" "Ziel=$instdir\\nahtstein-gui.exe" "$link"
handbookLink=$(Win "$probe" link "$startMenu\\Nahtstein-Handbuch.lnk")
Contains "Verknüpfung Nahtstein-Handbuch" "Ziel=$instdir\\handbuch\\handbuch.html" "$handbookLink"
[ -f "$(Unix "$instdir\\handbuch\\handbuch.html")" ] && found=ja || found=nein
Check "Handbuch installiert" ja "$found"
head -c 3 "$(Unix "$instdir\\LIESMICH.txt")" | od -An -tx1 | tr -d ' \n' >"$work/bom"
Check "LIESMICH.txt beginnt mit der Kennung für UTF-8" efbbbf "$(cat "$work/bom")"
grep -q $'\r$' "$(Unix "$instdir\\LIESMICH.txt")" && crlf=ja || crlf=nein
Check "LIESMICH.txt mit CR LF" ja "$crlf"

Check "UBEK bleibt das Programm für .anl" UbekSimDoc "$(RegValue 'HKCU\Software\Classes\.anl' '')"
Check "„Mit Nahtstein öffnen“" "Mit Nahtstein öffnen" \
  "$(RegValue 'HKCU\Software\Classes\SystemFileAssociations\.anl\shell\Nahtstein' '')"
Check "Befehl von „Mit Nahtstein öffnen“" "\"$instdir\\nahtstein-gui.exe\" \"%1\"" \
  "$(RegValue 'HKCU\Software\Classes\SystemFileAssociations\.anl\shell\Nahtstein\command' '')"

for exe in nahtstein nahtstein-gui; do
  info=$(Win "$probe" version "$instdir\\$exe.exe")
  for line in "FileVersion=$version" "ProductVersion=$version" "CompanyName=Nahtstein" "ProductName=Nahtstein" \
    "OriginalFilename=$exe.exe" "Dateiversion-Zahlen=$numbers" "Symbole=1" "Ausfuehrungsebene=asInvoker"; do
    Contains "$exe.exe: $line" "$line" "$info"
  done
done

# The installed command on the demo, from the program folder as a user would run it.
output=$(Win cmd /c "cd /d \"$instdir\" && nahtstein.exe info examples\\demo.anl --ubek-dir examples\\ubek")
Contains "nahtstein.exe info auf der Demo" "Gleise: 25" "$output"
output=$(Win cmd /c "cd /d \"$instdir\" && nahtstein.exe --version")
Check "nahtstein.exe --version" "nahtstein $version" "$output"

# The window, started from the shortcut's target on the user's layout, and closed again.
target=$(printf '%s\n' "$link" | sed -n 's/^Ziel=//p')
window=$(Win "$probe" window "$target" "$profile\\Documents\\meine.anl")
Contains "Fenster aus dem Startmenü geöffnet" "Fenster=UBEK Anlagen Nahtstein" "$window"
Contains "Fenster geschlossen" "Ende=0" "$window"
end=$(date +%s.%N)

# Uninstalling as "Apps & Features" does: the uninstaller copies itself away and returns at
# once, so the test waits for its entry to go.
uninstall=$(RegValue "$uninstallKey" QuietUninstallString)
uninstaller=$(printf '%s' "$uninstall" | sed 's/^"\([^"]*\)".*$/\1/')
Check "Deinstallation ohne Fragen ist das Deinstallationsprogramm mit /S" "\"$uninstaller\" /S" "$uninstall"
Win "$uninstaller" /S >/dev/null || true
for _ in $(seq 1 100); do
  [ -z "$(RegValue "$uninstallKey" DisplayName)" ] && break
  sleep 0.2
done
Check "Eintrag in Apps & Features entfernt" "" "$(RegValue "$uninstallKey" DisplayName)"
Check "Suchpfad wieder ohne Nahtstein" "" "$(PathValue)"
Check "UBEK bleibt das Programm für .anl" UbekSimDoc "$(RegValue 'HKCU\Software\Classes\.anl' '')"
Snapshot after

# Left: only the user's own layout (with its backup) and settings.
diff "$work/before.files" "$work/after.files" | grep '^[<>]' >"$work/files.diff" || true
Check "übrige Dateien" "$(printf '> ./users/%s/Documents/meine.anl' "$(basename "$(Unix "$profile")")")" \
  "$(cat "$work/files.diff")"
for root in HKCU HKLM; do
  diff "$work/before.$root.reg" "$work/after.$root.reg" | grep '^[<>]' >"$work/$root.diff" || true
done
# What the window stored when it was opened above (place, size, recent layouts) is the
# user's too and stays.
Check "übrige Registrierung (HKCU)" "$(printf '> [HKEY_CURRENT_USER\\Software\\Nahtstein]\n> [HKEY_CURRENT_USER\\Software\\Nahtstein\\Nahtstein]\n> "Fenster"="gemerkt"')" \
  "$(grep -v -E '^> *$|^>   |^> "(Anlagen|FensterX|FensterY|FensterBreite|FensterHoehe|FensterMaximiert|Vorschau|Sicherung|UBEK-Verzeichnis)"=' "$work/HKCU.diff")"
Check "übrige Registrierung (HKLM)" "" "$(cat "$work/HKLM.diff")"

awk -v s="$start" -v e="$end" 'BEGIN { printf "Installieren, prüfen und Starten: %.1f s\n", e - s }'
if [ "$failures" != 0 ]; then
  echo "$(basename "$setup"): $failures Fehler (Einzelheiten in $work)"
  exit 1
fi
# The prefix takes about 1 GB; KEEP_WINE_PREFIXES=1 keeps it.
WineServerKill
if [ "${KEEP_WINE_PREFIXES:-0}" != 1 ]; then rm -rf "$prefix" "$work"; fi
echo "$(basename "$setup"): alles in Ordnung"
