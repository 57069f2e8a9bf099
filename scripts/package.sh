#!/usr/bin/env bash
# Builds the two Debian packages, quorvix and quorvix-server, into dist/ and runs lintian over them.
#   scripts/package.sh            (build folder: build-package/, set QUORVIX_PACKAGE_BUILD_DIR for another)
# Install on Debian 12 with: sudo apt install ./dist/quorvix_*.deb ./dist/quorvix-server_*.deb
set -euo pipefail
cd "$(dirname "$0")/.."
QUORVIX_EXTRA_PACKAGES="dpkg-dev lintian" scripts/setup.sh --install-only
build="${QUORVIX_PACKAGE_BUILD_DIR:-build-package}"
# Debian's hardening flags (fortified functions, stack protector, read-only relocations bound at start).
export DEB_BUILD_MAINT_OPTIONS=hardening=+all
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_INSTALL_PREFIX=/usr \
    -DCMAKE_CXX_FLAGS="$(dpkg-buildflags --get CPPFLAGS) $(dpkg-buildflags --get CXXFLAGS)" \
    -DCMAKE_EXE_LINKER_FLAGS="$(dpkg-buildflags --get LDFLAGS)" \
    -DQUORVIX_BUILD_TESTS=OFF -DQUORVIX_BUILD_BENCH=OFF
cmake --build "$build"
(cd "$build" && cpack -G DEB)
mkdir -p dist
rm -f dist/quorvix*.deb
cp "$build"/quorvix*.deb dist/
for deb in dist/*.deb; do
    echo "== $deb"
    dpkg-deb --info "$deb" | sed -n '/Package:/,$p'
done
lintian --info --no-tag-display-limit dist/*.deb || true
