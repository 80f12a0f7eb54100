#!/usr/bin/env bash
# Address and undefined-behaviour sanitizer build (build-asan/) with the whole test suite.
# Undefined behaviour stops the test that meets it; leaks fail it, except those inside the system
# libraries named in scripts/lsan.supp. Built with gcc: its shared sanitizer runtime lets the
# plug-in library keep linking with --no-undefined (clang's runtime is linked into programs only).
# Only what the tests need is built (no benchmarks), at -O1 with line tables for the stack traces.
#   bash scripts/sanitize.sh [--build]      --build: only build
set -euo pipefail
cd "$(dirname "$0")/.."
ROOT=$PWD
BUILD_DIR=${SANITIZE_BUILD_DIR:-build-asan}
export CC=gcc CXX=g++
KORVA_WERROR=${KORVA_WERROR:-OFF} BUILD_DIR=$BUILD_DIR BUILD_TYPE=RelWithDebInfo bash scripts/build.sh -DKORVA_SANITIZE=ON \
    -DKORVA_BENCHMARKS=OFF -DCMAKE_C_FLAGS_RELWITHDEBINFO="-O1 -g1 -DNDEBUG" \
    -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -g1 -DNDEBUG"
[ "${1:-}" = --build ] && exit 0
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=0:strict_string_checks=1:detect_stack_use_after_return=1${ASAN_OPTIONS:+:$ASAN_OPTIONS}"
export LSAN_OPTIONS="suppressions=$ROOT/scripts/lsan.supp:print_suppressions=0${LSAN_OPTIONS:+:$LSAN_OPTIONS}"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1${UBSAN_OPTIONS:+:$UBSAN_OPTIONS}"
# Sanitized code runs several times slower: a longer limit per test.
ctest --test-dir "$BUILD_DIR" --output-on-failure --parallel 2 --timeout 1800
