#!/usr/bin/env bash
# Installs what is missing, builds, stages the run tree and starts the client on the demo
# organisation folder (build/dist/Organization), with the device simulator serving the demo
# devices (build/dist/DeviceSim/devicesim.json) in the background until the client exits.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
bash scripts/build.sh
dist=${WELO_BUILD_DIR:-build}/dist

sim_log=$(mktemp -t welo-devicesim.XXXXXX.log)
"$dist/bin/NyDeviceSim" --config "$dist/DeviceSim/devicesim.json" >"$sim_log" 2>&1 &
sim_pid=$!
stop_simulator() {
  kill "$sim_pid" 2>/dev/null || true
  wait "$sim_pid" 2>/dev/null || true
}
trap stop_simulator EXIT
for _ in $(seq 50); do
  grep -q '^ready$' "$sim_log" && break
  kill -0 "$sim_pid" 2>/dev/null || break
  sleep 0.1
done
if grep -q '^ready$' "$sim_log"; then
  echo "Device simulator ready (log: $sim_log)."
else
  echo "The device simulator did not start; the client runs without it. See $sim_log." >&2
fi

status=0
if [ -z "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
  echo "No display found: starting the client on a virtual X display (xvfb-run)."
  xvfb-run -a -s "-screen 0 1280x800x24" "$dist/bin/Welo" "$@" || status=$?
else
  "$dist/bin/Welo" "$@" || status=$?
fi
exit "$status"
