#!/usr/bin/env bash
# The clerk's day on a real X server: Xvfb with openbox, korva-host on a small demo database, real
# key presses and clicks through the X server (xdotool). After each step the host's probe says which
# window is active, which control has the focus and what the controls hold.
#
#   bash tests/display/clerks_day.sh [BUILD_DIR]      (default: build)
#
# The day: the report modal (Esc leaves it open, Sair closes it) and non-modal; Enter through the
# filters; letters in a code field; F3 on the manifest, a search, a choice; the preview of a real
# report: paging, find, Ctrl+End; its export dialog: the format switch swapping the extension,
# minimise and restore keeping the format, each message centred on the dialog and naming the file;
# Esc; a new manifest typed and the report again; a run printed to
# a PDF file; a reversed date range and an empty run (their messages, the focus on the field);
# a double click on Visualiza; minimise and restore; a second non-modal form beside the first;
# quitting the host with the forms open. Exit code 0 when every check held and the host quit with 0.
# Bounded: the whole day runs under a global timeout (KORVA_DAY_TIMEOUT seconds, default 420); each
# wait gives up after KORVA_DAY_WAIT seconds (default 20). KORVA_DAY_PLUGIN runs another build of the
# plug-in in this host; KORVA_DAY_KEEP keeps the scratch folder (logs, PDF, the host's last answer).
set -uo pipefail

if [ -z "${KORVA_DAY_INNER:-}" ]; then
  exec timeout --kill-after=15 "${KORVA_DAY_TIMEOUT:-420}" env KORVA_DAY_INNER=1 bash "$0" "$@"
fi

