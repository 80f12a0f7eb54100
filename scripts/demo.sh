#!/usr/bin/env bash
# The main job on the embedded demo database.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/build.sh
B=${BUILD_DIR:-build}
DB=${DEMO_DB:-$B/demo.db}
[ -f "$DB" ] || "$B/bin/korva-sql" --create-demo "$DB" --boxes 20000 --seed 1
"$B/bin/korva-sql" --db "$DB" --user DEMO "select count(*) CAIXAS from korva_ven.item_pedido_lote"
