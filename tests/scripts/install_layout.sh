#!/usr/bin/env bash
# cmake --install puts both executables under the prefix and the project's
# configuration at the path the executables read by default; another prefix
# at install time is refused before anything is copied.
#   install_layout.sh SOURCE_DIR BUILD_DIR CMAKE PREFIX DEFAULT_CONF
source_dir=$1 build=$2 cmake=$3 prefix=$4 default_conf=$5
. "$(dirname "$0")/common.sh"

out=$(DESTDIR="$tmp/root" "$cmake" --install "$build" 2>&1) || fail "install failed: $out"
for exe in krasp3d krasp3d-alt; do
  installed="$tmp/root$prefix/bin/$exe"
  [ -x "$installed" ] || { fail "no executable $installed"; continue; }
  # The installed player names the installed configuration as its default.
  grep -qF "$default_conf" "$installed" || fail "$exe does not read $default_conf"
  "$installed" --help > /dev/null || fail "$installed --help failed"
done
cmp -s "$source_dir/conf/krasp3d.xml" "$tmp/root$default_conf" ||
  fail "$tmp/root$default_conf is not the project's configuration"

# Another prefix now: refused, and nothing written (staged, should it not be).
out=$(DESTDIR="$tmp/other" "$cmake" --install "$build" --prefix /opt/elsewhere 2>&1) &&
  fail "an install with another prefix was accepted: $out"
# (CMake wraps the message's lines.)
expect_in "$(echo "$out" | tr -s '[:space:]' ' ')" "this build's players read their configuration from $default_conf"
[ -z "$(find "$tmp/other" -type f 2>/dev/null)" ] || fail "the refused install wrote files"
finish
