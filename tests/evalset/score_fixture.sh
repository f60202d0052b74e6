#!/usr/bin/env bash
# score.sh on a made-up set, with a stand-in for ozo-render that prints the
# picks written here: a close pair at 8340 Hz (Q 50) and 8420 Hz (Q 41)
# picked at 8370 and 8270 Hz. Paired nearest first, 8370 would take 8340 and
# leave 8270 out of 8420's reach; 8370 with 8420 and 8270 with 8340 find
# both, and so must the score. A truth that lists no clips is refused.
#
#   score_fixture.sh SCORE_SH WORK_DIR
set -euo pipefail
score=$1 work=$2
fail() { echo "score_fixture: $*" >&2; exit 1; }

rm -rf "$work"
mkdir -p "$work/set/wet" "$work/set/dry"
printf '%s\n' clip,rate,freq_hz,boost_db,q pair.wav,48000,8340,12,50 pair.wav,48000,8420,12,41 clean.wav,48000,,, > "$work/set/truth.csv"
touch "$work/set/wet/pair.wav" "$work/set/dry/pair.wav" "$work/set/wet/clean.wav"
cat > "$work/render" <<'RENDER'
#!/usr/bin/env bash
# ozo-render's report lines for what each take is to be heard as holding.
case "$1 ${2##*/set/}" in
    "--find wet/pair.wav") printf '  found   %s Hz    +12.0 dB   Q 45  confidence 0.90\n' 8370.0 8270.0 ;;
    "--find wet/clean.wav") printf '  found   %s Hz    +9.0 dB   Q 45  confidence 0.60\n' 5000.0 ;;
    "--learn wet/pair.wav") printf '  slot 1   %s Hz   locked    -20.0 dB\n' 8339.0 ;;
esac
exit 0
RENDER
chmod +x "$work/render"

table=$(bash "$score" --detail "$work/detail.txt" "$work/render" "$work/set")
grep -qx '| found | 2 (100 %) | 1 (50 %) |' <<< "$table" || fail "expected both of the pair found by Find, one by Learn:"$'\n'"$table"
grep -qx '| picks elsewhere | 0 (0 %) | 0 (0 %) |' <<< "$table" || fail "expected no pick elsewhere:"$'\n'"$table"
grep -qx '| picks on clean clips | 1 | 0 |' <<< "$table" || fail "expected one pick on the clean clip:"$'\n'"$table"

head -n 1 "$work/set/truth.csv" > "$work/header-only.csv"
mv "$work/header-only.csv" "$work/set/truth.csv"
if out=$(bash "$score" --check "$work/render" "$work/set" 2>&1); then fail "a truth with no clips was scored: $out"; fi
grep -q 'lists no clips' <<< "$out" || fail "no message for a truth with no clips: $out"
echo "score_fixture: the pair found as two, an empty truth refused"
