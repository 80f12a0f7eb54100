#!/usr/bin/env bash
# Configures and builds into build/ (or $BUILD_DIR). KORVA_WERROR=ON makes compiler warnings errors.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
BUILD_DIR=${BUILD_DIR:-build}
cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=${BUILD_TYPE:-RelWithDebInfo} \
    -DKORVA_WERROR="${KORVA_WERROR:-OFF}" "$@" >/dev/null
cmake --build "$BUILD_DIR" --parallel
