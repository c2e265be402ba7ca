#!/usr/bin/env bash
# Records the classic answers and explanations of every classic fixture (the
# corpus outside extended/, and the fuzz regressions) as a given revision
# gives them, into tests/corpus/classic-explanations.tsv. The tests hold
# every later revision to exactly these answers while FI_IDFLAG_EXTENDED is
# clear, and to them or a listed refinement while it is set.
#   tests/corpus/make-classic-explanations.sh [REVISION]   (default: HEAD)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
repo=$(cd "$here/../.." && pwd)
revision=${1:-HEAD}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
git -C "$repo" archive "$revision" | tar -x -C "$work"
cmake -S "$work" -B "$work/build" -DFI_BUILD_TESTS=OFF -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$work/build" -j8 --target fi fi_host >/dev/null
g++ -std=c++20 -O1 -I"$work/include" "$repo/tests/tools/classic_explanations.cpp" \
    "$work/build/libfi.a" "$work/build/libfi_host.a" -o "$work/classic_explanations"
{
    echo "# Classic answers of every classic fixture, made by make-classic-explanations.sh from $(git -C "$repo" rev-parse --short "$revision")."
    echo "# path	flags	id	decidedBy	entry	checker	entriesRun"
    cd "$repo"
    { find tests/corpus -type f ! -path 'tests/corpus/extended/*' ! -name '*.tsv' ! -name '*.sh'
      find fuzz/regressions -type f; } | LC_ALL=C sort | "$work/classic_explanations" "$repo"
} > "$here/classic-explanations.tsv"
wc -l "$here/classic-explanations.tsv"
