#!/usr/bin/env bash
# The score service under a bounded load on loopback (SQLite), twice:
#   1. POSTS verified runs from CLIENTS threads: verified posts per second (one replay at a
#      time per server process: per core);
#   2. the same again, with the server killed (-9) in the middle and started again: every run
#      it acknowledged must be stored after the restart.
# Usage: bench/score_load.sh [BUILD_DIR] [POSTS] [CLIENTS]
set -euo pipefail
build=${1:-build}
posts=${2:-300}
clients=${3:-4}
dir=$(mktemp -d /tmp/tessaro-load-XXXXXX)
server_pid=
trap '[[ -n "$server_pid" ]] && kill "$server_pid" 2>/dev/null; rm -rf "$dir"' EXIT
port=$((20000 + RANDOM % 20000))

start_server() {
  # Runs are announced and posted at once here: the pace check gets a day of slack.
  taskset -c 0 "$build/tessaro-server" --port "$port" --database "$dir/scores.db" \
    --pace-slack 86400 >>"$dir/server.log" 2>&1 &
  server_pid=$!
  for _ in $(seq 50); do
    curl -sf "http://127.0.0.1:$port/v1/health" >/dev/null 2>&1 && return
    sleep 0.1
  done
  echo "score_load: the server did not come up" >&2; cat "$dir/server.log" >&2; exit 1
}

echo "score_load: 1. $posts posts, $clients clients, the server on one core"
start_server
"$build/tessaro_score_load" --port "$port" --posts "$posts" --clients "$clients" \
  --acked "$dir/acked-1.txt"

echo "score_load: 2. the same with a kill -9 in the middle"
"$build/tessaro_score_load" --port "$port" --posts "$posts" --clients "$clients" \
  --acked "$dir/acked-2.txt" &
load_pid=$!
sleep 3
kill -9 "$server_pid"
echo "score_load: killed the server after 3 s with $(wc -l <"$dir/acked-2.txt") runs acknowledged"
sleep 1
start_server
wait "$load_pid"
kill "$server_pid"; wait "$server_pid" 2>/dev/null || true; server_pid=
missing=0
for id in $(cat "$dir/acked-1.txt" "$dir/acked-2.txt"); do
  found=$(sqlite3 "$dir/scores.db" "SELECT count(*) FROM runs WHERE run_id = '$id'")
  [[ "$found" == 1 ]] || { echo "score_load: acknowledged run $id is missing"; missing=$((missing + 1)); }
done
echo "score_load: $(cat "$dir/acked-1.txt" "$dir/acked-2.txt" | wc -l) acknowledged, $missing missing," \
  "integrity $(sqlite3 "$dir/scores.db" 'PRAGMA integrity_check')"
[[ $missing == 0 ]]
