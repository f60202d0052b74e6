#!/usr/bin/env bash
# Refreshes the pictures the README shows, in docs/: the pedal as the editor
# tests snapshot it at the size it opens at, its back's screen (while Learn
# listens, four notches locked, one dragged, Find's suggestions), and the demo's spectrum plot
# with its notches. Run it when the artwork, the editor or the demo changes,
# and commit what it writes.
source "$(dirname "$0")/common.sh"

ozo_install_missing "${OZO_PACKAGES[@]}"
ozo_configure -DOZO_BUILD_TESTS=ON
ozo_build --target editor_tests ozo-render

if [ -z "${DISPLAY:-}" ] && command -v Xvfb >/dev/null; then
    Xvfb :99 -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
    XVFB_PID=$!
    trap 'kill $XVFB_PID 2>/dev/null || true' EXIT
    export DISPLAY=:99
fi

mkdir -p "$OZO_ROOT/docs"
"$OZO_BUILD/tests/editor_tests" --gtest_filter='EditorSnapshots.*:EditorScreen.SnapshotsOfTheBack' --gtest_brief=1
cp "$OZO_BUILD/snapshots/editor-front-650x487.png" "$OZO_ROOT/docs/pedal.png"
for shot in learning four-locked dragging find; do
    cp "$OZO_BUILD/snapshots/screen-$shot.png" "$OZO_ROOT/docs/back-$shot.png"
done

demo="$(mktemp -d)"
"$OZO_BUILD/tools/render/ozo-render" --out-dir "$demo" >/dev/null
cp "$demo/demo-spectrum.png" "$OZO_ROOT/docs/demo-spectrum.png"
rm -rf "$demo"
echo "==> Wrote docs/pedal.png, docs/back-*.png and docs/demo-spectrum.png"
