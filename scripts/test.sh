#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test:
#   1. the Release build's whole suite (build/),
#   2. the whole suite again under AddressSanitizer + UndefinedBehaviorSanitizer
#      (build-asan/; skipped with OZO_SKIP_ASAN=1),
#   3. a short run of the saved-state fuzzer, built with clang and libFuzzer
#      (build-fuzz/; skipped with OZO_SKIP_FUZZ=1),
#   4. with OZO_TSAN=1, the threaded tests under ThreadSanitizer (build-tsan/),
#   5. the Windows x64 cross build and its host test under Wine
#      (scripts/windows.sh, build-win/; skipped with OZO_SKIP_WINDOWS=1).
# Extra arguments go to every ctest run (e.g. -L host, -R Stress).
source "$(dirname "$0")/common.sh"

ozo_install_missing "${OZO_PACKAGES[@]}"

# Only a hosted editor window needs a display; give one when there is none.
if [ -z "${DISPLAY:-}" ] && command -v Xvfb >/dev/null; then
    Xvfb :97 -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
    XVFB_PID=$!
    trap 'kill $XVFB_PID 2>/dev/null || true' EXIT
    export DISPLAY=:97
fi

run_suite() {
    local dir="$1"; shift
    local sanitize="$1"; shift
    echo "==> Building in $dir ${sanitize:+(sanitizer: $sanitize)}"
    local bench=ON
    [ -z "$sanitize" ] || bench=OFF
    OZO_BUILD="$dir" ozo_configure -DOZO_BUILD_TESTS=ON -DOZO_BUILD_BENCHMARKS=$bench -DOZO_SANITIZE="$sanitize"
    OZO_BUILD="$dir" ozo_build
    (cd "$dir" && ctest --output-on-failure --timeout 900 "$@")
}

run_suite "$OZO_ROOT/build" "" "$@"

if [ "${OZO_SKIP_ASAN:-0}" != 1 ]; then
    export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1:suppressions=$OZO_ROOT/tests/sanitizers/asan.supp"
    export LSAN_OPTIONS="suppressions=$OZO_ROOT/tests/sanitizers/lsan.supp:print_suppressions=0"
    export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
    run_suite "$OZO_ROOT/build-asan" address "$@"
fi

if [ "${OZO_SKIP_FUZZ:-0}" != 1 ]; then
    echo "==> Building the saved-state fuzzer in $OZO_ROOT/build-fuzz"
    CC=clang CXX=clang++ OZO_BUILD="$OZO_ROOT/build-fuzz" ozo_configure -DOZO_FUZZ=ON
    OZO_BUILD="$OZO_ROOT/build-fuzz" ozo_build --target state_fuzzer
    (cd "$OZO_ROOT/build-fuzz" && ASAN_OPTIONS="detect_leaks=1" ctest --output-on-failure -L fuzz)
fi

if [ "${OZO_TSAN:-0}" = 1 ]; then
    export TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1:suppressions=$OZO_ROOT/tests/sanitizers/tsan.supp"
    run_suite "$OZO_ROOT/build-tsan" thread -R 'Stress|AnalyzerThread|Lifecycle|SuppressorEndToEnd|Robustness|Slots|LearningWindow|Snapshot' "$@"
fi

if [ "${OZO_SKIP_WINDOWS:-0}" != 1 ]; then
    bash "$OZO_ROOT/scripts/windows.sh"
fi
