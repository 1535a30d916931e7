#!/usr/bin/env bash
# A private MariaDB instance in one folder: its own data directory, a unix
# socket and no TCP port, root without password, table names compared without
# case, TLS with a certificate made for it (its authority in DIR/tls/ca.pem).
# Usage: mariadb-private.sh start|stop|status|socket|ca DIR
# KELDA_DB_POOL: the InnoDB buffer pool of a server it starts (128M); a
# benchmark's large database needs one that holds its data.
# KELDA_DB_PORT: a server it starts also listens on this TCP port of the
# loopback address (TLS is only of use on TCP).
# KELDA_DB_TLS=0: a server it starts offers no TLS at all (as an old or
# carelessly set up server does), for the tests of connections that require
# encryption.
# KELDA_DB_BINLOG=STATEMENT|ROW|MIXED: a server it starts writes a binary log
# in that format (as a server that a replica copies does); without it, none.
set -euo pipefail
# The data, the server's log and its keys hold clients' data and secrets:
# the folder and all in it are the user's alone.
umask 077

cmd=${1:?start|stop|status|socket|ca}
dir=$(mkdir -p "${2:?folder}" && cd "$2" && pwd)
data=$dir/data
pidfile=$dir/mariadbd.pid
log=$dir/mariadbd.log

# A unix socket path is limited to about 100 bytes; a deep build folder puts
# the socket in a short folder of its own instead.
socket_path() {
    local s=$dir/mysqld.sock
    if [ ${#s} -gt 100 ]; then
        local key
        key=$(printf '%s' "$dir" | md5sum | cut -c1-12)
        mkdir -p "/tmp/kelda-db-$key"
        s=/tmp/kelda-db-$key/mysqld.sock
    fi
    printf '%s\n' "$s"
}
sock=$(socket_path)

find_bin() {
    local b
    for b in "$@"; do
        if command -v "$b" >/dev/null 2>&1; then command -v "$b"; return 0; fi
        for p in /usr/sbin /usr/bin /usr/local/sbin; do
            [ -x "$p/$b" ] && { echo "$p/$b"; return 0; }
        done
    done
    return 1
}

alive() {
    [ -f "$pidfile" ] && kill -0 "$(cat "$pidfile")" 2>/dev/null
}

ping_ok() {
    "$(find_bin mariadb-admin mysqladmin)" --no-defaults --socket="$sock" -uroot ping >/dev/null 2>&1
}

# A certificate authority of its own and the server's certificate signed by
# it, for "localhost" and 127.0.0.1; made once.
tls=$dir/tls
make_certificate() {
    [ -f "$tls/server-cert.pem" ] && return 0
    mkdir -p "$tls"
    chmod 700 "$tls"
    (
        cd "$tls"
        openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -days 3650 \
            -subj "/CN=Kelda2 private test authority" -keyout ca-key.pem -out ca.pem
        openssl req -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes \
            -subj "/CN=localhost" -keyout server-key.pem -out server.csr
        printf 'subjectAltName=DNS:localhost,IP:127.0.0.1\n' >server.ext
        openssl x509 -req -in server.csr -CA ca.pem -CAkey ca-key.pem -CAcreateserial \
            -days 3650 -extfile server.ext -out server-cert.pem
    ) >"$dir/tls.log" 2>&1 || { cat "$dir/tls.log" >&2; exit 1; }
}

case $cmd in
socket)
    echo "$sock"
    ;;
ca)
    echo "$tls/ca.pem"
    ;;
status)
    alive && ping_ok && echo "running on $sock" || { echo "stopped"; exit 1; }
    ;;
start)
    echo "$sock" >"$dir/socket.path"
    if alive && ping_ok; then
        echo "$sock"
        exit 0
    fi
    user_opt=()
    [ "$(id -u)" = 0 ] && user_opt=(--user=root)
    # A temporary folder of its own, for the installation too: several
    # instances on one machine must not meet in /tmp with their on-disk
    # temporary tables.
    mkdir -p "$dir/tmp"
    if [ ! -d "$data/mysql" ]; then
        rm -rf "$data"
        mkdir -p "$data"
        "$(find_bin mariadb-install-db mysql_install_db)" --no-defaults --datadir="$data" \
            "${user_opt[@]}" --auth-root-authentication-method=normal --skip-test-db \
            --skip-name-resolve --tmpdir="$dir/tmp" >"$dir/install.log" 2>&1 ||
            { cat "$dir/install.log" >&2; exit 1; }
    fi
    tls_opt=(--skip-ssl)
    if [ "${KELDA_DB_TLS:-1}" != 0 ]; then
        make_certificate
        tls_opt=(--ssl-ca="$tls/ca.pem" --ssl-cert="$tls/server-cert.pem" --ssl-key="$tls/server-key.pem")
    fi
    binlog=(--skip-log-bin)
    [ -n "${KELDA_DB_BINLOG:-}" ] &&
        binlog=(--log-bin="$data/binlog" --binlog-format="$KELDA_DB_BINLOG" --server-id=1)
    network=(--skip-networking)
    [ -n "${KELDA_DB_PORT:-}" ] && network=(--port="$KELDA_DB_PORT" --bind-address=127.0.0.1)
    rm -f "$sock"
    UMASK=0600 UMASK_DIR=0700 setsid "$(find_bin mariadbd mysqld)" --no-defaults --datadir="$data" "${user_opt[@]}" \
        --socket="$sock" --tmpdir="$dir/tmp" "${network[@]}" --pid-file="$pidfile" --log-error="$log" \
        "${tls_opt[@]}" \
        --lower-case-table-names=1 --character-set-server=utf8mb3 \
        --innodb-buffer-pool-size="${KELDA_DB_POOL:-128M}" --innodb-log-file-size=48M \
        --innodb-flush-log-at-trx-commit=2 "${binlog[@]}" --max-connections=200 \
        </dev/null >/dev/null 2>&1 &
    for _ in $(seq 1 120); do
        ping_ok && { echo "$sock"; exit 0; }
        sleep 0.5
    done
    echo "MariaDB did not start; its log follows:" >&2
    tail -n 30 "$log" >&2 || true
    exit 1
    ;;
stop)
    if alive; then
        pid=$(cat "$pidfile")
        kill "$pid"
        for _ in $(seq 1 120); do
            kill -0 "$pid" 2>/dev/null || break
            sleep 0.5
        done
        kill -9 "$pid" 2>/dev/null || true
    fi
    rm -f "$pidfile"
    ;;
*)
    echo "usage: $0 start|stop|status|socket|ca DIR" >&2
    exit 2
    ;;
esac
