#!/usr/bin/env bash
# The quality office's day on a real X server: Xvfb with openbox, korva-host with both plug-ins on a
# small demo database, real key presses through the X server (xdotool), the host's probe after each
# step (active window, focused control, what the controls hold).
#
#   bash tests/display/quality_office.sh [BUILD_DIR]      (default: build)
#
# The day: "Rastreio de Lote" opened from the menu by Alt and by its shortcut; the focus on the first
# filter and Tab through the filters in screen order; a lot with shipped boxes previewed, one of its
# customers found in the preview, the list exported from the preview to a workbook read back; Esc
# back to the field that had the focus; a lot with letters (the check message, the focus on the lot
# field) and an unknown lot (the empty-run message); "Ampliar para o abate de origem" from one of
# the lot's boxes (the preview, the customer found) and from an unknown box (its message); the shipping report opened beside the trace;
# F3 on the lot (a choice joins the list) and on the production order (Esc chooses nothing), the
# focus back on the field each time; Esc on the form leaves it open; minimise and restore keep the
# focus and the lots; quitting the host with the trace open non-modal. Exit code 0 when every check held and the host
# quit with 0. Bounded like the clerk's day: KORVA_DAY_TIMEOUT (default 420 s) for the whole day,
# KORVA_DAY_WAIT (default 20 s) for each wait; KORVA_DAY_KEEP keeps the scratch folder.
set -uo pipefail

if [ -z "${KORVA_DAY_INNER:-}" ]; then
  exec timeout --kill-after=15 "${KORVA_DAY_TIMEOUT:-420}" env KORVA_DAY_INNER=1 bash "$0" "$@"
fi

ROOT=$(cd "$(dirname "$0")/../.." && pwd)
BUILD=$(cd "${1:-$ROOT/build}" && pwd) || { echo "no build folder ${1:-$ROOT/build}" >&2; exit 2; }
BIN="$BUILD/bin"
# The workbook is read back by the system's Python, which has python3-openpyxl.
PY=/usr/bin/python3
"$PY" -c 'import openpyxl' 2>/dev/null || { echo "quality_office: python3-openpyxl is missing (scripts/install-deps.sh installs it)" >&2; exit 2; }
# shellcheck source=lib.sh
. "$(dirname "$0")/lib.sh"
begin_day quality_office "Xvfb openbox xdotool xmodmap xprop xdpyinfo $PY" "korva-host korva-sql libkorva_expedicao.so libkorva_rastreio.so"
# Company 1's slaughter lot with the most delivered boxes the demo user sees (on a manifest, moved
# out; the demo user sees every region), its customers, one customer it never reached, and one of its boxes.
DELIVERED="from korva_ven.item_pedido_lote ipl, korva_pcp.lote_entrada le, korva_pcp.quarteio q, korva_pec.registro_abate r,
  korva_pec.lote_abate la, korva_ven.item_pedido itp, korva_ven.pedido ped, korva_fin.cliente cli
  where le.id_item_pedido_lote = ipl.id_item_pedido_lote and q.id_lote_entrada = le.id_lote_entrada
  and r.id_registro_abate = q.id_registro_abate and la.id_lote_abate = r.id_lote_abate
  and itp.sequencial_item_pedido = ipl.sequencial_item_pedido and ped.sequencial_pedido = itp.sequencial_pedido
  and cli.codigo_cliente = ped.codigo_cliente and ped.codigo_empresa = 1
  and ped.sequencial_romaneio is not null and ipl.data_movimentacao is not null
