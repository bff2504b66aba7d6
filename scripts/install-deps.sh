#!/usr/bin/env bash
# Installs the Debian packages of deps/debian-packages.txt (or of the package
# lists given as arguments) that are missing, then prepares the machine-wide
# folder of the program.
set -euo pipefail
cd "$(dirname "$0")/.."

as_root() {
  if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi
}

lists=("$@")
given=$#
[ "${#lists[@]}" -gt 0 ] || lists=(deps/debian-packages.txt)
mapfile -t wanted < <(sed -e 's/#.*//' -e 's/[[:space:]]//g' "${lists[@]}" | grep -v '^$')
# One dpkg-query for all packages: one call per package took 20 s.
declare -A installed=()
while read -r name state; do
  if [ "$state" = "installed" ]; then installed[$name]=1; fi
done < <(dpkg-query -W -f='${Package} ${db:Status-Status}\n' "${wanted[@]}" 2>/dev/null || true)
missing=()
for pkg in "${wanted[@]}"; do
  [ -n "${installed[$pkg]:-}" ] || missing+=("$pkg")
done

if [ "${#missing[@]}" -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  as_root apt-get update
  as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends "${missing[@]}"
fi

# Each tool the tests call must really run: a package that installs without a
# dependency of its own (msgconvert without Email::Address, say) fails here with
# its name, not later as a failed test.
check_tools() {
  local failed=0 pkg command
  while IFS='|' read -r pkg command; do
    pkg=$(echo "$pkg" | sed -e 's/#.*//' -e 's/[[:space:]]//g')
    [ -n "$pkg" ] || continue
    command=$(echo "$command" | sed -e "s/^[[:space:]]*//")
    if ! bash -c "$command" >/dev/null 2>&1 </dev/null; then
      echo "install-deps: \"$command\" does not run; package $pkg is missing or incomplete" >&2
      failed=1
    fi
  done < deps/oracle-checks.txt
  return "$failed"
}

# The checks take half a minute; they run again only when the package lists
# or the installed packages (dpkg's status file) changed since they passed.
checks_fingerprint() {
  { cat deps/debian-packages.txt deps/oracle-checks.txt; stat -c '%Y %s' /var/lib/dpkg/status; } | sha256sum
}
checked_stamp=.cache/deps-checked
if [ "$given" -eq 0 ]; then
  fingerprint=$(checks_fingerprint 2>/dev/null || true)
  if [ ! -f /var/lib/dpkg/status ] || [ "$(cat "$checked_stamp" 2>/dev/null)" != "$fingerprint" ]; then
    check_tools || { echo "install-deps: the tests' tools are not complete (see above)" >&2; exit 1; }
    mkdir -p "$(dirname "$checked_stamp")"
    echo "$fingerprint" > "$checked_stamp"
  fi
fi

bash scripts/setup-machine-folder.sh
