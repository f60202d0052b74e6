#!/usr/bin/env bash
# Builds and runs the benchmarks, in-process and through the built bundle;
# each summary table compares every figure with the bare 4x oversampler
# measured in the same run.
# Extra arguments go to Google Benchmark (e.g. --benchmark_filter=Editor).
source "$(dirname "$0")/common.sh"

ozo_install_missing "${OZO_PACKAGES[@]}"
ozo_configure -DOZO_BUILD_BENCHMARKS=ON
ozo_build --target ozo_bench ozo_host_bench
# Five repetitions of every benchmark, interleaved at random, so that a burst
# of other work on the machine lands on single measurements; the summary
# reports the medians. Later arguments override these.
"$OZO_BUILD/bench/ozo_bench" --benchmark_repetitions=5 --benchmark_enable_random_interleaving=true "$@" \
    | tee "$OZO_BUILD/bench-latest.txt"

# The same through the built bundle, loaded as a DAW loads it, and the
# analyzer thread's own CPU time while audio streams in real time (20 s).
if [ -z "${DISPLAY:-}" ] && command -v Xvfb >/dev/null; then
    Xvfb :98 -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
    XVFB_PID=$!
    trap 'kill $XVFB_PID 2>/dev/null || true' EXIT
    export DISPLAY=:98
fi
"$OZO_BUILD/bench/ozo_host_bench" --benchmark_repetitions=5 --benchmark_enable_random_interleaving=true "$@" \
    | tee "$OZO_BUILD/bench-hosted-latest.txt"
