#!/usr/bin/env bash
# Installs what is missing, builds and runs every test, with a private audio server running.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
bash scripts/build.sh "$@"
build_dir=$(cd "${WELO_BUILD_DIR:-build}" && pwd)
source scripts/test-audio-server.sh
trap welo_audio_stop EXIT
# Under /tmp: the server's socket path must stay short.
welo_audio_start "${WELO_AUDIO_DIR:-/tmp/welo-audio-$(id -u)-$(printf %s "$build_dir" | cksum | cut -d' ' -f1)}"
cd "$build_dir"
QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j "$(nproc)"
