#!/usr/bin/env bash
# Starts a team of eleven players against a simulation server.
#
#   ./start.sh HOST [PORT] [TEAM]
#
# Players 1 to 11 start one second apart (robots that join together overlap
# and stall the server), each with the project's body description and its
# own log file. Their process ids go to a file that ./kill.sh reads.
#
# Environment (all optional):
#   KRASP_EXE     the player executable        (default: build/krasp3d)
#   KRASP_CONF    the configuration file       (default: conf/krasp3d.xml)
#   KRASP_LOGDIR  where the logs and ids go    (default: logs)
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

exe=${KRASP_EXE:-build/krasp3d}
conf=${KRASP_CONF:-conf/krasp3d.xml}
logdir=${KRASP_LOGDIR:-logs}
pidfile="$logdir/players.pid"

case "$port" in ''|*[!0-9]*) echo "$0: port '$port' is not a number" >&2; exit 2 ;; esac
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
  while read -r pid; do
    if [ -n "$pid" ] && kill -0 "$pid" 2>/dev/null; then
      echo "$0: players of an earlier start are still running (see $pidfile); run ./kill.sh first" >&2
      exit 1
    fi
  done < "$pidfile"
fi
: > "$pidfile"

echo "starting team $team against $host:$port with $exe; logs in $logdir/"
for unum in 1 2 3 4 5 6 7 8 9 10 11; do
  "$exe" --host="$host" --port="$port" --team="$team" --unum="$unum" --conf="$conf" \
    > "$logdir/player$unum.log" 2>&1 < /dev/null &
  echo $! >> "$pidfile"
  echo "player $unum: pid $!, log $logdir/player$unum.log"
  [ "$unum" -lt 11 ] && sleep 1
done
echo "process ids saved in $pidfile"
