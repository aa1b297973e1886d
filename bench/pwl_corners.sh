#!/usr/bin/env bash
# Whole runs of the built program on a source with a long PWL table driving an RC section: a
# transient over every corner of 10k and 100k corners, seconds per corner of each and their
# ratio. Runs alternate between the decks and the best of the repeats is reported.
#   bench/pwl_corners.sh [program] [repeats]
set -euo pipefail
program=${1:-build/voltrax4}
repeats=${2:-3}
[ -x "$program" ] || { echo "pwl_corners: no program $program" >&2; exit 2; }
[ -x /usr/bin/time ] || { echo "pwl_corners: needs GNU time in /usr/bin/time" >&2; exit 2; }
program=$(cd "$(dirname "$program")" && pwd)/$(basename "$program")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# n corners 1 ns apart, alternating 0 and 1 V, eight to a continuation line; .tran to the last
pwl() {
    awk -v n="$1" 'BEGIN {
        printf "pwl source %d\nv1 in 0 pwl(", n
        for (k = 0; k < n; k++) { printf "%s%dn %d", (k % 8 == 0 && k ? "\n+ " : " "), k, k % 2 }
        printf ")\nr1 in out 1k\nc1 out 0 1p\n.save v(out)\n.tran 1n %dn\n.end\n", n - 1 }' > "$work/pwl$1.cir"
}

decks=(pwl10000 pwl100000)
pwl 10000
pwl 100000
declare -A best
for ((r = 0; r < repeats; r++)); do
    for deck in "${decks[@]}"; do
        (cd "$work" && /usr/bin/time -f "%e" -o "$deck.time" "$program" -t /n -o "$deck.out" -e "$deck.err" "$deck.cir")
        seconds=$(cat "$work/$deck.time")
        if [ -z "${best[$deck]:-}" ] || awk -v a="$seconds" -v b="${best[$deck]}" 'BEGIN { exit !(a < b) }'; then
            best[$deck]=$seconds
        fi
    done
done
awk -v a="${best[pwl10000]}" -v b="${best[pwl100000]}" 'BEGIN {
    printf "pwl 10k corners:  %.2f s, %.2f us per corner\n", a, a / 1e4 * 1e6
    printf "pwl 100k corners: %.2f s, %.2f us per corner (%.2f x the 10k deck'"'"'s)\n", b, b / 1e5 * 1e6, (b / 1e5) / (a / 1e4) }'
