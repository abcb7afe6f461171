#!/usr/bin/env bash
# Tries the README's steps as a newcomer would, in a minimal Debian 12 root
# (mmdebstrap, run as root): the setup script, the release build, the Debian
# package, its installation, and a headless start that must print nothing
# but its state line. Slow (a whole build in a fresh root); not part of CI.
#   scripts/fresh-debian.sh [root-folder]   (default: a new temporary folder)
#   AD9854_REV=<commit> picks what is tried (default: HEAD)
set -euo pipefail
checkout=$(cd "$(dirname "$0")/.." && pwd)
root=${1:-$(mktemp -d /tmp/ad9854-fresh.XXXXXX)}
if [[ ! -x $root/usr/bin/apt-get ]]; then
  mmdebstrap --variant=minbase bookworm "$root"
fi
cp /etc/resolv.conf "$root/etc/resolv.conf"
mount -t proc proc "$root/proc"
mount --bind /dev "$root/dev"
mount --bind /dev/pts "$root/dev/pts"
trap 'umount "$root/dev/pts" "$root/dev" "$root/proc"' EXIT

# The checkout as a clone would give it: what is committed.
rm -rf "$root/root/ad9854"
mkdir -p "$root/root/ad9854"
git -C "$checkout" archive "${AD9854_REV:-HEAD}" | tar -x -C "$root/root/ad9854"

chroot "$root" /usr/bin/env -i HOME=/root PATH=/usr/sbin:/usr/bin:/sbin:/bin LANG=C.UTF-8 /bin/bash -euo pipefail -c '
cd /root/ad9854
scripts/setup.sh
scripts/build.sh release -DCMAKE_BUILD_TYPE=Release -DAD9854_BUILD_TESTS=OFF
(cd build/release && cpack)
apt-get install -y -qq ./build/release/ad9854-panel_*.deb
ad9854 --version
# A healthy headless start says where it listens, and nothing else.
export XDG_CONFIG_HOME=$(mktemp -d)
# What a login session gives; a bare chroot has none and Qt would say so.
export XDG_RUNTIME_DIR=$(mktemp -d) && chmod 700 "$XDG_RUNTIME_DIR"
ad9854 --headless 2>headless.err & panel=$!
for _ in $(seq 100); do grep -q listening headless.err && break; sleep 0.1; done
kill -TERM $panel; wait $panel || true
cat headless.err
if grep -v "^ad9854: " headless.err; then echo "unexpected output at a headless start" >&2; exit 1; fi
echo "fresh Debian 12: all steps passed"
'
