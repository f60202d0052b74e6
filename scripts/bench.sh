#!/usr/bin/env bash
# Builds and runs the benchmarks; the summary table at the end compares every
# figure with the bare 4x oversampler measured in the same run.
# Extra arguments go to Google Benchmark (e.g. --benchmark_filter=Editor).
source "$(dirname "$0")/common.sh"

ozo_install_missing "${OZO_PACKAGES[@]}"
ozo_configure -DOZO_BUILD_BENCHMARKS=ON
ozo_build --target ozo_bench
# Five repetitions of every benchmark, interleaved at random, so that a burst
# of other work on the machine lands on single measurements; the summary
# reports the medians. Later arguments override these.
"$OZO_BUILD/bench/ozo_bench" --benchmark_repetitions=5 --benchmark_enable_random_interleaving=true "$@" \
    | tee "$OZO_BUILD/bench-latest.txt"