"
LOT=$(sql "select la.numero_lote, count(distinct ipl.id_item_pedido_lote) n $DELIVERED
  group by la.numero_lote order by 2 desc, 1" | head -1 | cut -d, -f1)
[[ "$LOT" =~ ^[0-9]+$ ]] || die "no slaughter lot with delivered boxes in the demo database"
mapfile -t CUSTOMERS < <(sql "select distinct cli.razao_social $DELIVERED and la.numero_lote = $LOT order by 1")
[ ${#CUSTOMERS[@]} -gt 0 ] || die "lot $LOT reached no customer"
BOXES=$(sql "select count(distinct ipl.id_item_pedido_lote) $DELIVERED and la.numero_lote = $LOT")
BOX=$(sql "select min(ipl.numero_caixa) $DELIVERED and la.numero_lote = $LOT")
CUSTOMER=${CUSTOMERS[0]}
OTHER=$(sql "select cli.razao_social from korva_fin.cliente cli where not exists (select 1 from korva_ven.v_lote_abate_romaneio v
  where v.codigo_cliente = cli.codigo_cliente and v.codigo_empresa = 1 and v.numero_lote = $LOT) order by 1" | head -1)
[ -n "$OTHER" ] || die "every customer received lot $LOT"
UNKNOWN=$(sql "select max(numero_lote) + 100000 from korva_ven.v_lote_abate_romaneio" | head -1)
[[ "$UNKNOWN" =~ ^[0-9]+$ ]] || die "no lot numbers in the demo database"
log "lot $LOT: $BOXES boxes, ${#CUSTOMERS[@]} customers (${CUSTOMERS[*]}); box $BOX; not reached: $OTHER; unknown lot $UNKNOWN"

step "display"
start_display
start_host --db "$DB" --user DEMO
wait_active HostWindow
T=F_RastreioLote
S=F_RExpedicaoV2
P=F_Preview
# The focus is on some control of that window.
p_focus_in() { probe && [ "$(focus_now | cut -d' ' -f1)" = "$1" ] && [ "$(focus_now | cut -d' ' -f2)" != - ]; }
X=F_RelatorioExportar
wid_host=$(xdotool search --onlyvisible --name '^Korva ERP$' | head -1)
[ -n "$wid_host" ] || die "no X window of the host"

step "the trace from the menu, by Alt"
# Relatórios (Alt+R), then the item's own letter: "&Rastreio de Lote..." opens it modal.
key alt+r
key r
wait_active $T
check "the form is modal" p_modal_is $T
check "its title" equals "$(awk -v k=$T '$1 == "window" && $2 == k { for (i = 9; i <= NF; i++) printf "%s%s", $i, (i < NF ? " " : ""); exit }' "$WORK/state")" "Rastreio de Lote"
wait_focus $T cbEmpresa
check "the company box holds a company" p_value_matches $T/cbEmpresa '.+'
key alt+s
wait_active HostWindow
check "Sair closed it" p_modal_is -

step "the trace by its shortcut; Tab through the filters"
key ctrl+r
wait_active $T
check "modal" p_modal_is $T
wait_focus $T cbEmpresa
# The dates are off until their box is ticked: Tab goes from filter to filter as the screen shows them.
EXPECTED_TABS=(edLotes cbAbate edOrigem cbProducao edRastreabilidade edOrdemProducao edCaixa edPedido edNota cbPorCaixa B_Ampliar)
tabs=()
for _ in "${EXPECTED_TABS[@]}"; do
  key_moves_focus Tab || break
  tabs+=("$(focus_now | cut -d' ' -f2)")
done
check "Tab order: ${tabs[*]}" equals "${tabs[*]}" "${EXPECTED_TABS[*]}"
# Ticked, a date range joins the chain: Enter goes from date to date, Tab crosses the day, month and
# year of each date first.
probe
click_box $T/cbAbate
wait_value $T/cbAbate '^1$'
wait_focus $T cbAbate
chain=()
for _ in 1 2 3; do
  key_moves_focus Return || break
  chain+=("$(focus_now | cut -d' ' -f2)")
done
check "Enter across the slaughter dates: ${chain[*]}" equals "${chain[*]}" "dtAbateIni dtAbateFim edOrigem"
# Back to the box (Shift+Tab crosses a date's year, month and day), then forward: four Tabs from the
# box reach the last date, three more the origin.
key shift+Tab
wait_focus $T dtAbateFim
key shift+Tab shift+Tab shift+Tab
wait_focus $T dtAbateIni
key shift+Tab shift+Tab shift+Tab
wait_focus $T cbAbate
key Tab Tab Tab Tab
wait_focus $T dtAbateFim
key Tab Tab Tab
wait_focus $T edOrigem
probe
click_box $T/cbAbate
wait_value $T/cbAbate '^0$'
wait_focus $T cbAbate
key shift+Tab
wait_focus $T edLotes

step "a lot previewed with its customers"
type_text "$LOT"
wait_value $T/edLotes "^$LOT\$"
# Visualiza from the last filter: the focus must come back there.
probe; click $T/edCaixa
wait_focus $T edCaixa
key alt+v
wait_active $P
wait_focus $P NumEdit1
wait_value $P/L_Status '^Página 1 de [0-9]+$'
check "the export button is there" p_enabled $P/B_Exportar 1
key ctrl+f
wait_focus $P E_Localizar
type_text "$CUSTOMER"
key Return
wait_value $P/L_Localizar '^Encontrado na página [0-9]+$'
key ctrl+a
type_text "$OTHER"
key Return
wait_value $P/L_Localizar 'não foi encontrado$'
key Escape
wait_focus $P NumEdit1

step "export the list to a workbook"
XLSX="$WORK/rastreio-$LOT.xlsx"
key ctrl+e
wait_active $X
check "Ctrl+E in the preview is the preview's: no shipping report" equals "$(windows_named $S)" 0
wait_value $X/cxComboFormaExportar '^Excel$'
probe; click $X/caminho
wait_focus $X caminho
key ctrl+a
type_text "$XLSX"
wait_value $X/caminho "^$XLSX\$"
key alt+s
until_true 60 p_modal_is "(QMessageBox)" || die "no message after the export (active '$(active_now)')"
check "its message" equals "$(value "(QMessageBox)/qt_msgbox_label")" 'Exportação concluída! \r\nDeseja visualizar a planilha?'
# No: nothing opens the workbook.
key Escape
wait_active $X
check "the focus stayed in the dialog" until_true "$WAIT_SECONDS" p_focus_in $X
check "the workbook is written" test -s "$XLSX"
check "the workbook: lot $LOT's $BOXES delivered boxes by the lot, typed, and its customers" "$PY" - "$XLSX" "$LOT" "$BOXES" "${CUSTOMERS[@]}" <<'EOF'
import sys, openpyxl
path, lot, boxes, customers = sys.argv[1], sys.argv[2], int(sys.argv[3]), sys.argv[4:]
rows = list(openpyxl.load_workbook(path, read_only=True).worksheets[0].iter_rows(values_only=True))
head, every = rows[0], [dict(zip(rows[0], r)) for r in rows[1:]]
body = [r for r in every if r["EXPEDIDA"] == 1 and r["TIPO_LIGACAO"] == "Lote"]
print(f"    {len(every)} rows, {len(body)} delivered by the lot; {head}")
faults = []
if not body:
    faults.append("no rows")
if sorted({r["RAZAO_CLIENTE"] for r in body}) != sorted(customers):
    faults.append(f"customers {sorted({r['RAZAO_CLIENTE'] for r in body})}")
if not all(lot in str(r["NUMERO_LOTE"]).split(", ") for r in body):
    faults.append(f"lots {({r['NUMERO_LOTE'] for r in body})}")
if not all(isinstance(r[k], (int, float)) for r in body for k in ("CAIXAS", "PESO", "PESO_BRUTO")):
    faults.append("counts and weights are not numbers")
elif sum(r["CAIXAS"] for r in body) != boxes:
    faults.append(f"{sum(r['CAIXAS'] for r in body)} boxes")
sys.exit("    " + "; ".join(faults) if faults else 0)
EOF
key Escape
wait_active $P
wait_focus $P NumEdit1

step "Esc closes the preview"
key Escape
wait_active $T
wait_focus $T edCaixa
check "no preview left" equals "$(windows_named $P)" 0
wait_value $T/edLotes "^$LOT\$"

step "a lot with letters"
# The label's letter: Alt+L is "&Lotes de abate".
key alt+l
wait_focus $T edLotes
key ctrl+a
type_text "${LOT}a"
probe; click $T/edOrigem
wait_focus $T edOrigem
key alt+v
until_true "$WAIT_SECONDS" p_modal_is "(QMessageBox)" || die "no message for a lot with letters"
check "its message" equals "$(value "(QMessageBox)/qt_msgbox_label")" \
  "Lote de abate inválido: \"${LOT}a\" (informe números separados por vírgula)."
key Return
wait_active $T
wait_focus $T edLotes
check "no preview" equals "$(windows_named $P)" 0

step "an unknown lot"
key ctrl+a
type_text "$UNKNOWN"
key alt+v
until_true "$WAIT_SECONDS" p_modal_is "(QMessageBox)" || die "no message for an unknown lot"
check "its message" equals "$(value "(QMessageBox)/qt_msgbox_label")" \
  "Nenhuma caixa expedida encontrada para Lote de abate: $UNKNOWN."
key Return
wait_active $T
wait_focus $T edLotes
check "no preview" equals "$(windows_named $P)" 0

step "one step back: from a box to its slaughter"
# The lots emptied; the box of the lot in its field; "A&mpliar para o abate de origem".
key ctrl+a BackSpace
wait_value $T/edLotes '^$'
probe; click $T/edCaixa
wait_focus $T edCaixa
type_text "$BOX"
wait_value $T/edCaixa "^$BOX\$"
key alt+m
wait_active $P
wait_value $P/L_Status '^Página 1 de [0-9]+$'
key ctrl+f
wait_focus $P E_Localizar
type_text "$CUSTOMER"
key Return
wait_value $P/L_Localizar '^Encontrado na página [0-9]+$'
key Escape
wait_focus $P NumEdit1
key Escape
wait_active $T
check "the box stays in its field" p_value_is $T/edCaixa "$BOX"

step "a box that does not exist"
key ctrl+a
type_text "NAOEXISTE"
wait_value $T/edCaixa '^NAOEXISTE$'
key alt+m
until_true "$WAIT_SECONDS" p_modal_is "(QMessageBox)" || die "no message for an unknown box"
check "its message" equals "$(value "(QMessageBox)/qt_msgbox_label")" \
  "Nenhuma caixa encontrada para Caixa: NAOEXISTE; Ampliado para o abate de origem."
key Return
wait_active $T
check "no preview" equals "$(windows_named $P)" 0
key alt+s
wait_active HostWindow

step "the trace non-modal by the menu, the shipping report beside it"
key alt+r
key d
wait_active $T
check "not modal" p_modal_is -
wait_focus $T cbEmpresa
key Tab
wait_focus $T edLotes
type_text "$LOT"
xdotool windowactivate --sync "$wid_host"
wait_active HostWindow
key ctrl+e
wait_active $S
check "the shipping report is modal" p_modal_is $S
check "the trace is still open beside it" equals "$(windows_named $T)" 1
key alt+s
wait_active HostWindow
check "the trace kept its lot" p_value_is $T/edLotes "$LOT"

step "the trace's lookups from the keyboard"
wid_trace=$(xdotool search --onlyvisible --name '^Rastreio de Lote$' | head -1)
[ -n "$wid_trace" ] || die "no X window of the trace"
xdotool windowactivate --sync "$wid_trace"
wait_active $T
probe
click $T/edLotes
wait_focus $T edLotes
key End
key F3
wait_active F_PesquisaGlobal5
key alt+o
wait_active $T
wait_focus $T edLotes
check "the chosen lot joins the list" p_value_matches $T/edLotes "^${LOT}(, [0-9]+)?\$"
probe
click $T/edOrdemProducao
wait_focus $T edOrdemProducao
key F3
wait_active F_PesquisaGlobal5
key Escape
wait_active $T
wait_focus $T edOrdemProducao
check "Esc in the lookup chooses nothing" p_value_is $T/edOrdemProducao 0

step "Esc on the trace, minimise and restore"
key Escape
probe
check "Esc leaves the form open" equals "$(windows_named $T)" 1
wait_focus $T edOrdemProducao
lots=$(value $T/edLotes)
xdotool windowminimize --sync "$wid_trace"
until_true "$WAIT_SECONDS" p_minimized $T || die "the trace did not minimise"
xdotool windowactivate --sync "$wid_trace" 2>/dev/null || xdotool windowmap --sync "$wid_trace"
wait_active $T
wait_focus $T edOrdemProducao
check "restored with its lots" p_value_is $T/edLotes "$lots"
xdotool windowactivate --sync "$wid_host"
wait_active HostWindow

step "quit the host with the trace open"
key ctrl+q
until_true 30 bash -c '! kill -0 "$1" 2>/dev/null' _ "$HOST_PID" || die "the host did not quit"
rc=$(host_exit_code)
HOST_PID=""
check "korva-host exit code 0 (was $rc)" [ "$rc" = 0 ]
if [ -s "$WORK/host.err" ]; then
  log "korva-host stderr:"; sed 's/^/    /' "$WORK/host.err"
fi

if [ "$FAILURES" -ne 0 ]; then
  log "the quality office's day: $FAILURES failed checks"
  exit 1
fi
log "the quality office's day: every check held"
