#!/usr/bin/env bash
# fbserver.sh start|stop <statedir>
#
# A private Firebird 3 server on 127.0.0.1 for the tests that need a real server (users, services,
# two workstations at once). It runs as the invoking user, without systemd, from its own root folder
# under <statedir>, so it never touches the system's server, its security database or its lock folder.
#
#   <statedir>/root   FIREBIRD: firebird.conf, plugins.conf, databases.conf, security3.fdb
#   <statedir>/lock   FIREBIRD_LOCK of the server (and of any embedded access to its files)
#   <statedir>/data   databases and backups of the server tests (the only place the server may
#                     open databases)
#   <statedir>/port   the port it listens on, written once it answers
#   <statedir>/pid    its process id
#
# The SYSDBA password comes from QUENVAR_TEST_SYSDBA_PASSWORD and is never echoed, put on a command
# line or handed to the server process.
set -euo pipefail

# Exit code that ctest reads as "skipped" (SKIP_RETURN_CODE of the fixture test).
SKIP=77

# The server's plugins and messages: Debian puts them under the machine's multiarch folder
# (x86_64-linux-gnu, aarch64-linux-gnu, ...). QUENVAR_FIREBIRD_LIB names another place.
find_fb_lib() {
    local arch candidate
    if [ -n "${QUENVAR_FIREBIRD_LIB:-}" ]; then
        echo "$QUENVAR_FIREBIRD_LIB"
        return
    fi
    arch="$(dpkg-architecture -qDEB_HOST_MULTIARCH 2>/dev/null || gcc -print-multiarch 2>/dev/null || true)"
    for candidate in ${arch:+"/usr/lib/$arch/firebird/3.0"} /usr/lib/*/firebird/3.0 /usr/lib/firebird/3.0 \
        /opt/firebird; do
        if [ -d "$candidate/plugins" ]; then
            echo "$candidate"
            return
        fi
    done
}
FB_LIB="$(find_fb_lib)"
FB_SERVER=/usr/sbin/firebird
START_TIMEOUT=30
STOP_TIMEOUT=20
MARKER=.fbserver-state

die() {
    echo "fbserver: $*" >&2
    exit 1
}

usage() {
    echo "usage: $0 start|stop <statedir>" >&2
    exit 2
}

[ $# -eq 2 ] || usage
action="$1"
[ -n "$2" ] || usage
mkdir -p "$2"
statedir="$(cd "$2" && pwd)"
root="$statedir/root"
lockdir="$statedir/lock"
datadir="$statedir/data"
tmpdir="$statedir/tmp"

# True while the process lives and is not a zombie (a zombie still answers kill -0).
alive() {
    local pid="$1"
    kill -0 "$pid" 2>/dev/null || return 1
    if [ -r "/proc/$pid/stat" ]; then
        local state
        state="$(sed -e 's/^.*) //' "/proc/$pid/stat" | cut -d' ' -f1)"
        [ "$state" != Z ] && [ "$state" != X ] || return 1
    fi
    return 0
}

# True when pid is a Firebird server started for this state folder, so that a pid file left by a
# crash never leads to killing an unrelated process that got the same pid.
ours() {
    local pid="$1"
    alive "$pid" || return 1
    [ "$(readlink "/proc/$pid/exe" 2>/dev/null)" = "$FB_SERVER" ] || return 1
    tr '\0' '\n' <"/proc/$pid/environ" 2>/dev/null | grep -qxF "FIREBIRD=$root"
}

server_pids() {
    local pids=() pid
    if [ -f "$statedir/pid" ]; then
        pid="$(cat "$statedir/pid" 2>/dev/null || true)"
        if [[ "$pid" =~ ^[0-9]+$ ]] && ours "$pid"; then
            pids+=("$pid")
        fi
    fi
    # A server whose pid file was lost still carries our root folder in its environment.
    for pid in $(pgrep -x firebird 2>/dev/null || true); do
        if ours "$pid" && [[ " ${pids[*]-} " != *" $pid "* ]]; then
            pids+=("$pid")
        fi
    done
    echo "${pids[*]-}"
}

stop_server() {
    local pids pid waited
    pids="$(server_pids)"
    for pid in $pids; do
        kill -TERM "$pid" 2>/dev/null || true
    done
    for pid in $pids; do
        waited=0
        while alive "$pid" && [ "$waited" -lt $((STOP_TIMEOUT * 10)) ]; do
            sleep 0.1
            waited=$((waited + 1))
        done
        if alive "$pid"; then
            echo "fbserver: server $pid did not stop in ${STOP_TIMEOUT}s, killing it" >&2
            kill -KILL "$pid" 2>/dev/null || true
            while alive "$pid"; do sleep 0.1; done
        fi
    done
    rm -f "$statedir/pid" "$statedir/port"
}

port_in_use() {
    local port="$1"
    if command -v ss >/dev/null; then
        [ -n "$(ss -Htln "sport = :$port" 2>/dev/null)" ]
    else
        (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null
    fi
}

# Below the kernel's usual ephemeral range, so that outgoing connections cannot take it meanwhile.
pick_port() {
    local port tries=0
    while [ "$tries" -lt 200 ]; do
        port=$((20000 + RANDOM % 12000))
        if ! port_in_use "$port"; then
            echo "$port"
            return 0
        fi
        tries=$((tries + 1))
    done
    return 1
}

# Our own configuration: the system's binaries and plugins, everything else private.
make_root() {
    local port="$1"
    rm -rf "$root" "$lockdir" "$tmpdir"
    mkdir -p "$root" "$lockdir" "$tmpdir"
    # Databases of an earlier run are gone: every run starts from an empty server.
    rm -rf "$datadir"
    mkdir -p "$datadir"

    ln -s "$FB_LIB/plugins" "$root/plugins"
    ln -s "$FB_LIB/intl" "$root/intl"
    ln -s "$FB_LIB/firebird.msg" "$root/firebird.msg"
    if [ -r "$FB_LIB/plugins.conf" ]; then
        cp "$FB_LIB/plugins.conf" "$root/plugins.conf"
    else
        : >"$root/plugins.conf"
    fi
    cat >"$root/firebird.conf" <<EOF
# Written by fbserver.sh for the test run; rewritten at every start.
RemoteServicePort = $port
RemoteBindAddress = 127.0.0.1
SecurityDatabase = $root/security3.fdb
DatabaseAccess = Restrict $datadir
TempDirectories = $tmpdir
Providers = Engine12
AuthServer = Srp
UserManager = Srp
UdfAccess = None
ExternalFileAccess = None
EOF
    printf 'security.db = %s\n' "$root/security3.fdb" >"$root/databases.conf"
}

# Runs isql on the private root, embedded, as SYSDBA (trusted: no password).
private_isql() {
    env -u ISC_USER -u ISC_PASSWORD -u QUENVAR_TEST_SYSDBA_PASSWORD \
        FIREBIRD="$root" FIREBIRD_LOCK="$lockdir" FIREBIRD_TMP="$tmpdir" LANG=C \
        isql-fb -q -b "$@"
}

# A fresh security database that knows only SYSDBA, with the password of the test run. The Srp user
# manager creates its own tables on first use, so an empty database is enough.
make_security_db() {
    local secdb="$root/security3.fdb"
    printf "create database '%s';\n" "$secdb" | private_isql >/dev/null \
        || die "could not create the security database $secdb"
    local quoted="${QUENVAR_TEST_SYSDBA_PASSWORD//\'/\'\'}"
    # printf is a shell builtin: the password reaches isql through a pipe, never through argv.
    printf "create or alter user SYSDBA password '%s' using plugin Srp;\ncommit;\n" "$quoted" \
        | private_isql -user SYSDBA "$secdb" >/dev/null \
        || die "could not set the SYSDBA password in $secdb"
}

# Answers when the server accepts our SYSDBA login on the port: a bare TCP probe could be fooled by
# another program on the same port. The client runs on the system configuration, not ours.
probe() {
    local port="$1"
    (
        # Exported, not given to env(1): an argument would show the password in the process list.
        unset FIREBIRD FIREBIRD_LOCK
        export ISC_USER=SYSDBA ISC_PASSWORD="$QUENVAR_TEST_SYSDBA_PASSWORD"
        exec fbsvcmgr "127.0.0.1/$port:service_mgr" info_server_version >/dev/null 2>&1
    )
}

start_server() {
    if [ -z "${QUENVAR_TEST_SYSDBA_PASSWORD:-}" ]; then
        # Not a failure: the run was not given a password, so the server tests have no server.
        echo "fbserver: skipped: QUENVAR_TEST_SYSDBA_PASSWORD is not set, so no loopback server is" \
            "started and the tests that need one skip their server cases (scripts/test.sh sets it)"
        exit "$SKIP"
    fi
    [ -n "$FB_LIB" ] && [ -d "$FB_LIB/plugins" ] \
        || die "the Firebird 3 server library folder was not found (Debian package firebird3.0-server-core)"
    [ -x "$FB_SERVER" ] || die "$FB_SERVER is missing (Debian package firebird3.0-server)"
    command -v isql-fb >/dev/null || die "isql-fb is missing (Debian package firebird3.0-utils)"
    command -v fbsvcmgr >/dev/null || die "fbsvcmgr is missing (Debian package firebird3.0-utils)"
    case "$statedir" in
        *[\'\"\ ]*) die "the state folder must not contain quotes or blanks: $statedir" ;;
    esac
    # Every start wipes the folders below the state folder: never do that to a folder that is not ours.
    if [ ! -f "$statedir/$MARKER" ] && [ -n "$(ls -A "$statedir")" ]; then
        die "$statedir is not empty and was not made by this script; choose an empty folder"
    fi
    : >"$statedir/$MARKER"

    stop_server

    local attempt port pid waited
    for attempt in 1 2 3; do
        port="$(pick_port)" || die "no free port found on 127.0.0.1"
        make_root "$port"
        make_security_db

        # The server gets neither the password nor the caller's terminal; setsid keeps it out of
        # the caller's process group, so ctest's clean-up of one test does not take it down.
        (
            cd "$statedir"
            exec env -u QUENVAR_TEST_SYSDBA_PASSWORD -u ISC_USER -u ISC_PASSWORD \
                FIREBIRD="$root" FIREBIRD_LOCK="$lockdir" FIREBIRD_TMP="$tmpdir" \
                setsid "$FB_SERVER" </dev/null >"$statedir/server.log" 2>&1
        ) &
        pid=$!
        echo "$pid" >"$statedir/pid"

        waited=0
        while [ "$waited" -lt $((START_TIMEOUT * 5)) ]; do
            if ! alive "$pid"; then
                break
            fi
            if probe "$port"; then
                echo "$port" >"$statedir/port"
                echo "fbserver: Firebird listening on 127.0.0.1:$port (pid $pid, state $statedir)"
                return 0
            fi
            sleep 0.2
            waited=$((waited + 1))
        done
        # Not answering: most likely the port was taken between the check and the bind. Try another.
        stop_server
        echo "fbserver: server did not answer on port $port (attempt $attempt)" >&2
        if [ -s "$statedir/server.log" ]; then
            tail -n 20 "$statedir/server.log" >&2
        fi
    done
    die "could not start the Firebird server"
}

case "$action" in
    start) start_server ;;
    stop)
        stop_server
        echo "fbserver: stopped (state $statedir)"
        ;;
    *) usage ;;
esac
