#!/usr/bin/env bash
# Whole runs of the built program on generated large decks: seconds per card of a resistor-chain
# operating point (100k and 1M cards, batch listing included) and peak resident bytes per element
# of a 300k-section RC ladder transient. Runs alternate between the decks, and the best of the
# repeats is reported, since other work on the machine only ever adds time.
#   bench/large_decks.sh [program] [repeats]
set -euo pipefail
program=${1:-build/voltrax4}
repeats=${2:-3}
[ -x "$program" ] || { echo "large_decks: no program $program" >&2; exit 2; }
[ -x /usr/bin/time ] || { echo "large_decks: needs GNU time in /usr/bin/time" >&2; exit 2; }
program=$(cd "$(dirname "$program")" && pwd)/$(basename "$program")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# n resistors in a chain from a 1 V source, ending in one to ground; .op
chain() {
    awk -v n="$1" 'BEGIN {
        printf "resistor chain %d\nv1 n0 0 1\n", n
        for (k = 0; k < n; k++) printf "r%d n%d n%d 1k\n", k, k, k + 1
        printf "rl n%d 0 1k\n.op\n.end\n", n }' > "$work/chain$1.cir"
}
# n sections of 1 kohm and 1 pF driven by a pulse; 20 ns of transient, the last node saved
ladder() {
    awk -v n="$1" 'BEGIN {
        printf "rc ladder %d\nv1 in 0 pulse(0 1 0 1n 1n 1u 2u)\n", n
        prev = "in"
        for (k = 1; k <= n; k++) { printf "r%d %s n%d 1k\nc%d n%d 0 1p\n", k, prev, k, k, k; prev = "n" k }
        printf ".save v(n%d)\n.tran 1n 20n\n.end\n", n }' > "$work/ladder$1.cir"
}

chain 100000
chain 1000000
ladder 300000
declare -A best_time best_kb
for ((r = 0; r < repeats; r++)); do
    for deck in chain100000 chain1000000 ladder300000; do
        (cd "$work" && /usr/bin/time -f "%e %M" -o "$deck.time" "$program" -t /n -o "$deck.out" -e "$deck.err" "$deck.cir" 2> "$deck.stderr")
        read -r seconds kb < "$work/$deck.time"
        if [ -z "${best_time[$deck]:-}" ] || awk -v a="$seconds" -v b="${best_time[$deck]}" 'BEGIN { exit !(a < b) }'; then
            best_time[$deck]=$seconds
        fi
        if [ -z "${best_kb[$deck]:-}" ] || [ "$kb" -lt "${best_kb[$deck]}" ]; then
            best_kb[$deck]=$kb
        fi
    done
done
awk -v a="${best_time[chain100000]}" -v b="${best_time[chain1000000]}" 'BEGIN {
    printf "chain 100k .op: %.2f s, %.2f us per card\n", a, a / 100000 * 1e6
    printf "chain 1M .op:   %.2f s, %.2f us per card (%.2f x the 100k deck'"'"'s)\n", b, b / 1e6 * 1e6, (b / 1e6) / (a / 1e5) }'
awk -v t="${best_time[ladder300000]}" -v kb="${best_kb[ladder300000]}" 'BEGIN {
    printf "ladder 300k transient: %.2f s, peak %d KB, %.0f bytes per element\n", t, kb, kb * 1024 / 600001 }'
