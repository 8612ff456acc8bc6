#!/usr/bin/env bash
# report-taken-ports.sh [--list] <simulator config> <backup port>: says, one line each on standard error,
# which loopback address and port the demo needs another program already listens on: the
# simulator's demo devices, control port, P2P directory, LAN search (UDP) and cloud as its
# config names them, and the backup program's control port. The program holding one is named
# where ss can tell (it can for the user's own programs, and for all when run as root). A
# program listening on every address holds the port on each of them. Always exits 0.
# --list prints every endpoint checked instead, "<tcp|udp> <address>:<port> <what>" on standard output.
set -uo pipefail
list=false
if [ "${1:-}" = --list ]; then
  list=true
  shift
fi
config=$1
backup_port=$2

# "<tcp|udp> <address> <port> <what>|<what follows>" for each endpoint; port 0 lets the system
# choose, so no other program can hold it.
endpoints() {
  local simulator='the device simulator does not start and the demo devices stay offline'
  jq -r --arg simulator "$simulator" '
    def endpoint(proto; address; port; what; follows):
      if (port // 0) > 0 then "\(proto) \(address // "127.0.0.1") \(port) \(what)|\(follows)" else empty end;
    endpoint("tcp"; null; .control_port; "the simulator'"'"'s control port"; $simulator),
    endpoint("tcp"; null; .directory.port?; "the simulator'"'"'s P2P directory"; $simulator),
    endpoint("udp"; null; .lan_search.port?; "the simulator'"'"'s LAN search"; $simulator),
    endpoint("tcp"; .cloud.address?; .cloud.port?; "the simulator'"'"'s cloud"; $simulator),
    ((.devices // [])[] | endpoint("tcp"; .address; .port; "demo device \(.name // .id)"; "that device stays offline"))
  ' "$config"
  echo "tcp 127.0.0.1 $backup_port the backup program's control port|Run on the record plan page says the backup program cannot start"
}

# The ss lines of the sockets listening on that port whose address is this one or every address.
listeners() {
  local proto=$1 address=$2 port=$3
  ss "-Hln${proto:0:1}p" "sport = :$port" 2>/dev/null |
    awk -v want="$address" '{
      local_address = $4
      sub(/:[0-9]+$/, "", local_address)
      sub(/%[^\]]*/, "", local_address)
      if (local_address == want || local_address == "0.0.0.0" || local_address == "*" ||
          local_address == "[::]" || local_address == "[::ffff:" want "]")
        print
    }'
}

if ! command -v jq >/dev/null; then
  echo "jq is missing: the demo's ports are not checked." >&2
  exit 0
fi
endpoints | while read -r proto address port rest; do
  what=${rest%%|*}
  follows=${rest#*|}
  if $list; then
    echo "$proto $address:$port $what"
    continue
  fi
  found=$(listeners "$proto" "$address" "$port")
  [ -n "$found" ] || continue
  holders=$(grep -oE 'users:\(\("[^"]+",pid=[0-9]+' <<<"$found" | sed -E 's/users:\(\("([^"]+)",pid=([0-9]+)/\1 (pid \2)/' |
    sort -u | paste -sd, - | sed 's/,/, /g')
  echo "Port $address:$port ($what) is taken by ${holders:-another program}: $follows." >&2
done
exit 0
