#!/usr/bin/env bash
# Installs what is missing, builds, stages the run tree and starts the client on the demo
# organisation folder (build/dist/Organization).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
bash scripts/build.sh
dist=${WELO_BUILD_DIR:-build}/dist

if [ -z "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
  echo "No display found: starting the client on a virtual X display (xvfb-run)."
  exec xvfb-run -a -s "-screen 0 1280x800x24" "$dist/bin/Welo"
fi
exec "$dist/bin/Welo"
