#!/usr/bin/env bash
# Builds the cloud API client and the simulated cloud, makes the demo CA and keys under
# build/dist/CloudSim once, and runs CorvCloudSim with the demo cloud (resources/CloudSim) on
# 127.0.0.1:17443 (control port 17444) until Ctrl+C. In another terminal:
#   build/tools/corvdemo login | devices | live <iotId> | records <iotId>
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${WELO_BUILD_DIR:-$root/build}
case $build in /*) ;; *) build=$root/$build ;; esac
bash "$root/scripts/install-deps.sh"
cmake -S "$root" -B "$build" -G Ninja >/dev/null
cmake --build "$build" --target CorvCloudSim CorvaneGetUrl corvdemo

demo=$build/dist/CloudSim
bash "$root/platform/cloudsim/make-test-pki.sh" "$demo"
[ -f "$demo/account.ini" ] || cp "$root/resources/CloudSim/account.ini" "$demo/account.ini"
# The library's settings beside it: the demo's services and the CA and login key made above.
ini=$build/dist/bin/Corvane.ini
if [ ! -f "$ini" ]; then
  cat > "$ini" <<INI
LoginBaseUrl=https://127.0.0.1:17443
AepBaseUrl=https://127.0.0.1:17443
CaFile=../CloudSim/ca.pem
LoginPublicKeyFile=../CloudSim/login-public.pem
INI
fi
echo "Demo cloud on https://127.0.0.1:17443; try: $build/tools/corvdemo devices"
exec "$build/dist/bin/CorvCloudSim" --config "$root/resources/CloudSim/cloud.json" --cert "$demo/server.pem" \
  --key "$demo/server.key" --login-key "$demo/login.key" --port 17443 --control 17444
