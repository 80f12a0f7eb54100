#!/usr/bin/env bash
# Configures and builds into build/ (or $BUILD_DIR). KORVA_WERROR=ON makes compiler warnings errors.
# Uses ccache when it is installed.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
BUILD_DIR=${BUILD_DIR:-build}
launcher=()
if command -v ccache >/dev/null 2>&1; then
  launcher=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
fi
cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=${BUILD_TYPE:-RelWithDebInfo} \
    -DKORVA_WERROR="${KORVA_WERROR:-OFF}" "${launcher[@]}" "$@" >/dev/null
cmake --build "$BUILD_DIR" --parallel
