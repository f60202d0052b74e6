#!/usr/bin/env bash
# The Windows installer under Wine, in a throwaway 64-bit prefix, all silent
# (/S) as a deployment tool runs it:
#   - an older version, then this one over it, then this one again: each time
#     the installed bundle is exactly the one shipped (no file of the older
#     bundle left) and there is exactly one installed-programs entry, in the
#     64-bit registry, with this version and an uninstaller that exists;
#   - the uninstaller, started as the entry's QuietUninstallString says, takes
#     away every file, folder and key of ours and leaves alone another
#     plug-in and a file of the user's in the VST3 folder and in our bundle.
#   windows_installer_test.sh INSTALLER_EXE BUNDLE_DIR
set -euo pipefail
installer="$(realpath "$1")"
bundle="$(realpath "$2")"
version="${installer##*/OZO-Vantrel-Guitar-}"
version="${version%-Windows-x64-Setup.exe}"
source "$(dirname "$0")/../../scripts/windows-installer.sh"

WINE64=/usr/lib/wine/wine64
WINESERVER=/usr/lib/wine/wineserver
work="$(mktemp -d)"
export WINEPREFIX="$work/prefix" WINEARCH=win64 WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
trap '"$WINESERVER" -k 2>/dev/null || true; rm -rf "$work"' EXIT

vst3="$WINEPREFIX/drive_c/Program Files/Common Files/VST3"
installed="$vst3/OZO Vantrel Guitar.vst3"
company="$WINEPREFIX/drive_c/Program Files/Halvesk"
uninstall_keys='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall'
key="$uninstall_keys\\OZO Vantrel Guitar"

passed=0 failed=0
check() {
    local what="$1"; shift
    if "$@"; then echo "ok    $what"; passed=$((passed + 1)); else echo "FAIL  $what"; failed=$((failed + 1)); fi
}

# Runs a Windows program and waits for everything it started (the
# uninstaller hands over to a copy of itself in TEMP and returns at once).
run() {
    local status=0
    timeout 300 "$WINE64" "$@" >/dev/null 2>&1 || status=$?
    timeout 120 "$WINESERVER" -w
    return "$status"
}

reg_value() { # NAME: our entry's value, from the 64-bit registry
    "$WINE64" reg query "$key" /v "$1" /reg:64 2>/dev/null | tr -d '\r' | sed -n "s/^    $1    REG_[A-Z_]*    //p"
}

entries() { # 64|32: how many installed-programs entries are named ours
    "$WINE64" reg query "$uninstall_keys" /s "/reg:$1" 2>/dev/null | tr -d '\r' \
        | grep -c '^    DisplayName    REG_SZ    OZO Vantrel Guitar$' || true
}

unix_path() { "$WINE64" winepath -u "$1" 2>/dev/null | tr -d '\r'; }

installs() { # INSTALLER BUNDLE VERSION
    local uninstaller size_kb
    check "$(basename "$1") /S exits 0" run "$1" /S
    check "the installed bundle is exactly $3's" diff -r "$2" "$installed"
    check "one entry, in the 64-bit registry" [ "$(entries 64)/$(entries 32)" = "1/0" ]
    check "DisplayVersion $3, Publisher Halvesk" [ "$(reg_value DisplayVersion)/$(reg_value Publisher)" = "$3/Halvesk" ]
    uninstaller="$(reg_value UninstallString)"
    check "UninstallString is a quoted path to the uninstaller" \
        [ -f "$(unix_path "$(sed -n 's/^"\(.*\)"$/\1/p' <<<"$uninstaller")")" ]
    check "QuietUninstallString adds /S" [ "$(reg_value QuietUninstallString)" = "$uninstaller /S" ]
    check "DisplayIcon is there" [ -f "$(unix_path "$(reg_value DisplayIcon)")" ]
    size_kb=$(find "$2" -type f -printf '%s\n' | awk '{ s += $1 } END { print int(s / 1024) }')
    check "EstimatedSize covers the bundle ($size_kb KB)" [ $(( $(reg_value EstimatedSize) )) -ge "$size_kb" ]
}

uninstalls() {
    local quiet exe args
    quiet="$(reg_value QuietUninstallString)"
    exe="${quiet#\"}"
    exe="${exe%%\"*}"
    read -ra args <<<"${quiet##*\"}"
    check "the uninstaller ${args[*]} exits 0" run "$exe" "${args[@]}"
    check "no entry left in either registry view" [ "$(entries 64)/$(entries 32)" = "0/0" ]
    check "no uninstaller or company folder left" [ ! -e "$company" ]
}

resource() { strings -el "$installer" | grep -A1 -x "$1" | tail -n 1; }
check "version resource: $(resource ProductName) $(resource ProductVersion) by $(resource CompanyName)" \
    [ "$(resource ProductName)/$(resource ProductVersion)/$(resource CompanyName)" = "OZO Vantrel Guitar/$version/Halvesk" ]

echo "==> a fresh 64-bit Wine prefix"
timeout 300 "$WINE64" wineboot --init >/dev/null 2>&1
timeout 120 "$WINESERVER" -w

echo "==> an older version with a file this one no longer has, then this one over it"
older="$work/older/OZO Vantrel Guitar.vst3"
mkdir -p "$work/older"
cp -R "$bundle" "$older"
echo "older build" >>"$older/Contents/x86_64-win/OZO Vantrel Guitar.vst3"
mkdir -p "$older/Contents/Resources"
echo "gone in newer builds" >"$older/Contents/Resources/older-only.txt"
ozo_windows_installer "$older" 0.0.1 "$work/older" >/dev/null
installs "$work/older/OZO-Vantrel-Guitar-0.0.1-Windows-x64-Setup.exe" "$older" 0.0.1
installs "$installer" "$bundle" "$version"

echo "==> the same version again"
installs "$installer" "$bundle" "$version"

echo "==> uninstall (no VST3 folder before us)"
uninstalls
check "the VST3 folder, made by the installer, is gone" [ ! -e "$vst3" ]

echo "==> beside another plug-in, with a file of the user's in our bundle"
mkdir -p "$vst3/Other Plug-in.vst3/Contents/x86_64-win"
echo "another vendor's" >"$vst3/Other Plug-in.vst3/Contents/x86_64-win/Other Plug-in.vst3"
installs "$installer" "$bundle" "$version"
mkdir -p "$installed/Contents/Resources"
echo "the user's" >"$installed/Contents/Resources/notes.txt"
uninstalls
check "the other plug-in is still there" [ -f "$vst3/Other Plug-in.vst3/Contents/x86_64-win/Other Plug-in.vst3" ]
check "of our bundle only the user's file is left" \
    [ "$(cd "$installed" && find . -type f)" = "./Contents/Resources/notes.txt" ]

echo "windows installer: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
