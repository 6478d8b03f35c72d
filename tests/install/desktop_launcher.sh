#!/usr/bin/env bash
# SPDX-License-Identifier: Zlib
# Starts the installed desktop entry as a desktop does (gio launch, which
# honours Exec and Path) on a private Xvfb, and checks that the demo opens
# its window in the installed data folder, shows the three screens for three
# keys and ends.
#   desktop_launcher.sh PREFIX SCRATCH
# Exits 77 (skipped) where Xvfb, xdotool or gio is missing, or the build has
# no window.
set -euo pipefail
prefix=$1 scratch=$2
for tool in Xvfb xdotool gio; do
  command -v "$tool" >/dev/null || { echo "$tool is missing (xvfb, xdotool, libglib2.0-bin): skipped"; exit 77; }
done
rm -rf "$scratch" && mkdir -p "$scratch/shots"
fail() { echo "FAILED: $*" >&2; exit 1; }
server= demo=
finish() {
  [ -z "$demo" ] || kill "$demo" 2>/dev/null || true
  [ -z "$server" ] || kill "$server" 2>/dev/null || true
}
trap finish EXIT

Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$scratch/display" 2>"$scratch/xvfb.log" &
server=$!
for _ in $(seq 100); do [ -s "$scratch/display" ] && break; sleep 0.1; done
[ -s "$scratch/display" ] || fail "Xvfb did not start: $(cat "$scratch/xvfb.log")"
export DISPLAY=:$(head -1 "$scratch/display")

# The capture folder reaches the demo through the launcher's environment.
TEXTFX_CAPTURE=$scratch/shots gio launch "$prefix/share/applications/textfx.desktop" \
  >"$scratch/launch.log" 2>&1 || fail "gio launch: $(cat "$scratch/launch.log")"
window=$(timeout 30 xdotool search --sync --name '^textfx$' | head -1) || fail "no textfx window"
for process in /proc/[0-9]*; do
  [ "$(readlink "$process/exe" 2>/dev/null)" = "$prefix/bin/textfx" ] && demo=${process#/proc/}
done
[ -n "$demo" ] || fail "no process of $prefix/bin/textfx"
[ "$(readlink "/proc/$demo/cwd")" = "$prefix/share/textfx" ] ||
  fail "the demo runs in $(readlink "/proc/$demo/cwd"), not the data folder"
tr '\0' '\n' <"/proc/$demo/environ" | grep -qx TEXTFX_PLATFORM=window || fail "not on the window platform"
xdotool windowfocus --sync "$window"
for n in 1 2 3; do
  for _ in $(seq 300); do [ -s "$scratch/shots/screen-$n.png" ] && break; sleep 0.1; done
  [ -s "$scratch/shots/screen-$n.png" ] || fail "screen $n did not show"
  xdotool key a
done
for _ in $(seq 100); do [ -e "/proc/$demo" ] || break; sleep 0.1; done
[ ! -e "/proc/$demo" ] || fail "the demo did not end after three keys"
demo=
head -1 "$scratch/shots/console.txt" | grep -q '^:)' || fail "no :) on the text screen"
echo "the launcher started the demo's window in $prefix/share/textfx"
