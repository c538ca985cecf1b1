#!/bin/sh
# Times tollivant-cli over large made-up registers, each command under /usr/bin/time -v for its
# wall-clock time and peak memory (maximum resident set size):
#   demo    1,000,000 sheets with the default six types (the goal: under 60 s)
#   report  the simple register layout (PRNQSHT, "All Records") over every sheet of a register
#           of 100,000 and of 1,000,000 sheets, all of one type, to a PDF file
#   list    every sheet of the 1,000,000-sheet register as tab-separated values
# With hyperfine installed, the list is also timed by it (RUNS runs, default 3).
#
# usage: bench/cli_figures.sh BIN_FOLDER [WORK_FOLDER]
#   BIN_FOLDER   the build's bin folder holding tollivant-cli
#   WORK_FOLDER  where the projects, the per-user folders and the outputs go (default: a new
#                temporary folder, removed afterwards); about 2 GB of disc
# Needs /usr/bin/time (Debian package "time").
set -eu

bin=${1:?usage: $0 BIN_FOLDER [WORK_FOLDER]}
cli=$bin/tollivant-cli
runs=${RUNS:-3}
if [ $# -ge 2 ]; then
    work=$2
    mkdir -p "$work"
    keep=1
else
    work=$(mktemp -d)
    keep=0
fi
for tool in "$cli" /usr/bin/time; do
    [ -x "$tool" ] || { echo "missing: $tool" >&2; exit 1; }
done
cleanup() { [ "$keep" -eq 1 ] || rm -rf "$work"; }
trap cleanup EXIT

# Folders of their own: nothing of the user's is read or changed.
export TOLLIVANT_HOME="$work/home" HOME="$work" XDG_CONFIG_HOME="$work/config" \
    XDG_DATA_HOME="$work/data" XDG_CACHE_HOME="$work/cache" TMPDIR="$work/tmp" \
    XDG_RUNTIME_DIR="$work/runtime"
mkdir -p "$TOLLIVANT_HOME" "$XDG_CONFIG_HOME" "$XDG_DATA_HOME" "$XDG_CACHE_HOME" "$TMPDIR" \
    "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"

# measure NAME COMMAND...: runs the command with its output to $work/NAME.out and prints
# "NAME: S s, peak M MB".
measure() {
    name=$1
    shift
    /usr/bin/time -v -o "$work/$name.time" "$@" >"$work/$name.out" 2>"$work/$name.err" || {
        echo "$name failed:" >&2
        cat "$work/$name.err" >&2
        exit 1
    }
    awk -v name="$name" '
        /Elapsed \(wall clock\)/ { n = split($NF, t, ":"); s = 0
                                   for (i = 1; i <= n; i++) s = s * 60 + t[i] }
        /Maximum resident set size/ { kb = $NF }
        END { printf "%-28s %8.1f s   peak %6.0f MB\n", name ":", s, kb / 1024 }
    ' "$work/$name.time"
}

# A register as big as asked, unless the work folder holds it from an earlier run.
register() {
    folder=$1
    shift
    [ -f "$work/$folder/Tollivant.DBC" ] && return 0
    rm -rf "${work:?}/$folder"
    "$cli" demo --project "$work/$folder" --until 2026-06-30 --description "$folder" "$@" \
        >/dev/null
}

rm -rf "${work:?}/demo-1m" "$XDG_DATA_HOME/Tollivant"
measure "demo 1,000,000 sheets" "$cli" demo --project "$work/demo-1m" --sheets 1000000 \
    --until 2026-06-30
echo "  ($(du -m "$work/demo-1m/Tollivant.DBC" | cut -f1) MB database)"
rm -rf "${work:?}/demo-1m"

register one-type-100k --sheets 100000 --types 1
register one-type-1m --sheets 1000000 --types 1
for size in 100k 1m; do
    measure "report PRNQSHT $size" "$cli" report --project "$work/one-type-$size" \
        --layout PRNQSHT --as-at 2026-06-30 --pdf "$work/register-$size.pdf"
    echo "  ($(awk '{print $(NF - 1)}' "$work/report PRNQSHT $size.out") pages," \
        "$(du -m "$work/register-$size.pdf" | cut -f1) MB PDF)"
done
measure "list 1,000,000 sheets" "$cli" list --project "$work/one-type-1m" --as-at 2026-06-30
echo "  ($(($(wc -l <"$work/list 1,000,000 sheets.out") - 1)) sheets listed)"
if command -v hyperfine >/dev/null 2>&1; then
    hyperfine --runs "$runs" --output=null \
        "'$cli' list --project '$work/one-type-1m' --as-at 2026-06-30"
fi
