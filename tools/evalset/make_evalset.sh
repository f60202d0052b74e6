#!/usr/bin/env bash
# Builds the resonance finder's evaluation set: guitar takes played from MIDI
# lines written here, rendered dry by two sample players, then the same take
# again with narrow peaking boosts at known frequencies (the "resonances").
#
#   tools/evalset/make_evalset.sh [--set NAME] OUT_DIR
#
# Writes OUT_DIR/dry/*.wav, OUT_DIR/wet/*.wav (same names, same gain, the wet
# one with the boosts) and OUT_DIR/truth.csv, one line per boost, clean clips
# with empty fields. The output is the same, byte for byte, on every run, and
# truth.csv must equal the copy kept beside this script (truth.csv for the
# main set, truth-NAME.csv for the others).
#
# NAME is "main" (the default: the set the README's table is measured on) or
# one of three held-out sets, "held-out-1", "held-out-2" and "held-out-3": 40
# takes each, made the same way from lines, keys, programs and resonances
# drawn at random once (their tables are below, fixed). A change tuned on the
# main set is checked on them, so that it is not a fit to the main set's 32
# takes; held-out-3 was drawn last, to check changes that were tried because
# of what the first two showed.
#
# Or "--draw NUMBER" (1 to 99999) instead of --set: 40 takes drawn afresh
# from the dice the way the held-out tables were (32 with resonances, 8
# clean), always the same takes for the same NUMBER; their truth is only
# what truth.csv says. These are what tools/evalset/train_decision.sh learns
# Find's decision from, so that it never learns from the sets its figures
# are measured on.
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

