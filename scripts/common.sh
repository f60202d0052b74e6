# Shared by the two top-level commands: install what is missing, configure, build.
# shellcheck shell=bash
set -euo pipefail

OZO_ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
OZO_BUILD="${OZO_BUILD:-$OZO_ROOT/build}"
OZO_JOBS="${OZO_JOBS:-2}"

# What learns Find's decision from drawn sets (tools/evalset/train_decision.sh).
OZO_DECISION_PACKAGES=(python3-sklearn python3-numpy)

# Debian packages the build, the tests and the tools need.
OZO_PACKAGES=(
    build-essential cmake ninja-build pkg-config ccache
    juce-modules-source
    libgtest-dev libbenchmark-dev
    clang libclang-rt-14-dev
    xvfb xauth
    # The standalone app's JACK support (headers; JUCE loads libjack itself),
    # and a JACK server to test it on.
    libjack-jackd2-dev jackd2
    # Debian's LV2 tools and schemas and Ardour (run headless), to test the
    # LV2 bundle with, and the desktop entry checker for the app's menu entry.
    lilv-utils sordi lv2-dev ardour desktop-file-utils
    # The Debian package: its checker, and man to format its pages.
    lintian man-db
    # The finder's evaluation set: two sample players and their sounds, and
    # the tools that write its MIDI lines and boosts.
    fluidsynth fluid-soundfont-gm freepats timidity sox midicsv
    "${OZO_DECISION_PACKAGES[@]}"
)

# The product's one version: the CMake project's.
ozo_version() {
    local version
    version="$(sed -n 's/^project(OzoVantrelGuitar VERSION \([0-9][0-9.]*\).*/\1/p' "$OZO_ROOT/CMakeLists.txt")"
    [ -n "$version" ] || { echo "no project version in $OZO_ROOT/CMakeLists.txt" >&2; return 1; }
    echo "$version"
}

ozo_install_missing() {
    local missing=()
    for pkg in "$@"; do
        dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q "install ok installed" || missing+=("$pkg")
    done
    if [ ${#missing[@]} -gt 0 ]; then
        echo "==> Installing: ${missing[*]}"
        local sudo=""
        [ "$(id -u)" -eq 0 ] || sudo="sudo"
        $sudo apt-get update -qq
        DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y --no-install-recommends "${missing[@]}"
    fi
}

ozo_configure() {
    export CCACHE_SLOPPINESS="${CCACHE_SLOPPINESS:-time_macros}"
    export CCACHE_BASEDIR="${CCACHE_BASEDIR:-$OZO_ROOT}"
    cmake -S "$OZO_ROOT" -B "$OZO_BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Release "$@"
}

ozo_build() {
    cmake --build "$OZO_BUILD" --parallel "$OZO_JOBS" "$@"
}
