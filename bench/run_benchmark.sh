#!/usr/bin/env bash
# Times whole runs of the program on large generated systems, in each design
# mode, against the time of writing the same output bytes with cat.
#
# Usage: bench/run_benchmark.sh [SIZE...]     (default sizes: 20000 40000)
# Environment:
#   BENCH_BUILD_DIR  build folder of the release program (default: build-bench)
#   BENCH_WORK_DIR   where systems and outputs go (default: $BENCH_BUILD_DIR/bench-work)
#   BENCH_REPEAT     runs per measurement; the fastest counts (default: 3); each
#                    run is followed by the cat of its outputs, and the ratio
#                    of each such pair is shown too (median, lowest, highest)
#   BENCH_MODES      design modes to run (default: "1 2 3")
#   BENCH_PROGRAM    a program to time instead of building one (to compare builds)
#   BENCH_MEMORY_LINES  lines of the memory case, a system file of about 150 MB
#                       designed at fixed speed (default: 1850000; 0 skips it)
#   BENCH_COMPACT_LINES lines of a second memory case of compact records (20
#                       bytes each, no descriptions), e.g. 3000000: a file of
#                       60 MB whose report takes 2.9 GB (default: 0, skipped)
# Needs python3 and /usr/bin/time (Debian package "time"); with strace
# installed it also counts the write system calls of one more run per mode.
set -euo pipefail

