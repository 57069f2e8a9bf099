#!/usr/bin/env bash
# Sets everything up, builds, and runs every test: SQLite and PostgreSQL (a throwaway cluster on
# 127.0.0.1 that this script starts and stops).
set -euo pipefail
cd "$(dirname "$0")/.."
ROOT="$(pwd)"
scripts/setup.sh
BUILD_DIR="${QUORVIX_BUILD_DIR:-build}"

pgdir="$(mktemp -d /tmp/quorvix-pg.XXXXXX)"
chmod 755 "$pgdir"
trap '"$ROOT/scripts/pg-test-cluster.sh" stop "$pgdir"' EXIT
export QUORVIX_TEST_PG_URL="$(scripts/pg-test-cluster.sh start "$pgdir")"
export QUORVIX_TEST_REQUIRE_PG=1
echo "PostgreSQL for tests: $QUORVIX_TEST_PG_URL"

cd "$BUILD_DIR"
ctest --output-on-failure --parallel "$(nproc)" "$@"
