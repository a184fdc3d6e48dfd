#!/usr/bin/env bash
# Stops the players that ./start.sh started, by the process ids it saved
# (never by name, so other agents on this machine are left alone), and only
# while each id still names the process and executable start.sh started.
#
# Environment (optional): KRASP_LOGDIR, the same directory as for start.sh
# (default: logs).
set -u
cd "$(dirname "$0")" || exit 1
. scripts/team-pids.sh
logdir=${KRASP_LOGDIR:-logs}
pidfile="$logdir/players.pid"

if [ ! -s "$pidfile" ]; then
  echo "$0: no saved process ids in $pidfile; nothing to stop" >&2
  exit 0
fi

# A saved id counts only while it still names the process start.sh started,
# running the executable it ran: an id that the system has handed to another
# program since (another team's agent included) is left alone.
alive=()
while read -r pid start exe_id _; do
  case "$pid" in ''|*[!0-9]*) continue ;; esac
  if team_ours "$pid" "$start" "$exe_id"; then
    kill -TERM "$pid" 2>/dev/null && alive+=("$pid $start $exe_id")
  elif kill -0 "$pid" 2>/dev/null; then
    echo "$0: pid $pid is no longer a player that start.sh started; left alone" >&2
  fi
done < "$pidfile"

# Give them a moment, then force the stragglers (checked again: an id
# freed meanwhile may already name another process).
left=()
for _ in 1 2 3 4 5 6 7 8 9 10; do
  left=()
  for entry in "${alive[@]+"${alive[@]}"}"; do
    # shellcheck disable=SC2086
    team_ours $entry && left+=("$entry")
  done
  [ ${#left[@]} -eq 0 ] && break
  sleep 0.2
done
for entry in "${left[@]+"${left[@]}"}"; do
  kill -KILL "${entry%% *}" 2>/dev/null
done

echo "stopped ${#alive[@]} player(s)"
rm -f "$pidfile"
