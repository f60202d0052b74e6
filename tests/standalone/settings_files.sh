#!/usr/bin/env bash
# The app's settings file as it may be found: a stored pedal the plug-in
# cannot read (set aside with a notice, the app starting at the defaults),
# a file that is empty, random, huge or cut short (the app starts as ever),
# and a settings folder that is not a folder (said at the start and at the
# end, which reports failure).
#   settings_files.sh APP PROBE RENDER SNAPSHOT_DIR
source "$(dirname "$0")/common.sh" "$1" "$2"
render="$3"; snapshots="$4"
mkdir -p "$snapshots"

start_wm_atoms
start_jack

step "A stored pedal nested 30 000 levels deep: set aside, the app plays at its defaults"
perl -e 'print "VC2!", pack ("V", 3 * 30000), "<a>" x 30000, "\0"' >"$work/deep.state"
"$probe" settings "$settings" --jack --unmute --state "$work/deep.state"
start_app
wait_for_log "The saved pedal could not be read"
"$probe" tone "$name" 1000:0 3121:-1.5 --tolerance 0.1
close_app --screenshot "$snapshots/standalone-bad-pedal.png"
[ -f "$settings.bad" ] || die "the old settings were not kept beside the new ones"
cmp -s "$settings.bad" "$settings" && die "the unreadable pedal is still in the settings"
"$probe" check-settings "$settings"

step "A good pedal is never set aside"
"$render" --set OUT_GAIN=-6 --state-out "$work/quiet.state" --out-dir "$work/demo" >/dev/null
rm -f "$settings.bad"
"$probe" settings "$settings" --state "$work/quiet.state"
start_app
"$probe" tone "$name" 1000:-6 --tolerance 0.1
close_app
[ ! -e "$settings.bad" ] || die "a good pedal was set aside"
stop_jack

step "Settings files that are empty, random, huge or cut short: the app starts and quits as ever"
"$probe" settings "$settings" --jack --state "$work/quiet.state"
head -c "$(($(stat -c %s "$settings") / 2))" "$settings" >"$work/truncated"
: >"$work/empty"
head -c 65536 /dev/urandom >"$work/random"
head -c $((32 << 20)) /dev/urandom >"$work/huge"
for kind in empty random huge truncated; do
    echo "-- $kind"
    cp "$work/$kind" "$settings"
    start_app
    close_app
done

step "~/.config is a file: the app says it cannot save, at the start and when it quits"
rm -rf "$HOME/.config"
echo "not a folder" >"$HOME/.config"
start_app
wait_for_log "Settings cannot be saved"
close_app --status 1
grep -q "^Could not save the settings" "$work/app.log" || die "the failed save was not reported"

echo; echo "standalone settings files: all steps passed"
