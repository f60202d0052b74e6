#!/usr/bin/env bash
# Builds the resonance finder's evaluation set: guitar takes played from MIDI
# lines written here, rendered dry by two sample players, then the same take
# again with narrow peaking boosts at known frequencies (the "resonances").
#
#   tools/evalset/make_evalset.sh OUT_DIR
#
# Writes OUT_DIR/dry/*.wav, OUT_DIR/wet/*.wav (same names, same gain, the wet
# one with the boosts) and OUT_DIR/truth.csv, one line per boost, clean clips
# with empty fields. The output is the same, byte for byte, on every run, and
# truth.csv must equal the copy kept beside this script.
#
# Sources: the guitar programs of the FluidR3 GM sound font (fluidsynth) and
# the recorded guitar patches of freepats (timidity), both with reverb and
# chorus off. Needs only the Debian packages below; the project's set-up
# scripts install them.
set -euo pipefail
export LC_ALL=C

EVALSET_PACKAGES=(fluidsynth fluid-soundfont-gm freepats timidity sox midicsv)

SF2=/usr/share/sounds/sf2/FluidR3_GM.sf2
FREEPATS_CFG=/etc/timidity/freepats.cfg
HERE=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
PROGRAM_NAMES=(nylon steel jazz clean muted overdrive distortion harmonics) # GM 24..31

# One clip a line. player: fs = fluidsynth + FluidR3, fp = timidity + freepats
# (which has no program 31). key transposes the whole line in semitones, beat
# is in ms. boosts: FREQ/DB/Q,... or - for a clean clip. The "pick" lines play
# staccato notes none of whose harmonics come near the clip's boosts, so only
# the pick attacks excite them.
#id player prog pattern key beat secs rate  bits ch boosts
CLIPS="
c01 fs 25 strum    0 500 20 44100 16 1 3000/12/40,9400/14/45
c02 fs 27 line     3 240 16 48000 24 1 2960/11/45,3040/10/45
c03 fs 29 sustain  5 600 20 48000 24 2 1850/14/35,4400/12/50
c04 fs 30 mute     2 400 14 44100 16 1 2500/15/40
c05 fs 24 arp      7 300 18 44100 16 1 1620/10/30,6100/13/50
c06 fs 26 line     9 280 15 48000 16 1 3300/9/35
c07 fs 28 mute     4 380 12 48000 16 1 2200/16/45
c08 fs 25 arp      2 260 22 48000 24 2 9300/15/40,3500/12/38
c09 fs 30 sustain 10 700 24 44100 24 1 2750/12/45,4300/16/52
c10 fs 27 strum    5 450 16 44100 16 2 3010/13/50,3090/12/50
c11 fs 29 strum    9 520 14 48000 16 1 2050/12/40,3900/14/45,5200/10/30
c12 fs 27 pick     0 330 16 44100 16 1 2230/14/45
c13 fp 25 strum    7 480 18 44100 16 1 2900/12/42,2980/11/42,9600/18/55
c14 fp 24 line     0 300 15 44100 16 1 1700/12/35,8200/12/44
c15 fp 27 arp      4 280 16 48000 24 1 3800/14/48,7200/12/40
c16 fp 29 sustain  2 650 20 48000 16 1 2650/16/50,4500/11/34
c17 fp 30 mute     7 360 12 44100 16 1 3150/13/30
c18 fp 28 mute     0 400 12 48000 16 1 2400/15/36,9100/13/42
c19 fp 26 strum    3 550 14 44100 24 2 1680/11/33,2120/13/40
c20 fp 25 pick     3 300 16 48000 16 1 3420/15/40
c21 fs 24 strum   10 500 20 48000 16 1 3050/10/35,4800/12/48,6700/15/45
c22 fp 30 line     5 220 14 48000 24 1 2300/17/55,5600/12/40
c23 fs 26 arp      0 320 14 44100 16 2 1950/9/32,3200/13/46
c24 fs 29 line     7 200 16 44100 16 1 4100/12/36,8600/13/50
c25 fs 25 strum    2 470 15 48000 16 1 -
c26 fs 30 sustain  4 650 16 44100 24 1 -
c27 fs 24 line     6 260 12 48000 16 1 -
c28 fs 31 arp      3 300 12 44100 16 1 -
c29 fp 25 arp      9 290 14 48000 16 1 -
c30 fp 29 mute     5 380 12 44100 16 1 -
c31 fp 27 strum    0 520 12 48000 24 2 -
c32 fs 28 mute     8 340 10 44100 16 1 -
"

