#!/usr/bin/env bash
# Builds every target (compiler warnings are errors, as in demo.sh and host.sh: what they built is not
# built again; KORVA_WERROR=OFF to relax) and runs every test.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/build.sh
ctest --test-dir "${BUILD_DIR:-build}" --output-on-failure --parallel 2 --timeout 600