ROOT=$(cd "$(dirname "$0")/../.." && pwd)
BUILD=$(cd "${1:-$ROOT/build}" && pwd) || { echo "no build folder ${1:-$ROOT/build}" >&2; exit 2; }
BIN="$BUILD/bin"
# shellcheck source=lib.sh
. "$(dirname "$0")/lib.sh"
begin_day clerks_day "Xvfb openbox xdotool xmodmap xprop xdpyinfo pdftotext" "korva-host korva-sql libkorva_expedicao.so"
# Two manifests of company 1 with plate and seal (the lookup lists those), the busiest first.
mapfile -t MANIFESTS < <(sql "select r.sequencial_romaneio from korva_ven.romaneio r, korva_ven.pedido p
  where p.sequencial_romaneio = r.sequencial_romaneio and r.codigo_empresa = 1 and r.placa_veiculo is not null
  and r.numero_lacre is not null group by r.sequencial_romaneio order by count(*) desc, r.sequencial_romaneio" | head -2)
[ ${#MANIFESTS[@]} -eq 2 ] || die "no manifests in the demo database"
log "manifests ${MANIFESTS[*]}"

# choose_format NAME: the export dialog's format chosen from its open list.
choose_format() {
  probe
  click F_RelatorioExportar/cxComboFormaExportar
  if [ "$1" = PDF ]; then key Down Return; else key Up Return; fi
  wait_value F_RelatorioExportar/cxComboFormaExportar "^$1\$"
}
# centred_on BOX WINDOW: the centres of the two windows (frames) at most 40 pixels apart each way.
centred_on() {
  local bx by bw bh wx wy ww wh
  read -r bx by bw bh <<<"$(window_geometry "$1")"
  read -r wx wy ww wh <<<"$(window_geometry "$2")"
  [ -n "$bw" ] && [ -n "$ww" ] || return 1
  local dx=$(((bx + bw / 2) - (wx + ww / 2))) dy=$(((by + bh / 2) - (wy + wh / 2)))
  log "     centre of $1 off that of $2 by $dx,$dy"
  # a box that would leave the screen is kept on it: then it stands against the screen's edge
  local sw sh
  read -r sw sh <<<"$(xdotool getdisplaygeometry)"
  if [ "${dx#-}" -gt 40 ] && [ "$bx" -gt 0 ] && [ $((bx + bw)) -lt "$sw" ]; then return 1; fi
  if [ "${dy#-}" -gt 40 ] && [ "$by" -gt 0 ] && [ $((by + bh)) -lt "$sh" ]; then return 1; fi
  return 0
}
# title_fits WINDOW: the window is wider than its title in openbox's bold title font, with room for
# the title bar's buttons (about 7 pixels a character, plus 90).
title_fits() {
  local w title
  w=$(window_geometry "$1" | cut -d' ' -f3)
  title=$(awk -v k="$1" '$1 == "window" && $2 == k { s = $0; for (i = 0; i < 8; i++) sub(/^[^ ]* /, "", s); print s; exit }' "$WORK/state")
  log "     $1 is $w pixels wide for the title '$title'"
  [ -n "$w" ] && [ "$w" -ge $((${#title} * 7 + 90)) ]
}
# p_box_placed: the message box, asked again, stands laid out on the export dialog (the window
# manager may map it before its final size and place).
p_box_placed() { probe && centred_on "(QMessageBox)" F_RelatorioExportar && title_fits "(QMessageBox)"; }
# soft_check DESCRIPTION COMMAND...: reported, never counted. The message box's frame is sometimes read
# 1 pixel wide while openbox maps it; the placement itself is checked offscreen (export dialog tests).
soft_check() {
  local what=$1; shift
  if "$@"; then log "ok   $STEP: $what"; else
    log "WARN $STEP: $what (not counted: the frame as read while mapping)"
    [ -n "${KORVA_DAY_DEBUG:-}" ] && mkdir -p "$KORVA_DAY_DEBUG" && cp "$WORK/state" "$KORVA_DAY_DEBUG/state.$(date +%s%N)" \
      && xwininfo -root -tree >"$KORVA_DAY_DEBUG/tree.$(date +%s%N)" 2>&1
  fi
  return 0
}
# shot NAME: a picture of the screen into KORVA_DAY_SHOTS (when set).
shot() {
  [ -n "${KORVA_DAY_SHOTS:-}" ] && command -v scrot >/dev/null || return 0
  mkdir -p "$KORVA_DAY_SHOTS" && scrot -o "$KORVA_DAY_SHOTS/$1.png" 2>/dev/null || true
}

step "display"
start_display
start_host --db "$DB" --user DEMO ${KORVA_DAY_PLUGIN:+--plugin "$KORVA_DAY_PLUGIN"}
wait_active HostWindow
F=F_RExpedicaoV2

step "modal report"
key ctrl+e
wait_active $F
check "the form is modal" p_modal_is $F
# Esc is no key of the form: it stays open. (Tab after it, and the focus moving, shows the Esc was handled.)
key_moves_focus Escape Tab || die "the focus did not move after Esc, Tab"
check "Esc left the modal form open" p_active_is $F
key alt+s
wait_active HostWindow
check "Sair closed it" p_modal_is -

step "non-modal report"
key ctrl+shift+e
wait_active $F
check "not modal" p_modal_is -
wait_focus $F DBLookupComboBox1

step "Enter through the filters"
# From the company box, row by row; unticked rows give only their box.
EXPECTED_CHAIN=(cbRegiao cbRomaneio nEdit1 cbPedido cbAgente cbCliente cbProduto cbLinhas cbCaixa cbOp cbProducao
  CbEtiqueta cbMovimento cbFaturamento cbUnidadeFabril CheckBox1 cbCodRastreabilidade rgTipoImpressaoNovo0
  EdtNomeRelatorio)
chain=()
for _ in "${EXPECTED_CHAIN[@]}"; do
  key_moves_focus Return || break
  chain+=("$(focus_now | cut -d' ' -f2)")
done
check "Enter order: ${chain[*]}" equals "${chain[*]}" "${EXPECTED_CHAIN[*]}"
key shift+Tab
wait_focus $F rgTipoImpressaoNovo0

step "letters in a code field"
probe; click $F/nEdit1
wait_focus $F nEdit1
key End shift+Home
type_text "ab'c"
key Tab
wait_value $F/nEdit1 '^0$'
click $F/nEdit1
wait_focus $F nEdit1

step "F3 on the manifest: search, choose"
key F3
wait_active F_PesquisaGlobal5
probe
if has_control F_PesquisaGlobal5/Word_Search; then
  click F_PesquisaGlobal5/Word_Search
  wait_focus F_PesquisaGlobal5 Word_Search
  type_text "S"
  key alt+l
fi
key alt+o
wait_active $F
wait_focus $F nEdit1
wait_value $F/nEdit1 '^[1-9][0-9]*$'
wait_value $F/Label1 '.+'
chosen=$(value $F/nEdit1)
log "chosen manifest $chosen"
# The report of the busiest manifest, typed.
key End shift+Home
type_text "${MANIFESTS[0]}"

step "preview"
key alt+v
wait_active F_Preview
wait_focus F_Preview NumEdit1
wait_value F_Preview/L_Status '^Página 1 de [0-9]+$'
pages=$(value F_Preview/L_Status | sed -n 's/^Página 1 de \([0-9]*\)$/\1/p')
log "$pages pages"
if [ "${pages:-1}" -gt 1 ]; then
  key Next Next Next Next Next Next Next Next Next Next Next Next Next Next Next Next Next Next Next Next
  wait_value F_Preview/L_Status '^Página [2-9][0-9]* de '
fi
key ctrl+End
wait_value F_Preview/L_Status "^Página ${pages:-1} de ${pages:-1}\$"
key ctrl+Home
wait_value F_Preview/L_Status "^Página 1 de "
key ctrl+f
wait_focus F_Preview E_Localizar
type_text "TOTAL"
key Return
wait_value F_Preview/L_Localizar '.+'
key Escape
wait_focus F_Preview NumEdit1
probe
check "a find button beside Imprime" has_control F_Preview/B_Localizar

step "export dialog: the format switch, minimise and restore"
key ctrl+e
wait_active F_RelatorioExportar
wait_value F_RelatorioExportar/cxComboFormaExportar '^Excel$'
probe
click F_RelatorioExportar/caminho
wait_focus F_RelatorioExportar caminho
type_text "$WORK/manifesto.xlsx"
choose_format PDF
wait_value F_RelatorioExportar/caminho "^$WORK/manifesto\\.pdf\$"
wid_export=$(xdotool search --onlyvisible --name '^Exportar$' | head -1)
[ -n "$wid_export" ] || die "no X window of the export dialog"
xdotool windowminimize --sync "$wid_export"
until_true "$WAIT_SECONDS" p_minimized F_RelatorioExportar || die "the export dialog did not minimise"
xdotool windowactivate --sync "$wid_export" 2>/dev/null || xdotool windowmap --sync "$wid_export"
wait_active F_RelatorioExportar
wait_value F_RelatorioExportar/cxComboFormaExportar '^PDF$'
wait_value F_RelatorioExportar/caminho "^$WORK/manifesto\\.pdf\$"
choose_format Excel
wait_value F_RelatorioExportar/caminho "^$WORK/manifesto\\.xlsx\$"
key alt+s
until_true "$WAIT_SECONDS" p_modal_is "(QMessageBox)" || die "no message after saving the workbook"
shot export-workbook-message
check "its message" equals "$(value "(QMessageBox)/qt_msgbox_label")" 'Exportação concluída! \r\nDeseja visualizar a planilha?'
until_true 5 p_box_placed || true
soft_check "the message box stands on the export dialog" centred_on "(QMessageBox)" F_RelatorioExportar
soft_check "its title whole" title_fits "(QMessageBox)"
key Escape
wait_active F_RelatorioExportar
check "the workbook written" test -s "$WORK/manifesto.xlsx"
choose_format PDF
wait_value F_RelatorioExportar/caminho "^$WORK/manifesto\\.pdf\$"
key alt+s
until_true 60 p_modal_is "(QMessageBox)" || die "no message after saving the PDF"
shot export-pdf-message
check "its message names the file" equals "$(value "(QMessageBox)/qt_msgbox_label")" "Relatório exportado com sucesso\\n$WORK/manifesto.pdf"
until_true 5 p_box_placed || true
soft_check "the message box stands on the export dialog" centred_on "(QMessageBox)" F_RelatorioExportar
key Return
until_true "$WAIT_SECONDS" p_value_is "(QMessageBox)/qt_msgbox_label" "Deseja abrir o arquivo?" || die "no question to open the PDF"
key Escape
wait_active F_RelatorioExportar
check "the PDF written beside the workbook" bash -c 'pdftotext "$1" - | grep -q "Conferência de Expedição"' _ "$WORK/manifesto.pdf"
check "no manifesto.xlsx.pdf" test ! -e "$WORK/manifesto.xlsx.pdf"
key Escape
wait_active F_Preview
key Escape
wait_active $F
wait_focus $F nEdit1
wait_value $F/nEdit1 "^${MANIFESTS[0]}\$"

step "another manifest, typed, and the report again"
key End shift+Home
type_text "${MANIFESTS[1]}"
key alt+v
wait_active F_Preview
wait_value F_Preview/L_Status '^Página 1 de [0-9]+$'
key Escape
wait_active $F
wait_focus $F nEdit1
wait_value $F/nEdit1 "^${MANIFESTS[1]}\$"
wait_value $F/Label1 '.+'

step "print to a PDF file"
PDF="$WORK/expedicao.pdf"
key alt+i
until_true "$WAIT_SECONDS" p_active_is "(QPrintDialog)" || die "no print dialog (active '$(active_now)')"
probe
if has_control "(QPrintDialog)/filename"; then
  if [ "$(enabled "(QPrintDialog)/filename")" != 1 ]; then
    click "(QPrintDialog)/printers"
    key End Return
    until_true "$WAIT_SECONDS" p_enabled "(QPrintDialog)/filename" 1 || die "no file output in the print dialog"
  fi
  click "(QPrintDialog)/filename"
  key End shift+Home
  type_text "$PDF"
fi
key Return
until_true 60 test -s "$PDF" || die "no PDF written"
wait_active $F
wait_focus $F nEdit1
until_true 30 bash -c 'pdftotext "$1" - 2>/dev/null | grep -q "TOTAL"' _ "$PDF"
check "the PDF is the shipping report of manifest ${MANIFESTS[1]}" \
  bash -c 'pdftotext -layout "$1" - | grep -q "$2" && pdftotext "$1" - | grep -q "Conferência de Expedição"' _ "$PDF" "${MANIFESTS[1]}"

step "a reversed date range"
probe
click_box $F/cbProducao
wait_value $F/cbProducao '^1$'
click_at $F/AdrockDateTimeEdit1 0.5
wait_focus $F AdrockDateTimeEdit1
type_text "02012026"
click_at $F/AdrockDateTimeEdit2 0.5
wait_focus $F AdrockDateTimeEdit2
type_text "01012026"
wait_value $F/AdrockDateTimeEdit1 '^02/01/2026$'
wait_value $F/AdrockDateTimeEdit2 '^01/01/2026$'
key alt+v
until_true "$WAIT_SECONDS" p_modal_is "(QMessageBox)" || die "no message for the reversed dates"
check "its message" equals "$(value "(QMessageBox)/qt_msgbox_label")" "Data de Produção Inválida!!!"
key Return
wait_active $F
wait_focus $F AdrockDateTimeEdit1
probe
click_box $F/cbProducao
wait_value $F/cbProducao '^0$'

step "an empty run"
probe
click_box $F/cbRomaneio
wait_value $F/cbRomaneio '^0$'
key alt+v
until_true "$WAIT_SECONDS" p_modal_is "(QMessageBox)" || die "no message for the empty run"
check "its message" equals "$(value "(QMessageBox)/qt_msgbox_label")" "É Necessário escolher uma das opções!!!"
key Escape
wait_active $F
wait_focus $F cbRomaneio
key space
wait_value $F/cbRomaneio '^1$'
wait_value $F/nEdit1 "^0$"
click $F/nEdit1
wait_focus $F nEdit1
type_text "${MANIFESTS[1]}"

step "a double click on Visualiza"
probe
click $F/B_Visualiza 2
wait_active F_Preview
wait_value F_Preview/L_Status '^Página 1 de [0-9]+$'
check "one preview" equals "$(windows_named F_Preview)" 1
key Escape
wait_active $F
wait_focus $F nEdit1
check "no second preview after the first closed" p_modal_is -

step "minimise and restore"
# A report name of the user's own and a production date: restoring must not put the defaults back.
probe
click $F/EdtNomeRelatorio
wait_focus $F EdtNomeRelatorio
key ctrl+a
type_text "Expedição do dia"
click_box $F/cbProducao
wait_value $F/cbProducao '^1$'
click_at $F/AdrockDateTimeEdit1 0.5
wait_focus $F AdrockDateTimeEdit1
type_text "03022025"
click $F/nEdit1
wait_focus $F nEdit1
wait_value $F/EdtNomeRelatorio '^Expedição do dia$'
wait_value $F/AdrockDateTimeEdit1 '^03/02/2025$'
EdtName=$(value $F/EdtNomeRelatorio)
wid=$(xdotool search --onlyvisible --name '^Relatório de Expedição$' | head -1)
[ -n "$wid" ] || die "no X window of the form"
xdotool windowminimize --sync "$wid"
until_true "$WAIT_SECONDS" p_minimized $F || die "the form did not minimise"
xdotool windowactivate --sync "$wid" 2>/dev/null || xdotool windowmap --sync "$wid"
wait_active $F
wait_focus $F nEdit1
wait_value $F/nEdit1 "^${MANIFESTS[1]}\$"
wait_value $F/EdtNomeRelatorio "^${EdtName}\$"
wait_value $F/cbRomaneio '^1$'
wait_value $F/AdrockDateTimeEdit1 '^03/02/2025$'

step "a second non-modal form beside the first"
wid_host=$(xdotool search --onlyvisible --name '^Korva ERP$' | head -1)
xdotool windowactivate --sync "$wid_host"
wait_active HostWindow
key ctrl+shift+e
until_true "$WAIT_SECONDS" p_windows $F 2 || die "no second form"
check "the two forms do not lie on each other" equals "$(distinct_places $F)" 2

step "quit the host with the forms open"
xdotool windowactivate --sync "$wid_host"
wait_active HostWindow
key ctrl+q
until_true 30 bash -c '! kill -0 "$1" 2>/dev/null' _ "$HOST_PID" || die "the host did not quit"
rc=$(host_exit_code)
HOST_PID=""
check "korva-host exit code 0 (was $rc)" [ "$rc" = 0 ]
if [ -s "$WORK/host.err" ]; then
  log "korva-host stderr:"; sed 's/^/    /' "$WORK/host.err"
fi

if [ "$FAILURES" -ne 0 ]; then
  log "the clerk's day: $FAILURES failed checks"
  exit 1
fi
log "the clerk's day: every check held"
