#!/usr/bin/env bash
# Runs the client given as arguments and returns only when it and every client started in its
# place have ended, with the first client's status. Switch user and the settings' restart end the
# client and start a successor detached from it, so waiting for the client alone would end the
# demo (its simulator, its virtual display) under the successor. The client and each successor
# inherit descriptor 9, open on the file named by WELO_SUCCESSOR_LOCK under a shared lock; an
# exclusive lock on that file is granted once the last of them has closed it.
set -uo pipefail
lock=${WELO_SUCCESSOR_LOCK:?names the file the clients keep open}
exec 9>"$lock"
flock -s 9
"$@" &
client_pid=$!
exec 9>&-
status=0
wait "$client_pid" || status=$?
flock "$lock" true
exit "$status"
