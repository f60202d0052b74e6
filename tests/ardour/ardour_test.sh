#!/usr/bin/env bash
# Debian's Ardour, headless (ardour7-lua): both formats of the plug-in on a
# stereo track and on mono tracks with and without strict I/O, the tone's
# level through them (Output Gain, the plug-in's bypass, Ardour's
# deactivate), in a session saved and loaded again with the pedal's state;
# and a VST3 preset written by ozo-render in the user's preset folder,
# listed by Ardour and loaded (which Ardour 7.3 cannot do: below).
#   ardour_test.sh VST3_BUNDLE LV2_BUNDLE LV2_URI RENDER
set -euo pipefail
vst3="$1"; lv2="$2"; uri="$3"; render="$4"
here="$(cd "$(dirname "$0")" && pwd)"

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
export HOME="$work/home" OZO_SESSION_DIR="$work/session" OZO_LV2_URI="$uri"
export LV2_PATH="$(dirname "$lv2"):/usr/lib/lv2"
mkdir -p "$HOME/.vst3"

# The VST3 where Ardour looks for a user's plug-ins, indexed by Ardour's own
# scanner as its plug-in manager would on a first start.
# Kept with its build time: Ardour rescans a module no older than its index.
cp -R --preserve=timestamps "$vst3" "$HOME/.vst3/"
LD_LIBRARY_PATH=/usr/lib/ardour7 /usr/lib/ardour7/ardour-vst3-scanner -q "$HOME/.vst3/$(basename "$vst3")"

out="$(timeout 300 ardour7-lua "$here/ardour_session.lua" 2>&1)" || { echo "$out"; echo "ardour7-lua failed"; exit 1; }
echo "$out" | grep -E "^(OZO|FAIL) "

for format in VST3 LV2; do
    echo "$out" | grep -qx "OZO $format name: OZO Vantrel Guitar" || { echo "$format: not named as ours"; exit 1; }
    echo "$out" | grep -qx "OZO $format maker: Halvesk" || { echo "$format: not made by Halvesk"; exit 1; }
    echo "$out" | grep -qx "OZO $format latency: 60" || { echo "$format: latency not 60"; exit 1; }
done
echo "$out" | grep -qx "OZO LV2 latency after reload: 60" || { echo "LV2: latency lost in the reload"; exit 1; }
echo "$out" | grep -qx "OZO all checks passed" || exit 1

# Ardour keeps an LV2 plug-in's state in the session folder; ours is the
# plug-in's own blob under its "StateString".
grep -rqs "$uri:StateString" "$OZO_SESSION_DIR" || { echo "the session holds no pedal state"; exit 1; }

step() { echo; echo "== $*"; }

step "A preset written by ozo-render, in the user's VST3 preset folder"
presets="$HOME/.vst3/presets/Halvesk/OZO Vantrel Guitar"
mkdir -p "$presets"
"$render" --set OUT_GAIN=-6 --state-out "$presets/Quiet.vstpreset" --out-dir "$work/demo" >/dev/null
export OZO_SESSION_DIR="$work/presets"
out="$(timeout 120 ardour7-lua "$here/ardour_preset.lua" 2>&1)" || { echo "$out"; echo "ardour7-lua failed"; exit 1; }
echo "$out" | grep "^OZO "
echo "$out" | grep -qx "OZO preset: Quiet (user)" || { echo "Ardour does not list the preset"; exit 1; }

# Ardour 7.3 holds the plug-in's lock while it loads a VST3 preset, and
# JUCE's wrapper tells the host its parameters changed (restartComponent,
# from the controller's setComponentState) while Ardour still holds it:
# Ardour waits on itself for ever. Ardour 7.4 mends the lock; when the load
# comes back here, this Ardour has the mend and the test wants updating to
# measure the level the preset gives (-6 dB).
step "Loading it onto the plug-in (Ardour 7.3 hangs; 30 s allowed)"
rm -rf "$OZO_SESSION_DIR"
rc=0
OZO_LOAD_PRESET=Quiet timeout -k 5 30 ardour7-lua "$here/ardour_preset.lua" >"$work/load.log" 2>&1 || rc=$?
grep "^OZO " "$work/load.log" || true
if [ "$rc" -eq 124 ] || [ "$rc" -eq 137 ] && grep -q "^OZO loading Quiet" "$work/load.log" && ! grep -q "^OZO loaded" "$work/load.log"; then
    echo "as known: Ardour 7.3 hangs loading a VST3 preset of this plug-in"
else
    cat "$work/load.log"
    echo "the preset load did not hang as Ardour 7.3's does (exit $rc): update this test"
    exit 1
fi

echo; echo "Ardour: all checks passed"
