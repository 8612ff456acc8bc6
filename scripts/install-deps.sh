#!/usr/bin/env bash
# Installs every Debian package the build, the tests and the demo run need; with "fuzz", also
# what scripts/run-fuzzers.sh needs (clang and its libFuzzer), which nothing else does.
# Idempotent and quiet when everything is already present.
set -euo pipefail

packages=(
  build-essential cmake ninja-build ccache pkg-config
  qt6-base-dev qt6-multimedia-dev libqt6sql6-sqlite libgl-dev
  libtinyxml2-dev
  libavcodec-dev libavformat-dev libavutil-dev libswscale-dev libswresample-dev
  libcurl4-openssl-dev libssl-dev openssl librtmp-dev libcjson-dev
  libmosquitto-dev mosquitto
  libgtest-dev libgmock-dev
  xvfb xauth xdotool sqlite3 fonts-dejavu-core tzdata
  # The run command: jq reads the demo's ports from the simulator's config, ss names the program
  # holding one, setpriv ties the simulator to the run command.
  jq iproute2 util-linux
  # Sound and microphone: the play SDK talks to PulseAudio through libpulse; Qt Multimedia's
  # PulseAudio back-end and media plug-ins ship in libqt6multimedia6; the tests run a private
  # PulseAudio server (scripts/test-audio-server.sh).
  libqt6multimedia6 libpulse0 libpulse-dev pulseaudio pulseaudio-utils
  # The cloud player draws into native X11 windows: XVideo, else XImage over MIT-SHM.
  libx11-dev libxext-dev libxv-dev
  # The hardware video renderer: Qt's OpenGL classes, and Mesa's drivers, which draw in software
  # where there is no graphics hardware (Xvfb in the tests).
  libqt6opengl6-dev libgl1-mesa-dri
  # The stream puller's tests start nginx with the RTMP module from their own loopback configs.
  nginx libnginx-mod-rtmp
  # Tests read every video file the programs write with outside tools, and make real encoder
  # streams (B-frames, small key frames) with the ffmpeg program.
  ffmpeg
  # The backup program's disk tests make XFS and btrfs images, file systems that give a deleted
  # file's space back some time after the deletion.
  xfsprogs btrfs-progs
)

if [ "${1:-}" = fuzz ]; then
  # libFuzzer and the sanitizers' run-time come with clang's run-time libraries; llvm holds the
  # llvm-symbolizer that names the source lines of a finding's stack.
  packages+=(clang libclang-rt-14-dev llvm)
fi

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo_cmd=()
[ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
echo "Installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
"${sudo_cmd[@]}" apt-get update -qq
# Debian's nginx service must neither start nor stay enabled: its default site takes port 80 on
# every interface. A policy-rc.d that refuses service starts covers the installation.
policy=/usr/sbin/policy-rc.d
own_policy=false
if [ ! -e "$policy" ]; then
  printf '#!/bin/sh\nexit 101\n' | "${sudo_cmd[@]}" tee "$policy" >/dev/null
  "${sudo_cmd[@]}" chmod 755 "$policy"
  own_policy=true
fi
"${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
$own_policy && "${sudo_cmd[@]}" rm -f "$policy"
if command -v systemctl >/dev/null && systemctl list-unit-files nginx.service >/dev/null 2>&1; then
  "${sudo_cmd[@]}" systemctl disable --now nginx >/dev/null 2>&1 || true
fi
