#!/usr/bin/env bash
# A private Firebird 3 server on the loopback interface, for the tests that need a real server
# (several workstations at once). It runs Debian's /usr/sbin/firebird as the current user with its own
# configuration, lock folder, security database and SYSDBA password, so it touches neither the system's
# server nor its accounts.
#
#   scripts/fbserver.sh start [folder]   start it (folder default: /tmp/vorta-fbserver-$UID)
#   scripts/fbserver.sh stop  [folder]   stop it and remove the folder
#   scripts/fbserver.sh crash [folder]   kill it with SIGKILL, keeping the folder (a server that dies)
#   scripts/fbserver.sh resume [folder]  start it again on that folder: same port, password, databases
#
# After "start" the folder holds server.env (mode 600), read by the tests:
#   FB_HOST, FB_PORT, FB_USER, FB_PASSWORD (generated at each start), FB_DATA (where databases may be).
# Environment: FBSERVER_PORT (default: a free port drawn at start, written into server.env). Never 3055,
# the port of the installations' own servers: a test server there would stand in the way of the real one.
set -euo pipefail

command=${1:-}
dir=${2:-/tmp/vorta-fbserver-$(id -u)}
port=${FBSERVER_PORT:-}
production_port=3055
fbroot=/usr/lib/x86_64-linux-gnu/firebird/3.0
server=/usr/sbin/firebird

fail() {
    echo "fbserver: $*" >&2
    exit 1
}

listening() {
    ss -Hltn "sport = :$port" 2>/dev/null | grep -q .
}

# A port nothing listens on, below the system's range of outgoing ports (32768 and up), so that no
# connection made meanwhile takes it.
free_port() {
    local candidate
    for _ in $(seq 1 200); do
        candidate=$((20000 + RANDOM % 12000))
        if ! ss -Hltn "sport = :$candidate" 2>/dev/null | grep -q .; then
            echo "$candidate"
            return 0
        fi
    done
    fail "no free port found between 20000 and 32000"
}

ours() {
    [ -r "/proc/$1/environ" ] && tr '\0' '\n' <"/proc/$1/environ" | grep -qx "FIREBIRD=$dir/root"
}

crash_server() {
    [ -f "$dir/firebird.pid" ] || fail "no server runs from $dir"
    local pid
    pid=$(cat "$dir/firebird.pid")
    if ours "$pid"; then
        kill -9 "$pid" 2>/dev/null || true
        for _ in $(seq 1 50); do
            kill -0 "$pid" 2>/dev/null || break
            sleep 0.1
        done
    fi
    rm -f "$dir/firebird.pid"
}

launch() {
    export FIREBIRD="$dir/root" FIREBIRD_LOCK="$dir/lock" FIREBIRD_TMP="$dir/tmp"
    setsid "$server" >>"$dir/server.log" 2>&1 </dev/null &
    echo $! >"$dir/firebird.pid"
    for _ in $(seq 1 50); do
        listening && break
        sleep 0.2
    done
    if ! listening; then
        stop_server
        fail "the server did not start listening on port $port (see $dir/server.log)"
    fi
}

resume() {
    [ -f "$dir/server.env" ] || fail "no server was started in $dir"
    [ -f "$dir/firebird.pid" ] && fail "the server of $dir still runs"
    port=$(sed -n 's/^RemoteServicePort = //p' "$dir/root/firebird.conf")
    listening && fail "port $port is already in use"
    launch
    echo "fbserver: listening again on 127.0.0.1:$port"
}

stop_server() {
    [ -f "$dir/firebird.pid" ] || return 0
    local pid
    pid=$(cat "$dir/firebird.pid")
    # Only our own server: the pid must still be the firebird binary started from this folder.
    if ours "$pid"; then
        kill "$pid" 2>/dev/null || true
        for _ in $(seq 1 50); do
            kill -0 "$pid" 2>/dev/null || break
            sleep 0.2
        done
        kill -9 "$pid" 2>/dev/null || true
    fi
    rm -f "$dir/firebird.pid"
}

start() {
    [ -x "$server" ] || fail "$server is missing (package firebird3.0-server)"
    [ -n "$port" ] || port=$(free_port)
    [ "$port" != "$production_port" ] || fail "port $production_port is the installations' own server's, not a test server's"
    [ -d "$fbroot/plugins" ] || fail "$fbroot is missing (package firebird3.0-server-core)"
    command -v isql-fb >/dev/null || fail "isql-fb is missing (package firebird3.0-utils)"
    if [ -f "$dir/firebird.pid" ]; then
        stop_server
    fi
    listening && fail "port $port is already in use"

    rm -rf "$dir"
    mkdir -p "$dir"
    chmod 700 "$dir"
    mkdir -p "$dir/root" "$dir/lock" "$dir/tmp" "$dir/data"

    # The server reads its configuration, messages, character sets and plugins from its root folder:
    # the installed ones, except the configuration, which is ours.
    for item in firebird.msg intl plugins UDF lib; do
        ln -s "$fbroot/$item" "$dir/root/$item"
    done
    cp /etc/firebird/3.0/plugins.conf "$dir/root/plugins.conf"
    : >"$dir/root/databases.conf"
    cat >"$dir/root/firebird.conf" <<EOF
# Private test server: loopback only, one process, its own users, databases only under data/.
RemoteServicePort = $port
RemoteBindAddress = 127.0.0.1
ServerMode = Super
SecurityDatabase = $dir/security3.fdb
AuthServer = Srp
UserManager = Srp
DatabaseAccess = Restrict $dir/data
UdfAccess = None
EOF

    export FIREBIRD="$dir/root" FIREBIRD_LOCK="$dir/lock" FIREBIRD_TMP="$dir/tmp"

    # A fresh security database holding only SYSDBA, with a password made for this run. The password
    # goes to isql on its standard input (never on a command line) and is kept only in server.env.
    local password
    password=$(head -c 32 /dev/urandom | base64 | tr -dc 'A-Za-z0-9' | head -c 24)
    [ ${#password} -ge 16 ] || fail "could not generate a password"
    isql-fb -q >"$dir/security.log" 2>&1 <<EOF
create database '$dir/security3.fdb' user 'SYSDBA';
commit;
create user SYSDBA password '$password' using plugin Srp;
commit;
EOF
    [ -f "$dir/security3.fdb" ] || fail "the security database was not created (see $dir/security.log)"

: >"$dir/server.log"
    launch
    # It must listen on the loopback address only.
    if ss -Hltn "sport = :$port" | awk '{print $4}' | grep -vq "^127\.0\.0\.1:$port\$"; then
        stop_server
        fail "the server listens beyond 127.0.0.1"
    fi

    umask 077
    cat >"$dir/server.env" <<EOF
FB_HOST=127.0.0.1
FB_PORT=$port
FB_USER=SYSDBA
FB_PASSWORD=$password
FB_DATA=$dir/data
EOF
    echo "fbserver: listening on 127.0.0.1:$port, settings in $dir/server.env"
}

case "$command" in
start) start ;;
crash) crash_server ;;
resume) resume ;;
stop)
    stop_server
    rm -rf "$dir"
    ;;
*)
    echo "usage: $0 start|stop|crash|resume [folder]" >&2
    exit 2
    ;;
esac
