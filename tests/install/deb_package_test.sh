#!/usr/bin/env bash
# The Debian package installed into this system with dpkg (as root), as a
# user's machine gets it: every file in its place with Debian's owners and
# modes, the LV2 bundle where hosts look, the desktop entry valid and starting
# the installed app, the man pages formatted; then removed and purged, with
# nothing of it left behind.
#   deb_package_test.sh DEB [LV2_URI]
set -euo pipefail
deb="$(realpath "$1")"
uri="${2:-https://halvesk.com/plugins/ozo-vantrel-guitar}"
package=ozo-vantrel-guitar
vst3="/usr/lib/vst3/OZO Vantrel Guitar.vst3"
lv2="/usr/lib/lv2/OZO Vantrel Guitar.lv2"

# Skipped (77, as CTest is told) where dpkg cannot install: not root.
[ "$(id -u)" -eq 0 ] || { echo "deb_package_test.sh: skipped: installing with dpkg needs root"; exit 77; }
dpkg_status() { dpkg-query -W -f='${db:Status-Status}' "$package" 2>/dev/null || true; }
case "$(dpkg_status)" in
    "" | not-installed) ;;
    *) echo "deb_package_test.sh: $package is on this system already; this test would remove it" >&2; exit 1 ;;
esac
trap 'dpkg --purge "$package" >/dev/null 2>&1 || true' EXIT

passed=0 failed=0
check() {
    local what="$1"; shift
    if "$@"; then echo "ok    $what"; passed=$((passed + 1)); else echo "FAIL  $what"; failed=$((failed + 1)); fi
}

# Every path the package holds that did not exist before it came.
mapfile -t listed < <(dpkg-deb --fsys-tarfile "$deb" | tar -t | sed 's|^\./|/|; s|/$||' | grep -v '^$')
new=()
for path in "${listed[@]}"; do
    [ -e "$path" ] || new+=("$path")
done

modes_are_debian() { # root-owned; folders 755, programs 755, the rest 644
    local path want bad=0
    for path in "${listed[@]}"; do
        want=644
        if [ -d "$path" ] || [[ "$path" == /usr/bin/* ]]; then want=755; fi
        [ "$(stat -c '%U:%G %a' "$path")" = "root:root $want" ] || { echo "      $path: $(stat -c '%U:%G %a' "$path")"; bad=1; }
    done
    return "$bad"
}

exist() {
    local path
    for path in "$@"; do
        [ -e "$path" ] || { echo "      missing: $path"; return 1; }
    done
}

quietly() { # what a command says is shown only when it fails
    local said
    said="$("$@" 2>&1)" || { printf '%s\n' "$said"; return 1; }
}

not() { ! "$@"; }

# Ardour's own VST3 scanner, as Ardour runs it on what it finds in the
# system's VST3 folder, with an empty home of its own.
ardour_scanner_finds() {
    local home said
    home="$(mktemp -d)"
    said="$(HOME="$home" LD_LIBRARY_PATH=/usr/lib/ardour7 /usr/lib/ardour7/ardour-vst3-scanner "$vst3" 2>&1)" || true
    rm -rf "$home"
    grep -q "Found Plugin: OZO Vantrel Guitar" <<<"$said" || { echo "$said"; return 1; }
}

# The installed app starts (on the test display, with a home of its own),
# says what it plays through, and a kill ends it cleanly.
app_starts() {
    local home pid status=0
    home="$(mktemp -d)"
    HOME="$home" "/usr/bin/$package" >"$home/app.log" 2>&1 &
    pid=$!
    sleep 5
    if kill -0 "$pid" 2>/dev/null; then
        kill -TERM "$pid"
        wait "$pid" || status=$?
    else
        wait "$pid" || true
        status=1
    fi
    grep -q "^Audio: " "$home/app.log" || status=1
    [ "$status" -eq 0 ] || cat "$home/app.log"
    rm -rf "$home"
    return "$status"
}

version_is_the_builds() {
    [ "$(dpkg-deb -f "$deb" Version)" = "$(ozo-render --version | cut -d' ' -f2)" ]
}

lv2_lists() { LV2_PATH=/usr/lib/lv2 lv2ls | grep -qxF "$uri"; }

exec_is_installed_app() {
    local exec_line
    exec_line="$(grep -m1 '^Exec=' "/usr/share/applications/$package.desktop")"
    [ "$(command -v "${exec_line#Exec=}")" = "/usr/bin/$package" ]
}

man_formats() { # PAGE: found by name and formatted without a warning
    local file warnings
    file="$(man -w "$1")" && [ "$file" = "/usr/share/man/man1/$1.1.gz" ] || return 1
    warnings="$(MANWIDTH=80 man --warnings -l "$file" 2>&1 >/dev/null)"
    [ -z "$warnings" ] || { echo "$warnings"; return 1; }
}

nothing_left() {
    local path left=0
    for path in "${new[@]}"; do
        [ ! -e "$path" ] || { echo "      left: $path"; left=1; }
    done
    return "$left"
}

echo "==> dpkg -i $(basename "$deb")"
check "dpkg -i installs it" quietly dpkg -i "$deb"
check "every file in place, owned by root, modes 755/644" modes_are_debian
check "the VST3 module in $vst3" exist "$vst3/Contents/x86_64-linux/OZO Vantrel Guitar.so"
check "the LV2 bundle's manifest in $lv2" exist "$lv2/manifest.ttl"
check "lv2ls finds $uri in /usr/lib/lv2" lv2_lists
check "ozo-render starts from the PATH" quietly ozo-render --help
check "the package's version is ozo-render's" version_is_the_builds
check "Ardour's VST3 scanner finds the plug-in in /usr/lib/vst3" ardour_scanner_finds
check "the app starts and quits on a kill" app_starts
check "the desktop entry is valid" desktop-file-validate "/usr/share/applications/$package.desktop"
check "the desktop entry starts /usr/bin/$package" exec_is_installed_app
check "the icon where the menu finds it" exist "/usr/share/icons/hicolor/256x256/apps/$package.png"
check "man ozo-render" man_formats ozo-render
check "man $package" man_formats "$package"
check "the copyright and changelog" exist "/usr/share/doc/$package/copyright" "/usr/share/doc/$package/changelog.gz"

echo "==> dpkg -r, dpkg --purge"
check "dpkg -r removes it" quietly dpkg -r "$package"
check "no file or folder of it is left" nothing_left
check "lv2ls no longer finds it" not lv2_lists
check "dpkg --purge forgets it" quietly dpkg --purge "$package"
check "dpkg keeps nothing of it" [ -z "$(dpkg_status)$(find /var/lib/dpkg/info -name "$package.*")" ]

echo "deb package: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