# The held-out sets, drawn at random once: 32 takes with one to three
# resonances each (+9 to +18 dB, Q 30 to 55, 1.6 to 9.6 kHz, a second one
# 80 Hz above the first now and then), and 8 clean. Three draws were mended:
# h22's third resonance, drawn 10 Hz from its second, moved to 6930 Hz; and
# k25 and k38, drawn for timidity, are played by fluidsynth, as timidity
# played them differently on every run (it reads memory it never set, on
# some runs of notes; valgrind shows it).
CLIPS_HELD_OUT_1="
h01 fs 29 arp       8 531 13 44100 24 2 3400/9/49,3480/13/33,8120/14/36
h02 fp 26 sustain   5 612 18 44100 24 1 2730/9/52,2330/10/43
h03 fp 27 arp       4 632 18 48000 16 2 3440/18/43,2760/16/51
h04 fp 29 arp       4 486 18 48000 24 1 2090/9/34,5270/14/36,5480/15/47
h05 fs 28 sustain   7 615 13 48000 24 1 8340/10/50,8420/16/41
h06 fs 27 pick      6 274 19 44100 16 1 2990/18/55,3070/10/49,5970/14/34
h07 fs 29 pick      9 494 19 44100 16 1 8610/10/43,7870/17/43
h08 fp 30 line      8 613 15 48000 16 1 2010/14/54,5410/16/40,5580/18/49
h09 fs 26 arp       8 305 18 48000 24 2 2160/9/36,2020/16/54
h10 fs 31 pick     10 649 12 44100 16 2 8350/13/43,3680/14/35
h11 fp 27 mute      6 347 19 44100 24 2 5820/10/36,5900/10/44,3150/9/41
h12 fs 29 arp      10 493 20 44100 16 2 2930/18/39,2660/10/43
h13 fs 25 pick      0 588 17 44100 16 2 8300/14/35,8380/10/30
h14 fp 30 sustain   6 207 12 44100 16 1 7090/14/54,3100/15/40
h15 fs 31 mute     10 649 13 48000 24 1 4450/9/39,2290/13/54
h16 fp 26 arp       0 477 17 44100 16 2 1990/11/46
h17 fp 28 pick     10 354 12 48000 16 1 3510/12/54,3590/17/30,9080/13/55
h18 fs 27 strum     0 341 20 48000 24 1 1930/11/47,2010/17/38
h19 fp 29 arp      11 362 12 44100 16 1 3930/15/52
h20 fp 30 line      8 624 16 48000 16 1 5260/18/39,5340/15/34
h21 fp 24 sustain   8 559 18 44100 16 1 2490/10/30,7160/18/31
h22 fp 27 arp       8 615 14 44100 16 1 2400/18/51,3940/14/34,6930/18/50
h23 fp 27 sustain   8 287 20 44100 16 1 1990/14/32,2120/11/33
h24 fp 27 strum    11 237 18 48000 24 2 2430/17/46
h25 fs 29 pick      7 499 17 44100 16 1 3470/11/40,4180/15/40,2020/14/54
h26 fp 27 arp       6 308 14 48000 16 1 2540/16/38,2620/13/37
h27 fp 25 arp       1 337 16 48000 24 1 4230/14/33
h28 fp 29 pick     10 591 20 44100 24 1 1740/9/38,4270/16/45
h29 fp 24 strum     3 525 13 48000 24 1 5720/10/47,2890/11/40
h30 fs 31 line      9 544 14 48000 16 2 3310/10/30,3390/15/31,2040/16/51
h31 fp 26 sustain   5 510 19 48000 24 1 1690/16/55,5330/13/46
h32 fp 26 line      9 227 18 44100 24 1 9400/16/40
h33 fp 26 line      1 487 14 48000 24 2 -
h34 fs 27 strum     7 323 15 48000 16 2 -
h35 fs 28 pick      7 269 20 48000 24 2 -
h36 fp 28 arp      11 476 15 44100 16 2 -
h37 fs 26 pick      9 231 12 48000 24 1 -
h38 fs 28 arp      11 382 14 48000 16 1 -
h39 fs 26 pick      2 411 19 44100 24 1 -
h40 fp 28 strum     7 548 18 44100 24 1 -
"
CLIPS_HELD_OUT_2="
k01 fp 25 mute     10 224 13 44100 24 2 3780/15/43
k02 fs 27 strum     8 417 12 44100 16 2 2990/9/47
k03 fs 28 mute      2 476 13 48000 16 1 2490/18/31,5850/16/48
k04 fp 26 sustain   3 606 14 44100 16 2 8600/13/49,4940/11/45
k05 fp 24 pick      1 591 20 48000 24 2 6240/10/32,2740/13/50
k06 fp 26 pick      6 542 17 44100 24 1 3070/13/34,8930/10/35
k07 fp 27 arp       4 270 18 48000 24 1 3900/11/37,1630/13/39,4950/18/48
k08 fp 25 pick      8 516 12 48000 24 1 5450/9/36,5530/12/44,1990/10/30
k09 fs 25 sustain   9 213 13 44100 24 1 6420/10/33,5330/13/32
k10 fs 25 pick      5 579 16 48000 16 2 9220/11/52
k11 fs 28 pick      1 556 16 48000 16 1 7830/12/49,3960/15/53
k12 fs 27 arp       7 382 12 44100 24 1 6440/16/55,9240/10/37
k13 fs 27 mute      3 372 15 48000 16 1 3520/15/55,8710/14/32
k14 fp 27 mute     11 243 14 44100 16 1 3020/18/49,3180/9/30
k15 fs 26 mute      3 622 15 44100 24 1 7710/13/47,8880/16/51
k16 fp 30 arp       2 472 14 44100 24 1 3460/16/49
k17 fs 24 sustain  10 465 20 48000 16 2 2200/17/44
k18 fs 25 mute      5 513 20 44100 24 1 3580/17/36,2570/14/32,3210/13/55
k19 fs 26 pick     10 538 17 44100 24 1 9220/16/35,2890/17/42,3170/10/53
k20 fp 24 sustain   8 434 19 44100 24 1 2830/10/32,2910/9/54
k21 fs 28 line      6 634 16 48000 16 2 3280/11/43,2250/13/32,3380/10/44
k22 fs 29 arp       6 337 14 44100 16 1 3050/13/46,2300/13/41
k23 fs 28 strum     0 209 20 44100 24 1 8150/16/47,2540/12/40,2080/15/41
k24 fs 26 strum     1 520 16 48000 16 1 4650/18/37
k25 fs 24 mute      2 280 16 48000 16 1 9380/12/31,2340/14/42
k26 fs 31 sustain   8 535 15 44100 16 1 3560/15/30,3640/12/32
k27 fs 30 sustain  11 453 14 48000 16 1 3360/17/54,3600/10/30,1700/15/44
k28 fs 24 pick      8 548 15 48000 24 1 3510/17/32,8070/12/53,3450/16/42
k29 fs 31 pick      4 592 12 44100 16 2 6810/18/48,6890/16/31
k30 fp 26 pick      1 554 15 48000 24 2 2720/17/36,5380/16/32
k31 fp 26 mute      3 307 13 44100 16 2 2660/10/52,8610/9/35
k32 fs 31 pick      7 407 16 44100 24 1 2360/14/54,2560/9/53,4580/15/48
k33 fs 29 mute      4 637 12 48000 16 1 -
k34 fp 29 line      3 336 18 48000 16 1 -
k35 fp 24 pick      6 648 20 44100 16 1 -
k36 fp 27 arp       2 529 16 48000 16 2 -
k37 fs 26 mute      6 375 16 48000 24 2 -
k38 fs 27 pick      3 354 19 48000 16 1 -
k39 fs 25 line      8 615 19 44100 24 1 -
k40 fp 27 line      8 298 15 44100 16 1 -
"

