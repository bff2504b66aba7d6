#!/usr/bin/env bash
# A private CUPS server for the tests: its own server root, spool and logs in a
# fresh temporary folder, reached only through its Unix socket. The machine's
# printers and its system cupsd are never touched; queues print to files.
#
#   cups-test-server.sh start STATE_FILE   start it and describe it in STATE_FILE
#   cups-test-server.sh stop STATE_FILE    stop it and remove its folder
#
# STATE_FILE holds "key=value" lines (folder, pid, socket); the tests set
# CUPS_SERVER to the socket and add their own queues with lpadmin. ctest runs
# "start" and "stop" as the fixture "Cups" (see tests/support/CMakeLists.txt).
set -euo pipefail

readonly START_TIMEOUT=${VX_CUPS_START_TIMEOUT:-30}
readonly STOP_TIMEOUT=15

die() {
    echo "cups-test-server: $*" >&2
    exit 1
}

state_value() { # file key
    sed -n "s/^$2=//p" "$1" | head -n 1
}

process_alive() {
    [ -n "$1" ] && kill -0 "$1" 2>/dev/null
}

stop_server() {
    local state=$1 folder pid deadline
    [ -f "$state" ] || return 0
    folder=$(state_value "$state" folder)
    pid=$(state_value "$state" pid)
    if process_alive "$pid"; then
        kill -TERM "$pid" 2>/dev/null || true
        deadline=$((SECONDS + STOP_TIMEOUT))
        while process_alive "$pid" && [ $SECONDS -lt $deadline ]; do
            sleep 0.2
        done
        if process_alive "$pid"; then
            echo "cups-test-server: the server (pid $pid) did not stop; killing it" >&2
            kill -KILL "$pid" 2>/dev/null || true
        fi
    fi
    # Only ever remove a folder this script made.
    case "$folder" in
    */vx-cups.*) rm -rf -- "$folder" ;;
    esac
    rm -f -- "$state"
}

write_config() { # folder
    local folder=$1
    mkdir -p -- "$folder"/{spool,cache,state,log,ppd,tmp,out}
    # Open to everyone on the private socket: the tests add queues and cancel jobs.
    cat >"$folder/cupsd.conf" <<CONF
Listen $folder/cups.sock
LogLevel info
MaxLogSize 0
Browsing No
WebInterface No
DefaultAuthType None
PreserveJobHistory Yes
# As on a German machine, whatever the test machine's locale says.
DefaultPaperSize A4
<Location />
Order Allow,Deny
Allow all
</Location>
<Policy default>
<Limit All>
Order Allow,Deny
Allow all
</Limit>
</Policy>
CONF
    # FileDevice lets queues print to file: URIs. As root cupsd runs its helpers
    # as "lp", which must reach the folder.
    cat >"$folder/cups-files.conf" <<CONF
FileDevice Yes
ServerRoot $folder
StateDir $folder/state
CacheDir $folder/cache
RequestRoot $folder/spool
TempDir $folder/tmp
ServerBin /usr/lib/cups
DataDir /usr/share/cups
DocumentRoot /usr/share/cups/doc-root
AccessLog $folder/log/access_log
ErrorLog $folder/log/error_log
PageLog $folder/log/page_log
Printcap ""
CONF
    chmod 755 "$folder"
    chmod 777 "$folder/out"
}

fail_start() { # state folder message
    echo "cups-test-server: $3" >&2
    if [ -f "$2/log/error_log" ]; then
        echo "--- the server's error log ---" >&2
        tail -n 40 "$2/log/error_log" >&2
    fi
    stop_server "$1"
    exit 1
}

start_server() {
    local state=$1 folder socket pid deadline server
    server=$(command -v cupsd || echo /usr/sbin/cupsd)
    [ -x "$server" ] || die "cupsd is not installed (run \"make deps\": it installs cups-daemon)"
    stop_server "$state"
    mkdir -p -- "$(dirname -- "$state")"
    # /tmp rather than TMPDIR: a socket path must stay below about 100 bytes.
    folder=$(mktemp -d /tmp/vx-cups.XXXXXX)
    socket=$folder/cups.sock
    write_config "$folder"
    # Detached from ctest's pipes and session, else ctest would wait for the server.
    setsid "$server" -f -c "$folder/cupsd.conf" -s "$folder/cups-files.conf" \
        </dev/null >>"$folder/log/server.log" 2>&1 &
    pid=$!
    printf 'folder=%s\npid=%s\n' "$folder" "$pid" >"$state"
    deadline=$((SECONDS + START_TIMEOUT))
    until CUPS_SERVER=$socket lpstat -r 2>/dev/null | grep -q "is running"; do
        process_alive "$pid" || fail_start "$state" "$folder" "the server ended during start-up"
        [ $SECONDS -lt $deadline ] ||
            fail_start "$state" "$folder" "the server did not answer within ${START_TIMEOUT} s"
        sleep 0.2
    done
    # Rewritten whole once the server is ready: the tests take the socket line as the sign.
    printf 'folder=%s\npid=%s\nsocket=%s\n' "$folder" "$pid" "$socket" >"$state.new"
    mv -f -- "$state.new" "$state"
    echo "cups-test-server: ready on $socket (pid $pid)"
}

[ $# -eq 2 ] || die "usage: $0 {start|stop} STATE_FILE"
case "$1" in
start) start_server "$2" ;;
stop) stop_server "$2" && echo "cups-test-server: stopped" ;;
*) die "usage: $0 {start|stop} STATE_FILE" ;;
esac
