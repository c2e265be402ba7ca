#!/bin/sh
# Regenerates the archive and movie fixtures with real tools. Run from any
# directory; writes next to this script. The results are committed, so this
# is needed only to refresh them.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
need() { command -v "$1" >/dev/null 2>&1 || apt-get install -y -o DPkg::Lock::Timeout=600 "$2"; }
need tar tar
need busybox busybox
need zip zip
need lha jlha-utils
need ffmpeg ffmpeg
need gcc gcc

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$here/tar" "$here/zip" "$here/lha" "$here/movie"
cd "$work"

# --- tar in each format GNU tar writes, and busybox's -----------------------
mkdir -p src/docs
printf 'hello from a tape archive\n' > src/docs/readme.txt
printf 'second member\n' > 'src/docs/caf\303\251.txt'
touch -d '2024-01-01 00:00:00Z' src/docs/* src/docs src
tarit() {  # format output
    (cd src && tar --format="$1" -b 2 --sort=name --owner=0 --group=0 --numeric-owner \
        --mtime='2024-01-01 00:00:00Z' -cf "$here/$2" docs)
}
tarit ustar tar/ustar.tar
tarit gnu tar/gnu.tar
tarit oldgnu tar/oldgnu.tar
tarit v7 tar/v7.tar
tarit pax tar/pax.tar
(cd src && busybox tar -cf "$here/tar/busybox.tar" docs)

# --- ZIP, plain and behind an executable stub --------------------------------
# The stub is a complete (tiny) executable; the member is stored, not
# deflated, so that the archive reaches past the fixed offsets the embedded
# test reads.
cat > stub.c <<'C'
void _start(void) { __asm__ volatile("mov $60, %eax\n xor %edi, %edi\n syscall"); }
C
gcc -Os -s -nostdlib -static -Wl,--build-id=none -Wl,-n -o stub stub.c
seq 1 3300 > numbers.txt
printf 'a small zip member\n' > note.txt
touch -d '2024-01-01 00:00:00Z' numbers.txt note.txt
rm -f "$here/zip/plain.zip" plain.zip sfx.zip
zip -q -X plain.zip note.txt && cp plain.zip "$here/zip/plain.zip"
zip -q -X -0 sfx.zip numbers.txt note.txt
cat stub sfx.zip > "$here/zip/stub-sfx.zip"
zip -q -A "$here/zip/stub-sfx.zip"

# --- LHA, with each header level, and behind the same stub -------------------
printf 'lha member, compressed with -lh5-: %s\n' "$(seq 1 60 | tr '\n' ' ')" > lha.txt
touch -d '2024-01-01 00:00:00Z' lha.txt
for level in 0 1 2; do
    rm -f "l$level.lzh"
    lha "a${level}o5q" "l$level.lzh" lha.txt
    cp "l$level.lzh" "$here/lha/level$level.lzh"
done
cat stub l2.lzh > "$here/lha/stub-sfx.lzh"

# --- QuickTime movies ----------------------------------------------------------
# ffmpeg always opens with an 'ftyp' atom. Older QuickTime files have none:
# overwriting the type of that atom with 'free' turns it into free space and
# leaves every offset in the file valid.
ff() { ffmpeg -hide_banner -loglevel error -y -f lavfi -i "color=c=blue:s=16x16:r=1:d=1" -c:v mjpeg "$@"; }
ff -f mov "$here/movie/ftyp.mov"
ff -movflags +faststart -f mov "$work/fast.mov"
printf 'free' | dd of="$work/fast.mov" bs=1 seek=4 conv=notrunc status=none
cp "$work/fast.mov" "$here/movie/free-moov.mov"
