#!/bin/sh
# Makes the extended catalogue's media fixtures with real Debian programs:
# a tenth of a second of tone, a few 16 x 16 frames of test video, a 16 x 16
# image, and copies of colour profiles that Debian packages install. Each row
# of expected.tsv names a file, the ID that extended identification gives it
# and the program that made it. Run from anywhere; writes next to this script.
set -eu
cd "$(dirname "$0")"

need() {  # need PROGRAM PACKAGE: install PACKAGE when PROGRAM is missing
    command -v "$1" >/dev/null 2>&1 || apt-get install -y -o DPkg::Lock::Timeout=600 "$2"
}
need ffmpeg ffmpeg
need lame lame
need id3v2 id3v2
need flac flac
need oggenc vorbis-tools
need opusenc opus-tools
need speexenc speex
need cwebp webp
need heif-enc libheif-examples
need avifenc libavif-bin
need img2dcm dcmtk
[ -d /usr/share/color/icc/colord ] || apt-get install -y -o DPkg::Lock::Timeout=600 colord-data
[ -f /usr/share/color/icc/sRGB.icc ] || apt-get install -y -o DPkg::Lock::Timeout=600 icc-profiles-free

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
rm -rf iso matroska ogg mpeg flac images icc
mkdir -p iso matroska ogg mpeg flac images icc

# ffmpeg writes no encoder name, date or random ID where told so.
FF="ffmpeg -loglevel error -y -fflags +bitexact -flags:v +bitexact -flags:a +bitexact"
TONE="-f lavfi -i sine=frequency=440:duration=0.1"
VIDEO="-f lavfi -i testsrc=size=16x16:rate=10:duration=0.3"
$FF $TONE -ar 16000 -ac 1 -c:a pcm_s16le -map_metadata -1 "$work/tone.wav"
# Layer II frames hold 1152 samples: three of them need a longer tone.
$FF -f lavfi -i sine=frequency=440:duration=0.3 -ar 16000 -ac 1 -c:a pcm_s16le -map_metadata -1 "$work/tone-long.wav"
$FF $VIDEO -frames:v 1 "$work/square.png"
$FF $VIDEO -frames:v 3 "$work/frame%d.png"
$FF $VIDEO -frames:v 1 -q:v 5 "$work/square.jpg"

