#!/usr/bin/env bash
# Sets everything up and starts the desktop program in local mode (its own service on this machine).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
exec "${QUORVIX_BUILD_DIR:-build}/client/quorvix" "$@"
