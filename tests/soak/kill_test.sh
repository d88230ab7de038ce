#!/usr/bin/env bash
# Kill test of the preference store: a headless autoplay on one data folder is killed with
# SIGKILL at a random moment, the game is started again on the same folder, and the store must be
# whole: the integrity check passes, the store reports no damage, no grow-only value went back
# (best score, coin balance, place on the level ladder, first-ad and review timers) and the saved
# run is either empty or a complete snapshot.
#
#   tests/soak/kill_test.sh [-n TRIALS] [-j JOBS] [-f FRAMES] [-b TESSARO] [-k]
#
# JOBS folders are played side by side, each through its share of the trials. -k keeps the
# folders. Needs the sqlite3 command-line shell (scripts/setup.sh installs it).
set -euo pipefail

trials=50
jobs=4
frames=150000
binary=""
keep=0
while getopts "n:j:f:b:k" opt; do
  case "$opt" in
    n) trials=$OPTARG ;;
    j) jobs=$OPTARG ;;
    f) frames=$OPTARG ;;
    b) binary=$OPTARG ;;
    k) keep=1 ;;
    *) sed -n '2,12p' "$0" >&2; exit 2 ;;
  esac
done
root=$(cd "$(dirname "$0")/../.." && pwd)
binary=${binary:-$root/build/tessaro}
[[ -x "$binary" ]] || { echo "kill_test: no game at $binary (build first)" >&2; exit 2; }
command -v sqlite3 >/dev/null || { echo "kill_test: needs sqlite3 (scripts/setup.sh)" >&2; exit 2; }

work=$(mktemp -d "${TMPDIR:-/tmp}/tessaro-kill-XXXXXX")
cleanup() { [[ $keep == 1 ]] && echo "kill_test: folders kept in $work" || rm -rf "$work"; }
trap cleanup EXIT

# One line of the values that may only grow, plus the state of the saved run.
# $2 may be -readonly; the copy made at the kill is opened for writing, as replaying the journal
# of a killed process may need.
read_state() {
  sqlite3 ${2:-} -batch -noheader -separator ' ' "$1" "
    SELECT
      (SELECT coalesce(max(value), 0) FROM preferences WHERE key = 'HighScore'),
      (SELECT coalesce(max(value), 0) FROM preferences WHERE key = 'TotalCoins'),
      (SELECT coalesce(max(value), 0) FROM preferences WHERE key = 'Level'),
      (SELECT coalesce(max(value), 0) FROM preferences WHERE key = 'Star'),
      (SELECT coalesce(max(value), 0) FROM preferences WHERE key = 'FirstAdTime'),
      (SELECT coalesce(max(value), 0) FROM preferences WHERE key = 'ReviewTimer'),
      coalesce((SELECT CASE
        WHEN p.value = '' THEN 'empty'
        WHEN json_valid(p.value)
          AND (SELECT group_concat(m.key, ',') FROM json_each(p.value) AS m) =
              'blockData,blockDir,score,diamond,coins,blocksCounter,DiamondBlockList,CoinBlockList'
          AND json_array_length(p.value, '\$.blockData') > 0
          AND NOT EXISTS (SELECT 1 FROM json_each(p.value, '\$.blockData') AS b
                          WHERE b.type != 'text' OR NOT json_valid(b.value)
                             OR (SELECT group_concat(f.key, ',') FROM json_each(b.value) AS f)
                                != 'id,pos,DorC')
        THEN 'complete' ELSE 'broken' END
        FROM preferences AS p WHERE p.key = 'ContinueData'), 'empty');"
}

# Fails when any grow-only field of $2 is below the same field of $1. The coin balance only
# grows while nothing is bought: a run spends it on potions and revives, so it is compared
# across a relaunch (which buys nothing) and not across a run ($3 = nocoins).
went_back() {
  awk -v a="$1" -v b="$2" -v coins="${3:-coins}" 'BEGIN {
    split(a, x, " "); split(b, y, " ")
    names[1] = "HighScore"; names[5] = "FirstAdTime"; names[6] = "ReviewTimer"
    if (coins == "coins") names[2] = "TotalCoins"
    for (i in names) if (y[i] + 0 < x[i] + 0) { print names[i] " " x[i] " -> " y[i]; exit 0 }
    if (y[3] + 0 < x[3] + 0 || (y[3] + 0 == x[3] + 0 && y[4] + 0 < x[4] + 0)) {
      print "ladder " x[3] "/" x[4] " -> " y[3] "/" y[4]; exit 0
    }
    exit 1
  }'
}

