#!/usr/bin/env bash
# Writes a list of regular files for fi_compare: the test corpus first, then
# files of this machine's system folders, at least COUNT in all.
#   bench/file-list.sh [COUNT] > list
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
count=${1:-12000}
{
    find "$root/tests/corpus" -type f ! -name expected.tsv ! -name "*.sh" 2>/dev/null || true
    find /usr/share /usr/lib /usr/bin /etc -xdev -type f -readable 2>/dev/null || true
} | head -n "$count"
