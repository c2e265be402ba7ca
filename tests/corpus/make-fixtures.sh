#!/usr/bin/env bash
# Remakes the real-file corpus: each family folder's make.sh (and each of
# extended/, for the extended catalogue) installs the Debian tools it needs
# and writes its files and its expected.tsv rows. After a remake, record the
# classic answers again: make-classic-explanations.sh 8c8d893.
# The results are committed; CI identifies them and does not remake them.
#   tests/corpus/make-fixtures.sh [FAMILY...]     (FAMILY: archives, extended/binaries, ...)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
families=("$@")
if [ ${#families[@]} -eq 0 ]; then
    for script in "$here"/*/make.sh "$here"/extended/*/make.sh; do
        [ -f "$script" ] && families+=("$(realpath --relative-to="$here" "$(dirname "$script")")")
    done
fi
for family in "${families[@]}"; do
    echo "== $family"
    (cd "$here/$family" && bash ./make.sh)
done
# The whole corpus stays small enough to commit.
du -sh "$here" | awk '{print "corpus size: " $1}'
