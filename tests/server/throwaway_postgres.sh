# A throwaway PostgreSQL cluster on loopback, in a temporary folder: sourced by the scripts
# that need one. `throwaway_postgres_start [fsync]` starts it (fsync off unless asked for: most
# users live for one run of a suite) and sets TESSARO_PG_CONNECTION and TESSARO_PG_PSQL (a psql
# command on the database); `throwaway_postgres_stop` stops it and removes the folder.
throwaway_postgres_start() {
  local fsync=${1:-}
  _pg_bin=$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -1)
  if [[ -z "$_pg_bin" ]]; then
    echo "postgres: no PostgreSQL server installed (scripts/setup.sh installs postgresql-15)" >&2
    return 1
  fi
  _pg_dir=$(mktemp -d /tmp/tessaro-pg-XXXXXX)
  _pg_as=()
  # PostgreSQL refuses to run as root: the cluster then belongs to the postgres account.
  if [[ $(id -u) -eq 0 ]]; then
    chown postgres "$_pg_dir"
    _pg_as=(runuser -u postgres --)
  fi
  local port=$((20000 + RANDOM % 20000)) options="-c listen_addresses=127.0.0.1"
  [[ "$fsync" == fsync ]] || options+=" -F"
  "${_pg_as[@]}" "$_pg_bin/initdb" -D "$_pg_dir/data" -A trust -U tessaro >/dev/null
  "${_pg_as[@]}" "$_pg_bin/pg_ctl" -D "$_pg_dir/data" -l "$_pg_dir/log" -w \
    -o "$options -p $port -k $_pg_dir" start >/dev/null
  "${_pg_as[@]}" "$_pg_bin/createdb" -h 127.0.0.1 -p "$port" -U tessaro scores
  TESSARO_PG_CONNECTION="host=127.0.0.1 port=$port user=tessaro dbname=scores"
  TESSARO_PG_PSQL=(psql -X -q -t -A -h 127.0.0.1 -p "$port" -U tessaro scores)
}

throwaway_postgres_stop() {
  [[ -n "${_pg_dir:-}" ]] || return 0
  "${_pg_as[@]}" "$_pg_bin/pg_ctl" -D "$_pg_dir/data" -m immediate stop >/dev/null 2>&1 || true
  rm -rf "$_pg_dir"
  _pg_dir=
}
