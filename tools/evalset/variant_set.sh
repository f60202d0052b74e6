#!/usr/bin/env bash
# Makes a variant of an evaluation set that make_evalset.sh built, to see how
# Find's figures hold up when the same takes reach it differently:
#
#   tools/evalset/variant_set.sh --twice-the-rate SET_DIR OUT_DIR
#   tools/evalset/variant_set.sh --rate HZ SET_DIR OUT_DIR
#   tools/evalset/variant_set.sh --delay SAMPLES SET_DIR OUT_DIR
#   tools/evalset/variant_set.sh --weaker DB SET_DIR OUT_DIR
#
# --twice-the-rate  every take, wet and dry, at twice its rate (88.2 or
#                   96 kHz; sox's very high quality resampler, 32-bit float
#                   files), as a host running at those rates would hand it over
# --rate HZ         every take at HZ (8000 to 384000), resampled the same way
# --delay SAMPLES   every take delayed by 1 to 2047 samples of silence, so the
#                   finder's frames fall elsewhere in the same audio
# --weaker DB       every take's boosts DB (0.5 to 8) weaker, at the same
#                   frequencies and Q: each wet take made again from its dry
#                   one, the dry and the wet takes given one gain that takes
#                   the louder to 3 dB below full scale, as the set was made
#                   (32-bit float)
#
# OUT_DIR gets dry/, wet/ and a copy of truth.csv (its rate column is the
# original take's, so score.sh counts a bin of the original rate as before;
# with --weaker, its boosts as weakened).
# Then: tools/evalset/score.sh RENDER_EXE OUT_DIR. Needs sox, which the
# project's set-up installs with the rest of the set's tools.
set -euo pipefail
export LC_ALL=C

die() { echo "variant_set: $*" >&2; exit 1; }

usage="usage: variant_set.sh --twice-the-rate | --rate HZ | --delay SAMPLES | --weaker DB  SET_DIR OUT_DIR"
(($# >= 1)) || die "$usage"
delay=0 twice=0 to_rate=0 weaker=""
case $1 in
    --twice-the-rate) twice=1; shift ;;
    --rate)
        (($# >= 2)) || die "--rate needs a rate in Hz"
        [[ $2 =~ ^[0-9]+$ ]] && (($2 >= 8000 && $2 <= 384000)) || die "--rate takes 8000 to 384000 Hz, not '$2'"
        to_rate=$2; shift 2 ;;
    --delay)
        (($# >= 2)) || die "--delay needs a number of samples"
        [[ $2 =~ ^[0-9]+$ ]] && (($2 >= 1 && $2 <= 2047)) || die "--delay takes 1 to 2047 samples, not '$2'"
        delay=$2; shift 2 ;;
    --weaker)
        (($# >= 2)) || die "--weaker needs a number of dB"
        [[ $2 =~ ^[0-9]([.][0-9]+)?$ ]] && awk -v d="$2" 'BEGIN { exit !(d >= 0.5 && d <= 8) }' ||
            die "--weaker takes 0.5 to 8 dB, not '$2'"
        weaker=$2; shift 2 ;;
    *) die "$usage" ;;
esac
(($# == 2)) || die "$usage"
set_dir=$1 out=$2
[[ -f $set_dir/truth.csv && -d $set_dir/wet && -d $set_dir/dry ]] || die "$set_dir is not a set make_evalset.sh built"
command -v sox > /dev/null || die "sox is missing (the set-up installs it)"
[[ $(cd "$set_dir" && pwd -P) != $(mkdir -p "$out" && cd "$out" && pwd -P) ]] || die "OUT_DIR must not be SET_DIR"

peak_db() { sox "$1" -n stats 2>&1 | awk '$1 == "Pk" && $2 == "lev" { print $4 }'; }

mkdir -p "$out/wet" "$out/dry"
if [[ -n $weaker ]]; then
    # The truth's boosts weakened, then each wet take boosted afresh from them.
    awk -F, -v OFS=, -v d="$weaker" 'NR > 1 && $3 != "" { $4 = sprintf("%.1f", $4 - d) } { print }' \
        "$set_dir/truth.csv" > "$out/truth.csv"
    for take in "$set_dir/dry"/*.wav; do
        name=$(basename "$take")
        eq=()
        while IFS=, read -r f db q; do
            eq+=(equalizer "$f" "${q}q" "$db")
        done < <(awk -F, -v n="$name" '$1 == n && $3 != "" { print $3 "," $4 "," $5 }' "$out/truth.csv")
        # 12 dB down on the way, so that nothing clips; then, as the set was
        # made, one gain for both that takes the louder to 3 dB below full scale.
        sox -D -q "$take" -e floating-point -b 32 "$out/wet/$name.making.wav" gain -12 "${eq[@]}"
        sox -D -q "$take" -e floating-point -b 32 "$out/dry/$name.making.wav" gain -12
        gain=$(for kind in wet dry; do peak_db "$out/$kind/$name.making.wav"; done |
            awk 'NR == 1 || $1 > max { max = $1 } END { printf "%.2f", -3 - max }')
        for kind in wet dry; do
            sox -D -q "$out/$kind/$name.making.wav" "$out/$kind/$name" gain "$gain"
            rm "$out/$kind/$name.making.wav"
        done
    done
    echo "variant_set: $(ls "$out/wet" | wc -l) takes in $out, every boost $weaker dB weaker"
    exit 0
fi
cp "$set_dir/truth.csv" "$out/truth.csv"
for kind in wet dry; do
    for take in "$set_dir/$kind"/*.wav; do
        [[ -e $take ]] || continue
        target="$out/$kind/$(basename "$take")"
        if ((twice || to_rate)); then
            # As floats, so nothing is requantised or dithered.
            rate=$to_rate
            ((twice)) && rate=$(($(soxi -r "$take") * 2))
            sox -R -q "$take" -e floating-point -b 32 -r "$rate" "$target" rate -v
        else
            # The same samples, shifted: no dither.
            sox -R -D -q "$take" "$target" pad "${delay}s"
        fi
    done
done
echo "variant_set: $(ls "$out/wet" | wc -l) takes in $out"
