#!/usr/bin/env bash
# Installs what is missing, builds the plug-in and ozo-render in Release,
# installs the plug-in for VST3 hosts (~/.vst3), shows what a host sees of it,
# and runs the main job: ozo-render's built-in demo, through the plug-in's own
# engine. OZO_DEMO_DIR chooses where the demo's files go (default out/demo).
source "$(dirname "$0")/common.sh"

ozo_install_missing "${OZO_PACKAGES[@]}"
ozo_configure -DOZO_BUILD_TESTS=OFF
ozo_build --target OzoVantrelGuitar_VST3 ozo-hostinfo ozo-render

mkdir -p "$HOME/.vst3"
rm -rf "$HOME/.vst3/OZO Vantrel Guitar.vst3"
cp -R "$(ozo_bundle)" "$HOME/.vst3/"
echo "==> Installed $HOME/.vst3/OZO Vantrel Guitar.vst3"

"$OZO_BUILD/tools/ozo-hostinfo" "$HOME/.vst3/OZO Vantrel Guitar.vst3"

OZO_DEMO_DIR="${OZO_DEMO_DIR:-$OZO_ROOT/out/demo}"
echo
echo "==> Demo: ozo-render --out-dir $OZO_DEMO_DIR"
"$OZO_BUILD/tools/render/ozo-render" --out-dir "$OZO_DEMO_DIR"
