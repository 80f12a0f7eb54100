#!/usr/bin/env bash
# Builds the libFuzzer targets of fuzz/ (clang, address and undefined-behaviour sanitizers) in
# build-fuzz/ and runs them on their seed corpora.
#
#   bash scripts/fuzz.sh [TARGET|all] [SECONDS]      run one target (or all) for SECONDS each (30)
#   bash scripts/fuzz.sh --build                     only build
#   bash scripts/fuzz.sh --keep [TARGET|all]         minimise what the runs found (-merge=1) into
#                                                    fuzz/TARGET/grown, kept in the repository
#
# Environment: FUZZ_BUILD_DIR (build-fuzz), FUZZ_JOBS (parallel builds), FUZZ_RUNS (stop after this
# many executions instead of a time), FUZZ_ARGS (more libFuzzer options), CC/CXX (clang-14).
# New inputs a run finds go to $FUZZ_BUILD_DIR/corpus/TARGET (the seeds in fuzz/TARGET/corpus and the
# kept corpus in fuzz/TARGET/grown stay as they are: every run starts from the coverage the kept
# corpus reached); a crash, a leak, a broken invariant or a hang fails the run, and its input is
# printed and kept in $FUZZ_BUILD_DIR/crashes/TARGET/.
set -euo pipefail
cd "$(dirname "$0")/.."
ROOT=$PWD
BUILD=${FUZZ_BUILD_DIR:-build-fuzz}
case "$BUILD" in /*) ;; *) BUILD=$ROOT/$BUILD ;; esac
KEEP=no
if [ "${1:-}" = --keep ]; then
  KEEP=yes
  shift
fi
TARGET=${1:-all}
SECONDS_EACH=${2:-30}

bash scripts/install-deps.sh
pick() { for c in "$@"; do command -v "$c" >/dev/null 2>&1 && { echo "$c"; return; }; done; }
CC=${CC:-$(pick clang-14 clang)}
CXX=${CXX:-$(pick clang++-14 clang++)}
if [ -z "$CC" ] || [ -z "$CXX" ]; then
  echo "fuzz.sh: clang is needed (Debian: clang-14 libclang-rt-14-dev)" >&2
  exit 2
fi
launcher=()
if command -v ccache >/dev/null 2>&1; then
  launcher=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
  export CCACHE_BASEDIR=${CCACHE_BASEDIR:-$ROOT}
  export CCACHE_NOHASHDIR=${CCACHE_NOHASHDIR:-1}
fi
CC=$CC CXX=$CXX cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKORVA_FUZZ=ON \
  "${launcher[@]}" >/dev/null

targets=()
for d in fuzz/*/; do
  name=$(basename "$d")
  [ -f "$d/fuzz_$name.cpp" ] || [ -f "$d/CMakeLists.txt" ] || continue
  targets+=("$name")
done
if [ "$TARGET" != all ] && [ "$TARGET" != --build ]; then
  found=no
  for t in "${targets[@]}"; do [ "$t" = "$TARGET" ] && found=yes; done
  if [ $found = no ]; then
    echo "fuzz.sh: no target '$TARGET' (have: ${targets[*]})" >&2
    exit 2
  fi
  targets=("$TARGET")
fi

build_targets=()
for t in "${targets[@]}"; do build_targets+=("fuzz_$t"); done
cmake --build "$BUILD" --parallel "${FUZZ_JOBS:-2}" --target "${build_targets[@]}"
[ "$TARGET" = --build ] && exit 0

if [ $KEEP = yes ]; then
  for t in "${targets[@]}"; do
    fresh=$BUILD/grown-$t
    rm -rf "$fresh"
    mkdir -p "$fresh" "fuzz/$t/grown" "$BUILD/corpus/$t"
    "$BUILD/bin/fuzz_$t" -merge=1 -timeout=10 -rss_limit_mb=2048 -max_len=4096 "$fresh" \
      "fuzz/$t/grown" "$BUILD/corpus/$t" >"$BUILD/merge_$t.log" 2>&1
    rm -rf "fuzz/$t/grown"
    mv "$fresh" "fuzz/$t/grown"
    echo "fuzz/$t/grown: $(find "fuzz/$t/grown" -type f | wc -l) inputs"
  done
  exit 0
fi

# Leaks inside system libraries (fontconfig through Qt) are not ours; see scripts/lsan.supp.
export LSAN_OPTIONS="suppressions=$ROOT/scripts/lsan.supp:print_suppressions=0${LSAN_OPTIONS:+:$LSAN_OPTIONS}"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1${UBSAN_OPTIONS:+:$UBSAN_OPTIONS}"
export QT_QPA_PLATFORM=offscreen

status=0
for t in "${targets[@]}"; do
  work=$BUILD/corpus/$t
  crashes=$BUILD/crashes/$t
  mkdir -p "$work" "$crashes"
  opts=(-timeout=10 -rss_limit_mb=2048 -max_len=4096 -print_final_stats=1 "-artifact_prefix=$crashes/")
  if [ -n "${FUZZ_RUNS:-}" ]; then opts+=("-runs=$FUZZ_RUNS"); else opts+=("-max_total_time=$SECONDS_EACH"); fi
  [ -f "fuzz/$t/dict" ] && opts+=("-dict=fuzz/$t/dict")
  # shellcheck disable=SC2206
  opts+=(${FUZZ_ARGS:-})
  log=$BUILD/fuzz_$t.log
  echo "== fuzz_$t (${FUZZ_RUNS:+$FUZZ_RUNS runs}${FUZZ_RUNS:-$SECONDS_EACH s})"
  inputs=("$work" "fuzz/$t/corpus")
  [ -d "fuzz/$t/grown" ] && inputs+=("fuzz/$t/grown")
  if "$BUILD/bin/fuzz_$t" "${opts[@]}" "${inputs[@]}" >"$log" 2>&1; then
    grep -E '^stat::number_of_executed_units|^stat::peak_rss_mb' "$log" | sed 's/^/   /' || true
  else
    status=1
    echo "fuzz_$t FAILED; the last lines of $log:"
    tail -n 60 "$log"
    for f in "$crashes"/*; do
      [ -f "$f" ] || continue
      echo "--- input $f ($(stat -c %s "$f") bytes), as text and as hex:"
      head -c 2000 "$f" | cat -v; echo
      head -c 512 "$f" | od -A d -t x1z | head -n 40
    done
  fi
done
exit $status
