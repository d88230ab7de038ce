#!/usr/bin/env bash
# The score service's tests on PostgreSQL: a throwaway cluster on loopback, in a temporary
# folder, stopped and removed afterwards. Usage: tests/server/postgres_suite.sh BUILD_DIR
set -euo pipefail
build=${1:?usage: tests/server/postgres_suite.sh BUILD_DIR}
source "$(dirname "$0")/throwaway_postgres.sh"
trap throwaway_postgres_stop EXIT
throwaway_postgres_start
export TESSARO_TEST_POSTGRES="$TESSARO_PG_CONNECTION"
"$build/tessaro_tests" --gtest_filter='*ScoreServiceTest*/1' --gtest_brief=1
