#!/usr/bin/env bash
# Runs a test executable as an ordinary user, for cases that root would pass
# regardless (read-only files, missing rights): directly when the tests do not
# run as root, else as "nobody" from a private copy of the executable (the
# build folder need not be readable for that user).
set -euo pipefail
exe=$1
shift
if [ "$(id -u)" -ne 0 ]; then
    exec "$exe" "$@"
fi
dir=$(mktemp -d /tmp/zadarud-unprivileged-XXXXXX)
trap 'rm -rf "$dir"' EXIT
install -m 0755 "$exe" "$dir/"
chmod 0755 "$dir"
HOME="$dir" TMPDIR=/tmp setpriv --reuid=nobody --regid=nogroup --clear-groups -- "$dir/$(basename "$exe")" "$@"
