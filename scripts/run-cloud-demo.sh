#!/usr/bin/env bash
# Builds the cloud API client and the simulated cloud, makes the demo CA and keys under
# build/dist/CloudSim once, and runs CorvCloudSim with the demo cloud (resources/CloudSim) on
# 127.0.0.1:17443 (control port 17444) until Ctrl+C, with the cloud's RTMP relay CorvRelaySim on
# 127.0.0.1:1935 (control 17445, P2P 17446), nginx-rtmp on 127.0.0.1:17448 (applications
# live and vod, for `corvdemo open`), nginx serving the cloud recordings as HLS playlists on
# https://127.0.0.1:17449/cloud/ (written once by `corvdemo record`) and the account link's MQTT broker (mosquitto) on
# 127.0.0.1:17447, which the simulated cloud joins to answer P2P offers and publish device
# messages (control command `thing`, platform/cloudsim/README.md). In another terminal:
#   build/tools/corvdemo login | devices | live <iotId> | records <iotId>
#   xvfb-run -a build/tools/corvdemo vod CAM0001 CAM0001-motion-1.m3u8 --seek 20000 --snapshot vod.jpg
#   xvfb-run -a build/tools/corvdemo live CAM0001 --screenshot live.png --snapshot live.jpg
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${WELO_BUILD_DIR:-$root/build}
case $build in /*) ;; *) build=$root/$build ;; esac
bash "$root/scripts/install-deps.sh"
cmake -S "$root" -B "$build" -G Ninja >/dev/null
cmake --build "$build" --target CorvCloudSim CorvRelaySim CorvaneGetUrl CorvanePullStream corvdemo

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
# The puller's account link: the demo application's device identity (resources/CloudSim/cloud.json)
# on the broker, its password the hex HMAC-SHA256 of its client id keyed with its secret.
grep -q '^MqttHost=' "$ini" || printf 'MqttHost=127.0.0.1\nMqttPort=17447\n' >> "$ini"
mqtt_dir=$demo/mosquitto
mkdir -p "$mqtt_dir"
client_id='welo-demo-client&a1DemoClient'
mqtt_password=$(printf '%s' "$client_id" | openssl dgst -sha256 -hmac 'demo-client-secret' | awk '{print $NF}')
: > "$mqtt_dir/passwd"
mosquitto_passwd -b "$mqtt_dir/passwd" "$client_id" "$mqtt_password"
printf 'user %s\ntopic readwrite /sys/a1DemoClient/welo-demo-client/#\n' "$client_id" > "$mqtt_dir/acl"
# The simulated cloud joins as "cloud", with a password made once and kept in a file.
[ -f "$mqtt_dir/cloud-password" ] || (umask 077; openssl rand -hex 16 > "$mqtt_dir/cloud-password")
mosquitto_passwd -b "$mqtt_dir/passwd" cloud "$(cat "$mqtt_dir/cloud-password")"
printf 'user cloud\ntopic readwrite /sys/#\n' >> "$mqtt_dir/acl"
cat > "$mqtt_dir/mosquitto.conf" <<MQTT
listener 17447 127.0.0.1
allow_anonymous false
password_file $mqtt_dir/passwd
acl_file $mqtt_dir/acl
persistence true
persistence_location $mqtt_dir/
log_dest file $mqtt_dir/mosquitto.log
MQTT
[ "$(id -u)" = 0 ] && echo "user root" >> "$mqtt_dir/mosquitto.conf"
/usr/sbin/mosquitto -c "$mqtt_dir/mosquitto.conf" &
mqtt_pid=$!
# The relay, nginx and the broker end with this script.
"$build/dist/bin/CorvRelaySim" --port 1935 --control 17445 --p2p 17446 &
relay_pid=$!
nginx_dir=$demo/nginx
mkdir -p "$nginx_dir/vod" "$nginx_dir/cloud"
# The cloud recordings of the demo devices, one minute each, written once.
for name in $(grep -o '"fileName": *"[^"]*\.m3u8"' "$root/resources/CloudSim/cloud.json" | sed 's/.*"\([^"]*\)"$/\1/'); do
  [ -f "$nginx_dir/cloud/$name" ] || "$build/tools/corvdemo" record "$nginx_dir/cloud/$name" 60 >/dev/null 2>&1 ||
    echo "the demo recording $name could not be written" >&2
done
temp=$nginx_dir/temp
mkdir -p "$temp"
cat > "$nginx_dir/nginx.conf" <<NGINX
daemon off;
master_process off;
error_log $nginx_dir/error.log info;
pid $nginx_dir/nginx.pid;
load_module /usr/lib/nginx/modules/ngx_rtmp_module.so;
events { worker_connections 256; }
rtmp { server { listen 127.0.0.1:17448; application live { live on; } application vod { play $nginx_dir/vod; } } }
http {
  access_log $nginx_dir/access.log;
  client_body_temp_path $temp/body; proxy_temp_path $temp/proxy; fastcgi_temp_path $temp/fcgi;
  uwsgi_temp_path $temp/uwsgi; scgi_temp_path $temp/scgi;
  types { application/vnd.apple.mpegurl m3u8; video/mp2t ts; }
  server { listen 127.0.0.1:17449 ssl; root $nginx_dir;
           ssl_certificate $demo/server.pem; ssl_certificate_key $demo/server.key; }
}
NGINX
/usr/sbin/nginx -p "$nginx_dir" -c "$nginx_dir/nginx.conf" -e "$nginx_dir/error.log" &
nginx_pid=$!
trap 'kill $relay_pid $nginx_pid $mqtt_pid 2>/dev/null' EXIT
echo "Demo cloud on https://127.0.0.1:17443; try: $build/tools/corvdemo devices"
for _ in $(seq 50); do (exec 3<>/dev/tcp/127.0.0.1/17447) 2>/dev/null && break; sleep 0.1; done
"$build/dist/bin/CorvCloudSim" --config "$root/resources/CloudSim/cloud.json" --cert "$demo/server.pem" \
  --key "$demo/server.key" --login-key "$demo/login.key" --port 17443 --control 17444 \
  --mqtt-port 17447 --mqtt-user cloud --mqtt-password-file "$mqtt_dir/cloud-password"
