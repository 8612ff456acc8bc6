#!/usr/bin/env bash
# Configures and builds everything into build/ (the run tree is build/dist).
# Extra arguments go to cmake's configure step, e.g. -DSANITIZE=address.
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir=${WELO_BUILD_DIR:-build}
cmake -S . -B "$build_dir" -G Ninja "$@" >/dev/null
cmake --build "$build_dir" -j "$(nproc)"
