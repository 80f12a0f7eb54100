#!/usr/bin/env bash
# A short day in Spanish on a real X server: korva-host --language 2 with both plug-ins, driven by
# real key presses (xdotool) as in the other days. The host's menu answers its Spanish letters
# (Alt+I "Informes", R "Rastreo de lote"); the trace's title (the X window's name too), a label and
# a check's message are Spanish; the message's OK gives the focus back to the field; the frame's
# Spanish "Salir" closes the form; the host quits with 0.
#
#   bash tests/display/spanish_day.sh [BUILD_DIR]      (default: build)
#
# Bounded like the other days: KORVA_DAY_TIMEOUT (default 240 s), KORVA_DAY_WAIT (default 20 s).
set -uo pipefail

if [ -z "${KORVA_DAY_INNER:-}" ]; then
  exec timeout --kill-after=15 "${KORVA_DAY_TIMEOUT:-240}" env KORVA_DAY_INNER=1 bash "$0" "$@"
fi

ROOT=$(cd "$(dirname "$0")/../.." && pwd)
BUILD=$(cd "${1:-$ROOT/build}" && pwd) || { echo "no build folder ${1:-$ROOT/build}" >&2; exit 2; }
BIN="$BUILD/bin"
# shellcheck source=lib.sh
. "$(dirname "$0")/lib.sh"
begin_day spanish_day "Xvfb openbox xdotool xmodmap xprop xdpyinfo" "korva-host korva-sql libkorva_expedicao.so libkorva_rastreio.so"

step "display"
start_display
start_host --db "$DB" --user DEMO --language 2
wait_active HostWindow
T=F_RastreioLote
title_of() { awk -v k="$1" '$1 == "window" && $2 == k { for (i = 9; i <= NF; i++) printf "%s%s", $i, (i < NF ? " " : ""); exit }' "$WORK/state"; }

step "the trace from the Spanish menu, by Alt"
key alt+i
key r
wait_active $T
check "its title" equals "$(title_of $T)" "Rastreo de lote"
check "the X window's name" bash -c '[ -n "$(xdotool search --onlyvisible --name "^Rastreo de lote\$" | head -1)" ]'
check "the lots' label" equals "$(value $T/lblLotes)" "&Lotes de faena"
wait_focus $T cbEmpresa

step "a lot with letters: the check's message in Spanish"
key Tab
wait_focus $T edLotes
type_text "12a"
wait_value $T/edLotes '^12a$'
# "&Ver" of the print frame's Spanish table.
key alt+v
until_true "$WAIT_SECONDS" p_modal_is "(QMessageBox)" || die "no message for a lot with letters"
check "its message" equals "$(value "(QMessageBox)/qt_msgbox_label")" \
  'Lote de faena inválido: "12a" (informe números separados por coma).'
key Return
wait_active $T
wait_focus $T edLotes

step "Salir closes the form"
key alt+s
wait_active HostWindow
check "no form left" p_windows $T 0

step "quit the host"
key ctrl+q
until_true 30 bash -c '! kill -0 "$1" 2>/dev/null' _ "$HOST_PID" || die "the host did not quit"
rc=$(host_exit_code)
HOST_PID=""
check "korva-host exit code 0 (was $rc)" [ "$rc" = 0 ]
if [ -s "$WORK/host.err" ]; then
  log "korva-host stderr:"; sed 's/^/    /' "$WORK/host.err"
fi

if [ "$FAILURES" -ne 0 ]; then
  log "the Spanish day: $FAILURES failed checks"
  exit 1
fi
log "the Spanish day: every check held"
