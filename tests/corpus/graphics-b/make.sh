#!/bin/sh
# Real graphics files made by Debian programs: JPEG (baseline, progressive,
# arithmetic-coded progressive, EXIF), PostScript and EPS (with and without a
# TIFF preview), MacPaint, Netpbm, X window dumps, icons and cursors, and a
# few raster formats that the signatures decide on their own.
# Regenerates every fixture and expected.tsv in this folder.
set -eu
cd "$(dirname "$0")"

need() {
    missing=""
    for pair in "$@"; do
        prog=${pair%%:*} pkg=${pair#*:}
        command -v "$prog" >/dev/null 2>&1 || missing="$missing $pkg"
    done
    if [ -n "$missing" ]; then
        apt-get install -y -o DPkg::Lock::Timeout=600 $missing
    fi
}
need convert:imagemagick cjpeg:libjpeg-turbo-progs gs:ghostscript ps2eps:ps2eps epstool:epstool \
     exiftool:libimage-exiftool-perl pbmtomacp:netpbm icotool:icoutils groff:groff

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

rm -rf jpeg postscript images
mkdir -p jpeg postscript images
: > expected.tsv

# expect PATH ID PROGRAM
expect() { printf '%s\t%s\t%s\n' "$1" "$2" "$3" >> expected.tsv; }

# Source images: an 8x8 gradient, its grey and bilevel forms, some rendered text.
convert -size 8x8 gradient:red-blue "$work/g.ppm"
ppmtopgm "$work/g.ppm" > "$work/g.pgm"
pbmmake -g 8 8 > "$work/g.pbm"
pbmtext -builtin bdf "fid" > "$work/text.pbm"
pnmtopng "$work/g.ppm" > "$work/g.png"
cat > "$work/drawing.ps" <<'EOF'
%!PS
newpath 10 10 moveto 40 40 lineto 10 40 lineto closepath fill
showpage
EOF

# --- JPEG
cjpeg -quality 50 "$work/g.ppm" > jpeg/baseline-cjpeg.jpg
expect jpeg/baseline-cjpeg.jpg 1535 "cjpeg"
cjpeg -progressive "$work/g.ppm" > jpeg/progressive-cjpeg.jpg
expect jpeg/progressive-cjpeg.jpg 1599 "cjpeg -progressive"
cjpeg -arithmetic -progressive "$work/g.ppm" > jpeg/progressive-arithmetic-cjpeg.jpg
expect jpeg/progressive-arithmetic-cjpeg.jpg 1599 "cjpeg -arithmetic -progressive"
cjpeg -arithmetic "$work/g.ppm" > jpeg/sequential-arithmetic-cjpeg.jpg
expect jpeg/sequential-arithmetic-cjpeg.jpg 1535 "cjpeg -arithmetic"
convert "$work/g.ppm" jpeg/baseline-imagemagick.jpg
expect jpeg/baseline-imagemagick.jpg 1535 "ImageMagick convert"
convert "$work/g.ppm" -interlace Plane jpeg/progressive-imagemagick.jpg
expect jpeg/progressive-imagemagick.jpg 1599 "ImageMagick convert -interlace Plane"
cp jpeg/baseline-cjpeg.jpg jpeg/exif-after-jfif.jpg
exiftool -q -overwrite_original -Make=fid -Artist=fid jpeg/exif-after-jfif.jpg
expect jpeg/exif-after-jfif.jpg 1535 "cjpeg, exiftool"
cp jpeg/baseline-cjpeg.jpg jpeg/exif-first.jpg
exiftool -q -overwrite_original -JFIF:all= -Make=fid -Artist=fid jpeg/exif-first.jpg
expect jpeg/exif-first.jpg 1535 "cjpeg, exiftool -JFIF:all="
cp jpeg/progressive-cjpeg.jpg jpeg/exif-progressive.jpg
exiftool -q -overwrite_original -JFIF:all= -Make=fid -Model=fid jpeg/exif-progressive.jpg
expect jpeg/exif-progressive.jpg 1599 "cjpeg -progressive, exiftool -JFIF:all="

# --- PostScript and EPS
pnmtops -noturn "$work/g.ppm" > postscript/pnmtops.ps 2>/dev/null
expect postscript/pnmtops.ps 1580 "pnmtops"
printf 'fid\n' | groff -Tps > postscript/groff.ps
expect postscript/groff.ps 1580 "groff -Tps"
# ghostscript's writer carries a 160 KB prolog; one such file is enough.
ps2ps "$work/drawing.ps" postscript/ps2ps.ps
expect postscript/ps2ps.ps 1580 "ghostscript ps2ps"
cp "$work/drawing.ps" "$work/drawing-in.ps"
ps2eps -f -q "$work/drawing-in.ps"
cp "$work/drawing-in.eps" postscript/ps2eps.eps
expect postscript/ps2eps.eps 1580 "ps2eps"
epstool --add-tiff-preview --device tiffg3 postscript/ps2eps.eps postscript/epstool-tiff-g3.eps >/dev/null
expect postscript/epstool-tiff-g3.eps 1504 "epstool --add-tiff-preview"
epstool --add-tiff4-preview postscript/ps2eps.eps postscript/epstool-tiff4.eps >/dev/null
expect postscript/epstool-tiff4.eps 1504 "epstool --add-tiff4-preview"
# A binary EPS header whose only preview is a metafile: no TIFF section.
epstool --add-metafile-preview postscript/ps2eps.eps postscript/epstool-metafile.eps >/dev/null
expect postscript/epstool-metafile.eps 1580 "epstool --add-metafile-preview"

# --- MacPaint (no MacBinary header)
pbmtomacp "$work/g.pbm" > images/gray.mac
expect images/gray.mac 1518 "pbmtomacp"
pbmtomacp "$work/text.pbm" > images/text.mac
expect images/text.mac 1518 "pbmtext, pbmtomacp"

# --- Netpbm, raw and plain
cp "$work/g.pbm" images/raw.pbm
expect images/raw.pbm 1588 "pbmmake"
cp "$work/g.pgm" images/raw.pgm
expect images/raw.pgm 1589 "ppmtopgm"
ppmtoppm < "$work/g.ppm" > images/raw.ppm
expect images/raw.ppm 1590 "ppmtoppm"
for kind in pbm pgm ppm; do
    pnmtoplainpnm "$work/g.$kind" > "images/plain.$kind"
done
expect images/plain.pbm 1588 "pnmtoplainpnm"
expect images/plain.pgm 1589 "pnmtoplainpnm"
expect images/plain.ppm 1590 "pnmtoplainpnm"
convert "$work/g.png" -compress none images/imagemagick-plain.ppm
expect images/imagemagick-plain.ppm 1590 "ImageMagick convert -compress none"

# --- X window dumps
pnmtoxwd "$work/g.ppm" > images/pnmtoxwd.xwd 2>/dev/null
expect images/pnmtoxwd.xwd 1575 "pnmtoxwd"
convert "$work/g.ppm" -type Palette images/imagemagick-palette.xwd
expect images/imagemagick-palette.xwd 1575 "ImageMagick convert -type Palette"

# --- Icons and cursors
ppmtowinicon "$work/g.ppm" > images/ppmtowinicon.ico
expect images/ppmtowinicon.ico 1515 "ppmtowinicon"
pamtowinicon "$work/g.ppm" > images/pamtowinicon.ico 2>/dev/null
expect images/pamtowinicon.ico 1515 "pamtowinicon"
convert "$work/g.ppm" images/imagemagick.ico
expect images/imagemagick.ico 1515 "ImageMagick convert"
icotool -c -o images/icotool.ico "$work/g.png"
expect images/icotool.ico 1515 "icotool -c"
icotool -c --cursor --hotspot-x=1 --hotspot-y=1 -o images/icotool.cur "$work/g.png"
expect images/icotool.cur 1516 "icotool -c --cursor"

# --- Raster formats the signatures decide alone
ppmtopcx "$work/g.ppm" > images/ppmtopcx.pcx 2>/dev/null
expect images/ppmtopcx.pcx 1502 "ppmtopcx"
ppmtobmp "$work/g.ppm" > images/ppmtobmp.bmp 2>/dev/null
expect images/ppmtobmp.bmp 1500 "ppmtobmp"
pnmtotiff "$work/g.ppm" > images/pnmtotiff.tif 2>/dev/null
expect images/pnmtotiff.tif 1501 "pnmtotiff"
cp "$work/g.png" images/pnmtopng.png
expect images/pnmtopng.png 1574 "pnmtopng"
pnmquant 8 "$work/g.ppm" 2>/dev/null | ppmtogif > images/ppmtogif.gif 2>/dev/null
expect images/ppmtogif.gif 1503 "ppmtogif"
pnmtorast "$work/g.ppm" > images/pnmtorast.ras 2>/dev/null
expect images/pnmtorast.ras 1559 "pnmtorast"
ppmtotga "$work/g.ppm" > images/ppmtotga.tga 2>/dev/null
expect images/ppmtotga.tga 1512 "ppmtotga"
