#!/usr/bin/env bash
# The main job on the embedded demo database: builds, creates build/demo.db on first use and runs the
# shipping report's analytic query for one manifest through korva-sql (the product's Oracle SQL,
# unchanged, through the dialect bridge).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/build.sh
B=${BUILD_DIR:-build}
DB=${DEMO_DB:-$B/demo.db}
SQL=src/reports/shipping/sql
[ -f "$DB" ] || "$B/bin/korva-sql" --create-demo "$DB" --boxes "${DEMO_BOXES:-20000}" --seed 1

# The newest manifest of company 1 that the demo user may see.
ROM=$("$B/bin/korva-sql" --db "$DB" --user DEMO --csv \
      "select max(sequencial_romaneio) ROMANEIO from korva_ven.romaneio where codigo_empresa = 1" | tail -n 1)
echo "Relatório de Expedição - Analítico, empresa 1, romaneio $ROM"
{
  cat "$SQL/analitico.sql"
  printf '\n  AND PED.SEQUENCIAL_ROMANEIO = :SEQ_ROM\n'
  # closing line, grouping and sort order (no production-date condition, no traceability line)
  sed -n '1p;3,$p' "$SQL/analitico_agrupamento.sql" | sed '$d'
  printf '\n/\n'
} | "$B/bin/korva-sql" --db "$DB" --user DEMO --param EMPRESA=1:float --param "SEQ_ROM=$ROM:float"
