#!/usr/bin/env bash
# Kill trials of the preference store. The game is killed with SIGKILL right after the N-th
# write to its store's files (tests/soak/journal_kill.c counts them), started again on the same
# folder, and the store must be whole: the integrity check passes, the store reports no damage
# and the saved run is either empty or a complete snapshot. The kill moment is a count of
# writes, not a time, so a trial does the same whatever the machine's load, and its report
# (seed and N) repeats it.
#
#   tests/soak/kill_test.sh [-n TRIALS] [-a SESSIONS] [-s SEED] [-j JOBS] [-f FRAMES] [-b TESSARO] [-k]
#
# -n: TRIALS trials on one folder each for JOBS folders, each trial a new game seed and a kill
#     after a random number of writes; no grow-only value may go back (best score, coin
#     balance, place on the level ladder, first-ad and review timers).
# -a: the kill after every write: SESSIONS scripted sessions (seeds 1, 2, ...), each replayed
#     from a new folder once for every write to its journal, N = 1 ... all, killed after the
#     N-th. Between the stores left by N-1 and N lies one commit, and it must be a whole
#     change: no coins taken without the potion or the revived run they buy, no coins banked
#     while the saved run still holds them, no new level without its first star, no saved run cleared before the best score it made.
# -s seeds the draws of -n (printed, so a failure can be repeated). -k keeps the folders.
# Needs the sqlite3 command-line shell and a C compiler (scripts/setup.sh installs both).
set -euo pipefail

trials=0
sessions=0
seed=$((RANDOM * 32768 + RANDOM))
jobs=4
frames=20000
binary=""
keep=0
while getopts "n:a:s:j:f:b:k" opt; do
  case "$opt" in
    n) trials=$OPTARG ;;
    a) sessions=$OPTARG ;;
    s) seed=$OPTARG ;;
    j) jobs=$OPTARG ;;
    f) frames=$OPTARG ;;
    b) binary=$OPTARG ;;
    k) keep=1 ;;
    *) sed -n '2,21p' "$0" >&2; exit 2 ;;
  esac
done
((trials > 0 || sessions > 0)) || trials=50
root=$(cd "$(dirname "$0")/../.." && pwd)
binary=${binary:-$root/build/tessaro}
[[ -x "$binary" ]] || { echo "kill_test: no game at $binary (build first)" >&2; exit 2; }
command -v sqlite3 >/dev/null || { echo "kill_test: needs sqlite3 (scripts/setup.sh)" >&2; exit 2; }

work=$(mktemp -d "${TMPDIR:-/tmp}/tessaro-kill-XXXXXX")
cleanup() {
  # A failed trial keeps everything: its folder is the evidence.
  if [[ $keep == 1 ]] || compgen -G "$work/*/failed-*" >/dev/null; then
    echo "kill_test: folders kept in $work"
  else
    rm -rf "$work"
  fi
}
trap cleanup EXIT

shim=$work/journal_kill.so
cc -shared -fPIC -O2 -o "$shim" "$root/tests/soak/journal_kill.c" -ldl ||
  { echo "kill_test: cannot build the write counter (needs cc)" >&2; exit 2; }

data_value() {
  sqlite3 -batch -noheader :memory: "SELECT json_extract(readfile('$root/data/game.json'), '$1')"
}
price=$(data_value '$.PotionStoreHandler.CoinsNeed')
reward=$(data_value '$.DailyRewardHandler.RewardAmount')

# One line of the values that may only grow, the state of the saved run, the potions and the
# saved run's coins (-1: none) and its length and score. $2 = rw opens the copy made at a kill
# for writing, as replaying the journal of a killed process may need.
read_state() {
  sqlite3 $([[ ${2:-} == rw ]] || echo -readonly) -batch -noheader -separator ' ' "$1" "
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
        FROM preferences AS p WHERE p.key = 'ContinueData'), 'empty'),
      (SELECT coalesce(max(value), 0) FROM preferences WHERE key = 'revivePotion'),
      coalesce((SELECT CASE WHEN value = '' THEN -1 ELSE json_extract(value, '\$.coins') END
                FROM preferences WHERE key = 'ContinueData'), -1),
      coalesce((SELECT CASE WHEN value = '' THEN 'none'
                       ELSE length(value) || ':' || json_extract(value, '\$.score') END
                FROM preferences WHERE key = 'ContinueData'), 'none');"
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

