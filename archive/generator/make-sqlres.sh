#!/bin/sh
# Writes the reserved-word list sqlres.txt: every keyword of SQLite (listed by
# the program vx_sqlite_keywords through SQLite's keyword API) and of MariaDB
# (INFORMATION_SCHEMA.KEYWORDS of a private server started for the purpose),
# upper case, sorted, one a line. Operators that MariaDB lists among its
# keywords ("<=", "&&", ...) are left out: only names can be column names.
#
#   make-sqlres.sh SQLITE_KEYWORDS_PROGRAM OUTPUT_FILE
#
# Usually run as: cmake --build <build> --target sqlres
set -eu

if [ $# -ne 2 ]; then
    echo "usage: $0 SQLITE_KEYWORDS_PROGRAM OUTPUT_FILE" >&2
    exit 2
fi
sqlite_keywords=$1
output=$2
here=$(cd "$(dirname "$0")" && pwd)
server_script=$here/../../tests/support/mariadb-test-server.sh

work=$(mktemp -d "${TMPDIR:-/tmp}/vx-sqlres.XXXXXX")
state=$work/server.state
cleanup() {
    if [ -f "$state" ]; then
        "$server_script" stop "$state" >/dev/null 2>&1 || true
    fi
    rm -rf "$work"
}
trap cleanup EXIT INT TERM

"$sqlite_keywords" >"$work/sqlite.txt"

"$server_script" start "$state" >/dev/null
socket=$(sed -n 's/^socket=//p' "$state")
user=$(sed -n 's/^user=//p' "$state")
password=$(sed -n 's/^password=//p' "$state")
# The password goes through the environment, not the command line.
MYSQL_PWD=$password mariadb --socket="$socket" --user="$user" --batch --skip-column-names \
    --execute="SELECT WORD FROM INFORMATION_SCHEMA.KEYWORDS" >"$work/mariadb.txt"

cat "$work/sqlite.txt" "$work/mariadb.txt" |
    tr '[:lower:]' '[:upper:]' |
    grep -E '^[A-Z_][A-Z0-9_]*$' |
    LC_ALL=C sort -u >"$work/sqlres.txt"

# Replaced in one step, so a build that copies it never sees half a file.
cp "$work/sqlres.txt" "$output.new"
mv "$output.new" "$output"
echo "$(wc -l <"$output") words written to $output"
