#!/usr/bin/env bash
# The main job on the embedded demo database: builds expedicao-report and korva-sql (and the libraries
# they link, nothing else), creates build/demo.db on first use and writes the shipping report of
# company 1's newest manifest with expedicao-report: the analytic layout as PDF, XLSX and CSV, and the
# synthetic layout broken by order as PDF, into build/demo/.
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_TARGETS="expedicao-report korva-sql" bash scripts/build.sh
B=${BUILD_DIR:-build}
DB=${DEMO_DB:-$B/demo.db}
OUT=${DEMO_OUT:-$B/demo}
[ -f "$DB" ] || "$B/bin/korva-sql" --create-demo "$DB" --boxes "${DEMO_BOXES:-20000}" --seed 1
mkdir -p "$OUT"

# The newest manifest of company 1 that the demo user may see.
ROM=$("$B/bin/korva-sql" --db "$DB" --user DEMO --csv \
      "select max(sequencial_romaneio) ROMANEIO from korva_ven.romaneio where codigo_empresa = 1" | tail -n 1)

"$B/bin/expedicao-report" --db "$DB" --user DEMO --empresa 1 --romaneio "$ROM" \
    --pdf "$OUT/expedicao-analitico.pdf" --xlsx "$OUT/expedicao-analitico.xlsx" --csv "$OUT/expedicao-analitico.csv"
"$B/bin/expedicao-report" --db "$DB" --user DEMO --empresa 1 --romaneio "$ROM" --sintetico --quebra pedido \
    --observacao --pdf "$OUT/expedicao-sintetico.pdf"

echo
echo "Relatório de Expedição, empresa 1, romaneio $ROM (primeira página do analítico):"
if command -v pdftotext >/dev/null; then
  # sed reads to the end: "head" would leave pdftotext writing into a closed pipe (SIGPIPE under pipefail).
  pdftotext -layout -f 1 -l 1 "$OUT/expedicao-analitico.pdf" - | sed -n 1,45p
fi
