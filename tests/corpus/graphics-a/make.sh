#!/bin/sh
# Regenerates the real graphics files of this directory (fax, DXF, X bitmaps
# and pixmaps, CGM, IGES) with Debian tools, and expected.tsv beside them.
# Run as root on Debian; installs only the tools that are missing.
set -eu
cd "$(dirname "$0")"

missing=""
for pkg in imagemagick netpbm plotutils python3-ezdxf pstoedit ghostscript occt-draw; do
    dpkg -s "$pkg" >/dev/null 2>&1 || missing="$missing $pkg"
done
if [ -n "$missing" ]; then
    apt-get install -y -o DPkg::Lock::Timeout=600 $missing
fi

# Debian's own ImageMagick, whatever else stands earlier on the PATH.
CONVERT=/usr/bin/convert-im6.q16
PYTHON=/usr/bin/python3

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
rm -rf fax dxf xbm xpm cgm iges
mkdir -p fax dxf xbm xpm cgm iges
tsv="$tmp/expected.tsv"
: > "$tsv"
row() { printf '%s\t%s\t%s\n' "$1" "$2" "$3" >> "$tsv"; }

# Raw Group 3 fax, bits least significant first: a 1728-pel page whose blank
# rows open with the end-of-line and white 1728 codes.
pbmtext "fid fax test" | pnmpad -white -width 1728 -halign 0 -top 6 -bottom 6 > "$tmp/page.pbm"
pbmtog3 -reversebits "$tmp/page.pbm" > fax/page_lsb_first.g3
row fax/page_lsb_first.g3 1505 "netpbm pbmtog3 -reversebits"
pbmmake -white 1728 3 | pbmtog3 -reversebits > fax/blank_lsb_first.g3
row fax/blank_lsb_first.g3 1505 "netpbm pbmmake | pbmtog3 -reversebits"

# Text DXF from ezdxf (a whole R12 drawing and the minimal R12 writer), from
# pstoedit, and ezdxf's binary form, which its own table entry answers.
"$PYTHON" - <<'PY'
import ezdxf
from ezdxf.addons import r12writer
doc = ezdxf.new("R12")
doc.modelspace().add_line((0, 0), (10, 5))
doc.saveas("dxf/ezdxf_r12.dxf")
doc.saveas("dxf/ezdxf_r12_binary.dxf", fmt="bin")
with r12writer("dxf/ezdxf_r12writer.dxf") as w:
    w.add_line((0, 0), (4, 3))
PY
row dxf/ezdxf_r12.dxf 1544 "python3-ezdxf R12"
row dxf/ezdxf_r12writer.dxf 1544 "python3-ezdxf r12writer"
row dxf/ezdxf_r12_binary.dxf 1545 "python3-ezdxf R12 binary"
printf '%%!PS\nnewpath 10 10 moveto 100 100 lineto stroke showpage\n' > "$tmp/line.ps"
pstoedit -q -f dxf "$tmp/line.ps" dxf/pstoedit.dxf
row dxf/pstoedit.dxf 1544 "pstoedit -f dxf"

# X bitmaps and pixmaps.
"$CONVERT" -size 16x16 xc:white -fill black -draw "rectangle 3,3 12,12" "$tmp/square.png"
"$CONVERT" "$tmp/square.png" xbm/imagemagick.xbm
row xbm/imagemagick.xbm 1571 "imagemagick convert"
pbmtext "x" | pbmtoxbm > xbm/pbmtoxbm.xbm
row xbm/pbmtoxbm.xbm 1571 "netpbm pbmtoxbm"
"$CONVERT" -size 6x6 gradient:red-blue -colors 4 xpm/imagemagick.xpm
row xpm/imagemagick.xpm 1572 "imagemagick convert"
ppmmake rgb:20/80/c0 4 4 | ppmtoxpm > xpm/ppmtoxpm.xpm
row xpm/ppmtoxpm.xpm 1572 "netpbm ppmtoxpm"

# Binary CGM from GNU plotutils, metafile versions 3 and 1.
echo "0 0 1 1 2 0" | graph -T cgm > cgm/graph_v3.cgm
row cgm/graph_v3.cgm 1528 "plotutils graph -T cgm"
echo "0 0 1 1 2 0" | CGM_MAX_VERSION=1 graph -T cgm > cgm/graph_v1.cgm
row cgm/graph_v1.cgm 1528 "plotutils graph -T cgm, CGM_MAX_VERSION=1"

# IGES from Open CASCADE's Draw. Its plug-ins are loaded by their unversioned
# names, which only the -dev packages provide: point it at symlinks instead.
mkdir "$tmp/libs"
for lib in /usr/lib/x86_64-linux-gnu/libTK*.so.7; do
    ln -s "$lib" "$tmp/libs/$(basename "$lib" .7)"
done
cat > "$tmp/box.tcl" <<TCL
pload MODELING DATAEXCHANGE
box b 10 20 30
brepiges b $PWD/iges/occt_box.igs
exit
TCL
LD_LIBRARY_PATH="$tmp/libs" occt-draw -b -f "$tmp/box.tcl" > /dev/null
row iges/occt_box.igs 1569 "occt-draw brepiges"

sort "$tsv" > expected.tsv
