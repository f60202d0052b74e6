#!/usr/bin/env bash
# Every way the app can be ended keeps the pedal and the audio set-up: a
# kill (SIGTERM, as a logout or a shutdown sends), a closed terminal
# (SIGHUP), and the display going away under it. Each run starts from
# settings with no pedal in them, so a pedal found afterwards was saved on
# the way out.
#   ways_out.sh APP PROBE
source "$(dirname "$0")/common.sh" "$1" "$2"

start_wm_atoms
start_jack

for signal in TERM HUP; do
    step "SIG$signal"
    rm -f "$settings"
    "$probe" settings "$settings" --jack --unmute
    start_app
    wait_for_window
    kill -s "$signal" "$app_pid"
    wait_for_exit 0
    "$probe" check-settings "$settings"
done

step "The display goes away"
kill "$atoms_pid"; wait "$atoms_pid" 2>/dev/null || true; atoms_pid=""
start_private_display
start_wm_atoms
rm -f "$settings"
"$probe" settings "$settings" --jack --unmute
start_app
wait_for_window
kill "$atoms_pid"; wait "$atoms_pid" 2>/dev/null || true; atoms_pid=""
kill "$xvfb_pid"; wait "$xvfb_pid" 2>/dev/null || true; xvfb_pid=""
# Xlib ends the process itself once the connection is lost (status 1).
wait_for_exit 1
"$probe" check-settings "$settings"

echo; echo "standalone ways out: all steps passed"
