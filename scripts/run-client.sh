#!/usr/bin/env bash
# Installs what is missing, builds, stages the run tree and starts the client on the demo
# organisation folder (build/dist/Organization), with the device simulator serving the demo
# devices (build/dist/DeviceSim/devicesim.json) in the background until the client exits, and
# with it every client that switch user or a restart started in its place.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
bash scripts/build.sh
dist=${WELO_BUILD_DIR:-build}/dist
sim_config=$dist/DeviceSim/devicesim.json

# A run tree staged before the demo devices moved below the ephemeral port range still names
# their old ports in its organisation folder.
org_data=$dist/Organization/data.xml
if [ -f "$org_data" ] && grep -qE 'Adress="127\.0\.0\.1" Port="3700[1-4]"' "$org_data"; then
  sed -i -E 's/(Adress="127\.0\.0\.1" Port=")3700([1-4])"/\11700\2"/g' "$org_data"
  echo "The demo devices in $org_data now use ports 17001-17004."
fi

# The backup program's control port: the client hands it this one (CClient::Settings).
backup_port=9800
bash scripts/report-taken-ports.sh "$sim_config" "$backup_port"
sim_log=$(mktemp -t welo-devicesim.XXXXXX.log)
# The simulator dies with this script, however it ends.
setpriv --pdeathsig KILL "$dist/bin/NyDeviceSim" --config "$sim_config" >"$sim_log" 2>&1 &
sim_pid=$!
client_pid=
# Held open by the client and its successors (scripts/run-client-successors.sh).
export WELO_SUCCESSOR_LOCK
WELO_SUCCESSOR_LOCK=$(mktemp -t welo-client.XXXXXX.lock)
# The successors a restart started, detached from this script: the processes holding the lock.
stop_successors() {
  local fd
  for fd in /proc/[0-9]*/fd/9; do
    [ "$(readlink "$fd" 2>/dev/null)" = "$WELO_SUCCESSOR_LOCK" ] || continue
    fd=${fd#/proc/}
    kill "${fd%%/*}" 2>/dev/null || true
  done
}
stop_all() {
  if [ -n "$client_pid" ]; then
    # The client is the child of the successors' waiter, itself under xvfb-run the wrapper's child.
    pkill -TERM -P "$client_pid" 2>/dev/null || true
    kill "$client_pid" 2>/dev/null || true
    stop_successors
  fi
  kill "$sim_pid" 2>/dev/null || true
  wait "$sim_pid" 2>/dev/null || true
  rm -f "$WELO_SUCCESSOR_LOCK"
}
trap stop_all EXIT
trap 'exit 130' INT
trap 'exit 143' TERM
for _ in $(seq 100); do
  grep -q '^ready$' "$sim_log" && break
  kill -0 "$sim_pid" 2>/dev/null || break
  sleep 0.1
done
if grep -q '^ready$' "$sim_log"; then
  echo "Device simulator ready (log: $sim_log)."
  # The devices whose ports another program holds stay offline; the simulator names them.
  grep 'stays offline' "$sim_log" >&2 || true
else
  echo "The device simulator did not start ($(grep -m1 'NyDeviceSim:' "$sim_log" || echo "see $sim_log"));" \
    "the client runs without it and shows the demo devices offline." >&2
fi

# The client runs in the background so that an INT or TERM sent to this script reaches the
# trap above at once, which ends the client and the simulator.
client=(bash scripts/run-client-successors.sh "$dist/bin/Welo" "$@")
if [ -z "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
  echo "No display found: starting the client on a virtual X display (xvfb-run)."
  xvfb-run -a -s "-screen 0 1280x800x24" "${client[@]}" &
else
  "${client[@]}" &
fi
client_pid=$!
status=0
wait "$client_pid" || status=$?
client_pid=
exit "$status"
