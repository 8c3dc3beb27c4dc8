#!/usr/bin/env bash
# Runs a test with SUANPAN_SMALL_DISK naming a 1 MiB disk of its own: a
# tmpfs mounted in a private user and mount namespace, which needs no root.
# Where the system allows no such namespace the test runs without the disk
# and skips what needs it.
#   with_small_disk.sh PROGRAM [ARGS...]
set -uo pipefail
disk=$(mktemp -d)
if unshare -rm true 2>/dev/null; then
  unshare -rm bash -c 'mount -t tmpfs -o size=1m tmpfs "$0" && SUANPAN_SMALL_DISK="$0" exec "$@"' \
    "$disk" "$@"
else
  echo "with_small_disk.sh: no user namespace; running without a small disk"
  "$@"
fi
code=$?
rmdir "$disk"
exit $code
