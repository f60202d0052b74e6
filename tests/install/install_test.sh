#!/usr/bin/env bash
# The set-up's install step into a home folder whose name has spaces, quotes,
# a dollar sign, a percent sign, an ampersand and a backslash (the dollar
# stands alone: lilv reads "$NAME" in LV2_PATH as a variable): every file lands,
# the LV2 bundle is found there, and the desktop entry is valid and starts
# exactly the installed app.
#   install_test.sh SOURCE_DIR BUILD_DIR URI
set -euo pipefail
src="$1"; build="$2"; uri="$3"

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
export HOME="$work/a \"home\" \$ 5 %u & \\b"
mkdir -p "$HOME"

bash "$src/scripts/install.sh" "$build"

app="$HOME/.local/bin/ozo-vantrel-guitar"
entry="$HOME/.local/share/applications/ozo-vantrel-guitar.desktop"
check() { [ "$@" ] || { echo "not as expected: [ $* ]"; exit 1; }; }

check -f "$HOME/.vst3/OZO Vantrel Guitar.vst3/Contents/x86_64-linux/OZO Vantrel Guitar.so"
check -f "$HOME/.lv2/OZO Vantrel Guitar.lv2/manifest.ttl"
check -x "$app"
check -f "$HOME/.local/share/icons/hicolor/256x256/apps/ozo-vantrel-guitar.png"
cmp "$app" "$build/OzoVantrelGuitar_artefacts/Release/Standalone/OZO Vantrel Guitar"

[ "$(LV2_PATH="$HOME/.lv2" lv2ls)" = "$uri" ] || { echo "lv2ls does not find $uri in ~/.lv2"; exit 1; }

desktop-file-validate "$entry"

# The Exec key read back as a desktop reads it: the file's string escapes,
# then the quoted argument's own escapes, then the doubled percent signs.
unescape() {
    local s="$1" out="" c i=0
    while [ $i -lt ${#s} ]; do
        c="${s:$i:1}"
        if [ "$c" = "\\" ]; then
            i=$((i + 1)); c="${s:$i:1}"
            case "$2:$c" in
                string:s) c=" " ;; string:n) c=$'\n' ;; string:t) c=$'\t' ;; string:r) c=$'\r' ;;
            esac
        fi
        out+="$c"; i=$((i + 1))
    done
    printf '%s' "$out"
}
exec_value="$(grep -m1 '^Exec=' "$entry")"
exec_value="${exec_value#Exec=}"
exec_value="$(unescape "$exec_value" string)"
check "${exec_value:0:1}" = '"'
check "${exec_value: -1}" = '"'
exec_value="$(unescape "${exec_value:1:${#exec_value}-2}" quoted)"
exec_value="${exec_value//%%/%}"
check "$exec_value" = "$app"

echo "install: all checks passed"
