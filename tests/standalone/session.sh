#!/usr/bin/env bash
# The standalone app as a guitarist runs it, headless: an X display (Xvfb),
# a JACK server on its dummy driver, the app started on it, a tone played
# through it and measured, the server stopped and started again under it,
# its window photographed and closed, and what it remembered read back.
#   session.sh APP PROBE RENDER SNAPSHOT_DIR
source "$(dirname "$0")/common.sh" "$1" "$2"
render="$3"; snapshots="$4"
mkdir -p "$snapshots"

step "The display: the atoms a window manager would bring"
start_wm_atoms

step "JACK on its dummy driver, 48 kHz"
start_jack

step "First run at defaults: JACK chosen in the audio settings, input unmuted"
"$probe" settings "$settings" --jack --unmute
start_app
"$probe" tone "$name" 1000:0 3121:-1.5 --tolerance 0.1

step "The JACK server stops under the app: it says so, and plays again when the server is back"
stop_jack
wait_for_log "stopped: waiting for it to come back"
"$probe" window "$name" --screenshot "$snapshots/standalone-jack-stopped.png"
start_jack
for _ in $(seq 100); do
    [ "$(grep -c '^Audio: JACK' "$work/app.log")" -ge 2 ] && break
    sleep 0.2
done
[ "$(grep -c '^Audio: JACK' "$work/app.log")" -ge 2 ] || die "the app did not reopen JACK when the server came back"
"$probe" tone "$name" 1000:0 3121:-1.5 --tolerance 0.1

close_app --screenshot "$snapshots/standalone.png"
grep -q "^Audio: JACK" "$work/app.log"
"$probe" check-settings "$settings" --state-out "$work/kept.state"

step "The pedal it kept is a state the plug-in reads"
"$render" --set OUT_GAIN=-6 --state-out "$work/quiet.state" --out-dir "$work/demo" >/dev/null
"$render" --state-in "$work/kept.state" "$work/demo/demo-in.wav" | grep "^Settings"

step "Second run: a saved pedal with OUT_GAIN at -6 dB comes back"
"$probe" settings "$settings" --state "$work/quiet.state"
start_app
"$probe" tone "$name" 1000:-6 --tolerance 0.1
close_app

step "A first start with no audio device: the app starts, says so, and mutes the input"
stop_jack
if [ -e /proc/asound/cards ] && grep -q '[0-9] \[' /proc/asound/cards; then
    echo "skipped: this machine has a sound card, so there is always a device"
    exit 0
fi
rm -f "$settings"
start_app
close_app --screenshot "$snapshots/standalone-no-device.png"
grep -q "^Audio: No audio device" "$work/app.log"
grep -q 'name="shouldMuteInput" val="1"' "$settings" || die "the input was not muted on a first start"

echo; echo "standalone session: all steps passed"
