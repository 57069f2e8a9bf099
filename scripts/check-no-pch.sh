#!/usr/bin/env bash
# Compiles the client and the service (the targets with precompiled headers) once without them, so
# that a source relying on the precompiled headers for its includes fails here rather than on the
# next change of the header list. Unoptimised and without debug information: only the compiler's
# front end matters. QUORVIX_NO_PCH_DIR names the build folder (default build-nopch).
set -euo pipefail
cd "$(dirname "$0")/.."
dir="${QUORVIX_NO_PCH_DIR:-build-nopch}"
if [ ! -f "$dir/build.ninja" ]; then
  cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Check -DQUORVIX_NO_PCH=ON \
    -DQUORVIX_BUILD_TESTS=OFF -DQUORVIX_BUILD_BENCH=OFF >/dev/null
fi
start=$SECONDS
# -k 0: every failing source, not only the first.
cmake --build "$dir" --target quorvix_client quorvix_service --parallel "$(nproc)" -- -k 0
echo "Sources compile without precompiled headers ($((SECONDS - start)) s)."
