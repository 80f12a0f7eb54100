# Helpers of the display scripts: a private X server with a window manager, korva-host under it,
# and questions to the host through its probe (KORVA_HOST_PROBE, SIGUSR1). Every wait polls a
# condition with a deadline; nothing waits a fixed time for something to happen.
# Sourced; expects BIN (the build's bin folder); begin_day makes WORK (a scratch folder).

STEP="start"
FAILURES=0
PROBE_SERIAL=0
HOST_PID=""
XVFB_PID=""
WM_PID=""
WAIT_SECONDS=${KORVA_DAY_WAIT:-20}

log() { printf '[%s] %s\n' "$(date +%H:%M:%S)" "$*"; }
die() { log "FAIL ($STEP): $*"; [ -f "$WORK/state" ] && sed 's/^/    | /' "$WORK/state" | grep -E '^    \| (serial|active|focus|modal|window|widget [^ ]*/qt_msgbox_label)' >&2; exit 1; }
check() {   # check DESCRIPTION COMMAND...: a failed check is reported and counted, the day goes on
  local what=$1; shift
  if "$@"; then log "ok   $STEP: $what"; else log "FAIL $STEP: $what"; FAILURES=$((FAILURES + 1)); fi
}
step() { STEP=$1; log "---- $1"; }

# begin_day NAME "TOOLS" "BUILT FILES": what the day needs (exit 2 without one), a scratch folder
# WORK removed at exit (KORVA_DAY_KEEP keeps it), a private home, and the demo database DB
# (2,000 boxes, seed 1) that sql QUERY reads (CSV rows without the header).
begin_day() {
  local name=$1 tool exe
  for tool in $2; do
    command -v "$tool" >/dev/null || { echo "$name: $tool is missing (scripts/install-deps.sh installs it)" >&2; exit 2; }
  done
  for exe in $3; do
    [ -e "$BIN/$exe" ] || { echo "$name: $BIN/$exe is missing (build first)" >&2; exit 2; }
  done
  WORK=$(mktemp -d "${TMPDIR:-/tmp}/korva-$name.XXXXXX")
  trap 'cleanup; [ -n "${KORVA_DAY_KEEP:-}" ] || rm -rf "$WORK"' EXIT
  mkdir -p "$WORK/home" "$WORK/config"
  export HOME="$WORK/home" XDG_CONFIG_HOME="$WORK/config" LC_ALL=C.UTF-8 QT_QPA_PLATFORMTHEME= QT_ACCESSIBILITY=0
  cd "$WORK" || exit 2
  step "demo database"
  DB="$WORK/demo.db"
  "$BIN/korva-sql" --create-demo "$DB" --boxes 2000 --seed 1 >/dev/null 2>"$WORK/create.err" || die "$(cat "$WORK/create.err")"
}
sql() { "$BIN/korva-sql" --db "$DB" --user DEMO --csv "$1" | tail -n +2 | tr -d '"\r'; }

cleanup() {
  local pid
  for pid in "$HOST_PID" "$WM_PID" "$XVFB_PID"; do
    [ -n "$pid" ] && kill "$pid" 2>/dev/null
  done
  for pid in "$HOST_PID" "$WM_PID" "$XVFB_PID"; do
    [ -n "$pid" ] && wait "$pid" 2>/dev/null
  done
  return 0
}

# until_true SECONDS COMMAND...: polls COMMAND every 0.1 s until it succeeds; false at the deadline.
until_true() {
  local deadline=$((SECONDS + $1)); shift
  until "$@"; do
    [ $SECONDS -ge $deadline ] && return 1
    sleep 0.1
  done
}

start_display() {
  local n
  for n in $(seq 91 140); do
    [ -e "/tmp/.X$n-lock" ] || [ -e "/tmp/.X11-unix/X$n" ] || break
  done
  export DISPLAY=":$n"
  Xvfb "$DISPLAY" -screen 0 1280x1024x24 -nolisten tcp -noreset >"$WORK/xvfb.log" 2>&1 &
  XVFB_PID=$!
  until_true 15 xdpyinfo >/dev/null 2>&1 || die "Xvfb did not start on $DISPLAY: $(cat "$WORK/xvfb.log")"
  # Portuguese letters on keys of their own (keycodes the server leaves empty). Without them xdotool
  # remaps a spare key for each such letter and restores it at once, and a busy application can read
  # the keymap after the restore: the letter is lost.
  xmodmap -e "keycode 93 = aacute Aacute" -e "keycode 97 = eacute Eacute" -e "keycode 103 = iacute Iacute" \
          -e "keycode 120 = oacute Oacute" -e "keycode 132 = uacute Uacute" -e "keycode 149 = acircumflex Acircumflex" \
          -e "keycode 154 = ecircumflex Ecircumflex" -e "keycode 168 = ocircumflex Ocircumflex" \
          -e "keycode 178 = atilde Atilde" -e "keycode 183 = otilde Otilde" -e "keycode 184 = ccedilla Ccedilla" \
          -e "keycode 197 = agrave Agrave" || die "xmodmap could not map the Portuguese letters"
  HOME="$WORK/home" openbox --sm-disable >"$WORK/openbox.log" 2>&1 &
  WM_PID=$!
  until_true 15 wm_running || die "openbox did not start: $(cat "$WORK/openbox.log")"
  log "display $DISPLAY with openbox"
}

wm_running() { xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; }

# start_host ARGS...: korva-host on the display, its probe in $WORK/probe.
start_host() {
  : >"$WORK/probe"
  PROBE_SERIAL=0
  KORVA_HOST_PROBE="$WORK/probe" QT_QPA_PLATFORM=xcb "$BIN/korva-host" "$@" >"$WORK/host.out" 2>"$WORK/host.err" &
  HOST_PID=$!
  # The probe answers 0 once it is installed; a signal before that would end the host.
  until_true 60 grep -qx "end 0" "$WORK/probe" || die "korva-host did not start: $(tail -5 "$WORK/host.err")"
}

