#!/usr/bin/env bash
# Builds the libFuzzer targets with clang and the address and undefined-
# behaviour sanitizers (in build-fuzz/), then runs every target for the given
# number of seconds (default 30), all at once, each on a scratch copy of its
# seed corpus in fuzz/corpus/<target>/ (the seeds are only read), with the
# dictionary fuzz/<target>.dict where there is one. Prints each
# target's final statistics; any finding (crash, failed property, leak,
# timeout) fails the script, and its reproducer is kept in build-fuzz/findings/.
#
# Needs a clang with the libFuzzer runtime; without one the script says so
# and exits 0, or 1 when CI=true.
set -uo pipefail
cd "$(dirname "$0")/.."

seconds="${1:-30}"
repo="$(pwd)"
build=build-fuzz
targets=(entry_recognition configuration line_reading name_resolution whole_run name_index archive_reading)

# The first compiler that builds and links a fuzz target with the sanitizers.
probe_dir="$(mktemp -d)"
trap 'rm -rf "$probe_dir"' EXIT
cat >"$probe_dir/probe.cc" <<'EOF'
#include <cstddef>
#include <cstdint>
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t*, std::size_t) { return 0; }
EOF
cxx=""
for candidate in clang++-16 clang++-15 clang++; do
  if command -v "$candidate" >/dev/null &&
    "$candidate" -std=c++20 -fsanitize=fuzzer,address,undefined "$probe_dir/probe.cc" \
      -o "$probe_dir/probe" 2>/dev/null; then
    cxx="$candidate"
    break
  fi
done
if [ -z "$cxx" ]; then
  echo "fuzzing skipped: no clang with libFuzzer" \
    "(Debian: apt-get install clang libclang-rt-dev)"
  [ "${CI:-}" = "true" ] && exit 1
  exit 0
fi
cc="${cxx/clang++/clang}"

echo "fuzz build with $cxx"
if ! { CC="$cc" CXX="$cxx" cmake -S . -B "$build" -DNOVRAK_FUZZ=ON -DBUILD_TESTING=OFF \
  -DNOVRAK_SANITIZE=ON && cmake --build "$build" --target fuzzers -j "$(nproc)"; } \
  >"$probe_dir/build.log" 2>&1; then
  tail -n 40 "$probe_dir/build.log"
  echo "fuzz build failed"
  exit 1
fi

findings="$build/findings"
mkdir -p "$findings"
work_root="$(mktemp -d)"
trap 'rm -rf "$probe_dir" "$work_root"' EXIT
pids=()
for target in "${targets[@]}"; do
  work="$work_root/$target"
  mkdir -p "$work/corpus" "$work/artifacts"
  cp fuzz/corpus/"$target"/* "$work/corpus/"
  dict=()
  [ -f "fuzz/$target.dict" ] && dict=(-dict="$repo/fuzz/$target.dict")
  (
    cd "$work" &&
      "$repo/$build/fuzz/${target}_fuzzer" -max_total_time="$seconds" -timeout=10 "${dict[@]}" \
        -print_final_stats=1 -artifact_prefix=artifacts/ corpus >log 2>&1
  ) &
  pids+=($!)
done

status=0
for i in "${!targets[@]}"; do
  target="${targets[$i]}"
  work="$work_root/$target"
  if wait "${pids[$i]}"; then
    echo "$target: $(grep -E '^stat::(number_of_executed_units|average_exec_per_sec|new_units_added|peak_rss_mb)' \
      "$work/log" | sed 's/^stat:://; s/: */=/' | tr '\n' ' ')"
  else
    status=1
    echo "$target: FINDING"
    grep -E 'ERROR|SUMMARY|Test unit written' "$work/log" | head -n 5
    # The frames in the project's own code, innermost first.
    grep -E '^ *#[0-9]+ .* in .*/(src|fuzz)/' "$work/log" | head -n 8
    cp "$work"/artifacts/* "$findings/" 2>/dev/null && echo "reproducer kept in $findings/"
  fi
done
exit "$status"
