#!/usr/bin/env bash
# Installs what is missing, builds the plug-in in Release, installs it for
# VST3 hosts (~/.vst3) and runs the main job on the built-in demo.
source "$(dirname "$0")/common.sh"

ozo_install_missing "${OZO_PACKAGES[@]}"
ozo_configure -DOZO_BUILD_TESTS=OFF
ozo_build --target OzoVantrelGuitar_VST3 ozo-hostinfo

mkdir -p "$HOME/.vst3"
rm -rf "$HOME/.vst3/OZO Vantrel Guitar.vst3"
cp -R "$(ozo_bundle)" "$HOME/.vst3/"
echo "==> Installed $HOME/.vst3/OZO Vantrel Guitar.vst3"

"$OZO_BUILD/tools/ozo-hostinfo" "$HOME/.vst3/OZO Vantrel Guitar.vst3"
