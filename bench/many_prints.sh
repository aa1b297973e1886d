#!/usr/bin/env bash
# Whole runs of the built program on RC ladders of 3,000 and 30,000 sections with .print cards
# naming every node: seconds per printed vector of each and their ratio. Runs alternate between
# the decks; the minimum and median of the repeats are reported.
#   bench/many_prints.sh [program] [repeats]
set -euo pipefail
program=${1:-build/voltrax4}
repeats=${2:-5}
[ -x "$program" ] || { echo "many_prints: no program $program" >&2; exit 2; }
[ -x /usr/bin/time ] || { echo "many_prints: needs GNU time in /usr/bin/time" >&2; exit 2; }
program=$(cd "$(dirname "$program")" && pwd)/$(basename "$program")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# n sections of 1 kohm and 1 pF driven by a pulse, every node on a .print card of eight; 5 ns
# of transient at a 1 ns print step
prints() {
    awk -v n="$1" 'BEGIN {
        printf "rc ladder %d\nv1 in 0 pulse(0 1 0 1n 1n 20n 50n)\n", n
        prev = "in"
        for (k = 1; k <= n; k++) { printf "r%d %s n%d 1k\nc%d n%d 0 1p\n", k, prev, k, k, k; prev = "n" k }
        for (k = 1; k <= n; k++) printf "%sv(n%d)%s", (k % 8 == 1 ? ".print tran " : " "), k, (k % 8 == 0 || k == n ? "\n" : "")
        printf ".tran 1n 5n\n.end\n" }' > "$work/prints$1.cir"
}

decks=(prints3000 prints30000)
prints 3000
prints 30000
declare -A times
for ((r = 0; r < repeats; r++)); do
    for deck in "${decks[@]}"; do
        (cd "$work" && /usr/bin/time -f "%e" -o "$deck.time" "$program" -t /n -o "$deck.out" -e "$deck.err" "$deck.cir")
        times[$deck]="${times[$deck]:-} $(cat "$work/$deck.time")"
    done
done
stats() { tr ' ' '\n' <<< "$1" | sed '/^$/d' | sort -g | awk '{ v[NR] = $1 } END { printf "%s %s", v[1], v[int((NR + 1) / 2)] }'; }
read -r a_min a_med <<< "$(stats "${times[prints3000]}")"
read -r b_min b_med <<< "$(stats "${times[prints30000]}")"
awk -v a="$a_min" -v b="$a_med" -v c="$b_min" -v d="$b_med" 'BEGIN {
    printf "3,000 printed:  min %.2f s, median %.2f s; %.2f us per printed vector (min)\n", a, b, a / 3e3 * 1e6
    printf "30,000 printed: min %.2f s, median %.2f s; %.2f us per printed vector (min)\n", c, d, c / 3e4 * 1e6
    printf "per printed vector at 30,000: %.2f x (min), %.2f x (median) that at 3,000\n", (c / 3e4) / (a / 3e3), (d / 3e4) / (b / 3e3) }'
