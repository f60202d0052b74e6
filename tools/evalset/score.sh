#!/usr/bin/env bash
# Scores the resonance finder, and Learn beside it, on the evaluation set that
# make_evalset.sh builds.
#
#   tools/evalset/score.sh [--check] [--learn-only] [--detail FILE] RENDER_EXE SET_DIR
#
# Runs RENDER_EXE --find and RENDER_EXE --learn on every clip in SET_DIR/wet and
# prints a Markdown table of both; the per-clip picks go to stderr, or to FILE.
# A pick finds an injected resonance when it lies within
# max(rate/2048, f/(2Q)) Hz of it; each pick counts once, paired so that as
# many resonances are found as can be (the nearest such pairing).
# Find's "found" lines and Learn's locked slots are the picks. Each method also
# runs on the dry version of every clip with resonances: a pick elsewhere
# within one bin of a pick on the dry take is a peak the instrument itself
# carries (counted apart in the table; the targets count it as elsewhere).
# Two of Find's picks on one take within two bins of each other (one resonance
# reported twice, which would put two notches on it) fail the run (exit 1).
#   --check       exit 1 unless Find finds at least 75 % of the resonances, puts
#                 at most one pick in five elsewhere, and at most one pick in
#                 all on the clean clips
#   --learn-only  skip Find (for a renderer that has no --find)
set -euo pipefail
export LC_ALL=C

die() { echo "score: $*" >&2; exit 1; }

check=0 learn_only=0 detail=/dev/stderr
while (($# > 0)); do
    case $1 in
        --check) check=1 ;;
        --learn-only) learn_only=1 ;;
        --detail) detail=${2:?--detail needs a file}; shift ;;
        -*) die "unknown option $1" ;;
        *) break ;;
    esac
    shift
done
(($# == 2)) || die "usage: score.sh [--check] [--learn-only] [--detail FILE] RENDER_EXE SET_DIR"
exe=$1 set=$2
[[ -x $exe ]] || die "$exe is not an executable"
[[ -f $set/truth.csv ]] || die "no truth.csv in $set (build the set with make_evalset.sh)"
awk -F, 'NR > 1 && $1 != "" { n++ } END { exit n == 0 }' "$set/truth.csv" || die "$set/truth.csv lists no clips"
((check && learn_only)) && die "--check judges Find, which --learn-only skips"

methods=(learn)
((learn_only)) || methods=(find learn)

# Print "METHOD CLIP FREQ" (METHOD-dry for the dry take) for every pick of one
# method on one clip.
picks() { # method clip wet|dry
    local out rc=0 hint="" tag=$1
    [[ $3 == dry ]] && tag=$1-dry
    out=$("$exe" "--$1" "$set/$3/$2" 2>&1) || rc=$?
    if ((rc != 0)); then
        [[ $1 == find ]] && hint=$'\n       (score.sh --learn-only scores Learn alone)'
        die "$exe --$1 failed on $3/$2 (exit $rc): $(head -n 3 <<< "$out")$hint"
    fi
    case $1 in
        find) awk -v m="$tag" -v c="$2" '/^  found +[0-9.]+ Hz/ { print m, c, $2 }' <<< "$out" ;;
        learn) awk -v m="$tag" -v c="$2" '/^  slot [0-9]+ +[0-9.]+ Hz +locked/ { print m, c, $3 }' <<< "$out" ;;
    esac
}

all_picks=$(
    tail -n +2 "$set/truth.csv" | cut -d, -f1,3 | sort -u -t, -k1,1 |
    while IFS=, read -r clip injected; do
        for m in "${methods[@]}"; do
            picks "$m" "$clip" wet
            [[ -z $injected ]] || picks "$m" "$clip" dry
        done
    done
)

