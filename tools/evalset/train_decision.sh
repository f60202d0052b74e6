#!/usr/bin/env bash
# Learns Find's decision afresh, from evaluation sets drawn for it alone:
#
#   tools/evalset/train_decision.sh [--sets N] [--out FILE] CANDIDATES_EXE WORK_DIR
#
# Makes N sets (30 unless told) with make_evalset.sh --draw 1 to N, in
# WORK_DIR/draw-1 ... (a set already there is kept), runs
# CANDIDATES_EXE (the build's tools/ozo-finder-candidates) over each set's
# wet takes into its candidates.txt, and has train_decision.py write
# source/analysis/DecisionForestTrees.inc (or FILE; with fewer than five sets
# it prints no cross-validated figures). Then rebuild and measure with
# score.sh on the main and held-out sets, which it never learns from. Needs
# python3-sklearn, installed here if missing (with sudo unless root). The
# sample players are not all alike from run to run (see make_evalset.sh on
# timidity), so a new run can write slightly different trees.
set -euo pipefail
export LC_ALL=C

die() { echo "train_decision: $*" >&2; exit 1; }

HERE=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
ROOT=$(cd "$HERE/../.." && pwd)
sets=30 out=$ROOT/source/analysis/DecisionForestTrees.inc
while [[ ${1:-} == --* ]]; do
    case $1 in
        --sets) [[ ${2:-} =~ ^[1-9][0-9]{0,2}$ ]] || die "--sets takes 1 to 999"; sets=$2 ;;
        --out) [[ -n ${2:-} ]] || die "--out needs a file"; out=$2 ;;
        *) die "unknown option $1" ;;
    esac
    shift 2
done
(($# == 2)) || die "usage: train_decision.sh [--sets N] [--out FILE] CANDIDATES_EXE WORK_DIR"
exe=$1 work=$2
[[ -x $exe ]] || die "$exe is not an executable"

# shellcheck source=../../scripts/common.sh
source "$ROOT/scripts/common.sh"
ozo_install_missing "${OZO_DECISION_PACKAGES[@]}"

mkdir -p "$work"
# Each set is made aside and moved into place whole, so a run stopped half
# way leaves no half set to be kept next time.
seq 1 "$sets" | xargs -P "$OZO_JOBS" -I{} sh -c '
    [ -d "$2/draw-$1" ] && exit 0
    rm -rf "$2/draw-$1.making"
    bash "$0" --draw "$1" "$2/draw-$1.making" 2> "$2/draw-$1.log" && mv "$2/draw-$1.making" "$2/draw-$1" ||
        { echo "train_decision: set $1 failed (see $2/draw-$1.log)" >&2; exit 1; }' \
    "$HERE/make_evalset.sh" {} "$work"

folders=()
for s in $(seq 1 "$sets"); do
    folder=$work/draw-$s
    "$exe" "$folder"/wet/*.wav > "$folder/candidates.txt" || die "$exe failed on $folder"
    folders+=("$folder")
done
# Debian's own Python, which has the packages (not one first on the PATH).
/usr/bin/python3 "$HERE/train_decision.py" "$out" "${folders[@]}"
