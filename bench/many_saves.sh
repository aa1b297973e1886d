#!/usr/bin/env bash
# Whole runs of the built program on RC ladders of 3,000 and 30,000 sections with a .save card
# for every node and a rawfile: seconds per saved vector of each and their ratio. Runs alternate
# between the decks and the best of the repeats is reported.
#   bench/many_saves.sh [program] [repeats]
set -euo pipefail
program=${1:-build/voltrax4}
repeats=${2:-3}
[ -x "$program" ] || { echo "many_saves: no program $program" >&2; exit 2; }
[ -x /usr/bin/time ] || { echo "many_saves: needs GNU time in /usr/bin/time" >&2; exit 2; }
program=$(cd "$(dirname "$program")" && pwd)/$(basename "$program")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# n sections of 1 kohm and 1 pF driven by a pulse, one .save card per node; 20 ns of transient
saves() {
    awk -v n="$1" 'BEGIN {
        printf "rc ladder %d\nv1 in 0 pulse(0 1 0 1n 1n 20n 50n)\n", n
        prev = "in"
        for (k = 1; k <= n; k++) { printf "r%d %s n%d 1k\nc%d n%d 0 1p\n", k, prev, k, k, k; prev = "n" k }
        for (k = 1; k <= n; k++) printf ".save v(n%d)\n", k
        printf ".tran 1n 20n\n.end\n" }' > "$work/saves$1.cir"
}

decks=(saves3000 saves30000)
saves 3000
saves 30000
declare -A best
for ((r = 0; r < repeats; r++)); do
    for deck in "${decks[@]}"; do
        (cd "$work" && /usr/bin/time -f "%e" -o "$deck.time" "$program" -t /n -r "$deck.raw" -o "$deck.out" -e "$deck.err" "$deck.cir")
        seconds=$(cat "$work/$deck.time")
        if [ -z "${best[$deck]:-}" ] || awk -v a="$seconds" -v b="${best[$deck]}" 'BEGIN { exit !(a < b) }'; then
            best[$deck]=$seconds
        fi
    done
done
awk -v a="${best[saves3000]}" -v b="${best[saves30000]}" 'BEGIN {
    printf "3,000 saves:  %.2f s, %.2f us per saved vector\n", a, a / 3e3 * 1e6
    printf "30,000 saves: %.2f s, %.2f us per saved vector (%.2f x the 3,000 deck'"'"'s)\n", b, b / 3e4 * 1e6, (b / 3e4) / (a / 3e3) }'
