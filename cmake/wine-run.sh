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
exec wine "$@"