# The third, drawn the same way (once more, with a resonance now and then
# 80 Hz above the one before).
CLIPS_HELD_OUT_3="
n01 fp 30 arp      11 469 20 48000 16 1 4580/11/44
n02 fp 28 arp       1 367 20 44100 24 2 5260/13/41
n03 fs 27 mute      3 597 19 44100 16 1 9430/18/52,9510/15/44
n04 fp 28 strum     7 242 16 48000 24 2 2860/10/32
n05 fs 24 pick      9 235 12 48000 16 1 3980/9/42,7370/13/30
n06 fp 28 line     10 408 13 44100 16 1 3990/17/42,4070/14/46
n07 fs 27 pick     11 502 19 48000 24 1 1830/11/50,6680/18/41
n08 fs 31 arp      10 616 18 44100 24 2 4590/12/54,7740/18/40,7820/9/52
n09 fp 25 arp       8 597 17 48000 16 1 4660/16/35,4740/17/50
n10 fs 31 arp       1 505 19 44100 16 1 8440/18/45,8520/15/33
n11 fs 27 arp       3 493 15 48000 24 1 2430/16/45,5060/11/37
n12 fp 25 arp       4 316 19 48000 16 2 6580/16/51
n13 fs 29 sustain   6 562 18 44100 16 1 8070/11/51
n14 fp 30 sustain   2 364 19 48000 16 2 6090/15/46,3280/17/38
n15 fs 25 sustain   2 214 20 44100 24 1 9060/14/38,1970/14/39
n16 fs 28 mute      9 264 20 48000 16 2 6100/15/41
n17 fp 29 sustain   3 387 16 44100 16 1 1800/15/32,1880/14/31
n18 fs 30 line     11 416 17 44100 24 2 6780/12/44,3610/16/36,2610/9/39
n19 fp 27 mute      7 637 12 48000 16 2 1620/13/30,1790/11/32,3140/15/44
n20 fs 27 mute      7 372 20 44100 24 1 6040/14/37
n21 fp 26 strum     1 540 18 44100 16 1 7890/15/30
n22 fs 29 arp       9 374 12 48000 16 1 4330/17/33,7320/16/46,3320/17/52
n23 fs 31 arp       2 646 20 44100 16 1 3130/10/42
n24 fp 29 strum     1 364 12 48000 16 2 4320/18/47
n25 fs 31 pick      1 494 12 44100 16 1 7400/15/48,7970/12/38
n26 fp 27 arp       7 222 17 48000 16 1 2250/12/38,3980/18/41
n27 fs 26 pick      9 614 14 48000 16 2 6200/10/31
n28 fp 30 arp       2 630 18 48000 16 1 8310/17/48
n29 fs 31 sustain  10 418 15 48000 24 1 5570/16/32,5650/18/48,5730/13/46
n30 fs 31 mute      4 545 13 48000 16 1 7280/16/41,9520/11/39
n31 fp 26 arp       5 572 14 44100 16 1 6110/14/44
n32 fs 24 strum     5 239 18 44100 24 2 3040/12/40
n33 fs 28 pick      6 363 17 48000 16 2 -
n34 fp 29 pick      1 449 18 48000 24 1 -
n35 fs 27 mute      9 252 13 48000 24 2 -
n36 fp 28 arp       3 643 20 48000 24 2 -
n37 fs 27 mute     10 399 13 44100 24 2 -
n38 fs 26 pick      3 485 14 44100 16 2 -
n39 fs 30 pick     10 221 12 48000 24 1 -
n40 fp 28 line     11 258 12 48000 24 1 -
"

die() { echo "make_evalset: $*" >&2; exit 1; }

