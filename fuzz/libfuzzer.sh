#!/bin/sh
# libfuzzer.sh <target> <seconds> <corpus> <run dir>
# One bounded coverage-guided run of a libFuzzer target from its corpus in the
# tree.  New inputs go to <run dir>/new (the tree's corpus is only read); a
# finding leaves <run dir>/crash-* (or leak-, timeout-, oom-) and fails.
set -eu
target=$1 seconds=$2 corpus=$3 run=$4
mkdir -p "$run/new"
exec "$target" -max_total_time="$seconds" -timeout=10 -max_len=4096 -print_final_stats=1 \
  -artifact_prefix="$run/" "$run/new" "$corpus"
