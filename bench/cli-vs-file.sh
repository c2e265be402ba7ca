#!/usr/bin/env bash
# Times fid against file(1) over the same tree, side by side in one run:
#   fid -r -j 1 DIR        versus   find DIR -type f -print0 | xargs -0 file
# then fid -r -j N for N = 2, 4, ... up to the cores available.
#
# usage: bench/cli-vs-file.sh [DIR]
#   DIR   tree to run over; without it a tree of 20,000 small files of mixed
#         formats is generated in a temporary folder (and removed after).
# env:   FID   the fid binary (default: a Release build in build-bench/)
#        RUNS  timed runs of each command, the best is kept (default 3)
#        PASSES  times the tree is named for the thread comparison, so that
#                start-up and the last stragglers weigh little (default 5)
set -euo pipefail
cd "$(dirname "$0")/.."

runs=${RUNS:-3}
passes=${PASSES:-5}
files_wanted=20000

if ! command -v file >/dev/null; then
  echo "file(1) is needed: apt-get install -y file" >&2
  exit 2
fi

fid=${FID:-}
if [ -z "$fid" ]; then
  cmake -S . -B build-bench -DCMAKE_BUILD_TYPE=Release -DFI_BUILD_TESTS=OFF >/dev/null
  cmake --build build-bench -j"$(nproc)" --target fid >/dev/null
  fid=build-bench/fid
fi

# A tree of small files: GIF, PNG, PDF, JPEG, ZIP, plain text, HTML and noise,
# 200 to a folder.
make_tree() {
  local root=$1 i d kind
  for ((d = 0; d < files_wanted / 200; d++)); do
    mkdir -p "$root/d$d"
  done
  local gif png pdf
  for ((i = 0; i < files_wanted; i++)); do
    d=$((i / 200)); kind=$((i % 8))
    case $kind in
      0) printf 'GIF89a\001\000\001\000\200\000\000\377\377\377\000\000\000!\371\004\001\000\000\000\000,\000\000\000\000\001\000\001\000\000\002\002D\001\000;' ;;
      1) printf '\211PNG\r\n\032\n\000\000\000\rIHDR\000\000\000\001\000\000\000\001\010\006\000\000\000' ;;
      2) printf '%%PDF-1.4\n%%\342\343\317\323\n1 0 obj\n<< /Type /Catalog >>\nendobj\ntrailer\n<<>>\n%%%%EOF\n' ;;
      3) printf '\377\330\377\340\000\020JFIF\000\001\001\000\000\001\000\001\000\000\377\331' ;;
      4) printf 'PK\003\004\024\000\000\000\000\000\000\000\000\000\000\000\000\000\000\000\000\000\000\000\000\000\001\000\000\000a' ;;
      5) printf 'File number %d.\nSome plain text, as a note or a README would have it.\n' "$i" ;;
      6) printf '<!DOCTYPE html>\n<html><head><title>%d</title></head><body>x</body></html>\n' "$i" ;;
      7) head -c 256 /dev/urandom ;;
    esac >"$root/d$d/f$i"
  done
}

dir=${1:-}
cleanup=
if [ -z "$dir" ]; then
  dir=$(mktemp -d)
  cleanup=$dir
  trap 'rm -rf "$cleanup"' EXIT
  echo "generating $files_wanted files in $dir ..." >&2
  make_tree "$dir"
fi
count=$(find "$dir" -type f | wc -l)

ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.1f", a / b }'; }

# Best wall-clock seconds of $runs runs of a command (output discarded).
best_time() {
  local best= t start end
  for ((r = 0; r < runs; r++)); do
    start=$(date +%s.%N)
    "$@" >/dev/null 2>&1 || true
    end=$(date +%s.%N)
    t=$(awk -v a="$end" -v b="$start" 'BEGIN { printf "%.6f", a - b }')
    if [ -z "$best" ] || awk -v t="$t" -v b="$best" 'BEGIN { exit !(t < b) }'; then best=$t; fi
  done
  echo "$best"
}

run_file() { find "$dir" -type f -print0 | xargs -0 file; }

echo "tree: $dir ($count files), best of $runs runs"
t_file=$(best_time run_file)
t_fid1=$(best_time "$fid" -q -r -j 1 "$dir")
printf '%-28s %8.3f s\n' "find | xargs file" "$t_file"
printf '%-28s %8.3f s   %6sx faster than file\n' "fid -r -j 1" "$t_fid1" "$(ratio "$t_file" "$t_fid1")"

# Threads: the same work, the tree named $passes times, on 1 to N threads.
trees=()
for ((p = 0; p < passes; p++)); do trees+=("$dir"); done
cores=$(nproc)
echo "threads, over $((count * passes)) files ($passes passes over the tree):"
t_one=$(best_time "$fid" -q -r -j 1 "${trees[@]}")
printf '%-28s %8.3f s\n' "fid -r -j 1" "$t_one"
jobs_list=()
for ((n = 2; n <= cores; n *= 2)); do jobs_list+=("$n"); done
if (( cores > 1 && (cores & (cores - 1)) != 0 )); then jobs_list+=("$cores"); fi
for n in "${jobs_list[@]}"; do
  t=$(best_time "$fid" -q -r -j "$n" "${trees[@]}")
  printf '%-28s %8.3f s   %6sx faster than -j 1\n' "fid -r -j $n" "$t" "$(ratio "$t_one" "$t")"
done
