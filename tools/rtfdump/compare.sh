#!/bin/sh
# Compares what two builds of rtfdump print (text, --html, --stats without its timings) for
# every file given, or every .rtf file under the folders given. A change to the reader that
# should change no output is shown byte for byte this way:
#
#   tools/rtfdump/compare.sh OLD/rtfdump NEW/rtfdump build/resources/book tests/data/rtf ...
#
# A run that takes longer than $COMPARE_TIMEOUT seconds (20 unless set) counts as "timeout",
# which must then happen on both sides. Prints one line per difference and a summary; exits 1
# when any output differs.
set -u
old=$1 new=$2
shift 2
limit=${COMPARE_TIMEOUT:-20}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

run() { # binary mode file -> output, timings removed
    if [ "$2" = text ]; then
        timeout "$limit" "$1" "$3" >"$work/out" 2>/dev/null
    else
        timeout "$limit" "$1" "$2" "$3" >"$work/out" 2>/dev/null
    fi
    status=$?
    [ $status -eq 124 ] && echo timeout >"$work/out"
    grep -Ev '^[a-z_]*(_ms|_mb_per_s)	' "$work/out"
    echo "exit $status"
}

files=0 same=0 differ=0 timeouts=0
for arg in "$@"; do
    if [ -d "$arg" ]; then find "$arg" -type f -iname '*.rtf'; else echo "$arg"; fi
done | sort >"$work/list"
while IFS= read -r file; do
    files=$((files + 1))
    for mode in text --html --stats; do
        run "$old" "$mode" "$file" >"$work/a"
        run "$new" "$mode" "$file" >"$work/b"
        grep -q '^timeout$' "$work/a" && timeouts=$((timeouts + 1))
        if cmp -s "$work/a" "$work/b"; then
            same=$((same + 1))
        else
            differ=$((differ + 1))
            echo "differs: $mode $file"
        fi
    done
done <"$work/list"
echo "$files files, $((same + differ)) outputs: $same identical, $differ different ($timeouts timed out on the old side)"
[ $differ -eq 0 ]
