#!/usr/bin/env bash
# Builds (compiler warnings are errors; KORVA_WERROR=OFF to relax) and runs every test.
set -euo pipefail
cd "$(dirname "$0")/.."
KORVA_WERROR=${KORVA_WERROR:-ON} bash scripts/build.sh
ctest --test-dir "${BUILD_DIR:-build}" --output-on-failure --parallel 2 --timeout 600
