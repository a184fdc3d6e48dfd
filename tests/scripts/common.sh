# Sourced by the script tests: a temporary directory, processes to clean up,
# and the checks. Every process a test starts is ended by its own id.
set -u
tmp=$(mktemp -d /tmp/krasp-scripts-XXXXXX)
started=()
failures=0

cleanup() {
  local pid
  for pid in "${started[@]+"${started[@]}"}"; do
    kill -KILL "$pid" 2>/dev/null
  done
  rm -rf "$tmp"
}
trap cleanup EXIT

fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}

# expect_in TEXT NEEDLE: TEXT holds NEEDLE.
expect_in() {
  case "$1" in *"$2"*) ;; *) fail "expected '$2' in: $1" ;; esac
}

# A port on 127.0.0.1 that nothing listens on (the system picks it).
free_port() {
  "$python" -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])'
}

# Starts a listener on 127.0.0.1 that accepts every connection and keeps it
# open, saying nothing (a server that has not answered yet); sets $port.
# It ends by itself after 30 s if the test could not end it.
start_silent_listener() {
  "$python" -c '
import socket, sys, time
s = socket.socket()
s.bind(("127.0.0.1", 0))
s.listen(64)
print(s.getsockname()[1], flush=True)
s.settimeout(0.2)
held = []
end = time.time() + 30
while time.time() < end:
    try:
        held.append(s.accept()[0])
    except socket.timeout:
        pass
' > "$tmp/listener.port" &
  started+=($!)
  for _ in $(seq 50); do
    [ -s "$tmp/listener.port" ] && break
    sleep 0.05
  done
  port=$(cat "$tmp/listener.port")
}

finish() {
  if [ "$failures" -gt 0 ]; then
    echo "$failures check(s) failed" >&2
    exit 1
  fi
  echo "all checks passed"
}
