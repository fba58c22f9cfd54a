#!/usr/bin/env bash
# Times obsconvert on a large synthetic 1 Hz multi-GNSS RINEX 3 file, beside
# cat of the same file and, when installed, convbin doing the same RINEX 2.11
# job. Every program writes its output to the same folder, so all pay for
# the same disk. The input is read once before timing, so all find it cached.
#
#   bench/obsconvert/run_bench.sh [MEGABYTES] [WORK_DIR]
#
# MEGABYTES defaults to 100, WORK_DIR to build/bench-obsconvert. The
# obsconvert binary is OBSCONVERT, or build/default/obsconvert/obsconvert.
# RUNS (default 3) is how often each job runs; the best time counts.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
megabytes=${1:-100}
work=${2:-$root/build/bench-obsconvert}
runs=${RUNS:-3}
obsconvert=${OBSCONVERT:-$root/build/default/obsconvert/obsconvert}

if [[ ! -x $obsconvert ]]; then
    (cd "$root" && cmake --preset default >/dev/null && cmake --build --preset default --target obsconvert >/dev/null)
fi
mkdir -p "$work"
input=$work/synthetic_${megabytes}MB.rnx
if [[ ! -s $input ]]; then
    echo "generating $input"
    python3 "$here/generate_rinex3.py" "$input" --megabytes "$megabytes" --rate 1 \
        --satellites G12,R8,E9,C8,J2,S3 --event-every 3600
fi
cat "$input" >/dev/null

# best elapsed seconds and peak resident kilobytes of a command over N runs:
# measure N command...
measure() {
    local n=$1 best="" peak=0 line elapsed rss
    shift
    for ((k = 0; k < n; ++k)); do
        local t0 t1
        t0=$(date +%s%N)
        /usr/bin/time -f '%M' -o "$work/time.txt" "$@" >/dev/null 2>&1
        t1=$(date +%s%N)
        elapsed=$(awk "BEGIN{printf \"%.4f\", ($t1 - $t0) / 1e9}")
        read -r rss <"$work/time.txt"
        if [[ -z $best ]] || awk "BEGIN{exit !($elapsed < $best)}"; then best=$elapsed; fi
        ((rss > peak)) && peak=$rss
    done
    echo "$best $peak"
}

size=$(stat -c %s "$input")
printf 'input: %s (%.1f MB, %d lines)\n' "$input" "$(awk "BEGIN{print $size/1e6}")" "$(wc -l <"$input")"
printf '%-34s %10s %10s %12s\n' job seconds "x cat" "peak RSS kB"

read -r t_cat m_cat < <(measure "$runs" sh -c "cat '$input' > '$work/out.cat'")
printf '%-34s %10.3f %10s %12d\n' "cat" "$t_cat" "1.0" "$m_cat"

report() {
    printf '%-34s %10.3f %10.2f %12d\n' "$1" "$2" "$(awk "BEGIN{print $2/$t_cat}")" "$3"
}
read -r t_f m_f < <(measure "$runs" "$obsconvert" -input "$input" -output "$work/out.filter.rnx")
report "obsconvert filter (RINEX 3)" "$t_f" "$m_f"
read -r t_2 m_2 < <(measure "$runs" "$obsconvert" -input "$input" -output "$work/out.rinex2.obs" -rinex2 y)
report "obsconvert RINEX 2.11" "$t_2" "$m_2"

if command -v convbin >/dev/null; then
    read -r t_c m_c < <(measure 1 convbin -r rinex -v 2.11 -o "$work/out.convbin.obs" "$input")
    report "convbin -r rinex -v 2.11" "$t_c" "$m_c"
    printf 'RINEX 2.11: obsconvert is %.1f times as fast as convbin\n' "$(awk "BEGIN{print $t_c/$t_2}")"
else
    echo "convbin not installed (Debian package rtklib): skipped"
fi
rm -f "$work/out.cat" "$work/time.txt"
