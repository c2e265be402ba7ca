#!/bin/sh
# Makes the common-format fixtures from real Debian programs, small enough to
# commit. Every file here is decided by a table entry that tests bytes (or,
# for the .tga and .wbm files, the extension) and answers an ID; the
# bzip2 and xz files are formats the table does not know, kept to show that
# nothing claims them. Run from anywhere; writes next to this script.
set -eu
cd "$(dirname "$0")"

need() {  # need PROGRAM PACKAGE: install PACKAGE when PROGRAM is missing
    command -v "$1" >/dev/null 2>&1 || apt-get install -y -o DPkg::Lock::Timeout=600 "$2"
}
need convert-im6.q16 imagemagick
need gs ghostscript
need gzip gzip
need bzip2 bzip2
need xz xz-utils
need zip zip
need compress ncompress
need ffmpeg ffmpeg
need pandoc pandoc
need abc2midi abcmidi

IM=convert-im6.q16
mkdir -p images documents archives media

# Images: an 8 x 8 gradient, so that encoders have something to code.
SRC="-size 8x8 gradient:red-blue -strip"
$IM $SRC GIF87:images/gradient87.gif
$IM $SRC -transparent red GIF:images/gradient89.gif
$IM $SRC PNG:images/gradient.png
$IM $SRC BMP3:images/info40.bmp
$IM $SRC -alpha on BMP:images/v5.bmp
$IM $SRC BMP2:images/core12.bmp
$IM $SRC -define tiff:endian=lsb -compress none TIFF:images/little.tif
$IM $SRC -define tiff:endian=msb -compress none TIFF:images/big.tif
$IM $SRC PCX:images/gradient.pcx
$IM $SRC SUN:images/gradient.ras
$IM $SRC PSD:images/gradient.psd
$IM $SRC PICT:images/gradient.pict
$IM $SRC TGA:images/gradient.tga
$IM $SRC WBMP:images/gradient.wbm

# Documents.
printf '%%!PS\n/Helvetica findfont 12 scalefont setfont 72 720 moveto (fid) show showpage\n' > documents/page.ps
gs -q -dSAFER -dBATCH -dNOPAUSE -sDEVICE=pdfwrite -dCompatibilityLevel=1.4 \
   -sOutputFile=documents/page.pdf documents/page.ps
rm documents/page.ps
printf 'A short *document* for the identification tests.\n' | pandoc -s -f markdown -t rtf -o documents/short.rtf

# Archives and compressed files of one small text.
printf 'The quick brown fox jumps over the lazy dog.\n' > archives/fox.txt
gzip -9 -n -c archives/fox.txt > archives/fox.txt.gz
bzip2 -9 -c archives/fox.txt > archives/fox.txt.bz2
xz -9 -c archives/fox.txt > archives/fox.txt.xz
compress -c archives/fox.txt > archives/fox.txt.Z
rm -f archives/fox.zip && (cd archives && zip -q -X fox.zip fox.txt)
rm archives/fox.txt

# Media: a twentieth of a second of tone, a tenth of a second of video.
ffmpeg -loglevel error -y -f lavfi -i "sine=frequency=440:duration=0.05" -ar 8000 -ac 1 \
       -c:a pcm_u8 -fflags +bitexact -map_metadata -1 media/tone.wav
ffmpeg -loglevel error -y -f lavfi -i "testsrc=size=16x16:rate=10:duration=0.1" \
       -c:v mjpeg -fflags +bitexact -map_metadata -1 media/clip.avi
printf 'X:1\nT:Scale\nM:4/4\nL:1/4\nK:C\nCDEF|GABc|\n' > media/scale.abc
abc2midi media/scale.abc -o media/scale.mid >/dev/null
rm media/scale.abc

# Text written by programs, and an executable. The table has no entry for
# ELF, so the executable is expected to stay unidentified.
need groff groff
need col bsdextrautils
need gcc gcc
mkdir -p text executables
gzip --help > text/gzip-help.txt
groff -man -Tascii ../../../docs/fid.1 | col -bx > text/fid-manual.txt
printf 'int main(void) { return 0; }\n' > executables/true.c
gcc -Os -s -o executables/true executables/true.c
rm executables/true.c
