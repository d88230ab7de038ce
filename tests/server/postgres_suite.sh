#!/usr/bin/env bash
# The score service's tests on PostgreSQL: a throwaway cluster on loopback, in a temporary
# folder, stopped and removed afterwards. Usage: tests/server/postgres_suite.sh BUILD_DIR
set -euo pipefail
build=${1:?usage: tests/server/postgres_suite.sh BUILD_DIR}
bin=$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -1)
if [[ -z "$bin" ]]; then
  echo "postgres: no PostgreSQL server installed (scripts/setup.sh installs postgresql-15)" >&2
  exit 1
fi
dir=$(mktemp -d /tmp/tessaro-pg-XXXXXX)
as=()
# PostgreSQL refuses to run as root: the cluster then belongs to the postgres account.
if [[ $(id -u) -eq 0 ]]; then
  chown postgres "$dir"
  as=(runuser -u postgres --)
fi
stop() {
  "${as[@]}" "$bin/pg_ctl" -D "$dir/data" -m immediate stop >/dev/null 2>&1 || true
  rm -rf "$dir"
}
trap stop EXIT
port=$((20000 + RANDOM % 20000))
"${as[@]}" "$bin/initdb" -D "$dir/data" -A trust -U tessaro >/dev/null
# fsync off: the cluster lives for one run of the suite.
"${as[@]}" "$bin/pg_ctl" -D "$dir/data" -l "$dir/log" -w \
  -o "-c listen_addresses=127.0.0.1 -p $port -k $dir -F" start >/dev/null
"${as[@]}" "$bin/createdb" -h 127.0.0.1 -p "$port" -U tessaro scores
export TESSARO_TEST_POSTGRES="host=127.0.0.1 port=$port user=tessaro dbname=scores"
"$build/tessaro_tests" --gtest_filter='*ScoreServiceTest*/1' --gtest_brief=1
