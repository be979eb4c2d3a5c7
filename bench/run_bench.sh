#!/usr/bin/env bash
# Builds the release binary, generates a data set once into a temporary
# directory and times novrak against wc -l, cat and a read() loop over the
# same files (see bench/measure.py), with all CPUs and then held to CPU 0
# (taskset -c 0). Each of the two measurements ends with a one-line summary.
#
# Usage: bench/run_bench.sh [--scale N] [--runs N] [--seed N] [--lists N]
#                           [--lines N] [--column-one] [--data DIR] [--keep]
#                           [--no-build]
#   --scale N   multiplies the lines of each BBS list (10: the ten-times set)
#   --column-one  every BBS list at start column 1
#   --runs N    timed runs of each command, alternating (at least 5; default 7)
#   --data DIR  use (or create) the data set in DIR and keep it
#   --keep      keep the generated temporary directory
#   --no-build  use the binary already in build-release/
set -euo pipefail

source_dir=$(cd "$(dirname "$0")/.." && pwd)
build_dir="$source_dir/build-release"
scale=1
runs=7
seed=1993
lists=20
lines=100000
data_dir=""
keep=0
build=1
column_one=()

while (($#)); do
  case "$1" in
    --scale) scale=$2; shift 2 ;;
    --runs) runs=$2; shift 2 ;;
    --seed) seed=$2; shift 2 ;;
    --lists) lists=$2; shift 2 ;;
    --lines) lines=$2; shift 2 ;;
    --column-one) column_one=(--column-one); shift ;;
    --data) data_dir=$2; keep=1; shift 2 ;;
    --keep) keep=1; shift ;;
    --no-build) build=0; shift ;;
    -h|--help) sed -n '2,14p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
    *) echo "run_bench.sh: unknown option $1" >&2; exit 2 ;;
  esac
done

if ((build)); then
  echo "building the release binary in $build_dir"
  cmake -S "$source_dir" -B "$build_dir" -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF >/dev/null
  cmake --build "$build_dir" -j --target novrak >/dev/null
fi
novrak="$build_dir/novrak"
read_loop="$build_dir/read_loop"
if ((build)) || [[ ! -x "$read_loop" ]]; then
  mkdir -p "$build_dir"
  "${CXX:-c++}" -O2 -o "$read_loop" "$source_dir/bench/read_loop.cc"
fi
[[ -x "$novrak" ]] || { echo "run_bench.sh: no binary at $novrak" >&2; exit 1; }

if [[ -z "$data_dir" ]]; then
  data_dir=$(mktemp -d "${TMPDIR:-/tmp}/novrak-bench.XXXXXX")
  if ((!keep)); then
    trap 'rm -rf "$data_dir"' EXIT
  fi
fi
if [[ ! -f "$data_dir/NOVRAK.CFG" ]]; then
  echo "generating the data set in $data_dir"
  python3 "$source_dir/bench/generate_lists.py" "$data_dir" --seed "$seed" --lists "$lists" \
    --lines "$lines" --scale "$scale" "${column_one[@]}"
fi

echo "machine: $(nproc) cores, $(uname -sr), $(git -C "$source_dir" rev-parse --short HEAD)"
# Every figure twice: with all CPUs, and held to one CPU.
python3 "$source_dir/bench/measure.py" --novrak "$novrak" --data "$data_dir" --runs "$runs" \
  --read-loop "$read_loop" --label "scale=$scale cpus=all"
python3 "$source_dir/bench/measure.py" --novrak "$novrak" --data "$data_dir" --runs "$runs" \
  --read-loop "$read_loop" --cpus 0 --label "scale=$scale cpus=0"
