#!/usr/bin/env bash
# Address and undefined-behaviour sanitizer build with the full test run.
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR=build-asan BUILD_TYPE=Debug bash scripts/build.sh -DKORVA_SANITIZE=ON
ctest --test-dir build-asan --output-on-failure --parallel 2
