#!/usr/bin/env bash
# Stops the players that ./start.sh started, by the process ids it saved
# (never by name, so other agents on this machine are left alone).
#
# Environment (optional): KRASP_LOGDIR, the same directory as for start.sh
# (default: logs).
set -u
cd "$(dirname "$0")" || exit 1
logdir=${KRASP_LOGDIR:-logs}
pidfile="$logdir/players.pid"

if [ ! -s "$pidfile" ]; then
  echo "$0: no saved process ids in $pidfile; nothing to stop" >&2
  exit 0
fi

# A saved id counts only while it still names one of our players: an id that
# the system has handed to another program since is left alone.
ours() {
  [ -r "/proc/$1/cmdline" ] && tr '\0' ' ' < "/proc/$1/cmdline" | grep -q -- "--unum="
}

alive=()
while read -r pid; do
  case "$pid" in ''|*[!0-9]*) continue ;; esac
  if kill -0 "$pid" 2>/dev/null && ours "$pid"; then
    kill -TERM "$pid" 2>/dev/null && alive+=("$pid")
  fi
done < "$pidfile"

# Give them a moment, then force the stragglers.
for _ in 1 2 3 4 5 6 7 8 9 10; do
  left=()
  for pid in "${alive[@]+"${alive[@]}"}"; do
    kill -0 "$pid" 2>/dev/null && left+=("$pid")
  done
  [ ${#left[@]} -eq 0 ] && break
  sleep 0.2
done
for pid in "${left[@]+"${left[@]}"}"; do
  kill -KILL "$pid" 2>/dev/null
done

echo "stopped ${#alive[@]} player(s)"
rm -f "$pidfile"