row() {  # row FILE MADE-BY: the file's expected ID comes from the table below
    printf '%s\t%s\t%s\n' "$1" "$(expected "$1")" "$2" >> expected.tsv
}
expected() {
    case "$1" in
        iso/*.mov) echo 1705 ;;
        iso/*.m4a) echo 6402 ;;
        iso/*.m4v) echo 6403 ;;
        iso/*.3gp) echo 6404 ;;
        iso/*.3g2) echo 6405 ;;
        iso/*.heic) echo 6408 ;;
        iso/*-sequence.avif) echo 6411 ;;
        iso/*.avif) echo 6410 ;;
        iso/*.mp4) echo 6401 ;;
        matroska/*.webm) echo 6421 ;;
        matroska/*) echo 6420 ;;
        ogg/vorbis.ogg) echo 6431 ;;
        ogg/*.opus) echo 6432 ;;
        ogg/flac.oga) echo 6433 ;;
        ogg/*.spx) echo 6434 ;;
        ogg/*.ogv) echo 6435 ;;
        mpeg/*.mp3) echo 6440 ;;
        mpeg/*.mp2) echo 6441 ;;
        mpeg/*.aac) echo 6442 ;;
        images/*.dcm) echo 6450 ;;
        images/*.webp) echo 6031 ;;
        flac/*) echo 6032 ;;
        icc/*) echo 6460 ;;
    esac
}
: > expected.tsv.new
mv expected.tsv.new expected.tsv

# ISO base media: the muxer picks the brands by the container asked for.
$FF $VIDEO -c:v mpeg4 -f mp4 iso/clip.mp4;                          row iso/clip.mp4 "ffmpeg mp4 (isom)"
$FF $VIDEO -c:v libx264 -preset ultrafast -f mp4 -brand mp42 iso/clip-mp42.mp4
row iso/clip-mp42.mp4 "ffmpeg mp4 -brand mp42 (libx264)"
$FF $VIDEO -c:v mpeg4 -f mp4 -movflags +frag_keyframe+empty_moov+default_base_moof iso/fragmented.mp4
row iso/fragmented.mp4 "ffmpeg mp4 fragmented (iso5)"
$FF $VIDEO -c:v mpeg4 -f mov iso/clip.mov;                          row iso/clip.mov "ffmpeg mov (qt)"
$FF -i "$work/tone.wav" -c:a aac -b:a 24k -f ipod iso/tone.m4a;     row iso/tone.m4a "ffmpeg ipod (M4A)"
$FF $VIDEO -c:v mpeg4 -f ipod iso/clip.m4v;                         row iso/clip.m4v "ffmpeg ipod (M4V)"
$FF $VIDEO -c:v mpeg4 -f 3gp iso/clip.3gp;                          row iso/clip.3gp "ffmpeg 3gp"
$FF $VIDEO -c:v mpeg4 -f 3g2 iso/clip.3g2;                          row iso/clip.3g2 "ffmpeg 3g2"
heif-enc -q 30 -o iso/square.heic "$work/square.png" >/dev/null;    row iso/square.heic "heif-enc (x265)"
heif-enc -A -q 30 -o iso/square-heif-enc.avif "$work/square.png" >/dev/null
row iso/square-heif-enc.avif "heif-enc -A (aom)"
avifenc -s 10 --min 30 --max 40 "$work/square.png" iso/square.avif >/dev/null;        row iso/square.avif "avifenc"
avifenc -s 10 --min 30 --max 40 --fps 10 "$work/frame1.png" "$work/frame2.png" "$work/frame3.png" \
        iso/square-sequence.avif >/dev/null;                        row iso/square-sequence.avif "avifenc (three frames)"

# EBML: Matroska and WebM by DocType.
$FF $VIDEO -c:v mpeg4 -f matroska matroska/clip.mkv;                row matroska/clip.mkv "ffmpeg matroska"
$FF -i "$work/tone.wav" -c:a flac -f matroska matroska/tone.mka;    row matroska/tone.mka "ffmpeg matroska (audio)"
$FF $VIDEO -c:v libvpx -b:v 50k -f webm matroska/clip.webm;         row matroska/clip.webm "ffmpeg webm (libvpx)"
$FF -i "$work/tone.wav" -c:a libopus -b:a 16k -f webm matroska/tone.webm
row matroska/tone.webm "ffmpeg webm (libopus)"

# Ogg, by the codec of the first stream.
oggenc -Q -q 0 -o ogg/vorbis.ogg "$work/tone.wav";                  row ogg/vorbis.ogg "oggenc"
opusenc --quiet --bitrate 16 "$work/tone.wav" ogg/tone.opus;        row ogg/tone.opus "opusenc"
flac -s --ogg -o ogg/flac.oga "$work/tone.wav";                     row ogg/flac.oga "flac --ogg"
speexenc "$work/tone.wav" ogg/tone.spx 2>/dev/null;                 row ogg/tone.spx "speexenc"
$FF $VIDEO -c:v libtheora -q:v 1 -f ogg ogg/clip.ogv;               row ogg/clip.ogv "ffmpeg ogg (libtheora)"

# MPEG audio: with an ID3v2 tag of either version, and without any tag.
lame --quiet -b 32 "$work/tone.wav" mpeg/untagged.mp3;              row mpeg/untagged.mp3 "lame"
cp mpeg/untagged.mp3 mpeg/id3v23.mp3
id3v2 --id3v2-only -t "Tone" -a "fid" mpeg/id3v23.mp3;              row mpeg/id3v23.mp3 "lame, id3v2 (ID3v2.3)"
$FF -i "$work/tone.wav" -c:a libmp3lame -b:a 32k -metadata title=Tone -f mp3 mpeg/id3v24.mp3
row mpeg/id3v24.mp3 "ffmpeg mp3 (ID3v2.4)"
$FF -i "$work/tone-long.wav" -c:a mp2 -b:a 32k -f mp2 mpeg/tone.mp2;     row mpeg/tone.mp2 "ffmpeg mp2"
$FF -i "$work/tone.wav" -c:a aac -b:a 24k -f adts mpeg/tone.aac;    row mpeg/tone.aac "ffmpeg adts"

# FLAC, also behind an ID3v2 tag as some taggers write it.
flac -s -o flac/tone.flac "$work/tone.wav";                         row flac/tone.flac "flac"
cp flac/tone.flac flac/id3v2.flac
id3v2 --id3v2-only -t "Tone" flac/id3v2.flac;                       row flac/id3v2.flac "flac, id3v2"

# WebP, lossy and lossless.
cwebp -quiet -q 50 "$work/square.png" -o images/square.webp;        row images/square.webp "cwebp"
cwebp -quiet -lossless "$work/square.png" -o images/lossless.webp;  row images/lossless.webp "cwebp -lossless"

# DICOM from a JPEG, which img2dcm wraps as it stands.
img2dcm "$work/square.jpg" images/square.dcm;                       row images/square.dcm "dcmtk img2dcm"

# Colour profiles that Debian installs: version 2 and 4, RGB, grey, monitor and colour-space classes.
cp /usr/share/color/icc/Gray.icc icc/Gray.icc;                      row icc/Gray.icc "icc-profiles-free"
cp /usr/share/color/icc/compatibleWithAdobeRGB1998.icc icc/compatibleWithAdobeRGB1998.icc
row icc/compatibleWithAdobeRGB1998.icc "icc-profiles-free"
cp /usr/share/color/icc/sRGB.icc icc/sRGB.icc;                      row icc/sRGB.icc "icc-profiles-free"
cp /usr/share/color/icc/colord/Bluish.icc icc/Bluish.icc;           row icc/Bluish.icc "colord-data"

sort -o expected.tsv expected.tsv
du -sh . | awk '{print "media fixtures: " $1}'
