#!/usr/bin/env bash
# Sets everything up, builds, compiles the sources once without precompiled headers, and runs every
# test: SQLite and PostgreSQL (a throwaway cluster on 127.0.0.1 that this script starts and stops).
set -euo pipefail
cd "$(dirname "$0")/.."
ROOT="$(pwd)"
scripts/setup.sh
BUILD_DIR="${QUORVIX_BUILD_DIR:-build}"
# Every source once without the precompiled headers (QUORVIX_SKIP_NO_PCH=1 leaves it out).
if [ "${QUORVIX_SKIP_NO_PCH:-0}" != 1 ]; then
  scripts/check-no-pch.sh
fi

pgdir="$(mktemp -d /tmp/quorvix-pg.XXXXXX)"
chmod 755 "$pgdir"
trap '"$ROOT/scripts/pg-test-cluster.sh" stop "$pgdir"' EXIT
export QUORVIX_TEST_PG_URL="$(scripts/pg-test-cluster.sh start "$pgdir")"
export QUORVIX_TEST_REQUIRE_PG=1
echo "PostgreSQL for tests: $QUORVIX_TEST_PG_URL"

cd "$BUILD_DIR"
ctest --output-on-failure --parallel "$(nproc)" "$@"
