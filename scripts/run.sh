#!/bin/sh
# Installs what is missing, builds and starts the program.
set -e
here=$(cd "$(dirname "$0")/.." && pwd)
"$here/scripts/install-deps.sh"
"$here/scripts/build.sh"
exec "${TOLLIVANT_BUILD_DIR:-$here/build}/bin/tollivant" "$@"
