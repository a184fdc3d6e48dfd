# Sourced by start.sh and kill.sh: how a started player is saved and how a
# saved one is recognised later.
#
# The process-id file holds one line per player:
#   PID START EXE_ID EXE
# START is the process's start time (field 22 of /proc/PID/stat, clock ticks
# since boot; "-" when the player had ended before it could be read), EXE_ID
# the device:inode of the executable start.sh ran, EXE its path (for people).
# A pid alone says little: once the player has ended, the system may hand
# the same number to any other program, another team's agent included.

# The start time of process $1, or nothing when it does not exist.
team_start_time() {
  local stat
  stat=$(cat "/proc/$1/stat" 2>/dev/null) || return 1
  # The command name in parentheses may hold blanks: fields count after it.
  stat=${stat##*") "}
  # shellcheck disable=SC2086
  set -- $stat
  [ $# -ge 20 ] && echo "${20}"
}

# The device:inode of file $1 (following links).
team_file_id() {
  stat -L -c '%d:%i' "$1" 2>/dev/null
}

# Whether the saved line "$1 $2 $3" (PID START EXE_ID) still names the
# player that start.sh started: the same process (start time), running the
# same executable (/proc/PID/exe, which keeps naming the file that was run
# even after a rebuild replaced it). A player that has ended (or is a zombie)
# does not count.
team_ours() {
  local pid=$1 start=$2 exe_id=$3
  case "$pid" in ''|*[!0-9]*) return 1 ;; esac
  [ -n "$start" ] && [ "$start" != "-" ] && [ -n "$exe_id" ] || return 1
  [ "$(team_start_time "$pid")" = "$start" ] || return 1
  [ "$(team_file_id "/proc/$pid/exe")" = "$exe_id" ]
}
