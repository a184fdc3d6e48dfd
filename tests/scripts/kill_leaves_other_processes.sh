#!/usr/bin/env bash
# kill.sh stops the players start.sh started and leaves every other process
# whose id is in the file: one with "--unum=" in its command line but another
# executable, and one running the same executable but started later (another
# team's agent on a reused id).
#   kill_leaves_other_processes.sh SOURCE_DIR PLAYER_EXE PYTHON
source_dir=$1 exe=$2 python=$3
. "$(dirname "$0")/common.sh"
. "$source_dir/scripts/team-pids.sh"

start_silent_listener
logs="$tmp/logs"
out=$(KRASP_EXE="$exe" KRASP_LOGDIR="$logs" KRASP_START_GAP=0 KRASP_START_WAIT=0.3 \
      "$source_dir/start.sh" 127.0.0.1 "$port" SCRIPTED 2>&1)
status=$?
[ "$status" -eq 0 ] || fail "start.sh ended with status $status while every player waits for the server: $out"
players=$(cut -d' ' -f1 < "$logs/players.pid")
for pid in $players; do
  started+=("$pid")
done
[ "$(echo "$players" | wc -w)" -eq 11 ] || fail "not 11 saved players"
read -r _ first_start exe_id exe_path < "$logs/players.pid"

# Not ours: a sleep dressed as a player, saved with its own start time.
bash -c 'exec -a "krasp3d --unum=3" sleep 30' &
stranger=$!
started+=("$stranger")
# Not ours: the same executable, started after the saved player was.
"$exe" --host=127.0.0.1 --port="$port" --team=OTHER --unum=5 --conf="$source_dir/conf/krasp3d.xml" \
  > /dev/null 2>&1 &
other=$!
started+=("$other")
sleep 0.2
echo "$stranger $(team_start_time "$stranger") $exe_id $exe_path" >> "$logs/players.pid"
echo "$other $first_start $exe_id $exe_path" >> "$logs/players.pid"
echo "$stranger" >> "$logs/players.pid"  # an id alone proves nothing

out=$(KRASP_LOGDIR="$logs" "$source_dir/kill.sh" 2>&1)
expect_in "$out" "stopped 11 player(s)"
expect_in "$out" "pid $stranger is no longer a player that start.sh started; left alone"
expect_in "$out" "pid $other is no longer a player that start.sh started; left alone"
kill -0 "$stranger" 2>/dev/null || fail "kill.sh stopped the stranger"
kill -0 "$other" 2>/dev/null || fail "kill.sh stopped the other team's agent"
sleep 0.1
for pid in $players; do
  team_ours "$pid" "$(team_start_time "$pid")" "$exe_id" && fail "player pid $pid still runs"
done
[ -e "$logs/players.pid" ] && fail "players.pid is still there"
finish
