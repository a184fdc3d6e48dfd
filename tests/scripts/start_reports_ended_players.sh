#!/usr/bin/env bash
# start.sh with no server: every player ends at once, and start.sh says so,
# naming each player's log, and ends with status 1.
#   start_reports_ended_players.sh SOURCE_DIR PLAYER_EXE PYTHON
source_dir=$1 exe=$2 python=$3
. "$(dirname "$0")/common.sh"

port=$(free_port)
out=$(KRASP_EXE="$exe" KRASP_LOGDIR="$tmp/logs" KRASP_START_GAP=0 KRASP_START_WAIT=0.5 \
      "$source_dir/start.sh" 127.0.0.1 "$port" SCRIPTED 2>&1)
status=$?
[ "$status" -eq 1 ] || fail "start.sh ended with status $status, not 1"
for unum in 1 2 3 4 5 6 7 8 9 10 11; do
  expect_in "$out" "player $unum has ended (status 1); see $tmp/logs/player$unum.log: Connection refused"
done
expect_in "$out" "11 of 11 players are not playing"
[ "$(wc -l < "$tmp/logs/players.pid")" -eq 11 ] || fail "players.pid does not hold 11 lines"

# Nothing of them is left for kill.sh to stop.
out=$(KRASP_LOGDIR="$tmp/logs" "$source_dir/kill.sh" 2>&1)
expect_in "$out" "stopped 0 player(s)"
finish
