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
missing=()
for pkg in "${wanted[@]}"; do
  status=$(dpkg-query -W -f='${db:Status-Status}' "$pkg" 2>/dev/null || true)
  [ "$status" = "installed" ] || missing+=("$pkg")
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

if [ "$given" -eq 0 ]; then
  check_tools || { echo "install-deps: the tests' tools are not complete (see above)" >&2; exit 1; }
fi

bash scripts/setup-machine-folder.sh
