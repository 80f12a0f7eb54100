#!/usr/bin/env bash
# The shipping report as the ERP opens it: builds korva-host, its plug-in and korva-sql (nothing else),
# creates build/demo.db on first use and starts korva-host on it (user DEMO); the report is in the menu
# Relatórios. Extra options go to korva-host (korva-host --help lists them).
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_TARGETS="korva-host korva-sql" bash scripts/build.sh
B=${BUILD_DIR:-build}
DB=${DEMO_DB:-$B/demo.db}
[ -f "$DB" ] || "$B/bin/korva-sql" --create-demo "$DB" --boxes "${DEMO_BOXES:-20000}" --seed 1
exec "$B/bin/korva-host" --db "$DB" --user DEMO "$@"
