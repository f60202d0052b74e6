#!/usr/bin/env bash
# The LV2 bundle through Debian's own LV2 tools:
#  - sord_validate checks its Turtle files against the LV2 schemas (lv2-dev);
#  - lv2ls and lv2info (lilv-utils) find it and read its ports and latency.
#   lv2_tools.sh BUNDLE URI
set -euo pipefail
bundle="$1"; uri="$2"
schemas=/usr/lib/lv2

step() { echo; echo "== $*"; }

step "sord_validate against the LV2 schemas in $schemas"
report="$(sord_validate "$schemas"/*.lv2/*.ttl "$bundle"/*.ttl 2>&1 || true)"
echo "$report" | tail -n 1
# Two kinds of finding are kept on purpose, as LV2 hosts read them there
# although the schemas give the properties to other classes:
#  - lv2:portProperty lv2:enumeration / lv2:toggled on the switch and choice
#    parameters (JUCE's, Ardour's and Carla's hosts show them as switches and
#    lists from it; the schema names ports alone);
#  - doap:maintainer and doap:release on the plug-in (lilv's author name and
#    lv2info's "Author" come from them; doap names projects, and typing the
#    plug-in a doap:Project makes lilv report "Project" as its class).
# Any other finding fails.
others="$(echo "$report" | awk '
    function flush() { if (block != "" && !kept) print block; block = "" }
    /^error: / {
        flush(); block = $0; n = 0
        kind = ($0 ~ /not in domain <http:\/\/lv2plug.in\/ns\/lv2core#Port>/) ? "port" : ($0 ~ /not in domain <http:\/\/usefulinc.com\/ns\/doap#Project>/) ? "doap" : ""
        kept = 0; next
    }
    /^Found / { flush(); next }
    {
        block = block "\n" $0; n++
        if (n == 2) kept = (kind == "port" && $0 ~ /lv2core#portProperty$/) || (kind == "doap" && $0 ~ /doap#(maintainer|release)$/)
    }
    END { flush() }' | sed '/^$/d')"
if ! echo "$report" | grep -q "^Found [0-9]* errors among"; then
    echo "$report"; echo "sord_validate did not run"; exit 1
fi
if [ -n "$others" ]; then
    echo "$others"; echo "sord_validate found faults in the bundle's Turtle files"; exit 1
fi

export LV2_PATH="$(dirname "$bundle"):$schemas"

step "lv2ls finds the plug-in once"
[ "$(lv2ls | grep -cx "$uri")" = 1 ]

step "lv2info: name, ports, latency, state, editor"
info="$(lv2info "$uri")"
echo "$info" | sed -n '1,12p'
expect() { echo "$info" | grep -q -- "$1" || { echo "lv2info does not show: $1"; exit 1; }; }
expect "Name: *OZO Vantrel Guitar$"
expect "Author: *Halvesk$"
expect "Class: *Plugin$"
expect "Has latency: *yes, reported by port"
expect "Extension Data: *http://lv2plug.in/ns/ext/state#interface"
expect "ui#X11UI"
for symbol in audio_in_1 audio_in_2 audio_out_1 audio_out_2 latency; do
    expect "Symbol: *$symbol$"
done
! echo "$info" | grep -q "Author Homepage\|Author Email" || { echo "empty author addresses are listed"; exit 1; }

echo; echo "LV2 tools: all checks passed"
