#!/usr/bin/env bash
# Builds the Windows installer of the VST3 plug-in with NSIS (Debian's nsis),
#   OZO-Vantrel-Guitar-<version>-Windows-x64-Setup.exe
# from the built bundle folder "OZO Vantrel Guitar.vst3":
#   windows-installer.sh BUNDLE_DIR VERSION OUT_DIR
# or, sourced, ozo_windows_installer BUNDLE_DIR VERSION OUT_DIR.
# OUT_DIR gets the installer and, in installer-build/, what it is made from:
# the icon, the licence with Windows line ends and the bundle's file list.
set -euo pipefail

OZO_INSTALLER_SOURCE="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"

ozo_windows_installer() {
    local bundle="$1" version="$2" out="$3"
    local exe="OZO-Vantrel-Guitar-$version-Windows-x64-Setup.exe"
    local work="$out/installer-build"

    [ -f "$bundle/Contents/x86_64-win/OZO Vantrel Guitar.vst3" ] || {
        echo "windows-installer.sh: not a built Windows bundle: $bundle" >&2; return 1; }
    [[ "$version" =~ ^[0-9]+\.[0-9]+\.[0-9]+$ ]] || {
        echo "windows-installer.sh: the version must be three numbers (1.2.3), not '$version'" >&2; return 1; }
    # Windows cannot store these in a name, and NSIS would read $ as a variable.
    if find -L "$bundle" -mindepth 1 -printf '%P\0' | grep -qz '[\\:*?"<>|$]'; then
        echo "windows-installer.sh: a name in $bundle has a character the installer cannot carry" >&2; return 1
    fi

    rm -rf "$work"
    mkdir -p "$work"
    # makensis runs inside installer-build/ and names every file relative to
    # it, so no build path ever has to be quoted for NSIS.
    ln -s "$(cd "$bundle" && pwd)" "$work/bundle"
    convert "$OZO_INSTALLER_SOURCE/packaging/linux/ozo-vantrel-guitar.png" \
        -define icon:auto-resize=256,48,32,16 "$work/ozo-vantrel-guitar.ico"
    sed 's/$/\r/' "$OZO_INSTALLER_SOURCE/LICENSE" >"$work/LICENSE.txt"
    ozo_bundle_file_list "$work/bundle/" >"$work/bundle-files.nsh"

    (cd "$work" && makensis -V2 -WX -NOCD -INPUTCHARSET UTF8 \
        "-DOZO_VERSION=$version" "-DOZO_OUT_FILE=../$exe" \
        "$OZO_INSTALLER_SOURCE/packaging/windows/installer.nsi")
    rm "$work/bundle"
    echo "==> Windows installer: $out/$exe"
}

# The bundle's files, once to install and once to remove by name: the
# uninstaller takes away exactly these, then the folders they leave empty
# (deepest first); a folder that still holds anything else stays.
# ${OZO_BUNDLE} is for NSIS to expand.
# shellcheck disable=SC2016
ozo_bundle_file_list() {
    local top="$1" dir file
    echo '!macro OZO_INSTALL_BUNDLE'
    while IFS= read -r -d '' dir; do
        printf '  SetOutPath "${OZO_BUNDLE}%s"\n' "$(ozo_windows_subpath "$dir")"
        while IFS= read -r -d '' file; do
            printf '  File "bundle/%s"\n' "${dir:+$dir/}$file"
        done < <(find -L "$top$dir" -mindepth 1 -maxdepth 1 -type f -printf '%f\0' | LC_ALL=C sort -z)
    done < <(find -L "$top" -type d -printf '%P\0' | LC_ALL=C sort -z)
    echo '!macroend'

    echo '!macro OZO_REMOVE_BUNDLE'
    while IFS= read -r -d '' file; do
        printf '  Delete "${OZO_BUNDLE}%s"\n' "$(ozo_windows_subpath "$file")"
    done < <(find -L "$top" -type f -printf '%P\0' | LC_ALL=C sort -z)
    while IFS= read -r -d '' dir; do
        printf '  RMDir "${OZO_BUNDLE}%s"\n' "$(ozo_windows_subpath "$dir")"
    done < <(find -L "$top" -depth -type d -printf '%P\0')
    echo '!macroend'
}

# A path inside the bundle ("Contents/Resources") as the tail of a Windows
# path ("\Contents\Resources"); the bundle itself ("") stays empty.
ozo_windows_subpath() {
    [ -z "$1" ] || printf '\\%s' "${1//\//\\}"
}

if [ "${BASH_SOURCE[0]}" = "$0" ]; then
    [ $# -eq 3 ] || { echo "usage: windows-installer.sh BUNDLE_DIR VERSION OUT_DIR" >&2; exit 2; }
    ozo_windows_installer "$@"
fi
