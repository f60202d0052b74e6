#!/usr/bin/env bash
# Debian's Ardour, headless (ardour7-lua): both formats of the plug-in on a
# stereo track and on mono tracks with and without strict I/O, the tone's
# level through them (Output Gain, the plug-in's bypass, Ardour's
# deactivate), in a session saved and loaded again with the pedal's state.
#   ardour_test.sh VST3_BUNDLE LV2_BUNDLE LV2_URI
set -euo pipefail
vst3="$1"; lv2="$2"; uri="$3"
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

echo "Ardour: all checks passed"
