#!/usr/bin/env bash
# One fid against another (a build of main, say) over every kind of input a
# run meets: the same standard output, standard error and exit status, byte
# for byte, at every -j. A tree of its own holds what system folders may
# lack: loops through links, unreadable folders and files (read as nobody),
# FIFOs, a socket, odd names, deep and wide folders, files and folders
# interleaved by name.
#   tests/tools/compare-fids.sh NEW OLD [JOBS...]
# Prints one line per case that differs and a count at the end; exit 1 if any did.
set -u
[ $# -ge 2 ] || { echo "usage: $0 NEW OLD [JOBS...]" >&2; exit 2; }
new=$(realpath "$1") old=$(realpath "$2")
shift 2
jobs=("$@")
[ ${#jobs[@]} -gt 0 ] || jobs=(1 2 4 8 "$(nproc)")
as_nobody=(setpriv --reuid=65534 --regid=65534 --clear-groups --)

work=$(mktemp -d /tmp/compare-fids.XXXXXX)
chmod 755 "$work"
trap 'chmod -R u+rwx "$work" 2>/dev/null; rm -rf "$work"' EXIT
tree=$work/tree

gif='GIF89a\x01\x00\x01\x00\x00\x00\x00;'
png='\x89PNG\r\n\x1a\n\x00\x00\x00\rIHDR'
pdf='%PDF-1.4\n1 0 obj\n<<>>\nendobj\n'
txt='The quick brown fox jumps over the lazy dog.\n'
kinds=("$gif" "$png" "$pdf" "$txt" '\x01\x02\x03\x04\x05\x06\x07\x08')
put() { printf '%b' "${kinds[$2 % 5]}" > "$1"; }

make_tree() {
    mkdir -p "$tree"
    # Deep: a chain of folders with a file before and after each sub-folder.
    local d=$tree/deep
    for i in $(seq 1 60); do
        mkdir -p "$d/m"
        put "$d/a$i" "$i"
        put "$d/z$i" "$((i + 1))"
        d=$d/m
    done
    # Wide: many small folders, some empty, some past one run of inputs,
    # files and folders interleaved by name.
    for i in $(seq 1 400); do
        local w=$tree/wide/w$i
        mkdir -p "$w"
        for f in $(seq 1 $((i % 7))); do put "$w/f$f" "$((i + f))"; done
        if [ $((i % 50)) = 0 ]; then for f in $(seq 1 300); do put "$w/many$f" "$f"; done; fi
        if [ $((i % 9)) = 0 ]; then mkdir -p "$w/sub/inner"; put "$w/sub/inner/x" "$i"; put "$w/sub0" "$i"; fi
        put "$tree/wide/w$i.after" "$i"
    done
    # Links: loops, a folder reached twice, a dangling one, one to a file, one off the tree.
    mkdir -p "$tree/links/real/deeper"
    put "$tree/links/real/deeper/file" 1
    ln -s .. "$tree/links/real/deeper/up"
    ln -s . "$tree/links/self"
    ln -s real "$tree/links/again"
    ln -s nowhere "$tree/links/dangling"
    ln -s real/deeper/file "$tree/links/tofile"
    ln -s /dev/pts "$tree/links/pts"
    # Things that are not files, and odd names.
    mkfifo "$tree/fifo"
    python3 -c 'import socket, sys; socket.socket(socket.AF_UNIX).bind(sys.argv[1])' "$tree/socket"
    mkdir -p "$tree/names"
    put "$tree/names/$(printf 'line\nbreak')" 1
    put "$tree/names/$(printf 'not-utf8-\xff')" 2
    put "$tree/names/comma,quote\"" 3
    put "$tree/names/ tab	space" 4
    # Unreadable, for runs as nobody: a folder, a file, a folder that lists but cannot be entered.
    mkdir -p "$tree/locked/closed" "$tree/locked/listonly/inside"
    put "$tree/locked/closed/hidden" 1
    put "$tree/locked/secret" 2
    put "$tree/locked/listonly/inside/x" 3
    put "$tree/locked/open" 4
    chmod 000 "$tree/locked/closed" "$tree/locked/secret"
    chmod 644 "$tree/locked/listonly"
    # A list for --files-from: folders, files, a missing path, a blank line.
    printf '%s\n' "$tree/wide/w7" "$tree/names" "" "$tree/missing" "$tree/deep/a1" "$tree/links" "$tree/wide/w50" > "$work/list"
    tr '\n' '\0' < "$work/list" > "$work/list0"
    put "$work/stdin.gif" 0
}

differences=0
cases=0

# run LABEL STDIN NORMALIZE -- COMMAND...: COMMAND with fid for {} at every
# -j, old and new, compared. STDIN: a file for standard input ("" for
# /dev/null, "|FILE" for a pipe from FILE). NORMALIZE: a sed script for what
# varies from run to run whoever runs it ("" for none).
run() {
    local label=$1 input=$2 normalize=$3
    shift 4
    local j which
    for j in "${jobs[@]}"; do
        for which in old new; do
            local fid=$old
            [ "$which" = new ] && fid=$new
            local args=() a
            for a in "$@"; do [ "$a" = "{}" ] && args+=("$fid" -j "$j") || args+=("$a"); done
            local out=$work/$which.out err=$work/$which.err status=0
            if [ -z "$input" ]; then "${args[@]}" < /dev/null > "$out" 2> "$err" || status=$?
            elif [ "${input:0:1}" = "|" ]; then cat "${input:1}" | "${args[@]}" > "$out" 2> "$err" || status=$?
            else "${args[@]}" < "$input" > "$out" 2> "$err" || status=$?
            fi
            if [ -n "$normalize" ]; then
                sed -e "$normalize" "$out" | LC_ALL=C sort -u > "$out.n" && mv "$out.n" "$out"
                sed -e "$normalize" "$err" | LC_ALL=C sort -u > "$err.n" && mv "$err.n" "$err"
            fi
            echo "$status" > "$work/$which.status"
            [ -f "$work/report.html" ] && mv "$work/report.html" "$work/$which.report"
        done
        cases=$((cases + 1))
        local what
        for what in out err status report; do
            [ -e "$work/old.$what" ] || [ -e "$work/new.$what" ] || continue
            if ! cmp -s "$work/old.$what" "$work/new.$what"; then
                echo "DIFFERS: $label -j $j: $what" >&2
                diff <(head -c 100000 "$work/old.$what") <(head -c 100000 "$work/new.$what") | head -6 >&2
                differences=$((differences + 1))
                break
            fi
        done
        rm -f "$work"/old.* "$work"/new.*
    done
}

# The first lines through a pipe that closes early, and how fid ended.
run_head() {
    local label=$1
    shift
    local j which
    for j in "${jobs[@]}"; do
        for which in old new; do
            local fid=$old
            [ "$which" = new ] && fid=$new
            "$fid" -j "$j" "$@" 2> /dev/null | head -n 5 > "$work/$which.out"
            echo "${PIPESTATUS[0]}" > "$work/$which.status"
        done
        cases=$((cases + 1))
        if ! cmp -s "$work/old.out" "$work/new.out" || ! cmp -s "$work/old.status" "$work/new.status"; then
            echo "DIFFERS: $label -j $j: $(cat "$work/old.status") / $(cat "$work/new.status")" >&2
            differences=$((differences + 1))
        fi
    done
}

make_tree

# Formats and what they show.
for format in "" "--format json" "--format csv" "-b" "--mime" "--explain" "--summary" "--format json --summary" \
              "--classic" "--no-text" "--raw" "--format csv --explain --no-text"; do
    # shellcheck disable=SC2086
    run "tree $format" "" "" -- {} -q -r $format "$tree"
done
# How the walk goes.
run "follow" "" "" -- {} -q -r --follow "$tree"
run "follow -x" "" "" -- {} -q -r --follow -x "$tree"
run "exclude" "" "" -- {} -q -r --exclude '*.gif' --exclude 'w1*' --exclude "$tree/deep/m/m" "$tree"
run "as nobody" "" "" -- "${as_nobody[@]}" {} -q -r "$tree"
run "as nobody, follow" "" "" -- "${as_nobody[@]}" {} -q -r --follow --format json "$tree"
run "several paths" "$work/stdin.gif" "" -- {} -q -r "$tree/wide/w9" "$tree/missing" "$tree/deep/a1" - "$tree/links" "$tree/wide"
run "standard input piped" "|$work/stdin.gif" "" -- {} -q -r - "$tree/names"
run "files-from" "" "" -- {} -q -r --files-from "$work/list" "$tree/fifo"
run "files-from -0" "" "" -- {} -q -r -0 --files-from "$work/list0"
run "files-from piped" "|$work/list" "" -- {} -q -r --files-from - --format json
run "files-from without -r" "" "" -- {} -q --files-from "$work/list"
run "report" "" "" -- {} -r --report "$work/report.html" "$tree"
run "report quiet" "" "" -- {} -q -r --summary --report "$work/report.html" "$tree/wide"
run "folder without -r" "" "" -- {} -q "$tree"
# System folders.
for root in /usr/share /usr /etc /var /dev /run; do
    run "$root" "" "" -- {} -q -r "$root"
done
# /dev/stdout and /dev/stderr are fid's own output, read while it is written.
run "/dev follow" "" "" -- {} -q -r --follow -x --exclude 'std*' /dev
run "/etc as nobody" "" "" -- "${as_nobody[@]}" {} -q -r /etc
run "/var as nobody" "" "" -- "${as_nobody[@]}" {} -q -r --format json /var
# The process's own folder: its thread ids come and go with the threads
# running, so they are taken out and the lines compared as a set; whether
# descriptor 3 is open when its fdinfo is read depends on the moment, with
# any fid that identifies on threads.
run "/proc/self" "" 's#/task/[0-9]*#/task/TID#g; /fdinfo\/3/d' -- {} -q -r /proc/self
# A reader that goes away: killed by SIGPIPE as before, the same first lines.
run_head "head" -r /usr/share
run_head "head json" -r --format json "$tree"

echo "$cases cases, $differences differ"
[ "$differences" = 0 ]