# Clip table NUMBER, drawn as the held-out ones were: a player and
# one of its programs, a line, a key, a beat of 200 to 650 ms, 12 to 20 s,
# 44.1 or 48 kHz, 16 or 24 bits, one or two channels; one to three
# resonances (+9 to +18 dB, Q 30 to 55, 1.6 to 9.6 kHz, now and then a
# second 80 Hz above the first), or none for the last 8 clips.
draw_clips() { # number
    awk -v dice="$1" '
    function rnd(n) { dice = (dice * 16807) % 2147483647; return int(dice / 2147483647 * n) }
    BEGIN {
        split("strum line sustain mute arp pick", patterns, " ")
        for (i = 0; i < 5; i++) rnd(2) # the first throws from a small number lie close together
        for (i = 1; i <= 40; i++) {
            player = rnd(2) ? "fp" : "fs"
            line = sprintf("d%02d %s %d %s %d %d %d %d %d %d", i, player, 24 + rnd(player == "fs" ? 8 : 7), patterns[1 + rnd(6)],
                           rnd(12), 200 + rnd(451), 12 + rnd(9), rnd(2) ? 48000 : 44100, rnd(2) ? 24 : 16, 1 + rnd(2))
            boosts = ""
            if (i > 32) boosts = "-"
            else {
                n = 1 + rnd(3)
                for (b = 0; b < n; b++) {
                    f = 1600 + 10 * rnd(801)
                    boosts = boosts (b ? "," : "") f "/" 9 + rnd(10) "/" 30 + rnd(26)
                    if (b + 1 < n && f + 80 <= 9600 && rnd(4) == 0) {
                        boosts = boosts "," f + 80 "/" 9 + rnd(10) "/" 30 + rnd(26)
                        b++
                    }
                }
            }
            print line, boosts
        }
    }'
}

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
    # High boosts can leave none: there every note in reach has harmonics
    # closer together than that. Then the take picks the three notes whose
    # harmonics come least near the boosts, as a share of that margin.
    function pick(   b, nb, f, i, n, f0, k, margin, d, clear, notes, count, t, taken, best, j) {
        nb = split(boosts, b, ",")
        for (n = 64 + key; n < 84 + key; n++) {
            f0 = 440 * exp(log(2) * (n - 69) / 12); clear[n] = 1e9
            for (i = 1; i <= nb; i++) {
                split(b[i], f, "/")
                margin = 1.5 * f[1] / f[3] + 0.01 * f[1]
                for (k = 1; k * f0 < f[1] * 1.5; k++) {
                    d = (k * f0 > f[1] ? k * f0 - f[1] : f[1] - k * f0) / margin
                    if (d < clear[n]) clear[n] = d
                }
            }
            if (clear[n] >= 1) notes[count++] = n
        }
        if (count == 0) {
            for (j = 0; j < 3; j++) {
                best = -1
                for (n = 64 + key; n < 84 + key; n++)
                    if (!(n in taken) && (best < 0 || clear[n] > clear[best])) best = n
                taken[best] = 1
            }
            for (n = 64 + key; n < 84 + key; n++) if (n in taken) notes[count++] = n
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
    local mid=$1 program=$2 secs=$3 off
    shift 3
    {
        printf '0, 0, Header, 0, 1, 1000\n1, 0, Start_track\n1, 0, Tempo, 1000000\n'
        printf '1, 0, Program_c, 0, %d\n1, 0, Control_c, 0, 91, 0\n1, 0, Control_c, 0, 93, 0\n' "$program"
        note_events "$@" | sort -t $'\t' -k1,1n -k2,2n | awk -F '\t' '{ print "1, " $1 ", " $3 }'
        printf '1, %d, End_track\n0, 0, End_of_file\n' $((secs * 1000 + 1000))
    } > "$mid.csv"
    # Every note on the guitar, from its low E up, or the take is not what its line says.
    off=$(awk -F ', ' '$3 == "Note_on_c" && ($5 < 40 || $5 > 100) { print $5; exit }' "$mid.csv")
    [[ -z $off ]] || die "$(basename "$mid" .mid) plays MIDI note $off, off the guitar"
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
    local dice=$((7919 * 10#${id:1} + DICE_OFFSET)) v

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
    local set=main draw='' clips truth
    local usage="usage: make_evalset.sh [--set main|held-out-1|held-out-2|held-out-3 | --draw NUMBER] OUT_DIR"
    if [[ ${1:-} == --set ]]; then
        (($# >= 2)) || die "--set needs a name"
        set=$2
        shift 2
    elif [[ ${1:-} == --draw ]]; then
        (($# >= 2)) || die "--draw needs a number"
        [[ $2 =~ ^[1-9][0-9]{0,4}$ ]] || die "--draw takes a number from 1 to 99999, not '$2'"
        draw=$2
        shift 2
    fi
    (($# == 1)) || die "$usage"
    # Only --draw makes a drawn set, its number checked above: no name given
    # to --set reaches draw_clips.
    if [[ -n $draw ]]; then
        clips=$(draw_clips "$draw") DICE_OFFSET=$((100000 + draw)) truth=
    else
        case $set in
            main) clips=$CLIPS DICE_OFFSET=17 truth=truth.csv ;;
            held-out-1) clips=$CLIPS_HELD_OUT_1 DICE_OFFSET=1234 truth=truth-held-out-1.csv ;;
            held-out-2) clips=$CLIPS_HELD_OUT_2 DICE_OFFSET=4321 truth=truth-held-out-2.csv ;;
            held-out-3) clips=$CLIPS_HELD_OUT_3 DICE_OFFSET=5678 truth=truth-held-out-3.csv ;;
            *) die "unknown set '$set' (main, held-out-1, held-out-2 or held-out-3; or --draw NUMBER)" ;;
        esac
    fi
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
    done <<< "$clips"

    [[ -z $truth ]] || cmp -s "$OUT/truth.csv" "$HERE/$truth" ||
        die "$OUT/truth.csv differs from $HERE/$truth (copy it over if the clip table changed on purpose)"
    echo "make_evalset: $count clips in $OUT" >&2
}

main "$@"
