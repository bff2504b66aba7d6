#!/usr/bin/env bash
# A private MariaDB server for the tests: its own data folder and unix socket in
# a fresh temporary folder, no network, nothing shared with a system service.
#
#   mariadb-test-server.sh start STATE_FILE   start it and describe it in STATE_FILE
#   mariadb-test-server.sh stop STATE_FILE    stop it and remove its folder
#
# STATE_FILE holds "key=value" lines (socket, database, user, password, folder,
# pid); the tests find the server through it. ctest runs "start" and "stop" as
# the fixture "MariaDB" (see cmake/VxTargets.cmake). Start gives up after
# VX_MARIADB_START_TIMEOUT seconds (default 60) with the server's error log.
set -euo pipefail

readonly DATABASE=vxtest
readonly USER_NAME=vxtest
readonly PASSWORD='vx-Test-7'
readonly START_TIMEOUT=${VX_MARIADB_START_TIMEOUT:-60}
readonly STOP_TIMEOUT=30

die() {
    echo "mariadb-test-server: $*" >&2
    exit 1
}

# The server's programs; /usr/sbin is not on an ordinary user's PATH.
find_program() {
    local name
    for name in "$@"; do
        if command -v "$name" >/dev/null 2>&1; then
            command -v "$name"
            return 0
        fi
        if [ -x "/usr/sbin/$name" ]; then
            echo "/usr/sbin/$name"
            return 0
        fi
    done
    die "none of \"$*\" is installed (run \"make deps\": it installs mariadb-server and mariadb-client)"
}

state_value() { # file key
    sed -n "s/^$2=//p" "$1" | head -n 1
}

process_alive() {
    [ -n "$1" ] && kill -0 "$1" 2>/dev/null
}

# Stops the server described by a state file, politely first, then by force.
stop_server() {
    local state=$1 folder pid socket deadline
    [ -f "$state" ] || return 0
    folder=$(state_value "$state" folder)
    pid=$(state_value "$state" pid)
    socket=$(state_value "$state" socket)
    if process_alive "$pid"; then
        if [ -S "$socket" ]; then
            timeout 10 "$ADMIN" --no-defaults --socket="$socket" --user=root shutdown \
                >/dev/null 2>&1 || true
        fi
        kill -TERM "$pid" 2>/dev/null || true
        deadline=$((SECONDS + STOP_TIMEOUT))
        while process_alive "$pid" && [ $SECONDS -lt $deadline ]; do
            sleep 0.2
        done
        if process_alive "$pid"; then
            echo "mariadb-test-server: the server (pid $pid) did not stop; killing it" >&2
            kill -KILL "$pid" 2>/dev/null || true
            sleep 0.5
        fi
    fi
    # Only ever remove a folder this script made.
    case "$folder" in
    */vx-mariadb.*) rm -rf -- "$folder" ;;
    esac
    rm -f -- "$state"
}

# Gives up a start: the tail of the server's log, then the server and its folder go.
fail_start() { # state folder message
    echo "mariadb-test-server: $3" >&2
    if [ -f "$2/error.log" ]; then
        echo "--- the server's error log ---" >&2
        tail -n 40 "$2/error.log" >&2
    fi
    stop_server "$1"
    exit 1
}

start_server() {
    local state=$1 folder socket pid deadline user_args=()
    INSTALL_DB=$(find_program mariadb-install-db mysql_install_db)
    SERVER=$(find_program mariadbd mysqld)
    CLIENT=$(find_program mariadb mysql)

    # A server left over by an interrupted run goes first.
    stop_server "$state"
    mkdir -p -- "$(dirname -- "$state")"

    # /tmp rather than TMPDIR: a socket path must stay below about 100 bytes.
    folder=$(mktemp -d /tmp/vx-mariadb.XXXXXX)
    socket=$folder/mysqld.sock
    # mariadbd refuses to run as root unless told so.
    if [ "$(id -u)" -eq 0 ]; then
        user_args=(--user=root)
    fi
    local server_args=(
        --datadir="$folder/data"
        --socket="$socket"
        --skip-networking
        --pid-file="$folder/mysqld.pid"
        --log-error="$folder/error.log"
        --character-set-server=utf8mb4
        --collation-server=utf8mb4_unicode_ci
        --innodb-buffer-pool-size=64M
        --innodb-log-file-size=16M
        --innodb-flush-log-at-trx-commit=0
        --innodb-doublewrite=0
        --innodb-use-native-aio=0
        --skip-log-bin
        --max-connections=500)

    if ! timeout "$START_TIMEOUT" "$INSTALL_DB" --no-defaults "${user_args[@]}" \
        --auth-root-authentication-method=normal --skip-test-db --datadir="$folder/data" \
        >"$folder/install.log" 2>&1; then
        cat "$folder/install.log" >&2
        rm -rf -- "$folder"
        die "mariadb-install-db failed"
    fi

    # Detached from ctest's pipes and session, else ctest would wait for the server.
    setsid "$SERVER" --no-defaults "${user_args[@]}" "${server_args[@]}" \
        </dev/null >>"$folder/server.log" 2>&1 &
    pid=$!
    printf 'folder=%s\npid=%s\nsocket=%s\n' "$folder" "$pid" "$socket" >"$state"

    deadline=$((SECONDS + START_TIMEOUT))
    until timeout 5 "$ADMIN" --no-defaults --socket="$socket" --user=root \
        --connect-timeout=2 ping >/dev/null 2>&1; do
        if ! process_alive "$pid"; then
            fail_start "$state" "$folder" "the server ended during start-up"
        fi
        if [ $SECONDS -ge $deadline ]; then
            fail_start "$state" "$folder" "the server did not answer within ${START_TIMEOUT} s"
        fi
        sleep 0.2
    done

    if ! timeout 30 "$CLIENT" --no-defaults --socket="$socket" --user=root <<SQL; then
CREATE DATABASE $DATABASE CHARACTER SET utf8mb4 COLLATE utf8mb4_unicode_ci;
CREATE USER '$USER_NAME'@'localhost' IDENTIFIED BY '$PASSWORD';
GRANT ALL PRIVILEGES ON *.* TO '$USER_NAME'@'localhost';
SQL
        fail_start "$state" "$folder" "the test database and user could not be created"
    fi

    # Rewritten whole once the server is ready: the tests take the database line as the sign.
    printf 'folder=%s\npid=%s\nsocket=%s\ndatabase=%s\nuser=%s\npassword=%s\n' \
        "$folder" "$pid" "$socket" "$DATABASE" "$USER_NAME" "$PASSWORD" >"$state.new"
    mv -f -- "$state.new" "$state"
    echo "mariadb-test-server: ready on $socket (pid $pid)"
}

[ $# -eq 2 ] || die "usage: $0 {start|stop} STATE_FILE"
ADMIN=$(find_program mariadb-admin mysqladmin)
case "$1" in
start) start_server "$2" ;;
stop) stop_server "$2" && echo "mariadb-test-server: stopped" ;;
*) die "usage: $0 {start|stop} STATE_FILE" ;;
esac