awk -v methods="${methods[*]}" -v check="$check" -v detail="$detail" '
    FNR == 1 { file++ }
    file == 1 && FNR > 1 {
        split($0, t, ",")
        if (!(t[1] in rate)) { clips[++nclips] = t[1]; rate[t[1]] = t[2]; nres[t[1]] = 0 }
        if (t[3] != "") {
            n = ++nres[t[1]]; freq[t[1], n] = t[3]
            tol[t[1], n] = t[2] / 2048 > t[3] / (2 * t[5]) ? t[2] / 2048 : t[3] / (2 * t[5])
        }
        next
    }
    file == 2 && NF == 3 { n = ++npick[$1, $2]; pick[$1, $2, n] = $3 }
    function abs(x) { return x < 0 ? -x : x }
    # Pairs each pick with at most one resonance so that as many are found as
    # can be, and of those pairings the one nearest in all (hit[m, c, j]
    # marks pick j as paired); returns how many were found. A take has four
    # picks at most, so every pairing is tried.
    function match_clip(m, c,   j) {
        best_hits = -1; split("", taken); split("", with); split("", best_with)
        pair_from(m, c, 1, 0, 0)
        for (j = 1; j <= npick[m, c]; j++) if (best_with[j] > 0) hit[m, c, j] = 1
        return best_hits
    }
    # Tries pick j unpaired and with each resonance still free within reach.
    function pair_from(m, c, j, hits, dist,   i, d) {
        if (j > npick[m, c]) {
            if (hits > best_hits || (hits == best_hits && dist < best_dist)) {
                best_hits = hits; best_dist = dist
                for (i = 1; i <= npick[m, c]; i++) best_with[i] = with[i]
            }
            return
        }
        with[j] = 0
        pair_from(m, c, j + 1, hits, dist)
        for (i = 1; i <= nres[c]; i++) {
            if (i in taken) continue
            d = abs(pick[m, c, j] - freq[c, i])
            if (d > tol[c, i]) continue
            taken[i] = 1; with[j] = i
            pair_from(m, c, j + 1, hits + 1, dist + d)
            delete taken[i]; with[j] = 0
        }
    }
    # How many of the picks elsewhere lie within one bin of a pick on the dry take.
    function own_peaks(m, c,   j, i, n) {
        n = 0
        for (j = 1; j <= npick[m, c]; j++) {
            if ((m, c, j) in hit) continue
            for (i = 1; i <= npick[m "-dry", c]; i++)
                if (abs(pick[m, c, j] - pick[m "-dry", c, i]) <= rate[c] / 2048) { n++; break }
        }
        return n
    }
    # Find must not report one resonance twice (two notches on one place):
    # names the first two picks of one method on one clip within two bins.
    function twice(m, c,   i, j) {
        for (i = 1; i <= npick[m, c]; i++) for (j = i + 1; j <= npick[m, c]; j++)
            if (abs(pick[m, c, i] - pick[m, c, j]) < 2 * rate[c] / 2048) return pick[m, c, i] " and " pick[m, c, j] " Hz"
        return ""
    }
    function pct(a, b) { return b ? sprintf("%.0f %%", 100 * a / b) : "-" }
    function joined(n, a, k1, k2,   s, i) { for (i = 1; i <= n; i++) s = s " " (k2 == "" ? a[k1, i] : a[k1, k2, i]); return n ? s : " -" }
    END {
        nm = split(methods, ms, " ")
        for (k = 1; k <= nm; k++) {
            m = ms[k]
            for (ci = 1; ci <= nclips; ci++) {
                c = clips[ci]; np = npick[m, c] + 0; hits = 0
                if (nres[c] == 0) clean[m] += np
                else {
                    hits = match_clip(m, c); injected[m] += nres[c]; found[m] += hits; onres[m] += np; elsewhere[m] += np - hits
                    own[m] += own_peaks(m, c)
                }
                printf "%-36s %-5s injected:%s  picks:%s  found %d of %d\n", c, m, joined(nres[c], freq, c), joined(np, pick, m, c), hits, nres[c] > detail
            }
            cell["injected", m] = injected[m] + 0
            cell["found", m] = sprintf("%d (%s)", found[m], pct(found[m], injected[m]))
            cell["onres", m] = onres[m] + 0
            cell["elsewhere", m] = sprintf("%d (%s)", elsewhere[m], pct(elsewhere[m], onres[m]))
            cell["own", m] = own[m] + 0
            cell["clean", m] = clean[m] + 0
            head = head " " (m == "find" ? "Find" : "Learn") " |"; rule = rule "---|"
        }
        print "| |" head; print "|---|" rule
        split("injected found onres elsewhere own clean", rows, " ")
        split("injected resonances,found,picks on clips with resonances,picks elsewhere,of those: picked on the dry take too,picks on clean clips", labels, ",")
        for (r = 1; r <= 6; r++) {
            line = "| " labels[r] " |"
            for (k = 1; k <= nm; k++) line = line " " cell[rows[r], ms[k]] " |"
            print line
        }
        if (methods !~ /find/) exit 0
        for (ci = 1; ci <= nclips; ci++)
            for (k = 1; k <= 2; k++) {
                m = k == 1 ? "find" : "find-dry"; same = twice(m, clips[ci])
                if (same != "") { printf "score: Find reported one resonance twice on %s%s: %s\n", clips[ci], k == 2 ? " (dry)" : "", same > "/dev/stderr"; doubled = 1 }
            }
        if (doubled) exit 1
        ok = found["find"] >= 0.75 * injected["find"] && elsewhere["find"] <= 0.2 * onres["find"] && clean["find"] <= 1
        printf "\nFind %s the targets (found >= 75 %%, elsewhere <= 1 pick in 5, <= 1 pick on clean clips).\n", ok ? "meets" : "misses"
        if (check && !ok) exit 1
    }
' "$set/truth.csv" - <<< "$all_picks"
