#!/usr/bin/env bash
# Installs dist/quorvix_*.deb and dist/quorvix-server_*.deb on a clean Debian 12 (a debootstrap
# chroot made once in the folder given, default /var/tmp/quorvix-bookworm) and checks that they work:
# the service user, data folder and settings file; the service started as its unit starts it
# answering on 127.0.0.1; the desktop entry's command showing its first window under Xvfb (a PNG)
# and its own service (a module loaded from the installed folder) answering.
# Needs root. Run scripts/package.sh first.
set -euo pipefail
cd "$(dirname "$0")/.."
root="${1:-/var/tmp/quorvix-bookworm}"
QUORVIX_EXTRA_PACKAGES="debootstrap" scripts/setup.sh --install-only
if [ ! -x "$root/usr/bin/apt-get" ]; then
  debootstrap --variant=minbase bookworm "$root" http://deb.debian.org/debian
  cat > "$root/etc/apt/sources.list" <<'LIST'
deb http://deb.debian.org/debian bookworm main
deb http://deb.debian.org/debian bookworm-updates main
deb http://deb.debian.org/debian-security bookworm-security main
LIST
fi
cp /etc/resolv.conf "$root/etc/resolv.conf"
mountpoint -q "$root/proc" || mount -t proc proc "$root/proc"
trap 'umount "$root/proc" 2>/dev/null || true' EXIT
rm -rf "$root/tmp/debs" && mkdir -p "$root/tmp/debs" && cp dist/quorvix_*.deb dist/quorvix-server_*.deb "$root/tmp/debs/"
chroot "$root" /bin/bash -euo pipefail -c '
apt-get update -q >/dev/null
DEBIAN_FRONTEND=noninteractive apt-get install -y -q /tmp/debs/*.deb >/tmp/install.log
echo "installed: $(dpkg-query -W -f="\${Package} \${Version}  " quorvix quorvix-server)"
id quorvix
stat -c "%A %U:%G %n" /var/lib/quorvix-server /etc/quorvix-server/quorvix-server.env
echo "unit: $(systemctl is-enabled quorvix-server 2>/dev/null)"
# The service as its unit runs it: its user, its settings file, its data folder.
DEBIAN_FRONTEND=noninteractive apt-get install -y -q xvfb xauth curl >/dev/null
set -a; . /etc/quorvix-server/quorvix-server.env; set +a
runuser -u quorvix -- env QUORVIX_DATA_DIR=/var/lib/quorvix-server QUORVIX_LISTEN=127.0.0.1:18420 quorvix-server --quiet &
for i in $(seq 50); do curl -sf -o /dev/null http://127.0.0.1:18420/api/sales-team && break; sleep 0.2; done
echo "service: $(curl -s -o /dev/null -w "%{http_code}" http://127.0.0.1:18420/api/sales-team)"
kill %1; wait || true
# What the application menu starts.
exec_line=$(sed -n "s/^Exec=//p" /usr/share/applications/in.quorvix.Quorvix.desktop)
rm -f /tmp/menu-start.png
HOME=/root xvfb-run -a -s "-screen 0 1280x800x24" env QUORVIX_SCREENSHOT=/tmp/menu-start.png $exec_line >/tmp/client.log 2>&1
test -s /tmp/menu-start.png && echo "desktop entry: first window painted"
# Its own service, a module of the installed program, answered the sign-in screen.
grep -q "GET /api/sales-team 200" /tmp/client.log && echo "desktop entry: local service answered"
'
cp "$root/tmp/menu-start.png" dist/menu-start.png
echo "picture: dist/menu-start.png"
