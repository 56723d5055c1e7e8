#!/bin/sh
# Runs a Windows program under Wine in a prefix of its own:  wine-run.sh PREFIX PROGRAM [ARGS...]
#
# The first call creates the prefix. Wine's server and its helper programs (services,
# devices, desktop) are started here with /dev/null as their standard streams, so that
# they never hold a pipe of the caller open (a test runner would wait for them); the
# server stays 60 s after the last program, so that a test run reuses one Wine session.
# End it at once with:  WINEPREFIX=PREFIX wineserver -k
set -e
prefix=$1
shift
WINEPREFIX=$(mkdir -p "$prefix" && cd "$prefix" && pwd)
WINEDEBUG=${WINEDEBUG:--all}
WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
export WINEPREFIX WINEDEBUG WINEDLLOVERRIDES
(
  flock 9
  if wineserver -p60 9>&-; then
    # A new session: start the helpers now, detached from the caller's streams.
    wineboot -i 9>&-
  fi
) 9>"$WINEPREFIX/.nahtstein-lock" </dev/null >/dev/null 2>&1
# Debian's "wine" is the 32-bit loader: it starts a 64-bit program through one more process
# (start.exe and ShellExecuteEx), a step that was seen to fail under load ("Application could
# not be started ... ShellExecuteEx failed: Internal error") before the program ran at all.
# A 64-bit program is started by the 64-bit loader directly.
loader=wine
if [ -x /usr/lib/wine/wine64 ] && [ -f "$1" ]; then
  header=$(od -An -tu4 -j60 -N4 "$1" | tr -d ' ')  # e_lfanew: where the PE header starts
  if [ -n "$header" ] && [ "$(od -An -tx2 -j$((header + 4)) -N2 "$1" | tr -d ' ')" = 8664 ]; then
    loader=/usr/lib/wine/wine64
  fi
fi
exec "$loader" "$@"