die() { echo "make_evalset: $*" >&2; exit 1; }

check_packages() {
    local p missing=()
    for p in "${EVALSET_PACKAGES[@]}"; do
        dpkg-query -W -f='${db:Status-Abbrev}' "$p" 2>/dev/null | grep -q '^ii' || missing+=("$p")
    done
    ((${#missing[@]} == 0)) || die "missing Debian packages: ${missing[*]} (apt-get install ${missing[*]})"
}

# Note events of one take as "ms <tab> order <tab> csvmidi event", unsorted;
# order puts a note-off before a note-on at the same millisecond. The dice are
# a fixed Park-Miller generator, so every awk gives the same take.
note_events() { # pattern key beat secs dice boosts
    awk -v pattern="$1" -v key="$2" -v beat="$3" -v secs="$4" -v dice="$5" -v boosts="$6" '
    function rnd(n) { dice = (dice * 16807) % 2147483647; return int(dice / 2147483647 * n) }
    function play(t, n, v, d) {
        if (n < 0 || t >= last) return
        if (v > 127) v = 127
        if (t + d > secs * 1000) d = secs * 1000 - t
        printf "%d\t1\tNote_on_c, 0, %d, %d\n", t, n, v
        printf "%d\t0\tNote_off_c, 0, %d, 0\n", t + d, n
    }
    # chord c of the progression as MIDI notes, low string first; -1 = string not played
    function voicing(c, out,   f, i) {
        split(shapes[prog[c % 4]], f, " ")
        for (i = 1; i <= 6; i++) out[i] = (f[i] == "x") ? -1 : strings[i] + f[i] + key
    }
    # Strums on an eighth-note grid; downs sweep low to high, ups the top four high to low.
    function strum(   bar, rhythm, s, nx, t, d, i, spread, n) {
        rhythm = rhythms[1 + rnd(3)]
        for (bar = 0; bar * 4 * beat < last; bar++) {
            voicing(bar, n)
            for (s = 0; s < 8; s++) {
                if (substr(rhythm, s + 1, 1) == ".") continue
                for (nx = s + 1; substr(rhythm, (nx % 8) + 1, 1) == "."; nx++);
                t = start + bar * 4 * beat + s * beat / 2
                d = (nx - s) * beat / 2 - 20
                spread = 5 + rnd(8)
                if (substr(rhythm, s + 1, 1) == "D")
                    for (i = 1; i <= 6; i++) play(t + (i - 1) * spread, n[i], 85 + rnd(30), d - (i - 1) * spread)
                else
                    for (i = 6; i >= 3; i--) play(t + (6 - i) * spread, n[i], 65 + rnd(25), d - (6 - i) * spread)
            }
        }
    }
    # Broken chords in eighths, each note ringing into the next one.
    function arp(   bar, s, n, low, order, k) {
        split("0 3 4 5 6 5 4 3", order, " ")
        for (bar = 0; bar * 4 * beat < last; bar++) {
            voicing(bar, n)
            for (low = 1; n[low] < 0; low++);
            for (s = 1; s <= 8; s++) {
                k = order[s] == 0 ? low : order[s]
                play(start + bar * 4 * beat + (s - 1) * beat / 2, n[k], 70 + rnd(35), beat - 10)
            }
        }
    }
    # A pentatonic walk in eighths, with rests and the odd held note.
    function line(   scale, deg, steps, i, t, hold, o) {
        split("0 3 5 7 10", deg, " ")
        for (o = 0; o < 3; o++) for (i = 1; i <= 5; i++) scale[steps++] = 52 + key + 12 * o + deg[i]
        i = 5
        for (t = start; t < last; t += hold * beat / 2) {
            i += rnd(5) - 2
            if (i < 0) i = 1
            if (i >= steps) i = steps - 2
            hold = rnd(5) == 0 ? 2 : 1
            if (rnd(7) > 0) play(t, scale[i], 80 + rnd(35), hold * beat / 2 - 15)
        }
    }
    # Palm-muted power chords on the low strings: short eighths, accents on the beat.
    function mute(   roots, bar, s, r, t) {
        split("0 3 5 7 -2 10", roots, " ")
        for (bar = 0; bar * 4 * beat < last; bar++) {
            r = 40 + key + roots[1 + (bar % 4 == 0 ? 0 : rnd(6))]
            if (r < 40) r += 12
            for (s = 0; s < 8; s++) {
                t = start + bar * 4 * beat + s * beat / 2
                play(t, r, (s % 2 ? 75 : 105) + rnd(15), 60 + rnd(50))
                play(t + 3, r + 7, (s % 2 ? 70 : 100) + rnd(15), 60 + rnd(50))
            }
        }
    }
    # Held power chords (root, fifth, octave) for two bars, then a held lead note.
    function sustain(   roots, bar, r, t) {
        split("0 5 7 3 10 -2 2", roots, " ")
        for (bar = 0; bar * 4 * beat < last; bar += 3) {
            r = 40 + key + roots[1 + rnd(7)]
            if (r < 40) r += 12
            t = start + bar * 4 * beat
            play(t, r, 105, 8 * beat - 40); play(t + 6, r + 7, 100, 8 * beat - 46); play(t + 12, r + 12, 95, 8 * beat - 52)
            play(t + 8 * beat, r + 19 + rnd(6), 110, 4 * beat - 40)
        }
    }
    # Staccato picked notes from those whose harmonics all miss every boost by
    # more than one and a half bandwidths (plus a little for string stretch).
    function pick(   b, nb, f, i, n, f0, k, ok, notes, count, t) {
        nb = split(boosts, b, ",")
        for (n = 64 + key; n < 84 + key; n++) {
            f0 = 440 * exp(log(2) * (n - 69) / 12); ok = 1
            for (i = 1; i <= nb; i++) {
                split(b[i], f, "/")
                for (k = 1; k * f0 < f[1] * 1.5; k++)
                    if (k * f0 - f[1] < 1.5 * f[1] / f[3] + 0.01 * f[1] && f[1] - k * f0 < 1.5 * f[1] / f[3] + 0.01 * f[1]) ok = 0
            }
            if (ok) notes[count++] = n
        }
        for (t = start; t < last; t += beat) play(t, notes[rnd(count)], 95 + rnd(30), 90 + rnd(40))
    }
    BEGIN {
        split("40 45 50 55 59 64", strings, " ")
        nshapes = split("0-2-2-1-0-0 x-0-2-2-1-0 x-3-2-0-1-0 3-2-0-0-0-3 x-x-0-2-3-2 0-2-2-0-0-0 x-0-2-2-2-0 x-x-0-2-3-1 1-3-3-2-1-1 x-2-4-4-3-2", shapes, " ")
        for (i = 1; i <= nshapes; i++) gsub("-", " ", shapes[i])
        split("D.DU.UDU D.D.D.DU D..UD.DU", rhythms, " ")
        for (i = 0; i < 4; i++) prog[i] = 1 + rnd(nshapes)
        start = 100; last = secs * 1000 - 400
        if (pattern == "strum") strum(); else if (pattern == "arp") arp(); else if (pattern == "line") line()
        else if (pattern == "mute") mute(); else if (pattern == "sustain") sustain(); else if (pattern == "pick") pick()
        else { print "unknown pattern " pattern > "/dev/stderr"; exit 1 }
    }'
}

# One track, 1000 ticks a quarter at 1 s a quarter: a tick is a millisecond.
write_midi() { # out.mid program secs events-args...
    local mid=$1 program=$2 secs=$3
    shift 3
    {
        printf '0, 0, Header, 0, 1, 1000\n1, 0, Start_track\n1, 0, Tempo, 1000000\n'
        printf '1, 0, Program_c, 0, %d\n1, 0, Control_c, 0, 91, 0\n1, 0, Control_c, 0, 93, 0\n' "$program"
        note_events "$@" | sort -t $'\t' -k1,1n -k2,2n | awk -F '\t' '{ print "1, " $1 ", " $3 }'
        printf '1, %d, End_track\n0, 0, End_of_file\n' $((secs * 1000 + 1000))
    } > "$mid.csv"
    csvmidi "$mid.csv" "$mid"
}

# Dry, at a fixed gain, straight at the clip's rate; both play a little past the end.
render() { # player rate in.mid out.wav
    case $1 in
        fs) fluidsynth -q -n -i -R 0 -C 0 -g 0.4 -r "$2" -O float -T wav -F "$4" "$SF2" "$3" ;;
        fp) timidity -c "$FREEPATS_CFG" -Ow --output-24bit -s "$2" -A100 -EFreverb=d -EFchorus=d -EFdelay=d \
                -EFns=0 --no-polyphony-reduction --preserve-silence -o "$4" "$3" ;;
    esac > /dev/null
}

peak_db() { sox "$1" -n stats 2>&1 | awk '$1 == "Pk" && $2 == "lev" { print $4 }'; }

make_clip() { # id player program pattern key beat secs rate bits channels boosts
    local id=$1 player=$2 program=$3 pattern=$4 key=$5 beat=$6 secs=$7 rate=$8 bits=$9 channels=${10} boosts=${11}
    local name="${id}_${player}-${PROGRAM_NAMES[program - 24]}-${pattern}.wav" eq=() b f db q gain
    local dice=$((7919 * 10#${id#c} + 17)) v

    write_midi "$WORK/$id.mid" "$program" "$secs" "$pattern" "$key" "$beat" "$secs" "$dice" "$boosts"
    render "$player" "$rate" "$WORK/$id.mid" "$WORK/$id-raw.wav"
    # Plenty of headroom in float, so even an 18 dB boost cannot clip on the way.
    sox -D -V1 "$WORK/$id-raw.wav" -e floating-point -b 32 "$WORK/$id-dry.wav" \
        channels "$channels" trim 0 "$secs" fade 0 "$secs" 0.2 gain -n -24

    if [[ $boosts == - ]]; then
        echo "$name,$rate,,," >> "$OUT/truth.csv"
    else
        for b in ${boosts//,/ }; do
            IFS=/ read -r f db q <<< "$b"
            eq+=(equalizer "$f" "${q}q" "$db")
            echo "$name,$rate,$f,$db,$q" >> "$OUT/truth.csv"
        done
    fi
    sox -D "$WORK/$id-dry.wav" -e floating-point -b 32 "$WORK/$id-wet.wav" "${eq[@]}"

    # One gain for both, taking the louder of the two to 3 dB below full scale.
    gain=$(for v in dry wet; do peak_db "$WORK/$id-$v.wav"; done |
        awk 'NR == 1 || $1 > max { max = $1 } END { printf "%.2f", -3 - max }')
    for v in dry wet; do
        sox -D "$WORK/$id-$v.wav" -b "$bits" -e signed-integer "$OUT/$v/$name" gain "$gain"
    done
    [[ $(sox --i -s "$OUT/wet/$name") == $((secs * rate)) ]] || die "$name came out shorter than $secs s"
    rm -f "$WORK/$id"-*.wav
}

main() {
    (($# == 1)) || die "usage: make_evalset.sh OUT_DIR"
    check_packages
    OUT=$1
    mkdir -p "$OUT/dry" "$OUT/wet"
    rm -f "$OUT"/dry/*.wav "$OUT"/wet/*.wav
    WORK=$(mktemp -d)
    trap 'rm -rf "$WORK"' EXIT
    echo "clip,rate,freq_hz,boost_db,q" > "$OUT/truth.csv"

    local line count=0
    while read -r line; do
        [[ -z $line || $line == \#* ]] && continue
        # shellcheck disable=SC2086 # the fields are single words
        make_clip $line
        echo "  ${line%% *}" >&2
        count=$((count + 1))
    done <<< "$CLIPS"

    cmp -s "$OUT/truth.csv" "$HERE/truth.csv" ||
        die "$OUT/truth.csv differs from $HERE/truth.csv (copy it over if the clip table changed on purpose)"
    echo "make_evalset: $count clips in $OUT" >&2
}

main "$@"