# Prints what is half done in the one commit between the states $1 and $2, if anything.
half_change() {
  awk -v a="$1" -v b="$2" -v price="$price" -v reward="$reward" 'BEGIN {
    split(a, x, " "); split(b, y, " ")
    coins = y[2] - x[2]; potions = y[8] - x[8]
    revived = x[9] == -1 && y[9] != -1
    if (potions > 0 && coins != -price) { print "a potion stored without its price (coins " coins ")"; exit 0 }
    if (potions < 0 && !revived) { print "a potion spent without the run it revives"; exit 0 }
    if (potions == 0 && coins < 0 && !revived) { print coins " coins taken for nothing"; exit 0 }
    if (coins > 0 && y[9] > 0 && !(coins == reward && x[10] == y[10])) {
      print coins " coins banked while the saved run still holds " y[9]; exit 0
    }
    if (y[3] != x[3] && y[4] != 0) { print "level " y[3] " stored without its first star"; exit 0 }
    split(x[10], run, ":")
    if (x[7] == "complete" && y[7] == "empty" && run[2] + 0 > y[1] + 0) {
      print "the saved run of score " run[2] " cleared without its best score"; exit 0
    }
    exit 1
  }'
}

# Starts the game again on folder $1 (it opens, checks and recovers its store, then exits) and
# prints what is wrong with the store then, if anything; the state goes to $2.
relaunch_and_check() {
  local data=$1 out=$2 lines=0 integrity said
  [[ -f $data/tessaro.log ]] && lines=$(wc -l <"$data/tessaro.log")
  if ! "$binary" --headless --frames 0 --data-dir "$data" >/dev/null 2>"$data.stderr"; then
    echo "the relaunch failed: $(tail -n 3 "$data.stderr" | tr '\n' ' ')"
    return
  fi
  integrity=$(sqlite3 -readonly -batch "$data/preferences.db" "PRAGMA integrity_check" 2>&1 || true)
  [[ $integrity == ok ]] || { echo "integrity check: $integrity"; return; }
  # Only the relaunch's own lines: what the killed run said depends on how far it got.
  said=$(tail -n +$((lines + 1)) "$data/tessaro.log" 2>/dev/null |
    grep -E '^(warning: |error: )?Preferences: ' | head -n 3 || true)
  [[ -z $said ]] || { echo "the store reported: $said"; return; }
  if ! read_state "$data/preferences.db" >"$out" 2>&1; then
    echo "cannot read the store after the relaunch: $(cat "$out")"
    return
  fi
  [[ $(cat "$out") != *broken* ]] || echo "the saved run is incomplete"
}

# Keeps a failed trial's folder and says what failed, with the store's last words.
fail() {
  local report=$1 data=$2 keepAs=$3 what=$4
  {
    echo "$what"
    grep -E 'Preferences: ' "$data/tessaro.log" 2>/dev/null | tail -n 5 | sed 's/^/    log: /'
  } >>"$report"
  mkdir -p "$keepAs" && cp -rp "$data"/. "$keepAs"/ || true
}

# -n: trials on one folder, killed after a random count of writes to any of the store's files.
run_job() {
  local job=$1 count=$2
  local data=$work/job$job/data report=$work/job$job/report
  mkdir -p "$data"
  : >"$report"
  RANDOM=$((seed + job))
  local previous="0 0 0 0 0 0 empty 0 -1 none" killed=0 finished=0 failed=0
  for ((t = 1; t <= count; t++)); do
    local game=$((RANDOM * 32768 + RANDOM + 1)) after=$((RANDOM % 700 + 1))
    local problem="" state=$work/job$job/state snap=$work/job$job/snap atKill=$previous
    # In a subshell of its own, which takes the shell's word of the kill with it.
    { (TESSARO_KILL_FILE=preferences.db TESSARO_KILL_AFTER=$after LD_PRELOAD=$shim \
      "$binary" --headless --autoplay --frames "$frames" --seed "$game" --data-dir "$data" \
      >/dev/null 2>&1); } 2>/dev/null && finished=$((finished + 1)) || killed=$((killed + 1))
    # What was committed when the process died, read from a copy (replaying its journal) so
    # that the folder stays as the kill left it.
    rm -rf "$snap" && mkdir -p "$snap"
    cp -p "$data"/preferences.db "$data"/preferences.db-* "$snap"/ 2>/dev/null || true
    if [[ -s $snap/preferences.db ]] && ! atKill=$(read_state "$snap/preferences.db" rw 2>&1); then
      problem="cannot read the store as it was at the kill: $atKill"
      atKill=$previous
    fi
    [[ -n $problem ]] || problem=$(relaunch_and_check "$data" "$state")
    if [[ -z $problem ]]; then
      local back now
      now=$(cat "$state")
      if back=$(went_back "$atKill" "$now"); then problem="went back after the relaunch: $back"
      elif back=$(went_back "$previous" "$atKill" nocoins); then
        problem="went back during the run: $back"
      fi
      previous=$now
    fi
    if [[ -n $problem ]]; then
      failed=$((failed + 1))
      fail "$report" "$data" "$work/job$job/failed-$t" \
        "job $job trial $t (game seed $game, killed after write $after of the store): $problem"
    fi
  done
  echo "$killed $finished $failed" >"$work/job$job/counts"
}