run_job() {
  local job=$1 count=$2
  local data=$work/job$job/data snap=$work/job$job/snap report=$work/job$job/report
  mkdir -p "$data" "$snap"
  : >"$report"
  local previous="0 0 0 0 0 0 empty" killed=0 finished=0 failed=0
  for ((t = 1; t <= count; t++)); do
    local seed=$((RANDOM * 32768 + RANDOM + 1))
    # One trial in five is killed in the first 60 ms: the store's open, migration and backup.
    local delay
    if ((RANDOM % 5 == 0)); then delay=$(printf '0.%03d' $((RANDOM % 60))); else
      local ms=$((RANDOM % 2500)); delay=$(printf "%d.%03d" $((ms / 1000)) $((ms % 1000))); fi
    local logLines=0
    [[ -f $data/tessaro.log ]] && logLines=$(wc -l <"$data/tessaro.log")
    "$binary" --headless --autoplay --frames "$frames" --seed "$seed" --data-dir "$data" \
      >/dev/null 2>&1 &
    local pid=$!
    sleep "$delay"
    if kill -KILL "$pid" 2>/dev/null; then killed=$((killed + 1)); else finished=$((finished + 1)); fi
    wait "$pid" 2>/dev/null || true

    # What was committed when the process died, read from a copy so the folder stays untouched.
    rm -f "$snap"/*
    cp -p "$data"/preferences.db* "$snap"/ 2>/dev/null || true
    local atKill="0 0 0 0 0 0 empty"
    local problem=""
    if [[ -s $snap/preferences.db ]] && ! atKill=$(read_state "$snap/preferences.db" 2>&1); then
      problem="cannot read the store as it was at the kill: $atKill"
      atKill="0 0 0 0 0 0 empty"
    fi

    # Started again on the same folder: the store opens, checks and recovers, then the game exits.
    if ! "$binary" --headless --frames 0 --data-dir "$data" >/dev/null 2>"$work/job$job/stderr"; then
      problem="the relaunch failed: $(tail -n 3 "$work/job$job/stderr" | tr '\n' ' ')"
    fi
    local after="" integrity=""
    if [[ -z $problem ]]; then
      integrity=$(sqlite3 -readonly -batch "$data/preferences.db" "PRAGMA integrity_check" 2>&1 || true)
      [[ $integrity == ok ]] || problem="integrity check: $integrity"
    fi
    if [[ -z $problem ]]; then
      local back
      if ! after=$(read_state "$data/preferences.db" -readonly 2>&1); then
        problem="cannot read the store after the relaunch: $after"
        after=""
      elif back=$(went_back "$atKill" "$after"); then problem="went back after the relaunch: $back"
      elif back=$(went_back "$previous" "$atKill" nocoins); then problem="went back during the run: $back"
      elif [[ $after == *broken ]]; then problem="the saved run is incomplete"
      fi
    fi
    if [[ -z $problem ]]; then
      local said
      said=$(tail -n +$((logLines + 1)) "$data/tessaro.log" 2>/dev/null |
        grep -E '^Preferences: ' | head -n 3 || true)
      # Killed before the first launch had made its table: nothing existed that could be lost.
      [[ -s $snap/preferences.db || $said != *"is empty; starting a fresh one" ]] || said=""
      [[ -z $said ]] || problem="the store reported: $said"
    fi
    if [[ -n $problem ]]; then
      failed=$((failed + 1))
      echo "job $job trial $t (seed $seed, kill after ${delay}s): $problem" >>"$report"
      mkdir -p "$work/job$job/failed-$t" && cp -rp "$data"/. "$work/job$job/failed-$t"/ || true
      keep=1
    fi
    previous=${after:-$atKill}
  done
  echo "$killed $finished $failed" >"$work/job$job/counts"
}

per=$(((trials + jobs - 1) / jobs))
started=$(date +%s)
for ((j = 0; j < jobs; j++)); do
  share=$((trials - j * per)); ((share > per)) && share=$per
  ((share > 0)) || break
  run_job "$j" "$share" &
done
wait

killed=0 finished=0 failed=0
for ((j = 0; j < jobs && j * per < trials; j++)); do
  if [[ ! -f $work/job$j/counts ]]; then
    echo "job $j stopped before its trials were done" >>"$work/job$j/report"
    failed=$((failed + 1)) keep=1
    continue
  fi
  read -r k f x <"$work/job$j/counts"
  killed=$((killed + k)) finished=$((finished + f)) failed=$((failed + x))
done
cat "$work"/job*/report
echo "kill_test: $((killed + finished)) trials ($killed killed, $finished finished before the kill)," \
  "$failed failed, $(($(date +%s) - started)) s"
((failed == 0))