source_dir=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build_dir=${BENCH_BUILD_DIR:-$source_dir/build-bench}
work_dir=${BENCH_WORK_DIR:-$build_dir/bench-work}
repeat=${BENCH_REPEAT:-3}
modes=${BENCH_MODES:-"1 2 3"}
if [ $# -gt 0 ]; then sizes=("$@"); else sizes=(20000 40000); fi

if [ ! -x /usr/bin/time ]; then
    echo "run_benchmark: /usr/bin/time is missing (apt-get install time)" >&2
    exit 1
fi

mkdir -p "$build_dir"
if [ -n "${BENCH_PROGRAM:-}" ]; then
    program=$(realpath "$BENCH_PROGRAM")
else
    echo "Building the release program in $build_dir ..."
    cmake -S "$source_dir" -B "$build_dir" -DCMAKE_BUILD_TYPE=Release \
        -DSTORMSEWER_BUILD_TESTS=OFF > "$build_dir/configure.log" 2>&1 ||
        { cat "$build_dir/configure.log" >&2; exit 1; }
    cmake --build "$build_dir" --target stormsewer -j "$(nproc)" > "$build_dir/build.log" 2>&1 ||
        { cat "$build_dir/build.log" >&2; exit 1; }
    program=$build_dir/stormsewer
fi
echo "Timing $program"

now_ns() { date +%s%N; }

# Seconds between two nanosecond stamps, with millisecond-level digits.
seconds() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.4f", (b - a) / 1e9 }'; }

# The smaller of two decimal numbers.
smaller() { awk -v a="$1" -v b="$2" 'BEGIN { print (a < b ? a : b) }'; }

ratio() { awk -v a="$1" -v b="$2" 'BEGIN { if (b > 0) printf "%.2f", a / b; else print "-" }'; }

# One run of the program in a folder of its own; sets run_seconds (wall
# clock), run_cpu (user + system seconds) and run_rss_kb. The folder keeps the
# outputs: run.stdout, the report and the copy.
run_once() {
    local folder=$1 answers=$2
    rm -rf "$folder"
    mkdir -p "$folder"
    cp "$system_dir/input_system.dat" "$source_dir/data/circular_duct.dat" "$folder/"
    local start end status=0
    start=$(now_ns)
    (cd "$folder" && /usr/bin/time -v -o "$folder/../time.txt" "$program" \
        < "$answers" > run.stdout 2> run.stderr) || status=$?
    end=$(now_ns)
    if [ "$status" -ne 0 ]; then
        echo "run_benchmark: the program ended with status $status in $folder" >&2
        cat "$folder/run.stderr" >&2
        exit 1
    fi
    run_seconds=$(seconds "$start" "$end")
    run_rss_kb=$(awk -F': ' '/Maximum resident set size/ { print $2 }' "$folder/../time.txt")
    run_cpu=$(awk -F': ' '/User time/ { user = $2 } /System time/ { kernel = $2 }
        END { printf "%.2f", user + kernel }' "$folder/../time.txt")
}

# One more run, under strace, untimed: sets run_writes to the number of write
# system calls of the program (every process and thread), "-" without strace.
count_writes() {
    local folder=$1 answers=$2
    run_writes="-"
    command -v strace > /dev/null || return 0
    rm -rf "$folder"
    mkdir -p "$folder"
    cp "$system_dir/input_system.dat" "$source_dir/data/circular_duct.dat" "$folder/"
    (cd "$folder" && strace -c -f -e trace=write,writev,pwrite64 -o "$folder/../strace.txt" \
        "$program" < "$answers" > run.stdout 2> run.stderr) || true
    run_writes=$(awk '$NF == "write" || $NF == "writev" || $NF == "pwrite64" { calls += $4 }
        END { print calls + 0 }' "$folder/../strace.txt")
}

# Writes the same bytes as the run did, each output into a new file with cat;
# sets cat_seconds.
cat_once() {
    local folder=$1 copies=$2
    rm -rf "$copies"
    mkdir -p "$copies"
    local start end name
    start=$(now_ns)
    for name in "${outputs[@]}"; do
        cat "$folder/$name" > "$copies/$name"
    done
    end=$(now_ns)
    cat_seconds=$(seconds "$start" "$end")
}

declare -A run_best cpu_best rss_best cat_best bytes_of writes_of paired_of

# The median, lowest and highest of whitespace-separated numbers.
spread() {
    tr ' ' '\n' <<< "$1" | grep -v '^$' | sort -g | awk '
        { value[NR] = $1 }
        END {
            middle = (NR % 2 == 1) ? value[(NR + 1) / 2] : (value[NR / 2] + value[NR / 2 + 1]) / 2
            printf "%.2f (lowest %.2f, highest %.2f)", middle, value[1], value[NR] }'
}

for size in "${sizes[@]}"; do
    system_dir=$work_dir/system_$size
    python3 "$source_dir/bench/generate_system.py" "$size" "$system_dir" $modes
    for mode in $modes; do
        folder=$work_dir/run_${size}_mode$mode
        best_run="" best_cpu="" best_cat="" best_rss=0 paired=""
        for ((attempt = 1; attempt <= repeat; attempt++)); do
            run_once "$folder" "$system_dir/answers_$mode"
            # The program's outputs: its console and every file it wrote.
            outputs=(run.stdout)
            for name in "$folder"/line_from_*.txt "$folder"/input_system_from_*.dat; do
                outputs+=("$(basename "$name")")
            done
            cat_once "$folder" "$work_dir/copies"
            # The run and its cat, one right after the other, meet the machine
            # in much the same state: their ratio, attempt by attempt.
            paired="$paired $(ratio "$run_seconds" "$cat_seconds")"
            best_run=$([ -z "$best_run" ] && echo "$run_seconds" || smaller "$best_run" "$run_seconds")
            best_cpu=$([ -z "$best_cpu" ] && echo "$run_cpu" || smaller "$best_cpu" "$run_cpu")
            best_cat=$([ -z "$best_cat" ] && echo "$cat_seconds" || smaller "$best_cat" "$cat_seconds")
            [ "$run_rss_kb" -gt "$best_rss" ] && best_rss=$run_rss_kb
        done
        count_writes "$work_dir/strace_run" "$system_dir/answers_$mode"
        writes_of[$size,$mode]=$run_writes
        headings=$(grep -c "  Line from " "$folder"/line_from_*.txt || true)
        if [ "$headings" -ne "$size" ]; then
            echo "run_benchmark: the report of $folder holds $headings lines, not $size" >&2
            exit 1
        fi
        run_best[$size,$mode]=$best_run
        cpu_best[$size,$mode]=$best_cpu
        cat_best[$size,$mode]=$best_cat
        rss_best[$size,$mode]=$best_rss
        paired_of[$size,$mode]=$(spread "$paired")
        bytes=0
        for name in "${outputs[@]}"; do bytes=$((bytes + $(stat -c %s "$folder/$name"))); done
        bytes_of[$size,$mode]=$bytes
        (cd "$folder" && sha256sum "${outputs[@]}") > "$work_dir/checksums_${size}_mode$mode"
    done
done

first=${sizes[0]}
last=${sizes[${#sizes[@]}-1]}
echo
echo "Machine: $(nproc) cores, $(uname -sr), load average $(cut -d' ' -f1-3 /proc/loadavg);"
echo "$repeat runs per figure, the fastest counts; times are wall clock unless marked CPU."
echo "Outputs of each run: standard output, the report and the copy of the input file."
for mode in $modes; do
    case $mode in
        1) name="speed v" ;;
        2) name="shear stress TAU" ;;
        3) name="slope i" ;;
        *) name="mode $mode" ;;
    esac
    echo
    echo "Mode $mode ($name):"
    for size in "${sizes[@]}"; do
        run=${run_best[$size,$mode]}
        cat=${cat_best[$size,$mode]}
        per_thousand=$(awk -v t="$run" -v n="$size" 'BEGIN { printf "%.4f", t * 1000 / n }')
        megabytes=$(awk -v b="${bytes_of[$size,$mode]}" 'BEGIN { printf "%.1f", b / 1e6 }')
        rss_mb=$(awk -v k="${rss_best[$size,$mode]}" 'BEGIN { printf "%.1f", k / 1024 }')
        printf "  %6d lines: run %.4f s (%s s per 1,000 lines; CPU %s s), output %s MB,\n" \
            "$size" "$run" "$per_thousand" "${cpu_best[$size,$mode]}" "$megabytes"
        printf "                cat of the outputs %.4f s, run / cat %s, peak RSS %s MB\n" \
            "$cat" "$(ratio "$run" "$cat")" "$rss_mb"
        printf "                run / cat of each attempt: median %s\n" "${paired_of[$size,$mode]}"
        writes=${writes_of[$size,$mode]}
        if [ "$writes" != "-" ]; then
            printf "                write system calls %s (%s per 1,000 lines)\n" "$writes" \
                "$(awk -v w="$writes" -v n="$size" 'BEGIN { printf "%.1f", w * 1000 / n }')"
        fi
    done
    if [ "$first" != "$last" ]; then
        echo "  time $last / time $first lines: $(ratio "${run_best[$last,$mode]}" "${run_best[$first,$mode]}")" \
            "(CPU: $(ratio "${cpu_best[$last,$mode]}" "${cpu_best[$first,$mode]}"))"
    fi
done

# One memory case: designs LINES lines of a system made with the options
# given to generate_system.py, and tells its peak against the bound.
memory_case() {
    local lines=$1 name=$2
    shift 2
    local system_dir=$work_dir/system_$name folder=$work_dir/run_$name
    python3 "$source_dir/bench/generate_system.py" "$@" "$lines" "$system_dir" 1
    run_once "$folder" "$system_dir/answers_1"
    if ! cmp -s "$system_dir/input_system.dat" "$folder"/input_system_from_*.dat; then
        echo "run_benchmark: the copy of the memory case differs from its input" >&2
        exit 1
    fi
    local file_bytes
    file_bytes=$(stat -c %s "$system_dir/input_system.dat")
    echo
    awk -v n="$lines" -v b="$file_bytes" -v k="$run_rss_kb" -v t="$run_seconds" -v c="$name" 'BEGIN {
        file_mb = b / 1048576; rss_mb = k / 1024; bound_mb = 2 * file_mb + 16
        printf "Memory (%s): %d lines, system file %.1f MB: peak RSS %.1f MB (bound %.1f MB, %s), run %.1f s\n",
            c, n, file_mb, rss_mb, bound_mb, rss_mb <= bound_mb ? "within" : "ABOVE", t }'
}

# Memory: the peak resident memory of a whole run on a large system file,
# against its bound of twice the file's size plus 16 MB.
memory_lines=${BENCH_MEMORY_LINES:-1850000}
if [ "$memory_lines" -gt 0 ]; then memory_case "$memory_lines" memory; fi
compact_lines=${BENCH_COMPACT_LINES:-0}
if [ "$compact_lines" -gt 0 ]; then memory_case "$compact_lines" compact --compact; fi
echo
echo "Checksums of the outputs: $work_dir/checksums_*"