# Asks the host what a person sees; the answer is in $WORK/state.
probe() {
  kill -0 "$HOST_PID" 2>/dev/null || die "korva-host is gone (exit $(host_exit_code)); stderr: $(tail -5 "$WORK/host.err")"
  PROBE_SERIAL=$((PROBE_SERIAL + 1))
  kill -USR1 "$HOST_PID" 2>/dev/null || return 1
  until_true 10 grep -qx "end $PROBE_SERIAL" "$WORK/probe" || die "no answer from the host's probe"
  cp "$WORK/probe" "$WORK/state"
}

host_exit_code() { wait "$HOST_PID" 2>/dev/null; echo $?; }

# Lines of the last answer.
focus_now() { sed -n 's/^focus //p' "$WORK/state"; }
active_now() { sed -n 's/^active //p' "$WORK/state"; }
modal_now() { sed -n 's/^modal //p' "$WORK/state"; }
# value WINDOW/CONTROL: the control's value (what follows its geometry and enabled flag).
value() { awk -v k="$1" '$1 == "widget" && $2 == k { s = $0; for (i = 0; i < 7; i++) sub(/^[^ ]* /, "", s); print s; exit }' "$WORK/state"; }
enabled() { awk -v k="$1" '$1 == "widget" && $2 == k { print $7; exit }' "$WORK/state"; }
windows_named() { awk -v k="$1" '$1 == "window" && $2 == k' "$WORK/state" | wc -l; }
window_geometry() { awk -v k="$1" '$1 == "window" && $2 == k { print $4, $5, $6, $7 }' "$WORK/state"; }
has_control() { awk -v k="$1" '$1 == "widget" && $2 == k { f = 1 } END { exit !f }' "$WORK/state"; }

# Probing predicates (each asks the host again).
p_focus_is() { probe && [ "$(focus_now)" = "$1 $2" ]; }
p_active_is() { probe && [ "$(active_now)" = "$1" ]; }
p_value_is() { probe && [ "$(value "$1")" = "$2" ]; }
p_value_matches() { probe && value "$1" | grep -Eq -- "$2"; }
p_modal_is() { probe && [ "$(modal_now)" = "$1" ]; }

# wait_focus WINDOW CONTROL: the focus gets there (or the check fails with where it is).
wait_focus() {
  if until_true "$WAIT_SECONDS" p_focus_is "$1" "$2"; then
    log "ok   $STEP: focus on $1 $2"
  else
    log "FAIL $STEP: focus on $1 $2, but it is on '$(focus_now)' (active '$(active_now)')"
    FAILURES=$((FAILURES + 1))
  fi
}
wait_active() { until_true "$WAIT_SECONDS" p_active_is "$1" || die "window $1 not active (active '$(active_now)', modal '$(modal_now)')"; }
wait_value() {
  if until_true "$WAIT_SECONDS" p_value_matches "$1" "$2"; then
    log "ok   $STEP: $1 = $(value "$1")"
  else
    log "FAIL $STEP: $1 should match /$2/, is '$(value "$1")'"
    FAILURES=$((FAILURES + 1))
  fi
}

# Real input through the X server (XTEST): keys go to the window that has the X focus.
key() { xdotool key --delay 40 "$@"; }
type_text() { xdotool type --delay 40 -- "$1"; }
# click WINDOW/CONTROL [REPEAT]: a left click in the middle of a control of the last answer.
click() {
  local g
  g=$(awk -v k="$1" '$1 == "widget" && $2 == k { print $3 + int($5 / 2), $4 + int($6 / 2); exit }' "$WORK/state")
  [ -n "$g" ] || die "no control $1 on the screen"
  # shellcheck disable=SC2086
  xdotool mousemove $g click --repeat "${2:-1}" --delay 80 1
}
# click_at WINDOW/CONTROL FRACTION: a click at that fraction of the control's width.
click_at() {
  local g
  g=$(awk -v k="$1" -v f="$2" '$1 == "widget" && $2 == k { print $3 + int($5 * f), $4 + int($6 / 2); exit }' "$WORK/state")
  [ -n "$g" ] || die "no control $1 on the screen"
  # shellcheck disable=SC2086
  xdotool mousemove $g click 1
}
p_not_focus() { probe && [ "$(focus_now)" != "$1" ]; }
p_enabled() { probe && [ "$(enabled "$1")" = "$2" ]; }
p_minimized() { probe && awk -v k="$1" '$1 == "window" && $2 == k && $8 == "minimized" { f = 1 } END { exit !f }' "$WORK/state"; }
p_windows() { probe && [ "$(windows_named "$1")" = "$2" ]; }
# Places (x,y) of the visible windows of that name in the last answer, distinct.
distinct_places() { awk -v k="$1" '$1 == "window" && $2 == k { print $4 "," $5 }' "$WORK/state" | sort -u | wc -l; }
# key_moves_focus KEYS...: presses the keys and waits until the focus has left where it was.
key_moves_focus() {
  local before
  probe; before=$(focus_now)
  key "$@"
  until_true "$WAIT_SECONDS" p_not_focus "$before"
}
equals() { [ "$1" = "$2" ]; }
# click_box WINDOW/CONTROL: a click on a check box's square (its left end).
click_box() {
  local g
  g=$(awk -v k="$1" '$1 == "widget" && $2 == k { print $3 + 7, $4 + int($6 / 2); exit }' "$WORK/state")
  [ -n "$g" ] || die "no control $1 on the screen"
  # shellcheck disable=SC2086
  xdotool mousemove $g click 1
}
