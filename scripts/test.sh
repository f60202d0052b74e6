#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test.
source "$(dirname "$0")/common.sh"

ozo_install_missing "${OZO_PACKAGES[@]}"
ozo_configure -DOZO_BUILD_TESTS=ON
ozo_build

# Only a hosted editor window needs a display; give one when there is none.
if [ -z "${DISPLAY:-}" ] && command -v Xvfb >/dev/null; then
    Xvfb :97 -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
    XVFB_PID=$!
    trap 'kill $XVFB_PID 2>/dev/null || true' EXIT
    export DISPLAY=:97
fi

cd "$OZO_BUILD"
ctest --output-on-failure --timeout 600 "$@"
