#!/usr/bin/env bash
# Whole runs of the built program on the 10k-section RC ladder (200 ns transient, every node
# kept): with an ASCII rawfile (-r), against the same run keeping only its last node, whose
# output costs nothing, and against the run keeping every node in memory. Runs alternate; the
# minimum and median of the repeats and the ratios of minimum and median are reported. The
# rawfile run is timed twice: overwriting the last run's file (a program that cuts the old file
# down at the open waits there for its pages still being written out) and writing a file that is
# not there yet. The runs
# take place in a new folder made in `place` (the system's temporary folder by default; give the
# folder a user would run in, such as ".", to time that file system).
#   bench/rawfile_ladder.sh [program] [repeats] [place]
set -euo pipefail
program=${1:-build/voltrax4}
repeats=${2:-9}
[ -x "$program" ] || { echo "rawfile_ladder: no program $program" >&2; exit 2; }
place=${3:-${TMPDIR:-/tmp}}
program=$(cd "$(dirname "$program")" && pwd)/$(basename "$program")
work=$(mktemp -d "$place/rawladder.XXXXXX")
trap 'rm -rf "$work"' EXIT

# n sections of 1 kohm and 1 pF driven by a 1 V pulse (1 ns edges, 20 ns wide, every 50 ns)
ladder() {
    awk -v n="$1" -v save="$2" 'BEGIN {
        printf "rc ladder %d\nv1 in 0 pulse(0 1 0 1n 1n 20n 50n)\n", n
        prev = "in"
        for (k = 1; k <= n; k++) { printf "r%d %s n%d 1k\nc%d n%d 0 1p\n", k, prev, k, k, k; prev = "n" k }
        if (save) printf ".save v(n%d)\n", n
        printf ".tran 1n 200n\n.end\n" }'
}
ladder 10000 0 > "$work/all.cir"
ladder 10000 1 > "$work/one.cir"

declare -A times
run() {  # name, then the program's arguments
    local name=$1
    shift
    # the shell's clock to the microsecond: GNU time's hundredths are a tenth of the difference
    local start=$EPOCHREALTIME
    (cd "$work" && "$program" -t /n "$@" -o "$name.out" -e "$name.err")
    local end=$EPOCHREALTIME
    times[$name]="${times[$name]:-} $(awk -v a="$start" -v b="$end" 'BEGIN { printf "%.4f", b - a }')"
}
for ((r = 0; r < repeats; r++)); do
    run raw -r all.raw all.cir
    rm -f "$work/new.raw"
    run new -r new.raw all.cir
    run one one.cir
    run memory all.cir
done
stats() { tr ' ' '\n' <<< "$1" | sed '/^$/d' | sort -g | awk '{ v[NR] = $1 } END { printf "%s %s", v[1], v[int((NR + 1) / 2)] }'; }
read -r raw_min raw_med <<< "$(stats "${times[raw]}")"
read -r new_min new_med <<< "$(stats "${times[new]}")"
read -r one_min one_med <<< "$(stats "${times[one]}")"
read -r mem_min mem_med <<< "$(stats "${times[memory]}")"
awk -v a="$raw_min" -v b="$raw_med" -v c="$one_min" -v d="$one_med" -v e="$mem_min" -v f="$mem_med" 'BEGIN {
    printf "every node to an ASCII rawfile: min %.3f s, median %.3f s, overwriting the last run\n", a, b
    printf "last node only, no rawfile:     min %.3f s, median %.3f s; rawfile run %.2f x (min), %.2f x (median)\n", c, d, a / c, b / d
    printf "every node in memory:           min %.3f s, median %.3f s; rawfile run %.2f x (min), %.2f x (median)\n", e, f, a / e, b / f }'
awk -v a="$new_min" -v b="$new_med" -v c="$one_min" -v d="$one_med" 'BEGIN {
    printf "every node to a new rawfile:    min %.3f s, median %.3f s; %.2f x (min), %.2f x (median) the last node run\n", a, b, a / c, b / d }'
