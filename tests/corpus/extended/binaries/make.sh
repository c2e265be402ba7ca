#!/usr/bin/env bash
# Executables, archives, compressed data, databases, fonts and catalogs made
# by the Debian programs that write them, or copied (cut to their start,
# which is all identification reads) from files Debian packages install.
set -euo pipefail
cd "$(dirname "$0")"
apt-get install -y -q gcc binutils python3 xz-utils zstd p7zip-full bzip2 lz4 lzip cpio sqlite3 \
    gcc-mingw-w64-x86-64 gcc-mingw-w64-i686 fonttools woff2 webp flac default-jdk-headless clang lld llvm \
    gettext rpm fonts-dejavu-core fonts-lato ncurses-base ncurses-term python-tables-data \
    openjdk-17-jdk-headless >/dev/null
rm -rf files && mkdir files
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
rows=()
row() { rows+=("files/$1	$2	$3"); }
# keep the first N bytes of a file: its start is all identification reads
cut_to() { head -c "$2" "$1" > "$1.cut" && mv "$1.cut" "$1"; }

cat > "$work/hello.c" <<'C'
#include <stdio.h>
int shout(const char *s) { return puts(s); }
int main(void) { return shout("hello") < 0; }
C
cat > "$work/lib.c" <<'C'
int twice(int x) { return 2 * x; }
C

# ELF: relocatable object, PIE and non-PIE programs, shared object, static archive
gcc -Os -c "$work/lib.c" -o files/lib.o;                          row lib.o 6003 "gcc -c"
gcc -Os -s -pie -fPIE "$work/hello.c" -o files/hello-pie;          row hello-pie 6001 "gcc -pie -s"
gcc -Os -s -no-pie "$work/hello.c" -o files/hello-nopie;           row hello-nopie 6000 "gcc -no-pie -s"
cut_to files/hello-nopie 4096
gcc -Os -s -shared -fPIC "$work/lib.c" -o files/libtwice.so;       row libtwice.so 6002 "gcc -shared -s"
ar rcs files/libtwice.a files/lib.o;                               row libtwice.a 6014 "ar rcs"
# misnamed: a shared object and an archive without their extensions
cp files/libtwice.so files/libtwice-no-extension;                  row libtwice-no-extension 6002 "gcc -shared -s, renamed"

# PE: 32- and 64-bit programs and DLLs; the headers are at the start
x86_64-w64-mingw32-gcc -Os -s "$work/hello.c" -o files/hello64.exe;             row hello64.exe 6009 "x86_64-w64-mingw32-gcc"
x86_64-w64-mingw32-gcc -Os -s -shared "$work/lib.c" -o files/twice64.dll;       row twice64.dll 6010 "x86_64-w64-mingw32-gcc -shared"
i686-w64-mingw32-gcc -Os -s "$work/hello.c" -o files/hello32.exe;               row hello32.exe 6007 "i686-w64-mingw32-gcc"
i686-w64-mingw32-gcc -Os -s -shared "$work/lib.c" -o files/twice32.dll;         row twice32.dll 6008 "i686-w64-mingw32-gcc -shared"
for f in hello64.exe twice64.dll hello32.exe twice32.dll; do cut_to "files/$f" 4096; done

# Mach-O (thin object, and a universal file of two), WebAssembly, Java, Python
clang -target x86_64-apple-macos11 -c "$work/lib.c" -o files/lib-macho.o;      row lib-macho.o 6005 "clang -target x86_64-apple-macos11 -c"
clang -target arm64-apple-macos11 -c "$work/lib.c" -o "$work/lib-arm64.o"
llvm-lipo-14 -create files/lib-macho.o "$work/lib-arm64.o" -output files/lib-universal.o
cut_to files/lib-universal.o 1024
row lib-universal.o 6006 "llvm-lipo -create"
clang --target=wasm32 -nostdlib -Wl,--no-entry -Wl,--export-all -O2 "$work/lib.c" -o files/twice.wasm
row twice.wasm 6012 "clang --target=wasm32"
printf 'public class Hello { public static void main(String[] a) { System.out.println("hello"); } }\n' > "$work/Hello.java"
javac -d "$work" "$work/Hello.java" && cp "$work/Hello.class" files/;            row Hello.class 6011 "javac"
printf 'print("hello")\n' > "$work/hello.py"
/usr/bin/python3 -c 'import py_compile, sys; py_compile.compile(sys.argv[1], cfile=sys.argv[2])' "$work/hello.py" files/hello.pyc
row hello.pyc 6013 "python3 py_compile"
cp files/hello.pyc files/hello-pyc.dat;                            row hello-pyc.dat 6013 "python3 py_compile, renamed"

