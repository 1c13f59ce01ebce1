#!/usr/bin/env bash
# Starts or stops the private database server of the database tests.
#
#   db_server.sh start DIR MARIADBD INSTALL_DB CLIENT
#   db_server.sh stop DIR
#
# DIR holds the data directory, the Unix socket "sock", the pid file "pid"
# and the logs. The server listens on the socket only (no TCP port), reads no
# option file and is stopped by the pid in its pid file. A data directory
# left complete by an earlier run is reused (each test makes a database of
# its own and drops it when it ends); a server left running by an interrupted
# run is stopped first, and the test databases that such a run left behind
# are dropped (with the client program CLIENT) before the tests start.
set -euo pipefail

action=$1
dir=$2
data=$dir/data
sock=$dir/sock
pidfile=$dir/pid
ready=$dir/data.ready

# The pid in the pid file, when that process is a server of this directory.
server_pid() {
  [ -f "$pidfile" ] || return 1
  local pid
  pid=$(cat "$pidfile" 2>/dev/null || true)
  [[ "$pid" =~ ^[0-9]+$ ]] || return 1
  [ -r "/proc/$pid/cmdline" ] || return 1
  tr '\0' ' ' <"/proc/$pid/cmdline" | grep -qF -- "--datadir=$data " || return 1
  echo "$pid"
}

# Whether process $1 still runs (a finished server that its new parent has
# not reaped yet is a zombie and counts as stopped).
running() {
  [ -r "/proc/$1/status" ] && ! grep -q '^State:[[:space:]]*Z' "/proc/$1/status" 2>/dev/null
}

stop_server() {
  local pid
  if pid=$(server_pid); then
    kill -TERM "$pid" 2>/dev/null || true
    for _ in $(seq 1 300); do
      running "$pid" || break
      sleep 0.1
    done
    if running "$pid"; then
      echo "db_server: server $pid ignored TERM for 30 s, killing it" >&2
      kill -KILL "$pid" 2>/dev/null || true
      sleep 0.5
    fi
  fi
  rm -f "$sock" "$pidfile"
}

# Options shared by the initialisation and the server: a small, unsynced
# InnoDB, as a throw-away test server needs no durability. The character set
# is the server's default (latin1), as on a server set up with its defaults:
# the tables state their own (orm/ddl.h).
common=(--no-defaults "--datadir=$data"
  --innodb-buffer-pool-size=32M --innodb-log-file-size=16M
  --innodb-doublewrite=0 --innodb-flush-log-at-trx-commit=0)
if [ "$(id -u)" -eq 0 ]; then common+=(--user=root); fi

install_data() {
  rm -f "$ready"
  rm -rf "$data"
  if ! "$install_db" "${common[@]}" --auth-root-authentication-method=normal --skip-test-db \
      >"$dir/install.log" 2>&1; then
    echo "db_server: initialising $data failed:" >&2
    cat "$dir/install.log" >&2
    return 1
  fi
  touch "$ready"
}

# Starts the server and waits until it accepts connections on the socket.
run_server() {
  : >"$dir/err.log"
  # setsid and closed standard streams: the server outlives this script
  # without holding the test runner's output pipes open.
  setsid "$mariadbd" "${common[@]}" "--socket=$sock" --skip-networking "--pid-file=$pidfile" \
    "--log-error=$dir/err.log" </dev/null >/dev/null 2>&1 &
  for _ in $(seq 1 600); do
    if [ -S "$sock" ] && grep -q "ready for connections" "$dir/err.log"; then
      return 0
    fi
    if grep -q "\[ERROR\] Aborting" "$dir/err.log"; then
      break
    fi
    sleep 0.1
  done
  echo "db_server: server did not start:" >&2
  cat "$dir/err.log" >&2
  stop_server
  return 1
}

# Drops the databases that orm::testing::Database names kestrun_test_<pid>_<n>
# and that test processes killed before their end left behind.
drop_test_databases() {
  local sql=(--no-defaults "--socket=$sock" --user=root --batch --skip-column-names)
  local names name drops=""
  names=$("$client" "${sql[@]}" -e "SELECT SCHEMA_NAME FROM information_schema.SCHEMATA
    WHERE SCHEMA_NAME REGEXP '^kestrun_test_[0-9]+_[0-9]+\$'")
  [ -n "$names" ] || return 0
  for name in $names; do
    drops+="DROP DATABASE \`$name\`;"
  done
  "$client" "${sql[@]}" -e "$drops"
  echo "db_server: dropped $(wc -w <<<"$names") test databases left by earlier runs"
}

case "$action" in
  start)
    mariadbd=$3
    install_db=$4
    client=$5
    mkdir -p "$dir"
    # A Unix socket path holds at most 107 bytes.
    if [ ${#sock} -gt 100 ]; then
      echo "db_server: socket path $sock is too long for a Unix socket; use a shorter build directory" >&2
      exit 1
    fi
    stop_server
    if [ ! -f "$ready" ]; then
      install_data
      run_server
    elif ! run_server; then
      echo "db_server: the kept data directory did not start; initialising a new one" >&2
      stop_server
      install_data
      run_server
    fi
    drop_test_databases
    echo "db_server: running, pid $(cat "$pidfile"), socket $sock"
    ;;
  stop)
    stop_server
    echo "db_server: stopped"
    ;;
  *)
    echo "usage: db_server.sh start DIR MARIADBD INSTALL_DB CLIENT | stop DIR" >&2
    exit 2
    ;;
esac
