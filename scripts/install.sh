#!/usr/bin/env bash
# Installs the built plug-ins and the standalone app for the current user
# (their home folder, no root needed):
#   VST3 -> ~/.vst3/OZO Vantrel Guitar.vst3
#   LV2  -> ~/.lv2/OZO Vantrel Guitar.lv2
#   app  -> ~/.local/bin/ozo-vantrel-guitar, with a desktop entry in
#           ~/.local/share/applications and its icon in ~/.local/share/icons
#   install.sh [BUILD_DIR]      (default: build/; HOME says whose folders)
set -euo pipefail

OZO_ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${1:-$OZO_ROOT/build}"
artefacts="$build/OzoVantrelGuitar_artefacts/Release"
name="OZO Vantrel Guitar"
command_name="ozo-vantrel-guitar"

case "$HOME" in
    *$'\n'*) echo "install.sh: a home folder with a line break cannot go into a desktop entry" >&2; exit 1 ;;
esac

# Replaces a plug-in bundle folder whole, so no file of an older build stays.
install_bundle() {
    local bundle="$1" into="$2"
    [ -d "$bundle" ] || { echo "install.sh: not built: $bundle" >&2; exit 1; }
    mkdir -p "$into"
    rm -rf "${into:?}/$(basename "$bundle")"
    cp -R "$bundle" "$into/"
    echo "==> Installed $into/$(basename "$bundle")"
}

# An Exec path as the desktop entry format wants it: quoted, with the
# characters special inside its quotes escaped, then the file's own string
# escaping (backslashes doubled) and field codes (%) kept literal.
desktop_exec_quote() {
    local s="$1"
    s="${s//\\/\\\\}"
    s="${s//\"/\\\"}"
    s="${s//\`/\\\`}"
    s="${s//\$/\\\$}"
    s="${s//\\/\\\\}"
    s="${s//%/%%}"
    printf '"%s"' "$s"
}

install_bundle "$artefacts/VST3/$name.vst3" "$HOME/.vst3"

if [ -d "$artefacts/LV2/$name.lv2" ]; then
    install_bundle "$artefacts/LV2/$name.lv2" "$HOME/.lv2"
fi

if [ -x "$artefacts/Standalone/$name" ]; then
    bin="$HOME/.local/bin"
    apps="$HOME/.local/share/applications"
    icons="$HOME/.local/share/icons/hicolor/256x256/apps"
    mkdir -p "$bin" "$apps" "$icons"

    install -m 755 "$artefacts/Standalone/$name" "$bin/$command_name"
    install -m 644 "$OZO_ROOT/packaging/linux/$command_name.png" "$icons/$command_name.png"

    exec_line="$(desktop_exec_quote "$bin/$command_name")"
    entry="$(cat "$OZO_ROOT/packaging/linux/$command_name.desktop.in")"
    printf '%s\n' "${entry/@EXEC@/"$exec_line"}" > "$apps/$command_name.desktop"
    chmod 644 "$apps/$command_name.desktop"

    # Menus pick the new entry up on their own; refresh the caches where a
    # desktop keeps them.
    command -v update-desktop-database >/dev/null && update-desktop-database -q "$apps" 2>/dev/null || true
    command -v gtk-update-icon-cache >/dev/null && gtk-update-icon-cache -q -t "$HOME/.local/share/icons/hicolor" 2>/dev/null || true

    echo "==> Installed $bin/$command_name (menu entry \"$name\")"
    case ":$PATH:" in
        *":$bin:"*) ;;
        *) echo "    $bin is not on your PATH; start it from the menu or as $bin/$command_name" ;;
    esac
fi
