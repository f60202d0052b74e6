#!/usr/bin/env bash
# Installs what is missing, builds the plug-in (VST3 and LV2), the standalone
# app and ozo-render in Release, installs them for the user (~/.vst3, ~/.lv2,
# ~/.local/bin with a menu entry), shows what a host sees of the plug-in, and
# runs the main job: ozo-render's built-in demo, through the plug-in's own
# engine. OZO_DEMO_DIR chooses where the demo's files go (default out/demo).
source "$(dirname "$0")/common.sh"

ozo_install_missing "${OZO_PACKAGES[@]}"
ozo_configure -DOZO_BUILD_TESTS=OFF
ozo_build --target OzoVantrelGuitar_VST3 OzoVantrelGuitar_LV2 OzoVantrelGuitar_Standalone ozo-hostinfo ozo-render

bash "$OZO_ROOT/scripts/install.sh" "$OZO_BUILD"

"$OZO_BUILD/tools/ozo-hostinfo" "$HOME/.vst3/OZO Vantrel Guitar.vst3"

OZO_DEMO_DIR="${OZO_DEMO_DIR:-$OZO_ROOT/out/demo}"
echo
echo "==> Demo: ozo-render --out-dir $OZO_DEMO_DIR"
"$OZO_BUILD/tools/render/ozo-render" --out-dir "$OZO_DEMO_DIR"
