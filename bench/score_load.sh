#!/usr/bin/env bash
# The score service under a bounded load on loopback, twice:
#   1. POSTS verified runs from CLIENTS threads: verified posts per second (one replay at a
#      time per server process: per core);
#   2. the same again, with the server killed (-9) in the middle and started again: every run
#      it acknowledged must be stored after the restart, and the boards must agree with the
#      runs (nothing half-written).
# BACKEND is sqlite (a file) or postgres (a throwaway cluster on loopback, fsync on, as a
# database that must keep what it acknowledged runs).
# Usage: bench/score_load.sh [BUILD_DIR] [POSTS] [CLIENTS] [BACKEND]
set -euo pipefail
build=${1:-build}
posts=${2:-300}
clients=${3:-4}
backend=${4:-sqlite}
here=$(cd "$(dirname "$0")" && pwd)
dir=$(mktemp -d /tmp/tessaro-load-XXXXXX)
server_pid=
source "$here/../tests/server/throwaway_postgres.sh"
trap '[[ -n "$server_pid" ]] && kill "$server_pid" 2>/dev/null; throwaway_postgres_stop; rm -rf "$dir"' EXIT
port=$((20000 + RANDOM % 20000))

case "$backend" in
  sqlite)
    store=(--database "$dir/scores.db")
    query() { sqlite3 "$dir/scores.db" "$1"; }
    ;;
  postgres)
    throwaway_postgres_start fsync
    store=(--postgres "$TESSARO_PG_CONNECTION")
    query() { "${TESSARO_PG_PSQL[@]}" -c "$1"; }
    ;;
  *) echo "score_load: BACKEND is sqlite or postgres" >&2; exit 2 ;;
esac

start_server() {
  # Runs are announced and posted at once here: the pace check gets a day of slack.
  taskset -c 0 "$build/tessaro-server" --port "$port" "${store[@]}" \
    --pace-slack 86400 >>"$dir/server.log" 2>&1 &
  server_pid=$!
  for _ in $(seq 50); do
    curl -sf "http://127.0.0.1:$port/v1/health" >/dev/null 2>&1 && return
    sleep 0.1
  done
  echo "score_load: the server did not come up" >&2; cat "$dir/server.log" >&2; exit 1
}

echo "score_load: 1. $posts posts, $clients clients, the server on one core ($backend)"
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

query "SELECT run_id FROM runs" | sort >"$dir/stored.txt"
sort -u "$dir/acked-1.txt" "$dir/acked-2.txt" >"$dir/acked.txt"
missing=$(comm -23 "$dir/acked.txt" "$dir/stored.txt" | wc -l)
comm -23 "$dir/acked.txt" "$dir/stored.txt" | sed 's/^/score_load: acknowledged run missing: /'
# Every ranked run is under its player's best, and the counts behind the ranks match the bests.
unbacked=$(query "SELECT count(*) FROM runs r WHERE r.ranked = 1 AND NOT EXISTS (SELECT 1 FROM
  bests b WHERE b.difficulty = r.difficulty AND b.day = -1 AND b.install_id = r.install_id AND
  b.score >= r.score)")
miscounted=$(query "SELECT count(*) FROM (SELECT b.difficulty, b.day, b.score, count(*) AS n FROM
  bests b GROUP BY b.difficulty, b.day, b.score) g LEFT JOIN score_counts c ON c.difficulty =
  g.difficulty AND c.day = g.day AND c.score = g.score WHERE c.players IS NULL OR c.players <> g.n")
integrity=consistent
[[ "$backend" == sqlite ]] && integrity="$(query 'PRAGMA integrity_check'), $integrity"
[[ $unbacked == 0 && $miscounted == 0 ]] || integrity="$unbacked runs without a best, $miscounted counts off"
echo "score_load: $(wc -l <"$dir/acked.txt") acknowledged, $missing missing, $(wc -l <"$dir/stored.txt")" \
  "stored, integrity $integrity"
[[ $missing == 0 && $unbacked == 0 && $miscounted == 0 ]]
