#!/usr/bin/env bash
# Builds and runs the benchmarks; the summary table at the end compares every
# figure with the bare 4x oversampler measured in the same run.
# Extra arguments go to Google Benchmark (e.g. --benchmark_filter=Editor).
source "$(dirname "$0")/common.sh"

ozo_install_missing "${OZO_PACKAGES[@]}"
ozo_configure -DOZO_BUILD_BENCHMARKS=ON
ozo_build --target ozo_bench
"$OZO_BUILD/bench/ozo_bench" "$@" | tee "$OZO_BUILD/bench-latest.txt"
