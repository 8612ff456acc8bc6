# Sourced by run-tests.sh: a private PulseAudio server for the tests, with a null sink and a
# 440 Hz sine source as the defaults, so microphone capture and sound output run for real
# without touching the machine's own audio. It lives in its own runtime directory; every test finds
# it through PULSE_SERVER (tests that start children under it read WELO_TEST_PULSE_SERVER), and no
# client spawns a server of its own. Without pulseaudio the tests that need audio skip and say why.

welo_audio_dir=""
welo_audio_pid=""

# Starts the server unless one already answers in that directory; exports what clients need.
welo_audio_start() {
  welo_audio_dir=$1
  mkdir -p "$welo_audio_dir"
  chmod 700 "$welo_audio_dir"
  printf 'autospawn = no\n' >"$welo_audio_dir/client.conf"
  export PULSE_CLIENTCONFIG="$welo_audio_dir/client.conf"
  local server="unix:$welo_audio_dir/native"
  if pactl --server="$server" info >/dev/null 2>&1; then
    export WELO_TEST_PULSE_SERVER="$server" PULSE_SERVER="$server"
    echo "audio: using the test audio server already running in $welo_audio_dir"
    return 0
  fi
  if ! command -v pulseaudio >/dev/null 2>&1 || ! command -v pactl >/dev/null 2>&1; then
    echo "audio: pulseaudio is not installed; tests that need audio will skip"
    return 0
  fi
  cat >"$welo_audio_dir/test.pa" <<PA
load-module module-native-protocol-unix socket=$welo_audio_dir/native auth-anonymous=1
load-module module-null-sink sink_name=welo_null_sink
load-module module-sine-source source_name=welo_sine_440 frequency=440 rate=8000
set-default-sink welo_null_sink
set-default-source welo_sine_440
PA
  # As root (CI containers) the per-user mode still works: the server only warns. Its home and
  # runtime paths point into the private directory so nothing else is read or written.
  HOME="$welo_audio_dir" XDG_RUNTIME_DIR="$welo_audio_dir" PULSE_RUNTIME_PATH="$welo_audio_dir" \
    pulseaudio -n --daemonize=no --exit-idle-time=-1 --use-pid-file=no --realtime=no --high-priority=no \
    --log-target=file:"$welo_audio_dir/server.log" -F "$welo_audio_dir/test.pa" </dev/null >/dev/null 2>&1 &
  welo_audio_pid=$!
  local tries=0
  while ! pactl --server="$server" info >/dev/null 2>&1; do
    tries=$((tries + 1))
    if [ $tries -ge 100 ] || ! kill -0 "$welo_audio_pid" 2>/dev/null; then
      echo "audio: the test audio server did not start (see $welo_audio_dir/server.log); tests that need audio will skip"
      welo_audio_stop
      return 0
    fi
    sleep 0.1
  done
  export WELO_TEST_PULSE_SERVER="$server" PULSE_SERVER="$server"
  echo "audio: test audio server running in $welo_audio_dir (null sink, 440 Hz source)"
}

# Ends the server if this run started it.
welo_audio_stop() {
  [ -n "$welo_audio_pid" ] || return 0
  kill "$welo_audio_pid" 2>/dev/null || true
  wait "$welo_audio_pid" 2>/dev/null || true
  welo_audio_pid=""
}
