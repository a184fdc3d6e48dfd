#!/usr/bin/env bash
# Starts a team of eleven players against a simulation server.
#
#   ./start.sh HOST [PORT] [TEAM]
#
# Players 1 to 11 start one second apart (robots that join together overlap
# and stall the server), each with the project's body description and its
# own log file. Their process ids go to a file that ./kill.sh reads.
# A moment after the last start, every player that has already ended (no
# server, a refused robot, ...) is reported with its log file, and the status
# is then 1.
#
# Environment (all optional):
#   KRASP_EXE         the player executable            (default: build/krasp3d)
#   KRASP_CONF        the configuration file           (default: conf/krasp3d.xml)
#   KRASP_LOGDIR      where the logs and ids go        (default: logs)
#   KRASP_START_GAP   seconds between two starts       (default: 1)
#   KRASP_START_WAIT  seconds before the final check   (default: 2)
set -u

usage() {
  echo "usage: $0 HOST [PORT] [TEAM]" >&2
  echo "  starts players 1 to 11 of team TEAM (default krasp3d) against the server" >&2
  echo "  at HOST:PORT (default port 3100); ./kill.sh stops them." >&2
  exit 2
}

[ $# -ge 1 ] && [ $# -le 3 ] || usage
case "$1" in -h|--help) usage ;; esac

host=$1
port=${2:-3100}
team=${3:-krasp3d}
cd "$(dirname "$0")" || exit 1
. scripts/team-pids.sh

exe=${KRASP_EXE:-build/krasp3d}
conf=${KRASP_CONF:-conf/krasp3d.xml}
logdir=${KRASP_LOGDIR:-logs}
pidfile="$logdir/players.pid"
gap=${KRASP_START_GAP:-1}
settle=${KRASP_START_WAIT:-2}

case "$port" in ''|*[!0-9]*) echo "$0: port '$port' is not a number" >&2; exit 2 ;; esac
for seconds in "$gap" "$settle"; do
  case "$seconds" in ''|*[!0-9.]*) echo "$0: '$seconds' is not a number of seconds" >&2; exit 2 ;; esac
done
if [ ! -x "$exe" ]; then
  echo "$0: no player executable at $exe (build it first: scripts/test or scripts/run-agent)" >&2
  exit 1
fi
if [ ! -r "$conf" ]; then
  echo "$0: configuration file $conf not readable" >&2
  exit 1
fi
mkdir -p "$logdir" || exit 1
if [ -s "$pidfile" ]; then
  while read -r pid start exe_id _; do
    if team_ours "$pid" "$start" "$exe_id"; then
      echo "$0: players of an earlier start are still running (see $pidfile); run ./kill.sh first" >&2
      exit 1
    fi
  done < "$pidfile"
fi
: > "$pidfile"

# What kill.sh compares a saved process's executable with.
exe_path=$(readlink -f "$exe")
exe_id=$(team_file_id "$exe_path")

echo "starting team $team against $host:$port with $exe; logs in $logdir/"
pids=()
starts=()
for unum in 1 2 3 4 5 6 7 8 9 10 11; do
  "$exe" --host="$host" --port="$port" --team="$team" --unum="$unum" --conf="$conf" \
    > "$logdir/player$unum.log" 2>&1 < /dev/null &
  pids[unum]=$!
  starts[unum]=$(team_start_time "${pids[unum]}" || echo -)
  echo "${pids[unum]} ${starts[unum]} $exe_id $exe_path" >> "$pidfile"
  echo "player $unum: pid ${pids[unum]}, log $logdir/player$unum.log"
  [ "$unum" -lt 11 ] && sleep "$gap"
done
echo "process ids saved in $pidfile"

# A player that cannot play ends within moments (no server, or the server
# refused it): say so here, not only in its log.
sleep "$settle"
failed=0
for unum in 1 2 3 4 5 6 7 8 9 10 11; do
  pid=${pids[unum]}
  log="$logdir/player$unum.log"
  team_ours "$pid" "${starts[unum]}" "$exe_id" && continue
  failed=$((failed + 1))
  if [ -e "/proc/$pid/exe" ]; then
    # Alive, but not as the executable itself (a wrapper script?).
    echo "$0: player $unum (pid $pid) does not run $exe_path itself; ./kill.sh will not stop it" >&2
    continue
  fi
  wait "$pid" 2>/dev/null
  status=$?
  echo "$0: player $unum has ended (status $status); see $log: $(tail -n 1 "$log" 2>/dev/null)" >&2
done
if [ "$failed" -gt 0 ]; then
  echo "$0: $failed of 11 players are not playing; ./kill.sh stops the others" >&2
  exit 1
fi