# Packages
mkdir -p "$work/pkg/DEBIAN" "$work/pkg/usr/share/doc/fid-sample"
printf 'Package: fid-sample\nVersion: 1.0\nArchitecture: all\nMaintainer: fid <fid@example.org>\nDescription: sample\n' > "$work/pkg/DEBIAN/control"
echo sample > "$work/pkg/usr/share/doc/fid-sample/README"
dpkg-deb -Zxz --build --root-owner-group "$work/pkg" files/fid-sample.deb >/dev/null;  row fid-sample.deb 6015 "dpkg-deb --build"
mkdir -p "$work/rpm/SPECS"
cat > "$work/rpm/SPECS/s.spec" <<'SPEC'
Name: fid-sample
Version: 1.0
Release: 1
Summary: sample
License: MIT
BuildArch: noarch
%description
sample
%install
mkdir -p %{buildroot}/usr/share/fid-sample && echo sample > %{buildroot}/usr/share/fid-sample/README
%files
/usr/share/fid-sample/README
SPEC
rpmbuild --quiet --define "_topdir $work/rpm" -bb "$work/rpm/SPECS/s.spec" >/dev/null 2>&1
cp "$work"/rpm/RPMS/noarch/*.rpm files/fid-sample.rpm && cut_to files/fid-sample.rpm 4096
row fid-sample.rpm 6016 "rpmbuild -bb"

# Compressed data and archives of one small text
seq 1 2000 > "$work/numbers.txt"
xz -c "$work/numbers.txt" > files/numbers.txt.xz;                 row numbers.txt.xz 6017 "xz"
zstd -q -c "$work/numbers.txt" > files/numbers.txt.zst;           row numbers.txt.zst 6018 "zstd"
(cd "$work" && 7z a -bd -bso0 numbers.7z numbers.txt) && cp "$work/numbers.7z" files/;  row numbers.7z 6019 "7z a"
bzip2 -c "$work/numbers.txt" > files/numbers.txt.bz2;             row numbers.txt.bz2 6020 "bzip2"
: | bzip2 -c > files/empty.bz2;                                    row empty.bz2 6020 "bzip2 of nothing"
lz4 -q -c "$work/numbers.txt" > files/numbers.txt.lz4;            row numbers.txt.lz4 6021 "lz4"
lzip -c "$work/numbers.txt" > files/numbers.txt.lz;               row numbers.txt.lz 6022 "lzip"
gzip -9 -n -c "$work/numbers.txt" > files/numbers.txt.gz;         row numbers.txt.gz 1815 "gzip"
(cd "$work" && echo numbers.txt | cpio -o -H newc --quiet) > files/numbers-newc.cpio;  row numbers-newc.cpio 6023 "cpio -H newc"
(cd "$work" && echo numbers.txt | cpio -o -H odc --quiet) > files/numbers-odc.cpio;    row numbers-odc.cpio 6023 "cpio -H odc"
for f in numbers-newc.cpio numbers-odc.cpio; do cut_to "files/$f" 1024; done

# Databases
sqlite3 "$work/t.sqlite" 'create table t(a integer, b text); insert into t values (1, "one");'
cp "$work/t.sqlite" files/t.sqlite && cut_to files/t.sqlite 1024; row t.sqlite 6024 "sqlite3"

# Fonts: Debian's own, cut to their table directory; WOFF and WOFF2 made from a subset
cp /usr/share/fonts/truetype/dejavu/DejaVuSans.ttf files/DejaVuSans.ttf && cut_to files/DejaVuSans.ttf 2048
row DejaVuSans.ttf 6026 "fonts-dejavu-core"
cp /usr/share/fonts/truetype/lato/Lato-Regular.ttf files/Lato-Regular.ttf && cut_to files/Lato-Regular.ttf 2048
row Lato-Regular.ttf 6026 "fonts-lato"
pyftsubset /usr/share/fonts/truetype/dejavu/DejaVuSans.ttf --text=fid --output-file="$work/sub.ttf"
pyftsubset "$work/sub.ttf" --text=fid --flavor=woff --output-file=files/DejaVuSans-fid.woff;  row DejaVuSans-fid.woff 6029 "pyftsubset --flavor=woff"
woff2_compress "$work/sub.ttf" >/dev/null && cp "$work/sub.woff2" files/DejaVuSans-fid.woff2; row DejaVuSans-fid.woff2 6030 "woff2_compress"
/usr/bin/python3 - "$work/sub.ttf" files/DejaVuSans-fid.otf <<'PY'
import sys
from fontTools.ttLib import TTFont
from fontTools.fontBuilder import FontBuilder
from fontTools.pens.t2CharStringPen import T2CharStringPen
src = TTFont(sys.argv[1])
fb = FontBuilder(src['head'].unitsPerEm, isTTF=False)
glyphs = ['.notdef', 'f', 'i', 'd']
fb.setupGlyphOrder(glyphs)
fb.setupCharacterMap({ord(c): c for c in 'fid'})
strings = {}
for g in glyphs:
    pen = T2CharStringPen(600, None)
    pen.moveTo((0, 0)); pen.lineTo((0, 500)); pen.lineTo((400, 500)); pen.closePath()
    strings[g] = pen.getCharString()
fb.setupCFF('FidSample', {'FullName': 'Fid Sample'}, strings, {})
fb.setupHorizontalMetrics({g: (600, 0) for g in glyphs})
fb.setupHorizontalHeader(ascent=800, descent=-200)
fb.setupNameTable({'familyName': 'Fid Sample', 'styleName': 'Regular'})
fb.setupOS2(); fb.setupPost()
fb.save(sys.argv[2])
PY
row DejaVuSans-fid.otf 6027 "fontTools FontBuilder (CFF)"
/usr/bin/python3 - "$work/sub.ttf" files/DejaVuSans-fid.otf files/pair.ttc <<'PY'
import sys
from fontTools.ttLib import TTFont, TTCollection
c = TTCollection(); c.fonts = [TTFont(sys.argv[1]), TTFont(sys.argv[2])]; c.save(sys.argv[3])
PY
cut_to files/pair.ttc 1024;                                        row pair.ttc 6028 "fontTools TTCollection"

# Images and audio
cwebp -quiet ../../common/images/gradient.png -o files/gradient.webp;          row gradient.webp 6031 "cwebp"
cwebp -quiet -lossless ../../common/images/gradient.png -o files/gradient-lossless.webp;  row gradient-lossless.webp 6031 "cwebp -lossless"
/usr/bin/python3 - "$work/tone.wav" <<'PY'
import math, struct, sys, wave
with wave.open(sys.argv[1], 'wb') as w:
    w.setnchannels(1); w.setsampwidth(2); w.setframerate(8000)
    w.writeframes(b''.join(struct.pack('<h', int(8000 * math.sin(i / 5))) for i in range(4000)))
PY
flac -s -f "$work/tone.wav" -o files/tone.flac;                    row tone.flac 6032 "flac"

# gettext catalogs: one made here, one Debian installs
printf 'msgid "hello"\nmsgstr "bonjour"\n' > "$work/fr.po"
msgfmt "$work/fr.po" -o files/fr.mo;                               row fr.mo 6033 "msgfmt"
cp "$(find /usr/share/locale -name '*.mo' -size -4k | LC_ALL=C sort | head -n 1)" files/debian-catalog.mo
row debian-catalog.mo 6033 "a catalog under /usr/share/locale"

# Data files Debian installs: terminfo entries (16- and 32-bit numbers),
# HDF5 test data, a Java module cut to its start
cp /lib/terminfo/l/linux files/terminfo-linux;                     row terminfo-linux 6034 "ncurses-base"
cp /usr/share/terminfo/x/xterm-direct files/terminfo-xterm-direct; row terminfo-xterm-direct 6035 "ncurses-term"
cp /usr/share/python-tables/tests/smpl_i64be.h5 files/;            row smpl_i64be.h5 6036 "python-tables-data"
cp /usr/lib/jvm/java-17-openjdk-amd64/jmods/java.sql.jmod files/java.sql.jmod && cut_to files/java.sql.jmod 1024
row java.sql.jmod 6037 "openjdk-17-jdk-headless"

# An extension that merely begins like a classic one decides nothing
printf 'Commit message notes.\nSecond line.\n' > files/notes.commit; row notes.commit 4022 "printf"

{
    echo "# Binary formats of the extended catalogue; remade by make.sh."
    printf '%s\n' "${rows[@]}"
} > expected.tsv
du -sh files | awk '{print "binaries: " $1}'
