#!/usr/bin/env bash
# Ardour's LV2 support, headless (ardour7-lua): the bundle loads onto a
# track with its name, maker, URI and latency, and comes back in a saved and
# reloaded session with the pedal's state saved beside it.
#   ardour_test.sh BUNDLE URI
set -euo pipefail
bundle="$1"; uri="$2"
here="$(cd "$(dirname "$0")" && pwd)"

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
export HOME="$work/home" OZO_SESSION_DIR="$work/session" OZO_LV2_URI="$uri"
export LV2_PATH="$(dirname "$bundle"):/usr/lib/lv2"
mkdir -p "$HOME"

out="$(timeout 120 ardour7-lua "$here/ardour_session.lua" 2>&1)" || { echo "$out"; echo "ardour7-lua failed"; exit 1; }
echo "$out" | grep "^OZO "

expect_twice() {
    [ "$(echo "$out" | grep -cx "OZO $1")" = 2 ] || { echo "not shown before and after the reload: $1"; exit 1; }
}
expect_twice "name: OZO Vantrel Guitar"
expect_twice "maker: Halvesk"
expect_twice "uri: $uri"
expect_twice "latency: 60"

# Ardour keeps an LV2 plug-in's state in the session folder; ours is the
# plug-in's own blob under its "StateString".
grep -rqs "$uri:StateString" "$OZO_SESSION_DIR" || { echo "the session holds no pedal state"; exit 1; }

echo "Ardour: all checks passed"
