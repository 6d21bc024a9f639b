#!/usr/bin/env bash
# Runs a Windows program under Wine in the given prefix, quietly and without the
# Mono/Gecko install prompts: wine-run.sh PREFIX PROGRAM [ARGUMENT...]
set -euo pipefail
prefix=$1
shift
"$(dirname "$0")/prepare-prefix.sh" "$prefix"
export WINEPREFIX=$prefix
export WINEDEBUG=${WINEDEBUG:--all}
export WINEDLLOVERRIDES=${WINEDLLOVERRIDES:-mscoree,mshtml=}
exec wine "$@"
