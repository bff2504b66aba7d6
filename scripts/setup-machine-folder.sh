#!/usr/bin/env bash
# Creates the machine-wide folder (machine registry hive) and the common files
# folder in it when they are missing: owned by group "zadarud", group-writable
# and set-gid, so that every member of the group can write the machine settings
# and the shared files (admin.ini, Error.log, global pick lists). Without root rights or sudo
# it only says what is missing; the program then runs with read-only machine settings.
set -euo pipefail
dir=${ZADARUD_MACHINE_DIR:-/var/lib/zadarud}
common="$dir/Vexaro Pro"
[ -d "$dir" ] && [ -d "$common" ] && exit 0

if [ "$(id -u)" -eq 0 ]; then
  run() { "$@"; }
elif command -v sudo >/dev/null && sudo -n true 2>/dev/null; then
  run() { sudo "$@"; }
else
  echo "Note: $common is missing; machine settings stay read-only until an administrator runs scripts/setup-machine-folder.sh as root."
  exit 0
fi

getent group zadarud >/dev/null || run groupadd --system zadarud
run install -d -m 2775 -g zadarud "$dir" "$common"
echo "Created $common (group zadarud; add users with: usermod -aG zadarud USER)."