# -a, one trial: session $1 replayed from a new folder and killed after the journal's write $2.
run_write_trial() {
  local session=$1 n=$2 dir=$work/session$1
  local data=$dir/n$n problem
  (TESSARO_KILL_AFTER=$n LD_PRELOAD=$shim "$binary" --headless --autoplay --autoplay-skill 0.7 \
    --frames 12000 --seed "$session" --data-dir "$data" >/dev/null 2>&1) 2>/dev/null || true
  problem=$(relaunch_and_check "$data" "$dir/state.$n")
  if [[ -n $problem ]]; then
    fail "$dir/report" "$data" "$dir/failed-$n" \
      "session $session, killed after journal write $n: $problem"
  else
    rm -rf "$data" "$data.stderr"
  fi
}

run_session() {
  local session=$1 dir=$work/session$1 writes n failed=0
  mkdir -p "$dir"
  : >"$dir/report"
  # The session once whole, to count its journal's writes.
  TESSARO_WRITE_COUNT=$dir/writes LD_PRELOAD=$shim "$binary" --headless --autoplay \
    --autoplay-skill 0.7 --frames 12000 --seed "$session" --data-dir "$dir/whole" >/dev/null 2>&1
  writes=$(cat "$dir/writes")
  export -f run_write_trial relaunch_and_check read_state fail
  export work shim binary
  # (the shell's word of each kill goes nowhere)
  seq 1 "$writes" | xargs -P "$jobs" -I{} bash -c "run_write_trial $session {} 2>/dev/null"
  local previous="" state
  for ((n = 1; n <= writes; n++)); do
    if [[ -d $dir/failed-$n || ! -f $dir/state.$n ]]; then
      failed=$((failed + 1)) previous=""
      continue
    fi
    state=$(cat "$dir/state.$n")
    if [[ -n $previous ]] && problem=$(half_change "$previous" "$state"); then
      failed=$((failed + 1))
      echo "session $session, between the kills after journal writes $((n - 1)) and $n: $problem" \
        "(before: $previous; after: $state)" >>"$dir/report"
      mkdir -p "$dir/failed-$n"
    fi
    previous=$state
  done
  echo "$writes $failed" >"$dir/counts"
}

started=$(date +%s)
status=0
if ((trials > 0)); then
  echo "kill_test: $trials trials on $jobs folders, seed $seed (-s $seed repeats them)"
  per=$(((trials + jobs - 1) / jobs))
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
      mkdir -p "$work/job$j/failed-stopped"
      failed=$((failed + 1))
      continue
    fi
    read -r k f x <"$work/job$j/counts"
    killed=$((killed + k)) finished=$((finished + f)) failed=$((failed + x))
  done
  cat "$work"/job*/report
  echo "kill_test: $((killed + finished)) trials ($killed killed, $finished finished before" \
    "the kill), $failed failed"
  ((failed == 0)) || status=1
fi
for ((s = 1; s <= sessions; s++)); do
  run_session "$s"
  read -r writes failed <"$work/session$s/counts"
  cat "$work/session$s/report"
  echo "kill_test: session $s killed after each of its $writes journal writes, $failed failed"
  ((failed == 0)) || status=1
done
echo "kill_test: $(($(date +%s) - started)) s"
exit $status
