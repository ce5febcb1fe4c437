#!/usr/bin/env bash
# Runs a command on a private X server with a window manager (openbox), as
# the operator's desktop has one: windows are placed, stacked and given the
# focus by the manager, not where the toolkit asked. Tests that start a
# manager of their own find this one running and use it.
# Usage: scripts/with_desktop.sh CMD...
set -euo pipefail

if [ "${BX_IN_DESKTOP:-}" != "1" ]; then
  export BX_IN_DESKTOP=1
  exec xvfb-run -a -s "-screen 0 1280x1024x24" "$0" "$@"
fi

openbox >/dev/null 2>&1 &
wm=$!
trap 'kill "$wm" 2>/dev/null || true; wait "$wm" 2>/dev/null || true' EXIT

# Wait until the manager owns the screen (the _NET_SUPPORTING_WM_CHECK
# property on the root window), at most 10 s.
for _ in $(seq 1 100); do
  if xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; then
    break
  fi
  if ! kill -0 "$wm" 2>/dev/null; then
    echo "openbox did not start" >&2
    exit 1
  fi
  sleep 0.1
done

"$@"
